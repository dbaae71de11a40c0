// Packing pictures into a zip: the program's archiver (on all cores and on one) against Debian's `zip -q`
// (one core, deflating everything) and `zip -q -n .jpg` (storing JPEGs as the program does, the fair row).
// Two sets: 200 photo-like 12-megapixel JPEGs (the thumbnail benchmark's corpus) and 50 uncompressed
// 3-megapixel BMPs. Each contender runs in its own process, taking turns; times are the whole process,
// medians of the runs, archive sizes beside them.
#include "benchpaths.h"
#include "benchsupport.h"
#include "platform/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QStringList filesIn(const QString& dir, const QString& pattern, int count) {
    QStringList files;
    for (const QString& n : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + n;
    return files.mid(0, count);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Uncompressed 24-bit BMPs of 2000 x 1500, each a little different.
bool makeBmps(const QString& dir, int count) {
    QDir().mkpath(dir);
    const QImage base = bench::photoImage(2000, 1500).convertToFormat(QImage::Format_RGB888);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/photo%2.bmp").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
        if (QFileInfo::exists(path)) continue;
        QImage img = base;
        // A band per file so no two are the same bytes.
        for (int y = i * 20; y < i * 20 + 20 && y < img.height(); ++y)
            std::fill_n(img.scanLine(y), img.bytesPerLine(), uchar(i * 5));
        if (!img.save(path, "BMP")) return false;
    }
    return true;
}

// The program's archiver in this process: reads the file list, packs, prints nothing; the parent times it.
int childCreate(const QString& archive, int workers, const QString& listFile) {
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) return 2;
    const QStringList files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    kv::ZipArchiver zipper;
    zipper.workers = workers;
    try {
        zipper.create(archive, files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        return 1;
    }
    return 0;
}

struct Outcome {
    double ms = 0;
    qint64 bytes = 0;
    bool ok = false;
};

Outcome runTimed(const QString& program, const QStringList& args, const QString& archive) {
    Outcome o;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    o.ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    o.ms = double(t.nsecsElapsed()) / 1e6;
    o.bytes = QFileInfo(archive).size();
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--child-create")
        return childCreate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int jpegs = 200, bmps = 50, runs = 3;
    QString corpus = kvbench::corpusDir();
    QString bmpDir = kvbench::bmpDir();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--jpegs") && i + 1 < args.size()) jpegs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--bmps") && i + 1 < args.size()) bmps = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--corpus") && i + 1 < args.size()) corpus = args[++i];
    }
    if (filesIn(corpus, QStringLiteral("*.jpg"), jpegs).size() < jpegs) {
        std::printf("Making the corpus with the thumbnail benchmark in %s ...\n", qPrintable(corpus));
        std::fflush(stdout);
        QProcess::execute(kvbench::thumbnailsProgram(), {QStringLiteral("--make-corpus"), corpus});
    }
    if (!makeBmps(bmpDir, bmps)) {
        std::fprintf(stderr, "cannot write the BMPs in %s\n", qPrintable(bmpDir));
        return 1;
    }
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString self = QCoreApplication::applicationFilePath();
    const int cores = std::max(1, QThread::idealThreadCount());

    struct Set {
        QString name;
        QStringList files;
        qint64 bytes = 0;
    };
    std::vector<Set> sets{{QStringLiteral("JPEG"), filesIn(corpus, QStringLiteral("*.jpg"), jpegs)},
                          {QStringLiteral("BMP"), filesIn(bmpDir, QStringLiteral("*.bmp"), bmps)}};
    for (Set& s : sets) {
        if (s.files.isEmpty()) {
            std::fprintf(stderr, "no %s files\n", qPrintable(s.name));
            return 1;
        }
        for (const QString& f : s.files) s.bytes += QFileInfo(f).size();
    }
    std::printf("%lld JPEGs (%.0f MB), %lld BMPs (%.0f MB); %d cores; %d runs; zip: %s\n",
                (long long)sets[0].files.size(), sets[0].bytes / 1048576.0, (long long)sets[1].files.size(),
                sets[1].bytes / 1048576.0, cores, runs, zip.isEmpty() ? "missing" : qPrintable(zip));

    struct Contender {
        Contender(QString s, QString n, std::function<Outcome(const QString&)> r)
            : set(std::move(s)), name(std::move(n)), run(std::move(r)) {}
        QString set;
        QString name;
        std::function<Outcome(const QString& archive)> run;
        std::vector<double> ms;
        std::vector<double> bytes;
        bool ok = true;
    };
    QTemporaryDir lists;
    std::vector<Contender> contenders;
    for (const Set& s : sets) {
        const QString listFile = lists.path() + QLatin1Char('/') + s.name + QStringLiteral(".txt");
        QFile list(listFile);
        if (!list.open(QIODevice::WriteOnly)) return 1;
        list.write(s.files.join(QLatin1Char('\n')).toUtf8());
        list.close();
        for (int workers : {cores, 1})
            contenders.emplace_back(s.name, QStringLiteral("program, %1 %2").arg(workers).arg(workers == 1 ? "core" : "cores"),
                                  [=](const QString& archive) {
                                      return runTimed(self, {QStringLiteral("--child-create"), archive,
                                                             QString::number(workers), listFile},
                                                      archive);
                                  });
        if (!zip.isEmpty()) {
            contenders.emplace_back(s.name, QStringLiteral("zip -q"), [=](const QString& archive) {
                                      QStringList a{QStringLiteral("-q"), archive};
                                      return runTimed(zip, a + s.files, archive);
                                  });
            contenders.emplace_back(s.name, QStringLiteral("zip -q -n .jpg"), [=](const QString& archive) {
                                      QStringList a{QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral(".jpg"),
                                                    archive};
                                      return runTimed(zip, a + s.files, archive);
                                  });
        }
    }
    long worstKb = 0;
    for (int r = 0; r < runs; ++r) {
        for (Contender& c : contenders) {
            QTemporaryDir out;
            const QString archive = out.path() + QStringLiteral("/out.zip");
            const Outcome o = c.run(archive);
            c.ok = c.ok && o.ok;
            c.ms.push_back(o.ms);
            c.bytes.push_back(double(o.bytes));
            std::printf("run %d  %-4s %-22s %9.1f ms  %8.1f MB%s\n", r + 1, qPrintable(c.set), qPrintable(c.name),
                        o.ms, o.bytes / 1048576.0, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    worstKb = children.ru_maxrss;
    std::printf("\nmedians of %d runs\n| set | contender | time | archive |\n|---|---|---|---|\n", runs);
    for (const Contender& c : contenders)
        std::printf("| %s | %s | %.2f s | %.1f MB |%s\n", qPrintable(c.set), qPrintable(c.name), median(c.ms) / 1000,
                    median(c.bytes) / 1048576.0, c.ok ? "" : " failed");
    std::printf("largest child process peak: %.0f MB\n", worstKb / 1024.0);
    return 0;
}
