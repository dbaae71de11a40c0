/*
 * Implements the benchmarks' shared helpers: result rows and figures, option reading, generated
 * pictures and the kept corpus, and timed child processes. Pictures come from fixed seeds, so
 * every call of the same size or index gives the same pixels. The corpus is written by a pool of
 * threads and counts as complete only once its stamp file holds the expected text. Children are
 * started by fork and exec with their environment built beforehand: run keeps a child's standard
 * output through a pipe, runPool starts the next command whenever any child is reaped, and runSelf
 * reads back the time and peak that a stage child prints with printStage.
 */
#include "benchsupport.h"
#include "benchpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared so that start can copy this process's environment for the child.
extern char** environ;

namespace bench {

void row(const std::string& job, const std::string& who, double ms, double peakMb) {
    // The fields are tab-separated after the word "row", and each row is flushed at once so that a
    // reading pipe gets it as it is printed.
    std::printf("row\t%s\t%s\t%.2f\t%.1f\n", job.c_str(), who.c_str(), ms, peakMb);
    std::fflush(stdout);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Sorted {3,1,2} gives v[1] = 2; {4,1,3,2} averages the two middle values, (2+3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: p = 0.95 over 20 values gives rank 19, so v[18]. p = 0 is raised to rank 1
    // (the smallest), and a rank past the end is held to the last value.
    const double rank = std::ceil(p * double(v.size()));
    return v[std::min(v.size() - 1, size_t(std::max(1.0, rank)) - 1)];
}

void Series::add(double runMs, long runPeakKb) {
    ms.push_back(runMs);
    // The peak is the highest of the runs, not their sum.
    peakKb = std::max(peakKb, runPeakKb);
}

long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k)) return line.mid(k.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

double cpuMs(const rusage& u) {
    // Seconds and microseconds are summed separately: 1 s 500000 us user plus 0 s 700000 us system
    // gives 1000 + 1200 = 2200 ms.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double cpuMsSelf() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuMs(u);
}

int intOption(const QStringList& args, const QString& name, int fallback) {
    const qsizetype i = args.indexOf(name);
    // The fallback is used when the name is absent, is the last argument, or is followed by
    // something that is not an integer.
    if (i < 0 || i + 1 >= args.size()) return fallback;
    bool ok = false;
    const int v = args[i + 1].toInt(&ok);
    return ok ? v : fallback;
}

int runsOption(const QStringList& args, int fallback) {
    bool bare = false;
    // args[0] is skipped. An integer in args[1] wins over "--runs", and the result is never below
    // 1, so "0" gives one run.
    const int first = args.size() > 1 ? args[1].toInt(&bare) : 0;
    return std::max(1, bare ? first : intOption(args, QStringLiteral("--runs"), fallback));
}

QString textOption(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

bool flag(const QStringList& args, const QString& name) {
    return args.contains(name);
}

// ------------------------------------------------------------------------------------------ pictures

QImage photoImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // The fixed seed makes the noise the same on every call.
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24u)) - 12;
            // n is in -12..11. Red ramps across the picture, and alternate 150-pixel blocks add
            // 30: at x = 150, y = 0, (1 + 0) % 2 = 1 adds 30.
            const int r = std::clamp((x * 255) / w + n + ((x / 150 + y / 150) % 2) * 30, 0, 255);
            const int g = std::clamp((y * 255) / h + n, 0, 255);
            const int b = std::clamp(((x + y) * 255) / (w + h) - n, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

void makePhoto(const QString& path, int w, int h) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    // A failed write ends the whole benchmark process with status 1.
    if (!writer.write(photoImage(w, h))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QString make24mpPhoto(const QString& folder) {
    const QString path = folder + QStringLiteral("/photo-24mp.jpg");
    std::printf("Generating a 6000 x 4000 JPEG (quality 90)...\n");
    makePhoto(path, 6000, 4000);
    std::printf("File: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    return path;
}

namespace {

// corpusReady compares the whole stamp file to this text, so a corpus stamped with other text is
// made again.
const char* const CORPUS_STAMP = "corpus-v1-500x4000x3000-q90";

quint32 xorshift(quint32& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

} // namespace

QImage corpusPhoto(int index) {
    // The seed depends only on the index, so each picture differs from the others yet repeats
    // across runs. rnd(n) gives 0..n-1.
    quint32 seed = 0x9E3779B9u ^ quint32(index * 2654435761u);
    auto rnd = [&](int n) { return int(xorshift(seed) % quint32(n)); };
    QImage img(CORPUS_W, CORPUS_H, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, CORPUS_H);
    sky.setColorAt(0, QColor::fromHsv(190 + rnd(40), 90 + rnd(80), 200 + rnd(55)));
    sky.setColorAt(0.55, QColor::fromHsv(rnd(360), 40 + rnd(60), 150 + rnd(80)));
    sky.setColorAt(1, QColor::fromHsv(60 + rnd(80), 120 + rnd(100), 40 + rnd(80)));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    // Forty shapes: even i draws a rectangle and odd i an ellipse, each centred on its random
    // point by shifting it half its size.
    for (int i = 0; i < 40; ++i) {
        QRadialGradient g(rnd(CORPUS_W), rnd(CORPUS_H), 100 + rnd(900));
        const QColor c = QColor::fromHsv(rnd(360), 60 + rnd(180), 40 + rnd(200));
        g.setColorAt(0, c);
        g.setColorAt(1, c.darker(120 + rnd(100)));
        p.setBrush(g);
        const QRect r(rnd(CORPUS_W), rnd(CORPUS_H), 100 + rnd(1400), 100 + rnd(1100));
        if (i % 2)
            p.drawEllipse(r.translated(-r.width() / 2, -r.height() / 2));
        else
            p.drawRect(r.translated(-r.width() / 2, -r.height() / 2));
    }
    // Painting is finished before the pixels are edited directly.
    p.end();
    for (int y = 0; y < CORPUS_H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < CORPUS_W; ++x) {
            const quint32 n = xorshift(seed);
            // One random word gives noise d in -8..7 on every channel, plus dr and db in -4..3 on
            // red and blue only.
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
    // The stamp is written last, only after every picture was written, so a partly made corpus
    // never passes.
    return s.open(QIODevice::ReadOnly) && s.readAll() == CORPUS_STAMP;
}

bool ensureCorpus(const QString& dir, int threads) {
    if (corpusReady(dir)) return true;
    // Zero or a negative count means one thread per core, at least one.
    if (threads <= 0) threads = std::max(1, QThread::idealThreadCount());
    std::printf("Making the corpus in %s on %d threads (once, about a minute on 8 cores) ...\n", qPrintable(dir),
                threads);
    std::fflush(stdout);
    QDir().mkpath(dir);
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            // The atomic counter hands out each index once, so no two workers write the same file,
            // and every worker stops once the counter passes CORPUS_COUNT.
            for (int i = next++; i < CORPUS_COUNT; i = next++) {
                // Zero-padded names (IMG_0000 .. IMG_0499) keep name order equal to index order,
                // which filesIn relies on.
                QImageWriter writer(dir + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "jpeg");
                writer.setQuality(90);
                if (!writer.write(corpusPhoto(i))) ++failed;
            }
        });
    for (auto& w : workers)
        w.join();
    QFile s(dir + QStringLiteral("/.stamp"));
    // A failed picture leaves the stamp unwritten, so the next call makes the corpus again.
    if (failed || !s.open(QIODevice::WriteOnly) || s.write(CORPUS_STAMP) <= 0) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(dir));
        return false;
    }
    return true;
}

// runs, count and threads are each at least 1; the corpus folder defaults to the build's.
CorpusOptions::CorpusOptions(const QStringList& args, int defaultCount, int defaultRuns)
    : runs(runsOption(args, defaultRuns)),
      count(std::max(1, intOption(args, QStringLiteral("--count"), defaultCount))),
      threads(std::max(1, intOption(args, QStringLiteral("--threads"), QThread::idealThreadCount()))),
      corpus(textOption(args, QStringLiteral("--corpus"), kvbench::corpusDir())) {}

QStringList filesIn(const QString& dir, const QString& pattern, int count) {
    QStringList files;
    for (const QString& n : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + n;
    // A count larger than the list gives every file.
    return count < 0 ? files : files.mid(0, count);
}

void warmUp(const QStringList& files) {
    for (const QString& f : files) {
        QFile in(f);
        // The read only fills the page cache; an unreadable file is skipped.
        if (in.open(QIODevice::ReadOnly)) in.readAll();
    }
}

qint64 folderBytes(const QString& dir) {
    qint64 total = 0;
    // Without the Subdirectories flag only files directly in the folder are seen, and Hidden adds
    // names such as ".stamp".
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
    }
    return total;
}

// ------------------------------------------------------------------------------------------ processes

double Run::field(int i) const {
    // Output "12.50 34567\n" gives field(0) = 12.5 and field(1) = 34567; a missing or non-numeric
    // field gives 0.
    return QString::fromLatin1(out.trimmed().split('\n').value(0)).split(QLatin1Char(' ')).value(i).toDouble();
}

namespace {

struct Started {
    // pid -1 means not started; outFd stays -1 when no pipe was asked for.
    pid_t pid = -1;
    int outFd = -1;
};

// The command line and the environment are made before the fork: the child only execs.
Started start(const QStringList& command, const Env& extra, bool quietErrors, bool keepOut) {
    std::vector<std::string> keepEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Names given in extra are dropped here and appended below, so extra overrides: {"LANG":
        // "C"} replaces any inherited LANG.
        if (!extra.count(entry.substr(0, entry.find('=')))) keepEnv.push_back(entry);
    }
    for (const auto& [k, v] : extra)
        keepEnv.push_back(k + "=" + v);
    // env and argv point into keepEnv and words, which must live until the exec.
    std::vector<char*> env;
    for (std::string& s : keepEnv)
        env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<QByteArray> words;
    for (const QString& a : command)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFd[2] = {-1, -1};
    // A command with no words starts nothing. O_CLOEXEC keeps the pipe ends out of the program the
    // child runs, except the copy made by dup2.
    if (argv.size() < 2 || (keepOut && pipe2(pipeFd, O_CLOEXEC) != 0)) return {};
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Nothing buffered may be written twice by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // dup2 places the pipe's write end or /dev/null at descriptor 1, and that copy survives
        // the exec while the originals close.
        dup2(keepOut ? pipeFd[1] : devNull, 1);
        if (quietErrors) dup2(devNull, 2);
        execvpe(argv[0], argv.data(), env.data());
        // Reached only when the exec fails. _exit skips this process's exit handlers and stdio
        // buffers, and status 127 makes run report ok false.
        _exit(127);
    }
    // The parent closes its write end, so drain sees end of file once the child and its
    // descendants have closed theirs.
    if (keepOut) close(pipeFd[1]);
    if (devNull >= 0) close(devNull);
    if (pid < 0) {
        if (keepOut) close(pipeFd[0]);
        return {};
    }
    return {pid, pipeFd[0]};
}

QByteArray drain(int fd) {
    QByteArray out;
    char buf[4096];
    ssize_t n;
    // The loop reads until end of file or a read error, then closes the descriptor.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    close(fd);
    return out;
}

} // namespace

Run run(const QStringList& command, const Env& extra, bool quietErrors) {
    Run r;
    QElapsedTimer t;
    t.start();
    const Started s = start(command, extra, quietErrors, true);
    // A child that could not be started gives a Run with ok false and zero figures.
    if (s.pid < 0) return r;
    // The pipe is drained before waiting, so a child that fills the pipe is never left blocked
    // while the parent waits on it.
    r.out = drain(s.outFd);
    int status = 0;
    rusage u{};
    wait4(s.pid, &status, 0, &u);
    r.ms = t.nsecsElapsed() / 1e6;
    r.cpuMs = cpuMs(u);
    // On Linux ru_maxrss is already in kilobytes.
    r.peakKb = u.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

Run runPool(const std::vector<QStringList>& commands, int parallel, const Env& extra) {
    Run r;
    r.ok = true;
    QElapsedTimer t;
    t.start();
    size_t next = 0;
    int running = 0;
    while (next < commands.size() || running > 0) {
        while (running < parallel && next < commands.size()) {
            // Their output is not wanted: it goes to /dev/null.
            if (start(commands[next++], extra, true, false).pid < 0) {
                r.ok = false;
                continue;
            }
            ++running;
        }
        int status = 0;
        rusage u{};
        // The wait takes whichever child ends first, freeing a slot at once. The loop stops when
        // the wait fails, for example when no child is left.
        if (wait4(-1, &status, 0, &u) <= 0) break;
        --running;
        r.peakKb = std::max(r.peakKb, long(u.ru_maxrss));
        r.cpuMs += cpuMs(u);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

Run runSelf(const QStringList& args) {
    // The child's errors are shown.
    Run r = run(QStringList{QCoreApplication::applicationFilePath()} + args, {}, false);
    if (r.ok) {
        // The child's own printed time and peak replace the figures measured from outside, so
        // process start-up is not counted.
        r.ms = r.field(0);
        r.peakKb = long(r.field(1));
    }
    return r;
}

void printStage(double ms, const std::vector<double>& more) {
    // This is the line that runSelf reads through Run::field, with the peak taken from this
    // process's VmHWM.
    std::printf("%.2f %ld", ms, peakKb());
    for (double v : more)
        std::printf(" %.2f", v);
    std::printf("\n");
    std::fflush(stdout);
}

QString findTool(const QStringList& names) {
    for (const QString& n : names) {
        // The names are tried in order; the first one found on PATH wins.
        const QString p = QStandardPaths::findExecutable(n);
        if (!p.isEmpty()) return p;
    }
    return {};
}

} // namespace bench
