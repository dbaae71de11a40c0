// Sending from the e-mail tab to a real SMTP server on 127.0.0.1 (aiosmtpd with STARTTLS and a test CA).
#include "mailtest.h"
#include "ziptest.h"

#include "mail/maildialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/logclock.h"
#include "platform/files/textfile.h"
#include "platform/files/zip.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QLineEdit>
#include <QTest>

using namespace kvtest;

namespace {

class SendTest : public MailTabTest {
  protected:
    void SetUp() override {
        MailTabTest::SetUp();
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
        writeFile(path("pics/one.png"), QByteArray("PNG-one") + QByteArray(3000, 'a'));
        writeFile(path("pics/two.txt"), "second file, plain text");
        files = {path("pics/one.png"), path("pics/two.txt")};
    }
    // Attaches through the attach button as a user does.
    void attach(const QString& file) {
        dialogs->answerFile(file);
        QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    }
    // The account sends as "user" through the sink with the password "pw" remembered.
    void useSinkRemembered(const SmtpSink& sink) {
        useSink(sink, QStringLiteral("user"));
        passwords.stored[kv::mail::passwordKey(QStringLiteral("user"), sink.url())] = QStringLiteral("pw");
        kv::mail::Account a = kv::mail::Account::load();
        a.rememberPassword = true;
        a.save();
    }
    QStringList history() const {
        QStringList l;
        for (int i = 0; i < email->List6->count(); ++i) l << email->List6->item(i)->text();
        return l;
    }
    QStringList files;
};

TEST_F(SendTest, TwoRecipientsGetOneZipEachAndFourHistoryLines) {
    SmtpSink sink;
    useSink(sink);
    for (const QString& f : files) attach(f);
    setTo(QStringLiteral("ann@x.test\r\nbo@y.test\r\n"));
    email->Text3_2->setText(QStringLiteral("Holiday"));
    send();
    ASSERT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
    const auto msgs = sink.messages();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0]["rcpt_tos"].toArray(), QJsonArray{"ann@x.test"});
    EXPECT_EQ(msgs[1]["rcpt_tos"].toArray(), QJsonArray{"bo@y.test"});
    EXPECT_EQ(msgs[0]["mail_from"].toString(), QStringLiteral("me@home.test"));
    EXPECT_EQ(msgs[0]["tls"].toInt(), 1);
    // The zip the program named is one of its mail work files.
    EXPECT_TRUE(email->ZipFilePath.startsWith(programDir() + QStringLiteral("/Temp/Mail/"))) << email->ZipFilePath.toStdString();
    EXPECT_EQ(QFileInfo(email->ZipFilePath).fileName(), QStringLiteral("one.Zip"));
    const QString zipSha = sha256(readFile(email->ZipFilePath));
    for (const auto& m : msgs) {
        const QJsonArray att = m["attachments"].toArray();
        ASSERT_EQ(att.size(), 1);
        EXPECT_EQ(att[0].toObject()["name"].toString(), QStringLiteral("one.Zip"));
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), zipSha);
    }
    QStringList members;
    for (const auto& e : kv::ZipArchiver().list(email->ZipFilePath)) members << e.name;
    EXPECT_EQ(members, (QStringList{"one.png", "two.txt"}));
    EXPECT_EQ(history().size(), 4);
    EXPECT_TRUE(history()[3].startsWith(files[1] + QStringLiteral(" - bo@y.test - ")));
    EXPECT_EQ(textfileLines(path("PictSend.LOG")), history());
}

TEST_F(SendTest, OmitZipSendsTheFilesThemselves) {
    SmtpSink sink;
    useSink(sink);
    for (const QString& f : files) attach(f);
    email->setZipBox(QStringLiteral("/keep/this.zip"));
    QTest::mouseClick(email->CHKOMITZIP, Qt::LeftButton, {}, QPoint(5, email->CHKOMITZIP->height() / 2));
    ASSERT_TRUE(email->CHKOMITZIP->isChecked());
    setTo(QStringLiteral("ann@x.test\r\nbo@y.test\r\n"));
    send();
    const auto msgs = sink.messages();
    ASSERT_EQ(msgs.size(), 2);
    for (const auto& m : msgs) {
        const QJsonArray att = m["attachments"].toArray();
        ASSERT_EQ(att.size(), 2);
        EXPECT_EQ(att[0].toObject()["name"].toString(), QStringLiteral("one.png"));
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(readFile(files[0])));
        EXPECT_EQ(att[1].toObject()["sha256"].toString(), sha256(readFile(files[1])));
    }
    EXPECT_EQ(email->Text3_4->text(), QStringLiteral("/keep/this.zip"));
    EXPECT_FALSE(QFileInfo::exists(email->ZipFilePath));
}

// A message file goes out as an enclosed message only unencoded; one that cannot travel so goes as plain
// bytes. Either way the recipient's standard parser reads back what was attached.
TEST_F(SendTest, AnAttachedMessageIsReadBackWhole) {
    const QByteArray head = "From: cy@z.test\nTo: me@home.test\nSubject: Minutes\nMIME-Version: 1.0\n"
                            "Content-Type: text/plain; charset=utf-8\n\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* type;
        bool crlf; // read back with its lines ending in CR LF
    } cases[] = {
        {"plain.eml", head + "Inner text\nline two\n", "message/rfc822", true},
        {"crlf.eml", QByteArray(head + "Inner text\n").replace("\n", "\r\n"), "message/rfc822", true},
        {"accents.eml", head + "Gr\xc3\xbc\xc3\x9f" "e\n", "message/rfc822", true},
        {"longline.eml", head + QByteArray(1200, 'x') + "\n", "application/octet-stream", false},
        {"nul.eml", head + QByteArray("a\0b\n", 4), "application/octet-stream", false},
        {"lonecr.eml", head + "a\rb\n", "application/octet-stream", false},
    };
    SmtpSink sink;
    useSink(sink);
    QTest::mouseClick(email->CHKOMITZIP, Qt::LeftButton, {}, QPoint(5, email->CHKOMITZIP->height() / 2));
    ASSERT_TRUE(email->CHKOMITZIP->isChecked());
    for (const Case& c : cases) {
        writeFile(path(QStringLiteral("m/") + QLatin1String(c.name)), c.bytes);
        attach(path(QStringLiteral("m/") + QLatin1String(c.name)));
    }
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    const QJsonArray att = sink.messages()[0]["attachments"].toArray();
    ASSERT_EQ(att.size(), int(std::size(cases)));
    for (int i = 0; i < att.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QJsonObject a = att[i].toObject();
        EXPECT_EQ(a["name"].toString(), QLatin1String(c.name));
        EXPECT_EQ(a["type"].toString(), QLatin1String(c.type));
        QByteArray expected = c.bytes;
        if (c.crlf) expected = QByteArray(c.bytes).replace("\r\n", "\n").replace("\n", "\r\n");
        EXPECT_EQ(a["sha256"].toString(), sha256(expected));
    }
    // No enclosed message travels in base64.
    const QByteArray raw = sink.raw(1);
    for (qsizetype at = raw.indexOf("message/rfc822"); at >= 0; at = raw.indexOf("message/rfc822", at + 1)) {
        const QByteArray part = raw.mid(at, raw.indexOf("\r\n\r\n", at) - at);
        EXPECT_FALSE(part.contains("base64")) << part.constData();
    }
}

struct RecipientCase {
    const char* to;
    QStringList expectedRcpts;
    QString expectedBox;
};

TEST_F(SendTest, RecipientLinesAreCheckedBeforeAnythingGoes) {
    SmtpSink sink;
    useSink(sink);
    const RecipientCase cases[] = {
        {"  \r\n \r\n", {}, "You must Enter a Send To Address"},
        {"ann@x.test\r\n\r\nbo@y.test", {"ann@x.test", "bo@y.test"}, "EMail and Files Successfully Sent to E-Mail Program"},
        {"ann@x.test, bo@y.test", {},
         "EMail and Files Did Not Send Successfully to E-Mail Program\nInvalid E-Mail Address - ann@x.test, bo@y.test"},
        {"ann@x.test\r\nnot an address", {},
         "EMail and Files Did Not Send Successfully to E-Mail Program\nInvalid E-Mail Address - not an address"},
        {"Ann Example <ann@x.test>", {"ann@x.test"}, "EMail and Files Successfully Sent to E-Mail Program"},
    };
    qsizetype seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        dialogs->clear();
        setTo(QString::fromUtf8(c.to));
        send();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{c.expectedBox});
        const auto msgs = sink.messages();
        QStringList got;
        for (qsizetype i = seen; i < msgs.size(); ++i) got << msgs[i]["rcpt_tos"].toArray()[0].toString();
        EXPECT_EQ(got, c.expectedRcpts);
        seen = msgs.size();
    }
}

// A quoted local part is a valid address (RFC 5321): the To box takes it and it reaches the server.
TEST_F(SendTest, AQuotedLocalPartIsSent) {
    SmtpSink sink;
    useSink(sink);
    setTo(QStringLiteral("\"b\"@x.test\r\nAnn <\"ann smith\"@y.test>\r\n"));
    send();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
    const auto msgs = sink.messages();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0]["rcpt_tos"].toArray(), QJsonArray{"b@x.test"}); // the same mailbox unquoted
    EXPECT_EQ(msgs[1]["rcpt_tos"].toArray(), QJsonArray{"\"ann smith\"@y.test"});
}

// The zip is written where its box says, whether the path was chosen with "Z" or typed; a typed name
// without its folder is refused before anything goes.
TEST_F(SendTest, TheZipIsWrittenWhereItsBoxSays) {
    SmtpSink sink;
    useSink(sink);
    for (const QString& f : files) attach(f);
    const QString made = email->Text3_4->text();
    ASSERT_TRUE(made.startsWith(programDir() + QStringLiteral("/Temp/Mail/"))) << made.toStdString();
    ASSERT_EQ(QFileInfo(made).fileName(), QStringLiteral("one.Zip"));
    QDir().mkpath(path("out"));
    dialogs->answerFile(path("out/chosen.zip"));
    QTest::mouseClick(email->OpenZipBtn, Qt::LeftButton);
    ASSERT_EQ(email->Text3_4->text(), path("out/chosen.zip"));
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["attachments"].toArray()[0].toObject()["name"].toString(), QStringLiteral("chosen.zip"));
    EXPECT_EQ(sink.messages()[0]["attachments"].toArray()[0].toObject()["sha256"].toString(),
              sha256(readFile(path("out/chosen.zip"))));
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(email->ZipFilePath, path("out/chosen.zip"));
    EXPECT_EQ(email->Text3_4->text(), path("out/chosen.zip"));

    email->Text3_4->clear();
    QTest::keyClicks(email->Text3_4, path("out/typed.zip"));
    send();
    ASSERT_EQ(sink.messages().size(), 2);
    QStringList members;
    for (const auto& e : kv::ZipArchiver().list(path("out/typed.zip"))) members << e.name;
    EXPECT_EQ(members, (QStringList{"one.png", "two.txt"}));
    EXPECT_EQ(email->Text3_4->text(), path("out/typed.zip"));

    dialogs->clear();
    email->Text3_4->clear();
    QTest::keyClicks(email->Text3_4, QStringLiteral("bare.zip"));
    send();
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Invalid Zip File - bare.zip",
                                                    "EMail and Files Did Not Send Successfully to E-Mail Program"}));
    EXPECT_EQ(sink.messages().size(), 2);
}

// A picture sent from the explorer with the zip box blank: the mail's zip is one of the program's mail work
// files, never written beside the picture (where the user's own alpha.Zip stays as it was), and no
// question comes; the next mail, whose box names that zip, gets a zip of its own the same way.
TEST_F(SendTest, TheZipOfAMailSentFromTheExplorerStaysOutOfThePictureFolder) {
    SmtpSink sink;
    useSink(sink);
    writeFile(path("album/alpha.jpg"), "alpha picture");
    writeFile(path("album/beta.jpg"), "beta picture");
    writeFile(path("album/alpha.Zip"), "the user's own zip");
    auto sendFromExplorer = [&](const QString& file) {
        kv::G().CURFILE_PATH = file;
        kv::G().SENDFILE_MODE = QStringLiteral("S");
        window->WKSENTRECVD = QStringLiteral("S");
        window->SendEMailBtn_Click();
        ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    };
    const QString work = programDir() + QStringLiteral("/Temp/Mail/");
    QStringList zips;
    for (const QString& file : {path("album/alpha.jpg"), path("album/beta.jpg")}) {
        SCOPED_TRACE(file.toStdString());
        sendFromExplorer(file);
        if (HasFatalFailure()) return;
        setTo(QStringLiteral("ann@x.test"));
        dialogs->clear();
        send();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
        EXPECT_TRUE(email->ZipFilePath.startsWith(work)) << email->ZipFilePath.toStdString();
        EXPECT_EQ(email->Text3_4->text(), email->ZipFilePath);
        EXPECT_FALSE(zips.contains(email->ZipFilePath));
        zips << email->ZipFilePath;
    }
    EXPECT_EQ(QDir(path("album")).entryList(QDir::Files, QDir::Name), (QStringList{"alpha.Zip", "alpha.jpg", "beta.jpg"}));
    EXPECT_EQ(readFile(path("album/alpha.Zip")), QByteArray("the user's own zip"));
    const QList<QJsonObject> sent = sink.messages();
    ASSERT_EQ(sent.size(), 2);
    const QStringList members[] = {{"alpha.jpg"}, {"alpha.jpg", "beta.jpg"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonArray att = sent[i]["attachments"].toArray();
        ASSERT_EQ(att.size(), 1);
        EXPECT_EQ(att[0].toObject()["name"].toString(), QStringLiteral("alpha.Zip"));
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(readFile(zips[i])));
        QStringList names;
        for (const auto& e : kv::ZipArchiver().list(zips[i])) names << e.name;
        EXPECT_EQ(names, members[i]);
    }
}

// The From box names the address the mail goes out from: the account's own when it has one (the options'
// address otherwise), before the first send, after the account is changed and at the sink.
TEST_F(SendTest, TheFromBoxNamesTheAddressTheMailGoesOutFrom) {
    SmtpSink sink;
    useSink(sink);
    kv::ToolBarComp& bar = *window->ToolBarComp1;
    auto sendMode = [&] {
        bar.setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
    };
    sendMode();
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("me@home.test"));
    kv::mail::Account a = kv::mail::Account::load();
    a.address = QStringLiteral("account@x.test");
    ASSERT_TRUE(a.save());
    sendMode();
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("account@x.test"));
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["mail_from"].toString(), QStringLiteral("account@x.test"));
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("account@x.test"));
    // The account button changes it at once.
    dialogs->answerModal([](QDialog& d) {
        dynamic_cast<kv::MailLogon1&>(d).Text1[0]->setText(QStringLiteral("changed@x.test"));
        return int(QDialog::Accepted);
    });
    window->MailAccount_Click();
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("changed@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 2);
    EXPECT_EQ(sink.messages()[1]["mail_from"].toString(), QStringLiteral("changed@x.test"));
}

TEST_F(SendTest, ARefusedRecipientStopsTheSendAndKeepsTheFirstInTheLog) {
    SmtpSink::Options o;
    o.refuseRcpt = {2};
    SmtpSink sink(o);
    useSink(sink);
    attach(files[0]);
    setTo(QStringLiteral("ann@x.test\r\nbo@y.test\r\ncy@z.test\r\n"));
    send();
    ASSERT_EQ(sink.messages().size(), 1) << sink.events().join(QLatin1Char(' ')).toStdString();
    const QStringList boxes = dialogs->messageTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(
        QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program\nSent to: ann@x.test\n")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("550"))) << boxes[0].toStdString();
    EXPECT_EQ(email->MailSessionID, -1);
    const QStringList log = textfileLines(path("PictSend.LOG"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(files[0] + QStringLiteral(" - ann@x.test - ")));
}

TEST_F(SendTest, SubjectIsEncodedAndCannotAddHeaders) {
    SmtpSink sink;
    useSink(sink);
    setTo(QStringLiteral("ann@x.test"));
    email->Text3_2->setText(QStringLiteral("Grüße – 10 €"));
    email->Text3_3->setPlainText(QStringLiteral("Hallo, schöne Grüße"));
    send();
    email->Text3_2->setMaxLength(200);
    email->Text3_2->setText(QStringLiteral("Hi\r\nBcc: x@evil.test"));
    send();
    const auto msgs = sink.messages();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0]["subject"].toString(), QStringLiteral("Grüße – 10 €"));
    EXPECT_EQ(msgs[0]["text"].toString().trimmed(), QStringLiteral("Hallo, schöne Grüße"));
    const QByteArray raw = sink.raw(1);
    EXPECT_FALSE(raw.left(raw.indexOf("\r\n\r\n")).contains("Gr\xc3\xbc\xc3\x9f" "e")) << raw.constData(); // headers encoded
    EXPECT_EQ(msgs[1]["rcpt_tos"].toArray(), QJsonArray{"ann@x.test"});
    int subjects = 0;
    for (const auto& h : msgs[1]["headers"].toArray()) {
        const QString name = h.toArray()[0].toString();
        EXPECT_NE(name.toLower(), QStringLiteral("bcc"));
        if (name.toLower() == QLatin1String("subject")) ++subjects;
    }
    EXPECT_EQ(subjects, 1);
}

TEST_F(SendTest, UntrustedCertificateSendsNothing) {
    SmtpSink sink;
    useSinkRemembered(sink);
    qputenv("SSL_CERT_FILE", QFile::encodeName(path("no-such-roots.pem")));
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_TRUE(sink.messages().isEmpty());
    EXPECT_FALSE(sink.events().join(QLatin1Char('\n')).contains(QStringLiteral("AUTH")));
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(
        QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program")));
}

TEST_F(SendTest, NoStartTlsWithALoginSendsNothingAndNeverAuthenticates) {
    SmtpSink::Options o;
    o.starttls = false;
    SmtpSink sink(o);
    useSinkRemembered(sink);
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_TRUE(sink.messages().isEmpty());
    for (const QString& e : sink.events()) EXPECT_FALSE(e.startsWith(QStringLiteral("AUTH")));
}

TEST_F(SendTest, PlainLoopbackRelayWithoutLoginSends) {
    SmtpSink::Options o;
    o.starttls = false;
    SmtpSink sink(o);
    useSink(sink);
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
}

// A login over STARTTLS: the sign-on dialog asks once, a refused password asks again.
TEST_F(SendTest, SignOnDialogAsksAndARefusedLoginAsksAgain) {
    SmtpSink::Options o;
    o.login = QStringLiteral("ann:right");
    SmtpSink sink(o);
    useSink(sink, QStringLiteral("ann"));
    QStringList asked;
    auto answer = [&](const QString& user, const QString& password) {
        dialogs->answerModal([&, user, password](QDialog& d) {
            auto& logon = dynamic_cast<kv::MailLogon1&>(d);
            asked << logon.Reason->text();
            EXPECT_EQ(logon.Text1[4]->echoMode(), QLineEdit::Password);
            logon.Text1[3]->setText(user);
            logon.Text1[4]->setText(password);
            return int(QDialog::Accepted);
        });
    };
    answer(QStringLiteral("ann"), QStringLiteral("wrong"));
    answer(QStringLiteral("ann"), QStringLiteral("right"));
    setTo(QStringLiteral("bo@y.test"));
    send();
    ASSERT_EQ(asked.size(), 2) << sink.events().join(QLatin1Char(' ')).toStdString()
                               << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked[0].isEmpty());
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("The Mail Server refused the Login")));
    EXPECT_EQ(sink.messages().size(), 1) << sink.events().join(QLatin1Char(' ')).toStdString()
                                         << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    // Same session: the second send asks nothing.
    send();
    EXPECT_EQ(sink.messages().size(), 2);
    EXPECT_EQ(asked.size(), 2);
    // The password is in no settings file and no recorded message.
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.contains(QStringLiteral("right")));
    QDirIterator it(scratchRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (QFileInfo(f).size() < 1000000) {
            EXPECT_FALSE(readFile(f).contains("right")) << f.toStdString();
        }
    }
    // Sign-off: the next send signs on again with the password typed in this run (not remembered, not
    // asked again).
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    EXPECT_EQ(email->MailSessionID, -1);
    send();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(sink.messages().size(), 3);
}

TEST_F(SendTest, CancelledSignOnSendsNothing) {
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_EQ(dialogs->messageTexts().value(0).section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program"));
    EXPECT_EQ(email->MailSessionID, -1);
}

TEST_F(SendTest, AFailedZipStopsTheSend) {
    SmtpSink sink;
    useSink(sink);
    attach(files[0]);
    QFile::remove(files[0]);
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_TRUE(sink.messages().isEmpty());
    const QStringList boxes = dialogs->messageTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error - 75 - ")));
    EXPECT_EQ(boxes[1], QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program"));
}

// A history the start could not hold whole in the list (more lines than a list holds, or more bytes than
// a list file may have) keeps every line when a send adds its own: the new lines are appended, checked and
// on the disk (the whole history was rewritten from the list and lost what the list never held).
TEST_F(SendTest, AHistoryNotReadWholeKeepsItsLinesAfterASend) {
    SmtpSink sink;
    useSink(sink);
    kv::logclock::ScopedClock clock(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    QByteArray manyLines;
    for (qsizetype i = 0; i < kv::textfile::MAX_TEXT_FILE_LINES + 2; ++i) manyLines += QByteArray::number(i) + "\r\n";
    QByteArray manyBytes(kv::textfile::MAX_TEXT_FILE_BYTES + 10, 'x');
    manyBytes += "\r\nlast line of a big history\r\n";
    const struct Row {
        const char* name;
        QByteArray log;
        int listed; // entries the start put in the list
    } rows[] = {
        {"more lines than a list holds", manyLines, int(kv::textfile::MAX_TEXT_FILE_LINES)},
        {"more bytes than a list file may have", manyBytes, 0},
        {"a last line without its end", "a - b - 01-01-2030 00:00:00", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeFile(path("PictSend.LOG"), r.log);
        email->List6->clear();
        email->LoadSendLog();
        ASSERT_EQ(email->List6->count(), r.listed);
        email->List5->clear();
        attach(files[1]);
        setTo(QStringLiteral("cy@z.test"));
        QFile::remove(path("h.zip"));
        email->setZipBox(path("h.zip"));
        dialogs->clear();
        send();
        ASSERT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
        const QByteArray added = (files[1] + QStringLiteral(" - cy@z.test - 01-02-2031 03:04:05\r\n")).toUtf8();
        const QByteArray after = readFile(path("PictSend.LOG"));
        if (r.log.endsWith('\n')) {
            EXPECT_EQ(after.size(), r.log.size() + added.size());
            EXPECT_TRUE(after == r.log + added) << "the old history, then the new line";
        } else {
            EXPECT_EQ(after, r.log + "\r\n" + added);
        }
    }
}

TEST_F(SendTest, HistoryLineAndItsReadingBack) {
    SmtpSink sink;
    useSink(sink);
    kv::logclock::ScopedClock clock(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    const QString d = path("d");
    writeFile(d + QStringLiteral("/x,1.png"), "png");
    email->List5->addItem(d + QStringLiteral("/x,1.png"));
    email->ZipFilePath = path("h.zip");
    setTo(QStringLiteral("cy@z.test"));
    send();
    EXPECT_EQ(readFile(path("PictSend.LOG")),
              (d + QStringLiteral("/x,1.png - cy@z.test - 01-02-2031 03:04:05\r\n")).toUtf8());
    // A new start reads it back as one entry.
    window.reset();
    launch();
    ASSERT_EQ(window->email->List6->count(), 1);
    EXPECT_EQ(window->email->List6->item(0)->text(), d + QStringLiteral("/x,1.png - cy@z.test - 01-02-2031 03:04:05"));
    QTest::mouseClick(window->email->ViewLogBtn, Qt::LeftButton);
    EXPECT_TRUE(window->email->SendHistoryShown);
    QTest::mouseClick(window->email->ViewLogBtn, Qt::LeftButton);
    EXPECT_FALSE(window->email->SendHistoryShown);
    EXPECT_FALSE(window->email->OpenFileAttBtn->isEnabled());
}

// The send dialog shows each message; Cancel is a failure with nothing sent.
TEST_F(SendTest, SendDialogEditsTheMessageAndCancelSendsNothing) {
    SmtpSink sink;
    useSink(sink);
    window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    EXPECT_TRUE(email->SendWithClientDialog);
    EXPECT_EQ(window->ToolBarComp1->caption(QStringLiteral("ID_ThroughOutlookExp")), QStringLiteral("View in Send Dialog"));
    setTo(QStringLiteral("ann@x.test"));
    dialogs->answerModal([](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        s.SubjectBox->setText(QStringLiteral("Edited"));
        return int(QDialog::Accepted);
    });
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["subject"].toString(), QStringLiteral("Edited"));
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    send();
    EXPECT_EQ(sink.messages().size(), 1);
    window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    EXPECT_FALSE(email->SendWithClientDialog);
    EXPECT_EQ(window->ToolBarComp1->caption(QStringLiteral("ID_ThroughOutlookExp")),
              QStringLiteral("Send without Send Dialog"));
}

// Four ordinary addresses pasted into To, 101 characters with the line breaks: the last one does not fit
// and is left out whole, the user is told, and the send goes to the three whole ones only.
TEST_F(SendTest, FourPastedAddressesLeaveNoCutAddress) {
    SmtpSink sink;
    useSink(sink);
    const QStringList four{QStringLiteral("alice.anderson@example.com"), QStringLiteral("bob.brownfield@example.com"),
                           QStringLiteral("carol.chensmith@example.com"), QStringLiteral("dave@example.com")};
    const QString pasted = four.join(QLatin1Char('\n'));
    ASSERT_EQ(pasted.size() + pasted.count(QLatin1Char('\n')), 101);
    email->Text3_1->clear();
    email->Text3_1->setFocus();
    QApplication::clipboard()->setText(pasted);
    dialogs->clear();
    QTest::keyClick(email->Text3_1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(email->Text3_1->toPlainText(), four.mid(0, 3).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(QStringLiteral(" - Address not Added: dave@example.com")))
        << dialogs->messageTexts()[0].toStdString();
    // Typed on from there, the next address goes whole as well when it does not fit.
    dialogs->clear();
    QTest::keyClicks(email->Text3_1, QStringLiteral("dave@example.com"));
    EXPECT_EQ(email->Text3_1->toPlainText(), four.mid(0, 3).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(dialogs->messageTexts().isEmpty());
    dialogs->clear();
    send();
    ASSERT_EQ(sink.messages().size(), 3);
    QStringList rcpts;
    for (const QJsonObject& m : sink.messages())
        for (const QJsonValue& r : m["rcpt_tos"].toArray()) rcpts << r.toString();
    EXPECT_EQ(rcpts, four.mid(0, 3));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
}

// The zip the program names for files added with "+" is made among its mail work files: the next mail with
// the same first file asks nothing (the box was never typed into) and leaves no zip in the program's own
// Attachments folder. A zip box that names a folder is said to be one.
TEST_F(SendTest, TheZipOfFilesAddedWithPlusIsAMailWorkFile) {
    SmtpSink sink;
    useSink(sink);
    writeFile(path("pics/alpha.jpg"), "alpha");
    for (int mail = 0; mail < 2; ++mail) {
        SCOPED_TRACE(mail);
        dialogs->clear();
        QTest::mouseClick(email->ClearAtthBtn, Qt::LeftButton);
        attach(path("pics/alpha.jpg"));
        const QString box = email->Text3_4->text();
        EXPECT_TRUE(box.startsWith(programDir() + QStringLiteral("/Temp/Mail/"))) << box.toStdString();
        EXPECT_EQ(QFileInfo(box).fileName(), QStringLiteral("alpha.Zip"));
        setTo(QStringLiteral("ann@x.test"));
        send();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
        ASSERT_EQ(sink.messages().size(), mail + 1);
        EXPECT_TRUE(email->ZipFilePath.startsWith(programDir() + QStringLiteral("/Temp/Mail/")));
    }
    EXPECT_FALSE(QFileInfo::exists(programDir() + QStringLiteral("/Attachments/alpha.Zip")));

    QDir().mkpath(path("out/folder.zip"));
    email->Text3_4->clear();
    QTest::keyClicks(email->Text3_4, path("out/folder.zip"));
    dialogs->clear();
    send();
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{QStringLiteral("Invalid Zip File - ") + path("out/folder.zip") + QStringLiteral(" is a Folder"),
                           "EMail and Files Did Not Send Successfully to E-Mail Program"}));
    EXPECT_EQ(sink.messages().size(), 2);
    EXPECT_TRUE(QFileInfo(path("out/folder.zip")).isDir());

    // A name ending in "/" names a folder, made or not: no zip is written under the folder's name.
    for (const QString& typed : {path("out/nofolder/"), path("out/folder.zip/."), path("out/nofolder/..")}) {
        SCOPED_TRACE(typed.toStdString());
        email->Text3_4->clear();
        QTest::keyClicks(email->Text3_4, typed);
        dialogs->clear();
        send();
        EXPECT_EQ(dialogs->messageTexts(),
                  (QStringList{QStringLiteral("Invalid Zip File - ") + kv::dialogs::wholePath(typed) +
                                   QStringLiteral(" is a Folder"),
                               "EMail and Files Did Not Send Successfully to E-Mail Program"}));
        EXPECT_EQ(sink.messages().size(), 2);
        EXPECT_FALSE(QFileInfo::exists(path("out/nofolder")));
    }
    EXPECT_TRUE(QFileInfo(path("out/folder.zip")).isDir());
}

// The Files Sent History names the address the send dialog sent to, not the one the To box held.
TEST_F(SendTest, TheHistoryNamesTheAddressTheDialogSentTo) {
    SmtpSink sink;
    useSink(sink);
    attach(files[0]);
    window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    setTo(QStringLiteral("ann@x.test"));
    dialogs->answerModal([](QDialog& d) {
        dynamic_cast<kv::MailSend1&>(d).ToBox->setText(QStringLiteral("other@y.test"));
        return int(QDialog::Accepted);
    });
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["rcpt_tos"].toArray(), QJsonArray{"other@y.test"});
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(history()[0].startsWith(files[0] + QStringLiteral(" - other@y.test - "))) << history()[0].toStdString();
}

// A remembered password the server refused is not offered to it again unasked: the next send asks for the
// password before anything reaches the server (an account lockout counts each try).
TEST_F(SendTest, ARefusedRememberedPasswordIsNotOfferedAgain) {
    SmtpSink::Options o;
    o.login = QStringLiteral("user:right");
    SmtpSink sink(o);
    useSinkRemembered(sink); // "pw" in the keyring: wrong
    auto auths = [&] { return int(sink.events().filter(QStringLiteral("AUTH")).size()); };
    QStringList asked;
    auto answer = [&](const QString& password) {
        dialogs->answerModal([&asked, password](QDialog& d) {
            auto& logon = dynamic_cast<kv::MailLogon1&>(d);
            asked << logon.Reason->text();
            if (password.isEmpty()) return int(QDialog::Rejected);
            logon.Text1[4]->setText(password);
            return int(QDialog::Accepted);
        });
    };
    answer({}); // the refusal asks again: Cancel
    setTo(QStringLiteral("bo@y.test"));
    send();
    EXPECT_EQ(auths(), 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The Mail Server refused the Login")));
    EXPECT_TRUE(sink.messages().isEmpty());

    answer({}); // asked at once, nothing sent before: Cancel again
    send();
    EXPECT_EQ(auths(), 1) << sink.events().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("The Mail Server refused the Remembered Password"))) << asked[1].toStdString();

    answer(QStringLiteral("right"));
    send();
    EXPECT_EQ(auths(), 2);
    EXPECT_EQ(sink.messages().size(), 1);
    // Typed with Remember on, the password the server took replaces the refused one.
    EXPECT_EQ(passwords.stored[kv::mail::passwordKey(QStringLiteral("user"), sink.url())], QStringLiteral("right"));
}

// A keyring whose unlock the user cancelled (it answers as none) is asked once in a sign-on, not once for
// the password and again for the dialog.
TEST_F(SendTest, ALockedKeyringIsAskedOncePerSignOn) {
    struct Locked : kv::mail::PasswordStore {
        int asked = 0;
        bool available() override { return ++asked, false; }
        QString read(const QString&) override { return ++asked, QString(); }
        bool write(const QString&, const QString&) override { return ++asked, false; }
        void remove(const QString&) override { ++asked; }
    } locked;
    window->mailSession().passwords = &locked;
    SmtpSink::Options o;
    o.login = QStringLiteral("user:right");
    SmtpSink sink(o);
    useSinkRemembered(sink);
    dialogs->answerModal([](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        EXPECT_FALSE(logon.CHKREMEMBER->isEnabled());
        logon.Text1[4]->setText(QStringLiteral("right"));
        return int(QDialog::Accepted);
    });
    setTo(QStringLiteral("bo@y.test"));
    send();
    EXPECT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(locked.asked, 1);
    window->mailSession().passwords = &passwords;
}

} // namespace

// Two copies of the program send from the same folder: each adds its own lines to the history and keeps the
// other's. Copy B's line is written into the log after this window read it; a send here adds its line after
// B's.
TEST_F(SendTest, TwoCopiesKeepEachOthersHistoryLines) {
    SmtpSink sink;
    useSink(sink);
    kv::logclock::ScopedClock clock(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    const QByteArray mine = (files[1] + QStringLiteral(" - cy@z.test - 01-02-2031 03:04:05\r\n")).toUtf8();
    auto sendOne = [&] {
        email->List5->clear();
        attach(files[1]);
        setTo(QStringLiteral("cy@z.test"));
        QFile::remove(path("h.zip"));
        email->setZipBox(path("h.zip"));
        dialogs->clear();
        send();
        ASSERT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
    };
    const QByteArray old = "/p/old.png - ann@x.test - 01-01-2030 00:00:00\r\n";
    writeFile(path("PictSend.LOG"), old);
    email->List6->clear();
    email->LoadSendLog();
    ASSERT_EQ(history().size(), 1);

    const QByteArray fromB = "/p/b.png - bo@y.test - 01-01-2031 10:00:00\r\n";
    writeFile(path("PictSend.LOG"), old + fromB);
    sendOne();
    EXPECT_EQ(readFile(path("PictSend.LOG")), old + fromB + mine) << "copy B's line stays";
}
