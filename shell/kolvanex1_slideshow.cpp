// The slide-show tab's commands that need the main window: open, add a file, select, run, help, and the
// full-screen runner.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "media/slideshowpanel.h"
#include "media/slsrun1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/toolbars.h"
#include "core/modalhelp.h"
#include "core/globals.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QWidget>

namespace kv {

void Kolvanex1::connectSlideShowTab() {
    slideShow->firstActivated = [this] { return !FIRSTACTIVATE_FLG; };
    slideShow->displayImage = [this](const QString& path) { DisplayImage(path); };
    // The caption names the show's file.
    slideShow->setCaption = [this](const QString& caption) { setWindowTitle(shownname::escaped(caption)); };
    connect(slideShow, &SlideShowPanel::selectRequested, this, [this] { SSSelectBtn_Click(); });
    connect(slideShow, &SlideShowPanel::runRequested, this, [this] { SSRunBtn_Click(); });
    connect(slideShow, &SlideShowPanel::helpRequested, this, [this] { SSHelpBtn_Click(); });
}

void Kolvanex1::ShowSlideShowRunner() {
    seamReached(QStringLiteral("ShowSlideShowRunner"));
    // One show at a time: the three tools stay disabled while it runs.
    const QStringList tools{QStringLiteral("ID_mnuRunSlideShow"), QStringLiteral("ID_mnuCreateSlideShow"),
                            QStringLiteral("ID_mnuRunSlideShowonCurrentFolder")};
    SLSRun1::Start start;
    start.showFile = slideShow->CURSLIDESHOW_FILE;
    start.folder = explorer ? explorer->currentFolder() : QString();
    start.setToolsEnabled = [this, tools](bool on) {
        for (const QString& id : tools)
            ToolBarComp1->setEnabled(id, on);
    };
    SLSRun1 runner(start, this);
    dialogs::execModal(runner);
}

void Kolvanex1::SSRunBtn_Click() {
    G().SLSCREATE_FLG = true;
    ShowSlideShowRunner();
    G().SLSCREATE_FLG = false;
}

void Kolvanex1::SSOpenBtn_Click() {
    seamReached(QStringLiteral("SSOpenBtn_Click"));
    slideShow->SSOpenBtn_Click();
}

void Kolvanex1::SSOpenPictBtn_Click() {
    seamReached(QStringLiteral("SSOpenPictBtn_Click"));
    slideShow->SSOpenPictBtn_Click();
}

void Kolvanex1::SSHelpBtn_Click() {
    seamReached(QStringLiteral("SSHelpBtn_Click"));
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    ToolBarComp1->setEnabled(contents, false);
    // The help opens at the topic of the control that has the focus, the tab's own when none has one.
    int topic = contextTopic(QApplication::focusWidget());
    if (topic <= 0) topic = SlideShowPanel::HELP_TOPIC;
    try {
        help::showTopic(helpFilePath(), topic);
    } catch (const KvError& e) {
        MsgBox(e.description());
    }
    ToolBarComp1->setEnabled(contents, true);
}

} // namespace kv
