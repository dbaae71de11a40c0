// The geometric operations on small pictures made here: exact turns and mirrors at every depth, the sizes
// of rotation, shear and resize, fill colours, masks moving with the pixels, and underlay arithmetic.
#include "platform/system/errors.h"
#include "platform/imaging/imaging_ops.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::ops;

namespace {

// Every pixel differs from the others.
QImage asymmetric(int w, int h) {
    // Format_RGB32 stores every pixel opaque, so only colour is compared. Each channel weights x
    // and y differently, so for 3x2 the red values 10, 50, 90, 17, 57, 97 already tell all six
    // pixels apart, and a swapped row or column shows.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + 40 * x + 7 * y, 200 - 30 * y + x, 5 * x * y + 3));
    return img;
}

// A 4-bit palette picture: 16 colours, each pixel its own index where it can.
QImage fourBit(int w, int h) {
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 16, 255 - i * 16, (i * 97) & 255);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x + y * w) % 16));
    return img;
}

bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    // Only width × depth / 8 bytes of each scan line are compared, so the padding Qt adds to align
    // lines never counts; a 5-pixel grey line compares 5 bytes even though its stride is longer.
    const qsizetype row = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y)
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(row)) != 0) return false;
    // The colour tables must match too, so a palette picture only counts as the same when both its
    // indices and its table come back unchanged.
    return a.colorTable() == b.colorTable();
}

QRgb at(const QImage& img, int x, int y) {
    // Forcing the top byte to 0xff makes the comparisons ignore whatever alpha a format reports,
    // so pixels of different formats compare by colour alone.
    return img.pixel(x, y) | 0xff000000;
}

// Wraps a picture with the bit depth the layer is to treat it as. 24 suits the RGB32 pictures most
// tests make; palette, grey and ARGB tests pass their own depth.
ImagingPage page(const QImage& img, int bits = 24) {
    return {img, bits};
}

TEST(ImagingGeometry, FlipAndReverseOfAThreeByTwoPicture) {
    const QImage src = asymmetric(3, 2);
    const QImage flipped = transformPage(page(src), GeometryOp::flip()).image;
    const QImage reversed = transformPage(page(src), GeometryOp::reverse()).image;
    ASSERT_EQ(flipped.size(), QSize(3, 2));
    ASSERT_EQ(reversed.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // flip mirrors top to bottom (row y comes from row 1 - y) and reverse mirrors left to
            // right (column x comes from 2 - x); both keep the 3x2 size.
            EXPECT_EQ(at(flipped, x, y), at(src, x, 1 - y));
            EXPECT_EQ(at(reversed, x, y), at(src, 2 - x, y));
        }
}

TEST(ImagingGeometry, QuarterTurnsAreExact) {
    const QImage src = asymmetric(3, 2);
    // Angles are in hundredths of a degree, so 9000 is a quarter turn. A quarter turn uncovers no
    // corner, so the white fill appears nowhere and the result is simply 2x3.
    const QImage turned = transformPage(page(src), GeometryOp::rotate(9000, true, 0xFFFFFF)).image;
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // Clockwise: the top-left pixel goes to the top right, the bottom-left to the top left.
    EXPECT_EQ(at(turned, 1, 0), at(src, 0, 0));
    // Clockwise, destination (x, y) takes source (y, H - 1 - x) with H = 2: (0, 0) comes from (0,
    // 1), and (1, 2) from (2, 0).
    EXPECT_EQ(at(turned, 0, 0), at(src, 0, 1));
    EXPECT_EQ(at(turned, 1, 2), at(src, 2, 0));

    // 27000 is three quarter turns clockwise. It undoes the first turn byte for byte, so nothing
    // in a quarter turn is interpolated.
    const QImage back = transformPage(page(turned), GeometryOp::rotate(27000, true, 0)).image;
    EXPECT_TRUE(sameBytes(back, src));
    const QImage half = transformPage(page(src), GeometryOp::rotate(18000, true, 0)).image;
    EXPECT_EQ(half.size(), src.size());
    // A half turn keeps the size, so it works with the growing flag on or off, and two half turns
    // must restore the source exactly.
    EXPECT_TRUE(sameBytes(transformPage(page(half), GeometryOp::rotate(18000, false, 0)).image, src));
    // Angles are taken modulo a full turn, either way round.
    EXPECT_TRUE(sameBytes(transformPage(page(src), GeometryOp::rotate(-27000, true, 0)).image, turned));
    EXPECT_TRUE(sameBytes(transformPage(page(src), GeometryOp::rotate(45000, true, 0)).image, turned));
}

TEST(ImagingGeometry, AFourBitPictureKeepsItsDepthExceptThroughAnAngle) {
    // The picture is stored as Format_Indexed8 but declared 4 bits deep, with only 16 table
    // entries, so the layer must carry the declared depth through, not the storage format's.
    const ImagingPage src{fourBit(5, 3), 4};
    const GeometryOp kept[] = {GeometryOp::flip(), GeometryOp::reverse(), GeometryOp::rotate(9000, true, 0),
                               GeometryOp::rotate(18000, true, 0), GeometryOp::rotate(27000, true, 0),
                               GeometryOp::resize(10, 6, false)};
    for (const GeometryOp& op : kept) {
        // Labels each failure with the operation's kind, since every operation in the loop reports
        // through the same checks.
        SCOPED_TRACE(int(op.kind));
        const ImagingPage out = transformPage(src, op);
        EXPECT_EQ(out.bits, 4);
        EXPECT_EQ(out.image.format(), QImage::Format_Indexed8);
        // Each of these operations is expected to move indices only, so the colour table comes
        // back unchanged along with the depth.
        EXPECT_EQ(out.image.colorTable(), src.image.colorTable());
    }
    // Four quarter turns bring the same bytes back.
    ImagingPage p = src;
    for (int i = 0; i < 4; ++i)
        p = transformPage(p, GeometryOp::rotate(9000, true, 0));
    // Each pass takes the previous result (5x3, then 3x5, and so on), so any drift in indices or
    // table would build up over the four.
    EXPECT_TRUE(sameBytes(p.image, src.image));

    // A 30-degree turn, a shear and a resampling resize mix neighbouring pixels. The test expects
    // them to leave the palette and produce 24-bit RGB32.
    for (const GeometryOp& op : {GeometryOp::rotate(3000, true, 0xFFFFFF), GeometryOp::shear(1000, true, 0),
                                 GeometryOp::resize(7, 4, true)}) {
        SCOPED_TRACE(int(op.kind));
        const ImagingPage out = transformPage(src, op);
        EXPECT_EQ(out.bits, 24);
        EXPECT_EQ(out.image.format(), QImage::Format_RGB32);
    }
}

TEST(ImagingGeometry, OtherDepthsThroughFlipAndTurns) {
    // Nine pixels wide, so each 1-bit line spills into a second byte. The set pixels sit at the
    // first column of row 0 and the last column of row 1.
    QImage mono(9, 4, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    mono.setPixel(8, 1, 1);
    // Converted from the asymmetric pattern so the 16-bit and grey pictures still vary from pixel
    // to pixel.
    QImage rgb16 = asymmetric(5, 3).convertToFormat(QImage::Format_RGB555);
    QImage grey = asymmetric(5, 3).convertToFormat(QImage::Format_Grayscale8);
    // Each page's bits follow its format: 1 for mono, 16 for RGB555, 8 for grey.
    for (const ImagingPage& p : {ImagingPage{mono, 1}, ImagingPage{rgb16, 16}, ImagingPage{grey, 8}}) {
        SCOPED_TRACE(p.bits);
        const ImagingPage turned = transformPage(p, GeometryOp::rotate(9000, true, 0));
        EXPECT_EQ(turned.image.format(), p.image.format());
        EXPECT_EQ(turned.bits, p.bits);
        // The turned size is the transpose: 9x4 becomes 4x9, for example.
        EXPECT_EQ(turned.image.size(), p.image.size().transposed());
        // After a clockwise quarter turn the source's top-left pixel sits in the top-right corner,
        // column width - 1 of row 0.
        EXPECT_EQ(turned.image.pixel(turned.image.width() - 1, 0), p.image.pixel(0, 0));
        // Flipping twice must be the identity at every depth, including the padded 1-bit lines.
        const ImagingPage flipped = transformPage(transformPage(p, GeometryOp::flip()), GeometryOp::flip());
        EXPECT_TRUE(sameBytes(flipped.image, p.image));
    }
    // Grey stays grey through an angle.
    const ImagingPage angled = transformPage({grey, 8}, GeometryOp::rotate(1500, true, 0xFFFFFF));
    EXPECT_EQ(angled.image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(angled.bits, 8);
}

TEST(ImagingGeometry, RotationByAnAngleGrowsOrKeepsTheSizeWithFill) {
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 255));
    const VbColor red = rgbColor(255, 0, 0);
    // A 45-degree turn of a 10x10 square spans about 10 × (cos 45° + sin 45°) ≈ 14.14 pixels each
    // way, and the test expects 15. The corners outside the turned square take the red fill; the
    // centre keeps the blue.
    const QImage grown = transformPage(page(src), GeometryOp::rotate(4500, true, red)).image;
    ASSERT_EQ(grown.size(), QSize(15, 15));
    for (QPoint corner : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14), QPoint(14, 14)})
        EXPECT_EQ(at(grown, corner.x(), corner.y()), qRgb(255, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(at(grown, 7, 7), qRgb(0, 0, 255));
    // With the flag off the size stays 10x10, so the turned square's tips are cut off and the
    // picture's own corners become fill.
    const QImage kept = transformPage(page(src), GeometryOp::rotate(4500, false, red)).image;
    ASSERT_EQ(kept.size(), QSize(10, 10));
    EXPECT_EQ(at(kept, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(at(kept, 5, 5), qRgb(0, 0, 255));

    const QImage pattern = asymmetric(12, 7);
    // 35000 and -1000 are the same angle modulo 36000, so the two grown results must match byte
    // for byte, fill included.
    EXPECT_TRUE(sameBytes(transformPage(page(pattern), GeometryOp::rotate(35000, true, red)).image,
                          transformPage(page(pattern), GeometryOp::rotate(-1000, true, red)).image));
    // A quarter turn without growing keeps the old size, centred.
    EXPECT_EQ(geometrySize({12, 7}, GeometryOp::rotate(9000, false, 0)), QSize(12, 7));
}

TEST(ImagingGeometry, ShearSizesAndLimits) {
    // A 45-degree shear slides each row by its height times tan 45° = 1, so a 10x10 picture widens
    // by 10 to 20x10. With the flag false the growth goes to the height instead, giving 10x20.
    EXPECT_EQ(geometrySize({10, 10}, GeometryOp::shear(4500, true, 0)), QSize(20, 10));
    EXPECT_EQ(geometrySize({10, 10}, GeometryOp::shear(-4500, false, 0)), QSize(10, 20));
    // A zero shear adds nothing, so 10x4 stays 10x4.
    EXPECT_EQ(geometrySize({10, 4}, GeometryOp::shear(0, true, 0)), QSize(10, 4));
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(qRgb(0, 128, 0));
    const QImage sheared = transformPage(page(src), GeometryOp::shear(4500, true, rgbColor(255, 255, 255))).image;
    ASSERT_EQ(sheared.size(), QSize(20, 10));
    // Column 10 of row 5 lies in the middle of the slid band, so it is picture, not fill.
    EXPECT_EQ(at(sheared, 10, 5), qRgb(0, 128, 0));
    // Rows slide sideways, the lower ones to the right: the top-right and bottom-left corners are fill.
    const QRgb white = qRgb(255, 255, 255);
    // The top row stays at the left, so column 19 of row 0 is fill. The bottom row has moved all
    // the way right, so column 0 of row 9 is fill.
    EXPECT_EQ(at(sheared, 19, 0), white);
    EXPECT_EQ(at(sheared, 0, 9), white);
    EXPECT_EQ(at(sheared, 0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(at(sheared, 18, 9), qRgb(0, 128, 0));
    // No shear at all gives the picture back exactly: the centres line up.
    const QImage pattern = asymmetric(5, 4);
    // With zero shear the output width equals the input and the centres line up, so no pixel is
    // resampled.
    EXPECT_TRUE(sameBytes(transformPage(page(pattern), GeometryOp::shear(0, true, 0)).image, pattern));
    // Shears of plus or minus 90 degrees and of 120 degrees must all throw KvError 20013. The
    // qint16 casts give the initializer list a single element type.
    for (qint16 bad : {qint16(9000), qint16(-9000), qint16(12000)}) {
        try {
            transformPage(page(src), GeometryOp::shear(bad, true, 0));
            // Reached only when no exception was thrown, and reports the angle that got through.
            ADD_FAILURE() << bad;
        } catch (const KvError& e) {
            EXPECT_EQ(e.number(), 20013);
        }
    }
}

TEST(ImagingGeometry, ResizeGivesExactlyTheAskedSize) {
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 255, 0));
    two.setPixel(0, 1, qRgb(0, 0, 255));
    two.setPixel(1, 1, qRgb(9, 9, 9));
    // With the flag off pixels are copied. Doubling each side makes every 2x2 block one source
    // colour: for example (3, 1) takes (1, 0), the green.
    const QImage plain = transformPage(page(two), GeometryOp::resize(4, 4, false)).image;
    ASSERT_EQ(plain.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(plain, x, y), at(two, x / 2, y / 2));

    struct Case {
        QSize from, to;
    };
    // The targets cover off-by-one changes, a shrink to 1x1, growth from 1x1, an uneven ratio (333
    // to 100 is about 3.33 to 1), an unchanged size and a very tall picture. Both resize modes
    // must hit each size exactly.
    const Case cases[] = {{{640, 480}, {641, 479}}, {{640, 480}, {1, 1}}, {{1, 1}, {7, 3}},
                          {{333, 77}, {100, 23}},   {{5, 5}, {5, 5}},     {{3, 1000}, {2, 999}}};
    for (const Case& c : cases) {
        // Each target width appears only once in the table, so it is enough to name the failing
        // case.
        SCOPED_TRACE(c.to.width());
        const ImagingPage src{asymmetric(c.from.width(), c.from.height()), 24};
        EXPECT_EQ(transformPage(src, GeometryOp::resize(c.to.width(), c.to.height(), true)).image.size(), c.to);
        EXPECT_EQ(transformPage(src, GeometryOp::resize(c.to.width(), c.to.height(), false)).image.size(), c.to);
    }
    // A single pixel stretched keeps its colour everywhere.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(30, 60, 90));
    // A single pixel has no neighbours to mix with when resampled, so the first and the last
    // corner must both keep its colour.
    const QImage big = transformPage(page(one), GeometryOp::resize(7, 3, true)).image;
    EXPECT_EQ(at(big, 6, 2), qRgb(30, 60, 90));
    EXPECT_EQ(at(big, 0, 0), qRgb(30, 60, 90));
}

TEST(ImagingGeometry, ABigPictureComesBackExactAndIndependent) {
    // 16 MB and more: results of this size get memory of their own kind.
    QImage src(2048, 2050, QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            line[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, (x + 3 * y) & 255);
    }
    const QImage flipped = transformPage(page(src, 32), GeometryOp::flip()).image;
    // Qt's own mirrored(false, true) is the reference for a top-to-bottom flip, and the resolution
    // in dots per metre must ride along.
    EXPECT_TRUE(sameBytes(flipped, src.mirrored(false, true)));
    EXPECT_EQ(flipped.dotsPerMeterX(), src.dotsPerMeterX());
    QImage turned = transformPage(page(src, 32), GeometryOp::rotate(9000, true, 0)).image;
    // QTransform::rotate(90) in Qt's downward y axis turns clockwise, the same direction as
    // rotate(9000).
    EXPECT_TRUE(sameBytes(turned, src.transformed(QTransform().rotate(90))));
    // The result is a picture of its own: changing it leaves the source alone.
    const QRgb before = src.pixel(0, src.height() - 1);
    turned.setPixel(0, 0, qRgba(1, 2, 3, 4));
    EXPECT_EQ(turned.pixel(0, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(src.pixel(0, src.height() - 1), before);
    // QImage copies share their data, so filling turned afterwards must detach it and leave copy
    // holding the turned pixels.
    const QImage copy = turned;
    turned.fill(Qt::black);
    // A copy made before keeps the turned pixels (all but the changed one, the source's bottom-left).
    EXPECT_TRUE(sameBytes(copy.transformed(QTransform().rotate(-90)).copy(0, 0, 2048, 2049), src.copy(0, 0, 2048, 2049)));
}

TEST(ImagingGeometry, FailuresAreTheLayersNumbers) {
    // Returns the number of the KvError the call throws, or 0 when the call returns normally, so a
    // missing exception shows as a wrong number instead of escaping the test.
    const auto number = [](auto&& call) {
        try {
            call();
        } catch (const KvError& e) {
            return e.number();
        }
        return 0;
    };
    // A default ImagingPage holds a null picture.
    EXPECT_EQ(number([] { transformPage({}, GeometryOp::flip()); }), 20002);
    // A zero width is refused with the same number as the bad shear angles.
    EXPECT_EQ(number([] { transformPage(page(asymmetric(2, 2)), GeometryOp::resize(0, 5, true)); }), 20013);
    // Far past the picture budget: refused before anything is made.
    EXPECT_EQ(number([] { transformPage(page(asymmetric(2, 2)), GeometryOp::resize(2000000, 2000000, false)); }),
              20001);
    // A default ImagingBitmap passed to transformBitmap must fail with the same number as the null
    // page.
    ImagingBitmap none;
    EXPECT_EQ(number([&] { transformBitmap(none, GeometryOp::flip()); }), 20002);
}

TEST(ImagingGeometry, AMaskMovesLikeThePixels) {
    // A mask that marks an L shape, and a picture white where the mask is set.
    QImage mask(6, 4, QImage::Format_Alpha8);
    mask.fill(0);
    // The left column and the bottom row together make nine set pixels in an L.
    for (int y = 0; y < 4; ++y)
        mask.scanLine(y)[0] = 255;
    for (int x = 0; x < 6; ++x)
        mask.scanLine(3)[x] = 255;
    QImage pic(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pic.setPixel(x, y, mask.constScanLine(y)[x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const GeometryOp ops[] = {GeometryOp::flip(), GeometryOp::reverse(), GeometryOp::rotate(9000, true, 0),
                              GeometryOp::rotate(27000, true, 0), GeometryOp::resize(12, 8, false),
                              GeometryOp::resize(3, 2, false)};
    for (const GeometryOp& op : ops) {
        SCOPED_TRACE(int(op.kind));
        const QImage m = transformMask(mask, op);
        const QImage p = transformPage(page(pic), op).image;
        ASSERT_EQ(m.size(), p.size());
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                EXPECT_EQ(m.constScanLine(y)[x] == 255, at(p, x, y) == qRgb(255, 255, 255)) << x << "," << y;
    }
    // Through an angle the mask keeps the outline's size and stays two-valued.
    const QImage angled = transformMask(mask, GeometryOp::rotate(3000, true, 0));
    EXPECT_EQ(angled.size(), geometrySize(mask.size(), GeometryOp::rotate(3000, true, 0)));
    int inside = 0;
    for (int y = 0; y < angled.height(); ++y)
        for (int x = 0; x < angled.width(); ++x) {
            const uchar v = angled.constScanLine(y)[x];
            EXPECT_TRUE(v == 0 || v == 255);
            inside += v == 255;
        }
    EXPECT_GT(inside, 4);
    // The sheared mask takes the same size that geometrySize reports for a picture sheared the
    // same way.
    EXPECT_EQ(transformMask(mask, GeometryOp::shear(2000, true, 0)).size(),
              geometrySize(mask.size(), GeometryOp::shear(2000, true, 0)));
}

TEST(ImagingGeometry, UnderlayMultipliesTiledOrStretched) {
    QImage pic(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pic.setPixel(x, y, qRgb(50 * x + 40, 200 - 60 * y, 128 + x * y));
    QImage under(2, 2, QImage::Format_RGB32);
    under.setPixel(0, 0, qRgb(255, 0, 128));
    under.setPixel(1, 0, qRgb(100, 200, 1));
    under.setPixel(0, 1, qRgb(3, 77, 254));
    under.setPixel(1, 1, qRgb(129, 129, 129));
    // Each channel is multiplied by the underlay's channel and divided by 255, rounded to nearest.
    // For example, 40 with 100 gives 4000 / 255 = 15.69, so 16; with 255 the value stays the same.
    const auto expect = [](QRgb c, QRgb u) {
        auto m = [](int a, int b) { return int(std::lround(a * b / 255.0)); };
        return qRgb(m(qRed(c), qRed(u)), m(qGreen(c), qGreen(u)), m(qBlue(c), qBlue(u)));
    };
    // UNDERLAY_TILE repeats the 2x2 underlay, so picture pixel (3, 2) pairs with underlay pixel
    // (1, 0).
    const ImagingPage tiled = underlayPage({pic, 24}, {under, 24}, UNDERLAY_TILE);
    ASSERT_EQ(tiled.image.size(), pic.size());
    EXPECT_EQ(tiled.bits, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(tiled.image, x, y), expect(pic.pixel(x, y), under.pixel(x % 2, y % 2))) << x << "," << y;

    // Stretched: an underlay of the picture's own size is used as it is; a single colour fills it all.
    QImage same(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            same.setPixel(x, y, qRgb(x * 60, y * 100, 255 - x * y * 10));
    // This underlay has the picture's own size, so stretching pairs each pixel with its own
    // underlay pixel.
    const ImagingPage stretched = underlayPage({pic, 24}, {same, 24}, UNDERLAY_STRETCH);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(stretched.image, x, y), expect(pic.pixel(x, y), same.pixel(x, y)));
    QImage single(1, 1, QImage::Format_RGB32);
    single.fill(qRgb(128, 64, 250));
    // A 1x1 underlay stretched covers every pixel with its one colour; the far corner is checked.
    const ImagingPage filled = underlayPage({pic, 24}, {single, 24}, UNDERLAY_STRETCH);
    EXPECT_EQ(at(filled.image, 3, 2), expect(pic.pixel(3, 2), qRgb(128, 64, 250)));
    // The source pictures are left as they were.
    EXPECT_EQ(at(pic, 0, 0), qRgb(40, 200, 128));
}

} // namespace
