// Where the tests find the source tree and the built program folder. The absolute paths are compiled into
// one small file only, so every other test object stays the same in any checkout (the compiler cache
// serves a clone in another folder from what an earlier build filled).
#pragma once

#include <QString>

namespace kvtest {

// A path below the source folder; relative starts with "/", e.g. "/data/Help".
QString sourcePath(const QString& relative = QString());
// A path below the built program folder ("/Kolvanex", "/Bmps").
QString programPath(const QString& relative = QString());

// A path below the build folder (the one `cmake --install` installs from).
QString buildPath(const QString& relative = QString());
// The cmake program that configured the build.
QString cmakeCommand();

} // namespace kvtest
