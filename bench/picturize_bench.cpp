// Picturize of a 4000 x 3000 photo from a folder of 500 photo JPEGs in 64 x 64 cells, against the floor:
// decoding the 500 tiles at cell size on all cores by the same decode path. Each contender runs in a
// process of its own, so its peak memory is its own; the medians of the runs are reported.
#include "benchpaths.h"
#include "benchsupport.h"

#include "browse/thumbnails.h"
#include "editing/picturize.h"
#include "platform/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int CORPUS_COUNT = 500;
constexpr int PHOTO_W = 4000, PHOTO_H = 3000;
constexpr int CELL = 64;
// The thumbnail benchmark's corpus stamp: its folder is used as it stands when present.
const char* const CORPUS_STAMP = "corpus-v1-500x4000x3000-q90";

long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// CPU time of this process so far (all threads), in milliseconds.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

quint32 xorshift(quint32& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// The thumbnail benchmark's photo for an index: gradient sky, soft shapes with hard edges, sensor noise.
QImage makePhoto(int index) {
    quint32 seed = 0x9E3779B9u ^ quint32(index * 2654435761u);
    auto rnd = [&](int n) { return int(xorshift(seed) % quint32(n)); };
    QImage img(PHOTO_W, PHOTO_H, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, PHOTO_H);
    sky.setColorAt(0, QColor::fromHsv(190 + rnd(40), 90 + rnd(80), 200 + rnd(55)));
    sky.setColorAt(0.55, QColor::fromHsv(rnd(360), 40 + rnd(60), 150 + rnd(80)));
    sky.setColorAt(1, QColor::fromHsv(60 + rnd(80), 120 + rnd(100), 40 + rnd(80)));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient g(rnd(PHOTO_W), rnd(PHOTO_H), 100 + rnd(900));
        const QColor c = QColor::fromHsv(rnd(360), 60 + rnd(180), 40 + rnd(200));
        g.setColorAt(0, c);
        g.setColorAt(1, c.darker(120 + rnd(100)));
        p.setBrush(g);
        const QRect r(rnd(PHOTO_W), rnd(PHOTO_H), 100 + rnd(1400), 100 + rnd(1100));
        if (i % 2)
            p.drawEllipse(r.translated(-r.width() / 2, -r.height() / 2));
        else
            p.drawRect(r.translated(-r.width() / 2, -r.height() / 2));
    }
    p.end();
    for (int y = 0; y < PHOTO_H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < PHOTO_W; ++x) {
            const quint32 n = xorshift(seed);
            const int d = int(n & 15) - 8, dr = int((n >> 4) & 7) - 4, db = int((n >> 7) & 7) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d + dr, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d + db, 0, 255));
        }
    }
    return img;
}

bool corpusReady(const QString& dir) {
    QFile s(dir + QStringLiteral("/.stamp"));
    return s.open(QIODevice::ReadOnly) && s.readAll() == CORPUS_STAMP;
}

bool makeCorpus(const QString& dir, int threads) {
    if (corpusReady(dir)) return true;
    QDir().mkpath(dir);
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (int i = next++; i < CORPUS_COUNT; i = next++) {
                QImageWriter writer(dir + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                    "jpeg");
                writer.setQuality(90);
                if (!writer.write(makePhoto(i))) ++failed;
            }
        });
    for (auto& w : workers)
        w.join();
    if (failed) return false;
    QFile s(dir + QStringLiteral("/.stamp"));
    return s.open(QIODevice::WriteOnly) && s.write(CORPUS_STAMP) > 0;
}

// The whole operation: tiles from the folder, the picture rebuilt, converted back to its depth.
int childWhole(const QString& corpus, int threads) {
    kv::ImagingBitmap bitmap;
    bitmap.setImage(bench::photoImage(PHOTO_W, PHOTO_H), 24);
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    kv::PicturizeTileOptions options;
    options.threads = threads;
    const auto tiles = kv::picturizeTiles(corpus, QSize(CELL, CELL), options);
    const QImage out = kv::picturize(bitmap.image(), QSize(CELL, CELL), tiles);
    bitmap.setImage(out, 24);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tiles.size() != size_t(CORPUS_COUNT) || out.isNull()) return 1;
    std::printf("%.1f %ld %.1f\n", ms, peakKb(), cpuMs() - cpu0);
    return 0;
}

// The floor: the same decode of every tile at cell size on all cores, nothing else.
int childFloor(const QString& corpus, int threads) {
    QStringList files;
    for (const QString& n : QDir(corpus).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << corpus + QLatin1Char('/') + n;
    std::vector<QImage> tiles(size_t(files.size()));
    const double cpu0 = cpuMs();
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
    std::printf("%.1f %ld %.1f\n", ms, peakKb(), cpuMs() - cpu0);
    return 0;
}

struct Outcome {
    bool ok = false;
    double ms = 0;
    long peakKb = 0;
    double cpuMs = 0;
};

Outcome runChild(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    Outcome o;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return o;
    const QStringList parts =
        QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    o.ms = parts.value(0).toDouble();
    o.peakKb = parts.value(1).toLong();
    o.cpuMs = parts.value(2).toDouble();
    o.ok = o.ms > 0;
    return o;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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
    QString corpus = kvbench::corpusDir();
    int runs = 3, threads = std::max(1, QThread::idealThreadCount()), makers = 3;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--corpus")) corpus = args[i + 1];
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--threads")) threads = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--corpus-threads")) makers = std::max(1, args[i + 1].toInt());
    }
    if (!corpusReady(corpus)) {
        std::printf("Making the corpus in %s with %d threads (once) ...\n", qPrintable(corpus), makers);
        std::fflush(stdout);
        if (!makeCorpus(corpus, makers)) {
            std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(corpus));
            return 1;
        }
    }
    std::printf("corpus: %d JPEGs of %dx%d in %s; picture %dx%d, cells %dx%d; %d threads; %d runs\n",
                CORPUS_COUNT, PHOTO_W, PHOTO_H, qPrintable(corpus), PHOTO_W, PHOTO_H, CELL, CELL, threads,
                runs);
    const char* names[] = {"picturize, start to finished picture", "floor: the tiles' decode alone"};
    const char* modes[] = {"--child-whole", "--child-floor"};
    std::vector<double> times[2], cpu[2];
    long peaks[2] = {0, 0};
    for (int r = 0; r < runs; ++r)
        for (int c = 0; c < 2; ++c) {
            const Outcome o = runChild({QString::fromLatin1(modes[c]), corpus, QString::number(threads)});
            if (!o.ok) {
                std::fprintf(stderr, "%s failed\n", names[c]);
                return 1;
            }
            times[c].push_back(o.ms);
            cpu[c].push_back(o.cpuMs);
            peaks[c] = std::max(peaks[c], o.peakKb);
        }
    std::printf("\n%-40s %10s %12s %12s\n", "median of the runs", "time", "cpu time", "peak memory");
    for (int c = 0; c < 2; ++c)
        std::printf("%-40s %8.0f ms %9.0f ms %9.1f MB\n", names[c], median(times[c]), median(cpu[c]),
                    peaks[c] / 1024.0);
    std::printf("\npicturize / floor: %.2fx in time, %.2fx in cpu time (target: at most 1.5x)\n",
                median(times[0]) / median(times[1]), median(cpu[0]) / median(cpu[1]));
    return 0;
}
