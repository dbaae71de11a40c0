// The disk search over a generated tree of 5,000 folders and 100,000 files against `find -iname`: the
// program's walk from Find Next until the list shows the one hit in the folder the walk reaches last.
#include "benchsupport.h"
#include "benchwindow.h"

#include "browse/explorerpanel.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/widgets/shellviews.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// None of these twenty extensions is TGA, so the LAST.Tga file written later is the only file the
// search pattern can match.
const char* const EXTENSIONS[] = {"jpg", "JPG", "png", "Png", "txt", "DOC", "mp3", "wav", "Tif",
                                  "bmp", "gif", "html", "Jpeg", "avi", "PCX", "ini", "log", "psd",
                                  "M3U", "rtf"};

// The file is created empty; if any file cannot be written, the whole benchmark stops with exit
// code 1.
void touch(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// 8 x 8 x 8 x 8 folders, and a fifth level below the first 320 of the fourth: 5,000 folders, 20 files each.
QString makeTree(const QString& root) {
    int folders = 0;
    int files = 0;
    int level4 = 0;
    QString last;
    auto fill = [&](const QString& d) {
        QDir().mkpath(d);
        ++folders;
        for (int f = 0; f < 20; ++f)
            touch(QStringLiteral("%1/file%2.%3").arg(d).arg(f).arg(QLatin1String(EXTENSIONS[(folders + f) % 20])));
        files += 20;
    };
    // The folder counts are 8 + 64 + 512 + 4096 level folders plus 320 fifth-level ones, giving
    // 5,000; at 20 files each that is 100,000, plus the single hit.
    for (int a = 0; a < 8; ++a)
        for (int b = -1; b < 8; ++b)
            for (int c = -1; c < 8; ++c)
                for (int d = -1; d < 8; ++d) {
                    // Parents before children; -1 stands for the level itself.
                    if (b < 0 && (c >= 0 || d >= 0)) continue;
                    if (c < 0 && d >= 0) continue;
                    QString p = root + QStringLiteral("/d%1").arg(a);
                    if (b >= 0) p += QStringLiteral("/d%1").arg(b);
                    if (c >= 0) p += QStringLiteral("/d%1").arg(c);
                    if (d >= 0) p += QStringLiteral("/d%1").arg(d);
                    fill(p);
                    if (d >= 0) {
                        // The fifth-level folder goes only below the first 320 level-4 folders;
                        // last ends as d7/d7/d7/d7, the final level-4 folder, which has no e0
                        // because its count is far past 320.
                        if (level4++ < 320) fill(p + QStringLiteral("/e0"));
                        last = p;
                    }
                }
    touch(last + QStringLiteral("/LAST.Tga"));
    std::printf("tree: %d folders, %d files; the hit lies in %s\n", folders, files + 1, qPrintable(last));
    return last;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bench::HeadlessProgram home(argv);
    const int runs = bench::runsOption(args, 5);
    QTemporaryDir treeDir;
    const QString root = treeDir.path() + QStringLiteral("/tree");
    const QString hit = makeTree(root);

    // The program started in a folder of its own, as the tests start it, the tree rooted at the generated one.
    kv::dialogs::ScriptedResponder dialogs;
    // The tree is rooted before the start, so the search walks only the generated folders.
    kv::ShellTree::setRootFolder(root);
    // The same SEARCH_FIRSTBLOCK value is given both in the start options and in the globals after
    // the start.
    kv::Kolvanex1* w = home.start([](kv::ProgramOptions& options) { options.SEARCH_FIRSTBLOCK = 1e7; });
    if (!w) return 1;
    const QString programDir = home.programFolder();
    kv::G().SEARCH_FIRSTBLOCK = 1e7;
    // The pattern's TGA and the file's Tga differ in case, so a hit needs a case-insensitive
    // match, as find -iname gives.
    kv::G().SEARCH_PATTERN = QStringLiteral("*.TGA");

    std::vector<double> program;
    std::vector<double> gaps;
    for (int r = 0; r <= runs; ++r) {
        // A fresh tree, so every run reads every folder.
        w->explorer->PTxShTree1->collapseEveryNode();
        w->explorer->PTxShTree1->refresh();
        w->explorer->setCurrentFolder(programDir);
        w->SEARCHNODE_INDEX = 0;
        QElapsedTimer gapClock;
        double longest = 0;
        QTimer beat;
        beat.setInterval(10);
        // The 10 ms timer fires only when the event loop turns, so the time between two firings is
        // one gap; a search that blocks the loop for 250 ms shows a gap of about 250.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gapClock.nsecsElapsed()) / 1e6);
            gapClock.restart();
        });
        beat.start();
        gapClock.start();
        QElapsedTimer t;
        t.start();
        w->FindNext();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // This also counts the stretch from the last firing to the end of FindNext.
        longest = std::max(longest, double(gapClock.nsecsElapsed()) / 1e6);
        beat.stop();
        // A search that ends anywhere but the hit's folder fails the benchmark.
        if (w->explorer->PTxShList1->folderPath() != hit) {
            std::fprintf(stderr, "the search ended in %s\n", qPrintable(w->explorer->PTxShList1->folderPath()));
            return 1;
        }
        // The loop runs runs + 1 times, so run 0 can serve as the warm-up.
        if (r == 0) continue; // warm-up
        program.push_back(ms);
        gaps.push_back(longest);
    }

    bench::Series find;
    for (int r = 0; r <= runs; ++r) {
        const bench::Run o = bench::run({QStringLiteral("find"), root, QStringLiteral("-iname"), QStringLiteral("*.TGA")});
        // Failed find runs are left out of the series.
        if (r > 0 && o.ok) find.add(o.ms, o.peakKb); // the first is a warm-up
    }
    const double prog = bench::median(program);
    const double fnd = find.time();
    // The worst run's gap is reported, not the median.
    const double gap = *std::max_element(gaps.begin(), gaps.end());
    const double mb = bench::peakKb() / 1024.0;
    std::printf("program search (Find Next to the hit): %.1f ms median of %d\n", prog, runs);
    std::printf("find -iname:                           %.1f ms median of %d\n", fnd, runs);
    std::printf("ratio: %.2f x find\n", prog / fnd);
    std::printf("longest gap between event-loop turns: %.1f ms (worst run)\n", gap);
    std::printf("peak memory: %.1f MB\n", mb);
    bench::row("search: 5,000 folders, 100,000 files, to the hit in the last folder", "program (main window)", prog, mb);
    bench::row("search: 5,000 folders, 100,000 files, to the hit in the last folder", "find -iname", fnd, find.peakMb());
    bench::row("search: longest event-loop gap during the search (worst run)", "program (main window)", gap, mb);
    w->close();
    return 0;
}
