// Copy, crop and paste through the real clipboard: the messages, the whole-picture replace with its undo,
// the paste point inside and outside the region and far right on a wide picture, an ellipse-limited paste,
// crops of an ellipse and after a drop, paste-at-point mode shared by windows, and the editing tips.
#include "editingtest.h"

#include "shell/kolvanex1.h"
#include "shell/tipwindows.h"

using namespace kv;

namespace kvtest {
namespace {

// Fixture helpers that put a known image on the system clipboard and mark a rectangle. The paste
// commands read the clipboard back, so the tests need no copy step of their own.
class CopyPasteTest : public EditingTest {
  protected:
    // Writes to the real application clipboard. State therefore carries from one test to the next
    // unless a test overwrites or clears it.
    static void putOnClipboard(const QImage& img) { QGuiApplication::clipboard()->setImage(img); }
    // Builds a single-colour RGB32 image. Pasted blocks can then be compared pixel for pixel with
    // what pixels() returns.
    static QImage solid(int w, int h, QRgb c) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    // Switches the window to rectangle marking first, so the drag from a to b marks a region with
    // those corners instead of drawing or moving.
    void markRectangle(ChildFm1* w, QPoint a, QPoint b) {
        w->mnuEditSelectRectangle_Click();
        drag(w, {a, b});
    }
};

// With nothing marked, Copy and Crop each only show their message. A marked ellipse still counts
// as nothing to copy.
TEST_F(CopyPasteTest, CopyAndCropAskForAMarkedArea) {
    ChildFm1* w = openPicture(patterned("ask.png"));
    const QImage original = pixels(w).copy();
    w->mnuEditCopy_Click();
    w->mnuEditCrop_Click();
    // A marked ellipse is never copied.
    w->mnuEditSelectCircle_Click();
    drag(w, {{10, 10}, {60, 50}});
    // Drops the two messages from the unmarked Copy and Crop, so the check below sees only what
    // the ellipse copy produced.
    dialogs->clear();
    w->mnuEditCopy_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Please Select Area to Copy using Select Image Area - Rectangle"});
    // A refused copy must not switch on paste-at-point mode, and the picture must stay as it was.
    EXPECT_FALSE(G().PASTEPOINT_FLG);
    EXPECT_EQ(pixels(w), original);
    EXPECT_EQ(G().MSG_ANSWER, dialogs::AnswerOK);
}

// Both refusals are checked in the order they were raised, and each shows the same title.
TEST_F(CopyPasteTest, TheMessagesAreExact) {
    ChildFm1* w = openPicture(patterned("ask2.png"));
    w->mnuEditCopy_Click();
    w->mnuEditCrop_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Please Select Area to Copy using Select Image Area - Rectangle",
                           "Please Use Edit Option-Select Image Area to Select Area to Crop"}));
    for (const auto& m : dialogs->messages())
        EXPECT_EQ(m.title, "Kolvane 3.6");
}

// No marked region and no paste-point mode, so a paste means replacing the whole picture. No
// leaves it untouched; Yes swaps in the clipboard image as a single undo step.
TEST_F(CopyPasteTest, ReplacingTheWholePictureAsksAndUndoes) {
    ChildFm1* w = openPicture(patterned("whole.png"));
    const QImage original = pixels(w).copy();
    putOnClipboard(solid(30, 20, qRgb(0, 0, 255)));

    dialogs->answerMessage(dialogs::AnswerNo);
    w->mnuEditPaste_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"You are about to Replace the Entire Picture."});
    // The low three bits of the message style hold its button set, and the question must offer Yes
    // and No.
    EXPECT_EQ(dialogs->messages()[0].style & 7, dialogs::YesNo);
    EXPECT_EQ(pixels(w), original);
    EXPECT_FALSE(w->MODIFIED_FLG);

    dialogs->answerMessage(dialogs::AnswerYes);
    w->mnuEditPaste_Click();
    EXPECT_EQ(pixels(w).size(), QSize(30, 20));
    EXPECT_TRUE(w->MODIFIED_FLG);
    // The status label shows height by width: the 30 by 20 clipboard image reads "20 x 30".
    EXPECT_EQ(frame().statusText(1), "20 x 30") << "the labels follow";
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), original);
}

// The question before the whole picture is replaced keeps it at Return, Escape or the box's close button
// (as No does): only a press of Yes replaces, so a key pressed once too often loses no edits, also with undo
// shut off.
TEST_F(CopyPasteTest, ReturnEscapeOrNoAtTheWholePictureQuestionKeepThePicture) {
    // Each pass answers the same question in a different way. Undo is switched off at the start of
    // a pass and back on at its end.
    enum class Answer { Return, Escape, No };
    for (const Answer answer : {Answer::Return, Answer::Escape, Answer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        G().UNDOOFF_FLG = true;
        // The file name carries the answer's number, so each pass opens its own file and window.
        ChildFm1* w = openPicture(patterned(QStringLiteral("keep%1.png").arg(static_cast<int>(answer))));
        const QImage original = pixels(w).copy();
        putOnClipboard(solid(30, 20, qRgb(0, 0, 255)));
        dialogs->clear();
        switch (answer) {
        case Answer::Return: dialogs->answerDefault(); break;
        case Answer::Escape: dialogs->answerEscape(); break;
        case Answer::No: dialogs->answerMessage(dialogs::AnswerNo); break;
        }
        w->mnuEditPaste_Click();
        ASSERT_EQ(dialogs->messageTexts(), QStringList{"You are about to Replace the Entire Picture."});
        EXPECT_EQ(dialogs->messages()[0].style & 7, dialogs::YesNo);
        EXPECT_EQ(pixels(w), original);
        EXPECT_FALSE(w->MODIFIED_FLG);
        G().UNDOOFF_FLG = false;
    }
}

// A marked region in paste-point mode with nothing on the clipboard gives exactly one error
// message. Only its prefix is fixed.
TEST_F(CopyPasteTest, AnEmptyClipboardGivesTheErrorMessage) {
    ChildFm1* w = openPicture(patterned("empty.png"));
    QGuiApplication::clipboard()->clear();
    markRectangle(w, {10, 10}, {40, 40});
    G().PASTEPOINT_FLG = true;
    dialogs->clear();
    w->mnuEditPaste_Click();
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: 20002 - "))
        << dialogs->messageTexts()[0].toStdString();
}

// Copying the 20 by 20 block at (10,10) puts it on the clipboard and leaves the window in
// paste-at-point mode with a cross pointer.
TEST_F(CopyPasteTest, APastePointInsideTheRegionLandsAtTheMouseOutsideAtItsCorner) {
    ChildFm1* w = openPicture(patterned("point.png"));
    const QImage original = pixels(w).copy();
    markRectangle(w, {10, 10}, {30, 30});
    w->mnuEditCopy_Click();
    EXPECT_TRUE(G().PASTEPOINT_FLG);
    EXPECT_EQ(w->Image1->MousePointer(), POINTER_CROSS);
    // Converted to RGB32 because the clipboard may hand the image back in another format.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              original.copy(10, 10, 20, 20));

    // Another region; the mouse inside it.
    drag(w, {{100, 60}, {180, 140}});
    // The second drag marks a fresh region from (100,60) to (180,140), a box 80 wide and 80 high.
    ASSERT_EQ(w->Image1->region().bounds(), QRect(100, 60, 80, 80));
    moveTo(w, {120, 90}, Qt::NoButton);
    w->mnuEditPaste_Click();
    // The mouse at (120,90) lies inside that region, so the block's top-left corner lands on the
    // mouse.
    EXPECT_EQ(pixels(w).copy(120, 90, 20, 20), original.copy(10, 10, 20, 20));
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_TRUE(G().PASTEPOINT_FLG) << "the mode stays for the next paste";

    // The mouse outside: the region's top-left corner.
    moveTo(w, {20, 140}, Qt::NoButton);
    w->mnuEditPaste_Click();
    // The mouse at (20,140) lies outside the region, so the block goes to the region's corner at
    // (100,60).
    EXPECT_EQ(pixels(w).copy(100, 60, 20, 20), original.copy(10, 10, 20, 20));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// In paste-point mode with no marked region, a paste changes no pixel, sets no modified flag and
// shows no message.
TEST_F(CopyPasteTest, PasteAtAPointWithoutARegionDoesNothing) {
    ChildFm1* w = openPicture(patterned("none.png"));
    const QImage original = pixels(w).copy();
    putOnClipboard(solid(10, 10, qRgb(255, 0, 0)));
    G().PASTEPOINT_FLG = true;
    w->mnuEditPaste_Click();
    EXPECT_EQ(pixels(w), original);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A 3000 pixel wide picture, with the mouse far to the right.
TEST_F(CopyPasteTest, APointFarRightOnAWidePictureWorks) {
    ChildFm1* w = openPicture(patterned("wide.png", 3000, 120));
    markRectangle(w, {2400, 10}, {2900, 110});
    ASSERT_EQ(w->Image1->region().bounds(), QRect(2400, 10, 500, 100));
    putOnClipboard(solid(40, 30, qRgb(255, 0, 0)));
    G().PASTEPOINT_FLG = true;
    moveTo(w, {2500, 50}, Qt::NoButton);
    // The mouse position is kept in twips, at 15 per pixel. 2500 × 15 = 37500, which is above
    // 32767, the largest signed 16-bit value.
    EXPECT_EQ(w->LASTMOUSE_X, 2500 * 15) << "past what 16 bits hold in twips";
    w->mnuEditPaste_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // The 40 by 30 block placed at (2500,50) covers x 2500 to 2539 and y 50 to 79. The third check
    // is one pixel past its right edge.
    EXPECT_EQ(pixels(w).pixel(2500, 50), qRgb(255, 0, 0));
    EXPECT_EQ(pixels(w).pixel(2539, 79), qRgb(255, 0, 0));
    EXPECT_NE(pixels(w).pixel(2540, 50), qRgb(255, 0, 0));
}

// The clipboard image is larger than the ellipse's box, and the mouse is outside, so the paste
// starts at the box corner. Only pixels inside the ellipse may change.
TEST_F(CopyPasteTest, APasteIntoAnEllipseLeavesEveryOutsidePixel) {
    ChildFm1* w = openPicture(patterned("oval.png"));
    const QImage original = pixels(w).copy();
    w->mnuEditSelectCircle_Click();
    drag(w, {{20, 20}, {120, 100}});
    const ImageRegion ellipse = w->Image1->region();
    putOnClipboard(solid(200, 150, qRgb(1, 2, 3)));
    G().PASTEPOINT_FLG = true;
    moveTo(w, {5, 5}, Qt::NoButton); // outside: the corner
    w->mnuEditPaste_Click();
    const QImage now = pixels(w);
    int inside = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            if (ellipse.contains({x, y})) {
                ++inside;
                ASSERT_EQ(now.pixel(x, y), qRgb(1, 2, 3)) << x << "," << y;
            } else {
                ASSERT_EQ(now.pixel(x, y), original.pixel(x, y)) << x << "," << y;
            }
        }
    // The ellipse in a 100 by 80 box holds about π × 50 × 40 ≈ 6283 pixels. Requiring more than
    // 5000 shows the inside was really covered.
    EXPECT_GT(inside, 5000);
}

// Clipboard images of 1-bit, 16-bit grey and alpha formats, each filled with zeros. Each must
// paste without a message.
TEST_F(CopyPasteTest, PastesBetweenDepthsAreConverted) {
    const struct {
        const char* name;
        QImage clip;
    } cases[] = {
        {"1-bit", QImage(20, 20, QImage::Format_Mono)},
        {"16-bit grey", QImage(20, 20, QImage::Format_Grayscale16)},
        {"alpha", QImage(20, 20, QImage::Format_ARGB32)},
    };
    for (auto c : cases) {
        ChildFm1* w = openPicture(patterned("depth.png"));
        c.clip.fill(0);
        markRectangle(w, {10, 10}, {60, 60});
        putOnClipboard(c.clip);
        G().PASTEPOINT_FLG = true;
        moveTo(w, {20, 20}, Qt::NoButton);
        w->mnuEditPaste_Click();
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << c.name;
        EXPECT_EQ(qGray(pixels(w).pixel(25, 25)), 0) << c.name;
        // Whatever format is pasted, the picture stays at 24 bits.
        EXPECT_EQ(w->Image1->BitmapBits(), 24) << c.name;
        // The modified flag is cleared before the close, so each pass ends by closing an
        // unmodified window.
        w->MODIFIED_FLG = false;
        w->mnuFileClose_Click();
    }
}

// Cropping to a marked ellipse keeps its bounding box: (30,20) to (110,70) gives 80 by 50, shown
// as "50 x 80".
TEST_F(CopyPasteTest, CropOfAnEllipseGivesItsBox) {
    ChildFm1* w = openPicture(patterned("crop.png"));
    const QImage original = pixels(w).copy();
    w->mnuEditSelectCircle_Click();
    drag(w, {{30, 20}, {110, 70}});
    w->mnuEditCrop_Click();
    EXPECT_EQ(pixels(w), original.copy(30, 20, 80, 50));
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_FALSE(w->Image1->HasRgn()) << "the region and its backup are freed";
    EXPECT_FALSE(w->Image2->bitmap().hasBitmap());
    EXPECT_EQ(frame().statusText(1), "50 x 80");
    w->mnuEditUndo_Click();
    // One undo brings back the whole uncropped picture.
    EXPECT_EQ(pixels(w), original) << "the marking's snapshot is the undo step";
}

TEST_F(CopyPasteTest, CropAfterADropTakesTheCurrentPixels) {
    ChildFm1* w = openPicture(patterned("dropcrop.png"));
    const QImage original = pixels(w).copy();
    w->mnuEditSelectRectangle_Click();
    drag(w, {{10, 10}, {40, 40}});
    // Dragging from inside the marked 30 by 30 region moves it by (100,80). Its bounds go from
    // (10,10) to (110,90).
    drag(w, {{20, 20}, {120, 100}});
    ASSERT_EQ(w->Image1->region().bounds(), QRect(110, 90, 30, 30));
    w->mnuEditCrop_Click();
    // The crop is compared with the block that was moved, so it takes the pixels as they now are.
    EXPECT_EQ(pixels(w), original.copy(10, 10, 30, 30)) << "the dropped pixels, not what lay under";

    // After a kind-0 press outside (no backup) the crop still takes the region's pixels.
    ChildFm1* v = openPicture(patterned("nobackup.png"));
    v->mnuEditSelectRectangle_Click();
    drag(v, {{10, 10}, {40, 40}});
    v->mnuEditSelectNone_Click();
    // After Select None, a left click outside leaves no backup bitmap in Image2. The next line
    // checks that state before the crop.
    click(v, {150, 120}, Qt::LeftButton);
    ASSERT_FALSE(v->Image2->bitmap().hasBitmap());
    v->mnuEditCrop_Click();
    EXPECT_EQ(pixels(v), original.copy(10, 10, 30, 30));
}

// Paste-at-point mode is global: a window opened after a copy in another window starts with the
// cross cursor.
TEST_F(CopyPasteTest, ASecondWindowSharesThePasteMode) {
    ChildFm1* a = openPicture(patterned("a.png"));
    const QImage fromA = pixels(a).copy(10, 10, 20, 20);
    markRectangle(a, {10, 10}, {30, 30});
    a->mnuEditCopy_Click();

    QImage other(160, 120, QImage::Format_RGB32);
    other.fill(Qt::white);
    ASSERT_TRUE(other.save(path("b.png")));
    ChildFm1* b = openPicture(path("b.png"));
    ASSERT_NE(a, b);
    EXPECT_EQ(b->cursor().shape(), Qt::CrossCursor) << "activation in paste-at-point mode";
    markRectangle(b, {50, 50}, {120, 110});
    // The mouse at (60,70) is inside b's region from (50,50) to (120,110), so A's block lands at
    // the mouse.
    moveTo(b, {60, 70}, Qt::NoButton);
    b->mnuEditPaste_Click();
    EXPECT_EQ(pixels(b).copy(60, 70, 20, 20), fromA);

    // Copying the whole picture ends the mode for every window.
    b->mnuEditCopyPict_Click();
    EXPECT_FALSE(G().PASTEPOINT_FLG);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(160, 120));
}

// The editing tips command records the topic code "EC" globally and opens the tips window.
TEST_F(CopyPasteTest, EditingTipsOpenAtTheirTopic) {
    ChildFm1* w = openPicture(patterned("tips.png"));
    w->mnuEditQuikTips_Click();
    EXPECT_EQ(G().TIPTOPIC_CODE, "EC");
    EXPECT_NE(StartTip1::openWindow(), nullptr);
}

TEST_F(CopyPasteTest, TheFrameToolsReachTheCommands) {
    ChildFm1* w = openPicture(patterned("tools.png"));
    // Pressing the rectangle state tool runs its click, which sets marking kind 1.
    frame().SetToolState("ID_mnuRectangularArea", true); // a pressed state tool raises its click
    EXPECT_EQ(w->SELECT_KIND, 1);
    drag(w, {{10, 10}, {50, 40}});
    // Cropping through the toolbar to the 40 by 30 drag gives a status of "30 x 40".
    frame().ToolBarComp1_ToolClick("ID_mnuCrop");
    EXPECT_EQ(pixels(w).size(), QSize(40, 30));
    EXPECT_EQ(frame().statusText(1), "30 x 40");
    // Undo through the toolbar brings the picture back to its full 200 by 150 size and updates the
    // label too.
    frame().ToolBarComp1_ToolClick("ID_mnuUndo");
    EXPECT_EQ(pixels(w).size(), QSize(200, 150));
    EXPECT_EQ(frame().statusText(1), "150 x 200") << "the undone crop's size is not kept";
}

} // namespace
} // namespace kvtest
