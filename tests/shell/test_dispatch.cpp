// The main tool bar's dispatch to the commands, the file-dependent tools and the dispatcher's own
// commands (print entry, printer set-up, colours and options, close, help).
#include "startedwindow.h"

#include "batch/distributepanel.h"
#include "browse/select1.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "shell/about1.h"
#include "shell/maintoolbar.h"
#include "shell/optionspanel.h"
#include "shell/tipwindows.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

using namespace kv;

namespace {

// The fixture adds nothing to kvtest::StartedWindowTest. The tests here use its start(), G(),
// path(), visibleBars() and dialogs members, and each test begins by calling start() to get the
// main window.
class DispatchTest : public kvtest::StartedWindowTest {};

// A tool whose command is still a seam: the seam it reaches, and the mode the dispatcher sets first.
struct SeamRow {
    const char* id;
    const char* seam;
    // When this is null, the row's SELECT_MODE is not checked. When it is set, the test expects
    // G().SELECT_MODE to hold this value after the click.
    const char* selectMode = nullptr; // SELECT_MODE afterwards
    // Same rule as selectMode, but the value is compared with the window's WKSENTRECVD after the
    // click.
    const char* sendMode = nullptr;   // WKSENTRECVD afterwards
};

// Each tool id is paired with the name the dispatcher leaves in lastSeam. Several ids share one
// seam: ID_FindBtn and ID_mnuFindFiles both give "FindFileRoutine". BusyToolBarIgnoresEveryClick
// reuses this table to prove that no row reaches its seam.
const SeamRow SEAM_ROWS[] = {
    {"ID_FindBtn", "FindFileRoutine"},
    {"ID_FindNextBtn", "FindNext"},
    {"ID_mnuFindFiles", "FindFileRoutine"},
    {"ID_mnuFindNext", "FindNext"},
    {"ID_mnuOpenFileInternet", "ShowOpenUrlDialog"},
    {"ID_mnuSelectComputer", "SelectNetworkComputer"},
    {"ID_mnuRunSlideShow", "ShowSlideShowRunner"},
    {"ID_mnuRunSlideShowonCurrentFolder", "ShowSlideShowRunner"},
    {"ID_SSOpen", "SSOpenBtn_Click"},
    {"ID_SSOpenFile", "SSOpenPictBtn_Click"},
    {"ID_SSHelp", "SSHelpBtn_Click"},
    // The media tab's tools are followed in tests/media.
};

// These are menu headers, status panels, a separator and an id that no tool carries. A click on
// any of them must record no seam and must leave the selected tab and the visible bars as they
// were.
const char* const INERT_IDS[] = {"ID_mnuFile",        "ID_mnuE-Mail", "ID_mnuSlideShow", "ID_mnuUtilities",
                                 "ID_mnuHelp",        "ID_Status",    "ID_Date",         "ID_Time",
                                 "ID_MediaFileLabel", "ID_DstStatus", "ID_Separator1",   "ID_NoSuchTool"};

} // namespace

TEST_F(DispatchTest, EachToolReachesItsCommand) {
    Kolvanex1& w = start();
    for (const SeamRow& row : SEAM_ROWS) {
        // lastSeam and both modes are reset before every row, so a value left by the previous row
        // cannot satisfy this row's checks. No row expects "x", so a stale mode would fail.
        w.lastSeam.clear();
        G().SELECT_MODE = "x";
        w.WKSENTRECVD = "x";
        // ToolBarComp1_ToolClick is the dispatcher entry point and takes the tool id as a string.
        // This bypasses the tool bar's own enabled check.
        w.ToolBarComp1_ToolClick(row.id);
        EXPECT_EQ(w.lastSeam, row.seam) << row.id;
        if (row.selectMode) {
            EXPECT_EQ(G().SELECT_MODE, row.selectMode) << row.id;
        }
        if (row.sendMode) {
            EXPECT_EQ(w.WKSENTRECVD, row.sendMode) << row.id;
        }
    }
}

// The tools that open the selection window, with the mode each sets first.
TEST_F(DispatchTest, SelectionToolsOpenTheSelectionWindow) {
    Kolvanex1& w = start();
    // Each tool is paired with the one-letter SELECT_MODE it must set. For example, ID_PrintSelect
    // gives "P".
    const std::pair<const char*, const char*> tools[] = {{"ID_Select", "O"},      {"ID_SSSelect", "S"},
                                                         {"ID_MediaSelect", "M"}, {"ID_PrintSelect", "P"},
                                                         {"ID_EMailSelect", "E"}, {"ID_DstSelect", "D"}};
    for (const auto& [id, mode] : tools) {
        G().SELECT_MODE = "x";
        w.ToolBarComp1_ToolClick(id);
        EXPECT_EQ(G().SELECT_MODE, mode) << id;
        // ASSERT stops the test at the first tool that leaves no selection window open.
        ASSERT_NE(Select1::openWindow(), nullptr) << id;
        EXPECT_TRUE(G().SELECTOPEN_FLG) << id;
    }
    // One window serves every command: a second command only changes the mode.
    EXPECT_EQ(w.findChildren<Select1*>().size(), 1);
    // The media tab's own button sets the media mode.
    G().SELECT_MODE = "x";
    // The media panel's own button is clicked directly, without going through the dispatcher.
    w.media->SelectMPlayList->click();
    EXPECT_EQ(G().SELECT_MODE, "M");
}

TEST_F(DispatchTest, OptionsAboutAndTipTools) {
    Kolvanex1& w = start();
    // The options tab is opened first. The page tools are then listed out of index order, so each
    // click must really change the page.
    w.ToolBarComp1_ToolClick("ID_mnuSetOptions");
    const std::pair<const char*, int> pages[] = {
        {"ID_SearchandThumbNails", 2}, {"ID_EMailOptions", 3}, {"ID_GeneralOptions", 1}, {"ID_SetColors", 0}};
    for (const auto& [id, page] : pages) {
        w.ToolBarComp1_ToolClick(id);
        EXPECT_EQ(w.options->visiblePage(), page) << id;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!w.options->SSFrame7[static_cast<size_t>(i)]->isHidden(), i == page) << id;
        // The colours page (0) uses help context 34. Every other page uses 35.
        EXPECT_EQ(w.options->helpContextId(), page == 0 ? 34 : 35) << id;
    }
    w.ToolBarComp1_ToolClick("ID_mnuAbout");
    EXPECT_NE(About1::openWindow(), nullptr);
    w.ToolBarComp1_ToolClick("ID_mnuQuickTips");
    EXPECT_NE(QuikTip1::openWindow(), nullptr);
    EXPECT_TRUE(G().QUIKTIP_FLG);
    // Without a help folder the help command says what is missing and the window stays usable.
    dialogs->clear();
    w.ToolBarComp1_ToolClick("ID_OptionsHelp");
    EXPECT_TRUE(w.ToolBarComp1->enabled("ID_mnuHelpContents"));
}

TEST_F(DispatchTest, ModesSetAroundTheirCommands) {
    Kolvanex1& w = start();
    w.ToolBarComp1_ToolClick("ID_mnuE-MailAddresses");
    // The address-book command leaves ADDRBOOK_MODE at "O" after it returns.
    EXPECT_EQ(G().ADDRBOOK_MODE, "O");
    // The flags are back at rest once the command has returned.
    w.ToolBarComp1_ToolClick("ID_mnuRunSlideShowonCurrentFolder");
    EXPECT_FALSE(G().SLSFOLDER_FLG);
    w.ToolBarComp1_ToolClick("ID_SSOpenFile");
    // Unlike SLSFOLDER_FLG, SSOPENPICT_MODE keeps the value the command set, "T".
    EXPECT_EQ(w.slideShow->SSOPENPICT_MODE, "T");
    // The print selection clears the label-edited flag.
    w.print->LABELEDIT_FLG = true;
    w.ToolBarComp1_ToolClick("ID_PrintSelect");
    EXPECT_FALSE(w.print->LABELEDIT_FLG);
}

TEST_F(DispatchTest, ViewAndFileTypeToolsRecordTheToolThatIsDown) {
    Kolvanex1& w = start();
    const std::pair<const char*, const char*> views[] = {
        {"ID_LIcons", "L"}, {"ID_SIcons", "S"}, {"ID_List", "I"}, {"ID_Detail", "D"}};
    for (const auto& [id, state] : views) {
        w.ToolBarComp1_ToolClick(id);
        // Each view tool leaves its own letter in HOLDBUTTON2_STATE. ID_List records "I", so it
        // stays distinct from ID_LIcons's "L".
        EXPECT_EQ(w.HOLDBUTTON2_STATE, state) << id;
    }
    const std::pair<const char*, const char*> types[] = {{"ID_PictureBtn", "P"}, {"ID_SoundBtn", "S"},
                                                         {"ID_MusicBtn", "M"},   {"ID_VideoBtn", "V"},
                                                         {"ID_TextBtn", "T"},    {"ID_AllBtn", "A"}};
    for (const auto& [id, state] : types) {
        w.ToolBarComp1_ToolClick(id);
        // The file-type tools use HOLDBUTTON_STATE. This keeps ID_SoundBtn's "S" separate from
        // ID_SIcons's "S".
        EXPECT_EQ(w.HOLDBUTTON_STATE, state) << id;
    }
}

TEST_F(DispatchTest, TabCommands) {
    Kolvanex1& w = start();
    w.ToolBarComp1_ToolClick("ID_mnuCreateSlideShow");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 3);
    // A tab's bar is shown next to bar 2, and its index is the tab index plus one. Tab 3 gives {2,
    // 4}, tab 4 gives {2, 5} and tab 7 gives {2, 8}.
    EXPECT_EQ(visibleBars(), (QList<int>{2, 4}));

    // The window is shown before the focusWidget() checks.
    w.show();
    w.ToolBarComp1_ToolClick("ID_mnuFileBatchRename");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 6);
    // Batch rename selects tab 6 and focuses the first batch button.
    EXPECT_EQ(w.focusWidget(), w.distribute->BatchBtn[0]);
    w.ToolBarComp1_ToolClick("ID_mnuCreateHTMLPages");
    EXPECT_EQ(w.focusWidget(), w.distribute->BatchBtn[3]);
    EXPECT_FALSE(w.distribute->BatchBtn[3]->isChecked()) << "focus only, no mode change";

    w.lastSeam.clear();
    w.ToolBarComp1_ToolClick("ID_mnuSetOptions");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 7);
    // Opening the options through ID_mnuSetOptions shows the general page (1). The colours page
    // (0) is shown only when ID_mnuSetColors is used before the tools tab was visited.
    EXPECT_EQ(w.options->visiblePage(), 1);
    EXPECT_EQ(visibleBars(), (QList<int>{2, 8}));
}

TEST_F(DispatchTest, ColoursBeforeTheToolsTabWasVisited) {
    Kolvanex1& w = start();
    // TOOLSTABFIRST_FLG is true right after start(). The first visit to the tools tab clears it.
    ASSERT_TRUE(w.TOOLSTABFIRST_FLG);
    w.ToolBarComp1_ToolClick("ID_mnuSetColors");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 7);
    EXPECT_TRUE(w.ToolBarComp1->state("ID_SetColors")) << "the first visit puts the colours tool down";
    EXPECT_FALSE(w.TOOLSTABFIRST_FLG);
    EXPECT_EQ(w.options->visiblePage(), 0);
    EXPECT_EQ(w.options->helpContextId(), 34);
}

TEST_F(DispatchTest, ExitAndQuit) {
    Kolvanex1& w = start();
    w.show();
    w.ToolBarComp1_ToolClick("ID_mnuExit");
    // ID_mnuExit hides the main window but leaves ABORT_FLG false.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(G().ABORT_FLG);
}

TEST_F(DispatchTest, InertToolsDoNothing) {
    Kolvanex1& w = start();
    // The tab and the bars are recorded before the clicks, so any change caused by an inert tool
    // is detected.
    const int tab = w.TabStrip1->selectedIndex();
    const QList<int> bars = visibleBars();
    for (const char* id : INERT_IDS) {
        w.lastSeam.clear();
        w.ToolBarComp1_ToolClick(id);
        EXPECT_TRUE(w.lastSeam.isEmpty()) << id;
    }
    EXPECT_EQ(w.TabStrip1->selectedIndex(), tab);
    EXPECT_EQ(visibleBars(), bars);
}

TEST_F(DispatchTest, BusyToolBarIgnoresEveryClick) {
    Kolvanex1& w = start();
    // While TOOLBARBUSY_FLG is set, every click is dropped, including tab commands. That is why
    // the selected tab stays at 1.
    w.TOOLBARBUSY_FLG = true;
    for (const SeamRow& row : SEAM_ROWS) {
        w.ToolBarComp1_ToolClick(row.id);
        EXPECT_TRUE(w.lastSeam.isEmpty()) << row.id;
    }
    w.ToolBarComp1_ToolClick("ID_mnuCreateSlideShow");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 1);
    // Once the flag is cleared, the same dispatcher reaches its seam again.
    w.TOOLBARBUSY_FLG = false;
    w.ToolBarComp1_ToolClick("ID_FindBtn");
    EXPECT_EQ(w.lastSeam, "FindFileRoutine");
}

TEST_F(DispatchTest, NoSecondRunStartsInsideARunningOne) {
    Kolvanex1& w = start();
    // While SEARCHING_FLG is set, the find tools and the thumbnail tools are refused. Unrelated
    // commands such as About still run.
    w.SEARCHING_FLG = true;
    for (const char* id : {"ID_FindBtn", "ID_mnuFindNext"}) {
        w.ToolBarComp1_ToolClick(id);
        EXPECT_TRUE(w.lastSeam.isEmpty()) << id;
    }
    for (const char* id : {"ID_ThumbNails", "ID_mnuThumbNails"}) {
        w.ToolBarComp1_ToolClick(id);
        EXPECT_FALSE(G().THUMBMODE_FLG) << id << ": no thumbnail run starts during a search";
    }
    w.ToolBarComp1_ToolClick("ID_mnuAbout");
    EXPECT_TRUE(G().ABOUTOPEN_FLG) << "other commands still run";
    // About is closed before the second half of the test, which blocks on THUMBRUN_FLG instead.
    w.UnloadModelessWindow("About1");
    w.SEARCHING_FLG = false;

    w.lastSeam.clear();
    // A running thumbnail generation also blocks a new search.
    G().THUMBRUN_FLG = true;
    w.ToolBarComp1_ToolClick("ID_FindBtn");
    EXPECT_TRUE(w.lastSeam.isEmpty());
    G().THUMBMODE_FLG = true;
    // ID_Stop is checked with THUMBMODE_FLG set, and must set THUMBSTOP_FLG.
    w.ToolBarComp1_ToolClick("ID_Stop");
    EXPECT_TRUE(G().THUMBSTOP_FLG) << "the stop request reaches the running generation";
    G().THUMBRUN_FLG = false;
    G().THUMBMODE_FLG = false;
}

TEST_F(DispatchTest, ClicksFromTheMenusAndBars) {
    Kolvanex1& w = start();
    QStringList raised;
    // Every id the tool bar signals through toolClick is recorded, so the test can see which ids
    // the menu actions raise.
    QObject::connect(w.ToolBarComp1, &ToolBarComp::toolClick, [&](const QString& id) { raised << id; });
    for (QAction* a : w.ToolBarComp1->menu("ID_mnuHelp")->actions())
        if (a->objectName() == "ID_mnuAbout") a->trigger();
    EXPECT_NE(About1::openWindow(), nullptr);
    // Both entries of the doubled File menu tool raise the one tool (a file tool: on once a file is chosen).
    w.EnableSelectMenus();
    // The File menu holds two actions with the objectName ID_mnuApplicationOLE. The loop triggers
    // both, which is why the id appears twice in raised.
    for (QAction* a : w.ToolBarComp1->menu("ID_mnuFile")->actions())
        if (a->objectName() == "ID_mnuApplicationOLE") a->trigger();
    EXPECT_EQ(raised, (QStringList{"ID_mnuAbout", "ID_mnuApplicationOLE", "ID_mnuApplicationOLE"}));
    w.lastSeam.clear();
    // This triggers the bar's QAction rather than calling ToolBarComp1_ToolClick. The click must
    // still reach the dispatcher's seam.
    w.ToolBarComp1->action("ID_FindBtn")->trigger();
    EXPECT_EQ(w.lastSeam, "FindFileRoutine");
}

TEST_F(DispatchTest, FileToolsFollowTheSelection) {
    Kolvanex1& w = start();
    // EnableSelectMenus and DisableSelectMenus switch these tools on and off together.
    const QStringList common{"ID_mnuCloseFile",      "ID_mnuConvertFiles",
                             "ID_mnuCopyFile",       "ID_mnuDeleteFile",
                             "ID_mnuPrintPictures",  "ID_mnuFileProperties",
                             "ID_mnuApplicationOLE", "ID_mnuRenameFile",
                             "ID_mnuSend",           "ID_Print",
                             "ID_SendEMail"};
    ToolBarComp& bar = *w.ToolBarComp1;
    // After start-up every file tool is off.
    for (const QString& id : common)
        EXPECT_FALSE(bar.enabled(id)) << id.toStdString();
    EXPECT_FALSE(bar.enabled("ID_QPictBtn"));
    EXPECT_TRUE(bar.enabled("ID_Send")) << "never disabled here";
    // SENDFILE_MODE is "P" while no file is chosen. EnableSelectMenus sets it to "S".
    EXPECT_EQ(G().SENDFILE_MODE, "P");

    w.EnableSelectMenus();
    for (const QString& id : common)
        EXPECT_TRUE(bar.enabled(id)) << id.toStdString();
    EXPECT_TRUE(bar.enabled("ID_Send"));
    EXPECT_FALSE(bar.enabled("ID_QPictBtn")) << "the explorer enables it for pictures";
    EXPECT_EQ(G().SENDFILE_MODE, "S");

    // Both tools are switched on first, so the test can see that DisableSelectMenus turns
    // ID_QPictBtn off but leaves ID_Send alone.
    bar.setEnabled("ID_QPictBtn", true);
    bar.setEnabled("ID_Send", true);
    w.DisableSelectMenus();
    for (const QString& id : common)
        EXPECT_FALSE(bar.enabled(id)) << id.toStdString();
    EXPECT_FALSE(bar.enabled("ID_QPictBtn"));
    EXPECT_TRUE(bar.enabled("ID_Send"));
    EXPECT_EQ(G().SENDFILE_MODE, "P");
    // A disabled tool ignores the user.
    w.lastSeam.clear();
    // bar.click goes through the tool bar, which honours the disabled state.
    // ToolBarComp1_ToolClick does not.
    bar.click("ID_SendEMail");
    EXPECT_TRUE(w.lastSeam.isEmpty());
}

// A small real picture, so the page's layout pass can load it.
static void writePicture(const QString& file) {
    // QImage::save picks the file format from the suffix. Inside this void helper, a failed
    // ASSERT_TRUE returns only from the helper, not from the calling test.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
}

TEST_F(DispatchTest, PrintEntryPutsTheFileOnThePage) {
    Kolvanex1& w = start();
    // The space in the file name checks that such a path survives the trip to the print page.
    const QString file = path("sea side.jpg");
    writePicture(file);
    G().CURFILE_PATH = file;
    w.ToolBarComp1_ToolClick("ID_Print");
    // The extension is taken from ".jpg" and stored upper-case, as "JPG".
    EXPECT_EQ(w.CURFILE_EXT, "JPG");
    ASSERT_EQ(w.print->List3->count(), 1);
    EXPECT_EQ(w.print->List3->item(0)->text(), file);
    EXPECT_EQ(w.print->PRTPICT_PATH, file);
    // The frame title is the path padded with two spaces on each side.
    EXPECT_EQ(w.print->SSFrame1_0->title(), "  " + file + "  ");
    EXPECT_FALSE(w.print->Image5[0]->isHidden()) << "the page was laid out";
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 4);
    EXPECT_EQ(visibleBars(), (QList<int>{2, 5}));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(DispatchTest, PrintEntryWithoutExtensionDoesNothing) {
    Kolvanex1& w = start();
    // Both cases, a path without an extension and an empty path, must clear CURFILE_PATH and add
    // nothing to the page.
    for (const QString& current : {path("folder"), QString()}) {
        G().CURFILE_PATH = current;
        w.ToolBarComp1_ToolClick("ID_mnuPrintPictures");
        EXPECT_EQ(G().CURFILE_PATH, QString());
        EXPECT_EQ(w.print->List3->count(), 0);
        EXPECT_EQ(w.TabStrip1->selectedIndex(), 1) << "no tab change";
        // A path that is refused must not reach the "InitPrint" seam.
        EXPECT_NE(w.lastSeam, "InitPrint");
    }
}

TEST_F(DispatchTest, PrintEntryWithAFullPage) {
    Kolvanex1& w = start();
    // mnuFilePrint_Click is the handler behind the print tools. Eight calls fill the page to its
    // limit of eight pictures.
    for (int i = 1; i <= 8; ++i) {
        G().CURFILE_PATH = path(QStringLiteral("p%1.png").arg(i));
        writePicture(G().CURFILE_PATH);
        w.mnuFilePrint_Click();
    }
    ASSERT_EQ(w.print->List3->count(), 8);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    const QString eighth = path("p8.png");
    // Moving to tab 1 means the test can see that the ninth, refused, picture still switches back
    // to the print tab (4).
    w.TabStrip1->selectTab(1);

    const QString ninth = path("p9.png");
    G().CURFILE_PATH = ninth;
    writePicture(ninth);
    // The label is cleared first, so a non-empty label afterwards proves that the page was laid
    // out again.
    w.print->Label4[2]->clear();
    w.mnuFilePrint_Click();
    EXPECT_EQ(w.print->List3->count(), 8) << "the page keeps its eight pictures";
    EXPECT_EQ(w.print->List3->item(7)->text(), eighth);
    EXPECT_EQ(w.print->SSFrame1_0->title(), "  " + eighth + "  ")
        << "the caption stays on the page's picture";
    EXPECT_EQ(w.print->PRTPICT_PATH, eighth);
    EXPECT_FALSE(w.print->Label4[2]->text().isEmpty()) << "the page is laid out again";
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 4);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{Kolvanex1::printPageFullText(ninth)});
    // printPageFullText must give exactly this sentence for the refused path.
    EXPECT_EQ(dialogs->messageTexts().value(0),
              "The Print Page holds at most 8 Pictures - " + ninth + " was not added to the Page");
}

TEST_F(DispatchTest, PrinterSetupSwallowsCancel) {
    Kolvanex1& w = start();
    // answerPrinter(false) cancels the printer dialog and answerPrinter(true) accepts it. Either
    // answer must show the dialog once and report no message.
    dialogs->answerPrinter(false);
    w.ToolBarComp1_ToolClick("ID_mnuPrinterSetup");
    dialogs->answerPrinter(true);
    w.ToolBarComp1_ToolClick("ID_mnuPrinterSetup");
    int printers = 0;
    for (const auto& e : dialogs->events())
        printers += e.kind == "printer";
    EXPECT_EQ(printers, 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(DispatchTest, CloseFileWithoutPictureWindows) {
    Kolvanex1& w = start();
    w.ToolBarComp1_ToolClick("ID_mnuCloseFile");
    EXPECT_TRUE(w.lastSeam.isEmpty()) << "no child window, nothing to unload";
}

TEST_F(DispatchTest, HelpContentsAndSearch) {
    // The program folder holds the shipped pages.
    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    Kolvanex1& w = start();
    ASSERT_EQ(G().HELP_FILE, path("Help/index.html"));

    w.ToolBarComp1_ToolClick("ID_HelpBtn");
    help::HelpWindow* hw = help::openWindow();
    ASSERT_NE(hw, nullptr);
    EXPECT_TRUE(hw->isVisible());
    EXPECT_EQ(hw->currentPage(), path("Help/index.html"));
    EXPECT_EQ(hw->windowTitle(), "Kolvane Help");

    // Another page is opened first, so the test can see ID_mnuHelpContents go back to index.html
    // in the same window.
    hw->openPage(path("Help/print.html"));
    w.ToolBarComp1_ToolClick("ID_mnuHelpContents");
    EXPECT_EQ(help::openWindow(), hw) << "one help window";
    EXPECT_EQ(hw->currentPage(), path("Help/index.html"));

    w.ToolBarComp1_ToolClick("ID_mnuHelpSearch");
    // Help search starts with an empty keyword box and a full index.
    EXPECT_EQ(hw->keywordBox()->text(), QString());
    EXPECT_TRUE(hw->indexTexts().contains("Print Images"));
    hw->keywordBox()->setText("print");
    // Typing "print" puts "Print Images" first in the index. Return then opens that entry's page,
    // print.html.
    EXPECT_EQ(hw->indexTexts().value(0), "Print Images");
    emit hw->keywordBox()->returnPressed();
    EXPECT_EQ(hw->currentPage(), path("Help/print.html"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // The unload tells the help window to quit.
    w.QuitHelp();
    EXPECT_FALSE(hw->isVisible());
}

TEST_F(DispatchTest, MissingHelpFileIsReported) {
    Kolvanex1& w = start();
    // No help pages are copied in this test. Each of the two help commands reports the missing
    // index.html once, which is why there are exactly two messages.
    w.ToolBarComp1_ToolClick("ID_HelpBtn");
    w.ToolBarComp1_ToolClick("ID_mnuHelpSearch");
    const auto msgs = dialogs->messages();
    ASSERT_EQ(msgs.size(), 2u);
    for (const auto& m : msgs) {
        EXPECT_EQ(m.text, "Cannot open the Help file " + path("Help/index.html"));
        EXPECT_EQ(m.title, "Kolvane 3.6");
        EXPECT_EQ(m.style, 0);
    }
    // After the messages, MSG_ANSWER holds 1.
    EXPECT_EQ(G().MSG_ANSWER, 1);
}

TEST_F(DispatchTest, FailingCommandNeverEndsTheProgram) {
    // A message box that fails inside a command without a guard of its own.
    struct FailingMessages : dialogs::ScriptedResponder {
        // Every message box shown while this responder is alive throws a KvError instead of
        // returning an answer.
        int message(const dialogs::MessageRequest&) override { throw KvError(ERR_OUT_OF_MEMORY); }
    };
    Kolvanex1& w = start();
    // The page is filled to MAX_PICTURES directly, so ID_Print must show the full-page message,
    // which is the one that throws.
    for (int i = 0; i < PrintPanel::MAX_PICTURES; ++i)
        w.print->List3->addItem(path(QStringLiteral("p%1.jpg").arg(i)));
    {
        FailingMessages failing;
        G().CURFILE_PATH = path("ninth.jpg");
        writePicture(G().CURFILE_PATH);
        EXPECT_NO_THROW(w.ToolBarComp1_ToolClick("ID_Print"));
    }
    // The throw is contained. The page keeps its eight items and the print tab is still selected.
    EXPECT_EQ(w.print->List3->count(), 8);
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 4);
    // The tool bar goes on working.
    w.ToolBarComp1_ToolClick("ID_FindBtn");
    EXPECT_EQ(w.lastSeam, "FindFileRoutine");
}
