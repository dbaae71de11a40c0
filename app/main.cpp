// Kolvane: the program starts with its main window, which runs the whole start-up.
#include "platform/system/termsignal.h"
#include "platform/text/webview.h"
#include "shell/kolvanex1.h"

#include <QApplication>

int main(int argc, char** argv) {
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
