// Whether a file's bytes are of a given format number, told by the format's own signature (written out
// here, not taken from the program's sniffer), for the tables that check what a writer wrote.
#pragma once

#include <QByteArray>
#include <cstring>

namespace kvtest {

inline bool startsWith(const QByteArray& b, qsizetype at, const char* magic, qsizetype len) {
    return b.size() >= at + len && std::memcmp(b.constData() + at, magic, static_cast<size_t>(len)) == 0;
}
template <size_t N> bool startsWith(const QByteArray& b, qsizetype at, const char (&magic)[N]) {
    return startsWith(b, at, magic, static_cast<qsizetype>(N - 1));
}
inline int byteOf(const QByteArray& b, qsizetype i) {
    return i < b.size() ? static_cast<unsigned char>(b[i]) : -1;
}

// Formats whose files carry no signature are checked by their fixed header fields.
inline bool hasFormatMagic(const QByteArray& b, int format) {
    switch (format) {
    case 1: // PCX
        return byteOf(b, 0) == 0x0A && byteOf(b, 2) == 1;
    case 2:
        return startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a");
    case 3:
        return startsWith(b, 0, "II*\0") || startsWith(b, 0, "MM\0*");
    case 4: { // TARGA: no colour map or a type-1 one, image type 1-3 or 9-11
        const int type = byteOf(b, 2);
        return byteOf(b, 1) <= 1 && ((type >= 1 && type <= 3) || (type >= 9 && type <= 11));
    }
    case 6:
        return startsWith(b, 0, "BM");
    case 10:
        return startsWith(b, 0, "\xFF\xD8\xFF");
    case 15: // placeable metafile
        return startsWith(b, 0, "\xD7\xCD\xC6\x9A");
    case 16:
        return startsWith(b, 0, "%!PS-Adobe") || startsWith(b, 0, "\xC5\xD0\xD3\xC6");
    case 54:
        return startsWith(b, 0, "\xFFWPC");
    case 55:
        return startsWith(b, 0, "\x59\xA6\x6A\x95");
    case 56: // PICT: a 512-byte header, then size, frame and the version opcode
        return startsWith(b, 522, "\x00\x11\x02\xFF") || startsWith(b, 522, "\x11\x01");
    case 57:
        return startsWith(b, 2048, "PCD_IPI");
    case 66:
    case 68: // raw fax: no header at all; at least not another format's
        return !b.isEmpty() && !startsWith(b, 0, "II*\0") && !startsWith(b, 0, "MM\0*");
    case 75:
        return startsWith(b, 0, "\x89PNG\r\n\x1A\n");
    case 76:
        return startsWith(b, 0, "8BPS");
    case 91:
        return startsWith(b, 0, "\0\0\1\0");
    case 92:
        return startsWith(b, 0, "\0\0\2\0");
    case 102:
    case 104:
    case 106: // plain portable bitmaps: P1, P2, P3
    case 103:
    case 105:
    case 107: { // raw: P4, P5, P6
        const bool plain = format == 102 || format == 104 || format == 106;
        return byteOf(b, 0) == 'P' && byteOf(b, 1) >= (plain ? '1' : '4') && byteOf(b, 1) <= (plain ? '3' : '6');
    }
    case 108: // Dr. Halo: width and height, then a reserved zero word
        return b.size() > 6 && (byteOf(b, 0) | byteOf(b, 1)) != 0 && byteOf(b, 4) == 0 && byteOf(b, 5) == 0;
    case 109:
        return b.trimmed().startsWith("/* XPM */");
    case 110:
        return b.trimmed().startsWith("#define ");
    case 112:
        return startsWith(b, 0, "FORM") && startsWith(b, 8, "ILBM");
    case 113: // header size, then the XWD file version 7
        return startsWith(b, 4, "\0\0\0\7") || startsWith(b, 4, "\7\0\0\0");
    case 114: // clipboard file: the 0xC350 file id
        return startsWith(b, 0, "\x50\xC3");
    case 115: // JBIG's BIH: DL 0, one plane, a reserved zero byte
        return byteOf(b, 0) == 0 && byteOf(b, 2) >= 1 && byteOf(b, 3) == 0;
    case 116: // EMR_HEADER with the " EMF" signature
        return startsWith(b, 0, "\1\0\0\0") && startsWith(b, 40, " EMF");
    case 129:
        return b.startsWith("srcdocid:") || b.startsWith("rtype: 1");
    case 142:
        return startsWith(b, 0, "\x01\xDA");
    default:
        return false;
    }
}

} // namespace kvtest
