// The mail layer: the user's account, the sign-on and the password kept in the desktop keyring, and
// sending over SMTP with VMime. Receiving (IMAP, POP3) is added beside the send half through the same
// session. No window: the sign-on dialog is a callback the e-mail tab supplies.
#pragma once

#include "platform/system/errors.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kv::mail {

// The account, kept in the per-user settings store (group "Mail"); the password never goes there.
struct Account {
    QString address;  // empty: the options' own address is used
    QString outgoing; // "smtp://host:port" (STARTTLS) or "smtps://host:port"
    QString incoming; // "imap://", "imaps://", "pop3://", "pop3s://"
    QString user;
    bool rememberPassword = false;

    // Both go through the program's one settings store; a store that is no regular file is neither read
    // (an empty account) nor written (false).
    static Account load();
    // On failure `number` gets the store's own number (61 disk full, 70 refused, 7 too large, 75 other).
    bool save(int* number = nullptr) const;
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

// One recipient line holding exactly one address, "addr" or "Name <addr>"; false for anything else. The
// address's local part may be quoted ("b"@x.test).
bool parseRecipient(const QString& line, QString* name = nullptr, QString* address = nullptr);

// Where a remembered password lives. The keyring one is the program's; tests may put another.
class PasswordStore {
  public:
    virtual ~PasswordStore() = default;
    virtual bool available() = 0;
    virtual QString read(const QString& key) = 0; // "" when none
    virtual bool write(const QString& key, const QString& password) = 0;
    virtual void remove(const QString& key) = 0;
    // True while the store keeps its entries locked (a keyring whose unlock was cancelled or not answered):
    // a read then says nothing of what it holds.
    virtual bool locked() { return false; }
};
// The desktop keyring (Secret Service) through QtKeychain, service "Kolvanex", no insecure fallback.
PasswordStore& keyringStore();
// The keyring entry of one server's password: "scheme://user@host:port", so the outgoing and the incoming
// server each keep their own.
QString passwordKey(const QString& user, const QString& serverUrl);

// Ends the mail run going on (any thread): its next network step fails at once with "Cancelled".
// A new run starts uncancelled (resetCancel).
void cancelRunning();
void resetCancel();
bool runCancelled();
inline const QString CANCELLED_TEXT = QStringLiteral("Cancelled - the Mail Server did not answer");

// How far the upload of the running send has come, in bytes of the message text (0 of 0 when nothing
// is being uploaded). Read from any thread; a new run starts at 0 (resetCancel).
struct UploadProgress {
    qint64 done = 0, total = 0;
};
UploadProgress uploadProgress();

// A server address as typed in the account dialog made into the form the account keeps: a host, with or
// without a port, gets the usual scheme ("smtp" for the outgoing server, "imaps" for the incoming one; a
// known port picks its own scheme). Empty stays empty. `problem` gets what is wrong when the address
// cannot be used ("" when it can).
QString normalizedServer(const QString& text, bool incoming, QString* problem = nullptr);

// What the sign-on dialog shows and gives back.
struct LogonRequest {
    QString address, outgoing, incoming, user, password;
    // When the account itself is edited: the incoming server's own password (`password` is the outgoing
    // one). Empty keeps the password held or remembered.
    QString incomingPassword;
    bool rememberPassword = false;
    bool keyringAvailable = false;
    QString reason; // why it asks again ("" the first time)
    QString server; // the server the password is for; "" when the account itself is edited (both servers)
    // The whole account is asked: each server's password has its own box.
    bool wholeAccount() const { return server.trimmed().isEmpty(); }
};

struct OutgoingMessage {
    QString from;      // the account's address
    QString to;        // one recipient line
    QString subject;   // line breaks are removed
    QString text;
    QStringList attachments; // full paths; each goes by its file name
    QString inReplyTo;  // an answer's "<id>" of the original
    QString references; // the original's references and its id
};

// One message of a fetched inbox: what the listing reads (the envelope) and, once shown, the rest.
struct ReceivedMessage {
    QString fromName, fromAddress; // RFC 2047 decoded
    QString to;                    // the first recipient
    QString subject;
    QDateTime received;
    QString uid;
    // Filled when the message is shown.
    bool read = false;
    QString text;                  // every text part in order (HTML made plain), TEXT_PART_SEPARATOR between
    QStringList attachments;       // the saved files, in the message's order
    QStringList unsaved;           // the attachments that could not be saved (their names), with
    int unsavedError = 0;          // the error number of the first of them
    QString replyTo, messageId, references;
    int errorNumber = 0;           // the message could not be read whole: its fields are what could be
    QString errorText;
};

// The text a send hands to the server for the message (the fuzz driver's seeds are made with it).
// Throws KvError when an attachment cannot be read.
QByteArray messageText(const OutgoingMessage& m);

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
    // The same for the incoming server: its address and a password are needed.
    bool signOnToReceive(const QString& reason = {});
    // Ends the connections; the passwords typed stay in memory for the program's run.
    void signOff();
    // True while the send (or the receive) still lacks a valid server or the password for it.
    bool needsSignOn(bool receive) const;
    // The sign-on dialog with the account as saved, to change servers, user or the remembered passwords; each
    // server has its own password box, which starts empty (empty keeps that server's password). On OK the
    // account is saved and the session signed off, so the next command signs on with it. False on Cancel;
    // KvError 75 when the account could not be saved.
    bool editAccount();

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

    // ---- The receive half (platform/mail/mail_receive.cpp); every call may block, run it off the UI thread.
    // Fetches the inbox into a frozen set numbered 0..count()-1, reading envelopes only: all messages, or
    // the unread ones (IMAP: without \Seen; POP3: not yet shown by this program). `sorted` orders by date.
    // Throws KvError; a refused login throws ERR_LOGIN_REFUSED.
    void fetch(bool unreadOnly, bool sorted);
    int count() const { return int(m_inbox.size()); }
    // Makes message i current, reads it whole (which marks it read) and saves its attachments.
    // Out of range: KvError 380. Signed off since the listing: ERR_SIGNED_OFF and no message is current
    // (a message read before is still shown). Expunged by another mail program since the listing:
    // ERR_MESSAGE_GONE. Any other failure keeps the current message.
    void select(int i);
    int currentIndex() const { return m_current; }
    // The current message (an empty one before any select).
    const ReceivedMessage& current() const;
    // The envelope of message i as listed.
    const ReceivedMessage& listed(int i) const;
    // Deletes the current message on the server (IMAP: at once; POP3: at sign-off) and its saved files.
    void deleteCurrent();
    // Removes the current message's first saved attachment (the file only).
    void deleteCurrentAttachment();
    // Saves the shown message's attachments again (when the stored first one is gone).
    void fetchAttachments();
    QStringList receivedAttachments() const { return current().attachments; }
    // An answer to / a forward of the current message, for the send dialog.
    OutgoingMessage composeReply() const;
    OutgoingMessage composeForward() const;
    // The private folder the shown messages' attachments go to (0700, files 0600); set by the program.
    QString attachmentFolder;
    static constexpr int ERR_LOGIN_REFUSED = 20100;
    // A listed message not read yet cannot be fetched: the session was signed off since the listing.
    static constexpr int ERR_SIGNED_OFF = 20101;
    // A listed message another mail program expunged since the listing.
    static constexpr int ERR_MESSAGE_GONE = 20102;
    static inline const QString MESSAGE_GONE_TEXT =
        QStringLiteral("The Message is no longer in your E-Mail InBox - another Mail Program has Deleted it");

    const Account& account() const { return m_account; }
    QString fromAddress() const;
    // The address a send would go out from now: the account's (as the next sign-on takes it), else the
    // options' own.
    QString sendingAddress() const;
    // Told once when an account given at a sign-on could not be saved: it holds for this run only.
    std::function<void(const QString&)> tell;
    inline static const QString ACCOUNT_NOT_KEPT_TEXT =
        QStringLiteral("The E-Mail Account cannot be Saved - the Settings File cannot be Written. "
                       "It is kept until the Program ends.");
    // The same, with why and which file: "... cannot be Written - Error 61 - Disk full - <file>. It is ...".
    static QString accountNotKeptText(int number);

  private:
    QHash<QByteArray, QStringList> m_saved; // the files saved for each message shown, by its bytes' hash
    int m_id = 0;
    static int s_lastId;
    Account m_account;
    // The settings store refused the account last given: it lives here, not in the store, for the run.
    bool m_accountHeld = false;
    // The account the next sign-on or the account editor starts from.
    Account currentAccount() const;
    // The remembered passwords a server refused (a digest by keyring entry): not offered again unasked.
    QHash<QString, QByteArray> m_refusedKept;
    static QByteArray refusedDigest(const QString& key, const QString& password);
    QString m_password;     // the incoming server's, in memory for the session only
    QString m_sendPassword; // the outgoing server's
    bool signOnFor(bool receive, const QString& reason);
    // Saves the account the dialog gave back and keeps or forgets the remembered passwords; false when
    // the settings store could not be written.
    // `number` gets the store's number on failure.
    bool storeAccount(const Account& old, const LogonRequest& r, bool receive, bool bothServers, int* number);
    void disconnectStore();
    void readCurrent();
    struct Store;
    std::unique_ptr<Store> m_store; // the open incoming connection
    std::vector<ReceivedMessage> m_inbox;
    int m_current = -1;
};

// Plain text of an HTML text: tags, scripts, styles and comments dropped, entities decoded, block ends as
// line breaks. Loads nothing.
QString htmlToText(const QString& html);
// A received attachment's name made safe to save in a folder: base name only, no "/", "\", NUL or control
// characters, never "." or "..", at most 200 bytes (the extension kept), "Attachment<n>" when empty, and
// " (2)", " (3)" ... before the extension when `taken` says the name exists.
QString cleanAttachmentName(const QString& raw, int n, const std::function<bool(const QString&)>& taken = {});
// Names for one message's attachments: each cleaned as above and numbered among the names taken before,
// the next number of a name remembered, so thousands of equal names take no time.
class AttachmentNames {
  public:
    QString take(const QString& raw, int n);

  private:
    QSet<QString> m_taken;
    QHash<QString, int> m_next;
};

// How deep a received message may nest its parts (multiparts and enclosed messages).
constexpr int MAX_MIME_DEPTH = 64;
// What stands between two text parts of a received message as shown.
inline const QString TEXT_PART_SEPARATOR = QStringLiteral("\n\n----------\n\n");
// True when the message's parts nest deeper than `limit`, read from its text (its boundary lines).
bool mimeNestedDeeperThan(const QByteArray& raw, int limit);
// Reads a whole received message into m: the envelope fields it carries, the text and the answer
// fields; each attachment (its name as sent and its bytes) goes to `attachment` when one is given. A
// message that cannot be read, or that nests deeper than MAX_MIME_DEPTH, keeps what could be read and
// gets errorNumber and errorText. Throws nothing.
void readReceivedMessage(const QByteArray& raw, ReceivedMessage& m,
                         const std::function<void(const QString& name, const QByteArray& bytes)>& attachment);
// Saves one message's attachments as new files (0600) under safe names: into the folder when none of
// the names is there yet, else into a new numbered folder inside it, so each keeps its own name.
// Returns the saved paths in order; a file that cannot be written is left out, its name (as it would have
// been saved) goes to `unsaved` and the first failure's error number (61 for a full disk) to `failure`.
QStringList saveReceivedAttachments(const QString& folder, const QList<std::pair<QString, QByteArray>>& files,
                                    QStringList* unsaved = nullptr, int* failure = nullptr);
// Empties the attachment folder (made 0700 when missing).
void resetAttachmentFolder(const QString& folder);

// The trusted root certificates in PEM: the file in SSL_CERT_FILE when set, else the system bundle.
QString trustedRootsFile();

} // namespace kv::mail
