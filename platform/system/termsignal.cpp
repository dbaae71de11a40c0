#include "platform/system/termsignal.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::termsignal {

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a byte that will be read.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

struct Target {
    QPointer<QObject> context;
    std::function<void()> onTerm;
    QSocketNotifier* notifier = nullptr;
};

Target& target() {
    static Target t;
    return t;
}

} // namespace

void install(QObject* context, std::function<void()> onTerm) {
    Target& t = target();
    t.context = context;
    t.onTerm = std::move(onTerm);
    if (g_pipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
    t.notifier = new QSocketNotifier(qintptr(g_pipe[0]), QSocketNotifier::Read);
    QObject::connect(t.notifier, &QSocketNotifier::activated, [] {
        char buffer[64];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        Target& now = target();
        if (now.context && now.onTerm) {
            now.onTerm();
            return;
        }
        // No window left to close: the signal ends the program as it would have without the handler.
        ::signal(SIGTERM, SIG_DFL);
        ::raise(SIGTERM);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace kv::termsignal
