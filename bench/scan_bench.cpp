// Reading a scanned page whose height the scanner does not know ahead (a hand scanner: SANE's test device,
// 11 cm wide, grey, 300 dpi, about 2.6 MB), through the program's scanner layer and its helper, against
// SANE's own scanimage reading the same page. The same page of known height as a second job. Medians.
#include "benchsupport.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/system/scanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::exit(2);
}

// SANE's test device alone, in a folder of this run's own.
void useTestDevice(const QString& dir, bool handScanner) {
    writeText(dir + QStringLiteral("/dll.conf"), "test\n");
    writeText(dir + QStringLiteral("/test.conf"),
              QByteArray("number_of_devices 1\nmode Gray\ndepth 8\nresolution 300.0\nread-limit false\n"
                         "read-delay false\nselect-fd false\nnon-blocking false\nhand-scanner ") +
                  (handScanner ? "true\n" : "false\n") + "tl_x 0.0\ntl_y 0.0\nbr_x 110.0\nbr_y 200.0\n");
    qputenv("SANE_CONFIG_DIR", dir.toUtf8());
}

// One scan through the layer: its time, or -1 when it gave no page.
double scanOnce() {
    kv::scanner::ScanSession session(kv::scanner::makeScanSource());
    QEventLoop loop;
    int pages = 0;
    int result = -1;
    QObject::connect(&session, &kv::scanner::ScanSession::page, &loop, [&](const QImage&) { ++pages; });
    QObject::connect(&session, &kv::scanner::ScanSession::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    session.start(QStringLiteral("test:0"), {QStringLiteral("Flatbed"), QStringLiteral("Gray"), 8, 300});
    loop.exec();
    const double ms = t.nsecsElapsed() / 1e6;
    return result == kv::scanner::SCAN_OK && pages == 1 ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 5);
    kv::imaging::setDecoderHelper(QCoreApplication::applicationDirPath() + QStringLiteral("/../Kolvanex36/") +
                                  QLatin1String(kv::imaging::kDecoderHelperName));
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;
    const QString scanimage = bench::findTool({QStringLiteral("scanimage")});
    for (const bool hand : {true, false}) {
        useTestDevice(dir.path(), hand);
        const std::string job = hand ? "scan a page of unknown height (300 dpi grey)"
                                     : "scan a page of known height (300 dpi grey)";
        bench::Series program, tool;
        for (int i = 0; i < runs; ++i) {
            const double ms = scanOnce();
            if (ms < 0) {
                std::fprintf(stderr, "the layer's scan failed\n");
                return 3;
            }
            program.add(ms, 0);
            if (!scanimage.isEmpty()) {
                const bench::Run r = bench::run({scanimage, QStringLiteral("-d"), QStringLiteral("test:0"),
                                                 QStringLiteral("--mode"), QStringLiteral("Gray"),
                                                 QStringLiteral("--resolution"), QStringLiteral("300")},
                                                {{"SANE_CONFIG_DIR", dir.path().toStdString()}});
                if (r.ok) tool.add(r.ms, r.peakKb);
            }
        }
        bench::row(job, "Kolvane", program.time(), 0);
        if (!tool.empty()) bench::row(job, "scanimage", tool.time(), tool.peakMb());
    }
    return 0;
}
