// Picturize of a 4000 x 3000 photo from a folder of 500 photo JPEGs in 64 x 64 cells, against the floor:
// decoding the 500 tiles at cell size on all cores by the same decode path. Each contender runs in a
// process of its own, so its peak memory is its own; the medians of the runs are reported.
#include "benchpaths.h"
#include "benchsupport.h"

#include "browse/thumbnails.h"
#include "editing/picturize.h"
#include "platform/imaging/imaging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int CELL = 64;

// The whole operation: tiles from the folder, the picture rebuilt, converted back to its depth.
int childWhole(const QString& corpus, int threads) {
    kv::ImagingBitmap bitmap;
    bitmap.setImage(bench::photoImage(bench::CORPUS_W, bench::CORPUS_H), 24);
    const double cpu0 = bench::cpuMsSelf();
    QElapsedTimer t;
    t.start();
    kv::PicturizeTileOptions options;
    options.threads = threads;
    const auto tiles = kv::picturizeTiles(corpus, QSize(CELL, CELL), options);
    const QImage out = kv::picturize(bitmap.image(), QSize(CELL, CELL), tiles);
    bitmap.setImage(out, 24);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tiles.size() != size_t(bench::CORPUS_COUNT) || out.isNull()) return 1;
    bench::printStage(ms, {bench::cpuMsSelf() - cpu0});
    return 0;
}

// The floor: the same decode of every tile at cell size on all cores, nothing else.
int childFloor(const QString& corpus, int threads) {
    const QStringList files = bench::filesIn(corpus);
    std::vector<QImage> tiles(size_t(files.size()));
    const double cpu0 = bench::cpuMsSelf();
    QElapsedTimer t;
    t.start();
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++)
                tiles[size_t(i)] = kv::browse::makeThumbnail(files[i], QSize(CELL, CELL), 24, true).image;
        });
    for (auto& w : workers)
        w.join();
    const double ms = t.nsecsElapsed() / 1e6;
    for (const QImage& i : tiles)
        if (i.size() != QSize(CELL, CELL)) return 1;
    bench::printStage(ms, {bench::cpuMsSelf() - cpu0});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && (std::string(argv[1]) == "--child-whole" || std::string(argv[1]) == "--child-floor")) {
        QCoreApplication app(argc, argv);
        const QString corpus = QString::fromLocal8Bit(argv[2]);
        const int threads = std::atoi(argv[3]);
        return std::string(argv[1]) == "--child-whole" ? childWhole(corpus, threads)
                                                       : childFloor(corpus, threads);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bench::CorpusOptions o(args, bench::CORPUS_COUNT, 3);
    const int runs = o.runs, threads = o.threads;
    const QString corpus = o.corpus;
    if (!bench::ensureCorpus(corpus, bench::intOption(args, QStringLiteral("--corpus-threads"), 0))) return 1;
    std::printf("corpus: %d JPEGs of %dx%d in %s; picture %dx%d, cells %dx%d; %d threads; %d runs\n",
                bench::CORPUS_COUNT, bench::CORPUS_W, bench::CORPUS_H, qPrintable(corpus), bench::CORPUS_W,
                bench::CORPUS_H, CELL, CELL, threads, runs);
    const char* names[] = {"picturize, start to finished picture", "floor: the tiles' decode alone"};
    const char* modes[] = {"--child-whole", "--child-floor"};
    bench::Series times[2];
    std::vector<double> cpu[2];
    for (int r = 0; r < runs; ++r)
        for (int c = 0; c < 2; ++c) {
            const bench::Run o = bench::runSelf({QString::fromLatin1(modes[c]), corpus, QString::number(threads)});
            if (!o.ok) {
                std::fprintf(stderr, "%s failed\n", names[c]);
                return 1;
            }
            times[c].add(o.ms, o.peakKb);
            cpu[c].push_back(o.field(2));
        }
    std::printf("\n%-40s %10s %12s %12s\n", "median of the runs", "time", "cpu time", "peak memory");
    for (int c = 0; c < 2; ++c) {
        std::printf("%-40s %8.0f ms %9.0f ms %9.1f MB\n", names[c], times[c].time(), bench::median(cpu[c]),
                    times[c].peakMb());
        bench::row("picturize: 12-MP photo from 500 tiles, 64 x 64 cells", names[c], times[c].time(), times[c].peakMb());
    }
    std::printf("\npicturize / floor: %.2fx in time, %.2fx in cpu time (target: at most 1.5x)\n",
                times[0].time() / times[1].time(), bench::median(cpu[0]) / bench::median(cpu[1]));
    return 0;
}
