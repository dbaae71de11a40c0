// What the codec files share and the layer does not offer: readers of header bytes, and the steps one codec
// file hands to another (Qt's readers, the JPEG end check, the JBIG header).
#pragma once

#include "platform/imaging/imaging_codec.h"

#include <cstring>

namespace kv::imaging {

// A header's byte (-1 past its end), whether magic bytes stand at an offset, and whole numbers in either
// byte order (0 past the end).
inline int byteAt(const QByteArray& h, qsizetype i) {
    return i < h.size() ? static_cast<unsigned char>(h[i]) : -1;
}

inline bool has(const QByteArray& h, qsizetype off, const char* magic, qsizetype len) {
    return h.size() >= off + len && std::memcmp(h.constData() + off, magic, static_cast<size_t>(len)) == 0;
}
template <size_t N> inline bool has(const QByteArray& h, qsizetype off, const char (&magic)[N]) {
    return has(h, off, magic, static_cast<qsizetype>(N - 1));
}

// A whole number of `bytes` bytes (at most 8) at b, in a file's byte order; and one written there.
inline quint64 numberAt(const char* b, int bytes, bool bigEndian) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint64(uchar(b[bigEndian ? bytes - 1 - i : i])) << (8 * i);
    return v;
}
inline void putNumber(char* b, quint64 v, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i)
        b[bigEndian ? bytes - 1 - i : i] = char(v >> (8 * i));
}

inline quint32 be32(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
inline quint32 le32(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}
inline quint16 le16(const QByteArray& h, qsizetype i) {
    if (h.size() < i + 2) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData() + i);
    return quint16(p[1] << 8 | p[0]);
}

// A JPEG that ends before its end-of-image marker was cut short (imaging_jpeg.cpp).
bool jpegLooksTruncated(QIODevice& device);

// File information of a JBIG file from its header: ImageMagick decodes the whole picture to ping it
// (imaging_budget.cpp).
Info jbigHeaderInfo(const QByteArray& bytes);

// Decode and file information through Qt's readers (imaging_qtcodec.cpp); head: the file's first bytes.
Decoded qtDecode(QIODevice& device, const Sniffed& s, const QByteArray& head, int page, int count, int bits);
Info qtPing(QIODevice& device, const Sniffed& s, int page);

} // namespace kv::imaging
