// The remembered password in a real desktop keyring: a private D-Bus and gnome-keyring-daemon started here.
#include "mailtest.h"

#include "mail/maildialogs.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace kvtest;

namespace {

// A session bus of our own with the keyring's secret service on it; both end with the bus.
class PrivateKeyring {
  public:
    PrivateKeyring() {
        QDir().mkpath(m_run.path());
        QFile::setPermissions(m_run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_run.path()));
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:path=") + m_run.filePath(QStringLiteral("bus"))});
        QByteArray address;
        while (!address.contains('\n') && m_bus.waitForReadyRead(10000)) address += m_bus.readAllStandardOutput();
        if (address.trimmed().isEmpty()) {
            ADD_FAILURE() << "no private D-Bus";
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        // The daemon forks and its first process returns once the secret service is on the bus.
        QProcess keyring;
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring.write("test-keyring-password");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0)
            ADD_FAILURE() << "gnome-keyring-daemon did not start: " << keyring.readAllStandardError().constData();
    }
    ~PrivateKeyring() {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

  private:
    QTemporaryDir m_run;
    QProcess m_bus;
};

class KeyringTest : public MailTabTest {
  protected:
    void SetUp() override {
        keyring = std::make_unique<PrivateKeyring>();
        MailTabTest::SetUp();
        window->mailSession().passwords = &kv::mail::keyringStore();
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
    void TearDown() override {
        MailTabTest::TearDown();
        keyring.reset();
    }
    std::unique_ptr<PrivateKeyring> keyring;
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
