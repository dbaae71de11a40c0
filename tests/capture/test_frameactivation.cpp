// The picture frame under a desktop (openbox on the test's own X server, Qt on xcb), where boxes and
// dialogs take the activation from the frame and the desktop hands it back a moment later: after a box,
// the frame's active window is the one the user worked in, and a box that follows a dialog stands over the
// frame, not over the main window.
#include "frame/frametest.h"
#include "atthescreen.h"
#include "fulldisk.h"

#include "browse/decodeerror.h"
#include "editing/newwin1.h"
#include "platform/widgets/styledwidgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// Xlib last: its macros clash with names in the headers above.
#include "windowmanager.h"

using namespace kv;

namespace kvtest {
namespace {

QString withoutBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

class FrameOnTheDesktop : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_wm.start(qEnvironmentVariable("DISPLAY")))
            << "the test needs the window manager openbox (Debian package openbox)";
        m_display = XOpenDisplay(qEnvironmentVariable("DISPLAY").toLatin1().constData());
        ASSERT_NE(m_display, nullptr);
        window->show();
        ASSERT_TRUE(activeBecomes(window.get()));
    }
    void TearDown() override {
        ChildFm1::setCaptureWait(std::chrono::milliseconds(1000));
        ChildFm1::injectCaptureError(0);
        if (m_display) XCloseDisplay(m_display);
        FrameTest::TearDown();
    }

    // Waits for the desktop to hand the activation to the window.
    static bool activeBecomes(QWidget* w) {
        return waitUntil([&] { return QApplication::activeWindow() == w; });
    }
    // Opens the pictures, one window each, and brings the frame to the front as the user's window.
    QList<FrameChild*> openPictures(const QStringList& names) {
        QList<FrameChild*> out;
        for (const QString& name : names)
            out << open(picture(name));
        frame().raise();
        frame().activateWindow();
        EXPECT_TRUE(activeBecomes(&frame()));
        return out;
    }
    // Runs a frame command (from the event loop, as a menu click does) while the user answers its
    // dialogs and boxes with the steps, each once its window has the activation; then waits until the
    // desktop has given the activation to one of the program's windows again.
    void answer(const QString& command, std::deque<AtTheScreen::Step> steps) {
        for (AtTheScreen::Step& step : steps)
            step = [step = std::move(step)](QWidget* w) {
                ASSERT_TRUE(activeBecomes(w)) << w->metaObject()->className() << " never became active";
                step(w);
            };
        AtTheScreen user(std::move(steps));
        QTimer::singleShot(0, &frame(), [&] { frame().ToolBarComp1_ToolClick(command); });
        ASSERT_TRUE(waitUntil([&] { return user.allStepsTaken() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() != nullptr; }))
            << "no window was active again";
    }
    // Whether the desktop stacks window a above window b.
    bool stackedAbove(QWidget* a, QWidget* b) {
        const Atom stacking = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), stacking, 0, 1024, False, XA_WINDOW, &type,
                               &format, &n, &after, &data) != Success || !data)
            return false;
        const auto* windows = reinterpret_cast<const unsigned long*>(data); // bottom to top
        long ia = -1, ib = -1;
        for (unsigned long i = 0; i < n; ++i) {
            if (windows[i] == a->winId()) ia = long(i);
            if (windows[i] == b->winId()) ib = long(i);
        }
        XFree(data);
        return ia >= 0 && ib >= 0 && ia > ib;
    }
    // A point of the window's title bar that no other window covers.
    QPoint freeTitlePoint(QMdiSubWindow* sub) {
        QWidget* viewport = frame().mdiArea->viewport();
        for (int x = sub->width() - 40; x > 10; x -= 10) {
            const QPoint p(x, 8);
            QWidget* hit = viewport->childAt(sub->mapTo(viewport, p));
            if (hit == sub) return p;
        }
        ADD_FAILURE() << "the title bar is covered";
        return QPoint(10, 8);
    }

    WindowManager m_wm;
    Display* m_display = nullptr;
};

// The user works in the second of three pictures, then opens a file that is no picture: the failure's box
// comes and goes, the failed window closes, and the second picture is the active window again and in
// front; the desktop's activation coming back after the box does not hand it to the first.
TEST_F(FrameOnTheDesktop, AFailedLoadLeavesTheWindowActiveBeforeActiveAndInFront) {
    const QList<FrameChild*> pictures = openPictures({"IMG_0001.jpg", "IMG_0002.jpg", "photo.jpg"});
    ASSERT_EQ(pictures.size(), 3);
    FrameChild* worked = pictures[1];
    QMdiSubWindow* sub = worked->subWindow();
    QTest::mouseClick(sub, Qt::LeftButton, {}, freeTitlePoint(sub));
    ASSERT_TRUE(waitUntil([&] { return frame().ActiveForm() == worked; }));
    const QString file = path("pics/broken.jpg");
    writeFile(file, QByteArray("This is a text file with a picture's name.\n").repeated(20));
    QString said;
    answer(QStringLiteral("ID_mnuOpen"),
           {[&](QWidget* d) {
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                QTest::keyClicks(name, file);
                // The name box's completer offers the file as it is typed: the Open button takes it.
                auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                ASSERT_NE(buttons, nullptr);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
            },
            [&](QWidget* b) {
                auto* box = qobject_cast<QMessageBox*>(b);
                ASSERT_NE(box, nullptr);
                said = box->text();
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            }});
    EXPECT_EQ(said, QStringLiteral("Error Occurred - Could not Load Picture or Image"));
    EXPECT_EQ(QApplication::activeWindow(), &frame());
    EXPECT_TRUE(waitUntil([&] { return stackedAbove(&frame(), window.get()); }))
        << "the main window covers the frame";
    ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 3; }));
    EXPECT_EQ(frame().childWindows(), pictures);
    EXPECT_EQ(frame().ActiveForm(), worked);
    EXPECT_EQ(frame().mdiArea->activeSubWindow(), sub);
    EXPECT_EQ(frame().mdiArea->subWindowList(QMdiArea::StackingOrder).value(2), sub) << "in front";
    QWidget* keys = QApplication::focusWidget();
    EXPECT_TRUE(keys && (keys == sub || sub->isAncestorOf(keys))) << "the keyboard is in the window";
}

// Save As names a file that gives a box as soon as the dialog has closed: the other window's file (a
// question) or a new file on a full disk (an error). The box belongs to the frame and stands over it;
// once answered the frame is active and in front of the main window.
TEST_F(FrameOnTheDesktop, ABoxRightAfterTheSaveDialogStandsOverTheFrame) {
    SmallDisk disk(qint64(4) << 20);
    KV_REQUIRE_MOUNTED(disk);
    ASSERT_TRUE(disk.fill());
    const QList<FrameChild*> pictures = openPictures({"IMG_0001.jpg", "IMG_0002.jpg"});
    ASSERT_EQ(pictures.size(), 2);
    ASSERT_EQ(frame().ActiveForm(), pictures[1]);
    struct Case {
        const char* what;
        QString name;
        QString said; // the start of the box after the dialog
        QMessageBox::StandardButton answer;
    };
    const Case cases[] = {
        {"the other window's file", path("IMG_0001.jpg"), path("IMG_0001.jpg") + " is open in another Window",
         QMessageBox::No},
        {"a full disk", disk.path("IMG_0002.jpg"), "Error Saving File - " + disk.path("IMG_0002.jpg"), QMessageBox::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame().activateWindow();
        ASSERT_TRUE(activeBecomes(&frame()));
        QString said;
        QPointer<QWidget> owner;
        bool overTheFrame = false;
        answer(QStringLiteral("ID_mnuSave"),
               {[&](QWidget* d) {
                    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setFocus();
                    name->selectAll();
                    QTest::keyClicks(name, c.name);
                    QTest::keyClick(name, Qt::Key_Return);
                },
                // Replace the file, or make the new one: a question over the dialog.
                [&](QWidget* b) {
                    auto* box = qobject_cast<QMessageBox*>(b);
                    ASSERT_NE(box, nullptr);
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                },
                [&](QWidget* b) {
                    auto* box = qobject_cast<QMessageBox*>(b);
                    ASSERT_NE(box, nullptr);
                    said = box->text();
                    owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                    overTheFrame = waitUntil([&] { return stackedAbove(box, &frame()); });
                    QTest::mouseClick(box->button(c.answer), Qt::LeftButton);
                }});
        // The box breaks its lines where it likes, a long path's included.
        EXPECT_TRUE(withoutBlanks(said).startsWith(withoutBlanks(c.said))) << said.toStdString();
        EXPECT_EQ(owner.data(), &frame()) << (owner ? owner->metaObject()->className() : "no owner");
        EXPECT_TRUE(overTheFrame);
        EXPECT_EQ(QApplication::activeWindow(), &frame());
        EXPECT_TRUE(waitUntil([&] { return stackedAbove(&frame(), window.get()); }))
            << "the main window covers the frame";
        EXPECT_EQ(frame().ActiveForm(), pictures[1]);
        EXPECT_EQ(disk.files(), QStringList{});
    }
}


// A screen capture hides the main window (and the frame, unless the picture windows are to be in the
// picture) and shows them again; the main window shown takes the activation. The box of a failed capture
// belongs to the frame and stands over it; once answered the frame is active and in front of the main
// window.
TEST_F(FrameOnTheDesktop, ACaptureFailureBoxStandsOverTheFrame) {
    ChildFm1::setCaptureWait(std::chrono::milliseconds(200));
    openPictures({"IMG_0001.jpg"});
    for (const bool withWindows : {true, false}) {
        SCOPED_TRACE(withWindows ? "the picture windows in the picture" : "the screen without the program");
        G().CAPTUREWIN_FLG = withWindows;
        frame().activateWindow();
        ASSERT_TRUE(activeBecomes(&frame()));
        ChildFm1::injectCaptureError(20001);
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_mnuCapture"));
        NewWin1* dialog = NewWin1::instance();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(activeBecomes(dialog));
        QString said;
        QPointer<QWidget> owner;
        bool overTheFrame = false;
        {
            AtTheScreen user({[&](QWidget* b) {
                ASSERT_TRUE(activeBecomes(b));
                auto* box = qobject_cast<QMessageBox*>(b);
                ASSERT_NE(box, nullptr);
                said = box->text();
                owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                overTheFrame = waitUntil([&] { return stackedAbove(box, &frame()); });
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            }});
            // OK in the new-picture dialog starts the capture.
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return user.allStepsTaken() && !QApplication::activeModalWidget(); }));
            EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
        }
        ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() != nullptr; }))
            << "no window was active again";
        EXPECT_EQ(said, "Error '20001, " + DecodeError(20001) + "' was generated.");
        EXPECT_EQ(owner.data(), &frame()) << (owner ? owner->metaObject()->className() : "no owner");
        EXPECT_TRUE(overTheFrame);
        EXPECT_EQ(QApplication::activeWindow(), &frame());
        EXPECT_TRUE(waitUntil([&] { return stackedAbove(&frame(), window.get()); }))
            << "the main window covers the frame";
        // The capture's window stays with its blank picture; it goes unsaved.
        auto* captured = qobject_cast<ChildFm1*>(frame().ActiveForm());
        ASSERT_NE(captured, nullptr);
        captured->MODIFIED_FLG = false;
        EXPECT_TRUE(captured->unloadSelf());
    }
}

} // namespace
} // namespace kvtest
