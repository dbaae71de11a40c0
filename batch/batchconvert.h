// Converting one picture file into another format, with no window, so the convert run can do many at
// once on worker threads: the picture is read, written to a work file and a small preview is made.
#pragma once

#include <QImage>
#include <QString>

namespace kv::batch {

struct ConvertJob {
    QString source;
    QString output; // the work file written (created new; the caller moves it into place)
    int format = 0; // the imaging layer's file-format number
    int bits = 24;
    int qfactor = 9; // 0..99, lower is better
    int page = 1;    // page of a multi-page source
    int previewSize = 0; // longest side of the preview; 0 makes none
};

struct ConvertResult {
    int error = 0; // 0, or the imaging layer's error number
    int systemError = 0; // the system's errno when the file could not be written (a full disk is said so)
    QImage preview;
};

// Thread-safe. JPEG, PNG and TIFF sources going to true-colour JPEG, PNG, TIFF or BMP are read by
// libvips' own loader for the format their bytes show (never its generic loader); the rest go through
// the imaging layer's codecs. PNG is written at zlib level 6 with adaptive row filters.
ConvertResult convertFile(const ConvertJob& job);

} // namespace kv::batch
