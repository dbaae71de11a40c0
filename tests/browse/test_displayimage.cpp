// Opening a file by its type through the main window: routing, the web rule, the question for unknown
// types, missing files, the recent-files box and the file list's item execute.
#include "browse/browsetest.h"

#include "platform/files/shownname.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QFile>

using namespace kv;

namespace {

// The text must match the box exactly; the tests compare whole message lists against it, so any
// change in wording breaks every test here that expects the question.
const QString QUESTION = QStringLiteral(
    "File Type is not Supported by this Software. Do you want to Open the File with another Program?");
// Thirty-one spaces come before the words; the comparison is exact, so the padding is part of the
// expected message.
const QString NOT_FOUND = QString(31, QLatin1Char(' ')) + QStringLiteral("File not Found");

class DisplayImageTest : public kvtest::ExplorerTest {};

// One row of the routing table in RoutesEachClass: the extension DisplayImage should record and
// which of the flags it should set.
struct Routing {
    const char* file;
    const char* ext;
    bool window; // waits for the frame window
    bool textFile;
    bool media;
    bool unzips; // asks whether to unzip; CURFILE_PATH names the archive, wherever the open came from
};

// Covers each routing class: pictures (upper or lower case), sounds, video, CD tracks, text and
// PDF, archives, and a name with no extension.
TEST_F(DisplayImageTest, RoutesEachClass) {
    Kolvanex1& w = start();
    const QString dir = makeFolder(
        "files", {"a.jpg", "b.wav", "c.avi", "d.cda", "e.txt", "f.pdf", "g.zip", "h.PNG", "readme"});
    // CURFILE_EXT is expected upper case whatever the name's case: "h.PNG" gives "PNG", "a.jpg"
    // gives "JPG", and "readme" gives an empty extension.
    const Routing cases[] = {
        {"a.jpg", "JPG", true, false, false, false}, {"h.PNG", "PNG", true, false, false, false},
        {"b.wav", "WAV", false, false, true, false}, {"c.avi", "AVI", false, false, true, false},
        {"d.cda", "CDA", false, false, true, false}, {"e.txt", "TXT", true, true, false, false},
        {"f.pdf", "PDF", true, true, false, false},  {"g.zip", "ZIP", false, false, false, true},
        {"readme", "", false, false, false, false},
    };
    for (const Routing& c : cases) {
        const QString file = dir + QLatin1Char('/') + QLatin1String(c.file);
        // A known value that is not a path, so the check below tells a path that was set or
        // cleared apart from one that was left alone.
        G().CURFILE_PATH = QStringLiteral("before");
        G().OPENNEWWIN_FLG = false;
        G().MEDIAFILE_PATH.clear();
        // Counts the boxes already recorded, so only the boxes shown by this one call are
        // compared.
        const qsizetype boxesBefore = dialogs->messageTexts().size();
        w.DisplayImage(file);
        // Only the unzip road asks (whether to unzip the archive).
        if (!c.unzips) {
            EXPECT_EQ(dialogs->messageTexts().size(), boxesBefore) << c.file << " asks or fails";
        }
        EXPECT_EQ(w.CURFILE_EXT, QLatin1String(c.ext)) << c.file;
        EXPECT_EQ(G().OPENNEWWIN_FLG, c.window) << c.file;
        EXPECT_EQ(w.TEXTFILE_FLG, c.textFile) << c.file;
        EXPECT_EQ(G().MEDIAOPEN_FLG, c.media) << c.file;
        if (c.media) {
            EXPECT_EQ(G().MEDIAFILE_PATH, file) << c.file;
        }
        // Traced through the table: "g.zip" unzips and keeps its path; "a.jpg" (window) and
        // "b.wav" (media) keep theirs; "readme" sets neither, so the path is expected empty.
        const QString expected = c.unzips                ? file
                                 : (c.window || c.media) ? file
                                                         : QString();
        EXPECT_EQ(G().CURFILE_PATH, expected) << c.file;
    }
    // Checked once, after the last row; a picture row earlier in the table had already started a
    // window.
    EXPECT_TRUE(w.ToolBarComp1->enabled("ID_Print")) << "a window on its way enables the file tools";
}

// Addresses are classed by their form, not opened: none of these rows may show a box, which the
// check after the loop confirms.
TEST_F(DisplayImageTest, WebRule) {
    Kolvanex1& w = start();
    struct Case {
        const char* address;
        bool urlLoad;
        bool window;
        bool textFile;
        bool media;
    };
    // The same "a.jpg" address appears twice: with URLLOAD_FLG false it is expected as a text
    // file, with it true it is expected as a window without the text flag.
    const Case cases[] = {
        {"http://example.com/page.htm", false, true, true, false},
        {"www.example.com/index.html", false, true, true, false},
        {"http://example.com/a.jpg", false, true, true, false},
        {"http://example.com/a.jpg", true, true, false, false},
        {"HTTPS://example.com/song.mp3", false, false, true, true},
        {"http://example.com/a.zip", false, true, true, false},
        {"http://nodot", false, false, false, false},
    };
    for (const Case& c : cases) {
        G().OPENNEWWIN_FLG = false;
        // Set on each row, since the rows expect different results for the same address depending
        // on it.
        G().URLLOAD_FLG = c.urlLoad;
        w.DisplayImage(QString::fromUtf8(c.address));
        EXPECT_EQ(G().OPENNEWWIN_FLG, c.window) << c.address;
        EXPECT_EQ(w.TEXTFILE_FLG, c.textFile) << c.address;
        EXPECT_EQ(G().MEDIAOPEN_FLG, c.media) << c.address;
        EXPECT_EQ(G().CURFILE_PATH, c.window || c.media ? QString::fromUtf8(c.address) : QString())
            << c.address;
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // A name that only begins with "http" is a file: missing, it is reported after the question.
    G().URLLOAD_FLG = false;
    // Answers No in advance; the question still appears, and because the file is missing, the
    // not-found box follows it.
    dialogs->answerMessage(dialogs::AnswerNo);
    w.DisplayImage(QStringLiteral("httpdocs.xyz"));
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{QUESTION, NOT_FOUND}));
}

// Goes through three answers in turn: No, Yes with a desktop program available, and Yes without
// one.
TEST_F(DisplayImageTest, UnsupportedTypeAsksFirst) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"notes.xyz"});
    const QString file = dir + QStringLiteral("/notes.xyz");

    // No: nothing is opened and the current file is cleared.
    G().CURFILE_PATH = QStringLiteral("before");
    // Set before the call because the box is answered synchronously inside DisplayImage.
    dialogs->answerMessage(dialogs::AnswerNo);
    w.DisplayImage(file);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, QUESTION);
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    // Only the low three bits of the style are compared with YesNo; other style bits are left out
    // of the check.
    EXPECT_EQ(dialogs->messages()[0].style & 7, dialogs::YesNo);
    EXPECT_EQ(G().MSG_ANSWER, dialogs::AnswerNo);
    EXPECT_TRUE(opened.isEmpty());
    // After a No the path is expected cleared, not restored to "before".
    EXPECT_EQ(G().CURFILE_PATH, "");

    // Yes: exactly that file goes to the desktop's program.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    w.DisplayImage(file);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QUESTION});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    // Opening through the desktop also leaves no current file.
    EXPECT_EQ(G().CURFILE_PATH, "");

    // The desktop has no program for it: the failure names the extension.
    dialogs->clear();
    opened.clear();
    // Makes the desktop opener report failure, so the error box follows the question.
    openerAnswer = false;
    dialogs->answerMessage(dialogs::AnswerYes);
    w.DisplayImage(file);
    // The error ends with the extension in upper case: "notes.xyz" gives "XYZ".
    EXPECT_EQ(
        dialogs->messageTexts(),
        (QStringList{QUESTION, "Error Loading File Type - Check Explorer Options to set up Program for this "
                               "File Type - XYZ"}));
}

TEST_F(DisplayImageTest, MissingFileOfAnUnknownType) {
    Kolvanex1& w = start();
    // The "gone" folder is never made, so the path names nothing on disk.
    const QString gone = path("gone/notes.xyz");

    G().CURFILE_PATH = QStringLiteral("/earlier.jpg");
    dialogs->answerMessage(dialogs::AnswerNo);
    w.DisplayImage(gone);
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{QUESTION, NOT_FOUND}));
    // The not-found box is the second message and offers only OK, unlike the Yes/No question
    // before it.
    EXPECT_EQ(dialogs->messages()[1].style, dialogs::OKOnly);
    EXPECT_EQ(G().CURFILE_PATH, "/earlier.jpg") << "a missing file leaves the current file";

    // Yes still reaches the opening step, which cannot open a missing file, then the file is reported.
    dialogs->clear();
    // With Yes the expected order is question, then the opener's error, then not-found: three
    // boxes, and nothing opened.
    dialogs->answerMessage(dialogs::AnswerYes);
    w.DisplayImage(gone);
    EXPECT_EQ(
        dialogs->messageTexts(),
        (QStringList{
            QUESTION,
            "Error Loading File Type - Check Explorer Options to set up Program for this File Type - XYZ",
            NOT_FOUND}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(G().CURFILE_PATH, "/earlier.jpg");

    // A missing picture goes to the frame like any other; its window reports it.
    dialogs->clear();
    // No answer is set here, and none is needed: a picture asks nothing, so a missing picture is
    // sent to the frame window and the path is kept.
    w.DisplayImage(path("gone/b.jpg"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().CURFILE_PATH, path("gone/b.jpg"));
}

TEST_F(DisplayImageTest, ProgramsScriptsAndLaunchersAreNotOpened) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"tool.xyz", "app.desktop"});
    const QString tool = dir + QStringLiteral("/tool.xyz");
    // Adds the owner's execute bit, so this file counts as a program even though its extension is
    // ".xyz".
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    for (const QString& file : {tool, dir + QStringLiteral("/app.desktop")}) {
        dialogs->clear();
        dialogs->answerMessage(dialogs::AnswerYes);
        w.DisplayImage(file);
        // Yes is answered, yet the second box is the refusal; opened stays empty after both files.
        ASSERT_EQ(dialogs->messageTexts().size(), 2) << file.toStdString();
        EXPECT_EQ(dialogs->messageTexts()[1],
                  "Programs, Scripts and Program Launchers are not Opened by this Software - " + file);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DisplayImageTest, RecentFilesKeepDuplicatesAndNeverReopen) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"a.jpg"});
    const QString file = dir + QStringLiteral("/a.jpg");
    QComboBox* box = explorer().CMBFILE;
    box->clear();
    G().CURFILE_PATH.clear();
    // Adds the same file three times; the box keeps all three entries instead of merging them.
    for (int i = 0; i < 3; ++i)
        w.AddtoCMBFILE(file);
    // A name of only spaces adds no entry; the count stays three.
    w.AddtoCMBFILE(QStringLiteral("   "));
    ASSERT_EQ(box->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box->itemText(i), file);
    // The newest entry becomes current, index 2 of 3.
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_FALSE(G().SHUTOFFCMB_FLG);
    EXPECT_FALSE(G().OPENNEWWIN_FLG) << "adding an entry opens nothing";

    // While SHUTOFFCMB_FLG is set the click handler returns early; the flag is cleared afterwards
    // so later tests are not affected.
    G().SHUTOFFCMB_FLG = true;
    w.CMBFILE_Click();
    EXPECT_FALSE(G().OPENNEWWIN_FLG) << "the click does nothing while entries are added";
    G().SHUTOFFCMB_FLG = false;
}

TEST_F(DisplayImageTest, RecentEntryWithAnOpenWindowIsFocused) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"a.jpg"});
    const QString file = dir + QStringLiteral("/a.jpg");
    w.AddtoCMBFILE(file);
    G().FRAMEOPEN_FLG = true;
    // The window captions the test fixture reports; only a caption equal to the file path counts
    // as a match, so "@1" does not.
    windowCaptions = {file, file + QStringLiteral("@1")};
    w.CMBFILE_Click();
    // askedCaptions records which window the handler asked to bring forward.
    EXPECT_EQ(askedCaptions, QStringList{file});
    EXPECT_FALSE(G().OPENNEWWIN_FLG) << "the open window is focused, none is opened";
    EXPECT_EQ(explorer().currentFolder(), dir) << "the list moves to the file's folder";

    // Only the second window of the file is open: its caption does not match, so the file opens.
    windowCaptions = {file + QStringLiteral("@1")};
    w.CMBFILE_Click();
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().CURFILE_PATH, file);

    // The frame not loaded: the file opens without looking at windows.
    G().FRAMEOPEN_FLG = false;
    G().OPENNEWWIN_FLG = false;
    askedCaptions.clear();
    w.CMBFILE_Click();
    EXPECT_TRUE(askedCaptions.isEmpty());
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
}

TEST_F(DisplayImageTest, RecentFolderEntryMovesTheList) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("holiday", {"a.jpg"});
    w.AddtoCMBFILE(dir);
    // A folder entry must clear the current file, which this known value shows.
    G().CURFILE_PATH = QStringLiteral("before");
    w.CMBFILE_Click();
    EXPECT_EQ(explorer().currentFolder(), dir);
    EXPECT_EQ(G().CURFILE_PATH, "") << "a folder opens nothing";
    EXPECT_FALSE(G().OPENNEWWIN_FLG);
}

TEST_F(DisplayImageTest, EnterInTheRecentBoxMovesOnlyToFolders) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("holiday", {"a.jpg"});
    const QString other = makeFolder("other", {});
    explorer().setCurrentFolder(other);
    QComboBox* box = explorer().CMBFILE;

    box->setEditText(dir + QStringLiteral("/a.jpg"));
    // 13 is Enter; with a file path typed it changes nothing, because Enter only moves to folders.
    w.CMBFILE_KeyPress(13);
    EXPECT_EQ(explorer().currentFolder(), other) << "Enter never opens a file";
    EXPECT_FALSE(G().OPENNEWWIN_FLG);

    box->setEditText(dir);
    // 65 is a plain letter key, not Enter, so the folder does not change even though the text
    // names one.
    w.CMBFILE_KeyPress(65);
    EXPECT_EQ(explorer().currentFolder(), other) << "only Enter acts";
    w.CMBFILE_KeyPress(13);
    EXPECT_EQ(explorer().currentFolder(), dir);
}

// Entries named with a line feed or a right-to-left override show escaped in the edit line, while Enter and
// a choice act on the entries' own paths.
TEST_F(DisplayImageTest, OddlyNamedRecentEntriesShowEscapedAndActOnTheirPaths) {
    Kolvanex1& w = start();
    // The folder name holds a line feed and a right-to-left override; the file name holds an
    // override too.
    const QString dir = makeFolder(QStringLiteral("sea\nside \u202Edays"), {QStringLiteral("a\u202Egpj.jpg")});
    const QString file = dir + QStringLiteral("/a\u202Egpj.jpg");
    const QString other = makeFolder("other", {});
    showFolder(other);
    w.show();
    QComboBox* box = explorer().CMBFILE;

    w.AddtoCMBFILE(dir);
    // The item keeps the raw path, while the edit line shows the escaped form checked next.
    EXPECT_EQ(box->itemText(box->currentIndex()), dir) << "the entry is the folder itself";
    EXPECT_EQ(box->lineEdit()->text(), shownname::escaped(dir));
    box->lineEdit()->setFocus();
    // A real key press in the edit line; it must act on the item's raw path, not on the escaped
    // text shown.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(explorer().currentFolder(), dir) << "Enter moves the list to the folder";

    showFolder(other);
    w.AddtoCMBFILE(file);
    EXPECT_EQ(box->lineEdit()->text(), shownname::escaped(file));
    G().FRAMEOPEN_FLG = false;
    w.CMBFILE_Click();
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().CURFILE_PATH, file) << "the file itself opens";
    EXPECT_EQ(explorer().currentFolder(), dir);
}

// The caption and the tree name the folder the list shows, whichever road moved the list.
TEST_F(DisplayImageTest, CaptionAndTreeFollowAPathTypedInTheRecentBox) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("holiday", {"a.jpg"});
    showFolder(makeFolder("other", {}));
    w.show();
    QComboBox* box = explorer().CMBFILE;
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    // Typed key by key over the selected text, as a user would, rather than set directly.
    QTest::keyClicks(box->lineEdit(), dir);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(explorer().currentFolder(), dir);
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), dir);
    // The caption ends with the folder's last name only, "holiday", not its full path.
    EXPECT_EQ(w.windowTitle(), APP_CAPTION + QStringLiteral(" - holiday"));
}

TEST_F(DisplayImageTest, TheTreeFollowsTheListIntoAFolderMadeSinceTheTreeReadItsParent) {
    start();
    const QString parent = makeFolder("mail", {"pictures.zip"});
    showFolder(parent);
    ASSERT_EQ(explorer().PTxShTree1->folderPath(), parent);
    // Makes the tree read mail's sub-folders while "pictures" does not yet exist.
    explorer().PTxShTree1->expandNode(explorer().PTxShTree1->selectedNodeIndex()); // its sub-folders read
    // As an archive unpacked beside itself: the folder appears, and the list is moved into it.
    const QString unpacked = makeFolder("mail/pictures", {"a.jpg"});
    // The tree must still find the folder made after that read.
    showFolder(unpacked);
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), unpacked);
}

TEST_F(DisplayImageTest, ItemExecuteOpensAndRemembers) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"a.jpg", "b.wav"});
    showFolder(dir);
    const QString file = dir + QStringLiteral("/a.jpg");
    ASSERT_TRUE(explorer().PTxShList1->selectItem(file));
    explorer().CMBFILE->clear();
    // A value other than 1, so the reset to 1 can be seen.
    G().LOAD_PAGE = 3;
    w.PTxShList1_ItemExecute();
    EXPECT_EQ(G().LOAD_PAGE, 1);
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().CURFILE_PATH, file);
    EXPECT_EQ(explorer().CMBFILE->count(), 1);
    EXPECT_EQ(explorer().CMBFILE->currentText(), file);
    // Here the caption carries the folder's full path, not only its last name.
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + dir);

    // A file that vanished after it was selected: nothing opens, the caption is still set.
    const QString wav = dir + QStringLiteral("/b.wav");
    ASSERT_TRUE(explorer().PTxShList1->selectItem(wav));
    ASSERT_TRUE(QFile::remove(wav));
    G().OPENNEWWIN_FLG = false;
    G().MEDIAOPEN_FLG = false;
    // A caption the handler must overwrite, so the check below proves it is set again.
    w.setWindowTitle(QStringLiteral("x"));
    w.PTxShList1_ItemExecute();
    // The deleted sound opens nothing and adds no entry to the recent box.
    EXPECT_FALSE(G().MEDIAOPEN_FLG);
    EXPECT_EQ(explorer().CMBFILE->count(), 1);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + dir);

    // The same after a sound opened before it: the caption leaves that sound for the list's folder.
    G().MEDIAOPEN_FLG = true;
    w.setWindowTitle("Kolvane 3.6 - " + wav);
    w.PTxShList1_ItemExecute();
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + dir);
}

TEST_F(DisplayImageTest, OpeningTheSameFileThreeTimes) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"a.jpg"});
    showFolder(dir);
    const QString file = dir + QStringLiteral("/a.jpg");
    ASSERT_TRUE(explorer().PTxShList1->selectItem(file));
    explorer().CMBFILE->clear();
    // Each execute adds an entry; three runs leave three equal entries, with the last one current.
    for (int i = 0; i < 3; ++i)
        w.PTxShList1_ItemExecute();
    ASSERT_EQ(explorer().CMBFILE->count(), 3);
    EXPECT_EQ(explorer().CMBFILE->currentIndex(), 2);
}

TEST_F(DisplayImageTest, AssociatedProgramToolUsesTheSelectedItem) {
    Kolvanex1& w = start();
    const QString dir = makeFolder("files", {"a.odt", "b.jpg"});
    showFolder(dir);
    w.AllBtn_Click();
    // The list fills asynchronously after the filter changes, so the test waits before selecting.
    ASSERT_TRUE(kvtest::waitUntil([&] { return listedNames().contains("a.odt"); }));
    ASSERT_TRUE(explorer().PTxShList1->selectItem(dir + QStringLiteral("/a.odt")));
    // The tool opens the selected item through the desktop, with no box shown.
    w.OpenWithAssociatedProgram();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/a.odt"))});
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

} // namespace
