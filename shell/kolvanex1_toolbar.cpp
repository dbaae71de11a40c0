// The main tool bar's dispatch, the file-dependent tools, and the small commands that live with the
// dispatcher: printing the current file, printer set-up, the colour and option entries, closing the
// active picture window.
#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "media/slideshowpanel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/startup.h"
#include "shell/maintoolbar.h"
#include "core/msgbox.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <exception>
#include <utility>

namespace kv {

namespace {

// Runs a closing step when the scope ends, also when a command fails.
template <class F> class AtExit {
  public:
    // Holds the closing step by value; the destructor calls it exactly once when the object leaves
    // scope, on a normal return or while an exception unwinds.
    explicit AtExit(F f) : m_f(std::move(f)) {}
    ~AtExit() { m_f(); }
    // Copying is refused, so two objects can never run the same closing step.
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F m_f;
};

using Command = void (*)(Kolvanex1&);
// Pairs a tool id with the command it runs. The table's lambdas capture nothing, so each one
// converts to the plain function pointer Command.
struct DispatchRow {
    const char* id;
    Command run;
};

// Sets the global SELECT_MODE before mnuSelect_Click runs, so the select command already sees
// which tab asked. The callers here pass "O" from the main tools, "M" media, "S" slide show, "P"
// print, "D" distribution and "E" e-mail.
void selectThen(Kolvanex1& w, const char* mode) {
    G().SELECT_MODE = QString::fromLatin1(mode);
    w.mnuSelect_Click();
}

// The tool and menu entries for sending and receiving both come here. WKSENTRECVD is set to "S" or
// "R" before SendEMailBtn_Click runs.
void sendOrReceive(Kolvanex1& w, const char* mode) {
    w.WKSENTRECVD = QString::fromLatin1(mode);
    w.SendEMailBtn_Click();
}

// Resets the view tool, applies the chosen view through the member pointer, then records its
// letter. For example, ID_List stores "I" in HOLDBUTTON2_STATE.
void viewTool(Kolvanex1& w, void (Kolvanex1::*setView)(), const char* state) {
    w.ResetViewTool();
    (w.*setView)();
    w.HOLDBUTTON2_STATE = QString::fromLatin1(state);
}

// Same order as viewTool, but for the file-type filter. It records the letter in HOLDBUTTON_STATE,
// for example "V" for the video filter.
void fileTypeTool(Kolvanex1& w, void (Kolvanex1::*setFilter)(), const char* state) {
    w.ResetFileTypeTool();
    (w.*setFilter)();
    w.HOLDBUTTON_STATE = QString::fromLatin1(state);
}

// The commands in the order they are compared; the first equal id decides.
const DispatchRow DISPATCH[] = {
    {"ID_FindBtn", [](Kolvanex1& w) { w.FindFileRoutine(); }},
    {"ID_FindNextBtn", [](Kolvanex1& w) { w.FindNext(); }},
    {"ID_OpenBtn", [](Kolvanex1& w) { w.ShowOpenFileDialog(); }},
    {"ID_Select", [](Kolvanex1& w) { selectThen(w, "O"); }},
    {"ID_Print", [](Kolvanex1& w) { w.mnuFilePrint_Click(); }},
    {"ID_SendEMail", [](Kolvanex1& w) { sendOrReceive(w, "S"); }},
    {"ID_Receive", [](Kolvanex1& w) { sendOrReceive(w, "R"); }},
    {"ID_ThumbNails",
     [](Kolvanex1& w) {
         // The thumbnail tool resets the view tool before toggling, whereas ID_Stop toggles
         // without that reset.
         w.ResetViewTool();
         w.ToggleThumbnails();
     }},
    {"ID_Stop", [](Kolvanex1& w) { w.ToggleThumbnails(); }},
    {"ID_FolderUp", [](Kolvanex1& w) { w.GoFolderUp(); }},
    {"ID_LIcons", [](Kolvanex1& w) { viewTool(w, &Kolvanex1::SetLargeIconView, "L"); }},
    {"ID_SIcons", [](Kolvanex1& w) { viewTool(w, &Kolvanex1::SetSmallIconView, "S"); }},
    {"ID_List", [](Kolvanex1& w) { viewTool(w, &Kolvanex1::SetListView, "I"); }},
    {"ID_Detail", [](Kolvanex1& w) { viewTool(w, &Kolvanex1::SetDetailView, "D"); }},
    {"ID_QPictBtn", [](Kolvanex1& w) { w.ToggleQuickPicturePreview(); }},
    {"ID_RefreshBtn", [](Kolvanex1& w) { w.RefreshExplorer(); }},
    {"ID_HelpBtn", [](Kolvanex1& w) { w.ShowHelpContents(); }},
    {"ID_PictureBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::PicturesBtn_Click, "P"); }},
    {"ID_SoundBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::SoundBtn_Click, "S"); }},
    {"ID_MusicBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::MusicBtn_Click, "M"); }},
    {"ID_VideoBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::VideoBtn_Click, "V"); }},
    {"ID_TextBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::TextBtn_Click, "T"); }},
    {"ID_AllBtn", [](Kolvanex1& w) { fileTypeTool(w, &Kolvanex1::AllBtn_Click, "A"); }},
    {"ID_SetFolderBtn", [](Kolvanex1& w) { w.FldrListBtn_Click(); }},
    {"ID_ExitBotBtn", [](Kolvanex1& w) { w.QuitProgram(); }},
    {"ID_mnuAbout", [](Kolvanex1& w) { w.ShowAbout(); }},
    {"ID_mnuCapture", [](Kolvanex1& w) { w.mnuFileCapture_Click(); }},
    {"ID_mnuCloseFile", [](Kolvanex1& w) { w.CloseActiveWindow(); }},
    {"ID_mnuCollapse", [](Kolvanex1& w) { w.CollapseFolderTree(); }},
    {"ID_mnuConvertFiles", [](Kolvanex1& w) { w.ConvertSelectedFile(); }},
    {"ID_mnuCopyFile", [](Kolvanex1& w) { w.CallCopyFileAs(); }},
    {"ID_mnuNewFolder", [](Kolvanex1& w) { w.CreateNewFolder(); }},
    {"ID_mnuDeleteFile", [](Kolvanex1& w) { w.DeleteCurrentFile(); }},
    {"ID_mnuFileBatchRename", [](Kolvanex1& w) { w.ShowBatchRename(); }},
    {"ID_mnuE-MailAddresses",
     [](Kolvanex1& w) {
         // The address-book mode is set before the window is shown, so ShowAddressBookWindow runs
         // with "O" already in place.
         G().ADDRBOOK_MODE = QStringLiteral("O");
         w.ShowAddressBookWindow();
     }},
    {"ID_mnuExit", [](Kolvanex1& w) { w.ExitProgram(); }},
    {"ID_mnuFileProperties",
     [](Kolvanex1& w) {
         // From the main window the file selected there is described, not the frame's active picture.
         G().PROPSOURCE_MODE.clear();
         w.ShowFileProperties();
     }},
    {"ID_mnuFindFiles", [](Kolvanex1& w) { w.FindFileRoutine(); }},
    {"ID_mnuFindNext", [](Kolvanex1& w) { w.FindNext(); }},
    {"ID_mnuHelpContents", [](Kolvanex1& w) { w.ShowHelpContents(); }},
    {"ID_mnuHelpSearch", [](Kolvanex1& w) { w.SearchHelp(); }},
    {"ID_mnuOpenFile", [](Kolvanex1& w) { w.ShowOpenFileDialog(); }},
    {"ID_mnuOpenFileInternet", [](Kolvanex1& w) { w.ShowOpenUrlDialog(); }},
    {"ID_mnuPrinterSetup", [](Kolvanex1& w) { w.mnuFilePrintSetup_Click(); }},
    {"ID_mnuPrintPictures", [](Kolvanex1& w) { w.mnuFilePrint_Click(); }},
    {"ID_mnuQuickTips", [](Kolvanex1& w) { w.ShowQuickTips(); }},
    {"ID_mnuReceive", [](Kolvanex1& w) { sendOrReceive(w, "R"); }},
    {"ID_mnuRefreshFileList", [](Kolvanex1& w) { w.RefreshExplorer(); }},
    {"ID_mnuRenameFile", [](Kolvanex1& w) { w.ShowRenameFile(); }},
    {"ID_mnuSelectComputer", [](Kolvanex1& w) { w.SelectNetworkComputer(); }},
    {"ID_mnuSend", [](Kolvanex1& w) { sendOrReceive(w, "S"); }},
    {"ID_mnuSetColors", [](Kolvanex1& w) { w.mnuUtilitiesColors_Click(); }},
    {"ID_mnuSetFolders", [](Kolvanex1& w) { w.ShowWorkingFolders(); }},
    {"ID_mnuSetOptions", [](Kolvanex1& w) { w.mnuUtilitiesOptions_Click(); }},
    {"ID_mnuCreateHTMLPages", [](Kolvanex1& w) { w.ShowCreateHTML(); }},
    {"ID_mnuCreateZipFile", [](Kolvanex1& w) { w.CreateZipFromSelection(); }},
    {"ID_mnuThumbNails", [](Kolvanex1& w) { w.CallToggleThumbnails(); }},
    {"ID_mnuTwainAcquireFiles", [](Kolvanex1& w) { w.TwainAcquire(); }},
    {"ID_mnuTwainSelectSource", [](Kolvanex1& w) { w.TwainSelectSource(); }},
    {"ID_mnuApplicationOLE", [](Kolvanex1& w) { w.OpenWithAssociatedProgram(); }},
    {"ID_mnuRunSlideShow", [](Kolvanex1& w) { w.ShowSlideShowRunner(); }},
    {"ID_mnuCreateSlideShow", [](Kolvanex1& w) { w.TabStrip1->selectTab(3); }},
    {"ID_mnuRunSlideShowonCurrentFolder",
     [](Kolvanex1& w) {
         // True exactly while the runner is open.
         G().SLSFOLDER_FLG = true;
         // Declared after the flag is raised and before the runner starts, so its destructor
         // lowers the flag whether ShowSlideShowRunner returns or throws.
         AtExit clear([] { G().SLSFOLDER_FLG = false; });
         w.ShowSlideShowRunner();
     }},
    {"ID_SSOpen", [](Kolvanex1& w) { w.SSOpenBtn_Click(); }},
    {"ID_SSOpenFile",
     [](Kolvanex1& w) {
         // "A" exactly while the open command runs.
         w.slideShow->SSOPENPICT_MODE = QStringLiteral("A");
         // Captures the window by reference and puts back "T" when the scope ends, also when
         // SSOpenPictBtn_Click throws.
         AtExit rest([&w] { w.slideShow->SSOPENPICT_MODE = QStringLiteral("T"); });
         w.SSOpenPictBtn_Click();
     }},
    {"ID_SSSelect", [](Kolvanex1& w) { w.SSSelectBtn_Click(); }},
    {"ID_SSHelp", [](Kolvanex1& w) { w.SSHelpBtn_Click(); }},
    {"ID_MediaOpen", [](Kolvanex1& w) { w.ShowOpenFileDialog(); }},
    {"ID_MediaSelect", [](Kolvanex1& w) { selectThen(w, "M"); }},
    {"ID_MediaClose",
     [](Kolvanex1& w) {
         // The player's file name is emptied first, then the controls are hidden.
         w.SetMediaPlayerFileName(QString());
         w.HideMediaControls();
     }},
    {"ID_MediaPlay", [](Kolvanex1& w) { w.PlayMedia(); }},
    {"ID_MediaStop", [](Kolvanex1& w) { w.StopMedia(); }},
    {"ID_MediaPause", [](Kolvanex1& w) { w.PauseMedia(); }},
    {"ID_MediaControls", [](Kolvanex1& w) { w.ToggleMediaControls(); }},
    {"ID_MediaStatus", [](Kolvanex1& w) { w.ToggleMediaStatusBar(); }},
    {"ID_MediaHelp", [](Kolvanex1& w) { w.ShowMediaHelp(); }},
    {"ID_OpenPrint", [](Kolvanex1& w) { w.AddPrintPicture(); }},
    {"ID_PrintSelect", [](Kolvanex1& w) { w.SelectPrintPictures(); }},
    {"ID_PrintHelp", [](Kolvanex1& w) { w.PrintHelpBtn_Click(); }},
    {"ID_ReceiveFirst", [](Kolvanex1& w) { w.ReceiveFirst(); }},
    {"ID_ReceiveNext", [](Kolvanex1& w) { w.ReceiveNext(); }},
    {"ID_ReadAll-UnRead", [](Kolvanex1& w) { w.ToggleReadAllUnread(); }},
    {"ID_EMailStatus", [](Kolvanex1& w) { w.SetEMailMode(); }},
    {"ID_EMailSelect", [](Kolvanex1& w) { selectThen(w, "E"); }},
    {"ID_Send", [](Kolvanex1& w) { w.SendEMail(); }},
    {"ID_Addresses", [](Kolvanex1& w) { w.ShowAddressBook(); }},
    {"ID_AddAddresses", [](Kolvanex1& w) { w.AddSenderToAddressBook(); }},
    {"ID_GoBtn", [](Kolvanex1& w) { w.OpenSelectedLink(); }},
    {"ID_ThroughOutlookExp", [](Kolvanex1& w) { w.ToggleOutlookView(); }},
    {"ID_Reply", [](Kolvanex1& w) { w.ReplyMessage(); }},
    {"ID_Forward", [](Kolvanex1& w) { w.ForwardMessage(); }},
    {"ID_EMailHelp", [](Kolvanex1& w) { w.ShowEMailHelp(); }},
    {"ID_DstOpen", [](Kolvanex1& w) { w.AddRenBtn_Click(); }},
    {"ID_DstSelect", [](Kolvanex1& w) { w.SelectDistributionFiles(); }},
    {"ID_DstOpenDistribution", [](Kolvanex1& w) { w.ToggleBatchLogView(); }},
    {"ID_DstHelp", [](Kolvanex1& w) { w.ShowBatchHelp(); }},
    {"ID_SetColors", [](Kolvanex1& w) { w.ShowOptionsPage(0); }},
    {"ID_GeneralOptions", [](Kolvanex1& w) { w.ShowOptionsPage(1); }},
    {"ID_SearchandThumbNails", [](Kolvanex1& w) { w.ShowOptionsPage(2); }},
    {"ID_EMailOptions", [](Kolvanex1& w) { w.ShowOptionsPage(3); }},
    {"ID_OptionsHelp", [](Kolvanex1& w) { w.ShowOptionsHelp(); }},
};

} // namespace

// Lists the ids in table order, one per row.
QStringList Kolvanex1::dispatchedToolIds() {
    QStringList ids;
    for (const DispatchRow& row : DISPATCH)
        ids << QString::fromLatin1(row.id);
    return ids;
}

// A click that arrives while TOOLBARBUSY_FLG is set is ignored, before any id is compared.
void Kolvanex1::ToolBarComp1_ToolClick(const QString& id) {
    if (TOOLBARBUSY_FLG) return;
    const QString toolId = id; // read once: the command may change the tool
    // A second thumbnail generation or search must not start inside the running one.
    if (startsNestedRun(toolId, G().THUMBRUN_FLG, SEARCHING_FLG)) return;
    // Linear scan in table order. An id that matches no row falls through and does nothing.
    for (const DispatchRow& row : DISPATCH) {
        if (toolId != QLatin1String(row.id)) continue;
        // Commands report their own failures; whatever still escapes one is dropped here, so a
        // tool click never ends the program.
        try {
            row.run(*this);
        } catch (const std::exception& e) {
            qWarning("Command of %s failed: %s", row.id, e.what());
        } catch (...) {
            qWarning("Command of %s failed", row.id);
        }
        // Returns after the first matching row, whether its command succeeded or threw, so a later
        // row with the same id is never reached.
        return;
    }
    // Menus, the status, date and time fields, the labels and the spacer carry no command.
}

// Disables every file-dependent tool and the quick-picture tool, and sets SENDFILE_MODE to "P".
// EnableSelectMenus reverses the first part, enables ID_Send, and leaves ID_QPictBtn as it is.
void Kolvanex1::DisableSelectMenus() {
    for (const QString& id : fileDependentTools())
        ToolBarComp1->setEnabled(id, false);
    ToolBarComp1->setEnabled(QStringLiteral("ID_QPictBtn"), false);
    G().SENDFILE_MODE = QStringLiteral("P");
}

// Enables the same file-dependent tools plus ID_Send, and switches SENDFILE_MODE to "S".
void Kolvanex1::EnableSelectMenus() {
    for (const QString& id : fileDependentTools())
        ToolBarComp1->setEnabled(id, true);
    ToolBarComp1->setEnabled(QStringLiteral("ID_Send"), true);
    G().SENDFILE_MODE = QStringLiteral("S");
}

// For the path "a.jpg" the result is "The Print Page holds at most 8 Pictures - a.jpg was not
// added to the Page".
QString Kolvanex1::printPageFullText(const QString& path) {
    return QStringLiteral("The Print Page holds at most 8 Pictures - ") + path +
           QStringLiteral(" was not added to the Page");
}

void Kolvanex1::mnuFilePrint_Click() {
    Globals& g = G();
    // The extension is taken from the current path. A blank one also clears the current path and
    // ends the command with nothing printed.
    CURFILE_EXT = GetFileExt(g.CURFILE_PATH);
    if (CURFILE_EXT.trimmed().isEmpty()) {
        g.CURFILE_PATH.clear();
        return;
    }
    const QString path = g.CURFILE_PATH;
    // A picture never written (a scanned page not saved) has no file the page could print: said, not listed.
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("The Picture is not in a File - ") + path +
                   QStringLiteral("\nSave it first, then Print the saved File."),
               dialogs::Exclamation);
        return;
    }
    // A full page keeps its pictures, and the frame keeps naming the picture it shows.
    const bool full = print->List3->count() >= PrintPanel::MAX_PICTURES;
    // Only a page that is not full gets the path, the list entry and the frame title padded with
    // two spaces on each side.
    if (!full) {
        print->PRTPICT_PATH = path;
        print->List3->addItem(path);
        print->SSFrame1_0->setTitle(QStringLiteral("  ") + path + QStringLiteral("  "));
    }
    // InitPrint and the switch to tab 4 happen in both cases, so the print tab is shown even when
    // nothing was added. The full-page message comes after the switch.
    InitPrint();
    TabStrip1->selectTab(4);
    if (full) MsgBox(printPageFullText(path), dialogs::Exclamation);
}

// The paper-name refresh at the end runs whether the printer dialog succeeded, was cancelled or
// threw.
void Kolvanex1::mnuFilePrintSetup_Click() {
    try {
        dialogs::CommonDialog dialog;
        dialog.CancelError = true;
        dialog.DialogTitle = QStringLiteral("Printer Setup");
        dialog.ShowPrinter();
    } catch (...) {
        // A cancel or a failing printer set-up is not reported.
    }
    // The print page's preview names the paper chosen.
    guarded([&] { print->ShowPaperName(); });
}

// Colours and options both open tab 7 and differ only in the page index, 0 here and 1 in
// mnuUtilitiesOptions_Click. activateWindow then brings the window forward.
void Kolvanex1::mnuUtilitiesColors_Click() {
    TabStrip1->selectTab(7);
    ShowOptionsPage(0);
    activateWindow();
}

void Kolvanex1::mnuUtilitiesOptions_Click() {
    TabStrip1->selectTab(7);
    ShowOptionsPage(1);
    activateWindow();
}

// Unloads only when the frame has at least one child window. Any exception from the count or the
// unload is swallowed.
void Kolvanex1::CloseActiveWindow() {
    try {
        if (FrameChildWindowCount() > 0) UnloadFrameActiveWindow();
    } catch (...) {
        // Nothing to close, or the window refused: nothing to report.
    }
}

void Kolvanex1::CallToggleThumbnails() {
    ToggleThumbnails();
}

// Batch rename and HTML creation share tab 6 and differ only in which BatchBtn receives focus, 0
// here and 3 in ShowCreateHTML.
void Kolvanex1::ShowBatchRename() {
    TabStrip1->selectTab(6);
    distribute->BatchBtn[0]->setFocus();
}

void Kolvanex1::ShowCreateHTML() {
    TabStrip1->selectTab(6);
    distribute->BatchBtn[3]->setFocus();
}

void Kolvanex1::SSSelectBtn_Click() {
    selectThen(*this, "S");
}

// LABELEDIT_FLG is cleared only after the select command for mode "P" has returned.
void Kolvanex1::SelectPrintPictures() {
    selectThen(*this, "P");
    print->LABELEDIT_FLG = false;
}

void Kolvanex1::SelectDistributionFiles() {
    selectThen(*this, "D");
}

// Resolves the "Bmps" folder through startup::shippedFile from the global PROGRAM_PATH.
QString Kolvanex1::toolPictureFolder() const {
    return startup::shippedFile(G().PROGRAM_PATH, QStringLiteral("Bmps"));
}

} // namespace kv
