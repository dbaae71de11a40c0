// BMP rules: the header of every kind, pictures cut short, compressions refused, and the run-length
// decode that fills every pixel.
#include "platform/imaging/imaging_codec_parts.h"

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <climits>

namespace kv::imaging {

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

namespace {

// What the header of a run-length BMP decides before its stream is walked: the same for a decode and the
// file information.
int rleHeaderError(const BmpHeader& b, qint64 fileSize) {
    const bool four = b.compression == 2;
    if (!bmpIsRle(b) || b.bpp != (four ? 4 : 8) || b.width <= 0 || b.height <= 0) return IMG_ERR_INVALID_FORMAT;
    if (b.width > INT_MAX || b.height > INT_MAX) return IMG_ERR_INVALID_FORMAT;
    if (pageCharge(b.width, b.height, 8) > pixelBudget()) return IMG_ERR_NO_MEMORY;
    if (b.offset < 14 + b.dib || b.offset > fileSize) return IMG_ERR_READ;
    return IMG_SUCCESS;
}

} // namespace

int bmpRleInfo(const QByteArray& head, qint64 fileSize, int& width, int& height, int& bits) {
    const BmpHeader b = bmpHeader(head);
    if (const int error = rleHeaderError(b, fileSize); error != 0) return error;
    width = static_cast<int>(b.width);
    height = static_cast<int>(b.height);
    bits = static_cast<int>(b.bpp);
    return IMG_SUCCESS;
}

int bmpDecodeRle(const QByteArray& bytes, QImage& out) {
    const BmpHeader b = bmpHeader(bytes);
    const bool four = b.compression == 2;
    if (const int error = rleHeaderError(b, bytes.size()); error != 0) return error;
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

} // namespace kv::imaging
