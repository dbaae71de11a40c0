// Packing pictures into a zip: the program's archiver (on all cores and on one) against Debian's `zip`.
// Two sets: 200 photo-like 12-megapixel JPEGs (the corpus) against `zip -q -n .jpg` (storing JPEGs as the
// program does, the fair row; `zip -q`, deflating them too, with --all), and 24 uncompressed 3-megapixel
// BMPs against `zip -q`. Each contender runs in its own process; times are the whole process, medians of
// the runs, archive sizes and peak memory beside them.
#include "benchpaths.h"
#include "benchsupport.h"
#include "platform/files/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Uncompressed 24-bit BMPs of 2000 x 1500, each a little different.
bool makeBmps(const QString& dir, int count) {
    // The 24-bit RGB888 form is what is saved, so each BMP holds uncompressed 3-byte pixels.
    QDir().mkpath(dir);
    const QImage base = bench::photoImage(2000, 1500).convertToFormat(QImage::Format_RGB888);
    for (int i = 0; i < count; ++i) {
        // Names are zero-padded to three digits, photo000.bmp, photo001.bmp and so on, so they
        // sort in number order.
        const QString path = QStringLiteral("%1/photo%2.bmp").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
        // A file already on disk is kept as it is, so later runs reuse the BMPs without writing
        // them again.
        if (QFileInfo::exists(path)) continue;
        QImage img = base;
        // A band per file so no two are the same bytes.
        for (int y = i * 20; y < i * 20 + 20 && y < img.height(); ++y)
            std::fill_n(img.scanLine(y), img.bytesPerLine(), uchar(i * 5));
        // Any failed save stops the making and returns false, which main reports.
        if (!img.save(path, "BMP")) return false;
    }
    return true;
}

// The program's archiver in this process: reads the file list, packs, prints nothing; the parent times it.
int childCreate(const QString& archive, int workers, const QString& listFile) {
    // The exit code is what the parent sees: 2 for an unreadable list, 1 when create throws, 0 on
    // success.
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) return 2;
    // One path per line; SkipEmptyParts drops blank lines.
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

} // namespace

int main(int argc, char** argv) {
    // Child mode is checked before any QCoreApplication exists: argv[2] is the archive, argv[3]
    // the worker count through atoi, argv[4] the list file.
    if (argc >= 5 && std::string(argv[1]) == "--child-create")
        return childCreate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = bench::runsOption(args, 3);
    const int jpegs = std::max(1, bench::intOption(args, QStringLiteral("--jpegs"), 200));
    const int bmps = std::max(1, bench::intOption(args, QStringLiteral("--bmps"), 24));
    const QString corpus = bench::textOption(args, QStringLiteral("--corpus"), kvbench::corpusDir());
    const QString bmpDir = kvbench::bmpDir();
    if (!bench::ensureCorpus(corpus)) return 1;
    if (!makeBmps(bmpDir, bmps)) {
        std::fprintf(stderr, "cannot write the BMPs in %s\n", qPrintable(bmpDir));
        return 1;
    }
    // With no zip found, only the program's rows are built and run.
    const QString zip = bench::findTool({QStringLiteral("zip")});
    const QString self = QCoreApplication::applicationFilePath();
    // The thread count is held to at least 1.
    const int cores = std::max(1, QThread::idealThreadCount());

    struct Set {
        QString name;
        QStringList files;
        qint64 bytes = 0;
    };
    // JPEG must be sets[0] and BMP sets[1]: the summary printf and the set lookup in the table
    // both index them that way.
    std::vector<Set> sets{{QStringLiteral("JPEG"), bench::filesIn(corpus, QStringLiteral("*.jpg"), jpegs)},
                          {QStringLiteral("BMP"), bench::filesIn(bmpDir, QStringLiteral("*.bmp"), bmps)}};
    for (Set& s : sets) {
        if (s.files.isEmpty()) {
            std::fprintf(stderr, "no %s files\n", qPrintable(s.name));
            return 1;
        }
        // The sizes are summed only for the MB figures printed.
        for (const QString& f : s.files)
            s.bytes += QFileInfo(f).size();
        bench::warmUp(s.files);
    }
    std::printf("%lld JPEGs (%.0f MB), %lld BMPs (%.0f MB); %d cores; %d runs; zip: %s\n",
                (long long)sets[0].files.size(), sets[0].bytes / 1048576.0, (long long)sets[1].files.size(),
                sets[1].bytes / 1048576.0, cores, runs, zip.isEmpty() ? "missing" : qPrintable(zip));

    // One row of the table: its set, its label, the command that writes a given archive, and its
    // times, archive sizes and whether every run succeeded.
    struct Contender {
        QString set;
        QString name;
        std::function<bench::Run(const QString& archive)> run;
        bench::Series times{};
        std::vector<double> bytes{};
        bool ok = true;
    };
    QTemporaryDir lists;
    std::vector<Contender> contenders;
    const bool all = bench::flag(args, QStringLiteral("--all"));
    for (const Set& s : sets) {
        // The list file lives in a temporary directory that exists until main returns; childCreate
        // reads it back one path per line.
        const QString listFile = lists.path() + QLatin1Char('/') + s.name + QStringLiteral(".txt");
        QFile list(listFile);
        if (!list.open(QIODevice::WriteOnly)) return 1;
        list.write(s.files.join(QLatin1Char('\n')).toUtf8());
        list.close();
        // Each set gets two program rows, one with all cores and one with a single worker.
        for (int workers : {cores, 1})
            contenders.push_back({s.name, QStringLiteral("program, %1 %2").arg(workers).arg(workers == 1 ? "core" : "cores"),
                                  [=](const QString& archive) {
                                      return bench::run({self, QStringLiteral("--child-create"), archive,
                                                         QString::number(workers), listFile}, {}, false);
                                  }});
        if (zip.isEmpty()) continue;
        const bool jpeg = s.name == QLatin1String("JPEG");
        // zip's -n .jpg stores files with that suffix without compressing them.
        if (jpeg)
            contenders.push_back({s.name, QStringLiteral("zip -q -n .jpg"), [=](const QString& archive) {
                                      return bench::run(QStringList{zip, QStringLiteral("-q"), QStringLiteral("-n"),
                                                                    QStringLiteral(".jpg"), archive} + s.files);
                                  }});
        // Plain zip -q always runs for the BMPs; for the JPEGs only with --all.
        if (!jpeg || all)
            contenders.push_back({s.name, QStringLiteral("zip -q"), [=](const QString& archive) {
                                      return bench::run(QStringList{zip, QStringLiteral("-q"), archive} + s.files);
                                  }});
    }
    // Each run goes through every contender once, so the runs of a contender are spread over the
    // whole session.
    for (int r = 0; r < runs; ++r) {
        for (Contender& c : contenders) {
            // A fresh directory per run means zip never finds an archive to update; the directory
            // and archive go when out leaves scope.
            QTemporaryDir out;
            const QString archive = out.path() + QStringLiteral("/out.zip");
            const bench::Run o = c.run(archive);
            const qint64 bytes = QFileInfo(archive).size();
            // ok stays false once any run of the contender has failed.
            c.ok = c.ok && o.ok;
            c.times.add(o.ms, o.peakKb);
            c.bytes.push_back(double(bytes));
            std::printf("run %d  %-4s %-22s %9.1f ms  %8.1f MB%s\n", r + 1, qPrintable(c.set), qPrintable(c.name), o.ms,
                        bytes / 1048576.0, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    // The summary is printed as a Markdown table.
    std::printf("\nmedians of %d runs\n| set | contender | time | archive | peak memory |\n|---|---|---|---|---|\n", runs);
    for (const Contender& c : contenders) {
        // Times are kept in milliseconds and divided by 1000 to print seconds.
        std::printf("| %s | %s | %.2f s | %.1f MB | %.0f MB |%s\n", qPrintable(c.set), qPrintable(c.name),
                    c.times.time() / 1000, bench::median(c.bytes) / 1048576.0, c.times.peakMb(), c.ok ? "" : " failed");
        // The set is found by name; anything not named JPEG is taken as the BMP set.
        const Set& set = c.set == QLatin1String("JPEG") ? sets[0] : sets[1];
        const std::string job = "zip: " + std::to_string(set.files.size()) +
                                (c.set == QLatin1String("JPEG") ? " 12-MP JPEGs" : " 3-MP BMPs");
        bench::row(job, (c.name + (c.ok ? "" : " (failed)")).toStdString(), c.times.time(), c.times.peakMb());
    }
    return 0;
}
