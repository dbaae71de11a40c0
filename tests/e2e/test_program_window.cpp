// Starts the built program in its own X server with a picture on the command line, finds its window
// from outside, checks the caption and closes it the way a window manager would.
#include "core/globals.h"
#include "core/settingsfiles.h"
#include "core/startup.h"
#include "tests/e2e/programrun.h"
#include "tests/support/qtprinters.h"
#include "tests/support/testpaths.h"
#include "tests/support/xserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/e2e/x11windows.h"
#include <X11/Xutil.h>

namespace {

using kvtest::startProgram;
using kvtest::XServer;
using namespace kvtest::x11;

std::optional<Window> findWindow(Display* d, Window root, const QString& prefix, QString* title) {
    Window r, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &r, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const QString name = windowName(d, children[i]);
        XWindowAttributes a;
        if (name.startsWith(prefix) && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            *title = name;
            found = children[i];
        } else {
            found = findWindow(d, children[i], prefix, title);
        }
    }
    if (children) XFree(children);
    return found;
}

} // namespace

TEST(ProgramWindow, OpensWithPictureCaptionAndClosesCleanly) {
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb could not be started";

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prog = root.path() + "/Kolvanex36";
    kvtest::installProgram(root.path(), prog, {QStringLiteral("/Kolvanex")});
    if (HasFatalFailure()) return;
    const QString picture = root.path() + "/My Pictures/sea side.jpg";
    QDir().mkpath(root.path() + "/My Pictures");
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(qRgb(30, 120, 200));
    ASSERT_TRUE(photo.save(picture, "JPG"));

    QProcess app;
    startProgram(app, x.display(), root.path(), prog, {picture});
    if (HasFatalFailure()) return;

    Display* d = kvtest::x11::openDisplay(x.display());
    ASSERT_NE(d, nullptr);
    const QString expected = QStringLiteral("Kolvane 3.6 - ") + picture;
    QString title;
    std::optional<Window> win;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && title != expected && app.state() == QProcess::Running) {
        win = findWindow(d, DefaultRootWindow(d), QStringLiteral("Kolvane 3.6"), &title);
        if (title != expected) app.waitForFinished(100); // polls the X server while the program runs
    }
    ASSERT_TRUE(win.has_value()) << "no program window appeared";
    EXPECT_EQ(title, expected);

    // Close as a window manager does: WM_DELETE_WINDOW.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = *win;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, *win, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    ASSERT_TRUE(app.waitForFinished(20000)) << "the program did not end after its window was closed";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(prog + "/Options.INI"));
}

// A picture whose decoder would abort the program (its header declares 64 x 4,278,190,086 pixels) on the
// command line: the load error is shown and the program keeps running until it is closed.
TEST(ProgramWindow, AHostilePictureOnTheCommandLineIsReportedOnce) {
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb could not be started";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prog = root.path() + "/Kolvanex36";
    kvtest::installProgram(root.path(), prog, {QStringLiteral("/Kolvanex"), QStringLiteral("/kolvanex-decoder")});
    if (HasFatalFailure()) return;
    const QString picture = root.path() + "/huge-height.jbg";
    ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/huge-height.jbg")), picture));

    QProcess app;
    startProgram(app, x.display(), root.path(), prog, {picture});
    if (HasFatalFailure()) return;

    Display* d = kvtest::x11::openDisplay(x.display());
    ASSERT_NE(d, nullptr);
    // No window manager here: the user's click on the picture frame is what activates it.
    // One click, then time for the box to come up (a focus forced from outside would pass the modal box).
    std::optional<Window> box;
    QElapsedTimer waited, sinceClick;
    waited.start();
    while (!box && waited.elapsed() < 30000 && app.state() == QProcess::Running) {
        for (const TopWindow& w : viewableWindows(d)) {
            if (w.name != QLatin1String("Kolvane 3.6")) continue;
            if (w.dialog) {
                box = w.id;
            } else if (!sinceClick.isValid() || sinceClick.elapsed() > 15000) {
                XSetInputFocus(d, w.id, RevertToParent, CurrentTime);
                sinceClick.start();
            }
        }
        XFlush(d);
        if (!box) app.waitForFinished(100);
    }
    ASSERT_TRUE(box.has_value()) << "no load error was shown";
    ASSERT_EQ(app.state(), QProcess::Running);
    // The user closes the box; asked again while that same box is still up.
    auto boxUp = [&] {
        for (const TopWindow& w : viewableWindows(d))
            if (w.id == *box) return true;
        return false;
    };
    QElapsedTimer closing;
    closing.start();
    while (boxUp() && closing.elapsed() < 10000 && app.state() == QProcess::Running) {
        closeAsWindowManager(d, *box);
        QElapsedTimer asked;
        asked.start();
        while (boxUp() && asked.elapsed() < 1000 && app.state() == QProcess::Running)
            app.waitForFinished(50);
    }
    ASSERT_FALSE(boxUp()) << "the box did not close";

    // The main window stays; a second message would hold its close back, without one the program ends.
    Window main = 0;
    for (const TopWindow& w : viewableWindows(d))
        if (!w.dialog && w.name.startsWith(QLatin1String("Kolvane 3.6 - "))) main = w.id;
    ASSERT_EQ(app.state(), QProcess::Running)
        << "the program ended: " << (app.exitStatus() == QProcess::CrashExit ? "crashed" : "exit code ")
        << app.exitCode();
    ASSERT_NE(main, Window(0)) << "the main window is gone";
    const std::vector<Window> further = closeMainAndCatchBoxes(app, d, main, QStringLiteral("Kolvane 3.6"), 30000);
    XCloseDisplay(d);
    ASSERT_TRUE(further.empty()) << further.size() << " further error boxes";
    ASSERT_TRUE(app.state() == QProcess::NotRunning || app.waitForFinished(20000))
        << "the program did not end after its window was closed";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
