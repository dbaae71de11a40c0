// The geometric operations on a 24-megapixel picture against plain libvips, Qt and whole `vips` and
// ImageMagick processes: resize to 50 % and 150 % (resampled and plain), a quarter turn, a 30-degree rotation
// with resize, a flip and a 20-degree shear. Every contender runs in a fresh process of its own; Qt and the
// whole `vips` and ImageMagick processes only on request (--contenders).
#include "benchsupport.h"

#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/vipsbridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace bench;
using namespace kv;

namespace {

// The picture is always exactly W x H: plainVips and the vips-process command derive their scale
// factors as target / W and target / H.
constexpr int W = 6000;
constexpr int H = 4000;

// A case is named to its stage process by its index in cases(); parent and child both build the
// same list, so the index means the same case in both.
struct Case {
    const char* name;
    ops::GeometryOp op;
};

std::vector<Case> cases() {
    // Targets are 3000 x 2000 and 9000 x 6000; the angles are in hundredths of a degree, so 9000
    // is a quarter turn, 3000 is 30 degrees and 2000 is 20 degrees.
    return {{"resize 50% resample", ops::GeometryOp::resize(W / 2, H / 2, true)},
            {"resize 150% resample", ops::GeometryOp::resize(W * 3 / 2, H * 3 / 2, true)},
            {"resize 50% plain", ops::GeometryOp::resize(W / 2, H / 2, false)},
            {"resize 150% plain", ops::GeometryOp::resize(W * 3 / 2, H * 3 / 2, false)},
            {"turn 90", ops::GeometryOp::rotate(9000, true, 0xFFFFFF)},
            {"rotate 30 with resize", ops::GeometryOp::rotate(3000, true, 0xFFFFFF)},
            {"flip", ops::GeometryOp::flip()},
            {"shear 20", ops::GeometryOp::shear(2000, true, 0xFFFFFF)}};
}

// Times a computation three times in this process; prints the median and the peak memory.
int timed(const std::function<qint64()>& run) {
    std::vector<double> ms;
    qint64 check = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // The returned sizes are summed so every result is used; a run that returns zero leaves
        // the sum at or below zero and the stage exits with 2.
        check += run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (check <= 0) return 2;
    // The printed time is the median of the three runs.
    printStage(median(ms));
    return 0;
}

// The plain libvips form of an operation on the picture's own memory (its four bytes a pixel as they lie),
// computed into memory.
qint64 plainVips(const QImage& img, const ops::GeometryOp& op) {
    // The vips image reads the QImage's bytes in place, four bands in memory order, with no
    // channel reordering; the const_cast only satisfies the signature, and img must outlive `out`.
    vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(img.constBits()),
                                                    static_cast<size_t>(img.sizeInBytes()), img.width(),
                                                    img.height(), 4, VIPS_FORMAT_UCHAR);
    vips::VImage out;
    switch (op.kind) {
    case ops::GeometryKind::Resize:
        // Horizontal and vertical scales come separately: 3000 / 6000 gives 0.5, 9000 / 6000 gives
        // 1.5.
        out = in.resize(double(op.width) / W,
                        vips::VImage::option()
                            ->set("vscale", double(op.height) / H)
                            ->set("kernel", op.resample ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_NEAREST));
        break;
    case ops::GeometryKind::Flip:
        // Vertical direction turns the picture upside down, as Qt's mirrored(false, true) does.
        out = in.flip(VIPS_DIRECTION_VERTICAL);
        break;
    case ops::GeometryKind::Rotate:
        // An exact quarter turn uses rot, which moves pixels without interpolating.
        if (op.angle == 9000) {
            out = in.rot(VIPS_ANGLE_D90);
        } else {
            // Hundredths of a degree to radians: 3000 gives 30 degrees, about 0.5236 rad.
            const double a = op.angle / 100.0 * M_PI / 180.0;
            // Rotation matrix with bilinear interpolation; the corners the turned picture leaves
            // uncovered are filled with 255 in all four bands.
            out = in.affine({std::cos(a), -std::sin(a), std::sin(a), std::cos(a)},
                            vips::VImage::option()
                                ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
                                ->set("background", std::vector<double>{255, 255, 255, 255}));
        }
        break;
    case ops::GeometryKind::Shear:
        // Horizontal shear matrix: for 20 degrees tan is about 0.364, so each row shifts by 0.364
        // times its y.
        out = in.affine({1, std::tan(op.angle / 100.0 * M_PI / 180.0), 0, 1},
                        vips::VImage::option()
                            ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
                            ->set("background", std::vector<double>{255, 255, 255, 255}));
        break;
    default:
        // Returning 0 makes timed exit with 2.
        return 0;
    }
    size_t size = 0;
    // libvips evaluates lazily; writing to memory forces the whole computation. The buffer is
    // freed at once, and only its size is kept as the check.
    void* mem = out.write_to_memory(&size);
    g_free(mem);
    return static_cast<qint64>(size);
}

qint64 qtForm(const QImage& img, const ops::GeometryOp& op) {
    QImage out;
    switch (op.kind) {
    case ops::GeometryKind::Resize:
        // IgnoreAspectRatio gives exactly the requested size, as the program's resize does.
        out = img.scaled(op.width, op.height, Qt::IgnoreAspectRatio,
                         op.resample ? Qt::SmoothTransformation : Qt::FastTransformation);
        break;
    case ops::GeometryKind::Flip:
        out = img.mirrored(false, true);
        break;
    case ops::GeometryKind::Rotate:
        // QTransform::rotate takes degrees, so only the hundredths are divided out; a quarter turn
        // goes through the same general transform.
        out = img.transformed(QTransform().rotate(op.angle / 100.0), Qt::SmoothTransformation);
        break;
    case ops::GeometryKind::Shear:
        // The first shear factor is horizontal, tan of the angle, matching the matrix used for
        // vips.
        out = img.transformed(QTransform().shear(std::tan(op.angle / 100.0 * M_PI / 180.0), 0),
                              Qt::SmoothTransformation);
        break;
    default:
        break;
    }
    // Resize, flip, rotate and shear produce an image; any other kind leaves `out` empty, its size
    // zero, and timed exits with 2.
    return out.sizeInBytes();
}

// A whole process: `vips` or ImageMagick reading and writing uncompressed files; its peak is the child's.
int process(const QString& program, const QStringList& args) {
    // The process's own line carries the child tool's median time and peak, not this stage
    // process's, so its memory is the tool's alone.
    Series s;
    for (int i = 0; i < 3; ++i) {
        const Run r = run(QStringList{program} + args);
        // Any failed run ends the stage with 3, and the parent then leaves that run out.
        if (!r.ok) return 3;
        s.add(r.ms, r.peakKb);
    }
    std::printf("%.1f %ld\n", s.time(), s.peakKb);
    return 0;
}

int stage(int index, const QString& contender, const QString& dir) {
    const Case c = cases()[size_t(index)];
    const ops::GeometryOp& op = c.op;
    if (contender == QLatin1String("vips-process") || contender == QLatin1String("magick-process")) {
        // Uncompressed inputs and outputs (vips's own .v, PPM for ImageMagick), so decoding and
        // encoding cost little beside the operation.
        const QString in = dir + (contender.startsWith(QLatin1String("vips")) ? "/in.v" : "/in.ppm");
        const QString out = dir + (contender.startsWith(QLatin1String("vips")) ? "/out.v" : "/out.ppm");
        if (contender == QLatin1String("vips-process")) {
            // The vips scale factors are derived as in plainVips: 0.5 or 1.5 on each axis.
            if (op.kind == ops::GeometryKind::Resize)
                return process("vips", {"resize", in, out, QString::number(double(op.width) / W), "--vscale",
                                        QString::number(double(op.height) / H), "--kernel",
                                        op.resample ? "lanczos3" : "nearest"});
            if (op.kind == ops::GeometryKind::Rotate)
                return process("vips", {"rotate", in, out, QString::number(op.angle / 100.0)});
            if (op.kind == ops::GeometryKind::Flip) return process("vips", {"flip", in, out, "vertical"});
            // The vips command has no shear case here; exit 4 leaves the table cell as "-".
            return 4;
        }
        if (op.kind == ops::GeometryKind::Resize)
            return process("convert-im6.q16", {in, op.resample ? "-resize" : "-sample",
                                               QStringLiteral("%1x%2!").arg(op.width).arg(op.height), out});
        if (op.kind == ops::GeometryKind::Rotate)
            return process("convert-im6.q16", {in, "-rotate", QString::number(op.angle / 100.0), out});
        if (op.kind == ops::GeometryKind::Flip) return process("convert-im6.q16", {in, "-flip", out});
        return 4;
    }
    // Built only for the in-process contenders, after the process branches, so the whole-process
    // runs do not pay for it.
    const QImage img = photoImage(W, H);
    vipsbridge::start();
    if (contender == QLatin1String("program"))
        return timed([&] { return ops::transformPage({img, 24}, op).image.sizeInBytes(); });
    if (contender == QLatin1String("vips")) return timed([&] { return plainVips(img, op); });
    if (contender == QLatin1String("qt")) return timed([&] { return qtForm(img, op); });
    // An unknown contender name fails the stage with 1.
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Child mode: case index, contender name and the folder holding the input files.
    if (argc == 5 && qstrcmp(argv[1], "--stage") == 0) {
        QCoreApplication app(argc, argv);
        return stage(atoi(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = runsOption(args, 1);
    QTemporaryDir dir;
    std::printf("Generating the 6000 x 4000 picture and its uncompressed files...\n");
    {
        // PPM holds three bytes a pixel, hence the conversion; the .v file is written from a fresh
        // picture.
        const QImage img = photoImage(W, H).convertToFormat(QImage::Format_RGB888);
        img.save(dir.filePath("in.ppm"));
        vipsbridge::wrap(photoImage(W, H)).write_to_file(dir.filePath("in.v").toUtf8().constData());
    }
    // --contenders widens them: program,vips,qt,vips-process,magick-process (Qt's kernels differ, and the
    // whole processes take several times as long: they are measured on request).
    const QStringList contenders =
        textOption(args, QStringLiteral("--contenders"), QStringLiteral("program,vips")).split(QLatin1Char(','));
    const auto all = cases();
    // 6000 x 4000 x 4 bytes is about 91.6 MB.
    std::printf("input %.1f MB; median of %d processes (each the median of 3 runs); ms / peak MB\n\n",
                W * H * 4 / 1048576.0, runs);
    std::printf("%-24s", "operation");
    for (const QString& c : contenders)
        std::printf(" %20s", qPrintable(c));
    std::printf("\n");
    std::vector<std::tuple<std::string, std::string, double, double>> rows;
    for (size_t i = 0; i < all.size(); ++i) {
        std::printf("%-24s", all[i].name);
        for (const QString& c : contenders) {
            Series s;
            for (int r = 0; r < runs; ++r) {
                // Every run is a fresh process; failed runs are left out, and a contender with
                // none left shows "-".
                const Run o = runSelf({QStringLiteral("--stage"), QString::number(i), c, dir.path()});
                if (o.ok) s.add(o.ms, o.peakKb);
            }
            if (s.empty()) {
                std::printf(" %20s", "-");
                continue;
            }
            std::printf(" %12.1f /%6.0f", s.time(), s.peakMb());
            std::fflush(stdout);
            // Rows are kept and written after the whole table, so the table's lines are not
            // interleaved with them.
            rows.push_back({std::string("transform: 24-MP ") + all[i].name, c.toStdString(), s.time(), s.peakMb()});
        }
        std::printf("\n");
    }
    // The table's rows after the lines above, each on a line of its own.
    for (const auto& [job, who, ms, mb] : rows)
        row(job, who, ms, mb);
    return 0;
}
