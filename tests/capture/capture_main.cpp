// Entry of the capture tests: a private HOME and XDG tree, an X server of its own (Xvfb, 1280 x 1024 at
// 24 bits), Qt on xcb, the decoder helper, then GoogleTest.
#include "testenv.h"
#include "platform/imaging/imaging_codec.h"
#include "xserver.h"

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
QTemporaryDir* g_sockets = nullptr;
}
QString scratchRoot() {
    return g_root->path();
}
QString socketRoot() { return g_sockets->path(); }
} // namespace kvtest

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kvcapture-XXXXXX"));
    kvtest::g_root = &root;
    QTemporaryDir sockets(QStringLiteral("/tmp/kvrun-XXXXXX"));
    kvtest::g_sockets = &sockets;
    const QString r = root.path();
    for (const char* sub : {"home", "config", "data", "cache"})
        QDir(r).mkpath(QLatin1String(sub));
    qputenv("HOME", (r + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (r + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (r + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (r + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", sockets.path().toUtf8());
    QFile::setPermissions(sockets.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    kvtest::XServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", xvfb.display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");

    int result = 1;
    {
        QApplication app(argc, argv);
        // The test programs live apart from the program folder, where the decoder helper (also the
        // scanner's) is.
        kv::imaging::setDecoderHelper(kvtest::programPath(QStringLiteral("/")) +
                                      QLatin1String(kv::imaging::kDecoderHelperName));
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
