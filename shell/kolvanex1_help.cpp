// The main window's help commands over the program's help window.
#include "shell/kolvanex1.h"

#include "platform/errors.h"
#include "platform/help.h"
#include "core/globals.h"
#include "core/msgbox.h"
#include "core/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

namespace kv {

namespace {

// A failing help call shows its description and leaves the window usable.
template <class Call> void helpCall(Call&& call) {
    try {
        call();
    } catch (const KvError& e) {
        MsgBox(e.description());
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

QWidget* Kolvanex1::showDialogHelp(int topic) {
    try {
        const Kolvanex1* main = instance();
        return &help::showTopic(main ? main->helpFilePath() : G().HELP_FILE, topic);
    } catch (const KvError& e) {
        MsgBox(e.description().isEmpty() ? e.dashText() : e.description());
    } catch (...) {
    }
    return nullptr;
}

QString Kolvanex1::helpFilePath() const {
    const QString file = G().HELP_FILE;
    if (QFileInfo(file).isFile()) return file;
    // The pages ship beside the program file, also when the data folder lies elsewhere.
    const QString own = startup::shippedFolder() + QStringLiteral("/Help/index.html");
    if (QFileInfo(own).isFile()) return own;
    return file;
}

void Kolvanex1::ShowHelpContents() {
    helpCall([this] { help::showContents(helpFilePath()); });
}

void Kolvanex1::SearchHelp() {
    helpCall([this] { help::showSearch(helpFilePath(), QString()); });
}

void Kolvanex1::QuitHelp() {
    help::quit(helpFilePath());
}

} // namespace kv
