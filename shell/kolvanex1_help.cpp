// The main window's help commands over the program's help window.
#include "shell/kolvanex1.h"

#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "core/modalhelp.h"
#include "core/msgbox.h"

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
    return kv::showDialogHelp(topic);
}

QString Kolvanex1::helpFilePath() const {
    return kv::helpFilePath();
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
