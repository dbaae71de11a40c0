/*
 * Draws lines, rectangles, ellipses, layered styled text and a catalogue of numbered geometric
 * shapes onto picture pages with QPainter. paintOnPage paints RGB32 and ARGB32 images in place,
 * and paints any other format on a 32-bit copy that is converted back to the page's own format.
 * paintOnBitmap does the same on a bitmap's edit page and then marks the bitmap changed. Objects
 * and shape borders share drawOutline, which draws aliased and restores the painter afterwards.
 * Text is stacked as offset copies chosen by styleCopies. shapePath turns a code from shapeCodes
 * into a QPainterPath, and drawShape fills that path, adds the bands and strokes the border.
 */
#include "platform/imaging/imaging_draw.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::draw {

// ------------------------------------------------------------------------------------------ the page

bool paintOnPage(ImagingPage& page, const std::function<void(QPainter&)>& paint) {
    QImage& img = page.image;
    // A null image returns false before any painter exists, so the callback is never run.
    if (img.isNull()) return false;
    // Only these two formats are painted directly; every other format, including premultiplied
    // ARGB or 24-bit RGB888, takes the copy path below.
    if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32) {
        QPainter p(&img);
        paint(p);
        return true;
    }
    // The copy keeps transparency when the page has an alpha channel (ARGB32) and is plain RGB32
    // otherwise.
    QImage work = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A null conversion result is reported as out of memory through throwImagingError; the page
    // has not been touched yet.
    if (work.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    {
        // The inner braces destroy this painter, which ends painting before work is read for the
        // conversion back.
        QPainter p(&work);
        paint(p);
    }
    QImage back;
    // Back to the page's own depth by nearest colour: no dither, so the untouched pixels keep theirs.
    const auto flags = Qt::ThresholdDither | Qt::ThresholdAlphaDither | Qt::AvoidDither;
    // Mono and indexed formats are converted with the page's own colour table, so painted pixels
    // snap to entries of the existing palette rather than to a new palette.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB ||
        img.format() == QImage::Format_Indexed8)
        back = work.convertToFormat(img.format(), img.colorTable(), flags);
    else
        back = work.convertToFormat(img.format(), flags);
    if (back.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    // The page's image is replaced only after a successful conversion, so on failure it keeps its
    // old pixels.
    img = back;
    return true;
}

// Returns false without marking anything when there is no edit page or its image is null;
// markChanged runs only after painting succeeded.
bool paintOnBitmap(ImagingBitmap& bitmap, const std::function<void(QPainter&)>& paint) {
    ImagingPage* page = bitmap.editPage();
    if (!page || !paintOnPage(*page, paint)) return false;
    bitmap.markChanged();
    return true;
}

// ------------------------------------------------------------------------------------------- objects

namespace {

// Square caps and miter joins keep rectangle corners sharp and line ends square. For example, a
// width of 0.5 becomes 0 (one pixel), while 2.5 stays 2.5.
QPen objectPen(const QColor& color, double width) {
    // A width below one pixel still draws one pixel (Qt's cosmetic pen).
    QPen pen(color, width < 1 ? 0 : width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

// An object's outline: unfilled, without smoothing, in the object pen; the painter's state comes back.
template <typename Draw> void drawOutline(QPainter& p, const QColor& color, double width, Draw draw) {
    // save and restore keep this pen, the empty brush and the antialiasing switch from leaking
    // into the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(objectPen(color, width));
    draw();
    p.restore();
}

} // namespace

void drawLine(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color, double width) {
    drawOutline(p, color, width, [&] {
        if (from == to)
            p.drawPoint(from);
        else
            p.drawLine(from, to);
    });
}

void drawRectangle(QPainter& p, const QRectF& box, const QColor& color, double width) {
    // normalized turns a box dragged up or left into a positive one; for example (10,10,-4,-6)
    // becomes (6,4,4,6).
    drawOutline(p, color, width, [&] { p.drawRect(box.normalized()); });
}

void drawEllipse(QPainter& p, const QRectF& box, const QColor& color, double width) {
    drawOutline(p, color, width, [&] { p.drawEllipse(box.normalized()); });
}

// ---------------------------------------------------------------------------------------------- text

TextLines splitTextLines(const QString& text) {
    TextLines out;
    // Splits only at the CR LF pair; a lone CR or LF stays inside its line.
    out.lines = text.split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits to ["a","b",""] and the trailing empty piece is dropped. An empty text
    // gives [""], which is kept because it is the only line.
    if (out.lines.size() > 1 && out.lines.last().isEmpty()) out.lines.removeLast();
    int best = -1;
    for (const QString& line : std::as_const(out.lines)) {
        // The strict greater-than keeps the first of equally long lines, and lines of 0 or 1
        // characters are never chosen. For example, ["ab","x","cde","fgh"] measures "cde".
        if (line.size() >= 2 && line.size() > best) {
            best = static_cast<int>(line.size());
            out.measure = line;
        }
    }
    // When no line has 2 characters, the whole text, including its CR LF breaks, becomes the
    // measure; for example "a\r\nb".
    if (best < 0) out.measure = text;
    return out;
}

QString substituteFontFamily(const QString& family) {
    // Only this one family is compared, without regard to case; every other name is returned
    // unchanged.
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return family;
}

QFont drawingFont(const QString& family, double pixelSize, bool bold, bool italic) {
    QFont f(substituteFontFamily(family));
    // Pixels, not points: a picture file's own resolution must not change the size of the letters.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

double firstCharHeight(const QFont& font, const QString& text) {
    // The result does not depend on the text, so an empty text gets the same height.
    Q_UNUSED(text);
    // Every character of a font has its line height.
    return QFontMetricsF(font).height();
}

namespace {

// The offsets of the copies under the letters: highlight copies, then shadow copies.
struct Copies {
    QList<QPoint> highlight;
    QList<QPoint> shadow;
};

Copies styleCopies(int style, int depth) {
    Copies c;
    // Gives the points (sign*i, sign*i) for i from "from" to "to". The list is empty when to <
    // from: diagonal(1, 0, -1) yields nothing, which is how the extra light styles lose their
    // up-left side.
    const auto diagonal = [](int from, int to, int sign) {
        QList<QPoint> out;
        for (int i = from; i <= to; ++i)
            out << QPoint(sign * i, sign * i);
        return out;
    };
    switch (style) {
    case TEXTSTYLE_DROPSHADOW:
        // A single copy at (depth, depth); with depth 3 the shadow sits 3 pixels right and 3 down.
        c.shadow << QPoint(depth, depth);
        break;
    case TEXTSTYLE_BLOCKSHADOW:
    case TEXTSTYLE_OUTLINEBLOCK:
        // Fills every offset of the square from 0 to depth except (0,0). Depth 2 gives 8 copies,
        // which together form a solid block behind the letters.
        for (int i = 0; i <= depth; ++i)
            for (int j = 0; j <= depth; ++j)
                if (i || j) c.shadow << QPoint(i, j);
        break;
    default:
        break;
    }
    // Raised letters are lit up-left and shaded down-right, inset ones the reverse; the number is how many
    // pixels each side steps out (extra light has no up-left side).
    static const struct {
        int style;
        bool raised;
        int upLeft, downRight;
    } bevels[] = {
        {TEXTSTYLE_RAISEDEXTRALIGHT, true, 0, 1}, {TEXTSTYLE_RAISEDLIGHT, true, 1, 1},
        {TEXTSTYLE_RAISEDHEAVY, true, 2, 2},      {TEXTSTYLE_RAISEDEXTRAHEAVY, true, 3, 3},
        {TEXTSTYLE_INSETEXTRALIGHT, false, 0, 1}, {TEXTSTYLE_INSETLIGHT, false, 1, 1},
        {TEXTSTYLE_INSETHEAVY, false, 2, 2},      {TEXTSTYLE_INSETEXTRAHEAVY, false, 3, 3},
    };
    // The bevel styles ignore depth. RAISEDHEAVY gives highlight (-1,-1),(-2,-2) and shadow
    // (1,1),(2,2); the inset styles swap the two lists. NORMAL and unknown styles get no copies,
    // so only the letters are drawn.
    for (const auto& b : bevels)
        if (b.style == style) {
            (b.raised ? c.highlight : c.shadow) = diagonal(1, b.upLeft, -1);
            (b.raised ? c.shadow : c.highlight) = diagonal(1, b.downRight, 1);
        }
    return c;
}

} // namespace

void drawStyledText(QPainter& p, const QRectF& box, const QStringList& lines, double lineHeight,
                    const QFont& font, int style, const QColor& text, const QColor& shadow,
                    const QColor& highlight, int depth) {
    // Clamped so that a drop shadow never lands at (0,0) exactly under the letters.
    depth = std::max(1, depth);
    const Copies copies = styleCopies(style, depth);
    p.save();
    // Letters are smoothed, unlike objects and shapes, which are drawn aliased.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    // drawText at a point places the baseline, so adding the ascent puts each line's top at
    // box.top() + i * lineHeight.
    const double ascent = QFontMetricsF(font).ascent();
    // Each call draws every line at one offset, so layers stack copy by copy, and a later copy
    // covers earlier ones on all lines.
    const auto layer = [&](const QColor& colour, const QPointF& offset) {
        p.setPen(colour);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QPointF(box.left(), box.top() + i * lineHeight + ascent) + offset, lines[i]);
    };
    // Shadow below, then highlight, then the letters; the block's outline sits over the block.
    if (style == TEXTSTYLE_OUTLINEBLOCK) {
        for (const QPoint& o : copies.shadow)
            layer(shadow, o);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i || j) layer(highlight, QPointF(i, j));
    } else {
        for (const QPoint& o : copies.shadow)
            layer(shadow, o);
        for (const QPoint& o : copies.highlight)
            layer(highlight, o);
    }
    // The letters come last, at zero offset, above every copy.
    layer(text, {});
    p.restore();
}

// -------------------------------------------------------------------------------------------- shapes

namespace {

// The largest rectangle of the aspect (width / height) centred in the box.
QRectF fitted(const QRectF& box, double aspect) {
    // Shrinks whichever side is too long. For example, a 200x100 box with aspect 1 becomes a
    // 100x100 square starting 50 pixels in from the left.
    double w = box.width(), h = box.height();
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
}

QPainterPath polygonPath(const QList<QPointF>& points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// A regular polygon (first vertex at the angle, degrees, y down) stretched to fill the box.
QPainterPath regularPolygon(const QRectF& box, int corners, double firstAngle) {
    // The vertices lie on the unit circle; angles are in degrees and grow clockwise on screen
    // because y points down.
    QPolygonF unit;
    for (int i = 0; i < corners; ++i) {
        const double a = (firstAngle + 360.0 * i / corners) * std::numbers::pi / 180.0;
        unit << QPointF(std::cos(a), std::sin(a));
    }
    // The vertices' own bounding box is mapped onto the box, so the polygon touches all four sides
    // even where it is not square, as with a pentagon.
    const QRectF b = unit.boundingRect();
    QPolygonF out;
    for (const QPointF& q : std::as_const(unit))
        out << QPointF(box.left() + (q.x() - b.left()) / b.width() * box.width(),
                       box.top() + (q.y() - b.top()) / b.height() * box.height());
    QPainterPath path;
    path.addPolygon(out);
    path.closeSubpath();
    return path;
}

// A pie of the ellipse around the centre with the radii, from the start angle (degrees, counter-clockwise
// from three o'clock) over the span.
QPainterPath pie(const QPointF& centre, double rx, double ry, double start, double span) {
    QPainterPath path(centre);
    // The path starts at the centre, arcTo adds a straight line to the arc's start and then the
    // arc, and closeSubpath returns to the centre, which gives a pie slice.
    path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), start, span);
    path.closeSubpath();
    return path;
}

// The parts of a circle (fitted) or an ellipse (filling the box): offset 1..4 the quarters LT, LB, RT, RB;
// 5..8 the halves L, R, T, B; 9..12 the whole without the quarter LT, LB, RT, RB.
QPainterPath ellipsePart(const QRectF& box, int part, bool circle) {
    // Offset 0 is the whole circle or ellipse.
    if (part == 0) {
        QPainterPath path;
        path.addEllipse(circle ? fitted(box, 1) : box);
        return path;
    }
    if (part <= 4) {
        const QRectF r = circle ? fitted(box, 1) : box;
        switch (part) {
        case 1:
            // For a quarter, the centre is the opposite corner and the radii are the full width
            // and height, so the 90-degree arc fills the box; the left-top quarter is centred at
            // the bottom-right and runs from 90 to 180 degrees.
            return pie(r.bottomRight(), r.width(), r.height(), 90, 90);
        case 2:
            return pie(r.topRight(), r.width(), r.height(), 180, 90);
        case 3:
            return pie(r.bottomLeft(), r.width(), r.height(), 0, 90);
        default:
            return pie(r.topLeft(), r.width(), r.height(), 270, 90);
        }
    }
    if (part <= 8) {
        const bool upright = part == 5 || part == 6;
        // A circle's left or right half is twice as tall as wide (aspect 0.5); a top or bottom
        // half is twice as wide (aspect 2).
        const QRectF r = circle ? fitted(box, upright ? 0.5 : 2.0) : box;
        switch (part) {
        case 5:
            return pie(QPointF(r.right(), r.center().y()), r.width(), r.height() / 2, 90, 180);
        case 6:
            return pie(QPointF(r.left(), r.center().y()), r.width(), r.height() / 2, 270, 180);
        case 7:
            return pie(QPointF(r.center().x(), r.bottom()), r.width() / 2, r.height(), 0, 180);
        default:
            return pie(QPointF(r.center().x(), r.top()), r.width() / 2, r.height(), 180, 180);
        }
    }
    const QRectF r = circle ? fitted(box, 1) : box;
    static const double starts[] = {180, 270, 90, 0}; // after the left-out quarter
    // Part 9 leaves out left-top (90..180), so it starts at 180 and sweeps 270 degrees round to
    // 90. Part 12 leaves out right-bottom (270..360) and starts at 0.
    return pie(r.center(), r.width() / 2, r.height() / 2, starts[part - 9], 270);
}

QPainterPath star(const QRectF& box, int points, double inner) {
    const QRectF r = fitted(box, 1);
    const QPointF c = r.center();
    const double outer = r.width() / 2;
    QPolygonF poly;
    // Makes 2*points vertices, alternating the outer radius and inner times the outer radius,
    // pi/points apart. The first vertex is at -pi/2, which is the top because y points down; five
    // points give 10 vertices 36 degrees apart.
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * i / points;
        const double radius = (i % 2 == 0) ? outer : outer * inner;
        poly << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath cross(const QRectF& box, double fraction) {
    QPainterPath path;
    // The bars are fraction of the width and fraction of the height thick; united merges their
    // overlap, so the outline has no lines inside the centre square.
    const double aw = box.width() * fraction, ah = box.height() * fraction;
    path.addRect(QRectF(box.center().x() - aw / 2, box.top(), aw, box.height()));
    QPainterPath across;
    across.addRect(QRectF(box.left(), box.center().y() - ah / 2, box.width(), ah));
    return path.united(across);
}

// An arrow from the start point to its tip: a shaft and a head.
QPainterPath arrow(const QPointF& start, const QPointF& tip, double shaftHalf, double headLength,
                   double headHalf) {
    const QPointF axis = tip - start;
    const double length = std::hypot(axis.x(), axis.y());
    // A zero-length arrow has no direction and gives an empty path.
    if (length <= 0) return {};
    const QPointF u = axis / length;
    const QPointF v(-u.y(), u.x());
    // u runs along the arrow and v across it. The neck is headLength back from the tip, capped at
    // the full length so the head never passes the start.
    const QPointF neck = tip - u * std::min(headLength, length);
    // Start (0,0), tip (10,0), shaftHalf 1, headLength 4, headHalf 3 give
    // (0,1),(6,1),(6,3),(10,0),(6,-3),(6,-1),(0,-1).
    return polygonPath({start + v * shaftHalf, neck + v * shaftHalf, neck + v * headHalf, tip,
                        neck - v * headHalf, neck - v * shaftHalf, start - v * shaftHalf});
}

// Bit flags, combined with | to choose which arms arms() draws.
enum Side { L = 1, R = 2, T = 4, B = 8 };

// Each arm runs from near the centre to the middle of a side. Its shaft half-width is an eighth of
// the cross dimension and its head is a quarter of the along dimension long.
QPainterPath arms(const QRectF& box, int sides) {
    const QPointF c = box.center();
    const double w = box.width(), h = box.height();
    const bool horizontal = sides & (L | R), vertical = sides & (T | B);
    // Heads are narrower when arms cross, so they keep apart.
    const double headAcross = (horizontal && vertical) ? 0.5 : 1.0;
    QPainterPath path;
    // The first arm is taken as it is, and later arms are united with it, so overlapping shafts
    // make a single outline.
    const auto add = [&](const QPainterPath& arm) { path = path.isEmpty() ? arm : path.united(arm); };
    // Each shaft starts a little behind the centre, so crossing shafts join.
    if (sides & L)
        add(arrow(c + QPointF(w / 8, 0), QPointF(box.left(), c.y()), h / 8, w / 4, h / 2 * headAcross));
    if (sides & R)
        add(arrow(c - QPointF(w / 8, 0), QPointF(box.right(), c.y()), h / 8, w / 4, h / 2 * headAcross));
    if (sides & T)
        add(arrow(c + QPointF(0, h / 8), QPointF(c.x(), box.top()), w / 8, h / 4, w / 2 * headAcross));
    if (sides & B)
        add(arrow(c - QPointF(0, h / 8), QPointF(c.x(), box.bottom()), w / 8, h / 4, w / 2 * headAcross));
    return path;
}

// A smooth closed curve through the midpoints of the box's sides.
QPainterPath region(const QRectF& box) {
    const QPointF pts[] = {{box.center().x(), box.top()},
                           {box.right(), box.center().y()},
                           {box.center().x(), box.bottom()},
                           {box.left(), box.center().y()}};
    QPainterPath path(pts[0]);
    // Catmull-Rom through the four points as cubic pieces.
    for (int i = 0; i < 4; ++i) {
        // The four points are taken cyclically. The control points p1+(p2-p0)/6 and p2-(p3-p1)/6
        // make the tangent at each midpoint parallel to the line between its two neighbours.
        const QPointF p0 = pts[(i + 3) % 4], p1 = pts[i], p2 = pts[(i + 1) % 4], p3 = pts[(i + 2) % 4];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
    return path;
}

} // namespace

const QList<int>& shapeCodes() {
    // The list is built once, on the first call; the families' counts add up to 80 codes, in
    // ascending order.
    static const QList<int> codes = [] {
        QList<int> c;
        const struct {
            int first;
            int count;
        } families[] = {{1000, 2},  {2000, 2},  {3000, 4}, {4000, 4},  {5000, 12}, {6000, 6},
                        {7000, 13}, {8000, 13}, {9000, 6}, {10000, 3}, {11000, 15}};
        for (const auto& f : families)
            for (int i = 0; i < f.count; ++i)
                c << f.first + i;
        return c;
    }();
    return codes;
}

bool isShapeCode(int code) {
    // A linear search of the 80 codes.
    return shapeCodes().contains(code);
}

QPainterPath shapePath(int code, const QRectF& rawBox) {
    const QRectF box = rawBox.normalized();
    // After normalizing, a box of zero width or height, or an unknown code, gives an empty path.
    if (box.width() <= 0 || box.height() <= 0 || !isShapeCode(code)) return {};
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    const double w = box.width(), h = box.height();
    const double cx = box.center().x(), cy = box.center().y();
    QPainterPath path;
    switch (code) {
    case 1000:
        path.addRect(fitted(box, 1));
        return path;
    case 1001: {
        const QRectF s = fitted(box, 1);
        // The corner radius is a fifth of the square's side.
        path.addRoundedRect(s, s.width() / 5, s.width() / 5);
        return path;
    }
    case 2000:
        path.addRect(box);
        return path;
    case 2001:
        path.addRoundedRect(box, std::min(w, h) / 5, std::min(w, h) / 5);
        return path;
    // Parallelograms: the top edge leans left or right, the left edge up or down.
    case 3000:
        return polygonPath({{l, t}, {r - w / 4, t}, {r, b}, {l + w / 4, b}});
    case 3001:
        return polygonPath({{l + w / 4, t}, {r, t}, {r - w / 4, b}, {l, b}});
    case 3002:
        return polygonPath({{l, t}, {r, t + h / 4}, {r, b}, {l, b - h / 4}});
    case 3003:
        return polygonPath({{l, t + h / 4}, {r, t}, {r, b - h / 4}, {l, b}});
    // Trapezoids: the named side is the short one.
    case 4000:
        return polygonPath({{l, t + h / 4}, {r, t}, {r, b}, {l, b - h / 4}});
    case 4001:
        return polygonPath({{l, t}, {r, t + h / 4}, {r, b - h / 4}, {l, b}});
    case 4002:
        return polygonPath({{l + w / 4, t}, {r - w / 4, t}, {r, b}, {l, b}});
    case 4003:
        return polygonPath({{l, t}, {r, t}, {r - w / 4, b}, {l + w / 4, b}});
    default:
        break;
    }
    if (code >= 5000 && code <= 5007) {
        // Codes 5000..5003 and 5004..5007 share the same four apex directions. The first four are
        // equilateral, fitted to a box sqrt(3)/2 as wide as tall when the apex points left or
        // right, and the inverse when it points up or down. The last four fill the box.
        const int side = (code - 5000) % 4; // L, R, T, B: where the apex points
        const bool equilateral = code < 5004;
        const double tall = std::sqrt(3.0) / 2;
        const QRectF q = equilateral ? fitted(box, side < 2 ? tall : 1 / tall) : box;
        switch (side) {
        case 0:
            return polygonPath({{q.left(), q.center().y()}, {q.right(), q.top()}, {q.right(), q.bottom()}});
        case 1:
            return polygonPath({{q.right(), q.center().y()}, {q.left(), q.bottom()}, {q.left(), q.top()}});
        case 2:
            return polygonPath({{q.center().x(), q.top()}, {q.right(), q.bottom()}, {q.left(), q.bottom()}});
        default:
            return polygonPath({{q.center().x(), q.bottom()}, {q.left(), q.top()}, {q.right(), q.top()}});
        }
    }
    // Codes 5008..5011 are right triangles with the right angle at the top-left, bottom-left,
    // top-right and bottom-right corners in turn.
    switch (code) {
    case 5008: // right angle at the top-left
        return polygonPath({{l, t}, {r, t}, {l, b}});
    case 5009:
        return polygonPath({{l, t}, {r, b}, {l, b}});
    case 5010:
        return polygonPath({{l, t}, {r, t}, {r, b}});
    case 5011:
        return polygonPath({{r, t}, {r, b}, {l, b}});
    case 6000:
        // Starting at 22.5 degrees puts flat edges facing the four sides of the box.
        return regularPolygon(box, 8, 22.5);
    case 6001:
        return polygonPath({{cx, t}, {r, cy}, {cx, b}, {l, cy}});
    case 6002:
        return regularPolygon(box, 5, -90);
    case 6003:
        // Starting at 0 degrees gives points at the left and right and flat top and bottom edges.
        return regularPolygon(box, 6, 0);
    case 6004:
        // An open path that is never closed; drawShape strokes it without fill or bands.
        path.moveTo(l, t);
        path.lineTo(r, b);
        return path;
    case 6005:
        return region(box);
    default:
        break;
    }
    // Offsets 0..12 go to ellipsePart: 7000s as a fitted circle, 8000s filling the box as an
    // ellipse.
    if (code >= 7000 && code <= 7012) return ellipsePart(box, code - 7000, true);
    if (code >= 8000 && code <= 8012) return ellipsePart(box, code - 8000, false);
    switch (code) {
    case 9000:
        return star(box, 4, 0.4);
    case 9001:
        return star(box, 5, 0.4);
    case 9002:
        return star(box, 8, 0.5);
    case 9003:
        return star(box, 16, 0.7);
    case 9004:
        return star(box, 24, 0.8);
    case 9005:
        return star(box, 32, 0.8);
    case 10000:
        return cross(box, 1.0 / 5);
    case 10001:
        return cross(box, 1.0 / 3);
    case 10002:
        return cross(box, 1.0 / 2);
    case 11000:
        // A left-pointing arrow across the whole box. Its shaft is a third of the height thick,
        // and its head is half the width long and as tall as the box.
        return arrow({r, cy}, {l, cy}, h / 6, w / 2, h / 2);
    case 11001:
        return arrow({l, cy}, {r, cy}, h / 6, w / 2, h / 2);
    case 11002:
        return arrow({cx, b}, {cx, t}, w / 6, h / 2, w / 2);
    case 11003:
        return arrow({cx, t}, {cx, b}, w / 6, h / 2, w / 2);
    case 11004:
        return arms(box, L | R);
    case 11005:
        return arms(box, T | B);
    case 11006:
        return arms(box, L | T);
    case 11007:
        return arms(box, L | B);
    case 11008:
        return arms(box, R | T);
    case 11009:
        return arms(box, R | B);
    case 11010:
        return arms(box, L | T | R);
    case 11011:
        return arms(box, T | R | B);
    case 11012:
        return arms(box, L | B | R);
    case 11013:
        return arms(box, L | T | B);
    case 11014:
        return arms(box, L | T | R | B);
    default:
        return {};
    }
}

namespace {

// The shoelace sum. In y-down coordinates a positive value means clockwise on screen; drawBand
// uses the sign to pick the outward normal.
double signedArea(const QPolygonF& poly) {
    double a = 0;
    for (int i = 0; i < poly.size(); ++i) {
        const QPointF& p = poly[i];
        const QPointF& q = poly[(i + 1) % poly.size()];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return a / 2;
}

// One band along the outline, outside (outward) or inside it: each edge in light where the outline faces
// up or left for a raised band, dark where it faces down or right; indented the reverse.
void drawBand(QPainter& p, const QPainterPath& outline, int style, bool outward, double width,
              const QColor& light, const QColor& dark) {
    // BAND_NONE and any other value draw nothing.
    if (style != BAND_RAISED && style != BAND_INDENTED) return;
    p.save();
    p.setPen(Qt::NoPen);
    // Grown by the band width plus 2 so that the outward clip covers the whole band.
    const QRectF around = outline.boundingRect().adjusted(-width - 2, -width - 2, width + 2, width + 2);
    QPainterPath clip;
    // Outward bands are clipped to the area around the shape minus the shape, inner bands to the
    // shape itself, so each quad below shows only on its own side.
    if (outward) {
        clip.addRect(around);
        clip = clip.subtracted(outline);
    } else {
        clip = outline;
    }
    p.setClipPath(clip);
    // Curves are flattened into polygons, so ellipses and the region get one quad for each
    // flattened segment.
    for (const QPolygonF& poly : outline.toSubpathPolygons()) {
        const double area = signedArea(poly);
        // A zero-area subpath has no inside and outside to tell apart.
        if (area == 0) continue;
        const int n = static_cast<int>(poly.size());
        for (int i = 0; i < n; ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % n];
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            if (len <= 0) continue;
            // Always the outward normal: for the clockwise square (0,0),(1,0),(1,1),(0,1), the top
            // edge's normal is (0,-1).
            QPointF normal = area > 0 ? QPointF(d.y(), -d.x()) / len : QPointF(-d.y(), d.x()) / len;
            // The top edge (0,-1) sums to -1 and faces up-left; the right edge (1,0) does not. A
            // 45-degree edge facing up-right sums to 0 and counts as not up-left.
            const bool facesUpLeft = normal.x() + normal.y() < 0;
            const bool lightSide = (style == BAND_RAISED) == facesUpLeft;
            // Light or dark is chosen from the outward normal before the flip, so an inner raised
            // band is also lit on the top-left edges.
            if (!outward) normal = -normal;
            // A little past both ends, so the corners close.
            const QPointF along = d / len * (width / 2);
            p.setBrush(lightSide ? light : dark);
            // Each edge becomes a quad of band width along the normal, lengthened by half the
            // width at both ends; the clip trims what spills onto the wrong side.
            p.drawPolygon(
                QPolygonF({a - along, b + along, b + along + normal * width, a - along + normal * width}));
        }
    }
    p.restore();
}

} // namespace

bool drawShape(QPainter& p, int code, const QRectF& box, const ShapeStyle& style) {
    if (!isShapeCode(code)) return false;
    const QPainterPath path = shapePath(code, box);
    // An empty path, such as one from an empty box, draws nothing but still counts as success.
    if (path.isEmpty()) return true;
    // A border of one pixel or less is Qt's cosmetic pen.
    const double borderWidth = style.borderWidth <= 1 ? 0 : style.borderWidth;
    // The line has no inside: the diagonal in the border colour.
    if (code != 6004) {
        p.save();
        // Aliased so the fill and band colours stay exact at the edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(style.fill);
        p.drawPath(path);
        // Band width is at least 1. The inner band is drawn before the outer one, and both come
        // before the border, so the border lies on top.
        const double band = std::max(1.0, style.bandWidth);
        drawBand(p, path, style.innerBand, false, band, style.light, style.dark);
        drawBand(p, path, style.outerBand, true, band, style.light, style.dark);
        p.restore();
    }
    // The border is drawn after restore, using drawOutline's own save and restore, so the fill and
    // band settings do not affect it.
    drawOutline(p, style.border, borderWidth, [&] { p.drawPath(path); });
    return true;
}

} // namespace kv::draw
