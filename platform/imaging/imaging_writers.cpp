// Writers of our own for formats no library here writes: Amiga IFF (ILBM), Windows Clipboard (CLP),
// Dr. Halo CUT, Windows and enhanced metafiles (the picture as one device-independent bitmap record) and
// WordPerfect Graphics (one bitmap record). Each is a plain, documented layout; nothing is read back here.
#include "platform/imaging/imaging_codec.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>

namespace kv::imaging {

namespace {

void putLe16(QByteArray& b, quint32 v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void putLe32(QByteArray& b, quint32 v) {
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}
void putBe16(QByteArray& b, quint32 v) {
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
}
void putBe32(QByteArray& b, quint32 v) {
    putBe16(b, v >> 16);
    putBe16(b, v & 0xFFFF);
}

// A packed device-independent bitmap (BITMAPINFOHEADER, colour table, bottom-up rows): a BMP file
// without its 14-byte file header. Empty when the picture cannot be written.
QByteArray packedDib(const QImage& image) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "bmp");
    if (!w.write(image) || bmp.size() <= 14) return {};
    return bmp.mid(14);
}

// The colours of an indexed page (Mono or Indexed8), padded to `entries`.
QList<QRgb> paletteOf(const QImage& img, int entries) {
    QList<QRgb> table = img.colorTable();
    while (table.size() < entries)
        table.push_back(qRgb(0, 0, 0));
    return table;
}

int indexAt(const QImage& img, int x, int y) {
    const uchar* line = img.constScanLine(y);
    if (img.format() == QImage::Format_Mono) return (line[x >> 3] >> (7 - (x & 7))) & 1;
    return line[x];
}

// --- Amiga IFF ILBM ---

void chunk(QByteArray& out, const char* id, const QByteArray& body) {
    out.append(id, 4);
    putBe32(out, static_cast<quint32>(body.size()));
    out += body;
    if (body.size() & 1) out += '\0';
}

int encodeIlbm(const ImagingPage& page, QByteArray& out) {
    const QImage& img = page.image;
    const int w = img.width(), h = img.height();
    if (w > 0xFFFF || h > 0xFFFF) return IMG_ERR_INVALID_SIZE;
    const bool indexed = img.format() == QImage::Format_Mono || img.format() == QImage::Format_Indexed8;
    const int planes = !indexed ? 24 : img.format() == QImage::Format_Mono ? 1 : page.bits <= 4 ? 4 : 8;
    QByteArray bmhd;
    putBe16(bmhd, static_cast<quint32>(w));
    putBe16(bmhd, static_cast<quint32>(h));
    putBe16(bmhd, 0);
    putBe16(bmhd, 0);
    bmhd += char(planes);
    bmhd += '\0'; // no mask
    bmhd += '\0'; // no compression
    bmhd += '\0';
    putBe16(bmhd, 0); // transparent colour
    bmhd += char(1);  // square pixels
    bmhd += char(1);
    putBe16(bmhd, static_cast<quint32>(std::min(w, 0x7FFF)));
    putBe16(bmhd, static_cast<quint32>(std::min(h, 0x7FFF)));

    QByteArray form("ILBM");
    chunk(form, "BMHD", bmhd);
    if (indexed) {
        QByteArray cmap;
        for (const QRgb c : paletteOf(img, 1 << planes).mid(0, 1 << planes)) {
            cmap += char(qRed(c));
            cmap += char(qGreen(c));
            cmap += char(qBlue(c));
        }
        chunk(form, "CMAP", cmap);
    }
    const qsizetype rowBytes = (qsizetype(w) + 15) / 16 * 2;
    QByteArray body(rowBytes * planes * h, '\0');
    if (body.size() != rowBytes * planes * h) return IMG_ERR_NO_MEMORY;
    for (int y = 0; y < h; ++y) {
        char* row = body.data() + qsizetype(y) * rowBytes * planes;
        const auto* rgb = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Plane p holds bit p of the index; deep pictures hold red, green and blue bits 0-7 in turn.
            const quint32 value = indexed ? quint32(indexAt(img, x, y))
                                          : quint32(qRed(rgb[x])) | quint32(qGreen(rgb[x])) << 8 |
                                                quint32(qBlue(rgb[x])) << 16;
            const char bit = char(0x80 >> (x & 7));
            for (int p = 0; p < planes; ++p)
                if (value >> p & 1) row[p * rowBytes + (x >> 3)] |= bit;
        }
    }
    chunk(form, "BODY", body);
    out.clear();
    chunk(out, "FORM", form);
    return IMG_SUCCESS;
}

// --- Windows Clipboard ---

int encodeClp(const ImagingPage& page, QByteArray& out) {
    const QByteArray dib = packedDib(page.image);
    if (dib.isEmpty()) return IMG_ERR_NO_MEMORY;
    constexpr quint32 kHeader = 4 + 89; // file id and count, one format entry with its 79-byte name
    out.clear();
    putLe16(out, 0xC350);
    putLe16(out, 1);
    putLe16(out, 8); // CF_DIB
    putLe32(out, static_cast<quint32>(dib.size()));
    putLe32(out, kHeader);
    out += QByteArray(79, '\0');
    out += dib;
    return IMG_SUCCESS;
}

// --- Dr. Halo CUT ---

// One row in the format's run-length code: a count byte with the top bit for a run, else literal bytes;
// a zero byte ends the row.
QByteArray cutRow(const uchar* s, int w) {
    QByteArray row;
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 127 && s[x + run] == s[x])
            ++run;
        if (run >= 3) {
            row += char(0x80 | run);
            row += char(s[x]);
            x += run;
            continue;
        }
        int n = 0;
        while (x + n < w && n < 127) {
            if (x + n + 2 < w && s[x + n] == s[x + n + 1] && s[x + n] == s[x + n + 2]) break;
            ++n;
        }
        row += char(n);
        row.append(reinterpret_cast<const char*>(s + x), n);
        x += n;
    }
    row += '\0';
    return row;
}

int encodeCut(const ImagingPage& page, QByteArray& out) {
    const QImage grey = page.image.format() == QImage::Format_Grayscale8
                            ? page.image
                            : page.image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return IMG_ERR_NO_MEMORY;
    if (grey.width() > 0x7FFF || grey.height() > 0x7FFF) return IMG_ERR_INVALID_SIZE;
    out.clear();
    putLe16(out, static_cast<quint32>(grey.width()));
    putLe16(out, static_cast<quint32>(grey.height()));
    putLe16(out, 0);
    for (int y = 0; y < grey.height(); ++y) {
        const QByteArray row = cutRow(grey.constScanLine(y), grey.width());
        putLe16(out, static_cast<quint32>(row.size()));
        out += row;
    }
    return IMG_SUCCESS;
}

// --- Windows metafile (placeable) ---

int encodeWmf(const ImagingPage& page, QByteArray& out) {
    const int w = page.image.width(), h = page.image.height();
    if (w > 0x7FFF || h > 0x7FFF) return IMG_ERR_INVALID_SIZE;
    QByteArray dib = packedDib(page.image);
    if (dib.isEmpty()) return IMG_ERR_NO_MEMORY;
    if (dib.size() & 1) dib += '\0';

    QByteArray records;
    quint32 maxRecord = 0;
    auto record = [&](quint32 function, const QByteArray& params) {
        const quint32 words = 3 + static_cast<quint32>(params.size() / 2);
        maxRecord = std::max(maxRecord, words);
        putLe32(records, words);
        putLe16(records, function);
        records += params;
    };
    QByteArray p;
    putLe16(p, 0); // y
    putLe16(p, 0); // x
    record(0x020B, p); // META_SETWINDOWORG
    p.clear();
    putLe16(p, static_cast<quint32>(h));
    putLe16(p, static_cast<quint32>(w));
    record(0x020C, p); // META_SETWINDOWEXT
    p.clear();
    putLe32(p, 0x00CC0020); // SRCCOPY
    putLe16(p, 0);          // DIB_RGB_COLORS
    putLe16(p, static_cast<quint32>(h)); // source height, width, y, x
    putLe16(p, static_cast<quint32>(w));
    putLe16(p, 0);
    putLe16(p, 0);
    putLe16(p, static_cast<quint32>(h)); // destination height, width, y, x
    putLe16(p, static_cast<quint32>(w));
    putLe16(p, 0);
    putLe16(p, 0);
    p += dib;
    record(0x0F43, p); // META_STRETCHDIB
    record(0x0000, {}); // META_EOF

    out.clear();
    // Placeable header: key, no handle, bounding box, 96 units per inch, checksum of the words before it.
    putLe32(out, 0x9AC6CDD7);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<quint32>(w));
    putLe16(out, static_cast<quint32>(h));
    putLe16(out, 96);
    putLe32(out, 0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= quint16(uchar(out[i]) | uchar(out[i + 1]) << 8);
    putLe16(out, sum);
    // META_HEADER: in memory, 9 words, version 3.0, size in words, no objects, the largest record.
    putLe16(out, 1);
    putLe16(out, 9);
    putLe16(out, 0x0300);
    putLe32(out, static_cast<quint32>(9 + records.size() / 2));
    putLe16(out, 0);
    putLe32(out, maxRecord);
    putLe16(out, 0);
    out += records;
    return IMG_SUCCESS;
}

// --- Enhanced metafile ---

int encodeEmf(const ImagingPage& page, QByteArray& out) {
    const int w = page.image.width(), h = page.image.height();
    const QByteArray dib = packedDib(page.image);
    if (dib.size() < 40) return IMG_ERR_NO_MEMORY;
    // The header and colour table, then the rows, which follow the table directly.
    const quint32 headerSize = quint32(uchar(dib[0]) | uchar(dib[1]) << 8);
    const int bitCount = uchar(dib[14]) | uchar(dib[15]) << 8;
    const quint32 colours = bitCount <= 8 ? quint32(uchar(dib[32]) | uchar(dib[33]) << 8) : 0;
    const quint32 bmiSize = headerSize + (bitCount <= 8 ? (colours ? colours : 1u << bitCount) * 4 : 0);
    if (bmiSize > quint32(dib.size())) return IMG_ERR_GENERAL;
    const quint32 bitsSize = quint32(dib.size()) - bmiSize;

    constexpr quint32 kHeaderSize = 88, kStretchFixed = 80, kEofSize = 20;
    const quint32 stretchSize = kStretchFixed + quint32(dib.size());
    const quint32 total = kHeaderSize + stretchSize + kEofSize;
    // Frame in hundredths of a millimetre at 96 pixels an inch.
    const auto hmm = [](int px) { return static_cast<quint32>(qRound(px * 2540.0 / 96.0)); };

    out.clear();
    putLe32(out, 1); // EMR_HEADER
    putLe32(out, kHeaderSize);
    putLe32(out, 0); // bounds, inclusive
    putLe32(out, 0);
    putLe32(out, static_cast<quint32>(w - 1));
    putLe32(out, static_cast<quint32>(h - 1));
    putLe32(out, 0); // frame
    putLe32(out, 0);
    putLe32(out, hmm(w) - 1);
    putLe32(out, hmm(h) - 1);
    putLe32(out, 0x464D4520); // " EMF"
    putLe32(out, 0x00010000);
    putLe32(out, total);
    putLe32(out, 3); // records
    putLe16(out, 1); // handles (index 0 is reserved)
    putLe16(out, 0);
    putLe32(out, 0); // no description
    putLe32(out, 0);
    putLe32(out, 0); // no palette
    putLe32(out, 1920); // reference device in pixels and millimetres (96 pixels an inch)
    putLe32(out, 1080);
    putLe32(out, 508);
    putLe32(out, 286);

    putLe32(out, 81); // EMR_STRETCHDIBITS
    putLe32(out, stretchSize);
    putLe32(out, 0); // bounds
    putLe32(out, 0);
    putLe32(out, static_cast<quint32>(w - 1));
    putLe32(out, static_cast<quint32>(h - 1));
    putLe32(out, 0); // destination x, y
    putLe32(out, 0);
    putLe32(out, 0); // source x, y, width, height
    putLe32(out, 0);
    putLe32(out, static_cast<quint32>(w));
    putLe32(out, static_cast<quint32>(h));
    putLe32(out, kStretchFixed); // bitmap info: offset and size
    putLe32(out, bmiSize);
    putLe32(out, kStretchFixed + bmiSize); // rows: offset and size
    putLe32(out, bitsSize);
    putLe32(out, 0);          // DIB_RGB_COLORS
    putLe32(out, 0x00CC0020); // SRCCOPY
    putLe32(out, static_cast<quint32>(w));
    putLe32(out, static_cast<quint32>(h));
    out += dib;

    putLe32(out, 14); // EMR_EOF
    putLe32(out, kEofSize);
    putLe32(out, 0);
    putLe32(out, 16);
    putLe32(out, kEofSize);
    return quint32(out.size()) == total ? IMG_SUCCESS : IMG_ERR_GENERAL;
}

// --- WordPerfect Graphics (version 1) ---

void wpgRecord(QByteArray& out, int type, const QByteArray& body) {
    out += char(type);
    const qsizetype n = body.size();
    if (n < 0xFF) {
        out += char(n);
    } else if (n < 0x8000) {
        out += char(0xFF);
        putLe16(out, static_cast<quint32>(n));
    } else {
        // A long length: the high word with its top bit set, then the low word.
        out += char(0xFF);
        putLe16(out, 0x8000 | static_cast<quint32>(n >> 16));
        putLe16(out, static_cast<quint32>(n & 0xFFFF));
    }
    out += body;
}

int encodeWpg(const ImagingPage& page, QByteArray& out) {
    const QImage& img = page.image;
    const int w = img.width(), h = img.height();
    if (w > 0x7FFF || h > 0x7FFF) return IMG_ERR_INVALID_SIZE;
    if (img.format() != QImage::Format_Mono && img.format() != QImage::Format_Indexed8) return IMG_ERR_GENERAL;
    const int depth = img.format() == QImage::Format_Mono ? 1 : page.bits <= 4 ? 4 : 8;
    const int entries = 1 << depth;

    out.clear();
    // File header: signature, data offset, WPG product and file type, version 1.0, no encryption.
    out += "\xFFWPC";
    putLe32(out, 16);
    out += char(1);
    out += char(0x16);
    out += char(1);
    out += char(0);
    putLe16(out, 0);
    putLe16(out, 0);

    QByteArray start;
    start += char(1); // version
    start += char(0); // bitmap flag
    putLe16(start, static_cast<quint32>(w));
    putLe16(start, static_cast<quint32>(h));
    wpgRecord(out, 0x0F, start); // start of WPG data

    QByteArray cmap;
    putLe16(cmap, 0);
    putLe16(cmap, static_cast<quint32>(entries));
    for (const QRgb c : paletteOf(img, entries).mid(0, entries)) {
        cmap += char(qRed(c));
        cmap += char(qGreen(c));
        cmap += char(qBlue(c));
    }
    wpgRecord(out, 0x0E, cmap); // colour map

    QByteArray bitmap;
    putLe16(bitmap, static_cast<quint32>(w));
    putLe16(bitmap, static_cast<quint32>(h));
    putLe16(bitmap, static_cast<quint32>(depth));
    putLe16(bitmap, 96); // resolution
    putLe16(bitmap, 96);
    // Rows of packed indexes, each in literal runs of at most 127 bytes.
    const int rowBytes = (w * depth + 7) / 8;
    QByteArray row(rowBytes, '\0');
    for (int y = 0; y < h; ++y) {
        row.fill('\0');
        for (int x = 0; x < w; ++x) {
            const int v = indexAt(img, x, y);
            const int bit = x * depth;
            row[bit / 8] = char(uchar(row[bit / 8]) | (v << (8 - depth - bit % 8)));
        }
        for (int at = 0; at < rowBytes; at += 127) {
            const int n = std::min(127, rowBytes - at);
            bitmap += char(n);
            bitmap.append(row.constData() + at, n);
        }
    }
    wpgRecord(out, 0x0B, bitmap); // bitmap, type 1
    wpgRecord(out, 0x10, {});     // end of WPG data
    return IMG_SUCCESS;
}

} // namespace

int ownEncode(const ImagingPage& page, int format, QByteArray& out) {
    if (page.image.isNull()) return IMG_ERR_INVALID_BITMAP;
    switch (format) {
    case 112:
        return encodeIlbm(page, out);
    case 114:
        return encodeClp(page, out);
    case 108:
        return encodeCut(page, out);
    case 15:
        return encodeWmf(page, out);
    case 116:
        return encodeEmf(page, out);
    case 54:
        return encodeWpg(page, out);
    default:
        return IMG_ERR_INVALID_FORMAT;
    }
}

} // namespace kv::imaging
