// Kolvane: the program starts with its main window, which runs the whole start-up.
#include "platform/system/termsignal.h"
#include "platform/text/webview.h"
#include "shell/kolvanex1.h"

#include <QApplication>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Below this much address space Qt cannot start the threads of its window system, desktop bus and page
// engine, and then crashes or waits for ever on a thread that never started: the start stops with a word.
constexpr unsigned long long START_ADDRESS_SPACE = 2ULL << 30;

bool roomToStart() {
    rlimit as{};
    if (::getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY || as.rlim_cur >= START_ADDRESS_SPACE)
        return true;
    std::fprintf(stderr,
                 "Kolvanex: Error - 7 - Out of memory - an address-space limit of %llu MB is below the %llu MB the "
                 "program needs to start\n",
                 static_cast<unsigned long long>(as.rlim_cur >> 20), START_ADDRESS_SPACE >> 20);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (!roomToStart()) return 1;
    kv::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvanex"));
    QApplication::setOrganizationName(QStringLiteral("Kolvanex"));

    QStringList args = QApplication::arguments();
    args.removeFirst();
    kv::Kolvanex1 window(args);
    // A logout's SIGTERM stops running work as Cancel does and closes as Exit does.
    kv::termsignal::install(&window, [&window] { window.Terminate(); });
    window.Form_Load();
    window.show();
    // The main window is the program's only window at start: it takes the focus.
    window.raise();
    window.activateWindow();
    return app.exec();
}
