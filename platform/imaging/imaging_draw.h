// Drawing on a picture: lines, rectangles, ellipses, blocks of styled text and the geometric shapes, in
// picture pixels. Objects and shapes are drawn aliased so their colours stay exact; letters are smoothed.
// The picture window's release and the shape dialog's preview both draw through here.
#pragma once

#include "platform/imaging/imaging.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

namespace kv::draw {

// Runs the painting on the page: 24- and 32-bit pages in place, every other depth (1, 4, 8, 16 bits,
// grey) on a 32-bit copy that is converted back to the page's depth by nearest colour, without dither.
// False when the page has no picture.
bool paintOnPage(ImagingPage& page, const std::function<void(QPainter&)>& paint);
// The same on the bitmap's active page, which is then reported changed.
bool paintOnBitmap(ImagingBitmap& bitmap, const std::function<void(QPainter&)>& paint);

// Objects: the pen is centred on the outline; a width below 1 draws one pixel wide. The box may have a
// negative width or height (a drag up or to the left).
void drawLine(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color, double width);
void drawRectangle(QPainter& p, const QRectF& box, const QColor& color, double width);
void drawEllipse(QPainter& p, const QRectF& box, const QColor& color, double width);

// --- Text ---
enum TextStyle : int {
    TEXTSTYLE_NORMAL = 0,
    TEXTSTYLE_INSETLIGHT = 1,
    TEXTSTYLE_INSETHEAVY = 2,
    TEXTSTYLE_RAISEDLIGHT = 3,
    TEXTSTYLE_RAISEDHEAVY = 4,
    TEXTSTYLE_DROPSHADOW = 5,
    TEXTSTYLE_BLOCKSHADOW = 6,
    TEXTSTYLE_OUTLINEBLOCK = 7,
    TEXTSTYLE_INSETEXTRALIGHT = 8,
    TEXTSTYLE_INSETEXTRAHEAVY = 9,
    TEXTSTYLE_RAISEDEXTRALIGHT = 10,
    TEXTSTYLE_RAISEDEXTRAHEAVY = 11,
};

// A text cut into lines at its CR LF breaks (an empty piece after the last break is no line; at least one
// line), and the line its width is measured on: the longest of the lines of 2 or more characters, the
// first of equally long ones, or the whole text when none has 2.
struct TextLines {
    QStringList lines;
    QString measure;
};
TextLines splitTextLines(const QString& text);

// Fonts that are not on every machine are replaced by one that is, so drawn text looks alike everywhere.
QString substituteFontFamily(const QString& family);
// A font of a size in pixels (rounded to whole pixels).
QFont drawingFont(const QString& family, double pixelSize, bool bold, bool italic);
// Width of a text and height of its first character in the font, in pixels.
double textWidth(const QFont& font, const QString& text);
double firstCharHeight(const QFont& font, const QString& text);

// Letters of each line drawn from the box's top-left, one line every lineHeight, not cut at the box,
// in the style's copies of shadow and highlight colour under the letters. depth: the shadow depth in
// pixels (at least 1).
void drawStyledText(QPainter& p, const QRectF& box, const QStringList& lines, double lineHeight,
                    const QFont& font, int style, const QColor& text, const QColor& shadow,
                    const QColor& highlight, int depth);

// --- Shapes ---
// Band styles around a shape's outline.
enum BandStyle : int { BAND_NONE = 0, BAND_RAISED = 1, BAND_INDENTED = 2 };

struct ShapeStyle {
    QColor fill;
    QColor border;
    QColor light; // the raised side of a band
    QColor dark;  // its shaded side
    int innerBand = BAND_NONE;
    int outerBand = BAND_NONE;
    double borderWidth = 1; // pixels
    double bandWidth = 1;   // pixels, each band
};

// The 80 shape codes, in order.
const QList<int>& shapeCodes();
bool isShapeCode(int code);
// A shape's outline in the box (an empty path for an unknown code or an empty box). LINE gives its
// diagonal as an open path.
QPainterPath shapePath(int code, const QRectF& box);
// Draws the shape: fill, inner band inside the outline, outer band outside it, then the border. False for an
// unknown code.
bool drawShape(QPainter& p, int code, const QRectF& box, const ShapeStyle& style);

} // namespace kv::draw
