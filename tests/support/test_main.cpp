// Test entry: a private HOME and XDG tree per process, an offscreen QApplication, then GoogleTest.
#include "testenv.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/text/webview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace kvtest {
namespace {
QTemporaryDir* g_root = nullptr;
QTemporaryDir* g_sockets = nullptr;
}
QString scratchRoot() { return g_root->path(); }
QString socketRoot() { return g_sockets->path(); }
} // namespace kvtest

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX"));
    kvtest::g_root = &root;
    QTemporaryDir sockets(QStringLiteral("/tmp/kvrun-XXXXXX"));
    kvtest::g_sockets = &sockets;
    const QString r = root.path();
    for (const char* sub : {"home", "config", "data", "cache"}) QDir(r).mkpath(QLatin1String(sub));
    qputenv("HOME", (r + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (r + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (r + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (r + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", sockets.path().toUtf8());
    QFile::setPermissions(sockets.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    kv::prepareWebEngine();
    QApplication app(argc, argv);
    // The test programs live apart from the program folder, where the decoder helper is.
    kv::imaging::setDecoderHelper(kvtest::programPath(QStringLiteral("/")) + QLatin1String(kv::imaging::kDecoderHelperName));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
