/*
 * Each path is a build-time macro with `relative` appended as given, no separator added, so
 * relative parts start with "/".
 */
#include "testpaths.h"

namespace kvtest {

QString sourcePath(const QString& relative) {
    return QStringLiteral(KV_SOURCE_DIR) + relative;
}

QString programPath(const QString& relative) {
    return QStringLiteral(KV_PROGRAM_DIR) + relative;
}

QString buildPath(const QString& relative) {
    return QStringLiteral(KV_BINARY_DIR) + relative;
}

QString cmakeCommand() {
    return QStringLiteral(KV_CMAKE_COMMAND);
}

} // namespace kvtest
