// The region and combine without a window: the shapes and their boxes, the traced outline, clipping,
// and combines into every depth with clipping at the picture's edges and to a region.
#include "platform/system/errors.h"
#include "platform/imaging/imageregion.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fills in RGB32 and then converts, so every target format, including paletted and grey ones,
// starts from the same colour.
QImage solid(int w, int h, QImage::Format f, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img.convertToFormat(f);
}

// Each shape must report exactly its box as bounds and a width of 40. The box's corner (10,20) is
// inside only for the rectangle, its middle (30,35) is inside for every shape, and x = 10 + 40 =
// 50 is one past the last column.
TEST(ImageRegion, ShapesFillTheirBoxes) {
    const QRect box(10, 20, 40, 30);
    const struct {
        int kind;
        bool corner;
        bool centre;
    } cases[] = {{RGN_RECTANGLE, true, true}, {RGN_ELLIPSE, false, true}, {RGN_ROUNDRECT, false, true}};
    for (const auto& c : cases) {
        const ImageRegion r = ImageRegion::shape(c.kind, box);
        ASSERT_TRUE(r.present()) << c.kind;
        EXPECT_EQ(r.bounds(), box);
        EXPECT_EQ(r.RgnWidth(), 40);
        EXPECT_EQ(r.contains({10, 20}), c.corner) << c.kind;
        EXPECT_TRUE(r.contains({30, 35})) << c.kind;
        EXPECT_FALSE(r.contains({50, 35})) << "the box's right edge is outside";
    }
    // Rounded corners: an eighth of each side is cut at the very corner, the middle of an edge is in.
    const ImageRegion round = ImageRegion::shape(RGN_ROUNDRECT, QRect(0, 0, 80, 80));
    // (1,1) sits in the cut corner, while (12,12) is still inside the rounded edge.
    EXPECT_FALSE(round.contains({1, 1}));
    EXPECT_TRUE(round.contains({40, 0}));
    EXPECT_TRUE(round.contains({12, 12}));
    // The freehand triangle's long side runs from (20,0) to (0,20). (2,2) lies on the inner side
    // of it, and (18,18) lies beyond it.
    const ImageRegion free =
        ImageRegion::shape(RGN_FREEHAND, QRect(0, 0, 21, 21), QPolygon({{0, 0}, {20, 0}, {0, 20}}));
    EXPECT_TRUE(free.contains({2, 2}));
    EXPECT_FALSE(free.contains({18, 18}));
    // A box of zero width gives no region at all.
    EXPECT_FALSE(ImageRegion::shape(RGN_RECTANGLE, QRect(5, 5, 0, 9)).present());
}

// The 5 x 2 rectangle at (3,4) gives its edges relative to the box, from (0,0) to (5,2), not from
// (3,4). The far edges lie at the width and height, not at width - 1.
TEST(ImageRegion, TheOutlineTracesTheMask) {
    const ImageRegion r = ImageRegion::shape(RGN_RECTANGLE, QRect(3, 4, 5, 2));
    QVector<QLine> lines = r.outline();
    // The edges are sorted by first point and end x, so the comparison does not depend on the
    // order they were traced in.
    std::sort(lines.begin(), lines.end(), [](const QLine& a, const QLine& b) {
        return std::tie(a.p1().rx(), a.p1().ry(), a.p2().rx()) <
               std::tie(b.p1().rx(), b.p1().ry(), b.p2().rx());
    });
    const QVector<QLine> expected = {QLine(0, 0, 0, 2), QLine(0, 0, 5, 0), QLine(0, 2, 5, 2),
                                     QLine(5, 0, 5, 2)};
    EXPECT_EQ(lines, expected) << "four edges relative to the box";
    // An ellipse traces far more than four edges.
    EXPECT_GT(ImageRegion::shape(RGN_ELLIPSE, QRect(0, 0, 50, 40)).outline().size(), 20);
}

// moveTo shifts only the position. setFromOutline adds (-100,-40) to (100,50), giving (0,10), and
// keeps the same mask. Clipping that to (0,0,15,15) leaves columns 0..14 and rows 10..14. A clip
// box that misses it entirely leaves no region.
TEST(ImageRegion, MoveOutlineAndClip) {
    ImageRegion r = ImageRegion::shape(RGN_ELLIPSE, QRect(0, 0, 20, 10));
    r.moveTo({100, 50});
    EXPECT_EQ(r.bounds(), QRect(100, 50, 20, 10));
    EXPECT_TRUE(r.contains({110, 55}));
    ImageRegion other;
    other.setFromOutline(r, {-100, -40});
    EXPECT_EQ(other.bounds(), QRect(0, 10, 20, 10));
    EXPECT_EQ(other.mask(), r.mask());
    other.clipTo(QRect(0, 0, 15, 15));
    EXPECT_EQ(other.bounds(), QRect(0, 10, 15, 5));
    other.clipTo(QRect(500, 500, 5, 5));
    EXPECT_FALSE(other.present());
}

// For each depth, only the 5 x 5 corner at (25..29, 15..19) of the overhanging square lands. The
// format, depth and colour table must come back unchanged, so the combine writes in the
// destination's own depth.
TEST(Combine, ConvertsToEveryDepthAndClipsToThePictureAndRegion) {
    const struct {
        const char* name;
        QImage::Format format;
        int bits;
    } targets[] = {{"1-bit", QImage::Format_Mono, 1},
                   {"8-bit palette", QImage::Format_Indexed8, 8},
                   {"8-bit grey", QImage::Format_Grayscale8, 8},
                   {"16-bit grey", QImage::Format_Grayscale16, 16},
                   {"16-bit", QImage::Format_RGB555, 16},
                   {"24-bit", QImage::Format_RGB32, 24},
                   {"32-bit", QImage::Format_ARGB32, 32}};
    for (const auto& t : targets) {
        ImagingBitmap dst;
        QImage white = solid(30, 20, t.format, qRgb(255, 255, 255));
        // The black source needs a black entry in the palette to map to.
        if (t.format == QImage::Format_Indexed8 || t.format == QImage::Format_Mono)
            white.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        dst.setPage({white, t.bits});
        // copy() keeps its own pixels, so the combines on dst cannot reach `before`.
        const QImage before = dst.image().copy();
        // A black square hanging over the right and bottom edges.
        combinePicture(dst, QRect(25, 15, 10, 10), solid(10, 10, QImage::Format_RGB32, qRgb(0, 0, 0)), {0, 0},
                       nullptr);
        EXPECT_EQ(dst.image().format(), t.format) << t.name;
        EXPECT_EQ(dst.BitmapBits(), t.bits) << t.name;
        EXPECT_EQ(dst.image().colorTable(), before.colorTable()) << t.name;
        EXPECT_EQ(qGray(dst.image().pixel(29, 19)), 0) << t.name;
        EXPECT_EQ(qGray(dst.image().pixel(24, 19)), 255) << t.name;
        EXPECT_EQ(qGray(dst.image().pixel(29, 14)), 255) << t.name;

        // Limited to an ellipse: outside it nothing changes.
        dst.setPage({before, t.bits});
        // Every pixel is compared with the region's own contains(), so the combine and the mask
        // must agree pixel for pixel. ASSERT stops at the first mismatch instead of reporting
        // hundreds.
        const ImageRegion oval = ImageRegion::shape(RGN_ELLIPSE, QRect(2, 2, 20, 14));
        combinePicture(dst, QRect(0, 0, 30, 20), solid(30, 20, QImage::Format_RGB32, qRgb(0, 0, 0)), {0, 0},
                       &oval);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(qGray(dst.image().pixel(x, y)), oval.contains({x, y}) ? 0 : 255)
                    << t.name << x << "," << y;
    }
}

// With source origin (3,3), destination (0,0) takes the red source pixel (3,3). Destination (1,1)
// would need source (4,4), which is past the source's edge, so it stays white. A bitmap without a
// picture throws KvError.
TEST(Combine, SourceOriginsAndFailures) {
    ImagingBitmap dst;
    dst.setPage({solid(10, 10, QImage::Format_RGB32, qRgb(255, 255, 255)), 24});
    QImage src = solid(4, 4, QImage::Format_RGB32, qRgb(255, 255, 255));
    src.setPixel(3, 3, qRgb(255, 0, 0));
    combinePicture(dst, QRect(0, 0, 5, 5), src, {3, 3}, nullptr);
    EXPECT_EQ(dst.image().pixel(0, 0), qRgb(255, 0, 0)) << "the source part starts at its origin";
    EXPECT_EQ(dst.image().pixel(1, 1), qRgb(255, 255, 255)) << "nothing past the source's edge";
    // Entirely outside: nothing, no error.
    combinePicture(dst, QRect(-50, -50, 5, 5), src, {0, 0}, nullptr);
    ImagingBitmap none;
    EXPECT_THROW(combinePicture(none, QRect(0, 0, 1, 1), src, {0, 0}, nullptr), KvError);
}

// Asking for 16 bits gives Grayscale16 with 16 bits recorded, and asking for 8 gives Grayscale8.
TEST(GreyAtDepth, MoreThanEightBitsGivesSixteenBitGrey) {
    const ImagingPage page{solid(4, 4, QImage::Format_RGB32, qRgb(10, 200, 30)), 24};
    EXPECT_EQ(greyAtDepth(page, 16).image.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(greyAtDepth(page, 16).bits, 16);
    EXPECT_EQ(greyAtDepth(page, 8).image.format(), QImage::Format_Grayscale8);
}

} // namespace
