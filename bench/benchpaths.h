// Where the benchmarks keep their generated pictures and find the thumbnail benchmark (its 1/8-decode
// floor serves the HTML pages benchmark too). The absolute paths live in one small file, so the other benchmark objects are the same in any
// checkout and the compiler cache serves them to a clone in another folder.
#pragma once

#include <QString>

namespace kvbench {

QString corpusDir();        // the thumbnail corpus
QString bmpDir();           // the zip benchmark's uncompressed pictures
QString thumbnailsProgram(); // the thumbnail benchmark, "" when it is not built

} // namespace kvbench
