// Batch convert of photo-like 12-megapixel JPEGs (the thumbnail benchmark's corpus) to PNG and to 24-bit
// BMP: the program (the main window headless, convert mode, the run button pressed, to the summary) on all
// cores (and on one with --one-core), `vips copy` per file as many at once as there are cores (at vips's
// defaults, and for PNG once at the program's settings), and ImageMagick's mogrify split into as many
// processes. Each run writes into a fresh folder; medians of the times and the output sizes are printed.
#include "benchpaths.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "batch/distributepanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The program: a main window headless in its own program folder, convert mode, the work folder's links
// to the corpus listed, the run button pressed. Prints "ms peak-kb converted".
int childProgram(char** argv, const QString& work, const QString& type, int threads) {
    bench::HeadlessProgram home(argv);
    kv::DistributePanel* panel = home.startBatch(2);
    if (!panel) return 1;
    kv::DistributePanel& tab = *panel;
    for (const QString& f : bench::filesIn(work))
        tab.AddtoDistList(f);
    tab.CMBCNVTYPE->setCurrentIndex(tab.CMBCNVTYPE->findText(type));
    tab.CMBCNVBIT->setCurrentIndex(tab.CMBCNVBIT->findText(QStringLiteral("24 Bits")));
    tab.Text4_0->setText(work);
    kv::DistributePanel::setConvertThreads(threads);
    QElapsedTimer t;
    t.start();
    tab.DstFuncBtn->click();
    bench::printStage(t.nsecsElapsed() / 1e6, {double(tab.List8_1->count())});
    return tab.Label6[0]->text().contains(QStringLiteral("Files Copied/Converted")) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--child-program")
        return childProgram(argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bench::CorpusOptions o(args, 200, 3);
    const int count = o.count, runs = o.runs, cores = o.threads;
    const QString corpus = o.corpus;
    const int pngCount = std::max(1, bench::intOption(args, QStringLiteral("--png-count"), count));
    const bool oneCore = bench::flag(args, QStringLiteral("--one-core"));
    const QString only = bench::textOption(args, QStringLiteral("--only"), QString());
    const QStringList targets = only.isEmpty() ? QStringList{QStringLiteral("png"), QStringLiteral("bmp")} : QStringList{only};
    if (!o.ensureCorpus()) return 1;
    const QString vips = bench::findTool({QStringLiteral("vips")});
    const QString mogrify = bench::findTool({QStringLiteral("mogrify")});
    std::printf("JPEGs of 4000x3000 from %s (%d for BMP, %d for PNG); %d cores; %d runs; vips %s, mogrify %s\n",
                qPrintable(corpus), count, pngCount, cores, runs, vips.isEmpty() ? "missing" : "found",
                mogrify.isEmpty() ? "missing" : "found");

    struct Contender {
        QString name;
        QString target; // "png" or "bmp"
        int files;
        std::function<bench::Run(const QStringList& files, const QString& out)> run;
        bench::Series times{};
        std::vector<double> bytes{};
        bool ok = true;
    };
    std::vector<Contender> contenders;
    const QString pngType = QStringLiteral("Portable Network Graphics Format (PNG)");
    const QString bmpType = QStringLiteral("BMP Formats(BMP)");
    // Every peer gets the cores as the program does: one file a process, as many processes as cores.
    const QString vipsLoop = QStringLiteral(
        "out=\"$1\"; n=\"$2\"; ext=\"$3\"; shift 3; printf '%s\\n' \"$@\" | xargs -d '\\n' -P \"$n\" -n 1 "
        "sh -c 'exec vips copy \"$3\" \"$1/$(basename \"$3\" .jpg).$2\"' sh \"$out\" \"$ext\"");
    for (const QString& target : targets) {
        const bool png = target == QLatin1String("png");
        const int n = png ? pngCount : count;
        for (int threads : oneCore ? std::vector<int>{cores, 1} : std::vector<int>{cores})
            contenders.push_back({QStringLiteral("program, %1 %2").arg(threads).arg(threads == 1 ? "core" : "cores"),
                                  target, n, [=](const QStringList& files, const QString& out) {
                                      // The program converts beside the source: links to the corpus in the folder.
                                      for (const QString& f : files)
                                          QFile::link(f, out + QLatin1Char('/') + QFileInfo(f).fileName());
                                      return bench::runSelf({QStringLiteral("--child-program"), out,
                                                             png ? pngType : bmpType, QString::number(threads)});
                                  }});
        if (!vips.isEmpty()) {
            // For PNG the fair row is vips at the program's settings; at its own defaults (no filter, about
            // 6 % larger files) only with --all.
            QStringList suffixes;
            if (!png || bench::flag(args, QStringLiteral("--all"))) suffixes << QString();
            if (png) suffixes << QStringLiteral("[compression=6,filter=all]");
            for (const QString& suffix : suffixes)
                contenders.push_back({QStringLiteral("vips copy per file, %1 at once%2")
                                          .arg(cores)
                                          .arg(suffix.isEmpty() ? QString() : QStringLiteral(", ") + suffix),
                                      target, n, [=](const QStringList& files, const QString& out) {
                                          return bench::run(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                                        vipsLoop, QStringLiteral("sh"), out,
                                                                        QString::number(cores), target + suffix} +
                                                            files);
                                      }});
        }
        if (!mogrify.isEmpty())
            contenders.push_back({QStringLiteral("ImageMagick mogrify -format %1, %2 processes").arg(target).arg(cores),
                                  target, n, [=](const QStringList& files, const QString& out) {
                                      std::vector<QStringList> cmds(size_t(cores),
                                                                    {mogrify, QStringLiteral("-path"), out,
                                                                     QStringLiteral("-format"), target});
                                      for (qsizetype i = 0; i < files.size(); ++i)
                                          cmds[size_t(i % cores)] << files[i];
                                      return bench::runPool(cmds, cores, {{"MAGICK_THREAD_LIMIT", "1"}});
                                  }});
    }
    for (int r = 0; r < runs; ++r) {
        for (Contender& c : contenders) {
            QTemporaryDir out;
            const QStringList files = bench::filesIn(corpus, QStringLiteral("*.jpg"), c.files);
            const bench::Run o = c.run(files, out.path());
            const qint64 bytes = bench::folderBytes(out.path());
            c.ok = c.ok && o.ok;
            c.times.add(o.ms, o.peakKb);
            c.bytes.push_back(double(bytes));
            std::printf("run %d  %-3s %-52s %9.1f ms  %8.1f MB%s\n", r + 1, qPrintable(c.target), qPrintable(c.name),
                        o.ms, bytes / 1048576.0, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    std::printf("\nmedians of %d runs\n| target | files | contender | time | per file | output | peak memory |\n"
                "|---|---|---|---|---|---|---|\n",
                runs);
    for (const Contender& c : contenders) {
        const double ms = c.times.time();
        std::printf("| %s | %d | %s | %.1f s | %.0f ms | %.1f MB | %.0f MB |%s\n", qPrintable(c.target.toUpper()), c.files,
                    qPrintable(c.name), ms / 1000, ms / c.files, bench::median(c.bytes) / 1048576.0, c.times.peakMb(),
                    c.ok ? "" : " failed");
        const std::string job = "convert: " + std::to_string(c.files) + " 12-MP JPEGs to " + c.target.toUpper().toStdString();
        bench::row(job, (c.name + (c.ok ? "" : " (failed)")).toStdString(), ms, c.times.peakMb());
    }
    return 0;
}
