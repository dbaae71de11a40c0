// Batch convert of photo-like 12-megapixel JPEGs (the thumbnail benchmark's corpus) to PNG and to 24-bit
// BMP: the program (the main window headless, convert mode, the run button pressed, to the summary) on all
// cores and on one, a shell loop of `vips copy` per file (at vips's defaults, and for PNG once at the
// program's settings), and ImageMagick's mogrify in one process. The contenders take turns; each run
// writes into a fresh folder; medians of the times and the output sizes are printed.
#include "benchpaths.h"
#include "batch/distributepanel.h"
#include "platform/settingsstore.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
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

qint64 folderBytes(const QString& dir) {
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
    }
    return total;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program: a main window headless in its own program folder, convert mode, the work folder's links
// to the corpus listed, the run button pressed. Prints "ms converted".
int childProgram(int argc, char** argv) {
    const QString work = QString::fromLocal8Bit(argv[2]);
    const QString type = QString::fromLocal8Bit(argv[3]);
    const int threads = std::atoi(argv[4]);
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
    w.BatchBtn_Click(2);
    kv::DistributePanel& tab = *w.distribute;
    for (const QString& n : QDir(work).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        tab.AddtoDistList(work + QLatin1Char('/') + n);
    tab.CMBCNVTYPE->setCurrentIndex(tab.CMBCNVTYPE->findText(type));
    tab.CMBCNVBIT->setCurrentIndex(tab.CMBCNVBIT->findText(QStringLiteral("24 Bits")));
    tab.Text4_0->setText(work);
    kv::DistributePanel::setConvertThreads(threads);
    QElapsedTimer t;
    t.start();
    tab.DstFuncBtn->click();
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.1f %d\n", ms, tab.List8_1->count());
    return tab.Label6[0]->text().contains(QStringLiteral("Files Copied/Converted")) ? 0 : 1;
}

struct Outcome {
    double ms = -1;
    qint64 bytes = 0;
    bool ok = false;
};

Outcome runTimed(const QString& program, const QStringList& args, const QString& out,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    Outcome o;
    o.ms = t.nsecsElapsed() / 1e6;
    o.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (program == QCoreApplication::applicationFilePath()) {
        // The program's own figure: from the press to the summary, without its start-up.
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (!parts.isEmpty()) o.ms = parts[0].toDouble();
    }
    o.bytes = folderBytes(out);
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--child-program") return childProgram(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int count = 200, runs = 3;
    const int cores = std::max(1, QThread::idealThreadCount());
    QString corpus = kvbench::corpusDir();
    bool oneCore = true;
    QStringList targets{QStringLiteral("png"), QStringLiteral("bmp")};
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--count") && i + 1 < args.size()) count = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--corpus") && i + 1 < args.size()) corpus = args[++i];
        else if (args[i] == QLatin1String("--no-one-core")) oneCore = false;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) targets = QStringList{args[++i]};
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
    std::printf("%d JPEGs of 4000x3000 from %s; %d cores; %d runs\n", count, qPrintable(corpus), cores, runs);
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    const QString mogrify = QStandardPaths::findExecutable(QStringLiteral("mogrify"));
    const QString self = QCoreApplication::applicationFilePath();

    struct Contender {
        Contender(QString n, QString t, std::function<Outcome(const QString&)> r)
            : name(std::move(n)), target(std::move(t)), run(std::move(r)) {}
        QString name;
        QString target; // "png" or "bmp"
        std::function<Outcome(const QString& out)> run;
        std::vector<double> ms;
        std::vector<double> bytes;
        bool ok = true;
    };
    std::vector<Contender> contenders;
    const QString pngType = QStringLiteral("Portable Network Graphics Format (PNG)");
    const QString bmpType = QStringLiteral("BMP Formats(BMP)");
    for (const QString& target : targets) {
        const QString type = target == QLatin1String("png") ? pngType : bmpType;
        for (int threads : oneCore ? std::vector<int>{cores, 1} : std::vector<int>{cores}) {
            contenders.emplace_back(QStringLiteral("program, %1 %2").arg(threads).arg(threads == 1 ? "core" : "cores"),
                                  target, [=](const QString& out) {
                                      // The program converts beside the source: links to the corpus in the folder.
                                      for (const QString& f : files)
                                          QFile::link(f, out + QLatin1Char('/') + QFileInfo(f).fileName());
                                      return runTimed(self, {QStringLiteral("--child-program"), out, type,
                                                             QString::number(threads)},
                                                      out);
                                  });
        }
        if (!vips.isEmpty()) {
            QStringList suffixes{QString()};
            if (target == QLatin1String("png")) suffixes << QStringLiteral("[compression=6,filter=all]");
            for (const QString& suffix : suffixes)
                contenders.push_back(
                    {QStringLiteral("shell loop of vips copy%1").arg(suffix.isEmpty() ? "" : " " + suffix), target,
                     [=](const QString& out) {
                         QStringList a{QStringLiteral("-c"),
                                       QStringLiteral("for f in \"$@\"; do vips copy \"$f\" \"%1/$(basename \"$f\" "
                                                      ".jpg).%2%3\" || exit 1; done")
                                           .arg(out, target, suffix),
                                       QStringLiteral("sh")};
                         a << files;
                         return runTimed(QStringLiteral("/bin/sh"), a, out);
                     }});
        }
        if (!mogrify.isEmpty())
            contenders.emplace_back(QStringLiteral("ImageMagick mogrify -format %1").arg(target), target,
                                  [=](const QString& out) {
                                      QStringList a{QStringLiteral("-path"), out, QStringLiteral("-format"), target};
                                      a << files;
                                      return runTimed(mogrify, a, out);
                                  });
    }
    for (int r = 0; r < runs; ++r) {
        for (Contender& c : contenders) {
            QTemporaryDir out;
            const Outcome o = c.run(out.path());
            c.ok = c.ok && o.ok;
            c.ms.push_back(o.ms);
            c.bytes.push_back(double(o.bytes));
            std::printf("run %d  %-3s %-45s %9.1f ms  %8.1f MB%s\n", r + 1, qPrintable(c.target), qPrintable(c.name),
                        o.ms, o.bytes / 1048576.0, o.ok ? "" : "  (failed)");
            std::fflush(stdout);
        }
    }
    std::printf("\nmedians of %d runs, %d files\n", runs, count);
    std::printf("| target | contender | time | per file | output |\n|---|---|---|---|---|\n");
    for (const Contender& c : contenders) {
        const double ms = median(c.ms);
        std::printf("| %s | %s | %.1f s | %.0f ms | %.1f MB |%s\n", qPrintable(c.target.toUpper()),
                    qPrintable(c.name), ms / 1000, ms / count, median(c.bytes) / 1048576.0, c.ok ? "" : " failed");
    }
    return 0;
}
