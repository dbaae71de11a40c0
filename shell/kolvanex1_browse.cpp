// The explorer tab: opening files by type, the recent-files box, the file list and folder tree events,
// the view commands, the file-type filters and the quick folders.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/explorerrules.h"
#include "browse/openfile.h"
#include "browse/setfoldr1.h"
#include "platform/widgets/enterkey.h"
#include "platform/files/shownname.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "core/typedplace.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>

namespace kv {

namespace {

constexpr int KEY_ENTER = 13;

// The hourglass while a short step runs.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const QString NOT_SUPPORTED_QUESTION = QStringLiteral(
    "File Type is not Supported by this Software. Do you want to Open the File with another Program?");
const QString FILE_NOT_FOUND = QString(31, QLatin1Char(' ')) + QStringLiteral("File not Found");
const QString OPEN_FAILED = QStringLiteral(
    "Error Loading File Type - Check Explorer Options to set up Program for this File Type - ");
const QString LAUNCH_REFUSED =
    QStringLiteral("Programs, Scripts and Program Launchers are not Opened by this Software - ");

} // namespace

// ------------------------------------------------------------------------------------------ linking

void Kolvanex1::LinkExplorer(ExplorerPanel& panel) {
    ExplorerPanel* p = &panel;
    connect(p->PTxShList1, &ShellList::selectionChange, this, [this] { PTxShList1_SelectionChange(); });
    connect(p->PTxShList1, &ShellList::itemExecute, this, [this] { PTxShList1_ItemExecute(); });
    connect(p->PTxShList1, &ShellList::folderChange, this, [this] { PTxShList1_FolderChange(); });
    // The tree has followed the list into the folder: the caption and the recent box follow as for a folder
    // chosen in the tree.
    connect(p->PTxShList1, &ShellList::folderEntered, this, [this] { PTxShTree1_SelectionChange(); });
    connect(p->PTxShList1, &ShellList::gotFocus, this, [this] { PTxShList1_GotFocus(); });
    connect(p->PTxShTree1, &ShellTree::nodeSelected, this, [this] { PTxShTree1_SelectionChange(); });
    connect(p, &ExplorerPanel::panesResized, this, [this] { Splitter1_PanesResized(); });
    connect(p->CMBFILE, &QComboBox::activated, this, [this] { CMBFILE_Click(); });
    onEnterKey(p->CMBFILE, [this] { CMBFILE_KeyPress(KEY_ENTER); });
    connect(p->CMBFILEFLTR, &QComboBox::activated, this, [this] { CMBFILEFLTR_Click(); });
    onEnterKey(p->CMBFILEFLTR, [this] { CMBFILEFLTR_KeyPress(KEY_ENTER); });
    connect(p->CollapseBtn, &QToolButton::clicked, this, [this] { CollapseBtn_Click(); });
    connect(p->PicturesBtn, &QToolButton::clicked, this, [this] { PicturesBtn_Click(); });
    connect(p->SoundBtn, &QToolButton::clicked, this, [this] { SoundBtn_Click(); });
    connect(p->MusicBtn, &QToolButton::clicked, this, [this] { MusicBtn_Click(); });
    connect(p->VideoBtn, &QToolButton::clicked, this, [this] { VideoBtn_Click(); });
    connect(p->TextBtn, &QToolButton::clicked, this, [this] { TextBtn_Click(); });
    connect(p->AllBtn, &QToolButton::clicked, this, [this] { AllBtn_Click(); });
    connect(p->FldrListBtn, &QToolButton::clicked, this, [this] { FldrListBtn_Click(); });
    // A user cannot move the tree or the device box while a long run walks the folders.
    p->PTxShTree1->setInputGuard([this] { return ExplorerBusy(); });
    p->PTxShCombo1->setInputGuard([this] { return ExplorerBusy(); });
    p->setBusyCheck([this] { return ExplorerBusy(); });
    // The buttons show the pictures of their tools once the tool bar has them.
    const std::pair<QToolButton*, const char*> pictures[] = {
        {p->CollapseBtn, "ID_mnuCollapse"}, {p->PicturesBtn, "ID_PictureBtn"},  {p->SoundBtn, "ID_SoundBtn"},
        {p->MusicBtn, "ID_MusicBtn"},       {p->VideoBtn, "ID_VideoBtn"},       {p->TextBtn, "ID_TextBtn"},
        {p->AllBtn, "ID_AllBtn"},           {p->FldrListBtn, "ID_SetFolderBtn"}};
    for (const auto& [button, id] : pictures) {
        QAction* action = ToolBarComp1 ? ToolBarComp1->action(QLatin1String(id)) : nullptr;
        if (!action) continue;
        auto take = [button, action] {
            if (!action->icon().isNull()) button->setIcon(action->icon());
        };
        take();
        connect(action, &QAction::changed, button, take);
    }
}

bool Kolvanex1::ExplorerBusy() const {
    return G().THUMBRUN_FLG || SEARCHING_FLG;
}

// ------------------------------------------------------------------------------------------ opening files

QString Kolvanex1::GetFileExt(const QString& cFileName) {
    return browse::GetFileExt(cFileName);
}

bool Kolvanex1::IsFileMissing(const QString& path) {
    return browse::IsFileMissing(path);
}

void Kolvanex1::DisplayImage(const QString& wrkFileName) {
    Globals& g = G();
    const QString path = wrkFileName;
    try {
        TEXTFILE_FLG = false;
        g.MEDIAOPEN_FLG = false;
        CURFILE_EXT = GetFileExt(path);
        if (CURFILE_EXT.trimmed().isEmpty()) {
            g.CURFILE_PATH.clear();
            return;
        }
        browse::OpenDecision d;
        {
            WaitCursor wait;
            d = browse::decideOpen(path, g.URLLOAD_FLG);
        }
        if (d.textFile) TEXTFILE_FLG = true;
        switch (d.route) {
        case browse::OpenRoute::Nothing:
            g.CURFILE_PATH.clear();
            return;
        case browse::OpenRoute::Media:
            g.MEDIAFILE_PATH = path;
            g.CURFILE_PATH = path;
            g.MEDIAOPEN_FLG = true;
            LoadMediaFile(path);
            return;
        case browse::OpenRoute::Window:
            g.CURFILE_PATH = path;
            g.OPENNEWWIN_FLG = true;
            EnableSelectMenus();
            if (TabStrip1->selectedIndex() == 1) explorer->CMBFILE->setFocus();
            if (g.FRAMEOPEN_FLG)
                FocusFrameWindow();
            else
                ShowFrameWindow();
            return;
        case browse::OpenRoute::Unzip:
            // The unzip command works on the current file: this one, wherever it came from (the
            // command line sets no current file), by its full path so the folder goes beside it.
            g.CURFILE_PATH = QFileInfo(path).absoluteFilePath();
            UnzipFile();
            return;
        case browse::OpenRoute::Ask:
            if (MsgBox(NOT_SUPPORTED_QUESTION, dialogs::YesNo) == dialogs::AnswerYes)
                OpenWithAssociatedProgram(path);
            if (!browse::isWebAddress(path) && IsFileMissing(path)) {
                MsgBox(FILE_NOT_FOUND);
                return;
            }
            g.CURFILE_PATH.clear();
            return;
        }
    } catch (const KvError& e) {
        MsgBox(e.dashText() + QStringLiteral(" File not Supported"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Error - 0 - ") + QString::fromLocal8Bit(e.what()) +
               QStringLiteral(" File not Supported"));
    }
}

void Kolvanex1::OpenWithAssociatedProgram() {
    // The tool acts on the item selected in the explorer list.
    OpenWithAssociatedProgram(explorer->PTxShList1->selectedItemPath());
}

void Kolvanex1::OpenWithAssociatedProgram(const QString& path) {
    if (!path.isEmpty() && browse::isLaunchable(path)) {
        MsgBox(LAUNCH_REFUSED + path);
        return;
    }
    bool opened = false;
    {
        WaitCursor wait;
        opened = !browse::IsFileMissing(path) && browse::openWithDesktop(path);
    }
    if (!opened) MsgBox(OPEN_FAILED + CURFILE_EXT);
}

void Kolvanex1::AddtoCMBFILE(const QString& WrkFile) {
    if (WrkFile.trimmed().isEmpty()) return;
    Globals& g = G();
    g.SHUTOFFCMB_FLG = true;
    QComboBox* box = explorer->CMBFILE;
    box->addItem(WrkFile);
    box->setCurrentIndex(box->count() - 1);
    g.SHUTOFFCMB_FLG = false;
}

void Kolvanex1::CMBFILE_Click() {
    Globals& g = G();
    if (g.SHUTOFFCMB_FLG || ExplorerBusy()) return;
    QString text;
    guarded([&] { text = explorer->recentText(); });
    guarded([&] { explorer->setCurrentFolder(browse::recentEntryFolder(text)); });
    if (g.FRAMEOPEN_FLG) {
        bool focused = false;
        guarded([&] { focused = FocusWindowByCaption(text); });
        if (focused) return;
    }
    guarded([&] { DisplayImage(text); });
}

void Kolvanex1::CMBFILE_KeyPress(int KeyAscii) {
    if (KeyAscii != KEY_ENTER || ExplorerBusy()) return;
    try {
        // A relative folder is one below the folder shown, never the working folder (the program's own).
        const QString text = typedplace::resolved(explorer->recentText(), explorer->currentFolder());
        // Enter never opens a file; an existing folder is shown.
        if (!GetFileExt(text).isEmpty()) return;
        // The caption and the recent box follow as they do for a folder chosen in the tree.
        if (QFileInfo::exists(text) && explorer->setCurrentFolder(text)) PTxShTree1_SelectionChange();
    } catch (...) {
    }
}

void Kolvanex1::PTxShList1_ItemExecute() {
    Globals& g = G();
    QString path;
    bool openedMedia = false; // by this item, not by one before it
    guarded([&] { g.LOAD_PAGE = 1; });
    guarded([&] { path = explorer->PTxShList1->selectedItemPath(); });
    guarded([&] {
        if (IsFileMissing(path)) return;
        guarded([&] {
            DisplayImage(path);
            openedMedia = g.MEDIAOPEN_FLG;
        });
        guarded([&] { AddtoCMBFILE(path); });
        guarded([&] {
            if (!g.MEDIAOPEN_FLG && !g.CURFILE_PATH.isEmpty() && g.FRAMEOPEN_FLG) FocusFrameWindow();
        });
    });
    guarded([&] {
        if (path.trimmed().isEmpty())
            setWindowTitle(APP_CAPTION);
        else if (!openedMedia) // a sound or video opened on the media tab keeps its own caption
            setWindowTitle(APP_CAPTION + QStringLiteral(" - ") +
                           shownname::escaped(explorer->currentFolder()));
    });
}

// ------------------------------------------------------------------------------------------ explorer events

void Kolvanex1::PTxShList1_SelectionChange() {
    Globals& g = G();
    try {
        const QString path = explorer->PTxShList1->selectedItemPath();
        g.CURFILE_PATH = path.trimmed();
        CURFILE_EXT = GetFileExt(g.CURFILE_PATH);
        FILE_TRANSFER_PATH = browse::fileTransferPath(path);
        DisableSelectMenus();
        if (CURFILE_EXT.trimmed().isEmpty()) {
            g.CURFILE_PATH.clear();
            FILE_TRANSFER_PATH.clear();
            return;
        }
        const int cls = browse::fileClass(CURFILE_EXT);
        if (cls <= EXT_DOCUMENT_FIRST) {
            EnableSelectMenus();
            if (cls <= EXT_PICTURE_LAST) {
                ToolBarComp1->setEnabled(QStringLiteral("ID_QPictBtn"), true);
                PreviewSelectedPicture();
            }
        } else {
            // The thumbnail menu entry, by its place in the tool collection.
            ToolBarComp1->setEnabled(ToolBarComp1->idAt(29), false);
        }
        if (cls >= EXT_DOCUMENT_FIRST && cls <= EXT_DOCUMENT_LAST) {
            TEXTFILE_FLG = true;
            EnableSelectMenus();
        }
        if (cls >= EXT_MEDIA_FIRST && cls <= EXT_MEDIA_LAST) EnableSelectMenus();
    } catch (...) {
        // The state set before the failure stays.
    }
}

void Kolvanex1::PTxShList1_FolderChange() {
    // A name searched for filtered the folder the search showed; any other folder is shown with the filter
    // box's entry again, or it would look empty.
    if (!m_searchMaskFolder.isEmpty() && !SEARCHING_FLG && explorer->currentFolder() != m_searchMaskFolder)
        guarded([&] { LeaveSearchMask(); });
    // A folder change during a run does not start a second one; the disk search rebuilds the grid when its
    // walk is over.
    if (G().THUMBMODE_FLG && !G().THUMBRUN_FLG && !SEARCHING_FLG) guarded([&] { GenerateThumbnails(); });
}

void Kolvanex1::PTxShList1_GotFocus() {
    if (!STARTUPDONE_FLG) return;
    Globals& g = G();
    guarded([&] {
        // A file given on the command line keeps the explorer on its folder.
        if (!startup::commandLineFolder(CMDLINE_ARGS[1]).isEmpty()) return;
        const QString last = g.LASTFOLDER_PATH.trimmed();
        if (!last.isEmpty() && g.LASTFOLDER_FLG)
            explorer->setCurrentFolder(last);
        else
            FldrListBtn_Click();
    });
    STARTUPDONE_FLG = false;
}

void Kolvanex1::PTxShTree1_SelectionChange() {
    ShellTree* tree = explorer->PTxShTree1;
    SEARCHNODE_INDEX = tree->selectedNodeIndex();
    const QString folder = tree->folderPath();
    if (folder.trimmed().isEmpty()) {
        setWindowTitle(APP_CAPTION);
    } else {
        setWindowTitle(APP_CAPTION + QStringLiteral(" - ") +
                       shownname::escaped(tree->selectedNodeDisplayName()));
        AddtoCMBFILE(folder);
    }
    // The first node in the collection that is the selected one, by path or else by name.
    const int selected = tree->selectedNodeIndex();
    if (selected < 0) return;
    const QString path = tree->nodePath(selected);
    const QString name = tree->nodeDisplayName(selected);
    const int count = tree->nodeCount();
    for (int i = 0; i < count; ++i) {
        const bool match =
            path.trimmed().isEmpty() ? tree->nodeDisplayName(i) == name : tree->nodePath(i) == path;
        if (match) {
            SEARCHNODE_INDEX = i;
            break;
        }
    }
}

void Kolvanex1::Splitter1_PanesResized() {
    QSplitter* s = explorer->Splitter1;
    const QList<int> sizes = s->sizes();
    if (s->width() <= 0 || sizes.isEmpty()) return;
    G().TREEPANE_PCT = browse::treePaneShare(sizes.value(0), s->width());
    explorer->placeTopRow();
}

void Kolvanex1::CollapseBtn_Click() {
    CollapseFolderTree();
}

void Kolvanex1::RefreshExplorer() {
    if (ExplorerBusy()) return;
    guarded([&] { explorer->PTxShTree1->refresh(); });
    guarded([&] { explorer->PTxShList1->refresh(); });
}

void Kolvanex1::CollapseFolderTree() {
    if (ExplorerBusy()) return;
    guarded([&] { explorer->PTxShTree1->collapseEveryNode(); });
}

void Kolvanex1::GoFolderUp() {
    if (ExplorerBusy()) return;
    Globals& g = G();
    g.LASTTHUMB_FOLDER.clear();
    if (g.THUMBMODE_FLG) CloseThumbnailView();
    explorer->PTxShCombo1->upOneLevel(1);
    explorer->PTxShTree1->refresh();
    explorer->PTxShList1->refresh();
}

namespace {
void setViewMode(Kolvanex1& w, int mode) {
    Globals& g = G();
    if (g.SHUTOFFBTN_FLG || w.ExplorerBusy()) return;
    w.explorer->PTxShList1->setViewMode(mode);
    g.LISTVIEW_MODE = mode;
    if (g.THUMBMODE_FLG) w.CloseThumbnailView();
}
} // namespace

void Kolvanex1::SetLargeIconView() {
    setViewMode(*this, ShellList::LargeIcons);
}
void Kolvanex1::SetSmallIconView() {
    setViewMode(*this, ShellList::SmallIcons);
}
void Kolvanex1::SetListView() {
    setViewMode(*this, ShellList::ListView);
}
void Kolvanex1::SetDetailView() {
    setViewMode(*this, ShellList::Details);
}

// ------------------------------------------------------------------------------------------ filters

void Kolvanex1::CMBFILEFLTR_Click() {
    Globals& g = G();
    if (!SEARCHING_FLG) m_searchMaskFolder.clear();
    guarded([&] {
        const int index = explorer->CMBFILEFLTR->currentIndex();
        if (index >= 0 && index < FILTER_PATTERNS.size())
            explorer->setFileMask(FILTER_PATTERNS[index].trimmed());
    });
    // The disk search's own filter changes, and those during a run, build no thumbnails.
    guarded([&] {
        if (g.THUMBMODE_FLG && !SEARCHING_FLG && !g.THUMBRUN_FLG) GenerateThumbnails();
    });
}

void Kolvanex1::LeaveSearchMask() {
    m_searchMaskFolder.clear();
    QComboBox* box = explorer->CMBFILEFLTR;
    const int index = box->currentIndex();
    if (index < 0 || index >= FILTER_PATTERNS.size()) return;
    {
        const QSignalBlocker block(box);
        box->setEditText(box->itemText(index));
    }
    explorer->setFileMask(FILTER_PATTERNS[index].trimmed());
}

void Kolvanex1::CMBFILEFLTR_KeyPress(int KeyAscii) {
    if (KeyAscii != KEY_ENTER) return;
    // The user's own mask holds wherever the list goes.
    m_searchMaskFolder.clear();
    explorer->setFileMask(explorer->CMBFILEFLTR->currentText());
}

void Kolvanex1::SelectFilterEntry(int index) {
    QComboBox* box = explorer->CMBFILEFLTR;
    {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
    CMBFILEFLTR_Click();
}

namespace {
void typeButton(Kolvanex1& w, int button) {
    if (G().SHUTOFFBTN_FLG || w.ExplorerBusy()) return;
    const int row = browse::typeButtons()[static_cast<size_t>(button)].filterRow;
    w.SelectFilterEntry(row);
    const int index = w.explorer->CMBFILEFLTR->currentIndex();
    if (index >= 0 && index < w.FILTER_PATTERNS.size())
        w.explorer->setFileMask(w.FILTER_PATTERNS[index].trimmed());
}

// Releases the tool a letter recorded. The release raises the tool's click, which must not run the
// tool's command again, so the tool bar is held busy meanwhile.
void releaseTool(Kolvanex1& w, const QString& id) {
    Globals& g = G();
    g.SHUTOFFBTN_FLG = true;
    if (!id.isEmpty()) {
        const bool busy = w.TOOLBARBUSY_FLG;
        w.TOOLBARBUSY_FLG = true;
        w.ToolBarComp1->setState(id, false);
        w.TOOLBARBUSY_FLG = busy;
    }
    g.SHUTOFFBTN_FLG = false;
}
} // namespace

void Kolvanex1::PicturesBtn_Click() {
    typeButton(*this, 0);
}
void Kolvanex1::SoundBtn_Click() {
    typeButton(*this, 1);
}
void Kolvanex1::MusicBtn_Click() {
    typeButton(*this, 2);
}
void Kolvanex1::VideoBtn_Click() {
    typeButton(*this, 3);
}
void Kolvanex1::TextBtn_Click() {
    typeButton(*this, 4);
}
void Kolvanex1::AllBtn_Click() {
    typeButton(*this, 5);
}

void Kolvanex1::ResetFileTypeTool() {
    releaseTool(*this, browse::typeToolForLetter(HOLDBUTTON_STATE));
}

void Kolvanex1::ResetViewTool() {
    releaseTool(*this, browse::viewToolForLetter(HOLDBUTTON2_STATE));
}

void Kolvanex1::ShowFileTypeButtons() {
    for (QToolButton* b : explorer->treeButtons())
        b->setVisible(true);
}

void Kolvanex1::HideFileTypeButtons() {
    for (QToolButton* b : explorer->treeButtons())
        b->setVisible(false);
}

// ------------------------------------------------------------------------------------------ quick folders

void Kolvanex1::FldrListBtn_Click() {
    if (ExplorerBusy()) return;
    QListWidget* list = explorer->List1;
    if (list->count() == 0) return;
    if (list->currentRow() < 0) list->setCurrentRow(0);
    const int shown = list->currentRow();
    const auto entry = browse::splitQuickFolderEntry(list->item(shown)->text());
    // A failing step ends the command; the current entry stays where it was.
    if (!entry || !explorer->setCurrentFolder(entry->folder)) return;
    switch (browse::quickFolderButton(entry->type)) {
    case 0:
        PicturesBtn_Click();
        break;
    case 1:
        SoundBtn_Click();
        break;
    case 2:
        MusicBtn_Click();
        break;
    case 3:
        VideoBtn_Click();
        break;
    default:
        break;
    }
    list->setCurrentRow(browse::nextQuickFolderIndex(shown, list->count()));
}

void Kolvanex1::ShowWorkingFolders() {
    if (SetFoldr1* open = SetFoldr1::openEditor()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* editor =
        new SetFoldr1(explorer->List1, G().PROGRAM_PATH + QLatin1Char('/') + settings::FOLDER_LIST_FILE,
                      &SetFoldr1::mainListStamp(), explorer->PTxShTree1->folderPath(), this);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

} // namespace kv
