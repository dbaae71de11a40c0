// The bitmap: blank bitmaps of each depth, handles and independent copies, colours, the clipboard, the
// screen capture and the quality factor.
#include "testenv.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using kv::ImagingBitmap;
using kv::KvError;

namespace {

using kvtest::errorOf;

// askedBits goes to CreateBitmap, and bits is the depth expected back. The byte counts come from
// rounding each row up to 4 bytes. For example, 33 pixels at 4 bits is 132 bits, or 16.5 bytes;
// that rounds to 17 bytes and pads to 20. At 24 bits, 99 bytes pad to 100.
struct Blank {
    int askedBits;
    int bits;
    bool grey;
    qint64 bytes; // of a 33 x 10 bitmap, rows padded to 4 bytes
};

class CreateBitmapDepths : public ::testing::TestWithParam<Blank> {};

// A blank bitmap is all one colour, so it counts one. The last pixel (32,9) is checked with alpha
// masked off.
TEST_P(CreateBitmapDepths, MakesAWhiteBitmapOfThatDepth) {
    const Blank& c = GetParam();
    ImagingBitmap b;
    b.CreateBitmap(33, 10, c.askedBits);
    EXPECT_TRUE(b.hasBitmap());
    EXPECT_NE(b.Bitmap(), 0);
    EXPECT_EQ(b.BitmapWidth(), 33);
    EXPECT_EQ(b.BitmapHeight(), 10);
    EXPECT_EQ(b.BitmapBits(), c.bits);
    EXPECT_EQ(b.IsGrayscale(), c.grey);
    EXPECT_EQ(b.BitmapSize(), c.bytes);
    EXPECT_EQ(b.GetColorCount(), 1);
    EXPECT_EQ(b.image().pixel(32, 9) & 0xFFFFFF, 0xFFFFFFu);
}

// Asking for 0 bits gives an 8-bit grey bitmap.
INSTANTIATE_TEST_SUITE_P(EveryDepth, CreateBitmapDepths,
                         ::testing::Values(Blank{1, 1, false, 8 * 10}, Blank{4, 4, false, 20 * 10},
                                           Blank{8, 8, false, 36 * 10}, Blank{16, 16, false, 68 * 10},
                                           Blank{24, 24, false, 100 * 10}, Blank{32, 32, false, 132 * 10},
                                           Blank{0, 8, true, 36 * 10}));

// 3 and 12 are not accepted depths, and zero or negative sizes are refused. After every failure,
// including the memory one, b still has no bitmap.
TEST(ImagingBitmap, CreateBitmapRefusesBadValues) {
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.CreateBitmap(10, 10, 3); }), kv::IMG_ERR_INVALID_BITS);
    EXPECT_EQ(errorOf([&] { b.CreateBitmap(10, 10, 12); }), kv::IMG_ERR_INVALID_BITS);
    EXPECT_EQ(errorOf([&] { b.CreateBitmap(0, 10, 24); }), kv::IMG_ERR_INVALID_SIZE);
    EXPECT_EQ(errorOf([&] { b.CreateBitmap(10, -1, 24); }), kv::IMG_ERR_INVALID_SIZE);
    // More than the machine can hold.
    EXPECT_EQ(errorOf([&] { b.CreateBitmap(2000000, 2000000, 24); }), kv::IMG_ERR_NO_MEMORY);
    EXPECT_FALSE(b.hasBitmap());
}

// setBitmap with another bitmap's handle makes a copy under a new handle. Writing to the copy
// through setImage must leave a's white pixel as it was.
TEST(ImagingBitmap, HandleAssignmentGivesAnIndependentCopy) {
    ImagingBitmap a, b;
    a.CreateBitmap(20, 10, 24);
    b.setBitmap(a.Bitmap());
    EXPECT_NE(b.Bitmap(), a.Bitmap());
    EXPECT_EQ(b.BitmapWidth(), 20);
    EXPECT_EQ(b.BitmapBits(), 24);
    // Changing the copy leaves the original alone.
    QImage changed = b.image();
    changed.setPixel(0, 0, qRgb(255, 0, 0));
    b.setImage(changed);
    EXPECT_EQ(a.image().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Assigning its own handle changes nothing; 0 frees.
    const qint64 own = b.Bitmap();
    b.setBitmap(own);
    EXPECT_EQ(b.Bitmap(), own);
    b.setBitmap(0);
    EXPECT_FALSE(b.hasBitmap());
    EXPECT_EQ(b.Bitmap(), 0);
    EXPECT_EQ(b.BitmapBits(), 0);
}

// Three handles must be refused: one never given out, one whose bitmap was destroyed, and one
// whose bitmap was replaced by a later CreateBitmap. GetColorCount on b, which still holds
// nothing, fails the same way.
TEST(ImagingBitmap, UnknownOrStaleHandlesAreInvalid) {
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.setBitmap(987654321); }), kv::IMG_ERR_INVALID_BITMAP);
    qint64 stale = 0;
    {
        ImagingBitmap gone;
        gone.CreateBitmap(5, 5, 8);
        stale = gone.Bitmap();
    }
    EXPECT_EQ(errorOf([&] { b.setBitmap(stale); }), kv::IMG_ERR_INVALID_BITMAP);
    // A replaced bitmap's handle is gone too.
    ImagingBitmap c;
    c.CreateBitmap(5, 5, 8);
    const qint64 old = c.Bitmap();
    c.CreateBitmap(6, 6, 8);
    EXPECT_NE(c.Bitmap(), old);
    EXPECT_EQ(errorOf([&] { b.setBitmap(old); }), kv::IMG_ERR_INVALID_BITMAP);
    EXPECT_EQ(errorOf([&] { (void)b.GetColorCount(); }), kv::IMG_ERR_INVALID_BITMAP);
}

// Each of the four calls, including freeing with 0, announces exactly one change.
TEST(ImagingBitmap, BitmapChangesAreAnnounced) {
    ImagingBitmap b;
    int changes = 0;
    QObject::connect(&b, &ImagingBitmap::bitmapChanged, [&] { ++changes; });
    b.CreateBitmap(5, 5, 24);
    b.setImage(QImage(3, 3, QImage::Format_RGB32));
    b.markChanged();
    b.setBitmap(0);
    EXPECT_EQ(changes, 4);
}

// Red follows x and green follows y, so all 64 x 64 = 4096 pixels differ. At 8 bits at most 256
// colours can remain. At 1 bit the two colours are kept as their own palette.
TEST(ImagingBitmap, ColourCountCountsDistinctColours) {
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x, y, 7));
    ImagingBitmap b;
    b.setImage(img);
    EXPECT_EQ(b.GetColorCount(), 64 * 64);
    b.setImage(img, 8);
    EXPECT_LE(b.GetColorCount(), 256);
    QImage two(10, 10, QImage::Format_RGB32);
    two.fill(qRgb(1, 2, 3));
    two.setPixel(5, 5, qRgb(200, 100, 50));
    b.setImage(two);
    EXPECT_EQ(b.GetColorCount(), 2);
    b.setImage(two, 1);
    EXPECT_EQ(b.BitmapBits(), 1);
    EXPECT_EQ(b.GetColorCount(), 2);
    // Two colours kept as they are, not turned black and white.
    EXPECT_EQ(b.image().pixel(5, 5) & 0xFFFFFF, qRgb(200, 100, 50) & 0xFFFFFF);
}

// RGB32 and RGB888 count 24 bits because they carry no alpha, while ARGB formats count 32. 5 is
// not a depth setImage accepts.
TEST(ImagingBitmap, SetImageTakesTheDepthFromTheFormat) {
    ImagingBitmap b;
    const struct {
        QImage::Format format;
        int bits;
    } cases[] = {{QImage::Format_Mono, 1},       {QImage::Format_MonoLSB, 1},
                 {QImage::Format_Grayscale8, 8}, {QImage::Format_RGB555, 16},
                 {QImage::Format_RGB16, 16},     {QImage::Format_RGB32, 24},
                 {QImage::Format_RGB888, 24},    {QImage::Format_ARGB32, 32},
                 {QImage::Format_ARGB32_Premultiplied, 32},
                 // 16 bits a sample are kept: 48 bits of colour, 64 with alpha, 16 of grey.
                 {QImage::Format_RGBX64, 48},    {QImage::Format_RGBA64, 64},
                 {QImage::Format_RGBA64_Premultiplied, 64}, {QImage::Format_Grayscale16, 16}};
    for (const auto& c : cases) {
        QImage img(8, 8, c.format);
        img.fill(Qt::white);
        b.setImage(img);
        EXPECT_EQ(b.BitmapBits(), c.bits) << c.format;
    }
    EXPECT_EQ(errorOf([&] { b.setImage(QImage(4, 4, QImage::Format_RGB32), 5); }), kv::IMG_ERR_INVALID_BITS);
}

// 300 dpi is stored as about 11811 dots per metre and read back as 300. The memory size is 50
// pixels x 3 bytes = 150, padded to 152 per row, times 20 rows. GetFileInfo fills the Info fields
// only, and Load fills them too.
TEST(ImagingBitmap, FileInformationAndResolution) {
    QTemporaryDir dir;
    QImage img(50, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.setDotsPerMeterX(qRound(300 / 0.0254));
    img.setDotsPerMeterY(qRound(150 / 0.0254));
    ImagingBitmap b;
    b.setImage(img);
    const QString path = dir.filePath(QStringLiteral("r.png"));
    ASSERT_EQ(b.Save(path, 75, 0, 9, false), 0);
    ImagingBitmap info;
    info.GetFileInfo(path);
    EXPECT_EQ(info.InfoFormat, 75);
    EXPECT_EQ(info.InfoWidth, 50);
    EXPECT_EQ(info.InfoHeight, 20);
    EXPECT_EQ(info.InfoBits, 24);
    EXPECT_EQ(info.InfoPage, 1);
    EXPECT_EQ(info.InfoTotalPages, 1);
    EXPECT_EQ(info.InfoSizeDisk, QFile(path).size());
    EXPECT_EQ(info.InfoSizeMem, 152 * 20);
    EXPECT_EQ(info.InfoXRes, 300);
    EXPECT_EQ(info.InfoYRes, 150);
    EXPECT_FALSE(info.hasBitmap()); // file information reads no pixels
    ImagingBitmap loaded;
    loaded.Load(path);
    EXPECT_EQ(loaded.InfoXRes, 300);
    EXPECT_EQ(loaded.InfoSizeMem, loaded.BitmapSize());
}

// The quality is 100 minus the factor, held between 1 and 100. So 9 gives 91, 99 and above give 1,
// and negative factors give 100.
TEST(ImagingBitmap, QualityFactorMapsToEncoderQuality) {
    EXPECT_EQ(kv::imaging::qualityForFactor(0), 100);
    EXPECT_EQ(kv::imaging::qualityForFactor(9), 91);
    EXPECT_EQ(kv::imaging::qualityForFactor(10), 90);
    EXPECT_EQ(kv::imaging::qualityForFactor(99), 1);
    EXPECT_EQ(kv::imaging::qualityForFactor(100), 1);
    EXPECT_EQ(kv::imaging::qualityForFactor(255), 1);
    EXPECT_EQ(kv::imaging::qualityForFactor(-20), 100);

    // Lower factors keep more: the file grows.
    QTemporaryDir dir;
    // Varied pixels make the JPEG size depend on the quality.
    QImage img(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            img.setPixel(x, y, qRgb((x * y) % 256, (x * 7) % 256, (y * 13) % 256));
    ImagingBitmap b;
    b.setImage(img);
    qint64 last = 0;
    // The factors fall in order, so each file must be larger than the one before. `last` starts at
    // 0 so the first always passes.
    for (int factor : {90, 50, 9, 0}) {
        const QString path = dir.filePath(QStringLiteral("q%1.jpg").arg(factor));
        ASSERT_EQ(b.Save(path, 10, 0, factor, false), 0);
        const qint64 size = QFile(path).size();
        EXPECT_GT(size, last) << factor;
        last = size;
    }
}

// The pasted picture is compared after converting to RGB32, since paste may hand back another
// format. Paste gives the target a handle of its own.
TEST(ImagingBitmap, ClipboardRoundTrip) {
    QImage img(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            img.setPixel(x, y, qRgb(x * 8, y * 12, 77));
    ImagingBitmap source, target;
    source.setImage(img);
    source.Copy();
    EXPECT_TRUE(ImagingBitmap::clipboardHasPicture());
    target.Paste();
    ASSERT_TRUE(target.hasBitmap());
    EXPECT_EQ(target.image().size(), QSize(30, 20));
    const QImage back = target.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back.pixel(29, 19), img.pixel(29, 19));
    EXPECT_EQ(back.pixel(3, 4), img.pixel(3, 4));
    EXPECT_NE(target.Bitmap(), source.Bitmap());

    // A 1-bit picture stays 1-bit through the clipboard.
    ImagingBitmap mono;
    mono.CreateBitmap(16, 16, 1);
    mono.Copy();
    target.Paste();
    EXPECT_EQ(target.BitmapBits(), 1);
}

// Putting text on the clipboard replaces any picture there. A failed paste leaves b's bitmap and
// handle untouched, and copying from an empty bitmap gives the same error.
TEST(ImagingBitmap, PasteWithoutAPictureFails) {
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    EXPECT_FALSE(ImagingBitmap::clipboardHasPicture());
    ImagingBitmap b;
    b.CreateBitmap(4, 4, 24);
    const qint64 before = b.Bitmap();
    EXPECT_EQ(errorOf([&] { b.Paste(); }), kv::IMG_ERR_INVALID_BITMAP);
    EXPECT_EQ(b.Bitmap(), before);
    ImagingBitmap empty;
    EXPECT_EQ(errorOf([&] { empty.Copy(); }), kv::IMG_ERR_INVALID_BITMAP);
}

// A capture replaces the 5 x 5 8-bit bitmap with a 24-bit one of the asked size. A zero-width
// capture is refused and leaves the previous picture.
TEST(ImagingBitmap, CaptureScreenRectangle) {
    ImagingBitmap b;
    b.CreateBitmap(5, 5, 8);
    const int result = b.CaptureScreen(0, 0, 64, 48);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(b.image().size(), QSize(64, 48));
    EXPECT_EQ(b.BitmapBits(), 24);
    EXPECT_EQ(b.CaptureScreen(0, 0, 0, 10), kv::IMG_ERR_INVALID_SIZE);
    EXPECT_EQ(b.image().size(), QSize(64, 48));
}

// throwImagingError raises a KvError carrying the number, its text in the "Error - number - text"
// form, and a source. FAIL() catches the case where nothing is thrown.
TEST(ImagingBitmap, ErrorTextsOfTheLayer) {
    EXPECT_EQ(kv::imagingErrorText(20002), QStringLiteral("Invalid bitmap handle"));
    EXPECT_EQ(kv::imagingErrorText(20009), QStringLiteral("Invalid file format"));
    EXPECT_FALSE(kv::imagingErrorText(20146).isEmpty());
    EXPECT_FALSE(kv::imagingErrorText(20150).isEmpty());
    try {
        kv::throwImagingError(20010);
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), 20010);
        EXPECT_EQ(e.dashText(), QStringLiteral("Error - 20010 - File not found"));
        EXPECT_FALSE(e.source().isEmpty());
    }
}

} // namespace

// Big pictures get memory of their own (in large pages where the system gives them): the same picture as
// Qt's own allocation makes, writable, and a copy that changes leaves the first as it was.
TEST(ImagingBitmap, BigPicturesInLargePagesBehaveAsAnyPicture) {
    // Every format is tried at every size, from the small 33 x 10 up to a 2897 x 6001 picture. Row
    // length must match a plain QImage so the rows are laid out the same.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8})
        for (const QSize size : {QSize(33, 10), QSize(4001, 1500), QSize(2897, 6001)}) {
            SCOPED_TRACE(testing::Message() << format << " " << size.width() << " x " << size.height());
            QImage img = kv::imaging::newLargePicture(size, format);
            const QImage plain(size, format);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(img.size(), size);
            EXPECT_EQ(img.format(), format);
            EXPECT_EQ(img.bytesPerLine(), plain.bytesPerLine());
            img.fill(Qt::red);
            const QPoint corner(size.width() - 1, size.height() - 1);
            // The filled colour is read back rather than assumed red, because the grey format
            // stores red as a grey level.
            const QColor filled = img.pixelColor(corner);
            // The copy shares the picture until setPixelColor writes to it. Then it must get its
            // own bits, and img keeps its colour.
            QImage copy = img;
            copy.setPixelColor(corner, Qt::white);
            EXPECT_EQ(img.pixelColor(corner), filled);
            EXPECT_NE(copy.pixelColor(corner), filled);
            EXPECT_NE(copy.constBits(), img.constBits());
        }
}

// A big JPEG decodes into such memory, pixel for pixel what Qt's reader gives on its own.
TEST(ImagingBitmap, ABigJpegLoadsAsQtReadsIt) {
    // Gradients crossed with an x XOR y pattern give a picture whose JPEG has real detail. Rows
    // are filled through scanLine.
    QImage picture(2900, 1900, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x * 255 / picture.width(), (x ^ y) & 255, y * 255 / picture.height());
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(picture.save(file, "JPEG", 85));
    ImagingBitmap b;
    b.Load(file);
    QImage qt;
    ASSERT_TRUE(QImageReader(file).read(&qt));
    ASSERT_EQ(b.image().format(), qt.format());
    // Load must give the same format and every pixel that QImageReader gives for the file on its
    // own.
    EXPECT_EQ(b.image(), qt);
}
