// TIFF files of several pages written here with libtiff (not with the program's writers): each page's
// compression as asked, pages of any size, and a page whose strips can be spoiled afterwards.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <tiffio.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kvtest {

// A page: a picture written as 8-bit RGB, or (picture null) a blank two-level page of `blank` size
// whose strips are written ready-compressed, so a page of a billion pixels costs a few kilobytes.
struct TiffPage {
    QImage picture;
    QSize blank;
};

// The fields of an 8-bit RGB page held in one strip.
inline void setRgbPage(TIFF* t, const QImage& rgb, int compression) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rgb.height());
}

inline bool writeTiffPages(const QString& file, const std::vector<TiffPage>& pages, int compression) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t) return false;
    bool ok = true;
    for (const TiffPage& p : pages) {
        if (!p.picture.isNull()) {
            const QImage rgb = p.picture.convertToFormat(QImage::Format_RGB888);
            setRgbPage(t, rgb, compression);
            for (int y = 0; ok && y < rgb.height(); ++y)
                ok = TIFFWriteScanline(t, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0) >= 0;
        } else {
            const int w = p.blank.width(), h = p.blank.height(), rows = 1024;
            const int line = (w + 7) / 8;
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
            // qCompress gives a zlib stream after its four bytes of length: a Deflate strip as it is.
            const auto strip = [&](int n) { return qCompress(QByteArray(qsizetype(line) * n, '\0')).mid(4); };
            const QByteArray whole = strip(rows);
            for (int s = 0; ok && s * rows < h; ++s) {
                const QByteArray data = (s + 1) * rows <= h ? whole : strip(h - s * rows);
                ok = TIFFWriteRawStrip(t, uint32_t(s), const_cast<char*>(data.constData()), data.size()) >= 0;
            }
        }
        ok = ok && TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ok;
}

// Where the strips of a page (from 0) lie in the file: offset and length of each.
inline std::vector<std::pair<qint64, qint64>> tiffStrips(const QString& file, int page) {
    std::vector<std::pair<qint64, qint64>> strips;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return strips;
    if (TIFFSetDirectory(t, tdir_t(page))) {
        uint64_t* offsets = nullptr;
        uint64_t* lengths = nullptr;
        if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &lengths))
            for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
                strips.emplace_back(qint64(offsets[s]), qint64(lengths[s]));
    }
    TIFFClose(t);
    return strips;
}

// The top-left pixel of every page, read in one pass (each directory after the one before).
inline std::vector<QRgb> tiffFirstPixels(const QString& file) {
    std::vector<QRgb> pixels;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return pixels;
    do {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> raster(size_t(w) * h);
        if (raster.empty() || !TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) break;
        const uint32_t p = raster[0];
        pixels.push_back(qRgb(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p))));
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pixels;
}

// What libtiff says walking every directory of a file to its end: every error on the way ("not opened"
// when it cannot open the file).
inline QStringList* g_tiffErrors = nullptr;
inline void recordTiffError(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (g_tiffErrors) *g_tiffErrors << QString::fromUtf8(module ? module : "") + ": " + QString::fromUtf8(text);
}
inline QStringList tiffErrors(const QString& file) {
    QStringList errors;
    g_tiffErrors = &errors;
    const TIFFErrorHandler before = TIFFSetErrorHandler(recordTiffError);
    if (TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r")) {
        while (TIFFReadDirectory(t)) {
        }
        TIFFClose(t);
    } else {
        errors << QStringLiteral("not opened");
    }
    TIFFSetErrorHandler(before);
    g_tiffErrors = nullptr;
    return errors;
}

// The compression tag of a page (from 0); 0 when the file cannot be read.
inline int tiffCompression(const QString& file, int page) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return 0;
    uint16_t compression = 0;
    if (TIFFSetDirectory(t, tdir_t(page))) TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(t);
    return compression;
}

// Pages of samples past 8 bits, written as another program writes them: `samples` per pixel (1 grey, 3 RGB)
// of `bits` each, a gradient that differs page by page, in strips or in tiles, in either byte order, with a
// resolution.
struct TiffSampleFile {
    int pages = 3;
    int width = 300;
    int height = 200;
    int samples = 1;
    int bits = 16;
    int compression = COMPRESSION_NONE;
    bool bigEndian = false;
    bool tiled = false;
    float dpi = 300;
};

inline quint16 tiffSampleValue(int page, int x, int y, int sample, const TiffSampleFile& f) {
    return quint16((x * 65535 / std::max(1, f.width - 1) + y * 131 + sample * 9000 + page * 4099) & 0xFFFF);
}

inline bool writeTiffSamplePages(const QString& file, const TiffSampleFile& f) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), f.bigEndian ? "wb" : "wl");
    if (!t) return false;
    bool ok = true;
    for (int page = 0; ok && page < f.pages; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, f.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, f.dpi);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, f.dpi);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, page, f.pages);
        const auto row = [&](int y, int x0, int width) {
            std::vector<quint16> line(size_t(width) * size_t(f.samples));
            for (int x = 0; x < width; ++x)
                for (int s = 0; s < f.samples; ++s)
                    line[size_t(x * f.samples + s)] = tiffSampleValue(page, x0 + x, y, s, f);
            return line;
        };
        if (f.tiled) {
            const int side = 64;
            TIFFSetField(t, TIFFTAG_TILEWIDTH, side);
            TIFFSetField(t, TIFFTAG_TILELENGTH, side);
            for (int ty = 0; ok && ty < f.height; ty += side)
                for (int tx = 0; ok && tx < f.width; tx += side) {
                    std::vector<quint16> tile(size_t(side) * side * size_t(f.samples), 0);
                    for (int y = ty; y < std::min(f.height, ty + side); ++y) {
                        const std::vector<quint16> line = row(y, tx, std::min(side, f.width - tx));
                        std::copy(line.begin(), line.end(), tile.begin() + (y - ty) * side * f.samples);
                    }
                    ok = TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
                }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            for (int y = 0; ok && y < f.height; ++y) {
                std::vector<quint16> line = row(y, 0, f.width);
                ok = TIFFWriteScanline(t, line.data(), uint32_t(y), 0) >= 0;
            }
        }
        ok = ok && TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ok;
}

// What a page (from 0) of a TIFF is: its fields, and every sample decoded (in this machine's byte order).
struct TiffPageFacts {
    int bits = 0;
    int samples = 0;
    int compression = 0;
    bool tiled = false;
    float xres = 0;
    float yres = 0;
    QByteArray data;
};

inline TiffPageFacts tiffPageFacts(const QString& file, int page) {
    TiffPageFacts facts;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return facts;
    if (TIFFSetDirectory(t, tdir_t(page))) {
        uint16_t bits = 0, samples = 0, compression = 0;
        TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &facts.xres);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &facts.yres);
        facts.bits = bits;
        facts.samples = samples;
        facts.compression = compression;
        facts.tiled = TIFFIsTiled(t);
        const bool tiled = facts.tiled;
        const uint32_t parts = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
        const tmsize_t size = tiled ? TIFFTileSize(t) : TIFFStripSize(t);
        for (uint32_t i = 0; i < parts; ++i) {
            QByteArray part(size, '\0');
            const tmsize_t n = tiled ? TIFFReadEncodedTile(t, i, part.data(), size)
                                     : TIFFReadEncodedStrip(t, i, part.data(), size);
            if (n < 0) return facts.data.clear(), TIFFClose(t), facts;
            facts.data += part.left(n);
        }
    }
    TIFFClose(t);
    return facts;
}

// A TIFF of two grey pages built byte by byte (little-endian, classic or BigTIFF), page 2 holding what no
// writer of pictures makes: a page 1 of 16 x 16 that a window opens, and a page 2 that names its data over
// and over.
enum class TiffFanout {
    SameStrip,          // page 2's `n` strips all name the same block
    OverlappingStrips,  // page 2's `n` strips each start a byte after the one before, over the same block
    SubDirectories,     // page 2 names one sub-directory `n` times; that one names itself `n` times
    WholeFileEntries,   // page 2 holds `n` private entries, each naming the whole file as its value
    BigSubDirectory,    // page 2 names one reduced picture whose strip is the block (no fan-out)
};

class TiffBuilder {
  public:
    explicit TiffBuilder(bool big) : m_big(big) {
        m_b = big ? QByteArray("II\x2B\0\x08\0\0\0", 8) + QByteArray(8, '\0') : QByteArray("II\x2A\0", 4) + QByteArray(4, '\0');
    }
    struct Field {
        quint16 tag;
        quint16 type; // 3 SHORT, 4 LONG, 7 UNDEFINED, 13 IFD, 16 LONG8, 18 IFD8
        std::vector<quint64> values; // numbers; or, with `at` set, only `count` and where the value lies
        quint64 count = 0;
        qint64 at = -1;
    };
    qint64 size() const { return m_b.size(); }
    QByteArray& bytes() { return m_b; }
    bool big() const { return m_big; }
    quint16 offsetType() const { return m_big ? 16 : 4; }
    quint16 ifdType() const { return m_big ? 18 : 13; }
    qint64 append(const QByteArray& data) {
        align();
        const qint64 at = m_b.size();
        m_b += data;
        return at;
    }
    // A directory of the fields (sorted by tag here), its next link 0; where it lies.
    qint64 directory(std::vector<Field> fields) {
        std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
        const int field = m_big ? 8 : 4;
        std::vector<qint64> valueAt(fields.size(), -1);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (f.at >= 0) continue;
            const int unit = unitOf(f.type);
            if (qint64(f.values.size()) * unit <= field) continue;
            align();
            valueAt[i] = m_b.size();
            for (quint64 v : f.values)
                put(v, unit);
        }
        align();
        const qint64 at = m_b.size();
        put(fields.size(), m_big ? 8 : 2);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const int unit = unitOf(f.type);
            put(f.tag, 2);
            put(f.type, 2);
            put(f.at >= 0 ? f.count : f.values.size(), m_big ? 8 : 4);
            if (f.at >= 0) {
                put(quint64(f.at), field);
            } else if (valueAt[i] >= 0) {
                put(quint64(valueAt[i]), field);
            } else {
                QByteArray inl;
                for (quint64 v : f.values)
                    for (int k = 0; k < unit; ++k)
                        inl += char(v >> (8 * k));
                m_b += inl + QByteArray(field - inl.size(), '\0');
            }
        }
        put(0, field);
        return at;
    }
    // Sets the link at `from` (the header's when -1, else the next link of the directory there) to `to`.
    void link(qint64 from, qint64 to) {
        qint64 at = m_big ? 8 : 4;
        if (from >= 0) {
            const qint64 entries = number(from, m_big ? 8 : 2);
            at = from + (m_big ? 8 : 2) + entries * (m_big ? 20 : 12);
        }
        for (int k = 0; k < (m_big ? 8 : 4); ++k)
            m_b[at + k] = char(quint64(to) >> (8 * k));
    }
    // The fields of a plain grey page of `width` x `height`, one row a strip, its strips given.
    std::vector<Field> greyPage(quint64 width, quint64 height, const std::vector<quint64>& offsets,
                                const std::vector<quint64>& counts) const {
        return {{256, 4, {width}}, {257, 4, {height}}, {258, 3, {8}}, {259, 3, {1}}, {262, 3, {1}},
                {273, offsetType(), offsets}, {277, 3, {1}}, {278, 4, {height / std::max<quint64>(1, offsets.size())}},
                {279, offsetType(), counts}};
    }

  private:
    static int unitOf(quint16 type) { return type == 3 ? 2 : type == 7 ? 1 : type == 16 || type == 18 ? 8 : 4; }
    void align() {
        if (m_b.size() % 2) m_b += '\0';
    }
    void put(quint64 v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            m_b += char(v >> (8 * k));
    }
    qint64 number(qint64 at, int bytes) const {
        quint64 v = 0;
        for (int k = 0; k < bytes; ++k)
            v |= quint64(uchar(m_b[at + k])) << (8 * k);
        return qint64(v);
    }
    bool m_big;
    QByteArray m_b;
};

// The file, with `n` of the kind's fan-out and a block of `blockBytes` for page 2's data.
inline QByteArray hostileTiff(TiffFanout kind, bool big, int n, qint64 blockBytes) {
    TiffBuilder t(big);
    QByteArray first(16 * 16, '\0');
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i % 16 * 16);
    const qint64 firstAt = t.append(first);
    QByteArray block(blockBytes + n, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 7) & 0xFF);
    const qint64 blockAt = t.append(block);
    const qint64 page1 = t.directory(t.greyPage(16, 16, {quint64(firstAt)}, {256}));
    std::vector<TiffBuilder::Field> fields;
    switch (kind) {
    case TiffFanout::SameStrip:
    case TiffFanout::OverlappingStrips: {
        std::vector<quint64> offsets, counts;
        for (int i = 0; i < n; ++i) {
            offsets.push_back(quint64(blockAt + (kind == TiffFanout::OverlappingStrips ? i : 0)));
            counts.push_back(quint64(blockBytes));
        }
        fields = t.greyPage(quint64(blockBytes), quint64(n), offsets, counts);
        break;
    }
    case TiffFanout::SubDirectories:
    case TiffFanout::BigSubDirectory: {
        // The sub-directory first, naming itself: its own place is known once it is written, so its links
        // are set after.
        std::vector<TiffBuilder::Field> sub = t.greyPage(quint64(blockBytes), 1, {quint64(blockAt)},
                                                         {quint64(blockBytes)});
        sub.push_back({254, 4, {1}});
        const int links = kind == TiffFanout::SubDirectories ? n : 0;
        if (links > 0) sub.push_back({330, t.ifdType(), std::vector<quint64>(size_t(links), 0)});
        const qint64 subAt = t.directory(sub);
        if (links > 0) {
            // Its SubIFDs value lies just before it (a list longer than the field).
            const int unit = big ? 8 : 4;
            const qint64 list = subAt - qint64(links) * unit;
            for (int i = 0; i < links; ++i)
                for (int k = 0; k < unit; ++k)
                    t.bytes()[list + i * unit + k] = char(quint64(subAt) >> (8 * k));
        }
        fields = t.greyPage(16, 16, {quint64(firstAt)}, {256});
        fields.push_back({330, t.ifdType(), std::vector<quint64>(size_t(kind == TiffFanout::SubDirectories ? n : 1),
                                                                  quint64(subAt))});
        break;
    }
    case TiffFanout::WholeFileEntries: {
        fields = t.greyPage(16, 16, {quint64(firstAt)}, {256});
        for (int i = 0; i < n; ++i)
            fields.push_back({quint16(50000 + i), 7, {}, 0, 0});
        break;
    }
    }
    const qint64 page2 = t.directory(fields);
    t.link(-1, page1);
    t.link(page1, page2);
    if (kind == TiffFanout::WholeFileEntries) {
        // Each private entry's value is the whole file, from its first byte.
        const qint64 entries = page2 + (big ? 8 : 2);
        const int entryBytes = big ? 20 : 12;
        const int count = int(fields.size());
        for (int i = 0; i < count; ++i) {
            const qint64 e = entries + qint64(i) * entryBytes;
            const quint16 tag = quint16(uchar(t.bytes()[e]) | uchar(t.bytes()[e + 1]) << 8);
            if (tag < 50000) continue;
            for (int k = 0; k < (big ? 8 : 4); ++k)
                t.bytes()[e + 4 + k] = char(quint64(t.size()) >> (8 * k));
        }
    }
    return t.bytes();
}

// Pages of 8-bit RGB as a scanner or fax program writes them: each page with the compression asked, saying
// it is a page of several (NewSubfileType, with its page number) or not, and a resolution or none.
struct TiffPagesSaying {
    std::vector<QImage> pictures;
    int compression = COMPRESSION_NONE;
    bool pageKind = false;
    float dpi = 0; // 0: no resolution tags at all
    int unit = RESUNIT_INCH;
};

inline bool writeTiffPagesSaying(const QString& file, const TiffPagesSaying& f) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t) return false;
    bool ok = true;
    const int count = int(f.pictures.size());
    for (int i = 0; ok && i < count; ++i) {
        const QImage rgb = f.pictures[size_t(i)].convertToFormat(QImage::Format_RGB888);
        if (f.pageKind) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(count));
        }
        setRgbPage(t, rgb, f.compression);
        if (f.dpi > 0) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, f.dpi);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, f.dpi);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(f.unit));
        }
        for (int y = 0; ok && y < rgb.height(); ++y)
            ok = TIFFWriteScanline(t, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ok;
}

// What a page (from 0) says of itself, as libtiff reads it; `read` false when the page cannot be reached.
struct TiffPageSays {
    bool read = false;
    bool hasKind = false;
    uint32_t kind = 0;
    bool hasPageNumber = false;
    uint16_t pageNumber = 0, pageCount = 0;
    bool hasXRes = false, hasYRes = false, hasUnit = false;
    float xres = 0, yres = 0;
    uint16_t unit = 0;
    uint16_t compression = 0;
};

inline TiffPageSays tiffPageSays(const QString& file, int page) {
    TiffPageSays s;
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return s;
    if (TIFFSetDirectory(t, tdir_t(page))) {
        s.read = true;
        s.hasKind = TIFFGetField(t, TIFFTAG_SUBFILETYPE, &s.kind) == 1;
        s.hasPageNumber = TIFFGetField(t, TIFFTAG_PAGENUMBER, &s.pageNumber, &s.pageCount) == 1;
        s.hasXRes = TIFFGetField(t, TIFFTAG_XRESOLUTION, &s.xres) == 1;
        s.hasYRes = TIFFGetField(t, TIFFTAG_YRESOLUTION, &s.yres) == 1;
        s.hasUnit = TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &s.unit) == 1;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &s.compression);
    }
    TIFFClose(t);
    return s;
}

} // namespace kvtest
