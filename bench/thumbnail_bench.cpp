// Thumbnails of a folder of 500 photo-like 12-megapixel JPEGs: the program's own generation (the main
// window, headless, from the tool's click to the last thumbnail), vipsthumbnail with the same number of
// threads, ImageMagick's convert -thumbnail with -define jpeg:size=, and the floor: libjpeg-turbo decoding
// every file at 1/8 scale on the same number of threads. Each measurement runs in its own process so its
// peak memory is its own; the contenders take turns and the median of the runs is reported.
#include "benchpaths.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "browse/explorerpanel.h"
#include "browse/thumbnails.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {

// Besides being the edge passed to vipsthumbnail's --size and ImageMagick's -thumbnail box, twice
// this value (210) becomes ImageMagick's jpeg:size decoding hint.
constexpr int BOX = 105; // the default thumbnail edge

// ------------------------------------------------------------------------------------------ children

// The program: the main window started headless in its own program folder, the explorer on the corpus,
// the thumbnail tool clicked. Prints "ms-to-last-thumbnail peak-kb thumbnails kb-before".
int childProgram(char** argv, const QString& corpus, int threads) {
    bench::HeadlessProgram home(argv);
    // The lambda edits the program's options before the window is made, so the window reopens the
    // corpus as its last folder; a null window means the program could not be started, and the
    // child exits with 1.
    kv::Kolvanex1* w = home.start([&](kv::ProgramOptions& options) {
        options.LASTFOLDER_FLG = true;
        options.LASTFOLDER_PATH = corpus;
    });
    if (!w) return 1;
    // The explorer is pointed at the corpus explicitly as well, so the thumbnail tool works on
    // these files whatever folder the options left open.
    w->explorer->setCurrentFolder(corpus);
    kv::ThumbnailWalker& walker = w->thumbnailWalker();
    // Same thread count as the floor and the pooled tools, so the comparison is per equal
    // parallelism.
    walker.setThreadCount(threads);
    QElapsedTimer t;
    qint64 last = 0;
    int count = 0;
    // Connected before the click so no thumbnail is missed: every signal moves `last` forward, so
    // it ends as the time of the final delivery whatever its status, while only status 0 counts as
    // a thumbnail made.
    QObject::connect(&walker, &kv::ThumbnailWalker::Thumbnail, w,
                     [&](const QImage&, const QString&, int status) {
                         last = t.nsecsElapsed();
                         if (status == 0) ++count;
                     });
    // Taken before the clock starts; printed as the fourth field, which main reports through
    // programRun.field(3) as the memory before the run.
    const long before = bench::currentKb();
    t.start();
    w->ToolBarComp1_ToolClick(QStringLiteral("ID_ThumbNails"));
    // Read as soon as the click handler returns, like `last`, so only thumbnails delivered by then
    // are counted.
    const int shown = w->explorer->ImagList1->Count();
    // The two extra values become fields 2 and 3 of the child's line, which main reads back as the
    // thumbnail count and the memory before the run.
    bench::printStage(last / 1e6, {double(shown), double(before)});
    // The run counts as failed unless both the signal count and the explorer's list hold exactly
    // the corpus size.
    return count == bench::CORPUS_COUNT && shown == bench::CORPUS_COUNT ? 0 : 1;
}

// The floor: libjpeg-turbo decoding every file at 1/8 scale, threads taking the next file. Prints
// "ms peak-kb files".
int childFloor(const QString& corpus, int threads) {
    // Names are converted with QFile::encodeName so fopen receives them in the local 8-bit
    // file-name encoding.
    std::vector<std::string> paths;
    for (const QString& f : bench::filesIn(corpus))
        paths.push_back(QFile::encodeName(f).toStdString());
    // Shared cursor: each worker claims the next index with next++, so every file is decoded by
    // exactly one worker; a worker stops once its claim passes the end.
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            // Per-worker buffers, reused from file to file so only the first files pay for growing
            // them.
            std::vector<unsigned char> bytes, row;
            for (size_t i = next++; i < paths.size(); i = next++) {
                FILE* f = std::fopen(paths[i].c_str(), "rb");
                // A file that cannot be opened or fully read is skipped without counting in
                // `done`, which makes the child exit with 1.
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
                // With libjpeg's standard error manager, a fatal decoding error ends the whole
                // process instead of returning to this loop.
                cinfo.err = jpeg_std_error(&jerr);
                jpeg_create_decompress(&cinfo);
                jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
                jpeg_read_header(&cinfo, TRUE);
                cinfo.scale_num = 1;
                // Set after the header and before decompression starts, so the decoder works at
                // 1/8 scale: a 4000 x 3000 file comes out 500 x 375.
                cinfo.scale_denom = 8;
                jpeg_start_decompress(&cinfo);
                // One output row, reused: rows are decoded one at a time into it and discarded, so
                // memory stays at one scaled row per worker.
                row.resize(size_t(cinfo.output_width) * cinfo.output_components);
                JSAMPROW rows[1] = {row.data()};
                while (cinfo.output_scanline < cinfo.output_height)
                    jpeg_read_scanlines(&cinfo, rows, 1);
                jpeg_finish_decompress(&cinfo);
                jpeg_destroy_decompress(&cinfo);
                // Counted only after the whole scaled image has been read out.
                ++done;
            }
        });
    // All workers are joined before the clock is read, so the time covers the last file.
    for (auto& w : workers)
        w.join();
    bench::printStage(t.nsecsElapsed() / 1e6, {double(done.load())});
    return done.load() == int(paths.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Dispatched on raw argv before the QCoreApplication below exists; childProgram hands argv on
    // to HeadlessProgram.
    if (argc >= 4 && std::string(argv[1]) == "--child-program")
        return childProgram(argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The floor child is dispatched after the application is made, reading its corpus and thread
    // count from the parsed arguments.
    if (args.size() >= 4 && args[1] == QLatin1String("--child-floor"))
        return childFloor(args[2], args[3].toInt());

    const bench::CorpusOptions o(args, bench::CORPUS_COUNT, 3);
    const int runs = o.runs, threads = o.threads;
    const QString corpus = o.corpus;
    if (!o.ensureCorpus()) return 1;
    const QStringList files = bench::filesIn(corpus);
    // Summed only for the average size in the header line; the max(1) below keeps an empty folder
    // from dividing by zero.
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    std::printf("corpus: %lld JPEGs of %dx%d, %.2f MB on average; %d threads; %d runs\n",
                static_cast<long long>(files.size()), bench::CORPUS_W, bench::CORPUS_H,
                bytes / 1048576.0 / std::max<qsizetype>(1, files.size()), threads, runs);
    bench::warmUp(files);

    const QString vips = bench::findTool({QStringLiteral("vipsthumbnail")});
    const QString convert = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});
    // One output folder for all contenders, removed when main returns; each contender's names
    // carry their own suffix or prefix so they never collide.
    QTemporaryDir out;
    const QString size = QString::number(BOX);

    struct Contender {
        QString name;
        std::function<bench::Run()> run;
    };
    std::vector<Contender> contenders;
    // The program must stay contender 0 and the floor contender 1: the /program column, programRun
    // and the program/floor ratios index them by those positions.
    contenders.push_back({QStringLiteral("program (main window, headless)"), [&] {
                              return bench::runSelf({QStringLiteral("--child-program"), corpus, QString::number(threads)});
                          }});
    contenders.push_back({QStringLiteral("floor: libjpeg-turbo 1/8 decode"), [&] {
                              return bench::runSelf({QStringLiteral("--child-floor"), corpus, QString::number(threads)});
                          }});
    if (!vips.isEmpty()) {
        // vipsthumbnail works file by file: its fastest use of the threads is one process each.
        contenders.push_back({QStringLiteral("vipsthumbnail, %1 processes x 1 thread").arg(threads), [&] {
                                  std::vector<QStringList> cmds(static_cast<size_t>(threads));
                                  for (QStringList& c : cmds)
                                      c = {vips, QStringLiteral("--size"), size, QStringLiteral("-o"),
                                           out.path() + QStringLiteral("/%s_v.jpg")};
                                  for (qsizetype i = 0; i < files.size(); ++i)
                                      cmds[static_cast<size_t>(i % threads)] << files[i];
                                  // One command per thread, each held to a single vips thread, so
                                  // all the parallelism comes from the processes.
                                  return bench::runPool(cmds, threads, {{"VIPS_CONCURRENCY", "1"}});
                              }});
        // One process over all threads is several times slower; it is measured on request only.
        if (bench::flag(args, QStringLiteral("--all")))
            contenders.push_back({QStringLiteral("vipsthumbnail, 1 process x %1 threads").arg(threads), [&] {
                                      QStringList c{vips, QStringLiteral("--size"), size, QStringLiteral("-o"),
                                                    out.path() + QStringLiteral("/%s_w.jpg")};
                                      // A single command over every file, run alone, with vips
                                      // allowed `threads` threads of its own.
                                      return bench::runPool({c + files}, 1,
                                                            {{"VIPS_CONCURRENCY", std::to_string(threads)}});
                                  }});
    }
    if (!convert.isEmpty()) {
        contenders.push_back({QStringLiteral("ImageMagick convert -thumbnail, %1 at once").arg(threads), [&] {
                                  std::vector<QStringList> cmds;
                                  // With BOX at 105 this is jpeg:size=210x210, which lets the JPEG
                                  // decoder shrink at load to no less than twice the thumbnail
                                  // box.
                                  const QString hint = QStringLiteral("jpeg:size=%1x%1").arg(2 * BOX);
                                  for (qsizetype i = 0; i < files.size(); ++i)
                                      cmds.push_back({convert, QStringLiteral("-define"), hint, files[i],
                                                      QStringLiteral("-thumbnail"), size + "x" + size,
                                                      out.path() + QStringLiteral("/m%1.jpg").arg(i)});
                                  // Each convert is kept to one thread; the parallelism comes from
                                  // the pool alone.
                                  return bench::runPool(cmds, threads, {{"MAGICK_THREAD_LIMIT", "1"}});
                              }});
    }

    // Both tables are indexed by contender, not by turn, so the rotation of the turns does not mix
    // contenders' figures.
    std::vector<bench::Series> times(contenders.size());
    std::vector<std::vector<double>> cpu(contenders.size());
    bench::Run programRun;
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            // The contenders take turns, so a busy moment of the machine falls on each of them alike.
            const size_t c = (k + size_t(r)) % contenders.size();
            const bench::Run o = contenders[c].run();
            if (!o.ok) std::fprintf(stderr, "%s failed\n", qPrintable(contenders[c].name));
            times[c].add(o.ms, o.peakKb);
            cpu[c].push_back(o.cpuMs);
            // Keeps the program's latest run; its extra fields are reported at the end.
            if (c == 0) programRun = o;
            std::printf("run %d  %-42s %8.0f ms  cpu %8.0f ms  %6.1f MB\n", r + 1, qPrintable(contenders[c].name),
                        o.ms, o.cpuMs, o.peakKb / 1024.0);
            std::fflush(stdout);
        }
    }
    // The program's median is the divisor of the /program column; the floor's (contender 1) is
    // used below.
    const double program = times[0].time(), programCpu = bench::median(cpu[0]);
    std::printf("\n%-42s %10s %8s %10s %10s %8s %11s\n", "median of the runs", "time", "/file", "/program",
                "cpu time", "/file", "peak memory");
    // Per-file figures divide by the file count, with a floor of 1 so an empty list gives no
    // division by zero.
    const double n = std::max<double>(1, files.size());
    const std::string job = "thumbnails: 500 12-MP JPEGs, " + std::to_string(threads) + " threads";
    for (size_t c = 0; c < contenders.size(); ++c) {
        const double m = times[c].time(), mc = bench::median(cpu[c]);
        std::printf("%-42s %7.0f ms %5.2f ms %9.2fx %7.0f ms %5.2f ms %8.1f MB\n", qPrintable(contenders[c].name), m,
                    m / n, m / program, mc, mc / n, times[c].peakMb());
        bench::row(job, contenders[c].name.toStdString(), m, times[c].peakMb());
    }
    std::printf("\nprogram / floor: %.2fx in time, %.2fx in cpu time\n", program / times[1].time(),
                programCpu / bench::median(cpu[1]));
    std::printf("(a started tool's peak can include up to this process's own size at the fork, %.1f MB)\n",
                bench::currentKb() / 1024.0);
    std::printf("program: %.0f thumbnails; memory before the run %.1f MB\n", programRun.field(2),
                programRun.field(3) / 1024.0);
    return 0;
}
