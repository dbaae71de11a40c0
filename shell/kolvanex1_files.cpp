// The File menu's commands on the current file and the explorer's folder: the Open dialog, copy, convert,
// new folder, move to the trash, the rename and properties dialogs, and the screen-capture command.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/filecommands.h"
#include "browse/openfile.h"
#include "browse/propert1.h"
#include "browse/rename1.h"
#include "editor/childfm1.h"
#include "frame/framechild.h"
#include "frame/mdiform1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/shownname.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/imaging/imaging.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"
#include "print/chooseimage.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace kv {

namespace {

const QString OPEN_TITLE = QStringLiteral("Open Image, Picture, or MultiMedia Files");
const QString FOLDER_EXISTS = QStringLiteral("Folder Already Exists in this Folder");
const QString NO_FOLDER = QStringLiteral("Please Select a Folder or Disk to Create the New Folder");
const QString NAME_EXISTS = QStringLiteral("File already exists - Cannot use this new File Name");
const QString FOLDER_PATH_NAME =
    QStringLiteral("The New Name cannot be a Folder Path - Please Enter a File Name");

// The filter of the Open dialog: every row of the file-type filter table.
QString openDialogFilter() {
    QStringList parts;
    for (const FileTypeFilter& f : fileTypeFilterTable())
        parts << f.name << f.patterns.trimmed();
    return parts.join(QLatin1Char('|'));
}

} // namespace

ImagingDialogs& Kolvanex1::LEADDlg1() {
    if (!m_leadDlg1) m_leadDlg1 = std::make_shared<ImagingDialogs>();
    return *m_leadDlg1;
}

ImagingBitmap& Kolvanex1::Image2() {
    if (!m_image2) m_image2 = std::make_shared<ImagingBitmap>();
    return *m_image2;
}

void Kolvanex1::ShowOpenFileDialog() {
    Globals& g = G();
    try {
        ImagingDialogs& dlg = LEADDlg1();
        dlg.Filter = openDialogFilter();
        if (dlg.InitialDir.trimmed().isEmpty()) dlg.InitialDir = explorer->currentFolder();
        dlg.DialogTitle = OPEN_TITLE;
        g.LOAD_PAGE = 1;
        dlg.PageNumber = 1;
        // A cancel raises and leaves the current file as it was.
        dlg.ShowOpenDlg(this);
        g.CURFILE_PATH = dlg.FileName;
        if (g.CURFILE_PATH.trimmed().isEmpty()) return;
        g.LOAD_PAGE = dlg.PageNumber;
        // The next use starts at the chosen file.
        dlg.InitialDir = QFileInfo(g.CURFILE_PATH).absolutePath();
        dlg.FileName = g.CURFILE_PATH;
        g.URLLOAD_FLG = false;
        const QString chosen = g.CURFILE_PATH;
        DisplayImage(chosen);
        AddtoCMBFILE(chosen);
    } catch (...) {
        // Cancel and every failure end the command without a message.
    }
}

void Kolvanex1::CallCopyFileAs() {
    CopyFileAs();
}

void Kolvanex1::CopyFileAs() {
    Globals& g = G();
    dialogs::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("Enter New File Name for - ") + shownname::escaped(g.CURFILE_PATH);
    dlg.InitDir = FILE_TRANSFER_PATH;
    dlg.DefaultExt = CURFILE_EXT;
    dlg.Filter = PictureOpenFilter();
    // Never replaced, so there is nothing to confirm: the copy itself refuses an existing name.
    dlg.OverwritePrompt = false;
    dlg.CancelError = false;
    bool chosen = false;
    try {
        chosen = dlg.ShowSave();
    } catch (...) {
        return;
    }
    if (!chosen) return;
    const QString source = g.CURFILE_PATH;
    const QString target = dlg.FileName;
    QString reason;
    if (browse::copyFileNoReplace(source, target, &reason)) return;
    MsgBox(browse::COPY_ERROR_TEXT + source + QLatin1Char('\n') + reason);
}

void Kolvanex1::ConvertSelectedFile() {
    MDIForm1* frame = MDIForm1::instance();
    if (frame && frame->NUM_CHILDWINDOWS > 0) {
        // The command converts the current file, the one the explorer has chosen, in the active picture
        // window's dialogs; with no picture current the window's own picture is offered.
        const QString current = G().CURFILE_PATH.trimmed();
        const int cls = browse::fileClass(GetFileExt(current));
        const bool currentIsPicture = !current.isEmpty() && cls >= EXT_PICTURE_FIRST && cls <= EXT_PICTURE_LAST;
        FrameChild* active = frame->ActiveForm();
        auto* picture = qobject_cast<ChildFm1*>(active);
        // A document window converts nothing: another picture window converts the chosen picture, and with
        // none open the command goes the way it goes without windows (below).
        const bool converts = active && active->metaObject()->indexOfMethod("mnuFileConvert_Click()") >= 0;
        if (!converts && currentIsPicture)
            for (FrameChild* child : frame->childWindows())
                if ((picture = qobject_cast<ChildFm1*>(child))) break;
        if (picture && currentIsPicture) {
            if (picture->readyForCommands()) guarded([&] { picture->ConvertPictureFile(current); });
            return;
        }
        if (converts) {
            guarded([&] { frame->callActive("mnuFileConvert_Click"); });
            return;
        }
    }
    // Only a picture can be converted; the flag waits for the window the double-click opens.
    const QString selected = explorer->PTxShList1->selectedItemPath();
    const int cls = browse::fileClass(GetFileExt(selected));
    if (selected.isEmpty() || cls < EXT_PICTURE_FIRST || cls > EXT_PICTURE_LAST) {
        MAINCONVERT_FLG = false;
        return;
    }
    MAINCONVERT_FLG = true;
    G().OPENNEWWIN_FLG = false;
    guarded([&] { PTxShList1_ItemExecute(); });
    // The new window's activation takes the flag (a window whose load fails gives it back); a file that
    // asks for no window leaves nothing waiting.
    if (!G().OPENNEWWIN_FLG) MAINCONVERT_FLG = false;
}

void Kolvanex1::CreateNewFolder() {
    ShellList* list = explorer->PTxShList1;
    const QString folder = list->folderPath();
    browse::FolderError e;
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        e = browse::folderError(ENOENT);
    else
        e = browse::makeNewFolder(folder);
    if (e.number == 75) {
        MsgBox(FOLDER_EXISTS);
        return;
    }
    if (e.number == 76) {
        MsgBox(NO_FOLDER);
        return;
    }
    if (e.number != 0) {
        MsgBox(QStringLiteral("Error - ") + QStringLiteral(" %1").arg(e.number) + QStringLiteral(" - ") +
               e.description);
        return;
    }
    guarded([&] { list->refresh(); });
    if (!m_nameEditLinked) {
        m_nameEditLinked = true;
        connect(list, &ShellList::nameEdited, this, &Kolvanex1::PTxShList1_NameEdited);
    }
    const QString created = QDir(folder).filePath(browse::NEW_FOLDER_NAME);
    guarded([&] {
        if (TabStrip1->selectedIndex() != 1) TabStrip1->selectTab(1);
    });
    guarded([&] { list->editItemName(created); });
}

void Kolvanex1::PTxShList1_NameEdited(const QString& path, const QString& name) {
    const browse::RenameResult r = browse::renameFile(path, name);
    switch (r.status) {
    case browse::RenameStatus::Renamed:
        guarded([&] { explorer->PTxShList1->refresh(); });
        guarded([&] { explorer->PTxShList1->selectItem(r.newPath); });
        return;
    case browse::RenameStatus::Blank:
        MsgBox(QStringLiteral("You must Enter a New Name for the File"));
        return;
    case browse::RenameStatus::FolderPath:
        MsgBox(FOLDER_PATH_NAME);
        return;
    case browse::RenameStatus::Exists:
        MsgBox(NAME_EXISTS);
        return;
    case browse::RenameStatus::SourceMissing:
        MsgBox(QStringLiteral("File: ") + path + QStringLiteral(" not Found - Use Save as to Recreate File"));
        return;
    case browse::RenameStatus::Failed:
        MsgBox(QStringLiteral("Error: %1 - %2").arg(r.number).arg(r.description));
        return;
    }
}

void Kolvanex1::DeleteCurrentFile() {
    bool moved = false;
    const QString path = G().CURFILE_PATH;
    guarded([&] {
        const QString before = path;
        DeleteFile(path);
        moved = !before.isEmpty() && !QFileInfo::exists(before);
    });
    if (!moved) return;
    guarded([&] { explorer->PTxShList1->refresh(); });
    guarded([&] { DisableSelectMenus(); });
}

void Kolvanex1::DeleteFile(const QString& wrkFileName) {
    try {
        const QFileInfo info(wrkFileName);
        // Only an existing file is offered; the reason of any other path is given without asking.
        QString reason;
        if (wrkFileName.trimmed().isEmpty() || !info.exists()) {
            reason = QStringLiteral("File not Found");
        } else if (!info.isFile()) {
            reason = QStringLiteral("Only a File can be moved to the Trash");
        }
        if (!reason.isEmpty()) {
            MsgBox(browse::TRASH_ERROR + wrkFileName + QStringLiteral(" - ") + reason);
            return;
        }
        if (!dialogs::askToReplace(browse::TRASH_QUESTION + dialogs::wholePath(wrkFileName) + QStringLiteral(" ?"),
                                   dialogs::Question))
            return;
        if (!browse::moveFileToTrash(wrkFileName, &reason))
            MsgBox(browse::TRASH_ERROR + wrkFileName + QStringLiteral(" - ") + reason);
    } catch (...) {
    }
}

void Kolvanex1::ShowFileProperties() {
    try {
        // Over the window that asked (the frame, a picture window), not the main window behind it.
        ProPert1 dialog(dialogs::dialogParent());
        dialogs::execModal(dialog);
    } catch (...) {
    }
}

void Kolvanex1::ShowRenameFile() {
    try {
        // Over the window that asked (the frame, a picture window), not the main window behind it.
        Rename1 dialog(dialogs::dialogParent());
        dialogs::execModal(dialog);
    } catch (...) {
    }
}

void Kolvanex1::mnuFileCapture_Click() {
    Globals& g = G();
    try {
        TEXTFILE_FLG = false;
        if (g.FRAMEOPEN_FLG && MDIForm1::instance()) {
            MDIForm1& frame = *MDIForm1::instance();
            frame.SCREENCAPTURE_FLG = true;
            if (FrameChild* child = frame.ActiveForm()) frame.focusChild(child);
        } else {
            ShowFrameWindow();
            MDIForm1::get().SCREENCAPTURE_FLG = true;
        }
        if (g.NEWWINOPEN_FLG) {
            // The open new-picture dialog comes forward; no second one.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("NewWin1") && w->isVisible()) {
                    w->raise();
                    w->activateWindow();
                }
            return;
        }
        MDIForm1::get().ShowNewPictureDialog();
    } catch (...) {
    }
}

} // namespace kv
