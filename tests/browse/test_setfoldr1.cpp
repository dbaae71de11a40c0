// The quick-folder list editor: its list operations, the type options, and the file that OK writes.
#include "browse/browsetest.h"

#include "browse/setfoldr1.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/widgets/shellviews.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace {

// Each test starts an explorer window and drives the quick-folder editor that its
// ShowWorkingFolders opens; the helpers seed and read the main window's list and name the list
// file.
class SetFoldr1Test : public kvtest::ExplorerTest {
  protected:
    // Starts the window, then replaces whatever its list holds with the given entries before the
    // editor opens, so the editor begins from exactly these; returns the editor
    // SetFoldr1::openEditor reports as open.
    SetFoldr1& openEditor(const QStringList& entries) {
        start();
        explorer().List1->clear();
        explorer().List1->addItems(entries);
        window->ShowWorkingFolders();
        SetFoldr1* editor = SetFoldr1::openEditor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // The editor closes itself; its deletion is posted.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Texts of the main window's list in row order, compared before and after OK or Cancel to see
    // whether the editor's changes reached it.
    QStringList mainEntries() {
        QStringList out;
        for (int i = 0; i < explorer().List1->count(); ++i)
            out << explorer().List1->item(i)->text();
        return out;
    }
    // FoldFile.INI in the test's folder: the file the window reads at start and OK writes.
    QString file() { return path("FoldFile.INI"); }
};

TEST_F(SetFoldr1Test, ReorderAndSaveWritesTheFileInTheNewOrder) {
    SetFoldr1& e = openEditor({"/A - Picture", "/B - Music"});
    EXPECT_TRUE(G().SETFOLDEROPEN_FLG);
    EXPECT_EQ(e.windowTitle(), "Create List of Preset Folders for Quick Location");
    EXPECT_EQ(e.List1->currentRow(), 0);
    // The first row is selected on opening and its type word picks the option: "Picture" checks
    // RDEXT[0].
    EXPECT_TRUE(e.RDEXT[0]->isChecked()) << "the first entry's type is chosen";
    // Down swaps the selected entry with the one below, and the selection follows it to row 1.
    e.DownBtn_Click();
    EXPECT_EQ(e.List1->currentRow(), 1);
    EXPECT_EQ(mainEntries(), (QStringList{"/A - Picture", "/B - Music"})) << "untouched until OK";
    EXPECT_FALSE(QFileInfo::exists(file()));
    e.OKBtn_Click();
    // Closing only posts the editor's deletion; settle runs it so openEditor can report no editor.
    settle();
    // Each entry is written in the editor's new order and ends with CR LF, the last one included.
    EXPECT_EQ(kvtest::readFile(file()), QByteArray("/B - Music\r\n/A - Picture\r\n"));
    EXPECT_EQ(mainEntries(), (QStringList{"/B - Music", "/A - Picture"}));
    EXPECT_EQ(explorer().List1->currentRow(), 0) << "the quick folders start again from the first";
    EXPECT_EQ(SetFoldr1::openEditor(), nullptr);
    EXPECT_FALSE(G().SETFOLDEROPEN_FLG);
}

TEST_F(SetFoldr1Test, OptionsFollowTheSelectedEntryAndDecideTheNextAddition) {
    const QString c = makeFolder("C", {});
    SetFoldr1& e = openEditor({"/A - Picture", "/B - Music", "/X - Text"});
    // The row is set and List1_Click called by hand, as a click on "/B - Music" would; "Music"
    // checks RDEXT[2].
    e.List1->setCurrentRow(1);
    e.List1_Click();
    EXPECT_TRUE(e.RDEXT[2]->isChecked());
    e.RDEXT[1]->setChecked(true);
    EXPECT_EQ(e.FolderTypeWord(), "Sound");
    ASSERT_TRUE(e.PTxShTree1->setFolderPath(c));
    e.RightBtn_Click();
    // An addition is the folder path, " - " and the chosen word, appended at the end and made the
    // current row, 3 of 4.
    EXPECT_EQ(e.entries(), (QStringList{"/A - Picture", "/B - Music", "/X - Text", c + " - Sound"}));
    EXPECT_EQ(e.List1->currentRow(), 3);

    // Row 2 holds "Text", a word no option stands for: every option is cleared, and with none
    // checked the word falls back to "Picture".
    e.List1->setCurrentRow(2);
    e.List1_Click();
    for (QRadioButton* r : e.RDEXT)
        EXPECT_FALSE(r->isChecked()) << "an unknown word chooses no option";
    EXPECT_EQ(e.FolderTypeWord(), "Picture");
}

TEST_F(SetFoldr1Test, FolderWithDashesAndCommasComesBackWhole) {
    // The folder's name holds " - " and ", " itself, so reading the entry back must not split it
    // at its first dash.
    const QString mix = makeFolder("Mix - 2004, Summer", {});
    SetFoldr1& e = openEditor({});
    e.RDEXT[3]->setChecked(true);
    ASSERT_TRUE(e.PTxShTree1->setFolderPath(mix));
    e.RightBtn_Click();
    e.OKBtn_Click();
    settle();
    // The file holds the entry as UTF-8 followed by CR LF, the name's dashes and comma unchanged.
    EXPECT_EQ(kvtest::readFile(file()), (mix + " - Video\r\n").toUtf8());
    const QStringList back = settings::readFolderListFile(file());
    ASSERT_EQ(back.size(), 1);
    const auto entry = browse::splitQuickFolderEntry(back[0]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->folder, mix);
    EXPECT_EQ(entry->type, "Video");
    // After OK the main list holds this one entry, and the folder-list button takes the explorer
    // to it.
    window->FldrListBtn_Click();
    EXPECT_EQ(explorer().currentFolder(), mix);
}

// A folder whose name holds a line end is not added: in "FoldFile.INI" it would read back as two entries.
TEST_F(SetFoldr1Test, AFolderNameHoldingALineEndIsNotAdded) {
    const QString odd = makeFolder("new\nline", {});
    SetFoldr1& e = openEditor({});
    ASSERT_TRUE(e.PTxShTree1->setFolderPath(odd));
    // Clicks go through the real buttons, so the refusal is checked on the path a user takes, not
    // the handler alone.
    QTest::mouseClick(e.RightBtn, Qt::LeftButton);
    EXPECT_TRUE(e.entries().isEmpty());
    QTest::mouseClick(e.OKBtn, Qt::LeftButton);
    settle();
    // OK still writes, and with no entries the file is empty.
    EXPECT_EQ(kvtest::readFile(file()), QByteArray());
}

TEST_F(SetFoldr1Test, EmptyListWritesAnEmptyFile) {
    // A list already on disk before the window starts: OK must empty it, not leave the old entry
    // behind.
    kvtest::writeFile(file(), "/old - Picture\r\n");
    SetFoldr1& e = openEditor({"/A - Picture"});
    e.LefttBtn_Click();
    EXPECT_EQ(e.List1->count(), 0);
    // Left on an already empty list must change nothing.
    e.LefttBtn_Click();
    e.OKBtn_Click();
    settle();
    // The file is emptied, not removed, and the main list is emptied too.
    ASSERT_TRUE(QFileInfo::exists(file()));
    EXPECT_EQ(kvtest::readFile(file()), QByteArray());
    EXPECT_EQ(explorer().List1->count(), 0);
}

// A quick-folder list the start refused (too long, one line of megabytes, no regular file) was never shown:
// OK says so and keeps it, the editor stays open with its entries, and the main list stays as it was.
TEST_F(SetFoldr1Test, ARefusedListIsNeverReplacedByOK) {
    // Each row is list-file content the start refuses and the number OK's message carries. 8 << 20
    // is 8,388,608 bytes of 'f' before one CR LF, a single 8 MB line; "a\n" a million times is
    // 2,000,000 bytes in a million lines. Both expect "Error: 7 - Out of memory".
    const struct {
        const char* what;
        QByteArray bytes;
        int number;
    } rows[] = {{"one 8 MB line", QByteArray(8 << 20, 'f') + "\r\n", 7},
                {"a million lines", QByteArray("a\n").repeated(1000000), 7}};
    // Each row opens a fresh editor over one entry and ends with Cancel and settle, so the next
    // openEditor finds the new editor.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        kvtest::writeFile(file(), row.bytes);
        SetFoldr1& e = openEditor({"/A - Picture"});
        // Clears messages the start may have shown, so only OK's own message is compared.
        dialogs->clear();
        QTest::mouseClick(e.OKBtn, Qt::LeftButton);
        settle();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Error: %1 - Out of memory - ").arg(row.number) + file()});
        // EXPECT_TRUE on == keeps a failure from printing megabytes of file content.
        EXPECT_TRUE(kvtest::readFile(file()) == row.bytes) << "the refused list was replaced";
        ASSERT_EQ(SetFoldr1::openEditor(), &e) << "the editor stays";
        EXPECT_EQ(mainEntries(), QStringList{"/A - Picture"});
        QTest::mouseClick(e.CancelBtn, Qt::LeftButton);
        settle();
    }
}

// Cancel drops the swap and removal made in the editor: no file, the main list as it was, and the
// open flag cleared.
TEST_F(SetFoldr1Test, CancelWritesNothing) {
    SetFoldr1& e = openEditor({"/A - Picture", "/B - Music"});
    e.DownBtn_Click();
    e.LefttBtn_Click();
    e.CancelBtn_Click();
    settle();
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(mainEntries(), (QStringList{"/A - Picture", "/B - Music"}));
    EXPECT_FALSE(G().SETFOLDEROPEN_FLG);
}

TEST_F(SetFoldr1Test, UpOnTheFirstAndDownOnTheLastDoNothing) {
    SetFoldr1& e = openEditor({"/A - Picture", "/B - Music"});
    // Row 0 is selected on opening, so Up has nowhere to go.
    e.UpBtn_Click();
    EXPECT_EQ(e.entries(), (QStringList{"/A - Picture", "/B - Music"}));
    e.List1->setCurrentRow(1);
    // Row 1 is the last, so Down leaves the order.
    e.DownBtn_Click();
    EXPECT_EQ(e.entries(), (QStringList{"/A - Picture", "/B - Music"}));
    // Up from row 1 swaps the two, and the selection moves with the entry to row 0.
    e.UpBtn_Click();
    EXPECT_EQ(e.entries(), (QStringList{"/B - Music", "/A - Picture"}));
    EXPECT_EQ(e.List1->currentRow(), 0);
}

TEST_F(SetFoldr1Test, EnterInTheTreeSavesAndCloses) {
    SetFoldr1& e = openEditor({"/A - Picture"});
    // Return sent straight to the editor's tree is handled like OK: the one entry is written and
    // the editor closes.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(e.PTxShTree1, &enter);
    settle();
    EXPECT_EQ(kvtest::readFile(file()), QByteArray("/A - Picture\r\n"));
    EXPECT_EQ(SetFoldr1::openEditor(), nullptr);
}

TEST_F(SetFoldr1Test, FailedWriteKeepsTheEditorAndTheMainList) {
    start();
    QListWidget mainList;
    mainList.addItem("/A - Picture");
    const QString target = path("no such folder/FoldFile.INI");
    // Built directly, on a list of the test's own and a target whose folder does not exist, so the
    // write must fail.
    auto* e = new SetFoldr1(&mainList, target, nullptr, QString());
    e->show();
    // The editor's list is emptied; the main list must still hold its entry after the failed OK.
    e->LefttBtn_Click();
    e->OKBtn_Click();
    settle();
    ASSERT_EQ(SetFoldr1::openEditor(), e) << "the editor stays open";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 76 - Path not found - " + target});
    EXPECT_EQ(mainList.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    // Cancel and settle delete the editor while mainList, which it was given, is still in scope.
    e->CancelBtn_Click();
    settle();
}

// Two copies: copy B wrote its own quick folders after this window read "FoldFile.INI" at start. OK asks
// before B's list is replaced, naming the whole path and that it changed since it was read; No keeps B's file
// and the editor open, Yes writes this list, and a list nobody else changed since is written without a word.
TEST_F(SetFoldr1Test, AListAnotherCopyWroteIsNotReplacedUnasked) {
    const QByteArray a = (makeFolder("A", {}) + " - Picture").toUtf8();
    const QByteArray b = (makeFolder("FromB", {}) + " - Music").toUtf8();
    // Only a is on disk when the window starts, so it reads the list [a].
    kvtest::writeFile(file(), a + "\r\n");
    start();
    ASSERT_EQ(mainEntries(), QStringList{QString::fromUtf8(a)});
    // Rewritten after the start, as another copy would write it.
    kvtest::writeFile(file(), a + "\r\n" + b + "\r\n");
    const QString asked = dialogs::replacePromptText(QFileInfo(file()).absoluteFilePath(), {}, true);

    window->ShowWorkingFolders();
    SetFoldr1* e = SetFoldr1::openEditor();
    ASSERT_NE(e, nullptr);
    // Up on row 0 changes nothing, so the editor's list stays [a] and Yes later writes just a with
    // CR LF.
    e->UpBtn_Click();
    // The next message is answered No; OK must then leave the other copy's two lines and keep the
    // editor open.
    dialogs->answerMessage(dialogs::AnswerNo);
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
    EXPECT_EQ(kvtest::readFile(file()), a + "\r\n" + b + "\r\n");
    ASSERT_EQ(SetFoldr1::openEditor(), e) << "the editor stays open";

    dialogs->clear();
    // Answered Yes, the same prompt appears and OK replaces the file with this list and closes the
    // editor.
    dialogs->answerMessage(dialogs::AnswerYes);
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
    EXPECT_EQ(kvtest::readFile(file()), a + "\r\n");
    EXPECT_EQ(SetFoldr1::openEditor(), nullptr);

    // The file is now what this window last wrote, so a new editor that removes the entry writes
    // the empty list with no message.
    dialogs->clear();
    window->ShowWorkingFolders();
    e = SetFoldr1::openEditor();
    ASSERT_NE(e, nullptr);
    e->LefttBtn_Click();
    QTest::mouseClick(e->OKBtn, Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(kvtest::readFile(file()), QByteArray());
}

TEST_F(SetFoldr1Test, ShowingAgainBringsTheOpenEditorForward) {
    SetFoldr1& e = openEditor({"/A - Picture"});
    // A second ShowWorkingFolders brings back the same editor; there is exactly one among the
    // window's children.
    window->ShowWorkingFolders();
    EXPECT_EQ(SetFoldr1::openEditor(), &e);
    EXPECT_EQ(window->findChildren<SetFoldr1*>().size(), 1);
    EXPECT_EQ(e.RightBtn->toolTip(), "Select Folder to List for Quick Location");
    EXPECT_EQ(e.LefttBtn->toolTip(), "Remove Folder from Quick Folder Location List");
    EXPECT_EQ(e.RDEXT[3]->text(), "Audio/Video");
    // Options carry object names of the form "RDEXT(n)".
    EXPECT_EQ(e.findChild<QRadioButton*>("RDEXT(2)"), e.RDEXT[2]);
}

TEST_F(SetFoldr1Test, StartsAtTheExplorersFolder) {
    const QString dir = makeFolder("start here", {});
    start();
    // The explorer's folder is set after start and before the editor opens; the editor's tree must
    // open at it.
    ASSERT_TRUE(explorer().PTxShTree1->setFolderPath(dir));
    window->ShowWorkingFolders();
    ASSERT_NE(SetFoldr1::openEditor(), nullptr);
    EXPECT_EQ(SetFoldr1::openEditor()->PTxShTree1->folderPath(), dir);
}

} // namespace
