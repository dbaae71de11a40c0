// What the benchmarks share: the photograph-like test picture and the process's peak memory.
#pragma once

#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace bench {

// One row of bench/run-all's table: the program's figure first, then each contender's, under one job.
inline void row(const char* job, const char* who, double ms, double peakMb) {
    std::printf("row\t%s\t%s\t%.2f\t%.1f\n", job, who, ms, peakMb);
}

// Peak resident size of this process in kilobytes.
inline long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A photograph-like picture: smooth gradients, edges and fine noise, so a JPEG of it has realistic detail.
inline QImage photoImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24u)) - 12;
            const int r = std::clamp((x * 255) / w + n + ((x / 150 + y / 150) % 2) * 30, 0, 255);
            const int g = std::clamp((y * 255) / h + n, 0, 255);
            const int b = std::clamp(((x + y) * 255) / (w + h) - n, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

// The same picture written as a quality-90 JPEG; the benchmark ends when it cannot be written.
inline void makePhoto(const QString& path, int w, int h) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(photoImage(w, h))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace bench
