// The picture window's editing costs on the imaging bench's 24-megapixel picture, in one run: an undo
// snapshot written and read back through the undo file stack, libvips writing and reading the same
// pixels as a .v file, the floor (one write() and one read() of the same bytes), and the steps of a
// floater drag of a 4000 x 3000 region over a fitted 1920 x 1080 view. Medians (and the drag's 95th
// percentile) are printed.
// libvips before Qt: glib names a member "signals", which Qt defines as a keyword.
#include <vips/vips8>

#include "editor/undostack.h"
#include "platform/view/imageview.h"

#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The floor: one write() or read() of the whole buffer, as many calls as the kernel needs.
bool floorIo(const QByteArray& path, uchar* data, size_t size, bool write) {
    const int fd = write ? ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                         : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write ? ::write(fd, data + done, size - done) : ::read(fd, data + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return done == size;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (VIPS_INIT(argv[0])) return 1;
    const int runs = bench::runsOption(app.arguments(), 7);
    QTemporaryDir dir;
    const QImage photo = bench::photoImage(6000, 4000);
    const kv::ImagingPage page{photo, 24};
    const size_t bytes = size_t(photo.sizeInBytes());

    kv::UndoFileStack::limits().budgetBytes = qint64(64) << 30;
    kv::UndoFileStack::limits().minFreeBytes = 0;
    kv::UndoFileStack stack;
    if (!stack.create(dir.path(), "/pictures/photo.jpg", false)) return 1;

    std::vector<double> snap, load, vipsWrite, vipsRead, floorWrite, floorRead, floorFresh;
    QElapsedTimer t;
    const QByteArray floorPath = (dir.path() + "/floor.raw").toLocal8Bit();
    const std::string vPath = (dir.path() + "/same.v").toStdString();
    std::vector<uchar> buffer(bytes);
    for (int i = 0; i < runs; ++i) {
        // The contenders take turns, so a busy moment of the machine falls on all of them alike.
        stack.UNDO_COUNT = 0;
        t.start();
        if (!stack.push(page)) return 1;
        snap.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        kv::ImagingPage back;
        if (!stack.read(1, back)) return 1;
        load.push_back(t.nsecsElapsed() / 1e6);

        t.start();
        vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(photo.constBits()), bytes,
                                                        photo.width(), photo.height(), 4, VIPS_FORMAT_UCHAR);
        in.write_to_file(vPath.c_str());
        vipsWrite.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        {
            vips::VImage v = vips::VImage::new_from_file(
                vPath.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
            size_t size = 0;
            void* mem = v.write_to_memory(&size);
            std::copy_n(static_cast<uchar*>(mem), std::min(size, bytes), buffer.data());
            g_free(mem);
        }
        vipsRead.push_back(t.nsecsElapsed() / 1e6);

        t.start();
        if (!floorIo(floorPath, const_cast<uchar*>(photo.constBits()), bytes, true)) return 1;
        floorWrite.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        if (!floorIo(floorPath, buffer.data(), bytes, false)) return 1;
        floorRead.push_back(t.nsecsElapsed() / 1e6);
        // The same read into new memory, as loading a picture needs (2 MB aligned, huge pages).
        t.start();
        void* fresh = nullptr;
        if (posix_memalign(&fresh, size_t(2) << 20, bytes) != 0) return 1;
        madvise(fresh, bytes, MADV_HUGEPAGE);
        if (!floorIo(floorPath, static_cast<uchar*>(fresh), bytes, false)) return 1;
        floorFresh.push_back(t.nsecsElapsed() / 1e6);
        free(fresh);
    }

    // The drag: a 4000 x 3000 floater over the fitted picture in a 1920 x 1080 view, one step a repaint.
    kv::ImageView view;
    view.setScrollBars(false);
    view.resize(1920, 1080);
    view.bitmap().setPage(page);
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    view.show();
    app.processEvents();
    view.SetRgn(kv::ImageRegion::shape(kv::RGN_RECTANGLE, QRect(1000, 500, 4000, 3000)));
    view.FloaterFromRgn();
    const QRectF start = view.PictureToControl(QRectF(1000, 500, 4000, 3000));
    view.SetFloaterDstRect(start.left(), start.top(), start.width(), start.height());
    view.setFloaterVisible(true);
    view.viewport()->repaint(); // the scaled copies are made at the lift, not during the drag
    std::vector<double> steps;
    for (int i = 0; i < 300; ++i) {
        const double dx = (i % 60 < 30 ? 4 : -4), dy = (i % 40 < 20 ? 3 : -3);
        t.start();
        view.SetFloaterDstRect(view.FloaterDstLeft() + dx, view.FloaterDstTop() + dy, view.FloaterDstWidth(),
                               view.FloaterDstHeight());
        view.viewport()->repaint();
        steps.push_back(t.nsecsElapsed() / 1e6);
    }

    if (qEnvironmentVariableIsSet("KV_BENCH_VERBOSE"))
        for (int i = 0; i < runs; ++i)
            std::printf("run %d: snap %.1f load %.1f vips %.1f/%.1f floor %.1f/%.1f/%.1f\n", i, snap[i],
                        load[i], vipsWrite[i], vipsRead[i], floorWrite[i], floorRead[i], floorFresh[i]);
    using bench::median;
    std::printf("24-MP picture, %zu bytes, %d runs (medians)\n", bytes, runs);
    std::printf("%-28s %9.1f ms\n", "undo snapshot (write)", median(snap));
    std::printf("%-28s %9.1f ms\n", "undo load (read)", median(load));
    std::printf("%-28s %9.1f ms\n", "libvips .v write", median(vipsWrite));
    std::printf("%-28s %9.1f ms\n", "libvips .v read", median(vipsRead));
    std::printf("%-28s %9.1f ms\n", "floor write()", median(floorWrite));
    std::printf("%-28s %9.1f ms\n", "floor read(), reused memory", median(floorRead));
    std::printf("%-28s %9.1f ms\n", "floor read(), new memory", median(floorFresh));
    std::printf("%-28s %9.2f ms (median %.2f ms, %zu steps)\n", "drag step 95th percentile",
                bench::percentile(steps, 0.95), median(steps), steps.size());
    // In one process: its peak goes beside the program's rows only.
    const double mb = bench::peakKb() / 1024.0;
    bench::row("edit: undo snapshot write, 24 MP", "undo file stack", median(snap), mb);
    bench::row("edit: undo snapshot write, 24 MP", "write() (floor)", median(floorWrite), 0);
    bench::row("edit: undo snapshot write, 24 MP", "libvips .v write", median(vipsWrite), 0);
    bench::row("edit: undo snapshot load, 24 MP", "undo file stack", median(load), mb);
    bench::row("edit: undo snapshot load, 24 MP", "read(), memory read into before", median(floorRead), 0);
    bench::row("edit: undo snapshot load, 24 MP", "read(), new memory", median(floorFresh), 0);
    bench::row("edit: undo snapshot load, 24 MP", "libvips .v read", median(vipsRead), 0);
    bench::row("edit: floater drag step over a 1920 x 1080 view (p95)", "ImageView", bench::percentile(steps, 0.95), mb);
    stack.cleanup();
    vips_shutdown();
    return 0;
}
