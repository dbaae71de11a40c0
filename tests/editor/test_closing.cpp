// Closing a picture window: an unchanged picture asks nothing, a changed one asks the exact question
// after leaving draw mode; Yes with a save that does not happen keeps the window open with its changes
// and undo files, which stops the frame's close and the main window's shut-down; No closes.
#include "editingtest.h"

#include <QFileInfo>
#include <QPointer>

using namespace kv;

namespace kvtest {
namespace {

using ClosingTest = EditingTest;

TEST_F(ClosingTest, AnUnchangedPictureClosesWithoutAQuestion) {
    ChildFm1* w = openPicture(patterned("calm.png"));
    const QString folder = w->undo.UNDO_FOLDER;
    EXPECT_TRUE(w->unloadSelf());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ClosingTest, NoClosesAChangedPictureAndRemovesItsFolder) {
    const QString file = patterned("changed.png");
    ChildFm1* w = openPicture(file);
    change(w, qRgb(255, 0, 0));
    const QString folder = w->undo.UNDO_FOLDER;
    const QWidget* pictureWindow = w->window();
    dialogs->answerMessage(dialogs::AnswerNo);
    EXPECT_TRUE(w->unloadSelf());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do You want to Save Changes to the Picture - " + file + "?");
    // The question stands over the picture's window; the main window takes the boxes again after.
    ASSERT_EQ(dialogs->messageParents.size(), 1u);
    EXPECT_EQ(dialogs->messageParents[0], pictureWindow);
    EXPECT_NE(pictureWindow, static_cast<const QWidget*>(window.get()));
    // The question's window is not kept for later boxes: with the picture's window gone from the screen they
    // go to the main window again.
    const_cast<QWidget*>(pictureWindow)->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs::dialogParent() == window.get(); }, 5000));
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    EXPECT_EQ(dialogs->messages()[0].style & 7, dialogs::YesNo);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ClosingTest, YesWithASaveThatDoesNotHappenKeepsTheWindow) {
    ChildFm1* w = openPicture(patterned("kept.png"));
    change(w, qRgb(255, 0, 0));
    dialogs->answerMessage(dialogs::AnswerYes);
    // The close box of the window, as the user closes it.
    EXPECT_FALSE(w->unloadSelf());
    // The save dialog came up and was cancelled (unanswered).
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs->fileRequests[0].title.startsWith("Enter New File Name for - "));
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_TRUE(QFileInfo::exists(w->undo.snapshotPath(1))) << "the undo files stay";
    w->mnuEditUndo_Click();
    EXPECT_EQ(w->undo.UNDO_COUNT, 0) << "and still undo";
}

TEST_F(ClosingTest, AKeptWindowStopsTheFrameThere) {
    // The answered boxes run pending events, in which a closed window may already be deleted.
    QPointer<ChildFm1> first = openPicture(patterned("one.png"));
    ChildFm1* changed = openPicture(patterned("two.png"));
    ChildFm1* third = openPicture(patterned("three.png"));
    change(changed, qRgb(255, 0, 0));
    G().FRAMEOPEN_FLG = true;
    dialogs->answerMessage(dialogs::AnswerYes);
    EXPECT_FALSE(frame().close());
    EXPECT_TRUE(!first || first->isUnloaded()) << "windows already closed stay closed";
    EXPECT_FALSE(changed->isUnloaded());
    EXPECT_FALSE(third->isUnloaded()) << "nothing after the kept window closes";
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 2);
    EXPECT_TRUE(G().FRAMEOPEN_FLG);
    ASSERT_EQ(MDIForm1::instance(), &frame());

    // The main window's shut-down is refused as well.
    dialogs->answerMessage(dialogs::AnswerYes);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(changed->isUnloaded());
    EXPECT_EQ(dialogs->messageTexts().size(), 2);

    // No lets it go.
    dialogs->answerMessage(dialogs::AnswerNo);
    EXPECT_TRUE(frame().close());
    EXPECT_EQ(MDIForm1::instance(), nullptr);
}

TEST_F(ClosingTest, DrawModeIsLeftBeforeTheQuestion) {
    ChildFm1* w = openPicture(patterned("drawing.png"));
    w->MODIFIED_FLG = true;
    w->DRAWMODE_FLG = true;
    dialogs->answerMessage(dialogs::AnswerNo);
    w->mnuFileClose_Click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_FALSE(w->DRAWMODE_FLG);
}

TEST_F(ClosingTest, AnUnchangedDrawModeWindowAsksNothing) {
    ChildFm1* w = openPicture(patterned("idle.png"));
    w->DRAWMODE_FLG = true;
    w->mnuFileClose_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(w->DRAWMODE_FLG) << "draw mode is left only before the question";
}

} // namespace
} // namespace kvtest
