// The main window's side of the selection window: opening it, and the destinations its hand-off fills on
// the other tabs.
#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "browse/select1.h"
#include "frame/mdiform1.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "core/globals.h"

#include <QToolButton>

namespace kv {

// Opens the selection window, or brings it forward. When SELECTOPEN_FLG is set and a window is
// already open, it is restored, raised and focused, and no second one is made. Otherwise a new
// window is made that deletes itself when closed. The other methods pass entries handed off from
// the selection to the media playlist, the slide show, the distribution list or the frame window.
// connectSelection hooks up the media playlist's button.
void Kolvanex1::mnuSelect_Click() {
    if (G().SELECTOPEN_FLG) {
        if (Select1* open = Select1::openWindow()) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* select = new Select1(this, this);
    select->setAttribute(Qt::WA_DeleteOnClose);
    select->show();
    select->raise();
    select->activateWindow();
}

void Kolvanex1::NewWindowFile() {
    MDIForm1::get().NewWindowFile();
}

void Kolvanex1::AppendPlayListEntry(const QString& path) {
    media->AppendPlayListEntry(path);
}

void Kolvanex1::AddFile(const QString& WkFile) {
    slideShow->AddFile(WkFile);
}

bool Kolvanex1::AddtoDistList(const QString& wrkFileName) {
    return distribute->AddtoDistList(wrkFileName);
}

void Kolvanex1::connectSelection() {
    // SELECT_MODE "M" is set before the window opens, so it is already in place when the window is
    // made or raised.
    connect(media->SelectMPlayList, &QToolButton::clicked, this, [this] {
        G().SELECT_MODE = QStringLiteral("M");
        mnuSelect_Click();
    });
}

} // namespace kv
