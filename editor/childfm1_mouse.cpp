// The picture window's mouse on Image1 outside draw mode: marking a region of the chosen kind, lifting it
// as a floater, dragging and dropping it, the paste point, the right-button rules, and the selection
// commands of the Edit menu.
#include "editor/childfm1.h"

#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"

#include <cmath>

namespace kv {

namespace {

// Press and release compare the button code for equality, but the move handler tests LEFT_BUTTON
// as a bit, so a move that reports other bits as well still drags.
constexpr int LEFT_BUTTON = 1;
constexpr int RIGHT_BUTTON = 2;

// The control's marking mode for a selection kind (1 rectangle, 2 ellipse, 3 rounded, 4 free-hand).
int markingModeForKind(int kind) {
    // Kinds outside 1 to 4, including the 0 that SetSelectionKind(0) stores, give RGN_NONE, and
    // Image1_MouseDown then leaves the marking mode as it was.
    switch (kind) {
    case 1:
        return RGN_RECTANGLE;
    case 2:
        return RGN_ELLIPSE;
    case 3:
        return RGN_ROUNDRECT;
    case 4:
        return RGN_FREEHAND;
    default:
        return RGN_NONE;
    }
}

// Both operands are rounded half-even to whole numbers before the division, and a denominator that
// rounds to zero gives 0 instead of an infinity; for example wholeDiv(7.4, 2.6) is 7 / 3.
double wholeDiv(double numerator, double denominator) {
    const double d = static_cast<double>(roundHalfEven(denominator));
    return d == 0 ? 0 : static_cast<double>(roundHalfEven(numerator)) / d;
}

} // namespace

// Every mouse event of Image1 and its region change are forwarded to the handlers of this window;
// nothing else is done in the lambdas.
void ChildFm1::connectEditing() {
    connect(Image1, &ImageView::MouseDown, this,
            [this](int b, int s, double x, double y) { Image1_MouseDown(b, s, x, y); });
    connect(Image1, &ImageView::MouseMove, this,
            [this](int b, int s, double x, double y) { Image1_MouseMove(b, s, x, y); });
    connect(Image1, &ImageView::MouseUp, this,
            [this](int b, int s, double x, double y) { Image1_MouseUp(b, s, x, y); });
    connect(Image1, &ImageView::RegionChange, this, [this] { Image1_RegionChange(); });
}

// Coordinates arrive in twips and are divided by TWIPS_PER_PIXEL only when the control is not in
// twips mode. Flooring maps a point inside a picture pixel to that pixel, also left of or above
// the origin, where -0.5 gives -1 rather than 0.
QPoint ChildFm1::picturePointAt(double xTwips, double yTwips) const {
    const bool twips = Image1->ScaleMode() == SCALE_TWIPS;
    const QPointF p = Image1->ControlToPicture(twips ? xTwips : xTwips / TWIPS_PER_PIXEL,
                                               twips ? yTwips : yTwips / TWIPS_PER_PIXEL);
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

// --------------------------------------------------------------------------------------------- down

void ChildFm1::Image1_MouseDown(int button, int shift, double x, double y) {
    // Only a left press in draw mode goes to the drawing code; a right press in draw mode still
    // takes the path below.
    if (button == LEFT_BUTTON && DRAWMODE_FLG) {
        DrawMouseDown(button, shift, x, y);
        return;
    }
    guarded([&] { Image1->setScaleMode(SCALE_TWIPS); });
    if (button == LEFT_BUTTON) {
        QPoint p;
        guarded([&] { p = picturePointAt(x, y); });
        bool lift = false;
        // A lift needs neither of the two lowest shift bits set and a press inside an existing
        // region; any other left press starts a new marking.
        guarded([&] { lift = (shift & 3) == 0 && Image1->HasRgn() && Image1->IsPtInRgn(p.x(), p.y()); });
        if (lift) {
            // The gesture's undo step, before the lift puts back what lay under the region.
            guarded([&] {
                // SAVEUNDO_FLG is set first because SaveUndoSnapshot returns at once when it is 0.
                // SELUNDO_FLG then stops the backup that runs on region changes from taking a
                // second step in the same gesture, until Image1_MouseUp clears it.
                if (!G().UNDOOFF_FLG && !SELUNDO_FLG) {
                    SAVEUNDO_FLG = -1;
                    SaveUndoSnapshot();
                    SELUNDO_FLG = -1;
                }
            });
            guarded([&] {
                // Marking is switched off and the frame hidden before the floater is made, so the
                // drag does not also mark a new region.
                Image1->setScaleMode(SCALE_PIXELS);
                Image1->setRgnMarkingMode(RGN_NONE);
                Image1->setRgnFrame(false);
            });
            // The press point is kept in twips, the unit the move handler works in when it adds
            // the drag distance.
            LASTMOUSE_X = x;
            LASTMOUSE_Y = y;
            guarded([&] { Image1->FloaterFromRgn(); });
            guarded([&] {
                const double dl = Image1->DstLeft(), dt = Image1->DstTop();
                const double dw = Image1->DstWidth(), dh = Image1->DstHeight();
                const double sw = Image1->SrcWidth(), sh = Image1->SrcHeight();
                const double rl = Image1->RgnLeft() - Image1->SrcLeft();
                const double rt = Image1->RgnTop() - Image1->SrcTop();
                const double fw = Image1->FloaterWidth(), fh = Image1->FloaterHeight();
                // Whole display pixels at the left and right edges, so a lift and a drop in place land
                // on the same picture pixels at any zoom of 100 % or more.
                const double l = dl + std::floor(wholeDiv(rl * dw + sw - 1, sw));
                // Because the width is r - l, both edges lie on whole display pixels; top and
                // height are scaled by dh / sh without rounding.
                const double r = dl + std::floor(wholeDiv((rl + fw) * dw + sw - 1, sw));
                const double t = dt + dh * rt / sh;
                const double h = dh * fh / sh;
                Image1->SetFloaterDstRect(l, t, r - l, h);
            });
            guarded([&] {
                // Image2 holds the backup taken when the region was made; combining it at the
                // region's corner restores that area of the picture under the floater.
                if (!Image2->bitmap().hasBitmap()) return;
                Image1->Combine(QRect(Image1->RgnLeft(), Image1->RgnTop(), Image1->FloaterWidth(),
                                      Image1->FloaterHeight()),
                                Image2->bitmap().image(), QPoint(0, 0));
            });
            // DRAGGING_FLG makes later moves shift the floater and the release drop it.
            guarded([&] {
                Image1->RepaintRect(Image1->FloaterDstLeft(), Image1->FloaterDstTop(),
                                    Image1->FloaterDstWidth(), Image1->FloaterDstHeight());
                Image1->setFloaterVisible(true);
                DRAGGING_FLG = true;
            });
        } else {
            guarded([&] {
                // A press outside the region starts a marking of the chosen kind; with no kind
                // chosen the mode stays as it was.
                const int mode = markingModeForKind(SELECT_KIND);
                if (mode != RGN_NONE) Image1->setRgnMarkingMode(mode);
            });
        }
        // The backup is cleared on every left press: a lift has already used it, and a new marking
        // takes a fresh one when its region changes.
        guarded([&] { Image2->setBitmap(0); });
    }
    guarded([&] { Image1->setScaleMode(SCALE_PIXELS); });
}

// --------------------------------------------------------------------------------------------- move

void ChildFm1::Image1_MouseMove(int button, int shift, double x, double y) {
    if (button == LEFT_BUTTON && DRAWMODE_FLG) {
        DrawMouseMove(button, shift, x, y);
        return;
    }
    guarded([&] { Image1->setScaleMode(SCALE_TWIPS); });
    // Both the floater position and LASTMOUSE are in twips here, so the floater moves by exactly
    // the mouse distance since the last event.
    if (DRAGGING_FLG && (button & LEFT_BUTTON)) {
        guarded([&] {
            Image1->SetFloaterDstRect(Image1->FloaterDstLeft() + (x - LASTMOUSE_X),
                                      Image1->FloaterDstTop() + (y - LASTMOUSE_Y), Image1->FloaterDstWidth(),
                                      Image1->FloaterDstHeight());
        });
        LASTMOUSE_X = x;
        LASTMOUSE_Y = y;
        if (Image1->HasRgn()) MODIFIED_FLG = true;
    }
    // The paste point follows the mouse with any button or none.
    if (G().PASTEPOINT_FLG) {
        LASTMOUSE_X = x;
        LASTMOUSE_Y = y;
    }
    guarded([&] { Image1->setScaleMode(SCALE_PIXELS); });
}

// ----------------------------------------------------------------------------------------------- up

void ChildFm1::Image1_MouseUp(int button, int shift, double x, double y) {
    // Image4 takes a copy of the picture on every release, draw mode included, before any other
    // handling.
    guarded([&] {
        // A picture still loading is copied when it arrives; a click does not wait for it.
        if (!Image1->bitmap().loadPending()) Image4->setBitmap(Image1->Bitmap());
    });
    if (button == LEFT_BUTTON && DRAWMODE_FLG) {
        // Draw mode returns early, so it must clear the per-gesture undo mark here, since the
        // reset at the end is skipped.
        SELUNDO_FLG = 0;
        DrawMouseUp(button, shift, x, y);
        return;
    }
    if (button == LEFT_BUTTON) {
        // A marking mode other than RGN_NONE means this left press began a marking, so the release
        // ends it and shows its frame.
        if (Image1->RgnMarkingMode() != RGN_NONE) {
            // A marking has just ended.
            guarded([&] {
                Image1->setRgnMarkingMode(RGN_NONE);
                Image1->setRgnFrame(true);
            });
        } else if (DRAGGING_FLG) {
            dropFloater();
        }
    } else if (button == RIGHT_BUTTON) {
        // Each rule on its own, in this order.
        guarded([&] {
            // Each test is guarded on its own, so a failure in one still lets the later ones run.
            if (DRAWMODE_FLG) mnuDrawDisable_Click();
        });
        guarded([&] {
            if (Image1->HasRgn()) mnuEditSelectCancel_Click();
        });
        guarded([&] {
            // A cancel for the region has already cleared PASTEPOINT_FLG through
            // mnuEditSelectNone_Click, so the cancel runs at most once per release.
            if (G().PASTEPOINT_FLG) mnuEditSelectCancel_Click();
        });
        guarded([&] {
            if (MAGGLASS_FLG) MagnifyingGlass();
        });
        guarded([&] {
            if (Image1->MousePointer() == POINTER_CROSS) Image1->setMousePointer(POINTER_DEFAULT);
        });
    }
    // One undo step per gesture: the next gesture may take its own.
    SELUNDO_FLG = 0;
}

// The order matters: the region is moved to the drop place, what lies under it is backed up, and
// only then are the floater's pixels combined in. If these steps were swapped, the backup would
// hold the floater itself.
void ChildFm1::dropFloater() {
    DRAGGING_FLG = false;
    guarded([&] { Image1->setRgnFrame(false); });
    QPoint at;
    guarded([&] {
        const double sw = Image1->SrcWidth(), sh = Image1->SrcHeight();
        const double dw = Image1->DstWidth(), dh = Image1->DstHeight();
        // This reverses the lift's mapping with half-even rounding: an offset of 6 display units
        // with sw 200 and dw 400 gives picture column 3 plus SrcLeft.
        at = QPoint(static_cast<int>(roundHalfEven((Image1->FloaterDstLeft() - Image1->DstLeft()) * sw / dw +
                                                   Image1->SrcLeft())),
                    static_cast<int>(roundHalfEven((Image1->FloaterDstTop() - Image1->DstTop()) * sh / dh +
                                                   Image1->SrcTop())));
        // The floater's outline becomes the region at the drop place (a notice: the backup is made).
        const ImageRegion outline = Image1->FloaterOutline();
        Image1->SetRgnFromOutline(outline, at.x(), at.y());
    });
    // The new backup: what lies under the drop place.
    guarded([&] { SaveSelectionArea(); });
    // A floater with no image leaves the picture unchanged, though its region is still moved.
    guarded([&] {
        const ImagingPage floater = Image1->floaterPage();
        if (!floater.image.isNull())
            Image1->Combine(QRect(at, floater.image.size()), floater.image, QPoint(0, 0));
    });
    guarded([&] { Image1->FreeFloater(); });
    guarded([&] {
        // Only the bounds of the new region are repainted, converted from picture to control
        // coordinates.
        const QRectF r = Image1->PictureToControl(QRectF(Image1->region().bounds()));
        Image1->RepaintRect(r.left(), r.top(), r.width(), r.height());
        Image1->setRgnFrame(true);
    });
}

// ------------------------------------------------------------------------------------ region backup

void ChildFm1::Image1_RegionChange() {
    SaveSelectionArea();
}

// Image2 takes on Image1's unit so that RestoreSelectionArea can combine in the same unit. An
// empty region returns before the undo step and the copy, and leaves the last backup in place.
void ChildFm1::SaveSelectionArea() {
    guarded([&] { Image2->setScaleMode(Image1->ScaleMode()); });
    if (Image1->RgnWidth() <= 0 || Image1->RgnHeight() <= 0) return;
    guarded([&] {
        if (!G().UNDOOFF_FLG && !SELUNDO_FLG) {
            SAVEUNDO_FLG = -1;
            SaveUndoSnapshot();
            SELUNDO_FLG = -1;
        }
    });
    guarded([&] {
        ImagingPage page = copyRect(Image1->bitmap().currentPage(), Image1->region().bounds());
        // Greyscale pictures deeper than 8 bits are passed through greyAtDepth with their own bit
        // count.
        if (Image1->bitmap().IsGrayscale() && Image1->BitmapBits() > 8)
            page = greyAtDepth(page, Image1->BitmapBits());
        Image2->bitmap().setPage(page);
    });
}

void ChildFm1::RestoreSelectionArea() {
    // With no backup nothing is restored, and SAVEUNDO_FLG keeps its value.
    if (!Image2->bitmap().hasBitmap()) return;
    const int unit = Image1->ScaleMode();
    Image1->setScaleMode(Image2->ScaleMode());
    // The backup goes back at the region bounds' corner, so it must run while the region still
    // exists.
    Image1->Combine(Image1->region().bounds(), Image2->bitmap().image(), QPoint(0, 0));
    Image1->setScaleMode(unit);
    // Clearing the flag keeps the next BeginImageEdit from taking an undo snapshot.
    SAVEUNDO_FLG = 0;
}

void ChildFm1::CancelSelection() {
    RestoreSelectionArea();
    Image1->FreeRgn();
    Image1->setRgnFrame(false);
    SetSelectionKind(0);
    G().PASTEPOINT_FLG = false;
    Image1->setMousePointer(POINTER_DEFAULT);
    unsetCursor();
}

// ---------------------------------------------------------------------------------- selection commands

void ChildFm1::mnuEditSelectNone_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    SetSelectionKind(0);
    // No marking is left pending for the next press.
    Image1->setRgnMarkingMode(RGN_NONE);
    G().PASTEPOINT_FLG = false;
    Image1->setMousePointer(POINTER_DEFAULT);
    unsetCursor();
    Image1->setMouseInteraction(true);
    REDEYE_FLG = 0;
    SAVEUNDO_FLG = 0;
}

// Only the rectangle sets the marking mode at once; the other kinds store the kind alone, and
// markingModeForKind applies it at the next press.
void ChildFm1::mnuEditSelectRectangle_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    Image1->setRgnMarkingMode(RGN_RECTANGLE);
    SetSelectionKind(1);
    Image1->setMouseInteraction(false);
}

void ChildFm1::mnuEditSelectCircle_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    SetSelectionKind(2);
    Image1->setMouseInteraction(false);
}

void ChildFm1::mnuEditSelectRoundRect_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    SetSelectionKind(3);
    Image1->setMouseInteraction(false);
}

void ChildFm1::mnuEditSelectUser_Click() {
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    SetSelectionKind(4);
    Image1->setMouseInteraction(false);
}

// The restore comes before FreeRgn because it needs the region's bounds.
void ChildFm1::mnuEditSelectCancel_Click() {
    RestoreSelectionArea();
    Image1->FreeRgn();
    Image1->setRgnFrame(false);
    mnuEditSelectNone_Click();
    REDEYE_FLG = 0;
}

} // namespace kv
