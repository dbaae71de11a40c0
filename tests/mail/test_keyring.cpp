// The remembered password in a real desktop keyring: a private D-Bus and gnome-keyring-daemon started here.
#include "mailtest.h"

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
// goes away, so the bus is stopped only once the program has ended: a shell beside it waits for its input
// to close (the program's end closes it), then stops the bus (the keyring ends with it) and removes the
// folder.
class PrivateKeyring {
  public:
    static PrivateKeyring& instance() {
        static PrivateKeyring* keyring = new PrivateKeyring; // never destroyed: see above
        return *keyring;
    }
    bool ok() const { return !m_address.isEmpty(); }
    QByteArray runtimeDir() const { return QFile::encodeName(m_run.path()); }
    QByteArray busAddress() const { return m_address; }

  private:
    PrivateKeyring() {
        m_run.setAutoRemove(false);
        QFile::setPermissions(m_run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray script = "dbus-daemon --session --nofork --print-address=1 --address=\"unix:path=$1/bus\" &\n"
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
        keyring.write("test-keyring-password");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
            ADD_FAILURE() << "gnome-keyring-daemon did not start: " << keyring.readAllStandardError().constData();
            return;
        }
        m_address = address.trimmed();
    }

    QTemporaryDir m_run;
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

} // namespace
