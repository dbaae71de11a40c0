// The worker read and the sliced appending of a big plain-text document.
#include "frame/textfeed.h"

#include "frame/childfm2.h"
#include "platform/textfile.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

// A slice appends parts until this much time has passed (or this many parts are in), then lets pending
// input run. A part takes under a millisecond, so a slice overruns its time by little; with the paint
// that follows, one turn of the event loop stays well under a frame.
constexpr qint64 SLICE_NS = 6'000'000;
constexpr int SLICE_PARTS = 64;
constexpr qsizetype PART_CHARS = 16 * 1024;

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

TextFeed::TextFeed(QTextDocument* doc, QObject* parent) : QObject(parent), m_doc(doc) {
    connect(&m_watcher, &QFutureWatcher<Loaded>::finished, this, &TextFeed::onLoaded);
}

TextFeed::~TextFeed() = default;

void TextFeed::start(const QString& path) {
    m_running = true;
    // The worker gets the path by value and touches nothing of the window.
    m_watcher.setFuture(QtConcurrent::run([path]() -> Loaded {
        Loaded out;
        try {
            out.text = textfile::decode(readDocumentFile(path));
        } catch (const KvError& e) {
            out.error = e;
        } catch (const std::bad_alloc&) {
            out.error = KvError(ERR_OUT_OF_MEMORY, errorDescription(ERR_OUT_OF_MEMORY), path);
        }
        return out;
    }));
}

void TextFeed::onLoaded() {
    Loaded loaded = m_watcher.result();
    if (loaded.error) {
        m_running = false;
        emit failed(*loaded.error);
        return;
    }
    m_text = std::move(loaded.text);
    m_pos = 0;
    // No undo history of the loading: it would double the memory.
    m_undo = m_doc->isUndoRedoEnabled();
    m_doc->setUndoRedoEnabled(false);
    appendSlice();
}

void TextFeed::appendSlice() {
    const bool first = m_pos == 0;
    QElapsedTimer t;
    t.start();
    QTextCursor cursor(m_doc);
    cursor.movePosition(QTextCursor::End);
    int parts = 0;
    // One edit block a slice: the view's layout hears of the change once, not once a part (each telling
    // lays out the last page again and resizes the scroll bars).
    cursor.beginEditBlock();
    do {
        const qsizetype end = nextTextPartEnd(m_text, m_pos, PART_CHARS);
        cursor.insertText(QStringView(m_text).mid(m_pos, end - m_pos).toString());
        m_pos = end;
    } while (m_pos < m_text.size() && ++parts < SLICE_PARTS && t.nsecsElapsed() < SLICE_NS);
    cursor.endEditBlock();
    if (first) emit firstPart();
    if (m_pos < m_text.size()) {
        QTimer::singleShot(0, this, &TextFeed::appendSlice);
        return;
    }
    m_doc->setUndoRedoEnabled(m_undo);
    const qint64 length = m_text.size();
    m_text.clear();
    m_text.squeeze();
    m_running = false;
    emit finished(length);
}

} // namespace kv
