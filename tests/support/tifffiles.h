// TIFF files of several pages written here with libtiff (not with the program's writers): each page's
// compression as asked, pages of any size, and a page whose strips can be spoiled afterwards.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <tiffio.h>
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

} // namespace kvtest
