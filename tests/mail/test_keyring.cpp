// The remembered password in a real desktop keyring: a private D-Bus and gnome-keyring-daemon started here.
#include "inboxtest.h"

#include "mail/maildialogs.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <optional>
#include <vector>

using namespace kvtest;

namespace {

// Points the session bus and runtime folder variables at the private ones while it lives, then puts back
// what they were.
class EnvironmentScope {
  public:
    EnvironmentScope(const QByteArray& runtimeDir, const QByteArray& busAddress) {
        set("XDG_RUNTIME_DIR", runtimeDir);
        set("DBUS_SESSION_BUS_ADDRESS", busAddress);
    }
    ~EnvironmentScope() {
        for (const Saved& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

  private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void set(const char* name, const QByteArray& value) {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    std::vector<Saved> m_saved;
};

// A session bus of our own with the keyring's secret service on it, for the whole test program. The
// secret library keeps its bus connection to the end of the process and ends the process when that bus
// goes away, so there is one bus for every test, and it is stopped only once the program has ended: a
// shell beside it waits for its input to close (the program's end closes it), then stops the bus (the
// keyring ends with it) and removes the folder. A test without a keyring has the bus refuse every call to
// the secret service, as a desktop that runs none answers; a test with one has the bus let them through.
class PrivateKeyring {
  public:
    static PrivateKeyring& instance() {
        static PrivateKeyring* keyring = new PrivateKeyring; // never destroyed: see above
        return *keyring;
    }
    bool ok() const { return !m_address.isEmpty(); }
    QByteArray runtimeDir() const { return QFile::encodeName(m_run.path()); }
    QByteArray busAddress() const { return m_address; }
    // Lets the calls to the secret service through (true) or has the bus refuse them (false).
    bool reachable(bool on) {
        QFile rule(m_run.filePath(QStringLiteral("nokeyring.conf")));
        if (on) {
            rule.remove();
        } else if (!rule.open(QIODevice::WriteOnly) ||
                   rule.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><policy context=\"mandatory\">"
                              "<deny send_destination=\"org.freedesktop.secrets\"/></policy></busconfig>\n") < 0) {
            return false;
        }
        rule.close();
        // The bus answers once it has read its configuration again.
        QProcess reload;
        reload.start(QStringLiteral("dbus-send"),
                     {QStringLiteral("--bus=") + QString::fromLatin1(m_address), QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.ReloadConfig")});
        return reload.waitForFinished(20000) && reload.exitStatus() == QProcess::NormalExit && reload.exitCode() == 0;
    }

    // Locks the keyring's passwords as the desktop locks them, or unlocks them with the keyring's own
    // password (gnome-keyring's own call: no prompt); true when done.
    bool setLocked(bool on) {
        QProcess call;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(m_address));
        call.setProcessEnvironment(env);
        if (on) {
            call.start(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                        QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                        QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
        } else {
            call.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import dbus, sys\n"
                                       "bus = dbus.SessionBus()\n"
                                       "svc = bus.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets')\n"
                                       "_, s = svc.OpenSession('plain', dbus.String('', variant_level=1), "
                                       "dbus_interface='org.freedesktop.Secret.Service')\n"
                                       "secret = dbus.Struct((s, dbus.ByteArray(b''), dbus.ByteArray(sys.argv[1].encode()), "
                                       "'text/plain'), signature='oayays')\n"
                                       "svc.UnlockWithMasterPassword(dbus.ObjectPath('/org/freedesktop/secrets/collection/login'), "
                                       "secret, dbus_interface='org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface')\n"),
                        QString::fromLatin1(KEYRING_PASSWORD)});
        }
        return call.waitForFinished(20000) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
    }

  private:
    static constexpr const char* KEYRING_PASSWORD = "test-keyring-password";
    PrivateKeyring() {
        m_run.setAutoRemove(false);
        QFile::setPermissions(m_run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The bus starts no service on demand: its configuration names none. The rule file, when present,
        // keeps the secret service out of reach.
        const QByteArray config =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
            "<include ignore_missing=\"yes\">" +
            QFile::encodeName(m_run.filePath(QStringLiteral("nokeyring.conf"))) + "</include></busconfig>\n";
        QFile file(m_run.filePath(QStringLiteral("bus.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) < 0) {
            ADD_FAILURE() << "no bus configuration";
            return;
        }
        file.close();
        const QByteArray script = "dbus-daemon --config-file=\"$1/bus.conf\" --nofork --print-address=1 "
                                  "--address=\"unix:path=$1/bus\" &\n"
                                  "bus=$!\n"
                                  "cat >/dev/null\n"
                                  "kill $bus; wait $bus; rm -rf \"$1\" 2>/dev/null\n";
        m_bus.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"),
                                           m_run.path()});
        QByteArray address;
        while (!address.contains('\n') && m_bus.waitForReadyRead(10000)) address += m_bus.readAllStandardOutput();
        if (address.trimmed().isEmpty()) {
            ADD_FAILURE() << "no private D-Bus";
            return;
        }
        const EnvironmentScope scope(runtimeDir(), address.trimmed());
        // The daemon forks and its first process returns once the secret service is on the bus.
        QProcess keyring;
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring.write(KEYRING_PASSWORD);
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
            ADD_FAILURE() << "gnome-keyring-daemon did not start: " << keyring.readAllStandardError().constData();
            return;
        }
        m_address = address.trimmed();
    }

    QTemporaryDir m_run{kvtest::socketRoot() + QStringLiteral("/keyring-XXXXXX")};
    QProcess m_bus;
    QByteArray m_address;
};

class KeyringTest : public MailTabTest {
  protected:
    void SetUp() override {
        PrivateKeyring& keyring = PrivateKeyring::instance();
        environment.emplace(keyring.runtimeDir(), keyring.busAddress());
        MailTabTest::SetUp();
        ASSERT_TRUE(keyring.ok());
        ASSERT_TRUE(keyring.reachable(true));
        window->mailSession().passwords = &kv::mail::keyringStore();
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
    void TearDown() override {
        MailTabTest::TearDown();
        environment.reset();
    }
    std::optional<EnvironmentScope> environment;
};

TEST_F(KeyringTest, RememberedPasswordSignsOnWithoutTheDialogAndStaysOutOfFiles) {
    const QByteArray secret = "kv-s3cret-Pw-7781";
    SmtpSink::Options o;
    o.login = QStringLiteral("ann:") + QString::fromLatin1(secret);
    SmtpSink sink(o);
    useSink(sink, QStringLiteral("ann"));
    ASSERT_TRUE(kv::mail::keyringStore().available());
    bool remembered = false;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        EXPECT_TRUE(logon.CHKREMEMBER->isEnabled());
        logon.Text1[4]->setText(QString::fromLatin1(secret));
        QTest::mouseClick(logon.CHKREMEMBER, Qt::LeftButton, {}, QPoint(5, logon.CHKREMEMBER->height() / 2));
        remembered = logon.CHKREMEMBER->isChecked();
        return int(QDialog::Accepted);
    });
    setTo(QStringLiteral("bo@y.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_Send"));
    EXPECT_TRUE(remembered);
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(kv::mail::keyringStore().read(kv::mail::passwordKey(QStringLiteral("ann"), sink.url())), QString::fromLatin1(secret));
    // A new sign-on after signing off asks nothing: the keyring answers.
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    window->ToolBarComp1->click(QStringLiteral("ID_Send"));
    EXPECT_EQ(sink.messages().size(), 2);
    int modals = 0;
    for (const auto& e : dialogs->events()) modals += e.kind == QLatin1String("modal");
    EXPECT_EQ(modals, 1);
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.toLatin1().contains(secret));
    // In no file below HOME (the keyring's own files aside) or the program folder.
    for (const QString& root : {scratchRoot(), programDir()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QLatin1String("/keyrings/")) || QFileInfo(f).size() > 5000000) continue;
            EXPECT_FALSE(readFile(f).contains(secret)) << f.toStdString();
        }
    }
}

// A locked keyring whose unlock does not come (no prompt can show here, as after the user's Cancel of it):
// the sign-on goes on without the keyring. The dialog offers no Remember and nothing is written there, so
// the desktop does not ask for the unlock again; the account keeps its choice and the keyring its password.
TEST_F(KeyringTest, AKeyringLeftLockedIsLeftAloneForTheRestOfTheSignOn) {
    Dovecot dv;
    ASSERT_TRUE(dv.ok());
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
    kv::mail::Account a;
    a.incoming = dv.imapUrl();
    a.user = QString::fromLatin1(Dovecot::USER);
    a.rememberPassword = true;
    ASSERT_TRUE(a.save());
    const QString key = kv::mail::passwordKey(a.user, a.incoming);
    ASSERT_TRUE(kv::mail::keyringStore().write(key, QStringLiteral("kept-before")));
    PrivateKeyring& keyring = PrivateKeyring::instance();
    ASSERT_TRUE(keyring.setLocked(true));
    struct Unlock {
        PrivateKeyring& k;
        ~Unlock() { EXPECT_TRUE(k.setLocked(false)); }
    } unlock{keyring};
    int logons = 0;
    bool rememberOffered = true;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        ++logons;
        rememberOffered = logon.CHKREMEMBER->isEnabled();
        QTest::keyClicks(logon.Text1[4], QString::fromLatin1(Dovecot::PASSWORD));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_ReceiveFirst"));
    EXPECT_EQ(logons, 1);
    EXPECT_FALSE(rememberOffered);
    EXPECT_EQ(email->MailMsgCount, 1);
    EXPECT_TRUE(kv::mail::Account::load().rememberPassword);
    ASSERT_TRUE(keyring.setLocked(false));
    EXPECT_EQ(kv::mail::keyringStore().read(key), QStringLiteral("kept-before"));
    kv::mail::keyringStore().remove(key);
}

// No keyring answers: the first Receive asks for the password, a refused one says so and asks again, and
// the password typed then serves the program's run.
class NoKeyringTest : public MailTabTest {
  protected:
    void SetUp() override {
        PrivateKeyring& bus = PrivateKeyring::instance();
        environment.emplace(bus.runtimeDir(), bus.busAddress());
        MailTabTest::SetUp();
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.reachable(false));
        window->mailSession().passwords = &kv::mail::keyringStore();
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
    void TearDown() override {
        MailTabTest::TearDown();
        environment.reset();
    }
    std::optional<EnvironmentScope> environment;
};

TEST_F(NoKeyringTest, ReceiveAsksAtOnceAndAgainAfterARefusedLogin) {
    ASSERT_FALSE(kv::mail::keyringStore().available());
    Dovecot dv;
    ASSERT_TRUE(dv.ok());
    dv.deliver(eml(QStringLiteral("ada@y.test"), QStringLiteral("Hello"), QStringLiteral("Text")));
    qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
    // Left by an earlier run that had a keyring.
    kv::mail::Account a;
    a.incoming = dv.imapUrl();
    a.user = QString::fromLatin1(Dovecot::USER);
    a.rememberPassword = true;
    a.save();
    auto logons = [&] {
        int n = 0;
        for (const auto& e : dialogs->events()) n += e.kind == QLatin1String("modal") && e.text == QLatin1String("MailLogon1");
        return n;
    };
    QStringList reasons;
    auto type = [&](const QString& password) {
        dialogs->answerModal([&reasons, password](QDialog& d) {
            auto& logon = dynamic_cast<kv::MailLogon1&>(d);
            EXPECT_FALSE(logon.CHKREMEMBER->isEnabled());
            reasons << (logon.Reason->isHidden() ? QString() : logon.Reason->text());
            logon.Text1[4]->clear();
            QTest::keyClicks(logon.Text1[4], password);
            return int(QDialog::Accepted);
        });
    };
    // OK with an empty box, a wrong password, the right one.
    type(QString());
    type(QStringLiteral("wrong"));
    type(QString::fromLatin1(Dovecot::PASSWORD));
    window->ToolBarComp1->click(QStringLiteral("ID_ReceiveFirst"));
    EXPECT_EQ(logons(), 3);
    ASSERT_EQ(reasons.size(), 3);
    EXPECT_TRUE(reasons[0].isEmpty()) << reasons[0].toStdString();
    EXPECT_TRUE(reasons[1].startsWith(QStringLiteral("Enter the Password for the Mail Server - imap"))) << reasons[1].toStdString();
    EXPECT_TRUE(reasons[2].contains(QStringLiteral("refused the Login"))) << reasons[2].toStdString();
    EXPECT_EQ(email->MailMsgCount, 1);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Hello"));
    // Signed off and received again: the password typed serves the run.
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    window->ToolBarComp1->click(QStringLiteral("ID_ReceiveFirst"));
    EXPECT_EQ(logons(), 3);
    EXPECT_EQ(email->MailMsgCount, 1);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// A run without a keyring asks for the password and cannot tick Remember; it leaves the choice stored by
// a run with one as it was, so the next run with the keyring signs on from it without asking.
TEST_F(NoKeyringTest, ARunWithoutAKeyringLeavesTheRememberedPasswordToTheNextRunWithOne) {
    const QString secret = QStringLiteral("kv-k33p-Pw-4410");
    SmtpSink::Options o;
    o.login = QStringLiteral("ann:") + secret;
    SmtpSink sink(o);
    useSink(sink, QStringLiteral("ann"));
    kv::mail::Account a = kv::mail::Account::load();
    a.rememberPassword = true;
    ASSERT_TRUE(a.save());
    // Remembered by an earlier run that had the keyring.
    PrivateKeyring& keyring = PrivateKeyring::instance();
    ASSERT_TRUE(keyring.reachable(true));
    ASSERT_TRUE(kv::mail::keyringStore().write(kv::mail::passwordKey(a.user, a.outgoing), secret));
    ASSERT_TRUE(keyring.reachable(false));
    ASSERT_FALSE(kv::mail::keyringStore().available());

    int logons = 0;
    dialogs->answerModal([&](QDialog& d) {
        auto& logon = dynamic_cast<kv::MailLogon1&>(d);
        ++logons;
        EXPECT_FALSE(logon.CHKREMEMBER->isEnabled());
        EXPECT_FALSE(logon.CHKREMEMBER->isChecked());
        QTest::keyClicks(logon.Text1[4], secret);
        return int(QDialog::Accepted);
    });
    setTo(QStringLiteral("bo@y.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_Send"));
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(logons, 1);
    EXPECT_TRUE(kv::mail::Account::load().rememberPassword);

    // The next run has the keyring: its sign-on reads the password there and asks nothing.
    ASSERT_TRUE(keyring.reachable(true));
    kv::mail::Session next;
    next.passwords = &kv::mail::keyringStore();
    next.fallbackAddress = QStringLiteral("me@home.test");
    next.askLogon = [&](kv::mail::LogonRequest&) {
        ++logons;
        return false;
    };
    EXPECT_TRUE(next.signOn());
    EXPECT_EQ(logons, 1);
    kv::mail::OutgoingMessage m;
    m.from = next.fromAddress();
    m.to = QStringLiteral("bo@y.test");
    m.subject = QStringLiteral("Second");
    EXPECT_TRUE(next.send({m}).ok);
    EXPECT_EQ(sink.messages().size(), 2);
    kv::mail::keyringStore().remove(kv::mail::passwordKey(a.user, a.outgoing));
}

} // namespace
