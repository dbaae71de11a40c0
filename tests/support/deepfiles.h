// Pictures of 16 bits a sample and of a two-colour palette, written byte by byte as another program writes
// them (PNG chunks, libtiff), and what a file written back holds: its PNG header and its samples.
#pragma once

#include "pngfiles.h"
#include "tifffiles.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QString>
#include <vector>

namespace kvtest::deep {

// PNG colour types.
enum : int { PngGrey = 0, PngRgb = 2, PngPalette = 3, PngRgba = 6 };

inline int samplesOf(int colourType) {
    return colourType == PngGrey ? 1 : colourType == PngRgb ? 3 : colourType == PngRgba ? 4 : 1;
}

// A sample of 16 bits whose low byte matters: no two neighbours share their high byte's value alone.
inline quint16 sampleAt(int x, int y, int sample, int width) {
    return quint16((x * 65535 / std::max(1, width - 1) + y * 771 + sample * 9001 + (x * 37 + y * 11) % 256) &
                   0xFFFF);
}

// A PNG of 16 bits a sample: grey, RGB or RGBA (alpha from the same pattern, never 0).
inline QByteArray png16(int width, int height, int colourType) {
    const int samples = samplesOf(colourType);
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no row filter
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s) {
                quint16 v = sampleAt(x, y, s, width);
                if (colourType == PngRgba && s == 3) v = quint16(v | 0x8000);
                raw.append(char(v >> 8));
                raw.append(char(v & 0xFF));
            }
    }
    QByteArray ihdr = png::be32(quint32(width)) + png::be32(quint32(height));
    ihdr.append(char(16));
    ihdr.append(char(colourType));
    ihdr.append(QByteArray(3, '\0'));
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + png::chunk("IHDR", ihdr) +
           png::chunk("IDAT", qCompress(raw).mid(4)) + png::chunk("IEND", {});
}

// A 1-bit palette PNG of the given colours; pixel (x, y) takes entry index(x, y).
template <class Index>
QByteArray palettePng(int width, int height, const QList<QRgb>& colours, Index index) {
    QByteArray raw;
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x)
            if (index(x, y)) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        raw.append(row);
    }
    QByteArray ihdr = png::be32(quint32(width)) + png::be32(quint32(height));
    ihdr.append(char(1));
    ihdr.append(char(PngPalette));
    ihdr.append(QByteArray(3, '\0'));
    QByteArray plte;
    for (QRgb c : colours) {
        plte.append(char(qRed(c)));
        plte.append(char(qGreen(c)));
        plte.append(char(qBlue(c)));
    }
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + png::chunk("IHDR", ihdr) + png::chunk("PLTE", plte) +
           png::chunk("IDAT", qCompress(raw).mid(4)) + png::chunk("IEND", {});
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PNG's bit depth and colour type from its header; -1 each for no PNG.
struct PngHeader {
    int bitDepth = -1;
    int colourType = -1;
};
inline PngHeader pngHeader(const QString& path) {
    const QByteArray b = bytesOf(path);
    if (b.size() < 26 || !b.startsWith("\x89PNG")) return {};
    return {uchar(b[24]), uchar(b[25])};
}

// Every sample of a picture of 16 bits a sample, as a reader holds it: grey one a pixel, colour R, G, B
// (and A when `alpha`). Empty for a picture of 8 bits a sample.
inline std::vector<quint16> samples16(const QImage& img, bool alpha) {
    std::vector<quint16> out;
    if (img.format() == QImage::Format_Grayscale16) {
        for (int y = 0; y < img.height(); ++y) {
            const auto* s = reinterpret_cast<const quint16*>(img.constScanLine(y));
            out.insert(out.end(), s, s + img.width());
        }
        return out;
    }
    if (img.format() != QImage::Format_RGBX64 && img.format() != QImage::Format_RGBA64) return out;
    for (int y = 0; y < img.height(); ++y) {
        const auto* s = reinterpret_cast<const quint16*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            for (int k = 0; k < (alpha ? 4 : 3); ++k)
                out.push_back(s[4 * x + k]);
    }
    return out;
}

// The samples a file holds, read by Qt's reader (which keeps 16 bits a sample).
inline std::vector<quint16> fileSamples16(const QString& path, bool alpha) {
    QImageReader r(path);
    return samples16(r.read(), alpha);
}

// The samples the pattern of png16 gives, with the picture turned by `place`: the source pixel of each
// written pixel (x, y) of a picture of size `out`.
template <class Place>
std::vector<quint16> expectedSamples(int srcWidth, int colourType, QSize out, Place place) {
    const int samples = samplesOf(colourType);
    std::vector<quint16> v;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QPoint p = place(x, y);
            for (int s = 0; s < samples; ++s) {
                quint16 value = sampleAt(p.x(), p.y(), s, srcWidth);
                if (colourType == PngRgba && s == 3) value = quint16(value | 0x8000);
                v.push_back(value);
            }
        }
    return v;
}

} // namespace kvtest::deep
