// Marking, lifting, dragging and dropping a region with real mouse events on Image1, the right-button
// rules, the point mapping at every zoom and paint-size mode, and the region-limited combine.
#include "editingtest.h"

#include <QFileInfo>

using namespace kv;

namespace kvtest {
namespace {

// Fixture that opens a patterned picture. Each test drives Image1 with real presses, moves and
// releases through the EditingTest helpers.
class MarkingTest : public EditingTest {
  protected:
    // Opens a patterned picture of the given size. It checks that the picture is drawn from the
    // view's left edge, so a screen point given to drag lands on the same picture column.
    ChildFm1* openPattern(int width = 200, int height = 150) {
        ChildFm1* w = openPicture(patterned("marked.png", width, height));
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(w->Image1->DstLeft(), 0);
        return w;
    }
    // The bounding rectangle of Image1's current region, in picture pixels.
    static QRect box(ChildFm1* w) { return w->Image1->region().bounds(); }
};

TEST_F(MarkingTest, EachKindMarksItsBoxWithOneSnapshotPerGesture) {
    // Each entry gives the command invoked by name, the SELECT_KIND it must set and the region
    // kind the drag must leave.
    const struct {
        const char* command;
        int kind;
        int rgnKind;
    } kinds[] = {{"mnuEditSelectRectangle_Click", 1, RGN_RECTANGLE},
                 {"mnuEditSelectCircle_Click", 2, RGN_ELLIPSE},
                 {"mnuEditSelectRoundRect_Click", 3, RGN_ROUNDRECT},
                 {"mnuEditSelectUser_Click", 4, RGN_FREEHAND}};
    ChildFm1* w = openPattern();
    // Counts the gestures so far: each marking must add exactly one undo step, so UNDO_COUNT
    // follows this counter.
    int count = 0;
    for (const auto& k : kinds) {
        w->mnuEditSelectCancel_Click(); // a press inside the last region would lift it
        // invokeMethod finds the command only if it is an invokable slot; a false return stops the
        // test here instead of marking with a stale kind.
        ASSERT_TRUE(QMetaObject::invokeMethod(w, k.command)) << k.command;
        EXPECT_EQ(w->SELECT_KIND, k.kind);
        // Choosing a marking kind turns off the view's own mouse interaction, so a drag marks
        // instead of scrolling.
        EXPECT_FALSE(w->Image1->MouseInteraction());
        // The freehand path goes round the box and ends next to its start, leaving a closed
        // outline.
        if (k.kind == 4)
            drag(w, {{20, 20}, {80, 20}, {80, 60}, {20, 60}, {21, 21}});
        else
            drag(w, {{20, 20}, {80, 60}});
        EXPECT_EQ(w->Image1->region().kind(), k.rgnKind) << k.command;
        // A two-point drag from (20,20) to (80,60) leaves the release point outside, giving 60 x
        // 40. The freehand outline includes its farthest points x=80 and y=60, giving 61 x 41.
        const QRect expected = k.kind == 4 ? QRect(20, 20, 61, 41) : QRect(20, 20, 60, 40);
        EXPECT_EQ(box(w), expected) << k.command;
        EXPECT_TRUE(w->Image1->RgnFrameShown());
        EXPECT_EQ(w->Image1->RgnMarkingMode(), RGN_NONE) << "marking ends with the mouse-up";
        EXPECT_EQ(w->undo.UNDO_COUNT, ++count) << "one snapshot per gesture";
        EXPECT_EQ(w->SELUNDO_FLG, 0);
        ASSERT_TRUE(w->Image2->bitmap().hasBitmap()) << "the backup";
        // The backup in Image2 holds exactly the pixels under the marked box.
        EXPECT_EQ(w->Image2->bitmap().image(), pixels(w).copy(box(w)));
    }
    // The corners of an ellipse are outside it, its centre inside.
    w->mnuEditSelectCancel_Click();
    // A fresh ellipse over the same box, to test containment by point rather than by box.
    w->mnuEditSelectCircle_Click();
    drag(w, {{20, 20}, {80, 60}});
    EXPECT_FALSE(w->Image1->IsPtInRgn(21, 21));
    EXPECT_TRUE(w->Image1->IsPtInRgn(50, 40));
}

// A first drag of a fresh rectangle leaves the source pixels in place and drops a copy. A second
// drag moves that copy and restores what lay under it.
TEST_F(MarkingTest, AFreshRectangleDraggedDropsACopyAndDraggedAgainMovesIt) {
    ChildFm1* w = openPattern();
    // copy() detaches the reference picture so later edits to the window cannot change it.
    const QImage original = pixels(w).copy();
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {50, 50}});
    ASSERT_EQ(box(w), QRect(20, 20, 30, 30));
    const int before = w->undo.UNDO_COUNT;

    // A press inside the region lifts it into a floater at the region's own place and hides the
    // marching frame.
    press(w, {30, 30});
    EXPECT_TRUE(w->DRAGGING_FLG);
    EXPECT_TRUE(w->Image1->FloaterVisible());
    EXPECT_FALSE(w->Image1->RgnFrameShown());
    EXPECT_EQ(w->Image1->FloaterDstLeft(), 20);
    EXPECT_EQ(w->Image1->FloaterDstWidth(), 30);
    // Ten steps of 10 pixels move the floater from x=30 to x=130, an offset of 100, so the drop
    // box starts at 20+100=120.
    for (int x = 40; x <= 130; x += 10)
        moveTo(w, {x, 30});
    EXPECT_TRUE(w->MODIFIED_FLG) << "moving the floater changes the picture";
    release(w, {130, 30});
    EXPECT_FALSE(w->DRAGGING_FLG);
    EXPECT_FALSE(w->Image1->HasFloater());
    EXPECT_EQ(box(w), QRect(120, 20, 30, 30));
    // The marking's step holds the picture the drag starts from: the drag takes no second one of it.
    EXPECT_EQ(w->undo.UNDO_COUNT, before);
    QImage now = pixels(w);
    EXPECT_EQ(now.copy(20, 20, 30, 30), original.copy(20, 20, 30, 30)) << "the pixels stay in place";
    EXPECT_EQ(now.copy(120, 20, 30, 30), original.copy(20, 20, 30, 30)) << "a copy is dropped";
    // After the drop, Image2 backs up what lay at the drop place so a later move can restore it.
    EXPECT_EQ(w->Image2->bitmap().image(), original.copy(120, 20, 30, 30)) << "backup of the drop place";

    // Offset (0,60) takes the box from y=20 to y=80.
    drag(w, {{130, 30}, {130, 90}});
    EXPECT_EQ(box(w), QRect(120, 80, 30, 30));
    now = pixels(w);
    EXPECT_EQ(now.copy(120, 20, 30, 30), original.copy(120, 20, 30, 30)) << "what lay under comes back";
    EXPECT_EQ(now.copy(120, 80, 30, 30), original.copy(20, 20, 30, 30)) << "the copy moved";
    EXPECT_EQ(now.copy(20, 20, 30, 30), original.copy(20, 20, 30, 30));
    // The second drag starts from the dropped copy's picture, so it adds one step.
    EXPECT_EQ(w->undo.UNDO_COUNT, before + 1);

    // Undo goes back one gesture at a time.
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w).copy(120, 20, 30, 30), original.copy(20, 20, 30, 30)) << "before the move";
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), original) << "before the copy";
}

// Only pixels inside the ellipse travel; the rest of the drop box keeps what was there.
TEST_F(MarkingTest, AnEllipseDropsOnlyItsOwnPixels) {
    ChildFm1* w = openPattern();
    const QImage original = pixels(w).copy();
    w->mnuEditSelectCircle_Click();
    // The ellipse's box is (10,10) 60 x 40.
    drag(w, {{10, 10}, {70, 50}});
    const ImageRegion ellipse = w->Image1->region();
    // Offset (100,100) drops the ellipse's box at (110,110).
    drag(w, {{40, 30}, {140, 130}});
    const QImage now = pixels(w);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Each pixel of the drop box comes from the source where the ellipse covers it, and
            // from the untouched picture elsewhere.
            const QRgb expected = ellipse.contains({10 + x, 10 + y}) ? original.pixel(10 + x, 10 + y)
                                                                     : original.pixel(110 + x, 110 + y);
            ASSERT_EQ(now.pixel(110 + x, 110 + y), expected) << x << "," << y;
        }
}

// With Shift or Ctrl held, a drag that starts inside the region marks a new one instead of lifting
// it.
TEST_F(MarkingTest, ShiftOrCtrlInsideMarksAnewInsteadOfLifting) {
    for (const Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier}) {
        ChildFm1* w = openPattern();
        w->mnuEditSelectRectangle_Click();
        drag(w, {{20, 20}, {80, 80}});
        drag(w, {{40, 40}, {60, 70}}, mod);
        EXPECT_FALSE(w->DRAGGING_FLG);
        EXPECT_EQ(box(w), QRect(40, 40, 20, 30)) << "the new marking replaces the region";
        // Closing gives the next modifier a fresh window with no region.
        w->mnuFileClose_Click();
    }
}

// With kind zero a drag outside the region marks nothing and keeps the region. The backup is
// released.
TEST_F(MarkingTest, AKindZeroPressOutsideKeepsTheRegionAndDropsTheBackup) {
    ChildFm1* w = openPattern();
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {60, 60}});
    w->mnuEditSelectNone_Click();
    EXPECT_TRUE(w->Image1->HasRgn()) << "None leaves the region";
    EXPECT_TRUE(w->Image1->RgnFrameShown());
    drag(w, {{120, 100}, {150, 130}});
    EXPECT_TRUE(w->Image1->HasRgn());
    EXPECT_EQ(box(w), QRect(20, 20, 40, 40)) << "nothing was marked";
    EXPECT_FALSE(w->Image2->bitmap().hasBitmap()) << "the backup is dropped";
}

// A click, or a drag with no width, leaves no region, no backup and no undo step.
TEST_F(MarkingTest, AZeroSizeRegionMakesNoBackupAndNoSnapshot) {
    ChildFm1* w = openPattern();
    w->mnuEditSelectRectangle_Click();
    click(w, {30, 30}, Qt::LeftButton);
    EXPECT_FALSE(w->Image1->HasRgn());
    EXPECT_FALSE(w->Image2->bitmap().hasBitmap());
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    // Same x at both ends: width zero even though the height is 60.
    drag(w, {{30, 30}, {30, 90}}); // no width
    EXPECT_FALSE(w->Image1->HasRgn());
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
}

// With undo shut off globally, neither marking nor dropping takes a snapshot.
TEST_F(MarkingTest, UndoShutOffTakesNoSnapshotWhenMarkingOrDropping) {
    // A global flag: it is reset at the end so later tests take snapshots again.
    G().UNDOOFF_FLG = true;
    ChildFm1* w = openPattern();
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {50, 50}});
    // Offset (70,70) moves the box from (20,20) to (90,90).
    drag(w, {{30, 30}, {100, 100}});
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_EQ(box(w), QRect(90, 90, 30, 30));
    G().UNDOOFF_FLG = false;
}

// Each right click ends one mode, in this order: draw mode with the region, then paste-at-point,
// then the magnifier, then the cross pointer. No click touches a pixel.
TEST_F(MarkingTest, RightButtonRulesRunOneAfterAnother) {
    ChildFm1* w = openPattern();
    const QImage original = pixels(w).copy();

    // Draw mode and the region end in one click.
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {50, 50}});
    w->DRAWMODE_FLG = true;
    // One right click ends draw mode, drops the region and the marking kind, and gives the view
    // its own mouse interaction back.
    click(w, {100, 100}, Qt::RightButton);
    EXPECT_FALSE(w->DRAWMODE_FLG);
    EXPECT_FALSE(w->Image1->HasRgn());
    EXPECT_EQ(w->SELECT_KIND, 0);
    EXPECT_TRUE(w->Image1->MouseInteraction());

    // Paste-at-point mode ends.
    G().PASTEPOINT_FLG = true;
    click(w, {100, 100}, Qt::RightButton);
    EXPECT_FALSE(G().PASTEPOINT_FLG);

    // The magnifier stops.
    w->MagnifyingGlass();
    ASSERT_TRUE(w->MAGGLASS_FLG);
    click(w, {100, 100}, Qt::RightButton);
    EXPECT_FALSE(w->MAGGLASS_FLG);
    EXPECT_FALSE(w->Image1->HasMagGlass());

    // The cross becomes the default.
    w->Image1->setMousePointer(POINTER_CROSS);
    click(w, {100, 100}, Qt::RightButton);
    EXPECT_EQ(w->Image1->MousePointer(), POINTER_DEFAULT);
    EXPECT_EQ(pixels(w), original);
}

// In draw mode the left button feeds the drawing gesture, not marking, even with a marking kind
// chosen.
TEST_F(MarkingTest, DrawModeHandsTheLeftButtonToDrawing) {
    ChildFm1* w = openPattern();
    w->DRAWMODE_FLG = true;
    w->mnuEditSelectRectangle_Click();
    // Set again after the select command so draw mode is on when the drag starts, whatever that
    // command does to the flag.
    w->DRAWMODE_FLG = true;
    drag(w, {{10, 10}, {20, 10}});
    // Drawing positions are in twips at 15 per pixel: 10 px gives 150, and 20 px gives 300.
    EXPECT_EQ(w->DRAWSTART_X, 150);
    EXPECT_EQ(w->DRAWSTART_Y, 150);
    EXPECT_EQ(w->DRAWLAST_X, 300);
    EXPECT_FALSE(w->DRAWDOWN_FLG) << "the release ended the gesture";
    EXPECT_FALSE(w->Image1->HasRgn()) << "no marking in draw mode";
}

// With paste-at-point on, a move with no button records the mouse in twips: 33 px gives 495.
TEST_F(MarkingTest, AMoveWithoutAButtonUpdatesThePastePoint) {
    ChildFm1* w = openPattern();
    G().PASTEPOINT_FLG = true;
    moveTo(w, {33, 44}, Qt::NoButton);
    EXPECT_EQ(w->LASTMOUSE_X, 33 * 15);
    EXPECT_EQ(w->LASTMOUSE_Y, 44 * 15);
}

// The same drag on the screen marks the picture area under it in every mode.
TEST_F(MarkingTest, MarkingMapsTheMouseAtEveryZoomAndPaintSizeMode) {
    // Each case sets a paint-size mode and zoom. The same screen drag must mark the picture area
    // shown under it.
    const struct {
        const char* name;
        int mode;
        int zoom;
    } cases[] = {{"normal 100 %", PAINTSIZE_NORMAL, 100},
                 {"normal 200 %", PAINTSIZE_NORMAL, 200},
                 {"fit", PAINTSIZE_FIT, 100},
                 {"stretch", PAINTSIZE_STRETCH, 100}};
    for (const auto& c : cases) {
        // 400 x 300, so fit and stretch scale the picture by a factor other than 1.
        ChildFm1* w = openPattern(400, 300);
        w->Image1->setPaintSizeMode(c.mode);
        w->Image1->setPaintZoomFactor(c.zoom);
        w->mnuEditSelectRectangle_Click();
        const QPoint a(30, 20), b(90, 80);
        drag(w, {a, b});
        const QRectF d = w->Image1->layout().displayRect();
        // Picture pixels per screen pixel in each direction.
        const double sx = 400.0 / d.width(), sy = 300.0 / d.height();
        // Example at 200 % with the picture at the origin: sx = 400/800 = 0.5, so (30,20) maps to
        // (15,10). (90,80) maps to (45,40), less one for the excluded release point, giving
        // (15,10) 30 x 30.
        const QRect expected(QPoint(int((a.x() - d.left()) * sx), int((a.y() - d.top()) * sy)),
                             QPoint(int((b.x() - d.left()) * sx) - 1, int((b.y() - d.top()) * sy) - 1));
        EXPECT_EQ(box(w), expected) << c.name;
        // picturePointAt takes twips, hence the factor of 15.
        EXPECT_EQ(w->picturePointAt(a.x() * 15, a.y() * 15), expected.topLeft()) << c.name;
        if (c.zoom == 200) {
            EXPECT_EQ(expected, QRect(15, 10, 30, 30));
        }
        w->mnuFileClose_Click();
    }
}

// A drag that leaves the shown picture is clipped to its last row and column.
TEST_F(MarkingTest, AMarkingPastTheEdgeIsClippedToThePicture) {
    ChildFm1* w = openPattern(200, 150);
    w->Image1->setPaintSizeMode(PAINTSIZE_FIT);
    w->mnuEditSelectRectangle_Click();
    const QRectF d = w->Image1->layout().displayRect();
    // Starts 10 screen pixels inside the bottom-right corner and ends 40 beyond it.
    drag(w, {{int(d.right()) - 10, int(d.bottom()) - 10}, {int(d.right()) + 40, int(d.bottom()) + 40}});
    ASSERT_TRUE(w->Image1->HasRgn());
    // The picture is 200 wide, so its last column is 199, and its last row 149.
    EXPECT_EQ(box(w).right(), 199);
    EXPECT_EQ(box(w).bottom(), 149);
}

TEST_F(MarkingTest, ADragScrollsABigPictureOnlyWithoutMarking) {
    ChildFm1* w = openPattern(200, 150);
    // A client area smaller than the picture gives the view room to scroll.
    w->setClientSize(QSize(100, 80));
    ASSERT_TRUE(w->Image1->MouseInteraction());
    ASSERT_GT(w->Image1->layout().scrollRange().width(), 0);
    // Dragging left and up moves the content, so the scroll position grows.
    drag(w, {{60, 40}, {30, 20}});
    EXPECT_GT(w->Image1->layout().scroll.x(), 0) << "the built-in interaction scrolls";
    EXPECT_FALSE(w->Image1->HasRgn());
    const QPoint scrolled = w->Image1->layout().scroll;
    w->mnuEditSelectRectangle_Click();
    drag(w, {{60, 40}, {30, 20}});
    // With a marking kind chosen, the same drag marks and leaves the scroll position unchanged.
    EXPECT_EQ(w->Image1->layout().scroll, scrolled) << "marking never scrolls";
    EXPECT_TRUE(w->Image1->HasRgn());
}

} // namespace
} // namespace kvtest
