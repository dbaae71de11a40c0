// Converts a 24-megapixel photo-like JPEG to JPEG (quality factor 9), PNG, TIFF and BMP as the batch
// conversion does (file to file) and through the imaging layer (load, then save, as a picture window), and
// saves the picture already in memory, side by side with `vips copy` and ImageMagick's `convert` at the same
// quality and compression. Each measurement runs in a fresh process so its peak memory is its own; the
// contenders take turns and the median of several runs is reported.
#include "benchsupport.h"
#include "batch/batchconvert.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/vipsbridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Target {
    const char* name;
    int format;     // the layer's format number
    const char* ext;
    const char* vipsOptions;   // appended to the vips target name
    QStringList magickOptions; // before the target name
};

// The vips options are the program's own writer settings (platform/imaging/vipsbridge.cpp): JPEG at the quality,
// PNG at compression 6 with every row filter tried, metadata stripped from both and from TIFF.
const Target TARGETS[] = {
    {"JPEG, factor 9 (quality 91)", 10, "jpg", "[Q=91,strip]", {"-quality", "91"}},
    {"PNG, compression 6", 75, "png", "[compression=6,filter=all,strip]", {"-quality", "65"}},
    {"TIFF, uncompressed", 3, "tif", "[strip]", {"-compress", "none"}},
    {"BMP", 6, "bmp", "", {}},
};

// A preview's edge as the batch tab's convert run makes it.
constexpr int PREVIEW = 70;

// Stages print "milliseconds peak-kilobytes". "save": the picture is in memory already, as in a picture
// window, only the save is timed; "convert": the layer's load and save, as a picture window's Convert does;
// "batch" and "batch-preview": the batch conversion's file to file (without and with its preview), on one
// libvips thread as its workers run; the last three comparable with the tools.
int stage(const QString& name, int target, const QString& in, const QString& out) {
    QElapsedTimer clock;
    if (name == QLatin1String("batch") || name == QLatin1String("batch-preview")) {
        QFile::remove(out); // the work file is made new
        const kv::batch::ConvertJob job{in, out, TARGETS[target].format, 24, 9, 1,
                                        name == QLatin1String("batch") ? 0 : PREVIEW};
        // libvips' start is counted, as the tools' and the layer's rows count theirs.
        clock.start();
        kv::vipsbridge::start();
        vips_concurrency_set(1);
        if (kv::batch::convertFile(job).error != 0) return 2;
        bench::printStage(clock.nsecsElapsed() / 1e6);
        return 0;
    }
    const bool saveOnly = name == QLatin1String("save");
    if (!saveOnly && name != QLatin1String("convert")) return 1;
    kv::ImagingBitmap b;
    if (saveOnly) b.Load(in);
    clock.start();
    if (!saveOnly) b.Load(in);
    if (b.Save(out, TARGETS[target].format, 0, 9, false) != 0) return 2;
    bench::printStage(clock.nsecsElapsed() / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && qstrcmp(argv[1], "--stage") == 0) {
        QCoreApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                     QString::fromLocal8Bit(argv[5]));
    }
    QCoreApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 3);
    QTemporaryDir dir;
    const QString photo = bench::make24mpPhoto(dir.path());
    // --only jpg,bmp: only those targets.
    const QString onlyText = bench::textOption(app.arguments(), QStringLiteral("--only"), QString());
    const QStringList only = onlyText.isEmpty() ? QStringList() : onlyText.split(QLatin1Char(','));
    std::printf("%d runs of the batch's and the layer's load + save and of vips copy, medians; the save alone,\n"
                "the batch with its preview and ImageMagick once (they are not what the targets compare)\n\n",
                runs);
    const QString vipsTool = bench::findTool({QStringLiteral("vips")});
    const QString magickTool = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});

    std::printf("%-28s %-52s %10s %10s %12s\n", "target", "contender", "ms", "peak MB", "file MB");
    for (int t = 0; t < int(std::size(TARGETS)); ++t) {
        const Target& target = TARGETS[t];
        const QString ext = QString::fromLatin1(target.ext);
        if (!only.isEmpty() && !only.contains(ext)) continue;
        struct Contender {
            const char* name;
            QString out;
            bench::Series times{};
            qint64 size = 0;
        };
        Contender batch{"batch convert, file to file", dir.filePath("batch." + ext)},
            vips{"", dir.filePath("vips." + ext)}, layer{"layer, load + save", dir.filePath("layer." + ext)},
            magick{"ImageMagick convert", dir.filePath("magick." + ext)},
            preview{"batch convert with its 70-pixel preview", dir.filePath("preview." + ext)},
            save{"layer, save only", dir.filePath("save." + ext)};
        // The row says which settings vips was given: the program's.
        const std::string vipsName = *target.vipsOptions
                                         ? std::string("vips copy ") + target.vipsOptions + " (the program's settings)"
                                         : std::string("vips copy");
        vips.name = vipsName.c_str();
        auto take = [](Contender& c, const bench::Run& r) {
            if (!r.ok) return;
            c.times.add(r.ms, r.peakKb);
            c.size = QFileInfo(c.out).size();
        };
        for (int i = 0; i < runs; ++i) {
            const QString number = QString::number(t);
            take(batch, bench::runSelf({QStringLiteral("--stage"), QStringLiteral("batch"), number, photo, batch.out}));
            if (!vipsTool.isEmpty())
                take(vips, bench::run({vipsTool, QStringLiteral("copy"), photo, vips.out + QString::fromLatin1(target.vipsOptions)}));
            take(layer, bench::runSelf({QStringLiteral("--stage"), QStringLiteral("convert"), number, photo, layer.out}));
            if (i > 0) continue;
            take(preview,
                 bench::runSelf({QStringLiteral("--stage"), QStringLiteral("batch-preview"), number, photo, preview.out}));
            if (!magickTool.isEmpty()) take(magick, bench::run(QStringList{magickTool, photo} + target.magickOptions + QStringList{magick.out}));
            take(save, bench::runSelf({QStringLiteral("--stage"), QStringLiteral("save"), number, photo, save.out}));
        }
        const std::string job = std::string("save: 24-MP JPEG to ") + target.name;
        for (const Contender* c : {&batch, &vips, &layer, &magick, &preview, &save}) {
            if (c->times.empty()) {
                std::printf("%-28s %-52s %10s\n", target.name, c->name, "n/a");
                continue;
            }
            std::printf("%-28s %-52s %10.1f %10.1f %12.2f\n", target.name, c->name, c->times.time(), c->times.peakMb(),
                        c->size / 1048576.0);
            bench::row(c == &save ? job + " (save only)" : job + " (load + save)", c->name, c->times.time(),
                       c->times.peakMb());
        }
        for (const Contender* c : {&batch, &layer})
            if (!c->times.empty() && !vips.times.empty())
                std::printf("%-28s %-52s %9.2fx\n", "", (std::string(c->name) + " / vips copy").c_str(),
                            c->times.time() / vips.times.time());
        std::printf("\n");
    }
    return 0;
}
