// The receive half of the mail layer: the inbox over IMAP or POP3 with VMime, the shown message's text and
// attachments, deleting, and the answers built from a message. Outside mail is hostile: names, HTML and
// broken MIME are handled here so nothing unsafe reaches the tab.
#include "platform/mail/mail.h"
#include "platform/mail/mail_p.h"

#include "platform/files/settingsstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>

#include <vmime/net/imap/IMAPFolder.hpp>
#include <vmime/vmime.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::mail {

using detail::utf8;

namespace {

constexpr int ERR_INVALID_PROPERTY = 380;
// A message larger than this is listed but not read whole.
constexpr size_t MAX_MESSAGE_BYTES = 200u * 1024u * 1024u;

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Bytes in a charset as text; a charset iconv does not know is read as Windows-1252.
QString decodeCharset(const std::string& bytes, const vmime::charset& cs) {
    try {
        std::string out;
        vmime::charset::convert(bytes, out, cs, vmime::charsets::UTF_8);
        return fromUtf8(out);
    } catch (const vmime::exception&) {
        try {
            std::string out;
            vmime::charset::convert(bytes, out, vmime::charset("windows-1252"), vmime::charsets::UTF_8);
            return fromUtf8(out);
        } catch (const vmime::exception&) {
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        }
    }
}

// A header text as the reader sees it: each word in its charset; raw 8-bit text is UTF-8 when it reads as
// UTF-8, else Windows-1252 (as older programs sent it).
QString textOf(const vmime::text& t) {
    QString out;
    for (size_t i = 0; i < t.getWordCount(); ++i) {
        const auto w = t.getWordAt(i);
        const std::string& bytes = w->getBuffer();
        if (w->getCharset() == vmime::charset(vmime::charsets::UTF_8) ||
            w->getCharset() == vmime::charset(vmime::charsets::US_ASCII)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            out += decoder.hasError() ? decodeCharset(bytes, vmime::charset("windows-1252")) : text;
        } else {
            out += decodeCharset(bytes, w->getCharset());
        }
    }
    return out;
}

// The envelope fields of a header; each one that cannot be read stays empty.
void readEnvelope(const vmime::shared_ptr<const vmime::header>& hdr, ReceivedMessage& m) {
    if (!hdr) return;
    try {
        if (hdr->hasField(vmime::fields::FROM)) {
            if (auto box = hdr->From()->getValue<vmime::mailbox>()) {
                m.fromName = textOf(box->getName()).simplified();
                m.fromAddress = fromUtf8(box->getEmail().toString()).simplified();
            }
        }
    } catch (const vmime::exception&) {
    }
    try {
        if (hdr->hasField(vmime::fields::TO)) {
            if (auto list = hdr->To()->getValue<vmime::addressList>(); list && list->getAddressCount() > 0) {
                auto first = list->getAddressAt(0);
                if (auto box = vmime::dynamicCast<const vmime::mailbox>(first))
                    m.to = fromUtf8(box->getEmail().toString());
                else if (auto group = vmime::dynamicCast<const vmime::mailboxGroup>(first); group && group->getMailboxCount() > 0)
                    m.to = fromUtf8(group->getMailboxAt(0)->getEmail().toString());
            }
        }
    } catch (const vmime::exception&) {
    }
    try {
        if (hdr->hasField(vmime::fields::SUBJECT))
            if (auto t = hdr->Subject()->getValue<vmime::text>()) m.subject = textOf(*t).simplified();
    } catch (const vmime::exception&) {
    }
    try {
        if (hdr->hasField(vmime::fields::DATE))
            if (auto d = hdr->Date()->getValue<vmime::datetime>()) {
                const QDate date(d->getYear(), d->getMonth(), d->getDay());
                const QTime time(d->getHour(), d->getMinute(), d->getSecond());
                // A zone past any real one (the header says what it likes) is read as UTC.
                const int zone = d->getZone();
                const int minutes = zone >= -18 * 60 && zone <= 18 * 60 ? zone : 0;
                if (date.isValid() && time.isValid())
                    m.received = QDateTime(date, time, QTimeZone(minutes * 60)).toLocalTime();
            }
    } catch (const vmime::exception&) {
    }
}

QString fieldText(const vmime::shared_ptr<const vmime::header>& hdr, const char* name) {
    try {
        if (!hdr->hasField(name)) return {};
        return fromUtf8(hdr->findField(name)->getValue()->generate()).simplified();
    } catch (const vmime::exception&) {
        return {};
    }
}

const QString SHOWN_KEY = QStringLiteral("Mail/Pop3Shown");

// The media type of a part; a part without one is plain text (RFC 2045), also the message itself.
vmime::mediaType partType(const vmime::shared_ptr<const vmime::bodyPart>& part) {
    const auto hdr = part->getHeader();
    if (hdr->hasField(vmime::fields::CONTENT_TYPE))
        if (auto type = hdr->findField(vmime::fields::CONTENT_TYPE)->getValue<vmime::mediaType>()) return *type;
    return vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_PLAIN);
}

// A part sent as a file (a disposition other than inline): it is listed with the attachments.
bool sentAsFile(const vmime::shared_ptr<const vmime::bodyPart>& part) {
    const auto hdr = part->getHeader();
    if (!hdr->hasField(vmime::fields::CONTENT_DISPOSITION)) return false;
    const auto disposition = hdr->findField(vmime::fields::CONTENT_DISPOSITION)->getValue<vmime::contentDisposition>();
    return disposition && disposition->getName() != vmime::contentDispositionTypes::INLINE;
}

// The text of a text part as the reader sees it: decoded, in its charset, HTML made plain, LF line ends.
QString partText(const vmime::shared_ptr<const vmime::bodyPart>& part, const vmime::mediaType& type) {
    std::string bytes;
    vmime::utility::outputStreamStringAdapter out(bytes);
    part->getBody()->getContents()->extract(out);
    QString text = decodeCharset(bytes, part->getBody()->getCharset());
    if (type.getSubType() == vmime::mediaTypes::TEXT_HTML) text = htmlToText(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The texts of a part in the message's order: each text part that is not sent as a file (a file is
// listed with the attachments, an enclosed message too); of alternatives the plain one, else the first
// that has text; of a related group its first part (the others are what it shows). Parts without text
// are left out. The depth is bounded by the message's nesting limit, checked before parsing.
void collectTexts(const vmime::shared_ptr<const vmime::bodyPart>& part, int depth, QStringList& texts) {
    if (depth > MAX_MIME_DEPTH) return;
    const vmime::mediaType type = partType(part);
    const auto body = part->getBody();
    if (type.getType() == vmime::mediaTypes::MULTIPART || body->getPartCount() > 0) {
        const size_t count = body->getPartCount();
        if (type.getSubType() == vmime::mediaTypes::MULTIPART_ALTERNATIVE) {
            for (size_t i = 0; i < count; ++i) {
                const auto child = body->getPartAt(i);
                const vmime::mediaType t = partType(child);
                if (t.getType() == vmime::mediaTypes::TEXT && t.getSubType() == vmime::mediaTypes::TEXT_PLAIN &&
                    child->getBody()->getPartCount() == 0 && !sentAsFile(child)) {
                    collectTexts(child, depth + 1, texts);
                    return;
                }
            }
            for (size_t i = 0; i < count; ++i) {
                QStringList one;
                collectTexts(body->getPartAt(i), depth + 1, one);
                if (!one.isEmpty()) {
                    texts << one;
                    return;
                }
            }
            return;
        }
        const size_t shown = type.getSubType() == vmime::mediaTypes::MULTIPART_RELATED ? std::min<size_t>(count, 1) : count;
        for (size_t i = 0; i < shown; ++i) collectTexts(body->getPartAt(i), depth + 1, texts);
        return;
    }
    if (type.getType() != vmime::mediaTypes::TEXT || sentAsFile(part)) return;
    const QString text = partText(part, type);
    if (!text.trimmed().isEmpty()) texts << text;
}

} // namespace


void Session::disconnectStore() {
    if (!m_store) return;
    // The library wants the folder closed and the store disconnected while both still live, and the
    // folder let go before the store. After a dropped connection each step may throw on its own: the
    // next one still runs, so the store never reaches a folder that is gone.
    try {
        // POP3 carries out its deletions when the session ends.
        if (m_store->folder && m_store->folder->isOpen()) m_store->folder->close(m_store->pop3);
    } catch (const vmime::exception&) {
    }
    try {
        if (m_store->store && m_store->store->isConnected()) m_store->store->disconnect();
    } catch (const vmime::exception&) {
        // The server is gone; nothing is left to end.
    }
    m_store->messages.clear();
    m_store->folder.reset();
    m_store->store.reset();
    m_store->session.reset();
    m_store.reset();
}

void Session::fetch(bool unreadOnly, bool sorted) {
    const ServerUrl server = ServerUrl::parse(m_account.incoming);
    const bool imap = server.scheme == QLatin1String("imap") || server.scheme == QLatin1String("imaps");
    const bool pop3 = server.scheme == QLatin1String("pop3") || server.scheme == QLatin1String("pop3s");
    if (!server.valid || (!imap && !pop3))
        throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("Invalid Incoming Mail Server - ") + m_account.incoming);
    m_inbox.clear();
    m_current = -1;
    // A POP3 mailbox is a snapshot of its session: a new listing needs a new one. IMAP stays connected.
    if (m_store && (m_store->pop3 || m_store->incoming != m_account.incoming)) disconnectStore();
    try {
        if (m_store && !m_store->store->isConnected()) disconnectStore();
        if (!m_store) {
            auto s = std::make_unique<Store>();
            s->pop3 = pop3;
            s->incoming = m_account.incoming;
            s->session = vmime::net::session::create();
            const vmime::utility::url url(utf8(server.scheme), utf8(server.host), server.port);
            s->store = s->session->getStore(url, detail::authenticator());
            detail::configure(s->store, server, m_account.user, m_password, timeoutMs);
            try {
                s->store->connect();
            } catch (const vmime::exceptions::authentication_error& e) {
                throw KvError(ERR_LOGIN_REFUSED, detail::describe(e));
            }
            s->folder = s->store->getDefaultFolder();
            s->folder->open(vmime::net::folder::MODE_READ_WRITE);
            m_store = std::move(s);
        } else if (auto imapFolder = vmime::dynamicCast<vmime::net::imap::IMAPFolder>(m_store->folder)) {
            // New mail since the last listing arrives with the answer to a NOOP (no new login).
            imapFolder->noop();
        }
        m_store->messages.clear();
        // The server's count, not the one remembered from before a deletion.
        const size_t total = pop3 ? m_store->folder->getMessageCount() : m_store->folder->getStatus()->getMessageCount();
        if (total == 0) return;
        auto all = m_store->folder->getMessages(vmime::net::messageSet::byNumber(1, total));
        if (all.empty()) return;
        int attribs = vmime::net::fetchAttributes::ENVELOPE | vmime::net::fetchAttributes::UID |
                      vmime::net::fetchAttributes::SIZE;
        if (!pop3) attribs |= vmime::net::fetchAttributes::FLAGS;
        m_store->folder->fetchMessages(all, vmime::net::fetchAttributes(attribs));

        QSet<QString> shown;
        QStringList onServer;
        if (pop3) {
            if (const std::unique_ptr<QSettings> s = settingsstore::open()) {
                const QStringList list = s->value(SHOWN_KEY).toStringList();
                shown = QSet<QString>(list.begin(), list.end());
            }
        }
        struct Row {
            ReceivedMessage m;
            vmime::shared_ptr<vmime::net::message> msg;
            size_t order;
        };
        std::vector<Row> rows;
        rows.reserve(all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            Row r{{}, all[i], i};
            try {
                r.m.uid = fromUtf8(all[i]->getUID());
            } catch (const vmime::exception&) {
            }
            if (pop3) onServer << r.m.uid;
            if (unreadOnly) {
                if (pop3 && shown.contains(r.m.uid)) continue;
                if (!pop3) {
                    int flags = 0;
                    try {
                        flags = all[i]->getFlags();
                    } catch (const vmime::exception&) {
                    }
                    if (flags & vmime::net::message::FLAG_SEEN) continue;
                }
            }
            try {
                readEnvelope(all[i]->getHeader(), r.m);
            } catch (const vmime::exception&) {
                // A message whose header cannot be read is listed empty.
            }
            rows.push_back(std::move(r));
        }
        if (pop3) {
            // Only the messages still on the server are remembered.
            QStringList kept;
            for (const QString& uid : onServer)
                if (shown.contains(uid)) kept << uid;
            settingsstore::write([&kept](QSettings& s) { s.setValue(SHOWN_KEY, kept); });
        }
        if (sorted)
            std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                if (a.m.received != b.m.received) {
                    if (!a.m.received.isValid()) return false;
                    if (!b.m.received.isValid()) return true;
                    return a.m.received < b.m.received;
                }
                return a.order < b.order;
            });
        for (Row& r : rows) {
            m_inbox.push_back(std::move(r.m));
            m_store->messages.push_back(r.msg);
        }
    } catch (const vmime::exception& e) {
        disconnectStore();
        m_inbox.clear();
        throw KvError(ERR_PATH_FILE_ACCESS, detail::describe(e));
    }
}

const ReceivedMessage& Session::current() const {
    static const ReceivedMessage none;
    return m_current >= 0 && m_current < count() ? m_inbox[size_t(m_current)] : none;
}

const ReceivedMessage& Session::listed(int i) const {
    static const ReceivedMessage none;
    return i >= 0 && i < count() ? m_inbox[size_t(i)] : none;
}

void Session::select(int i) {
    if (i < 0 || i >= count()) throw KvError(ERR_INVALID_PROPERTY, QStringLiteral("Invalid property value"));
    if (m_inbox[size_t(i)].read) {
        m_current = i;
        return;
    }
    if (!m_store) {
        m_current = -1;
        throw KvError(ERR_SIGNED_OFF, QStringLiteral("The Message cannot be Fetched - the Mail Session was Signed Off"));
    }
    const int before = m_current;
    m_current = i;
    try {
        readCurrent();
    } catch (...) {
        m_current = before;
        throw;
    }
}

void Session::readCurrent() {
    ReceivedMessage& m = m_inbox[size_t(m_current)];
    if (!m_store || size_t(m_current) >= m_store->messages.size())
        throw KvError(ERR_INVALID_PROPERTY, QStringLiteral("Invalid property value"));
    auto msg = m_store->messages[size_t(m_current)];
    std::string raw;
    try {
        if (msg->getSize() > MAX_MESSAGE_BYTES)
            throw KvError(ERR_OUT_OF_MEMORY, QStringLiteral("Message too large to show"));
        vmime::utility::outputStreamStringAdapter out(raw);
        // Reading the whole message marks it read (IMAP BODY[] without PEEK).
        msg->extract(out, nullptr, 0, size_t(-1), false);
    } catch (const vmime::exception& e) {
        throw KvError(ERR_PATH_FILE_ACCESS, detail::describe(e));
    }
    // The server sends nothing for a message another mail program expunged since the listing (a message
    // always has a header): it is said gone, never shown empty.
    if (raw.empty()) throw KvError(ERR_MESSAGE_GONE, MESSAGE_GONE_TEXT);
    m.read = true;
    if (m_store->pop3 && !m.uid.isEmpty()) {
        settingsstore::write([&m](QSettings& s) {
            QStringList list = s.value(SHOWN_KEY).toStringList();
            if (!list.contains(m.uid)) list << m.uid;
            s.setValue(SHOWN_KEY, list);
        });
    }
    const QByteArray bytes = QByteArray::fromStdString(raw);
    raw.clear();
    // A message already shown keeps the files saved then, as long as they are all still there.
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QStringList& known = m_saved[key];
    const bool kept = !known.isEmpty() && std::all_of(known.cbegin(), known.cend(), [](const QString& f) {
        return QFileInfo(f).isFile();
    });
    if (kept || attachmentFolder.isEmpty()) {
        readReceivedMessage(bytes, m, {});
        m.attachments = kept ? known : QStringList();
        if (kept) {
            m.unsaved.clear();
            m.unsavedError = 0;
        }
        return;
    }
    for (const QString& old : std::as_const(known)) QFile::remove(old);
    QList<std::pair<QString, QByteArray>> found;
    readReceivedMessage(bytes, m, [&](const QString& name, const QByteArray& data) { found.append({name, data}); });
    m.unsaved.clear();
    m.unsavedError = 0;
    m.attachments = saveReceivedAttachments(attachmentFolder, found, &m.unsaved, &m.unsavedError);
    known = m.unsaved.isEmpty() ? m.attachments : QStringList();
}

namespace {

// True for a line of the message text that starts (in any case) with the given header name and a colon.
bool isHeader(const char* line, qsizetype length, const char* name) {
    const qsizetype n = qsizetype(qstrlen(name));
    if (length <= n || qstrnicmp(line, name, n) != 0) return false;
    qsizetype at = n;
    while (at < length && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at < length && line[at] == ':';
}

// The boundary parameter of a Content-Type value ("" when it has none).
QByteArray boundaryOf(const QByteArray& value) {
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*boundary\\s*=\\s*(\"([^\"]*)\"|[^;\\s]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(QString::fromLatin1(value));
    if (!match.hasMatch()) return {};
    return (match.capturedLength(2) > 0 || match.captured(1).startsWith(QLatin1Char('"')) ? match.captured(2)
                                                                                           : match.captured(1))
        .toLatin1();
}

// The value of the message's own header field `name` (unfolded), "" when it has none.
QByteArray rawHeaderField(const QByteArray& raw, const char* name) {
    QByteArray value;
    bool in = false;
    for (qsizetype at = 0; at < raw.size();) {
        qsizetype end = raw.indexOf('\n', at);
        if (end < 0) end = raw.size();
        qsizetype length = end - at;
        if (length > 0 && raw[at + length - 1] == '\r') --length;
        const char* line = raw.constData() + at;
        at = end + 1;
        if (length == 0) break; // the header ends
        if (line[0] == ' ' || line[0] == '\t') {
            if (in) value += ' ' + QByteArray(line, length).trimmed();
            continue;
        }
        if (in) break;
        if (isHeader(line, length, name)) {
            in = true;
            const char* colon = static_cast<const char*>(memchr(line, ':', size_t(length)));
            value = QByteArray(colon + 1, length - (colon + 1 - line)).trimmed();
        }
    }
    return value;
}

// Every address of the Reply-To field, each a recipient line, joined by ", " (the library keeps only the
// first one of the field it reads).
QString replyToLine(const QByteArray& raw) {
    const QByteArray value = rawHeaderField(raw, "reply-to");
    if (value.isEmpty()) return {};
    QStringList lines;
    try {
        vmime::addressList list;
        list.parse(value.toStdString());
        auto add = [&lines](const vmime::mailbox& box) {
            const QString address = fromUtf8(box.getEmail().toString()).simplified();
            if (address.isEmpty()) return;
            QString name = textOf(box.getName()).simplified();
            name.remove(QLatin1Char('"'));
            name.remove(QLatin1Char('\\'));
            lines << (name.isEmpty() ? address : QStringLiteral("\"%1\" <%2>").arg(name, address));
        };
        for (size_t i = 0; i < list.getAddressCount(); ++i) {
            const auto a = list.getAddressAt(i);
            if (auto box = vmime::dynamicCast<const vmime::mailbox>(a)) add(*box);
            else if (auto group = vmime::dynamicCast<const vmime::mailboxGroup>(a))
                for (size_t k = 0; k < group->getMailboxCount(); ++k) add(*group->getMailboxAt(k));
        }
    } catch (const vmime::exception&) {
    }
    return lines.join(QStringLiteral(", "));
}

} // namespace

bool mimeNestedDeeperThan(const QByteArray& raw, int limit) {
    // Each level needs a Content-Type header of its own (a digest's parts default to enclosed messages,
    // whose own header then names the next level), so few such headers bound the depth at once.
    const char* data = raw.constData();
    const qsizetype size = raw.size();
    auto forEachLine = [&](const auto& visit) {
        for (qsizetype at = 0; at < size;) {
            const char* nl = static_cast<const char*>(memchr(data + at, '\n', size_t(size - at)));
            const qsizetype end = nl ? nl - data : size;
            qsizetype length = end - at;
            if (length > 0 && data[at + length - 1] == '\r') --length;
            if (!visit(data + at, length)) return;
            at = end + 1;
        }
    };
    qsizetype headers = 0;
    forEachLine([&](const char* line, qsizetype length) {
        if (isHeader(line, length, "content-type")) ++headers;
        return true;
    });
    if (2 * headers + 1 <= limit) return false;

    // Otherwise the structure itself: a stack of the open multiparts' boundaries, read line by line.
    struct Level {
        QByteArray boundary; // "" until guessed from the first delimiter line, as lenient readers do
        int depth;
        bool digest;
    };
    std::vector<Level> open;
    bool inHeader = true, inType = false;
    int headerDepth = 0; // the level of the entity whose header is being read
    QByteArray type;
    bool deeper = false;
    // A delimiter line of an open multipart: true when the line was one.
    auto delimiter = [&](const char* line, qsizetype length) {
        if (length < 2 || line[0] != '-' || line[1] != '-' || open.empty()) return false;
        const QByteArray text = QByteArray(line + 2, length - 2);
        for (size_t k = open.size(); k-- > 0;) {
            QByteArray& b = open[k].boundary;
            if (b.isEmpty()) {
                b = text.trimmed();
                if (b.endsWith("--")) b.chop(2);
                if (b.isEmpty()) continue;
            }
            if (!text.startsWith(b)) continue;
            const QByteArray rest = text.mid(b.size());
            if (rest.startsWith("--")) { // the end of this multipart
                open.resize(k);
                inHeader = false;
                return true;
            }
            if (!rest.trimmed().isEmpty()) continue;
            open.resize(k + 1); // a new part of this multipart; the ones inside it ended unclosed
            inHeader = true;
            inType = false;
            type.clear();
            headerDepth = open[k].depth;
            return true;
        }
        return false;
    };
    forEachLine([&](const char* line, qsizetype length) {
        if (delimiter(line, length)) return true;
        if (!inHeader) return true;
        if (length > 0) {
            if ((line[0] == ' ' || line[0] == '\t') && inType) {
                type += QByteArray(line, length);
            } else {
                inType = isHeader(line, length, "content-type");
                if (inType) {
                    const char* colon = static_cast<const char*>(memchr(line, ':', size_t(length)));
                    type = QByteArray(colon + 1, length - (colon + 1 - line));
                }
            }
            return true;
        }
        // The header ends: what follows depends on its type.
        const QByteArray value = type.trimmed();
        const QByteArray t = value.toLower();
        const bool inDigest = !open.empty() && open.back().digest && open.back().depth == headerDepth;
        type.clear();
        inType = false;
        if (t.startsWith("multipart/")) {
            open.push_back({boundaryOf(value), headerDepth + 1, t.startsWith("multipart/digest")});
            inHeader = false;
            if (headerDepth + 1 > limit) deeper = true;
        } else if (t.startsWith("message/") || (t.isEmpty() && inDigest)) {
            ++headerDepth; // an enclosed message: its own header follows
            if (headerDepth > limit) deeper = true;
        } else {
            inHeader = false;
        }
        return !deeper;
    });
    return deeper;
}

void readReceivedMessage(const QByteArray& raw, ReceivedMessage& m,
                         const std::function<void(const QString&, const QByteArray&)>& attachment) {
    detail::initLibrary();
    m.errorNumber = 0;
    m.errorText.clear();
    try {
        auto parsed = vmime::make_shared<vmime::message>();
        // The library reads nested parts by recursion: a message nested deeper than any real one is read
        // for its header only and shown as broken.
        const bool tooDeep = mimeNestedDeeperThan(raw, MAX_MIME_DEPTH);
        if (tooDeep) {
            // The header is what comes before the first empty line.
            qsizetype end = raw.indexOf("\r\n\r\n");
            qsizetype keep = end < 0 ? -1 : end + 2;
            const qsizetype lf = raw.indexOf("\n\n");
            if (lf >= 0 && (keep < 0 || lf < end)) keep = lf + 1;
            parsed->getHeader()->parse(raw.left(keep < 0 ? raw.size() : keep).toStdString());
        } else {
            parsed->parse(raw.toStdString());
        }
        auto hdr = parsed->getHeader();
        ReceivedMessage env;
        readEnvelope(hdr, env);
        if (!env.fromAddress.isEmpty() || !env.fromName.isEmpty()) {
            m.fromName = env.fromName;
            m.fromAddress = env.fromAddress;
        }
        if (!env.to.isEmpty()) m.to = env.to;
        if (!env.subject.isEmpty()) m.subject = env.subject;
        if (env.received.isValid()) m.received = env.received;
        m.replyTo = replyToLine(raw);
        m.messageId = fieldText(hdr, vmime::fields::MESSAGE_ID);
        m.references = fieldText(hdr, vmime::fields::REFERENCES);
        m.text.clear();
        if (tooDeep) {
            m.errorNumber = ERR_PATH_FILE_ACCESS;
            m.errorText = QStringLiteral("The message cannot be read - Its parts are nested more than %1 deep")
                              .arg(MAX_MIME_DEPTH);
            return;
        }
        // Every text the message shows, in its order, one after another (HTML made plain text).
        QStringList texts;
        collectTexts(parsed, 0, texts);
        m.text = texts.join(TEXT_PART_SEPARATOR);
        if (!attachment) return;
        // The pictures an HTML text shows inline are listed with the files.
        int n = 0;
        for (const auto& att : vmime::attachmentHelper::findAttachmentsInMessage(
                 parsed, vmime::attachmentHelper::INLINE_OBJECTS)) {
            ++n;
            QString name;
            try {
                name = fromUtf8(att->getName().getConvertedText(vmime::charsets::UTF_8));
            } catch (const vmime::exception&) {
                name = fromUtf8(att->getName().getBuffer());
            }
            const vmime::mediaType type = att->getType();
            if (type.getType() == vmime::mediaTypes::MESSAGE && type.getSubType() == vmime::mediaTypes::MESSAGE_RFC822) {
                // An enclosed message opens as one by its ending: named after its subject.
                if (name.trimmed().isEmpty()) {
                    if (auto enclosed = vmime::dynamicCast<const vmime::messageAttachment>(att)) {
                        ReceivedMessage inner;
                        try {
                            readEnvelope(enclosed->getMessage()->getHeader(), inner);
                        } catch (const vmime::exception&) {
                        }
                        name = inner.subject;
                    }
                }
                if (name.trimmed().isEmpty()) name = QStringLiteral("Message%1").arg(n);
                if (!name.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive)) name += QStringLiteral(".eml");
            } else if (name.trimmed().isEmpty() && type.getType() == vmime::mediaTypes::IMAGE) {
                QString ext = fromUtf8(type.getSubType()).toLower();
                if (ext == QLatin1String("jpeg")) ext = QStringLiteral("jpg");
                static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
                name = QStringLiteral("Picture%1").arg(n) + (plain.match(ext).hasMatch() ? QLatin1Char('.') + ext : QString());
            }
            std::string bytes;
            try {
                vmime::utility::outputStreamStringAdapter out(bytes);
                att->getData()->extract(out);
            } catch (const vmime::exception&) {
                continue; // an attachment that cannot be decoded is not saved
            }
            attachment(name, QByteArray::fromStdString(bytes));
        }
    } catch (const vmime::exception& e) {
        m.errorNumber = ERR_PATH_FILE_ACCESS;
        m.errorText = QStringLiteral("The message cannot be read - ") + detail::describe(e);
    } catch (const std::exception& e) {
        m.errorNumber = ERR_PATH_FILE_ACCESS;
        m.errorText = QStringLiteral("The message cannot be read - ") + QString::fromLocal8Bit(e.what());
    }
}

QStringList saveReceivedAttachments(const QString& folder, const QList<std::pair<QString, QByteArray>>& files,
                                    QStringList* unsaved, int* failure) {
    QStringList saved;
    if (files.isEmpty() || folder.isEmpty()) return saved;
    auto failed = [&](const QString& name, int code) {
        if (unsaved) *unsaved << name;
        if (failure && *failure == 0) *failure = numberForErrno(code);
    };
    if (!QFileInfo(folder).isDir()) resetAttachmentFolder(folder);
    // The message's own names: numbered among themselves, never by asking the disk per try.
    AttachmentNames names;
    QStringList clean;
    for (qsizetype i = 0; i < files.size(); ++i) clean << names.take(files[i].first, int(i + 1));
    // Into the folder itself when none of the names is there yet, else into a new folder inside it, so
    // every file keeps the name it came with (a forward sends it under that name).
    const QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot);
    const QSet<QString> there(present.cbegin(), present.cend());
    QString target = folder;
    if (std::any_of(clean.cbegin(), clean.cend(), [&](const QString& c) { return there.contains(c); })) {
        target.clear();
        for (int k = 2; k < 100000 && target.isEmpty(); ++k) {
            const QString sub = QString::number(k);
            if (there.contains(sub)) continue;
            const QString candidate = folder + QLatin1Char('/') + sub;
            if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) target = candidate;
            else if (errno != EEXIST) break;
        }
        if (target.isEmpty()) {
            const int code = errno == EEXIST ? EIO : errno;
            for (const QString& c : std::as_const(clean)) failed(c, code);
            return saved;
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = target + QLatin1Char('/') + clean[i];
        const QByteArray& bytes = files[i].second;
        // A new file only, never through a link, readable by the user alone and never executable.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            failed(clean[i], errno);
            continue;
        }
        qsizetype done = 0;
        int code = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                code = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        ::fchmod(fd, 0600);
        if (::close(fd) != 0 && code == 0) code = errno;
        if (code != 0) {
            QFile::remove(path);
            failed(clean[i], code);
            continue;
        }
        saved << path;
    }
    return saved;
}

void Session::fetchAttachments() {
    if (m_current < 0 || m_current >= count()) return;
    readCurrent();
}

void Session::deleteCurrent() {
    if (m_current < 0 || m_current >= count() || !m_store)
        throw KvError(ERR_INVALID_PROPERTY, QStringLiteral("Invalid property value"));
    ReceivedMessage& m = m_inbox[size_t(m_current)];
    try {
        auto msg = m_store->messages[size_t(m_current)];
        if (m_store->pop3) {
            // A POP3 session's numbers stay as listed until it ends.
            m_store->folder->deleteMessages(vmime::net::messageSet::byNumber(msg->getNumber()));
        } else {
            // Another client may have expunged messages since the listing: the number taken then may name
            // another message now, the UID never does.
            const vmime::net::message::uid uid = msg->getUID();
            if (uid.empty()) throw KvError(ERR_INVALID_PROPERTY, QStringLiteral("Invalid property value"));
            m_store->folder->deleteMessages(vmime::net::messageSet::byUID(uid));
            m_store->folder->expunge();
        }
    } catch (const vmime::exception& e) {
        throw KvError(ERR_PATH_FILE_ACCESS, detail::describe(e));
    }
    for (const QString& f : std::as_const(m.attachments)) QFile::remove(f);
    if (!m.attachments.isEmpty()) {
        // A folder of its own (made when the names were taken) goes with its files.
        const QString own = QFileInfo(m.attachments.first()).absolutePath();
        if (QDir::cleanPath(own) != QDir::cleanPath(QFileInfo(attachmentFolder).absoluteFilePath()))
            QDir().rmdir(own);
    }
    for (auto it = m_saved.begin(); it != m_saved.end();)
        it = it.value() == m.attachments ? m_saved.erase(it) : std::next(it);
    m.attachments.clear();
}

void Session::deleteCurrentAttachment() {
    if (m_current < 0 || m_current >= count()) return;
    ReceivedMessage& m = m_inbox[size_t(m_current)];
    if (!m.attachments.isEmpty()) QFile::remove(m.attachments.first());
}

namespace {

QString subjectWith(const QString& prefix, const QString& subject) {
    const QString p = prefix.trimmed(); // "Re:" or "Fwd:"
    if (subject.trimmed().startsWith(p, Qt::CaseInsensitive)) return subject.trimmed();
    return prefix + subject.trimmed();
}

QString recipientLine(const QString& name, const QString& address) {
    if (name.isEmpty()) return address;
    QString n = name;
    n.remove(QLatin1Char('"'));
    n.remove(QLatin1Char('\\'));
    return QStringLiteral("\"%1\" <%2>").arg(n, address);
}

} // namespace

OutgoingMessage Session::composeReply() const {
    const ReceivedMessage& m = current();
    OutgoingMessage out;
    out.from = fromAddress();
    out.to = !m.replyTo.isEmpty() ? m.replyTo : recipientLine(m.fromName, m.fromAddress);
    out.subject = subjectWith(QStringLiteral("Re: "), m.subject);
    QStringList quoted;
    const QStringList lines = m.text.split(QLatin1Char('\n'));
    for (const QString& line : lines) quoted << QStringLiteral("> ") + line;
    while (!quoted.isEmpty() && quoted.last() == QLatin1String("> ")) quoted.removeLast();
    out.text = QStringLiteral("\n\n") + quoted.join(QLatin1Char('\n')) + QLatin1Char('\n');
    out.inReplyTo = m.messageId;
    out.references = (m.references + QLatin1Char(' ') + m.messageId).trimmed();
    return out;
}

OutgoingMessage Session::composeForward() const {
    const ReceivedMessage& m = current();
    OutgoingMessage out;
    out.from = fromAddress();
    out.subject = subjectWith(QStringLiteral("Fwd: "), m.subject);
    // The forwarded message is named before its text, as mail programs do.
    QString named = QStringLiteral("\n\n-------- Forwarded Message --------\n");
    named += QStringLiteral("From: ") + recipientLine(m.fromName, m.fromAddress) + QLatin1Char('\n');
    if (m.received.isValid()) named += QStringLiteral("Date: ") + m.received.toString(Qt::RFC2822Date) + QLatin1Char('\n');
    named += QStringLiteral("Subject: ") + m.subject + QLatin1Char('\n');
    if (!m.to.isEmpty()) named += QStringLiteral("To: ") + m.to + QLatin1Char('\n');
    out.text = named + QLatin1Char('\n') + m.text;
    for (const QString& f : m.attachments)
        if (QFileInfo(f).isFile()) out.attachments << f;
    return out;
}

// ---- Hostile input ----

namespace {

// The address of a link tag's href when it is one a reader may follow (web, ftp or mail); "" otherwise.
QString linkTarget(const QString& tag) {
    static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = href.match(tag);
    if (!m.hasMatch()) return {};
    QString url = m.captured(1) + m.captured(2) + m.captured(3);
    url.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QString clean;
    for (const QChar c : std::as_const(url))
        if (!c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) clean += c;
    static const QRegularExpression followable(QStringLiteral("^(https?://|ftp://|mailto:)\\S+$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return followable.match(clean).hasMatch() && clean.size() <= 2048 ? clean : QString();
}

} // namespace

QString htmlToText(const QString& html) {
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},  {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},   {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0xA0)},
        {QStringLiteral("copy"), QChar(0xA9)},      {QStringLiteral("reg"), QChar(0xAE)},
        {QStringLiteral("euro"), QChar(0x20AC)},    {QStringLiteral("shy"), QChar(0xAD)},
        {QStringLiteral("mdash"), QChar(0x2014)},   {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("hellip"), QChar(0x2026)},  {QStringLiteral("auml"), QChar(0xE4)},
        {QStringLiteral("ouml"), QChar(0xF6)},      {QStringLiteral("uuml"), QChar(0xFC)},
        {QStringLiteral("Auml"), QChar(0xC4)},      {QStringLiteral("Ouml"), QChar(0xD6)},
        {QStringLiteral("Uuml"), QChar(0xDC)},      {QStringLiteral("szlig"), QChar(0xDF)}};
    static const QSet<QString> blocks = {
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("br"), QStringLiteral("tr"), QStringLiteral("li"),
        QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
        QStringLiteral("h6"), QStringLiteral("table"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("hr"), QStringLiteral("title")};
    // Elements whose content is never text for the reader.
    static const QSet<QString> hidden = {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("head"),
                                         QStringLiteral("noscript"), QStringLiteral("template"),
                                         QStringLiteral("iframe"), QStringLiteral("object"), QStringLiteral("svg")};
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    auto newline = [&] {
        while (out.endsWith(QLatin1Char(' '))) out.chop(1);
        if (!out.isEmpty() && !out.endsWith(QStringLiteral("\n\n"))) out += QLatin1Char('\n');
    };
    // A link keeps its address after its text, so it can be selected and followed.
    QString linkAddress;
    qsizetype linkStart = 0;
    auto endLink = [&] {
        if (linkAddress.isEmpty()) return;
        if (!out.mid(linkStart).contains(linkAddress)) {
            while (out.endsWith(QLatin1Char(' '))) out.chop(1);
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char(' ');
            out += QLatin1Char('<') + linkAddress + QLatin1Char('>');
        }
        linkAddress.clear();
    };
    while (i < n) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            qsizetype end = i + 1;
            QChar quote;
            while (end < n) { // a ">" inside a quoted attribute does not end the tag
                const QChar d = html[end];
                if (!quote.isNull()) {
                    if (d == quote) quote = QChar();
                } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                    quote = d;
                } else if (d == QLatin1Char('>')) {
                    break;
                }
                ++end;
            }
            const QString tag = html.mid(i + 1, end - i - 1);
            i = end < n ? end + 1 : n;
            static const QRegularExpression nameRe(QStringLiteral("^\\s*(/?)\\s*([A-Za-z][A-Za-z0-9]*)"));
            const auto match = nameRe.match(tag);
            if (!match.hasMatch()) continue;
            const bool closing = !match.captured(1).isEmpty();
            const QString name = match.captured(2).toLower();
            if (!closing && hidden.contains(name) && !tag.trimmed().endsWith(QLatin1Char('/'))) {
                // Skip to the matching end tag, whatever lies between.
                const QRegularExpression close(QStringLiteral("</\\s*%1\\s*>").arg(name),
                                               QRegularExpression::CaseInsensitiveOption);
                const auto found = close.match(html, i);
                i = found.hasMatch() ? found.capturedEnd() : n;
                continue;
            }
            if (name == QLatin1String("a")) {
                endLink();
                if (!closing) {
                    linkAddress = linkTarget(tag);
                    linkStart = out.size();
                }
                continue;
            }
            if (blocks.contains(name)) newline();
            else if (name == QLatin1String("td") || name == QLatin1String("th")) out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype semi = html.indexOf(QLatin1Char(';'), i);
            if (semi > i && semi - i <= 10) {
                const QString ent = html.mid(i + 1, semi - i - 1);
                char32_t code = 0;
                if (ent.startsWith(QLatin1String("#x")) || ent.startsWith(QLatin1String("#X")))
                    code = ent.mid(2).toUInt(nullptr, 16);
                else if (ent.startsWith(QLatin1Char('#')))
                    code = ent.mid(1).toUInt();
                if (code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                    if (code >= 0x20 || code == '\n' || code == '\t') out += QString::fromUcs4(&code, 1);
                    i = semi + 1;
                    continue;
                }
                if (const auto it = named.constFind(ent); it != named.constEnd()) {
                    out += *it;
                    i = semi + 1;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char(' ');
            ++i;
            continue;
        }
        if (c.category() == QChar::Other_Control) {
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    endLink();
    out.replace(QChar(0xA0), QLatin1Char(' '));
    return out.trimmed();
}

namespace {

// At most `bytes` bytes of UTF-8, multi-byte characters kept whole.
QString cutToBytes(const QString& text, int bytes) {
    QString t = text;
    if (t.toUtf8().size() <= bytes) return t;
    while (!t.isEmpty() && t.toUtf8().size() > bytes) t.chop(std::max<qsizetype>(1, (t.toUtf8().size() - bytes) / 4));
    if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
    return t;
}

// The cleaned name split into the part numbered and the extension kept.
struct NameParts {
    QString stem, ext;
    int room = 0; // bytes the stem may take
    QString numbered(int k) const {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        return cutToBytes(stem, room - int(suffix.toUtf8().size())) + suffix + ext;
    }
};

NameParts cleanParts(const QString& raw, int n) {
    QString name = raw;
    // The base name only: whatever folders the sender put in front go.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) name = name.mid(slash + 1);
    QString kept;
    for (const QChar c : std::as_const(name))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control &&
            c.category() != QChar::Other_Format)
            kept += c;
    name = kept.trimmed();
    // "." and ".." are no file names.
    if (name == QLatin1String(".") || name == QLatin1String("..")) name.clear();
    if (name.isEmpty()) name = QStringLiteral("Attachment%1").arg(n);
    // At most 200 bytes, the extension kept.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    NameParts p;
    p.stem = dot > 0 ? name.left(dot) : name;
    p.ext = dot > 0 ? name.mid(dot) : QString();
    if (p.ext.toUtf8().size() > 40) { // no real extension is this long
        p.stem = name;
        p.ext.clear();
    }
    p.room = 200 - int(p.ext.toUtf8().size());
    p.stem = cutToBytes(p.stem, p.room);
    return p;
}

} // namespace

QString cleanAttachmentName(const QString& raw, int n, const std::function<bool(const QString&)>& taken) {
    const NameParts p = cleanParts(raw, n);
    QString name = p.stem + p.ext;
    if (taken && taken(name)) {
        for (int k = 2;; ++k) {
            const QString candidate = p.numbered(k);
            if (!taken(candidate)) return candidate;
        }
    }
    return name;
}

QString AttachmentNames::take(const QString& raw, int n) {
    const NameParts p = cleanParts(raw, n);
    const QString name = p.stem + p.ext;
    if (!m_taken.contains(name)) {
        m_taken.insert(name);
        return name;
    }
    // The next number for this name continues where the last one stopped.
    int k = std::max(2, m_next.value(name));
    QString candidate = p.numbered(k);
    while (m_taken.contains(candidate)) candidate = p.numbered(++k);
    m_next[name] = k + 1;
    m_taken.insert(candidate);
    return candidate;
}

void resetAttachmentFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (dir.exists()) {
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs |
                                                    QDir::NoDotAndDotDot)) {
            if (f.isDir() && !f.isSymLink()) QDir(f.absoluteFilePath()).removeRecursively();
            else QFile::remove(f.absoluteFilePath());
        }
    } else {
        QDir().mkpath(folder);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

} // namespace kv::mail
