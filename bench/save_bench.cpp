// Saves a 24-megapixel photo-like JPEG as JPEG (quality factor 9), PNG, TIFF and BMP through the imaging
// layer, and converts JPEG to PNG, side by side with `vips copy` and ImageMagick's `convert` at the same
// quality and compression. Each measurement runs in a fresh process so its peak memory is its own; the
// contenders take turns and the median of several runs is reported.
#include "benchsupport.h"
#include "platform/imaging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

// The vips options are the program's own writer settings (platform/vipsbridge.cpp): JPEG at the quality,
// PNG at compression 6 with every row filter tried, metadata stripped from both and from TIFF.
const Target TARGETS[] = {
    {"JPEG, factor 9 (quality 91)", 10, "jpg", "[Q=91,strip]", {"-quality", "91"}},
    {"PNG, compression 6", 75, "png", "[compression=6,filter=all,strip]", {"-quality", "65"}},
    {"TIFF, uncompressed", 3, "tif", "[strip]", {"-compress", "none"}},
    {"BMP", 6, "bmp", "", {}},
};

// Stages print "milliseconds peak-kilobytes". "save": the picture is in memory already, as in a picture
// window, only the save is timed; "convert": load and save, as the Convert command and the batch
// conversion do, comparable with the tools.
int stage(const QString& name, int target, const QString& in, const QString& out) {
    const bool saveOnly = name == QLatin1String("save");
    if (!saveOnly && name != QLatin1String("convert")) return 1;
    QElapsedTimer clock;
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
    std::printf("%d runs of the load + save and vips copy, medians; the save alone and ImageMagick once\n"
                "(they are not what the targets compare)\n\n",
                runs);
    const QString vipsTool = bench::findTool({QStringLiteral("vips")});
    const QString magickTool = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});

    std::printf("%-28s %-52s %10s %10s %12s\n", "target", "contender", "ms", "peak MB", "file MB");
    for (int t = 0; t < int(std::size(TARGETS)); ++t) {
        const Target& target = TARGETS[t];
        const QString ext = QString::fromLatin1(target.ext);
        struct Contender {
            const char* name;
            QString out;
            bench::Series times{};
            qint64 size = 0;
        };
        Contender layer{"layer, load + save", dir.filePath("layer." + ext)},
            vips{"", dir.filePath("vips." + ext)}, magick{"ImageMagick convert", dir.filePath("magick." + ext)},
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
            take(layer, bench::runSelf({QStringLiteral("--stage"), QStringLiteral("convert"), number, photo, layer.out}));
            if (!vipsTool.isEmpty())
                take(vips, bench::run({vipsTool, QStringLiteral("copy"), photo, vips.out + QString::fromLatin1(target.vipsOptions)}));
            if (i > 0) continue;
            if (!magickTool.isEmpty()) take(magick, bench::run(QStringList{magickTool, photo} + target.magickOptions + QStringList{magick.out}));
            take(save, bench::runSelf({QStringLiteral("--stage"), QStringLiteral("save"), number, photo, save.out}));
        }
        const std::string job = std::string("save: 24-MP JPEG to ") + target.name;
        for (const Contender* c : {&layer, &vips, &magick, &save}) {
            if (c->times.empty()) {
                std::printf("%-28s %-52s %10s\n", target.name, c->name, "n/a");
                continue;
            }
            std::printf("%-28s %-52s %10.1f %10.1f %12.2f\n", target.name, c->name, c->times.time(), c->times.peakMb(),
                        c->size / 1048576.0);
            bench::row(c == &save ? job + " (save only)" : job + " (load + save)", c->name, c->times.time(),
                       c->times.peakMb());
        }
        if (!layer.times.empty() && !vips.times.empty())
            std::printf("%-28s %-52s %9.2fx\n", "", "layer / vips copy", layer.times.time() / vips.times.time());
        std::printf("\n");
    }
    return 0;
}
