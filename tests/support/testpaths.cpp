#include "testpaths.h"

namespace kvtest {

QString sourcePath(const QString& relative) {
    return QStringLiteral(KV_SOURCE_DIR) + relative;
}

QString programPath(const QString& relative) {
    return QStringLiteral(KV_PROGRAM_DIR) + relative;
}

} // namespace kvtest
