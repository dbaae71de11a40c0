// Our RTF reader onto QTextDocument: paragraphs, line breaks and tabs, bold, italic, underline, strike,
// size, the font and colour tables, highlight, alignment and indents, code-page bytes and Unicode escapes,
// PNG and JPEG pictures, and table rows as tab-separated text. Other destinations are skipped. Nothing
// here writes RTF.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <functional>

class QTextDocument;

namespace kv::richtext {

// True when the bytes begin with "{\rtf" (blanks and a byte-order mark before it allowed).
bool isRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF, in one edit. Malformed input (cut off, unbalanced, deeply
// nested, oversized numbers or binary runs) never throws: what could be read is shown.
void read(const QByteArray& bytes, QTextDocument& doc);

// A stretch of the document as the reader produced it, with nothing of a document in it, so that a worker
// can read while the window thread writes what is read so far. Formats are numbered once over the whole
// reading; a stretch carries those it uses first.
struct Stretch {
    enum class Kind : quint8 {
        Text,        // text[from, from + length) in char format `format`
        BlockFormat, // the current paragraph gets block format `format`
        NewBlock,    // a new paragraph starts, its char format `format`
        Picture,     // pictures[from] in (image) char format `format`
    };
    struct Item {
        Kind kind;
        int format;
        qsizetype from;
        qsizetype length;
    };
    QString text;
    QList<Item> items;
    QList<QTextCharFormat> newCharFormats;
    QList<QTextBlockFormat> newBlockFormats;
    QList<std::pair<QString, QImage>> pictures; // resource name, picture
};

// Reads the RTF into stretches handed to `take` in order: the first after about `firstItems` items (a first
// page shows early), the others after about `items`. `take` returns false to stop the reading. Never throws.
void parse(const QByteArray& bytes, const std::function<bool(Stretch&&)>& take, qsizetype firstItems,
           qsizetype items);

// Writes stretches into a document on its own thread. The document is emptied and keeps no undo history of
// the writing until finish().
class Writer {
  public:
    explicit Writer(QTextDocument& doc);
    // Writes the stretch's items from `next` on, in one edit, until all are in or `until` has passed (one
    // item at least). True when the stretch is all in.
    bool write(const Stretch& stretch, qsizetype& next, QDeadlineTimer until = QDeadlineTimer::Forever);
    // Restores the document's undo history.
    void finish();

  private:
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    QList<QTextCharFormat> m_charFormats;
    QList<QTextBlockFormat> m_blockFormats;
    bool m_undo;
};

// The document's length as a file holds it: its characters, each paragraph end counting two (CR LF).
qint64 countAsFile(const QTextDocument& doc);

} // namespace kv::richtext
