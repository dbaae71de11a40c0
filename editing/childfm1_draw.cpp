// Draw mode of the picture window: switching it on and off, the object kind, colour and thickness, the
// text and shape dialogs, and drawing with the mouse: a rubber band while an object is dragged, the
// object, text block or shape drawn into the picture at the release, each release one undo step.
#include "editor/childfm1.h"

#include "editing/addshape1.h"
#include "editing/addtext1.h"
#include "editing/newvalue1.h"
#include "frame/mdiform1.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_draw.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Only a drag with this button value stretches the rubber band in DrawMouseMove.
constexpr int LEFT_BUTTON = 1;
// The error number mnuDrawColor_Click treats as a cancel of the colour chooser.
constexpr int CANCEL_ERROR = 32755;
// An empty DRAW_KIND, as left by mnuDrawDisable_Click, matches none of these, so moves and
// releases draw nothing.
const QString KIND_OBJECT = QStringLiteral("Object");
const QString KIND_TEXT = QStringLiteral("Text");
const QString KIND_SHAPE = QStringLiteral("Shape");
// Tested at the start of the caption to tell the mouse-position title from a real window name.
const QString MOUSE_CAPTION = QStringLiteral("Mouse X = ");

// Any other DRAWOBJECT_KIND shows no band (RUBBER_NONE) and makes drawObject return false.
enum ObjectKind : int { OBJECT_ELLIPSE = 0, OBJECT_LINE = 1, OBJECT_RECTANGLE = 2 };

// Text margins and the shadow depth and band of shapes, in twips.
constexpr double TEXT_MARGIN_W = 100;
// Each twip size is divided by TWIPS_PER_PIXEL into screen pixels and then multiplied by
// pictureScale into picture pixels.
constexpr double TEXT_MARGIN_H = 50;
constexpr double TEXT_RECT_ABOVE = 25;
constexpr double SHADOW_DEPTH = 10;
constexpr double SHAPE_BAND = 10;

} // namespace

// ------------------------------------------------------------------------------------------ draw mode

void ChildFm1::mnuDrawEnable_Click() {
    // While SHUTOFFCLICK_FLG is set, neither enabling nor disabling does anything.
    if (SHUTOFFCLICK_FLG) return;
    // The title that mnuDrawDisable_Click puts back when the caption still shows the mouse
    // position.
    HOLD_CAPTION = caption();
    DRAW_KIND = KIND_OBJECT;
    // Drags draw now: the view must not scroll with them.
    guarded([&] { Image1->setMouseInteraction(false); });
    DRAWMODE_FLG = true;
    setToolGuarded(QStringLiteral("ID_Draw"), true);
    // Draw mode and a marked region exclude each other, so the region is dropped.
    if (SELECT_KIND != 0) mnuEditSelectNone_Click();
    // A selection command may have switched the view's own dragging back on.
    guarded([&] { Image1->setMouseInteraction(false); });
}

void ChildFm1::mnuDrawDisable_Click() {
    if (SHUTOFFCLICK_FLG) return;
    // A drag in progress ends with draw mode.
    if (DRAWDOWN_FLG) endDrawGesture();
    // The saved caption comes back only over the mouse position: a name given since (Save As) stays.
    if (windowTitle().startsWith(MOUSE_CAPTION)) setWindowTitle(shownname::escaped(HOLD_CAPTION));
    DRAWMODE_FLG = false;
    guarded([&] { Image1->setMouseInteraction(true); });
    DRAW_KIND.clear();
    // Every draw tool and menu entry goes off, then "ID_mnuNone" goes on.
    for (const char* id :
         {"ID_Draw", "ID_mnuEnableDraw", "ID_mnuAddText", "ID_Font", "ID_mnuAddShapes", "ID_Shapes"})
        guarded([&] { setToolGuarded(QString::fromLatin1(id), false); });
    guarded([&] { setToolGuarded(QStringLiteral("ID_mnuNone"), true); });
    SHUTOFFCLICK_FLG = false;
    guarded([&] { Image1->setMousePointer(POINTER_DEFAULT); });
    unsetCursor();
    if (SELECT_KIND != 0) mnuEditSelectNone_Click();
}

void ChildFm1::mnuDrawObjEllipse_Click() {
    DRAWOBJECT_KIND = OBJECT_ELLIPSE;
}

void ChildFm1::mnuDrawObjLine_Click() {
    DRAWOBJECT_KIND = OBJECT_LINE;
}

void ChildFm1::mnuDrawObjRect_Click() {
    DRAWOBJECT_KIND = OBJECT_RECTANGLE;
}

void ChildFm1::mnuDrawColor_Click() {
    // With CancelError set, a cancel throws, so DRAW_COLOR is assigned only after a confirmed
    // choice.
    try {
        CommonDialog1.DialogTitle = QStringLiteral("Fill Color");
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowColor();
        DRAW_COLOR = CommonDialog1.Color;
    } catch (const KvError& e) {
        // Cancel keeps the colour the user had.
        if (e.number() == CANCEL_ERROR) return;
        MsgBox(QStringLiteral(" %1 - %2").arg(e.number()).arg(e.description()));
    }
}

void ChildFm1::mnuDrawThick_Click() {
    // PEN_THICKNESS changes only when the user confirms the dialog.
    NewValue1 dialog(this);
    dialog.InitTheForm(QStringLiteral("PEN THICKNESS"), QStringLiteral("Pixels:"), 15, 1, PEN_THICKNESS, 3, 1,
                       false);
    dialog.showModal();
    if (dialog.UserResult()) PEN_THICKNESS = dialog.GetAmount();
}

// The callbacks capture the frame, not this window, so the dialogs read and write whichever child
// is active at each call. The pointer is set only when that child is a ChildFm1.
DrawingWindow ChildFm1::drawingWindow() {
    MDIForm1& f = frame();
    DrawingWindow w;
    w.field = [&f](const char* name) { return f.activeField(name); };
    w.setField = [&f](const char* name, const QVariant& value) { return f.setActiveField(name, value); };
    w.call = [&f](const char* member) { return f.callActive(member); };
    w.setPicturePointer = [&f](int pointer) {
        if (auto* active = qobject_cast<ChildFm1*>(f.ActiveForm()))
            guarded([&] { active->Image1->setMousePointer(pointer); });
    };
    return w;
}

void ChildFm1::mnuDrawText_Click() {
    {
        // The dialog lives in its own block so it is destroyed before DRAW_KIND is set. DRAW_KIND
        // becomes Text however the dialog closed.
        AddText1 dialog(drawingWindow(), this);
        dialog.showModal();
    }
    DRAW_KIND = KIND_TEXT;
}

void ChildFm1::mnuDrawShape_Click() {
    {
        AddShape1 dialog(drawingWindow(), this);
        dialog.showModal();
    }
    DRAW_KIND = KIND_SHAPE;
}

// -------------------------------------------------------------------------------------------- mouse

QPointF ChildFm1::drawPicturePoint(double xTwips, double yTwips) const {
    // The centre of the screen pixel under the mouse.
    const double x = xTwips / TWIPS_PER_PIXEL + 0.5, y = yTwips / TWIPS_PER_PIXEL + 0.5;
    // x is pixels plus half a pixel: xTwips worth 10 pixels gives 10.5. That value goes back into
    // twips when the view measures in twips.
    if (Image1->ScaleMode() == SCALE_TWIPS)
        return Image1->ControlToPicture(x * TWIPS_PER_PIXEL, y * TWIPS_PER_PIXEL);
    return Image1->ControlToPicture(x, y);
}

// Picture pixels per screen pixel on each axis: an 800-pixel-wide picture shown 400 wide gives 2.
// A zero shown size gives 1.
QPointF ChildFm1::pictureScale() const {
    const double dw = Image1->DstWidth(), dh = Image1->DstHeight();
    const double sw = Image1->SrcWidth(), sh = Image1->SrcHeight();
    return {dw > 0 ? sw / dw : 1.0, dh > 0 ? sh / dh : 1.0};
}

// Both views measure in twips during the drag; endDrawGesture puts Image1 back to pixels.
void ChildFm1::DrawMouseDown(int, int, double x, double y) {
    guarded([&] {
        Image1->setScaleMode(SCALE_TWIPS);
        Image2->setScaleMode(SCALE_TWIPS);
    });
    guarded([&] {
        if (!Image1->bitmap().hasBitmap() || Image1->SrcWidth() <= 0 || Image1->SrcHeight() <= 0) return;
        // X keeps its fraction but Y is rounded half to even: a ratio of 2.5 stays 2.5 in X and
        // becomes 2 in Y. Without a picture the previous scales stay.
        DRAWSCALE_X = static_cast<float>(Image1->DstWidth() / Image1->SrcWidth());
        DRAWSCALE_Y = static_cast<int>(roundHalfEven(Image1->DstHeight() / Image1->SrcHeight()));
    });
    DRAWSTART_X = static_cast<float>(x);
    DRAWSTART_Y = static_cast<float>(y);
    DRAWLAST_X = x;
    DRAWLAST_Y = y;
    FIRSTMOVE_FLG = true;
    DRAWDOWN_FLG = true;
    // The caption the release puts back (the mouse position shows in it meanwhile).
    if (!windowTitle().startsWith(MOUSE_CAPTION)) m_dragCaption = windowTitle();
    // Repainting stays off until endDrawGesture switches it on again.
    guarded([&] { Image1->setAutoRepaint(false); });
}

void ChildFm1::DrawMouseMove(int button, int, double x, double y) {
    // Only the Object kind shows the mouse position and a band; text and shapes need just the
    // release point.
    if (DRAW_KIND != KIND_OBJECT) return;
    // Half-to-even rounding: 10.5 becomes 10 and 11.5 becomes 12. The release later stores the
    // unrounded point.
    const auto wx = roundHalfEven(x), wy = roundHalfEven(y);
    setWindowTitle(QStringLiteral("Mouse X = %1, Mouse Y = %2").arg(wx).arg(wy));
    if (button == LEFT_BUTTON && DRAWDOWN_FLG) {
        DRAWLAST_X = static_cast<double>(wx);
        DRAWLAST_Y = static_cast<double>(wy);
        int shape = ImageView::RUBBER_NONE;
        if (DRAWOBJECT_KIND == OBJECT_LINE) shape = ImageView::RUBBER_LINE;
        if (DRAWOBJECT_KIND == OBJECT_RECTANGLE) shape = ImageView::RUBBER_RECTANGLE;
        if (DRAWOBJECT_KIND == OBJECT_ELLIPSE) shape = ImageView::RUBBER_ELLIPSE;
        // The band is drawn on the screen only, in view pixels.
        const QPointF from(DRAWSTART_X / TWIPS_PER_PIXEL + 0.5, DRAWSTART_Y / TWIPS_PER_PIXEL + 0.5);
        const QPointF to(DRAWLAST_X / TWIPS_PER_PIXEL + 0.5, DRAWLAST_Y / TWIPS_PER_PIXEL + 0.5);
        guarded([&] { Image1->setRubberBand(shape, from, to, PEN_THICKNESS); });
        FIRSTMOVE_FLG = false;
    }
    guarded([&] { Image1->setMousePointer(POINTER_DEFAULT); });
}

void ChildFm1::endDrawGesture() {
    // Used both at a release and when draw mode ends mid-drag. The band is cleared before
    // repainting is switched on, so the final repaint shows no band.
    DRAWDOWN_FLG = false;
    guarded([&] { Image1->clearRubberBand(); });
    guarded([&] { Image1->setAutoRepaint(true); });
    guarded([&] { Image1->setScaleMode(SCALE_PIXELS); });
    guarded([&] { Image1->ForceRepaint(); });
}

void ChildFm1::DrawMouseUp(int, int, double x, double y) {
    if (!DRAWDOWN_FLG) return;
    DRAWLAST_X = x;
    DRAWLAST_Y = y;
    // Nothing to draw on: no picture, or one still coming from the internet.
    const bool canDraw = Image1->bitmap().hasBitmap() && !URLPENDING_FLG;
    bool drawn = false;
    if (canDraw) {
        // The snapshot is taken before any drawing, so the undo step holds the picture as it was.
        // It is taken even when nothing ends up drawn.
        if (!G().UNDOOFF_FLG) {
            SAVEUNDO_FLG = -1;
            guarded([&] { SaveUndoSnapshot(); });
        }
        guarded([&] {
            if (DRAW_KIND == KIND_OBJECT)
                drawn = drawObject();
            else if (DRAW_KIND == KIND_TEXT)
                drawn = drawTextBlock();
            else if (DRAW_KIND == KIND_SHAPE)
                drawn = drawShapeAt();
        });
    }
    // Only the Object kind replaced the caption during the drag.
    if (DRAW_KIND == KIND_OBJECT && windowTitle().startsWith(MOUSE_CAPTION)) setWindowTitle(m_dragCaption);
    if (drawn) MODIFIED_FLG = true;
    endDrawGesture();
}

bool ChildFm1::drawObject() {
    if (DRAWOBJECT_KIND != OBJECT_LINE && DRAWOBJECT_KIND != OBJECT_RECTANGLE &&
        DRAWOBJECT_KIND != OBJECT_ELLIPSE)
        return false;
    // The smaller scale, with X rounded half to even: X 2.5 and Y 3 give 2.
    const int whole = DRAWSCALE_X < DRAWSCALE_Y ? static_cast<int>(roundHalfEven(DRAWSCALE_X)) : DRAWSCALE_Y;
    // The product is cut to 16 bits by the qint16 conversion.
    const int pen = static_cast<qint16>(PEN_THICKNESS * whole);
    const QPointF scale = pictureScale();
    // The pen's width on the screen in picture pixels; width 0 is one screen pixel.
    const double width = std::max(1, pen) * std::min(scale.x(), scale.y());
    const QColor colour = toQColor(DRAW_COLOR, palette());
    const QPointF a = drawPicturePoint(DRAWSTART_X, DRAWSTART_Y);
    const QPointF b = drawPicturePoint(DRAWLAST_X, DRAWLAST_Y);
    const int kind = DRAWOBJECT_KIND;
    return draw::paintOnBitmap(Image1->bitmap(), [&](QPainter& p) {
        if (kind == OBJECT_LINE)
            draw::drawLine(p, a, b, colour, width);
        else if (kind == OBJECT_RECTANGLE)
            draw::drawRectangle(p, QRectF(a, b), colour, width);
        else
            draw::drawEllipse(p, QRectF(a, b), colour, width);
    });
}

bool ChildFm1::drawTextBlock() {
    const QPointF scale = pictureScale();
    const draw::TextLines text = draw::splitTextLines(DRAW_TEXT);
    // At least one line, so an empty text still gets a rectangle of one line's height.
    const int n = std::max(1, static_cast<int>(text.lines.size()));
    // Points at 96 dpi on the screen, in picture pixels.
    const QFont font = draw::drawingFont(TEXT_FONT, TEXT_FONT_SIZE * 96.0 / 72.0 * scale.y(), TEXT_FONT_BOLD,
                                         TEXT_FONT_ITALIC);
    const double w = draw::textWidth(font, text.measure) + TEXT_MARGIN_W / TWIPS_PER_PIXEL * scale.x();
    // One line's height is the first character's height plus the margin; the box is n such lines.
    const double h = draw::firstCharHeight(font, DRAW_TEXT) + TEXT_MARGIN_H / TWIPS_PER_PIXEL * scale.y();
    const QPointF at = drawPicturePoint(DRAWLAST_X, DRAWLAST_Y);
    const QRectF box(at, QSizeF(w, n * h));
    // The rectangle starts this far above the text and is taller by the same amount.
    const double above = TEXT_RECT_ABOVE / TWIPS_PER_PIXEL * scale.y();
    const double pen = std::max(1, PEN_THICKNESS) * std::min(scale.x(), scale.y());
    // At least one picture pixel deep, whatever the scale.
    const int depth = std::max(1, static_cast<int>(std::lround(SHADOW_DEPTH / TWIPS_PER_PIXEL * scale.x())));
    const QPalette pal = palette();
    const QColor rectColour = toQColor(TEXTRECTANGLE_COLOR, pal);
    const QColor letters = toQColor(TEXT_COLOR, pal);
    const QColor shadow = toQColor(TEXTSHADOW_COLOR, pal);
    const QColor highlight = toQColor(TEXTHIGHLIGHT_COLOR, pal);
    const bool framed = TEXTRECTANGLE_FLG;
    const int style = TEXT_STYLE;
    // An empty text has no letters: only the rectangle.
    const QStringList lines = DRAW_TEXT.isEmpty() ? QStringList() : text.lines;
    return draw::paintOnBitmap(Image1->bitmap(), [&](QPainter& p) {
        if (framed) draw::drawRectangle(p, QRectF(at.x(), at.y() - above, w, n * h + above), rectColour, pen);
        if (!lines.isEmpty())
            draw::drawStyledText(p, box, lines, h, font, style, letters, shadow, highlight, depth);
    });
}

bool ChildFm1::drawShapeAt() {
    const QPointF scale = pictureScale();
    const QPointF at = drawPicturePoint(DRAWLAST_X, DRAWLAST_Y);
    // The box starts at the pixel's top-left corner.
    const QPointF corner(std::floor(at.x()), std::floor(at.y()));
    const QRectF box(corner, QSizeF(SHAPE_WIDTH / TWIPS_PER_PIXEL * scale.x(),
                                    SHAPE_HEIGHT / TWIPS_PER_PIXEL * scale.y()));
    const QPalette pal = palette();
    draw::ShapeStyle style;
    style.fill = toQColor(SHAPE_COLOR, pal);
    style.border = toQColor(SHAPEBORDER_COLOR, pal);
    style.light = pal.color(QPalette::Light);
    style.dark = pal.color(QPalette::Dark);
    style.innerBand = SHAPE_INRBAND;
    style.outerBand = SHAPE_OUTBAND;
    style.borderWidth = 1;
    // At least one picture pixel wide.
    style.bandWidth = std::max(1.0, SHAPE_BAND / TWIPS_PER_PIXEL * std::min(scale.x(), scale.y()));
    const int code = SHAPE;
    bool known = false;
    const bool painted = draw::paintOnBitmap(
        Image1->bitmap(), [&](QPainter& p) { known = draw::drawShape(p, code, box, style); });
    // Only a painted, known shape code in a non-empty box counts. A zero SHAPE_WIDTH gives false,
    // so the picture is not marked as changed even though the undo snapshot was already taken.
    return painted && known && box.width() > 0 && box.height() > 0;
}

} // namespace kv
