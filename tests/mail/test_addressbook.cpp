// The address book: its file, entries, the change rule, Select, the sender copied in, the drop on the
// e-mail tab and the save question.
#include "mailtest.h"

#include "mail/mailaddr1.h"
#include "atthescreen.h"
#include "boxtext.h"
#include "platform/dialogs/dialogs.h"
#include "fifowatch.h"
#include "fulldisk.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace {

using namespace kvtest;

class AddressBook : public MailTabTest {
  protected:
    void TearDown() override {
        if (kv::MailAddr1* book = kv::MailAddr1::instance()) {
            book->ListChanged = false;
            book->unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MailTabTest::TearDown();
    }
    kv::MailAddr1& open() {
        window->ToolBarComp1->click(QStringLiteral("ID_Addresses"));
        kv::MailAddr1* book = kv::MailAddr1::instance();
        EXPECT_NE(book, nullptr);
        return *book;
    }
    void close(kv::MailAddr1& book) {
        QTest::mouseClick(book.CancelBtn, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }
    static void clickEntry(kv::MailAddr1& book, int row) {
        const QRect r = book.List1->visualItemRect(book.List1->item(row));
        QTest::mouseClick(book.List1->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(AddressBook, AddSaveAndOpenAgain) {
    const QString d = path(QStringLiteral("books"));
    QDir().mkpath(d);
    dialogs->answerFile(d + QStringLiteral("/none.MLS")); // the default file is missing: the open dialog asks
    kv::MailAddr1& book = open();
    EXPECT_EQ(book.windowTitle(), QStringLiteral("E-Mail Names and Addresses from - none.MLS"));
    EXPECT_EQ(book.List1->count(), 0);
    type(book.Text1[0], QStringLiteral("Ng, Lee"));
    type(book.Text1[1], QStringLiteral("lee@x.test"));
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    type(book.Text1[0], QStringLiteral("ada"));
    type(book.Text1[1], QStringLiteral("ada@y.test"));
    QTest::keyClick(book.Text1[1], Qt::Key_Return); // Enter adds too
    ASSERT_EQ(book.entries(), (QStringList{QStringLiteral("ada - ada@y.test"), QStringLiteral("Ng, Lee - lee@x.test")}));
    EXPECT_TRUE(book.ListChanged);
    type(book.Text1[1], QString());
    QTest::mouseClick(book.AddBtn, Qt::LeftButton); // an empty box adds nothing
    EXPECT_EQ(book.List1->count(), 2);

    dialogs->answerFile(d + QStringLiteral("/team.MLS"));
    QTest::mouseClick(book.SaveBtn, Qt::LeftButton);
    EXPECT_EQ(readFile(d + QStringLiteral("/team.MLS")), QByteArray("ada - ada@y.test\r\nNg, Lee - lee@x.test\r\n"));
    EXPECT_EQ(book.windowTitle(), QStringLiteral("E-Mail Names and Addresses from - team.MLS"));
    EXPECT_FALSE(book.ListChanged);
    close(book);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_FALSE(kv::G().ADDRBOOKOPEN_FLG);

    // A new window starts with the file chosen last, without a dialog.
    kv::MailAddr1& again = open();
    EXPECT_EQ(again.entries(), (QStringList{QStringLiteral("ada - ada@y.test"), QStringLiteral("Ng, Lee - lee@x.test")}));
    EXPECT_EQ(again.windowTitle(), QStringLiteral("E-Mail Names and Addresses"));
}

TEST_F(AddressBook, ClickFillsTheBoxesAndEditingRewritesTheEntry) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "Jo - Anne - ja@x.test\r\nbo - bo@z.test\r\n");
    QDir::setCurrent(QDir::tempPath()); // the program folder's file whatever the current folder
    kv::MailAddr1& book = open();
    ASSERT_EQ(book.List1->count(), 2);
    EXPECT_EQ(book.List1->item(0)->text(), QStringLiteral("bo - bo@z.test"));
    clickEntry(book, 1);
    // A name may hold " - "; the address never does.
    EXPECT_EQ(book.Text1[0]->text(), QStringLiteral("Jo - Anne"));
    EXPECT_EQ(book.Text1[1]->text(), QStringLiteral("ja@x.test"));
    EXPECT_FALSE(book.ListChanged);
    type(book.Text1[1], QStringLiteral("jo@x.test"));
    EXPECT_TRUE(book.ListChanged);
    EXPECT_EQ(book.List1->item(1)->text(), QStringLiteral("Jo - Anne - jo@x.test"));

    // Closing with changes asks; No discards them.
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    close(book);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("Do you want to Save E-Mail Addresses ?"));
    EXPECT_EQ(dialogs->messages()[0].style, kv::dialogs::YesNo | kv::dialogs::Question | kv::dialogs::DefaultButton2);
    EXPECT_EQ(readFile(path(QStringLiteral("MailAddr.MLS"))), QByteArray("Jo - Anne - ja@x.test\r\nbo - bo@z.test\r\n"));
}

// Two copies of the program: copy B added an entry to the list file after this window read it. The save's
// replace question says that the file changed since it was read; Return answers No, and the file keeps
// copy B's entry while this window keeps its own change.
TEST_F(AddressBook, ASaveOverAListAnotherCopyChangedSaysSo) {
    const QString list = path(QStringLiteral("MailAddr.MLS"));
    writeFile(list, "ann - ann@x.test\r\n");
    kv::MailAddr1& book = open();
    ASSERT_EQ(book.List1->count(), 1);
    const QByteArray copyB("ann - ann@x.test\r\nbo - bo@z.test\r\n");
    writeFile(list, copyB);
    type(book.Text1[0], QStringLiteral("cy"));
    type(book.Text1[1], QStringLiteral("cy@w.test"));
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    QString asked;
    AtTheScreen user({kvtest::returnInTheNameBox,
                      [&](QWidget* w) {
                          if (auto* box = qobject_cast<QMessageBox*>(w)) asked = box->text();
                          QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
                      },
                      kvtest::pressEscape});
    QTest::mouseClick(book.SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(user.allStepsTaken());
    EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    EXPECT_TRUE(kvtest::brokenFrom(asked, kv::dialogs::replacePromptText(QFileInfo(list).absoluteFilePath(), {}, true)));
    EXPECT_EQ(readFile(list), copyB);
    EXPECT_TRUE(book.ListChanged);
}

TEST_F(AddressBook, SelectTwiceAppendsBothAddresses) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "ann - ann@x.test\r\nbo - bo@z.test\r\n");
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QString());
    kv::MailAddr1& book = open();
    clickEntry(book, 0);
    QTest::mouseClick(book.SelectBtn, Qt::LeftButton);
    clickEntry(book, 1);
    QTest::mouseClick(book.SelectBtn, Qt::LeftButton);
    EXPECT_EQ(email->toText(), QStringLiteral("ann@x.test\r\nbo@z.test\r\n"));
    EXPECT_FALSE(book.isHidden());
}

// Select puts the entry's address in the To box also when its name holds " - ".
TEST_F(AddressBook, SelectTakesTheAddressOfANameWithADash) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "Pat - Two - pat2@x.test\r\n");
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QString());
    kv::MailAddr1& book = open();
    clickEntry(book, 0);
    QTest::mouseClick(book.SelectBtn, Qt::LeftButton);
    EXPECT_EQ(email->toText(), QStringLiteral("pat2@x.test\r\n"));
}

// Add says why it adds nothing: an address that is none, an entry already listed.
TEST_F(AddressBook, AddRefusesAnInvalidAddressAndADouble) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "ann - ann@x.test\r\n");
    kv::MailAddr1& book = open();
    struct Case {
        const char* name;
        const char* address;
        const char* said; // the start of the box; "" adds the entry
    } cases[] = {
        {"bo", "not an address", "Invalid E-Mail Address - not an address"},
        {"bo", "Bo <bo@z.test>", "Invalid E-Mail Address - "},
        {"ann", "ann@x.test", "Name and E-Mail Address are already in the List - ann - ann@x.test"},
        {"ann", "ann@x.test ", "Name and E-Mail Address are already in the List - ann - ann@x.test "},
        {"ann ", "ann@x.test", "Name and E-Mail Address are already in the List - ann  - ann@x.test"},
        {"Ann", "ann@x.test", ""},
        {"bee", "\"b\"@x.test", ""}, // a quoted local part (RFC 5321)
        {"bee", "\"b\"@x.test", "Name and E-Mail Address are already in the List - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        dialogs->clear();
        const int before = book.List1->count();
        type(book.Text1[0], QString::fromUtf8(c.name));
        type(book.Text1[1], QString::fromUtf8(c.address));
        QTest::mouseClick(book.AddBtn, Qt::LeftButton);
        if (*c.said) {
            ASSERT_EQ(dialogs->messageTexts().size(), 1);
            EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QString::fromUtf8(c.said))) << dialogs->messageTexts()[0].toStdString();
            EXPECT_EQ(book.List1->count(), before);
        } else {
            EXPECT_TRUE(dialogs->messageTexts().isEmpty());
            EXPECT_EQ(book.List1->count(), before + 1);
        }
    }
}

TEST_F(AddressBook, SenderFillsTheBoxesAndLeavesTheSelectedEntry) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "ann - ann@x.test\r\n");
    kv::MailAddr1& book = open();
    clickEntry(book, 0);
    email->Text3_0->setText(QStringLiteral("Dana Reyes | dana@x.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_AddAddresses"));
    EXPECT_EQ(book.Text1[0]->text(), QStringLiteral("Dana Reyes"));
    EXPECT_EQ(book.Text1[1]->text(), QStringLiteral("dana@x.test"));
    EXPECT_EQ(book.entries(), QStringList{QStringLiteral("ann - ann@x.test")});
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    EXPECT_EQ(book.List1->count(), 2);
    // A sender's name may hold " | " itself: the address is what follows the last one.
    email->Text3_0->setText(QStringLiteral("Dana | Sales | dana@x.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_AddAddresses"));
    EXPECT_EQ(book.Text1[0]->text(), QStringLiteral("Dana | Sales"));
    EXPECT_EQ(book.Text1[1]->text(), QStringLiteral("dana@x.test"));
    // Without " | " nothing changes.
    email->Text3_0->setText(QStringLiteral("me@home.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_AddAddresses"));
    EXPECT_EQ(book.Text1[0]->text(), QStringLiteral("Dana | Sales"));
}

TEST_F(AddressBook, AFailedSaveSaysSoAndKeepsTheChanges) {
    writeFile(path(QStringLiteral("plain")), "a file, not a folder");
    writeFile(path(QStringLiteral("MailAddr.MLS")), "");
    kv::MailAddr1& book = open();
    type(book.Text1[0], QStringLiteral("x"));
    type(book.Text1[1], QStringLiteral("x@x.test"));
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    // A path below a regular file cannot be written (permissions would not hold for root).
    const QString bad = path(QStringLiteral("plain/team.MLS"));
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    dialogs->answerFile(bad);
    close(book);
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(dialogs->messageTexts()[1], QStringLiteral("Error: 76 - Path not found - ") + bad);
    EXPECT_TRUE(dialogs->messageTexts()[1].endsWith(QStringLiteral(" - ") + bad));
    // The window stays with its changes; a save elsewhere works.
    ASSERT_EQ(kv::MailAddr1::instance(), &book);
    EXPECT_TRUE(book.ListChanged);
    EXPECT_TRUE(kv::G().ADDRBOOKOPEN_FLG);
    dialogs->answerFile(path(QStringLiteral("good.MLS")));
    QTest::mouseClick(book.SaveBtn, Qt::LeftButton);
    EXPECT_FALSE(book.ListChanged);
    EXPECT_EQ(readFile(path(QStringLiteral("good.MLS"))), QByteArray("x - x@x.test\r\n"));
}

// Three entries, one more added and Save clicked, on a disk without room: the message says why, the file
// keeps its three entries and the window its four (the file was once left empty with no message).
TEST_F(AddressBook, ASaveOnAFullDiskSaysSoAndKeepsTheFile) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString list = disk.path(QStringLiteral("Friends.MLS"));
    const QByteArray three("ann - ann@x.test\r\nbo - bo@z.test\r\ncy - cy@y.test\r\n");
    writeFile(list, three);
    dialogs->answerFile(list); // the default list is missing: the open dialog asks
    kv::MailAddr1& book = open();
    ASSERT_EQ(book.List1->count(), 3);
    ASSERT_TRUE(disk.fill());
    type(book.Text1[0], QStringLiteral("dee"));
    type(book.Text1[1], QStringLiteral("dee@x.test"));
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    ASSERT_EQ(book.List1->count(), 4);

    dialogs->answerFile(list);
    QTest::mouseClick(book.SaveBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Error: 61 - Disk full - ") + list});
    EXPECT_EQ(readFile(list), three);
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("Friends.MLS")});
    EXPECT_TRUE(book.ListChanged);
    EXPECT_EQ(book.List1->count(), 4);
}

// Yes to the save question and then Cancel in the save dialog: nothing was saved, so the window stays
// with its entries, as after a failed write; so does the program at Exit.
TEST_F(AddressBook, ACancelledSaveKeepsTheWindowAndItsEntries) {
    writeFile(path(QStringLiteral("MailAddr.MLS")), "");
    kv::MailAddr1& book = open();
    type(book.Text1[0], QStringLiteral("x"));
    type(book.Text1[1], QStringLiteral("x@x.test"));
    QTest::mouseClick(book.AddBtn, Qt::LeftButton);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    dialogs->cancelFile();
    close(book);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Do you want to Save E-Mail Addresses ?")});
    ASSERT_EQ(kv::MailAddr1::instance(), &book);
    EXPECT_EQ(book.entries(), QStringList{QStringLiteral("x - x@x.test")});
    EXPECT_TRUE(book.ListChanged);
    EXPECT_TRUE(kv::G().ADDRBOOKOPEN_FLG);
    EXPECT_EQ(readFile(path(QStringLiteral("MailAddr.MLS"))), QByteArray());
    // Exit asks the same, and a cancelled save keeps the program too.
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    dialogs->cancelFile();
    EXPECT_TRUE(window->Form_Unload());
    ASSERT_EQ(kv::MailAddr1::instance(), &book);
    // No lets it go.
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    close(book);
    EXPECT_EQ(kv::MailAddr1::instance(), nullptr);
}

// Opening a FIFO or a link to /dev/zero as the address list is refused at once and said: the window is
// not held until a writer comes, nor does it read without end.
TEST_F(AddressBook, AFifoOrADeviceIsRefusedAtOnce) {
    FifoWatch fifo(path(QStringLiteral("pipe.MLS")));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.MLS"))));
    for (const QString& name : {QStringLiteral("pipe.MLS"), QStringLiteral("zero.MLS")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs->answerFile(path(name));
        window->ToolBarComp1->click(QStringLiteral("ID_mnuE-MailAddresses"));
        kv::MailAddr1* book = kv::MailAddr1::instance();
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->windowTitle(), QStringLiteral("E-Mail Names and Addresses")) << "never the window's file";
        EXPECT_EQ(book->List1->count(), 0);
        EXPECT_EQ(dialogs->messageTexts().size(), 1);
        dialogs->clear();
        close(*book);
        EXPECT_EQ(kv::MailAddr1::instance(), nullptr);
    }
    EXPECT_FALSE(fifo.waitedOn());
}

// An address list of 2.5 million addresses is refused at once with a message naming it: an empty list, the
// file as it was.
TEST_F(AddressBook, AListTooLongToShowIsRefusedAtOnceWithAMessage) {
    const QString file = path(QStringLiteral("all.MLS"));
    const QByteArray bytes = QByteArray("a - a@x.test\r\n").repeated(2500000);
    writeFile(file, bytes);
    dialogs->answerFile(file);
    kv::MailAddr1& book = open();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Error: 7 - Out of memory - ") + file});
    EXPECT_EQ(book.List1->count(), 0);
    close(book);
    EXPECT_EQ(readFile(file), bytes);
}

// A list the window refuses is never its file, whether it was chosen in the open dialog or is the one the
// window starts with: the caption stays, Save offers the file the window had (or none), and taking what Save
// offers never replaces the refused list.
TEST_F(AddressBook, ARefusedListIsNeverReplacedBySave) {
    const QString file = path(QStringLiteral("all.MLS"));
    const QByteArray bytes = QByteArray("a - a@x.test\r\n").repeated(2500000);
    writeFile(file, bytes);
    const QString pipe = path(QStringLiteral("pipe.MLS"));
    FifoWatch fifo(pipe);
    ASSERT_TRUE(fifo.made());
    const struct {
        const char* what;
        QString refused;
        bool startsWithIt;  // the window's starting file, else chosen in the open dialog
        QString offered;    // the name Save offers
        QString answer;     // the file the user takes in the save dialog
        int number;
    } rows[] = {
        {"too long, chosen", file, false, QStringLiteral("MailAddr.MLS"), path(QStringLiteral("MailAddr.MLS")), 7},
        {"a FIFO, chosen", pipe, false, QStringLiteral("MailAddr.MLS"), path(QStringLiteral("MailAddr.MLS")), 75},
        {"too long, the starting file", file, true, QString(), path(QStringLiteral("typed.MLS")), 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(row.answer);
        kv::G().ADDRBOOK_CURFILE = row.startsWithIt ? row.refused : QStringLiteral("MailAddr.MLS");
        dialogs->clear();
        if (!row.startsWithIt) dialogs->answerFile(row.refused);
        window->ToolBarComp1->click(row.startsWithIt ? QStringLiteral("ID_Addresses") : QStringLiteral("ID_mnuE-MailAddresses"));
        kv::MailAddr1* book = kv::MailAddr1::instance();
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Error: %1 - ").arg(row.number)))
            << dialogs->messageTexts()[0].toStdString();
        EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(row.refused));
        EXPECT_EQ(book->windowTitle(), QStringLiteral("E-Mail Names and Addresses"));
        EXPECT_TRUE(book->CurrentListFile.isEmpty());
        type(book->Text1[0], QStringLiteral("x"));
        type(book->Text1[1], QStringLiteral("x@x.test"));
        QTest::mouseClick(book->AddBtn, Qt::LeftButton);
        dialogs->answerFile(row.answer);
        QTest::mouseClick(book->SaveBtn, Qt::LeftButton);
        ASSERT_FALSE(dialogs->fileRequests.empty());
        EXPECT_EQ(dialogs->fileRequests.back().fileName, row.offered);
        EXPECT_EQ(readFile(row.answer), QByteArray("x - x@x.test\r\n"));
        EXPECT_EQ(book->windowTitle(), QStringLiteral("E-Mail Names and Addresses from - ") + QFileInfo(row.answer).fileName());
        close(*book);
        EXPECT_EQ(kv::MailAddr1::instance(), nullptr);
    }
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_FALSE(QFileInfo(pipe).isFile()) << "still the FIFO";
    EXPECT_FALSE(fifo.waitedOn());
}

TEST_F(AddressBook, DroppedAddressGoesToTheToBox) {
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QStringLiteral("ann@x.test"));
    auto drop = [&](QWidget* target) {
        QMimeData data;
        data.setData(kv::EMailPanel::ADDRESS_MIME, QByteArray("bo@z.test"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropEvent);
    };
    drop(email->Text3_2);
    EXPECT_EQ(email->toText(), QStringLiteral("ann@x.test\r\nbo@z.test\r\n"));
    EXPECT_TRUE(email->Text3_2->text().isEmpty());
    drop(email->Text3_0);
    EXPECT_EQ(email->toText(), QStringLiteral("ann@x.test\r\nbo@z.test\r\n"));
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("me@home.test"));
}

// An address that does not fit into the To box is left out whole and said, whether it was pasted or dragged
// from the address book: one rule, one message.
TEST_F(AddressBook, AnAddressThatDoesNotFitIsSaidByEveryRoad) {
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    const QString before = QStringLiteral("a.rather.long.first.address@example.test\nsecond.long.address@example.test\n");
    const QString extra = QStringLiteral("one.more.address.too.long@z.test");
    enum class Road { Pasted, Dropped };
    for (const Road road : {Road::Pasted, Road::Dropped}) {
        SCOPED_TRACE(int(road));
        setTo(before);
        email->Text3_1->moveCursor(QTextCursor::End);
        dialogs->clear();
        if (road == Road::Pasted) {
            QApplication::clipboard()->setText(extra);
            QTest::keyClick(email->Text3_1, Qt::Key_V, Qt::ControlModifier);
        } else {
            QMimeData data;
            data.setData(kv::EMailPanel::ADDRESS_MIME, extra.toUtf8());
            QWidget* target = email->Text3_1->viewport();
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &enter);
            QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &dropEvent);
        }
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{"The Send To Box holds at most 100 Characters - Address not Added: " + extra});
        EXPECT_EQ(email->Text3_1->toPlainText(), before);
    }
}

TEST(AddressBookFile, SortedPlaceKeepsInsertionOrderOfEqualKeys) {
    const QStringList list{QStringLiteral("ada"), QStringLiteral("Bo"), QStringLiteral("bo"), QStringLiteral("cy")};
    EXPECT_EQ(kv::addressbook::sortedPlace(list, QStringLiteral("BO")), 3);
    EXPECT_EQ(kv::addressbook::sortedPlace(list, QStringLiteral("Ab")), 0);
    EXPECT_EQ(kv::addressbook::sortedPlace(list, QStringLiteral("zz")), 4);
}

} // namespace
