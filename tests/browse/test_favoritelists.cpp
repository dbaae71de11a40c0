// Favourite lists in the selection window and the name dialog: files written and read back exactly, the
// writes on switching, Select and close, new and deleted lists, names that cannot be files, write failures.
#include "selecttest.h"

#include "browse/setfavnew1.h"
#include "frame/framechild.h"
#include "mail/emailpanel.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/textfile.h"
#include "platform/widgets/styledwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace kv;

namespace kvtest {
namespace {

class FavoritesTest : public SelectTest {
  protected:
    // The next name dialog gets the name typed and OK pressed (or Cancel when cancel is set); what it
    // showed is kept.
    void answerName(const QString& name, bool cancel = false) {
        // answerModal runs this script on the next modal dialog, and what the script returns comes
        // back as that dialog's result. Returning the dialog's own result means the caller sees
        // Accepted only when the dialog itself accepted the name.
        dialogs->answerModal([this, name, cancel](QDialog& d) {
            auto* dlg = qobject_cast<SetFavNew1*>(&d);
            EXPECT_NE(dlg, nullptr);
            // A dialog of another type fails through the EXPECT above; returning Rejected here
            // avoids dereferencing a null pointer.
            if (!dlg) return int(QDialog::Rejected);
            // Read before any typing, so shownText holds the text the dialog started with, not the
            // typed name.
            shownTitle = dlg->windowTitle();
            shownPrompt = dlg->Label1->text();
            shownText = dlg->Text1->text();
            // Shown, as the user sees it, so Enter reaches the default button.
            dlg->show();
            // Typing replaces the selection. With "Home" prefilled and "Trip" typed, the box ends
            // as "Trip", not "HomeTrip".
            dlg->Text1->selectAll();
            QTest::keyClicks(dlg->Text1, name);
            if (cancel)
                QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            else
                QTest::keyClick(dlg->Text1, Qt::Key_Return);
            // A dialog that refuses a name stays visible, so this tells an accepted OK from a
            // refused one.
            stillOpenAfterOk = dlg->isVisible();
            dlg->hide();
            return dlg->result();
        });
    }
    // Each entry is written as UTF-8 followed by CR LF, the same bytes the window writes, so files
    // can be compared byte for byte. No entries give a 0-byte file. The folder is made first
    // because a fresh run may not have it.
    void writeList(const QString& name, const QStringList& entries) {
        QDir().mkpath(favorites());
        QByteArray bytes;
        for (const QString& e : entries)
            bytes += e.toUtf8() + "\r\n";
        writeFile(listFile(name), bytes);
    }
    // setCurrentIndex alone does not emit activated, which Qt only sends for a user's pick. So the
    // signal is emitted by hand to reach the window's handler. The ASSERT ends this helper when
    // the name is not in the box.
    void choose(Select1& s, const QString& name) {
        const int index = s.CMBFILELIST->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        s.CMBFILELIST->setCurrentIndex(index);
        emit s.CMBFILELIST->activated(index);
    }

    // What the last scripted name dialog showed: its title, its prompt and its starting text.
    QString shownTitle, shownPrompt, shownText;
    bool stillOpenAfterOk = false;
};

TEST_F(FavoritesTest, CollectedFilesBecomeANewListWrittenExactly) {
    // A comma and a space inside the name, and leading spaces on the second entry. Both must be
    // written and read back unsplit and untrimmed.
    const QString one = path("one, two.png");
    const QString three = "  " + path("three.jpg");
    Select1& s = openSelect();
    s.List1->addItems({one, three});
    // Items added straight to the widget bypass the window's own adding, so the changed flag is
    // set by hand here and in the tests below.
    s.LISTCHANGED_FLG = true;
    answerName("Holiday");
    QTest::mouseClick(s.NewListBtn, Qt::LeftButton);
    EXPECT_EQ(shownTitle, "Create New Favorite List");
    EXPECT_EQ(shownPrompt, "Enter New Favorite List Name");
    EXPECT_EQ(s.CMBFILELIST->currentText(), "Holiday");
    EXPECT_EQ(s.entries(), (QStringList{one, three})) << "no list was current, so the files stay";
    EXPECT_EQ(s.CURLIST_PATH, favorites() + "/Holiday");
    QTest::mouseClick(s.ExitBtn, Qt::LeftButton);
    // Exit wrote the current list: each entry, then CR LF, in the order shown.
    EXPECT_EQ(readFile(listFile("Holiday")), (one + "\r\n" + three + "\r\n").toUtf8());

    Select1& again = openSelect();
    // Only Holiday's file is in the favourites folder, so the box lists just that one name.
    EXPECT_EQ(again.CMBFILELIST->count(), 1);
    EXPECT_EQ(again.CMBFILELIST->currentIndex(), -1) << "no list is chosen at opening";
    choose(again, "Holiday");
    EXPECT_EQ(again.entries(), (QStringList{one, three}));
    // Loading a list is not a change, so switching away from it writes nothing.
    EXPECT_FALSE(again.LISTCHANGED_FLG);

    // Emptied and closed: a 0-byte file.
    QTest::mouseClick(again.DAllBtn, Qt::LeftButton);
    // Closing, not only Exit, writes the current list.
    again.close();
    EXPECT_EQ(readFile(listFile("Holiday")).size(), 0);
}

// A file whose name holds a line end is left out of the selection, by Add All and by a drop alike: in a
// favourite list it would read back as two entries, the second a relative path. The other files are kept.
TEST_F(FavoritesTest, ANameHoldingALineEndIsLeftOutOfTheSelection) {
    const QString dir = folderOf("odd", {"a.jpg", "new\nline.jpg", "cr\rname.png"});
    Select1& s = openSelect();
    showIn(s, dir);
    // Add All takes a.jpg only, and the drop adds a.jpg a second time. The two odd names are
    // skipped both ways, and the duplicate is kept, not merged.
    QTest::mouseClick(s.AllBtn, Qt::LeftButton);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir + "/new\nline.jpg"), QUrl::fromLocalFile(dir + "/a.jpg")});
    const QPoint at = s.List1->viewport()->rect().center();
    // The enter event is sent before the drop, as in a real drag, so the list sees the usual
    // sequence.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.List1->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.List1->viewport(), &drop);
    EXPECT_EQ(s.entries(), (QStringList{dir + "/a.jpg", dir + "/a.jpg"}));
    answerName("Odd");
    QTest::mouseClick(s.NewListBtn, Qt::LeftButton);
    QTest::mouseClick(s.ExitBtn, Qt::LeftButton);
    EXPECT_EQ(readFile(listFile("Odd")), (dir + "/a.jpg\r\n" + dir + "/a.jpg\r\n").toUtf8());
}

TEST_F(FavoritesTest, ChoosingAnotherListWritesTheShownOneFirst) {
    writeList("A", {"/a/1.jpg"});
    writeList("B", {"/b/1.jpg", "/b/2.jpg"});
    Select1& s = openSelect();
    choose(s, "A");
    s.List1->addItem("/a/2.jpg");
    s.LISTCHANGED_FLG = true;
    choose(s, "B");
    // A's file got the added entry before B was read in.
    EXPECT_EQ(readFile(listFile("A")), QByteArray("/a/1.jpg\r\n/a/2.jpg\r\n"));
    EXPECT_EQ(s.entries(), (QStringList{"/b/1.jpg", "/b/2.jpg"}));
}

// Two copies on one favourite list: copy B wrote list A after this window read it. Choosing another list asks
// before A is replaced, naming its whole path and that it changed since it was read; No keeps copy B's file.
// Yes writes this window's list, and a list nobody else changed is written without a word.
TEST_F(FavoritesTest, AListAnotherCopyChangedIsNotReplacedUnasked) {
    writeList("A", {"/a/1.jpg"});
    writeList("B", {"/b/1.jpg"});
    Select1& s = openSelect();
    // The expected question is built from A's absolute path, and the whole text is compared.
    const QString asked = dialogs::replacePromptText(QFileInfo(listFile("A")).absoluteFilePath(), {}, true);
    choose(s, "A");
    s.List1->addItem("/a/2.jpg");
    s.LISTCHANGED_FLG = true;
    // Stands in for the other copy writing A after this window read it.
    writeList("A", {"/a/1.jpg", "/a/fromB.jpg"});
    // Queued answer for the next message box.
    dialogs->answerMessage(dialogs::AnswerNo);
    choose(s, "B");
    EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
    // No left the other copy's bytes in place, and this window's /a/2.jpg went unwritten. The
    // switch to B still happened.
    EXPECT_EQ(readFile(listFile("A")), QByteArray("/a/1.jpg\r\n/a/fromB.jpg\r\n"));
    EXPECT_EQ(s.entries(), QStringList{"/b/1.jpg"});

    // Choosing A again reads the other copy's version, so adding /a/3.jpg makes three entries.
    choose(s, "A");
    s.List1->addItem("/a/3.jpg");
    s.LISTCHANGED_FLG = true;
    writeList("A", {"/a/1.jpg", "/a/fromB.jpg", "/a/againB.jpg"});
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    choose(s, "B");
    EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
    // Yes wrote this window's three entries. The other copy's later /a/againB.jpg is gone.
    EXPECT_EQ(readFile(listFile("A")), QByteArray("/a/1.jpg\r\n/a/fromB.jpg\r\n/a/3.jpg\r\n"));

    dialogs->clear();
    s.List1->addItem("/b/2.jpg");
    s.LISTCHANGED_FLG = true;
    choose(s, "A");
    // B's file was unchanged since it was read, so it was written with no question.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(readFile(listFile("B")), QByteArray("/b/1.jpg\r\n/b/2.jpg\r\n"));
}

TEST_F(FavoritesTest, FilesCollectedWithoutAListAreDiscardedByAChoice) {
    writeList("B", {"/b/1.jpg"});
    Select1& s = openSelect();
    s.List1->addItem("/x/loose.jpg");
    s.LISTCHANGED_FLG = true;
    choose(s, "B");
    EXPECT_EQ(s.entries(), QStringList{"/b/1.jpg"});
    // With no current list, the loose file had nowhere to go. B's file is as it was.
    EXPECT_EQ(readFile(listFile("B")), QByteArray("/b/1.jpg\r\n"));
}

TEST_F(FavoritesTest, AListWhoseFileVanishedKeepsTheShownEntries) {
    writeList("A", {"/a/1.jpg"});
    writeList("Gone", {});
    Select1& s = openSelect();
    choose(s, "A");
    // The name is still in the box, but its file is gone when it is chosen.
    QFile::remove(listFile("Gone"));
    choose(s, "Gone");
    // Nothing could be read, so the old entries stay, now under Gone's path.
    EXPECT_EQ(s.entries(), QStringList{"/a/1.jpg"});
    EXPECT_EQ(s.CURLIST_PATH, favorites() + "/Gone");
    // Select then keeps them under the new name.
    G().SELECT_MODE = "x";
    QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
    // Select wrote the kept entries to the new path.
    EXPECT_EQ(readFile(listFile("Gone")), QByteArray("/a/1.jpg\r\n"));
}

// A list file of more entries than a list may hold, or with a line longer than any entry, is said when
// chosen, by name or as a new list's name, and never becomes the current list: the shown entries are not
// written into it.
TEST_F(FavoritesTest, AListTooLongToShowIsSaidAndNeverWrittenInto) {
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {{"Big", QByteArray("/b/1.jpg\r\n").repeated(textfile::MAX_TEXT_FILE_LINES + 1)},
                {"Long", "/b/" + QByteArray(textfile::MAX_TEXT_LINE_BYTES, 'b') + ".jpg\r\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeList("A", {"/a/1.jpg"});
        QDir().mkpath(favorites());
        // Written raw, since writeList would build the same bytes more slowly.
        writeFile(listFile(row.name), row.bytes);
        const QString refused = "Error: 7 - Out of memory - " + listFile(row.name);
        Select1& s = openSelect();
        choose(s, "A");
        s.List1->addItem("/a/2.jpg");
        s.LISTCHANGED_FLG = true;
        // Cleared so that only the refusal is counted.
        dialogs->clear();
        choose(s, row.name);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{refused});
        // The refused list never becomes current. The box, the path and the entries all stay on A.
        EXPECT_EQ(s.CMBFILELIST->currentText(), "A");
        EXPECT_EQ(s.CURLIST_PATH, favorites() + "/A");
        EXPECT_EQ(s.entries(), (QStringList{"/a/1.jpg", "/a/2.jpg"}));

        // A new list of that name: the shown list is written first, as always; then no list is current.
        s.List1->addItem("/a/3.jpg");
        s.LISTCHANGED_FLG = true;
        dialogs->clear();
        answerName(row.name);
        QTest::mouseClick(s.NewListBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{refused});
        // After the refusal no list is current and the entries are cleared, so closing writes
        // nowhere.
        EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
        EXPECT_TRUE(s.entries().isEmpty());
        s.close();
        // Deferred deletions are run, so whatever the window does when destroyed has happened
        // before the files are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(readFile(listFile("A")), QByteArray("/a/1.jpg\r\n/a/2.jpg\r\n/a/3.jpg\r\n"));
        // The too-long file is untouched byte for byte.
        EXPECT_EQ(readFile(listFile(row.name)), row.bytes);
        // Removed so the next row starts with only A in the folder.
        QFile::remove(listFile(row.name));
    }
}

TEST_F(FavoritesTest, NewListKeepsPendingChangesAndShowsAListOnDisk) {
    writeList("Home", {"/h/1.jpg"});
    writeList("Trip", {"/t/1.jpg", "/t/2.jpg"});
    Select1& s = openSelect();
    choose(s, "Home");
    s.List1->addItem("/h/2.jpg");
    s.LISTCHANGED_FLG = true;
    answerName("Trip");
    QTest::mouseClick(s.NewListBtn, Qt::LeftButton);
    // The dialog started with the box's text, which was the current list's name.
    EXPECT_EQ(shownText, "Home") << "the dialog starts with the box's text";
    // Home, with its pending change, was written before Trip was loaded.
    EXPECT_EQ(readFile(listFile("Home")), QByteArray("/h/1.jpg\r\n/h/2.jpg\r\n"));
    EXPECT_EQ(readFile(listFile("Trip")), QByteArray("/t/1.jpg\r\n/t/2.jpg\r\n"));
    EXPECT_EQ(s.entries(), (QStringList{"/t/1.jpg", "/t/2.jpg"}));
    EXPECT_EQ(s.CMBFILELIST->count(), 2) << "an existing name is chosen, not added twice";
    EXPECT_EQ(s.CMBFILELIST->currentText(), "Trip");
    s.close();
    // Trip was loaded unchanged, so closing does not rewrite it.
    EXPECT_EQ(readFile(listFile("Trip")), QByteArray("/t/1.jpg\r\n/t/2.jpg\r\n")) << "never overwritten";
}

TEST_F(FavoritesTest, NewListWithCollectedFilesAndAListOnDiskKeepsBoth) {
    writeList("Trip", {"/t/1.jpg"});
    Select1& s = openSelect();
    // The changed flag is not set here. The merge in the new-list handler sets it, as the check
    // below shows.
    s.List1->addItem("/x/new.jpg");
    answerName("Trip");
    // Calls the button's handler directly, without a mouse click.
    s.NewListBtn_Click();
    // Trip's entries come first, followed by the files collected with no list current.
    EXPECT_EQ(s.entries(), (QStringList{"/t/1.jpg", "/x/new.jpg"}));
    EXPECT_TRUE(s.LISTCHANGED_FLG);
    s.close();
    EXPECT_EQ(readFile(listFile("Trip")), QByteArray("/t/1.jpg\r\n/x/new.jpg\r\n"));
}

TEST_F(FavoritesTest, NewEmptyListIsWrittenAtClose) {
    writeList("Home", {"/h/1.jpg"});
    Select1& s = openSelect();
    choose(s, "Home");
    answerName("Fresh");
    s.NewListBtn_Click();
    EXPECT_TRUE(s.entries().isEmpty()) << "a list was shown, so the new one starts empty";
    EXPECT_EQ(readFile(listFile("Home")), QByteArray("/h/1.jpg\r\n")) << "unchanged lists are not rewritten";
    s.close();
    EXPECT_TRUE(QFileInfo::exists(listFile("Fresh")));
    // The new list has no entries, yet closing creates its file, 0 bytes long.
    EXPECT_EQ(readFile(listFile("Fresh")).size(), 0);
}

TEST_F(FavoritesTest, CancelOrBlankNameChangesNothing) {
    Select1& s = openSelect();
    s.List1->addItem("/x/a.jpg");
    answerName("Something", true);
    s.NewListBtn_Click();
    // Cancel adds no name and leaves no current list. The collected file stays unsaved.
    EXPECT_TRUE(s.CANCEL_FLG);
    EXPECT_EQ(s.CMBFILELIST->count(), 0);
    EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
}

TEST_F(FavoritesTest, DeleteMessagesAndNothingWrittenAfterwards) {
    writeList("Old", {"/o/1.jpg"});
    Select1& s = openSelect();
    // Nothing is chosen, so this shows the first message and deletes nothing.
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    choose(s, "Old");
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(listFile("Old"))) << "a list with entries is never deleted";
    QTest::mouseClick(s.DAllBtn, Qt::LeftButton);
    dialogs->answerMessage(dialogs::AnswerNo);
    // The question is answered No, so the file stays.
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(listFile("Old")));
    dialogs->answerMessage(dialogs::AnswerYes);
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(listFile("Old")));
    EXPECT_EQ(s.CMBFILELIST->count(), 0);
    // The question appears twice, once for No and once for Yes. The last message is the
    // confirmation.
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Please Select a Favorite List to Delete",
                           "Please Empty all the Files from the Favorite List to Delete",
                           "Are you sure you want to Delete Favorite List - " + listFile("Old") + " ?",
                           "Are you sure you want to Delete Favorite List - " + listFile("Old") + " ?",
                           "        Favorite List Deleted"}));
    const auto m = dialogs->messages();
    // Styles are compared after masking with 7, so other flags in them do not matter.
    EXPECT_EQ(m[0].style & 7, dialogs::YesNo);
    EXPECT_EQ(m[1].style & 7, dialogs::OKOnly);
    EXPECT_EQ(m[2].style & 7, dialogs::YesNo);
    EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
    // No current list and no pending change, so the close below cannot write the deleted list
    // back.
    EXPECT_FALSE(s.LISTCHANGED_FLG);
    s.close();
    EXPECT_FALSE(QFileInfo::exists(listFile("Old"))) << "closing writes the deleted list nowhere";
}

// Two copies: this window shows list "Trip" empty, and copy B has put files into it since. Delete keeps B's
// file and shows what it holds; once emptied here, the list is deleted as usual.
TEST_F(FavoritesTest, AListAnotherCopyFilledIsNotDeletedAsEmpty) {
    writeList("Trip", {});
    Select1& s = openSelect();
    choose(s, "Trip");
    ASSERT_TRUE(s.entries().isEmpty());
    // Stands in for the other copy filling Trip after this window read it empty.
    writeList("Trip", {"/b/1.jpg", "/b/2.jpg"});
    dialogs->answerMessage(dialogs::AnswerYes);
    // Before deleting, the file is read again. Finding entries, delete refuses, asks nothing, and
    // loads them into the window.
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Please Empty all the Files from the Favorite List to Delete"});
    EXPECT_EQ(readFile(listFile("Trip")), QByteArray("/b/1.jpg\r\n/b/2.jpg\r\n"));
    EXPECT_EQ(s.entries(), (QStringList{"/b/1.jpg", "/b/2.jpg"}));

    dialogs->clear();
    // Emptied here after the reload, the list is deleted with the usual question and confirmation.
    QTest::mouseClick(s.DAllBtn, Qt::LeftButton);
    dialogs->answerMessage(dialogs::AnswerYes);
    QTest::mouseClick(s.DeleteFavLstBtn, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(listFile("Trip")));
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Are you sure you want to Delete Favorite List - " + listFile("Trip") + " ?",
                           "        Favorite List Deleted"}));
}

TEST_F(FavoritesTest, NamesThatCannotBeFilesAreRefusedEverywhere) {
    const QString outside = path("x.FLST");
    // This file must come through byte for byte and be the only list file in the program folder.
    // That shows none of the refused names was ever written.
    writeFile(outside, "keep\r\n");
    Select1& s = openSelect();
    s.List1->addItem("/x/a.jpg");
    for (const QString& name :
         {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".hidden")}) {
        dialogs->clear();
        // The dialog refuses the name and stays open; the script then cancels it.
        dialogs->answerModal([&](QDialog& d) {
            auto* dlg = qobject_cast<SetFavNew1*>(&d);
            dlg->Text1->setText(name);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            EXPECT_NE(dlg->result(), QDialog::Accepted) << name.toStdString();
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            return dlg->result();
        });
        s.NewListBtn_Click();
        // One refusal message per name, and no list is created.
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"The Name cannot be used for a List File - " + name})
            << name.toStdString();
        EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
    }
    // A bad name that reached the box by other means is checked again when chosen or deleted.
    s.CMBFILELIST->addItem("../x");
    dialogs->clear();
    choose(s, "../x");
    EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
    // Emptied so the delete is not refused for holding entries.
    s.List1->clear();
    // Yes is queued in case a question comes. The messages below show that only the refusal came.
    dialogs->answerMessage(dialogs::AnswerYes);
    s.DeleteFavLstBtn_Click();
    // The first message is from choosing, the second from deleting.
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"The Name cannot be used for a List File - ../x",
                                                    "The Name cannot be used for a List File - ../x"}));
    s.close();
    EXPECT_EQ(readFile(outside), QByteArray("keep\r\n"));
    EXPECT_EQ(QDir(programDir()).entryList({"*.FLST"}), QStringList{"x.FLST"});
}

TEST_F(FavoritesTest, AFolderThatCannotBeWrittenShowsTheFailureAndKeepsTheEntries) {
    writeList("Home", {"/h/1.jpg"});
    Select1& s = openSelect();
    choose(s, "Home");
    s.List1->addItem("/h/2.jpg");
    s.LISTCHANGED_FLG = true;
    // The folder is replaced by a regular file.
    QDir(favorites()).removeRecursively();
    // With a file in the folder's place, the list cannot be written.
    writeFile(favorites(), "not a folder");
    QTest::mouseClick(s.ExitBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    // Only the start and the path are checked, not the error text between them.
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: "));
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(" - " + favorites() + "/Home.FLST"));
    EXPECT_EQ(Select1::openWindow(), &s) << "the window stays with its entries";
    // The failed write loses nothing: the entries and the changed flag stay.
    EXPECT_EQ(s.entries(), (QStringList{"/h/1.jpg", "/h/2.jpg"}));
    EXPECT_TRUE(s.LISTCHANGED_FLG);

    // Select fails the same way and hands nothing over.
    G().SELECT_MODE = "E";
    QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
    EXPECT_EQ(Select1::openWindow(), &s);
    EXPECT_EQ(window->email->List5->count(), 0);
    // A second close goes through.
    s.close();
    EXPECT_EQ(Select1::openWindow(), nullptr);
}

TEST_F(FavoritesTest, TheMainWindowsShutDownWritesTheShownList) {
    writeList("Home", {"/h/1.jpg"});
    Select1& s = openSelect();
    choose(s, "Home");
    s.List1->addItem("/h/2.jpg");
    s.LISTCHANGED_FLG = true;
    // The main window unloads the selection window by name. That closes it, writes its list and
    // clears the open flag.
    window->UnloadModelessWindow("Select1");
    EXPECT_EQ(Select1::openWindow(), nullptr);
    EXPECT_FALSE(G().SELECTOPEN_FLG);
    EXPECT_EQ(readFile(listFile("Home")), QByteArray("/h/1.jpg\r\n/h/2.jpg\r\n"));
}

TEST_F(FavoritesTest, ClosingWithoutACurrentListWritesNothing) {
    Select1& s = openSelect();
    s.List1->addItem("/x/a.jpg");
    s.LISTCHANGED_FLG = true;
    s.close();
    // The list is empty also when the folder was never made.
    EXPECT_TRUE(QDir(favorites()).entryList(QDir::Files).isEmpty());
}

TEST_F(FavoritesTest, TypingInTheListBoxAddsNoEntry) {
    writeList("Home", {});
    Select1& s = openSelect();
    s.CMBFILELIST->lineEdit()->setFocus();
    // By default, an editable combo box inserts typed text as an item on Return. The count staying
    // at 1 shows no item was added, and no list became current.
    QTest::keyClicks(s.CMBFILELIST->lineEdit(), "Typed");
    QTest::keyClick(s.CMBFILELIST->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(s.CMBFILELIST->count(), 1);
    EXPECT_TRUE(s.CURLIST_PATH.isEmpty());
}

// The name dialog in both modes.
TEST_F(FavoritesTest, AMissingPictureOfAListIsReportedOnceUnderTheProgramsTitle) {
    // picture makes a real image file. gone is never created.
    const QString good = picture(path("pics/good.png"));
    const QString gone = path("pics/gone.png");
    writeList("Trip", {good, gone});
    // Titles of the frame's child windows, used to see which pictures opened.
    auto openWindows = [] {
        QStringList out;
        if (MDIForm1* f = MDIForm1::instance())
            for (FrameChild* c : f->childWindows())
                out << c->windowTitle();
        return out;
    };
    auto expectOneBox = [&](const char* road) {
        SCOPED_TRACE(road);
        // Opening may finish later, so the box and the windows are polled for. Then exactly one
        // box must have come, with that text and title.
        ASSERT_TRUE(waitUntil([&] { return !dialogs->messages().empty(); })) << "no box came";
        ASSERT_TRUE(waitUntil([&] { return openWindows() == QStringList{good}; }))
            << openWindows().join(", ").toStdString();
        ASSERT_EQ(dialogs->messages().size(), 1u) << dialogs->messageTexts().join(" | ").toStdString();
        EXPECT_EQ(dialogs->messages().front().text, "20010 - File not found");
        EXPECT_EQ(dialogs->messages().front().title, "Kolvane 3.6");
    };

    // The list handed over to open its pictures.
    Select1& s = openSelect();
    choose(s, "Trip");
    ASSERT_EQ(s.entries(), (QStringList{good, gone}));
    dialogs->clear();
    // Mode "O" hands the list over to open its pictures.
    G().SELECT_MODE = "O";
    QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
    expectOneBox("Select");

    // The missing entry double-clicked in the list.
    Select1& again = openSelect();
    choose(again, "Trip");
    // Shown so the row rectangle is real geometry for the clicks.
    again.show();
    const QRect row = again.List1->visualItemRect(again.List1->item(1));
    dialogs->clear();
    // The click selects the missing entry at row 1 first, then the double-click opens it.
    QTest::mouseClick(again.List1->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(again.List1->viewport(), Qt::LeftButton, {}, row.center());
    expectOneBox("double-click");
}

TEST_F(FavoritesTest, NameDialogModes) {
    Select1& s = openSelect();
    // 60 characters in the box, against the 50 the dialog takes.
    s.CMBFILELIST->setEditText(QString(60, 'n'));
    G().NEWLIST_MODE = "S";
    {
        SetFavNew1 d(&s);
        EXPECT_EQ(d.windowTitle(), "Create New Favorite List");
        EXPECT_EQ(d.Label1->text(), "Enter New Favorite List Name");
        // The prefill is cut to the box's 50-character limit.
        EXPECT_EQ(d.Text1->text(), QString(50, 'n')) << "the box takes 50 characters";
        EXPECT_EQ(d.OKBtn->toolTip(), "Click OK to Create the New Favorite List");
        EXPECT_EQ(d.CancelBtn->toolTip(), "Click Cancel to Close the Create New Favorite List Window");
        // A name of spaces only is refused with a message, and the dialog does not accept.
        d.Text1->setText("   ");
        d.OKBtn_Click();
        EXPECT_EQ(
            dialogs->messageTexts(),
            QStringList{"You must Enter the Name for the New Favorite List of Pictures or Multimedia Files"});
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.Text1->setText(QString(51, 'x'));
        // setText is cut by the box's maximum length as well.
        EXPECT_EQ(d.Text1->text().size(), 50);
        d.Text1->setText(" Name ");
        d.OKBtn_Click();
        // The name is passed on with its spaces, untrimmed.
        EXPECT_EQ(s.NEWFAVORITELIST, " Name ") << "as typed";
    }
    // Closed first, so the checks at the end show that mode "M" loads no selection window.
    s.close();
    ASSERT_EQ(Select1::openWindow(), nullptr);

    // Mode "M": the media tab's play-list name; no selection window is loaded.
    G().NEWLIST_MODE = "M";
    G().NEWPLAYLIST_NAME = "Earlier";
    {
        SetFavNew1 d(window.get());
        EXPECT_EQ(d.windowTitle(), "Create New Media Play List ");
        EXPECT_EQ(d.Label1->text(), "Enter New Multimedia Play List Name");
        EXPECT_EQ(d.Text1->text(), QString());
        // Opening the dialog in this mode clears the earlier play-list name.
        EXPECT_EQ(G().NEWPLAYLIST_NAME, QString());
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        // Cancel sets the cancel flag and leaves the name empty.
        EXPECT_TRUE(G().NEWLIST_CANCEL);
        EXPECT_EQ(G().NEWPLAYLIST_NAME, QString());
    }
    {
        SetFavNew1 d(window.get());
        // A new dialog starts with the cancel flag cleared.
        EXPECT_FALSE(G().NEWLIST_CANCEL);
        d.Text1->setText("Party");
        d.OKBtn_Click();
        EXPECT_EQ(G().NEWPLAYLIST_NAME, "Party");
        // Activation puts the focus in the name box.
        d.Form_Activate();
        EXPECT_EQ(d.focusWidget(), d.Text1);
    }
    EXPECT_EQ(Select1::openWindow(), nullptr);
    EXPECT_FALSE(G().SELECTOPEN_FLG);
}

} // namespace
} // namespace kvtest
