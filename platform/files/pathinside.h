// Whether a path lies in a folder, for paths that may not be made yet: one rule for every caller.
#pragma once

#include <QString>

namespace kv::pathinside {

// The path made absolute and clean, with links resolved as far as it exists; the part not made yet
// follows as written. "/" gives "".
QString resolved(const QString& path);

// True when `path` is `folder` or lies below it, both taken as resolved() gives them at the time of the
// call (a link into the folder counts as inside, a name that only starts like the folder does not).
bool liesWithin(const QString& path, const QString& folder);

// The one rule for "the same file": where both exist, one file on the disk (one device and inode: a link,
// another spelling and a hard link all count); otherwise the same path as resolved() gives it. Empty
// names are never the same file.
bool sameFile(const QString& a, const QString& b);

} // namespace kv::pathinside
