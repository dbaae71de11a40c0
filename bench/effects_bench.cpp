// The colour, effect and filter operations on a 24-megapixel picture: the program's operation (QImage in
// and out), the same libvips pipeline in plain C++ on a vips image in memory, ImageMagick's
// convert-im6.q16 with the nearest option (file in, PPM out) and the vips tool where it has the operation.
// Every measurement runs in its own process (its peak memory is its own); the contenders take turns.
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/vipsbridge.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using vips::VImage;
namespace ops = kv::ops;

namespace {

using ProgramOp = std::function<kv::ImagingPage(const kv::ImagingPage&)>;
using PlainOp = std::function<VImage(const VImage&)>;

// Builds a one-band 256 x 1 lookup table for maplut from a table of 256 levels; the vector is
// copied because new_matrix takes a non-const pointer.
VImage plainLut(const std::vector<double>& t) {
    std::vector<double> v(t);
    return VImage::new_matrix(256, 1, v.data(), 256).cast(VIPS_FORMAT_UCHAR);
}

VImage plainLuma(const VImage& in) {
    // Weights the three bands into one luma band, e.g. (255, 0, 0) gives 76.245. recomb needs the
    // input's band count to equal the matrix width, so the input must have exactly three bands.
    return in.recomb(VImage::new_matrixv(3, 1, 0.299, 0.587, 0.114));
}

// Makes a 3 x 3 mask for conv with scale 1, so each output is the weighted sum plus the offset.
// Emboss passes 128 so that flat areas, where its weights sum to zero, land on mid grey.
VImage kernel(const std::vector<double>& k, double offset = 0) {
    std::vector<double> v(k);
    VImage m = VImage::new_matrix(3, 3, v.data(), 9);
    m.set("scale", 1.0);
    m.set("offset", offset);
    return m;
}

// Three uchar bands and an opaque fourth, as the program's RGB32 result holds them.
VImage asFourBytes(const VImage& rgb) {
    // Appends a constant 255 band after the three colour bands.
    return rgb.bandjoin_const({255.0});
}

// Levels in floats back to bytes as the program rounds them: half up, clamped to 0..255.
VImage toLevels(const VImage& v) {
    // The uchar option makes linear write bytes after adding 0.5, e.g. 127.6 becomes 128.1 and
    // then 128.
    return v.linear(1.0, 0.5, VImage::option()->set("uchar", true));
}

// The HSV parts the program's Hue and Saturation take of each pixel, in floats: the largest band, the
// chroma, and the chroma with greys' 0 made 1 (a divisor).
struct PlainHsv {
    // Each is a one-band float image the size of the input; r, g and b are kept so callers can
    // test which band is the largest.
    VImage r, g, b, max, chroma, safe;
};

// Works on floats so differences such as g - b can go negative and divisions keep their fractions.
PlainHsv plainHsv(const VImage& v) {
    PlainHsv h;
    const VImage f = v.cast(VIPS_FORMAT_FLOAT);
    h.r = f[0];
    h.g = f[1];
    h.b = f[2];
    // bandrank over three bands picks by sorted position: index 2 is the largest and index 0 the
    // smallest. For (200, 100, 50), max is 200 and chroma is 150; a grey (80, 80, 80) gets chroma
    // 0 and safe 1.
    h.max = VImage::bandrank({h.r, h.g, h.b}, VImage::option()->set("index", 2));
    h.chroma = h.max - VImage::bandrank({h.r, h.g, h.b}, VImage::option()->set("index", 0));
    h.safe = (h.chroma == 0.0).ifthenelse(1.0, h.chroma);
    return h;
}

// The program's hue turn in float HSV, as a libvips pipeline: the hue in sixths from the largest band, turned,
// each band back from its sector.
VImage plainHue(const VImage& v, int degrees) {
    const PlainHsv c = plainHsv(v);
    // The sector is chosen by which band equals the largest, with r winning ties. For (200, 100,
    // 50): (100 - 50) / 150 = 0.333, plus 60 / 60 = 1, plus 12, gives 13.333. The 12 keeps the sum
    // positive for the remainder below; with -60 degrees the lowest value is -1 - 1 + 12 = 10.
    const VImage sixths = (c.max == c.r).ifthenelse((c.g - c.b) / c.safe,
                                                    (c.max == c.g).ifthenelse((c.b - c.r) / c.safe + 2.0,
                                                                              (c.r - c.g) / c.safe + 4.0)) +
                          (degrees / 60.0 + 12.0);
    std::vector<VImage> out;
    // Offsets 5, 3 and 1 give red, green and blue from the same sixths: each band is max minus
    // chroma times a ramp clamped to 0..1. For 13.333: red is 0.333 from its sector, so 200 - 150
    // x 0.333 = 150; green is 4.333, whose nearer value is -0.333 and clamps to 0, giving 200;
    // blue is 2.333, whose nearer value clamps to 1, giving 50. The result is (150, 200, 50), and
    // its hue has turned from 20 to 80 degrees.
    for (double offset : {5.0, 3.0, 1.0}) {
        const VImage at = (sixths + offset).remainder_const({6.0});
        const VImage nearer = (at < 4.0 - at).ifthenelse(at, 4.0 - at);
        const VImage f = (nearer < 0.0).ifthenelse(0.0, (nearer > 1.0).ifthenelse(1.0, nearer));
        out.push_back(c.max - c.chroma * f);
    }
    return asFourBytes(toLevels(VImage::bandjoin(out)));
}

// The program's saturation change in float HSV: each band keeps its place between the largest and the
// smallest, whose distance scales, up to the value itself.
VImage plainSaturation(const VImage& v, int change) {
    const PlainHsv c = plainHsv(v);
    // Changes are in thousandths, so +500 scales chroma by 1.5.
    const VImage scaled = c.chroma * (1.0 + change / 1000.0);
    // The scaled chroma is capped at the largest band so no band drops below zero. For (200, 100,
    // 50): 150 x 1.5 = 225 is capped to 200, ratio = 200 / 150 = 1.333, and the result is (200,
    // 66.7, 0), which becomes (200, 67, 0). A grey has ratio 0 / 1 and keeps every band at its
    // value.
    const VImage ratio = (scaled < c.max).ifthenelse(scaled, c.max) / c.safe;
    return asFourBytes(toLevels(VImage::bandjoin(
        {c.max - (c.max - c.r) * ratio, c.max - (c.max - c.g) * ratio, c.max - (c.max - c.b) * ratio})));
}

// One table row. Its position in the vector is the number main passes to a child stage, which
// looks it up again by that number.
struct Operation {
    const char* name;
    ProgramOp program;
    PlainOp plain;           // empty: no plain pipeline to compare
    QStringList magick;      // options between the input and the output; empty: no peer
    // The tool runs as "vips op in out" followed by the rest, e.g. {"linear", "1", "51"} gives
    // "vips linear photo out 1 51".
    QStringList vipsTool;    // "op" then its values after in and out; empty: none
};

std::vector<Operation> operations() {
    using P = const kv::ImagingPage&;
    // t[i] = 255 x (i / 255)^(1 / g). With g = 1.5, i = 128 gives about 161; g = 1 gives the
    // identity.
    auto gammaTable = [](double g) {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = 255.0 * std::pow(i / 255.0, 1.0 / g);
        return t;
    };
    // The order is fixed: index 1 must stay Brightness +200, because the region row runs stage
    // "program 1" as its whole-picture reference.
    return {
        {"Invert", [](P p) { return ops::invert(p); }, [](const VImage& v) { return v.invert(); }, {"-negate"},
         {"invert"}},
        {"Brightness +200", [](P p) { return ops::brightness(p, 200); },
         [](const VImage& v) { return v.linear(1.0, 51.5, VImage::option()->set("uchar", true)); },
         {"-brightness-contrast", "20x0"}, {"linear", "1", "51"}},
        {"Contrast +300", [](P p) { return ops::contrast(p, 300); },
         [](const VImage& v) {
             // The contrast gain is 1000 / 700, about 1.4286. The offset keeps 128 in place: 128 x
             // 1.4286 - 54.357 = 128.5, which becomes 128; 200 becomes 231.
             const double a = 1000.0 / 700.0;
             return v.linear(a, 128 * (1 - a) + 0.5, VImage::option()->set("uchar", true));
         },
         {"-brightness-contrast", "0x30"}, {}},
        {"Histogram Contrast +300", [](P p) { return ops::histogramContrast(p, 300); },
         [](const VImage& v) {
             const double a = 1000.0 / 700.0;
             // avg() evaluates the whole luma image at once, so this pipeline reads the picture
             // twice: once for the mean that replaces 128 as the pivot, once for the output.
             const double mean = plainLuma(v).avg();
             return v.linear(a, mean * (1 - a) + 0.5, VImage::option()->set("uchar", true));
         },
         {"-brightness-contrast", "0x30"}, {}},
        {"Hue +60", [](P p) { return ops::hue(p, 60); },
         [](const VImage& v) { return plainHue(v, 60); },
         {"-modulate", "100,100,133"}, {}},
        {"Saturation +500", [](P p) { return ops::saturation(p, 500); },
         [](const VImage& v) { return plainSaturation(v, 500); },
         {"-modulate", "100,150"}, {}},
        {"Intensity Detect 60..180", [](P p) { return ops::intensityDetect(p, 60, 180); },
         [](const VImage& v) {
             // The luma rounded to a level, the inclusive bounds, the grey answer in three bands and the
             // opaque fourth byte: the program's four-byte picture.
             const VImage l = plainLuma(v).linear(1.0, 0.5, VImage::option()->set("uchar", true));
             // Each comparison gives 255 where it holds and 0 elsewhere, so the bitwise and is 255
             // only inside both bounds.
             const VImage hit = (l >= 60.0) & (l <= 180.0);
             return asFourBytes(VImage::bandjoin({hit, hit, hit}));
         },
         {"-colorspace", "Gray", "-threshold", "50%"}, {}},
        {"Gamma 150/100/80", [](P p) { return ops::gammaCorrect(p, 150, 100, 80); },
         [&](const VImage& v) {
             // A three-band table maps each input band through its own band: red through gamma
             // 1.5, green unchanged, blue through gamma 0.8.
             return v.maplut(VImage::bandjoin(
                 {plainLut(gammaTable(1.5)), plainLut(gammaTable(1.0)), plainLut(gammaTable(0.8))}));
         },
         {"-channel", "R", "-gamma", "1.5", "-channel", "B", "-gamma", "0.8", "+channel"}, {"gamma"}},
        {"HalfTone dots 45", [](P p) { return ops::halftone(p, ops::HT_DOTS, 4500); }, {},
         {"-colorspace", "Gray", "-ordered-dither", "h8x8a"}, {}},
        {"GrayScale", [](P p) { return ops::grayScale(p); },
         [](const VImage& v) { return v.colourspace(VIPS_INTERPRETATION_B_W); }, {"-colorspace", "Gray"},
         {"colourspace", "b-w"}},
        {"Stretch Intensity", [](P p) { return ops::stretchIntensity(p); },
         [](const VImage& v) {
             // min and max are taken over all bands together. With lo 10 and hi 245, a = 255 /
             // 235, so 10 becomes 0 and 245 becomes 255. A flat picture keeps a = 1 and maps every
             // pixel to 0.
             const double lo = v.min(), hi = v.max();
             const double a = hi > lo ? 255.0 / (hi - lo) : 1.0;
             return v.linear(a, -lo * a + 0.5, VImage::option()->set("uchar", true));
         },
         {"-normalize"}, {}},
        {"Histogram Equalize", [](P p) { return ops::histogramEqualize(p); },
         [](const VImage& v) {
             // The table is built from the luma only: a histogram of the byte luma, accumulated,
             // then normalised. maplut then applies this one-band table to every colour band
             // alike.
             const VImage h = plainLuma(v).cast(VIPS_FORMAT_UCHAR).hist_find().hist_cum().hist_norm();
             return v.maplut(h);
         },
         {"-equalize"}, {"hist_equal"}},
        {"Fill", [](P p) { return ops::fill(p, 0x336699); },
         [](const VImage& v) { return v.new_from_image({153.0, 102.0, 51.0}); }, {"-fill", "#996633", "-colorize", "100"},
         {}},
        {"Average 7", [](P p) { return ops::average(p, 7); },
         [](const VImage& v) {
             // convsep applies the 7 x 1 mask along rows and then along columns, each pass
             // dividing by the scale 7, which gives a 7 x 7 mean. Float precision keeps the
             // fractions until plainStage casts to bytes.
             std::vector<double> ones(7, 1.0);
             VImage m = VImage::new_matrix(7, 1, ones.data(), 7);
             m.set("scale", 7.0);
             return v.convsep(m, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
         },
         {"-statistic", "Mean", "7x7"}, {}},
        {"Median 5", [](P p) { return ops::median(p, 5); }, [](const VImage& v) { return v.median(5); },
         {"-statistic", "Median", "5x5"}, {"rank", "5", "5", "12"}},
        {"Mosiac 16", [](P p) { return ops::mosaic(p, 16); },
         [](const VImage& v) { return v.cast(VIPS_FORMAT_FLOAT).shrink(16, 16).zoom(16, 16); },
         {"-scale", "6.25%", "-scale", "1600%"}, {}},
        {"Posterize 4", [](P p) { return ops::posterize(p, 4); },
         [](const VImage& v) {
             // Posterize to four levels 0, 85, 170 and 255: i = 42 gives round(0.494) = 0 and so
             // 0; 43 gives 85; 200 gives round(2.35) x 85 = 170.
             std::vector<double> t(256);
             for (int i = 0; i < 256; ++i)
                 t[size_t(i)] = std::round(std::round(i / 85.0) * 85.0);
             return v.maplut(plainLut(t));
         },
         {"-posterize", "4"}, {}},
        {"Sharpen +500", [](P p) { return ops::sharpen(p, 500); },
         [](const VImage& v) { return v + (v - v.gaussblur(1.0)) * 1.5; }, {"-unsharp", "0x1+1.5+0"},
         {"gaussblur", "1"}},
        {"Emboss 45, 300", [](P p) { return ops::emboss(p, 45, 300); },
         [](const VImage& v) {
             // The direction is 45 degrees, so c = s = 2.121. The mask rows come out as (0, 2.12,
             // 4.24), (-2.12, 0, 2.12) and (-4.24, -2.12, 0). They sum to zero, so flat areas get
             // just the offset 128.
             const double c = 3.0 * std::cos(M_PI / 4), s = 3.0 * std::sin(M_PI / 4);
             std::vector<double> k;
             for (int dy = -1; dy <= 1; ++dy)
                 for (int dx = -1; dx <= 1; ++dx)
                     k.push_back(dx * c - dy * s);
             return v.conv(kernel(k, 128), VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
         },
         {"-emboss", "1"}, {}},
        {"Noise Addition 100", [](P p) { return ops::addNoise(p, 100, 0, 12345); },
         [](const VImage& v) {
             // The one-band noise image is added to each of the three bands; the float sum is cast
             // to bytes in plainStage.
             return v + VImage::gaussnoise(v.width(), v.height(), VImage::option()->set("sigma", 15.0));
         },
         {"+noise", "Uniform"}, {}},
        {"Enhance Edges", [](P p) { return ops::enhanceEdges(p); },
         [](const VImage& v) {
             // The weights sum to 1, so flat areas keep their level and only edges are raised.
             return v.conv(kernel({0, -1, 0, -1, 5, -1, 0, -1, 0}),
                           VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
         },
         {"-morphology", "Convolve", "3x3:0,-1,0,-1,5,-1,0,-1,0"}, {}},
        {"Sobel (vertical)", [](P p) { return ops::spatialFilter(p, ops::FLT_SOBEL_VERT); },
         [](const VImage& v) {
             // The weights sum to 0, so only left-to-right change in level gives a response.
             return v.conv(kernel({-1, 0, 1, -2, 0, 2, -1, 0, 1}),
                           VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
         },
         {"-morphology", "Convolve", "Sobel"}, {}},
    };
}

// ----------------------------------------------------------------------------------------- stages

kv::ImagingPage decoded(const QString& file) {
    // Decoding happens here, before any stage starts its clock, so decode time is never part of a
    // measurement.
    kv::ImagingBitmap b;
    b.Load(file);
    return b.currentPage();
}

// "program N": the operation on the decoded picture, QImage in and out.
int programStage(int index, const QString& file, bool region) {
    // The child rebuilds the table and takes the same row the parent numbered.
    const Operation op = operations()[size_t(index)];
    const kv::ImagingPage page = decoded(file);
    // The vips bridge is started before the clock so its start-up is not timed.
    kv::vipsbridge::start();
    QElapsedTimer clock;
    if (region) {
        // An ellipse over half the picture's area.
        const QSize s = page.image.size();
        // f = sqrt(2 / pi), about 0.798: an ellipse filling an f·w by f·h box covers pi / 4 x f² =
        // 1/2 of the picture. For a 1000 x 1000 picture, the box is 798 x 798 at (101, 101).
        const double f = std::sqrt(2.0 / M_PI);
        const QRect box(QPoint(int(s.width() * (1 - f) / 2), int(s.height() * (1 - f) / 2)),
                        QSize(int(s.width() * f), int(s.height() * f)));
        const kv::ImageRegion ellipse = kv::ImageRegion::shape(kv::RGN_ELLIPSE, box);
        clock.start();
        const kv::ImagingPage out = ops::brightness(page, 200, &ellipse);
        bench::printStage(clock.nsecsElapsed() / 1e6);
        // A null result exits with 2 instead of 0.
        return out.image.isNull() ? 2 : 0;
    }
    clock.start();
    const kv::ImagingPage out = op.program(page);
    bench::printStage(clock.nsecsElapsed() / 1e6);
    return out.image.isNull() ? 2 : 0;
}

// "plain N": the libvips pipeline on a decoded picture in memory, the result computed into memory.
int plainStage(int index, const QString& file) {
    const Operation op = operations()[size_t(index)];
    if (!op.plain) return 3;
    kv::vipsbridge::start();
    // copy_memory decodes the whole JPEG into memory before the clock starts, matching the program
    // stage, which also decodes before timing.
    const VImage in = VImage::new_from_file(file.toLocal8Bit().constData()).copy_memory();
    QElapsedTimer clock;
    clock.start();
    VImage out = op.plain(in);
    // Float results from Average, Sharpen, Emboss and Noise are cast to bytes inside the timed
    // part, as the program's output is bytes.
    if (out.format() != VIPS_FORMAT_UCHAR) out = out.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    // libvips evaluates lazily: writing to memory is what runs the pipeline. Without it, only the
    // graph's construction would be timed.
    void* mem = out.write_to_memory(&size);
    bench::printStage(clock.nsecsElapsed() / 1e6);
    // Freed after the time is printed, so the release is not timed.
    g_free(mem);
    return 0;
}

// Counting and colour reduction: the program against Qt's own conversion.
int specialStage(const QString& what, const QString& file) {
    const kv::ImagingPage page = decoded(file);
    kv::vipsbridge::start();
    QElapsedTimer clock;
    clock.start();
    if (what == QLatin1String("count")) {
        // volatile keeps the count's result in use, so the call stays.
        volatile qint64 n = ops::countColors(page.image);
        (void)n;
    } else if (what == QLatin1String("resolution")) {
        const kv::ImagingPage out = ops::colorResolution(page, 8, ops::PAL_OPTIMIZED, ops::DITHER_DIFFUSION);
        if (out.image.isNull()) return 2;
    } else if (what == QLatin1String("qt")) {
        // Qt's own conversion to an eight-bit palette with diffusion, for comparison with
        // colorResolution.
        const QImage out = page.image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        if (out.isNull()) return 2;
    } else {
        // An unknown kind exits with 1 and prints nothing.
        return 1;
    }
    bench::printStage(clock.nsecsElapsed() / 1e6);
    return 0;
}

// One run of a stage of this program or of a tool, added to the series when it succeeded.
void take(bench::Series& s, const bench::Run& r) {
    // Runs that are not ok leave the series as it was, so medians cover successes only, and a
    // series with no successes prints n/a.
    if (r.ok) s.add(r.ms, r.peakKb);
}

bench::Run stage(const QStringList& args) {
    // The child sees "--stage kind number file"; main needs at least four arguments, which is why
    // the special stages pass a placeholder "0".
    return bench::runSelf(QStringList{QStringLiteral("--stage")} + args);
}

double time(const bench::Series& s) {
    // An empty series gives NaN, which spreads through ratios and prints as n/a.
    return s.empty() ? NAN : s.time();
}

// NaN, from an empty series or a ratio involving one, prints as "n/a".
QString cell(double v, const char* format = "%.0f") {
    return std::isnan(v) ? QStringLiteral("n/a") : QString::asprintf(format, v);
}

} // namespace

int main(int argc, char** argv) {
    // Child layout: argv[2] is the kind, argv[3] the row number, and the last argument the
    // picture.
    if (argc >= 4 && qstrcmp(argv[1], "--stage") == 0) {
        QCoreApplication app(argc, argv);
        const QString kind = QString::fromLocal8Bit(argv[2]);
        const QString file = QString::fromLocal8Bit(argv[argc - 1]);
        if (kind == QLatin1String("program")) return programStage(atoi(argv[3]), file, false);
        // The region stage ignores the number and always runs Brightness +200 inside the ellipse.
        if (kind == QLatin1String("region")) return programStage(0, file, true);
        if (kind == QLatin1String("plain")) return plainStage(atoi(argv[3]), file);
        return specialStage(kind, file);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Three runs unless the option says otherwise.
    const int runs = bench::runsOption(args, 3);
    // The tools are not what the targets compare: one run each unless asked (0: none).
    const int toolRuns = std::max(0, bench::intOption(args, QStringLiteral("--tool-runs"), 1));
    // --only Name,Name,...: the operations whose names start so ("region": the ellipse row, "special":
    // counting and colour reduction); all without it.
    const int onlyAt = int(args.indexOf(QStringLiteral("--only")));
    // A missing value after --only gives an empty string, hence an empty list, and then every
    // operation is wanted.
    const QStringList only = onlyAt >= 0 ? args.value(onlyAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    // Matching is by case-insensitive prefix: "hist" selects both Histogram rows.
    auto wanted = [&only](const QString& name) {
        if (only.isEmpty()) return true;
        for (const QString& o : only)
            if (name.startsWith(o, Qt::CaseInsensitive)) return true;
        return false;
    };
    // The photo and the tools' output file live in this temporary folder, which is removed when
    // main returns.
    QTemporaryDir dir;
    const QString photo = bench::make24mpPhoto(dir.path());
    const QString out = dir.filePath(QStringLiteral("out.ppm"));
    // findTool gives an empty string when no candidate is found, and that skips the tool's column.
    const QString magick = bench::findTool({QStringLiteral("convert-im6.q16"), QStringLiteral("convert-im6")});
    const QString vipsTool = bench::findTool({QStringLiteral("vips")});
    std::printf("%d runs of the program and plain libvips, %d of the tools; medians (ms) and the highest peak (MB).\n"
                "The program and plain libvips work on a picture decoded in memory; convert and vips read the JPEG\n"
                "and write PPM.\n\n",
                runs, toolRuns);
    std::printf("| operation | program | plain libvips | program / plain | convert-im6.q16 | vips | program peak MB |"
                " plain peak MB |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    const std::vector<Operation> all = operations();
    for (int i = 0; i < int(all.size()); ++i) {
        const Operation& op = all[size_t(i)];
        if (!wanted(QString::fromLatin1(op.name))) continue;
        const QString number = QString::number(i);
        bench::Series program, plain, convert, tool;
        // Iterations run up to the larger count: with 3 runs and 1 tool run, the first turn runs
        // all four contenders and the next two only the program and plain.
        for (int r = 0; r < std::max(runs, toolRuns); ++r) {
            if (r < runs) {
                take(program, stage({QStringLiteral("program"), number, photo}));
                if (op.plain) take(plain, stage({QStringLiteral("plain"), number, photo}));
            }
            if (r >= toolRuns) continue;
            if (!op.magick.isEmpty() && !magick.isEmpty())
                take(convert, bench::run(QStringList{magick, photo} + op.magick + QStringList{out}));
            if (!op.vipsTool.isEmpty() && !vipsTool.isEmpty())
                take(tool, bench::run(QStringList{vipsTool, op.vipsTool.first(), photo, out} + op.vipsTool.mid(1)));
        }
        // The ratio column divides the medians; an empty side gives n/a.
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", op.name, qPrintable(cell(time(program))),
                    qPrintable(cell(time(plain))), qPrintable(cell(time(program) / time(plain), "%.2fx")),
                    qPrintable(cell(time(convert))), qPrintable(cell(time(tool))),
                    qPrintable(cell(program.empty() ? NAN : program.peakMb())),
                    qPrintable(cell(plain.empty() ? NAN : plain.peakMb())));
        const std::string job = std::string("effects: ") + op.name;
        // A failed program still gets a row, with zeros, so the job is not missing from the
        // results.
        if (program.empty()) bench::row(job, "program (failed)", 0, 0);
        // Each contender with at least one success gets its own row under the same job name.
        for (const auto& [who, s] : {std::pair<const char*, const bench::Series*>{"program", &program},
                                     {"plain libvips", &plain},
                                     {"convert-im6.q16 (process)", &convert},
                                     {"vips (process)", &tool}})
            if (!s->empty()) bench::row(job, who, s->time(), s->peakMb());
    }

    // The region row: Brightness inside an ellipse over half the picture against the whole picture.
    if (wanted(QStringLiteral("region"))) {
        // Both series use Brightness +200, so the ratio compares the same operation on half the
        // area against the whole.
        bench::Series whole, region;
        for (int r = 0; r < runs; ++r) {
            take(whole, stage({QStringLiteral("program"), QStringLiteral("1"), photo}));
            take(region, stage({QStringLiteral("region"), QStringLiteral("1"), photo}));
        }
        std::printf("\n| Brightness +200 | whole picture | ellipse over half | region / whole | peak MB |\n|---|---|---|---|---|\n");
        std::printf("| program | %s | %s | %s | %s |\n", qPrintable(cell(time(whole))), qPrintable(cell(time(region))),
                    qPrintable(cell(time(region) / time(whole), "%.2fx")), qPrintable(cell(region.peakMb())));
        bench::row("effects: Brightness +200 in an ellipse over half the picture", "program", time(region), region.peakMb());
        bench::row("effects: Brightness +200 in an ellipse over half the picture", "program, whole picture", time(whole),
                   whole.peakMb());
    }

    // Counting and colour reduction come last, so leaving them out ends the program here.
    if (!wanted(QStringLiteral("special"))) return 0;
    // Counting and colour reduction.
    bench::Series count, countMagick, reduce, reduceQt, reduceMagick;
    for (int r = 0; r < runs; ++r) {
        take(count, stage({QStringLiteral("count"), QStringLiteral("0"), photo}));
        take(reduce, stage({QStringLiteral("resolution"), QStringLiteral("0"), photo}));
        take(reduceQt, stage({QStringLiteral("qt"), QStringLiteral("0"), photo}));
        // Past the tool runs, or without convert, only the program and Qt stages are repeated.
        if (r >= toolRuns || magick.isEmpty()) continue;
        // ImageMagick's %k format prints the number of unique colours, and info: writes only that
        // text.
        take(countMagick, bench::run({magick, photo, QStringLiteral("-format"), QStringLiteral("%k"), QStringLiteral("info:")}));
        take(reduceMagick, bench::run({magick, photo, QStringLiteral("-dither"), QStringLiteral("FloydSteinberg"),
                                       QStringLiteral("-colors"), QStringLiteral("256"), out}));
    }
    std::printf("\n| | program | Qt convertToFormat | convert-im6.q16 | program peak MB |\n|---|---|---|---|---|\n");
    std::printf("| Count Unique Colors | %s | | %s | %s |\n", qPrintable(cell(time(count))),
                qPrintable(cell(time(countMagick))), qPrintable(cell(count.peakMb())));
    std::printf("| Resolution 8 bits, diffusion | %s | %s | %s | %s |\n", qPrintable(cell(time(reduce))),
                qPrintable(cell(time(reduceQt))), qPrintable(cell(time(reduceMagick))), qPrintable(cell(reduce.peakMb())));
    for (const auto& [job, who, s] :
         {std::tuple<const char*, const char*, const bench::Series*>{"effects: Count Unique Colors", "program", &count},
          {"effects: Count Unique Colors", "convert-im6.q16 (process)", &countMagick},
          {"effects: Resolution 8 bits, diffusion", "program", &reduce},
          {"effects: Resolution 8 bits, diffusion", "Qt convertToFormat", &reduceQt},
          {"effects: Resolution 8 bits, diffusion", "convert-im6.q16 (process)", &reduceMagick}})
        if (!s->empty()) bench::row(job, who, s->time(), s->peakMb());
    // Every path through the tables returns 0; a failed measurement shows as n/a or as a
    // "(failed)" row rather than as an exit code.
    return 0;
}
