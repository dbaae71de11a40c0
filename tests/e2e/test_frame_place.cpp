// The picture frame's stored place under a real window manager (openbox on the test's own X server): a
// place larger than the screen is fitted with the title bar and borders the window manager gives the
// frame, so its status bar stays on the screen.
#include "core/globals.h"
#include "core/settingsfiles.h"
#include "tests/e2e/programrun.h"
#include "tests/support/testpaths.h"
#include "tests/support/xserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// Xlib last: its macros clash with names in the headers above.
#include "tests/support/windowmanager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/e2e/x11windows.h"

namespace {

using namespace kvtest::x11;

// A program window as the user sees it: its title and the place of its frame, title bar and borders as the
// window manager draws them around the client.
struct Framed {
    QString title;
    QRect client;
    QRect frame;
};

std::optional<QRect> clientOnRoot(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
    return QRect(x, y, a.width, a.height);
}

QMargins frameExtents(Display* d, Window w) {
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    QMargins m;
    if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom on the wire
    }
    if (data) XFree(data);
    return m;
}

// The viewable client windows named like the program's, anywhere under the root (a window manager puts
// them inside frames of its own).
void programWindows(Display* d, Window parent, std::vector<Framed>& out) {
    Window r, p, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &r, &p, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const QString name = windowName(d, children[i]);
        if (name.startsWith(QLatin1String("Kolvane"))) {
            if (const auto client = clientOnRoot(d, children[i]))
                out.push_back({name, *client, client->marginsAdded(frameExtents(d, children[i]))});
        } else {
            programWindows(d, children[i], out);
        }
    }
    if (children) XFree(children);
}

} // namespace

TEST(FramePlace, AStoredPlaceLargerThanTheScreenKeepsTheFrameWithItsTitleBarOnTheScreen) {
    kvtest::XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb could not be started";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    Display* d = openDisplay(x.display());
    ASSERT_NE(d, nullptr);
    kvtest::WindowManager wm;
    ASSERT_TRUE(wm.start(x.display(), kvtest::programEnvironment(x.display(), root.path(), root.path())))
        << "the test needs the window manager openbox (Debian package openbox)";
    QElapsedTimer waited;
    const QRect screen(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));

    const QString prog = root.path() + "/Kolvanex36";
    // Stored on a larger screen: at its top left, wider and higher than this screen (in twips).
    kvtest::installProgram(root.path(), prog, {QStringLiteral("/Kolvanex")}, [&](kv::ProgramOptions& options) {
        options.FRAMEWIN_LEFT = 0;
        options.FRAMEWIN_TOP = 0;
        options.FRAMEWIN_WIDTH = 15.0 * (screen.width() + 300);
        options.FRAMEWIN_HEIGHT = 15.0 * (screen.height() + 300);
    });
    if (HasFatalFailure()) return;
    const QString picture = root.path() + "/harbour.png";
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(qRgb(30, 120, 200));
    ASSERT_TRUE(photo.save(picture));

    QProcess app;
    kvtest::startProgram(app, x.display(), root.path(), prog, {picture});
    if (HasFatalFailure()) return;
    // The frame is the program window with the picture window in it: the largest one.
    std::vector<Framed> shown;
    const auto frame = [&shown]() -> const Framed* {
        const Framed* largest = nullptr;
        for (const Framed& w : shown)
            if (!largest || w.client.height() > largest->client.height()) largest = &w;
        return largest;
    };
    const auto settled = [&] {
        shown.clear();
        programWindows(d, DefaultRootWindow(d), shown);
        const Framed* f = frame();
        if (!f) return false;
        for (const Framed& w : shown)
            if (!screen.contains(w.frame)) return false;
        // Decorated, and as large as the screen lets it be.
        return f->frame.top() < f->client.top() && f->frame.height() == screen.height();
    };
    waited.start();
    while (!settled() && waited.elapsed() < 20000 && app.state() == QProcess::Running)
        app.waitForFinished(100); // polls the X server while the program runs
    QString seen;
    for (const Framed& w : shown)
        seen += QStringLiteral("%1: client %2,%3 %4x%5, frame %6,%7 %8x%9\n")
                    .arg(w.title)
                    .arg(w.client.x())
                    .arg(w.client.y())
                    .arg(w.client.width())
                    .arg(w.client.height())
                    .arg(w.frame.x())
                    .arg(w.frame.y())
                    .arg(w.frame.width())
                    .arg(w.frame.height());
    EXPECT_TRUE(settled()) << seen.toStdString();

    app.kill();
    app.waitForFinished(5000);
    XCloseDisplay(d);
}
