// What a picture is survives a load and a save: 16 bits a sample (PNG and TIFF, grey, RGB and RGBA) through
// the turns, mirrors and crops that move pixels whole, and the two colours of a palette in every writer
// that holds colour.
#include "testenv.h"
#include "deepfiles.h"

#include "platform/imaging/imageregion.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/imaging/imaging_ops.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

using kv::ImagingBitmap;
using kv::ImagingPage;
namespace deep = kvtest::deep;

namespace {

constexpr int W = 64, H = 48;

struct DeepSource {
    const char* what;
    const char* ext;
    int format;
    int colourType; // the PNG colour type the samples follow (TIFFs: grey or RGB)
    int bits;       // as the layer holds it
};

const DeepSource kSources[] = {
    {"PNG RGB", "png", 75, deep::PngRgb, 48},
    {"PNG grey", "png", 75, deep::PngGrey, 16},
    {"PNG RGBA", "png", 75, deep::PngRgba, 64},
    {"TIFF RGB", "tif", 3, deep::PngRgb, 48},
    {"TIFF grey", "tif", 3, deep::PngGrey, 16},
};

kvtest::TiffSampleFile tiffOf(const DeepSource& s) {
    kvtest::TiffSampleFile f;
    f.pages = 1;
    f.width = W;
    f.height = H;
    f.samples = deep::samplesOf(s.colourType);
    f.dpi = 150;
    return f;
}

// The source file and the samples it holds as Qt's reader gives them.
bool writeSource(const DeepSource& s, const QString& file, std::vector<quint16>& samples) {
    const bool written = s.format == 75 ? deep::writeBytes(file, deep::png16(W, H, s.colourType))
                                        : kvtest::writeTiffSamplePages(file, tiffOf(s));
    samples = deep::fileSamples16(file, s.colourType == deep::PngRgba);
    return written && samples.size() == size_t(W) * H * size_t(deep::samplesOf(s.colourType));
}

// What the saved file is: 16 bits a sample in the colour model of the source.
void expectDeepFile(const DeepSource& s, const QString& file) {
    if (s.format == 75) {
        const deep::PngHeader h = deep::pngHeader(file);
        EXPECT_EQ(h.bitDepth, 16);
        EXPECT_EQ(h.colourType, s.colourType);
    } else {
        const kvtest::TiffPageFacts facts = kvtest::tiffPageFacts(file, 0);
        EXPECT_EQ(facts.bits, 16);
        EXPECT_EQ(facts.samples, deep::samplesOf(s.colourType));
    }
}

} // namespace

// Loaded and saved over with no change: 16 bits a sample and every value, and the depth said as it is.
TEST(ImagingDeepSamples, APictureOf16BitsASampleIsSavedOverWithEveryValue) {
    QTemporaryDir dir;
    for (const DeepSource& s : kSources) {
        SCOPED_TRACE(s.what);
        const QString file = dir.filePath(QStringLiteral("deep-%1.%2").arg(&s - kSources).arg(QLatin1String(s.ext)));
        std::vector<quint16> before;
        ASSERT_TRUE(writeSource(s, file, before));
        ImagingBitmap b;
        b.Load(file);
        EXPECT_EQ(b.BitmapBits(), s.bits);
        EXPECT_EQ(b.InfoBits, s.bits);
        EXPECT_EQ(b.IsGrayscale(), s.colourType == deep::PngGrey);
        ImagingBitmap info;
        info.GetFileInfo(file);
        EXPECT_EQ(info.InfoBits, s.bits) << "the file information says the same";
        ASSERT_EQ(b.Save(file, s.format, 0, 9, false), 0);
        expectDeepFile(s, file);
        EXPECT_TRUE(deep::fileSamples16(file, s.colourType == deep::PngRgba) == before) << "every value kept";
    }
}

// Flip, reverse, the quarter turns and a crop move pixels whole: the picture keeps 16 bits a sample and is
// written with them, each value where the command put it.
TEST(ImagingDeepSamples, TurnsMirrorsAndCropsKeep16BitsASample) {
    QTemporaryDir dir;
    using kv::ops::GeometryOp;
    struct Command {
        const char* what;
        std::function<ImagingPage(const ImagingPage&)> run;
        QSize size;
        std::function<QPoint(int, int)> source; // the source pixel of a written pixel
    };
    const Command commands[] = {
        {"flip", [](const ImagingPage& p) { return kv::ops::transformPage(p, GeometryOp::flip()); }, {W, H},
         [](int x, int y) { return QPoint(x, H - 1 - y); }},
        {"reverse", [](const ImagingPage& p) { return kv::ops::transformPage(p, GeometryOp::reverse()); }, {W, H},
         [](int x, int y) { return QPoint(W - 1 - x, y); }},
        {"rotate 90", [](const ImagingPage& p) { return kv::ops::transformPage(p, GeometryOp::rotate(9000, true, 0)); },
         {H, W}, [](int x, int y) { return QPoint(y, H - 1 - x); }},
        {"rotate 270", [](const ImagingPage& p) { return kv::ops::transformPage(p, GeometryOp::rotate(27000, true, 0)); },
         {H, W}, [](int x, int y) { return QPoint(W - 1 - y, x); }},
        {"crop", [](const ImagingPage& p) { return kv::copyRect(p, QRect(5, 7, 30, 20)); }, {30, 20},
         [](int x, int y) { return QPoint(x + 5, y + 7); }},
    };
    for (const DeepSource& s : kSources) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(s.what) + ", " + c.what);
            const QString file = dir.filePath(QStringLiteral("turn.") + QLatin1String(s.ext));
            std::vector<quint16> before;
            ASSERT_TRUE(writeSource(s, file, before));
            ImagingBitmap b;
            b.Load(file);
            const ImagingPage result = c.run(b.currentPage());
            EXPECT_EQ(result.bits, s.bits);
            b.setPage(result);
            EXPECT_EQ(b.BitmapBits(), s.bits);
            ASSERT_EQ(b.Save(file, s.format, 0, 9, false), 0);
            expectDeepFile(s, file);
            // The TIFF's samples follow the same pattern as the PNG's.
            const auto expected = s.format == 75
                                      ? deep::expectedSamples(W, s.colourType, c.size, c.source)
                                      : [&] {
                                            std::vector<quint16> v;
                                            const kvtest::TiffSampleFile f = tiffOf(s);
                                            for (int y = 0; y < c.size.height(); ++y)
                                                for (int x = 0; x < c.size.width(); ++x) {
                                                    const QPoint p = c.source(x, y);
                                                    for (int k = 0; k < f.samples; ++k)
                                                        v.push_back(kvtest::tiffSampleValue(0, p.x(), p.y(), k, f));
                                                }
                                            return v;
                                        }();
            EXPECT_TRUE(deep::fileSamples16(file, s.colourType == deep::PngRgba) == expected);
        }
    }
}

// A TIFF written with a compression (as a file of several pages, or a page that keeps its file's LZW) keeps
// 16 bits a sample too.
TEST(ImagingDeepSamples, ACompressedTiffKeeps16BitsASample) {
    QTemporaryDir dir;
    for (const DeepSource& s : kSources) {
        if (s.format != 3) continue;
        SCOPED_TRACE(s.what);
        const QString file = dir.filePath(QStringLiteral("source.tif"));
        std::vector<quint16> before;
        ASSERT_TRUE(writeSource(s, file, before));
        ImagingBitmap b;
        b.Load(file);
        const QString out = dir.filePath(QStringLiteral("lzw.tif"));
        ASSERT_EQ(kv::imaging::encodeToFile({b.currentPage(), b.currentPage()}, 3, 0, 9, true, out, COMPRESSION_LZW), 0);
        for (int page : {0, 1}) {
            const kvtest::TiffPageFacts facts = kvtest::tiffPageFacts(out, page);
            EXPECT_EQ(facts.bits, 16);
            EXPECT_EQ(facts.samples, deep::samplesOf(s.colourType));
            EXPECT_EQ(facts.compression, COMPRESSION_LZW);
            EXPECT_TRUE(facts.data == kvtest::tiffPageFacts(file, 0).data) << "every value kept";
        }
    }
}

// A writer that holds no 16 bits a sample writes the nearest depth it holds, in the picture's own colours.
TEST(ImagingDeepSamples, AWriterOfEightBitsASampleGetsTheNearestDepth) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deep.png"));
    ASSERT_TRUE(deep::writeBytes(file, deep::png16(W, H, deep::PngRgb)));
    ImagingBitmap b;
    b.Load(file);
    const ImagingPage page = b.currentPage();
    using kv::imaging::Depth;
    EXPECT_EQ(kv::imaging::writtenDepth(page, 10, 0).bits, 24);
    EXPECT_EQ(kv::imaging::writtenDepth(page, 75, 0).bits, 48);
    EXPECT_EQ(kv::imaging::writtenDepth(page, 3, 0).bits, 48);
    EXPECT_EQ(kv::imaging::writtenDepth(page, 75, 24).bits, 24);
    EXPECT_EQ(kv::imaging::fileDepth(file, 1).bits, 48);
    EXPECT_TRUE(kv::imaging::losesDeepSamples({48, false}, {24, false}));
    EXPECT_TRUE(kv::imaging::losesDeepSamples({16, true}, {8, true}));
    EXPECT_TRUE(kv::imaging::losesDeepSamples({16, true}, {24, false})) << "16-bit grey as 8-bit colour";
    EXPECT_FALSE(kv::imaging::losesDeepSamples({16, false}, {24, false})) << "32K colours lose nothing at 24";
    EXPECT_FALSE(kv::imaging::losesDeepSamples({48, false}, {48, false}));
    EXPECT_FALSE(kv::imaging::losesDeepSamples({24, false}, {8, false})) << "a file of 8 bits a sample";
    const QString grey = dir.filePath(QStringLiteral("grey.png"));
    ASSERT_TRUE(deep::writeBytes(grey, deep::png16(W, H, deep::PngGrey)));
    EXPECT_EQ(kv::imaging::fileDepth(grey, 1).bits, 16);
    EXPECT_TRUE(kv::imaging::fileDepth(grey, 1).grey);
    const QString jpeg = dir.filePath(QStringLiteral("deep.jpg"));
    ASSERT_EQ(b.Save(jpeg, 10, 0, 0, false), 0);
    const QImage back(jpeg);
    const QImage source = page.image.convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(std::abs(qRed(back.pixel(40, 20)) - qRed(source.pixel(40, 20))), 12);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

struct PaletteTarget {
    const char* what;
    const char* ext;
    int format;
    int tolerance; // a lossy writer's error
};

const PaletteTarget kPaletteTargets[] = {
    {"JPEG", "jpg", 10, 40}, {"TGA", "tga", 4, 0},  {"TIFF", "tif", 3, 0}, {"EPS", "eps", 16, 12},
    {"BMP", "bmp", 6, 0},    {"PCX", "pcx", 1, 0},  {"GIF", "gif", 2, 0},  {"PNG", "png", 75, 0},
    {"XPM", "xpm", 109, 0},  {"Sun raster", "ras", 55, 0}, {"WMF", "wmf", 15, 0}, {"WPG", "wpg", 54, 0},
};

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c) {
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

// A palette of two colours is written as colours by every writer that holds colour, not as grey or black and
// white; black and white stays 1 bit.
TEST(ImagingDeepSamples, APictureOfTwoColoursKeepsThemInEveryWriter) {
    QTemporaryDir dir;
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
    const QString source = dir.filePath(QStringLiteral("two.png"));
    // Left half blue, right half red, in blocks a JPEG keeps clean.
    ASSERT_TRUE(deep::writeBytes(source, deep::palettePng(64, 32, {blue, red}, [](int x, int) { return x >= 32; })));
    ImagingBitmap b;
    b.Load(source);
    ASSERT_EQ(b.BitmapBits(), 1);
    for (const PaletteTarget& t : kPaletteTargets) {
        SCOPED_TRACE(t.what);
        const QString file = dir.filePath(QStringLiteral("two.") + QLatin1String(t.ext));
        ASSERT_EQ(b.Save(file, t.format, 0, 0, false), 0);
        ImagingBitmap back;
        back.Load(file);
        const QImage img = back.image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), QSize(64, 32));
        EXPECT_TRUE(near(img.pixel(8, 16), blue, t.tolerance)) << rgbText(img.pixel(8, 16)).toStdString();
        EXPECT_TRUE(near(img.pixel(56, 16), red, t.tolerance)) << rgbText(img.pixel(56, 16)).toStdString();
        EXPECT_FALSE(back.IsGrayscale());
    }

    // One colour of a palette (a picture of one colour is a 1-bit palette to the layer).
    const QRgb orange = qRgb(0xFF, 0x80, 0x40);
    const QString one = dir.filePath(QStringLiteral("one.png"));
    ASSERT_TRUE(deep::writeBytes(one, deep::palettePng(1, 1, {orange}, [](int, int) { return false; })));
    ImagingBitmap single;
    single.Load(one);
    const QString jpeg = dir.filePath(QStringLiteral("one.jpg"));
    ASSERT_EQ(single.Save(jpeg, 10, 0, 0, false), 0);
    ImagingBitmap singleBack;
    singleBack.Load(jpeg);
    EXPECT_TRUE(near(singleBack.image().pixel(0, 0), orange, 6)) << rgbText(singleBack.image().pixel(0, 0)).toStdString();

    // Black and white stays 1 bit where the writer holds 1 bit.
    const QString bw = dir.filePath(QStringLiteral("bw.png"));
    ASSERT_TRUE(deep::writeBytes(bw, deep::palettePng(16, 8, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                                     [](int x, int) { return x >= 8; })));
    ImagingBitmap mono;
    mono.Load(bw);
    for (const auto& [format, ext] : {std::pair{3, "tif"}, std::pair{75, "png"}, std::pair{6, "bmp"}}) {
        const QString file = dir.filePath(QStringLiteral("bw.") + QLatin1String(ext));
        ASSERT_EQ(mono.Save(file, format, 0, 0, false), 0);
        ImagingBitmap back;
        back.Load(file);
        EXPECT_EQ(back.BitmapBits(), 1) << ext;
    }
}
