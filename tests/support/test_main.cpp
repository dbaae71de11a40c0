// Test entry: a private HOME and XDG tree per process, an offscreen QApplication, then GoogleTest.
#include "testenv.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/text/webview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace kvtest {
namespace {
QTemporaryDir* g_root = nullptr;
QTemporaryDir* g_sockets = nullptr;
}
QString scratchRoot() { return g_root->path(); }
QString socketRoot() { return g_sockets->path(); }

namespace {
// A crash in a run of many test programs says where it was, in the log CI keeps.
void sayCrash(int sig) {
    static const char head[] = "\n*** the test program crashed; the stack of the thread that crashed:\n";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    signal(sig, SIG_DFL);
    raise(sig);
}
void sayCrashes() {
    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void* warm[1];
    backtrace(warm, 1);
    // Its own stack, so that an overflowing stack is said too.
    static char alternate[1 << 16];
    stack_t st {};
    st.ss_sp = alternate;
    st.ss_size = sizeof alternate;
    sigaltstack(&st, nullptr);
    struct sigaction sa {};
    sa.sa_handler = sayCrash;
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}
} // namespace
} // namespace kvtest

int main(int argc, char** argv) {
    kvtest::sayCrashes();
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
