// The disk search over a generated tree of 5,000 folders and 100,000 files against `find -iname`: the
// program's walk from Find Next until the list shows the one hit in the folder the walk reaches last.
#include "benchsupport.h"

#include "browse/explorerpanel.h"
#include "platform/scripteddialogs.h"
#include "platform/settingsstore.h"
#include "platform/shellviews.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const EXTENSIONS[] = {"jpg", "JPG", "png", "Png", "txt", "DOC", "mp3", "wav", "Tif",
                                  "bmp", "gif", "html", "Jpeg", "avi", "PCX", "ini", "log", "psd",
                                  "M3U", "rtf"};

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
                        if (level4++ < 320) fill(p + QStringLiteral("/e0"));
                        last = p;
                    }
                }
    touch(last + QStringLiteral("/LAST.Tga"));
    std::printf("tree: %d folders, %d files; the hit lies in %s\n", folders, files + 1, qPrintable(last));
    return last;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = 5;
    QTemporaryDir programDir;
    QTemporaryDir treeDir;
    const QString root = treeDir.path() + QStringLiteral("/tree");
    const QString hit = makeTree(root);

    // The program started in a folder of its own, as the tests start it.
    QDir::setCurrent(programDir.path());
    touch(programDir.filePath(QStringLiteral("Kolvanex")));
    kv::dialogs::ScriptedResponder dialogs;
    kv::settingsstore::setValue(kv::startup::REMEMBERED_KEY, QString());
    kv::ProgramOptions options;
    kv::settings::setDefaultOptions(options, programDir.path());
    options.STARTTIPS_FLG = false;
    options.SEARCH_FIRSTBLOCK = 1e7;
    kv::settings::writeColorsFile(programDir.filePath(QStringLiteral("Colors.INI")), kv::ColorScheme{});
    kv::settings::writeOptionsFile(programDir.filePath(QStringLiteral("Options.INI")), options);
    kv::ShellTree::setRootFolder(root);
    kv::Kolvanex1 w({});
    w.Form_Load();
    w.Form_Activate();
    kv::G().SEARCH_FIRSTBLOCK = 1e7;
    kv::G().SEARCH_PATTERN = QStringLiteral("*.TGA");

    std::vector<double> program;
    std::vector<double> gaps;
    for (int r = 0; r <= runs; ++r) {
        // A fresh tree, so every run reads every folder.
        w.explorer->PTxShTree1->collapseEveryNode();
        w.explorer->PTxShTree1->refresh();
        w.explorer->setCurrentFolder(programDir.path());
        w.SEARCHNODE_INDEX = 0;
        QElapsedTimer gapClock;
        double longest = 0;
        QTimer beat;
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gapClock.nsecsElapsed()) / 1e6);
            gapClock.restart();
        });
        beat.start();
        gapClock.start();
        QElapsedTimer t;
        t.start();
        w.FindNext();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        longest = std::max(longest, double(gapClock.nsecsElapsed()) / 1e6);
        beat.stop();
        if (w.explorer->PTxShList1->folderPath() != hit) {
            std::fprintf(stderr, "the search ended in %s\n", qPrintable(w.explorer->PTxShList1->folderPath()));
            return 1;
        }
        if (r == 0) continue; // warm-up
        program.push_back(ms);
        gaps.push_back(longest);
    }

    std::vector<double> find;
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.TGA")});
        p.waitForFinished(-1);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (r == 0) continue;
        find.push_back(ms);
    }
    const double prog = median(program);
    const double fnd = median(find);
    std::printf("program search (Find Next to the hit): %.1f ms median of %d\n", prog, runs);
    std::printf("find -iname:                           %.1f ms median of %d\n", fnd, runs);
    std::printf("ratio: %.2f x find\n", prog / fnd);
    std::printf("longest gap between event-loop turns: %.1f ms (worst run)\n",
                *std::max_element(gaps.begin(), gaps.end()));
    std::printf("peak memory: %.1f MB\n", double(bench::peakKb()) / 1024.0);
    w.close();
    return 0;
}
