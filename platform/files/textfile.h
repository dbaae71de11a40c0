// The program's text files: CR LF lines, UTF-8 with a Windows-1252 fallback, atomic whole-file rewrites,
// and the item rule of the settings files.
#pragma once

#include "platform/system/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::textfile {

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decode(const QByteArray& bytes);
// Windows-1252, byte for byte.
QString decodeWindows1252(const QByteArray& bytes);
// Text as lines: a line ends in LF, CR LF or a lone CR; a final line end adds no empty line.
QStringList splitLines(const QString& text);

// The largest list, log or settings file read: a bigger one is no file of the program's.
inline constexpr qint64 MAX_TEXT_FILE_BYTES = qint64(64) << 20;
// The most lines such a file holds. Each line becomes an entry of a list box, which costs far more than its
// bytes and time to fill on the window thread: a file of short lines under the byte limit would otherwise
// hold tens of millions.
inline constexpr qsizetype MAX_TEXT_FILE_LINES = 100000;
// The longest line such a file holds, in bytes. No entry of a list (a path, an address, a web address) comes
// near it, and a list box lays out one line of megabytes for minutes.
inline constexpr qsizetype MAX_TEXT_LINE_BYTES = qsizetype(32) << 10;

// Whole file as lines; a line ends in CR LF, LF or a lone CR, a final line end adds no empty line. Only a
// regular file is read. Throws KvError: 53 when the file does not exist, 7 when it is larger than
// MAX_TEXT_FILE_BYTES, holds more than MAX_TEXT_FILE_LINES lines or a line longer than MAX_TEXT_LINE_BYTES
// (found while reading: no longer list is ever built), 75 when it cannot be read (a folder, a FIFO or a device
// among them).
QStringList readLines(const QString& path);
// A log's newest lines: as readLines, but a log of more than MAX_TEXT_FILE_LINES lines gives its last
// MAX_TEXT_FILE_LINES instead of error 7 (a line past MAX_TEXT_LINE_BYTES still gives 7).
QStringList readLastLines(const QString& path);
// A list that is not made of lines (an XML list): the whole text, bounded by MAX_TEXT_FILE_BYTES alone, for
// its reader to bound by its entries. Throws KvError as readLines.
QString readText(const QString& path);

// Replaces the whole file by the program's one saving road (files::replaceFile); every line, the last
// included, ends in CR LF. Throws KvError (61 disk full, 70 permission denied, 76 path not found, 75
// otherwise) and leaves the old file untouched.
// A line that holds a line end (a file named with one) refuses the whole write with KvError 52 naming it,
// since a list would read it back as two entries, the second a relative path.
void writeLines(const QString& path, const QStringList& lines);
void writeBytes(const QString& path, const QByteArray& bytes);
// Whether a text holds a line end (LF or CR), so cannot be one line of a list.
bool holdsLineBreak(const QString& text);
// A log rewritten whole: its lines are text to read, never entries read back, so a line break inside a line
// is written as the program shows it, <U+000A> (<U+000D>), and the line stays one line; appendLines writes so.
void writeLogLines(const QString& path, const QStringList& lines);

// Appends lines (each ended by CR LF) to a log-style file, creating it when missing: every write checked
// and the bytes on the disk before it returns. A failure takes back what went in, so the log stays as it
// was, and throws KvError (61, 70, 76, 75) naming the file.
void appendLines(const QString& path, const QStringList& lines);
void appendLine(const QString& path, const QString& line);

// Writes a number as the settings files do: shortest decimal form, one blank before it when not
// negative (the minus sign takes that place otherwise) and one blank after it.
QString numberItem(double value);
QString numberItem(qint64 value);

// Reads items across lines by the settings files' rule: blanks before an item are skipped; a number
// ends at a blank, a comma or the line end; a text runs to the next comma or the line end; the blanks
// and one comma that follow an item are passed over with it; an empty line gives an empty text.
class ItemReader {
  public:
    explicit ItemReader(QStringList lines);

    // Throws KvError 62 past the end of the file, 13 when the item is not a number.
    double readNumber();
    // Throws KvError 62 past the end of the file.
    QString readText();
    // A loosely typed item: a double when it reads as a number, else a QString (text rule).
    // Throws KvError 62 past the end of the file.
    QVariant readValue();
    // One whole line from the current position (the rest of a partly read line); 62 past the end.
    QString readLine();
    bool atEnd() const;
    // True when nothing of the current line has been read yet.
    bool atLineStart() const;

  private:
    void skipBlanks();
    void passSeparator();
    void ensureItem();
    QString takeNumberToken();
    QString takeTextToken();

    QStringList m_lines;
    int m_line = 0;
    int m_col = 0;
};

} // namespace kv::textfile
