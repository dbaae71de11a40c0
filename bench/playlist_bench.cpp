// A play list of 100,000 entries in random order: the program's start with it as the first list (the
// entries box filled and laid out before the window shows), opening it again from the names box, and
// adding one entry to it. The program alone: no other program keeps this list.
#include "benchsupport.h"
#include "benchwindow.h"

#include "media/mediapanel.h"
#include "platform/dialogs/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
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

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
    return 0;
}
