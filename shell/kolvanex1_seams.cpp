// Calls from the main window into the windows and panels of other subsystems (find, selection, folders,
// new picture, internet address, mail addresses, media): each hands the command to the subsystem's own
// code. A few note their name in `lastSeam` as well, so tests can follow the dispatch.
#include "shell/kolvanex1.h"

#include "browse/findfle1.h"
#include "browse/select1.h"
#include "browse/setfoldr1.h"
#include "editing/newwin1.h"
#include "frame/geturl1.h"
#include "mail/mailaddr1.h"
#include "media/mediapanel.h"
#include "platform/media/mediaplayer.h"

#include <QApplication>

namespace kv {

// Modeless windows (find, selection, quick folders, address book, internet address, tips, about, new
// picture).
void Kolvanex1::UnloadModelessWindow(const QString& name) {
    if (name == QLatin1String("SetFoldr1")) {
        if (SetFoldr1* editor = SetFoldr1::openEditor()) editor->close();
        return;
    }
    if (name == QLatin1String("GetURL1")) {
        // Its unload writes the address list.
        if (GetURL1* dialog = GetURL1::instance()) dialog->unload();
        return;
    }
    if (name == QLatin1String("FindFle1")) {
        if (FindFle1* find = FindFle1::openDialog()) find->unloadNow();
        return;
    }
    if (name == QLatin1String("Select1")) {
        if (Select1* select = Select1::openWindow()) select->unloadNow();
        return;
    }
    if (name == QLatin1String("MailAddr1")) {
        // Its unload asks about unsaved entries.
        if (MailAddr1* book = MailAddr1::instance()) book->unload();
        return;
    }
    if (name == QLatin1String("NewWin1")) {
        NewWin1::unloadDialog();
        return;
    }
    if (name == QLatin1String("NewWin2")) {
        // Modal: closing it is what its close box does (the new picture keeps its blank bitmap).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("NewWin2") && w->isVisible()) w->close();
        return;
    }
    if (closeShellWindow(name)) return;
    // Any other name has no modeless window to close.
}

// The internet-address window (file commands: kolvanex1_files.cpp; scanning: kolvanex1_scan.cpp).
void Kolvanex1::ShowOpenUrlDialog() {
    seamReached(QStringLiteral("ShowOpenUrlDialog"));
    GetURL1::showDialog();
}

// The media tab's player (media/mediapanel.cpp).
void Kolvanex1::PlayMedia() {
    media->PlayMedia();
}
void Kolvanex1::StopMedia() {
    media->StopMedia();
}
void Kolvanex1::PauseMedia() {
    media->PauseMedia();
}
void Kolvanex1::ToggleMediaControls() {
    media->ToggleMediaControls();
}
void Kolvanex1::ToggleMediaStatusBar() {
    media->ToggleMediaStatusBar();
}
void Kolvanex1::ShowMediaHelp() {
    media->ShowMediaHelp();
}
void Kolvanex1::HideMediaControls() {
    media->HideMediaControls();
}
void Kolvanex1::SetMediaPlayerFileName(const QString& path) {
    media->MediaPlayer1->setFileName(path);
}

// The slide-show tab and its runner: kolvanex1_slideshow.cpp.

// The e-mail tab and the address book.

} // namespace kv
