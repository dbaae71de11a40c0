// Opening a 3000 x 1000 Macintosh PICT, X PixMap and Silicon Graphics picture as a picture window does (the
// whole decode, then the file's information), against ImageMagick's convert decoding the same file. PICT and
// SGI decode in the decoder helper, XPM in the program. Then the first frame of a 230 KB GIF of 10,000
// one-pixel frames on a 4000 x 4000 screen, with the peak memory of the process and its helper. Each
// measurement runs in a fresh process; medians.
#include "benchsupport.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

// One open in a fresh process (the first page and the file information), checked against what the
// file holds: prints "milliseconds peak-kilobytes".
int stage(const QString& file, int width, int pages) {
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
    if (b.BitmapWidth() != width || (pages > 0 ? b.InfoTotalPages != pages : b.InfoWidth != width)) return 3;
    bench::printStage(t.nsecsElapsed() / 1e6);
    return 0;
}

// A GIF89a of 10,000 one-pixel frames (red and blue in turn) along the rows of a 4000 x 4000 screen.
QByteArray longGif() {
    auto le16 = [](QByteArray& b, int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    QByteArray b("GIF89a");
    le16(b, 4000);
    le16(b, 4000);
    b += QByteArray("\x81\x00\x00\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\x00\x00", 15);
    for (int i = 0; i < 10000; ++i) {
        b += QByteArray("\x21\xF9\x04\x05\x01\x00\x02\x00\x2C", 9);
        le16(b, i % 4000);
        le16(b, i / 4000);
        le16(b, 1);
        le16(b, 1);
        b += char(0);
        // Code size 2: clear, the colour, end of information.
        b += QByteArray("\x02\x02", 2) + char(i % 2 ? 0x4C : 0x44) + QByteArray("\x01\x00", 2);
    }
    return b + char(0x3B);
}

} // namespace

int main(int argc, char** argv) {
    // Runs without a display, as every benchmark does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--stage") == 0) {
        QGuiApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), 3000, 0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--gif-stage") == 0) {
        QGuiApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), 4000, 10000); // a long animation's first frame
    }
    QGuiApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 3);
    {
        QTemporaryDir gifDir;
        const QString gif = gifDir.filePath(QStringLiteral("long.gif"));
        QFile out(gif);
        if (!out.open(QIODevice::WriteOnly) || out.write(longGif()) <= 0) return 1;
        out.close();
        bench::Series first;
        for (int i = 0; i < runs; ++i) {
            const bench::Run p = bench::runSelf({QStringLiteral("--gif-stage"), gif});
            if (p.ok) first.add(p.ms, p.peakKb);
        }
        if (first.empty()) {
            std::printf("gif      failed\n");
        } else {
            std::printf("gif      first of 10,000 frames: %.0f ms, peak %.0f MB\n\n", first.time(), first.peakMb());
            bench::row("imaging: first frame of a 230 KB GIF of 10,000 frames on a 4000 x 4000 screen",
                       "ImagingBitmap Load + GetFileInfo", first.time(), first.peakMb());
        }
    }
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
