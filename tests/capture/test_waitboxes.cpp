// Wait boxes under a desktop (openbox on the test's own X server, Qt on xcb): a box takes the keyboard as
// it appears unless the user is typing into a box, so Escape ends the wait.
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

} // namespace
} // namespace kvtest
