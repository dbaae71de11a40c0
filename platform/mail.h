// The mail layer: the user's account, the sign-on and the password kept in the desktop keyring, and
// sending over SMTP with VMime. Receiving (IMAP, POP3) is added beside the send half through the same
// session. No window: the sign-on dialog is a callback the e-mail tab supplies.
#pragma once

#include "platform/errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv::mail {

// The account, kept in the per-user settings store (group "Mail"); the password never goes there.
struct Account {
    QString address;  // empty: the options' own address is used
    QString outgoing; // "smtp://host:port" (STARTTLS) or "smtps://host:port"
    QString incoming; // "imap://", "imaps://", "pop3://", "pop3s://"
    QString user;
    bool rememberPassword = false;

    static Account load();
    void save() const;
};

// A server address of the account.
struct ServerUrl {
    QString scheme; // lower case
    QString host;
    int port = 0;   // the scheme's port when none is given
    bool valid = false;
    static ServerUrl parse(const QString& text);
    bool implicitTls() const { return scheme.endsWith(QLatin1Char('s')); }
    bool isLoopback() const;
};

// One recipient line holding exactly one address, "addr" or "Name <addr>"; false for anything else.
bool parseRecipient(const QString& line, QString* name = nullptr, QString* address = nullptr);

// Where a remembered password lives. The keyring one is the program's; tests may put another.
class PasswordStore {
  public:
    virtual ~PasswordStore() = default;
    virtual bool available() = 0;
    virtual QString read(const QString& key) = 0; // "" when none
    virtual bool write(const QString& key, const QString& password) = 0;
    virtual void remove(const QString& key) = 0;
};
// The desktop keyring (Secret Service) through QtKeychain, service "Kolvanex", no insecure fallback.
PasswordStore& keyringStore();

// What the sign-on dialog shows and gives back.
struct LogonRequest {
    QString address, outgoing, incoming, user, password;
    bool rememberPassword = false;
    bool keyringAvailable = false;
    QString reason; // why it asks again ("" the first time)
};

struct OutgoingMessage {
    QString from;      // the account's address
    QString to;        // one recipient line
    QString subject;   // line breaks are removed
    QString text;
    QStringList attachments; // full paths; each goes by its file name
};

// What one send run reached.
struct SendReport {
    QStringList sent;  // the recipient lines handed to the server, in order
    bool ok = false;
    QString reason;    // the server's reply or the layer's error when not ok
    bool loginRefused = false;
};

// One mail session: the credentials of a sign-on and the connections made with them.
class Session {
  public:
    Session();
    ~Session();

    // Rises with each sign-on, 0 after a sign-off.
    int id() const { return m_id; }
    // The credentials for a send: from the account and the keyring, the dialog asked when something is
    // missing (or `reason` is set after a refused login). False when the dialog was cancelled.
    bool signOn(const QString& reason = {});
    void signOff();

    // Sends the messages over one connection, in order; stops at the first failure. Runs on any thread.
    SendReport send(const QList<OutgoingMessage>& messages);

    // The dialog that asks for the sign-on; returns false on Cancel.
    std::function<bool(LogonRequest&)> askLogon;
    // Where remembered passwords live (the keyring unless a test sets another).
    PasswordStore* passwords = nullptr;
    // The time limit of every network step.
    int timeoutMs = 30000;
    // The own address used when the account has none.
    QString fallbackAddress;

    // The receive half: fetches the shown message's attachments again (when the stored first one is
    // gone) and lists their paths. Filled by the inbox work; until then there is no received message.
    void fetchAttachments() {}
    QStringList receivedAttachments() const { return m_receivedAttachments; }

    const Account& account() const { return m_account; }
    QString fromAddress() const;

  private:
    int m_id = 0;
    static int s_lastId;
    Account m_account;
    QString m_password; // in memory for the session only
    QStringList m_receivedAttachments;
};

// The trusted root certificates in PEM: the file in SSL_CERT_FILE when set, else the system bundle.
QString trustedRootsFile();

} // namespace kv::mail
