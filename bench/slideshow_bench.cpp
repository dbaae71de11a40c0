// Slide effects: every catalogue effect's frames for a 1920 x 1080 slide, drawn offscreen on one thread,
// in frames per second; beside them ffmpeg's xfade filter on the same two frames (single-threaded, a
// pass-through run subtracted); and the first frame of a 24-megapixel JPEG slide decoded ahead, in fresh
// processes (the first slide of a show).
#include "benchsupport.h"

#include "platform/slideeffects.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <cstdio>
#include <string>
#include <vector>

using namespace kv::slidefx;

namespace {

constexpr int FRAMES = 120;

double effectFps(const Effect& e, const QImage& from, const QImage& to, int variant) {
    QImage out;
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= FRAMES; ++i)
        renderFrame(out, e, from, to, double(i) / (FRAMES + 1), 10, 0x00FF00, variant);
    return FRAMES * 1000.0 / std::max<qint64>(1, t.elapsed());
}

// Cpu seconds ffmpeg takes for FRAMES frames of a filter graph over the two pictures, the filters on one
// thread: the least of `tries` runs (a busy machine only ever adds), -1 when it fails. Cpu time, because
// the decoders' own threads cost the same in every graph and cancel out against the pass-through run.
double ffmpegSeconds(const QString& a, const QString& b, const QString& graph, int tries) {
    double best = -1;
    for (int i = 0; i < tries; ++i) {
        const bench::Run r = bench::run({QStringLiteral("ffmpeg"), "-hide_banner", "-loglevel", "error", "-threads", "1",
                                         "-filter_threads", "1", "-loop", "1", "-framerate", "60", "-t", "3", "-i", a,
                                         "-loop", "1", "-framerate", "60", "-t", "3", "-i", b, "-filter_complex", graph,
                                         "-frames:v", QString::number(FRAMES), "-f", "null", "-"});
        if (!r.ok) return -1;
        best = best < 0 ? r.cpuMs / 1000 : std::min(best, r.cpuMs / 1000);
    }
    return best;
}

// A 24-megapixel slide in this process: decoded ahead at the screen's size (as the runner's worker does
// during the previous slide's wait), then placed and its first effect frame drawn at its turn, five turns.
// Prints "first-turn-ms peak-kb decode-ms median-turn-ms".
int firstSlide(const QString& big) {
    const QImage from = bench::photoImage(1920, 1080).convertToFormat(QImage::Format_RGB32);
    QElapsedTimer t;
    t.start();
    // The runner's decode of a JPEG: read straight at the fitted size (DCT scaling), as its worker does.
    auto ahead = QtConcurrent::run([&] {
        QImageReader reader(big);
        reader.setScaledSize(reader.size().scaled(QSize(1920, 1080), Qt::KeepAspectRatio));
        return reader.read();
    });
    const QImage decoded = ahead.result();
    const double decodeMs = t.nsecsElapsed() / 1e6;
    if (decoded.isNull()) return 1;
    // What the view does at the slide's turn: place the fitted picture, then the first effect frame.
    std::vector<double> turns;
    for (int run = 0; run < 5; ++run) {
        QImage slide(1920, 1080, QImage::Format_RGB32);
        slide.fill(Qt::black);
        QImage frame;
        t.restart();
        const QImage fitted = decoded.convertToFormat(QImage::Format_RGB32);
        QPainter p(&slide);
        const QSize s = fitted.size().scaled(slide.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((1920 - s.width()) / 2, (1080 - s.height()) / 2), s), fitted);
        p.end();
        renderFrame(frame, paintEffect(13001), from, slide, 1.0 / 60, 10, 0, 0);
        turns.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::printStage(turns.front(), {decodeMs, bench::median(turns)});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--first-slide")) return firstSlide(args[2]);
    const int runs = bench::runsOption(args, 5);
    QTemporaryDir dir;
    const QImage from = bench::photoImage(1920, 1080).convertToFormat(QImage::Format_RGB32);
    const QImage to = from.mirrored(true, false);
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    from.save(a);
    to.save(b);

    std::printf("%-28s %10s\n", "effect (1920 x 1080)", "frames/s");
    double slowest = 1e9;
    QString slowestName;
    for (const auto* table : {&paintEffects(), &transitions()})
        for (const Effect& e : *table) {
            if (e.motion == Motion::Instant) continue;
            const double fps = effectFps(e, from, to, 0);
            std::printf("%5d %-22s %10.0f\n", e.number, e.name, fps);
            if (fps < slowest) {
                slowest = fps;
                slowestName = QStringLiteral("%1 %2").arg(e.number).arg(QString::fromLatin1(e.name));
            }
        }
    bench::row("slideshow: slowest effect's frame, 1920 x 1080 (" + slowestName.toStdString() + ")", "slide effects",
               1000.0 / slowest, 0);

    if (!bench::findTool({QStringLiteral("ffmpeg")}).isEmpty()) {
        const int tries = std::min(runs, 3);
        // The pass-through: both pictures decoded, the first handed on untouched.
        const double pass = ffmpegSeconds(a, b, "[1]nullsink;[0]null", tries);
        struct Pair {
            const char* xfade;
            int effect;
        } pairs[] = {{"fade", 4000}, {"wipeleft", 13002}, {"dissolve", 13007}, {"circleopen", 13011},
                     {"slideleft", 4002}};
        std::printf("\n%-12s %12s %12s\n", "xfade", "ffmpeg f/s", "ours f/s");
        for (const Pair& p : pairs) {
            const double s = ffmpegSeconds(
                a, b, QStringLiteral("[0][1]xfade=transition=%1:duration=2:offset=0").arg(p.xfade), tries);
            const double net = std::max(1e-3, s - pass);
            const Effect e = p.effect >= 13000 ? paintEffect(p.effect) : transition(p.effect);
            const double ours = effectFps(e, from, to, 0);
            std::printf("%-12s %12.0f %12.0f\n", p.xfade, s < 0 ? -1.0 : FRAMES / net, ours);
            const std::string job = std::string("slideshow: a 1920 x 1080 frame of ") + e.name + " against xfade " + p.xfade;
            bench::row(job, "slide effects", 1000.0 / ours, 0);
            // A filter whose time is lost in the pass-through run's gives no figure rather than a false one.
            if (s >= 0 && pass >= 0 && s - pass > 0.1 * s)
                bench::row(job, "ffmpeg xfade, one thread", net * 1000.0 / FRAMES, 0);
            else
                bench::row(job, "ffmpeg xfade (not separable from its pass-through run)", 0, 0);
        }
    } else {
        std::printf("\nffmpeg not found: no xfade comparison\n");
    }

    // A 24-megapixel slide's first frame, each run in a fresh process: its first turn pays for any
    // first-use set-up, as the first slide of a show does.
    const QString big = dir.filePath("big.jpg");
    bench::makePhoto(big, 6000, 4000);
    bench::Series firstTurn;
    std::vector<double> decode, later;
    for (int r = 0; r < runs; ++r) {
        const bench::Run o = bench::runSelf({QStringLiteral("--first-slide"), big});
        if (!o.ok) continue;
        firstTurn.add(o.ms, o.peakKb);
        decode.push_back(o.field(2));
        later.push_back(o.field(3));
    }
    std::printf("\n24-MP JPEG, %d fresh processes: decoded ahead in %.0f ms; first frame at its turn %.1f ms on the\n"
                "process's first turn, %.1f ms on later turns (medians)\n",
                runs, bench::median(decode), firstTurn.time(), bench::median(later));
    bench::row("slideshow: first slide (24-MP JPEG) at its turn, first turn of a process", "slide view", firstTurn.time(),
               firstTurn.peakMb());
    bench::row("slideshow: a 24-MP slide at its turn, later turns", "slide view", bench::median(later), firstTurn.peakMb());
    return 0;
}
