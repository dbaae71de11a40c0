// Saving over a TIFF of many one-pixel pages after a change to its first page, as a picture window does
// (the file's page count, page 1 loaded and changed, the file written again with the other pages kept as
// they lie), for 10,000 and 100,000 pages, beside `cp` of the same file (the floor: its bytes read and
// written once). Each measurement runs in a fresh process so its peak memory is its own: it should not grow
// with the count of pages beyond the file's bytes, and the time should grow in proportion to them.
#include "benchsupport.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_keep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

// A little-endian TIFF of `pages` pages of one 8-bit grey pixel each, written byte by byte (every page a
// directory of nine entries after its one-byte strip), so making it costs nothing next to what is measured.
bool makePages(const QString& path, int pages) {
    QByteArray out("II*\0\0\0\0\0", 8);
    const auto put16 = [&out](quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto set32 = [&out](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    qsizetype link = 4;
    for (int p = 0; p < pages; ++p) {
        const quint32 strip = quint32(out.size());
        out.append(char(p & 0xFF)).append('\0');
        set32(link, quint32(out.size()));
        put16(9);
        const auto entry = [&](quint32 tag, quint32 type, quint32 value) {
            put16(tag), put16(type), put32(1);
            if (type == 3) put16(value), put16(0);
            else put32(value);
        };
        entry(256, 3, 1);     // width
        entry(257, 3, 1);     // height
        entry(258, 3, 8);     // bits per sample
        entry(259, 3, 1);     // no compression
        entry(262, 3, 1);     // black is zero
        entry(273, 4, strip); // strip offset
        entry(277, 3, 1);     // samples per pixel
        entry(278, 3, 1);     // rows per strip
        entry(279, 4, 1);     // strip bytes
        link = out.size();
        put32(0);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// The save as a picture window makes it over its own file, page 1 changed. Prints "ms peak-kb".
int stage(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    kv::ImagingBitmap b;
    b.GetFileInfo(path, 1);
    const int total = b.InfoTotalPages;
    const double counted = clock.nsecsElapsed() / 1e6;
    b.Load(path, 0, 1, 1);
    kv::ImagingPage page = b.currentPage();
    page.image.invertPixels();
    int failedPage = 0, pages = 0;
    QString why;
    const double copyStart = clock.nsecsElapsed() / 1e6;
    const int result = kv::imaging::replaceTiffPage(path, 1, page, total, failedPage, pages, why);
    if (result != 0 || pages != total) {
        std::fprintf(stderr, "save failed: %d (page %d of %d)\n", result, failedPage, pages);
        return 2;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    std::fprintf(stderr, "pages counted in %.1f ms, written in %.1f ms\n", counted, ms - copyStart);
    bench::printStage(ms);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--stage") == 0) return stage(QString::fromLocal8Bit(argv[2]));
    const int runs = bench::runsOption(app.arguments(), 3);
    QTemporaryDir dir;
    std::printf("%d runs each, medians; each save in a fresh process\n\n", runs);
    std::printf("%-10s %-44s %10s %10s %10s\n", "pages", "contender", "ms", "peak MB", "file MB");
    for (const int count : {10000, 100000}) {
        const QString file = dir.filePath(QStringLiteral("pages-%1.tif").arg(count));
        if (!makePages(file, count)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        const double fileMb = QFileInfo(file).size() / 1048576.0;
        bench::Series save, copy;
        for (int i = 0; i < runs; ++i) {
            const bench::Run r = bench::runSelf({QStringLiteral("--stage"), file});
            if (r.ok) save.add(r.ms, r.peakKb);
            const bench::Run c = bench::run({QStringLiteral("cp"), file, dir.filePath(QStringLiteral("copy.tif"))});
            if (c.ok) copy.add(c.ms, c.peakKb);
        }
        const std::string job = "many-page save: TIFF of " + std::to_string(count) + " one-pixel pages, page 1 changed";
        for (const auto& [name, s] : {std::pair{"save over its own file (layer)", &save}, std::pair{"cp of the file", &copy}}) {
            if (s->empty()) {
                std::printf("%-10d %-44s %10s\n", count, name, "failed");
                continue;
            }
            std::printf("%-10d %-44s %10.1f %10.1f %10.2f\n", count, name, s->time(), s->peakMb(), fileMb);
            bench::row(job, name, s->time(), s->peakMb());
        }
    }
    return 0;
}
