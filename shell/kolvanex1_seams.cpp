// Calls from the main window into work that arrives with its own subsystem. Each one is a seam:
// it only notes that it was reached until that subsystem fills it.
#include "shell/kolvanex1.h"

#include "browse/select1.h"
#include "browse/setfoldr1.h"
#include "frame/geturl1.h"

namespace kv {

// The disk search's computer name.
void Kolvanex1::GetLocalComputerName() {}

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
    if (name == QLatin1String("Select1")) {
        if (Select1* select = Select1::openWindow()) select->unloadNow();
        return;
    }
    if (closeShellWindow(name)) return;
    // The other windows arrive with their own work.
}

// Disk search and its find dialog.
void Kolvanex1::FindFileRoutine() {
    seamReached(QStringLiteral("FindFileRoutine"));
}
void Kolvanex1::FindNext() {
    seamReached(QStringLiteral("FindNext"));
}
void Kolvanex1::SelectNetworkComputer() {
    seamReached(QStringLiteral("SelectNetworkComputer"));
}

// File commands: open dialogs, convert, copy, new folder, delete, properties, rename.
void Kolvanex1::ShowOpenFileDialog() {
    seamReached(QStringLiteral("ShowOpenFileDialog"));
}
void Kolvanex1::ShowOpenUrlDialog() {
    seamReached(QStringLiteral("ShowOpenUrlDialog"));
    GetURL1::showDialog();
}
void Kolvanex1::ConvertSelectedFile() {
    seamReached(QStringLiteral("ConvertSelectedFile"));
}
void Kolvanex1::CallCopyFileAs() {
    seamReached(QStringLiteral("CallCopyFileAs"));
}
void Kolvanex1::CreateNewFolder() {
    seamReached(QStringLiteral("CreateNewFolder"));
}
void Kolvanex1::DeleteCurrentFile() {
    seamReached(QStringLiteral("DeleteCurrentFile"));
}
void Kolvanex1::ShowFileProperties() {
    seamReached(QStringLiteral("ShowFileProperties"));
}
void Kolvanex1::ShowRenameFile() {
    seamReached(QStringLiteral("ShowRenameFile"));
}
void Kolvanex1::DeleteFile(const QString& wrkFileName) {
    seamReached(QStringLiteral("DeleteFile ") + wrkFileName);
}

// Scanner import and screen capture.
void Kolvanex1::mnuFileCapture_Click() {
    seamReached(QStringLiteral("mnuFileCapture_Click"));
}
void Kolvanex1::TwainAcquire() {
    seamReached(QStringLiteral("TwainAcquire"));
}
void Kolvanex1::TwainSelectSource() {
    seamReached(QStringLiteral("TwainSelectSource"));
}

// The media tab's player.
void Kolvanex1::PlayMedia() {
    seamReached(QStringLiteral("PlayMedia"));
}
void Kolvanex1::StopMedia() {
    seamReached(QStringLiteral("StopMedia"));
}
void Kolvanex1::PauseMedia() {
    seamReached(QStringLiteral("PauseMedia"));
}
void Kolvanex1::ToggleMediaControls() {
    seamReached(QStringLiteral("ToggleMediaControls"));
}
void Kolvanex1::ToggleMediaStatusBar() {
    seamReached(QStringLiteral("ToggleMediaStatusBar"));
}
void Kolvanex1::ShowMediaHelp() {
    seamReached(QStringLiteral("ShowMediaHelp"));
}
void Kolvanex1::HideMediaControls() {
    seamReached(QStringLiteral("HideMediaControls"));
}
void Kolvanex1::SetMediaPlayerFileName(const QString& path) {
    seamReached(QStringLiteral("SetMediaPlayerFileName ") + path);
}

// The slide-show tab and its runner.
void Kolvanex1::ShowSlideShowRunner() {
    seamReached(QStringLiteral("ShowSlideShowRunner"));
}
void Kolvanex1::SSOpenBtn_Click() {
    seamReached(QStringLiteral("SSOpenBtn_Click"));
}
void Kolvanex1::SSOpenPictBtn_Click() {
    seamReached(QStringLiteral("SSOpenPictBtn_Click"));
}
void Kolvanex1::SSHelpBtn_Click() {
    seamReached(QStringLiteral("SSHelpBtn_Click"));
}

// The e-mail tab and the address book.
void Kolvanex1::ReceiveFirst() {
    seamReached(QStringLiteral("ReceiveFirst"));
}
void Kolvanex1::ReceiveNext() {
    seamReached(QStringLiteral("ReceiveNext"));
}
void Kolvanex1::ShowAddressBook() {
    seamReached(QStringLiteral("ShowAddressBook"));
}
void Kolvanex1::AddSenderToAddressBook() {
    seamReached(QStringLiteral("AddSenderToAddressBook"));
}
void Kolvanex1::ReplyMessage() {
    seamReached(QStringLiteral("ReplyMessage"));
}
void Kolvanex1::ForwardMessage() {
    seamReached(QStringLiteral("ForwardMessage"));
}
void Kolvanex1::ShowAddressBookWindow() {
    seamReached(QStringLiteral("ShowAddressBookWindow"));
}

// The batch tab and the zip command.
void Kolvanex1::AddRenBtn_Click() {
    seamReached(QStringLiteral("AddRenBtn_Click"));
}
void Kolvanex1::ToggleBatchLogView() {
    seamReached(QStringLiteral("ToggleBatchLogView"));
}
void Kolvanex1::ShowBatchHelp() {
    seamReached(QStringLiteral("ShowBatchHelp"));
}

} // namespace kv
