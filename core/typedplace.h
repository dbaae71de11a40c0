// Places the user types (a destination folder, a prefix after a folder, a file name): made whole before
// any question is asked or any file is touched. The process works in the program's own data folder, so a
// relative place taken as it stands would lead the user's files in there.
#pragma once

#include <QString>

namespace kv::typedplace {

// The folder a relative place is taken from: the current folder (where a bare prefix goes) when it is a
// folder, else the folder the explorer shows, else the home folder.
QString baseFolder();

// The typed place as a whole path. "~" and "~/..." start in the home folder ("~name/..." in that user's);
// any other place without a leading "/" starts in `base` (baseFolder() when empty). The rest stays as
// typed, a trailing "/" included. "" stays "".
QString resolved(const QString& typed, const QString& base = {});

// `rest` in `folder`: one "/" between them, whatever the folder ends with.
QString joined(QString folder, const QString& rest);

} // namespace kv::typedplace
