// Linked HTML pages of 200 photo-like 12-megapixel JPEGs (the thumbnail benchmark's corpus) with the
// default options: the program (the main window headless, HTML mode, the run button pressed, to the
// summary: thumbnails, pages, log) against the floor, the same files decoded at 1/8 scale by libjpeg-turbo
// on all cores (the thumbnail benchmark's floor child), and a peer: vipsthumbnail over all cores followed
// by a shell loop writing the pages. The contenders take turns; each run writes into a fresh folder; the
// medians are printed.
#include "benchpaths.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "batch/distributepanel.h"

#include <QApplication>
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

// The program: a main window headless in its own program folder, HTML mode, the listed files, the pages'
// folder typed, the run button pressed. Prints "ms pictures-added".
int childProgram(char** argv) {
    const QString list = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    bench::HeadlessProgram home(argv);
    kv::DistributePanel* panel = home.startBatch(3);
    if (!panel) return 1;
    kv::DistributePanel& tab = *panel;
    QFile names(list);
    if (!names.open(QIODevice::ReadOnly)) return 1;
    for (const QByteArray& line : names.readAll().split('\n'))
        if (!line.isEmpty()) tab.AddtoDistList(QString::fromLocal8Bit(line));
    tab.Text4_1->setText(QStringLiteral("Photos"));
    tab.Text4_0->setText(out);
    // The first page is not opened in a document window here: only the run is timed.
    tab.displayImage = nullptr;
    QElapsedTimer t;
    t.start();
    tab.DstFuncBtn->click();
    const double ms = t.nsecsElapsed() / 1e6;
    const QString summary = tab.Label6[0]->text();
    bench::printStage(ms, {summary.trimmed().section(QLatin1Char(' '), 0, 0).toDouble()});
    return summary.contains(QStringLiteral("Pictures Added")) && QFileInfo::exists(out + "/Photos.HTML") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child-program") return childProgram(argv);
    QCoreApplication app(argc, argv);
    const bench::CorpusOptions o(app.arguments(), 200, 3);
    if (!o.ensureCorpus()) return 1;
    const int count = o.count, runs = o.runs, cores = o.threads;
    const QString corpus = o.corpus;
    const QStringList files = bench::filesIn(corpus, QStringLiteral("*.jpg"), count);
    if (files.size() < count) {
        std::fprintf(stderr, "the corpus in %s holds %lld files\n", qPrintable(corpus), (long long)files.size());
        return 1;
    }
    // The floor child takes a folder: links to the chosen files.
    QTemporaryDir subset;
    for (const QString& f : files)
        QFile::link(f, subset.path() + QLatin1Char('/') + QFileInfo(f).fileName());
    const QString listFile = subset.path() + QStringLiteral("/.list");
    {
        QFile l(listFile);
        if (!l.open(QIODevice::WriteOnly)) return 1;
        l.write(files.join(QLatin1Char('\n')).toLocal8Bit());
    }
    bench::warmUp(files);
    std::printf("%d JPEGs of 4000x3000 from %s; %d cores; %d runs\n", count, qPrintable(corpus), cores, runs);
    const QString vips = bench::findTool({QStringLiteral("vipsthumbnail")});

    struct Contender {
        QString name;
        std::function<bench::Run(const QString&)> run;
        bench::Series times{};
        bool ok = true;
    };
    std::vector<Contender> contenders;
    contenders.push_back({QStringLiteral("program (main window, headless)"), [&](const QString& out) {
                              return bench::runSelf({QStringLiteral("--child-program"), listFile, out});
                          }});
    contenders.push_back({QStringLiteral("floor: libjpeg-turbo 1/8 decode"), [&](const QString&) {
                              bench::Run r = bench::run({kvbench::thumbnailsProgram(), QStringLiteral("--child-floor"),
                                                         subset.path(), QString::number(cores)});
                              if (r.ok) { // its own figures, without its start-up
                                  r.ms = r.field(0);
                                  r.peakKb = long(r.field(1));
                              }
                              return r;
                          }});
    if (!vips.isEmpty()) {
        // One vipsthumbnail per core over its share of the files, then a shell loop writing the pages
        // (30 cells a page, the same lines as the program's).
        contenders.push_back(
            {QStringLiteral("vipsthumbnail x %1 + shell page loop").arg(cores), [&](const QString& out) {
                 const QString script = QStringLiteral(
                     "out=\"$1\"; n=\"$2\"; shift 2; mkdir -p \"$out/KOLV_ThumbNails\"\n"
                     "i=0; for f in \"$@\"; do echo \"$f\"; done | xargs -d '\\n' -P \"$n\" -n 25 "
                     "sh -c 'VIPS_CONCURRENCY=1 vipsthumbnail --size 100x80! -o \"$0/KOLV_ThumbNails/_%s.jpg\" \"$@\"' "
                     "\"$out\" || exit 1\n"
                     "page=1; cell=0; file=\"$out/Photos.HTML\"; : > \"$file\"\n"
                     "for f in \"$@\"; do b=$(basename \"$f\"); "
                     "printf '<td><center>\\r\\n<a href=\"File://%s\"><img src=\"KOLV_ThumbNails/_%s\"></a>\\r\\n"
                     "<font face=\"Arial\"><a href=\"File://%s\">%s</a>\\r\\n</center></td>\\r\\n' "
                     "\"$f\" \"$b\" \"$f\" \"$f\" >> \"$file\"; cell=$((cell+1)); "
                     "if [ $cell -eq 30 ]; then cell=0; page=$((page+1)); file=\"$out/Photos$page.HTML\"; : > \"$file\"; fi; "
                     "done\n");
                 return bench::run(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                               QStringLiteral("sh"), out, QString::number(cores)} +
                                   files);
             }});
    }
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            Contender& c = contenders[(k + size_t(r)) % contenders.size()];
            QTemporaryDir out;
            const bench::Run o = c.run(out.path());
            c.ok = c.ok && o.ok;
            c.times.add(o.ms, o.peakKb);
            std::printf("run %d  %-42s %9.1f ms%s\n", r + 1, qPrintable(c.name), o.ms, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    const double floor = contenders[1].times.time();
    std::printf("\nmedians of %d runs, %d files\n| contender | time | per file | / floor | peak memory |\n"
                "|---|---|---|---|---|\n",
                runs, count);
    const std::string job = "HTML pages: " + std::to_string(count) + " 12-MP JPEGs";
    for (const Contender& c : contenders) {
        const double ms = c.times.time();
        std::printf("| %s | %.2f s | %.1f ms | %.2fx | %.0f MB |%s\n", qPrintable(c.name), ms / 1000, ms / count,
                    ms / floor, c.times.peakMb(), c.ok ? "" : " failed");
        bench::row(job, (c.name + (c.ok ? "" : " (failed)")).toStdString(), ms, c.times.peakMb());
    }
    return 0;
}
