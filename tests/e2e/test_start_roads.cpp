// The built program started the ways a user starts it (from its folder, from anywhere else, with a file,
// installed, through a link): every start finds the same data folder, its tips, and leaves the folder it
// was started from as it was.
#include "core/startup.h"
#include "tests/e2e/programrun.h"
#include "tests/support/testpaths.h"
#include "tests/support/xserver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/e2e/x11windows.h"

namespace {

using kvtest::XServer;
using namespace kvtest::x11;

bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst)) return false;
        } else if (!QFile::copy(src, dst) || !QFile::setPermissions(dst, QFile(src).permissions())) {
            return false;
        }
    }
    return true;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

struct StartSeen {
    int messageBoxes = 0;
    bool tipShown = false;
    bool ended = false;
    int exitCode = -1;
};

// Runs one start: answers every message box as the user would (OK), waits for the quick tip, then
// closes the main window as a window manager does.
StartSeen runOnce(const QString& display, const QString& root, const QString& program, const QString& cwd,
                  const QStringList& args) {
    StartSeen seen;
    QProcess app;
    app.setProcessEnvironment(kvtest::programEnvironment(display, root, root + "/home"));
    app.setWorkingDirectory(cwd);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(program, args);
    if (!app.waitForStarted(10000)) return seen;

    Display* d = kvtest::x11::openDisplay(display);
    if (!d) return seen;
    // The main window's caption names a command-line file; the picture frame is another window.
    const QString mainTitle = args.isEmpty() ? QStringLiteral("Kolvane 3.6") : QStringLiteral("Kolvane 3.6 - ") + args.front();
    std::set<Window> boxes;
    Window main = 0;
    QElapsedTimer waited, sinceFocus;
    waited.start();
    while (waited.elapsed() < 40000 && app.state() == QProcess::Running && !seen.tipShown) {
        bool boxUp = false;
        main = 0;
        for (const TopWindow& w : viewableWindows(d)) {
            if (w.dialog && w.name == QLatin1String("Kolvane 3.6")) {
                boxUp = true;
                if (boxes.insert(w.id).second) {
                    app.waitForFinished(300); // painted before the user answers it
                    closeAsWindowManager(d, w.id);
                }
            } else if (w.name == QLatin1String("Quick Tip of the Day")) {
                seen.tipShown = true;
            } else if (!w.dialog && w.name == mainTitle) {
                main = w.id;
            }
        }
        // No window manager: the focus given to the main window is its activation, which brings the tip.
        if (main && !boxUp && (!sinceFocus.isValid() || sinceFocus.elapsed() > 5000)) {
            XSetInputFocus(d, main, RevertToParent, CurrentTime);
            XFlush(d);
            sinceFocus.start();
        }
        if (!seen.tipShown) app.waitForFinished(100);
    }
    seen.messageBoxes = static_cast<int>(boxes.size());
    // The picture frame carries the same caption as the main window: both are closed.
    for (const TopWindow& w : viewableWindows(d))
        if (!w.dialog && w.name == mainTitle) closeAsWindowManager(d, w.id);
    XCloseDisplay(d);
    seen.ended = app.waitForFinished(20000);
    if (!seen.ended) {
        app.kill();
        app.waitForFinished(5000);
    }
    seen.exitCode = app.exitCode();
    return seen;
}

} // namespace

// Under an address-space limit too small for the program's threads the start says so and ends, where Qt
// crashed or waited for ever on a thread that never started.
TEST(StartRoads, AnAddressSpaceTooSmallToStartIsSaid) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + "/config");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(root.path());
    app.setChildProcessModifier([] {
        const rlimit as{rlim_t(1) << 30, rlim_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &as);
    });
    app.start(kvtest::programPath(QStringLiteral("/Kolvanex")), {});
    ASSERT_TRUE(app.waitForFinished(60000)) << "still running";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    const QString said = QString::fromUtf8(app.readAllStandardError());
    EXPECT_TRUE(said.contains("Error - 7 - Out of memory - an address-space limit of 1024 MB")) << said.toStdString();
    EXPECT_EQ(entries(root.path()), QStringList{}) << "nothing written";
}

TEST(StartRoads, EveryStartUsesOneDataFolderAndFindsItsTips) {
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb could not be started";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString root = scratch.path();
    for (const char* sub : {"home", "config", "data", "work/a", "work/b", "work/c", "work/d", "links", "pics"})
        QDir(root).mkpath(QLatin1String(sub));

    // The program folder as the build lays it out, away from the build.
    const QString prog = root + "/Kolvanex36";
    ASSERT_TRUE(copyTree(kvtest::programPath(), prog));
    const QStringList shipped = entries(prog);
    ASSERT_TRUE(shipped.contains("StartTip.Txt") && shipped.contains("TIPHELP.TXT") && shipped.contains("Help"));
    // Installed as the README says.
    const QString prefix = root + "/inst";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(kvtest::cmakeCommand(), {"--install", kvtest::buildPath(), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    for (const char* file : {"bin/Kolvanex", "libexec/kolvanex36/kolvanex-decoder", "share/kolvanex36/StartTip.Txt",
                                "share/kolvanex36/TIPHELP.TXT", "share/kolvanex36/Help/index.html",
                                "share/kolvanex36/Bmps"})
        EXPECT_TRUE(QFile::exists(prefix + "/" + file)) << file;
    ASSERT_TRUE(QFile::link(prog + "/Kolvanex", root + "/links/kolvanex"));
    const QString picture = root + "/pics/sea side.jpg";
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(qRgb(30, 120, 200));
    ASSERT_TRUE(photo.save(picture, "JPG"));

    const QString data = root + "/data/Kolvanex36";
    struct Road {
        const char* what;
        QString program;
        QString cwd;
        QStringList args;
    };
    const Road roads[] = {
        {"first start, from another folder", prog + "/Kolvanex", root + "/work/a", {}},
        {"current folder = program folder", prog + "/Kolvanex", prog, {}},
        {"a file argument", prog + "/Kolvanex", root + "/work/a", {picture}},
        {"second start from yet another folder", prog + "/Kolvanex", root + "/work/b", {}},
        {"third start from yet another folder", prog + "/Kolvanex", root + "/work/c", {}},
        {"started from the install prefix", prefix + "/bin/Kolvanex", root + "/work/d", {}},
        {"installed, from its own bin folder", prefix + "/bin/Kolvanex", prefix + "/bin", {}},
        {"the program file reached through a link", root + "/links/kolvanex", root + "/work/d", {}},
    };
    const QStringList installedBin = entries(prefix + "/bin");
    bool first = true;
    for (const Road& r : roads) {
        const QStringList before = entries(r.cwd);
        const StartSeen seen = runOnce(x.display(), root, r.program, r.cwd, r.args);
        EXPECT_TRUE(seen.ended && seen.exitCode == 0) << r.what;
        EXPECT_TRUE(seen.tipShown) << r.what << ": no quick tip";
        // The first start asks for window colours and program options; later ones find both, and the tips.
        EXPECT_EQ(seen.messageBoxes, first ? 2 : 0) << r.what;
        first = false;
        EXPECT_TRUE(QFile::exists(data + "/Options.INI")) << r.what;
        EXPECT_TRUE(QFile::exists(data + "/Colors.INI")) << r.what;
        for (const QString& sub : kv::startup::DATA_FOLDERS)
            EXPECT_TRUE(QDir(data + "/" + sub).exists()) << r.what << ": " << sub.toStdString();
        EXPECT_EQ(entries(r.cwd), before) << r.what << ": something was made in the current folder";
        EXPECT_EQ(entries(prog), shipped) << r.what;
        EXPECT_EQ(entries(prefix + "/bin"), installedBin) << r.what;
        QSettings store(root + "/config/Kolvanex/Kolvanex.conf", QSettings::IniFormat);
        store.beginGroup(QStringLiteral("Settings"));
        EXPECT_EQ(store.value(kv::startup::REMEMBERED_KEY).toString(), data) << r.what;
    }
}
