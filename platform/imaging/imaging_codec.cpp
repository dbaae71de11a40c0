// Format table, content sniffing, the Qt decode and encode paths and the depth conversions.
#include "platform/imaging/imaging_codec.h"
#include "platform/files/userfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>

namespace kv::imaging {

// ---------------------------------------------------------------------------------------------------
// Format table

namespace {

struct Row {
    int number;
    const char* name;
    const char* extensions; // ";"-separated, upper case
    Codec writer;
    const char* coder;
    unsigned depths;
    bool multiPage;
    bool readable;
    bool extensionDefault; // the format an extension is saved in when several share it
};

// Formats of the program's numbering. Numbers without a writer are read-only here or not supported at
// all (readable false).
constexpr Row kRows[] = {
    {1, "ZSoft PCX", "PCX;DCX", Codec::Magick, "PCX", D1 | D4 | D8 | D24, true, true, true},
    {2, "CompuServe GIF", "GIF", Codec::Magick, "GIF", D1 | D4 | D8, true, true, true},
    {3, "Tagged Image File Format", "TIF;TIFF;MPT", Codec::Qt, "tiff", D1 | D4 | D8 | G8 | D24 | D32, true,
     true, true},
    {4, "Truevision TARGA", "TGA", Codec::Magick, "TGA", D8 | G8 | D16 | D24 | D32, false, true, true},
    {5, "LEAD Compressed", "CMP", Codec::None, "", 0, false, false, true},
    {6, "Windows Bitmap", "BMP", Codec::Qt, "bmp", D1 | D4 | D8 | D24, false, true, true},
    {10, "JPEG File Interchange Format", "JPG;JPE;JPEG", Codec::Qt, "jpeg", G8 | D24, false, true, true},
    {15, "Windows Metafile", "WMF", Codec::Own, "", D1 | D8 | D24, false, true, true},
    {16, "Encapsulated PostScript", "EPS", Codec::Eps, "", D1 | G8 | D24, false, true, true},
    {51, "MacPaint", "MAC", Codec::None, "", 0, false, true, true},
    {52, "GEM Image", "IMG", Codec::None, "", 0, false, false, true},
    {53, "Microsoft Paint", "MSP", Codec::None, "", 0, false, false, true},
    {54, "WordPerfect Graphics", "WPG", Codec::Own, "", D1 | D4 | D8, false, true, true},
    {55, "Sun Raster", "RAS", Codec::Magick, "SUN", D1 | D8 | D24, false, true, true},
    {56, "Macintosh PICT", "PCT;PICT", Codec::Magick, "PICT", D24, false, true, true},
    {57, "Kodak Photo CD", "PCD", Codec::Magick, "PCD", D24, false, true, true},
    {58, "AutoCAD DXF", "DXF", Codec::None, "", 0, false, false, true},
    {61, "FLI Animation", "FLI", Codec::None, "", 0, false, true, true},
    {62, "Computer Graphics Metafile", "CGM", Codec::None, "", 0, false, false, true},
    {66, "Raw Fax Group 3", "G3;FAX", Codec::Magick, "FAX", D1, false, true, false},
    {68, "Raw Fax", "FAX", Codec::Magick, "FAX", D1, false, true, true},
    {73, "IBM IOCA", "ICA", Codec::None, "", 0, false, false, true},
    {75, "Portable Network Graphics", "PNG", Codec::Qt, "png", D1 | D4 | D8 | G8 | D24 | D32, false, true,
     true},
    {76, "Photoshop", "PSD", Codec::Magick, "PSD", G8 | D24, false, true, true},
    {80, "Kodak FlashPix", "FPX", Codec::None, "", 0, false, false, true},
    {90, "DICOM", "DIC;DCM", Codec::None, "", 0, false, true, true},
    {91, "Windows Icon", "ICO", Codec::Qt, "ico", D32, false, true, true},
    {92, "Windows Cursor", "CUR", Codec::Qt, "cur", D32, false, true, true},
    {99, "Microsoft Fax (AWD)", "AWD", Codec::None, "", 0, false, false, true},
    {102, "Portable Bitmap (text)", "PBM", Codec::Qt, "pnm-plain", D1 | G8 | D24, false, true, false},
    {103, "Portable Bitmap", "PBM", Codec::Qt, "pnm-raw", D1 | G8 | D24, false, true, true},
    {104, "Portable Graymap (text)", "PGM", Codec::Qt, "pnm-plain", G8, false, true, false},
    {105, "Portable Graymap", "PGM", Codec::Qt, "pnm-raw", G8, false, true, true},
    {106, "Portable Pixmap (text)", "PPM", Codec::Qt, "pnm-plain", D24, false, true, false},
    {107, "Portable Pixmap", "PPM", Codec::Qt, "pnm-raw", D24, false, true, true},
    {108, "Dr. Halo", "CUT", Codec::Own, "", G8, false, true, true},
    {109, "X PixMap", "XPM", Codec::Qt, "xpm", D1 | D4 | D8 | D24 | D32, false, true, true},
    {110, "X BitMap", "XBM", Codec::Qt, "xbm", D1, false, true, true},
    {112, "Amiga Interchange File Format", "IFF", Codec::Own, "", D1 | D4 | D8 | D24, false, false, true},
    {113, "X Window Dump", "XWD", Codec::Magick, "XWD", D1 | D8 | D24, false, true, true},
    {114, "Windows Clipboard", "CLP", Codec::Own, "", D1 | D8 | D24, false, false, true},
    {115, "JBIG", "JBG;JBIG;BIE", Codec::Magick, "JBIG", D1, false, true, true},
    {116, "Enhanced Metafile", "EMF", Codec::Own, "", D1 | D8 | D24, false, false, true},
    {119, "Windows Animated Cursor", "ANI", Codec::None, "", 0, false, true, true},
    {124, "MicroStation DGN", "DGN", Codec::None, "", 0, false, false, true},
    {129, "CALS Raster", "CAL;CALS", Codec::Magick, "CALS", D1, false, true, true},
    {134, "FLIC Animation", "FLC", Codec::None, "", 0, false, true, true},
    {136, "Micrografx Draw", "DRW", Codec::None, "", 0, false, false, true},
    {137, "HP-GL Plotter", "PLT", Codec::None, "", 0, false, false, true},
    {142, "Silicon Graphics Image", "SGI;RGB", Codec::Magick, "SGI", G8 | D24 | D32, false, true, true},
};

std::vector<FormatSpec> buildTable() {
    std::vector<FormatSpec> t;
    for (const Row& r : kRows) {
        FormatSpec s;
        s.number = r.number;
        s.name = r.name;
        s.extensions = QString::fromLatin1(r.extensions).split(QLatin1Char(';'));
        s.writer = r.writer;
        s.coder = r.coder;
        s.depths = r.depths;
        s.multiPage = r.multiPage;
        s.readable = r.readable;
        t.push_back(s);
    }
    return t;
}

} // namespace

const std::vector<FormatSpec>& formatTable() {
    static const std::vector<FormatSpec> table = buildTable();
    return table;
}

const FormatSpec* formatSpec(int number) {
    for (const FormatSpec& s : formatTable())
        if (s.number == number) return &s;
    return nullptr;
}

bool canWrite(int number) {
    const FormatSpec* s = formatSpec(number);
    return s && s->writer != Codec::None;
}

std::vector<int> writableFormats() {
    std::vector<int> out;
    for (const FormatSpec& s : formatTable())
        if (s.writer != Codec::None) out.push_back(s.number);
    return out;
}

int formatForExtension(const QString& ext) {
    const QString e = ext.toUpper();
    size_t i = 0;
    for (const FormatSpec& s : formatTable()) {
        if (kRows[i++].extensionDefault && s.writer != Codec::None && s.extensions.contains(e))
            return s.number;
    }
    return 0;
}

QStringList unsupportedFormatNames() {
    QStringList out;
    for (const FormatSpec& s : formatTable())
        if (!s.readable && s.writer == Codec::None)
            out << QStringLiteral("%1 (%2, format %3)")
                       .arg(QLatin1String(s.name), s.extensions.join(QLatin1Char('/')))
                       .arg(s.number);
    return out;
}

int qualityForFactor(int qfactor) {
    return std::clamp(100 - qfactor, 1, 100);
}

// ---------------------------------------------------------------------------------------------------
// Sniffing

namespace {

int byteAt(const QByteArray& h, qsizetype i) {
    return i < h.size() ? static_cast<unsigned char>(h[i]) : -1;
}

bool has(const QByteArray& h, qsizetype off, const char* magic, qsizetype len) {
    return h.size() >= off + len && std::memcmp(h.constData() + off, magic, static_cast<size_t>(len)) == 0;
}
template <size_t N> bool has(const QByteArray& h, qsizetype off, const char (&magic)[N]) {
    return has(h, off, magic, static_cast<qsizetype>(N - 1));
}

quint32 be32(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
quint32 le32(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}
quint16 le16(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 2) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint16(p[1] << 8 | p[0]);
}

Sniffed qt(int format, const char* coder) {
    return {format, Codec::Qt, coder, true};
}
Sniffed magick(int format, const char* coder) {
    return {format, Codec::Magick, coder, true};
}
Sniffed unsupported(int format) {
    return {format, Codec::None, {}, false};
}

bool isPnmSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#';
}

} // namespace

Sniffed sniff(const QByteArray& h, qint64 size, const QString& suffix) {
    if (size <= 0 || h.isEmpty()) return unsupported(0);
    if (has(h, 0, "\xFF\xD8\xFF")) return qt(10, "jpeg");
    if (has(h, 0, "\x89PNG\r\n\x1A\n")) return qt(75, "png");
    if (has(h, 0, "\x8AMNG\r\n\x1A\n")) return qt(0, "mng");
    if (has(h, 0, "GIF87a") || has(h, 0, "GIF89a")) return magick(2, "GIF");
    if (has(h, 0, "BM")) {
        const quint32 dib = le32(h, 14);
        if (dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124)
            return qt(6, "bmp");
        // No header kind of ours: a broken BMP, not a picture for Qt's guessing by content (slow on junk).
        return unsupported(6);
    }
    if (has(h, 0, "II*\0") || has(h, 0, "MM\0*") || has(h, 0, "II+\0") || has(h, 0, "MM\0+"))
        return qt(3, "tiff");
    if (has(h, 0, "\0\0\1\0") && le16(h, 4) > 0) return qt(91, "ico");
    if (has(h, 0, "\0\0\2\0") && le16(h, 4) > 0) return qt(92, "cur");
    if (has(h, 0, "RIFF") && has(h, 8, "WEBP")) return qt(0, "webp");
    if (has(h, 0, "RIFF") && has(h, 8, "ACON")) return {119, Codec::Anim, "ani", true};
    if (byteAt(h, 0) == 'P' && byteAt(h, 1) >= '1' && byteAt(h, 1) <= '6' && isPnmSpace(byteAt(h, 2))) {
        static constexpr int numbers[] = {102, 104, 106, 103, 105, 107};
        static constexpr const char* coders[] = {"pbm", "pgm", "ppm", "pbm", "pgm", "ppm"};
        const int i = byteAt(h, 1) - '1';
        return qt(numbers[i], coders[i]);
    }
    {
        const QByteArray start = h.left(512).trimmed();
        if (start.startsWith("/* XPM */")) return qt(109, "xpm");
        if (start.startsWith("#define ") && start.contains("_width")) return qt(110, "xbm");
        if ((start.startsWith("<?xml") || start.startsWith("<svg")) && h.contains("<svg"))
            return qt(0, "svg");
        if (start.startsWith("srcdocid:") || start.startsWith("rtype: 1")) return magick(129, "CALS");
    }
    if (has(h, 0, "icns")) return qt(0, "icns");
    if (byteAt(h, 0) == 0x0A && (byteAt(h, 1) == 0 || (byteAt(h, 1) >= 2 && byteAt(h, 1) <= 5)) &&
        (byteAt(h, 2) == 0 || byteAt(h, 2) == 1) &&
        (byteAt(h, 3) == 1 || byteAt(h, 3) == 2 || byteAt(h, 3) == 4 || byteAt(h, 3) == 8))
        return magick(1, "PCX");
    if (le32(h, 0) == 0x3ADE68B1u) return magick(1, "DCX");
    if (be32(h, 0) == 0x59A66A95u) return magick(55, "SUN");
    if (has(h, 0, "8BPS")) return magick(76, "PSD");
    if (byteAt(h, 0) == 0x01 && byteAt(h, 1) == 0xDA && (byteAt(h, 2) == 0 || byteAt(h, 2) == 1) &&
        (byteAt(h, 3) == 1 || byteAt(h, 3) == 2))
        return magick(142, "SGI");
    if ((be32(h, 4) == 7 && be32(h, 0) >= 100 && be32(h, 0) < 65536) ||
        (le32(h, 4) == 7 && le32(h, 0) >= 100 && le32(h, 0) < 65536))
        return magick(113, "XWD");
    if (has(h, 2048, "PCD_IPI")) return magick(57, "PCD");
    if (has(h, 128, "DICM")) return magick(90, "DCM");
    if (has(h, 0, "\xD7\xCD\xC6\x9A") ||
        ((has(h, 0, "\1\0\x09\0") || has(h, 0, "\2\0\x09\0")) && (byteAt(h, 4) == 0 && byteAt(h, 5) <= 3)))
        return magick(15, "WMF");
    if (has(h, 0, "\xFFWPC")) return magick(54, "WPG");
    if (has(h, 0, "%!PS") || has(h, 0, "\xC5\xD0\xD3\xC6")) return {16, Codec::Eps, {}, true};
    if (has(h, 522, "\x11\x01") || has(h, 522, "\0\x11\x02\xFF")) return magick(56, "PICT");
    if (le16(h, 4) == 0xAF11) return {61, Codec::Anim, "fli", true};
    if (le16(h, 4) == 0xAF12) return {134, Codec::Anim, "flc", true};
    // Recognised, but nothing here reads them.
    if (has(h, 0, "FORM") && (has(h, 8, "ILBM") || has(h, 8, "PBM "))) return unsupported(112);
    if (le32(h, 0) == 1 && has(h, 40, " EMF")) return unsupported(116);
    if (has(h, 0, "DanM") || has(h, 0, "LinS")) return unsupported(53);

    // Formats without a signature: only the name tells.
    const QString ext = suffix.toUpper();
    if (ext == QLatin1String("TGA") || ext == QLatin1String("VDA") || ext == QLatin1String("ICB") ||
        ext == QLatin1String("VST"))
        return magick(4, "TGA");
    if (ext == QLatin1String("MAC")) return magick(51, "MAC");
    if (ext == QLatin1String("CUT")) return magick(108, "CUT");
    if (ext == QLatin1String("JBG") || ext == QLatin1String("JBIG") || ext == QLatin1String("BIE"))
        return magick(115, "JBIG");
    if (ext == QLatin1String("FAX")) return magick(68, "FAX");
    if (ext == QLatin1String("G3")) return magick(66, "FAX");
    if (ext == QLatin1String("WBMP")) return qt(0, "wbmp");
    if (has(h, 0, "\xD0\xCF\x11\xE0")) {
        if (ext == QLatin1String("FPX")) return unsupported(80);
        if (ext == QLatin1String("AWD")) return unsupported(99);
        return unsupported(0);
    }
    // Anything else: whatever Qt recognises from the content.
    return {0, Codec::Qt, {}, true};
}

// ---------------------------------------------------------------------------------------------------
// Set-up

namespace {
std::once_flag g_initOnce;
}

void initReaderLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Big photos must open: the reader's default cap stops near 32 megapixels.
        QImageReader::setAllocationLimit(static_cast<int>(pixelBudget() >> 20));
    });
}

void initCodecs() {
    std::call_once(g_initOnce, [] {
        initReaderLimit();
        initMagick();
    });
}

// ---------------------------------------------------------------------------------------------------
// Depths

namespace {

const QList<QRgb>& vgaPalette() {
    static const QList<QRgb> p = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return p;
}

bool isGrey(const QImage& img) {
    return img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Grayscale16;
}

// An Indexed8 image keeping only the palette entries it uses (in order of first index).
QImage compactIndexed(const QImage& img, const std::array<bool, 256>& used) {
    const QList<QRgb> table = img.colorTable();
    std::array<int, 256> remap{};
    QList<QRgb> out;
    for (int i = 0; i < 256; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        remap[static_cast<size_t>(i)] = static_cast<int>(out.size());
        out.push_back(i < table.size() ? table[i] : qRgb(0, 0, 0));
    }
    QImage res(img.size(), QImage::Format_Indexed8);
    if (res.isNull()) return res;
    res.setColorTable(out);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        uchar* d = res.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            d[x] = static_cast<uchar>(remap[s[x]]);
    }
    res.setDotsPerMeterX(img.dotsPerMeterX());
    res.setDotsPerMeterY(img.dotsPerMeterY());
    return res;
}

// A 1-bit image from an Indexed8 image that uses at most two entries, keeping their colours.
QImage indexedToMono(const QImage& img, const std::array<bool, 256>& used) {
    const QImage compact = compactIndexed(img, used);
    if (compact.isNull()) return {};
    QImage res(img.size(), QImage::Format_Mono);
    if (res.isNull()) return res;
    QList<QRgb> table = compact.colorTable();
    while (table.size() < 2)
        table.push_back(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    res.setColorTable(table);
    res.fill(0);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = compact.constScanLine(y);
        uchar* d = res.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (s[x]) d[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    res.setDotsPerMeterX(img.dotsPerMeterX());
    res.setDotsPerMeterY(img.dotsPerMeterY());
    return res;
}

std::array<bool, 256> usedIndexes(const QImage& img) {
    std::array<bool, 256> used{};
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            used[s[x]] = true;
    }
    return used;
}

ImagingPage normalizeIndexed(const QImage& img) {
    const std::array<bool, 256> used = usedIndexes(img);
    const QList<QRgb> table = img.colorTable();
    int count = 0;
    bool greyRamp = table.size() == 256;
    for (int i = 0; i < 256; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        ++count;
        if (greyRamp && table[i] != qRgb(i, i, i)) greyRamp = false;
    }
    if (greyRamp && count > 16) {
        QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
        return {grey, grey.isNull() ? 0 : 8};
    }
    if (count <= 2) {
        QImage mono = indexedToMono(img, used);
        return {mono, mono.isNull() ? 0 : 1};
    }
    if (count <= 16) {
        QImage c = compactIndexed(img, used);
        return {c, c.isNull() ? 0 : 4};
    }
    return {img, 8};
}

// The distinct colours of an image when there are at most `limit`; empty otherwise. Stops at the first
// colour over the limit, so a photograph costs a few pixels, not a pass.
QList<QRgb> fewColours(const QImage& src, int limit) {
    const QImage img = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                           ? src
                           : src.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return {};
    QList<QRgb> found;
    std::unordered_set<QRgb> seen;
    seen.reserve(size_t(limit) * 2 + 2);
    const QRgb opaque = img.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    QRgb last = 0;
    bool haveLast = false;
    for (int y = 0; y < img.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = s[x] | opaque;
            if (haveLast && c == last) continue;
            last = c;
            haveLast = true;
            if (seen.insert(c).second) {
                if (static_cast<int>(found.size()) >= limit) return {};
                found.push_back(c);
            }
        }
    }
    return found;
}

QImage toIndexed(const QImage& img, int maxColours) {
    if (img.format() == QImage::Format_Indexed8 && img.colorCount() <= maxColours) return img;
    const QList<QRgb> few = fewColours(img, maxColours);
    if (!few.isEmpty()) return img.convertToFormat(QImage::Format_Indexed8, few, Qt::ThresholdDither);
    return mapToPalette(img, medianCutPalette(img, maxColours), 1);
}

} // namespace

ImagingPage normalize(QImage img) {
    if (img.isNull()) return {};
    switch (img.format()) {
    case QImage::Format_Mono:
        return {img, 1};
    case QImage::Format_MonoLSB:
        img = img.convertToFormat(QImage::Format_Mono);
        return {img, img.isNull() ? 0 : 1};
    case QImage::Format_Indexed8:
        return normalizeIndexed(img);
    case QImage::Format_Grayscale8:
        return {img, 8};
    case QImage::Format_Grayscale16:
        return {img, 16};
    case QImage::Format_Alpha8:
        img = img.convertToFormat(QImage::Format_Grayscale8);
        return {img, img.isNull() ? 0 : 8};
    case QImage::Format_RGB555:
        return {img, 16};
    case QImage::Format_RGB16:
    case QImage::Format_RGB444:
        img = img.convertToFormat(QImage::Format_RGB555);
        return {img, img.isNull() ? 0 : 16};
    case QImage::Format_RGB32:
        return {img, 24};
    case QImage::Format_ARGB32:
        return {img, 32};
    default:
        break;
    }
    if (img.hasAlphaChannel()) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        return {img, img.isNull() ? 0 : 32};
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    return {img, img.isNull() ? 0 : 24};
}

bool validBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

namespace {

// The fixed palette of 256 colours: the 6x6x6 colour cube and 40 greys between its steps.
const QList<QRgb>& fixedPalette256() {
    static const QList<QRgb> p = [] {
        QList<QRgb> t;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(qRgb(r * 51, g * 51, b * 51));
        for (int i = 1; t.size() < 256; ++i) {
            const int v = i * 255 / 41;
            if (v % 51 != 0) t.push_back(qRgb(v, v, v));
        }
        while (t.size() < 256)
            t.push_back(qRgb(0, 0, 0));
        return t;
    }();
    return p;
}

Qt::ImageConversionFlags ditherFlags(int dither) {
    switch (dither) {
    case 0:
        return Qt::ThresholdDither | Qt::AvoidDither;
    case 2:
        return Qt::OrderedDither | Qt::PreferDither;
    default:
        return Qt::DiffuseDither | Qt::PreferDither;
    }
}

} // namespace

ImagingPage convertBits(const ImagingPage& page, int bits) {
    return convertBits(page, bits, BitsChoices{});
}

ImagingPage convertBits(const ImagingPage& page, int bits, const BitsChoices& choices) {
    if (bits == 0 || page.image.isNull()) return page;
    if (bits == page.bits && !(bits == 16 && isGrey(page.image))) return page;
    const QImage& src = page.image;
    const Qt::ImageConversionFlags flags = ditherFlags(choices.dither);
    QImage out;
    switch (bits) {
    case 1: {
        if (src.format() == QImage::Format_Indexed8) {
            const std::array<bool, 256> used = usedIndexes(src);
            if (std::count(used.begin(), used.end(), true) <= 2) {
                out = indexedToMono(src, used);
                break;
            }
        }
        const QImage idx = fewColours(src, 2).isEmpty() ? QImage() : toIndexed(src, 2);
        if (!idx.isNull()) {
            out = indexedToMono(idx, usedIndexes(idx));
            break;
        }
        out = src.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | (flags & Qt::Dither_Mask));
        break;
    }
    case 4:
    case 8: {
        if (bits == 8 && isGrey(src)) {
            out = src.convertToFormat(QImage::Format_Grayscale8);
            return {out, out.isNull() ? 0 : 8};
        }
        const int colours = bits == 4 ? 16 : 256;
        // A picture of few colours keeps them exactly, unless the fixed 256 are asked for.
        const QList<QRgb> few = bits == 8 && choices.fixedPalette ? QList<QRgb>() : fewColours(src, colours);
        if (!few.isEmpty()) {
            out = src.convertToFormat(QImage::Format_Indexed8, few, Qt::ThresholdDither);
        } else {
            const QList<QRgb> palette = choices.fixedPalette ? (bits == 4 ? vgaPalette() : fixedPalette256())
                                                             : medianCutPalette(src, colours);
            out = mapToPalette(src, palette, std::clamp(choices.dither, 0, 2));
        }
        if (bits == 4 && !out.isNull() && out.colorCount() > 16) out = compactIndexed(out, usedIndexes(out));
        break;
    }
    case 16:
        out = src.convertToFormat(QImage::Format_RGB555);
        break;
    case 24:
        out = src.convertToFormat(QImage::Format_RGB32);
        break;
    case 32:
        out = src.convertToFormat(QImage::Format_ARGB32);
        break;
    default:
        return {};
    }
    return {out, out.isNull() ? 0 : bits};
}

qint64 dibSize(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || bits <= 0) return 0;
    const qint64 row = (qint64(width) * bits + 31) / 32 * 4;
    return row * height;
}

int depthForWriter(const ImagingPage& page, unsigned depths) {
    const bool grey = isGrey(page.image);
    std::array<unsigned, 6> chain{};
    switch (page.bits) {
    case 1:
        chain = {D1, G8, D4, D8, D24, D32};
        break;
    case 4:
        chain = {D4, D8, D24, D32, G8, D1};
        break;
    case 8:
        chain = grey ? std::array<unsigned, 6>{G8, D8, D24, D32, D4, D1}
                     : std::array<unsigned, 6>{D8, D24, D32, D4, G8, D1};
        break;
    case 16:
        chain = grey ? std::array<unsigned, 6>{G8, D24, D32, D16, D8, D1}
                     : std::array<unsigned, 6>{D16, D24, D32, D8, G8, D1};
        break;
    case 32:
        chain = {D32, D24, D16, D8, G8, D1};
        break;
    default:
        chain = {D24, D32, D16, D8, G8, D1};
        break;
    }
    for (unsigned d : chain)
        if (depths & d) return static_cast<int>(d);
    return 0;
}

qint64 pixelBudget() {
    static const qint64 budget = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        qint64 half = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 2 : qint64(2) << 30;
        return std::clamp<qint64>(half, qint64(512) << 20, qint64(8) << 30);
    }();
    return budget;
}

QImage::Format declaredFormat(const QImageReader& reader) {
    const int f = reader.imageFormat();
    return f > QImage::Format_Invalid && f < QImage::NImageFormats ? QImage::Format(f) : QImage::Format_Invalid;
}

int declaredBits(const QImageReader& reader) {
    const QImage::Format f = declaredFormat(reader);
    return f == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(f).bitsPerPixel();
}

qint64 pageCharge(qint64 width, qint64 height, int decodedBits) {
    if (width <= 0 || height <= 0) return 0;
    const qint64 cap = std::numeric_limits<qint64>::max() / 8;
    // Both sides fit in 32 bits, so the product fits in 64; saturate before the depth multiplies it.
    const qint64 pixels = width > cap / height ? cap : width * height;
    const qint64 bits = std::clamp(decodedBits, 1, 64) + (decodedBits < 32 ? 32 : 0);
    return pixels > cap / bits ? cap : (pixels * bits + 7) / 8;
}

namespace {

// The header fields of a BMP, whichever header kind it has (OS/2 1.x keeps 16-bit sides).
struct BmpHeader {
    qint64 offset = 0, dib = 0, width = 0, height = 0, bpp = 0;
    quint32 compression = 0;
};

BmpHeader bmpHeader(const QByteArray& h) {
    BmpHeader b;
    b.offset = le32(h, 10);
    b.dib = le32(h, 14);
    if (b.dib == 12) {
        b.width = le16(h, 18);
        b.height = le16(h, 20);
        b.bpp = le16(h, 24);
    } else {
        b.width = static_cast<qint32>(le32(h, 18));
        b.height = static_cast<qint32>(le32(h, 22));
        b.bpp = le16(h, 28);
        b.compression = b.dib >= 20 ? le32(h, 30) : 0;
    }
    return b;
}

bool bmpIsRle(const BmpHeader& b) {
    return b.dib >= 40 && (b.compression == 1 || b.compression == 2);
}

} // namespace

bool bmpLooksTruncated(const QByteArray& h, qint64 size) {
    const BmpHeader b = bmpHeader(h);
    // Uncompressed rows, with or without bit-field masks; RLE is decoded here (bmpDecodeRle) and the other
    // compressions are refused (bmpRefused), so their rows are not counted here.
    if (bmpIsRle(b) || (b.compression != 0 && b.compression != 3 && b.compression != 6)) return false;
    if (b.width <= 0 || b.bpp <= 0) return true;
    const qint64 hgt = std::abs(b.height);
    // w < 2^31 and bpp < 2^16: the row fits; its product with the height may not, so divide instead.
    const qint64 row = (b.width * b.bpp + 31) / 32 * 4;
    const qint64 room = size - b.offset;
    if (room < 0) return true;
    return hgt > 0 && row > room / hgt;
}

bool bmpRefused(const QByteArray& h) {
    const BmpHeader b = bmpHeader(h);
    // Embedded JPEG or PNG, OS/2's Huffman and RLE24: nothing here fills every pixel of those.
    if (b.dib < 20 || bmpIsRle(b)) return false;
    return b.compression != 0 && b.compression != 3 && b.compression != 6;
}

bool bmpUsesRle(const QByteArray& head) {
    return bmpIsRle(bmpHeader(head));
}

namespace {

// Rows an early end of a run-length picture may leave blank. Past this the file's data cannot fill the rows
// it declares: such a picture is refused like one cut short, before its memory is taken, rather than
// decoded into gigabytes of colour 0 from a few bytes.
constexpr qint64 kRleBlankPixels = qint64(64) << 20;

// Walks an RLE4 or RLE8 stream, handing each pixel that lies inside the picture to put (x, row from the
// bottom, colour index). Result: 0, or 20007 when the stream runs past the end of the file or skips more
// of the picture than kRleBlankPixels.
template <class Put>
int walkBmpRle(const QByteArray& bytes, const BmpHeader& b, Put&& put) {
    const bool four = b.compression == 2;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 n = bytes.size(), w = b.width, h = b.height;
    qint64 p = b.offset;
    qint64 x = 0, y = 0; // y counts from the bottom row
    // Rows skipped by a move or left by an early end: no byte of the file paid for them.
    qint64 skipped = 0;
    const qint64 mostSkipped = kRleBlankPixels / w;
    auto pixel = [&](int index) {
        if (x < w && y < h) put(x, y, index);
        ++x;
    };
    while (y < h) {
        if (p + 2 > n) return IMG_ERR_READ; // the rows run short
        const int first = d[p], second = d[p + 1];
        p += 2;
        if (first > 0) { // a run of one value (two alternating nibbles in RLE4)
            for (int i = 0; i < first; ++i)
                pixel(four ? ((i & 1) ? second & 15 : second >> 4) : second);
            continue;
        }
        if (second == 0) { // end of line
            x = 0;
            ++y;
        } else if (second == 1) { // end of picture: the rows above this one stay blank
            if (skipped + (h - y - 1) > mostSkipped) return IMG_ERR_READ;
            break;
        } else if (second == 2) { // move right and up
            if (p + 2 > n) return IMG_ERR_READ;
            x += d[p];
            y += d[p + 1];
            skipped += d[p + 1];
            p += 2;
            if (skipped > mostSkipped) return IMG_ERR_READ;
        } else { // literal pixels, padded to a 16-bit boundary
            const qint64 length = four ? (second + 1) / 2 : second;
            if (p + length > n) return IMG_ERR_READ;
            for (int i = 0; i < second; ++i)
                pixel(four ? ((i & 1) ? d[p + i / 2] & 15 : d[p + i / 2] >> 4) : d[p + i]);
            p += length + (length & 1);
        }
    }
    return IMG_SUCCESS;
}

} // namespace

int bmpCheck(QIODevice& dev) {
    const QByteArray head = dev.peek(4096);
    if (bmpRefused(head)) return IMG_ERR_INVALID_FORMAT;
    if (bmpLooksTruncated(head, dev.size())) return IMG_ERR_READ;
    const BmpHeader b = bmpHeader(head);
    if (!bmpIsRle(b) || b.width <= 0 || b.height <= 0 || b.bpp != (b.compression == 2 ? 4 : 8)) return IMG_SUCCESS;
    if (b.offset < 14 + b.dib || b.offset > dev.size()) return IMG_ERR_READ;
    if (dev.size() > pixelBudget()) return IMG_ERR_NO_MEMORY;
    // The stream is walked once without the picture: where it runs short, or leaves most of the picture
    // blank, is known from the file's bytes alone.
    return walkBmpRle(dev.peek(dev.size()), b, [](qint64, qint64, int) {});
}

int bmpDecodeRle(const QByteArray& bytes, QImage& out) {
    const BmpHeader b = bmpHeader(bytes);
    const bool four = b.compression == 2;
    if (!bmpIsRle(b) || b.bpp != (four ? 4 : 8) || b.width <= 0 || b.height <= 0) return IMG_ERR_INVALID_FORMAT;
    if (pageCharge(b.width, b.height, 8) > pixelBudget()) return IMG_ERR_NO_MEMORY;
    if (b.offset < 14 + b.dib || b.offset > bytes.size()) return IMG_ERR_READ;
    // A stream that runs short or fills too little is refused before the picture's memory is taken.
    if (const int error = walkBmpRle(bytes, b, [](qint64, qint64, int) {}); error != 0) return error;
    // The colour table lies between the header and the pixels.
    const qint64 tableAt = 14 + b.dib;
    const qint64 maxColours = four ? 16 : 256;
    const qint64 used = le32(bytes, 46);
    const qint64 colours = std::min<qint64>(used > 0 ? used : maxColours, std::min<qint64>(maxColours, (b.offset - tableAt) / 4));
    QList<QRgb> table;
    for (qint64 i = 0; i < colours; ++i)
        table.push_back(qRgb(byteAt(bytes, tableAt + i * 4 + 2), byteAt(bytes, tableAt + i * 4 + 1),
                             byteAt(bytes, tableAt + i * 4)));
    while (table.size() < maxColours)
        table.push_back(qRgb(0, 0, 0));
    const int w = static_cast<int>(b.width), h = static_cast<int>(b.height);
    // Pixels the stream skips (a delta, an early end of line or of the picture) are colour 0, never memory
    // the file did not fill. Zeroed by calloc, so the pages a short stream never reaches cost nothing.
    const qsizetype stride = (qsizetype(w) + 3) / 4 * 4;
    void* zeroed = std::calloc(size_t(stride), size_t(h));
    if (!zeroed) return IMG_ERR_NO_MEMORY;
    QImage img(static_cast<uchar*>(zeroed), w, h, stride, QImage::Format_Indexed8, std::free, zeroed);
    if (img.isNull()) {
        std::free(zeroed);
        return IMG_ERR_NO_MEMORY;
    }
    img.setColorTable(table);
    const int error = walkBmpRle(bytes, b, [&](qint64 x, qint64 y, int index) {
        img.scanLine(h - 1 - static_cast<int>(y))[x] = uchar(index);
    });
    if (error != 0) return error;
    const qint32 dx = static_cast<qint32>(le32(bytes, 38)), dy = static_cast<qint32>(le32(bytes, 42));
    if (dx > 0) img.setDotsPerMeterX(dx);
    if (dy > 0) img.setDotsPerMeterY(dy);
    out = std::move(img);
    return IMG_SUCCESS;
}

namespace {

quint32 beAt(const QByteArray& b, qsizetype i) {
    return be32(b, i);
}

// JBIG's header: planes, width and height (big-endian) at 2, 4 and 8.
int checkJbig(const QByteArray& b) {
    if (b.size() < 20) return IMG_ERR_INVALID_FORMAT;
    const int planes = byteAt(b, 2);
    const qint64 w = beAt(b, 4), h = beAt(b, 8);
    // A side no picture of the layer can have (past 31 bits) is a header this layer cannot read.
    if (planes < 1 || w == 0 || h == 0 || w > std::numeric_limits<int>::max() ||
        h > std::numeric_limits<int>::max())
        return IMG_ERR_INVALID_FORMAT;
    return pageCharge(w, h, planes == 1 ? 1 : 8) > pixelBudget() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
}

// MNG: the frame size in MHDR and the size of every image embedded in the stream (PNG, JNG, BASI).
int checkMng(const QByteArray& b) {
    qsizetype pos = 8;
    while (pos + 12 <= b.size()) {
        const qint64 length = beAt(b, pos);
        const QByteArray type = b.mid(pos + 4, 4);
        if (length > b.size()) break; // cut short: the decoder reports it
        if ((type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") && length >= 8) {
            const qint64 w = beAt(b, pos + 8), h = beAt(b, pos + 12);
            if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
                return IMG_ERR_INVALID_FORMAT;
            if (pageCharge(w, h, 32) > pixelBudget()) return IMG_ERR_NO_MEMORY;
        }
        if (type == "MEND") break;
        pos += 12 + length;
    }
    return IMG_SUCCESS;
}

} // namespace

// SGI: magic 474, then storage, bytes per sample, dimension, and width, height and channels (big-endian).
// The pixels follow the 512-byte header: plain, or run-length rows found through a table of each row's
// offset and length. Rows that lie past the end of the file are a file cut short, whatever the decoder
// would make of them (ImageMagick fills missing run-length rows with black).
int checkSgi(const QByteArray& b) {
    if (b.size() < 12) return IMG_SUCCESS;
    const qint64 w = byteAt(b, 6) << 8 | byteAt(b, 7), h = byteAt(b, 8) << 8 | byteAt(b, 9);
    if (pageCharge(w, h, 32) > pixelBudget()) return IMG_ERR_NO_MEMORY;
    const int storage = byteAt(b, 2), sample = byteAt(b, 3), dimension = byteAt(b, 5);
    const qint64 channels = byteAt(b, 10) << 8 | byteAt(b, 11);
    if ((storage != 0 && storage != 1) || (sample != 1 && sample != 2)) return IMG_SUCCESS; // the decoder's call
    const qint64 rows = (dimension == 1 ? 1 : h) * (dimension < 3 ? 1 : channels);
    const qint64 size = b.size();
    if (storage == 0) return 512 + w * rows * sample > size ? IMG_ERR_READ : IMG_SUCCESS;
    // Every row's start, then every row's length.
    if (512 + rows * 8 > size) return IMG_ERR_READ;
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 start = be32(b, 512 + i * 4), length = be32(b, 512 + (rows + i) * 4);
        if (start + length > size) return IMG_ERR_READ;
    }
    return IMG_SUCCESS;
}

// PICT: after the 512-byte file header, the picture's size word and its frame (top, left, bottom, right).
int checkPict(const QByteArray& b) {
    auto side = [&](qsizetype at) { return qint16(quint16(byteAt(b, at) << 8 | byteAt(b, at + 1))); };
    const qint64 w = qint64(side(520)) - side(516), h = qint64(side(518)) - side(514);
    return b.size() >= 522 && pageCharge(w, h, 32) > pixelBudget() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
}

int checkDeclaredSizes(const QByteArray& bytes, const Sniffed& s) {
    if (s.coder == "JBIG") return checkJbig(bytes);
    if (s.coder == "mng") return checkMng(bytes);
    if (s.coder == "SGI") return checkSgi(bytes);
    if (s.coder == "PICT") return checkPict(bytes);
    if (s.coder == "GIF") return checkGifScreen(bytes);
    return IMG_SUCCESS;
}

int tiffCompression(QIODevice& dev) {
    if (!dev.seek(0)) return 0;
    const QByteArray head = dev.read(8);
    const bool little = head.startsWith(QByteArray("II*\0", 4));
    if (!little && !head.startsWith(QByteArray("MM\0*", 4))) return 0;
    auto number = [little](const QByteArray& b, qsizetype at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint32(byteAt(b, at + (little ? i : bytes - 1 - i)) & 0xFF) << (8 * i);
        return v;
    };
    if (!dev.seek(number(head, 4, 4))) return 0;
    const int entries = int(number(dev.read(2), 0, 2));
    const QByteArray ifd = dev.read(qint64(entries) * 12);
    dev.seek(0);
    for (int i = 0; i * 12 + 12 <= ifd.size(); ++i)
        if (number(ifd, i * 12, 2) == 259 && number(ifd, i * 12 + 2, 2) == 3) return int(number(ifd, i * 12 + 8, 2));
    return 0;
}

ImagingPage toWriterDepth(const ImagingPage& page, int mask) {
    switch (mask) {
    case D1:
        return convertBits(page, 1);
    case D4:
        return convertBits(page, 4);
    case D8:
        if (isGrey(page.image)) {
            QImage idx = page.image.convertToFormat(QImage::Format_Indexed8);
            return {idx, idx.isNull() ? 0 : 8};
        }
        return convertBits(page, 8);
    case G8: {
        QImage g = page.image.convertToFormat(QImage::Format_Grayscale8);
        return {g, g.isNull() ? 0 : 8};
    }
    case D16:
        return convertBits(page, 16);
    case D32:
        return convertBits(page, 32);
    default:
        return convertBits(page, 24);
    }
}

bool resolutionOf(qint64 dotsPerMeterX, qint64 dotsPerMeterY, int& xres, int& yres) {
    const qint64 x = qRound64(double(dotsPerMeterX) * 0.0254), y = qRound64(double(dotsPerMeterY) * 0.0254);
    const bool usable = x >= 1 && x <= 65535 && y >= 1 && y <= 65535;
    xres = usable ? int(x) : 96;
    yres = usable ? int(y) : 96;
    return usable;
}

namespace {

// Reads a device in blocks, for the marker walk below.
class ByteStream {
  public:
    explicit ByteStream(QIODevice& dev) : m_dev(dev) {}
    int next() { return refill() ? static_cast<unsigned char>(m_buf[m_pos++]) : -1; }
    bool skip(qint64 n) {
        while (n > 0) {
            if (!refill()) return false;
            const qint64 step = std::min<qint64>(n, m_buf.size() - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // Moves just past the next 0xFF; false at the end.
    bool findFF() {
        for (;;) {
            if (!refill()) return false;
            const char* start = m_buf.constData() + m_pos;
            const void* hit = std::memchr(start, 0xFF, static_cast<size_t>(m_buf.size() - m_pos));
            if (hit) {
                m_pos += static_cast<const char*>(hit) - start + 1;
                return true;
            }
            m_pos = m_buf.size();
        }
    }

  private:
    bool refill() {
        if (m_pos < m_buf.size()) return true;
        m_buf = m_dev.read(256 * 1024);
        m_pos = 0;
        return !m_buf.isEmpty();
    }
    QIODevice& m_dev;
    QByteArray m_buf;
    qsizetype m_pos = 0;
};

// A JPEG that ends before its end-of-image marker was cut short. The walk follows the segments and the
// compressed data, so bytes that cameras and phones append after the picture (a video, a trailer) do not
// count; a structure it does not understand is left to the decoder.
bool jpegLooksTruncated(QIODevice& dev) {
    ByteStream in(dev);
    const bool truncated = [&] {
        if (in.next() != 0xFF || in.next() != 0xD8) return false;
        int marker = -1;
        for (;;) {
            if (marker < 0) {
                int c = in.next();
                if (c < 0) return true;
                if (c != 0xFF) return false;
                while (c == 0xFF)
                    c = in.next();
                if (c < 0) return true;
                marker = c;
            }
            const int m = marker;
            marker = -1;
            if (m == 0xD9) return false;
            if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
            const int hi = in.next(), lo = in.next();
            if (hi < 0 || lo < 0) return true;
            const int length = hi << 8 | lo;
            if (length < 2) return false;
            if (!in.skip(length - 2)) return true;
            if (m != 0xDA) continue;
            // Compressed data runs to the next marker that is neither a stuffed zero nor a restart.
            while (marker < 0) {
                if (!in.findFF()) return true;
                int c = in.next();
                while (c == 0xFF)
                    c = in.next();
                if (c < 0) return true;
                if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7)) marker = c;
            }
        }
    }();
    dev.seek(0);
    return truncated;
}

// The reader's current picture, charged at what decoding and converting it will hold.
bool overBudget(const QImageReader& r) {
    const QSize size = r.size();
    if (!size.isValid()) return false;
    return pageCharge(size.width(), size.height(), declaredBits(r)) > pixelBudget();
}

Decoded qtDecode(QIODevice& dev, const Sniffed& s, const QByteArray& head, int page, int count, int bits) {
    Decoded d;
    d.format = s.format;
    if (s.coder == "jpeg" && jpegLooksTruncated(dev)) {
        d.error = IMG_ERR_READ;
        return d;
    }
    if (s.coder == "bmp") {
        if ((d.error = bmpCheck(dev)) != 0) return d;
        if (bmpUsesRle(head)) {
            // Run-length pictures are decoded here: every pixel filled, a stream cut short refused.
            QImage img;
            d.error = bmpDecodeRle(dev.peek(dev.size()), img);
            if (d.error != 0) return d;
            d.totalPages = 1;
            if (page != 1) {
                d.error = IMG_ERR_INVALID_PARAMETER;
                return d;
            }
            resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), d.xres, d.yres);
            ImagingPage np = convertBits(normalize(std::move(img)), bits);
            if (np.image.isNull()) {
                d.error = IMG_ERR_NO_MEMORY;
                return d;
            }
            d.pages.push_back(std::move(np));
            return d;
        }
    }
    QImageReader r(&dev, s.coder);
    if (!s.coder.isEmpty()) r.setAutoDetectImageFormat(false);
    if (!r.canRead()) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    // The page count before the size: the TIFF reader forgets its other pages once asked for a size.
    d.totalPages = std::max(1, r.imageCount());
    const QSize size = r.size();
    if (overBudget(r)) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    if (page < 1 || page > d.totalPages) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    if (page > 1 && !r.jumpToImage(page - 1)) {
        for (int i = 1; i < page; ++i) {
            QImage skip;
            if (!r.read(&skip)) {
                d.error = readerError(r, size.isValid());
                return d;
            }
        }
    }
    const int last =
        count == ALL_PAGES ? d.totalPages : std::min(d.totalPages, page + std::max(count, 1) - 1);
    // Several pages of a TIFF are each read through a view of the file holding that page alone: moving Qt's
    // reader from page to page walks the file's pages from the first every time.
    const bool tiffPages = s.coder == "tiff" && last > page;
    TiffChain chain;
    if (tiffPages) chain = tiffChain(dev, last);
    const auto failAt = [&d](int p, int error) {
        d.error = error;
        d.failedPage = p;
        d.pages.clear();
        return d;
    };
    qint64 held = 0;
    for (int p = page; p <= last; ++p) {
        std::unique_ptr<QIODevice> view;
        std::optional<QImageReader> pageReader;
        QImageReader* at = &r;
        if (tiffPages) {
            // A page the file lists that the walk of its pages does not reach cannot be read.
            if (p > int(chain.pages.size())) return failAt(p, IMG_ERR_READ);
            view = tiffPageView(dev, chain, p - 1);
            at = &pageReader.emplace(view.get(), "tiff");
            at->setAutoDetectImageFormat(false);
        } else if (p > page) {
            // Multi-page readers stay on a page until told to move; animations move by themselves.
            r.jumpToImage(p - 1);
        }
        // Every page is charged before it is decoded, not only the first, and the pages asked for are
        // held together: their sum (which holds this page's own charge) is what the budget bounds.
        held += pageCharge(at->size().width(), at->size().height(), declaredBits(*at));
        if (held > pixelBudget()) return failAt(p, IMG_ERR_NO_MEMORY);
        QImage img;
        // The JPEG reader decodes into a picture of the right size and format it is handed.
        if (s.coder == "jpeg" && size.isValid()) img = newLargePicture(size, declaredFormat(r));
        if (!at->read(&img) || img.isNull()) {
            // A page the file lists but that cannot be read fails the read: handing back the pages
            // before it would pass for the whole file.
            return failAt(p, readerError(*at, size.isValid()));
        }
        if (p == page) {
            // A PNG's pHYs counts by the one rule, as file information and batch convert read it: Qt's
            // reader keeps its default for a side of zero and would give the other side alone.
            std::optional<std::pair<quint32, quint32>> metres;
            if (s.coder == "png") {
                const qint64 at = dev.pos();
                metres = pngMetres(dev);
                dev.seek(at);
            }
            if (metres)
                resolutionOf(metres->first, metres->second, d.xres, d.yres);
            else
                resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), d.xres, d.yres);
        }
        ImagingPage np = convertBits(normalize(std::move(img)), bits);
        if (np.image.isNull()) return failAt(p, IMG_ERR_NO_MEMORY);
        d.pages.push_back(std::move(np));
    }
    return d;
}

} // namespace

int readerError(const QImageReader& r, bool headerRead) {
    switch (r.error()) {
    case QImageReader::UnsupportedFormatError:
        return IMG_ERR_INVALID_FORMAT;
    case QImageReader::DeviceError:
        return IMG_ERR_READ;
    default:
        return headerRead ? IMG_ERR_READ : IMG_ERR_INVALID_FORMAT;
    }
}

std::optional<std::pair<quint32, quint32>> pngMetres(QIODevice& dev) {
    if (!dev.seek(8)) return std::nullopt;
    char head[8];
    // Each chunk: length, type, data, CRC; a whole chunk head is wanted before its data.
    while (dev.read(head, 8) == 8) {
        const QByteArray h = QByteArray::fromRawData(head, 8);
        const quint32 length = be32(h, 0);
        const QByteArray type = h.mid(4, 4);
        if (type == "IDAT" || length > 0x7FFFFFFF) break;
        if (type == "pHYs") {
            char data[9];
            if (length < 9 || dev.read(data, 9) != 9 || data[8] != 1) return std::nullopt;
            const QByteArray d = QByteArray::fromRawData(data, 9);
            return std::pair{be32(d, 0), be32(d, 4)};
        }
        const qint64 next = dev.pos() + qint64(length) + 4;
        if (next > dev.size() || !dev.seek(next)) break;
    }
    return std::nullopt;
}

namespace {

// Resolution from the header of the common formats, so file information needs no decoding.
void headerResolution(const QByteArray& h, const QByteArray& coder, Info& info) {
    auto be16 = [&](qsizetype i) { return i + 2 <= h.size() ? (byteAt(h, i) << 8 | byteAt(h, i + 1)) : 0; };
    if (coder == "png") {
        QBuffer buffer;
        buffer.setData(h);
        buffer.open(QIODevice::ReadOnly);
        if (const auto metres = pngMetres(buffer)) {
            resolutionOf(metres->first, metres->second, info.xres, info.yres);
        }
    } else if (coder == "jpeg") {
        // JFIF: units at 13 (1 dots per inch, 2 per centimetre), densities at 14 and 16.
        if (has(h, 6, "JFIF") && be16(14) > 0 && be16(16) > 0) {
            const int units = byteAt(h, 13);
            if (units == 1) {
                info.xres = be16(14);
                info.yres = be16(16);
            } else if (units == 2) {
                info.xres = qRound(be16(14) * 2.54);
                info.yres = qRound(be16(16) * 2.54);
            }
        }
    } else if (coder == "bmp" && le32(h, 14) >= 40) {
        resolutionOf(static_cast<int>(le32(h, 38)), static_cast<int>(le32(h, 42)), info.xres, info.yres);
    }
}

Info qtPing(QIODevice& dev, const Sniffed& s, int page) {
    Info info;
    info.format = s.format;
    // A BMP gets the answer its decode would give.
    if (s.coder == "bmp" && (info.error = bmpCheck(dev)) != 0) return info;
    headerResolution(dev.peek(64 * 1024), s.coder, info);
    QImageReader r(&dev, s.coder);
    if (!s.coder.isEmpty()) r.setAutoDetectImageFormat(false);
    if (!r.canRead()) {
        info.error = IMG_ERR_INVALID_FORMAT;
        return info;
    }
    info.totalPages = std::max(1, r.imageCount());
    if (page < 1 || page > info.totalPages) {
        info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    if (page > 1) r.jumpToImage(page - 1);
    QSize size = r.size();
    QImage::Format fmt = declaredFormat(r);
    if (!size.isValid() || fmt == QImage::Format_Invalid) {
        // Some readers only know after decoding.
        QImage img;
        if (!r.read(&img)) {
            info.error = readerError(r, false);
            return info;
        }
        size = img.size();
        fmt = img.format();
        resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), info.xres, info.yres);
    }
    info.width = size.width();
    info.height = size.height();
    switch (fmt) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        info.bits = 1;
        break;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        info.bits = 8;
        break;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        info.bits = 16;
        break;
    default:
        info.bits = QImage::toPixelFormat(fmt).alphaUsage() == QPixelFormat::UsesAlpha ? 32 : 24;
        break;
    }
    return info;
}

// Plain (text) portable bitmaps, which Qt only reads.
QByteArray plainPnm(const QImage& src, int mask) {
    QByteArray out;
    QImage img;
    int perPixel = 1;
    if (mask == D1) {
        img = src.convertToFormat(QImage::Format_Mono);
        out = "P1\n";
    } else if (mask == G8) {
        img = src.convertToFormat(QImage::Format_Grayscale8);
        out = "P2\n";
    } else {
        img = src.convertToFormat(QImage::Format_RGB32);
        out = "P3\n";
        perPixel = 3;
    }
    if (img.isNull()) return {};
    out += QByteArray::number(img.width()) + ' ' + QByteArray::number(img.height()) + '\n';
    if (mask != D1) out += "255\n";
    out.reserve(out.size() + qsizetype(img.width()) * img.height() * perPixel * 4);
    int column = 0;
    auto put = [&](int value) {
        const QByteArray v = QByteArray::number(value);
        if (column + v.size() + 1 > 70) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += v;
        column += static_cast<int>(v.size());
    };
    // In a PBM 1 is black, whatever the picture's two colours are.
    const bool zeroIsDark = mask == D1 && qGray(img.color(0)) < qGray(img.color(1));
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            if (mask == D1) {
                const int bit = (line[x >> 3] >> (7 - (x & 7))) & 1;
                put(zeroIsDark ? (bit ? 0 : 1) : bit);
            } else if (mask == G8) {
                put(line[x]);
            } else {
                const QRgb c = reinterpret_cast<const QRgb*>(line)[x];
                put(qRed(c));
                put(qGreen(c));
                put(qBlue(c));
            }
        }
    }
    out += '\n';
    return out;
}

// Qt writes cursors with the icon's type; a cursor file has type 2 and hot spots where icons keep planes
// and bit counts.
void markAsCursor(QByteArray& ico) {
    if (ico.size() < 6) return;
    ico[2] = 2;
    const int count = le16(ico, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        if (ico.size() < entry + 16) return;
        for (int k = 4; k < 8; ++k)
            ico[entry + k] = 0; // hot spot at the top left
    }
}

} // namespace

int qtEncode(const ImagingPage& page, const FormatSpec& spec, int mask, int qfactor, QByteArray& out) {
    const QByteArray coder = spec.coder;
    if ((spec.number == 91 || spec.number == 92) && (page.image.width() > 256 || page.image.height() > 256))
        return IMG_ERR_INVALID_SIZE;
    if (coder == "pnm-plain") {
        out = plainPnm(page.image, mask);
        return out.isEmpty() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
    }
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QByteArray writerFormat = coder;
    if (coder == "pnm-raw") writerFormat = mask == D1 ? "pbm" : mask == G8 ? "pgm" : "ppm";
    QImageWriter w(&buf, writerFormat);
    if (coder == "pnm-raw") w.setSubType(writerFormat + "raw");
    if (coder == "jpeg") w.setQuality(qualityForFactor(qfactor));
    if (!w.write(page.image)) return w.error() == QImageWriter::DeviceError ? IMG_ERR_WRITE : IMG_ERR_GENERAL;
    buf.close();
    if (spec.number == 92) markAsCursor(out);
    return IMG_SUCCESS;
}

namespace {

// The whole file in memory for a back end that works on bytes; 0 or the error.
int readAllBytes(QIODevice& dev, qint64 size, QByteArray& bytes) {
    if (size > pixelBudget()) return IMG_ERR_NO_MEMORY;
    // Bytes already in memory (the helper's request) are shared, not copied.
    const auto* buffer = qobject_cast<const QBuffer*>(&dev);
    if (buffer && dev.pos() == 0) {
        bytes = buffer->data();
        return bytes.size() == size ? IMG_SUCCESS : IMG_ERR_READ;
    }
    if (dev.isSequential()) {
        bytes = dev.readAll();
        return bytes.size() == size ? IMG_SUCCESS : IMG_ERR_READ;
    }
    // Read into memory of the file's size, in large pages where it is big enough.
    bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    adviseLargePages(bytes.data(), size_t(size));
    qint64 got = 0;
    for (qint64 n; got < size && (n = dev.read(bytes.data() + got, size - got)) > 0;)
        got += n;
    // More bytes than the size taken (the file grew meanwhile) fail as a read to its end would.
    if (got == size && !dev.atEnd()) return IMG_ERR_READ;
    return got == size ? IMG_SUCCESS : IMG_ERR_READ;
}

// Pages converted to the asked depth.
// Pages that share one picture (an animation's steps over one frame) share its conversion too.
void convertPages(Decoded& d, int bits) {
    std::map<qint64, ImagingPage> done;
    for (ImagingPage& p : d.pages) {
        const int delay = p.delayMs;
        const qint64 key = p.image.cacheKey();
        const auto it = done.find(key);
        if (it != done.end()) {
            p = it->second;
        } else {
            p = convertBits(p, bits);
            if (p.image.isNull()) {
                d.pages.clear();
                d.error = IMG_ERR_NO_MEMORY;
                return;
            }
            done.emplace(key, p);
        }
        p.delayMs = delay;
    }
}

// File information of a JBIG file from its header: ImageMagick decodes the whole picture to ping it.
Info jbigHeaderInfo(const QByteArray& b) {
    Info info;
    info.format = 115;
    // File information reports a size the budget refuses (nothing is decoded), not a broken one.
    info.error = checkJbig(b);
    if (info.error == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    info.width = static_cast<int>(be32(b, 4));
    info.height = static_cast<int>(be32(b, 8));
    info.bits = byteAt(b, 2) == 1 ? 1 : 8;
    info.totalPages = 1;
    return info;
}

} // namespace

Decoded decodeHere(QIODevice& dev, const QString& suffix, int page, int count, int bits) {
    initCodecs();
    Decoded d;
    if (bits != 0 && !validBits(bits)) {
        d.error = IMG_ERR_INVALID_BITS;
        return d;
    }
    if (page < 1) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    const qint64 size = dev.size();
    const QByteArray head = dev.peek(4096);
    const Sniffed s = sniff(head, size, suffix);
    if (!s.supported) {
        d.format = s.format;
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    if (s.codec == Codec::Qt && s.coder != "mng") return qtDecode(dev, s, head, page, count, bits);

    // The other back ends (and MNG, whose inner frames are charged first) work on bytes in memory.
    QByteArray bytes;
    if ((d.error = readAllBytes(dev, size, bytes)) != 0) return d;
    if ((d.error = checkDeclaredSizes(bytes, s)) != 0) return d;
    if (s.codec == Codec::Qt) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        return qtDecode(buf, s, head, page, count, bits);
    }
    if (s.codec == Codec::Eps) {
        if (page != 1) {
            d.error = IMG_ERR_INVALID_PARAMETER;
            return d;
        }
        d = epsDecode(bytes);
    } else if (s.codec == Codec::Anim) {
        d = animDecode(bytes, s.format, page, count);
    } else {
        d = magickDecode(bytes, s.coder, page, count);
    }
    if (d.error == 0 && d.format == 0) d.format = s.format;
    if (d.error != 0) return d;
    convertPages(d, bits);
    return d;
}

int reductionCovering(QSize full, QSize cover) {
    int scale = 1;
    while (scale < 8 && full.width() / (scale * 2) >= cover.width() && full.height() / (scale * 2) >= cover.height())
        scale *= 2;
    return scale;
}

namespace {

// A reader on a JPEG file, or false when the file is none (the format is taken from its bytes); only a
// regular file is opened.
bool openJpegReader(const QString& path, QFile& file, QImageReader& reader) {
    if (userfile::openForReading(file, path) != userfile::Opened::Ok || file.size() <= 0) return false;
    if (sniff(file.peek(4096), file.size(), QFileInfo(path).suffix()).coder != "jpeg") return false;
    reader.setDevice(&file);
    reader.setFormat("jpeg");
    reader.setAutoDetectImageFormat(false);
    return reader.canRead();
}

} // namespace

QSize jpegSize(const QString& path) {
    initReaderLimit();
    QFile file;
    QImageReader reader;
    if (!openJpegReader(path, file, reader)) return {};
    return reader.size();
}

void adviseLargePages(void* memory, size_t bytes) {
    constexpr uintptr_t page = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

QImage newLargePicture(const QSize& size, QImage::Format format) {
    constexpr size_t page = size_t(2) << 20;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype line = (qsizetype(size.width()) * bits + 31) / 32 * 4;
    const size_t bytes = size_t(line) * size_t(std::max(0, size.height()));
    if (size.isEmpty() || bytes < 8 * page || line > std::numeric_limits<int>::max()) return QImage(size, format);
    const size_t whole = (bytes + page - 1) / page * page;
    void* memory = std::aligned_alloc(page, whole);
    if (!memory) return {};
    madvise(memory, whole, MADV_HUGEPAGE);
    QImage out(static_cast<uchar*>(memory), size.width(), size.height(), line, format, [](void* p) { std::free(p); },
               memory);
    if (out.isNull()) std::free(memory);
    return out;
}

QImage readJpegReduced(const QString& path, int scale, QSize* full) {
    initReaderLimit();
    QFile file;
    QImageReader reader;
    if (!openJpegReader(path, file, reader)) return {};
    const QSize size = reader.size();
    if (full) *full = size;
    if (!size.isValid() || scale < 1) return {};
    // Whole multiples of the scale come straight out of the decoder, with no resampling after it.
    if (scale > 1) reader.setScaledSize(QSize(std::max(1, size.width() / scale), std::max(1, size.height() / scale)));
    QImage img;
    if (!reader.read(&img)) return {};
    return img;
}

namespace {

// The file information of the picture the helper decoded last, for a coder whose ping decodes the picture
// again: a window asks for the information of the file it has just loaded. Known by the file's bytes (held,
// not copied, until that question comes), so a file changed since gives no match.
struct DecodedInfo {
    QByteArray bytes;
    QString suffix;
    int page = 0;
    Info info;
};
std::mutex g_decodedInfoLock;
DecodedInfo g_decodedInfo;

void rememberDecodedInfo(const QByteArray& bytes, const QString& suffix, int page, const Decoded& d) {
    DecodedInfo known;
    if (d.error == 0 && !d.pages.empty() && d.headerBits != 0) {
        known = {bytes, suffix, page, {}};
        known.info.format = d.format;
        known.info.width = d.pages.front().image.width();
        known.info.height = d.pages.front().image.height();
        known.info.bits = d.headerBits;
        known.info.totalPages = d.totalPages;
        known.info.xres = d.xres;
        known.info.yres = d.yres;
    }
    const std::lock_guard lock(g_decodedInfoLock);
    g_decodedInfo = std::move(known);
}

// Compared with the device's bytes block by block, without reading the whole file into new memory again.
bool takeDecodedInfo(QIODevice& dev, qint64 size, const QString& suffix, int page, Info& info) {
    DecodedInfo known;
    {
        const std::lock_guard lock(g_decodedInfoLock);
        std::swap(known, g_decodedInfo);
    }
    if (known.bytes.isEmpty() || known.page != page || known.suffix != suffix || known.bytes.size() != size)
        return false;
    char block[64 * 1024];
    bool same = true;
    for (qint64 at = 0; same && at < size;) {
        const qint64 n = dev.read(block, std::min<qint64>(sizeof block, size - at));
        same = n > 0 && std::memcmp(block, known.bytes.constData() + at, size_t(n)) == 0;
        at += std::max<qint64>(n, 0);
    }
    // Read from the start again by whoever asks next.
    if (!dev.seek(0) || !same) return false;
    info = known.info;
    return true;
}

} // namespace

Decoded decode(QIODevice& dev, const QString& suffix, int page, int count, int bits) {
    // The decoders are set up where they run (decodeHere): a picture for the helper needs none here.
    initReaderLimit();
    const qint64 size = dev.size();
    const Sniffed s = sniff(dev.peek(4096), size, suffix);
    if (!runsOutOfProcess(s) || (bits != 0 && !validBits(bits)) || page < 1)
        return decodeHere(dev, suffix, page, count, bits);
    Decoded d;
    d.format = s.format;
    // The helper starts while the file is read.
    StartedHelper helper = startDecoderHelper();
    QByteArray bytes;
    if ((d.error = readAllBytes(dev, size, bytes)) != 0) return d;
    // What the headers declare is refused here, before the helper has a byte of the file.
    if ((d.error = checkDeclaredSizes(bytes, s)) != 0) return d;
    d = helperDecode(bytes, suffix, page, count, bits, std::move(helper));
    if (d.error == 0 && d.format == 0) d.format = s.format;
    if (s.codec == Codec::Magick && magickPingDecodes(s.coder)) rememberDecodedInfo(bytes, suffix, page, d);
    return d;
}

Info pingHere(QIODevice& dev, const QString& suffix, int page) {
    initCodecs();
    Info info;
    const qint64 size = dev.size();
    const QByteArray head = dev.peek(4096);
    const Sniffed s = sniff(head, size, suffix);
    info.format = s.format;
    if (!s.supported) {
        info.error = IMG_ERR_INVALID_FORMAT;
        return info;
    }
    if (s.codec == Codec::Qt && s.coder != "mng") return qtPing(dev, s, page);
    QByteArray bytes;
    if ((info.error = readAllBytes(dev, size, bytes)) != 0) return info;
    if (s.coder == "JBIG") {
        info = jbigHeaderInfo(bytes);
        if (info.error == 0 && page != 1) info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    if ((info.error = checkDeclaredSizes(bytes, s)) == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    if (s.codec == Codec::Qt) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        return qtPing(buf, s, page);
    }
    if (s.codec == Codec::Eps) {
        if (page != 1) {
            info.error = IMG_ERR_INVALID_PARAMETER;
            return info;
        }
        return epsPing(bytes);
    }
    if (s.codec == Codec::Anim) return animPing(bytes, s.format, page);
    Info mi = magickPing(bytes, s.coder, page);
    if (mi.format == 0) mi.format = s.format;
    return mi;
}

Info ping(QIODevice& dev, const QString& suffix, int page) {
    initReaderLimit();
    const qint64 size = dev.size();
    const Sniffed s = sniff(dev.peek(4096), size, suffix);
    // A JBIG header is read here; no decoder is needed for it.
    if (!runsOutOfProcess(s) || s.coder == "JBIG") return pingHere(dev, suffix, page);
    Info info;
    // The bytes of a file just decoded passed the checks below then.
    if (s.codec == Codec::Magick && magickPingDecodes(s.coder) && takeDecodedInfo(dev, size, suffix, page, info))
        return info;
    info.format = s.format;
    QByteArray bytes;
    if ((info.error = readAllBytes(dev, size, bytes)) != 0) return info;
    if ((info.error = checkDeclaredSizes(bytes, s)) == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    info = helperPing(bytes, suffix, page);
    if (info.error == 0 && info.format == 0) info.format = s.format;
    return info;
}

} // namespace kv::imaging
