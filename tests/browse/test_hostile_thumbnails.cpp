// Thumbnails of hostile files give the layer's error quickly; valid files of the same formats (and the
// formats decoded in the helper) still give their thumbnails; a big picture of few bits is reduced
// without a full-size conversion.
#include "bmpfiles.h"
#include "fifowatch.h"
#include "shortfiles.h"
#include "testenv.h"

#include "browse/thumbnails.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

using namespace kv;

namespace {

struct Case {
    const char* file;
    int status;
};

const Case HOSTILE[] = {
    {"huge-height.jbg", IMG_ERR_INVALID_FORMAT},   {"endless.jbg", IMG_ERR_INVALID_FORMAT},
    {"inner-frame-huge.mng", IMG_ERR_INVALID_FORMAT}, {"one-bit-46000.png", IMG_ERR_NO_MEMORY},
    {"row-overflow.bmp", IMG_ERR_READ},            {"unreadable-header.jpg", IMG_ERR_INVALID_FORMAT},
};

TEST(HostileThumbnails, EachGivesTheLayersErrorQuickly) {
    for (const Case& c : HOSTILE) {
        QElapsedTimer t;
        t.start();
        const browse::ThumbnailResult r = browse::makeThumbnail(
            kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/")) + QLatin1String(c.file), QSize(96, 96), 24);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_TRUE(r.image.isNull()) << c.file;
        EXPECT_LT(t.elapsed(), 10000) << c.file;
    }
}

// A FIFO or a device under a picture's name gives the open error at once: nothing waits for a writer and
// nothing reads without end.
TEST(HostileThumbnails, AFifoOrADeviceGivesTheOpenErrorWithoutWaiting) {
    QTemporaryDir dir;
    kvtest::FifoWatch fifo(dir.filePath("pipe.jpg"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.png")));
    for (const char* name : {"pipe.jpg", "zero.png"}) {
        const browse::ThumbnailResult r = browse::makeThumbnail(dir.filePath(name), QSize(96, 96), 24);
        EXPECT_EQ(r.status, IMG_ERR_OPEN) << name;
        EXPECT_TRUE(r.image.isNull()) << name;
    }
    EXPECT_FALSE(fifo.waitedOn()) << "the thumbnail sat in open() until a writer came";
}

TEST(HostileThumbnails, ValidFilesOfTheseFormatsAndTheHelpersFormatsGiveThumbnails) {
    QTemporaryDir dir;
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter(&img).fillRect(20, 15, 40, 30, Qt::black);
    ImagingBitmap src;
    src.setImage(img);
    struct Written {
        const char* name;
        int format, bits;
    };
    const Written files[] = {{"a.jbg", 115, 1}, {"a.bmp", 6, 24}, {"a.png", 75, 1}, {"a.gif", 2, 8},
                             {"a.pcx", 1, 8},   {"a.tga", 4, 24}, {"a.psd", 76, 24}};
    for (const Written& f : files) {
        ASSERT_EQ(src.Save(dir.filePath(f.name), f.format, f.bits, 0, false), 0) << f.name;
        const browse::ThumbnailResult r = browse::makeThumbnail(dir.filePath(f.name), QSize(40, 40), 24);
        EXPECT_EQ(r.status, 0) << f.name;
        EXPECT_EQ(r.image.size(), QSize(40, 30)) << f.name;
        EXPECT_EQ(QColor(r.image.pixel(20, 15)), QColor(Qt::black)) << f.name;
        EXPECT_EQ(QColor(r.image.pixel(1, 1)), QColor(Qt::white)) << f.name;
    }
}

// A 1-bit 8000 x 6000 picture: thinned at its own depth first, so the thumbnail keeps its shapes.
TEST(HostileThumbnails, ABigOneBitPictureIsReducedAtItsOwnDepth) {
    QTemporaryDir dir;
    QImage img(8000, 6000, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    for (int y = 1500; y < 4500; ++y) {
        uchar* line = img.scanLine(y);
        std::memset(line + 250, 0xFF, 500); // x 2000 to 6000 black
    }
    const QString file = dir.filePath("big.png");
    ASSERT_TRUE(img.save(file, "PNG"));
    const browse::ThumbnailResult r = browse::makeThumbnail(file, QSize(80, 80), 24);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.image.size(), QSize(80, 60));
    EXPECT_EQ(QColor(r.image.pixel(40, 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(r.image.pixel(5, 5)), QColor(Qt::white));
}

// BMPs whose rows run short give the read error, whatever their header kind or compression; a run-length
// BMP that skips pixels gets its thumbnail with those pixels in colour 0.
TEST(HostileThumbnails, ShortBmpsOfEveryKindAndRunLengthSkips) {
    using namespace kvtest::bmp;
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cut[] = {
        {"bitfields.bmp", bmpFile(40, 200, 200, 32, 3, QByteArray(200 * 4 * 20, char(0xFF)))},
        {"os2.bmp", bmpFile(12, 200, 200, 8, 0, QByteArray(200 * 20, char(1)))},
        {"rle8.bmp", bmpFile(40, 200, 200, 8, 1, rle8Rows(200, 5))},
    };
    for (const auto& c : cut) {
        kvtest::writeFile(dir.filePath(c.name), c.bytes);
        EXPECT_EQ(browse::makeThumbnail(dir.filePath(c.name), QSize(105, 105), 24).status, IMG_ERR_READ) << c.name;
    }
    // White rows at the bottom, the end of the picture half-way: the top half is colour 0 (black).
    kvtest::writeFile(dir.filePath("half.bmp"), bmpFile(40, 40, 40, 8, 1, rle8Rows(40, 20) + QByteArray("\x00\x01", 2)));
    const browse::ThumbnailResult r = browse::makeThumbnail(dir.filePath("half.bmp"), QSize(40, 40), 24);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(QColor(r.image.pixel(20, 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(r.image.pixel(20, 35)), QColor(Qt::white));
}

// One damaged file, one number: the thumbnail gives the error Load gives, and the file information too
// where it fails. A BMP of 16 x 67 million pixels in 194 bytes gets its answer from its bytes, in a
// process that could not hold the picture it declares.
TEST(HostileThumbnails, TheThumbnailGivesTheNumberLoadGives) {
    using namespace kvtest::shortfiles;
    QTemporaryDir dir;
    QByteArray stream("\x06\x12\x00\x02\x00\x05", 6);
    while (stream.size() < 74)
        stream += QByteArray("\x00\x00", 2);
    stream += QByteArray("\x00\x01", 2);
    QByteArray badHeader = pngWithMetres(0x7FFFFFFF, 1);
    badHeader[29] = char(badHeader[29] ^ 0x55); // the header's check sum
    const QByteArray sgi = sgiFile(8, 6, 3, true);
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
        bool infoFails;
    } cases[] = {
        {"tiny.bmp", kvtest::bmp::bmpFile(40, 16, 67108936, 4, 2, stream), IMG_ERR_READ, true},
        {"rows.bmp", kvtest::bmp::bmpFile(40, 16, 16777216, 8, 0, QByteArray(90, '\1')), IMG_ERR_READ, true},
        {"rle.sgi", sgi.left(512 + 6 * 3 * 8), IMG_ERR_READ, true},
        {"plain.sgi", sgiFile(8, 6, 3, false).left(600), IMG_ERR_READ, true},
        {"header.png", badHeader, IMG_ERR_INVALID_FORMAT, true},
        {"cut.png", pngWithMetres(2835, 2835).chopped(20), IMG_ERR_READ, false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        kvtest::writeFile(path, c.bytes);
        kvtest::shortfiles::AddressSpaceLimit limit(qint64(512) << 20);
        ImagingBitmap load, info;
        EXPECT_EQ(kvtest::errorOf([&] { load.Load(path); }), c.status) << c.name;
        if (c.infoFails) {
            EXPECT_EQ(kvtest::errorOf([&] { info.GetFileInfo(path); }), c.status) << c.name;
        }
        const browse::ThumbnailResult r = browse::makeThumbnail(path, QSize(96, 96), 24);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.image.isNull()) << c.name;
    }
}

} // namespace
