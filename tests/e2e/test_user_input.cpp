// The built program in its own X server, driven by key presses and clicks sent to the server (XTest) as
// a user's would be: a damaged picture on the command line gives one message box; a folder typed into
// the recent-files box with Enter, then the thumbnail tool clicked, shows that folder's thumbnails.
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
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <vector>

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/e2e/x11windows.h"
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using kvtest::x11::isDialog;
using kvtest::x11::windowName;

using kvtest::XServer;

struct Shown {
    Window window = 0;
    QString title;
    QRect geometry; // on the screen
    bool dialog = false;
};

// The program's viewable top-level windows whose title starts with "Kolvane 3.6".
std::vector<Shown> programWindows(Display* d) {
    std::vector<Shown> out;
    Window root = DefaultRootWindow(d), r, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &r, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const QString name = windowName(d, children[i]);
        if (!name.startsWith(QLatin1String("Kolvane 3.6"))) continue;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        out.push_back({children[i], name, QRect(x, y, a.width, a.height), isDialog(d, children[i])});
    }
    if (children) XFree(children);
    return out;
}

// The keyboard goes to the window or one of its children.
bool hasFocus(Display* d, Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    while (focus != 0 && focus != PointerRoot && focus != w) {
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, focus, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return focus == w;
}

std::vector<Shown> dialogs(Display* d) {
    std::vector<Shown> out;
    for (const Shown& s : programWindows(d))
        if (s.dialog) out.push_back(s);
    return out;
}

std::optional<Shown> mainWindow(Display* d) {
    for (const Shown& s : programWindows(d))
        if (!s.dialog && s.title.startsWith(QLatin1String("Kolvane 3.6"))) return s;
    return std::nullopt;
}

// The user's hand: pointer moves, clicks and keys through XTest.
class Hand {
  public:
    explicit Hand(Display* d) : m_d(d) {}
    void moveTo(QPoint p) {
        XTestFakeMotionEvent(m_d, DefaultScreen(m_d), p.x(), p.y(), CurrentTime);
        XFlush(m_d);
    }
    void click(QPoint p) {
        moveTo(p);
        XTestFakeButtonEvent(m_d, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_d, 1, False, CurrentTime);
        XFlush(m_d);
    }
    void key(KeySym sym, KeySym modifier = NoSymbol) {
        const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_d, modifier);
        const KeyCode code = XKeysymToKeycode(m_d, sym);
        if (mod) XTestFakeKeyEvent(m_d, mod, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, False, CurrentTime);
        if (mod) XTestFakeKeyEvent(m_d, mod, False, CurrentTime);
        XFlush(m_d);
    }
    // Plain ASCII text: letters, digits, "/", "-", "_", "." and blanks.
    void type(const QString& text) {
        for (QChar c : text) {
            const char ch = c.toLatin1();
            const bool upper = c.isUpper();
            KeySym sym = NoSymbol;
            switch (ch) {
            case '/':
                sym = XK_slash;
                break;
            case '-':
                sym = XK_minus;
                break;
            case '.':
                sym = XK_period;
                break;
            case ' ':
                sym = XK_space;
                break;
            case '_':
                key(XK_minus, XK_Shift_L);
                continue;
            default:
                sym = XStringToKeysym(QByteArray(1, static_cast<char>(c.toLower().toLatin1())).constData());
            }
            key(sym, upper ? XK_Shift_L : NoSymbol);
        }
    }

  private:
    Display* m_d;
};

// Polls the X server until the condition holds; false when the bound passes first.
bool waitFor(QProcess& app, const std::function<bool()>& condition, int boundMs) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > boundMs || app.state() != QProcess::Running) return false;
        app.waitForFinished(50); // the program keeps running meanwhile
    }
    return true;
}

QImage grab(Display* d, const QRect& r) {
    XImage* x = XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), static_cast<unsigned>(r.width()),
                          static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!x) return {};
    QImage img(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int xx = 0; xx < r.width(); ++xx)
            img.setPixel(xx, y, static_cast<QRgb>(XGetPixel(x, xx, y)) | 0xff000000u);
    XDestroyImage(x);
    return img;
}

// Where a tool's picture stands in a screen image: its opaque pixels matched within a tolerance.
std::optional<QPoint> findPicture(const QImage& screen, const QImage& picture) {
    const QImage icon = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::pair<QPoint, QRgb>> opaque;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255) opaque.push_back({{x, y}, icon.pixel(x, y)});
    if (opaque.empty()) return std::nullopt;
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
               std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    for (int y = 0; y + icon.height() <= screen.height(); ++y)
        for (int x = 0; x + icon.width() <= screen.width(); ++x) {
            size_t misses = 0;
            for (const auto& [p, c] : opaque) {
                if (!near(screen.pixel(x + p.x(), y + p.y()), c) && ++misses > opaque.size() / 20) break;
            }
            if (misses <= opaque.size() / 20) return QPoint(x + icon.width() / 2, y + icon.height() / 2);
        }
    return std::nullopt;
}

int countColour(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++n;
    return n;
}

// The program copied into a folder of its own with its settings files, started in its own X server.
class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.start()) << "Xvfb could not be started";
        ASSERT_TRUE(root.isValid());
        prog = root.path() + "/Kolvanex36";
        // The tool pictures beside the program, as an installation has them.
        kvtest::installProgram(root.path(), prog, {QStringLiteral("/Kolvanex"), QStringLiteral("/Bmps")});
    }
    void TearDown() override {
        if (d) XCloseDisplay(d);
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }
    void startProgram(const QStringList& args) {
        kvtest::startProgram(app, x.display(), root.path(), prog, args);
        if (HasFatalFailure()) return;
        d = kvtest::x11::openDisplay(x.display());
        ASSERT_NE(d, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(d, &event, &error, &major, &minor)) << "no XTest in the X server";
    }
    // The folder of real pictures the user looks at.
    QString pictureFolder() {
        const QString dir = root.path() + "/Holiday";
        QDir().mkpath(dir);
        for (const char* name : {"beach.png", "sunset.jpg", "sea.bmp"}) {
            QImage img(160, 120, QImage::Format_RGB32);
            img.fill(qRgb(255, 0, 255));
            EXPECT_TRUE(img.save(dir + "/" + name, nullptr, 100)) << name;
        }
        return dir;
    }

    XServer x;
    QTemporaryDir root;
    QString prog;
    QProcess app;
    Display* d = nullptr;
};

TEST_F(ProgramRun, ADamagedPictureOnTheCommandLineGivesOneMessageBox) {
    const QString broken = root.path() + "/broken.JPG";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("This is a text file with a picture's name.\n").repeated(20));
    }
    startProgram({broken});
    Hand hand(d);
    std::vector<Shown> boxes;
    ASSERT_TRUE(waitFor(
        app, [&] { return !(boxes = dialogs(d)).empty(); }, 30000))
        << "no message box came";
    EXPECT_EQ(boxes.size(), 1u);
    const Window first = boxes.front().window;
    hand.moveTo(boxes.front().geometry.center());
    // Enter once the box has the keyboard; pressed again only while that same box is still up (a key that
    // came before the box was ready is lost, as a user's would be).
    auto sameBoxUp = [&] {
        boxes = dialogs(d);
        return !boxes.empty() && boxes.front().window == first;
    };
    QElapsedTimer answering;
    answering.start();
    while (sameBoxUp() && answering.elapsed() < 10000) {
        waitFor(
            app, [&] { return hasFocus(d, first); }, 1000);
        hand.key(XK_Return);
        waitFor(
            app, [&] { return !sameBoxUp(); }, 1000);
    }
    ASSERT_FALSE(sameBoxUp()) << "Enter did not answer the box";
    // A second box for the same request would hold the main window's close back; without one the
    // program ends.
    // The main window (the picture frame is captioned "Kolvane 3.6" alone).
    std::optional<Shown> main;
    for (const Shown& s : programWindows(d))
        if (!s.dialog && s.title.startsWith(QLatin1String("Kolvane 3.6 - "))) main = s;
    ASSERT_TRUE(main.has_value()) << "the main window is gone";
    ASSERT_EQ(app.state(), QProcess::Running);
    const std::vector<Window> further =
        kvtest::x11::closeMainAndCatchBoxes(app, d, main->window, QStringLiteral("Kolvane 3.6"), 30000);
    ASSERT_TRUE(further.empty()) << further.size() << " further message boxes";
    ASSERT_TRUE(app.state() == QProcess::NotRunning || app.waitForFinished(20000))
        << "the program did not end after its window was closed";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(ProgramRun, AFolderTypedWithEnterThenTheThumbnailToolShowsItsThumbnails) {
    const QString folder = pictureFolder();
    startProgram({});
    Hand hand(d);
    std::optional<Shown> main;
    ASSERT_TRUE(waitFor(
        app, [&] { return (main = mainWindow(d)).has_value(); }, 30000))
        << "no main window";
    ASSERT_TRUE(dialogs(d).empty()) << "the start showed a message";
    // The tool bar has painted once its tool pictures are on the screen.
    const QImage toolPicture(kvtest::programPath(QStringLiteral("/Bmps/ThumbNails.png")));
    ASSERT_FALSE(toolPicture.isNull());
    std::optional<QPoint> tool;
    ASSERT_TRUE(waitFor(
        app,
        [&] {
            main = mainWindow(d);
            const QRect top(main->geometry.topLeft(), QSize(main->geometry.width(), 120));
            tool = findPicture(grab(d, top), toolPicture);
            return tool.has_value();
        },
        15000))
        << "the thumbnail tool is not on the screen";

    // The recent-files box: the right half of the row under the tabs, left of its arrow.
    const QRect w = main->geometry;
    const QImage before = grab(d, w);
    EXPECT_LT(countColour(before, qRgb(255, 0, 255)), 200) << "no thumbnails before the tool";
    hand.click(QPoint(w.left() + w.width() * 3 / 4, w.top() + 98));
    hand.key(XK_a, XK_Control_L);
    hand.type(folder);
    hand.key(XK_Return);
    hand.click(main->geometry.topLeft() + *tool);
    // Three magenta thumbnails fill a good part of the grid.
    ASSERT_TRUE(waitFor(
        app, [&] { return countColour(grab(d, w), qRgb(255, 0, 255)) > 3 * 2000; }, 20000))
        << "the folder's thumbnails did not show";
    EXPECT_TRUE(dialogs(d).empty()) << "a message box came (No Thumbnails to Display?)";
}

} // namespace
