// Wait boxes under a desktop (openbox on the test's own X server, Qt on xcb): a box takes the keyboard as
// it appears unless the user is typing into a box, and the Scanning box stays over the frame the pages
// open in, with the keyboard, so Escape ends the scan.
#include "frame/frametest.h"
#include "atthescreen.h"
#include "sanetest.h"

#include "browse/scandialogs.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/scanner.h"
#include "platform/widgets/styledwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// Xlib last: its macros clash with names in the headers above.
#include "windowmanager.h"

using namespace kv;

namespace kvtest {
namespace {

// The Qt responder answers: the boxes are real windows.
struct QtResponderScope {
    dialogs::Responder* previous = &dialogs::installedResponder();
    QtResponderScope() { dialogs::setResponder(nullptr); }
    ~QtResponderScope() { dialogs::setResponder(previous); }
};

// A wait box (unzipping, scanning) takes the keyboard when it appears, so Escape ends the wait at once;
// while the user types into a box, the box leaves the keyboard there and the typing goes on.
TEST(QtWaitDialogOnTheDesktop, TakesTheKeyboardUnlessTheUserIsTyping) {
    WindowManager wm;
    ASSERT_TRUE(wm.start(qEnvironmentVariable("DISPLAY")))
        << "the test needs the window manager openbox (Debian package openbox)";
    QtResponderScope qt;
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing into a line box" : "in a list");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* line = new QLineEdit(&window);
        auto* list = new QListWidget(&window);
        layout->addWidget(line);
        layout->addWidget(list);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        (typing ? static_cast<QWidget*>(line) : list)->setFocus();
        QDialog wait;
        wait.setWindowTitle(QStringLiteral("Unzipping File"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &wait);
        QObject::connect(cancel, &QPushButton::clicked, &wait, &QDialog::reject);
        bool appeared = false, active = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!wait.isVisible()) return;
            poll.stop();
            appeared = true;
            if (typing) {
                // The desktop has had the time to hand the box the keyboard had it been asked to.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&wait));
                active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &wait; }, 1500);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
                wait.accept();
                return;
            }
            active = QTest::qWaitForWindowActive(&wait, 5000);
            QWidget* keys = QApplication::focusWidget();
            QTest::keyClick(keys ? keys : QApplication::activeWindow(), Qt::Key_Escape);
            if (wait.isVisible()) wait.accept(); // Escape did not reach it
        });
        poll.start();
        const int result = dialogs::execWaiting(wait);
        EXPECT_TRUE(appeared);
        if (typing) {
            EXPECT_FALSE(active) << "the box left the keyboard in the line box";
            EXPECT_EQ(line->text(), QStringLiteral("ab"));
            EXPECT_EQ(result, int(QDialog::Accepted));
        } else {
            EXPECT_TRUE(active) << "the box took the keyboard";
            EXPECT_EQ(result, int(QDialog::Rejected)) << "Escape ends the wait";
        }
    }
}

// The desktop's window (the window manager's frame) that holds `w`, as its place in the stacking order from
// the bottom; -1 when it is not found.
int stackPlace(Display* d, Window w) {
    const Window root = DefaultRootWindow(d);
    Window top = w;
    for (;;) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, top, &r, &parent, &children, &n)) return -1;
        if (children) XFree(children);
        if (parent == root) break;
        top = parent;
    }
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &r, &parent, &children, &n)) return -1;
    int place = -1;
    for (unsigned int i = 0; i < n; ++i)
        if (children[i] == top) place = int(i);
    if (children) XFree(children);
    return place;
}

class ScanningOnTheDesktopTest : public FrameTest {
  protected:
    void SetUp() override {
        // The desktop is up before the program's windows are.
        ASSERT_TRUE(wm.start(qEnvironmentVariable("DISPLAY")))
            << "the test needs the window manager openbox (Debian package openbox)";
        FrameTest::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window->setGeometry(QRect(40, 40, 640, 480));
        // The program's window is the one the user works in, as when the user starts it and clicks it.
        window->hide();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        scanner::setScanSourceFactory({});
        if (display) XCloseDisplay(display);
        FrameTest::TearDown();
    }
    static int windowCount() { return MDIForm1::instance() ? MDIForm1::instance()->NUM_CHILDWINDOWS : 0; }

    WindowManager wm;
    Display* display = nullptr;
};

// The user scans from the feeder; the first page opens the frame over the main window and its Scanning
// box. The box is still on top and has the keyboard once the desktop has shown and activated the frame,
// and Escape there ends the scan at once.
TEST_F(ScanningOnTheDesktopTest, TheScanningBoxStaysOverThePagesFrameAndEscapeEndsTheScan) {
    // Pages in small pieces 0.1 s apart: three seconds each.
    useSaneTestBackend({{"read-limit", "true"},
                        {"read-limit-size", "256"},
                        {"read-delay", "true"},
                        {"read-delay-duration", "100000"}});
    // The frame opens over the main window, where the box stands.
    frame().setGeometry(QRect(0, 0, 1100, 900));
    // The user works in the file list (the keyboard is in no box that takes typing).
    window->explorer->PTxShList1->setFocus();
    ASSERT_TRUE(waitUntil([this] { return window->explorer->PTxShList1->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    bool frameHadTheKeyboard = false;
    const QMetaObject::Connection focus =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this, &frameHadTheKeyboard](QWindow* w) {
            if (w && w == frame().windowHandle()) frameHadTheKeyboard = true;
        });
    bool reached = false, covered = true, boxHasTheKeyboard = false, ended = false;
    int pagesAtEscape = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        ScanProgress1* box = ScanProgress1::current();
        if (windowCount() < 1 || !box || !box->isVisible()) return;
        poll.stop();
        reached = true;
        const auto onTopWithTheKeyboard = [&] {
            const int boxPlace = stackPlace(display, box->winId());
            const int framePlace = stackPlace(display, frame().winId());
            covered = boxPlace < 0 || framePlace < 0 || boxPlace < framePlace;
            return frameHadTheKeyboard && !covered && QApplication::activeWindow() == box;
        };
        boxHasTheKeyboard = QTest::qWaitFor(onTopWithTheKeyboard, 5000);
        if (!boxHasTheKeyboard)
            ADD_FAILURE() << "active: "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                           : "none")
                          << ", shown without activating: " << box->testAttribute(Qt::WA_ShowWithoutActivating);
        EXPECT_TRUE(box->frameGeometry().intersects(frame().frameGeometry())) << "the frame lies under the box";
        pagesAtEscape = windowCount();
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys ? keys : QApplication::activeWindow(), Qt::Key_Escape);
        ended = QTest::qWaitFor([] { return scanHelpers().isEmpty(); }, 2000);
    });
    poll.start();
    AtTheScreen user({[](QWidget* w) {
        auto* scan = qobject_cast<ScanDlg1*>(w);
        ASSERT_NE(scan, nullptr);
        EXPECT_TRUE(ScanDlg1::selectText(scan->CMBSOURCE, "Automatic Document Feeder"));
        EXPECT_TRUE(ScanDlg1::selectText(scan->CMBMODE, "Gray"));
        scan->SPINRES->setValue(25);
        QTest::mouseClick(scan->ScanBtn, Qt::LeftButton);
    }});
    window->ToolBarComp1_ToolClick("ID_mnuTwainAcquireFiles");
    QObject::disconnect(focus);
    EXPECT_TRUE(user.allStepsTaken());
    EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    ASSERT_TRUE(reached) << "no page came";
    EXPECT_TRUE(frameHadTheKeyboard) << "the desktop activated the page's frame";
    EXPECT_FALSE(covered) << "the frame covers the Scanning box";
    EXPECT_TRUE(boxHasTheKeyboard) << "the Scanning box has the keyboard again";
    EXPECT_TRUE(ended) << "Escape ended the scan";
    // A page read before the Escape may still open; none after it.
    QCoreApplication::processEvents();
    EXPECT_GE(pagesAtEscape, 1);
    EXPECT_LE(windowCount(), pagesAtEscape + 1) << "the feeder's pages stopped at Escape";
}

} // namespace
} // namespace kvtest
