// The worker reading and the sliced writing of a big document.
#include "frame/textfeed.h"

#include "frame/childfm2.h"
#include "platform/text/richtext.h"
#include "platform/files/textfile.h"
#include "platform/system/offthread.h"

#include <QFile>
#include <QPromise>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <mutex>
#include <new>
#include <optional>

namespace kv {

// What the worker hands on: decoded plain text, or a stretch of the RTF; the last part may carry the
// reading's failure instead.
struct TextFeed::Part {
    QString text;
    richtext::Stretch rich;
    // Plain text: what was shown so far was decoded wrongly; the document starts again with this part.
    bool restart = false;
    std::optional<KvError> error;
};

namespace {

// A slice writes until this much time has passed, then lets pending input run. A part of a slice takes
// under a millisecond, so a slice overruns its time by little; with the paint that follows, one turn of
// the event loop stays well under a frame.
constexpr qint64 SLICE_MS = 6;
constexpr qsizetype PART_CHARS = 16 * 1024;
// The first read is small so that the first page shows at once; later reads are larger.
constexpr qint64 FIRST_READ_BYTES = 64 * 1024;
constexpr qint64 READ_BYTES = 4 * 1024 * 1024;
constexpr qsizetype FIRST_RICH_ITEMS = 2'000;
constexpr qsizetype RICH_ITEMS = 20'000;

using PartPtr = std::shared_ptr<TextFeed::Part>;

std::mutex g_hookLock;
std::function<void()>& partHook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()> currentHook() {
    std::lock_guard lock(g_hookLock);
    return partHook();
}

bool handOn(QPromise<PartPtr>& promise, PartPtr part, const std::function<void()>& hook) {
    if (promise.isCanceled()) return false;
    promise.addResult(std::move(part));
    if (hook) hook();
    return !promise.isCanceled();
}

KvError readFailure(const QString& path) {
    return KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS), path);
}

// Plain text as textfile::decode gives it for the whole file (UTF-8 when all of it is valid UTF-8, else
// Windows-1252), decoded and handed on a read at a time. Invalid UTF-8 found late means Windows-1252 after
// all: when only ASCII was handed on so far that reads the same in both, the rest follows as Windows-1252;
// otherwise the text starts again from the file's beginning.
void readPlain(QPromise<PartPtr>& promise, const QString& path, const std::function<void()>& hook) {
    QFile file;
    openDocumentFile(path, file);
    bool utf8 = true;
    bool nonAscii = false; // handed on as UTF-8 something that Windows-1252 would read otherwise
    bool first = true;
    QByteArray carry;      // a UTF-8 sequence cut off by the read
    qint64 chunk = FIRST_READ_BYTES;
    for (;;) {
        QByteArray bytes = carry + file.read(chunk);
        carry.clear();
        if (file.error() != QFileDevice::NoError) throw readFailure(path);
        const bool atEnd = file.atEnd();
        auto part = std::make_shared<TextFeed::Part>();
        qsizetype cut = bytes.size();
        if (!atEnd) {
            if (utf8) cut = wholeUtf8Length(bytes);
            // A CR LF pair never splits over two parts: a CR alone would end a line of its own.
            if (cut > 0 && bytes[cut - 1] == '\r') --cut;
        }
        carry = bytes.sliced(cut);
        bytes.truncate(cut);
        if (utf8) {
            // A byte-order mark is skipped at the file's start only.
            QStringDecoder decoder(QStringDecoder::Utf8, first ? QStringDecoder::Flag::Stateless
                                                               : QStringDecoder::Flag::Stateless |
                                                                     QStringDecoder::Flag::ConvertInitialBom);
            part->text = decoder.decode(bytes);
            if (decoder.hasError()) {
                utf8 = false;
                if (nonAscii) {
                    part->text.clear();
                    part->restart = true;
                    carry.clear();
                    if (!file.seek(0)) throw readFailure(path);
                    chunk = FIRST_READ_BYTES;
                    first = true;
                    if (!handOn(promise, std::move(part), hook)) return;
                    continue;
                }
                part->text = textfile::decodeWindows1252(bytes);
            } else {
                nonAscii = nonAscii || std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return c & 0x80; });
            }
        } else {
            part->text = textfile::decodeWindows1252(bytes);
        }
        first = false;
        if (!handOn(promise, std::move(part), hook) || atEnd) return;
        chunk = READ_BYTES;
    }
}

void readRich(QPromise<PartPtr>& promise, const QString& path, const std::function<void()>& hook) {
    const QByteArray bytes = readDocumentFile(path);
    richtext::parse(
        bytes,
        [&](richtext::Stretch&& stretch) {
            auto part = std::make_shared<TextFeed::Part>();
            part->rich = std::move(stretch);
            return handOn(promise, std::move(part), hook);
        },
        FIRST_RICH_ITEMS, RICH_ITEMS);
}

} // namespace

qsizetype nextTextPartEnd(const QString& text, qsizetype from, qsizetype maxChars) {
    const qsizetype end = std::min(text.size(), from + std::max<qsizetype>(1, maxChars));
    if (end == text.size()) return end;
    const qsizetype lf = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (lf >= from) return lf + 1;
    // One very long line: a cut inside it, never between CR and LF.
    if (text.at(end - 1) == QLatin1Char('\r')) return end - 1 > from ? end - 1 : end + 1;
    return end;
}

qsizetype wholeUtf8Length(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    // The last lead byte among the last four, and whether its sequence is complete.
    for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) == 0x80) continue;
        const qsizetype need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return n - i >= need ? n : i;
    }
    return n;
}

void TextFeed::setPartHook(std::function<void()> hook) {
    std::lock_guard lock(g_hookLock);
    partHook() = std::move(hook);
}

TextFeed::TextFeed(QTextDocument* doc, QObject* parent) : QObject(parent), m_doc(doc) {
    connect(&m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &TextFeed::partsReady);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &TextFeed::partsReady);
}

TextFeed::~TextFeed() {
    m_watcher.disconnect(this);
    m_watcher.future().cancel();
}

void TextFeed::begin() {
    m_running = true;
    m_taken = 0;
    m_pos = 0;
    m_length = 0;
    m_shown = false;
    m_part.reset();
    m_writer.reset();
    // No undo history of the loading: it would double the memory.
    m_undo = m_doc->isUndoRedoEnabled();
    m_doc->setUndoRedoEnabled(false);
    if (m_rich) m_writer = std::make_unique<richtext::Writer>(*m_doc);
}

void TextFeed::start(const QString& path) {
    m_rich = false;
    run(path);
}

void TextFeed::startRich(const QString& path) {
    m_rich = true;
    run(path);
}

void TextFeed::run(const QString& path) {
    begin();
    // The worker gets the path by value and touches nothing of the window.
    m_watcher.setFuture(QtConcurrent::run(windowWorkPool(),
        [path, rich = m_rich, hook = currentHook()](QPromise<PartPtr>& promise) {
            auto failure = [&](const KvError& e) {
                auto part = std::make_shared<Part>();
                part->error = e;
                promise.addResult(std::move(part));
            };
            try {
                if (rich)
                    readRich(promise, path, hook);
                else
                    readPlain(promise, path, hook);
            } catch (const KvError& e) {
                failure(e);
            } catch (const std::bad_alloc&) {
                failure(KvError(ERR_OUT_OF_MEMORY, errorDescription(ERR_OUT_OF_MEMORY), path));
            }
        }));
}

void TextFeed::partsReady() {
    if (m_running) schedule();
}

void TextFeed::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &TextFeed::writeSlice);
}

void TextFeed::writeSlice() {
    m_scheduled = false;
    if (!m_running) return;
    if (!m_doc) {
        m_running = false;
        return;
    }
    const QDeadlineTimer until(SLICE_MS);
    const QFuture<PartPtr> future = m_watcher.future();
    bool wrote = false;
    do {
        if (!m_part) {
            if (m_taken >= future.resultCount()) break;
            m_part = future.resultAt(m_taken++);
            m_pos = 0;
            if (m_part->error) {
                m_running = false;
                m_doc->setUndoRedoEnabled(m_undo);
                emit failed(*m_part->error);
                return;
            }
            if (m_part->restart) {
                m_doc->clear();
                m_length = 0;
            }
        }
        if (writePart(*m_part, until)) {
            // Its memory goes now; the worker never touches a part it has handed on.
            *m_part = Part{};
            m_part.reset();
        }
        wrote = true;
    } while (!until.hasExpired());
    if (wrote && !m_shown) {
        m_shown = true;
        emit firstPart();
    }
    if (m_part || m_taken < future.resultCount()) {
        schedule();
        return;
    }
    if (future.isFinished()) done();
}

bool TextFeed::writePart(Part& part, const QDeadlineTimer& until) {
    if (m_rich) return m_writer->write(part.rich, m_pos, until);
    QTextCursor cursor(m_doc);
    cursor.movePosition(QTextCursor::End);
    // One edit block a slice: the view's layout hears of the change once, not once a part (each telling
    // lays out the last page again and resizes the scroll bars).
    cursor.beginEditBlock();
    while (m_pos < part.text.size()) {
        const qsizetype end = nextTextPartEnd(part.text, m_pos, PART_CHARS);
        cursor.insertText(QStringView(part.text).mid(m_pos, end - m_pos).toString());
        m_length += end - m_pos;
        m_pos = end;
        if (until.hasExpired()) break;
    }
    cursor.endEditBlock();
    return m_pos >= part.text.size();
}

void TextFeed::done() {
    m_running = false;
    qint64 length = m_length;
    if (m_rich) {
        m_writer->finish();
        m_writer.reset();
        length = richtext::countAsFile(*m_doc);
    }
    m_doc->setUndoRedoEnabled(m_undo);
    // The parts held by the finished reading go with it.
    m_watcher.setFuture(QFuture<PartPtr>());
    emit finished(length);
}

} // namespace kv
