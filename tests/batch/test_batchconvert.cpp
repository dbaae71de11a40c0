// Batch convert: files written beside their sources and copied to the destination, questions before
// anything is replaced, error lines, and a cancel that commits nothing more.
#include "batchtest.h"
#include "endedprocess.h"
#include "fifowatch.h"
#include "formatmagic.h"
#include "fulldisk.h"
#include "pngfiles.h"
#include "tifffiles.h"
#include "exiffiles.h"

#include "batch/distributepanel.h"
#include "platform/imaging/imaging_codec.h"
#include "core/filetypes.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/files/textfile.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <cstdarg>
#include <cstdio>
#include <QImageReader>
#include <QColorSpace>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

using namespace kvtest;
using kv::G;
using kv::dialogs::AnswerNo;
using kv::dialogs::AnswerYes;

namespace {

const QString PNG = QStringLiteral("Portable Network Graphics Format (PNG)");

class BatchConvertTest : public BatchConvertModeTest {
  protected:
    // Six bitmaps p0.bmp .. p5.bmp in folder "a" listed for a conversion to 24-bit PNG; the folder.
    QString listSixBitmapsForPng() {
        const QString a = folder("a");
        QStringList files;
        for (int i = 0; i < 6; ++i)
            files << picture(a + QString("/p%1.bmp").arg(i), "BMP", 300, 200);
        list(files);
        choose(PNG, "24 Bits");
        return a;
    }
};

// An LZW TIFF of three 30x20 pages: red, green, blue.
bool writeRedGreenBlueTiff(const QString& path) {
    std::vector<TiffPage> three;
    for (const QColor c : {Qt::red, Qt::green, Qt::blue}) {
        QImage page(30, 20, QImage::Format_RGB32);
        page.fill(c);
        three.push_back({page, {}});
    }
    return writeTiffPages(path, three, COMPRESSION_LZW);
}

} // namespace

TEST_F(BatchConvertTest, ConvertsBesideTheSourceAndCopiesToTheDestination) {
    const QString a = folder("a"), b = folder("b");
    list({picture(a + "/m.bmp", "BMP", 40, 30), picture(b + "/n.tif", "TIFF", 24, 16)});
    choose(PNG, "24 Bits");
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(tab().Text4_0->text(), a);
    EXPECT_EQ(QImage(a + "/m.PNG").size(), QSize(40, 30));
    EXPECT_EQ(QImage(b + "/n.PNG").size(), QSize(24, 16));
    EXPECT_EQ(readFile(a + "/n.PNG"), readFile(b + "/n.PNG"));
    EXPECT_EQ(names(a), (QStringList{"m.PNG", "m.bmp", "n.PNG"}));
    EXPECT_EQ(names(b), (QStringList{"n.PNG", "n.tif"}));
    // The pixels survive the trip.
    EXPECT_EQ(QImage(a + "/m.PNG").pixel(7, 5), QImage(a + "/m.bmp").pixel(7, 5));
    EXPECT_EQ(logLines(), (QStringList{"Converting File - " + a + "/m.bmp To " + a + "/m.PNG" + STAMP,
                                       "Converting File - " + b + "/n.tif To " + a + "/n.PNG" + STAMP}));
    EXPECT_EQ(status(), "      2 Files Copied/Converted - 01-02-2031   03:04:05   of    2 Total Files");
    EXPECT_EQ(kv::textfile::readLines(path("ConvLog.Txt")), logLines());
    EXPECT_TRUE(tab().Image6->isVisible());
    EXPECT_FALSE(tab().Image6->pixmap().isNull());
}

TEST_F(BatchConvertTest, JpegsGoThroughTheFastPathToEveryTarget) {
    const QString a = folder("a");
    list({picture(a + "/p.jpg", "JPEG", 64, 48)});
    const std::pair<QString, QString> targets[] = {{PNG, "PNG"},
                                                   {"BMP Formats(BMP)", "BMP"},
                                                   {"TIFF Formats(TIF)", "TIF"},
                                                   {"Truevision TARGA Format (TGA)", "TGA"}};
    for (const auto& [type, ext] : targets) {
        choose(type, "24 Bits");
        run();
        kv::ImagingBitmap out;
        out.Load(a + "/p." + ext);
        EXPECT_EQ(QSize(out.BitmapWidth(), out.BitmapHeight()), QSize(64, 48)) << ext.toStdString();
        // The colours keep their order.
        const QColor want = QImage(a + "/p.jpg").pixelColor(50, 40), got = out.image().pixelColor(50, 40);
        EXPECT_LE(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                      std::abs(want.blue() - got.blue()),
                  12)
            << ext.toStdString();
        EXPECT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    1 Total Files")
            << ext.toStdString();
    }
}

// A camera's JPEG held turned (Exif orientation 6) is converted as it was held, to a format without an
// orientation (PNG by libvips' road, BMP by the program's own rows).
TEST_F(BatchConvertTest, AJpegHeldTurnedIsConvertedAsItWasHeld) {
    const QString a = folder("a");
    QImage stored(120, 80, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(writeExifJpeg(a + "/turned.jpg", stored, 6));
    list({a + "/turned.jpg"});
    for (const auto& [type, ext] : {std::pair<QString, QString>{PNG, "PNG"}, {"BMP Formats(BMP)", "BMP"}}) {
        SCOPED_TRACE(ext.toStdString());
        choose(type, "24 Bits");
        run();
        QImageReader reader(a + "/turned." + ext);
        reader.setAutoTransform(true);
        const QImage out = reader.read();
        ASSERT_EQ(out.size(), QSize(80, 120));
        EXPECT_GT(qRed(out.pixel(70, 60)), 200);
        EXPECT_GT(qBlue(out.pixel(10, 60)), 200);
    }
}

// The fast path's BMP: rows written a block at a time, bottom up, padded to four bytes; an odd width and
// more rows than one block hold must come out pixel for pixel.
TEST_F(BatchConvertTest, ABigPngBecomesTheSameBmpPixelForPixel) {
    const QString a = folder("a");
    list({picture(a + "/wide.png", "PNG", 701, 650)});
    choose("BMP Formats(BMP)", "24 Bits");
    run();
    const QImage bmp(a + "/wide.BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(QFileInfo(a + "/wide.BMP").size(), 54 + 2104 * 650) << "rows of 701 x 3 bytes padded to 2104";
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), QImage(a + "/wide.png").convertToFormat(QImage::Format_RGB32));
}

// Every target type that can be written gives that format's bytes, from a JPEG (the fast path) and from
// a pixmap (names no target has, so nothing is converted onto its own source).
TEST_F(BatchConvertTest, EveryWritableTargetWritesItsFormatsBytes) {
    const QString a = folder("a");
    list({picture(a + "/p.jpeg", "JPEG", 48, 32), picture(a + "/q.ppm", "PPM", 40, 30)});
    for (const QString& type : kv::DistributePanel::conversionTypes()) {
        const QString ext = type.mid(type.lastIndexOf('(') + 1).chopped(1).toUpper();
        const int number = kv::GetImageFileFormat(ext);
        if (!kv::imaging::canWrite(number)) continue;
        choose(type, "24 Bits");
        run();
        for (const QString& name : {a + "/p.", a + "/q."})
            EXPECT_TRUE(hasFormatMagic(readFile(name + ext), number)) << (name + ext).toStdString();
    }
}

TEST_F(BatchConvertTest, ABadFileGivesOneErrorLineAndTheRunGoesOn) {
    const QString a = folder("a");
    list({file(a + "/notes.txt", "just words"), picture(a + "/m.bmp", "BMP"), file(a + "/noext", "x")});
    choose(PNG, "24 Bits");
    run();
    // Each failed file's line says why.
    EXPECT_EQ(logLines(), (QStringList{"Error Converting File - " + a + "/notes.txt To " + a + "/notes.PNG - " +
                                           kv::imagingErrorText(kv::IMG_ERR_INVALID_FORMAT) + STAMP,
                                       "Converting File - " + a + "/m.bmp To " + a + "/m.PNG" + STAMP,
                                       "Error Converting File - " + a + "/noext To " + a +
                                           "/noext - the file name has no extension" + STAMP}));
    EXPECT_EQ(names(a), (QStringList{"m.PNG", "m.bmp", "noext", "notes.txt"}));
    EXPECT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    3 Total Files");
}

// A FIFO in the list gives its error line at once, without waiting for a writer, and the run goes on.
TEST_F(BatchConvertTest, AFifoGivesItsErrorLineWithoutWaiting) {
    const QString a = folder("a");
    FifoWatch fifo(a + "/pipe.bmp");
    ASSERT_TRUE(fifo.made());
    list({a + "/pipe.bmp", picture(a + "/m.bmp", "BMP")});
    choose(PNG, "24 Bits");
    run();
    EXPECT_FALSE(fifo.waitedOn()) << "the conversion sat in open() until a writer came";
    EXPECT_EQ(logLines(), (QStringList{"Error Converting File - " + a + "/pipe.bmp To " + a + "/pipe.PNG - " +
                                           kv::imagingErrorText(kv::IMG_ERR_OPEN) + STAMP,
                                       "Converting File - " + a + "/m.bmp To " + a + "/m.PNG" + STAMP}));
    EXPECT_EQ(names(a), (QStringList{"m.PNG", "m.bmp", "pipe.bmp"}));
}

namespace {

// A JPEG's markers up to its picture data: each segment's marker byte, the JFIF segment's unit and
// densities (empty without one), and the quantisation tables (the quality it was written at).
struct JpegHead {
    QList<int> markers;
    QByteArray jfif;
    QByteArray tables;
};
JpegHead jpegHead(const QByteArray& bytes) {
    JpegHead h;
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF) {
        const int marker = uchar(bytes[at + 1]);
        if (marker == 0xDA) break;
        const int length = (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
        h.markers << marker;
        if (marker == 0xE0 && bytes.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) h.jfif = bytes.mid(at + 11, 5);
        if (marker == 0xDB) h.tables += bytes.mid(at + 4, length - 2);
        at += 2 + length;
    }
    return h;
}

// A photo-like JPEG with the given JFIF unit and densities, an Exif block and a colour profile.
QString jfifJpeg(const QString& path, QSize size, int unit, int x, int y) {
    QImage image(size, QImage::Format_RGB32);
    for (int j = 0; j < size.height(); ++j)
        for (int i = 0; i < size.width(); ++i)
            image.setPixel(i, j, qRgb((i * 255) / size.width(), (j * 255) / size.height(), ((i / 9 + j / 7) % 2) * 200));
    image.setColorSpace(QColorSpace::SRgb);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    QByteArray bytes = buffer.data();
    EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
    bytes[13] = char(unit);
    bytes[14] = char(x >> 8);
    bytes[15] = char(x & 0xFF);
    bytes[16] = char(y >> 8);
    bytes[17] = char(y & 0xFF);
    // An empty Exif block (a TIFF header and no entries) after the JFIF segment.
    const QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((exif.size() + 2) >> 8));
    app1.append(char((exif.size() + 2) & 0xFF));
    bytes.insert(20, app1 + exif);
    writeFile(path, bytes);
    return path;
}

double meanDifference(const QImage& a, const QImage& b, int* largest) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    *largest = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(d);
                *largest = std::max(*largest, std::abs(d));
            }
        }
    return double(sum) / (3.0 * x.width() * x.height());
}

} // namespace

// JPEG to JPEG streams from the decoder into the encoder; the file is what loading the picture and saving
// it with the program's own JPEG writer gives: the same size, resolution, quality and blocks (no Exif, no
// profile), pixels within the decoders' rounding.
TEST_F(BatchConvertTest, AJpegToJpegIsThePictureTheProgramsOwnSaveWrites) {
    const QString a = folder("a"), old = folder("old");
    struct Case {
        const char* name;
        QSize size;
        int unit, x, y; // the source's JFIF density
    };
    const Case cases[] = {{"dpi", {301, 203}, 1, 300, 150}, {"dpcm", {64, 200}, 2, 50, 50}, {"aspect", {130, 97}, 0, 1, 1}};
    QStringList sources;
    for (const Case& c : cases)
        sources << jfifJpeg(a + "/" + c.name + ".jpeg", c.size, c.unit, c.x, c.y);
    list(sources);
    choose("JPEG Format(JPG)", "24 Bits");
    run();
    ASSERT_EQ(status(), "      3 Files Copied/Converted - 01-02-2031   03:04:05   of    3 Total Files");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString converted = a + "/" + c.name + ".JPG", reference = old + "/" + c.name + ".jpg";
        kv::ImagingBitmap b;
        b.Load(a + "/" + c.name + ".jpeg");
        // The window's save of the photo opened, its data kept as batch convert keeps it.
        ASSERT_EQ(b.Save(reference, 10, 24, G().JPEG_QUALITY, false,
                         kv::imaging::PhotoMetadata::read(a + "/" + c.name + ".jpeg")),
                  0);
        const QByteArray got = readFile(converted), want = readFile(reference);
        const JpegHead gotHead = jpegHead(got), wantHead = jpegHead(want);
        EXPECT_EQ(gotHead.markers, wantHead.markers) << "the same blocks";
        EXPECT_FALSE(gotHead.jfif.isEmpty());
        EXPECT_EQ(gotHead.jfif.toHex().toStdString(), wantHead.jfif.toHex().toStdString()) << "the resolution";
        const QImage gotImage(converted), wantImage(reference);
        ASSERT_EQ(gotImage.size(), c.size);
        ASSERT_EQ(wantImage.size(), c.size);
        EXPECT_EQ(gotImage.dotsPerMeterX(), wantImage.dotsPerMeterX());
        EXPECT_EQ(gotImage.dotsPerMeterY(), wantImage.dotsPerMeterY());
        int largest = 0;
        EXPECT_LT(meanDifference(gotImage, wantImage, &largest), 1.0);
        EXPECT_LE(largest, 16);
        // The same quality: the files are of about the same length.
        EXPECT_NEAR(double(got.size()) / want.size(), 1.0, 0.05);
    }
    kv::ImagingBitmap dpi;
    dpi.Load(a + "/dpi.JPG");
    EXPECT_EQ(dpi.InfoXRes, 300);
    EXPECT_EQ(dpi.InfoYRes, 150);
}

namespace {

// A PNG whose pHYs chunk is the given one (empty: none).
QString pngWithPhys(const QString& path, const QByteArray& phys) {
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    const QByteArray bytes = buffer.data();
    QByteArray out = bytes.left(8);
    for (qsizetype pos = 8; pos + 12 <= bytes.size();) {
        const qsizetype length = qsizetype(quint8(bytes[pos])) << 24 | quint8(bytes[pos + 1]) << 16 |
                                 quint8(bytes[pos + 2]) << 8 | quint8(bytes[pos + 3]);
        const QByteArray type = bytes.mid(pos + 4, 4);
        if (type == "IDAT" && !phys.isEmpty()) out += kvtest::png::chunk("pHYs", phys);
        if (type != "pHYs") out += bytes.mid(pos, 12 + length);
        pos += 12 + length;
    }
    writeFile(path, out);
    return path;
}

} // namespace

// A PNG converted to JPEG has the resolution the program's own decode and save give it: its pHYs where that
// is in metres, else what a new picture has (a PNG without one is not 72 dpi).
TEST_F(BatchConvertTest, APngToJpegHasTheResolutionTheProgramsOwnSaveGives) {
    using kvtest::png::be32;
    const QString a = folder("a"), old = folder("old");
    const QByteArray metres = be32(11811) + be32(5906) + QByteArray(1, 1);
    const QByteArray aspect = be32(3) + be32(2) + QByteArray(1, 0);
    const QStringList names = {"metres", "aspect", "none"};
    list({pngWithPhys(a + "/metres.png", metres), pngWithPhys(a + "/aspect.png", aspect),
          pngWithPhys(a + "/none.png", {})});
    choose("JPEG Format(JPG)", "24 Bits");
    run();
    ASSERT_EQ(status(), "      3 Files Copied/Converted - 01-02-2031   03:04:05   of    3 Total Files");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        kv::ImagingBitmap b;
        b.Load(a + "/" + name + ".png");
        const QString reference = old + "/" + name + ".jpg";
        ASSERT_EQ(b.Save(reference, 10, 24, G().JPEG_QUALITY, false), 0);
        EXPECT_EQ(jpegHead(readFile(a + "/" + name + ".JPG")).jfif.toHex().toStdString(),
                  jpegHead(readFile(reference)).jfif.toHex().toStdString());
    }
    kv::ImagingBitmap dpi;
    dpi.Load(a + "/metres.JPG");
    EXPECT_EQ(dpi.InfoXRes, 300);
    EXPECT_EQ(dpi.InfoYRes, 150);
}

// A batch convert writes at the quality Save As takes from the option: a value outside 1..100 (0 among
// them) writes at 10, and the option keeps its value.
TEST_F(BatchConvertTest, TheQualityOptionIsTakenAsSaveAsTakesIt) {
    const QString a = folder("a"), old = folder("old");
    list({pngWithPhys(a + "/q.png", {})});
    choose("JPEG Format(JPG)", "24 Bits");
    const struct {
        int option;
        int factor;
    } rows[] = {{0, 10}, {101, 10}, {37, 37}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.option);
        QFile::remove(a + "/q.JPG");
        G().JPEG_QUALITY = r.option;
        run();
        ASSERT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    1 Total Files");
        kv::ImagingBitmap b;
        b.Load(a + "/q.png");
        const QString reference = old + QStringLiteral("/q%1.jpg").arg(r.option);
        ASSERT_EQ(b.Save(reference, 10, 24, r.factor, false), 0);
        const QByteArray tables = jpegHead(readFile(a + "/q.JPG")).tables;
        EXPECT_FALSE(tables.isEmpty());
        EXPECT_EQ(tables.toHex().toStdString(), jpegHead(readFile(reference)).tables.toHex().toStdString());
        EXPECT_EQ(G().JPEG_QUALITY, r.option);
    }
}

// A pHYs out of range on either side (a damaged chunk's 0x7FFFFFFF, or a zero beside a good value) states
// no resolution: Load gives the PNG 96 x 96, not the good side alone, and the converted picture the same.
TEST_F(BatchConvertTest, APngResolutionOutOfRangeIsConvertedAsLoadTakesIt) {
    using kvtest::png::be32;
    const QString a = folder("a");
    const QByteArray unit = QByteArray(1, 1);
    const QList<QPair<QString, QByteArray>> cases = {{"both", be32(0x7FFFFFFF) + be32(0x7FFFFFFF) + unit},
                                                     {"wide", be32(0x7FFFFFFF) + be32(3780) + unit},
                                                     {"zero", be32(0) + be32(11811) + unit}};
    QStringList files;
    for (const auto& c : cases)
        files << pngWithPhys(a + "/" + c.first + ".png", c.second);
    list(files);
    choose("JPEG Format(JPG)", "24 Bits");
    run();
    ASSERT_EQ(status(), "      3 Files Copied/Converted - 01-02-2031   03:04:05   of    3 Total Files");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        kv::ImagingBitmap png, jpeg;
        png.Load(a + "/" + c.first + ".png");
        jpeg.Load(a + "/" + c.first + ".JPG");
        EXPECT_EQ(png.InfoXRes, 96);
        EXPECT_EQ(png.InfoYRes, 96);
        EXPECT_EQ(jpeg.InfoXRes, 96);
        EXPECT_EQ(jpeg.InfoYRes, 96);
    }
}

// A JPEG cut short fails in the middle of its stream: its error line, and neither the converted file nor
// the work file is left; the next file converts.
TEST_F(BatchConvertTest, AJpegCutShortGivesItsErrorLineAndLeavesNothing) {
    const QString a = folder("a");
    const QByteArray whole = readFile(jfifJpeg(a + "/whole.jpeg", {400, 300}, 1, 96, 96));
    file(a + "/cut.jpeg", whole.left(whole.size() / 2));
    list({a + "/cut.jpeg", a + "/whole.jpeg"});
    choose("JPEG Format(JPG)", "24 Bits");
    run();
    EXPECT_EQ(logLines(), (QStringList{"Error Converting File - " + a + "/cut.jpeg To " + a + "/cut.JPG - " +
                                           kv::imagingErrorText(kv::IMG_ERR_INVALID_FORMAT) + STAMP,
                                       "Converting File - " + a + "/whole.jpeg To " + a + "/whole.JPG" + STAMP}));
    EXPECT_EQ(names(a), (QStringList{"cut.jpeg", "whole.JPG", "whole.jpeg"}));
}

// The preview of each converted JPEG comes from its reduced decode: the picture fitted into the preview's
// square with its proportions, its colours where they were.
TEST_F(BatchConvertTest, ThePreviewShowsTheConvertedPicture) {
    const QString a = folder("a");
    choose("BMP Formats(BMP)", "24 Bits");
    const int box = std::min(tab().Image6->width(), tab().Image6->height());
    for (const QSize size : {QSize(640, 320), QSize(300, 600), QSize(40, 30)}) {
        SCOPED_TRACE(size.width());
        // Left half red, right half blue, a green band along the bottom quarter.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter p(&image);
        p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
        p.fillRect(0, size.height() * 3 / 4, size.width(), size.height() - size.height() * 3 / 4, Qt::green);
        p.end();
        const QString name = a + QString("/p%1.jpg").arg(size.width());
        ASSERT_TRUE(image.save(name, "JPEG", 95));
        tab().List8_0->clear();
        list({name});
        run();
        ASSERT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    1 Total Files");
        const QImage preview = tab().Image6->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(std::max(preview.width(), preview.height()), box);
        EXPECT_NEAR(double(preview.width()) / preview.height(), double(size.width()) / size.height(), 0.05);
        const int w = preview.width(), h = preview.height();
        auto near = [](QRgb got, QColor want) {
            return std::abs(qRed(got) - want.red()) + std::abs(qGreen(got) - want.green()) +
                       std::abs(qBlue(got) - want.blue()) <=
                   60;
        };
        EXPECT_TRUE(near(preview.pixel(w / 4, h / 4), Qt::red));
        EXPECT_TRUE(near(preview.pixel(w * 3 / 4, h / 4), Qt::blue));
        EXPECT_TRUE(near(preview.pixel(w / 2, h * 7 / 8), Qt::green));
    }
}

TEST_F(BatchConvertTest, AFileOfTheTargetTypeIsAskedAboutFirst) {
    const QString a = folder("a");
    const QString m = picture(a + "/m.png", "PNG");
    const QByteArray before = readFile(m);
    list({m});
    choose(PNG, "24 Bits");
    dialogs->answerMessage(AnswerNo);
    run();
    // The question says the file is the picture itself, not a file in the way.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"File - " + m + " is the Picture being Converted. Do you want to "
                                                                   "Replace the Picture with its Converted Picture?"});
    EXPECT_EQ(readFile(m), before);
    EXPECT_EQ(names(a), QStringList{"m.png"});
    EXPECT_EQ(logLines(), QStringList{"File - " + m + " already Exists in this Destination Location - " + m +
                                      " not Converted" + STAMP});
    EXPECT_EQ(status(), "      0 Files Copied/Converted - 01-02-2031   03:04:05   of    1 Total Files");
    // Yes replaces it with the converted picture, and nothing else is left beside it.
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(a), QStringList{"m.png"});
    EXPECT_EQ(QImage(m).size(), QSize(40, 30));
    EXPECT_EQ(logLines().size(), 1);
}

// A source already of the target type is never replaced by its own conversion: with a destination folder
// the converted picture goes there and the source stays byte for byte; a file of that name in the
// destination is what the question names, and No keeps both.
TEST_F(BatchConvertTest, ASourceOfTheTargetTypeGoesToTheDestinationAndStays) {
    const QString a = folder("a"), out = folder("out");
    const QString pages = a + "/pages.tif";
    ASSERT_TRUE(writeRedGreenBlueTiff(pages));
    QImage deep(24, 16, QImage::Format_RGBX64);
    deep.fill(QColor::fromRgba64(40000, 20000, 10000));
    const QString wide = a + "/deep.TIF";
    ASSERT_TRUE(deep.save(wide, "TIFF"));
    const QByteArray pagesBefore = readFile(pages), wideBefore = readFile(wide);
    list({pages, wide});
    choose("TIFF Formats(TIF)", "24 Bits");
    tab().Text4_0->setText(out);
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(readFile(pages), pagesBefore);
    EXPECT_EQ(readFile(wide), wideBefore);
    EXPECT_EQ(names(a), (QStringList{"deep.TIF", "pages.tif"}));
    EXPECT_EQ(names(out), (QStringList{"deep.TIF", "pages.TIF"}));
    const QImage converted(out + "/pages.TIF");
    EXPECT_EQ(converted.size(), QSize(30, 20));
    EXPECT_EQ(converted.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(QImage(out + "/deep.TIF").size(), QSize(24, 16));
    EXPECT_EQ(logLines(), (QStringList{"Converting File - " + pages + " To " + out + "/pages.TIF" + STAMP,
                                       "Converting File - " + wide + " To " + out + "/deep.TIF" + STAMP}));

    // Again: the files in the destination are asked about, never the sources.
    const QByteArray outBefore = readFile(out + "/pages.TIF");
    dialogs->clear();
    dialogs->answerMessage(AnswerNo);
    dialogs->answerMessage(AnswerNo);
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"File - " + out + "/pages.TIF already Exists in this Destination Location. Do you want "
                                             "to Replace the File?",
                           "File - " + out + "/deep.TIF already Exists in this Destination Location. Do you want "
                                             "to Replace the File?"}));
    EXPECT_EQ(readFile(out + "/pages.TIF"), outBefore);
    EXPECT_EQ(readFile(pages), pagesBefore);
    EXPECT_EQ(readFile(wide), wideBefore);
    EXPECT_EQ(names(a), (QStringList{"deep.TIF", "pages.tif"}));
    EXPECT_EQ(names(out), (QStringList{"deep.TIF", "pages.TIF"}));
}

// TIFFs of each compression (one page, and three pages) converted to TIFF into another folder: each written
// in the compression its source had, every page of it; a source of another format gives an uncompressed
// TIFF.
TEST_F(BatchConvertTest, ATiffConvertedToTiffKeepsTheCompressionItHad) {
    const QString a = folder("a"), out = folder("out");
    QImage bands(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixel(x, y, (x / 20 + y / 15) % 2 ? qRgb(250, 240, 10) : qRgb(20, 60, 200));
    struct Source {
        QString name;
        int compression;
        int pages;
    };
    const Source sources[] = {{"lzw.tif", COMPRESSION_LZW, 1},
                              {"deflate.tif", COMPRESSION_ADOBE_DEFLATE, 1},
                              {"packbits.tif", COMPRESSION_PACKBITS, 1},
                              {"none.tif", COMPRESSION_NONE, 1},
                              {"pages.tif", COMPRESSION_LZW, 3}};
    QStringList files;
    for (const Source& s : sources) {
        std::vector<TiffPage> pages(size_t(s.pages), TiffPage{bands, {}});
        ASSERT_TRUE(writeTiffPages(a + "/" + s.name, pages, s.compression));
        files << a + "/" + s.name;
    }
    files << picture(a + "/photo.png", "PNG", 40, 30);
    list(files);
    choose("TIFF Formats(TIF)", "24 Bits");
    tab().Text4_0->setText(out);
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name.toStdString());
        const QString converted = out + "/" + QFileInfo(s.name).completeBaseName() + ".TIF";
        ASSERT_EQ(QImageReader(converted).imageCount(), s.pages);
        for (int i = 0; i < s.pages; ++i)
            EXPECT_EQ(tiffCompression(converted, i), s.compression) << "page " << i;
        EXPECT_EQ(QImage(converted).convertToFormat(QImage::Format_RGB32), bands);
    }
    EXPECT_EQ(tiffCompression(out + "/photo.TIF", 0), COMPRESSION_NONE);
}

// On a full disk every writer of the run says so (the system's reason, not a picture it could not write),
// and leaves nothing: the fast road's JPEG writer and BMP rows, and the program's own codecs.
namespace {

// What libtiff says walking every directory of a file: its pages' first pixels, and every error on the way.
struct TiffWalk {
    std::vector<QRgb> firstPixels;
    QStringList errors;
};

TiffWalk walkTiff(const QString& file) {
    return {tiffFirstPixels(file), kvtest::tiffErrors(file)};
}

} // namespace

// A TIFF of several pages converted to TIFF keeps its pages from the page the options load on, each whole,
// in a file every TIFF reader reads to its end: no directory of the source's other pages is carried into it
// with the camera data. To a type of one page, the page loaded is converted, in a file of that page alone.
TEST_F(BatchConvertTest, ATiffOfSeveralPagesKeepsItsPagesInAFileReadWhole) {
    const QString a = folder("a"), out = folder("out");
    const QString pages = a + "/pages.tif";
    ASSERT_TRUE(writeRedGreenBlueTiff(pages));
    const QByteArray before = readFile(pages);
    const struct Row {
        const char* name;
        int loadPage;
        std::vector<QRgb> kept;
    } rows[] = {
        {"from the first page", 1, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
        {"from the second page", 2, {qRgb(0, 255, 0), qRgb(0, 0, 255)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(out + "/pages.TIF");
        G().LOAD_PAGE = r.loadPage;
        tab().List8_0->clear();
        list({pages});
        choose("TIFF Formats(TIF)", "24 Bits");
        tab().Text4_0->setText(out);
        run();
        EXPECT_EQ(logLines(), QStringList{"Converting File - " + pages + " To " + out + "/pages.TIF" + STAMP});
        const TiffWalk walk = walkTiff(out + "/pages.TIF");
        EXPECT_EQ(walk.firstPixels, r.kept);
        EXPECT_TRUE(walk.errors.isEmpty()) << walk.errors.join('|').toStdString();
        EXPECT_EQ(readFile(pages), before);
    }
    G().LOAD_PAGE = 1;
    tab().List8_0->clear();
    list({pages});
    choose(PNG, "24 Bits");
    tab().Text4_0->setText(out);
    run();
    const QImage png(out + "/pages.PNG");
    EXPECT_EQ(png.size(), QSize(30, 20));
    EXPECT_EQ(png.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(readFile(pages), before);
}

TEST_F(BatchConvertTest, OnAFullDiskEachWriterSaysDiskFullAndLeavesNothing) {
    const struct Row {
        const char* name;
        const char* source;
        const char* sourceFormat;
        const char* type;
        const char* ext;
        bool besideSource; // converted beside its source, else straight into the destination
    } rows[] = {
        {"a JPEG to JPEG", "p.jpg", "JPEG", "JPEG Format(JPG)", "JPG", false},
        {"a JPEG to BMP", "c.jpg", "JPEG", "BMP Formats(BMP)", "BMP", true},
        {"a BMP to BMP", "b.bmp", "BMP", "BMP Formats(BMP)", "BMP", false},
        {"a PNG to PNG", "q.png", "PNG", "Portable Network Graphics Format (PNG)", "PNG", false},
        {"a TIFF to TIFF", "t.tif", "TIFF", "TIFF Formats(TIF)", "TIF", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        kvtest::SmallDisk disk(qint64(1) << 20);
        KV_REQUIRE_MOUNTED(disk);
        const QString s = disk.path("s"), d = disk.path("d");
        ASSERT_TRUE(QDir().mkpath(s) && QDir().mkpath(d));
        const QString source = picture(s + "/" + r.source, r.sourceFormat, 200, 150);
        const QByteArray before = readFile(source);
        ASSERT_TRUE(disk.fill());
        tab().List8_0->clear();
        list({source});
        choose(r.type, "24 Bits");
        tab().Text4_0->setText(r.besideSource ? s : d);
        run();
        const QString base = QFileInfo(source).completeBaseName() + "." + r.ext;
        const QString target = (r.besideSource ? s : d) + "/" + base;
        EXPECT_EQ(logLines(), (QStringList{"Error Converting File - " + source + " To " + target + " - Disk full" +
                                           STAMP}));
        EXPECT_EQ(readFile(source), before);
        EXPECT_EQ(names(s), (QStringList{r.source}));
        EXPECT_TRUE(names(d).isEmpty()) << names(d).join('|').toStdString();
    }
}

// Converted beside its source, the copy into a full destination fails there: its line names the
// destination, and the whole converted file stays beside the source.
TEST_F(BatchConvertTest, ACopyRefusedByAFullDestinationNamesTheDestination) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString a = folder("a"), d = disk.path("d");
    ASSERT_TRUE(QDir().mkpath(d));
    const QString source = picture(a + "/p.jpg", "JPEG", 200, 150);
    ASSERT_TRUE(disk.fill());
    list({source});
    choose("TIFF Formats(TIF)", "24 Bits");
    tab().Text4_0->setText(d);
    run();
    EXPECT_EQ(logLines(),
              (QStringList{"Error Converting File - " + source + " To " + d + "/p.TIF - Disk full" + STAMP}));
    EXPECT_EQ(names(a), (QStringList{"p.TIF", "p.jpg"}));
    EXPECT_EQ(QImage(a + "/p.TIF").size(), QSize(200, 150));
    EXPECT_TRUE(names(d).isEmpty()) << names(d).join('|').toStdString();
}

// What a killed run left where a convert writes (its work files beside the converted pictures, its copies on
// their way into the destination) goes with the next convert; what a running copy of the program is
// writing, a file set aside in a rename, and names not of the program's own form stay.
TEST_F(BatchConvertTest, TheNextConvertRemovesWhatAKilledRunLeft) {
    const QString a = folder("a"), out = folder("out");
    const qint64 ended = endedPid();
    const QStringList gone{leftoverName(".", "m.PNG", "work", ended), leftoverName(".", "big.PNG", "work", ended)};
    const QStringList goneOut{leftoverName(".", "m.PNG", "part", ended)};
    const QStringList stay{leftoverName(".", "k.PNG", "work", ownPid()), leftoverName(".", "m.PNG", "replaced", ended),
                           ".m.PNG.work-0123abcd", leftoverName(".", "m.PNG", "work", ended, "0123abcX")};
    for (const QString& n : gone + stay)
        file(a + "/" + n, QByteArray(1000, 'w'));
    for (const QString& n : goneOut)
        file(out + "/" + n, QByteArray(1000, 'p'));
    list({picture(a + "/m.bmp", "BMP")});
    choose(PNG, "24 Bits");
    tab().Text4_0->setText(out);
    run();
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().front().startsWith("Converting File - ")) << logLines().front().toStdString();
    QStringList expected = stay + QStringList{"m.PNG", "m.bmp"};
    expected.sort();
    EXPECT_EQ(names(a), expected);
    EXPECT_EQ(names(out), QStringList{"m.PNG"});
}

// Every picture type's name can be read whole in the box, and the boxes stand clear of the list.
TEST_F(BatchConvertTest, TheTypeBoxShowsEveryNameWhole) {
    QComboBox* box = tab().CMBCNVTYPE;
    ASSERT_TRUE(box->isVisible());
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        QApplication::processEvents();
        const int need = box->lineEdit()->fontMetrics().horizontalAdvance(box->itemText(i));
        EXPECT_LE(need, box->lineEdit()->width() - 4) << box->itemText(i).toStdString();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{tab().CMBCNVTYPE, tab().CMBCNVBIT, tab().Label6[3]}) {
        EXPECT_FALSE(w->geometry().intersects(tab().List8_0->geometry())) << w->objectName().toStdString();
        for (QWidget* b : std::initializer_list<QWidget*>{tab().AddRenBtn, tab().RenDeleteBtn, tab().RenClearBtn})
            EXPECT_FALSE(w->geometry().intersects(b->geometry()))
                << w->objectName().toStdString() << " " << b->objectName().toStdString();
    }
    EXPECT_FALSE(tab().CMBCNVTYPE->geometry().intersects(tab().CMBCNVBIT->geometry()));
}

TEST_F(BatchConvertTest, ATypedTypeIsNoChoice) {
    list({picture(path("a/m.bmp"), "BMP")});
    QTest::mouseClick(tab().CMBCNVTYPE->lineEdit(), Qt::LeftButton);
    tab().CMBCNVTYPE->lineEdit()->selectAll();
    QTest::keyClicks(tab().CMBCNVTYPE->lineEdit(), "Something else");
    run();
    EXPECT_EQ(logLines(), QStringList{QString("Error for File Convert -  0 -  - 01-02-2031  03:04:05")});
    EXPECT_EQ(status(), logLines().front());
    // Said in a box, not only in the log behind the list.
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Files cannot be Converted To - Something else - this is no File Type of the List. Select "
                          "a Type to Convert To from the List"});
    EXPECT_FALSE(tab().Label6[0]->isVisible());
    EXPECT_EQ(names(path("a")), QStringList{"m.bmp"});
}

TEST_F(BatchConvertTest, OneBitPbmAndTargetsNothingWrites) {
    const QString a = folder("a");
    list({picture(a + "/m.bmp", "BMP")});
    choose("Portable Bitmap Utilities (PBM)", "1 Bit");
    run();
    EXPECT_TRUE(readFile(a + "/m.PBM").startsWith("P4"));
    // The start choice, a type nothing here writes: the reason is on the screen before any work.
    choose("LEAD Compressed(CMP)", "24 Bits");
    dialogs->clear();
    run();
    const QString reason = "Files cannot be Converted To LEAD Compressed(CMP) - this File Type cannot be Written. "
                           "Select another Type to Convert To";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{reason});
    EXPECT_EQ(status(), reason);
    EXPECT_EQ(logLines(), QStringList{reason + STAMP});
    EXPECT_EQ(names(a), (QStringList{"m.PBM", "m.bmp"}));
}

TEST_F(BatchConvertTest, ADestinationFileIsAskedAboutToo) {
    const QString a = folder("a"), out = folder("out");
    file(out + "/m.PNG", "old");
    list({picture(a + "/m.bmp", "BMP"), picture(a + "/k.bmp", "BMP")});
    choose(PNG, "24 Bits");
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerNo);
    run();
    EXPECT_EQ(readFile(out + "/m.PNG"), "old");
    EXPECT_EQ(names(out), (QStringList{"k.PNG", "m.PNG"}));
    EXPECT_EQ(names(a), (QStringList{"k.PNG", "k.bmp", "m.bmp"}));
}

// A second run where every target is there and the user keeps them all: each kept file has its line with
// the reason, and the log file and the log view hold this run's lines, not the first run's.
TEST_F(BatchConvertTest, ARunWhereEveryTargetIsKeptLogsEachFileAndIsItsOwnLog) {
    const QString a = folder("a"), out = folder("out");
    list({picture(a + "/m.bmp", "BMP"), picture(a + "/k.bmp", "BMP")});
    choose(PNG, "24 Bits");
    tab().Text4_0->setText(out);
    run();
    ASSERT_EQ(logLines().size(), 2);
    ASSERT_EQ(names(out), (QStringList{"k.PNG", "m.PNG"}));

    dialogs->clear();
    for (int i = 0; i < 2; ++i)
        dialogs->answerMessage(AnswerNo); // each file beside its source is kept
    run();
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
    const QStringList kept{"File - " + a + "/m.PNG already Exists in this Destination Location - " + a +
                               "/m.bmp not Converted" + STAMP,
                           "File - " + a + "/k.PNG already Exists in this Destination Location - " + a +
                               "/k.bmp not Converted" + STAMP};
    EXPECT_EQ(logLines(), kept);
    EXPECT_EQ(status(), "      0 Files Copied/Converted - 01-02-2031   03:04:05   of    2 Total Files");
    EXPECT_EQ(kv::textfile::readLines(path("ConvLog.Txt")), kept);
    window->ToolBarComp1->click("ID_DstOpenDistribution");
    ASSERT_TRUE(tab().List8_1->isVisible());
    EXPECT_EQ(logLines(), kept) << "the log view shows the run just made";
    window->ToolBarComp1->click("ID_DstOpenDistribution");
}

// Closing the main window during a run (Alt+F4, the window manager's close, Exit) asks to cancel it: Yes
// stops the run at its next file while the window stays up, and the window closes by itself afterwards;
// No lets the run end and keeps the window. A logout's SIGTERM stops it unasked.
class BatchCloseTest : public BatchConvertTest {
  protected:
    enum Road { Yes, No, Term };
    void closeDuringRun(Road road) {
        const QString a = listSixBitmapsForPng();
        if (road != Term) dialogs->answerMessage(road == Yes ? kv::dialogs::AnswerYes : kv::dialogs::AnswerNo);
        // The close that comes once the run has ended is counted and kept from the fixture's window.
        CloseCounter closes(window.get());
        bool stayed = false;
        QObject::connect(&tab(), &kv::DistributePanel::logLineAdded, &tab(), [&] {
            if (closes.count > 0) return;
            if (road == Term) window->Terminate();
            else window->ToolBarComp1->click("ID_mnuExit");
            stayed = window->isVisible();
        });
        run();
        EXPECT_TRUE(stayed) << "the window stays up while the run ends";
        const QStringList asked{"Converting Files\nis not finished. Do you want to Cancel it and Exit?"};
        EXPECT_EQ(dialogs->messageTexts(), road == Term ? QStringList{} : asked);
        if (road == No) {
            EXPECT_EQ(logLines().size(), 6);
            QCoreApplication::processEvents();
            EXPECT_EQ(closes.count, 1) << "the window stays";
            return;
        }
        EXPECT_EQ(logLines().size(), 1);
        EXPECT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    6 Total Files - Cancelled");
        // The file in hand was finished whole.
        EXPECT_EQ(QImage(a + "/p0.PNG").size(), QSize(300, 200));
        EXPECT_TRUE(QTest::qWaitFor([&] { return closes.count == 2; }, 5000)) << "the window closes afterwards";
    }
};

TEST_F(BatchCloseTest, ExitDuringARunAsksAndYesStopsItAfterTheFileInHandThenCloses) {
    closeDuringRun(Yes);
}
TEST_F(BatchCloseTest, ExitDuringARunAnsweredNoLetsItEndAndKeepsTheWindow) {
    closeDuringRun(No);
}
TEST_F(BatchCloseTest, SigtermDuringARunStopsItUnaskedThenCloses) {
    closeDuringRun(Term);
}

// Cancel pressed while a picture is still being converted is taken before that picture is written: it
// gets no name beside its source nor a copy in the destination, no line says it was converted, and no work
// file stays.
TEST_F(BatchConvertTest, CancelDuringAPicturesConversionWritesNothingOfIt) {
    const QString a = folder("a"), out = folder("out");
    kv::DistributePanel::setConvertThreads(1);
    const QString big = picture(a + "/big.png", "PNG", 4000, 3000);
    const QString next = picture(a + "/next.png", "PNG", 40, 30);
    list({big, next});
    choose("BMP Formats(BMP)", "24 Bits");
    tab().Text4_0->setText(out);
    // The press waits in the queue and is taken as soon as the run lets input through: while the first
    // picture is converted.
    QTimer::singleShot(0, &tab(), [this] { QTest::mouseClick(tab().DstCancelBtn, Qt::LeftButton); });
    run();
    kv::DistributePanel::setConvertThreads(0);
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('|').toStdString();
    EXPECT_EQ(names(a), (QStringList{"big.png", "next.png"}));
    EXPECT_TRUE(names(out).isEmpty()) << names(out).join('|').toStdString();
    EXPECT_EQ(status(), "      0 Files Copied/Converted - 01-02-2031   03:04:05   of    2 Total Files");
    EXPECT_TRUE(tab().DstFuncBtn->isEnabled());
}

// A Cancel pressed before the run (after an earlier run ended, or with nothing running) stops nothing of
// the next run: every picture is converted.
TEST_F(BatchConvertTest, ACancelPressedBeforeTheRunStopsNothingOfIt) {
    const QString a = folder("a"), out = folder("out");
    const QStringList files{picture(a + "/p.bmp", "BMP"), picture(a + "/q.bmp", "BMP")};
    list(files);
    choose(PNG, "24 Bits");
    tab().Text4_0->setText(out);
    QTest::mouseClick(tab().DstCancelBtn, Qt::LeftButton);
    run();
    EXPECT_EQ(logLines().size(), 2) << logLines().join('|').toStdString();
    EXPECT_EQ(names(out), (QStringList{"p.PNG", "q.PNG"}));
    EXPECT_EQ(status(), "      2 Files Copied/Converted - 01-02-2031   03:04:05   of    2 Total Files");
}

TEST_F(BatchConvertTest, CancelAtTheFirstLineCommitsNothingMore) {
    const QString a = listSixBitmapsForPng();
    QObject::connect(&tab(), &kv::DistributePanel::logLineAdded, &tab(),
                     [this] { QTest::mouseClick(tab().DstCancelBtn, Qt::LeftButton); });
    run();
    EXPECT_EQ(logLines().size(), 1);
    QStringList expected = QStringList{"p0.PNG"};
    for (int i = 0; i < 6; ++i)
        expected << QString("p%1.bmp").arg(i);
    expected.sort();
    EXPECT_EQ(names(a), expected);
    EXPECT_EQ(status(), "      1 Files Copied/Converted - 01-02-2031   03:04:05   of    6 Total Files - Cancelled");
    // The file in hand was finished whole: it reads back as the picture.
    EXPECT_EQ(QImage(a + "/p0.PNG").size(), QSize(300, 200));
    // The controls are back for the next run.
    EXPECT_TRUE(tab().DstFuncBtn->isEnabled());
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_DstOpen"));
}
