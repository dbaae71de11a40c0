// The libvips bridge and writer: pictures wrapped without a copy (odd widths, padded grey rows, Qt's byte
// order), results back as QImages, and JPEG, PNG and TIFF written through the imaging layer's Save.
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/vipsbridge.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/system/errors.h"
#include "testenv.h"

#include <QBuffer>
#include <QImageReader>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel differs from its neighbours, so a wrong byte order or stride shows.
QImage pattern(int w, int h, QImage::Format format) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37) & 255, (y * 53) & 255, (x * y + 11) & 255, (x + 2 * y) & 255));
    return img.convertToFormat(format);
}

QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    if (format) *format = r.format();
    return r.read();
}

TEST(VipsBridge, WrapAndBackKeepEveryPixel) {
    ASSERT_TRUE(kv::vipsbridge::start());
    struct Case {
        const char* what;
        QImage::Format format;
    };
    const Case cases[] = {
        {"grey with padded rows", QImage::Format_Grayscale8},
        {"true colour", QImage::Format_RGB32},
        {"true colour with alpha", QImage::Format_ARGB32},
        {"packed RGB with padded rows", QImage::Format_RGB888},
    };
    for (const Case& c : cases) {
        const QImage in = pattern(13, 7, c.format);
        const QImage out = kv::vipsbridge::toQImage(kv::vipsbridge::wrap(in));
        ASSERT_FALSE(out.isNull()) << c.what;
        EXPECT_EQ(out.size(), in.size()) << c.what;
        const bool grey = c.format == QImage::Format_Grayscale8;
        const bool alpha = c.format == QImage::Format_ARGB32;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                const QRgb a = in.pixel(x, y);
                const QRgb b = out.pixel(x, y);
                ASSERT_EQ(grey ? qGray(a) : qRed(a), grey ? qGray(b) : qRed(b))
                    << c.what << " " << x << "," << y;
                ASSERT_EQ(qGreen(a), qGreen(b)) << c.what;
                ASSERT_EQ(qBlue(a), qBlue(b)) << c.what;
                if (alpha) {
                    ASSERT_EQ(qAlpha(a), qAlpha(b)) << c.what;
                }
            }
    }
}

TEST(VipsBridge, WrappingCopiesNothing) {
    QImage in = pattern(16, 4, QImage::Format_RGB32);
    const uchar* before = in.constBits();
    vips::VImage v = kv::vipsbridge::wrap(in);
    // The picture is not detached and the vips image reads the same memory.
    EXPECT_EQ(in.constBits(), before);
    EXPECT_EQ(v.width(), 16);
    EXPECT_EQ(v.bands(), 3);
    EXPECT_THROW(kv::vipsbridge::wrap(pattern(4, 4, QImage::Format_Indexed8)), vips::VError);
}

// The picture's bytes as one band folded into pixels: the plainest reading of its memory.
vips::VImage foldedBytes(const QImage& img) {
    const int bpp = img.depth() / 8;
    vips::VImage v = vips::VImage::new_from_memory(const_cast<uchar*>(img.constBits()), size_t(img.sizeInBytes()),
                                                   int(img.bytesPerLine()), img.height(), 1, VIPS_FORMAT_UCHAR);
    v = v.extract_area(0, 0, img.width() * bpp, img.height());
    if (bpp > 1) v = v.bandfold(vips::VImage::option()->set("factor", bpp));
    return v.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_MULTIBAND));
}

QByteArray computed(const vips::VImage& v) {
    size_t size = 0;
    void* mem = v.write_to_memory(&size);
    QByteArray bytes(static_cast<const char*>(mem), qsizetype(size));
    g_free(mem);
    return bytes;
}

TEST(VipsBridge, RawBytesAreEveryPixelsOwnAtEveryDepth) {
    ASSERT_TRUE(kv::vipsbridge::start());
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGB555,
                                      QImage::Format_RGB888,     QImage::Format_RGB32,    QImage::Format_ARGB32};
    // Odd widths pad the rows of the narrower depths (and give packed RGB rows no whole number of pixels).
    for (const QImage::Format format : formats)
        for (const int width : {13, 16}) {
            SCOPED_TRACE(testing::Message() << format << " " << width);
            const QImage in = format == QImage::Format_Indexed8
                                  ? pattern(width, 7, QImage::Format_RGB32).convertToFormat(format, Qt::ThresholdDither)
                                  : pattern(width, 7, format);
            const vips::VImage raw = kv::vipsbridge::wrapRaw(in);
            const vips::VImage plain = foldedBytes(in);
            ASSERT_EQ(raw.width(), width);
            ASSERT_EQ(raw.height(), 7);
            ASSERT_EQ(raw.bands(), in.depth() / 8);
            EXPECT_EQ(computed(raw), computed(plain));
            // A computation on them gives the same bytes either way.
            const auto turned = [](const vips::VImage& v) {
                return v.affine({1, 0.3, 0, 1}, vips::VImage::option()->set(
                                                    "interpolate", vips::VInterpolate::new_from_name("bilinear")));
            };
            EXPECT_EQ(computed(turned(raw)), computed(turned(plain)));
            // Back into a picture: rows of whole pixels only (not packed RGB of an odd width).
            if (in.bytesPerLine() % (in.depth() / 8) != 0) continue;
            const QImage back = kv::vipsbridge::fromRaw(raw, in);
            ASSERT_EQ(back.format(), in.format());
            ASSERT_EQ(back.size(), in.size());
            EXPECT_EQ(back.colorTable(), in.colorTable());
            for (int y = 0; y < in.height(); ++y)
                ASSERT_EQ(memcmp(back.constScanLine(y), in.constScanLine(y), size_t(width * in.depth() / 8)), 0) << y;
        }
}

TEST(VipsWriter, JpegPngTiffOfTrueColourAndGreyThroughTheLayer) {
    struct Case {
        const char* what;
        int format;
        QImage::Format pixels;
        const char* readAs;
        bool exact;
    };
    const Case cases[] = {
        {"JPEG true colour", 10, QImage::Format_RGB32, "jpeg", false},
        {"JPEG grey", 10, QImage::Format_Grayscale8, "jpeg", false},
        {"PNG true colour", 75, QImage::Format_RGB32, "png", true},
        {"PNG grey", 75, QImage::Format_Grayscale8, "png", true},
        {"TIFF true colour", 3, QImage::Format_RGB32, "tiff", true},
        {"TIFF grey", 3, QImage::Format_Grayscale8, "tiff", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kv::imaging::vipsWrites(
            c.format, c.pixels == QImage::Format_Grayscale8 ? kv::imaging::G8 : kv::imaging::D24))
            << c.what;
        const QImage in = pattern(101, 33, c.pixels);
        QByteArray bytes;
        ASSERT_EQ(kv::imaging::encode({{in, 0}}, c.format, 0, 0, false, bytes), 0) << c.what;
        QByteArray kind;
        const QImage back = decoded(bytes, &kind);
        EXPECT_EQ(kind, QByteArray(c.readAs)) << c.what;
        ASSERT_EQ(back.size(), in.size()) << c.what;
        EXPECT_EQ(back.isGrayscale(), c.pixels == QImage::Format_Grayscale8) << c.what;
        if (!c.exact) continue;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x)
                ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, in.pixel(x, y) & 0xFFFFFF)
                    << c.what << " " << x << "," << y;
    }
}

TEST(VipsWriter, QualityFactorSetsTheJpegQuality) {
    const QImage in = pattern(200, 120, QImage::Format_RGB32);
    QByteArray best;
    QByteArray coarse;
    ASSERT_EQ(kv::imaging::encode({{in, 0}}, 10, 0, 0, false, best), 0);
    ASSERT_EQ(kv::imaging::encode({{in, 0}}, 10, 0, 90, false, coarse), 0);
    EXPECT_GT(best.size(), coarse.size() * 2) << "factor 0 is quality 100, factor 90 quality 10";
}

TEST(VipsWriter, IndexedAndOneBitPicturesKeepTheirPalettes) {
    // Those stay with the layer's own writers.
    EXPECT_FALSE(kv::imaging::vipsWrites(75, kv::imaging::D8));
    EXPECT_FALSE(kv::imaging::vipsWrites(3, kv::imaging::D1));
    EXPECT_FALSE(kv::imaging::vipsWrites(6, kv::imaging::D24)) << "BMP stays with Qt";
    QImage idx(9, 5, QImage::Format_Indexed8);
    idx.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 3)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            idx.setPixel(x, y, (x + y) % 3);
    QByteArray bytes;
    ASSERT_EQ(kv::imaging::encode({{idx, 8}}, 75, 0, 0, false, bytes), 0);
    const QImage back = decoded(bytes);
    EXPECT_EQ(back.format(), QImage::Format_Indexed8);
    EXPECT_EQ(back.pixel(1, 0), qRgb(200, 100, 50));
}

class VipsWriterFiles : public kvtest::ProgramFolderTest {};

TEST_F(VipsWriterFiles, SaveWritesThroughTheLayerAndAFailureKeepsTheOldFile) {
    kv::ImagingBitmap b;
    b.setImage(pattern(64, 48, QImage::Format_RGB32));
    const QString file = path("out.png");
    ASSERT_EQ(b.Save(file, 75, 0, 9, false), 0);
    const QByteArray first = kvtest::readFile(file);
    EXPECT_EQ(QImage(file).size(), QSize(64, 48));
    // A path below a regular file cannot be written; the old file stays byte for byte.
    EXPECT_NE(b.Save(file + "/x.png", 75, 0, 9, false), 0);
    EXPECT_EQ(kvtest::readFile(file), first);
}

// The first luminance quantiser entry of a JPEG: libjpeg scales 16 by the quality (1 at 100, 3 at 91,
// 16 at 50), so it tells the quality the file was written at.
int firstQuantiser(const QByteArray& jpeg) {
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    return at < 0 || at + 5 >= jpeg.size() ? -1 : static_cast<unsigned char>(jpeg[at + 5]);
}

// A TIFF's compression tag (259) in its first directory; 0 when there is none.
int tiffCompression(const QByteArray& tiff) {
    if (tiff.size() < 8) return 0;
    const bool le = tiff.startsWith("II");
    auto u16 = [&](qsizetype i) {
        const int a = static_cast<unsigned char>(tiff[i]), b = static_cast<unsigned char>(tiff[i + 1]);
        return le ? a | b << 8 : a << 8 | b;
    };
    auto u32 = [&](qsizetype i) { return le ? quint32(u16(i)) | quint32(u16(i + 2)) << 16 : quint32(u16(i)) << 16 | quint32(u16(i + 2)); };
    const qsizetype dir = u32(4);
    if (dir + 2 > tiff.size()) return 0;
    const int entries = u16(dir);
    for (int e = 0; e < entries && dir + 2 + 12 * (e + 1) <= tiff.size(); ++e) {
        const qsizetype entry = dir + 2 + 12 * e;
        if (u16(entry) == 259) return u16(entry + 8);
    }
    return 0;
}

// A device that takes a number of bytes and then refuses, as a full disk does.
class FullDevice : public QIODevice {
  public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return false; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        if (length > m_room) return -1;
        m_room -= length;
        return length;
    }

  private:
    qint64 m_room;
};

TEST_F(VipsWriterFiles, SavedFilesReadBackWithTheLayersSettings) {
    struct Case {
        const char* what;
        int format;
        const char* ext;
        QImage::Format pixels;
        int qfactor;
        int dpiX;
        int dpiY;
    };
    const Case cases[] = {
        {"JPEG, factor 9", 10, "jpg", QImage::Format_RGB32, 9, 300, 300},
        {"JPEG, factor 0", 10, "jpg", QImage::Format_RGB32, 0, 72, 72},
        {"JPEG, factor 50, grey", 10, "jpg", QImage::Format_Grayscale8, 50, 150, 150},
        {"JPEG, unlike across and down", 10, "jpg", QImage::Format_RGB32, 9, 600, 200},
        {"PNG", 75, "png", QImage::Format_RGB32, 9, 300, 300},
        {"PNG, grey", 75, "png", QImage::Format_Grayscale8, 9, 96, 96},
        {"PNG, unlike across and down", 75, "png", QImage::Format_RGB32, 9, 600, 200},
        {"TIFF", 3, "tif", QImage::Format_RGB32, 9, 300, 300},
        {"TIFF, grey", 3, "tif", QImage::Format_Grayscale8, 9, 200, 200},
        {"TIFF, unlike across and down", 3, "tif", QImage::Format_RGB32, 9, 600, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage in = pattern(301, 97, c.pixels);
        in.setDotsPerMeterX(qRound(c.dpiX / 0.0254));
        in.setDotsPerMeterY(qRound(c.dpiY / 0.0254));
        kv::ImagingBitmap b;
        b.setImage(in);
        const QString file = path(QStringLiteral("saved.") + QLatin1String(c.ext));
        // Over an older file, which the save replaces.
        kvtest::writeFile(file, "older");
        ASSERT_EQ(b.Save(file, c.format, 0, c.qfactor, false), 0);
        const QByteArray bytes = kvtest::readFile(file);
        // The streamed file is the very file the encoder makes in memory.
        QByteArray inMemory;
        ASSERT_EQ(kv::imaging::encode({b.currentPage()}, c.format, 0, c.qfactor, false, inMemory), 0);
        EXPECT_TRUE(bytes == inMemory);

        // The resolution comes back as another program reads it, and for JPEG and PNG (read from the file's
        // header) in the program's file information.
        QImageReader reader(file);
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), in.size());
        EXPECT_EQ(back.isGrayscale(), c.pixels == QImage::Format_Grayscale8);
        EXPECT_EQ(qRound(back.dotsPerMeterX() * 0.0254), c.dpiX);
        EXPECT_EQ(qRound(back.dotsPerMeterY() * 0.0254), c.dpiY);
        if (c.format != 3) {
            kv::ImagingBitmap info;
            info.GetFileInfo(file);
            EXPECT_EQ(info.InfoXRes, c.dpiX);
            EXPECT_EQ(info.InfoYRes, c.dpiY);
        }
        if (c.format == 10) {
            // The program's quality, a readable start (a JFIF file) and nothing but the picture and its
            // resolution: no camera or colour-profile blocks.
            EXPECT_EQ(firstQuantiser(bytes), c.qfactor == 0 ? 1 : c.qfactor == 9 ? 3 : 16);
            EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)));
            EXPECT_FALSE(bytes.contains("Exif"));
            continue;
        }
        if (c.format == 3) {
            EXPECT_EQ(tiffCompression(bytes), 1) << "uncompressed";
        }
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x)
                ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, in.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(VipsWriter, ADeviceThatRefusesBytesIsAWriteFailure) {
    const QImage in = pattern(400, 300, QImage::Format_RGB32);
    for (const char* suffix : {".jpg", ".png", ".tif"}) {
        SCOPED_TRACE(suffix);
        FullDevice full(1000);
        QString error;
        bool writeFailed = false;
        EXPECT_FALSE(kv::vipsbridge::encode(in, suffix, {}, full, &error, &writeFailed));
        EXPECT_TRUE(writeFailed);
        EXPECT_FALSE(error.isEmpty());
        FullDevice plenty(1 << 30);
        EXPECT_TRUE(kv::vipsbridge::encode(in, suffix, {}, plenty, &error, &writeFailed));
        EXPECT_FALSE(writeFailed);
    }
}

} // namespace

// A limit of address space for the length of a scope: what is mapped now and `room` more.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(qint64 room) {
        getrlimit(RLIMIT_AS, &m_before);
        QFile statm(QStringLiteral("/proc/self/statm"));
        const qint64 mapped = statm.open(QIODevice::ReadOnly)
                                  ? statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE)
                                  : 0;
        rlimit lowered = m_before;
        lowered.rlim_cur = rlim_t(mapped + room);
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }

  private:
    rlimit m_before{};
};

// libvips under a limit of address space: its pixel buffers fail softly, but a small allocation of GLib's on
// one of its worker threads ends the process. Each road through libvips (a colour command, a filter, a turn
// by an angle, the three encoders, a pipeline back into a picture), taken with ever more room past what is
// mapped, either does its work or fails as out of memory, and the process goes on; with no limit each does
// its work.
TEST(VipsUnderAMemoryLimit, EveryRoadDoesItsWorkOrIsOutOfMemory) {
    ASSERT_TRUE(kv::vipsbridge::start());
    const QImage big = pattern(3000, 2000, QImage::Format_RGB32);
    const kv::ImagingPage page{big, 24};
    // 0: done; else the layer's error.
    const auto number = [](const std::function<bool()>& road) {
        try {
            return road() ? 0 : kv::IMG_ERR_NO_MEMORY;
        } catch (const kv::KvError& e) {
            return e.number();
        }
    };
    const std::vector<std::pair<const char*, std::function<bool()>>> roads = {
        {"invert", [&] { return !kv::ops::invert(page).image.isNull(); }},
        {"median", [&] { return !kv::ops::median(page, 3).image.isNull(); }},
        {"turn", [&] { return !kv::ops::transformPage(page, kv::ops::GeometryOp::rotate(3300, true, 0)).image.isNull(); }},
        {"JPEG", [&] { QByteArray o; return kv::vipsbridge::encode(big, ".jpg", {}, o); }},
        {"PNG", [&] { QByteArray o; return kv::vipsbridge::encode(big, ".png", {}, o); }},
        {"TIFF", [&] { QByteArray o; return kv::vipsbridge::encode(big, ".tif", {}, o); }},
        {"picture", [&] { return !kv::vipsbridge::toQImage(kv::vipsbridge::wrap(big).resize(0.3)).isNull(); }},
    };
    for (int megabytes : {1, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384}) {
        for (const auto& [what, road] : roads) {
            SCOPED_TRACE(std::string(what) + " with " + std::to_string(megabytes) + " MB of room");
            int result = 0;
            {
                const AddressSpaceLimit limit(qint64(megabytes) << 20);
                result = number(road);
            }
            EXPECT_TRUE(result == 0 || result == kv::IMG_ERR_NO_MEMORY) << result;
        }
    }
    for (const auto& [what, road] : roads)
        EXPECT_EQ(number(road), 0) << what;
}
