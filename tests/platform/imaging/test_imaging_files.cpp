// Picture files that are broken, mislabelled or oddly named: the layer's error, never a crash, and never
// anything but the file's own bytes reaching a decoder.
#include "testenv.h"
#include "fifowatch.h"
#include "pngfiles.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using kv::ImagingBitmap;
using kv::KvError;
using kvtest::png::crc32;

namespace {

// Builds a gradient of the given size, 40 x 30 by default, and encodes it in memory with Qt's
// writer for the named format. At the default size the channels stay in range: red is x * 6, at
// most 234, and green is y * 8, at most 232. A failed write only records a failure and still
// returns whatever bytes were written.
QByteArray encoded(const char* format, QSize size = QSize(40, 30)) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x * 6, y * 8, 100));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    EXPECT_TRUE(w.write(img));
    return out;
}

// A larger picture written with progressive scans, so the truncation and trailer cases also cover
// a JPEG whose data comes in several passes rather than one.
QByteArray progressiveJpeg() {
    QImage img(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            img.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) % 256));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setProgressiveScanWrite(true);
    EXPECT_TRUE(w.write(img));
    return out;
}

// Produces files through the layer's own Save, for formats such as PCX (1) and Sun raster (55)
// that are not written with Qt's writer here. The file is read back before the temporary folder
// goes away at return. Every result is 40 x 30, which the mislabelled-file test relies on.
QByteArray savedBy(int format, const char* ext) {
    QTemporaryDir dir;
    ImagingBitmap b;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    b.setImage(img, 8);
    const QString path = dir.filePath(QStringLiteral("x.") + QLatin1String(ext));
    EXPECT_EQ(b.Save(path, format, 0, 9, false), 0);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Writes v big-endian: byte i takes bits 24 - 8i, so 65000 (0x0000FDE8) becomes 00 00 FD E8.
void putBE(QByteArray& b, int offset, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>(v >> (24 - 8 * i));
}
// Writes the low `bytes` bytes of v little-endian; for example, 24 with bytes = 2 becomes 18 00.
void putLE(QByteArray& b, int offset, quint32 v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i)
        b[offset + i] = static_cast<char>(v >> (8 * i));
}

// A valid PNG whose header claims a picture of w x h.
QByteArray pngClaiming(quint32 w, quint32 h) {
    // In a PNG, width and height sit at offsets 16 and 20 inside IHDR. The chunk's CRC covers its
    // type and 13 data bytes, the 17 bytes from offset 12, and is stored at 29. Recomputing it
    // keeps the file valid, so only the claimed size is wrong.
    QByteArray png = encoded("png", QSize(1, 1));
    putBE(png, 16, w);
    putBE(png, 20, h);
    putBE(png, 29, crc32(png.mid(12, 17)));
    return png;
}

// A 14-byte file header plus a 40-byte info header at 1 plane and 24 bits, with no pixel data
// after it. Compression stays zero because the array starts zero-filled.
QByteArray bmpClaiming(int w, int h) {
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLE(bmp, 2, 54);
    putLE(bmp, 10, 54);
    putLE(bmp, 14, 40);
    putLE(bmp, 18, static_cast<quint32>(w));
    putLE(bmp, 22, static_cast<quint32>(h));
    putLE(bmp, 26, 1, 2);
    putLE(bmp, 28, 24, 2);
    return bmp;
}

// A 128-byte PCX header: RLE encoding, 8 bits per plane and 3 planes. The bounds at 8 and 10 are
// inclusive, hence w - 1 and h - 1, and the bytes per line at 66 equal w. Only 64 bytes of data
// follow, far short of the claimed rows.
QByteArray pcxClaiming(int w, int h) {
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    putLE(pcx, 8, static_cast<quint32>(w - 1), 2);
    putLE(pcx, 10, static_cast<quint32>(h - 1), 2);
    pcx[65] = 3;
    putLE(pcx, 66, static_cast<quint32>(w), 2);
    return pcx + QByteArray(64, '\x11');
}

// `name` is the file name written in the temporary folder, so its extension can disagree with the
// bytes. `error` is the number Load must raise.
struct BadFile {
    const char* what;
    const char* name;
    QByteArray bytes;
    int error;
};

class CorruptFiles : public ::testing::TestWithParam<BadFile> {};

// The bitmap already holds a 5 x 5 picture before the load, so the test can show that a failed
// load changes nothing.
TEST_P(CorruptFiles, LoadAndInfoRaiseTheLayersError) {
    const BadFile& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();

    ImagingBitmap picture;
    picture.CreateBitmap(5, 5, 24);
    // Bitmap()'s value before the load, compared after the throw.
    const qint64 before = picture.Bitmap();
    try {
        picture.Load(path);
        FAIL() << c.what << " loaded";
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), c.error) << c.what;
        EXPECT_EQ(e.description(), kv::imagingErrorText(c.error));
    }
    // A failed load leaves the bitmap as it was.
    EXPECT_EQ(picture.Bitmap(), before) << c.what;
    EXPECT_EQ(picture.BitmapWidth(), 5);
    // GetFileInfo need not fail on these files; if it does throw, the number only has to fall in
    // the layer's range.
    try {
        picture.GetFileInfo(path);
    } catch (const KvError& e) {
        EXPECT_GE(e.number(), 20000) << c.what;
        EXPECT_LE(e.number(), 20150) << c.what;
    }
}

// The parameters are built when the suite is registered, so encoded and savedBy run before any
// test. Each truncated case calls its encoder twice, which gives the same bytes because the
// pictures are deterministic.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFiles,
    ::testing::Values(
        BadFile{"empty file", "empty.jpg", QByteArray(), kv::IMG_ERR_INVALID_FORMAT},
        BadFile{"text in a PNG", "text.png", QByteArray("This is not a picture at all.\r\n"),
                kv::IMG_ERR_INVALID_FORMAT},
        BadFile{"text in a TGA (no signature)", "text.tga",
                QByteArray("Plain text, the name says TGA.\n").repeated(8), kv::IMG_ERR_INVALID_FORMAT},
        BadFile{"random bytes", "noise.pcx", QByteArray("\x13\x37\x42\x99\x01\x02\x03").repeated(40),
                kv::IMG_ERR_INVALID_FORMAT},
        BadFile{"truncated JPEG", "half.jpg", encoded("jpeg").left(encoded("jpeg").size() / 2),
                kv::IMG_ERR_READ},
        BadFile{"JPEG cut after its header", "head.jpg", encoded("jpeg").left(40), kv::IMG_ERR_READ},
        BadFile{"truncated progressive JPEG", "half-progressive.jpg",
                progressiveJpeg().left(progressiveJpeg().size() * 2 / 3), kv::IMG_ERR_READ},
        BadFile{"truncated PNG", "half.png", encoded("png").left(encoded("png").size() / 2),
                kv::IMG_ERR_READ},
        BadFile{"truncated BMP", "half.bmp", encoded("bmp").left(encoded("bmp").size() / 2),
                kv::IMG_ERR_READ},
        BadFile{"truncated PCX", "half.pcx", savedBy(1, "pcx").left(200), kv::IMG_ERR_READ},
        BadFile{"truncated Sun raster", "half.ras", savedBy(55, "ras").left(100), kv::IMG_ERR_READ},
        BadFile{"huge PNG in a tiny file", "huge.png", pngClaiming(65000, 65000), kv::IMG_ERR_NO_MEMORY},
        BadFile{"huge BMP in a tiny file", "huge.bmp", bmpClaiming(60000, 60000), kv::IMG_ERR_READ},
        BadFile{"huge PCX in a tiny file", "huge.pcx", pcxClaiming(65000, 65000), kv::IMG_ERR_READ},
        BadFile{"huge EPS bounding box", "huge.eps",
                QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60000 60000\nshowpage\n"),
                kv::IMG_ERR_NO_MEMORY},
        BadFile{"EPS without a bounding box", "nobox.eps", QByteArray("%!PS-Adobe-3.0\nshowpage\n"),
                kv::IMG_ERR_INVALID_FORMAT},
        BadFile{"EPS that does not render", "bad.eps",
                QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n1 0 div\n"),
                kv::IMG_ERR_INVALID_FORMAT}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // The case descriptions contain spaces, which gtest does not accept in parameter names, so
        // cases are named by index.
        return std::string("case") + std::to_string(info.index);
    });

// The format is the bytes', not the name's: the program itself writes JPEG data under a .PNG name.
TEST(ImagingFiles, MislabelledFilesLoadByContent) {
    // Each file name's extension disagrees with its bytes, or there is none. InfoFormat must name
    // the bytes' format: 75 PNG, 10 JPEG, 6 BMP, 1 PCX.
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        int format;
    } cases[] = {{"png-bytes.jpg", encoded("png"), 75},
                 {"jpeg-bytes.png", encoded("jpeg"), 10},
                 {"bmp-bytes.gif", encoded("bmp"), 6},
                 {"pcx-bytes.tif", savedBy(1, "pcx"), 1},
                 {"no-extension", encoded("png"), 75}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        ImagingBitmap picture;
        ASSERT_NO_THROW(picture.Load(path)) << c.name;
        EXPECT_EQ(picture.InfoFormat, c.format) << c.name;
        EXPECT_EQ(picture.BitmapWidth(), 40) << c.name;
    }
}

// Cameras and phones append data after the picture (a motion photo's video, a maker trailer).
TEST(ImagingFiles, JpegWithBytesAfterThePictureLoads) {
    QTemporaryDir dir;
    // 300 KiB of a repeating byte pattern. Once "ftypmp42" is prepended, it follows the JPEG's end
    // marker.
    QByteArray trailer(300 * 1024, '\0');
    for (qsizetype i = 0; i < trailer.size(); ++i)
        trailer[i] = static_cast<char>((i * 7919) & 0xFF);
    // Both the baseline and the progressive JPEG are written to the same path in turn, each
    // overwriting the last.
    for (const QByteArray& jpeg : {encoded("jpeg"), progressiveJpeg()}) {
        const QString path = dir.filePath(QStringLiteral("motion.jpg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg + "ftypmp42" + trailer);
        f.close();
        ImagingBitmap picture;
        ASSERT_NO_THROW(picture.Load(path));
        EXPECT_EQ(picture.InfoFormat, 10);
    }
}

TEST(ImagingFiles, PathProblemsHaveTheirOwnNumbers) {
    QTemporaryDir dir;
    ImagingBitmap picture;
    // Returns 0 when nothing throws, so a load that wrongly succeeds fails every equality check
    // below.
    auto errorOf = [&](const QString& path) {
        try {
            picture.Load(path);
        } catch (const KvError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf(QString()), kv::IMG_ERR_INVALID_FILENAME);
    EXPECT_EQ(errorOf(QStringLiteral("   ")), kv::IMG_ERR_INVALID_FILENAME);
    EXPECT_EQ(errorOf(dir.filePath(QStringLiteral("missing.jpg"))), kv::IMG_ERR_FILE_NOT_FOUND);
    // The folder exists, so the error is an open failure rather than "not found".
    EXPECT_EQ(errorOf(dir.path()), kv::IMG_ERR_OPEN);
    // A file that exists and cannot be opened is named with the system's reason (a folder here: tests run as
    // root, whom no permission stops).
    try {
        picture.Load(dir.path());
        ADD_FAILURE() << "a folder opened";
    } catch (const KvError& e) {
        EXPECT_EQ(e.description(), "Not able to open file - " + QDir::toNativeSeparators(dir.path()) +
                                       " - file to open is a directory");
    }
    // A FIFO or a device is refused without being opened for reading: a FIFO would hold the load until a
    // writer came.
    {
        // The FIFO is made at a .jpg name so the extension gives no hint. waitedOn reports whether
        // a load sat waiting on it.
        kvtest::FifoWatch fifo(dir.filePath(QStringLiteral("pipe.jpg")));
        ASSERT_TRUE(fifo.made());
        for (const QString& path : {dir.filePath(QStringLiteral("pipe.jpg")), QStringLiteral("/dev/zero")}) {
            SCOPED_TRACE(path.toStdString());
            try {
                picture.Load(path);
                ADD_FAILURE() << "opened";
            } catch (const KvError& e) {
                EXPECT_EQ(e.number(), kv::IMG_ERR_OPEN);
                EXPECT_TRUE(e.description().endsWith(" - file to open is not a regular file"))
                    << e.description().toStdString();
            }
        }
        EXPECT_FALSE(fifo.waitedOn()) << "the load sat in open() until a writer came";
    }
    // Runs only when permissionsRefuse reports that removing every permission blocks reading, for
    // example not as root.
    if (kvtest::permissionsRefuse("a picture that cannot be read")) {
        const QString locked = dir.filePath(QStringLiteral("locked.png"));
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encoded("png"));
        f.close();
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_EQ(errorOf(locked), kv::IMG_ERR_OPEN);
    }
}

// Save reports failures as return codes, not exceptions. Each failed call below must leave the
// "old" bytes in place, and they are read back once all of them are done.
TEST(ImagingFiles, FailedSavesKeepTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ImagingBitmap empty;
    EXPECT_EQ(empty.Save(path, 75, 0, 9, false), kv::IMG_ERR_INVALID_BITMAP);
    ImagingBitmap picture;
    picture.CreateBitmap(300, 300, 24);
    // A third argument of 7 is refused as a depth before anything is written.
    EXPECT_EQ(picture.Save(path, 75, 7, 9, false), kv::IMG_ERR_INVALID_BITS);
    EXPECT_EQ(picture.Save(path, 91, 0, 9, false), kv::IMG_ERR_INVALID_SIZE); // icons stop at 256 pixels
    EXPECT_EQ(picture.Save(dir.path(), 75, 0, 9, false), kv::IMG_ERR_INVALID_FILENAME);
    EXPECT_EQ(picture.Save(QString(), 75, 0, 9, false), kv::IMG_ERR_INVALID_FILENAME);
    // A missing folder says so, as the program's other file roads do.
    EXPECT_EQ(picture.Save(dir.filePath(QStringLiteral("no/such/folder/x.png")), 75, 0, 9, false),
              kv::ERR_PATH_NOT_FOUND);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    // A successful save replaces it.
    EXPECT_EQ(picture.Save(path, 75, 0, 9, false), 0);
    ImagingBitmap back;
    back.Load(path);
    EXPECT_EQ(back.BitmapWidth(), 300);
}

// ImageMagick reads names with coder prefixes as instructions; the layer never gives it a name, so each of
// these is an ordinary file.
class CoderPrefixNames : public ::testing::TestWithParam<const char*> {};

// The working folder moves into the temporary folder, so any file a name's command created with a
// relative path would land where the checks after the save look.
TEST_P(CoderPrefixNames, AreOrdinaryFiles) {
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString name = QString::fromUtf8(GetParam());
    const QString path = dir.filePath(name);
    // Names ending in .pcx get PCX bytes and the rest PNG bytes, so both kinds of writer see every
    // prefix. The expected format, 1 or 75, follows the bytes.
    const bool magickFormat = name.endsWith(QLatin1String(".pcx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << GetParam();
        f.write(magickFormat ? savedBy(1, "pcx") : encoded("png"));
    }
    ImagingBitmap picture;
    EXPECT_NO_THROW(picture.Load(path)) << GetParam();
    EXPECT_EQ(picture.InfoFormat, magickFormat ? 1 : 75);
    EXPECT_NO_THROW(picture.GetFileInfo(path)) << GetParam();
    EXPECT_TRUE(QFile::exists(path)) << "the file went away: " << GetParam();

    // Saving under the same kind of name writes that very file.
    const QString copy = dir.filePath(QStringLiteral("copy ") + name);
    EXPECT_EQ(picture.Save(copy, magickFormat ? 1 : 75, 0, 9, false), 0);
    EXPECT_TRUE(QFile::exists(copy));

    QDir::setCurrent(oldCurrent);
    // Nothing ran: the command in the name left no trace.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files);
    // Only the source and its copy may be in the folder: two files.
    EXPECT_EQ(entries.size(), 2) << entries.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, CoderPrefixNames,
                         ::testing::Values("|touch pwned", "|touch pwned.png", "msl:pwned.png",
                                           "ephemeral:x.png", "@x.png", "url:x.png", "PCX:x.png", "mvg:x.png",
                                           "x.png[0]", "|touch pwned.pcx", "ephemeral:x.pcx", "msl:x.pcx",
                                           "@x.pcx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("case") + std::to_string(info.index);
                         });

// ImageMagick's script formats are never run, whatever the file is called.
TEST(ImagingFiles, ImageMagickScriptsAreNotPictures) {
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    // Both scripts name victim.txt through an "ephemeral:" prefix, and the MSL one also names
    // out.png as an output. The later checks expect victim.txt to remain and out.png never to
    // appear.
    const QByteArray mvg =
        "push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 0,0 'ephemeral:" + victim.toUtf8() +
        "'\npop graphic-context\n";
    const QByteArray msl = "<?xml version=\"1.0\"?>\n<image><read filename=\"ephemeral:" + victim.toUtf8() +
                           "\"/><write filename=\"" + dir.filePath(QStringLiteral("out.png")).toUtf8() +
                           "\"/></image>\n";
    // Each script is tried under its own extension and under a picture extension, and every load
    // must throw KvError.
    for (const auto& [name, bytes] : {std::pair{"a.mvg", mvg}, std::pair{"a.msl", msl},
                                      std::pair{"b.png", mvg}, std::pair{"b.pcx", msl}}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ImagingBitmap picture;
        EXPECT_THROW(picture.Load(path), KvError) << name;
    }
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
}

TEST(ImagingFiles, BigPhotosOpen) {
    // A 36-megapixel picture is beyond the image reader's default cap; the layer raises it on purpose.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    {
        // 7360 x 4912 is 36,152,320 pixels. A uniform fill at quality 50 keeps the JPEG small
        // while the decoded size stays large.
        QImage img(7360, 4912, QImage::Format_RGB32);
        img.fill(QColor(30, 60, 90));
        QImageWriter w(path, "jpeg");
        w.setQuality(50);
        ASSERT_TRUE(w.write(img));
    }
    ImagingBitmap picture;
    ASSERT_NO_THROW(picture.Load(path));
    EXPECT_EQ(picture.image().size(), QSize(7360, 4912));
    EXPECT_EQ(picture.BitmapBits(), 24);
    // 3 bytes a pixel with no row padding, because 7360 * 3 = 22080 is a multiple of 4:
    // 108,456,960 bytes.
    EXPECT_EQ(picture.BitmapSize(), qint64(7360) * 3 * 4912);
}

} // namespace
