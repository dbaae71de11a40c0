// Slide effects: every catalogue effect's frames for a 1920 x 1080 slide, drawn offscreen on one thread,
// in frames per second; beside them ffmpeg's xfade filter on the same two frames (single-threaded, a
// pass-through run subtracted); and the first slide of a show of a 24-megapixel JPEG, the real runner
// (SLSRun1) in a fresh process per run.
#include "benchsupport.h"

#include "core/globals.h"
#include "media/slsrun1.h"
#include "platform/media/slideeffects.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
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

// The runner's music, silent: the first slide is what is timed.
class NoMusic : public kv::ShowMusic {
  public:
    void setEnabled(bool) override {}
    void setFileName(const QString&) override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void setVisible(bool) override {}
    int playState() const override { return 0; }
};

// The first slide of a real show in this fresh process: the runner (SLSRun1) on a folder holding the 24-MP
// JPEG, opened as the program opens it (its first picture starts decoding while the window opens), shown
// headless. Times from the show-start timer's firing, and from the window's making, to the end of the
// first paint of the slide view after the picture was placed. Prints "start-to-frame-ms peak-kb
// open-to-frame-ms slide-width slide-height".
int firstSlide(const QString& folder) {
    kv::SLSRun1::musicFactory() = [] { return std::make_unique<NoMusic>(); };
    kv::G().SLSCREATE_FLG = false;
    kv::G().SLSFOLDER_FLG = true;
    QElapsedTimer clock;
    double started = -1, framed = -1;
    bool placed = false;
    // The show's start is the window's single-shot timer; seen before its handler runs.
    struct Watch : QObject {
        std::function<bool(QObject*, QEvent*)> f;
        bool eventFilter(QObject* o, QEvent* e) override { return f(o, e); }
    } watch;
    clock.start();
    kv::SLSRun1 show(kv::SLSRun1::Start{QString(), folder, {}});
    QObject::connect(&show, &kv::SLSRun1::pictureShown, &show, [&] { placed = true; });
    watch.f = [&](QObject* o, QEvent* e) {
        if (o == show.Timer1 && e->type() == QEvent::Timer && started < 0) started = clock.nsecsElapsed() / 1e6;
        if (o == show.Image1 && e->type() == QEvent::Paint && placed && framed < 0) {
            // The slide view paints its first frame; the time is taken once it has.
            static_cast<QObject*>(show.Image1)->event(e);
            framed = clock.nsecsElapsed() / 1e6;
            QCoreApplication::quit();
            return true;
        }
        return false;
    };
    show.Timer1->installEventFilter(&watch);
    show.Image1->installEventFilter(&watch);
    // Bounded: a show that never paints fails the run instead of hanging the benchmark.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
    show.show();
    const int code = QCoreApplication::exec();
    if (code != 0 || started < 0 || framed < 0) return code ? code : 6;
    const QSize slide = show.Image1->size();
    bench::printStage(framed - started, {framed, double(slide.width()), double(slide.height())});
    show.EndShow();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--first-slide") == 0) {
        // A 1920 x 1080 screen, as the effects above are measured at: the runner decodes for the screen.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(argv[3]));
        QApplication app(argc, argv);
        return firstSlide(QString::fromLocal8Bit(argv[2]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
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

    // The first slide of a show of a folder holding a 24-megapixel JPEG, the real runner in a fresh process
    // per run: its first turn pays for any first-use set-up, as the first slide of a show does.
    QDir(dir.path()).mkdir(QStringLiteral("show"));
    const QString folder = dir.filePath(QStringLiteral("show"));
    bench::makePhoto(folder + QStringLiteral("/big.jpg"), 6000, 4000);
    const QString screens = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(screens);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
            return 1;
    }
    bench::Series startToFrame;
    std::vector<double> openToFrame;
    QSize slide;
    for (int r = 0; r < runs; ++r) {
        const bench::Run o = bench::runSelf({QStringLiteral("--first-slide"), folder, screens});
        if (!o.ok) continue;
        startToFrame.add(o.ms, o.peakKb);
        openToFrame.push_back(o.field(2));
        slide = QSize(int(o.field(3)), int(o.field(4)));
    }
    const std::string job = "slideshow: first slide (24-MP JPEG) of a folder show, fresh process";
    if (startToFrame.empty()) {
        std::printf("\nthe show's first slide failed\n");
        bench::row(job, "SLSRun1 (failed)", 0, 0);
        return 0;
    }
    std::printf("\n24-MP JPEG shown by the runner on a %d x %d slide, %d fresh processes (medians): first frame\n"
                "%.1f ms after the show's start, %.1f ms after the window was made\n",
                slide.width(), slide.height(), int(startToFrame.ms.size()), startToFrame.time(), bench::median(openToFrame));
    bench::row(job + ", show start to first frame", "SLSRun1", startToFrame.time(), startToFrame.peakMb());
    bench::row(job + ", window made to first frame", "SLSRun1", bench::median(openToFrame), startToFrame.peakMb());
    return 0;
}
