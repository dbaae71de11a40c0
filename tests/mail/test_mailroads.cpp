// The mail roads a user lives with: answers that keep their text, the account changed through its button,
// one password per server, servers that refuse or never answer, and message ids.
#include "mailroadstest.h"

#include "fifowatch.h"
#include "fulldisk.h"

#include "platform/widgets/styledwidgets.h"
#include "shell/optionspanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTcpServer>
#include <QToolBar>

#include <optional>

namespace {

using namespace kvtest;

class MailRoads : public MailRoadsTest {};

TEST_F(MailRoads, AnswerDialogKeepsItsTextWhenTheAddressOrTheServerFails) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Plans"), QStringLiteral("Line one")));
    useStore(dv);
    // The outgoing server is down: nothing listens on its port.
    kv::mail::Account a = kv::mail::Account::load();
    a.outgoing = QStringLiteral("smtp://127.0.0.1:%1").arg(closedPort());
    a.save();
    passwords.stored[kv::mail::passwordKey(a.user, a.outgoing)] = QStringLiteral("pw");
    receive();
    ASSERT_EQ(email->MailMsgCount, 1);
    dialogs->clear();

    QStringList seen; // the dialog's message text each time it shows
    dialogs->answerModal([&](QDialog& d) {
        auto& s = sendDialog(d);
        s.ToBox->setText(QStringLiteral("not an address"));
        s.MessageBox->setPlainText(QStringLiteral("My long answer"));
        return int(QDialog::Accepted);
    });
    dialogs->answerModal([&](QDialog& d) {
        auto& s = sendDialog(d);
        seen << s.MessageBox->toPlainText();
        EXPECT_EQ(s.ToBox->text(), QStringLiteral("not an address"));
        s.ToBox->setText(QStringLiteral("dana@x.test"));
        return int(QDialog::Accepted);
    });
    dialogs->answerModal([&](QDialog& d) {
        seen << sendDialog(d).MessageBox->toPlainText();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(seen, (QStringList{"My long answer", "My long answer"}));
    const QStringList texts = dialogs->messageTexts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Invalid E-Mail Address - not an address"));
    // Closed holding the unsent answer: asked (answered Yes, it is kept for the next Reply).
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("The Answer has not been Sent."))) << texts[2].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("EMail Did Not Send Successfully\n"))) << texts[1].toStdString();
    // A stopped server says so, not that it timed out.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Connection refused"))) << texts[1].toStdString();

    // Forward with an empty To: the dialog comes back with the text.
    dialogs->clear();
    QString kept;
    dialogs->answerModal([&](QDialog& d) {
        auto& s = sendDialog(d);
        s.ToBox->clear();
        s.MessageBox->setPlainText(QStringLiteral("See below"));
        return int(QDialog::Accepted);
    });
    dialogs->answerModal([&](QDialog& d) {
        kept = sendDialog(d).MessageBox->toPlainText();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    EXPECT_EQ(kept, QStringLiteral("See below"));
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("You must Enter a Send To Address"));
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
}

TEST_F(MailRoads, RefusedConnectionSaysSoForTheInbox) {
    kv::mail::Account a;
    a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(closedPort());
    a.user = QStringLiteral("dana");
    a.rememberPassword = true;
    a.save();
    passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QStringLiteral("pw");
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    receive();
    const QStringList texts = dialogs->messageTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Connection refused"))) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(QStringLiteral("timed out"))) << texts[0].toStdString();
}

TEST_F(MailRoads, AccountButtonMendsTheServerSwitchesToPop3AndForgetsThePassword) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    SmtpSink sink(dovecotSinkOptions(dv));
    // Set up with a wrong port: the inbox cannot be reached.
    useStore(dv);
    kv::mail::Account a = kv::mail::Account::load();
    a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(closedPort());
    a.outgoing = QStringLiteral("smtp://127.0.0.1:%1").arg(closedPort());
    a.save();
    passwords.stored.clear();
    passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QString::fromLatin1(Dovecot::PASSWORD);
    receive();
    EXPECT_EQ(email->MailMsgCount, 0);

    // The button shows the saved account; the user mends it and switches to POP3.
    dialogs->clear();
    kv::mail::LogonRequest shown;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        logon.store(shown);
        logon.Text1[1]->setText(sink.url());
        logon.Text1[2]->setText(dv.pop3Url());
        logon.Text1[4]->setText(QString::fromLatin1(Dovecot::PASSWORD));
        logon.IncomingPassword->setText(QString::fromLatin1(Dovecot::PASSWORD));
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_EQ(shown.incoming, a.incoming);
    EXPECT_EQ(shown.outgoing, a.outgoing);
    EXPECT_EQ(shown.user, QString::fromLatin1(Dovecot::USER));
    EXPECT_TRUE(shown.password.isEmpty()) << "a remembered password is never shown";
    EXPECT_TRUE(shown.rememberPassword);
    EXPECT_EQ(kv::mail::Account::load().incoming, dv.pop3Url());
    EXPECT_EQ(passwords.stored.count(kv::mail::passwordKey(a.user, a.incoming)), 0u) << "the old server's entry goes";
    EXPECT_EQ(passwords.stored[kv::mail::passwordKey(a.user, dv.pop3Url())], QString::fromLatin1(Dovecot::PASSWORD));

    receive();
    EXPECT_EQ(email->MailMsgCount, 1);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Hello"));
    EXPECT_GE(dv.logins(QStringLiteral("pop3")), 1);
    // The answer goes to the new outgoing server with the password typed on the account road.
    dialogs->answerModal([](QDialog&) { return int(QDialog::Accepted); });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["rcpt_tos"].toArray().first().toString(), QStringLiteral("ada@y.test"));
    EXPECT_EQ(logons(), 1) << "the account's own dialog only: each new server got its password there";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});

    // Forgetting: Remember switched off removes every entry.
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        QTest::mouseClick(logon.CHKREMEMBER, Qt::LeftButton, {}, QPoint(5, logon.CHKREMEMBER->height() / 2));
        EXPECT_FALSE(logon.CHKREMEMBER->isChecked());
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_TRUE(passwords.stored.empty());
    EXPECT_FALSE(kv::mail::Account::load().rememberPassword);
    // Cancel changes nothing.
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<kv::MailLogon1&>(d).Text1[2]->setText(QStringLiteral("imap://elsewhere.test"));
        return int(QDialog::Rejected);
    });
    clickAccount();
    EXPECT_EQ(kv::mail::Account::load().incoming, dv.pop3Url());
}

TEST_F(MailRoads, EachServerKeepsItsOwnPasswordAskedOnce) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    SmtpSink sink(dovecotSinkOptions(dv, QStringLiteral("smtp-only-pw")));
    kv::mail::Account a;
    a.incoming = dv.imapUrl();
    a.outgoing = sink.url();
    a.user = QString::fromLatin1(Dovecot::USER);
    a.rememberPassword = true;
    a.save();
    qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
    window->TabStrip1->selectTab(QStringLiteral("EMail"));

    QStringList labels;
    auto answerWith = [&](const QString& password) {
        dialogs->answerModal([&, password](QDialog& d) {
            auto& logon = dynamic_cast<kv::MailLogon1&>(d);
            labels << logon.PasswordLabel->text();
            logon.Text1[4]->setText(password);
            return int(QDialog::Accepted);
        });
    };
    // The answer's own dialog comes first, the sign-on (when asked) after it.
    auto reply = [&](const QString& password = {}) {
        dialogs->answerModal([](QDialog&) { return int(QDialog::Accepted); });
        if (!password.isEmpty()) answerWith(password);
        window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    };
    answerWith(QString::fromLatin1(Dovecot::PASSWORD));
    receive();
    ASSERT_EQ(email->MailMsgCount, 1);
    reply(QStringLiteral("smtp-only-pw"));
    ASSERT_EQ(sink.messages().size(), 1) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    // Receiving and answering again, also after a sign-off: the keyring answers for each server.
    receive();
    reply();
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    receive();
    reply();
    EXPECT_EQ(sink.messages().size(), 3);
    EXPECT_EQ(logons(), 2);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Password for %1:").arg(dv.imapUrl()),
                                   QStringLiteral("Password for %1:").arg(sink.url())}));
    EXPECT_EQ(passwords.stored[kv::mail::passwordKey(a.user, a.incoming)], QString::fromLatin1(Dovecot::PASSWORD));
    EXPECT_EQ(passwords.stored[kv::mail::passwordKey(a.user, a.outgoing)], QStringLiteral("smtp-only-pw"));
    EXPECT_EQ(dialogs->messageTexts(), QStringList(3, QStringLiteral("EMail and Files Successfully Sent to E-Mail Program")));
}

TEST_F(MailRoads, ASilentServerCanBeCancelledWhileTheTabTakesInput) {
    struct Case {
        const char* scheme;
        const char* command;
    };
    for (const Case& c : {Case{"imap", "ID_ReceiveFirst"}, Case{"smtp", "ID_Send"}}) {
        SCOPED_TRACE(c.scheme);
        SilentServer silent;
        QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton); // the next command signs on afresh
        kv::mail::Account a;
        const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(c.scheme)).arg(silent.port());
        (QLatin1String(c.scheme) == QLatin1String("imap") ? a.incoming : a.outgoing) = url;
        a.user = QStringLiteral("dana");
        a.rememberPassword = true;
        a.save();
        passwords.stored[kv::mail::passwordKey(a.user, url)] = QStringLiteral("pw");
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
        window->ToolBarComp1->setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
        setTo(QStringLiteral("ann@x.test"));
        email->Text3_3->clear();
        dialogs->clear();
        QString waiting;
        bool toolsOff = false;
        dialogs->answerWait([&](QDialog& d) {
            EXPECT_TRUE(silent.reached());
            waiting = dynamic_cast<kv::MailWait1&>(d).WaitLabel->text();
            toolsOff = !window->findChildren<QToolBar*>().first()->isEnabled() && !email->ExitEMailBtn->isEnabled();
            // The tab takes clicks and keys meanwhile.
            QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
            QTest::keyClicks(email->Text3_3, QStringLiteral("typed meanwhile"));
            QTest::mouseClick(dynamic_cast<kv::MailWait1&>(d).CancelBtn, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        window->ToolBarComp1->click(QLatin1String(c.command));
        EXPECT_TRUE(waiting.startsWith(QStringLiteral("Waiting for the Mail Server - %1 ...").arg(url))) << waiting.toStdString();
        EXPECT_TRUE(toolsOff);
        EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("typed meanwhile"));
        const QStringList texts = dialogs->messageTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(kv::mail::CANCELLED_TEXT)) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(window->findChildren<QToolBar*>().first()->isEnabled());
        EXPECT_TRUE(email->ExitEMailBtn->isEnabled());
        EXPECT_FALSE(kv::mail::runCancelled()) << "the next run starts afresh";
    }
}

// During a receive's wait the E-Mail menu is off too, and a visit of another tab brings no mail command
// back; all of them return when the wait ends.
TEST_F(MailRoads, TheMailCommandsStayOffForTheWholeWait) {
    SilentServer silent;
    kv::mail::Account a;
    a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(silent.port());
    a.user = QStringLiteral("dana");
    a.rememberPassword = true;
    a.save();
    passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QStringLiteral("pw");
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    QAction* mailMenu = window->ToolBarComp1->menu(QStringLiteral("ID_mnuE-Mail"))->menuAction();
    QTabBar* tabs = window->TabStrip1->tabBar();
    auto clickTab = [&](const QString& key) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window->TabStrip1->indexOfKey(key) - 1).center());
    };
    bool menuOff = false, deleteOff = false, barsOff = false;
    dialogs->answerWait([&](QDialog& d) {
        EXPECT_TRUE(silent.reached());
        clickTab(QStringLiteral("Print"));
        clickTab(QStringLiteral("EMail"));
        menuOff = !mailMenu->isEnabled();
        deleteOff = !email->DeleteMsgBtn->isEnabled();
        barsOff = true;
        for (QToolBar* bar : window->findChildren<QToolBar*>()) barsOff = barsOff && !bar->isEnabled();
        QTest::mouseClick(dynamic_cast<kv::MailWait1&>(d).CancelBtn, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_ReceiveFirst"));
    EXPECT_TRUE(menuOff);
    EXPECT_TRUE(deleteOff);
    EXPECT_TRUE(barsOff);
    EXPECT_TRUE(mailMenu->isEnabled());
    EXPECT_TRUE(window->findChildren<QToolBar*>().first()->isEnabled());
}

// A Receive that shows no message (an empty inbox, a server that refuses the connection) leaves the boxes
// to the user: what is typed there afterwards, in receive mode, is what send mode shows and what goes out.
TEST_F(MailRoads, TextTypedAfterAReceiveThatShowedNothingStaysForTheSendMode) {
    enum class Inbox { Empty, Refused };
    for (const Inbox inbox : {Inbox::Empty, Inbox::Refused}) {
        SCOPED_TRACE(inbox == Inbox::Empty ? "empty inbox" : "refused connection");
        Dovecot dv;
        SmtpSink sink(dovecotSinkOptions(dv));
        useStore(dv, false, &sink);
        if (inbox == Inbox::Refused) {
            kv::mail::Account a = kv::mail::Account::load();
            a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(closedPort());
            a.save();
            passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QString::fromLatin1(Dovecot::PASSWORD);
        }
        kv::ToolBarComp& bar = *window->ToolBarComp1;
        bar.setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
        email->Text3_1->clear();
        email->Text3_2->clear();
        email->Text3_3->clear();
        QTest::mouseClick(email->Text3_1->viewport(), Qt::LeftButton);
        QTest::keyClicks(email->Text3_1, QStringLiteral("ann@x.test"));
        QTest::mouseClick(email->Text3_2, Qt::LeftButton);
        QTest::keyClicks(email->Text3_2, QStringLiteral("Trip"));
        QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
        QTest::keyClicks(email->Text3_3, QStringLiteral("first"));

        dialogs->clear();
        receive();
        ASSERT_TRUE(bar.state(QStringLiteral("ID_EMailStatus")));
        if (inbox == Inbox::Refused) {
            ASSERT_EQ(dialogs->messageTexts().size(), 1);
            EXPECT_TRUE(dialogs->messageTexts()[0].contains(QStringLiteral("Connection refused")))
                << dialogs->messageTexts()[0].toStdString();
        } else {
            EXPECT_EQ(email->MailMsgCount, 0);
        }
        // The boxes still show the draft and take typing.
        ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Trip"));
        QTest::mouseClick(email->Text3_1->viewport(), Qt::LeftButton);
        email->Text3_1->moveCursor(QTextCursor::End);
        QTest::keyClick(email->Text3_1, Qt::Key_Return);
        QTest::keyClicks(email->Text3_1, QStringLiteral("bo@y.test"));
        QTest::mouseClick(email->Text3_2, Qt::LeftButton);
        email->Text3_2->end(false);
        QTest::keyClicks(email->Text3_2, QStringLiteral(" plans"));
        QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
        email->Text3_3->moveCursor(QTextCursor::End);
        QTest::keyClicks(email->Text3_3, QStringLiteral(" and second"));

        bar.click(QStringLiteral("ID_EMailStatus"));
        ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
        EXPECT_EQ(email->Text3_1->toPlainText(), QStringLiteral("ann@x.test\nbo@y.test"));
        EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Trip plans"));
        EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("first and second"));
        dialogs->clear();
        send();
        const QList<QJsonObject> sent = sink.messages();
        ASSERT_EQ(sent.size(), 2);
        for (const QJsonObject& m : sent) {
            EXPECT_EQ(m["subject"].toString(), QStringLiteral("Trip plans"));
            EXPECT_EQ(m["text"].toString().trimmed(), QStringLiteral("first and second"));
        }
        EXPECT_EQ(sent[0]["rcpt_tos"].toArray().first().toString(), QStringLiteral("ann@x.test"));
        EXPECT_EQ(sent[1]["rcpt_tos"].toArray().first().toString(), QStringLiteral("bo@y.test"));
    }
}

TEST_F(MailRoads, SendModeTakesTheReceivedAttachmentLabelsAway) {
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("ada@y.test"), QStringLiteral("Photo"), QStringLiteral("Here"), 1,
                            {{"filename=\"lake.png\"", QByteArray("not really a picture")}}));
    useStore(dv);
    receive();
    ASSERT_FALSE(email->Label1[8]->isHidden());
    EXPECT_EQ(email->Label1[7]->text(), QStringLiteral("Path:"));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    EXPECT_TRUE(email->Label1[8]->isHidden());
    EXPECT_EQ(email->Label1[7]->text(), QStringLiteral("Attachment Path:"));
}

TEST_F(MailRoads, EverySentMessageHasItsOwnMessageId) {
    SmtpSink sink;
    useSink(sink);
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QStringLiteral("ann@x.test\r\nbo@y.test\r\n"));
    send();
    setTo(QStringLiteral("ann@x.test"));
    send();
    const auto msgs = sink.messages();
    ASSERT_EQ(msgs.size(), 3);
    QStringList ids;
    for (const auto& m : msgs)
        for (const QJsonValue& h : m["headers"].toArray())
            if (h.toArray()[0].toString().compare(QStringLiteral("Message-ID"), Qt::CaseInsensitive) == 0)
                ids << h.toArray()[1].toString().trimmed();
    ASSERT_EQ(ids.size(), 3);
    for (const QString& id : ids) EXPECT_TRUE(id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>'))) << id.toStdString();
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
}

} // namespace

// A FIFO in the place of the settings file: Send, Receive and the account button go through the program's
// one settings store, which passes it over at once. The sign-on says the account it was given cannot be
// saved; the account is kept for the run: the account button opens with it and no sign-on asks for it again.
TEST_F(MailRoads, TheMailRoadsAnswerAtOnceWithAFifoAsTheSettingsFile) {
    SmtpSink sink;
    const QString file =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kolvanex/Kolvanex.conf");
    struct PutBack {
        QString file;
        QByteArray bytes;
        bool had;
        ~PutBack() {
            QFile::remove(file);
            if (had) writeFile(file, bytes);
        }
    } putBack{file, readFile(file), QFileInfo(file).isFile()};
    QFile::remove(file);
    std::optional<FifoWatch> fifo(std::in_place, file);
    ASSERT_TRUE(fifo->made());
    qputenv("SSL_CERT_FILE", QFile::encodeName(sink.caFile()));
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);

    // Send: nothing could be read, so the whole account is asked; the mail goes with what was typed.
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        EXPECT_TRUE(logon.Text1[1]->text().isEmpty());
        logon.Text1[1]->setText(sink.url());
        return int(QDialog::Accepted);
    });
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"The E-Mail Account cannot be Saved - the Settings File cannot be "
                                                    "Written - Error 75 - Path/File access error - " + file +
                                                        ". It is kept until the Program ends.",
                                                    "EMail and Files Successfully Sent to E-Mail Program"}));

    // Receive: asked at once for what the account lacks, with what it holds; cancelled.
    dialogs->clear();
    QString shownServer;
    dialogs->answerModal([&](QDialog& d) {
        shownServer = dynamic_cast<kv::MailLogon1&>(d).Text1[1]->text();
        return int(QDialog::Rejected);
    });
    receive();
    EXPECT_EQ(logons(), 1);
    EXPECT_EQ(shownServer, sink.url());

    // The account button opens with the account held; the user is told it cannot be saved.
    dialogs->clear();
    dialogs->answerModal([&](QDialog& d) {
        shownServer = dynamic_cast<kv::MailLogon1&>(d).Text1[1]->text();
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_EQ(logons(), 1);
    EXPECT_EQ(shownServer, sink.url());
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error - 75 - The E-Mail Account was not Saved - the Settings File cannot be Written - "
                          "Path/File access error - " + file + ". It is kept until the Program ends."});
    window->ToolBarComp1->setState(QStringLiteral("ID_EMailStatus"), false);
    window->SetEMailMode();
    setTo(QStringLiteral("bo@y.test"));
    dialogs->clear();
    send();
    EXPECT_EQ(logons(), 0);
    EXPECT_EQ(sink.messages().size(), 2);

    EXPECT_FALSE(fifo->waitedOn()) << "a mail road sat in open() until a writer came";
    EXPECT_FALSE(QFileInfo(file).isFile()) << "still the FIFO";
    fifo.reset();
}

// A read-only settings file that holds the account keeps it: a sign-on that asks only for a password, or the
// account button's OK with nothing changed, says nothing of an account not kept; a changed account that
// cannot be written is still said.
TEST_F(MailRoads, AReadOnlySettingsFileThatHoldsTheAccountIsNotSaidToLoseIt) {
    SmallDisk disk;
    KV_REQUIRE_MOUNTED(disk);
    const QString folder = disk.root() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Restore {
        QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        ~Restore() {
            for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
                QSettings::setPath(format, QSettings::UserScope, path);
        }
    } restore;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
    SmtpSink::Options o;
    o.login = QStringLiteral("dana:Kv-Secret-7731");
    SmtpSink sink(o);
    kv::mail::Account a;
    a.address = QStringLiteral("dana@x.test");
    a.outgoing = sink.url();
    a.user = QStringLiteral("dana");
    ASSERT_TRUE(a.save());
    const QString file = folder + QStringLiteral("/Kolvanex/Kolvanex.conf");
    const QByteArray before = readFile(file);
    ASSERT_TRUE(before.contains("dana@x.test"));
    ASSERT_TRUE(disk.makeReadOnly());
    qputenv("SSL_CERT_FILE", QFile::encodeName(sink.caFile()));
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);

    // Send: only the password is asked; the mail goes, and the account is not said to be lost.
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        EXPECT_EQ(logon.Text1[1]->text(), sink.url());
        QTest::keyClicks(logon.Text1[4], QStringLiteral("Kv-Secret-7731"));
        return int(QDialog::Accepted);
    });
    setTo(QStringLiteral("ann@x.test"));
    send();
    EXPECT_EQ(logons(), 1);
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});

    // The account button, OK with nothing changed: no word.
    dialogs->clear();
    dialogs->answerModal([&](QDialog&) { return int(QDialog::Accepted); });
    clickAccount();
    EXPECT_EQ(logons(), 1);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty())
        << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();

    // A changed address cannot be written: said, and held for the run.
    dialogs->clear();
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        logon.Text1[0]->clear();
        QTest::keyClicks(logon.Text1[0], QStringLiteral("dana.new@x.test"));
        return int(QDialog::Accepted);
    });
    clickAccount();
    // The store's own number and cause, and the file, are said.
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error - 70 - The E-Mail Account was not Saved - the Settings File cannot be Written - "
                          "Permission denied - " + file + ". It is kept until the Program ends."});
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("dana.new@x.test"));
    EXPECT_EQ(readFile(file), before) << "the read-only file stays as it was";
}

// Cancel pressed while a slow server holds its answer to a message it has stored whole: the answer is
// awaited, so a message the server took is reported sent (sent again, it would arrive twice); the Cancel
// stops the messages after it.
TEST_F(MailRoads, ACancelAfterTheServerHasTheWholeMessageReportsItSent) {
    struct Case {
        const char* to;
        QStringList said;
    } cases[] = {
        {"ann@x.test", {"EMail and Files Successfully Sent to E-Mail Program"}},
        {"ann@x.test\nbo@y.test",
         {QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program\nSent to: ann@x.test\n") +
          kv::mail::CANCELLED_TEXT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        SmtpSink::Options o;
        o.answerAfter = 2;
        SmtpSink sink(o);
        useSink(sink);
        QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
        setTo(QLatin1String(c.to));
        dialogs->clear();
        bool held = false;
        dialogs->answerWait([&](QDialog& d) {
            held = QTest::qWaitFor([&] { return sink.events().contains(QStringLiteral("HELD")); }, 20000);
            QTest::mouseClick(dynamic_cast<kv::MailWait1&>(d).CancelBtn, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        send();
        EXPECT_TRUE(held);
        EXPECT_EQ(dialogs->messageTexts(), c.said);
        ASSERT_EQ(sink.messages().size(), 1);
        EXPECT_EQ(sink.messages()[0]["rcpt_tos"].toArray().first().toString(), QStringLiteral("ann@x.test"));
        EXPECT_FALSE(kv::mail::runCancelled()) << "the next run starts afresh";
    }
}

// The main window closed while a slow server holds its answer to a mail it has whole: the close waits for
// the answer, and the mail that went is not then called unsent (a No to that question would send it twice).
TEST_F(MailRoads, AMailSentWhileTheCloseWaitedIsNotCalledUnsent) {
    SmtpSink::Options o;
    o.answerAfter = 2;
    SmtpSink sink(o);
    useSink(sink);
    window->show();
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QStringLiteral("ann@x.test"));
    email->Text3_2->setText(QStringLiteral("Plans"));
    dialogs->clear();
    bool held = false;
    dialogs->answerWait([&](QDialog&) {
        held = QTest::qWaitFor([&] { return sink.events().contains(QStringLiteral("HELD")); }, 20000);
        EXPECT_FALSE(window->close());
        return int(QDialog::Accepted);
    });
    send();
    EXPECT_TRUE(held);
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000)) << "the program closes after the wait";
    for (const QString& t : dialogs->messageTexts())
        EXPECT_FALSE(t.contains(QStringLiteral("has not been Sent"))) << t.toStdString();
}
