// A play list of 100,000 entries in random order: the program's start with it as the first list (the
// entries box filled and laid out before the window shows), opening it again from the names box, and
// adding one entry to it. Then, each in a fresh process, the start with a first list of 3,000,000 entries
// (past the list limit: refused with a message) beside the start with no list. The program alone: no other
// program keeps these lists.
#include "benchsupport.h"
#include "benchwindow.h"

#include "media/mediapanel.h"
#include "platform/dialogs/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

namespace {

constexpr int ENTRIES = 100000;

// Paths as a video collection has them, in an order nothing has sorted.
QByteArray listBytes() {
    QRandomGenerator random(20261215);
    QByteArray bytes;
    for (int i = 0; i < ENTRIES; ++i) {
        const quint32 n = random.generate();
        bytes += QStringLiteral("/home/user/Videos/%1 Trip/Clip %2.%3\r\n")
                     .arg(n % 400, 3, 10, QLatin1Char('0'))
                     .arg(n / 400 % 1000000, 6, 10, QLatin1Char('0'))
                     .arg(QLatin1String(i % 3 ? "mp4" : "AVI"))
                     .toUtf8();
    }
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// In a process of its own: the start with a first play list of `entries` short lines (none for 0). Prints
// "start <ms> <peak MB>".
int startOnly(char** argv, int entries) {
    bench::HeadlessProgram home(argv);
    kv::dialogs::ScriptedResponder dialogs;
    const QString lists = home.programFolder() + QStringLiteral("/VideoPlayList");
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += "/v/c" + QByteArray::number(i) + ".avi\r\n";
    if (!QDir().mkpath(lists) || (entries > 0 && !write(lists + QStringLiteral("/Big.PLST"), bytes))) return 1;
    bytes.clear();
    bytes.squeeze();
    QElapsedTimer t;
    t.start();
    if (!home.start()) return 1;
    QCoreApplication::processEvents();
    std::printf("start %.1f %.1f\n", double(t.nsecsElapsed()) / 1e6, bench::peakKb() / 1024.0);
    return 0;
}

// The start figures of a fresh process of this benchmark; false when it failed.
bool timedStart(const char* self, int entries, double& ms, double& mb) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--start-only"), QString::number(entries)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) return false;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 3 || words[0] != "start") return false;
    ms = words[1].toDouble();
    mb = words[2].toDouble();
    return true;
}

constexpr int REFUSED_ENTRIES = 3000000;

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const qsizetype i = args.indexOf(QStringLiteral("--start-only")); i >= 0 && i + 1 < args.size())
        return startOnly(argv, args[i + 1].toInt());
    const int runs = bench::runsOption(args, 5);
    bench::HeadlessProgram home(argv);
    kv::dialogs::ScriptedResponder dialogs;
    const QString lists = home.programFolder() + QStringLiteral("/VideoPlayList");
    // "Big" sorts first among the names, so the start opens it.
    if (!QDir().mkpath(lists) || !write(lists + QStringLiteral("/Big.PLST"), listBytes()) ||
        !write(lists + QStringLiteral("/Small.PLST"), "/home/user/Videos/one.mp4\r\n")) {
        std::fprintf(stderr, "cannot write the lists in %s\n", qPrintable(lists));
        return 1;
    }

    QElapsedTimer t;
    t.start();
    kv::Kolvanex1* w = home.start();
    if (!w) return 1;
    QCoreApplication::processEvents();
    const double startMs = double(t.nsecsElapsed()) / 1e6;
    kv::MediaPanel& media = *w->media;
    if (media.List4_1->count() != ENTRIES) {
        std::fprintf(stderr, "the start opened %d entries\n", media.List4_1->count());
        return 1;
    }

    std::vector<double> open, add;
    for (int r = 0; r <= runs; ++r) {
        media.selectName(1);
        QCoreApplication::processEvents();
        t.restart();
        media.selectName(0);
        QCoreApplication::processEvents();
        const double openMs = double(t.nsecsElapsed()) / 1e6;
        if (media.List4_1->count() != ENTRIES) {
            std::fprintf(stderr, "the list opened with %d entries\n", media.List4_1->count());
            return 1;
        }
        t.restart();
        media.AppendPlayListEntry(QStringLiteral("/home/user/Videos/200 Trip/Clip %1.mp4").arg(r));
        QCoreApplication::processEvents();
        const double addMs = double(t.nsecsElapsed()) / 1e6;
        media.PLAYLISTMOD_FLG = false; // the list file stays as made
        if (r == 0) continue;          // warm-up
        open.push_back(openMs);
        add.push_back(addMs);
    }
    const double mb = bench::peakKb() / 1024.0;
    std::printf("start with a %d-entry play list as the first list: %.1f ms\n", ENTRIES, startMs);
    std::printf("opening it again from the names box: %.1f ms median of %d\n", bench::median(open), runs);
    std::printf("adding one entry to it: %.2f ms median of %d\n", bench::median(add), runs);
    std::printf("peak memory: %.1f MB\n", mb);
    bench::row("media: start with a 100,000-entry play list as the first list (window shown)", "program (main window)",
               startMs, mb);
    bench::row("media: 100,000-entry play list opened from the names box", "MediaPanel", bench::median(open), mb);
    bench::row("media: one entry added to a 100,000-entry play list", "MediaPanel", bench::median(add), mb);

    std::vector<double> none, refused;
    double noneMb = 0, refusedMb = 0;
    for (int r = 0; r < runs; ++r) {
        double ms = 0;
        if (!timedStart(argv[0], 0, ms, noneMb)) return 1;
        none.push_back(ms);
        if (!timedStart(argv[0], REFUSED_ENTRIES, ms, refusedMb)) return 1;
        refused.push_back(ms);
    }
    std::printf("start with no play list: %.1f ms median of %d, %.1f MB\n", bench::median(none), runs, noneMb);
    std::printf("start with a %d-entry first play list (refused): %.1f ms median of %d, %.1f MB\n", REFUSED_ENTRIES,
                bench::median(refused), runs, refusedMb);
    bench::row("media: start with no play list (window shown)", "program (main window)", bench::median(none), noneMb);
    bench::row("media: start with a 3,000,000-entry first play list, refused (window shown)", "program (main window)",
               bench::median(refused), refusedMb);
    return 0;
}
