// Saves a 24-megapixel photo-like JPEG as JPEG (quality factor 9), PNG, TIFF and BMP through the imaging
// layer, and converts JPEG to PNG, side by side with `vips copy` and ImageMagick's `convert` at the same
// quality and compression. Each measurement runs in a fresh process so its peak memory is its own; the
// contenders take turns and the median of several runs is reported.
#include "platform/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include "benchsupport.h"

#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using bench::makePhoto;
using bench::peakKb;

namespace {

struct Target {
    const char* name;
    int format;     // the layer's format number
    const char* ext;
    const char* vipsOptions;   // appended to the vips target name
    QStringList magickOptions; // before the target name
};

const Target TARGETS[] = {
    {"JPEG, factor 9 (quality 91)", 10, "jpg", "[Q=91]", {"-quality", "91"}},
    {"PNG, compression 6", 75, "png", "[compression=6]", {"-quality", "65"}},
    {"TIFF, uncompressed", 3, "tif", "", {"-compress", "none"}},
    {"BMP", 6, "bmp", "", {}},
};

// Stages print "milliseconds peak-kilobytes".
int stage(const QString& name, int target, const QString& in, const QString& out) {
    const Target& t = TARGETS[target];
    QElapsedTimer clock;
    if (name == QLatin1String("save")) {
        // The picture is in memory already, as in a picture window: only the save is timed.
        kv::ImagingBitmap b;
        b.Load(in);
        clock.start();
        if (b.Save(out, t.format, 0, 9, false) != 0) return 2;
        std::printf("%.2f %ld\n", clock.nsecsElapsed() / 1e6, peakKb());
        return 0;
    }
    if (name == QLatin1String("convert")) {
        // Load and save, as the Convert command and the batch conversion do: comparable with the tools.
        clock.start();
        kv::ImagingBitmap b;
        b.Load(in);
        if (b.Save(out, t.format, 0, 9, false) != 0) return 2;
        std::printf("%.2f %ld\n", clock.nsecsElapsed() / 1e6, peakKb());
        return 0;
    }
    return 1;
}

// Runs a tool in a child process: its wall time and its own peak memory.
bool runTool(const QString& program, const QStringList& args, std::vector<double>& row) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;
    std::vector<QByteArray> words{exe.toLocal8Bit()};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    row = {ms, double(u.ru_maxrss)};
    return true;
}

bool runStage(const QString& self, const QString& name, int target, const QString& in, const QString& out,
              std::vector<double>& row) {
    QProcess p;
    p.start(self, {QStringLiteral("--stage"), name, QString::number(target), in, out});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) return false;
    row.clear();
    for (const QByteArray& f : p.readAllStandardOutput().trimmed().split(' '))
        row.push_back(f.toDouble());
    return row.size() == 2;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && qstrcmp(argv[1], "--stage") == 0) {
        QCoreApplication app(argc, argv);
        return stage(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                     QString::fromLocal8Bit(argv[5]));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo-24mp.jpg"));
    std::printf("Generating a 6000 x 4000 JPEG (quality 90)...\n");
    makePhoto(photo, 6000, 4000);
    std::printf("File: %lld bytes; %d runs each, medians\n\n", QFileInfo(photo).size(), runs);
    const QString self = QCoreApplication::applicationFilePath();

    std::printf("%-28s %-22s %10s %10s %12s\n", "target", "contender", "ms", "peak MB", "file MB");
    for (int t = 0; t < int(std::size(TARGETS)); ++t) {
        const Target& target = TARGETS[t];
        const QString ext = QString::fromLatin1(target.ext);
        struct Contender {
            explicit Contender(const char* n) : name(n) {}
            const char* name;
            std::vector<double> ms, kb;
            qint64 size = 0;
        };
        Contender save{"layer, save only"}, layer{"layer, load + save"}, vips{"vips copy"},
            magick{"ImageMagick convert"};
        for (int i = 0; i < runs; ++i) {
            std::vector<double> row;
            const QString o1 = dir.filePath("save." + ext), o2 = dir.filePath("layer." + ext),
                          o3 = dir.filePath("vips." + ext), o4 = dir.filePath("magick." + ext);
            if (runStage(self, "save", t, photo, o1, row)) {
                save.ms.push_back(row[0]);
                save.kb.push_back(row[1]);
                save.size = QFileInfo(o1).size();
            }
            if (runStage(self, "convert", t, photo, o2, row)) {
                layer.ms.push_back(row[0]);
                layer.kb.push_back(row[1]);
                layer.size = QFileInfo(o2).size();
            }
            if (runTool("vips", {"copy", photo, o3 + QString::fromLatin1(target.vipsOptions)}, row)) {
                vips.ms.push_back(row[0]);
                vips.kb.push_back(row[1]);
                vips.size = QFileInfo(o3).size();
            }
            QStringList args{photo};
            args << target.magickOptions << o4;
            if (runTool("convert-im6.q16", args, row)) {
                magick.ms.push_back(row[0]);
                magick.kb.push_back(row[1]);
                magick.size = QFileInfo(o4).size();
            }
        }
        for (const Contender* c : {&save, &layer, &vips, &magick}) {
            if (c->ms.empty()) {
                std::printf("%-28s %-22s %10s\n", target.name, c->name, "n/a");
                continue;
            }
            std::printf("%-28s %-22s %10.1f %10.1f %12.2f\n", target.name, c->name, median(c->ms),
                        median(c->kb) / 1024.0, c->size / 1048576.0);
        }
        if (!layer.ms.empty() && !vips.ms.empty())
            std::printf("%-28s %-22s %9.2fx\n", "", "layer / vips copy", median(layer.ms) / median(vips.ms));
        std::printf("\n");
    }
    return 0;
}
