/*
 * Returns the benchmark paths that the build compiles in as macros.
 */
#include "benchpaths.h"

namespace kvbench {

QString corpusDir() {
    return QStringLiteral(KV_BENCH_CORPUS_DIR);
}

QString bmpDir() {
    return QStringLiteral(KV_BENCH_BMP_DIR);
}

QString thumbnailsProgram() {
    return QStringLiteral(KV_BENCH_THUMBNAILS);
}

} // namespace kvbench
