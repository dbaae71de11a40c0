// Linked HTML pages of 200 photo-like 12-megapixel JPEGs (the thumbnail benchmark's corpus) with the
// default options: the program (the main window headless, HTML mode, the run button pressed, to the
// summary: thumbnails, pages, log) against the floor, the same files decoded at 1/8 scale by libjpeg-turbo
// on all cores (the thumbnail benchmark's floor child), and a peer: vipsthumbnail over all cores followed
// by a shell loop writing the pages. The contenders take turns; each run writes into a fresh folder; the
// medians are printed.
#include "benchpaths.h"
#include "batch/distributepanel.h"
#include "platform/settingsstore.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QStringList corpusFiles(const QString& dir, int count) {
    QStringList files;
    for (const QString& n : QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + n;
    return files.mid(0, count);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program: a main window headless in its own program folder, HTML mode, the listed files, the pages'
// folder typed, the run button pressed. Prints "ms pictures-added".
int childProgram(int argc, char** argv) {
    const QString list = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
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
    int one = 1;
    QApplication app(one, argv);
    (void)argc;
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
    kv::settings::writeColorsFile(prog + "/Colors.INI", kv::ColorScheme{});
    kv::settings::writeOptionsFile(prog + "/Options.INI", options);

    kv::Kolvanex1 w(QStringList{});
    w.Form_Load();
    w.resize(1024, 768);
    w.show();
    w.Form_Activate();
    w.TabStrip1_TabClick(6);
    w.BatchBtn_Click(3);
    kv::DistributePanel& tab = *w.distribute;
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
    std::printf("%.1f %s\n", ms, qPrintable(summary.trimmed().section(QLatin1Char(' '), 0, 0)));
    return summary.contains(QStringLiteral("Pictures Added")) && QFileInfo::exists(out + "/Photos.HTML") ? 0 : 1;
}

struct Outcome {
    double ms = -1;
    bool ok = false;
};

Outcome runTimed(const QString& program, const QStringList& args, bool ownFigure) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    Outcome o;
    o.ms = t.nsecsElapsed() / 1e6;
    o.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ownFigure) {
        // The child's own figure: from the press (or the first file) to the end, without its start-up.
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (!parts.isEmpty()) o.ms = parts[0].toDouble();
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child-program") return childProgram(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int count = 200, runs = 5;
    const int cores = std::max(1, QThread::idealThreadCount());
    QString corpus = kvbench::corpusDir();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--count")) count = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--corpus")) corpus = args[i + 1];
    }
    if (corpusFiles(corpus, count).size() < count) {
        std::printf("Making the corpus with the thumbnail benchmark in %s ...\n", qPrintable(corpus));
        std::fflush(stdout);
        QProcess::execute(kvbench::thumbnailsProgram(), {QStringLiteral("--make-corpus"), corpus});
    }
    const QStringList files = corpusFiles(corpus, count);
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
    for (const QString& f : files) {
        QFile in(f);
        if (in.open(QIODevice::ReadOnly)) in.readAll(); // from the page cache for every contender
    }
    std::printf("%d JPEGs of 4000x3000 from %s; %d cores; %d runs\n", count, qPrintable(corpus), cores, runs);
    const QString self = QCoreApplication::applicationFilePath();
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));

    struct Contender {
        Contender(QString n, std::function<Outcome(const QString&)> r) : name(std::move(n)), run(std::move(r)) {}
        QString name;
        std::function<Outcome(const QString&)> run;
        std::vector<double> ms{};
        bool ok = true;
    };
    std::vector<Contender> contenders;
    contenders.push_back({QStringLiteral("program (main window, headless)"), [&](const QString& out) {
                              return runTimed(self, {QStringLiteral("--child-program"), listFile, out}, true);
                          }});
    contenders.push_back({QStringLiteral("floor: libjpeg-turbo 1/8 decode"), [&](const QString&) {
                              return runTimed(kvbench::thumbnailsProgram(),
                                              {QStringLiteral("--child-floor"), subset.path(),
                                               QString::number(cores)},
                                              true);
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
                 QStringList a{QStringLiteral("-c"), script, QStringLiteral("sh"), out, QString::number(cores)};
                 a << files;
                 return runTimed(QStringLiteral("/bin/sh"), a, false);
             }});
    }
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            Contender& c = contenders[(k + size_t(r)) % contenders.size()];
            QTemporaryDir out;
            const Outcome o = c.run(out.path());
            c.ok = c.ok && o.ok;
            c.ms.push_back(o.ms);
            std::printf("run %d  %-42s %9.1f ms%s\n", r + 1, qPrintable(c.name), o.ms, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    const double floor = median(contenders[1].ms);
    std::printf("\nmedians of %d runs, %d files\n| contender | time | per file | / floor |\n|---|---|---|---|\n", runs,
                count);
    for (const Contender& c : contenders) {
        const double ms = median(c.ms);
        std::printf("| %s | %.2f s | %.1f ms | %.2fx |%s\n", qPrintable(c.name), ms / 1000, ms / count, ms / floor,
                    c.ok ? "" : " failed");
    }
    return 0;
}
