// The print page with eight 24-megapixel JPEGs: the first layout pass (size and depth from each header, a
// preview-sized copy decoded on the worker pool), a repeat pass (the copies of unchanged files reused),
// vipsthumbnail making the same eight previews with the same number of threads, and printing the page to
// a 300-dpi PDF with its time and the memory it takes above the idle page.
#include "benchsupport.h"
#include "platform/dialogs/dialogs.h"
#include "print/printpanel.h"
#include "print/printpreviews.h"
#include "core/globals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 6000 x 4000 is 24 megapixels; the same two numbers give fullMb further down, 6000 x 4000 x 4
// bytes / 1048576 ≈ 91.6 MB for one decoded picture.
constexpr int PHOTO_W = 6000, PHOTO_H = 4000;

// Starts the peak-memory count again from the present size.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // When the file cannot be opened, nothing is reset, and the later peak still includes
    // everything the process used before.
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// A photograph-like picture: gradients, edges and noise, the same every run.
void writePhoto(const QString& path, int seed) {
    QImage img(PHOTO_W, PHOTO_H, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, PHOTO_W, PHOTO_H);
    // The hue steps by 40 for each seed, and the second stop sits 180 degrees across, both kept
    // within 0..359 by the modulo; seed 5 gives hues 200 and 20.
    g.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 40 + 180) % 360, 160, 90));
    p.fillRect(img.rect(), g);
    // Seeded from the photo's number, so the shapes and the noise come out the same on every run.
    QRandomGenerator rng(static_cast<quint32>(seed));
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(rng.generate()));
        p.drawEllipse(rng.bounded(PHOTO_W), rng.bounded(PHOTO_H), 40 + rng.bounded(600), 40 + rng.bounded(600));
    }
    p.end();
    // On every third pixel of each row, the XOR flips some of the low four bits of each colour
    // channel, leaving fine noise over the painted shapes.
    for (int y = 0; y < PHOTO_H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < PHOTO_W; x += 3) line[x] ^= rng.generate() & 0x0F0F0F;
    }
    QImageWriter w(path, "jpeg");
    w.setQuality(90);
    w.write(img);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 5);
    QTemporaryDir dir;
    QStringList files;
    // Seeds 1 to 8 give eight different pictures.
    for (int i = 0; i < 8; ++i) {
        files << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        writePhoto(files.back(), i + 1);
    }
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    std::printf("eight %d x %d JPEGs, %d worker threads, %d runs\n", PHOTO_W, PHOTO_H, threads, runs);

    kv::PrintPanel panel;
    panel.InitFormVariables(panel.font());
    std::vector<double> first, repeat, vips;
    long vipsKb = 0;
    for (int r = 0; r < runs; ++r) {
        // Clearing the preview cache and the arrays each run makes every first pass decode all
        // eight files again, instead of reusing the previous run's copies.
        kv::printpreviews::clearCache();
        panel.InitPrintArrays();
        for (const QString& f : files) panel.List3->addItem(f);
        QElapsedTimer t;
        t.start();
        panel.InitPrint();
        first.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // A second layout with the same files and nothing cleared in between is the repeat pass.
        panel.InitPrint();
        repeat.push_back(t.nsecsElapsed() / 1e6);

        // The output folder is emptied and made again, so each vipsthumbnail run writes new files.
        QDir(dir.filePath("vips")).removeRecursively();
        QDir().mkpath(dir.filePath("vips"));
        // The previews are given the same edge the program's previews use, and VIPS_CONCURRENCY
        // matches the worker pool's thread count.
        const bench::Run vt = bench::run(QStringList{QStringLiteral("vipsthumbnail")} + files +
                                             QStringList{QStringLiteral("-s"),
                                                         QString::number(kv::printpreviews::PREVIEW_EDGE),
                                                         QStringLiteral("-o"), dir.filePath("vips") + "/%s.jpg"},
                                         {{"VIPS_CONCURRENCY", std::to_string(threads)}});
        // A failed or missing vipsthumbnail run is left out; with no success at all, v becomes -1
        // below.
        if (vt.ok) {
            vips.push_back(vt.ms);
            vipsKb = std::max(vipsKb, vt.peakKb);
        }
    }
    using bench::median;
    // With v at -1, the ratio line and the vipsthumbnail row are skipped.
    const double f = median(first), rp = median(repeat), v = vips.empty() ? -1 : median(vips);
    std::printf("%-40s %10.1f ms\n", "first pass", f);
    std::printf("%-40s %10.1f ms\n", "repeat pass", rp);
    std::printf("%-40s %10.1f ms\n", "vipsthumbnail, same previews", v);
    // For example, a first pass of 1300 ms against 1000 ms for vipsthumbnail prints 1.30, just at
    // the target.
    if (v > 0) std::printf("%-40s %10.2f (target at most 1.30)\n", "first pass / vipsthumbnail", f / v);

    QPrinter& printer = kv::dialogs::setupPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    printer.setResolution(300);
    // The present size is taken before the peak is reset, so peak - idle is what printing adds
    // above the page as it stands.
    const long idle = bench::currentKb();
    resetPeak();
    QElapsedTimer t;
    t.start();
    panel.PrintPictsBtn_Click();
    const double printMs = t.nsecsElapsed() / 1e6;
    const long peak = bench::peakKb();
    const double fullMb = PHOTO_W * PHOTO_H * 4 / 1048576.0;
    std::printf("%-40s %10.1f ms\n", "printing the page to a 300-dpi PDF", printMs);
    std::printf("%-40s %10.1f MB (one full picture is %.1f MB; target at most %.1f MB)\n",
                "peak memory above the idle page", (peak - idle) / 1024.0, fullMb, 2 * fullMb);
    std::printf("%-40s %10.1f MB\n", "PDF size", QFileInfo(dir.filePath("page.pdf")).size() / 1048576.0);
    const double mb = bench::peakKb() / 1024.0;
    bench::row("print: first layout pass, eight 24-MP JPEGs", "print page", f, mb);
    if (v > 0) bench::row("print: first layout pass, eight 24-MP JPEGs", "vipsthumbnail, same previews", v, vipsKb / 1024.0);
    bench::row("print: repeat layout pass, files unchanged", "print page", rp, mb);
    bench::row("print: the page to a 300-dpi PDF (memory above the idle page)", "print page", printMs,
               (peak - idle) / 1024.0);
    return 0;
}
