#include "platform/mail/mail.h"

#include "platform/dialogs/workwait.h"
#include "platform/mail/mail_p.h"

#include "platform/dialogs/dialogs.h"
#include "platform/files/settingsstore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <qt6keychain/keychain.h>

#include <vmime/net/smtp/SMTPExceptions.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/security/cert/defaultCertificateVerifier.hpp>
#include <vmime/security/sasl/defaultSASLAuthenticator.hpp>
#include <vmime/vmime.hpp>

#include <atomic>
#include <optional>
#include <mutex>

#include <QTcpSocket>

namespace kv::mail {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}

void initVmime() {
    static std::once_flag once;
    std::call_once(once, [] {
        vmime::platform::setHandler<vmime::platforms::posix::posixHandler>();
        // Raw 8-bit header text is read as UTF-8 (RFC 6532), as mail programs send it today; what is sent
        // sets its own context and stays ASCII.
        vmime::parsingContext::getDefaultContext().setInternationalizedEmailSupport(true);
    });
}

std::atomic<bool> g_cancelled{false};
std::atomic<qint64> g_uploadDone{0}, g_uploadTotal{0};
// The message's whole text is with the server and its answer is awaited: the server may have taken the
// message, so a Cancel no longer ends the step (it ends the next one); the time limit still does.
std::atomic<bool> g_handedOver{false};

// The upload's bytes for the wait dialog.
class UploadListener : public vmime::utility::progressListener {
  public:
    void start(const size_t predictedTotal) override {
        g_uploadTotal = qint64(predictedTotal);
        g_uploadDone = 0;
    }
    void progress(const size_t current, const size_t currentTotal) override {
        g_uploadTotal = qint64(currentTotal);
        g_uploadDone = qint64(current);
    }
    void stop(const size_t total) override {
        g_uploadDone = g_uploadTotal = qint64(total);
        g_handedOver = true;
    }
};

// Every network step ends after the session's limit, or at once when the user cancels the run.
class TimeLimit : public vmime::net::timeoutHandler {
  public:
    explicit TimeLimit(int ms) : m_ms(ms) { m_timer.start(); }
    bool isTimeOut() override { return (g_cancelled.load() && !g_handedOver.load()) || m_timer.elapsed() > m_ms; }
    void resetTimeOut() override { m_timer.restart(); }
    bool handleTimeOut() override { return false; }

  private:
    int m_ms;
    QElapsedTimer m_timer;
};

class TimeLimitFactory : public vmime::net::timeoutHandlerFactory {
  public:
    explicit TimeLimitFactory(int ms) : m_ms(ms) {}
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override {
        return vmime::make_shared<TimeLimit>(m_ms);
    }

  private:
    int m_ms;
};

// One login attempt per connection: a refused password is the user's to correct, not a reason to try
// the next mechanism (some servers then wait for ever).
class OneMechanism : public vmime::security::sasl::defaultSASLAuthenticator {
  public:
    const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>
    getAcceptableMechanisms(const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>& available,
                            vmime::shared_ptr<vmime::security::sasl::SASLMechanism> suggested) const override {
        auto all = defaultSASLAuthenticator::getAcceptableMechanisms(available, suggested);
        if (all.size() > 1) all.resize(1);
        return all;
    }
};

std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>> loadRoots() {
    std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>> roots;
    QFile file(trustedRootsFile());
    if (!file.open(QIODevice::ReadOnly)) return roots;
    const QByteArray pem = file.readAll();
    static const QByteArray begin("-----BEGIN CERTIFICATE-----"), end("-----END CERTIFICATE-----");
    qsizetype from = 0;
    while ((from = pem.indexOf(begin, from)) >= 0) {
        const qsizetype stop = pem.indexOf(end, from);
        if (stop < 0) break;
        const QByteArray one = pem.mid(from, stop + end.size() - from);
        try {
            if (auto cert = vmime::security::cert::X509Certificate::import(
                    reinterpret_cast<const vmime::byte_t*>(one.constData()), size_t(one.size())))
                roots.push_back(cert);
        } catch (const vmime::exception&) {
            // A certificate VMime cannot read is not trusted.
        }
        from = stop + end.size();
    }
    return roots;
}

// The server the calling thread set up last: a failed connect is checked against it.
thread_local ServerUrl t_server;

// The reason a connect failed, found with a plain connect: the mail library reports a refused
// connection as timed out.
QString connectFailure(const ServerUrl& server) {
    if (!server.valid) return {};
    QTcpSocket socket;
    socket.connectToHost(server.host, quint16(server.port));
    if (socket.waitForConnected(5000)) return {};
    if (socket.error() == QAbstractSocket::ConnectionRefusedError) return QStringLiteral("Connection refused");
    if (socket.error() == QAbstractSocket::HostNotFoundError) return QStringLiteral("Host not found");
    return {};
}

QString describe(const vmime::exception& e) {
    if (g_cancelled.load()) return CANCELLED_TEXT;
    if (dynamic_cast<const vmime::exceptions::connection_error*>(&e)) {
        if (const QString real = connectFailure(t_server); !real.isEmpty())
            return QStringLiteral("Error while connecting socket - %1 (%2:%3)").arg(real, t_server.host).arg(t_server.port);
    }
    QString text = QString::fromStdString(e.what());
    if (auto cmd = dynamic_cast<const vmime::exceptions::command_error*>(&e)) {
        QString reply = QString::fromStdString(cmd->response()).trimmed();
        if (auto smtp = dynamic_cast<const vmime::net::smtp::SMTPCommandError*>(&e); smtp && smtp->statusCode() > 0)
            reply = QString::number(smtp->statusCode()) + QLatin1Char(' ') + reply;
        if (!reply.isEmpty()) text = reply;
    }
    for (const vmime::exception* o = e.other(); o; o = o->other())
        text += QStringLiteral(" - ") + QString::fromStdString(o->what());
    return text;
}

vmime::mailbox mailboxOf(const QString& line) {
    QString name, address;
    parseRecipient(line, &name, &address);
    // A quoted local part goes in as its content: the library quotes it again where it must.
    vmime::emailAddress email(utf8(address));
    if (address.startsWith(QLatin1Char('"'))) {
        const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
        QString local;
        for (qsizetype i = 1; i < at - 1; ++i) {
            if (address[i] == QLatin1Char('\\')) ++i;
            local += address[i];
        }
        email = vmime::emailAddress(vmime::word(utf8(local), vmime::charsets::UTF_8),
                                    vmime::word(utf8(address.mid(at + 1)), vmime::charsets::UTF_8));
    }
    if (name.isEmpty()) return vmime::mailbox(email);
    return vmime::mailbox(vmime::text(utf8(name), vmime::charsets::UTF_8), email);
}

// A message file in the form an enclosed message travels without a transfer encoding: lines ending in
// LF or CR LF go out ending in CR LF. False when it cannot go so (a NUL, a CR alone, a line longer than
// 998 bytes); `eightBit` tells whether bytes above 127 occur.
bool unencodedMessage(const QByteArray& raw, QByteArray& out, bool& eightBit) {
    out.clear();
    out.reserve(raw.size() + raw.size() / 40);
    eightBit = false;
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\0') return false;
        if (c == '\r') {
            if (i + 1 >= raw.size() || raw[i + 1] != '\n') return false;
            continue; // the CR of CR LF: written with its LF
        }
        if (c == '\n') {
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        if (++lineLength > 998) return false;
        if (static_cast<unsigned char>(c) > 127) eightBit = true;
        out += c;
    }
    // The part ends with a whole line.
    if (lineLength > 0) out += "\r\n";
    return true;
}

vmime::shared_ptr<vmime::message> build(const OutgoingMessage& m) {
    vmime::messageBuilder mb;
    mb.setExpeditor(mailboxOf(m.from));
    mb.getRecipients().appendAddress(vmime::make_shared<vmime::mailbox>(mailboxOf(m.to)));
    QString subject = m.subject;
    subject.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    mb.setSubject(vmime::text(utf8(subject), vmime::charsets::UTF_8));
    mb.getTextPart()->setCharset(vmime::charsets::UTF_8);
    mb.getTextPart()->setText(vmime::make_shared<vmime::stringContentHandler>(utf8(m.text)));
    static const QMimeDatabase types;
    for (const QString& path : m.attachments) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            throw KvError(ERR_FILE_NOT_FOUND, QStringLiteral("Cannot read the attachment - ") + path);
        QString type = types.mimeTypeForFile(info).name();
        if (type == QLatin1String("message/rfc822")) {
            // An enclosed message may only travel unencoded: as it is when its lines allow, else as plain
            // bytes, which any reader can still save and open.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw KvError(ERR_FILE_NOT_FOUND, QStringLiteral("Cannot read the attachment - ") + path);
            QByteArray bytes;
            bool eightBit = false;
            if (unencodedMessage(file.readAll(), bytes, eightBit)) {
                auto att = vmime::make_shared<vmime::defaultAttachment>(
                    vmime::make_shared<vmime::stringContentHandler>(bytes.toStdString()),
                    vmime::encoding(eightBit ? vmime::encodingTypes::EIGHT_BIT : vmime::encodingTypes::SEVEN_BIT),
                    vmime::mediaType(utf8(type)), vmime::text(),
                    vmime::word(utf8(info.fileName()), vmime::charsets::UTF_8));
                mb.appendAttachment(att);
                continue;
            }
            type = QStringLiteral("application/octet-stream");
        }
        auto att = vmime::make_shared<vmime::fileAttachment>(QFile::encodeName(path).toStdString(),
                                                             vmime::mediaType(utf8(type)));
        att->getFileInfo().setFilename(vmime::word(utf8(info.fileName()), vmime::charsets::UTF_8));
        mb.appendAttachment(att);
    }
    auto msg = mb.construct();
    // Every message its own id, so answers to it can thread.
    msg->getHeader()->MessageId()->setValue(vmime::messageId::generateId());
    auto oneLine = [](QString t) {
        return utf8(t.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" ")).trimmed());
    };
    if (!m.inReplyTo.trimmed().isEmpty()) {
        // Parsed as message ids, so only ids are written back.
        msg->getHeader()->appendField(vmime::headerFieldFactory::getInstance()->create("In-Reply-To", oneLine(m.inReplyTo)));
    }
    if (!m.references.trimmed().isEmpty()) {
        // Parsed as message ids, so only ids are written back.
        msg->getHeader()->appendField(vmime::headerFieldFactory::getInstance()->create("References", oneLine(m.references)));
    }
    return msg;
}

// The desktop may ask the user to unlock the keyring before it answers; meanwhile the program waits behind
// a wait box with Cancel, at most this long. An answer not come counts as no password kept.
constexpr int KEYRING_WAIT_MS = 120000;

class KeyringStore : public PasswordStore {
  public:
    bool available() override {
        // A read of an absent key answers at once: "not found" when a keyring runs, an error otherwise.
        auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("Kolvanex"));
        job->setKey(QStringLiteral("kolvanex-availability-probe"));
        const Answer a = run(job);
        return a.done && (a.error == QKeychain::NoError || a.error == QKeychain::EntryNotFound);
    }
    QString read(const QString& key) override {
        auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("Kolvanex"));
        job->setKey(key);
        const Answer a = run(job);
        return a.done && a.error == QKeychain::NoError ? a.text : QString();
    }
    bool write(const QString& key, const QString& password) override {
        auto* job = new QKeychain::WritePasswordJob(QStringLiteral("Kolvanex"));
        job->setKey(key);
        job->setTextData(password);
        const Answer a = run(job);
        return a.done && a.error == QKeychain::NoError;
    }
    void remove(const QString& key) override {
        auto* job = new QKeychain::DeletePasswordJob(QStringLiteral("Kolvanex"));
        job->setKey(key);
        run(job);
    }
    bool locked() override {
        // A read whose unlock was cancelled answers "not found": the default collection, where the
        // passwords are kept, says whether it is still locked (Secret Service property, no prompt).
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }

  private:
    struct Answer {
        bool done = false;
        QKeychain::Error error = QKeychain::OtherError;
        QString text;
    };
    // Runs the job while the window waits behind a wait box (shown only when the answer takes a moment, as
    // an unlock prompt does) with Cancel and the time limit. A job left unanswered ends on its own later
    // and deletes itself; nothing of this call is touched then.
    static Answer run(QKeychain::Job* job) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        auto answer = std::make_shared<Answer>();
        QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* j) {
            answer->done = true;
            answer->error = j->error();
            if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) answer->text = r->textData();
        });
        QDialog wait(dialogs::dialogParent());
        QLabel* label = layOutWaitBox(wait, QStringLiteral("KeyringWait1"),
                                      QStringLiteral("Waiting for the Desktop Keyring - Unlock it, or Cancel to go "
                                                     "on without the Remembered Password"),
                                      360);
        label->setWordWrap(true);
        // The window it was opened from takes no input while the keyring is awaited.
        wait.setWindowModality(Qt::WindowModal);
        QObject::connect(job, &QKeychain::Job::finished, &wait, [&wait] { wait.accept(); });
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &wait, &QDialog::reject);
        bound.start(KEYRING_WAIT_MS);
        job->start();
        if (!answer->done) dialogs::execWaiting(wait);
        return *answer;
    }
};

} // namespace

namespace detail {

void initLibrary() {
    initVmime();
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

void configure(const vmime::shared_ptr<vmime::net::service>& service, const ServerUrl& server,
               const QString& user, const QString& password, int timeoutMs) {
    t_server = server;
    const bool login = !user.isEmpty();
    service->setProperty("connection.tls", true);
    service->setProperty("connection.tls.required", login || !server.isLoopback());
    service->setProperty("options.need-authentication", login);
    if (login) {
        service->setProperty("auth.username", utf8(user));
        service->setProperty("auth.password", utf8(password));
        service->setProperty("options.sasl.fallback", false);
    }
    auto verifier = vmime::make_shared<vmime::security::cert::defaultCertificateVerifier>();
    verifier->setX509RootCAs(loadRoots());
    service->setCertificateVerifier(verifier);
    service->setTimeoutHandlerFactory(vmime::make_shared<TimeLimitFactory>(timeoutMs));
}

vmime::shared_ptr<vmime::security::sasl::SASLAuthenticator> authenticator() {
    return vmime::make_shared<OneMechanism>();
}

QString describe(const vmime::exception& e) {
    return ::kv::mail::describe(e);
}

} // namespace detail

namespace {

Account readAccount(QSettings& s) {
    Account a;
    s.beginGroup(QStringLiteral("Mail"));
    a.address = s.value(QStringLiteral("Address")).toString();
    a.outgoing = s.value(QStringLiteral("Outgoing")).toString();
    a.incoming = s.value(QStringLiteral("Incoming")).toString();
    a.user = s.value(QStringLiteral("User")).toString();
    a.rememberPassword = s.value(QStringLiteral("RememberPassword")).toBool();
    s.endGroup();
    return a;
}

} // namespace

Account Account::load() {
    // The store the whole program reads: a FIFO or a device in its place is passed over at once.
    const std::unique_ptr<QSettings> s = settingsstore::open();
    return s ? readAccount(*s) : Account();
}

bool Account::save(int* number) const {
    // An account the store holds already needs no write: a read-only settings file keeps it all the same.
    if (const std::unique_ptr<QSettings> s = settingsstore::open();
        s && s->childGroups().contains(QStringLiteral("Mail"))) {
        const Account stored = readAccount(*s);
        if (stored.address == address && stored.outgoing == outgoing && stored.incoming == incoming &&
            stored.user == user && stored.rememberPassword == rememberPassword)
            return true;
    }
    const int failed = settingsstore::write([this](QSettings& s) {
        s.beginGroup(QStringLiteral("Mail"));
        s.setValue(QStringLiteral("Address"), address);
        s.setValue(QStringLiteral("Outgoing"), outgoing);
        s.setValue(QStringLiteral("Incoming"), incoming);
        s.setValue(QStringLiteral("User"), user);
        s.setValue(QStringLiteral("RememberPassword"), rememberPassword);
        s.endGroup();
    });
    if (number) *number = failed;
    return failed == 0;
}

ServerUrl ServerUrl::parse(const QString& text) {
    ServerUrl u;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    u.scheme = url.scheme().toLower();
    u.host = url.host();
    static const QHash<QString, int> ports = {{QStringLiteral("smtp"), 587},  {QStringLiteral("smtps"), 465},
                                              {QStringLiteral("imap"), 143},  {QStringLiteral("imaps"), 993},
                                              {QStringLiteral("pop3"), 110},  {QStringLiteral("pop3s"), 995}};
    u.valid = url.isValid() && ports.contains(u.scheme) && !u.host.isEmpty() && url.userInfo().isEmpty() &&
              (url.path().isEmpty() || url.path() == QLatin1String("/"));
    u.port = url.port(ports.value(u.scheme));
    return u;
}

bool ServerUrl::isLoopback() const {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

bool parseRecipient(const QString& line, QString* name, QString* address) {
    // The local part is an atom with dots, or a quoted string of printable ASCII in which "\" quotes one
    // character (RFC 5321).
    static const QString ADDRESS = QStringLiteral(R"((?:[^\s<>@,;:"()\[\]\\]+|"(?:[\x20\x21\x23-\x5B\x5D-\x7E]|\\[\x20-\x7E])*")@[^\s<>@,;:"()\[\]\\]+)");
    static const QRegularExpression plain(QStringLiteral(R"(^\s*()") + ADDRESS + QStringLiteral(R"()\s*$)"));
    static const QRegularExpression named(QStringLiteral(R"(^\s*("[^"\\\r\n]*"|[^<>@,;:"\r\n\\]*?)\s*<()") + ADDRESS +
                                          QStringLiteral(R"()>\s*$)"));
    if (const auto m = plain.match(line); m.hasMatch()) {
        if (name) name->clear();
        if (address) *address = m.captured(1);
        return true;
    }
    if (const auto m = named.match(line); m.hasMatch()) {
        QString n = m.captured(1).trimmed();
        if (n.startsWith(QLatin1Char('"'))) n = n.mid(1, n.size() - 2);
        if (name) *name = n;
        if (address) *address = m.captured(2);
        return true;
    }
    return false;
}

PasswordStore& keyringStore() {
    static KeyringStore store;
    return store;
}

QString passwordKey(const QString& user, const QString& serverUrl) {
    const ServerUrl server = ServerUrl::parse(serverUrl);
    if (user.isEmpty() || !server.valid) return {};
    return QStringLiteral("%1://%2@%3:%4").arg(server.scheme, user, server.host).arg(server.port);
}

void cancelRunning() {
    g_cancelled = true;
}
void resetCancel() {
    g_cancelled = false;
    g_uploadDone = g_uploadTotal = 0;
}
UploadProgress uploadProgress() {
    return {g_uploadDone.load(), g_uploadTotal.load()};
}

QString normalizedServer(const QString& text, bool incoming, QString* problem) {
    if (problem) problem->clear();
    QString t = text.trimmed();
    if (t.isEmpty()) return t;
    if (!t.contains(QStringLiteral("://"))) {
        // A host, maybe with a port: the port's own scheme, else the usual one.
        static const QHash<int, QString> byPort = {{25, QStringLiteral("smtp")},   {587, QStringLiteral("smtp")},
                                                  {465, QStringLiteral("smtps")},  {143, QStringLiteral("imap")},
                                                  {993, QStringLiteral("imaps")},  {110, QStringLiteral("pop3")},
                                                  {995, QStringLiteral("pop3s")}};
        const QUrl probe(QStringLiteral("x://") + t, QUrl::StrictMode);
        const QString scheme = byPort.value(probe.port(-1), incoming ? (probe.port(-1) < 0 ? QStringLiteral("imaps")
                                                                                          : QStringLiteral("imap"))
                                                                     : QStringLiteral("smtp"));
        t = scheme + QStringLiteral("://") + t;
    }
    const ServerUrl server = ServerUrl::parse(t);
    const bool rightKind = incoming ? (server.scheme.startsWith(QLatin1String("imap")) ||
                                       server.scheme.startsWith(QLatin1String("pop3")))
                                    : server.scheme.startsWith(QLatin1String("smtp"));
    if (!server.valid || !rightKind) {
        if (problem)
            *problem = incoming ? QStringLiteral("Invalid Incoming Server - %1\nEnter it as imaps://host:993, "
                                                 "imap://host:143, pop3s://host:995 or pop3://host:110")
                                      .arg(text.trimmed())
                                : QStringLiteral("Invalid Outgoing Server - %1\nEnter it as smtp://host:587 "
                                                 "(STARTTLS) or smtps://host:465")
                                      .arg(text.trimmed());
        return text.trimmed();
    }
    return t;
}
bool runCancelled() {
    return g_cancelled.load();
}

QString trustedRootsFile() {
    const QByteArray env = qgetenv("SSL_CERT_FILE");
    if (!env.isEmpty()) return QFile::decodeName(env);
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

int Session::s_lastId = 0;

QByteArray Session::refusedDigest(const QString& key, const QString& password) {
    return QCryptographicHash::hash((key + QLatin1Char('\n') + password).toUtf8(), QCryptographicHash::Sha256);
}

Session::Session() {
    initVmime();
}
Session::~Session() {
    disconnectStore();
}

QString Session::fromAddress() const {
    return m_account.address.trimmed().isEmpty() ? fallbackAddress : m_account.address;
}

Account Session::currentAccount() const {
    return m_accountHeld ? m_account : Account::load();
}

QString Session::sendingAddress() const {
    // Signed on, the session's account is the one the send uses; otherwise the next sign-on reads it.
    const Account a = m_id != 0 ? m_account : currentAccount();
    return a.address.trimmed().isEmpty() ? fallbackAddress : a.address;
}

bool Session::signOn(const QString& reason) {
    return signOnFor(false, reason);
}

bool Session::signOnToReceive(const QString& reason) {
    return signOnFor(true, reason);
}

bool Session::signOnFor(bool receive, const QString& reason) {
    PasswordStore& store = passwords ? *passwords : keyringStore();
    if (m_id == 0 || !reason.isEmpty()) {
        // A password held for a server stays only while user and server stay.
        const Account before = m_account;
        m_account = currentAccount();
        if (passwordKey(before.user, before.outgoing) != passwordKey(m_account.user, m_account.outgoing))
            m_sendPassword.clear();
        if (passwordKey(before.user, before.incoming) != passwordKey(m_account.user, m_account.incoming))
            m_password.clear();
    }
    const QString url = receive ? m_account.incoming : m_account.outgoing;
    QString& password = receive ? m_password : m_sendPassword;
    const QString key = passwordKey(m_account.user, url);
    // A refused password is asked for afresh, never offered again: the keyring's copy of it neither, until
    // the keyring holds another one.
    if (!reason.isEmpty()) {
        if (!password.isEmpty() && !key.isEmpty()) m_refusedKept.insert(key, refusedDigest(key, password));
        password.clear();
    }
    // The keyring is asked at most once a sign-on: a locked one whose unlock the user cancelled is left
    // alone for the rest of it.
    std::optional<bool> keyringUp;
    auto keyring = [&] {
        if (!keyringUp) keyringUp = store.available();
        return *keyringUp;
    };
    const ServerUrl server = ServerUrl::parse(url);
    QString why = reason;
    if (password.isEmpty() && reason.isEmpty() && m_account.rememberPassword && !m_account.user.isEmpty() &&
        server.valid && keyring()) {
        const QString kept = store.read(key);
        // A keyring left locked (its unlock cancelled or not answered) is left alone for the rest of the
        // sign-on: the dialog offers no Remember and nothing is written to it, so the desktop asks no more.
        if (kept.isEmpty() && store.locked()) keyringUp = false;
        const auto refused = m_refusedKept.constFind(key);
        if (refused != m_refusedKept.cend() && *refused == refusedDigest(key, kept))
            why = QStringLiteral("The Mail Server refused the Remembered Password - Enter the Password for the "
                                 "Mail Server - ") +
                  url;
        else
            password = kept;
    }
    if (why.isEmpty() && !url.trimmed().isEmpty() && !server.valid)
        why = (receive ? QStringLiteral("Invalid Incoming Mail Server - ") : QStringLiteral("Invalid Outgoing Mail Server - ")) +
              url;
    bool ask = needsSignOn(receive) || !reason.isEmpty();
    while (ask) {
        LogonRequest r;
        r.address = fromAddress();
        r.outgoing = m_account.outgoing;
        r.incoming = m_account.incoming;
        r.user = m_account.user;
        r.password = receive ? m_password : m_sendPassword;
        r.keyringAvailable = keyring();
        r.rememberPassword = m_account.rememberPassword && r.keyringAvailable;
        r.reason = why;
        r.server = receive ? m_account.incoming : m_account.outgoing;
        if (!askLogon || !askLogon(r)) {
            signOff();
            return false;
        }
        // Without a server yet the dialog asked for the whole account, each server's password in its box.
        // One the store refuses is said once and held for the run.
        const bool wasHeld = m_accountHeld;
        int failed = 0;
        if (!storeAccount(m_account, r, receive, r.wholeAccount(), &failed) && !wasHeld && tell)
            tell(accountNotKeptText(failed));
        // An answer that leaves a login without its password is no sign-on: an empty password would only
        // be refused, so the dialog comes back saying what it needs.
        const QString now = receive ? m_account.incoming : m_account.outgoing;
        ask = ServerUrl::parse(now).valid && !m_account.user.isEmpty() && (receive ? m_password : m_sendPassword).isEmpty();
        why = QStringLiteral("Enter the Password for the Mail Server - ") + now;
    }
    m_id = ++s_lastId;
    return true;
}

bool Session::needsSignOn(bool receive) const {
    const ServerUrl server = ServerUrl::parse(receive ? m_account.incoming : m_account.outgoing);
    // A mailbox is always read with a login; a loopback relay may take mail without one.
    const bool complete = server.valid && (m_account.user.isEmpty() ? (!receive && server.isLoopback())
                                                                    : !(receive ? m_password : m_sendPassword).isEmpty());
    return !complete;
}

bool Session::editAccount() {
    PasswordStore& store = passwords ? *passwords : keyringStore();
    const Account saved = currentAccount();
    LogonRequest r;
    r.address = saved.address.trimmed().isEmpty() ? fallbackAddress : saved.address;
    r.outgoing = saved.outgoing;
    r.incoming = saved.incoming;
    r.user = saved.user;
    r.keyringAvailable = store.available();
    r.rememberPassword = saved.rememberPassword && r.keyringAvailable;
    if (!askLogon || !askLogon(r)) return false;
    // Passwords held for servers that stay are kept (without a keyring they would be asked again).
    signOff();
    int failed = 0;
    if (!storeAccount(saved, r, false, true, &failed)) {
        const int number = failed != 0 ? failed : int(ERR_PATH_FILE_ACCESS);
        throw KvError(number, QStringLiteral("The E-Mail Account was not Saved - the Settings File cannot be "
                                             "Written - %1 - %2. It is kept until the Program ends.")
                                  .arg(errorDescription(number), settingsstore::fileName()));
    }
    return true;
}

QString Session::accountNotKeptText(int number) {
    if (number == 0) number = ERR_PATH_FILE_ACCESS;
    return QStringLiteral("The E-Mail Account cannot be Saved - the Settings File cannot be Written - Error %1 - %2 - "
                          "%3. It is kept until the Program ends.")
        .arg(number)
        .arg(errorDescription(number), settingsstore::fileName());
}

bool Session::storeAccount(const Account& old, const LogonRequest& r, bool receive, bool bothServers, int* number) {
    PasswordStore& store = passwords ? *passwords : keyringStore();
    Account a;
    a.address = r.address.trimmed();
    a.outgoing = normalizedServer(r.outgoing, false);
    a.incoming = normalizedServer(r.incoming, true);
    a.user = r.user.trimmed();
    // Without a keyring the box could not be ticked: the choice made where one runs stays as it was.
    a.rememberPassword = r.keyringAvailable ? r.rememberPassword : old.rememberPassword;
    const QString oldKeys[2] = {passwordKey(old.user, old.outgoing), passwordKey(old.user, old.incoming)};
    const QString newKeys[2] = {passwordKey(a.user, a.outgoing), passwordKey(a.user, a.incoming)};
    // A password held for a server stays only while user and server stay.
    if (newKeys[0] != oldKeys[0]) m_sendPassword.clear();
    if (newKeys[1] != oldKeys[1]) m_password.clear();
    // Each server its own password; an empty box keeps the one held.
    if (!bothServers) {
        (receive ? m_password : m_sendPassword) = r.password;
    } else {
        if (!r.password.isEmpty()) m_sendPassword = r.password;
        if (!r.incomingPassword.isEmpty()) m_password = r.incomingPassword;
    }
    m_account = a;
    const bool saved = a.save(number);
    m_accountHeld = !saved;
    // Nothing a keyring keeps is touched without one, nor when the settings file kept the old account: the
    // keyring follows what the file holds.
    if (!r.keyringAvailable || !saved) return saved;
    for (int i = 0; i < 2; ++i)
        if (!oldKeys[i].isEmpty() && (oldKeys[i] != newKeys[i] || !a.rememberPassword)) store.remove(oldKeys[i]);
    for (int i = 0; i < 2; ++i) {
        if (newKeys[i].isEmpty()) continue;
        const QString& held = i == 0 ? m_sendPassword : m_password;
        const bool typedHere = bothServers ? !(i == 0 ? r.password : r.incomingPassword).isEmpty()
                                           : (i == 1) == receive;
        if (!a.rememberPassword) store.remove(newKeys[i]);
        else if (typedHere && !held.isEmpty()) store.write(newKeys[i], held);
    }
    return saved;
}

void Session::signOff() {
    disconnectStore();
    m_id = 0;
}

SendReport Session::send(const QList<OutgoingMessage>& messages) {
    SendReport report;
    const ServerUrl server = ServerUrl::parse(m_account.outgoing);
    if (!server.valid || (server.scheme != QLatin1String("smtp") && server.scheme != QLatin1String("smtps"))) {
        report.reason = QStringLiteral("Invalid Outgoing Mail Server - ") + m_account.outgoing;
        return report;
    }
    const bool login = !m_account.user.isEmpty();
    try {
        auto session = vmime::net::session::create();
        const vmime::utility::url url(utf8(server.scheme), utf8(server.host), server.port);
        auto transport = session->getTransport(url, vmime::make_shared<OneMechanism>());
        // A login goes only over TLS; a loopback relay without login may stay plain.
        detail::configure(transport, server, login ? m_account.user : QString(), m_sendPassword, timeoutMs);
        try {
            transport->connect();
        } catch (const vmime::exceptions::authentication_error& e) {
            report.loginRefused = true;
            report.reason = describe(e);
            return report;
        }
        for (const OutgoingMessage& m : messages) {
            // A Cancel while the server held its answer to the one before stops here.
            if (g_cancelled.load()) {
                report.reason = CANCELLED_TEXT;
                return report;
            }
            auto msg = build(m);
            // Headers in plain ASCII (RFC 2047, RFC 2231), whatever the server offers.
            vmime::generationContext ctx(vmime::generationContext::getDefaultContext());
            ctx.setInternationalizedEmailSupport(false);
            std::string data;
            vmime::utility::outputStreamStringAdapter out(data);
            msg->generate(ctx, out);
            vmime::utility::inputStreamStringAdapter in(data);
            vmime::mailboxList recipients;
            recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(mailboxOf(m.to)));
            UploadListener progress;
            struct HandOverEnds {
                ~HandOverEnds() { g_handedOver = false; }
            } handOverEnds;
            transport->send(mailboxOf(m.from), recipients, in, data.length(), &progress);
            report.sent << m.to;
        }
        // Every message is the server's: a failed goodbye (or a Cancel now) takes nothing back.
        report.ok = true;
        try {
            transport->disconnect();
        } catch (const vmime::exception&) {
        }
    } catch (const vmime::exception& e) {
        report.reason = describe(e);
    } catch (const KvError& e) {
        report.reason = e.description();
    } catch (const std::exception& e) {
        report.reason = QString::fromLocal8Bit(e.what());
    }
    return report;
}

QByteArray messageText(const OutgoingMessage& m) {
    initVmime();
    vmime::generationContext ctx(vmime::generationContext::getDefaultContext());
    ctx.setInternationalizedEmailSupport(false);
    std::string data;
    vmime::utility::outputStreamStringAdapter out(data);
    build(m)->generate(ctx, out);
    return QByteArray::fromStdString(data);
}

} // namespace kv::mail
