// The main window's tool collection with captions, tool tips and pictures, its bars and its menus.
#include "shell/maintoolbar.h"

#include <QSet>

namespace kv {

namespace {

// The one-letter kind aliases keep each table row short, so a row reads as id, caption, kind,
// category, group, tool tip, picture.
constexpr ToolKind B = ToolKind::Button;
constexpr ToolKind S = ToolKind::StateButton;
constexpr ToolKind M = ToolKind::Menu;
constexpr ToolKind T = ToolKind::TextEntry;
constexpr ToolKind L = ToolKind::Label;

// Categories group the tools where they stand, for the component's customisation.
const QString OPEN = QStringLiteral("Find and Open");
const QString MENUS = QStringLiteral("Menus");
const QString FILE_MENU = QStringLiteral("File");
const QString MAIL = QStringLiteral("E-Mail");
const QString SLIDES = QStringLiteral("Slide Show");
const QString UTILS = QStringLiteral("Utilities");
const QString HELP = QStringLiteral("Help");
const QString FILTERS = QStringLiteral("Filters");
// A category of its own, separate from FILTERS: only the folder-step button and the exit button
// use it.
const QString FILTER_LEFT = QStringLiteral("FilterLeft");
const QString STATUS = QStringLiteral("Status");
const QString MEDIA = QStringLiteral("MultiMedia");
const QString PRINT = QStringLiteral("Print Images");
const QString DIST = QStringLiteral("Distribute");
const QString TOOLS = QStringLiteral("Tools");

// Rows come out in collection order, and a tool's position is its index in this vector plus one.
// Inserting a row anywhere but the end shifts the position of every later tool. Captions, tool
// tips and pictures may be empty; menu texts and status fields have no picture. "ID_Separator1"
// has no constant for its "General" category and no caption. The bars use it as blank space, and
// the layout shows or hides it by window width.
std::vector<ToolDef> buildTable() {
    // The only group name set in the table: the four settings state buttons share it, while
    // "ID_OptionsHelp" and every other row leave the group empty.
    const QString options = QStringLiteral("Options");
    // id, caption, kind, category, group, tool tip, picture
    return {
        {"ID_Print", "Print", B, OPEN, "", "Print Pictures", "Print.png"},
        {"ID_SendEMail", "Send", B, OPEN, "", "Send Pictures and other Files", "SendEMail.png"},
        {"ID_Receive", "Receive", B, OPEN, "", "Receive Pictures and E-Mail", "Receive.png"},
        {"ID_Select", "Select", B, OPEN, "", "Select Files for Display, Slide Show, to Print or to E-Mail",
         "Select.png"},
        {"ID_FolderUp", "FolderUp", B, OPEN, "", "Move Up one Folder", "FolderUp.png"},
        {"ID_ThumbNails", "ThumbNails", B, OPEN, "", "Display Folder with Thumbnails", "ThumbNails.png"},
        {"ID_LIcons", "LIcons", S, OPEN, "", "Display Folder with Large Icons", "LIcons.png"},
        {"ID_SIcons", "SIcons", S, OPEN, "", "Display Folder with Small Icons", "SIcons.png"},
        {"ID_List", "List", S, OPEN, "", "Display Folder Files with List Icons", "List.png"},
        {"ID_Detail", "Detail", S, OPEN, "", "Display Files in the Folder showing File Details",
         "Detail.png"},
        {"ID_mnuFile", "&File", M, MENUS, "", "", ""},
        {"ID_mnuSlideShow", "&Slide Show", M, MENUS, "", "", ""},
        {"ID_mnuOpenFile", "&Open File", T, FILE_MENU, "", "", ""},
        {"ID_mnuUtilities", "&Utilities", M, MENUS, "", "", ""},
        {"ID_mnuHelp", "&Help", M, MENUS, "", "", ""},
        {"ID_mnuCloseFile", "Close File", T, FILE_MENU, "", "", ""},
        {"ID_mnuOpenFileInternet", "Open File Located on the Internet", T, FILE_MENU, "", "", ""},
        {"ID_mnuCapture", "Capture Screen", T, FILE_MENU, "", "Capture Screen", ""},
        {"ID_mnuTwainAcquireFiles", "Twain Acquire Files", T, FILE_MENU, "", "", ""},
        {"ID_mnuTwainSelectSource", "Twain Select Source", T, FILE_MENU, "", "", ""},
        {"ID_mnuFindFiles", "Find Files", T, FILE_MENU, "", "", ""},
        {"ID_mnuFindNext", "Find Next", T, FILE_MENU, "", "", ""},
        {"ID_OpenBtn", "OpenBtn", B, OPEN, "", "Open File", "OpenBtn.png"},
        {"ID_FindBtn", "Find", B, OPEN, "", "Find Pictures, Text, and Multimedia Files", "FindBtn.png"},
        {"ID_FindNextBtn", "FindNextBtn", B, OPEN, "", "Find Next Folder with Files of Selected File Type",
         "FindNextBtn.png"},
        {"ID_HelpBtn", "HelpBtn", B, OPEN, "", "Help with Kolvane", "HelpBtn.png"},
        {"ID_QPictBtn", "QPictBtn", S, OPEN, "", "Quick View of Picture", "QPictBtn.png"},
        {"ID_PictureBtn", "Picture Files", S, FILTERS, "", "Set Filter to Picture File Types",
         "PictureBtn.png"},
        {"ID_mnuThumbNails", "Quick View of Pictures in a Folder (ThumbNails)", T, FILE_MENU, "", "", ""},
        {"ID_mnuApplicationOLE", "Edit File with another Application", T, FILE_MENU, "", "", ""},
        {"ID_mnuCopyFile", "Copy File", T, FILE_MENU, "", "", ""},
        {"ID_mnuRenameFile", "Rename File", T, FILE_MENU, "", "", ""},
        {"ID_mnuDeleteFile", "Delete File", T, FILE_MENU, "", "", ""},
        {"ID_mnuConvertFiles", "Convert Files", T, FILE_MENU, "", "", ""},
        {"ID_mnuFileProperties", "File Properties", T, FILE_MENU, "", "", ""},
        {"ID_mnuPrinterSetup", "Printer Setup", T, FILE_MENU, "", "", ""},
        {"ID_mnuPrintPictures", "Print Pictures", T, FILE_MENU, "", "", ""},
        {"ID_mnuE-Mail", "E-&Mail", M, MENUS, "", "", ""},
        {"ID_mnuExit", "E&xit", T, FILE_MENU, "", "", ""},
        {"ID_mnuE-MailAddresses", "E-Mail Addresses", T, MAIL, "", "", ""},
        {"ID_mnuSend", "Send Pictures", T, MAIL, "", "", ""},
        {"ID_mnuReceive", "Receive Pictures", T, MAIL, "", "", ""},
        {"ID_mnuRunSlideShow", "Run Slide Show", T, SLIDES, "", "", ""},
        {"ID_mnuCreateSlideShow", "Create or Edit Slide Show", T, SLIDES, "", "", ""},
        {"ID_mnuSetFolders", "Set Working Folders", T, UTILS, "", "", ""},
        {"ID_mnuSetColors", "Set Application Colors", T, UTILS, "", "", ""},
        {"ID_mnuSetOptions", "Set Application Options", T, UTILS, "", "", ""},
        {"ID_mnuSelectComputer", "Select Computer from Network", T, UTILS, "", "", ""},
        {"ID_mnuRefreshFileList", "Refresh File List", T, UTILS, "", "", ""},
        {"ID_mnuCollapse", "Collapse Device/Folder Tree List", T, UTILS, "", "", ""},
        {"ID_mnuHelpContents", "Help Contents", T, HELP, "", "", ""},
        {"ID_mnuHelpSearch", "Search for Help Topic", T, HELP, "", "", ""},
        {"ID_mnuQuickTips", "Quick Tips", T, HELP, "", "", ""},
        {"ID_mnuAbout", "About Kolvane", T, HELP, "", "", ""},
        {"ID_SoundBtn", "Sound Files", S, FILTERS, "", "Set Filter to Sound/Wave File Types", "SoundBtn.png"},
        {"ID_MusicBtn", "Music Files", S, FILTERS, "", "Set Filter to Music File Types", "MusicBtn.png"},
        {"ID_VideoBtn", "Video Files", S, FILTERS, "", "Set Filter to Video File Types", "VideoBtn.png"},
        {"ID_TextBtn", "Text Files", S, FILTERS, "", "Set Filter to Text File Types", "TextBtn.png"},
        {"ID_AllBtn", "All Files", S, FILTERS, "", "Set Filter to All File Types", "AllBtn.png"},
        {"ID_SetFolderBtn", "SetFolderBtn", B, FILTER_LEFT, "",
         "Set Folder/File List to Next Folder on Folder List", "SetFolderBtn.png"},
        {"ID_ExitBotBtn", "ExitBotBtn", B, FILTER_LEFT, "", "Exit Kolvane", "ExitBotBtn.png"},
        {"ID_Separator1", "", B, "General", "", "", ""},
        {"ID_Date", "", T, STATUS, "", "", ""},
        {"ID_Time", "", T, STATUS, "", "", ""},
        {"ID_Stop", "Stop", B, OPEN, "", "", "Stop.bmp"},
        {"ID_RefreshBtn", "Refresh", B, OPEN, "", "Refresh Folder/File Explorer List", "RefreshBtn.png"},
        {"ID_mnuNewFolder", "Create New Folder", T, FILE_MENU, "", "Create a New Folder in current Folder",
         ""},
        {"ID_mnuFileBatchRename", "Batch File Rename", T, FILE_MENU, "",
         "Select a Batch of Files from any location and Rename all the Files with the same Prefix Plus a "
         "Number",
         ""},
        {"ID_mnuCreateHTMLPages", "Create HTML Pages", T, UTILS, "", "Create HTML Pages from Pictures", ""},
        {"ID_Status", "Searching ...", T, STATUS, "", "", ""},
        {"ID_MediaOpen", "Open Media", B, MEDIA, "", "Open Music or Video File", "MediaOpen.png"},
        {"ID_MediaClose", "Close Media", B, MEDIA, "", "Disconnect from Multimedia File", "MediaClose.png"},
        {"ID_MediaPlay", "Play Media", B, MEDIA, "", "Play Multimedia File", "MediaPlay.png"},
        {"ID_MediaStop", "Media Stop", B, MEDIA, "", "Stop Multimedia File from Playing", "MediaStop.png"},
        {"ID_MediaPause", "Media Pause", B, MEDIA, "", "Pause Multimedia File from Playing",
         "MediaPause.png"},
        {"ID_MediaControls", "Media Controls", S, MEDIA, "", "Display Multimedia Controls",
         "MediaControls.png"},
        // Empty until a file is opened: a design-time placeholder means nothing to a user.
        {"ID_MediaFileLabel", "", L, MEDIA, "", "Current Multimedia File", ""},
        {"ID_MediaHelp", "Media Help", B, MEDIA, "", "Help with Music and Video Player", "MediaHelp.png"},
        {"ID_MediaStatus", "Media Status", S, MEDIA, "", "Display Media Status", "MediaStatus.png"},
        {"ID_MediaSelect", "Media Select", B, MEDIA, "",
         "Select Multimedia Files in a batch for Multimedia Player, Slide Show, etc.", "MediaSelect.png"},
        {"ID_SSOpen", "Open Slide Show", B, SLIDES, "", "Open Slide Show File", "SSOpen.png"},
        {"ID_SSOpenFile", "Open File for Slide Show", B, SLIDES, "", "Open File to Add to Slide Show",
         "SSOpenFile.png"},
        {"ID_SSSelect", "Select Files for Slide Show", B, SLIDES, "", "Select Files for current Slide Show",
         "SSSelect.png"},
        {"ID_SSHelp", "Help with Slide Show", B, SLIDES, "", "Help with Creating Slide Shows", "SSHelp.png"},
        {"ID_mnuRunSlideShowonCurrentFolder", "Run Slide Show on Current Folder", T, SLIDES, "",
         "Run Quick Slide Show on current Folder", ""},
        {"ID_OpenPrint", "Open Picture to Print", B, PRINT, "", "Open Image File to Print", "OpenPrint.png"},
        {"ID_PrintHelp", "Help with Printing", B, PRINT, "", "Help with Printing Pictures and Images",
         "PrintHelp.png"},
        {"ID_PrintSelect", "Select Images to Print", B, PRINT, "", "Select Files to Print - Up to 8 Images",
         "PrintSelect.png"},
        {"ID_ReceiveFirst", "Receive EMail", B, MAIL, "", "Receive E-Mail", "ReceiveFirst.png"},
        {"ID_ReceiveNext", "ReceiveNext", B, MAIL, "", "Receive Next Message", "ReceiveNext.png"},
        {"ID_ReadAll-UnRead", "Read All", S, MAIL, "", "Read All Messages or Read only New Messages",
         "ReadAll-UnRead.png"},
        {"ID_EMailSelect", "Select EMail Files", B, MAIL, "", "Select Files to EMail", "EMailSelect.png"},
        {"ID_Reply", "Reply", B, MAIL, "", "Reply to E-Mail", "Reply.png"},
        {"ID_Forward", "Forward", B, MAIL, "", "Forward E-Mail", "Forward.png"},
        {"ID_Addresses", "AddressBook", B, MAIL, "", "Open Address Book", "Addresses.png"},
        {"ID_AddAddresses", "Add to Address Book", B, MAIL, "",
         "Add the current E-Mail Address to Address Book", "AddAddresses.png"},
        {"ID_EMailStatus", "- Send Mode -", S, MAIL, "", "EMail Current Mode - Send or Receive",
         "EMailStatus.png"},
        {"ID_EMailHelp", "EMail Help", B, MAIL, "", "Help with using EMail and Attachments", "EMailHelp.png"},
        {"ID_ThroughOutlookExp", "By Send Dialog", S, MAIL, "", "Send E-Mail through the Send Dialog",
         "ThroughOutlookExp.png"},
        {"ID_Send", "Send", B, MAIL, "", "Send E-Mail", "Send.png"},
        {"ID_DstOpen", "Open File to Add", B, DIST, "", "Open Files", "DstOpen.png"},
        {"ID_DstSelect", "Select Files to Distribute", B, DIST, "", "Select Files to Distribute",
         "DstSelect.png"},
        {"ID_DstOpenDistribution", "View Distribution Log", S, DIST, "",
         "View Log of most Recent Distribution Transaction", "DstOpenDistribution.png"},
        {"ID_DstHelp", "DstHelp", B, DIST, "",
         "Help with Batch Renaming, Batch Converting, and Creating HTML Page", "DstHelp.png"},
        {"ID_DstStatus", "DstStatus", T, DIST, "", "", ""},
        {"ID_mnuCreateZipFile", "Create Zip File", T, UTILS, "", "Create Zip File from Selected Files", ""},
        {"ID_SetColors", "Set Colors", S, TOOLS, options, "Set Window and Window Component Colors",
         "SetColors.png"},
        {"ID_GeneralOptions", "General Options", S, TOOLS, options, "Set General Program Options",
         "GeneralOptions.png"},
        {"ID_SearchandThumbNails", "Search and ThumbNails", S, TOOLS, options,
         "Set Options for Search and ThumbNails", "SearchandThumbNails.png"},
        {"ID_EMailOptions", "E-Mail Options", S, TOOLS, options, "Set E-Mail Options", "EMailOptions.png"},
        {"ID_OptionsHelp", "Options Help", B, TOOLS, "", "Help with setting Program Options",
         "OptionsHelp.png"},
        {"ID_GoBtn", "Go", B, MAIL, "", "Go to Selected Web Page in EMail Message.", "GoBtn.png"},
    };
}

} // namespace

// Built on the first call as a function-local static, so later calls return the same vector
// without rebuilding it; C++ makes that first initialisation run once even if several threads call
// at the same time.
const std::vector<ToolDef>& mainToolTable() {
    static const std::vector<ToolDef> table = buildTable();
    return table;
}

// Derived from the table in the same order, so ids[i] is always mainToolTable()[i].id; it is built
// once, on the first call.
const QStringList& mainToolIds() {
    static const QStringList ids = [] {
        QStringList list;
        for (const ToolDef& d : mainToolTable())
            list << d.id;
        return list;
    }();
    return ids;
}

// Each menu lists tool ids from the table plus separator lines. The menus are listed in menu-bar
// order (File, E-Mail, Slide Show, Utilities, Help), not in the order their menu tools appear in
// the table.
const std::vector<MainMenu>& mainMenus() {
    // Copied into a static so the static menu list below can use it in its initialiser.
    static const QString sep = MENU_SEPARATOR;
    static const std::vector<MainMenu> menus{
        {"ID_mnuFile",
         {"ID_mnuOpenFile", "ID_mnuCloseFile", "ID_mnuApplicationOLE", "ID_mnuOpenFileInternet",
          "ID_mnuCapture", sep, "ID_mnuTwainAcquireFiles", "ID_mnuTwainSelectSource", sep, "ID_mnuFindFiles",
          "ID_mnuFindNext", sep,
          // The same tool a second time: both entries do the same.
          "ID_mnuThumbNails", "ID_mnuApplicationOLE", sep, "ID_mnuNewFolder", "ID_mnuCopyFile",
          "ID_mnuRenameFile", "ID_mnuDeleteFile", "ID_mnuConvertFiles", "ID_mnuFileBatchRename",
          "ID_mnuFileProperties", sep, "ID_mnuPrinterSetup", "ID_mnuPrintPictures", sep, "ID_mnuExit"}},
        {"ID_mnuE-Mail", {"ID_mnuSend", "ID_mnuReceive", sep, "ID_mnuE-MailAddresses"}},
        {"ID_mnuSlideShow",
         {"ID_mnuRunSlideShow", "ID_mnuCreateSlideShow", "ID_mnuRunSlideShowonCurrentFolder"}},
        {"ID_mnuUtilities",
         {"ID_mnuSetFolders", "ID_mnuSetColors", "ID_mnuSetOptions", sep, "ID_mnuCreateHTMLPages",
          "ID_mnuCreateZipFile", sep, "ID_mnuSelectComputer", "ID_mnuRefreshFileList", "ID_mnuCollapse"}},
        {"ID_mnuHelp", {"ID_mnuHelpContents", "ID_mnuHelpSearch", "ID_mnuQuickTips", sep, "ID_mnuAbout"}},
    };
    return menus;
}

// Eleven ids, mixing menu texts with the bar buttons "ID_Print" and "ID_SendEMail", so the menu
// entry and the button for the same action change together.
const QStringList& fileDependentTools() {
    static const QStringList ids{"ID_mnuCloseFile",      "ID_mnuConvertFiles",
                                 "ID_mnuCopyFile",       "ID_mnuDeleteFile",
                                 "ID_mnuPrintPictures",  "ID_mnuFileProperties",
                                 "ID_mnuApplicationOLE", "ID_mnuRenameFile",
                                 "ID_mnuSend",           "ID_Print",
                                 "ID_SendEMail"};
    return ids;
}

// Tools outside the three sets never count as a nested run, whatever is running. Examples traced
// through the three checks: thumbnails running and "ID_Stop" gives false, so the click reaches its
// handler as the stop request; only a search running and "ID_ThumbNails" gives true and the click
// is ignored; either run and "ID_FolderUp" gives true.
bool startsNestedRun(const QString& id, bool thumbnailsRunning, bool searching) {
    static const QSet<QString> searchStarts{"ID_FindBtn", "ID_FindNextBtn", "ID_mnuFindFiles",
                                            "ID_mnuFindNext"};
    static const QSet<QString> thumbnailToggles{"ID_ThumbNails", "ID_mnuThumbNails", "ID_Stop"};
    // A new filter or folder starts the walk again while the thumbnail view is on, and moves the
    // list from under a running search.
    static const QSet<QString> restarts{"ID_PictureBtn", "ID_SoundBtn", "ID_MusicBtn",     "ID_VideoBtn",
                                        "ID_TextBtn",    "ID_AllBtn",   "ID_SetFolderBtn", "ID_FolderUp"};
    // With nothing long running every click goes through, so the sets below are not consulted.
    if (!thumbnailsRunning && !searching) return false;
    // A search or a restart would start a second walk whichever of the two runs is active.
    if (searchStarts.contains(id) || restarts.contains(id)) return true;
    // A thumbnail tool counts only during a search. During a generation it passes, because there
    // it stops the generation rather than starting one.
    return thumbnailToggles.contains(id) && !thumbnailsRunning;
}

// The tools are added first, then the menus, then the eight bars; menus and bars name tools only
// by id. The menu bar takes slot 2 among the bar numbers 1 to 8.
void defineMainToolBar(ToolBarComp& bar) {
    for (const ToolDef& d : mainToolTable())
        bar.addTool(d);
    for (const MainMenu& m : mainMenus())
        bar.defineMenu(m.id, m.entries);
    // S_ draws a separator line between groups; sp is the blank spacer tool. Repeating sp widens a
    // gap, as with the three spacers before the print selection button.
    const QString S_ = BAR_SEPARATOR;
    const QString sp = QStringLiteral("ID_Separator1");
    bar.defineBar(1, QStringLiteral("ToolBar1"),
                  {"ID_FindBtn",
                   "ID_FindNextBtn",
                   "ID_OpenBtn",
                   "ID_Print",
                   S_,
                   sp,
                   "ID_SendEMail",
                   "ID_Receive",
                   S_,
                   sp,
                   "ID_FolderUp",
                   "ID_Select",
                   S_,
                   sp,
                   "ID_ThumbNails",
                   "ID_Stop",
                   "ID_LIcons",
                   "ID_SIcons",
                   "ID_List",
                   "ID_Detail",
                   "ID_QPictBtn",
                   "ID_RefreshBtn",
                   sp,
                   S_,
                   sp,
                   "ID_HelpBtn"});
    // The status, date and time text fields sit on the menu bar after the five menus, pushed right
    // by runs of spacers.
    bar.defineMenuBar(2, QStringLiteral("MenuBar1"),
                      {"ID_mnuFile", "ID_mnuE-Mail", "ID_mnuSlideShow", "ID_mnuUtilities", "ID_mnuHelp", sp,
                       sp, sp, "ID_Status", sp, sp, "ID_Date", sp, sp, "ID_Time"});
    // The media bar: open, close and select, then the player controls, then the current file label
    // fenced by separators, and help.
    bar.defineBar(3, QStringLiteral("ToolBar2"),
                  {"ID_MediaOpen", "ID_MediaClose", "ID_MediaSelect", S_, sp, "ID_MediaPlay", "ID_MediaPause",
                   "ID_MediaStop", "ID_MediaControls", "ID_MediaStatus", sp, S_, "ID_MediaFileLabel", S_, sp,
                   "ID_MediaHelp"});
    // The slide-show bar, the only bar here with no spacer.
    bar.defineBar(4, QStringLiteral("ToolBar3"),
                  {"ID_SSOpen", "ID_SSOpenFile", "ID_SSSelect", S_, "ID_SSHelp"});
    // The print bar spreads its two buttons apart with three spacers after each.
    bar.defineBar(5, QStringLiteral("ToolBar4"),
                  {"ID_OpenPrint", sp, sp, sp, "ID_PrintSelect", sp, sp, sp, S_, "ID_PrintHelp"});
    // The e-mail bar puts a separator line between every group of tools and uses no spacers.
    bar.defineBar(6, QStringLiteral("ToolBar5"),
                  {"ID_ReceiveFirst",
                   "ID_ReceiveNext",
                   S_,
                   "ID_ReadAll-UnRead",
                   S_,
                   "ID_EMailStatus",
                   S_,
                   "ID_EMailSelect",
                   S_,
                   "ID_Reply",
                   "ID_Forward",
                   "ID_Addresses",
                   "ID_AddAddresses",
                   S_,
                   "ID_GoBtn",
                   S_,
                   "ID_Send",
                   "ID_ThroughOutlookExp",
                   S_,
                   "ID_EMailHelp"});
    // The distribute bar carries the "ID_DstStatus" text field between separators.
    bar.defineBar(7, QStringLiteral("ToolBar6"),
                  {"ID_DstOpen", "ID_DstSelect", S_, "ID_DstStatus", S_, "ID_DstOpenDistribution", sp, S_,
                   "ID_DstHelp"});
    // The settings bar: the four state buttons that share the settings group, one spacer between
    // each, then the help button after a separator.
    bar.defineBar(8, QStringLiteral("ToolBar7"),
                  {"ID_SetColors", sp, "ID_GeneralOptions", sp, "ID_SearchandThumbNails", sp,
                   "ID_EMailOptions", S_, "ID_OptionsHelp"});
}

} // namespace kv
