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

} // namespace kv::pathinside
