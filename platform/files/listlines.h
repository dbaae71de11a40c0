// Lists of paths one a line (favourites, quick folders, play lists, slide shows, print layouts): a path that
// holds a line end cannot be one of their lines.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::textfile {

// Whether the text holds a line end (LF or CR): as a line of a list it would read back as two entries, the
// second a relative path.
bool holdsLineBreak(const QString& text);

// As writeLines, but an entry that holds a line end refuses the whole write with KvError 52 (Bad file name or
// number) naming the file, and the old file stays.
void writeListLines(const QString& path, const QStringList& entries);

} // namespace kv::textfile
