// The e-mail tab's tests: a started main window, the test mail server and a password store in memory.
#pragma once

#include "mainwindowtest.h"
#include "smtpsink.h"

#include "batch/distributepanel.h"
#include "mail/emailpanel.h"
#include "platform/mail/mail.h"
#include "platform/files/textfile.h"
#include "platform/widgets/toolbars.h"

#include "platform/widgets/tabstrip.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QToolButton>
#include <QListWidget>
#include <QTextEdit>
#include <map>

namespace kvtest {

// Reads a file's lines through kv::textfile::readLines and turns a KvError into an empty list, so
// a test can compare a missing or unreadable file with an expected list without a try block.
inline QStringList textfileLines(const QString& path) {
    try {
        return kv::textfile::readLines(path);
    } catch (const kv::KvError&) {
        return {};
    }
}

// A password store held in memory for the window's mail session: it is always available, every
// write succeeds, and tests put passwords into stored directly under kv::mail::passwordKey(user,
// url).
class MemoryPasswords : public kv::mail::PasswordStore {
  public:
    bool available() override { return true; }
    // count is checked first because std::map's operator[] would insert an empty entry for an
    // unknown key; an unknown key reads as an empty string.
    QString read(const QString& key) override { return stored.count(key) ? stored[key] : QString(); }
    bool write(const QString& key, const QString& password) override {
        stored[key] = password;
        return true;
    }
    void remove(const QString& key) override { stored.erase(key); }
    std::map<QString, QString> stored;
};

class MailTabTest : public MainWindowTest {
  protected:
    // FROM_ADDRESS is set before start() so the started window shows it as the sender; the
    // password store and the 20-second timeout go onto the session of the window that start()
    // made.
    void SetUp() override {
        MainWindowTest::SetUp();
        options.FROM_ADDRESS = QStringLiteral("me@home.test");
        start();
        window->mailSession().passwords = &passwords;
        window->mailSession().timeoutMs = 20000;
        email = window->email;
    }
    // SSL_CERT_FILE is set by useSink and by InboxTest::useStore; unsetting it here keeps one
    // test's CA out of the next.
    void TearDown() override {
        qunsetenv("SSL_CERT_FILE");
        MainWindowTest::TearDown();
    }
    // The account pointed at the sink; its CA trusted.
    void useSink(const SmtpSink& sink, const QString& user = {}) {
        kv::mail::Account a;
        a.outgoing = sink.url();
        a.user = user;
        a.save();
        qputenv("SSL_CERT_FILE", QFile::encodeName(sink.caFile()));
    }
    void setTo(const QString& text) { email->Text3_1->setPlainText(text); }
    void send() { window->ToolBarComp1->click(QStringLiteral("ID_Send")); }
    static QString sha256(const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }

    MemoryPasswords passwords;
    kv::EMailPanel* email = nullptr;
};

} // namespace kvtest
