// Real playback in tests: a PulseAudio server with a null sink (the machine has no sound card), started
// once per test process below its scratch folder and ended by the system when the test process has gone,
// and clips made by the test (a WAV written here, video clips made with ffmpeg).
#pragma once

#include "testenv.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/types.h>

namespace kvtest {

class PulseAudioServer {
  public:
    // Starts the server on first call and points this process at it; false when it could not start.
    static bool ensure() {
        static PulseAudioServer server;
        return server.m_ok;
    }

  private:
    PulseAudioServer() {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (exe.isEmpty()) return;
        const QString dir = socketRoot() + QStringLiteral("/pulse");
        QDir().mkpath(dir);
        const QString socket = dir + QStringLiteral("/native");
        QFile::remove(socket);
        // Never deleted and never stopped from here: a server stopped while this process's audio client still
        // talks to it makes PulseAudio's client library abort the process at exit. The server gets SIGTERM
        // from the system once this process has ended.
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        env.insert(QStringLiteral("HOME"), dir);
        p->setProcessEnvironment(env);
        p->setProgram(exe);
        p->setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm"), QStringLiteral("-F"),
                         QStringLiteral("/dev/null"), QStringLiteral("--log-target=stderr"),
                         QStringLiteral("--load=module-null-sink sink_name=kvnull"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        p->setStandardOutputFile(dir + QStringLiteral("/log.txt"));
        p->setStandardErrorFile(dir + QStringLiteral("/log.txt"));
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        p->start();
        if (!p->waitForStarted(10000)) return;
        // Bounded wait for its socket.
        m_ok = QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
        if (m_ok) qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    }
    bool m_ok = false;
};

// A mono 16-bit 8 kHz sine tone.
inline QByteArray wavBytes(int milliseconds, int frequency = 440) {
    const int rate = 8000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream s(&data, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + samples * 2);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        s << qint16(8000 * std::sin(2 * M_PI * frequency * i / rate));
    return data;
}

// Makes a clip with ffmpeg from a test pattern (and a tone); false when ffmpeg is missing or fails.
inline bool makeClip(const QString& path, const QStringList& codecArgs, const QString& size = QStringLiteral("320x240"),
                     double seconds = 0.5) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess p;
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
    args << codecArgs << QStringLiteral("-shortest") << path;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(60000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFile::exists(path);
}

inline QStringList mpeg1Args() {
    return {QStringLiteral("-c:v"), QStringLiteral("mpeg1video"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
            QStringLiteral("-f"), QStringLiteral("mpeg")};
}

} // namespace kvtest
