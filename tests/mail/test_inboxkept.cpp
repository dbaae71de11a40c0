// The inbox as one user with a phone and a second copy of the program uses it: Delete after another client
// expunged, the received message's boxes and the mail being written, forwards after the work folder was
// emptied, every Reply-To address, raw UTF-8 headers, and the files a full disk keeps from being saved.
#include "inboxtest.h"

#include "fulldisk.h"
#include "mail/emailrules.h"
#include "mail/maildialogs.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>

namespace {

using namespace kvtest;

class InboxKept : public InboxTest {
  protected:
    QString privateFolder() const { return programDir() + QStringLiteral("/Temp/Mail"); }
    // The subjects of the messages the store holds, sorted.
    static QStringList storedSubjects(const Dovecot& dv) {
        QStringList subjects;
        QDirIterator it(dv.mailDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.startsWith(dv.mailDir() + QStringLiteral("/tmp/")) || !f.contains(QLatin1String(".kvtest"))) continue;
            for (const QByteArray& line : readFile(f).split('\n'))
                if (line.startsWith("Subject: ")) subjects << QString::fromUtf8(line.mid(9).trimmed());
        }
        subjects.sort();
        return subjects;
    }
    // A second IMAP client (a phone) deletes and expunges message n of the inbox.
    static bool expungeElsewhere(const Dovecot& dv, int n) {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import imaplib, ssl, sys\n"
                                 "m = imaplib.IMAP4('127.0.0.1', int(sys.argv[1]))\n"
                                 "m.starttls(ssl.create_default_context(cafile=sys.argv[2]))\n"
                                 "m.login(sys.argv[3], sys.argv[4])\n"
                                 "m.select('INBOX')\n"
                                 "m.store(sys.argv[5], '+FLAGS', '\\\\Deleted')\n"
                                 "m.expunge()\n"
                                 "m.logout()\n"),
                  QString::number(dv.imapPort), dv.caFile(), QLatin1String(Dovecot::USER),
                  QLatin1String(Dovecot::PASSWORD), QString::number(n)});
        if (!py.waitForFinished(30000) || py.exitCode() != 0) {
            ADD_FAILURE() << py.readAllStandardError().constData();
            return false;
        }
        return true;
    }
    void modeTool() { window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus")); }
    // Messages X1 to X4 ("Body of Y1" to "Y4") in the store, received here.
    void receiveFour(Dovecot& dv) {
        for (int n = 1; n <= 4; ++n)
            dv.deliver(eml(QStringLiteral("x@x.test"), QStringLiteral("X%1").arg(n), QStringLiteral("Body of Y%1").arg(n), n));
        useStore(dv);
        receive();
    }
};

// A phone deletes and expunges message 1; message 2 shown and deleted here goes, and no other message.
TEST_F(InboxKept, DeleteRemovesTheShownMessageAfterAnotherClientExpunged) {
    Dovecot dv;
    receiveFour(dv);
    ASSERT_EQ(email->MailMsgCount, 4);
    ASSERT_TRUE(expungeElsewhere(dv, 1));
    ASSERT_EQ(storedSubjects(dv), (QStringList{"X2", "X3", "X4"}));
    clickRow(2);
    ASSERT_EQ(email->Text3_3->toPlainText().trimmed(), QStringLiteral("Body of Y2"));
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->DeleteMsgBtn, Qt::LeftButton);
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(dialogs->messageTexts()[0], QStringLiteral("Do You want to Delete the Message from your E-Mail InBox?"));
    EXPECT_EQ(storedSubjects(dv), (QStringList{"X3", "X4"}));
    // The listing after it shows what the store holds.
    EXPECT_EQ(email->MailMsgCount, 2);
}

// A phone expunges a message while the listing still shows it. A click on the first row reads no new
// listing under the grid, so every row goes on naming its own message; a click on the row of the message
// that is gone says so and lists again what the store holds, and D deletes nothing in its place.
TEST_F(InboxKept, ARowKeepsItsMessageAfterAnotherClientExpungedOne) {
    Dovecot dv;
    receiveFour(dv);
    ASSERT_EQ(email->MailMsgCount, 4);
    ASSERT_TRUE(expungeElsewhere(dv, 2));
    clickRow(1);
    ASSERT_EQ(email->Text3_3->toPlainText().trimmed(), QStringLiteral("Body of Y1"));
    clickRow(3);
    EXPECT_EQ(email->Text3_3->toPlainText().trimmed(), QStringLiteral("Body of Y3"));
    EXPECT_TRUE(highlighted(3));
    dialogs->clear();
    clickRow(2);
    QCoreApplication::processEvents(); // the listing that follows the message
    const QStringList said = dialogs->messageTexts();
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The Message is no longer in your E-Mail InBox"))) << said[0].toStdString();
    // The listing shows what the store holds, and what is shown is its highlighted message.
    ASSERT_EQ(email->MailMsgCount, 3);
    EXPECT_EQ(cell(1, 1), QStringLiteral("X1"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("X3"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("X4"));
    clickRow(2);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("X3"));
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->DeleteMsgBtn, Qt::LeftButton);
    EXPECT_EQ(storedSubjects(dv), (QStringList{"X1", "X4"}));
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.startsWith(QStringLiteral("Error"))) << t.toStdString();
}

// A received message's boxes take no typing (an answer goes through Reply); what was written in send mode
// comes back whole, and back in receive mode the boxes show the highlighted message again.
TEST_F(InboxKept, AReceivedMessageTakesNoTypingAndTheMailBeingWrittenStays) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Plans"), QStringLiteral("Line one"), 1));
    dv.deliver(eml(QStringLiteral("Bo <bo@x.test>"), QStringLiteral("Other"), QStringLiteral("Other text"), 2));
    useStore(dv);
    QTest::mouseClick(email->Text3_2, Qt::LeftButton);
    QTest::keyClicks(email->Text3_2, QStringLiteral("My plans"));
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    QTest::keyClicks(email->Text3_3, QStringLiteral("my draft"));
    receive();
    ASSERT_EQ(email->MailMsgCount, 2);
    clickRow(1);
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Plans"));
    const QString to = email->Text3_1->toPlainText();
    const QString shown = email->Text3_3->toPlainText();
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    QTest::keyClicks(email->Text3_3, QStringLiteral("typed answer"));
    QTest::keyClick(email->Text3_3, Qt::Key_Return);
    QTest::mouseClick(email->Text3_2, Qt::LeftButton);
    QTest::keyClicks(email->Text3_2, QStringLiteral("x"));
    QTest::mouseClick(email->Text3_1->viewport(), Qt::LeftButton);
    QTest::keyClicks(email->Text3_1, QStringLiteral("y@y.test"));
    EXPECT_EQ(email->Text3_3->toPlainText(), shown);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Plans"));
    EXPECT_EQ(email->Text3_1->toPlainText(), to);

    modeTool();
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("My plans"));
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("my draft"));
    // The mail being written takes typing again.
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    email->Text3_3->moveCursor(QTextCursor::End);
    QTest::keyClicks(email->Text3_3, QStringLiteral(" more"));
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("my draft more"));

    modeTool();
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("R"));
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Plans"));
    EXPECT_EQ(email->Text3_3->toPlainText(), shown);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(2));
    EXPECT_TRUE(window->ToolBarComp1->enabled(QStringLiteral("ID_Reply")));
    modeTool();
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("my draft more"));
}

// A forward after a second copy of the program emptied the mail work folder carries every attachment;
// when they cannot be fetched again it says which are missing and sends nothing unasked.
TEST_F(InboxKept, AForwardAfterTheWorkFolderWasEmptiedCarriesEveryFileOrSaysWhatIsMissing) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    const QList<std::pair<QByteArray, QByteArray>> files = {{"filename=\"photo.jpg\"", "jpeg bytes"},
                                                            {"filename=\"plan.pdf\"", "pdf bytes"},
                                                            {"filename=\"notes.txt\"", "text bytes"}};
    dv.deliver(emlWithFiles(QStringLiteral("Dana <dana@x.test>"), QStringLiteral("Three"), QStringLiteral("See"), 1, files));
    useStore(dv, false, &sink);
    receive();
    ASSERT_EQ(email->List5->count(), 3);
    // No zip among them: nothing asks to open one.
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.startsWith(QStringLiteral("Attachments Present")));

    kv::mail::resetAttachmentFolder(privateFolder()); // the second copy's start
    ASSERT_TRUE(QDir(privateFolder()).isEmpty());
    int listed = -1;
    dialogs->clear();
    dialogs->answerModal([&](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        listed = s.Attachments->count();
        s.ToBox->setText(QStringLiteral("bo@z.test"));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    EXPECT_EQ(listed, 3);
    ASSERT_EQ(sink.messages().size(), 1);
    const QJsonArray sent = sink.messages()[0]["attachments"].toArray();
    ASSERT_EQ(sent.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].toObject()["name"].toString(),
                  QString::fromLatin1(files[i].first.mid(10, files[i].first.size() - 11)));
        EXPECT_EQ(sent[i].toObject()["sha256"].toString(), sha256(files[i].second));
    }
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});

    // The folder cannot be made again (a file stands in its place): the forward names what is missing,
    // and No sends nothing.
    ASSERT_TRUE(QDir(privateFolder()).removeRecursively());
    writeFile(privateFolder(), "not a folder");
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    EXPECT_EQ(sink.messages().size(), 1);
    for (const auto& e : dialogs->events()) EXPECT_NE(e.text, QStringLiteral("MailSend1"));
    const QStringList said = dialogs->messageTexts();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().startsWith(QStringLiteral("The Attachments cannot be Forwarded"))) << said.last().toStdString();
    for (const char* name : {"photo.jpg", "plan.pdf", "notes.txt"})
        EXPECT_TRUE(said.last().contains(QLatin1String(name))) << name;
    for (const QString& t : said) EXPECT_FALSE(t.contains(QStringLiteral("Successfully Sent")));
    QFile::remove(privateFolder());
}

// Reply-To with two addresses: the answer goes to both. A From in raw UTF-8 (RFC 6532) reads as sent.
TEST_F(InboxKept, AReplyGoesToEveryReplyToAddressAndRawUtf8HeadersRead) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    dv.deliver(eml(QStringLiteral("J\u00fcrgen M\u00fcller <j@x.test>"), QStringLiteral("Gr\u00fc\u00dfe"),
                   QStringLiteral("Hallo"), 1,
                   "Reply-To: victim1@example.test, \"Two, Second\" <victim2@example.test>\r\n"));
    useStore(dv, false, &sink);
    receive();
    ASSERT_EQ(email->MailMsgCount, 1);
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("J\u00fcrgen M\u00fcller | j@x.test"));
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Gr\u00fc\u00dfe"));
    QString proposed;
    dialogs->answerModal([&](QDialog& d) {
        proposed = dynamic_cast<kv::MailSend1&>(d).ToBox->text();
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(proposed, QStringLiteral("victim1@example.test, \"Two, Second\" <victim2@example.test>"));
    ASSERT_EQ(sink.messages().size(), 2);
    EXPECT_EQ(sink.messages()[0]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("victim1@example.test"));
    EXPECT_EQ(sink.messages()[1]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("victim2@example.test"));
}

// An answer typed in the Reply dialog and closed: asked; No keeps the dialog, Yes closes it (the answer
// kept for the next Reply). Closing the program with a mail written and not sent asks too.
TEST_F(InboxKept, ClosingAnAnswerOrTheProgramWithAnUnsentMailAsks) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    dv.deliver(eml(QStringLiteral("Dana <dana@x.test>"), QStringLiteral("Plans"), QStringLiteral("Line one"), 1));
    useStore(dv, false, &sink);
    receive();
    ASSERT_EQ(email->MailMsgCount, 1);
    int shown = 0;
    dialogs->clear();
    for (int i = 0; i < 2; ++i)
        dialogs->answerModal([&](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            if (++shown == 1) QTest::keyClicks(s.MessageBox, QStringLiteral("my answer"));
            else EXPECT_TRUE(s.MessageBox->toPlainText().startsWith(QStringLiteral("my answer")));
            return int(QDialog::Rejected);
        });
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(shown, 2);
    const QStringList said = dialogs->messageTexts();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The Answer has not been Sent."))) << said[0].toStdString();
    EXPECT_TRUE(sink.messages().isEmpty());

    // The kept answer is unsent mail: the program's close asks, No keeps the program.
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    window->show();
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(dialogs->messageTexts()[0],
              QStringLiteral("The E-Mail you Wrote has not been Sent. Do you want to Close the Program and Lose it?"));
    EXPECT_TRUE(window->isVisible());
}

// A message whose attachment cannot be written (a full disk) names it with the disk-full error.
TEST_F(InboxKept, AnAttachmentAFullDiskCannotTakeIsNamed) {
    SmallDisk disk(qint64(256) << 10);
    KV_REQUIRE_MOUNTED(disk);
    QStringList unsaved;
    int failure = 0;
    const QByteArray big(qint64(600) << 10, 'x');
    const QStringList saved = kv::mail::saveReceivedAttachments(
        disk.root() + QStringLiteral("/Mail"), {{QStringLiteral("small.txt"), "ok"}, {QStringLiteral("huge.bin"), big}},
        &unsaved, &failure);
    EXPECT_EQ(saved, QStringList{disk.root() + QStringLiteral("/Mail/small.txt")});
    EXPECT_EQ(unsaved, QStringList{"huge.bin"});
    EXPECT_EQ(failure, int(kv::ERR_DISK_FULL));
    EXPECT_FALSE(QFileInfo::exists(disk.root() + QStringLiteral("/Mail/huge.bin")));
}

} // namespace
