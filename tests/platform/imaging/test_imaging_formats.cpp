// Format numbers: round trips at the depth asked for, the formats read but not written, and the numbers
// nothing here reads or writes.
#include "testenv.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using kv::ImagingBitmap;
using kv::KvError;

namespace {

// Pictures a format of each depth can hold exactly.
QImage sourcePicture(int bits, bool grey) {
    // Each picture is 64 by 48; in the grey case the value (x * 4 + y) wraps at 256, e.g. x = 63,
    // y = 47 gives 299 & 0xFF = 43.
    const int w = 64, h = 48;
    if (grey) {
        QImage g(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                g.scanLine(y)[x] = static_cast<uchar>((x * 4 + y) & 0xFF);
        return g;
    }
    // Only depth 32 gets a format with an alpha channel. Every other depth is drawn into RGB32
    // with colours picked per depth, and setImage then reduces the picture to the depth it is
    // asked for.
    QImage img(w, h, bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb c;
            switch (bits) {
            case 1:
                // Two colours in 4 by 4 squares. For example, x = 5, y = 0 gives (1 + 0) % 2 = 1,
                // which is white.
                c = ((x / 4 + y / 4) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                break;
            case 4: {
                static const QRgb sixteen[] = {
                    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
                // There are sixteen entries, chosen in 8 by 8 blocks. For example, x = 17, y = 9
                // gives (2 + 1 * 8) % 16 = 10, which is qRgb(0, 255, 0).
                c = sixteen[(x / 8 + (y / 8) * 8) % 16];
                break;
            }
            case 8:
                // Red follows x, green follows y and blue follows x in steps of eight columns. For
                // example, x = 10, y = 3 gives (114, 159, 40).
                c = qRgb((x * 37) % 256, (y * 53) % 256, ((x / 8) * 40) % 256);
                break;
            case 32:
                // Every channel stays inside 0..255 without wrapping. Alpha runs from 128 at y = 0
                // to 222 at y = 47, so every pixel is partly transparent.
                c = qRgba(x * 4, y * 5, 255 - x * 2, 128 + y * 2);
                break;
            default:
                // Covers 24 bits and any other depth. The largest values are 252, 235 and 220, so
                // no channel wraps.
                c = qRgb(x * 4, y * 5, (x + y) * 2);
                break;
            }
            img.setPixel(x, y, c);
        }
    }
    return img;
}

// Mean and largest absolute difference per channel, in 0..255, over every pixel of two pictures.
struct Diff {
    double mean = 0;
    int max = 0;
};

// Both sides are converted to ARGB32 first, so mono, indexed, grey and colour pictures are
// compared channel by channel as colours.
Diff compare(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    Diff d;
    // A size mismatch is marked by a max of 999, which is above any real channel difference of
    // 255. Mean stays 0, so callers that look only at the mean must check the size themselves.
    if (x.size() != y.size()) {
        d.max = 999;
        return d;
    }
    qint64 sum = 0, n = 0;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            // Four channels are counted per pixel, so a 64 by 48 picture gives n = 12288 samples
            // for the mean.
            for (int v :
                 {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                sum += std::abs(v);
                d.max = std::max(d.max, std::abs(v));
                ++n;
            }
        }
    }
    d.mean = double(sum) / double(n);
    return d;
}

// One row of the round-trip table: what is written, at which depth, and what reading the file back
// must give.
struct RoundTrip {
    const char* what;
    // Format number passed to Save; the read-back number is checked separately in readFormat.
    int format;
    // File extension, used only to name the temporary file.
    const char* ext;
    int bits;     // depth of the picture and of the save
    bool grey;    // the picture is 8-bit grey
    int readBits; // depth after reading it back
    bool readGrey;
    int readFormat;  // InfoFormat after reading it back
    double meanDiff; // allowed mean difference per channel (lossy formats)
    QSize readSize;  // size after reading back when the format fixes it
};

class FormatRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The flow is: set the picture at the row's depth, save it, load it, check depth, grey, format,
// file size, size and pixels, then check that GetFileInfo agrees without a decode.
TEST_P(FormatRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTrip& rt = GetParam();
    QTemporaryDir dir;
    ImagingBitmap picture;
    QImage src = sourcePicture(rt.bits, rt.grey);
    // Formats 66 and 68 replace the test picture with a 2592-wide white page. It carries a black
    // bar on rows 10 to 19 across columns 100 to 399, so the reader's fixed line width matches the
    // data.
    if (rt.format == 66 || rt.format == 68) {
        // Raw fax carries no width; the reader takes the 2592-pixel line.
        src = QImage(2592, 40, QImage::Format_RGB32);
        src.fill(Qt::white);
        for (int y = 10; y < 20; ++y)
            for (int x = 100; x < 400; ++x)
                src.setPixel(x, y, qRgb(0, 0, 0));
    }
    // A depth of 0 is used for grey pictures; the assert that follows shows they end up at 8 bits.
    picture.setImage(src, rt.grey ? 0 : rt.bits);
    ASSERT_EQ(picture.BitmapBits(), rt.grey ? 8 : rt.bits);
    const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(rt.ext));
    // The depth argument is 0 here, and each table row expects the file to read back at the
    // picture's own depth (readBits).
    ASSERT_EQ(picture.Save(path, rt.format, 0, 9, false), 0) << rt.what;

    ImagingBitmap back;
    ASSERT_NO_THROW(back.Load(path)) << rt.what;
    EXPECT_EQ(back.BitmapBits(), rt.readBits) << rt.what;
    EXPECT_EQ(back.IsGrayscale(), rt.readGrey) << rt.what;
    EXPECT_EQ(back.InfoFormat, rt.readFormat) << rt.what;
    // InfoSizeDisk must equal the byte count of the file on disk.
    EXPECT_EQ(back.InfoSizeDisk, QFile(path).size());
    const QSize expectedSize = rt.readSize.isValid() ? rt.readSize : src.size();
    EXPECT_EQ(back.image().size(), expectedSize) << rt.what;
    // Pixels are compared only when the format keeps the picture's size; a fixed-size format such
    // as Photo CD would only give the 999 mismatch. The comparison uses picture.image(), not src,
    // so any loss from setImage's depth reduction is not counted against the file format.
    if (!rt.readSize.isValid()) {
        const Diff d = compare(picture.image(), back.image());
        EXPECT_LE(d.mean, rt.meanDiff) << rt.what << " max " << d.max;
    }

    // File information agrees with the picture without decoding it.
    ImagingBitmap info;
    // The second argument picks the page, counting from 1; the multi-page test reads the
    // 30-pixel-wide second page with 2.
    ASSERT_NO_THROW(info.GetFileInfo(path, 1)) << rt.what;
    EXPECT_EQ(info.InfoWidth, expectedSize.width()) << rt.what;
    // Raw fax included: its height is the data's, not a default page's.
    EXPECT_EQ(info.InfoHeight, expectedSize.height()) << rt.what;
    EXPECT_EQ(info.InfoFormat, rt.readFormat) << rt.what;
    EXPECT_EQ(info.InfoTotalPages, 1) << rt.what;
}

// A default QSize is invalid (-1 by -1), so rows that use kAny expect the source picture's size.
const QSize kAny;

// readFormat may differ from the number written. The portable bitmap rows show this: 103 with a
// grey picture reads back as 105, and 102 with colour reads back as 106. Lossy formats are allowed
// a mean difference: 3 for JPEG, 0.5 for EPS and the alpha rows.
const RoundTrip kRoundTrips[] = {
    RoundTrip{"PCX 1 bit", 1, "PCX", 1, false, 1, false, 1, 0, kAny},
    RoundTrip{"PCX 16 colours", 1, "PCX", 4, false, 4, false, 1, 0, kAny},
    RoundTrip{"PCX 256 colours", 1, "PCX", 8, false, 8, false, 1, 0, kAny},
    RoundTrip{"PCX true colour", 1, "PCX", 24, false, 24, false, 1, 0, kAny},
    RoundTrip{"GIF 1 bit", 2, "GIF", 1, false, 1, false, 2, 0, kAny},
    RoundTrip{"GIF 16 colours", 2, "GIF", 4, false, 4, false, 2, 0, kAny},
    RoundTrip{"GIF 256 colours", 2, "GIF", 8, false, 8, false, 2, 0, kAny},
    RoundTrip{"TIFF 1 bit", 3, "TIF", 1, false, 1, false, 3, 0, kAny},
    RoundTrip{"TIFF 16 colours", 3, "TIF", 4, false, 4, false, 3, 0, kAny},
    RoundTrip{"TIFF 256 colours", 3, "TIF", 8, false, 8, false, 3, 0, kAny},
    RoundTrip{"TIFF grey", 3, "TIF", 8, true, 8, true, 3, 0, kAny},
    RoundTrip{"TIFF true colour", 3, "TIF", 24, false, 24, false, 3, 0, kAny},
    RoundTrip{"TIFF with alpha", 3, "TIF", 32, false, 32, false, 3, 0.5, kAny},
    RoundTrip{"TGA 16 colours", 4, "TGA", 4, false, 4, false, 4, 0, kAny},
    RoundTrip{"TGA 256 colours", 4, "TGA", 8, false, 8, false, 4, 0, kAny},
    RoundTrip{"TGA grey", 4, "TGA", 8, true, 8, true, 4, 0, kAny},
    RoundTrip{"TGA true colour", 4, "TGA", 24, false, 24, false, 4, 0, kAny},
    RoundTrip{"TGA with alpha", 4, "TGA", 32, false, 32, false, 4, 0, kAny},
    RoundTrip{"BMP 1 bit", 6, "BMP", 1, false, 1, false, 6, 0, kAny},
    RoundTrip{"BMP 16 colours", 6, "BMP", 4, false, 4, false, 6, 0, kAny},
    RoundTrip{"BMP 256 colours", 6, "BMP", 8, false, 8, false, 6, 0, kAny},
    RoundTrip{"BMP true colour", 6, "BMP", 24, false, 24, false, 6, 0, kAny},
    RoundTrip{"JPEG true colour", 10, "JPG", 24, false, 24, false, 10, 3, kAny},
    RoundTrip{"JPEG grey", 10, "JPG", 8, true, 8, true, 10, 3, kAny},
    RoundTrip{"EPS true colour", 16, "EPS", 24, false, 24, false, 16, 0.5, kAny},
    RoundTrip{"Sun raster 1 bit", 55, "RAS", 1, false, 1, false, 55, 0, kAny},
    RoundTrip{"Sun raster 16 colours", 55, "RAS", 4, false, 4, false, 55, 0, kAny},
    RoundTrip{"Sun raster 256 colours", 55, "RAS", 8, false, 8, false, 55, 0, kAny},
    RoundTrip{"Sun raster true colour", 55, "RAS", 24, false, 24, false, 55, 0, kAny},
    RoundTrip{"PICT true colour", 56, "PCT", 24, false, 24, false, 56, 0, kAny},
    RoundTrip{"Photo CD (fixed 768 x 512)", 57, "PCD", 24, false, 24, false, 57, 0, QSize(768, 512)},
    RoundTrip{"raw fax group 3", 66, "G3", 1, false, 1, false, 66, 0, kAny},
    RoundTrip{"raw fax", 68, "FAX", 1, false, 1, false, 68, 0, kAny},
    RoundTrip{"PNG 1 bit", 75, "PNG", 1, false, 1, false, 75, 0, kAny},
    RoundTrip{"PNG 16 colours", 75, "PNG", 4, false, 4, false, 75, 0, kAny},
    RoundTrip{"PNG 256 colours", 75, "PNG", 8, false, 8, false, 75, 0, kAny},
    RoundTrip{"PNG grey", 75, "PNG", 8, true, 8, true, 75, 0, kAny},
    RoundTrip{"PNG true colour", 75, "PNG", 24, false, 24, false, 75, 0, kAny},
    RoundTrip{"PNG with alpha", 75, "PNG", 32, false, 32, false, 75, 0, kAny},
    RoundTrip{"PSD grey", 76, "PSD", 8, true, 8, true, 76, 0, kAny},
    RoundTrip{"PSD true colour", 76, "PSD", 24, false, 24, false, 76, 0, kAny},
    RoundTrip{"icon", 91, "ICO", 32, false, 32, false, 91, 0.5, kAny},
    RoundTrip{"cursor", 92, "CUR", 32, false, 32, false, 92, 0.5, kAny},
    RoundTrip{"portable bitmap, text", 102, "PBM", 1, false, 1, false, 102, 0, kAny},
    RoundTrip{"portable bitmap", 103, "PBM", 1, false, 1, false, 103, 0, kAny},
    RoundTrip{"portable bitmap family keeps grey as PGM", 103, "PBM", 8, true, 8, true, 105, 0, kAny},
    RoundTrip{"portable bitmap family keeps colour as PPM", 102, "PBM", 24, false, 24, false, 106, 0, kAny},
    RoundTrip{"portable graymap, text", 104, "PGM", 8, true, 8, true, 104, 0, kAny},
    RoundTrip{"portable graymap", 105, "PGM", 8, true, 8, true, 105, 0, kAny},
    RoundTrip{"portable pixmap, text", 106, "PPM", 24, false, 24, false, 106, 0, kAny},
    RoundTrip{"portable pixmap", 107, "PPM", 24, false, 24, false, 107, 0, kAny},
    RoundTrip{"XPM 1 bit", 109, "XPM", 1, false, 1, false, 109, 0, kAny},
    RoundTrip{"XPM 16 colours", 109, "XPM", 4, false, 4, false, 109, 0, kAny},
    RoundTrip{"XPM 256 colours", 109, "XPM", 8, false, 8, false, 109, 0, kAny},
    RoundTrip{"XPM true colour", 109, "XPM", 24, false, 24, false, 109, 0, kAny},
    RoundTrip{"XBM", 110, "XBM", 1, false, 1, false, 110, 0, kAny},
    RoundTrip{"X window dump 1 bit", 113, "XWD", 1, false, 1, false, 113, 0, kAny},
    RoundTrip{"X window dump 16 colours", 113, "XWD", 4, false, 4, false, 113, 0, kAny},
    RoundTrip{"X window dump 256 colours", 113, "XWD", 8, false, 8, false, 113, 0, kAny},
    RoundTrip{"X window dump true colour", 113, "XWD", 24, false, 24, false, 113, 0, kAny},
    RoundTrip{"JBIG", 115, "JBG", 1, false, 1, false, 115, 0, kAny},
    RoundTrip{"CALS", 129, "CAL", 1, false, 1, false, 129, 0, kAny},
    RoundTrip{"SGI grey", 142, "SGI", 8, true, 8, true, 142, 0, kAny},
    RoundTrip{"SGI true colour", 142, "SGI", 24, false, 24, false, 142, 0, kAny},
    RoundTrip{"SGI with alpha", 142, "SGI", 32, false, 32, false, 142, 0.5, kAny},
};

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The index is appended so that names stay unique; for example, "PCX 1 bit" at index 0 becomes
// PCX_1_bit_0.
INSTANTIATE_TEST_SUITE_P(EveryWritableFormat, FormatRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

// The program's own writers, each file read back by a reader that is not ours where one exists here:
// ImageMagick (through the program's load) for WMF, WPG and CUT, netpbm's ilbmtoppm for IFF; clipboard
// and enhanced metafiles by the small readers below, since nothing on Debian reads them.
enum class Reader { Program, Ilbmtoppm, ClipboardDib, EmfDib };

// One row per writer checked by a separate decode; reader chooses which decode turns the written
// bytes back into pixels.
struct OwnWriter {
    const char* what;
    int format;
    const char* ext;
    int bits;
    bool grey;
    Reader reader;
};

// Reads four bytes little-endian, e.g. 01 00 00 00 gives 1. An index outside the buffer gives 0
// instead of a read past the end.
quint32 le32At(const QByteArray& b, qsizetype i) {
    if (i < 0 || b.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + i);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
// Reads two bytes little-endian, e.g. 50 C3 gives 0xC350. The result is 0 when fewer than two
// bytes remain.
quint16 le16At(const QByteArray& b, qsizetype i) {
    return b.size() < i + 2 ? 0 : quint16(uchar(b[i]) | uchar(b[i + 1]) << 8);
}

// A BMP file around a packed DIB whose rows follow its colour table.
QImage fromPackedDib(const QByteArray& dib) {
    // The reads below reach offset 36, so a shorter buffer cannot hold the header fields and
    // yields a null image.
    if (dib.size() < 40) return {};
    // The DIB header starts with its own size, and the pixel rows begin after that header plus the
    // colour table.
    const quint32 header = le32At(dib, 0);
    const int bitCount = le16At(dib, 14);
    const quint32 used = le32At(dib, 32);
    // The colour table has 4 bytes per entry and exists only at 8 bits or fewer. When the used
    // count is 0 it has 1 << bitCount entries, e.g. 8 bits gives 1024 bytes; 24 bits gives none.
    const quint32 table = bitCount <= 8 ? (used ? used : 1u << bitCount) * 4 : 0;
    // The 14-byte BMP file header is "BM", the file size, a reserved zero, and the offset of the
    // pixel data from the start of the file.
    QByteArray bmp("BM");
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp += char(v >> (8 * i) & 0xFF);
    };
    put32(quint32(14 + dib.size()));
    put32(0);
    // For example, a 40-byte header at 8 bits puts the pixels at 14 + 40 + 1024 = 1078.
    put32(14 + header + table);
    bmp += dib;
    return QImage::fromData(bmp, "BMP");
}

QImage readClipboard(const QByteArray& clp) {
    // Requires the first 16-bit field to hold the shown signature, at least one entry in the
    // second, and format 8 in the first entry. Its length sits at 6 and its data offset at 10.
    if (le16At(clp, 0) != 0xC350 || le16At(clp, 2) < 1 || le16At(clp, 4) != 8) return {}; // one CF_DIB
    const quint32 length = le32At(clp, 6), offset = le32At(clp, 10);
    // If the entry's data would run past the end of the file, a null image results, which the
    // caller's isNull check rejects.
    if (offset + length > quint32(clp.size())) return {};
    return fromPackedDib(clp.mid(offset, length));
}

QImage readEmf(const QByteArray& emf) {
    // Accepts the file only with record type 1 first, " EMF" at byte 40, and a size at byte 48
    // equal to the real byte count.
    if (le32At(emf, 0) != 1 || emf.mid(40, 4) != " EMF" || le32At(emf, 48) != quint32(emf.size())) return {};
    QImage found;
    // Walks the records by their size fields. A size under 8 or one that runs past the end gives a
    // null image, and only reaching the end record (type 14) returns a picture.
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const quint32 type = le32At(emf, at), size = le32At(emf, at + 4);
        if (size < 8 || at + size > emf.size()) return {};
        if (type == 81) { // EMR_STRETCHDIBITS
            // The record holds two offset and size pairs, counted from the record's start, for the
            // DIB header and the pixel bits. Joined together they form a packed DIB, and the last
            // such record before the end wins.
            const QByteArray bmi = emf.mid(at + le32At(emf, at + 48), le32At(emf, at + 52));
            const QByteArray bits = emf.mid(at + le32At(emf, at + 56), le32At(emf, at + 60));
            found = fromPackedDib(bmi + bits);
        }
        if (type == 14) return found; // EMR_EOF
        at += size;
    }
    return {};
}

class OwnWriterRoundTrip : public ::testing::TestWithParam<OwnWriter> {};

// The flow is: save through the program's writer, decode the bytes by the row's reader, and
// require an exact pixel match with the picture as set.
TEST_P(OwnWriterRoundTrip, AnotherReaderGivesTheSamePixels) {
    const OwnWriter& c = GetParam();
    QTemporaryDir dir;
    ImagingBitmap picture;
    picture.setImage(sourcePicture(c.bits, c.grey), c.grey ? 0 : c.bits);
    const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(c.ext));
    ASSERT_EQ(picture.Save(path, c.format, 0, 9, false), 0) << c.what;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    QImage back;
    switch (c.reader) {
    // Reading back through the program also has to name the same format number that was written.
    case Reader::Program: {
        ImagingBitmap loaded;
        ASSERT_NO_THROW(loaded.Load(path)) << c.what;
        EXPECT_EQ(loaded.InfoFormat, c.format) << c.what;
        back = loaded.image();
        break;
    }
    case Reader::Ilbmtoppm: {
        // A missing ilbmtoppm fails the case rather than skipping it.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("ilbmtoppm"));
        ASSERT_FALSE(tool.isEmpty()) << "netpbm is in the package list";
        QProcess p;
        p.start(tool, {path});
        // The tool gets 30 seconds; its PPM output on stdout is decoded by Qt below.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        back = QImage::fromData(p.readAllStandardOutput(), "PPM");
        break;
    }
    case Reader::ClipboardDib:
        back = readClipboard(bytes);
        break;
    case Reader::EmfDib:
        back = readEmf(bytes);
        break;
    }
    ASSERT_FALSE(back.isNull()) << c.what;
    ASSERT_EQ(back.size(), picture.image().size()) << c.what;
    const Diff d = compare(picture.image(), back);
    // The max must be 0: every channel of every pixel is equal. The mean is printed only to help
    // diagnose a failure.
    EXPECT_EQ(d.max, 0) << c.what << " mean " << d.mean;
}

const OwnWriter kOwnWriters[] = {
    {"IFF 1 bit", 112, "IFF", 1, false, Reader::Ilbmtoppm},
    {"IFF 16 colours", 112, "IFF", 4, false, Reader::Ilbmtoppm},
    {"IFF 256 colours", 112, "IFF", 8, false, Reader::Ilbmtoppm},
    {"IFF true colour", 112, "IFF", 24, false, Reader::Ilbmtoppm},
    {"clipboard 1 bit", 114, "CLP", 1, false, Reader::ClipboardDib},
    {"clipboard 256 colours", 114, "CLP", 8, false, Reader::ClipboardDib},
    {"clipboard true colour", 114, "CLP", 24, false, Reader::ClipboardDib},
    {"Dr. Halo grey", 108, "CUT", 8, true, Reader::Program},
    {"WMF 1 bit", 15, "WMF", 1, false, Reader::Program},
    {"WMF 256 colours", 15, "WMF", 8, false, Reader::Program},
    {"WMF true colour", 15, "WMF", 24, false, Reader::Program},
    {"EMF 1 bit", 116, "EMF", 1, false, Reader::EmfDib},
    {"EMF 256 colours", 116, "EMF", 8, false, Reader::EmfDib},
    {"EMF true colour", 116, "EMF", 24, false, Reader::EmfDib},
    {"WPG 1 bit", 54, "WPG", 1, false, Reader::Program},
    {"WPG 16 colours", 54, "WPG", 4, false, Reader::Program},
    {"WPG 256 colours", 54, "WPG", 8, false, Reader::Program},
};

INSTANTIATE_TEST_SUITE_P(OwnWriters, OwnWriterRoundTrip, ::testing::ValuesIn(kOwnWriters),
                         [](const ::testing::TestParamInfo<OwnWriter>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Every number that can be written is in the round-trip tables.
TEST(ImagingFormats, EveryWritableNumberHasARoundTrip) {
    // Collects the format numbers of both tables. Every number writableFormats returns must appear
    // there; numbers in the tables that are not writable are not checked.
    std::set<int> tested;
    for (const RoundTrip& rt : kRoundTrips)
        tested.insert(rt.format);
    for (const OwnWriter& w : kOwnWriters)
        tested.insert(w.format);
    for (int n : kv::imaging::writableFormats())
        EXPECT_TRUE(tested.count(n)) << "format " << n;
}

// A depth the format cannot hold is written at the nearest one it can.
struct NearestDepth {
    // Format written; the depth asked for (bits) differs from what the format can hold, and the
    // read-back fields give the depth and format expected.
    int format;
    const char* ext;
    int bits;
    int readBits;
    bool readGrey;
    int readFormat;
};

class FormatNearestDepth : public ::testing::TestWithParam<NearestDepth> {};

// The source is always 24-bit colour, and the asked depth goes to Save alone. The last check shows
// that the save converts only what goes to the file.
TEST_P(FormatNearestDepth, SavesAtTheNearestDepthTheFormatHolds) {
    const NearestDepth& c = GetParam();
    QTemporaryDir dir;
    ImagingBitmap picture;
    picture.setImage(sourcePicture(24, false), 24);
    const QString path = dir.filePath(QStringLiteral("p.") + QLatin1String(c.ext));
    ASSERT_EQ(picture.Save(path, c.format, c.bits, 9, false), 0);
    ImagingBitmap back;
    // Load is not wrapped in an assert, so a failed load shows up through the expectations that
    // follow.
    back.Load(path);
    EXPECT_EQ(back.BitmapBits(), c.readBits);
    EXPECT_EQ(back.IsGrayscale(), c.readGrey);
    EXPECT_EQ(back.InfoFormat, c.readFormat);
    // The picture in memory keeps its own depth.
    EXPECT_EQ(picture.BitmapBits(), 24);
}

// Two rows also change the format: PBM (103) asked for 24 bits reads back as a 24-bit pixmap
// (107), and PGM (105) stays an 8-bit graymap.
INSTANTIATE_TEST_SUITE_P(Depths, FormatNearestDepth,
                         ::testing::Values(NearestDepth{6, "BMP", 16, 24, false, 6},   // no 16-bit writer
                                           NearestDepth{75, "PNG", 16, 24, false, 75}, //
                                           NearestDepth{10, "JPG", 1, 8, true, 10},    // two levels as grey
                                           NearestDepth{10, "JPG", 4, 24, false, 10},  // 16 colours as colour
                                           NearestDepth{91, "ICO", 8, 32, false, 91}, // icons are 32-bit here
                                           NearestDepth{103, "PBM", 24, 24, false, 107},
                                           NearestDepth{105, "PGM", 24, 8, true, 105}, // graymap is grey
                                           NearestDepth{110, "XBM", 24, 1, false, 110}));

// The same PNG path is overwritten for each depth, and each load must report exactly the depth
// just asked for.
TEST(ImagingFormats, SaveAtAskedDepthConvertsThePictureForTheFile) {
    QTemporaryDir dir;
    ImagingBitmap picture;
    picture.setImage(sourcePicture(24, false), 24);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    for (int bits : {1, 4, 8, 24, 32}) {
        ASSERT_EQ(picture.Save(path, 75, bits, 9, false), 0);
        ImagingBitmap back;
        back.Load(path);
        EXPECT_EQ(back.BitmapBits(), bits) << bits;
    }
}

// Numbers that name a format nothing here writes, and numbers that name no format at all.
class UnsupportedSave : public ::testing::TestWithParam<int> {};

// The target already holds known bytes; a refused save must return IMG_ERR_INVALID_FORMAT and
// leave those bytes unchanged.
TEST_P(UnsupportedSave, FailsWithInvalidFormatAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    ImagingBitmap picture;
    // CreateBitmap gives a 16 by 16, 24-bit picture, so the failure comes from the format number
    // and not from an empty picture.
    picture.CreateBitmap(16, 16, 24);
    EXPECT_EQ(picture.Save(path, GetParam(), 0, 9, false), kv::IMG_ERR_INVALID_FORMAT);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
}

// Mixes numbers with no writer with 0, 7, 200 and -1, which name no format at all.
INSTANTIATE_TEST_SUITE_P(NoWriter, UnsupportedSave,
                         ::testing::Values(5, 51, 52, 53, 58, 61, 62, 73, 80, 90, 99, 119, 124, 134, 136, 137, 0,
                                           7, 200, -1));

// The first list must each appear exactly once in unsupportedFormatNames. The second list must not
// appear; it includes 51, which ReadsMacPaint shows is read even though saving it fails.
TEST(ImagingFormats, UnsupportedListNamesEveryNumberWithoutReaderOrWriter) {
    const QStringList names = kv::imaging::unsupportedFormatNames();
    for (int n : {5, 52, 53, 58, 62, 73, 80, 99, 124, 136, 137})
        EXPECT_TRUE(names.filter(QStringLiteral("format %1)").arg(n)).size() == 1) << n;
    for (int n : {10, 15, 51, 61, 75, 112, 114, 116, 119, 134})
        EXPECT_TRUE(names.filter(QStringLiteral("format %1)").arg(n)).isEmpty()) << n;
}

// Files whose signature names a format nothing here reads.
struct UnsupportedFile {
    // A case name for messages, the file name to write, and the signature bytes that open the
    // file.
    const char* what;
    const char* name;
    QByteArray bytes;
};

class UnsupportedRead : public ::testing::TestWithParam<UnsupportedFile> {};

TEST_P(UnsupportedRead, FailsWithInvalidFormat) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(GetParam().name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 200 bytes of 0x01 follow the signature, so the file is more than a bare signature when it is
    // judged.
    QByteArray bytes = GetParam().bytes;
    bytes.append(QByteArray(200, '\x01'));
    f.write(bytes);
    f.close();
    ImagingBitmap picture;
    // Load must throw a KvError with the invalid-format number; reaching FAIL means the file was
    // accepted.
    try {
        picture.Load(path);
        FAIL() << "loaded " << GetParam().what;
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), kv::IMG_ERR_INVALID_FORMAT) << GetParam().what;
    }
    // A failed load leaves the control without a bitmap, and GetFileInfo with the default page
    // throws as well.
    EXPECT_FALSE(picture.hasBitmap());
    EXPECT_THROW(picture.GetFileInfo(path), KvError);
}

INSTANTIATE_TEST_SUITE_P(
    NoReader, UnsupportedRead,
    ::testing::Values(UnsupportedFile{"FLI animation", "a.fli", QByteArray("\0\0\0\0\x11\xAF", 6)},
                      UnsupportedFile{"FLC animation", "a.flc", QByteArray("\0\0\0\0\x12\xAF", 6)},
                      UnsupportedFile{"Amiga IFF", "a.iff", QByteArray("FORM\0\0\0\x10ILBM", 12)},
                      UnsupportedFile{"animated cursor", "a.ani",
                                      QByteArray("RIFF\0\0\0\x10"
                                                 "ACON",
                                                 12)},
                      UnsupportedFile{"enhanced metafile", "a.emf",
                                      QByteArray("\1\0\0\0", 4) + QByteArray(36, '\0') + QByteArray(" EMF")},
                      UnsupportedFile{"Microsoft Paint", "a.msp", QByteArray("DanM")},
                      UnsupportedFile{"FlashPix", "a.fpx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
                      UnsupportedFile{"LEAD compressed", "a.cmp", QByteArray("\x01\x02\x03\x04LEAD")}),
    [](const ::testing::TestParamInfo<UnsupportedFile>& info) {
        // Names use the index alone.
        return std::string("case") + std::to_string(info.index);
    });

// Formats read but not written: fixtures made by hand.
TEST(ImagingFormats, ReadsMacPaint) {
    // The fixture is a 512-byte zero header, then 720 rows of one PackBits pair. 0xB9 as a signed
    // byte is -71, which repeats the next byte 72 times, giving 72 * 8 = 576 pixels per row.
    QTemporaryDir dir;
    QByteArray mac(512, '\0');
    for (int y = 0; y < 720; ++y)
        mac += y < 100 ? QByteArray("\xB9\xFF", 2) : QByteArray("\xB9\x00", 2);
    const QString path = dir.filePath(QStringLiteral("p.mac"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mac);
    f.close();
    ImagingBitmap picture;
    picture.Load(path);
    // Rows 0 to 99 are filled with 0xFF, and pixel (0, 0) must read as grey 0, so set bits come
    // back black.
    EXPECT_EQ(picture.image().size(), QSize(576, 720));
    EXPECT_EQ(picture.BitmapBits(), 1);
    EXPECT_EQ(picture.InfoFormat, 51);
    EXPECT_EQ(qGray(picture.image().pixel(0, 0)), 0);
    // Format 51 is read here but refused on save with IMG_ERR_INVALID_FORMAT.
    EXPECT_EQ(picture.Save(dir.filePath(QStringLiteral("q.mac")), 51, 0, 9, false),
              kv::IMG_ERR_INVALID_FORMAT);
}

TEST(ImagingFormats, ReadsDrHalo) {
    QTemporaryDir dir;
    // Six header bytes, with little-endian 16 and 4 matching the 16 by 4 size expected below.
    QByteArray cut("\x10\0\x04\0\0\0", 6);
    for (int y = 0; y < 4; ++y) {
        // Each row is a 16-bit count of 3, then a run byte of 0x80 | 16 with its value y * 40,
        // then 0. Row 1 is therefore 40 and row 3 is 120, as checked at x = 5.
        const char row[] = {3, 0, char(0x80 | 16), char(y * 40), 0};
        cut += QByteArray(row, 5);
    }
    const QString path = dir.filePath(QStringLiteral("p.cut"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cut);
    f.close();
    ImagingBitmap picture;
    picture.Load(path);
    EXPECT_EQ(picture.image().size(), QSize(16, 4));
    EXPECT_EQ(picture.InfoFormat, 108);
    EXPECT_EQ(qGray(picture.image().pixel(5, 1)), 40);
    EXPECT_EQ(qGray(picture.image().pixel(5, 3)), 120);
}

// Several pages: a multi-page save keeps every page; a load takes one page or every page from one on.
struct MultiPage {
    // Format number and extension of the multi-page writer; oneCanvas says whether every frame
    // comes back at the largest frame's size.
    int format;
    const char* ext;
    bool oneCanvas; // an animation: every frame has the size of the largest
};

class MultiPageFiles : public ::testing::TestWithParam<MultiPage> {};

// The flow is: build three pages through a TIFF, save them all in the row's format, then check
// page information, single-page and from-page loads, a page past the end, and a one-page save.
TEST_P(MultiPageFiles, PagesSurviveAndLoadByNumber) {
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.png"));
    ImagingBitmap pages;
    // Three pages of different sizes, built through a TIFF so the control holds a page list.
    const QString seed = dir.filePath(QStringLiteral("seed.tif"));
    {
        std::vector<QImage> imgs;
        for (int i = 0; i < 3; ++i) {
            // The pages are 20x10, 30x11 and 40x12, coloured (0,50,200), (100,50,140) and
            // (200,50,80), so each page is known by its width and colour.
            QImage img(20 + i * 10, 10 + i, QImage::Format_RGB32);
            img.fill(QColor(i * 100, 50, 200 - i * 60));
            imgs.push_back(img);
        }
        std::vector<kv::ImagingPage> list;
        for (const QImage& img : imgs)
            list.push_back({img, 24});
        QByteArray bytes;
        // Encodes all three pages as format 3 (TIFF) into memory; the bytes are then written as
        // the seed file.
        ASSERT_EQ(kv::imaging::encode(list, 3, 0, 9, true, bytes), 0);
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Loads every page from page 1, giving the control a list of three pages to save.
    pages.Load(seed, 0, 1, kv::ALL_PAGES);
    ASSERT_EQ(pages.PageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("multi.") + QLatin1String(GetParam().ext));
    ASSERT_EQ(pages.Save(path, GetParam().format, 0, 9, true), 0);

    const bool canvas = GetParam().oneCanvas;
    ImagingBitmap back;
    // Page 2's information: the total stays 3, and without a canvas the width is page 2's own, 30.
    back.GetFileInfo(path, 2);
    EXPECT_EQ(back.InfoTotalPages, 3);
    if (!canvas) {
        EXPECT_EQ(back.InfoWidth, 30);
    }
    // Asks for one page starting at page 2. On a canvas format it comes back 40 wide, the largest
    // page.
    back.Load(path, 0, 2, 1);
    EXPECT_EQ(back.PageCount(), 1);
    EXPECT_EQ(back.BitmapWidth(), canvas ? 40 : 30);
    EXPECT_EQ(back.InfoTotalPages, 3);
    // The second page's own colour, wherever it lies on the canvas.
    EXPECT_EQ(back.image().pixel(1, 1) & 0xFFFFFF, QColor(100, 50, 140).rgb() & 0xFFFFFF);
    // From page 2 on, two pages remain. page(1) is the third page, 40 wide, while image() shows
    // the first page loaded.
    back.Load(path, 0, 2, kv::ALL_PAGES);
    ASSERT_EQ(back.PageCount(), 2);
    EXPECT_EQ(back.page(1).image.width(), 40);
    EXPECT_EQ(back.image().width(), canvas ? 40 : 30);
    // Page 4 of a three-page file throws.
    EXPECT_THROW(back.Load(path, 0, 4, 1), KvError);

    // Without the multi-page choice only the shown page is written.
    pages.setActivePage(2);
    ASSERT_EQ(pages.Save(one, 75, 0, 9, true), 0); // PNG holds one page
    ImagingBitmap single;
    single.Load(one);
    EXPECT_EQ(single.BitmapWidth(), 40);
}

// Format 1 is written here with a .dcx extension for several pages, while the round-trip table
// writes it as single-page PCX.
INSTANTIATE_TEST_SUITE_P(Writers, MultiPageFiles,
                         ::testing::Values(MultiPage{3, "tif", false}, MultiPage{1, "dcx", false},
                                           MultiPage{2, "gif", true}));

// A picture window asks for the file information of the picture it has just loaded. For the formats whose
// ping decodes the picture again in the helper, the decode's information is what the ping would give, and
// no second helper runs for it; a file changed since is pinged again.
TEST(ImagingFormats, TheInformationOfAPictureJustDecodedIsThePingsWithoutTheHelper) {
    namespace img = kv::imaging;
    const struct {
        const char* what;
        int format;
        const char* ext;
        int bits;
        bool grey;
    } cases[] = {
        {"SGI grey", 142, "sgi", 8, true},
        {"SGI true colour", 142, "sgi", 24, false},
        {"SGI with alpha", 142, "sgi", 32, false},
        {"PICT true colour", 56, "pct", 24, false},
        {"PICT 256 colours", 56, "pct", 8, false},
    };
    QTemporaryDir dir;
    // The configured helper is kept so it can be restored after each swap.
    const QString helper = img::decoderHelper();
    // A path inside the temporary directory that names no file, so any attempt to start the helper
    // through it fails.
    const QString noHelper = dir.filePath(QStringLiteral("no helper"));
    for (const auto& c : cases) {
        ImagingBitmap source;
        source.setImage(sourcePicture(c.bits, c.grey), c.grey ? 0 : c.bits);
        const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(c.ext));
        ASSERT_EQ(source.Save(path, c.format, c.bits, 0, false), 0) << c.what;
        const QString ext = QLatin1String(c.ext);
        // Each question opens the file anew, as the picture window's do.
        auto ping = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? img::ping(file, ext, 1) : img::Info{};
        };
        auto decode = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? img::decode(file, ext, 1, 1, 0).error : -1;
        };
        // First a ping and a decode with the real helper; the decode is what the later ping is
        // expected to reuse.
        const img::Info pinged = ping();
        ASSERT_EQ(pinged.error, 0) << c.what;
        ASSERT_EQ(decode(), 0) << c.what;

        // With the helper unreachable, a ping that still succeeds with the same fields as before
        // can only have used the decode's information. The helper is restored at once, before any
        // expectation runs.
        img::setDecoderHelper(noHelper);
        const img::Info known = ping();
        img::setDecoderHelper(helper);
        EXPECT_EQ(known.error, 0) << c.what;
        EXPECT_EQ(known.format, pinged.format) << c.what;
        EXPECT_EQ(known.width, pinged.width) << c.what;
        EXPECT_EQ(known.height, pinged.height) << c.what;
        EXPECT_EQ(known.bits, pinged.bits) << c.what;
        EXPECT_EQ(known.totalPages, pinged.totalPages) << c.what;
        EXPECT_EQ(known.xres, pinged.xres) << c.what;
        EXPECT_EQ(known.yres, pinged.yres) << c.what;

        // Other bytes under the same name need the helper again (here it cannot start).
        ASSERT_EQ(decode(), 0) << c.what;
        QByteArray changed = kvtest::readFile(path);
        // XOR with 0x55 changes the byte three from the end, so the same name now holds other
        // bytes.
        changed[changed.size() - 3] = char(changed[changed.size() - 3] ^ 0x55);
        kvtest::writeFile(path, changed);
        img::setDecoderHelper(noHelper);
        // The changed file needs the helper again. The helper cannot start, so the ping must fail
        // as invalid format.
        EXPECT_EQ(ping().error, kv::IMG_ERR_INVALID_FORMAT) << c.what;
        img::setDecoderHelper(helper);
    }
}

// The helper sends each page's rows packed; pictures whose lines are padded (widths that are no whole number
// of words) come back exactly as the same bytes decode in the program itself.
TEST(ImagingFormats, PicturesWithPaddedLinesComeBackFromTheHelperAsDecodedHere) {
    namespace img = kv::imaging;
    const struct {
        const char* what;
        int format;
        const char* ext;
        int bits;
        bool grey;
        // The QImage format the helper's page must arrive in for that case.
        QImage::Format decoded;
    } cases[] = {
        {"GIF 1 bit", 2, "gif", 1, false, QImage::Format_Mono},
        {"GIF 256 colours", 2, "gif", 8, false, QImage::Format_Indexed8},
        {"SGI grey", 142, "sgi", 8, true, QImage::Format_Grayscale8},
        {"SGI true colour", 142, "sgi", 24, false, QImage::Format_RGB32},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        ImagingBitmap source;
        // A 13 by 9 crop is used. Qt aligns scan lines to 32 bits, so a Mono row (13 bits in 2
        // bytes, stored as 4) and an 8-bit row (13 bytes, stored as 16) carry padding, while
        // RGB32's 52 bytes do not.
        source.setImage(sourcePicture(c.bits, c.grey).copy(0, 0, 13, 9), c.grey ? 0 : c.bits);
        const QString path = dir.filePath(QStringLiteral("padded.") + QLatin1String(c.ext));
        ASSERT_EQ(source.Save(path, c.format, c.bits, 0, false), 0) << c.what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The same bytes are decoded twice: through the helper from the file, and by decodeHere
        // from a QBuffer.
        const img::Decoded helper = img::decode(file, QLatin1String(c.ext), 1, 1, 0);
        QByteArray bytes = kvtest::readFile(path);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const img::Decoded here = img::decodeHere(buffer, QLatin1String(c.ext), 1, 1, 0);
        ASSERT_EQ(helper.error, 0) << c.what;
        ASSERT_EQ(here.error, 0) << c.what;
        ASSERT_EQ(helper.pages.size(), 1u) << c.what;
        const QImage& got = helper.pages.front().image;
        EXPECT_EQ(got.format(), c.decoded) << c.what;
        EXPECT_EQ(got.size(), QSize(13, 9)) << c.what;
        // The line strides must match and the pictures must be equal, so the helper's packed rows
        // were laid back into padded lines the same way decodeHere lays them out.
        EXPECT_EQ(got.bytesPerLine(), here.pages.front().image.bytesPerLine()) << c.what;
        EXPECT_TRUE(got == here.pages.front().image) << c.what;
        EXPECT_EQ(helper.pages.front().bits, here.pages.front().bits) << c.what;
    }
}

} // namespace
