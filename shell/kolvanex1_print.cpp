// The main window's calls into the print tab: the layout pass, emptying the page, adding a picture
// through the open dialog, and the tab's help.
#include "shell/kolvanex1.h"

#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/modalhelp.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QWidget>

namespace kv {

void Kolvanex1::InitPrint() { print->InitPrint(); }

void Kolvanex1::InitPrintArrays() { print->InitPrintArrays(); }

void Kolvanex1::AddPrintPicture() { print->AddPrintPicture(); }

void Kolvanex1::PrintHelpBtn_Click() {
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    ToolBarComp1->setEnabled(contents, false);
    print->PrintHelpBtn->setFocus();
    // The help opens at the topic of the control that has the focus (the button's own when it has none).
    int topic = contextTopic(QApplication::focusWidget());
    if (topic <= 0) topic = PrintPanel::HELP_TOPIC;
    try {
        help::showTopic(helpFilePath(), topic);
    } catch (const KvError& e) {
        MsgBox(e.description());
    }
    ToolBarComp1->setEnabled(contents, true);
}

void Kolvanex1::connectPrintTab() {
    connect(print, &PrintPanel::helpRequested, this, [this] { PrintHelpBtn_Click(); });
}

} // namespace kv
