// What the user typed and the session he signed on with are kept: the send dialog's text after a send that
// did not go, one password per server through the account editor, passwords for the program's run, the
// account dialog's server addresses, the session during a wait and after a sign-off.
#include "mailroadstest.h"

#include "platform/widgets/styledwidgets.h"

#include <QFontMetrics>
#include <QToolBar>

namespace {

using namespace kvtest;

// A plain loopback relay that takes the whole message and then never answers it, so a send stays in its
// upload's end until cancelled.
class SwallowingRelay : public QObject {
  public:
    // Listens on port 0, so the system picks a free loopback port. url() reads that port back,
    // which lets several relays run side by side.
    SwallowingRelay() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every connection waiting in the queue, since one newConnection signal can
            // stand for more than one client.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // SMTP has the server speak first, so the greeting goes out before any command is
                // read.
                s->write("220 relay\r\n");
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // m_data belongs to the relay, not to one socket. Once any connection has
                    // reached DATA, each later read on any socket skips command parsing and only
                    // counts bytes.
                    while (!m_data && s->canReadLine()) {
                        // Trimming and upper-casing lets "data\r\n" or "Data" match as well as
                        // "DATA".
                        const QByteArray line = s->readLine().trimmed().toUpper();
                        if (line.startsWith("DATA")) {
                            // 354 invites the message body. No reply ever follows the body's end,
                            // so the client waits on the server's last answer until the test
                            // cancels it.
                            s->write("354 go on\r\n");
                            m_data = true;
                        } else {
                            // EHLO, MAIL FROM, RCPT TO and the rest all get a bare 250 with no
                            // extensions listed, so no STARTTLS or login is offered.
                            s->write("250 ok\r\n");
                        }
                    }
                    // readAll takes everything after the DATA line, including bytes that came in
                    // the same chunk as it, so the count covers the whole body as the client wrote
                    // it.
                    if (m_data) received += s->readAll().size();
                });
            }
        });
    }
    // Built from serverPort(), so it names the port that listen() actually got.
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Grows inside the socket lambda and is polled by qWaitFor on the same thread, which lets the
    // wait see each new chunk.
    qint64 received = 0;

  private:
    // Owned by the relay, so the listener and its sockets go away when the test's relay goes out
    // of scope.
    QTcpServer m_server;
    bool m_data = false;
};

// Each helper queues answers or sets fields on the shared window, email tab, dialog recorder and
// password store. Queued modal answers are used in the order the dialogs open, so each test queues
// them in that order.
class MailSession : public MailRoadsTest {
  protected:
    // Send mode with the send dialog switched on, the To box holding one address.
    void sendModeWithDialog(const QString& to) {
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
        // Switching the status off and then calling SetEMailMode puts the tab into send mode, with
        // the From, To, subject and text boxes in use.
        window->ToolBarComp1->setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
        // This toolbar button toggles the send dialog. The assertion checks it ended on, so each
        // test block clicks it again at its end.
        window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
        ASSERT_TRUE(email->SendWithClientDialog);
        setTo(to);
        // The old subject and text differ from what typeIntoSendDialog types, so a check can tell
        // the tab's own text from text that came back out of the dialog.
        email->Text3_2->setText(QStringLiteral("Old subject"));
        email->Text3_3->setPlainText(QStringLiteral("Old text"));
    }
    // The send dialog answered as a user types into it.
    void typeIntoSendDialog(const QString& to, int answer) {
        // The lambda is stored and runs later, when send() opens the dialog. That is why to and
        // answer are captured by value.
        dialogs->answerModal([to, answer](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            // selectAll before keyClicks makes the typed address replace the To box rather than
            // add to it.
            s.ToBox->selectAll();
            QTest::keyClicks(s.ToBox, to);
            s.SubjectBox->clear();
            QTest::keyClicks(s.SubjectBox, QStringLiteral("Typed subject"));
            s.MessageBox->clear();
            QTest::keyClicks(s.MessageBox, QStringLiteral("A long typed message"));
            // The returned int becomes the dialog's result. Accepted goes on with the send;
            // Rejected cancels it.
            return answer;
        });
    }
    // The account reads a server that never answers, as "dana" with her password remembered.
    kv::mail::Account readFrom(const SilentServer& silent) {
        kv::mail::Account a;
        // Plain imap on the loopback port of a server that never answers, so a receive hangs in
        // its wait until cancelled.
        a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(silent.port());
        a.user = QStringLiteral("dana");
        a.rememberPassword = true;
        // Saved before the password is stored, so the session reads this account's user and
        // incoming server.
        a.save();
        // The key is built from the user and the incoming URL, as the session looks it up. With
        // rememberPassword on, the sign-on then needs no dialog.
        passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QStringLiteral("pw");
        // Returned so a caller can change the user and save again.
        return a;
    }
    void expectTypedTextInTheTab(const QString& to) {
        // Text3_1 is the To box, Text3_2 the subject and Text3_3 the message text, as set in
        // sendModeWithDialog.
        EXPECT_EQ(email->Text3_1->toPlainText(), to);
        EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Typed subject"));
        EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("A long typed message"));
    }
};

TEST_F(MailSession, SendDialogTextComesBackWhenTheSendDoesNotGo) {
    // Invalid address: the dialog comes back with everything typed, then its Cancel writes it into the tab.
    {
        SCOPED_TRACE("invalid address, then Cancel");
        SmtpSink sink;
        useSink(sink);
        sendModeWithDialog(QStringLiteral("ann@x.test"));
        // The accepted dialog carries an address the check refuses. The next queued answer then
        // catches the same dialog when it reopens.
        typeIntoSendDialog(QStringLiteral("not an address"), QDialog::Accepted);
        QString cameBack;
        dialogs->answerModal([&](QDialog& d) {
            auto& s = sendDialog(d);
            // Joined with "|" so a single comparison checks all three fields the reopened dialog
            // shows.
            cameBack = s.ToBox->text() + QLatin1Char('|') + s.SubjectBox->text() + QLatin1Char('|') +
                       s.MessageBox->toPlainText();
            // Rejected on the reopened dialog ends the send as a failure, and the typed text is
            // written back into the tab.
            return int(QDialog::Rejected);
        });
        send();
        EXPECT_EQ(cameBack, QStringLiteral("not an address|Typed subject|A long typed message"));
        expectTypedTextInTheTab(QStringLiteral("not an address"));
        const QStringList texts = dialogs->messageTexts();
        // Two boxes are expected: the invalid-address box, then the summary that the send failed.
        // On a mismatch, the joined texts show what came.
        ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(texts[0], QStringLiteral("Invalid E-Mail Address - not an address"));
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("EMail and Files Did Not Send Successfully"))) << texts[1].toStdString();
        // The address was refused before any connection, so the sink holds nothing.
        EXPECT_TRUE(sink.messages().isEmpty());
        // Turns the send dialog off again, so the next block's sendModeWithDialog turns it on and
        // its assertion holds.
        window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    }
    // A stopped server.
    {
        SCOPED_TRACE("server down");
        // Clears what was recorded, so the size checks below count only this block's boxes.
        dialogs->clear();
        kv::mail::Account a;
        // A fresh account whose only server is a closed loopback port, so the connection is
        // refused after the dialog is accepted.
        a.outgoing = QStringLiteral("smtp://127.0.0.1:%1").arg(closedPort());
        a.save();
        sendModeWithDialog(QStringLiteral("ann@x.test"));
        typeIntoSendDialog(QStringLiteral("bo@y.test"), QDialog::Accepted);
        send();
        expectTypedTextInTheTab(QStringLiteral("bo@y.test"));
        // One box only, and it carries the system's "Connection refused" text.
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].contains(QStringLiteral("Connection refused")))
            << dialogs->messageTexts()[0].toStdString();
        window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    }
    // A refused login whose new sign-on the user cancels.
    {
        SCOPED_TRACE("login refused, sign-on cancelled");
        dialogs->clear();
        SmtpSink::Options o;
        // The sink takes only user "user" with password "right". The remembered "wrong" is refused
        // at login.
        o.login = QStringLiteral("user:right");
        SmtpSink sink(o);
        useSink(sink, QStringLiteral("user"));
        passwords.stored[kv::mail::passwordKey(QStringLiteral("user"), sink.url())] = QStringLiteral("wrong");
        // Loads the account that useSink saved and turns remembering on, so the stored wrong
        // password is tried first.
        kv::mail::Account a = kv::mail::Account::load();
        a.rememberPassword = true;
        a.save();
        sendModeWithDialog(QStringLiteral("ann@x.test"));
        typeIntoSendDialog(QStringLiteral("cy@z.test"), QDialog::Accepted);
        // Queued after the send dialog's answer, because the sign-on dialog opens only once the
        // login has been refused.
        dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); }); // the sign-on asked again
        send();
        expectTypedTextInTheTab(QStringLiteral("cy@z.test"));
        // Nothing reached the sink, yet the text typed in the send dialog still comes back to the
        // tab.
        EXPECT_TRUE(sink.messages().isEmpty());
        window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    }
}

// Two recipients, two send dialogs: the second starts from what was typed in the first, and a send that
// does not go brings every dialog's edits back into the tab.
TEST_F(MailSession, TwoRecipientSendDialogsKeepEveryDialogsEdits) {
    struct Case {
        const char* name;
        int secondAnswer;
    } cases[] = {{"second dialog cancelled", QDialog::Rejected}, {"server down", QDialog::Accepted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        kv::mail::Account a;
        a.outgoing = QStringLiteral("smtp://127.0.0.1:%1").arg(closedPort());
        a.save();
        // Two addresses on two lines open one send dialog per recipient.
        sendModeWithDialog(QStringLiteral("ann@x.test\nbo@y.test"));
        dialogs->answerModal([](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            s.ToBox->selectAll();
            QTest::keyClicks(s.ToBox, QStringLiteral("ann2@x.test"));
            s.SubjectBox->selectAll();
            QTest::keyClicks(s.SubjectBox, QStringLiteral("First subject"));
            // Moving to the end makes " and one" follow "Old text" instead of replacing it.
            s.MessageBox->moveCursor(QTextCursor::End);
            QTest::keyClicks(s.MessageBox, QStringLiteral(" and one"));
            return int(QDialog::Accepted);
        });
        QString secondStart;
        // Records the second dialog's starting fields before it is edited, to compare later.
        dialogs->answerModal([&](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            secondStart = s.ToBox->text() + QLatin1Char('|') + s.SubjectBox->text() + QLatin1Char('|') +
                          s.MessageBox->toPlainText();
            s.ToBox->selectAll();
            QTest::keyClicks(s.ToBox, QStringLiteral("bo2@y.test"));
            s.MessageBox->moveCursor(QTextCursor::End);
            QTest::keyClicks(s.MessageBox, QStringLiteral(" and two"));
            return c.secondAnswer;
        });
        send();
        // The second dialog starts with its own recipient, but with the subject and text typed in
        // the first.
        EXPECT_EQ(secondStart, QStringLiteral("bo@y.test|First subject|Old text and one"));
        // Each dialog's edited address goes back on its own line.
        EXPECT_EQ(email->Text3_1->toPlainText(), QStringLiteral("ann2@x.test\nbo2@y.test"));
        EXPECT_EQ(email->Text3_2->text(), QStringLiteral("First subject"));
        // The text keeps both appends, so the second dialog's edit was made on top of the first.
        EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("Old text and one and two"));
        window->ToolBarComp1->click(QStringLiteral("ID_ThroughOutlookExp"));
    }
}

TEST_F(MailSession, TheAccountEditorKeepsEachServersOwnPassword) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    // The outgoing server gets a password of its own, so one stored password cannot serve both
    // servers.
    SmtpSink sink(dovecotSinkOptions(dv, QStringLiteral("smtp-only-pw")));
    useStore(dv, false, &sink);
    const QString user = QString::fromLatin1(Dovecot::USER);
    // One key per server: the same user with two URLs gives two entries in the store.
    const QString smtpKey = kv::mail::passwordKey(user, sink.url());
    const QString imapKey = kv::mail::passwordKey(user, dv.imapUrl());
    passwords.stored[smtpKey] = QStringLiteral("smtp-only-pw");
    // A stale IMAP password, so the editor has something to mend.
    passwords.stored[imapKey] = QStringLiteral("stale");

    // The incoming server's password is mended; the outgoing box stays empty.
    bool twoBoxes = false;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        // Both the incoming box and Text1[4], the outgoing password box, are shown.
        twoBoxes = !logon.IncomingPassword->isHidden() && !logon.Text1[4]->isHidden();
        // Only the incoming box is typed into; the outgoing one stays empty.
        QTest::keyClicks(logon.IncomingPassword, QString::fromLatin1(Dovecot::PASSWORD));
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_TRUE(twoBoxes);
    EXPECT_EQ(passwords.stored[imapKey], QString::fromLatin1(Dovecot::PASSWORD));
    // An empty box leaves that server's stored password as it was.
    EXPECT_EQ(passwords.stored[smtpKey], QStringLiteral("smtp-only-pw")) << "an empty box changes nothing";

    // Both servers sign on without asking.
    dialogs->clear();
    receive();
    // On failure, the boxes shown explain why no message came in.
    ASSERT_EQ(email->MailMsgCount, 1) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    // Accepts whatever modal Reply opens, so the reply can go out.
    dialogs->answerModal([](QDialog&) { return int(QDialog::Accepted); });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(sink.messages().size(), 1);
    // No sign-on dialog opened: both stored passwords were accepted.
    EXPECT_EQ(logons(), 0);

    // The outgoing one alone changes only the outgoing entry.
    dialogs->answerModal([&](QDialog& d) {
        // This time only the outgoing box is typed into.
        QTest::keyClicks(dynamic_cast<kv::MailLogon1&>(d).Text1[4], QStringLiteral("new-smtp"));
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_EQ(passwords.stored[smtpKey], QStringLiteral("new-smtp"));
    EXPECT_EQ(passwords.stored[imapKey], QString::fromLatin1(Dovecot::PASSWORD));
}

TEST_F(MailSession, ReceiveTwiceWithoutARememberedPasswordAsksOnce) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    useStore(dv);
    kv::mail::Account a = kv::mail::Account::load();
    // With remembering off, a typed password must not reach the keyring.
    a.rememberPassword = false;
    a.save();
    passwords.stored.clear();
    // Only one sign-on answer is queued. A second sign-on dialog would find none.
    dialogs->answerModal([](QDialog& d) {
        QTest::keyClicks(dynamic_cast<kv::MailLogon1&>(d).Text1[4], QString::fromLatin1(Dovecot::PASSWORD));
        return int(QDialog::Accepted);
    });
    receive();
    // The second receive reuses the signed-on session without asking.
    receive();
    // The X button signs off; the password stays for the program's run.
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    // A receive after the sign-off signs on again with the password held in memory for this run.
    receive();
    EXPECT_EQ(email->MailMsgCount, 1);
    // One sign-on over three receives.
    EXPECT_EQ(logons(), 1);
    // The store stays empty, as remembering is off.
    EXPECT_TRUE(passwords.stored.empty()) << "nothing remembered in the keyring";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
}

// A first Receive with no account yet: the sign-on shows both servers' password boxes, and the incoming
// one typed there is the one the mailbox gets.
TEST_F(MailSession, TheFirstSignOnUsesTheIncomingPasswordTypedInItsOwnBox) {
    Dovecot dv;
    ASSERT_TRUE(dv.ok());
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    // Points the certificate roots at the test server's CA file, so its certificate is accepted.
    qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
    // Saves an empty account, so no server is known and the receive has to ask.
    kv::mail::Account().save();
    passwords.stored.clear();
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    bool twoBoxes = false;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        twoBoxes = !logon.IncomingPassword->isHidden() && !logon.Text1[4]->isHidden();
        // Text1[0] takes the address, [2] the incoming server and [3] the user. The outgoing
        // password box, Text1[4], stays empty.
        QTest::keyClicks(logon.Text1[0], QStringLiteral("dana@x.test"));
        QTest::keyClicks(logon.Text1[2], dv.imapUrl());
        QTest::keyClicks(logon.Text1[3], QString::fromLatin1(Dovecot::USER));
        QTest::keyClicks(logon.IncomingPassword, QString::fromLatin1(Dovecot::PASSWORD));
        return int(QDialog::Accepted);
    });
    receive();
    EXPECT_TRUE(twoBoxes);
    // Exactly one sign-on dialog, and the message arrives with the incoming password typed in its
    // own box.
    EXPECT_EQ(logons(), 1);
    EXPECT_EQ(email->MailMsgCount, 1);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MailSession, ARefusedPasswordIsClearedAndTheCursorWaitsInItsBox) {
    SmtpSink::Options o;
    o.login = QStringLiteral("user:right");
    SmtpSink sink(o);
    useSink(sink, QStringLiteral("user"));
    kv::mail::Account a = kv::mail::Account::load();
    a.rememberPassword = true;
    a.save();
    // Remembered but wrong, so the first login is refused.
    passwords.stored[kv::mail::passwordKey(QStringLiteral("user"), sink.url())] = QStringLiteral("wrong");
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    setTo(QStringLiteral("ann@x.test"));
    // "unset" stays only if the dialog never opened, so the empty check below cannot pass by
    // accident.
    QString shownPassword = QStringLiteral("unset");
    bool passwordFocused = false;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        // Read as the dialog opens: the refused password must already be gone from the box.
        shownPassword = logon.Text1[4]->text();
        passwordFocused = logon.focusWidget() == logon.Text1[4];
        // Types into whatever has focus. The password reaches the right box only if focus waits
        // there.
        QTest::keyClicks(logon.focusWidget(), QStringLiteral("right"));
        return int(QDialog::Accepted);
    });
    send();
    EXPECT_TRUE(shownPassword.isEmpty()) << shownPassword.toStdString();
    EXPECT_TRUE(passwordFocused);
    EXPECT_EQ(sink.messages().size(), 1);
    // Exactly one success box, with no failure box before it.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
}

TEST_F(MailSession, TheAccountDialogTakesTheUsualSchemeAndSaysWhatFormItNeeds) {
    struct Case {
        const char* typed;
        bool incoming;
        // A null pointer marks a refused address. An empty string is accepted and kept empty.
        const char* kept; // "" when refused
    };
    // The scheme comes from the port and the direction, for example 465 → smtps, 995 → pop3s, a
    // bare incoming host → imaps, and a loopback port → plain smtp or imap. Surrounding spaces are
    // trimmed. A scheme of the wrong direction, http, spaces in the host or a user part are
    // refused.
    const Case cases[] = {
        {"127.0.0.1:33025", false, "smtp://127.0.0.1:33025"},
        {"mail.example.com", false, "smtp://mail.example.com"},
        {"mail.example.com:465", false, "smtps://mail.example.com:465"},
        {"mail.example.com", true, "imaps://mail.example.com"},
        {"mail.example.com:995", true, "pop3s://mail.example.com:995"},
        {"127.0.0.1:33143", true, "imap://127.0.0.1:33143"},
        {" smtps://h:465 ", false, "smtps://h:465"},
        {"", false, ""},
        {"imap://mail.example.com", false, nullptr},
        {"smtp://mail.example.com", true, nullptr},
        {"http://mail.example.com", false, nullptr},
        {"mail example com", false, nullptr},
        {"user@mail.example.com", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString problem;
        // Returns the normalized address and fills problem when the address is refused.
        const QString kept = kv::mail::normalizedServer(QLatin1String(c.typed), c.incoming, &problem);
        if (c.kept) {
            EXPECT_EQ(kept, QLatin1String(c.kept));
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.startsWith(c.incoming ? QStringLiteral("Invalid Incoming Server - ")
                                                      : QStringLiteral("Invalid Outgoing Server - ")))
                << problem.toStdString();
            // The refusal names the form that would be taken for its direction.
            EXPECT_TRUE(problem.contains(c.incoming ? QStringLiteral("imaps://host:993") : QStringLiteral("smtp://host:587")));
        }
    }

    // On the account road: an address it cannot use brings the dialog back with the form it needs.
    dialogs->answerModal([](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        // A bad outgoing address next to a good incoming one.
        logon.Text1[1]->setText(QStringLiteral("http://mail.example.com"));
        logon.Text1[2]->setText(QStringLiteral("127.0.0.1:33143"));
        return int(QDialog::Accepted);
    });
    QString secondOutgoing;
    // The second answer catches the dialog as it comes back after the refusal.
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        // The refused text is shown again, so the user can correct it rather than retype it.
        secondOutgoing = logon.Text1[1]->text();
        logon.Text1[1]->setText(QStringLiteral("127.0.0.1:33025"));
        return int(QDialog::Accepted);
    });
    clickAccount();
    EXPECT_EQ(secondOutgoing, QStringLiteral("http://mail.example.com"));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Invalid Outgoing Server - http://mail.example.com")));
    // Both are saved in normalized form: the bare loopback addresses gain their plain schemes.
    EXPECT_EQ(kv::mail::Account::load().outgoing, QStringLiteral("smtp://127.0.0.1:33025"));
    EXPECT_EQ(kv::mail::Account::load().incoming, QStringLiteral("imap://127.0.0.1:33143"));

    // The real dialog's OK stays open on a bad address and says so.
    kv::MailLogon1 logon;
    kv::mail::LogonRequest r;
    // A default request loads the dialog with its empty or default fields.
    logon.load(r);
    // An smtp scheme in the incoming box must be refused.
    logon.Text1[2]->setText(QStringLiteral("smtp://wrong.kind"));
    dialogs->clear();
    logon.show();
    QTest::mouseClick(logon.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(logon.isVisible());
    // 0 is QDialog::Rejected's value: OK neither closed nor accepted the dialog.
    EXPECT_EQ(logon.result(), 0);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Invalid Incoming Server - smtp://wrong.kind")));
    logon.Text1[2]->setText(QStringLiteral("localhost"));
    QTest::mouseClick(logon.OKBtn, Qt::LeftButton);
    EXPECT_EQ(logon.result(), int(QDialog::Accepted));
    // OK writes the normalized address back into the box.
    EXPECT_EQ(logon.Text1[2]->text(), QStringLiteral("imaps://localhost"));
}

// Closing asks to cancel the receive; Yes cancels it, and the program closes once it has ended.
TEST_F(MailSession, TheAccountButtonIsOffDuringAWaitAndClosingTheWindowEndsTheProgram) {
    SilentServer silent;
    readFrom(silent);
    // Shown, so close() has a visible window to act on and the later wait for invisibility means
    // something.
    window->show();
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    // Answers Yes to the question that closing asks during the wait.
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    bool accountOff = false;
    dialogs->answerWait([&](QDialog&) {
        EXPECT_TRUE(silent.reached());
        // Read while the wait is open; the button is checked again once the wait has ended.
        accountOff = !window->options->OptnMailAccountBtn->isEnabled();
        // The command itself refuses as well (no sign-on dialog, no sign-off under the run).
        window->MailAccount_Click();
        // The user closes the main window while the server is awaited.
        EXPECT_FALSE(window->close());
        // Ends the wait hook. The receive then unwinds, and the earlier Yes closes the program.
        return int(QDialog::Accepted);
    });
    receive();
    EXPECT_TRUE(accountOff);
    // The account command opened no sign-on dialog while the receive was running.
    EXPECT_EQ(logons(), 0);
    // The window stays open until the wait has ended, then closes; this waits up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000)) << "the program closes after the wait";
    ASSERT_EQ(dialogs->messageTexts().size(), 1) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Waiting for the Mail Server - ")));
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(QStringLiteral("\nis not finished. Do you want to Cancel it and Exit?")));
    // The account button is enabled again after the wait.
    EXPECT_TRUE(window->options->OptnMailAccountBtn->isEnabled());
}

TEST_F(MailSession, AClickAfterASignOffSaysWhyAndOffersToSignOnAgain) {
    Dovecot dv;
    // The last argument numbers each message, so the three come out in a known order.
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("First"), QStringLiteral("One"), 1));
    dv.deliver(eml(QStringLiteral("bo@y.test"), QStringLiteral("Second"), QStringLiteral("Two"), 2));
    dv.deliver(eml(QStringLiteral("cy@y.test"), QStringLiteral("Third"), QStringLiteral("Three"), 3));
    useStore(dv);
    receive();
    ASSERT_EQ(email->MailMsgCount, 3);
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Third"));
    // Signs off, so a later click on a row cannot fetch.
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);

    // No: nothing of the other message stays, and Reply says why instead of quoting it.
    dialogs->clear();
    // No declines the sign-on the click offers.
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    clickRow(2);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(
        QStringLiteral("The Message cannot be Fetched - the Mail Session was Signed Off")))
        << dialogs->messageTexts()[0].toStdString();
    // The low four bits of the style hold the button set; here it must be Yes and No.
    EXPECT_EQ(dialogs->messages()[0].style & 0xF, int(kv::dialogs::YesNo));
    // The From, subject and text boxes are cleared, so nothing of the earlier message stays on
    // show.
    EXPECT_TRUE(email->Text3_0->text().isEmpty());
    EXPECT_TRUE(email->Text3_2->text().isEmpty());
    EXPECT_TRUE(email->Text3_3->toPlainText().isEmpty());
    // Reply says why and offers the sign-on as the click does.
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(logons(), 0);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].contains(QStringLiteral("Signed Off"))) << dialogs->messageTexts()[0].toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(QStringLiteral("Do You want to Sign On again and Receive the E-Mail Messages?")))
        << dialogs->messageTexts()[0].toStdString();
    EXPECT_EQ(dialogs->messages()[0].style & 0xF, int(kv::dialogs::YesNo));
    // No send dialog was opened, so nothing was quoted.
    for (const auto& e : dialogs->events()) EXPECT_NE(e.text, QStringLiteral("MailSend1")) << "nothing quoted";

    // Yes: the inbox is listed again, and a click shows the message.
    dialogs->clear();
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    // Yes accepts the offer to sign on and receive again.
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    clickRow(2);
    // The new receive runs before the text appears, so this waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return email->Text3_2->text() == QLatin1String("Third"); }, 20000));
    EXPECT_EQ(email->MailMsgCount, 3);
    clickRow(2);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Second"));
    // The fetched text keeps its line end.
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("Two\n"));
}

TEST_F(MailSession, TheWaitShowsHowFarAnUploadHasCome) {
    SwallowingRelay relay;
    kv::mail::Account a;
    a.outgoing = relay.url();
    a.save();
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    // 600 * 1024 = 614400 bytes of one repeated byte.
    writeFile(path(QStringLiteral("big.bin")), QByteArray(600 * 1024, 'x'));
    dialogs->answerFile(path(QStringLiteral("big.bin")));
    QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    // Unzipped, because a zip of one repeated byte would be tiny and never pass the 800 KB the
    // wait looks for. The threshold 800 * 1024 = 819200 is 4/3 of 614400, the size base64 gives
    // before line breaks and headers.
    email->CHKOMITZIP->setChecked(true);
    setTo(QStringLiteral("ann@x.test"));
    QString shown;
    dialogs->answerWait([&](QDialog& d) {
        auto& wait = dynamic_cast<kv::MailWait1&>(d);
        // Shown, so the label has real geometry for the size checks below.
        wait.show();
        // The whole message is up; the relay keeps its answer back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return relay.received > 800 * 1024; }, 20000));
        // The label follows on its own tick: wait until it has caught up with the whole message.
        static const QRegularExpression whole(QStringLiteral("\n(\\d+) of \\1 KB sent$"));
        // \1 repeats the first number, so only a label reading "N of N KB sent" matches.
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole.match(wait.WaitLabel->text()).hasMatch(); }, 10000))
            << wait.WaitLabel->text().toStdString();
        shown = wait.WaitLabel->text();
        // Nothing of the text is cut.
        EXPECT_GE(wait.WaitLabel->width(), wait.WaitLabel->sizeHint().width());
        EXPECT_GE(wait.WaitLabel->height(), wait.WaitLabel->sizeHint().height());
        // Cancel is the only way out, since the relay never answers the body.
        QTest::mouseClick(wait.CancelBtn, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    send();
    static const QRegularExpression sent(QStringLiteral("\n(\\d+) of (\\d+) KB sent$"));
    const auto m = sent.match(shown);
    ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
    // The last label showed the whole message as sent.
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_GT(m.captured(2).toInt(), 800);
    // The progress total is back to zero after the run.
    EXPECT_EQ(kv::mail::uploadProgress().total, 0) << "the next run starts at nothing";
}

TEST_F(MailSession, AUserCancelReadsAsOneAndTheAttachmentLabelFits) {
    SilentServer silent;
    // Kept so the account's user can be changed further down.
    kv::mail::Account a = readFrom(silent);
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    dialogs->answerWait([&](QDialog& d) {
        EXPECT_TRUE(silent.reached());
        QTest::mouseClick(dynamic_cast<kv::MailWait1&>(d).CancelBtn, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    receive();
    // A user's cancel gives only the cancelled text, with no second box.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{kv::mail::CANCELLED_TEXT});

    // A cancelled sign-on says so without an error number (another user: nothing held for him).
    dialogs->clear();
    // No password is stored for this user, so the receive has to ask.
    a.user = QStringLiteral("erin");
    a.save();
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    receive();
    // A cancelled sign-on gives this box alone, with no error number.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Sign On Cancelled"});

    // "Attachment Path:" whole after a message with an attachment narrowed the label to "Path:".
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("ada@y.test"), QStringLiteral("Photo"), QStringLiteral("Here"), 1,
                            {{"filename=\"lake.png\"", QByteArray("not really a picture")}}));
    useStore(dv);
    receive();
    // After a message with an attachment, the label reads "Path:".
    ASSERT_EQ(email->Label1[7]->text(), QStringLiteral("Path:"));
    // Toggles the status view; the label has to read its full text again.
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    ASSERT_EQ(email->Label1[7]->text(), QStringLiteral("Attachment Path:"));
    const kv::StyledLabel* label = email->Label1[7];
    // The width left after both margins must hold the whole text, so no part of it is cut.
    EXPECT_GE(label->contentsRect().width() - 2 * label->margin(),
              label->fontMetrics().horizontalAdvance(QStringLiteral("Attachment Path:")));
}

} // namespace
