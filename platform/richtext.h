// Our RTF reader onto QTextDocument: paragraphs, line breaks and tabs, bold, italic, underline, strike,
// size, the font and colour tables, highlight, alignment and indents, code-page bytes and Unicode escapes,
// PNG and JPEG pictures, and table rows as tab-separated text. Other destinations are skipped. Nothing
// here writes RTF.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kv::richtext {

// True when the bytes begin with "{\rtf" (blanks and a byte-order mark before it allowed).
bool isRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF. Malformed input (cut off, unbalanced, deeply nested,
// oversized numbers or binary runs) never throws: what could be read is shown.
void read(const QByteArray& bytes, QTextDocument& doc);

// The document's length as a file holds it: its characters, each paragraph end counting two (CR LF).
qint64 countAsFile(const QTextDocument& doc);

} // namespace kv::richtext
