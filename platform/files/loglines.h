// The lines of a log: text to read, never entries read back. A line break inside a line (a file named with
// one) is written as the program shows it, <U+000A> (<U+000D>), so the line stays one line of the log;
// textfile::appendLines writes its lines so too. textfile::writeLines, which writes lists, refuses such a
// line instead (error 52, the entry named), since a list would read it back as two entries.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::textfile {

// A log rewritten whole, as textfile::writeLines writes a file.
void writeLogLines(const QString& path, const QStringList& lines);

} // namespace kv::textfile
