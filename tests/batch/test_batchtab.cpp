// The batch tab: its modes, the file list, the destination's dialogs and the log files.
#include "batchtest.h"

#include "platform/text/help.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/files/textfile.h"

using namespace kvtest;
using kv::G;

namespace {

// One row per batch mode: the index of its button, the BatchMode letter it sets, the toolbar
// status caption, the frame title, the run button's text, the two list labels, the help context id
// both lists take, and whether the conversion boxes or the HTML title box and options button show.
struct ModeCase {
    int button;
    const char* letter;
    const char* status;
    const char* frame;
    const char* run;
    const char* label1;
    const char* label2;
    int help;
    bool convertShown;
    bool htmlShown;
};

// Rename, on button 0, comes last, so the loop below leaves the tab in rename mode; the other rows
// follow their button order.
const ModeCase MODES[] = {
    {1, "C", "- Copy Files -", " Batch File Copy ", "Copy", "Files to be Copied", "Copy Files To:", 48, false, false},
    {2, "V", "- Convert Files -", " Batch File Convert ", "Convert", "Files to be Converted",
     "Convert Files and Copy To:", 49, true, false},
    {3, "H", "- Create HTML -", " Pictures to Add to HTML Pages ", "Create HTML", "Files to be Added to HTML Pages",
     "Create HTML Pages in:", 46, false, true},
    {0, "R", "- Rename Files -", " Batch File Rename ", "Rename", "Files to be Renamed", "Rename/Move Files To:", 45,
     false, false},
};

} // namespace

TEST_F(BatchTabTest, EachModeButtonSetsItsTextsControlsAndHelp) {
    window->show();
    for (const ModeCase& m : MODES) {
        // Each row is checked right after its own button, so a text or control left over from the
        // previous mode shows up as a mismatch.
        mode(m.button);
        EXPECT_EQ(tab().BatchMode, m.letter);
        EXPECT_EQ(window->ToolBarComp1->caption("ID_DstStatus"), m.status);
        EXPECT_EQ(tab().SSFrame6->title(), m.frame);
        EXPECT_EQ(tab().DstFuncBtn->text(), m.run);
        EXPECT_EQ(tab().Label6[1]->text(), m.label1);
        EXPECT_EQ(tab().Label6[2]->text(), m.label2);
        EXPECT_EQ(tab().List8_0->property("HelpContextID").toInt(), m.help);
        EXPECT_EQ(tab().List8_1->property("HelpContextID").toInt(), m.help);
        // Streaming the letter into a failed check names the mode whose row failed, since all four
        // rows share one test.
        EXPECT_EQ(tab().CMBCNVTYPE->isVisible(), m.convertShown) << m.letter;
        EXPECT_EQ(tab().CMBCNVBIT->isVisible(), m.convertShown) << m.letter;
        EXPECT_EQ(tab().Label6[3]->isVisible(), m.convertShown) << m.letter;
        EXPECT_EQ(tab().Text4_1->isVisible(), m.htmlShown) << m.letter;
        EXPECT_EQ(tab().BtchHTMLBtn->isVisible(), m.htmlShown) << m.letter;
        // Label6[0] stays hidden in all four modes.
        EXPECT_FALSE(tab().Label6[0]->isVisible());
        // The row's button number doubles as the index into BatchBtn; the cast only turns the int
        // into an unsigned index.
        EXPECT_TRUE(tab().BatchBtn[static_cast<size_t>(m.button)]->isChecked());
        // The HTML and convert modes put the list lower, below the title box or the conversion boxes.
        EXPECT_EQ(tab().List8_0->y() > tab().Text4_1->y(), m.htmlShown || m.convertShown) << m.letter;
    }
}

TEST_F(BatchTabTest, AModePressWithTheLogViewOnBringsTheFileListBack) {
    window->show();
    list({"/x/a.jpg"});
    tab().Text4_0->setText("/out");
    // The tool switches the tab to the log view: its state turns on, the log list replaces the
    // file list and the add button is disabled while the log shows.
    window->ToolBarComp1->click("ID_DstOpenDistribution");
    EXPECT_TRUE(window->ToolBarComp1->state("ID_DstOpenDistribution"));
    EXPECT_TRUE(tab().List8_1->isVisible());
    EXPECT_FALSE(tab().List8_0->isVisible());
    EXPECT_FALSE(tab().AddRenBtn->isEnabled());
    // Any mode button, here copy, leaves the log view; the file list comes back with its entry and
    // the destination text kept.
    mode(1);
    EXPECT_FALSE(window->ToolBarComp1->state("ID_DstOpenDistribution"));
    EXPECT_TRUE(tab().List8_0->isVisible());
    EXPECT_FALSE(tab().List8_1->isVisible());
    EXPECT_TRUE(tab().AddRenBtn->isEnabled());
    EXPECT_EQ(fileEntries(), QStringList{"/x/a.jpg"});
    EXPECT_EQ(tab().Text4_0->text(), "/out");
}

TEST_F(BatchTabTest, DeletingTheHighlightedEntryHighlightsTheNext) {
    window->show();
    list({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    // Case is ignored when adding.
    list({"/P/A.JPG"});
    // The upper-cased path above was not added, so the three first entries remain.
    EXPECT_EQ(fileEntries().size(), 3);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport, at the centre
    // of the second row, b.
    QTest::mouseClick(tab().List8_0->viewport(), Qt::LeftButton, {},
                      tab().List8_0->visualItemRect(tab().List8_0->item(1)).center());
    // Deleting b moves c up into row 1; the highlight follows that row rather than going back to
    // a.
    QTest::mouseClick(tab().RenDeleteBtn, Qt::LeftButton);
    EXPECT_EQ(fileEntries(), (QStringList{"/p/a.jpg", "/p/c.jpg"}));
    ASSERT_NE(tab().List8_0->currentItem(), nullptr);
    EXPECT_EQ(tab().List8_0->currentItem()->text(), "/p/c.jpg");
    EXPECT_TRUE(tab().List8_0->currentItem()->isSelected());
    // Deleting the last entry highlights nothing.
    QTest::mouseClick(tab().RenDeleteBtn, Qt::LeftButton);
    EXPECT_EQ(fileEntries(), QStringList{"/p/a.jpg"});
    EXPECT_TRUE(tab().List8_0->selectedItems().isEmpty());
    // The clear button empties the list outright.
    QTest::mouseClick(tab().RenClearBtn, Qt::LeftButton);
    EXPECT_TRUE(fileEntries().isEmpty());
}

TEST_F(BatchTabTest, RenameModeFolderButtonCutsKnownExtensions) {
    const QString d = folder("work");
    const std::pair<QString, QString> cases[] = {
        {d + "/Coast.jpeg", d + "/Coast"},
        {d + "/Coast.gif", d + "/Coast"},
        {d + "/Coast.v2", d + "/Coast.v2"},
    };
    // Each pass sets the next file dialog's answer before the click; the destination box then
    // holds that answer with .jpeg or .gif cut, while an unknown ending such as .v2 stays part of
    // the name.
    for (const auto& [chosen, expected] : cases) {
        dialogs->answerFile(chosen);
        QTest::mouseClick(tab().OpenFolderBtn, Qt::LeftButton);
        EXPECT_EQ(tab().Text4_0->text(), expected);
    }
    // Asserted first so back() is never read on an empty list; the request allows a name that need
    // not exist, since a new file name is typed into it.
    ASSERT_FALSE(dialogs->fileRequests.empty());
    EXPECT_EQ(dialogs->fileRequests.back().title, "Select Folder and Enter New File Name");
    EXPECT_FALSE(dialogs->fileRequests.back().fileMustExist);
    // A cancel changes nothing and says nothing.
    dialogs->clear();
    dialogs->cancelFile();
    QTest::mouseClick(tab().OpenFolderBtn, Qt::LeftButton);
    // The text from the last pass, Coast.v2, is left as it was.
    EXPECT_EQ(tab().Text4_0->text(), d + "/Coast.v2");
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(BatchTabTest, OtherModesPickAFolderStartingWhereThePartSays) {
    mode(1);
    // Nothing is listed yet, and this first folder dialog starts at an empty path; its empty
    // answer changes nothing.
    dialogs->answerFolder("");
    QTest::mouseClick(tab().OpenFolderBtn, Qt::LeftButton);
    list({"/pics/trip/a.jpg"});
    // With a file listed and the destination still empty, the dialog starts in that file's folder,
    // /pics/trip.
    dialogs->answerFolder("/chosen");
    QTest::mouseClick(tab().OpenFolderBtn, Qt::LeftButton);
    EXPECT_EQ(tab().Text4_0->text(), "/chosen");
    // Once the destination holds /chosen, the next dialog starts there instead of the listed
    // file's folder, and an empty answer keeps /chosen.
    dialogs->answerFolder("");
    QTest::mouseClick(tab().OpenFolderBtn, Qt::LeftButton);
    EXPECT_EQ(tab().Text4_0->text(), "/chosen");
    // The dialog helper records each folder request as an event of kind folder whose text is its
    // start path, giving the three starts in order.
    QStringList starts;
    for (const auto& e : dialogs->events())
        if (e.kind == "folder") starts << e.text;
    EXPECT_EQ(starts, (QStringList{"", "/pics/trip", "/chosen"}));
}

TEST_F(BatchTabTest, TheLogViewShowsTheModesLogLineForLine) {
    window->show();
    // The first line holds commas inside its paths; it still comes back as one log entry.
    const QStringList lines{"Copying File - /A,B/x.jpg To /A,B/Out/x.jpg - 06-30-2005  14:05:09", "second line"};
    // Copy mode's log view shows the lines of CopyLog.Txt, written here before the view is opened.
    kv::textfile::writeLines(path("CopyLog.Txt"), lines);
    mode(1);
    window->ToolBarComp1->click("ID_DstOpenDistribution");
    EXPECT_EQ(logLines(), lines);
    // A click on a log line puts it in the tooltip; a double-click opens nothing.
    QString opened;
    // displayImage is swapped for a recorder, so any attempt to open a file is captured instead of
    // shown.
    tab().displayImage = [&](const QString& p) { opened = p; };
    const QRect first = tab().List8_1->visualItemRect(tab().List8_1->item(0));
    QTest::mouseClick(tab().List8_1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(tab().List8_1->toolTip(), lines[0]);
    // A second click and then a double-click on the same log line still leave the recorder empty.
    QTest::mouseClick(tab().List8_1->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(tab().List8_1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(opened.isEmpty());
    // A log in Windows-1252 reads back too.
    kv::textfile::writeBytes(path("RenLog.Txt"), "Renaming File - /a/caf\xe9.jpg\r\n");
    // Rename mode, on button 0, reads RenLog.Txt.
    mode(0);
    window->ToolBarComp1->click("ID_DstOpenDistribution");
    EXPECT_EQ(logLines(), QStringList{QString::fromUtf8("Renaming File - /a/caf\xc3\xa9.jpg")});
}

TEST_F(BatchTabTest, ADoubleClickInTheFileListOpensTheFile) {
    window->show();
    list({"/p/a.jpg"});
    QString opened;
    tab().displayImage = [&](const QString& p) { opened = p; };
    const QRect first = tab().List8_0->visualItemRect(tab().List8_0->item(0));
    // A single click first, then the double-click: the recorder gets the entry's path,
    // CURFILE_PATH is set to it and the tooltip shows it.
    QTest::mouseClick(tab().List8_0->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(tab().List8_0->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(opened, "/p/a.jpg");
    EXPECT_EQ(G().CURFILE_PATH, "/p/a.jpg");
    EXPECT_EQ(tab().List8_0->toolTip(), "/p/a.jpg");
}

TEST_F(BatchTabTest, CopyWithAnEmptyListShowsTheMessageAndWritesNoLog) {
    mode(1);
    // A line already in the log view shows that a run stopped by the empty list leaves the view
    // untouched.
    tab().List8_1->addItem("an older line");
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"You must Select Files to be Copied by Dragging Files or Folders from Folder Explorer "
                          "Window or Add Files button on the Batch Copy Window"});
    // No log file is made when nothing is copied.
    EXPECT_FALSE(QFileInfo::exists(path("CopyLog.Txt")));
    EXPECT_EQ(logLines(), QStringList{"an older line"});
}

TEST(BatchText, NumbersArePaddedAndBlankLed) {
    // Non-negative numbers get a leading blank where a negative one has its minus sign, so
    // one-digit values are two characters either way.
    EXPECT_EQ(kv::logclock::blankLed(5), " 5");
    EXPECT_EQ(kv::logclock::blankLed(0), " 0");
    EXPECT_EQ(kv::logclock::blankLed(-5), "-5");
    // From two to four digits the pad has one zero fewer than n has digits: 10 gets 0, 100 gets
    // 00, 1000 gets 000; single digits and 10000 get none.
    const std::pair<int, const char*> pads[] = {{1, ""},     {9, ""},       {10, "0"},    {99, "0"},   {100, "00"},
                                                {999, "00"}, {1000, "000"}, {9999, "000"}, {10000, ""}};
    for (const auto& [n, pad] : pads)
        EXPECT_EQ(kv::batch::renamePadding(n), pad) << n;
}

TEST_F(BatchTabTest, FreeSpaceKeepsTheReserveAndExactKilobytes) {
    const QString small = file(path("in/small"), QByteArray(1947648, 'x'));
    const QString big = file(path("in/big"), QByteArray(1948672, 'x'));
    // The probe replaces the free-space query, so the result depends only on the stated free bytes
    // and the files' sizes.
    kv::batch::setFreeSpaceProbe([](const QString&) { return qint64(2048000); });
    // The sizes are whole kilobytes: 1902 KB and 1903 KB against 2000 KB free leave 98 KB and 97
    // KB over, so 98 passes and 97 fails; the 1000 KB cases below land on the same edge, 902 KB
    // passing and 903 KB failing.
    EXPECT_TRUE(kv::batch::CheckFreeSpace("/anywhere", {small}));
    EXPECT_FALSE(kv::batch::CheckFreeSpace("/anywhere", {big}));
    // 1000 KB free: 900 KB and 3 KB pass the reserve's edge.
    kv::batch::setFreeSpaceProbe([](const QString&) { return qint64(1000 * 1024); });
    const QString k900 = file(path("in/k900"), QByteArray(900 * 1024, 'x'));
    const QString k3 = file(path("in/k3"), QByteArray(3 * 1024, 'x'));
    const QString k2 = file(path("in/k2"), QByteArray(2 * 1024, 'x'));
    EXPECT_FALSE(kv::batch::CheckFreeSpace("/anywhere", {k900, k3}));
    EXPECT_TRUE(kv::batch::CheckFreeSpace("/anywhere", {k900, k2}));
    // A missing file ends the check with what it has.
    EXPECT_TRUE(kv::batch::CheckFreeSpace("/anywhere", {path("in/none"), k900, k3}));
    // The empty probe hands the last check to the real free-space query.
    kv::batch::setFreeSpaceProbe({});
    // The real probe looks at the nearest existing folder.
    EXPECT_GT(kv::batch::freeBytes(path("not/yet/there")), 0);
}

TEST_F(BatchTabTest, TheHelpToolOpensTheModesPage) {
    QDir().mkpath(path("Help"));
    // The help pages are copied from the source tree's data folder into the program folder's Help
    // folder; a failed copy stops the test, since the page checks rely on them.
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    // HELP_FILE points at the copied index, so each page opened below lies in that same folder.
    G().HELP_FILE = path("Help/index.html");
    window->show();
    const std::pair<int, const char*> pages[] = {
        {0, "distribute.html"}, {1, "batchcopy.html"}, {2, "batchconvert.html"}, {3, "batchhtml.html"}};
    for (const auto& [button, page] : pages) {
        mode(button);
        window->ToolBarComp1->click("ID_DstHelp");
        // openWindow gives the help window the tool opened; it is checked for null before its page
        // is read.
        kv::help::HelpWindow* hw = kv::help::openWindow();
        ASSERT_NE(hw, nullptr);
        EXPECT_EQ(hw->currentPage(), path(QString("Help/") + page));
        EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuHelpContents"));
    }
}

TEST_F(BatchTabTest, TheOpenToolAddsTheChosenPicture) {
    const QString pic = picture(path("pics/a.jpg"), "JPEG");
    // The modal answer receives the dialog, casts it to the open dialog, fills in the chosen
    // picture and accepts; the reference cast throws std::bad_cast if a dialog of another type
    // came up.
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<kv::ImagingOpenDialog&>(d).setFileName(pic);
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click("ID_DstOpen");
    EXPECT_EQ(fileEntries(), QStringList{pic});
    // A cancel adds nothing; the button does what the tool does.
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(tab().AddRenBtn, Qt::LeftButton);
    EXPECT_EQ(fileEntries(), QStringList{pic});
    // With the log shown the tool still adds to the (hidden) file list.
    const QString second = picture(path("pics/b.jpg"), "JPEG");
    window->ToolBarComp1->click("ID_DstOpenDistribution");
    ASSERT_TRUE(window->ToolBarComp1->state("ID_DstOpenDistribution"));
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<kv::ImagingOpenDialog&>(d).setFileName(second);
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click("ID_DstOpen");
    // The second picture is appended after the first, keeping the order they were added in.
    EXPECT_EQ(fileEntries(), (QStringList{pic, second}));
}
