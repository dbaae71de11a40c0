// BMP files made by the tests, byte by byte: every header kind (OS/2 1.x, Windows 3, V4, V5), depth and
// compression, with the pixel bytes given, so cut and run-length files can be built exactly.
#pragma once

#include "animfiles.h"

#include <QByteArray>
#include <QRgb>

namespace kvtest::bmp {

inline QByteArray le16b(int v) {
    QByteArray b;
    kvtest::anim::put16(b, v);
    return b;
}
inline QByteArray le32b(quint32 v) {
    QByteArray b;
    kvtest::anim::put32(b, v);
    return b;
}

// A BMP with the given header kind, depth and compression around the pixel bytes given; the palette
// entry n is (n, 128, 64) except 0 black and 1 white.
inline QByteArray bmpFile(int dib, int w, int h, int bpp, int compression, const QByteArray& pixels) {
    QByteArray header, table;
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = i == 0 ? qRgb(0, 0, 0) : i == 1 ? qRgb(255, 255, 255) : qRgb(i, 128, 64);
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        if (dib != 12) table += '\0';
    }
    if (dib == 12) {
        header = le32b(12) + le16b(w) + le16b(h) + le16b(1) + le16b(bpp);
    } else {
        header = le32b(quint32(dib)) + le32b(quint32(w)) + le32b(quint32(h)) + le16b(1) + le16b(bpp) +
                 le32b(quint32(compression)) + le32b(quint32(pixels.size())) + le32b(2835) + le32b(2835) +
                 le32b(0) + le32b(0);
        if (dib > 40) {
            // Masks in the header (V4, V5): 5-6-5 or 8-8-8.
            QByteArray more = bpp == 16 ? le32b(0xF800) + le32b(0x07E0) + le32b(0x001F) + le32b(0)
                                        : le32b(0xFF0000) + le32b(0xFF00) + le32b(0xFF) + le32b(0);
            more += QByteArray(dib - 56, '\0');
            header += more;
        } else if (compression == 3) {
            table = bpp == 16 ? le32b(0xF800) + le32b(0x07E0) + le32b(0x001F)
                              : le32b(0xFF0000) + le32b(0xFF00) + le32b(0xFF);
        }
    }
    const quint32 offset = quint32(14 + header.size() + table.size());
    return "BM" + le32b(offset + quint32(pixels.size())) + le32b(0) + le32b(offset) + header + table + pixels;
}

// RLE8 rows of one run each (value 1, white), an end of line after each.
inline QByteArray rle8Rows(int w, int rows) {
    QByteArray b;
    for (int y = 0; y < rows; ++y)
        b += QByteArray(1, char(w)) + char(1) + QByteArray(2, '\0');
    return b;
}

} // namespace kvtest::bmp
