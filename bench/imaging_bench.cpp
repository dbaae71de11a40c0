// Loads, fits and paints a 24-megapixel JPEG and compares the imaging layer's load with plain QImageReader
// and ImageMagick's convert on the same file. Each measurement runs in a fresh process so its peak memory
// is its own; the median of several runs is reported.
#include "benchsupport.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The view fitted into a 1280 x 800 window, and a paint of what it shows.
struct FitView {
    FitView() {
        view.resize(1280, 800);
        view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    }
    void paint() {
        QPainter p(&target);
        view.viewport()->render(&p);
    }
    kv::ImageView view;
    QImage target{1280, 800, QImage::Format_RGB32};
};

// One measurement inside a fresh process: prints "milliseconds peak-kilobytes [extra...]".
int stage(const QString& name, const QString& file) {
    QElapsedTimer t;
    if (name == QLatin1String("reader")) {
        QImageReader::setAllocationLimit(2048);
        t.start();
        QImageReader r(file);
        QImage img;
        if (!r.read(&img)) return 2;
        bench::printStage(t.nsecsElapsed() / 1e6);
        return 0;
    }
    if (name == QLatin1String("eighth")) {
        // The floor of a first paint: the decoder's 1/8-scale decode (750 x 500), which fits the window.
        t.start();
        QImageReader r(file);
        r.setScaledSize(r.size() / 8);
        QImage img;
        if (!r.read(&img)) return 2;
        bench::printStage(t.nsecsElapsed() / 1e6);
        return 0;
    }
    if (name == QLatin1String("layer")) {
        kv::ImagingBitmap b;
        t.start();
        b.Load(file);
        bench::printStage(t.nsecsElapsed() / 1e6);
        return 0;
    }
    if (name == QLatin1String("preview") || name == QLatin1String("big")) {
        // The program's road for a big JPEG: the whole picture decodes on a worker while a reduced decode
        // is shown in its place; the first paint is of that. Then the time to the whole picture painted.
        // "big": the view at 100 %, as the picture window shows a picture (the whole picture painted is the
        // sharp one), and afterwards fitted, until its smooth copy (made on a worker) is painted.
        const bool window = name == QLatin1String("big");
        FitView fit;
        kv::ImageView& view = fit.view;
        auto paint = [&] { fit.paint(); };
        if (!kv::ImageView::opensWithPreview(file)) return 3;
        t.start();
        view.bitmap().LoadInBackground(file);
        const bool reduced = view.ShowReducedPreview(file);
        if (window) view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        paint();
        const double first = t.nsecsElapsed() / 1e6;
        if (!reduced) return 4;
        if (view.bitmap().waitForLoad() != 0) return 2;
        const double decoded = t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(); // the arrival's notices
        paint();
        const double whole = t.nsecsElapsed() / 1e6;
        if (!window) {
            bench::printStage(first, {whole});
            return 0;
        }
        QElapsedTimer fitted;
        fitted.start();
        bool smooth = false;
        QObject::connect(&view, &kv::ImageView::rescaled, [&] { smooth = true; });
        view.setPaintSizeMode(kv::PAINTSIZE_FIT);
        paint();
        while (!smooth && fitted.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!smooth) return 5;
        paint();
        bench::printStage(whole - first, {first, decoded, whole, fitted.nsecsElapsed() / 1e6});
        return 0;
    }
    if (name == QLatin1String("view")) {
        // Load (the whole decode, on this thread), fit into a 1280 x 800 window and paint; then repaints, a
        // resize and zoomed views.
        FitView fit;
        kv::ImageView& view = fit.view;
        auto paint = [&] { fit.paint(); };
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
        bench::printStage(first, {again, resized, half, tenth, rescale, tenthRescale});
        return 0;
    }
    return 1;
}

// The runs of one contender: each run's printed figures, and their medians column by column.
struct Runs {
    std::vector<bench::Run> all;
    bool empty() const { return all.empty(); }
    void add(const bench::Run& r) {
        if (r.ok) all.push_back(r);
    }
    double median(int column) const {
        std::vector<double> v;
        for (const bench::Run& r : all)
            v.push_back(column == 0 ? r.ms : column == 1 ? double(r.peakKb) : r.field(column));
        return bench::median(v);
    }
    double peakMb() const { return median(1) / 1024.0; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--stage") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 5);
    QTemporaryDir dir;
    const bool bigOnly = app.arguments().contains(QStringLiteral("--big-only"));
    const QString big = dir.filePath(QStringLiteral("photo-54mp.jpg"));
    std::printf("Generating a 9000 x 6000 JPEG (quality 90)...\n");
    bench::makePhoto(big, 9000, 6000);
    Runs bigRoad, bigReader;
    for (int i = 0; i < runs; ++i) {
        bigRoad.add(bench::runSelf({QStringLiteral("--stage"), QStringLiteral("big"), big}));
        bigReader.add(bench::runSelf({QStringLiteral("--stage"), QStringLiteral("reader"), big}));
    }
    std::printf("%-56s %10s\n", "9000 x 6000 JPEG in a 1280 x 800 view", "time ms");
    std::printf("%-56s %10.1f\n", "first sight (reduced decode painted)", bigRoad.median(2));
    std::printf("%-56s %10.1f\n", "whole picture decoded", bigRoad.median(3));
    std::printf("%-56s %10.1f\n", "whole picture painted at 100 % (sharp)", bigRoad.median(4));
    std::printf("%-56s %10.1f\n", "  sharp after the first sight", bigRoad.median(0));
    std::printf("%-56s %10.1f\n", "then fitted: until its smooth copy is painted", bigRoad.median(5));
    std::printf("%-56s %10.1f\n", "QImageReader, whole picture", bigReader.median(0));
    if (!bigRoad.empty()) {
        bench::row("imaging: 9000 x 6000 JPEG sharp at 100 % after its first sight, 1280 x 800",
                   "ImageView (LoadInBackground + ShowReducedPreview)", bigRoad.median(0), bigRoad.peakMb());
        if (!bigReader.empty())
            bench::row("imaging: 9000 x 6000 JPEG sharp at 100 % after its first sight, 1280 x 800",
                       "QImageReader, whole picture", bigReader.median(0), bigReader.peakMb());
        bench::row("imaging: 9000 x 6000 JPEG, first sight (reduced decode painted), 1280 x 800",
                   "ImageView (LoadInBackground + ShowReducedPreview)", bigRoad.median(2), bigRoad.peakMb());
        bench::row("imaging: 9000 x 6000 JPEG fitted, sharp (its smooth copy painted)", "ImageView",
                   bigRoad.median(5), bigRoad.peakMb());
    }
    if (bigOnly) return 0;
    const QString file = bench::make24mpPhoto(dir.path());
    std::printf("\n%d runs each, medians\n\n", runs);

    const QString magick = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});
    auto stage = [&](const char* name) {
        return bench::runSelf({QStringLiteral("--stage"), QString::fromLatin1(name), file});
    };
    Runs reader, eighth, layer, convert, view, preview;
    // Interleaved, so a busy moment of the machine falls on every contender alike.
    for (int i = 0; i < runs; ++i) {
        reader.add(stage("reader"));
        eighth.add(stage("eighth"));
        layer.add(stage("layer"));
        // ImageMagick's command decodes the file and throws the pixels away; the time includes starting it.
        if (!magick.isEmpty()) convert.add(bench::run({magick, file, QStringLiteral("null:")}));
        view.add(stage("view"));
        preview.add(stage("preview"));
    }

    std::printf("%-44s %10s %12s\n", "load of the 24-MP JPEG", "time ms", "peak MB");
    auto line = [](const char* what, const Runs& r) {
        if (r.empty())
            std::printf("%-44s %10s %12s\n", what, "n/a", "n/a");
        else
            std::printf("%-44s %10.1f %12.1f\n", what, r.median(0), r.peakMb());
    };
    line("plain QImageReader", reader);
    line("imaging layer (ImagingBitmap::Load)", layer);
    line("ImageMagick convert file null: (process)", convert);
    line("QImageReader at 1/8 scale (750 x 500)", eighth);

    double fastest = reader.median(0);
    if (!convert.empty()) fastest = std::min(fastest, convert.median(0));
    std::printf("\nlayer over the fastest: %+.1f %%\n\n", (layer.median(0) / fastest - 1.0) * 100.0);

    std::printf("%-44s %10s\n", "display in a 1280 x 800 window", "time ms");
    std::printf("%-44s %10.1f\n", "first paint from the reduced first sight", preview.median(0));
    std::printf("%-44s %10.1f\n", "  then the whole picture painted", preview.median(2));
    std::printf("%-44s %10.1f\n", "  peak MB of that process", preview.peakMb());
    std::printf("%-44s %10.1f\n", "load (whole decode) + fit + first paint", view.median(0));
    std::printf("%-44s %10.1f\n", "peak MB of that process", view.peakMb());
    std::printf("%-44s %10.2f\n", "repaint, fitted (each)", view.median(2));
    std::printf("%-44s %10.1f\n", "paint right after a resize (stretched copy)", view.median(3));
    std::printf("%-44s %10.1f\n", "rescale once the resize settles", view.median(6));
    std::printf("%-44s %10.2f\n", "repaint at 50 % zoom (each)", view.median(4));
    std::printf("%-44s %10.1f\n", "paint right after zooming to 10 %", view.median(5));
    std::printf("%-44s %10.1f\n", "rescale once the zoom settles", view.median(7));
    if (!preview.empty() && !eighth.empty())
        std::printf("\nfirst paint / 1/8-scale decode: %.2fx (target: within 1.3x)\n", preview.median(0) / eighth.median(0));

    auto rows = [](const std::string& job, std::initializer_list<std::pair<const char*, const Runs*>> who) {
        for (const auto& [name, r] : who)
            if (!r->empty()) bench::row(job, name, r->median(0), r->peakMb());
    };
    rows("imaging: 24-MP JPEG load + fit + first paint, 1280 x 800",
         {{"ImageView, reduced first sight (LoadInBackground + ShowReducedPreview)", &preview},
          {"QImageReader at 1/8 scale", &eighth},
          {"ImageView, whole decode first (Load)", &view},
          {"QImageReader, whole picture", &reader}});
    if (!preview.empty())
        bench::row("imaging: 24-MP JPEG, the whole picture painted after the reduced first sight, 1280 x 800",
                   "ImageView (LoadInBackground + ShowReducedPreview)", preview.median(2), preview.peakMb());
    rows("imaging: 24-MP JPEG load", {{"ImagingBitmap::Load", &layer},
                                      {"QImageReader", &reader},
                                      {"convert-im6.q16 file null: (process)", &convert}});
    if (!view.empty()) {
        bench::row("imaging: longest turn while the rescale after a zoom to 10 % settles", "ImageView", view.median(7),
                   view.peakMb());
        bench::row("imaging: longest turn while the rescale after a resize settles", "ImageView", view.median(6),
                   view.peakMb());
    }
    return 0;
}
