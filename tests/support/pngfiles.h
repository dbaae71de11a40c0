// PNG-family files made byte by byte: big-endian numbers, chunks with their CRC, and a one-frame MNG around
// a PNG. Shared by the picture tests and the fuzz driver's seeds.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace kvtest::png {

inline QByteArray be32(quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// The CRC-32 a PNG chunk ends with.
inline quint32 crc32(const QByteArray& data) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Length, type, data and the CRC of type and data.
inline QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

// A one-frame MNG: MHDR, the PNG's own chunks, MEND.
inline QByteArray mngOf(const QImage& img) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    QByteArray mhdr = be32(quint32(img.width())) + be32(quint32(img.height()));
    mhdr += be32(1) + be32(0) + be32(0) + be32(0) + be32(1); // ticks, layers, frames, time, simple profile
    return QByteArray("\x8AMNG\r\n\x1A\n", 8) + chunk("MHDR", mhdr) + png.mid(8) + chunk("MEND", {});
}

} // namespace kvtest::png
