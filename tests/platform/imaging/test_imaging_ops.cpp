// The processing layer: each operation's effect on small pictures made here, the neutral values, the
// depth rules, regions (only pixels inside change) and the layer's errors.
#include "platform/system/errors.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/system/cancel.h"
#include "testenv.h"

#include <QPainter>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using kv::ImagingPage;
using kv::ImageRegion;
namespace ops = kv::ops;

namespace {

// A picture whose pixels all differ, so a shifted band or row shows.
QImage pattern(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    // Built as ARGB32 so alpha can vary too ((x + 2y) & 255), then converted to the requested
    // format. 37 and 53 are odd, so red repeats only every 256 columns and green only every 256
    // rows.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37 + 5) & 255, (y * 53 + 9) & 255, (x * y + 11) & 255, (x + 2 * y) & 255));
    return img.convertToFormat(format);
}

ImagingPage pageOf(const QImage& img) {
    // The depth follows the format: 32 for ARGB32, 8 for grey and 24 for everything else, which
    // covers RGB32.
    const int bits = img.format() == QImage::Format_ARGB32 ? 32 : img.format() == QImage::Format_Grayscale8 ? 8 : 24;
    return {img, bits};
}

QImage filled(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

QImage grey(int w, int h, const std::vector<int>& values) {
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int i = 0; i < w * h; ++i)
        img.scanLine(i / w)[i % w] = static_cast<uchar>(values[size_t(i)]);
    return img;
}

bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    // Only width × depth / 8 bytes per line are compared, which skips line padding. Unlike the
    // geometry tests, colour tables are not compared here.
    const int rowBytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(rowBytes)) != 0) return false;
    return true;
}

// Besides giving its number, every error must name the imaging layer as its source. 0 comes back
// when f returns normally.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.source(), QStringLiteral("Kolvanex Imaging"));
        return e.number();
    }
    return 0;
}

} // namespace

TEST(ImagingOps, InvertTurnsEachColourAround) {
    const QImage in = filled(3, 2, qRgb(10, 20, 30));
    const ImagingPage out = ops::invert(pageOf(in));
    EXPECT_EQ(out.bits, 24);
    EXPECT_EQ(out.image.format(), QImage::Format_RGB32);
    // Each channel becomes 255 minus itself: (10, 20, 30) becomes (245, 235, 225).
    EXPECT_EQ(out.image.pixel(2, 1), qRgb(245, 235, 225));
}

TEST(ImagingOps, InvertOfAPalettePictureInvertsItsTable) {
    QImage in(4, 4, QImage::Format_Indexed8);
    in.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(255, 0, 0)});
    in.fill(1);
    in.setPixel(0, 0, 2);
    // A palette picture keeps its format and 4-bit depth; only the table entries are turned. Index
    // 1 reads (245, 235, 225), and index 2, pure red, reads cyan.
    const ImagingPage out = ops::invert({in, 4});
    EXPECT_EQ(out.bits, 4);
    EXPECT_EQ(out.image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.image.pixel(1, 1), qRgb(245, 235, 225));
    EXPECT_EQ(out.image.pixel(0, 0), qRgb(0, 255, 255));
}

TEST(ImagingOps, BrightnessAndContrastMoveTheLevels) {
    const ImagingPage in = pageOf(grey(3, 1, {0, 128, 200}));
    const ImagingPage brighter = ops::brightness(in, 100);
    EXPECT_EQ(brighter.bits, 8);
    EXPECT_EQ(brighter.image.format(), QImage::Format_Grayscale8);
    // brightness 100 adds 26 levels, matching 100/1000 of 255 = 25.5 rounded up: 0 becomes 26 and
    // 200 becomes 226.
    EXPECT_EQ(qGray(brighter.image.pixel(0, 0)), 26);
    EXPECT_EQ(qGray(brighter.image.pixel(2, 0)), 226);
    // ±1000 reaches the limits: 0 goes to 255 and 200 goes to 0.
    EXPECT_EQ(qGray(ops::brightness(in, 1000).image.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(ops::brightness(in, -1000).image.pixel(2, 0)), 0);
    // Contrast -1000 flattens every level onto the middle value, 128.
    const ImagingPage flat = ops::contrast(in, -1000);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(qGray(flat.image.pixel(x, 0)), 128);
    // Contrast 500 keeps 128 fixed and pushes 0 and 200 out to the limits, 0 and 255.
    const ImagingPage steep = ops::contrast(in, 500);
    EXPECT_EQ(qGray(steep.image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(steep.image.pixel(1, 0)), 128);
    EXPECT_EQ(qGray(steep.image.pixel(2, 0)), 255);
}

TEST(ImagingOps, AlphaKeepsItsValue) {
    // The alpha varies with x + 2y, so each pixel checks a different alpha value.
    const QImage in = pattern(9, 5, QImage::Format_ARGB32);
    const ImagingPage out = ops::invert(pageOf(in));
    ASSERT_EQ(out.image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const QRgb a = in.pixel(x, y);
            const QRgb b = out.image.pixel(x, y);
            ASSERT_EQ(qAlpha(a), qAlpha(b));
            // Red and blue turn around 255 while alpha is read back unchanged; green is not
            // checked.
            ASSERT_EQ(255 - qRed(a), qRed(b));
            ASSERT_EQ(255 - qBlue(a), qBlue(b));
        }
}

TEST(ImagingOps, DepthRules) {
    struct Case {
        const char* what;
        QImage image;
        int bits;
        QImage::Format format;
        int bitsAfter;
    };
    // fill(1) sets every mono pixel to table entry 1, white.
    QImage mono(8, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    QImage indexed(8, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(90, 100, 110)});
    indexed.fill(1);
    // Grey, RGB32 and ARGB32 keep their format and depth. 1-bit, 8-bit palette and 16-bit pictures
    // all come back as 24-bit RGB32.
    const Case cases[] = {
        {"grey", pattern(8, 2, QImage::Format_Grayscale8), 8, QImage::Format_Grayscale8, 8},
        {"true colour", pattern(8, 2), 24, QImage::Format_RGB32, 24},
        {"with alpha", pattern(8, 2, QImage::Format_ARGB32), 32, QImage::Format_ARGB32, 32},
        {"1-bit", mono, 1, QImage::Format_RGB32, 24},
        {"8-bit palette", indexed, 8, QImage::Format_RGB32, 24},
        {"16-bit", pattern(8, 2, QImage::Format_RGB555), 16, QImage::Format_RGB32, 24},
    };
    for (const Case& c : cases) {
        const ImagingPage out = ops::brightness({c.image, c.bits}, 50);
        EXPECT_EQ(out.image.format(), c.format) << c.what;
        EXPECT_EQ(out.bits, c.bitsAfter) << c.what;
        EXPECT_EQ(out.image.size(), c.image.size()) << c.what;
    }
}

TEST(ImagingOps, OnlyPixelsInsideTheRegionChange) {
    const QImage in = pattern(40, 30);
    // The rectangle and the first ellipse lie inside the 40x30 picture. The last ellipse reaches
    // to (55, 45), so the region must be clipped to the picture.
    const ImageRegion regions[] = {
        ImageRegion::shape(kv::RGN_RECTANGLE, QRect(5, 4, 12, 9)),
        ImageRegion::shape(kv::RGN_ELLIPSE, QRect(10, 6, 21, 17)),
        ImageRegion::shape(kv::RGN_ELLIPSE, QRect(30, 20, 25, 25)), // partly outside
    };
    using Op = std::function<ImagingPage(const ImagingPage&, const ImageRegion*)>;
    const std::pair<const char*, Op> operations[] = {
        {"invert", [](const ImagingPage& p, const ImageRegion* r) { return ops::invert(p, r); }},
        {"brightness", [](const ImagingPage& p, const ImageRegion* r) { return ops::brightness(p, 300, r); }},
        {"contrast", [](const ImagingPage& p, const ImageRegion* r) { return ops::contrast(p, 300, r); }},
    };
    for (const auto& [name, op] : operations)
        for (const ImageRegion& region : regions) {
            // Each operation runs once with the region and once on the whole picture. Inside the
            // region the two must agree, outside it the source must show through, and at least one
            // pixel must change.
            const ImagingPage out = op(pageOf(in), &region);
            const ImagingPage whole = op(pageOf(in), nullptr);
            int changed = 0;
            for (int y = 0; y < in.height(); ++y)
                for (int x = 0; x < in.width(); ++x) {
                    if (region.contains(QPoint(x, y))) {
                        ASSERT_EQ(out.image.pixel(x, y), whole.image.pixel(x, y)) << name << " " << x << "," << y;
                        changed += out.image.pixel(x, y) != in.pixel(x, y);
                    } else {
                        ASSERT_EQ(out.image.pixel(x, y), in.pixel(x, y)) << name << " " << x << "," << y;
                    }
                }
            EXPECT_GT(changed, 0) << name;
        }
}

TEST(ImagingOps, NeutralValuesGiveTheSameBytes) {
    const ImagingPage in = pageOf(pattern(11, 7));
    // Zero brightness and zero contrast must return the exact bytes, not values a rounding step
    // away.
    EXPECT_TRUE(sameBytes(ops::brightness(in, 0).image, in.image));
    EXPECT_TRUE(sameBytes(ops::contrast(in, 0).image, in.image));
}

TEST(ImagingOps, ErrorsComeFromTheLayer) {
    // A default ImagingPage carries a null picture.
    EXPECT_EQ(errorOf([] { ops::invert(ImagingPage{}); }), kv::IMG_ERR_INVALID_BITMAP);
    kv::ImagingBitmap empty;
    // applyToBitmap must refuse an empty bitmap with the same error as a null page.
    EXPECT_EQ(errorOf([&] { ops::applyToBitmap(empty, [](const ImagingPage& p) { return ops::invert(p); }); }),
              kv::IMG_ERR_INVALID_BITMAP);
    // guarded turns exceptions thrown inside it into layer errors. A libvips VError becomes the
    // general error, while one whose text is "out of memory" becomes the memory error, as
    // std::bad_alloc does.
    EXPECT_EQ(errorOf([] { ops::guarded([] { throw vips::VError("broken"); }); }), kv::IMG_ERR_GENERAL);
    EXPECT_EQ(errorOf([] { ops::guarded([] { throw std::bad_alloc(); }); }), kv::IMG_ERR_NO_MEMORY);
    EXPECT_EQ(errorOf([] { ops::guarded([] { throw vips::VError("out of memory"); }); }), kv::IMG_ERR_NO_MEMORY);
}

TEST(ImagingOps, OnePixelPictureAndEmptyRegion) {
    const ImagingPage one = pageOf(filled(1, 1, qRgb(1, 2, 3)));
    // 255 minus (1, 2, 3) is (254, 253, 252).
    EXPECT_EQ(ops::invert(one).image.pixel(0, 0), qRgb(254, 253, 252));
    const ImageRegion outside = ImageRegion::shape(kv::RGN_RECTANGLE, QRect(50, 50, 4, 4));
    // The region lies wholly outside the 1x1 picture, so nothing may change.
    EXPECT_TRUE(sameBytes(ops::invert(one, &outside).image, one.image));
}

namespace {

int greyAt(const ImagingPage& p, int x, int y) {
    return qGray(p.image.pixel(x, y));
}

// Every operation of the layer at a typical value, by name.
using Op = std::function<ImagingPage(const ImagingPage&, const ImageRegion*)>;
// Each entry fixes typical arguments so the whole list can run the same way, with a region or with
// none.
std::vector<std::pair<const char*, Op>> everyOperation() {
    using P = const ImagingPage&;
    using R = const ImageRegion*;
    return {
        {"invert", [](P p, R r) { return ops::invert(p, r); }},
        {"brightness", [](P p, R r) { return ops::brightness(p, 300, r); }},
        {"contrast", [](P p, R r) { return ops::contrast(p, 300, r); }},
        {"histogram contrast", [](P p, R r) { return ops::histogramContrast(p, 400, r); }},
        {"hue", [](P p, R r) { return ops::hue(p, 90, r); }},
        {"saturation", [](P p, R r) { return ops::saturation(p, -600, r); }},
        {"intensity detect", [](P p, R r) { return ops::intensityDetect(p, 60, 180, r); }},
        {"gamma", [](P p, R r) { return ops::gammaCorrect(p, 150, 80, 220, r); }},
        {"grey scale", [](P p, R r) { return ops::grayScale(p, r); }},
        {"stretch", [](P p, R r) { return ops::stretchIntensity(p, r); }},
        {"equalize", [](P p, R r) { return ops::histogramEqualize(p, r); }},
        {"halftone dots", [](P p, R r) { return ops::halftone(p, ops::HT_DOTS, 4500, r); }},
        {"halftone ordered", [](P p, R r) { return ops::halftone(p, ops::HT_ORDERED, 0, r); }},
        {"resolution", [](P p, R r) { return ops::colorResolution(p, 4, ops::PAL_FIXED, ops::DITHER_DIFFUSION, r); }},
        {"fill", [](P p, R r) { return ops::fill(p, 0x00336699, r); }},
        {"average", [](P p, R r) { return ops::average(p, 4, r); }},
        {"median", [](P p, R r) { return ops::median(p, 3, r); }},
        {"mosaic", [](P p, R r) { return ops::mosaic(p, 3, r); }},
        {"posterize", [](P p, R r) { return ops::posterize(p, 3, r); }},
        {"sharpen", [](P p, R r) { return ops::sharpen(p, 500, r); }},
        {"soften", [](P p, R r) { return ops::sharpen(p, -500, r); }},
        {"emboss", [](P p, R r) { return ops::emboss(p, 45, 300, r); }},
        {"noise", [](P p, R r) { return ops::addNoise(p, 300, 0, 7, r); }},
        {"enhance edges", [](P p, R r) { return ops::enhanceEdges(p, r); }},
        {"laplacian", [](P p, R r) { return ops::spatialFilter(p, ops::FLT_LAPLACE_2, r); }},
        {"line segment", [](P p, R r) { return ops::spatialFilter(p, ops::FLT_LINESEG_LTOR, r); }},
    };
}

} // namespace

TEST(ImagingOps, EveryOperationChangesOnlyInsideItsRegion) {
    const QImage in = pattern(40, 30);
    const ImageRegion regions[] = {
        ImageRegion::shape(kv::RGN_RECTANGLE, QRect(5, 4, 12, 9)),
        ImageRegion::shape(kv::RGN_ELLIPSE, QRect(10, 6, 21, 17)),
        ImageRegion::shape(kv::RGN_ELLIPSE, QRect(30, 20, 25, 25)), // partly outside
    };
    for (const auto& [name, op] : everyOperation())
        for (const ImageRegion& region : regions) {
            const ImagingPage out = op(pageOf(in), &region);
            // With a region, every operation must still hand back RGB32, including the ones that
            // change the depth on a whole picture.
            ASSERT_EQ(out.image.format(), QImage::Format_RGB32) << name;
            int changed = 0;
            for (int y = 0; y < in.height(); ++y)
                for (int x = 0; x < in.width(); ++x) {
                    // Inside, only some change is required; outside, every pixel is compared one
                    // to one with the source.
                    if (region.contains(QPoint(x, y)))
                        changed += out.image.pixel(x, y) != in.pixel(x, y);
                    else
                        ASSERT_EQ(out.image.pixel(x, y), in.pixel(x, y)) << name << " " << x << "," << y;
                }
            EXPECT_GT(changed, 0) << name;
        }
}

TEST(ImagingOps, EveryOperationKeepsAlphaAndWorksOnTinyPictures) {
    const QImage in = pattern(7, 5, QImage::Format_ARGB32);
    for (const auto& [name, op] : everyOperation()) {
        if (QByteArray(name).startsWith("halftone") || QByteArray(name) == "grey scale" ||
            QByteArray(name) == "resolution")
            continue; // these change the depth by design
        // The input is ARGB32 with varying alpha, so every remaining operation must keep ARGB32
        // and each pixel's alpha.
        const ImagingPage out = op(pageOf(in), nullptr);
        ASSERT_EQ(out.image.format(), QImage::Format_ARGB32) << name;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x)
                ASSERT_EQ(qAlpha(out.image.pixel(x, y)), qAlpha(in.pixel(x, y))) << name;
        // A single pixel, smaller than any kernel.
        const ImagingPage one = op(pageOf(filled(1, 1, qRgb(90, 140, 200))), nullptr);
        EXPECT_EQ(one.image.size(), QSize(1, 1)) << name;
    }
}

TEST(ImagingOps, NeutralValuesLeaveThePicture) {
    const ImagingPage in = pageOf(pattern(11, 7));
    // Each of these values must be neutral: the zero amounts, and gamma values that are the same
    // for all three channels, either 100 or 0.
    EXPECT_TRUE(sameBytes(ops::histogramContrast(in, 0).image, in.image));
    EXPECT_TRUE(sameBytes(ops::gammaCorrect(in, 100, 100, 100).image, in.image));
    EXPECT_TRUE(sameBytes(ops::gammaCorrect(in, 0, 0, 0).image, in.image));
    EXPECT_TRUE(sameBytes(ops::sharpen(in, 0).image, in.image));
    EXPECT_TRUE(sameBytes(ops::addNoise(in, 0, 0, 1).image, in.image));
    EXPECT_TRUE(sameBytes(ops::hue(in, 0).image, in.image));
    EXPECT_TRUE(sameBytes(ops::saturation(in, 0).image, in.image));
}

TEST(ImagingOps, HueHalfATurnMakesRedCyan) {
    const ImagingPage out = ops::hue(pageOf(filled(2, 2, qRgb(255, 0, 0))), 180);
    // Turning the hue by 180 degrees must move pure red to cyan, within 2 levels to allow for
    // rounding.
    const QRgb c = out.image.pixel(1, 1);
    EXPECT_LE(qRed(c), 2);
    EXPECT_GE(qGreen(c), 253);
    EXPECT_GE(qBlue(c), 253);
    // Saturation all the way down gives grey.
    const QRgb g = ops::saturation(pageOf(filled(2, 2, qRgb(200, 40, 40))), -1000).image.pixel(0, 0);
    EXPECT_NEAR(qRed(g), qGreen(g), 1);
    EXPECT_NEAR(qGreen(g), qBlue(g), 1);
}

TEST(ImagingOps, IntensityDetectIsInclusive) {
    // Levels 100 and 200 count as inside the band and come out 255; 50, 99 and 201 come out 0.
    const ImagingPage out = ops::intensityDetect(pageOf(grey(6, 1, {100, 150, 200, 50, 99, 201})), 100, 200);
    const int expected[] = {255, 255, 255, 0, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(greyAt(out, x, 0), expected[x]) << x;
}

TEST(ImagingOps, PosterizeTwoLevelsSplitsAtTheMiddle) {
    // Two levels split the range at 128: 127 falls to 0 and 128 rises to 255.
    const ImagingPage out = ops::posterize(pageOf(grey(4, 1, {127, 128, 0, 255})), 2);
    EXPECT_EQ(greyAt(out, 0, 0), 0);
    EXPECT_EQ(greyAt(out, 1, 0), 255);
    EXPECT_EQ(greyAt(out, 2, 0), 0);
    EXPECT_EQ(greyAt(out, 3, 0), 255);
}

TEST(ImagingOps, MedianRemovesALonePixel) {
    std::vector<int> v(25, 0);
    v[12] = 255;
    // Every 3x3 window holds at most one 255 among nine values, so every median is 0.
    const ImagingPage out = ops::median(pageOf(grey(5, 5, v)), 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(greyAt(out, x, y), 0) << x << "," << y;
}

TEST(ImagingOps, MosaicBlocksTakeTheMeanOfTheirOwnPixels) {
    // 4x4 in four 2x2 blocks.
    const std::vector<int> v = {10, 20, 100, 110, 30, 40, 120, 130, 0, 0, 200, 200, 4, 8, 220, 240};
    const ImagingPage two = ops::mosaic(pageOf(grey(4, 4, v)), 2);
    // The means of the 2x2 blocks: (10+20+30+40)/4 = 25, (100+110+120+130)/4 = 115, (0+0+4+8)/4 =
    // 3 and (200+200+220+240)/4 = 215.
    const int means[2][2] = {{25, 115}, {3, 215}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(greyAt(two, x, y), means[y / 2][x / 2]) << x << "," << y;
    // 3x3 blocks on 4x4: the right column, bottom row and corner average only themselves.
    const ImagingPage three = ops::mosaic(pageOf(grey(4, 4, v)), 3);
    // The full 3x3 block sums to 524, and 524 / 9 = 58.2 gives 58.
    EXPECT_EQ(greyAt(three, 0, 0), (10 + 20 + 100 + 30 + 40 + 120 + 0 + 0 + 200 + 4) / 9);
    // The partial blocks round to nearest, hence the + 1 before the integer division by 3. 440 / 3
    // = 146.7 gives 147, and the bottom row's 232 / 3 = 77.3 gives 77.
    EXPECT_EQ(greyAt(three, 3, 0), (110 + 130 + 200 + 1) / 3);
    EXPECT_EQ(greyAt(three, 0, 3), (4 + 8 + 220 + 1) / 3);
    EXPECT_EQ(greyAt(three, 3, 3), 240);
}

TEST(ImagingOps, NoiseIsFixedBySeedWithinRangeAndChannel) {
    const ImagingPage in = pageOf(filled(64, 48, qRgb(128, 128, 128)));
    // The same seed must give the same bytes with one libvips worker or eight, so the noise must
    // not depend on how the work is split. The thread setting is reset afterwards.
    vips_concurrency_set(1);
    const ImagingPage one = ops::addNoise(in, 100, ops::NOISE_ALL, 1234);
    vips_concurrency_set(8);
    const ImagingPage eight = ops::addNoise(in, 100, ops::NOISE_ALL, 1234);
    vips_concurrency_set(0);
    EXPECT_TRUE(sameBytes(one.image, eight.image));
    // A different seed must give different noise.
    EXPECT_FALSE(sameBytes(one.image, ops::addNoise(in, 100, ops::NOISE_ALL, 1235).image));
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb c = one.image.pixel(x, y);
            for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                // Amount 100 limits each change to 10% of 255, which is 25.5, so the check allows
                // 26.
                ASSERT_LE(std::abs(v - 128), 26); // 10 % of 255, rounded
                changed += v != 128;
            }
        }
    // Of the 64 × 48 × 3 = 9216 channel values, more than 3072 must have moved.
    EXPECT_GT(changed, 64 * 48);
    // NOISE_RED confines the noise to red: green and blue must stay 128 everywhere.
    const ImagingPage red = ops::addNoise(in, 300, ops::NOISE_RED, 5);
    bool redChanged = false;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb c = red.image.pixel(x, y);
            redChanged |= qRed(c) != 128;
            ASSERT_EQ(qGreen(c), 128);
            ASSERT_EQ(qBlue(c), 128);
        }
    EXPECT_TRUE(redChanged);
}

TEST(ImagingOps, SobelForVerticalEdgesAnswersOnlyBesideOne) {
    // Dark left half, bright right half: a vertical edge between x 4 and 5; and a horizontal one below.
    QImage img(10, 10, QImage::Format_Grayscale8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.scanLine(y)[x] = x < 5 ? 20 : 220;
    const ImagingPage vert = ops::spatialFilter(pageOf(img), ops::FLT_SOBEL_VERT);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool beside = x == 4 || x == 5;
            // Only the two columns touching the edge respond, at the full 255. Every other column,
            // borders included, must be 0.
            if (beside)
                EXPECT_EQ(greyAt(vert, x, y), 255) << x << "," << y;
            else
                EXPECT_EQ(greyAt(vert, x, y), 0) << x << "," << y;
        }
    // The horizontal-edge filter sees nothing in the same picture.
    const ImagingPage horz = ops::spatialFilter(pageOf(img), ops::FLT_SOBEL_HORZ);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(greyAt(horz, x, y), 0) << x << "," << y;
    // The filter table is grouped by family: 8 gradient filters and 3 Laplacian filters.
    EXPECT_EQ(ops::filtersOf(ops::FAM_GRADIENT).size(), 8u);
    EXPECT_EQ(ops::filtersOf(ops::FAM_LAPLACIAN).size(), 3u);
    int code = 0;
    // The codes follow the table order from 0, so each filter's code is its position in the table.
    for (const ops::SpatialFilter& f : ops::spatialFilters())
        EXPECT_EQ(f.code, code++);
}

TEST(ImagingOps, CountUniqueColors) {
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(255, 255, 255));
    // White, black, white holds two distinct colours.
    EXPECT_EQ(ops::countColors(img), 2);
    // On 16x16 the pattern's red differs from column to column and its green from row to row,
    // which gives 16 × 16 = 256 colours.
    EXPECT_EQ(ops::countColors(pattern(16, 16)), 256);
    // A grey picture counts its distinct levels, here 5 and 7.
    EXPECT_EQ(ops::countColors(grey(3, 1, {5, 5, 7})), 2);
}

TEST(ImagingOps, DepthChangingOperations) {
    const ImagingPage colour = pageOf(pattern(16, 12));
    // grayScale gives 8-bit Format_Grayscale8, and halftone gives 1-bit Format_Mono.
    const ImagingPage g = ops::grayScale(colour);
    EXPECT_EQ(g.bits, 8);
    EXPECT_EQ(g.image.format(), QImage::Format_Grayscale8);
    const ImagingPage ht = ops::halftone(colour, ops::HT_LINES, 3000);
    EXPECT_EQ(ht.bits, 1);
    EXPECT_EQ(ht.image.format(), QImage::Format_Mono);
    // Black stays black and white stays white through the screen.
    const ImagingPage black = ops::halftone(pageOf(filled(8, 8, qRgb(0, 0, 0))), ops::HT_DOTS, 0);
    const ImagingPage white = ops::halftone(pageOf(filled(8, 8, qRgb(255, 255, 255))), ops::HT_ORDERED, 0);
    EXPECT_EQ(black.image.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(white.image.pixel(3, 3), qRgb(255, 255, 255));
    struct Case {
        int bits;
        int palette;
        int dither;
        QImage::Format format;
    };
    const Case cases[] = {
        {1, ops::PAL_OPTIMIZED, ops::DITHER_DIFFUSION, QImage::Format_Mono},
        {4, ops::PAL_FIXED, ops::DITHER_NONE, QImage::Format_Indexed8},
        {8, ops::PAL_OPTIMIZED, ops::DITHER_ORDERED, QImage::Format_Indexed8},
        {8, ops::PAL_FIXED, ops::DITHER_DIFFUSION, QImage::Format_Indexed8},
        {16, ops::PAL_OPTIMIZED, ops::DITHER_NONE, QImage::Format_RGB555},
        {24, ops::PAL_OPTIMIZED, ops::DITHER_NONE, QImage::Format_RGB32},
    };
    // 1 bit comes out Format_Mono, 4 and 8 bits come out Format_Indexed8 (at 4 bits with at most
    // 16 colours), 16 bits RGB555 and 24 bits RGB32.
    for (const Case& c : cases) {
        const ImagingPage out = ops::colorResolution(colour, c.bits, c.palette, c.dither);
        EXPECT_EQ(out.bits, c.bits);
        EXPECT_EQ(out.image.format(), c.format) << c.bits;
        if (c.bits == 4) {
            EXPECT_LE(out.image.colorCount(), 16);
        }
    }
    // 5 bits is not one of the supported depths and must be refused.
    EXPECT_THROW(ops::colorResolution(colour, 5, 0, 0), kv::KvError);
}

// A sand-coloured photo-like picture: many shades of few hues, none of them on the fixed palettes.
QImage sandPhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // v runs from 0 to 59 and n from 0 to 16, so red spans 170..229, green 140..200 and
            // blue 90..119. Red minus blue is at least 80, so every source colour has red more
            // than 40 above blue.
            const int v = (x * 7 + y * 3 + (x * y) % 23) % 60, n = (x * 13 + y * 29) % 17;
            img.setPixel(x, y, qRgb(170 + v, 140 + v * 3 / 4 + n, 90 + v / 2));
        }
    return img;
}

// Returns the mean absolute difference per channel over all pixels, in levels from 0 to 255; a and
// b must be the same size.
double meanError(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// "Optimized" makes the palette from the picture and "Fixed" takes the fixed one, at either depth and with
// every dither; the picture's own palette is nearer to it.
TEST(ImagingOps, ColourResolutionsPaletteChoiceDecidesThePalette) {
    const QImage photo = sandPhoto(96, 64);
    for (const int bits : {4, 8}) {
        for (const int dither : {ops::DITHER_NONE, ops::DITHER_DIFFUSION, ops::DITHER_ORDERED}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, dither " << dither);
            // For each depth and dither, the picture's own palette must differ from the fixed one,
            // hold at most 16 or 256 colours, and land nearer to the photo.
            const ImagingPage optimized = ops::colorResolution(pageOf(photo), bits, ops::PAL_OPTIMIZED, dither);
            const ImagingPage fixed = ops::colorResolution(pageOf(photo), bits, ops::PAL_FIXED, dither);
            ASSERT_EQ(optimized.image.format(), QImage::Format_Indexed8);
            ASSERT_EQ(fixed.image.format(), QImage::Format_Indexed8);
            EXPECT_LE(optimized.image.colorCount(), bits == 4 ? 16 : 256);
            EXPECT_NE(optimized.image.colorTable(), fixed.image.colorTable());
            EXPECT_LT(meanError(optimized.image, photo), meanError(fixed.image, photo));
            // The optimized palette stays in the picture's hues (no flat silver at 4 bits).
            for (const QRgb c : optimized.image.colorTable())
                EXPECT_GT(qRed(c), qBlue(c) + 40) << std::hex << c;
        }
    }
    // The dither choice changes the pixels, also over the fixed palette.
    const auto pixelsOf = [&](int palette, int dither) {
        return ops::colorResolution(pageOf(photo), 8, palette, dither).image;
    };
    // QImage equality compares the pixels, so each dither must give a picture different from the
    // one without dither.
    EXPECT_NE(pixelsOf(ops::PAL_FIXED, ops::DITHER_NONE), pixelsOf(ops::PAL_FIXED, ops::DITHER_DIFFUSION));
    EXPECT_NE(pixelsOf(ops::PAL_FIXED, ops::DITHER_NONE), pixelsOf(ops::PAL_FIXED, ops::DITHER_ORDERED));
    EXPECT_NE(pixelsOf(ops::PAL_OPTIMIZED, ops::DITHER_NONE), pixelsOf(ops::PAL_OPTIMIZED, ops::DITHER_ORDERED));
}

TEST(ImagingOps, StatisticsComeFromTheRegion) {
    // Left half 50..100, right half 0 and 255: stretching inside the left half uses the left's range.
    QImage img(8, 4, QImage::Format_Grayscale8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.scanLine(y)[x] = x < 4 ? (x % 2 ? 100 : 50) : (x % 2 ? 255 : 0);
    // The region covers the left half, whose only levels are 50 and 100, so the stretch maps 50 to
    // 0 and 100 to 255 there.
    const ImageRegion left = ImageRegion::shape(kv::RGN_RECTANGLE, QRect(0, 0, 4, 4));
    const ImagingPage out = ops::stretchIntensity(pageOf(img), &left);
    EXPECT_EQ(greyAt(out, 0, 0), 0);
    EXPECT_EQ(greyAt(out, 1, 0), 255);
    // The whole picture already spans 0..255: nothing to stretch.
    EXPECT_TRUE(sameBytes(ops::stretchIntensity(pageOf(img)).image, img));
    // A colour picture's range is the lowest and highest level of any band.
    QImage colour = filled(4, 2, qRgb(50, 100, 200));
    colour.setPixel(3, 1, qRgb(120, 60, 80));
    // Across all bands the range is 50 to 200, so each level maps to (v - 50) × 255 / 150: 100
    // becomes 85, 200 becomes 255, 120 becomes 119, 60 becomes 17 and 80 becomes 51.
    const ImagingPage stretched = ops::stretchIntensity(pageOf(colour));
    EXPECT_EQ(stretched.image.pixel(0, 0), qRgb(0, 85, 255));
    EXPECT_EQ(stretched.image.pixel(3, 1), qRgb(119, 17, 51));
}

TEST(ImagingOps, FillTakesItsColourAsBgr) {
    // The colour is read as 0x00BBGGRR, so 0x33 lands in red and 0x11 in blue.
    const ImagingPage out = ops::fill(pageOf(pattern(5, 5)), 0x00112233);
    EXPECT_EQ(out.image.pixel(4, 4), qRgb(0x33, 0x22, 0x11));
}

TEST(ImagingOps, ColourSpecificOperationsPickTheirBands) {
    // 32-bit pictures are worked in memory order (B, G, R, A): each colour must still land on its band.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        // Every band holds 100, so a mixed-up band shows as a change in the wrong channel.
        const ImagingPage in = pageOf(filled(4, 4, qRgb(100, 100, 100)).convertToFormat(format));
        // Raising only the first gamma value must lift red and leave green and blue at 100.
        const QRgb g = ops::gammaCorrect(in, 200, 100, 100).image.pixel(1, 1);
        EXPECT_GT(qRed(g), 100);
        EXPECT_EQ(qGreen(g), 100);
        EXPECT_EQ(qBlue(g), 100);
        // Saturating (200, 100, 50) keeps the strongest band, red, at 200 and lowers blue.
        const QRgb s = ops::saturation(pageOf(filled(2, 2, qRgb(200, 100, 50)).convertToFormat(format)), 500)
                           .image.pixel(0, 0);
        EXPECT_EQ(qRed(s), 200);
        EXPECT_LT(qBlue(s), 50);
        const int red = qRed(ops::grayScale(pageOf(filled(2, 2, qRgb(255, 0, 0)).convertToFormat(format))).image.pixel(0, 0));
        const int blue = qRed(ops::grayScale(pageOf(filled(2, 2, qRgb(0, 0, 255)).convertToFormat(format))).image.pixel(0, 0));
        // Pure red must come out more than 20 levels lighter than pure blue, which a weighting
        // applied to swapped bands would fail.
        EXPECT_GT(red, blue + 20) << "red is the lighter of the two";
    }
}

// ---------- Cancel ----------

// Every kind of work the commands run (the layer's own loops over rows, libvips pipelines whole or in a
// region, the turns and resizes) ends with 32755 once its run's Cancel has come, and the page given to it
// is left as it was.
TEST(ImagingOpsCancel, EveryKindOfWorkEndsOnItsRunsCancel) {
    const QImage source = pattern(300, 200);
    // A region over part of the picture sends the "median in a region" row down the region path.
    const ImageRegion region = ImageRegion::shape(0, QRect(20, 30, 150, 100));
    struct Row {
        const char* name;
        std::function<ImagingPage(const ImagingPage&)> op;
    };
    // The rows cover the layer's own row loops, libvips pipelines with and without a region, and
    // each geometry path.
    const std::vector<Row> rows = {
        {"brightness", [](const ImagingPage& p) { return ops::brightness(p, 300); }},
        {"average", [](const ImagingPage& p) { return ops::average(p, 9); }},
        {"median", [](const ImagingPage& p) { return ops::median(p, 9); }},
        {"median in a region", [&](const ImagingPage& p) { return ops::median(p, 9, &region); }},
        {"mosaic", [](const ImagingPage& p) { return ops::mosaic(p, 8); }},
        {"sharpen", [](const ImagingPage& p) { return ops::sharpen(p, 500); }},
        {"emboss", [](const ImagingPage& p) { return ops::emboss(p, 0, 500); }},
        {"hue", [](const ImagingPage& p) { return ops::hue(p, 90); }},
        {"grey", [](const ImagingPage& p) { return ops::grayScale(p); }},
        {"equalize", [](const ImagingPage& p) { return ops::histogramEqualize(p); }},
        {"filter", [](const ImagingPage& p) { return ops::spatialFilter(p, ops::FLT_LAPLACE_1); }},
        {"noise", [](const ImagingPage& p) { return ops::addNoise(p, 50, 0, 7); }},
        {"flip", [](const ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::flip()); }},
        {"rotate", [](const ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::rotate(3000, true, 0)); }},
        {"resize", [](const ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::resize(450, 300, false)); }},
        {"resample", [](const ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::resize(450, 300, true)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A deep copy, so the final comparison with source shows whether a cancelled run touched
        // the page's pixels.
        const ImagingPage page = pageOf(source.copy());
        // Runs without a Cancel in force, and with one not asked for.
        EXPECT_NO_THROW(row.op(page));
        // The flag starts unrequested. The Scope below puts it in force for this thread until its
        // block ends.
        kv::cancel::Flag flag;
        {
            const kv::cancel::Scope scope(&flag);
            EXPECT_NO_THROW(row.op(page));
            // Once the flag is requested, the next run must stop with ERR_DIALOG_CANCEL instead of
            // finishing.
            flag.request();
            try {
                row.op(page);
                ADD_FAILURE() << "ran to its end after Cancel";
            } catch (const kv::KvError& e) {
                EXPECT_EQ(e.number(), kv::ERR_DIALOG_CANCEL);
            }
        }
        // A cancelled run must not leave the caller's page changed.
        EXPECT_EQ(page.image, source);
        // The scope has ended: the thread's next work answers to no Cancel.
        EXPECT_NO_THROW(row.op(page));
    }
}

// A pipeline stops within a strip of rows of the Cancel that comes while it runs, not at its end.
TEST(ImagingOpsCancel, APipelineStopsSoonAfterItsCancelComes) {
    const int height = 4000;
    // 4000 rows of 64 pixels make a long run, so an early stop shows clearly.
    const ImagingPage page = pageOf(pattern(64, height));
    kv::cancel::Flag flag;
    // Atomic because libvips may call the row callback from several threads at once.
    std::atomic<int> rowsDone{0};
    const kv::cancel::Scope scope(&flag);
    try {
        // runPipeline gets no region. The callback copies each row's n pixels unchanged, 3 bytes
        // each, and counts the rows.
        ops::runPipeline(page, nullptr, 0, [&](const ops::OpInput& in) {
            return ops::pixelLoop(in.in, in.in.bands(), [&](const uchar* s, uchar* d, int n, int, int) {
                std::memcpy(d, s, size_t(n) * 3);
                // The Cancel comes once the work is well under way.
                if (++rowsDone == 100) flag.request();
            });
        });
        ADD_FAILURE() << "ran to its end after Cancel";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), kv::ERR_DIALOG_CANCEL);
    }
    // The request comes at the 100th row, so fewer than 2000 rows done means the pipeline stopped
    // long before reaching row 4000.
    EXPECT_LT(rowsDone.load(), height / 2);
}
