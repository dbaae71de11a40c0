// Loads, fits and paints a 24-megapixel JPEG and compares the imaging layer's load with plain QImageReader
// and ImageMagick's convert on the same file. Each measurement runs in a fresh process so its peak memory
// is its own; the median of several runs is reported.
#include "platform/imageview.h"
#include "platform/imaging.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include "benchsupport.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using bench::makePhoto;
using bench::peakKb;

namespace {

// One measurement inside a fresh process: prints "milliseconds peak-kilobytes [extra...]".
int stage(const QString& name, const QString& file) {
    QElapsedTimer t;
    if (name == QLatin1String("reader")) {
        QImageReader::setAllocationLimit(2048);
        t.start();
        QImageReader r(file);
        QImage img;
        if (!r.read(&img)) return 2;
        const qint64 ms = t.nsecsElapsed();
        std::printf("%.2f %ld\n", ms / 1e6, peakKb());
        return 0;
    }
    if (name == QLatin1String("layer")) {
        kv::ImagingBitmap b;
        t.start();
        b.Load(file);
        const qint64 ns = t.nsecsElapsed();
        std::printf("%.2f %ld\n", ns / 1e6, peakKb());
        return 0;
    }
    if (name == QLatin1String("convert")) {
        // ImageMagick's command decodes the file and throws the pixels away; the time includes starting it.
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert-im6.q16"));
        if (convert.isEmpty()) return 3;
        const QByteArray prog = convert.toLocal8Bit(), in = file.toLocal8Bit();
        t.start();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(prog.constData(), prog.constData(), in.constData(), "null:", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage u{};
        wait4(pid, &status, 0, &u);
        const qint64 ns = t.nsecsElapsed();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 4;
        std::printf("%.2f %ld\n", ns / 1e6, u.ru_maxrss);
        return 0;
    }
    if (name == QLatin1String("view")) {
        // Load, fit into a 1280 x 800 window and paint; then repaints, a resize and zoomed views.
        kv::ImageView view;
        view.resize(1280, 800);
        view.setPaintSizeMode(kv::PAINTSIZE_FIT);
        QImage target(1280, 800, QImage::Format_RGB32);
        auto paint = [&] {
            QPainter p(&target);
            view.viewport()->render(&p);
        };
        t.start();
        view.bitmap().Load(file);
        paint();
        const double first = t.nsecsElapsed() / 1e6;
        t.restart();
        const int repeats = 20;
        for (int i = 0; i < repeats; ++i)
            paint();
        const double again = t.nsecsElapsed() / 1e6 / repeats;
        // The longest single event-loop turn while a deferred rescale settles (the rescale itself).
        auto settle = [&] {
            double longest = 0;
            QElapsedTimer wall;
            wall.start();
            while (wall.elapsed() < 400) {
                QElapsedTimer turn;
                turn.start();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            }
            return longest;
        };
        view.resize(1100, 700);
        t.restart();
        paint();
        const double resized = t.nsecsElapsed() / 1e6;
        const double rescale = settle();
        view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        view.setPaintZoomFactor(50);
        t.restart();
        for (int i = 0; i < repeats; ++i)
            paint();
        const double half = t.nsecsElapsed() / 1e6 / repeats;
        view.setPaintZoomFactor(10);
        t.restart();
        paint();
        const double tenth = t.nsecsElapsed() / 1e6;
        const double tenthRescale = settle();
        std::printf("%.2f %ld %.2f %.2f %.2f %.2f %.2f %.2f\n", first, peakKb(), again, resized, half, tenth,
                    rescale, tenthRescale);
        return 0;
    }
    return 1;
}

struct Runs {
    std::vector<std::vector<double>> values; // per run: the numbers the stage printed
    double median(size_t column) const {
        std::vector<double> v;
        for (const auto& r : values)
            if (column < r.size()) v.push_back(r[column]);
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

void runOnce(const QString& self, const QString& name, const QString& file, Runs& out) {
    QProcess p;
    p.start(self, {QStringLiteral("--stage"), name, file});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "stage %s failed (%d)\n", qPrintable(name), p.exitCode());
        return;
    }
    std::vector<double> row;
    for (const QByteArray& f : p.readAllStandardOutput().trimmed().split(' '))
        row.push_back(f.toDouble());
    out.values.push_back(row);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--stage") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo-24mp.jpg"));
    std::printf("Generating a 6000 x 4000 JPEG (quality 90)...\n");
    makePhoto(file, 6000, 4000);
    std::printf("File: %lld bytes; %d runs each, medians\n\n", QFileInfo(file).size(), runs);

    const QString self = QCoreApplication::applicationFilePath();
    Runs reader, layer, convert, view;
    // Interleaved, so a busy moment of the machine falls on every contender alike.
    for (int i = 0; i < runs; ++i) {
        runOnce(self, QStringLiteral("reader"), file, reader);
        runOnce(self, QStringLiteral("layer"), file, layer);
        runOnce(self, QStringLiteral("convert"), file, convert);
        runOnce(self, QStringLiteral("view"), file, view);
    }

    std::printf("%-44s %10s %12s\n", "load of the 24-MP JPEG", "time ms", "peak MB");
    auto row = [](const char* what, const Runs& r) {
        if (r.values.empty()) {
            std::printf("%-44s %10s %12s\n", what, "n/a", "n/a");
            return;
        }
        std::printf("%-44s %10.1f %12.1f\n", what, r.median(0), r.median(1) / 1024.0);
    };
    row("plain QImageReader", reader);
    row("imaging layer (ImagingBitmap::Load)", layer);
    row("ImageMagick convert file null: (process)", convert);

    double fastest = reader.median(0);
    if (!convert.values.empty()) fastest = std::min(fastest, convert.median(0));
    std::printf("\nlayer over the fastest: %+.1f %%\n\n", (layer.median(0) / fastest - 1.0) * 100.0);

    std::printf("%-44s %10s\n", "display in a 1280 x 800 window", "time ms");
    std::printf("%-44s %10.1f\n", "load + fit + first paint", view.median(0));
    std::printf("%-44s %10.1f\n", "peak MB of that process", view.median(1) / 1024.0);
    std::printf("%-44s %10.2f\n", "repaint, fitted (each)", view.median(2));
    std::printf("%-44s %10.1f\n", "paint right after a resize (stretched copy)", view.median(3));
    std::printf("%-44s %10.1f\n", "rescale once the resize settles", view.median(6));
    std::printf("%-44s %10.2f\n", "repaint at 50 % zoom (each)", view.median(4));
    std::printf("%-44s %10.1f\n", "paint right after zooming to 10 %", view.median(5));
    std::printf("%-44s %10.1f\n", "rescale once the zoom settles", view.median(7));
    return 0;
}
