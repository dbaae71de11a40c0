// Closing a picture window: an unchanged picture asks nothing, a changed one asks the exact question
// after leaving draw mode; Yes with a save that does not happen keeps the window open with its changes
// and undo files, which stops the frame's close and the main window's shut-down; No closes. With the
// real boxes, Escape and the box's close button answer nothing, and Yes saves to the picture's own file
// after asking.
#include "atthescreen.h"
#include "boxtext.h"
#include "editingtest.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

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

// After an undo the close asks exactly when the picture shown is not what its file holds; an undo that
// brings back the snapshot taken of the saved or loaded picture asks nothing.
TEST_F(ClosingTest, AfterAnUndoTheCloseAsksWhenThePictureDiffersFromItsFile) {
    enum Step { Change, Save, Undo };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool asks;
    } rows[] = {
        {"undo after a save", {Change, Save, Undo}, true},
        {"undo back to the saved picture", {Change, Save, Change, Undo}, false},
        {"undo below the saved picture", {Change, Save, Change, Undo, Undo}, true},
        {"undo back to the loaded picture", {Change, Undo}, false},
        {"undo below the loaded picture's snapshot", {Change, Undo, Undo}, false},
        {"a change after undoing to the saved picture", {Change, Save, Change, Undo, Change}, true},
        {"the saved picture's snapshot written over",
         {Change, Save, Change, Undo, Undo, Change, Change, Undo},
         true},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ++n;
        const QString file = patterned(QStringLiteral("undo%1.png").arg(n));
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        int changes = 0;
        for (Step s : r.steps) {
            if (s == Change) {
                ++changes;
                change(w, qRgb(40 * changes, 255 - 30 * changes, 90));
            }
            if (s == Undo) w->mnuEditUndo_Click();
            if (s == Save) {
                dialogs->answerFile(path(QStringLiteral("saved%1.png").arg(n)));
                ASSERT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
            }
        }
        const qsizetype before = dialogs->messages().size();
        dialogs->answerMessage(dialogs::AnswerNo);
        EXPECT_TRUE(w->unloadSelf());
        EXPECT_EQ(dialogs->messages().size() - before, r.asks ? 1 : 0);
        if (!r.asks) dialogs->clear();
    }
}

// The same road as a user takes it: Flip by its key, Save, Undo, and Ctrl F4 in the picture's window.
TEST_F(ClosingTest, FlipSaveUndoAndCtrlF4AskBeforeClosing) {
    const QString file = patterned("road.png");
    QPointer<ChildFm1> w = openPicture(file);
    frame().show();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    w->Image1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(w->MODIFIED_FLG) << "Ctrl Q flipped the picture";
    const QImage flipped = pixels(w).copy();
    const QString saved = path("u1.png");
    dialogs->answerFile(saved);
    tools().click(QStringLiteral("ID_Save"));
    ASSERT_FALSE(w->MODIFIED_FLG);
    tools().click(QStringLiteral("ID_mnuUndo"));
    EXPECT_FALSE(samePixels(pixels(w), flipped)) << "the screen shows the picture before the flip";
    dialogs->answerMessage(dialogs::AnswerNo);
    w->Image1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do You want to Save Changes to the Picture - " + saved + "?"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || w->isUnloaded(); }, 5000));
    QImage onDisk(saved);
    EXPECT_TRUE(samePixels(onDisk, flipped)) << "the file keeps the flipped picture";
    frame().hide();
}

// --- the real boxes and dialogs, as a user answers them -------------------------------------------------

class RealQuestionTest : public EditingTest {
  protected:
    // The save question: Escape, then the box's close button, both of which must leave it up; then the
    // button the user means.
    AtTheScreen::Step question(QMessageBox::StandardButton press) {
        return [this, press](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            questions << (box ? box->text() : QString::fromLatin1(w->metaObject()->className()));
            if (!box) return;
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focus, Qt::Key_Escape);
            upAfterEscape << box->isVisible();
            box->close();
            upAfterClose << box->isVisible();
            if (box->isVisible()) QTest::mouseClick(box->button(press), Qt::LeftButton);
        };
    }
    // The save dialog: where it opened and with which name, then Escape.
    AtTheScreen::Step cancelSave() {
        return [this](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return;
            saveDialogs << d->selectedFiles().value(0);
            QTest::keyClick(d, Qt::Key_Escape);
        };
    }
    // The save dialog taken as it opened: Enter.
    AtTheScreen::Step enterInSave() {
        return [this](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return;
            saveDialogs << d->selectedFiles().value(0);
            returnInTheNameBox(d);
        };
    }
    // A box inside the save dialog (replace or create): its text, then Yes.
    AtTheScreen::Step yesTo() {
        return [this](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            prompts << (box ? box->text() : QString());
            if (box) QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        };
    }
    void expectAllStayedUp(int boxes) {
        EXPECT_EQ(upAfterEscape, QList<bool>(boxes, true)) << "Escape answered the question";
        EXPECT_EQ(upAfterClose, QList<bool>(boxes, true)) << "the close button answered the question";
    }
    static QString question(const QString& file) {
        return "Do You want to Save Changes to the Picture - " + file + "?";
    }
    // The save questions asked, one for each file in that order, as the box lays them out.
    void expectAsked(const QStringList& files) {
        ASSERT_EQ(questions.size(), files.size()) << questions.join(" | ").toStdString();
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_TRUE(brokenFrom(questions[i], question(files[i])));
    }

    QStringList questions, saveDialogs, prompts;
    QList<bool> upAfterEscape, upAfterClose;
};

TEST_F(RealQuestionTest, EscapeAndTheCloseButtonKeepAChangedPictureAtItsClose) {
    const QString file = patterned("kept.png");
    ChildFm1* w = openPicture(file);
    change(w, qRgb(255, 0, 0));
    const QImage changed = pixels(w);
    {
        AtTheScreen user({question(QMessageBox::Yes), cancelSave()});
        EXPECT_FALSE(w->unloadSelf());
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    }
    expectAsked({file});
    expectAllStayedUp(1);
    EXPECT_EQ(saveDialogs, QStringList{file}) << "the save dialog opened on the picture's own file";
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_TRUE(samePixels(pixels(w), changed));
}

TEST_F(RealQuestionTest, EscapeAndTheCloseButtonKeepTheChangedPicturesAtExit) {
    const QString files[] = {patterned("first.png"), patterned("second.png")};
    // The answered boxes run pending events, in which a closed window may already be deleted.
    const QPointer<ChildFm1> windows[] = {openPicture(files[0]), openPicture(files[1])};
    change(windows[0], qRgb(255, 0, 0));
    change(windows[1], qRgb(0, 0, 255));
    const QImage changed[] = {pixels(windows[0]), pixels(windows[1])};
    // Another folder was the last Save As: Yes must still write the picture's own file.
    QDir().mkpath(path("elsewhere"));
    frame().LASTSAVE_FOLDER = path("elsewhere");
    G().FRAMEOPEN_FLG = true;
    {
        // The first question: Yes, and Enter in the save dialog saves over its own file after asking; the
        // second: Yes, and the save dialog cancelled keeps it and the program.
        AtTheScreen user(
            {question(QMessageBox::Yes), enterInSave(), yesTo(), question(QMessageBox::Yes), cancelSave()});
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    }
    ASSERT_EQ(questions.size(), 2);
    expectAllStayedUp(2);
    // Whichever picture was asked first is the one saved.
    const int s = brokenFrom(questions[0], question(files[0])) ? 0 : 1;
    const int k = 1 - s;
    expectAsked({files[s], files[k]});
    EXPECT_EQ(saveDialogs, (QStringList{files[s], files[k]})) << "each save dialog on the picture's own file";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].simplified().contains("already exists")) << prompts[0].toStdString();
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty()) << "nothing written where the user did not look";
    EXPECT_TRUE(samePixels(QImage(files[s]), changed[s]));
    EXPECT_TRUE(!windows[s] || windows[s]->isUnloaded()) << "the saved picture's window closed";
    ASSERT_TRUE(windows[k]);
    EXPECT_FALSE(windows[k]->isUnloaded());
    EXPECT_TRUE(windows[k]->MODIFIED_FLG);
    EXPECT_TRUE(samePixels(pixels(windows[k]), changed[k]));
}

TEST_F(RealQuestionTest, EscapeAndTheCloseButtonKeepAChangedPictureAtTheFramesClose) {
    const QString file = patterned("framed.png");
    ChildFm1* w = openPicture(file);
    change(w, qRgb(0, 255, 0));
    const QImage changed = pixels(w);
    G().FRAMEOPEN_FLG = true;
    {
        AtTheScreen user({question(QMessageBox::Yes), cancelSave()});
        EXPECT_FALSE(frame().close());
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    }
    expectAsked({file});
    expectAllStayedUp(1);
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_TRUE(samePixels(pixels(w), changed));
    EXPECT_TRUE(G().FRAMEOPEN_FLG);
    EXPECT_EQ(MDIForm1::instance(), &frame());
}

} // namespace
} // namespace kvtest
