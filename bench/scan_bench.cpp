// A scanned page from SANE's test device, 1299 x 2007 colour at 300 dpi: as a hand scanner (no height known
// until the data ends, no select descriptor) and as a flatbed, read by the program (its scanner helper,
// started afresh for each page as a scan does) beside `scanimage` writing the same page. Medians of the runs;
// the pixels of both must be equal, else the benchmark fails.
#include "benchsupport.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/system/scanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

using kv::scanner::ScanOptions;

// SANE's configuration for this run: the test backend alone, the page's geometry and kind.
void configureSane(const QString& dir, bool hand) {
    // Any failure to open either file ends the benchmark with exit code 2.
    QFile dll(dir + QStringLiteral("/dll.conf"));
    QFile test(dir + QStringLiteral("/test.conf"));
    if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write SANE's configuration in %s\n", qPrintable(dir));
        std::exit(2);
    }
    dll.write("test\n");
    // The test backend's geometry is in millimetres: 110 mm / 25.4 x 300 dpi ≈ 1299 pixels wide
    // and 170 mm ≈ 2007 pixels high, the page size the rows name.
    test.write(QByteArray("number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\n"
                          "test-picture \"Color pattern\"\nselect-fd false\nnon-blocking false\n"
                          "tl_x 0.0\ntl_y 0.0\nbr_x 110.0\nbr_y 170.0\nhand-scanner ") +
               (hand ? "true\n" : "false\n"));
}

// One page through the program's scanner connection, the helper started for it.
QImage programPage(double& ms) {
    QElapsedTimer t;
    t.start();
    QImage page;
    // A new scan source is made for each page; close and reset come before the clock stops, so
    // shutting the helper down is counted.
    auto source = kv::scanner::makeScanSource();
    int r = source->open(QStringLiteral("test:0"));
    // The same options are set for both kinds of page; only the SANE configuration written for the
    // run differs.
    if (r == kv::scanner::SCAN_OK) r = source->setOptions(ScanOptions{QStringLiteral("Flatbed"), QStringLiteral("Color"), 8, 300});
    if (r == kv::scanner::SCAN_OK) r = source->readPage(page);
    source->close();
    source.reset();
    ms = t.nsecsElapsed() / 1e6;
    // On failure the page is still returned, most likely empty, and main then marks it as no page.
    if (r != kv::scanner::SCAN_OK) std::fprintf(stderr, "the program's scan failed: %d\n", r);
    return page;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 5);
    QTemporaryDir work;
    if (!work.isValid()) return 2;
    const QString saneDir = work.filePath(QStringLiteral("sane"));
    QDir().mkpath(saneDir);
    // The environment is set before any scan, so SANE reads the configuration written here;
    // scanimage is also given the folder explicitly.
    qputenv("SANE_CONFIG_DIR", saneDir.toUtf8());
    kv::imaging::setDecoderHelper(QCoreApplication::applicationDirPath() + QStringLiteral("/../Kolvanex36/") +
                                  QLatin1String(kv::imaging::kDecoderHelperName));
    const QString scanimage = bench::findTool({QStringLiteral("scanimage")});
    // Without scanimage, its timings stay empty and the pixels are not compared, which does not
    // fail the run.
    if (scanimage.isEmpty()) std::fprintf(stderr, "scanimage not found (Debian package sane-utils): its rows stay empty\n");

    bool allEqual = true;
    std::printf("%-44s %12s %12s %7s %s\n", "page", "program ms", "scanimage ms", "ratio", "pixels");
    for (const bool hand : {true, false}) {
        configureSane(saneDir, hand);
        const std::string job = std::string("scan: ") + (hand ? "hand-scanner" : "flatbed") +
                                " page 1299 x 2007 colour 300 dpi (SANE test device)";
        bench::Series program, tool;
        QImage page;
        for (int i = 0; i < runs; ++i) {
            double ms = 0;
            // Only the last run's page is kept for the comparison.
            page = programPage(ms);
            program.add(ms, bench::peakKb());
        }
        QImage reference;
        const QString pnm = work.filePath(QStringLiteral("page.pnm"));
        // The first failure stops scanimage's runs, and reference keeps the page from the last
        // successful one.
        for (int i = 0; !scanimage.isEmpty() && i < runs; ++i) {
            const bench::Run r = bench::run({scanimage, QStringLiteral("-d"), QStringLiteral("test:0"),
                                             QStringLiteral("--mode"), QStringLiteral("Color"),
                                             QStringLiteral("--resolution"), QStringLiteral("300"),
                                             QStringLiteral("--format=pnm"), QStringLiteral("-o"), pnm},
                                            {{"SANE_CONFIG_DIR", saneDir.toStdString()}});
            if (!r.ok) {
                std::fprintf(stderr, "scanimage failed\n");
                break;
            }
            tool.add(r.ms, r.peakKb);
            reference = QImage(pnm);
        }
        QString pixels = QStringLiteral("not compared");
        if (!reference.isNull()) {
            // Both pages are converted to RGB888, so only the size and the pixel values decide; a
            // difference in storage format does not count.
            const bool equal = !page.isNull() && page.convertToFormat(QImage::Format_RGB888) ==
                                                     reference.convertToFormat(QImage::Format_RGB888);
            pixels = equal ? QStringLiteral("equal %1 x %2").arg(page.width()).arg(page.height())
                           : QStringLiteral("DIFFERENT (%1 x %2 against %3 x %4)")
                                 .arg(page.width())
                                 .arg(page.height())
                                 .arg(reference.width())
                                 .arg(reference.height());
            allEqual = allEqual && equal;
        } else if (page.isNull()) {
            allEqual = false;
            pixels = QStringLiteral("NO PAGE");
        }
        // The ratio is 0 when scanimage gave no time.
        const double ratio = tool.empty() || tool.time() <= 0 ? 0 : program.time() / tool.time();
        std::printf("%-44s %12.1f %12.1f %7.2f %s\n", hand ? "hand-scanner" : "flatbed", program.time(),
                    tool.empty() ? 0.0 : tool.time(), ratio, qPrintable(pixels));
        bench::row(job, "program (scanner helper)", program.time(), program.peakMb());
        if (!tool.empty()) bench::row(job, "scanimage", tool.time(), tool.peakMb());
    }
    // The exit code is 1 when any page differed or the program produced none.
    return allEqual ? 0 : 1;
}
