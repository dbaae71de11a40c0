// The main window's side of the batch tab: the mode buttons with their tools and layout, the log tool,
// the tab's help, and the calls the tab makes into the window.
#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/toolbars.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

namespace kv {

namespace {
const QString LOG_TOOL = QStringLiteral("ID_DstOpenDistribution");
} // namespace

void Kolvanex1::BatchBtn_Click(int index) {
    if (distribute->running() || index < 0 || index > 3) return;
    const DistributePanel::ModeRow& row = DistributePanel::modeTable()[static_cast<size_t>(index)];
    guarded([&] { distribute->setMode(index); });
    // Releasing the log tool brings the file list back, whether or not the tool reports the change.
    guarded([&] { ToolBarComp1->setState(LOG_TOOL, false); });
    guarded([&] { distribute->setLogView(false); });
    guarded([&] { ToolBarComp1->setCaption(QStringLiteral("ID_DstStatus"), QLatin1String(row.status)); });
    guarded([&] { ResizeBatchTab(); });
}

// The tool adds a file also while the log is shown (the file list is only hidden then); never during a run.
void Kolvanex1::AddRenBtn_Click() {
    if (!distribute->running()) distribute->AddRenBtn_Click();
}

void Kolvanex1::ToggleBatchLogView() {
    TOOLBARBUSY_FLG = true;
    guarded([&] { distribute->setLogView(ToolBarComp1->state(LOG_TOOL)); });
    TOOLBARBUSY_FLG = false;
}

void Kolvanex1::ShowBatchHelp() {
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    ToolBarComp1->setEnabled(contents, false);
    QListWidget* list = distribute->logViewOn() ? distribute->List8_1 : distribute->List8_0;
    list->setFocus();
    const int topic = list->property("HelpContextID").toInt();
    try {
        help::showTopic(helpFilePath(), topic > 0 ? topic : DistributePanel::LIST_HELP_CONTEXT);
    } catch (const KvError& e) {
        MsgBox(e.description());
    }
    ToolBarComp1->setEnabled(contents, true);
}

void Kolvanex1::connectBatchTab() {
    for (int i = 0; i < 4; ++i)
        connect(distribute->BatchBtn[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { BatchBtn_Click(i); });
    distribute->displayImage = [this](const QString& path) { DisplayImage(path); };
    distribute->createHTML = [this] { BatchCreateHTML(); };
    connectHtmlPages();
    distribute->runStateChanged = [this](bool running) {
        // The tab's tools wait for the run; Cancel stays.
        for (const char* id : {"ID_DstOpen", "ID_DstSelect", "ID_DstOpenDistribution", "ID_DstHelp",
                               "ID_mnuFileBatchRename", "ID_mnuCreateHTMLPages"})
            guarded([&] { ToolBarComp1->setEnabled(QLatin1String(id), !running); });
    };
}

} // namespace kv
