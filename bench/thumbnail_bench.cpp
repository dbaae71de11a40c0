// Thumbnails of a folder of 500 photo-like 12-megapixel JPEGs: the program's own generation (the main
// window, headless, from the tool's click to the last thumbnail), vipsthumbnail with the same number of
// threads, ImageMagick's convert -thumbnail with -define jpeg:size=, and the floor: libjpeg-turbo decoding
// every file at 1/8 scale on the same number of threads. Each measurement runs in its own process so its
// peak memory is its own; the contenders take turns and the median of the runs is reported.
#include "benchpaths.h"
#include "browse/explorerpanel.h"
#include "browse/thumbnails.h"
#include "platform/settingsstore.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

extern char** environ;

namespace {

constexpr int CORPUS_COUNT = 500;
constexpr int PHOTO_W = 4000, PHOTO_H = 3000;
constexpr int BOX = 105; // the default thumbnail edge
const char* const CORPUS_STAMP = "corpus-v1-500x4000x3000-q90";

// This process's own peak resident size (getrusage would count what the parent had at the fork).
long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long currentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// ------------------------------------------------------------------------------------------ corpus

quint32 xorshift(quint32& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A photograph-like picture, different for each index: a sky-to-ground gradient, soft shapes with hard
// edges, and sensor-like noise, so the JPEG has the detail and the size of a phone photo.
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

bool makeCorpus(const QString& dir) {
    if (corpusReady(dir)) return true;
    QDir().mkpath(dir);
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> workers;
    const int threads = std::max(1, QThread::idealThreadCount());
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (int i = next++; i < CORPUS_COUNT; i = next++) {
                const QString path = dir + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
                QImageWriter writer(path, "jpeg");
                writer.setQuality(90);
                if (!writer.write(makePhoto(i))) ++failed;
            }
        });
    for (auto& w : workers)
        w.join();
    if (failed) return false;
    QFile s(dir + QStringLiteral("/.stamp"));
    if (!s.open(QIODevice::WriteOnly)) return false;
    s.write(CORPUS_STAMP);
    return true;
}

QStringList corpusFiles(const QString& dir) {
    QStringList files;
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        files << dir + QLatin1Char('/') + n;
    return files;
}

// ------------------------------------------------------------------------------------------ children

// The program: the main window started headless in its own program folder, the explorer on the corpus,
// the thumbnail tool clicked. Prints "ms-to-last-thumbnail peak-kb thumbnails kb-before".
int childProgram(int argc, char** argv, const QString& corpus, int threads) {
    QTemporaryDir root;
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "prog"})
        QDir(root.path()).mkpath(QLatin1String(sub));
    qputenv("HOME", (root.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root.path() + "/runtime").toUtf8());
    QFile::setPermissions(root.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString prog = root.path() + "/prog";
    {
        QFile marker(prog + "/Kolvanex");
        if (!marker.open(QIODevice::WriteOnly)) return 1;
    }
    QDir::setCurrent(prog);
    kv::settingsstore::setValue(kv::startup::REMEMBERED_KEY, QString());
    kv::ProgramOptions options;
    kv::settings::setDefaultOptions(options, prog);
    options.STARTTIPS_FLG = false;
    options.LASTFOLDER_FLG = true;
    options.LASTFOLDER_PATH = corpus;
    kv::settings::writeColorsFile(prog + "/Colors.INI", kv::ColorScheme{});
    kv::settings::writeOptionsFile(prog + "/Options.INI", options);

    kv::Kolvanex1 w(QStringList{});
    w.Form_Load();
    w.resize(1024, 768);
    w.show();
    w.Form_Activate();
    w.explorer->setCurrentFolder(corpus);
    kv::ThumbnailWalker& walker = w.thumbnailWalker();
    walker.setThreadCount(threads);
    QElapsedTimer t;
    qint64 last = 0;
    int count = 0;
    QObject::connect(&walker, &kv::ThumbnailWalker::Thumbnail, &w,
                     [&](const QImage&, const QString&, int status) {
                         last = t.nsecsElapsed();
                         if (status == 0) ++count;
                     });
    const long before = currentKb();
    t.start();
    w.ToolBarComp1_ToolClick(QStringLiteral("ID_ThumbNails"));
    std::printf("%.1f %ld %d %ld\n", last / 1e6, peakKb(), w.explorer->ImagList1->Count(), before);
    return count == CORPUS_COUNT && w.explorer->ImagList1->Count() == CORPUS_COUNT ? 0 : 1;
}

// The floor: libjpeg-turbo decoding every file at 1/8 scale, threads taking the next file. Prints
// "ms peak-kb files".
int childFloor(const QString& corpus, int threads) {
    std::vector<std::string> paths;
    for (const QString& f : corpusFiles(corpus))
        paths.push_back(QFile::encodeName(f).toStdString());
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            std::vector<unsigned char> bytes, row;
            for (size_t i = next++; i < paths.size(); i = next++) {
                FILE* f = std::fopen(paths[i].c_str(), "rb");
                if (!f) continue;
                std::fseek(f, 0, SEEK_END);
                const long size = std::ftell(f);
                std::fseek(f, 0, SEEK_SET);
                bytes.resize(static_cast<size_t>(size));
                const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
                if (got != bytes.size()) continue;
                jpeg_decompress_struct cinfo{};
                jpeg_error_mgr jerr{};
                cinfo.err = jpeg_std_error(&jerr);
                jpeg_create_decompress(&cinfo);
                jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
                jpeg_read_header(&cinfo, TRUE);
                cinfo.scale_num = 1;
                cinfo.scale_denom = 8;
                jpeg_start_decompress(&cinfo);
                row.resize(size_t(cinfo.output_width) * cinfo.output_components);
                JSAMPROW rows[1] = {row.data()};
                while (cinfo.output_scanline < cinfo.output_height)
                    jpeg_read_scanlines(&cinfo, rows, 1);
                jpeg_finish_decompress(&cinfo);
                jpeg_destroy_decompress(&cinfo);
                ++done;
            }
        });
    for (auto& w : workers)
        w.join();
    std::printf("%.1f %ld %d\n", t.nsecsElapsed() / 1e6, peakKb(), done.load());
    return done.load() == int(paths.size()) ? 0 : 1;
}

// ------------------------------------------------------------------------------------------ processes

struct Outcome {
    double ms = 0;
    double cpuMs = 0; // user and system time of all its processes
    long peakKb = 0;  // the largest of its processes
    QString out;
    bool ok = true;
};

double cpuMs(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

std::vector<char*> environmentWith(const std::map<std::string, std::string>& extra,
                                   std::vector<std::string>& keep) {
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!extra.count(entry.substr(0, entry.find('=')))) keep.push_back(entry);
    }
    for (const auto& [k, v] : extra)
        keep.push_back(k + "=" + v);
    std::vector<char*> env;
    for (std::string& s : keep)
        env.push_back(s.data());
    env.push_back(nullptr);
    return env;
}

// fork and exec, not posix_spawn: a vfork child hands the parent's peak memory on to the program it
// starts, while a forked child starts from the parent's current size, which stays small here.
pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra,
            int outFd = -1) {
    std::vector<std::string> keep;
    std::vector<char*> env = environmentWith(extra, keep);
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (std::string& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0) dup2(outFd, 1);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, 2);
        execvpe(argv[0], argv.data(), env.data());
        _exit(127);
    }
    return pid;
}

// Runs commands with at most `parallel` of them at once; the time is from the first start to the last end.
Outcome runPool(const std::vector<std::vector<std::string>>& commands, int parallel,
                const std::map<std::string, std::string>& env) {
    Outcome o;
    QElapsedTimer t;
    t.start();
    size_t next = 0;
    int running = 0;
    while (next < commands.size() || running > 0) {
        while (running < parallel && next < commands.size()) {
            if (spawn(commands[next++], env) < 0) {
                o.ok = false;
                continue;
            }
            ++running;
        }
        int status = 0;
        rusage u{};
        if (wait4(-1, &status, 0, &u) <= 0) break;
        --running;
        o.peakKb = std::max(o.peakKb, long(u.ru_maxrss));
        o.cpuMs += cpuMs(u);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) o.ok = false;
    }
    o.ms = t.nsecsElapsed() / 1e6;
    return o;
}

// One child of this program; it prints its time and peak memory first on its line.
Outcome runSelf(const QStringList& args) {
    Outcome o;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        o.ok = false;
        return o;
    }
    std::vector<std::string> a{QCoreApplication::applicationFilePath().toStdString()};
    for (const QString& s : args)
        a.push_back(s.toStdString());
    const pid_t pid = spawn(a, {}, pipeFd[1]);
    close(pipeFd[1]);
    QByteArray out;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0)
        out.append(buf, n);
    close(pipeFd[0]);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    o.cpuMs = cpuMs(u);
    o.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.out = QString::fromLatin1(out).trimmed();
    const QStringList parts = o.out.split(QLatin1Char(' '));
    o.ms = parts.value(0).toDouble();
    o.peakKb = parts.value(1).toLong();
    return o;
}

QString findTool(const QStringList& names) {
    for (const QString& n : names) {
        for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'))) {
            const QString p = dir + QLatin1Char('/') + n;
            if (QFileInfo(p).isExecutable()) return p;
        }
    }
    return {};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child-program")
        return childProgram(1, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--child-floor"))
        return childFloor(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("--make-corpus")) return makeCorpus(args[2]) ? 0 : 1;

    int runs = 5;
    int threads = std::max(1, QThread::idealThreadCount());
    QString corpus = kvbench::corpusDir();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--threads")) threads = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--corpus")) corpus = args[i + 1];
    }
    if (!corpusReady(corpus)) {
        // In a child of its own, so this process stays small for the ones it measures.
        std::printf("Making the corpus in %s (once, about a minute) ...\n", qPrintable(corpus));
        std::fflush(stdout);
        if (!runSelf({QStringLiteral("--make-corpus"), corpus}).ok || !corpusReady(corpus)) {
            std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(corpus));
            return 1;
        }
    }
    const QStringList files = corpusFiles(corpus);
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    std::printf("corpus: %lld JPEGs of %dx%d, %.2f MB on average; %d threads; %d runs\n",
                static_cast<long long>(files.size()), PHOTO_W, PHOTO_H,
                bytes / 1048576.0 / std::max<qsizetype>(1, files.size()), threads, runs);
    // The files come from the page cache for every contender.
    for (const QString& f : files) {
        QFile in(f);
        if (in.open(QIODevice::ReadOnly)) in.readAll();
    }

    const QString vips = findTool({QStringLiteral("vipsthumbnail")});
    const QString convert = findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});
    QTemporaryDir out;
    const std::string outDir = out.path().toStdString();
    const std::string size = std::to_string(BOX);

    struct Contender {
        QString name;
        std::function<Outcome()> run;
    };
    std::vector<Contender> contenders;
    contenders.push_back(
        {QStringLiteral("program (main window, headless)"), [&] {
             return runSelf({QStringLiteral("--child-program"), corpus, QString::number(threads)});
         }});
    contenders.push_back(
        {QStringLiteral("floor: libjpeg-turbo 1/8 decode"), [&] {
             return runSelf({QStringLiteral("--child-floor"), corpus, QString::number(threads)});
         }});
    if (!vips.isEmpty()) {
        // vipsthumbnail works file by file: its fastest use of the threads is one process each.
        contenders.push_back({QStringLiteral("vipsthumbnail, %1 processes x 1 thread").arg(threads), [&] {
                                  std::vector<std::vector<std::string>> cmds(static_cast<size_t>(threads));
                                  for (auto& c : cmds)
                                      c = {vips.toStdString(), "--size", size, "-o", outDir + "/%s_v.jpg"};
                                  for (qsizetype i = 0; i < files.size(); ++i)
                                      cmds[static_cast<size_t>(i % threads)].push_back(
                                          files[i].toStdString());
                                  return runPool(cmds, threads, {{"VIPS_CONCURRENCY", "1"}});
                              }});
        contenders.push_back(
            {QStringLiteral("vipsthumbnail, 1 process x %1 threads").arg(threads), [&] {
                 std::vector<std::string> c{vips.toStdString(), "--size", size, "-o", outDir + "/%s_w.jpg"};
                 for (const QString& f : files)
                     c.push_back(f.toStdString());
                 return runPool({c}, 1, {{"VIPS_CONCURRENCY", std::to_string(threads)}});
             }});
    }
    if (!convert.isEmpty()) {
        contenders.push_back({QStringLiteral("ImageMagick convert -thumbnail, %1 at once").arg(threads), [&] {
                                  std::vector<std::vector<std::string>> cmds;
                                  const std::string hint =
                                      "jpeg:size=" + std::to_string(2 * BOX) + "x" + std::to_string(2 * BOX);
                                  for (qsizetype i = 0; i < files.size(); ++i)
                                      cmds.push_back({convert.toStdString(), "-define", hint,
                                                      files[i].toStdString(), "-thumbnail", size + "x" + size,
                                                      outDir + "/m" + std::to_string(i) + ".jpg"});
                                  return runPool(cmds, threads, {{"MAGICK_THREAD_LIMIT", "1"}});
                              }});
    }

    std::vector<std::vector<double>> times(contenders.size()), cpu(contenders.size());
    std::vector<long> peaks(contenders.size(), 0);
    QString programExtra;
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            // The contenders take turns, so a busy moment of the machine falls on each of them alike.
            const size_t c = (k + size_t(r)) % contenders.size();
            const Outcome o = contenders[c].run();
            if (!o.ok)
                std::fprintf(stderr, "%s failed (%s)\n", qPrintable(contenders[c].name), qPrintable(o.out));
            times[c].push_back(o.ms);
            cpu[c].push_back(o.cpuMs);
            peaks[c] = std::max(peaks[c], o.peakKb);
            if (c == 0) programExtra = o.out;
            std::printf("run %d  %-42s %8.0f ms  cpu %8.0f ms  %6.1f MB\n", r + 1,
                        qPrintable(contenders[c].name), o.ms, o.cpuMs, o.peakKb / 1024.0);
            std::fflush(stdout);
        }
    }
    const double program = median(times[0]), programCpu = median(cpu[0]);
    std::printf("\n%-42s %10s %8s %10s %10s %8s %11s\n", "median of the runs", "time", "/file", "/program",
                "cpu time", "/file", "peak memory");
    for (size_t c = 0; c < contenders.size(); ++c) {
        const double m = median(times[c]), mc = median(cpu[c]);
        const double n = std::max<double>(1, files.size());
        std::printf("%-42s %7.0f ms %5.2f ms %9.2fx %7.0f ms %5.2f ms %8.1f MB\n",
                    qPrintable(contenders[c].name), m, m / n, m / program, mc, mc / n, peaks[c] / 1024.0);
    }
    std::printf("\nprogram / floor: %.2fx in time, %.2fx in cpu time\n", program / median(times[1]),
                programCpu / median(cpu[1]));
    std::printf("(a started tool's peak can include up to this process's own size at the fork, %.1f MB)\n",
                currentKb() / 1024.0);
    const QStringList extra = programExtra.split(QLatin1Char(' '));
    std::printf("program: %s thumbnails; memory before the run %.1f MB\n", qPrintable(extra.value(2)),
                extra.value(3).toLong() / 1024.0);
    return 0;
}
