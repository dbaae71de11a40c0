// The main window's way into the Options tab, the About window and the tip windows.
#include "shell/about1.h"
#include "shell/kolvanex1.h"
#include "shell/optionspanel.h"
#include "shell/tipwindows.h"

namespace kv {

void Kolvanex1::ShowAbout() {
    About1::showWindow(this);
}

void Kolvanex1::ShowQuickTips() {
    QuikTip1::showWindow(this);
}

void Kolvanex1::ShowStartTips() {
    StartTip1::showWindow(this);
}

// Returns true for any of the three known names (About1, QuikTip1, StartTip1), even when that
// window is not open, and false for any other name, so a caller can tell a handled name from an
// unknown one.
bool Kolvanex1::closeShellWindow(const QString& name) {
    QWidget* window = nullptr;
    if (name == QLatin1String("About1"))
        window = About1::openWindow();
    else if (name == QLatin1String("QuikTip1"))
        window = QuikTip1::openWindow();
    else if (name == QLatin1String("StartTip1"))
        window = StartTip1::openWindow();
    else
        return false;
    // A null result means no such window is open, so there is nothing to close.
    if (window) window->close();
    return true;
}

// The page number goes unchanged to the options panel, which does the work.
void Kolvanex1::ShowOptionsPage(int page) {
    options->ShowOptionsPage(page);
}

void Kolvanex1::ShowOptionsHelp() {
    options->ShowOptionsHelp();
}

void Kolvanex1::LoadEMailAddressFields() {
    options->LoadEMailAddressFields();
}

} // namespace kv
