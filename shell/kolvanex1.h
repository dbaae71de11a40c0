// The main window: start-up and shut-down, settings, the tab strip and the tool bar. Each tab's code
// lives in its own panel class; the public methods here are the window's interface to the program.
#pragma once

#include "platform/files/filelist.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QImage;
class QResizeEvent;
class QTimer;

namespace kv {

namespace mail {
class Session;
struct SendReport;
} // namespace mail

class ToolBarComp;
class TabStrip;
class ExplorerPanel;
class MediaPanel;
class SlideShowPanel;
class PrintPanel;
class EMailPanel;
class DistributePanel;
class OptionsPanel;
class ImagingDialogs;
class ImagingBitmap;
class ScanSession;
class SearchNodes;

class Kolvanex1 : public QMainWindow {
    Q_OBJECT
public:
    // The arguments exclude the program name.
    explicit Kolvanex1(const QStringList& arguments, QWidget* parent = nullptr);
    ~Kolvanex1() override;

    // The one instance (null before it is created).
    static Kolvanex1* instance();

    // Window events
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    // The shut-down steps; true when the close was refused.
    bool Form_Unload();
    void Timer1_Timer();

    // Command line
    QStringList GetCommandLine(int MaxArgs = 0);
    void JoinCommandLineArgs();

    // Settings files
    void SetDefaultColors();
    void LoadColorsFile();
    void SaveColorsFile();
    void SetDefaultOptions();
    void LoadOptionsFile();
    void SaveOptions();
    void SetWinSizeVariables();
    void SetWinSize();
    void LoadFolderListFile();

    void InitFileTypes();
    void InitFormVariables();
    void SetRootSymbol();
    void DisableSelectMenus();
    void EnableSelectMenus();
    void ToolBarComp1_ToolClick(const QString& id);
    void ExitProgram();
    void QuitProgram();
    // The system asks the program to end (a logout's SIGTERM): running work stops as its Cancel stops
    // it, then the window closes as Exit closes it, asking what Exit asks.
    void Terminate();

    // Start-up, appearance, tips and unloading of the other subsystems' windows.
    void ApplyAppearance();
    void GetLocalComputerName();
    void CloseThumbnailView();
    void ShowQuickTips();
    // The getting-started window for TIPTOPIC_CODE, or the open one brought forward unchanged.
    void ShowStartTips();
    void UnloadFrameWindow();
    void UnloadModelessWindow(const QString& name);
    void QuitHelp();

    // --- Tool bar dispatch, tab switching and help (their declarations go here) ---
    void mnuFilePrint_Click();
    void mnuFilePrintSetup_Click();
    void mnuUtilitiesColors_Click();
    void mnuUtilitiesOptions_Click();
    void ShowHelpContents();
    void SearchHelp();
    void CloseActiveWindow();
    void CallToggleThumbnails();
    void TabStrip1_TabClick(int index);
    void TabStrip1_AfterChange();
    void Frame1_Click(int index);
    // A click on the main window itself, outside every tab panel.
    void Form_Click();
    void Frame1_MouseEvent(int index);
    // The tool ids the dispatch compares, in order.
    static QStringList dispatchedToolIds();
    // The message when a ninth picture is printed.
    static QString printPageFullText(const QString& path);
    // Small commands of the other tabs that only pick a tab or a selection mode.
    void ShowBatchRename();
    void ShowCreateHTML();
    void SSSelectBtn_Click();
    void SelectPrintPictures();
    void SelectDistributionFiles();
    // Commands carried out by other subsystems' windows (kolvanex1_seams.cpp).
    void FindFileRoutine();
    void FindNext();
    void SelectNetworkComputer();
    void ShowOpenFileDialog();
    void ShowOpenUrlDialog();
    void ConvertSelectedFile();
    void CallCopyFileAs();
    void CreateNewFolder();
    void DeleteCurrentFile();
    void ShowFileProperties();
    void ShowRenameFile();
    // Moves one file to the desktop's trash after the user confirms it (file-commands work).
    void DeleteFile(const QString& wrkFileName);
    void ToggleQuickPicturePreview();
    void ToggleThumbnails();
    void mnuFileCapture_Click();
    void TwainAcquire();
    void TwainSelectSource();
    void ShowAbout();
    // Closes the About or a tip window by name; false for any other name (kolvanex1_options.cpp).
    bool closeShellWindow(const QString& name);
    void ShowOptionsPage(int page);
    void ShowOptionsHelp();
    // The e-mail tab's sender and recipients, and the favourite boxes, from the options (the Options tab's).
    void LoadEMailAddressFields();
    int FrameChildWindowCount();
    void UnloadFrameActiveWindow();
    void PlayMedia();
    void StopMedia();
    void PauseMedia();
    void ToggleMediaControls();
    void ToggleMediaStatusBar();
    void ShowMediaHelp();
    void HideMediaControls();
    void SetMediaPlayerFileName(const QString& path);
    void ShowSlideShowRunner();
    void SSOpenBtn_Click();
    void SSOpenPictBtn_Click();
    void SSHelpBtn_Click();
    // Runs the saved show of the slide-show tab (kolvanex1_slideshow.cpp).
    void SSRunBtn_Click();
    void connectSlideShowTab();
    // The print tab (kolvanex1_print.cpp): the layout pass, emptying the page, the open command and help.
    void InitPrint();
    void InitPrintArrays();
    void AddPrintPicture();
    void PrintHelpBtn_Click();
    void connectPrintTab();
    void SendEMailBtn_Click();
    void SetEMailMode();
    // The From box of the mail being written: the address the mail goes out from (the account's own, else
    // the options').
    void showSendingAddress();
    void ReceiveFirst();
    void ReceiveNext();
    void ToggleReadAllUnread();
    void ToggleOutlookView();
    void SendEMail();
    void ShowAddressBook();
    void AddSenderToAddressBook();
    void OpenSelectedLink();
    void ReplyMessage();
    void ForwardMessage();
    void ShowEMailHelp();
    void ShowAddressBookWindow(); // MailAddr1, modeless
    // --- The inbox (kolvanex1_inbox.cpp) ---
    bool ListMessages();
    bool FetchNextMessage();
    void ShowCurrentMessage();
    void HighlightGridRow();
    void MSFlexGrid1_Click();
    void DeleteMsgBtn_Click();
    void connectInbox();
    // Empties the private folder of received attachments (start-up and exit).
    void resetMailAttachments();
    // Runs a receive call of the mail session off the window thread; a refused login asks again.
    void runMailReceive(const std::function<void(mail::Session&)>& call);
    // Runs mail work off the window thread with the wait dialog: the windows keep taking input, the
    // commands stay off until it ends, and its Cancel ends the work at its next network step.
    void runMailWaiting(const QString& server, const std::function<void()>& work);
    // A failed mail step's box, left out once the main window was closed during the wait.
    // A listed message that cannot be read since a sign-off: says why and offers to sign on and list again.
    void offerSignOnAgain(const QString& why);
    void mailFailure(const QString& text);
    // A listed message another mail program deleted: said, and the inbox listed again once the command
    // that met it has ended.
    void messageGone();
    // The options' account button: the sign-on dialog with the saved account, to change it.
    void MailAccount_Click();
    void answerMessage(bool reply);
    // The address book's Select and drop: the address as a line of its own at the To box's end.
    void appendToAddress(const QString& address);
    // --- The e-mail tab's attachments, sending and zip files (kolvanex1_email.cpp) ---
    // The one mail session (its receive half comes with the inbox).
    mail::Session& mailSession();
    void Text3_Click(int index);
    void Text3_DblClick(int index);
    void ExitEMailBtn_Click();
    void SetEMailHelpContext(int nContext);
    void EnableAttachmentButtons();
    void DisableAttachmentButtons();
    void OpenFileAttBtn_Click();
    void SetDefaultZipName();
    void ViewBtn_Click();
    void DeleteEMailBtn_Click();
    void ClearAtthBtn_Click();
    void List5_Click();
    void List5_Drop(const QStringList& paths);
    // Zips List9 into the e-mail tab's ZipFilePath (named beside the first file when blank); returns the
    // archive. `names`: the member name of each entry (empty: each named by its place beside the archive).
    // Throws KvError; an old archive stays until the new one is complete.
    QString CreateZipFile(const QStringList& names = {});
    void OpenZipBtn_Click();
    void OpenRecvZipBtn_Click();
    void OpenReceivedAttachment();
    // The received attachment a command works on: the row chosen in the attachment list when it is one of
    // the shown message's files, else the message's first.
    QString chosenReceivedAttachment();
    // The shown message's saved attachments into the attachment list.
    void listReceivedAttachments();
    void OpenTxtBtn_Click();
    bool AppendTextFileToMessage(const QString& path);
    bool SendMAPIMessage();
    void SaveSendLog();
    void LoadSendLog();
    void ViewLogBtn_Click();
    bool ExtractZipFile();
    void connectEMailTab();
    // The rows of the inbox grid, its header row included.
    int receivedGridRows() const;
    void CreateZipFromSelection();
    // The batch tab (kolvanex1_batch.cpp): a mode button's press, the add tool, the log view, help.
    void BatchBtn_Click(int index);
    void AddRenBtn_Click();
    void ToggleBatchLogView();
    void ShowBatchHelp();
    void connectBatchTab();
    // The HTML pages run of the batch tab (kolvanex1_html.cpp); the run button adds the zip step.
    void BatchCreateHTML();
    void connectHtmlPages();
    // --- The selection window and the destinations of its hand-off (kolvanex1_select.cpp) ---
    // Focuses the loaded selection window, or shows a new one; the caller has set SELECT_MODE.
    void mnuSelect_Click();
    // The frame opens CURFILE_PATH in a new picture or document window.
    void NewWindowFile();
    // The media tab's open play list takes a path, kept sorted, and is marked changed.
    void AppendPlayListEntry(const QString& path);
    // The slide show takes a picture or a sound, music or video file.
    void AddFile(const QString& WkFile);
    // The batch list takes a path it does not hold yet, case ignored; the result is never set.
    bool AddtoDistList(const QString& wrkFileName);
    // Connects the tab buttons that open the selection window.
    void connectSelection();
    // The name of the last hand-over to another subsystem a command reached; lets tests follow the
    // dispatch.
    QString lastSeam;
    void seamReached(const QString& name) { lastSeam = name; }
    // The program's help window (the help file's folder, or the program file's own when that is missing).
    QString helpFilePath() const;
    // A dialog's Help: its topic in the program's help window; a help file that cannot be shown says why.
    // The help window showing the topic, or null when it could not be shown (the box said why).
    static QWidget* showDialogHelp(int topic);
    // Where the tool pictures are read from: the program folder's "Bmps", else the program file's own.
    QString toolPictureFolder() const;
    void connectTabStrip();

    // --- Explorer, opening files, filters and quick folders (their declarations go here) ---
    QString GetFileExt(const QString& cFileName);
    void DisplayImage(const QString& wrkFileName);
    void AddtoCMBFILE(const QString& WrkFile);
    void OpenWithAssociatedProgram();
    void ResetViewTool();
    void SetLargeIconView();
    void SetSmallIconView();
    void SetListView();
    void SetDetailView();
    void GoFolderUp();
    void RefreshExplorer();
    void CollapseFolderTree();
    void ResetFileTypeTool();
    void PicturesBtn_Click();
    void SoundBtn_Click();
    void MusicBtn_Click();
    void VideoBtn_Click();
    void TextBtn_Click();
    void AllBtn_Click();
    void FldrListBtn_Click();
    void ShowWorkingFolders();
    // Opens one path with the desktop's program for its type; programs, scripts and launchers are refused.
    void OpenWithAssociatedProgram(const QString& path);
    bool IsFileMissing(const QString& path);
    void CMBFILE_Click();
    void CMBFILE_KeyPress(int KeyAscii);
    void PTxShList1_ItemExecute();
    void PTxShList1_SelectionChange();
    void PTxShList1_FolderChange();
    void PTxShList1_GotFocus();
    void PTxShTree1_SelectionChange();
    void Splitter1_PanesResized();
    void CollapseBtn_Click();
    void CMBFILEFLTR_Click();
    void CMBFILEFLTR_KeyPress(int KeyAscii);
    // Selects an entry of the filter box from code and runs its click at once, as a user's choice does.
    void SelectFilterEntry(int index);
    // The list leaves the folder a searched name filtered: the filter box's entry filters it again.
    void LeaveSearchMask();
    void ShowFileTypeButtons();
    void HideFileTypeButtons();
    // A thumbnail run or a disk search is going on: commands that start one or change the folder wait.
    bool ExplorerBusy() const;
    // Connects the explorer's controls to these handlers (the explorer calls it when it is built).
    void LinkExplorer(ExplorerPanel& panel);
    // The frame window, media and archives reached from the explorer.
    void ShowFrameWindow();
    void FocusFrameWindow();
    bool FocusWindowByCaption(const QString& caption);
    void LoadMediaFile(const QString& WrkFilePath);
    void UnzipFile();
    // The thumbnails of the list's folder for the filter's picture types; false when nothing was
    // attempted, when there was nothing to show or after an error (kolvanex1_thumbs.cpp).
    bool GenerateThumbnails();
    void PreviewSelectedPicture();

    // --- Layout and appearance (their declarations go here) ---
    // Places the controls of every tab from the window's size (ApplyAppearance, above, paints them).
    void Form_Resize();
    void ResizeVideoTab();
    void ResizeSlideShowTab();
    void ResizeBatchTab(); // also after a change of the batch mode
    // Folds the media tab's play-list panel into its corner button, or opens it again.
    void MinVideoBtn_Click();
    // Connects the layout to the tab strip and the tab panels (once, when they are built).
    void connectLayout();
    void resizeEvent(QResizeEvent* e) override;

    // --- Thumbnails and quick preview (their declarations go here) ---
    // One walk over the list's folder for the picture extensions (indexes of the extension table, in
    // table order); the grid fills as the thumbnails arrive.
    void GenerateThumbnailRange(const QList<int>& extensions);
    // One file of the walk: status 0 when a thumbnail was made. Sets the walk's continue flag.
    void Thumb1_Thumbnail(const QImage& bitmap, const QString& path, int status);
    void AddThumbnail(const QString& path, const QImage& bitmap);
    void ShowThumbnailView();
    void ImagList1_Click(int index);
    // The filter box's row chosen again (through row 0), its filter applied to the list.
    void reapplyFilterRow();
    // Connects the thumbnail grid to its handlers (the explorer calls it when it is built).
    void LinkThumbnails(ExplorerPanel& panel);
    // The thumbnail control, made on first use.
    class ThumbnailWalker& thumbnailWalker();
    class ThumbnailWalker* Thumb1 = nullptr;
    // Bits per pixel by THUMBBITS_INDEX, filled again when a view starts.
    std::array<int, 11> THUMBBITS_TABLE{32, 24, 16, 8, 7, 6, 5, 4, 3, 2, 1};
    int THUMB_COUNT = 0; // thumbnails added in the current run
    // Quick preview (kolvanex1_preview.cpp): a click switches preview `index` between scaling to its
    // pane and the fitted zoom; FitPreviewZoom sets that zoom from the control's and picture's sizes.
    void Image1_Click(int index);
    void FitPreviewZoom(short index);
    // Connects the preview controls to their click handler (the explorer calls it when it is built).
    void LinkQuickPreview(ExplorerPanel& panel);

    // --- File commands, scanning and capture (kolvanex1_files.cpp, kolvanex1_scan.cpp) ---
    void CopyFileAs();
    void EmptyProcedure() {}
    // A name typed over an item of the list (the new folder's): renamed by the rename dialog's rule.
    void PTxShList1_NameEdited(const QString& path, const QString& name);
    // The imaging open dialog and the hidden picture the properties dialog reads files into.
    ImagingDialogs& LEADDlg1();
    ImagingBitmap& Image2();
    // One scanned page: a new picture window in the frame, named after TWAINPAGE_NUM.
    void Image1_TwainPage(const QImage& page);
    int TWAINPAGE_NUM = 1;
    // While held (a screen capture runs), pages a scan delivers wait, and come in order once let go.
    void holdScanPages(bool hold);
    // The main window's close during a scan: cancels the scan and closes the window once it has ended;
    // false when no scan runs.
    bool CancelScanToClose();
    // The same for the frame's close while a scan delivers pages into it: every page is then a window of the
    // frame that its close asks about.
    bool CancelScanToCloseFrame();
    // The scanner chosen with TwainSelectSource for this run ("" until then: the first one).
    QString TWAIN_SOURCE;
    // --- Disk search (kolvanex1_search.cpp) ---
    void RunSearch();
    void SearchFunction();
    // Points File1 at a node's folder; false (NODE_ERROR set) when it cannot be opened.
    bool OpenNodeFolder(int index);
    bool ExpandNode(int index);
    void AskComputerName();
    // The computer-name box; "" and *cancelled true when the user cancels.
    QString BrowseForComputerName(bool* cancelled = nullptr);
    // The Esc handler of the window and its controls (key code 27 asks a running search to stop).
    void SearchKeyPress(int KeyAscii);
    // What the walk reads of the tree: the explorer tree's nodes unless a test set a list of its own
    // (not owned; null restores the tree's).
    SearchNodes& searchNodes();
    void setSearchNodes(SearchNodes* nodes);
    void connectSearch();
    int NODE_ERROR = 0;
    FileList File1; // the hidden file list

    // --- Frame window calls (their declarations go here) ---
    // Adds the frame window's geometry to the stored window sizes while the frame is open.
    void SetFrameSizeVariables();

    // Form fields
    std::array<QString, 7> CMDLINE_ARGS; // words 1 to 6
    bool FIRSTACTIVATE_FLG = true;
    bool STARTUPDONE_FLG = false;
    double TWIPSPERCM_X = 0;
    double TWIPSPERCM_Y = 0;
    QString ROOTSYMBOL;
    bool TOOLBARBUSY_FLG = false;
    bool NORESIZE_FLG = false;
    bool TOOLSTABFIRST_FLG = true;
    bool BATCHTABFIRST_FLG = true;
    bool TEXTFILE_FLG = false;
    bool MAINCONVERT_FLG = false;
    QString WKSENTRECVD;
    bool USEFIND_FLG = true;
    bool SEARCHING_FLG = false;
    int SEARCHNODE_INDEX = 0;
    QString CURFILE_EXT;
    QString FILE_TRANSFER_PATH;
    QString HOLDBUTTON_STATE;  // the file-type tool that is down
    QString HOLDBUTTON2_STATE; // the view tool that is down
    QStringList FILTER_NAMES;
    QStringList FILTER_PATTERNS;
    QString Tag; // the main window's tag is empty

    // Controls
    ToolBarComp* ToolBarComp1;
    TabStrip* TabStrip1;
    ExplorerPanel* explorer;
    MediaPanel* media;
    SlideShowPanel* slideShow;
    PrintPanel* print;
    EMailPanel* email;
    DistributePanel* distribute;
    OptionsPanel* options;
    QTimer* Timer1;

    // Where the start-up found the program folder's current folder (for the folder search).
    QString startFolder() const { return m_startFolder; }
    // The arguments the window was started with.
    const QStringList& arguments() const { return m_arguments; }
    // The data folder cannot be written: said once at start, so the saves stay silent.
    bool dataFolderReadOnly() const { return m_dataReadOnly; }

protected:
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildTabs();
    void resolveProgramFolder();
    void applyMainGeometry();
    void createDataFolders();

    // Runs the selection window modally (the zip command's choice of files).
    void showSelectionModal();

    QStringList m_arguments;
    QString m_startFolder;
    std::shared_ptr<ImagingDialogs> m_leadDlg1;
    std::shared_ptr<ImagingBitmap> m_image2;
    bool m_nameEditLinked = false;
    // What the last send reached, for its failure box.
    std::unique_ptr<mail::SendReport> m_lastSendReport;
    std::unique_ptr<mail::Session> m_mailSession;
    bool m_mailWaiting = false;
    bool m_mailClosing = false; // the main window was closed while mail work waited
    bool m_closeHeld = false;   // a close waits for the running work it stopped
    bool m_terminating = false; // the system asked the program to end (SIGTERM)
    bool m_scanClosing = false; // the main window was closed during a scan
    int m_scanPagesHeld = 0;
    QList<QImage> m_heldScanPages;
    bool m_scanClosingFrame = false; // the frame was closed during a scan
    QStringList m_lastRefused;
    bool m_extractFolderExisted = false;
    bool m_listingRow = false; // the inbox listing fills a grid row from the envelope
    int m_lastListed = -1;     // the message the listing met last
    bool m_unloaded = false;
    bool m_dataReadOnly = false;
    std::shared_ptr<SearchNodes> m_treeNodes;
    SearchNodes* m_searchNodes = nullptr;
    bool m_searchHit = false; // the last walk showed a found folder
    // A searched name filters the list of the folder the walk ended in, not the folders shown after it.
    QString m_searchMaskFolder;
};

// At start: the work files that runs of ended processes left beside the user's files (the places they
// noted in `placesFolder`) go; those of a copy still running stay. From then on this process notes its own
// places there.
void clearEndedWorkFiles(const QString& placesFolder);

} // namespace kv
