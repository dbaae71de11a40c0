// TIFF files of several pages written here with libtiff (not with the program's writers): each page's
// compression as asked, pages of any size, and a page whose strips can be spoiled afterwards.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <tiffio.h>
#include <algorithm>
#include <vector>

namespace kvtest {

// A page: a picture written as 8-bit RGB, or (picture null) a blank two-level page of `blank` size
// whose strips are written ready-compressed, so a page of a billion pixels costs a few kilobytes.
struct TiffPage {
    QImage picture;
    QSize blank;
};

inline bool writeTiffPages(const QString& file, const std::vector<TiffPage>& pages, int compression) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t) return false;
    bool ok = true;
    for (const TiffPage& p : pages) {
        if (!p.picture.isNull()) {
            const QImage rgb = p.picture.convertToFormat(QImage::Format_RGB888);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, rgb.width());
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, rgb.height());
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rgb.height());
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

} // namespace kvtest
