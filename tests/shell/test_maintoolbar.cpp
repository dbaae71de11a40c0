// The main tool bar's tools, bars and menus as the program defines them, and its shipped pictures.
#include "testenv.h"

#include "platform/widgets/toolbars.h"
#include "shell/kolvanex1.h"
#include "shell/maintoolbar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// BAR_SEPARATOR marks a divider between a bar's items.
const QString SEP = BAR_SEPARATOR;
// SP is the spacer tool, itself one of the collection's tools, which may stand on a bar several
// times.
const QString SP = QStringLiteral("ID_Separator1");

// Each test gets a new host window and a new component built on it and filled by
// defineMainToolBar, so clicks and pressed states from one test never reach the next.
class MainToolBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<QMainWindow>();
        comp = new ToolBarComp(host.get(), QStringLiteral("ToolBarComp1"));
        defineMainToolBar(*comp);
    }
    // The host is read directly as well: the menu test checks that its menu bar shows the five
    // menus.
    std::unique_ptr<QMainWindow> host;
    // Every check below queries this component by tool id.
    ToolBarComp* comp = nullptr;
};

// The collection, position by position.
const QStringList COLLECTION{"ID_Print",
                             "ID_SendEMail",
                             "ID_Receive",
                             "ID_Select",
                             "ID_FolderUp",
                             "ID_ThumbNails",
                             "ID_LIcons",
                             "ID_SIcons",
                             "ID_List",
                             "ID_Detail",
                             "ID_mnuFile",
                             "ID_mnuSlideShow",
                             "ID_mnuOpenFile",
                             "ID_mnuUtilities",
                             "ID_mnuHelp",
                             "ID_mnuCloseFile",
                             "ID_mnuOpenFileInternet",
                             "ID_mnuCapture",
                             "ID_mnuTwainAcquireFiles",
                             "ID_mnuTwainSelectSource",
                             "ID_mnuFindFiles",
                             "ID_mnuFindNext",
                             "ID_OpenBtn",
                             "ID_FindBtn",
                             "ID_FindNextBtn",
                             "ID_HelpBtn",
                             "ID_QPictBtn",
                             "ID_PictureBtn",
                             "ID_mnuThumbNails",
                             "ID_mnuApplicationOLE",
                             "ID_mnuCopyFile",
                             "ID_mnuRenameFile",
                             "ID_mnuDeleteFile",
                             "ID_mnuConvertFiles",
                             "ID_mnuFileProperties",
                             "ID_mnuPrinterSetup",
                             "ID_mnuPrintPictures",
                             "ID_mnuE-Mail",
                             "ID_mnuExit",
                             "ID_mnuE-MailAddresses",
                             "ID_mnuSend",
                             "ID_mnuReceive",
                             "ID_mnuRunSlideShow",
                             "ID_mnuCreateSlideShow",
                             "ID_mnuSetFolders",
                             "ID_mnuSetColors",
                             "ID_mnuSetOptions",
                             "ID_mnuSelectComputer",
                             "ID_mnuRefreshFileList",
                             "ID_mnuCollapse",
                             "ID_mnuHelpContents",
                             "ID_mnuHelpSearch",
                             "ID_mnuQuickTips",
                             "ID_mnuAbout",
                             "ID_SoundBtn",
                             "ID_MusicBtn",
                             "ID_VideoBtn",
                             "ID_TextBtn",
                             "ID_AllBtn",
                             "ID_SetFolderBtn",
                             "ID_ExitBotBtn",
                             "ID_Separator1",
                             "ID_Date",
                             "ID_Time",
                             "ID_Stop",
                             "ID_RefreshBtn",
                             "ID_mnuNewFolder",
                             "ID_mnuFileBatchRename",
                             "ID_mnuCreateHTMLPages",
                             "ID_Status",
                             "ID_MediaOpen",
                             "ID_MediaClose",
                             "ID_MediaPlay",
                             "ID_MediaStop",
                             "ID_MediaPause",
                             "ID_MediaControls",
                             "ID_MediaFileLabel",
                             "ID_MediaHelp",
                             "ID_MediaStatus",
                             "ID_MediaSelect",
                             "ID_SSOpen",
                             "ID_SSOpenFile",
                             "ID_SSSelect",
                             "ID_SSHelp",
                             "ID_mnuRunSlideShowonCurrentFolder",
                             "ID_OpenPrint",
                             "ID_PrintHelp",
                             "ID_PrintSelect",
                             "ID_ReceiveFirst",
                             "ID_ReceiveNext",
                             "ID_ReadAll-UnRead",
                             "ID_EMailSelect",
                             "ID_Reply",
                             "ID_Forward",
                             "ID_Addresses",
                             "ID_AddAddresses",
                             "ID_EMailStatus",
                             "ID_EMailHelp",
                             "ID_ThroughOutlookExp",
                             "ID_Send",
                             "ID_DstOpen",
                             "ID_DstSelect",
                             "ID_DstOpenDistribution",
                             "ID_DstHelp",
                             "ID_DstStatus",
                             "ID_mnuCreateZipFile",
                             "ID_SetColors",
                             "ID_GeneralOptions",
                             "ID_SearchandThumbNails",
                             "ID_EMailOptions",
                             "ID_OptionsHelp",
                             "ID_GoBtn"};

// One row per tool, with the caption and tool tip exactly as stored, & mnemonic markers included,
// e.g. "E&xit".
struct Stored {
    // The tool's id as it appears in COLLECTION.
    const char* id;
    const char* caption;
    const char* toolTip; // "" where the tool has none
};

// The dispatched tools in dispatch order, with their stored caption and tool tip.
const Stored DISPATCHED[] = {
    {"ID_FindBtn", "Find", "Find Pictures, Text, and Multimedia Files"},
    {"ID_FindNextBtn", "FindNextBtn", "Find Next Folder with Files of Selected File Type"},
    {"ID_OpenBtn", "OpenBtn", "Open File"},
    {"ID_Select", "Select", "Select Files for Display, Slide Show, to Print or to E-Mail"},
    {"ID_Print", "Print", "Print Pictures"},
    {"ID_SendEMail", "Send", "Send Pictures and other Files"},
    {"ID_Receive", "Receive", "Receive Pictures and E-Mail"},
    {"ID_ThumbNails", "ThumbNails", "Display Folder with Thumbnails"},
    {"ID_Stop", "Stop", ""},
    {"ID_FolderUp", "FolderUp", "Move Up one Folder"},
    {"ID_LIcons", "LIcons", "Display Folder with Large Icons"},
    {"ID_SIcons", "SIcons", "Display Folder with Small Icons"},
    {"ID_List", "List", "Display Folder Files with List Icons"},
    {"ID_Detail", "Detail", "Display Files in the Folder showing File Details"},
    {"ID_QPictBtn", "QPictBtn", "Quick View of Picture"},
    {"ID_RefreshBtn", "Refresh", "Refresh Folder/File Explorer List"},
    {"ID_HelpBtn", "HelpBtn", "Help with Kolvane"},
    {"ID_PictureBtn", "Picture Files", "Set Filter to Picture File Types"},
    {"ID_SoundBtn", "Sound Files", "Set Filter to Sound/Wave File Types"},
    {"ID_MusicBtn", "Music Files", "Set Filter to Music File Types"},
    {"ID_VideoBtn", "Video Files", "Set Filter to Video File Types"},
    {"ID_TextBtn", "Text Files", "Set Filter to Text File Types"},
    {"ID_AllBtn", "All Files", "Set Filter to All File Types"},
    {"ID_SetFolderBtn", "SetFolderBtn", "Set Folder/File List to Next Folder on Folder List"},
    {"ID_ExitBotBtn", "ExitBotBtn", "Exit Kolvane"},
    {"ID_mnuAbout", "About Kolvane", ""},
    {"ID_mnuCapture", "Capture Screen", "Capture Screen"},
    {"ID_mnuCloseFile", "Close File", ""},
    {"ID_mnuCollapse", "Collapse Device/Folder Tree List", ""},
    {"ID_mnuConvertFiles", "Convert Files", ""},
    {"ID_mnuCopyFile", "Copy File", ""},
    {"ID_mnuNewFolder", "Create New Folder", "Create a New Folder in current Folder"},
    {"ID_mnuDeleteFile", "Delete File", ""},
    {"ID_mnuFileBatchRename", "Batch File Rename",
     "Select a Batch of Files from any location and Rename all the Files with the same Prefix Plus a Number"},
    {"ID_mnuE-MailAddresses", "E-Mail Addresses", ""},
    {"ID_mnuExit", "E&xit", ""},
    {"ID_mnuFileProperties", "File Properties", ""},
    {"ID_mnuFindFiles", "Find Files", ""},
    {"ID_mnuFindNext", "Find Next", ""},
    {"ID_mnuHelpContents", "Help Contents", ""},
    {"ID_mnuHelpSearch", "Search for Help Topic", ""},
    {"ID_mnuOpenFile", "&Open File", ""},
    {"ID_mnuOpenFileInternet", "Open File Located on the Internet", ""},
    {"ID_mnuPrinterSetup", "Printer Setup", ""},
    {"ID_mnuPrintPictures", "Print Pictures", ""},
    {"ID_mnuQuickTips", "Quick Tips", ""},
    {"ID_mnuReceive", "Receive Pictures", ""},
    {"ID_mnuRefreshFileList", "Refresh File List", ""},
    {"ID_mnuRenameFile", "Rename File", ""},
    {"ID_mnuSelectComputer", "Select Computer from Network", ""},
    {"ID_mnuSend", "Send Pictures", ""},
    {"ID_mnuSetColors", "Set Application Colors", ""},
    {"ID_mnuSetFolders", "Set Working Folders", ""},
    {"ID_mnuSetOptions", "Set Application Options", ""},
    {"ID_mnuCreateHTMLPages", "Create HTML Pages", "Create HTML Pages from Pictures"},
    {"ID_mnuCreateZipFile", "Create Zip File", "Create Zip File from Selected Files"},
    {"ID_mnuThumbNails", "Quick View of Pictures in a Folder (ThumbNails)", ""},
    {"ID_mnuTwainAcquireFiles", "Twain Acquire Files", ""},
    {"ID_mnuTwainSelectSource", "Twain Select Source", ""},
    {"ID_mnuApplicationOLE", "Edit File with another Application", ""},
    {"ID_mnuRunSlideShow", "Run Slide Show", ""},
    {"ID_mnuCreateSlideShow", "Create or Edit Slide Show", ""},
    {"ID_mnuRunSlideShowonCurrentFolder", "Run Slide Show on Current Folder",
     "Run Quick Slide Show on current Folder"},
    {"ID_SSOpen", "Open Slide Show", "Open Slide Show File"},
    {"ID_SSOpenFile", "Open File for Slide Show", "Open File to Add to Slide Show"},
    {"ID_SSSelect", "Select Files for Slide Show", "Select Files for current Slide Show"},
    {"ID_SSHelp", "Help with Slide Show", "Help with Creating Slide Shows"},
    {"ID_MediaOpen", "Open Media", "Open Music or Video File"},
    {"ID_MediaSelect", "Media Select",
     "Select Multimedia Files in a batch for Multimedia Player, Slide Show, etc."},
    {"ID_MediaClose", "Close Media", "Disconnect from Multimedia File"},
    {"ID_MediaPlay", "Play Media", "Play Multimedia File"},
    {"ID_MediaStop", "Media Stop", "Stop Multimedia File from Playing"},
    {"ID_MediaPause", "Media Pause", "Pause Multimedia File from Playing"},
    {"ID_MediaControls", "Media Controls", "Display Multimedia Controls"},
    {"ID_MediaStatus", "Media Status", "Display Media Status"},
    {"ID_MediaHelp", "Media Help", "Help with Music and Video Player"},
    {"ID_OpenPrint", "Open Picture to Print", "Open Image File to Print"},
    {"ID_PrintSelect", "Select Images to Print", "Select Files to Print - Up to 8 Images"},
    {"ID_PrintHelp", "Help with Printing", "Help with Printing Pictures and Images"},
    {"ID_ReceiveFirst", "Receive EMail", "Receive E-Mail"},
    {"ID_ReceiveNext", "ReceiveNext", "Receive Next Message"},
    {"ID_ReadAll-UnRead", "Read All", "Read All Messages or Read only New Messages"},
    {"ID_EMailStatus", "- Send Mode -", "EMail Current Mode - Send or Receive"},
    {"ID_EMailSelect", "Select EMail Files", "Select Files to EMail"},
    {"ID_Send", "Send", "Send E-Mail"},
    {"ID_Addresses", "AddressBook", "Open Address Book"},
    {"ID_AddAddresses", "Add to Address Book", "Add the current E-Mail Address to Address Book"},
    {"ID_GoBtn", "Go", "Go to Selected Web Page in EMail Message."},
    {"ID_ThroughOutlookExp", "By Send Dialog", "Send E-Mail through the Send Dialog"},
    {"ID_Reply", "Reply", "Reply to E-Mail"},
    {"ID_Forward", "Forward", "Forward E-Mail"},
    {"ID_EMailHelp", "EMail Help", "Help with using EMail and Attachments"},
    {"ID_DstOpen", "Open File to Add", "Open Files"},
    {"ID_DstSelect", "Select Files to Distribute", "Select Files to Distribute"},
    {"ID_DstOpenDistribution", "View Distribution Log", "View Log of most Recent Distribution Transaction"},
    {"ID_DstHelp", "DstHelp", "Help with Batch Renaming, Batch Converting, and Creating HTML Page"},
    {"ID_SetColors", "Set Colors", "Set Window and Window Component Colors"},
    {"ID_GeneralOptions", "General Options", "Set General Program Options"},
    {"ID_SearchandThumbNails", "Search and ThumbNails", "Set Options for Search and ThumbNails"},
    {"ID_EMailOptions", "E-Mail Options", "Set E-Mail Options"},
    {"ID_OptionsHelp", "Options Help", "Help with setting Program Options"},
};

// The tools that carry no command.
const Stored INERT[] = {
    {"ID_mnuFile", "&File", ""},
    {"ID_mnuE-Mail", "E-&Mail", ""},
    {"ID_mnuSlideShow", "&Slide Show", ""},
    {"ID_mnuUtilities", "&Utilities", ""},
    {"ID_mnuHelp", "&Help", ""},
    {"ID_Status", "Searching ...", ""},
    {"ID_Date", "", ""},
    {"ID_Time", "", ""},
    {"ID_MediaFileLabel", "", "Current Multimedia File"},
    {"ID_DstStatus", "DstStatus", ""},
    {"ID_Separator1", "", ""},
};

} // namespace

TEST_F(MainToolBarTest, CollectionHoldsEveryToolInOrder) {
    // mainToolIds must list the same 112 ids in the same order as COLLECTION.
    EXPECT_EQ(mainToolIds(), COLLECTION);
    // This is an ASSERT so the loop below never asks for a position beyond the count.
    ASSERT_EQ(comp->count(), 112);
    // Positions are 1-based: idAt(pos) must equal COLLECTION[pos - 1], so idAt(26) is ID_HelpBtn,
    // at index 25.
    for (int pos = 1; pos <= 112; ++pos)
        EXPECT_EQ(comp->idAt(pos), COLLECTION[pos - 1]) << pos;
    // Positions other code uses.
    EXPECT_EQ(comp->idAt(26), "ID_HelpBtn");
    EXPECT_EQ(comp->idAt(27), "ID_QPictBtn");
    EXPECT_EQ(comp->idAt(29), "ID_mnuThumbNails");
}

TEST_F(MainToolBarTest, CaptionsAndToolTips) {
    int rows = 0;
    // Both tables are walked in one loop through vectors copied from the arrays. Each row must
    // name an existing tool whose caption and tool tip match exactly, with an empty string where
    // the tool has none.
    for (const auto& table : {std::vector<Stored>(std::begin(DISPATCHED), std::end(DISPATCHED)),
                              std::vector<Stored>(std::begin(INERT), std::end(INERT))})
        for (const Stored& s : table) {
            ++rows;
            // This is an ASSERT because the caption and tool tip are read for that id next.
            ASSERT_TRUE(comp->hasTool(s.id)) << s.id;
            EXPECT_EQ(comp->caption(s.id), QString::fromUtf8(s.caption)) << s.id;
            EXPECT_EQ(comp->toolTip(s.id), QString::fromUtf8(s.toolTip)) << s.id;
        }
    // The 101 dispatched rows plus the 11 inert ones must add up to the collection's 112.
    EXPECT_EQ(rows, 112) << "every tool is either dispatched or inert";
}

TEST_F(MainToolBarTest, DispatchComparesTheIdsInTableOrder) {
    QStringList expected;
    for (const Stored& s : DISPATCHED)
        expected << s.id;
    // dispatchedToolIds lists the ids in the order Kolvanex1's dispatch compares them, which must
    // be DISPATCHED's id column in order.
    EXPECT_EQ(Kolvanex1::dispatchedToolIds(), expected);
    EXPECT_EQ(Kolvanex1::dispatchedToolIds().size(), 101);
    // Building a set from the 101 ids and getting 101 back shows no id is listed twice.
    EXPECT_EQ(QSet<QString>(expected.begin(), expected.end()).size(), 101) << "no id twice";
}

TEST_F(MainToolBarTest, Kinds) {
    const QSet<QString> state{"ID_LIcons",
                              "ID_SIcons",
                              "ID_List",
                              "ID_Detail",
                              "ID_QPictBtn",
                              "ID_PictureBtn",
                              "ID_SoundBtn",
                              "ID_MusicBtn",
                              "ID_VideoBtn",
                              "ID_TextBtn",
                              "ID_AllBtn",
                              "ID_MediaControls",
                              "ID_MediaStatus",
                              "ID_ReadAll-UnRead",
                              "ID_EMailStatus",
                              "ID_ThroughOutlookExp",
                              "ID_DstOpenDistribution",
                              "ID_SetColors",
                              "ID_GeneralOptions",
                              "ID_SearchandThumbNails",
                              "ID_EMailOptions"};
    const QSet<QString> menus{"ID_mnuFile", "ID_mnuE-Mail", "ID_mnuSlideShow", "ID_mnuUtilities",
                              "ID_mnuHelp"};
    const QSet<QString> fields{"ID_Status", "ID_Date", "ID_Time", "ID_DstStatus"};
    // Each id's expected kind is chosen in a fixed order: the state set, then the five menus, then
    // the fields or any other ID_mnu id, then the one label, else a plain button. The menus are
    // tested before the prefix because they also start with ID_mnu, so ID_mnuFile is a Menu while
    // ID_mnuOpenFile is a TextEntry. ID_Separator1 falls through to Button.
    for (const QString& id : COLLECTION) {
        const ToolDef* d = comp->definition(id);
        // This is an ASSERT because d is dereferenced below.
        ASSERT_NE(d, nullptr) << id.toStdString();
        ToolKind want = ToolKind::Button;
        if (state.contains(id))
            want = ToolKind::StateButton;
        else if (menus.contains(id))
            want = ToolKind::Menu;
        else if (fields.contains(id) || id.startsWith("ID_mnu"))
            want = ToolKind::TextEntry; // menu entries and the menu bar's fields
        else if (id == "ID_MediaFileLabel")
            want = ToolKind::Label;
        // The kinds are compared as ints so a mismatch prints numbers.
        EXPECT_EQ(static_cast<int>(d->kind), static_cast<int>(want)) << id.toStdString();
    }
}

TEST_F(MainToolBarTest, CategoriesAndTheOptionsGroup) {
    // The six filter buttons share the category Filters.
    for (const char* id :
         {"ID_PictureBtn", "ID_SoundBtn", "ID_MusicBtn", "ID_VideoBtn", "ID_TextBtn", "ID_AllBtn"})
        EXPECT_EQ(comp->category(id), "Filters") << id;
    // The quick-folder button and the bottom exit button share FilterLeft.
    EXPECT_EQ(comp->category("ID_SetFolderBtn"), "FilterLeft");
    EXPECT_EQ(comp->category("ID_ExitBotBtn"), "FilterLeft");
    EXPECT_EQ(comp->category("ID_Separator1"), "General");
    const QSet<QString> options{"ID_SetColors", "ID_GeneralOptions", "ID_SearchandThumbNails",
                                "ID_EMailOptions"};
    // Only the four option-page tools belong to the group Options; every other tool's group must
    // be an empty QString.
    for (const QString& id : COLLECTION)
        EXPECT_EQ(comp->definition(id)->group, options.contains(id) ? QString("Options") : QString())
            << id.toStdString();

    // Pressing one of the group releases the others.
    comp->setState("ID_SetColors", true);
    comp->click("ID_EMailOptions");
    EXPECT_TRUE(comp->state("ID_EMailOptions"));
    EXPECT_FALSE(comp->state("ID_SetColors"));
}

TEST_F(MainToolBarTest, BarsInOrder) {
    // Each bar's items in order: tool ids, BAR_SEPARATOR dividers and ID_Separator1 spacers, which
    // may repeat. Bar 2, MenuBar1, holds the five menus and the status, date and time fields with
    // spacers between them.
    const std::vector<std::pair<QString, QStringList>> bars{
        {"ToolBar1",
         {"ID_FindBtn",
          "ID_FindNextBtn",
          "ID_OpenBtn",
          "ID_Print",
          SEP,
          SP,
          "ID_SendEMail",
          "ID_Receive",
          SEP,
          SP,
          "ID_FolderUp",
          "ID_Select",
          SEP,
          SP,
          "ID_ThumbNails",
          "ID_Stop",
          "ID_LIcons",
          "ID_SIcons",
          "ID_List",
          "ID_Detail",
          "ID_QPictBtn",
          "ID_RefreshBtn",
          SP,
          SEP,
          SP,
          "ID_HelpBtn"}},
        {"MenuBar1",
         {"ID_mnuFile", "ID_mnuE-Mail", "ID_mnuSlideShow", "ID_mnuUtilities", "ID_mnuHelp", SP, SP, SP,
          "ID_Status", SP, SP, "ID_Date", SP, SP, "ID_Time"}},
        {"ToolBar2",
         {"ID_MediaOpen", "ID_MediaClose", "ID_MediaSelect", SEP, SP, "ID_MediaPlay", "ID_MediaPause",
          "ID_MediaStop", "ID_MediaControls", "ID_MediaStatus", SP, SEP, "ID_MediaFileLabel", SEP, SP,
          "ID_MediaHelp"}},
        {"ToolBar3", {"ID_SSOpen", "ID_SSOpenFile", "ID_SSSelect", SEP, "ID_SSHelp"}},
        {"ToolBar4", {"ID_OpenPrint", SP, SP, SP, "ID_PrintSelect", SP, SP, SP, SEP, "ID_PrintHelp"}},
        {"ToolBar5",
         {"ID_ReceiveFirst",
          "ID_ReceiveNext",
          SEP,
          "ID_ReadAll-UnRead",
          SEP,
          "ID_EMailStatus",
          SEP,
          "ID_EMailSelect",
          SEP,
          "ID_Reply",
          "ID_Forward",
          "ID_Addresses",
          "ID_AddAddresses",
          SEP,
          "ID_GoBtn",
          SEP,
          "ID_Send",
          "ID_ThroughOutlookExp",
          SEP,
          "ID_EMailHelp"}},
        {"ToolBar6",
         {"ID_DstOpen", "ID_DstSelect", SEP, "ID_DstStatus", SEP, "ID_DstOpenDistribution", SP, SEP,
          "ID_DstHelp"}},
        {"ToolBar7",
         {"ID_SetColors", SP, "ID_GeneralOptions", SP, "ID_SearchandThumbNails", SP, "ID_EMailOptions", SEP,
          "ID_OptionsHelp"}},
    };
    // This is an ASSERT because the loop reads all eight bars; bars are numbered from 1, so bars[n
    // - 1] holds bar n.
    ASSERT_EQ(comp->barCount(), 8);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(comp->barName(n), bars[static_cast<size_t>(n - 1)].first) << n;
        EXPECT_EQ(comp->barItems(n), bars[static_cast<size_t>(n - 1)].second) << n;
    }
    EXPECT_EQ(comp->toolBar(2), nullptr) << "bar 2 is the menu bar";

    // The filter and quick-folder tools stand on no bar.
    QSet<QString> onBars;
    // Every bar's items, spacers and dividers included, go into one set for the check that
    // follows.
    for (int n = 1; n <= 8; ++n)
        for (const QString& item : comp->barItems(n))
            onBars << item;
    for (const char* id : {"ID_PictureBtn", "ID_SoundBtn", "ID_MusicBtn", "ID_VideoBtn", "ID_TextBtn",
                           "ID_AllBtn", "ID_SetFolderBtn", "ID_ExitBotBtn"})
        EXPECT_FALSE(onBars.contains(id)) << id;
}

TEST_F(MainToolBarTest, MenusShowTheirEntriesAndSeparators) {
    const std::vector<std::pair<QString, QStringList>> menus{
        {"ID_mnuFile",
         {"&Open File",
          "Close File",
          "Edit File with another Application",
          "Open File Located on the Internet",
          "Capture Screen",
          "-",
          "Twain Acquire Files",
          "Twain Select Source",
          "-",
          "Find Files",
          "Find Next",
          "-",
          "Quick View of Pictures in a Folder (ThumbNails)",
          "Edit File with another Application",
          "-",
          "Create New Folder",
          "Copy File",
          "Rename File",
          "Delete File",
          "Convert Files",
          "Batch File Rename",
          "File Properties",
          "-",
          "Printer Setup",
          "Print Pictures",
          "-",
          "E&xit"}},
        {"ID_mnuE-Mail", {"Send Pictures", "Receive Pictures", "-", "E-Mail Addresses"}},
        {"ID_mnuSlideShow",
         {"Run Slide Show", "Create or Edit Slide Show", "Run Slide Show on Current Folder"}},
        {"ID_mnuUtilities",
         {"Set Working Folders", "Set Application Colors", "Set Application Options", "-",
          "Create HTML Pages", "Create Zip File", "-", "Select Computer from Network", "Refresh File List",
          "Collapse Device/Folder Tree List"}},
        {"ID_mnuHelp", {"Help Contents", "Search for Help Topic", "Quick Tips", "-", "About Kolvane"}},
    };
    // Each menu is checked twice: once from the component's definition, with captions looked up by
    // tool id, and once from the QMenu it actually built.
    for (const auto& [menuId, captions] : menus) {
        // As defined ...
        QStringList defined;
        for (const QString& e : comp->menuEntries(menuId))
            defined << (e == MENU_SEPARATOR ? e : comp->caption(e));
        EXPECT_EQ(defined, captions) << menuId.toStdString();
        // ... and as the menu shows them.
        QMenu* menu = comp->menu(menuId);
        // This is an ASSERT because the menu's actions are read next.
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(shown, captions) << menuId.toStdString();
    }
    // The doubled entry is one tool.
    QStringList ole;
    // ID_mnuApplicationOLE appears twice in the File menu, third and fourteenth, and both actions
    // carry that id as their objectName.
    for (QAction* a : comp->menu("ID_mnuFile")->actions())
        if (a->objectName() == "ID_mnuApplicationOLE") ole << a->text();
    EXPECT_EQ(ole.size(), 2);
    // The menu bar shows the five menus in order.
    QStringList titles;
    // The host's own menu bar must show the five menu tools' captions, & markers included.
    for (QAction* a : host->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "E-&Mail", "&Slide Show", "&Utilities", "&Help"}));
}

TEST_F(MainToolBarTest, EveryButtonHasAShippedPicture) {
    // kvtest::sourcePath gives the shipped picture folder under the source tree.
    const QString bmps = kvtest::sourcePath(QStringLiteral("/data/Bmps"));
    int pictures = 0;
    // mainToolTable yields the definitions themselves, so each tool's kind and picture name are
    // read directly.
    for (const ToolDef& d : mainToolTable()) {
        const bool button = d.kind == ToolKind::Button || d.kind == ToolKind::StateButton;
        // Only Button and StateButton tools carry a picture, and the spacer ID_Separator1, a
        // Button by kind, is excluded. Every other tool's picture name must be empty.
        if (!button || d.id == SP) {
            EXPECT_TRUE(d.picture.isEmpty()) << d.id.toStdString();
            continue;
        }
        // This is an ASSERT because an empty name would make the path below the folder itself.
        ASSERT_FALSE(d.picture.isEmpty()) << d.id.toStdString();
        const QImage img(bmps + "/" + d.picture);
        EXPECT_FALSE(img.isNull()) << d.picture.toStdString();
        // Every shipped picture must load and be 24 x 24, and exactly 63 tools have one.
        EXPECT_EQ(img.size(), QSize(24, 24)) << d.picture.toStdString();
        ++pictures;
    }
    EXPECT_EQ(pictures, 63);
    // The thumbnail tool's pictures under their own names.
    for (const char* name : {"Stop.bmp", "ThumbToggle.Bmp"})
        EXPECT_FALSE(QImage(bmps + "/" + name).isNull()) << name;

    // Once the folder is set, the tools get icons; ID_Stop is checked too, because the thumbnail
    // tool's other pictures are shipped under their own names.
    comp->setPictureFolder(bmps);
    EXPECT_FALSE(comp->action("ID_FindBtn")->icon().isNull());
    EXPECT_FALSE(comp->action("ID_Stop")->icon().isNull());
}

TEST_F(MainToolBarTest, MissingPicturesLeaveToolsWithout) {
    // QTemporaryDir removes its folder when the test ends.
    QTemporaryDir empty;
    // The folder holds only a file named FindBtn.png whose content is not an image.
    kvtest::writeFile(empty.path() + "/FindBtn.png", "not a picture");
    comp->setPictureFolder(empty.path());
    // Neither the unreadable file nor an absent one gives an icon.
    EXPECT_TRUE(comp->action("ID_FindBtn")->icon().isNull());
    EXPECT_TRUE(comp->action("ID_Print")->icon().isNull());
    // A folder that does not exist also leaves the icons empty.
    comp->setPictureFolder(empty.path() + "/nowhere");
    EXPECT_TRUE(comp->action("ID_Print")->icon().isNull());
    // A tool left without a picture keeps its caption.
    EXPECT_EQ(comp->caption("ID_Print"), "Print");
}

TEST(NestedRuns, ClicksThatWouldStartASecondRun) {
    // Each case is a clicked tool id, whether thumbnails are being made and whether a search runs,
    // followed by the expected answer.
    struct Case {
        const char* id;
        // refused is the value startsNestedRun must return for that click.
        bool thumbnails, searching, refused;
    };
    const Case cases[] = {
        // Nothing running: everything goes.
        {"ID_FindBtn", false, false, false},
        {"ID_ThumbNails", false, false, false},
        {"ID_PictureBtn", false, false, false},
        // A search is running: no second search, no thumbnails, no new folder or filter.
        {"ID_FindBtn", false, true, true},
        {"ID_mnuFindNext", false, true, true},
        {"ID_ThumbNails", false, true, true},
        {"ID_mnuThumbNails", false, true, true},
        {"ID_SetFolderBtn", false, true, true},
        {"ID_HelpBtn", false, true, false},
        {"ID_Print", false, true, false},
        // Thumbnails are being made: the thumbnail tools are the stop request.
        {"ID_Stop", true, false, false},
        {"ID_mnuThumbNails", true, false, false},
        {"ID_FindNextBtn", true, false, true},
        {"ID_mnuFindFiles", true, false, true},
        {"ID_AllBtn", true, false, true},
        {"ID_FolderUp", true, false, true},
        {"ID_LIcons", true, false, false},
        {"ID_mnuExit", true, false, false},
        // A search that makes thumbnails can still be stopped.
        {"ID_Stop", true, true, false},
    };
    // startsNestedRun returns true when the click must be refused. For example, ID_FindBtn is
    // refused only while a search runs, and ID_Stop is allowed while thumbnails are made, even
    // during a search.
    for (const Case& c : cases)
        EXPECT_EQ(startsNestedRun(c.id, c.thumbnails, c.searching), c.refused)
            << c.id << " thumbnails " << c.thumbnails << " searching " << c.searching;
}
