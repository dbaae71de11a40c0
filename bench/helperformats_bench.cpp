// Opening a 3000 x 1000 Macintosh PICT, X PixMap and Silicon Graphics picture as a picture window does (the
// whole decode, then the file's information), against ImageMagick's convert decoding the same file. PICT and
// SGI decode in the decoder helper, XPM in the program. Each measurement runs in a fresh process; medians.
#include "benchsupport.h"
#include "platform/imaging.h"
#include "platform/imaging_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

// One open in a fresh process: prints "milliseconds peak-kilobytes".
int stage(const QString& file) {
    // The helper beside the program (the build's program folder beside this benchmark's folder).
    kv::imaging::setDecoderHelper(QCoreApplication::applicationDirPath() + QStringLiteral("/../Kolvanex36/") +
                                  QLatin1String(kv::imaging::kDecoderHelperName));
    kv::ImagingBitmap b;
    QElapsedTimer t;
    t.start();
    try {
        b.Load(file, 0, 1, 1);
        b.GetFileInfo(file, 1);
    } catch (...) {
        return 2;
    }
    if (b.BitmapWidth() != 3000 || b.InfoWidth != 3000) return 3;
    bench::printStage(t.nsecsElapsed() / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Runs without a display, as every benchmark does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--stage") == 0) {
        QGuiApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 3);
    const QString magick = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});
    if (magick.isEmpty()) {
        std::printf("ImageMagick's convert is not installed: nothing to compare with\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("source.png"));
    if (!bench::photoImage(3000, 1000).save(png)) return 1;
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray before = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("%d runs each, medians; load average before: %s\n\n", runs, before.constData());
    std::printf("%-8s %16s %16s %8s\n", "format", "program ms", "convert ms", "ratio");
    for (const char* format : {"pct", "xpm", "sgi"}) {
        const QString file = dir.filePath(QStringLiteral("picture.") + QLatin1String(format));
        if (!bench::run({magick, png, file}).ok) {
            std::printf("%-8s could not be written by convert\n", format);
            continue;
        }
        bench::Series program, convert;
        // Interleaved, so a busy moment of the machine falls on both alike.
        for (int i = 0; i < runs; ++i) {
            const bench::Run p = bench::runSelf({QStringLiteral("--stage"), file});
            if (p.ok) program.add(p.ms, p.peakKb);
            // ImageMagick's command decodes the file and throws the pixels away; the time includes its start.
            const bench::Run c = bench::run({magick, file, QStringLiteral("null:")});
            if (c.ok) convert.add(c.ms, c.peakKb);
        }
        if (program.empty() || convert.empty()) {
            std::printf("%-8s failed\n", format);
            continue;
        }
        std::printf("%-8s %16.0f %16.0f %8.2f\n", format, program.time(), convert.time(),
                    program.time() / convert.time());
        const std::string job = "imaging: open a 3000 x 1000 " + QString::fromLatin1(format).toUpper().toStdString();
        bench::row(job, "ImagingBitmap Load + GetFileInfo", program.time(), program.peakMb());
        bench::row(job, "convert-im6.q16 file null: (process)", convert.time(), convert.peakMb());
    }
    return 0;
}
