// Entry of the capture tests: a private HOME and XDG tree, an X server of its own (Xvfb, 1280 x 1024 at
// 24 bits), Qt on xcb, then GoogleTest.
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gmock/gmock.h>
#include <unistd.h>

namespace kvtest {
namespace {
QTemporaryDir* g_root = nullptr;
}
QString scratchRoot() {
    return g_root->path();
}
} // namespace kvtest

namespace {

// Starts Xvfb on a free display and returns its name ("" when it did not start).
QString startXServer(QProcess& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    xvfb.setProgram(QStringLiteral("Xvfb"));
    xvfb.setArguments(
        {"-displayfd", QString::number(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    xvfb.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
    xvfb.start();
    ::close(fds[1]);
    if (!xvfb.waitForStarted(10000)) {
        ::close(fds[0]);
        return {};
    }
    QFile in;
    if (!in.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return {};
    const QByteArray line = in.readLine().trimmed(); // Xvfb writes its display number when ready
    return line.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(line);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kvcapture-XXXXXX"));
    kvtest::g_root = &root;
    const QString r = root.path();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir(r).mkpath(QLatin1String(sub));
    qputenv("HOME", (r + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (r + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (r + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (r + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (r + "/runtime").toUtf8());
    QFile::setPermissions(r + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess xvfb;
    const QString display = startXServer(xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");

    int result = 1;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return result;
}
