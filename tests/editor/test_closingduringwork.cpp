// While a picture command or a save runs in the frame: a close or Exit is asked about (a command can be
// cancelled) or told that it waits for the end (a save cannot), and a picture opened meanwhile waits behind
// the picture worked on, whose wait box stays over it.
#include "editingtest.h"
#include "waituntil.h"

#include "platform/widgets/toolbars.h"

#include <QCloseEvent>
#include <QDialog>
#include <QSemaphore>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

using namespace kv;

namespace kvtest {
namespace {

class ClosingDuringWorkTest : public EditingTest {
  protected:
    // The close the window manager delivers for the title bar's close button or Alt+F4.
    static void closeAsTheDesktopDoes(QWidget* window) {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(window, &e);
    }
    // Holds the next save (its file dialog answered with `saved`, the box after it with OK) or picture command
    // at its work until the gate is released.
    std::shared_ptr<QSemaphore> holdWork(bool save, const QString& saved = {}) {
        auto gate = std::make_shared<QSemaphore>(0);
        const auto held = [gate] { gate->tryAcquire(1, 20000); };
        if (save) {
            ChildFm1::setFileWorkHook(held);
            dialogs->answerFile(saved);
            dialogs->answerMessage(dialogs::AnswerOK);
        } else {
            ChildFm1::setTransformHook(held);
        }
        return gate;
    }
};

// Exit in the main window during a save and during a Rotate: the save is said to be waited for and the
// program closes after it, the file whole; the Rotate is asked about, and Yes cancels it and closes after.
TEST_F(ClosingDuringWorkTest, ExitDuringASaveWaitsWithAWordAndDuringACommandAsks) {
    struct Row {
        const char* command;
        bool save;
    };
    int n = 0;
    for (const Row& row : {Row{"ID_mnuSave", true}, Row{"ID_mnuRotate90", false}}) {
        SCOPED_TRACE(row.command);
        ChildFm1* w = openPicture(patterned(QStringLiteral("big%1.png").arg(n), 400, 300));
        ASSERT_NE(w, nullptr);
        const QImage before = pixels(w).convertToFormat(QImage::Format_RGB32);
        const QString saved = path(QStringLiteral("saved%1.png").arg(n++));
        dialogs->clear();
        const auto gate = holdWork(row.save, saved);
        if (!row.save) dialogs->answerMessage(dialogs::AnswerYes);
        CloseCounter closes(window.get());
        dialogs->answerWait([&](QDialog& box) {
            // A save has no Cancel.
            EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("CancelBtn")) == nullptr, row.save);
            window->ToolBarComp1->click(QStringLiteral("ID_mnuExit"));
            gate->release();
            return int(QDialog::Accepted);
        });
        tools().click(QString::fromLatin1(row.command));
        const QString expected =
            row.save ? "Saving File - " + saved + "\nis not finished - The Program closes when it has ended"
                     : QStringLiteral("Processing Picture - Rotate\nis not finished. Do you want to Cancel it and Exit?");
        EXPECT_EQ(dialogs->messageTexts().value(0), expected);
        if (row.save) EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB32), before);
        else EXPECT_EQ(pixels(w).convertToFormat(QImage::Format_RGB32), before) << "the Rotate was cancelled";
        EXPECT_TRUE(waitUntil([&] { return closes.count == 2; })) << "the close came after the work";
        EXPECT_EQ(dialogs->messageTexts().size(), 1);
        w->MODIFIED_FLG = false;
        w->mnuFileClose_Click();
    }
}

// The frame's title-bar close during a Rotate asks to cancel it (No: the Rotate ends and the frame stays);
// during a save it is told that the frame closes when the save has ended, and the frame closes then, the
// file whole. Neither is dropped unsaid.
TEST_F(ClosingDuringWorkTest, TheFramesCloseDuringACommandOrASaveIsAnsweredWhileItRuns) {
    int n = 0;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "rotate");
        ChildFm1* w = openPicture(patterned(QStringLiteral("frame%1.png").arg(n), 400, 300));
        ASSERT_NE(w, nullptr);
        const QImage before = pixels(w).convertToFormat(QImage::Format_RGB32);
        const QString saved = path(QStringLiteral("framesaved%1.png").arg(n++));
        dialogs->clear();
        const auto gate = holdWork(save, saved);
        if (!save) dialogs->answerMessage(dialogs::AnswerNo);
        bool closedMeanwhile = true;
        dialogs->answerWait([&](QDialog&) {
            closeAsTheDesktopDoes(&frame());
            closedMeanwhile = !frame().isVisible();
            gate->release();
            return int(QDialog::Accepted);
        });
        tools().click(save ? QStringLiteral("ID_mnuSave") : QStringLiteral("ID_mnuRotate90"));
        EXPECT_FALSE(closedMeanwhile);
        const QString expected =
            save ? "Saving File - " + saved + "\nis not finished - The Window closes when it has ended"
                 : QStringLiteral("Processing Picture - Rotate\nis not finished. Do you want to Cancel it and Close?");
        EXPECT_EQ(dialogs->messageTexts(), QStringList{expected});
        if (!save) {
            EXPECT_EQ(pixels(w).size(), QSize(300, 400)) << "the Rotate went on";
            QCoreApplication::processEvents();
            EXPECT_TRUE(frame().isVisible());
            w->MODIFIED_FLG = false;
            w->mnuFileClose_Click();
            continue;
        }
        EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB32), before);
        EXPECT_TRUE(waitUntil([&] { return !frame().isVisible(); })) << "the frame closed after the save";
    }
}

// A picture opened from the main window during a Rotate in the frame opens behind the picture worked on,
// which stays the frame's active window under its wait box, and comes to the front when the Rotate has
// ended.
TEST_F(ClosingDuringWorkTest, APictureOpenedDuringACommandWaitsBehindThePictureWorkedOn) {
    ChildFm1* worked = openPicture(patterned(QStringLiteral("worked.png"), 400, 300));
    ASSERT_NE(worked, nullptr);
    const QString other = patterned(QStringLiteral("other.png"));
    const auto gate = holdWork(false);
    FrameChild* opened = nullptr;
    FrameChild* activeMeanwhile = nullptr;
    QString titleMeanwhile;
    dialogs->answerWait([&](QDialog&) {
        opened = open(other);
        QCoreApplication::processEvents();
        activeMeanwhile = frame().ActiveForm();
        titleMeanwhile = frame().windowTitle();
        gate->release();
        return int(QDialog::Accepted);
    });
    tools().click(QStringLiteral("ID_mnuRotate90"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, worked);
    EXPECT_EQ(activeMeanwhile, worked);
    EXPECT_TRUE(titleMeanwhile.endsWith(worked->windowTitle())) << titleMeanwhile.toStdString();
    EXPECT_EQ(pixels(worked).size(), QSize(300, 400)) << "the Rotate ended";
    EXPECT_TRUE(waitUntil([&] { return frame().ActiveForm() == opened; })) << "the new picture came forward";
}

} // namespace
} // namespace kvtest
