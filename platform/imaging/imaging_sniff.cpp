// Content sniffing: what a file's first bytes (and, for formats without a signature, its name) say it is.
#include "platform/imaging/imaging_codec_parts.h"

#include <QString>

namespace kv::imaging {

namespace {

// Each result carries a format number, a codec, a coder name and whether it can be read: qt and
// magick mark it readable, while unsupported keeps the number but has no codec or coder and is not
// readable.
Sniffed qt(int format, const char* coder) {
    return {format, Codec::Qt, coder, true};
}
Sniffed magick(int format, const char* coder) {
    return {format, Codec::Magick, coder, true};
}
Sniffed unsupported(int format) {
    return {format, Codec::None, {}, false};
}

// '#' counts as a separator, so a PNM header whose comment starts right after the magic digit is
// still accepted.
bool isPnmSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#';
}

} // namespace

// Checks run in order and the first match wins: signatures at the start come first, then text
// openings, then marks deeper in the header. The suffix decides only when no content matched. A
// non-positive size or an empty header gives unsupported(0).
Sniffed sniff(const QByteArray& h, qint64 size, const QString& suffix) {
    if (size <= 0 || h.isEmpty()) return unsupported(0);
    if (has(h, 0, "\xFF\xD8\xFF")) return qt(10, "jpeg");
    if (has(h, 0, "\x89PNG\r\n\x1A\n")) return qt(75, "png");
    if (has(h, 0, "\x8AMNG\r\n\x1A\n")) return qt(0, "mng");
    if (has(h, 0, "GIF87a") || has(h, 0, "GIF89a")) return magick(2, "GIF");
    if (has(h, 0, "BM")) {
        // The 32-bit little-endian value at offset 14 must be one of the listed header sizes: 40
        // gives bmp through Qt, while 20 gives unsupported(6).
        const quint32 dib = le32(h, 14);
        if (dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124)
            return qt(6, "bmp");
        // No header kind of ours: a broken BMP, not a picture for Qt's guessing by content (slow on junk).
        return unsupported(6);
    }
    if (has(h, 0, "II*\0") || has(h, 0, "MM\0*") || has(h, 0, "II+\0") || has(h, 0, "MM\0+"))
        return qt(3, "tiff");
    if (has(h, 0, "\0\0\1\0") && le16(h, 4) > 0) return qt(91, "ico");
    if (has(h, 0, "\0\0\2\0") && le16(h, 4) > 0) return qt(92, "cur");
    if (has(h, 0, "RIFF") && has(h, 8, "WEBP")) return qt(0, "webp");
    if (has(h, 0, "RIFF") && has(h, 8, "ACON")) return {119, Codec::Anim, "ani", true};
    // 'P', a digit from 1 to 6 and a separator: "P5\n" gives i = 4, so the result is number 105
    // with coder "pgm". Digits 1–3 and 4–6 share coder names but get their own numbers.
    if (byteAt(h, 0) == 'P' && byteAt(h, 1) >= '1' && byteAt(h, 1) <= '6' && isPnmSpace(byteAt(h, 2))) {
        static constexpr int numbers[] = {102, 104, 106, 103, 105, 107};
        static constexpr const char* coders[] = {"pbm", "pgm", "ppm", "pbm", "pgm", "ppm"};
        const int i = byteAt(h, 1) - '1';
        return qt(numbers[i], coders[i]);
    }
    {
        // Leading whitespace is trimmed from the first 512 bytes. SVG also needs "<svg" somewhere
        // in the whole header, so XML without it falls through to the later checks.
        const QByteArray start = h.left(512).trimmed();
        if (start.startsWith("/* XPM */")) return qt(109, "xpm");
        if (start.startsWith("#define ") && start.contains("_width")) return qt(110, "xbm");
        if ((start.startsWith("<?xml") || start.startsWith("<svg")) && h.contains("<svg"))
            return qt(0, "svg");
        if (start.startsWith("srcdocid:") || start.startsWith("rtype: 1")) return magick(129, "CALS");
    }
    if (has(h, 0, "icns")) return qt(0, "icns");
    // The first byte must be 0x0A, and the next three bytes must each be one of a few listed
    // values, so stray text rarely matches.
    if (byteAt(h, 0) == 0x0A && (byteAt(h, 1) == 0 || (byteAt(h, 1) >= 2 && byteAt(h, 1) <= 5)) &&
        (byteAt(h, 2) == 0 || byteAt(h, 2) == 1) &&
        (byteAt(h, 3) == 1 || byteAt(h, 3) == 2 || byteAt(h, 3) == 4 || byteAt(h, 3) == 8))
        return magick(1, "PCX");
    if (le32(h, 0) == 0x3ADE68B1u) return magick(1, "DCX");
    if (be32(h, 0) == 0x59A66A95u) return magick(55, "SUN");
    if (has(h, 0, "8BPS")) return magick(76, "PSD");
    if (byteAt(h, 0) == 0x01 && byteAt(h, 1) == 0xDA && (byteAt(h, 2) == 0 || byteAt(h, 2) == 1) &&
        (byteAt(h, 3) == 1 || byteAt(h, 3) == 2))
        return magick(142, "SGI");
    // The value at offset 4 must be 7 and the value at offset 0 must be between 100 and 65535,
    // read big-endian or little-endian, so files in either byte order match.
    if ((be32(h, 4) == 7 && be32(h, 0) >= 100 && be32(h, 0) < 65536) ||
        (le32(h, 4) == 7 && le32(h, 0) >= 100 && le32(h, 0) < 65536))
        return magick(113, "XWD");
    if (has(h, 2048, "PCD_IPI")) return magick(57, "PCD");
    if (has(h, 128, "DICM")) return magick(90, "DCM");
    if (has(h, 0, "\xD7\xCD\xC6\x9A") ||
        ((has(h, 0, "\1\0\x09\0") || has(h, 0, "\2\0\x09\0")) && (byteAt(h, 4) == 0 && byteAt(h, 5) <= 3)))
        return magick(15, "WMF");
    if (has(h, 0, "\xFFWPC")) return magick(54, "WPG");
    if (has(h, 0, "%!PS") || has(h, 0, "\xC5\xD0\xD3\xC6")) return {16, Codec::Eps, {}, true};
    if (has(h, 522, "\x11\x01") || has(h, 522, "\0\x11\x02\xFF")) return magick(56, "PICT");
    // This tests only a 16-bit value at offset 4, so it sits after every stronger signature.
    if (le16(h, 4) == 0xAF11) return {61, Codec::Anim, "fli", true};
    if (le16(h, 4) == 0xAF12) return {134, Codec::Anim, "flc", true};
    // Recognised, but nothing here reads them.
    if (has(h, 0, "FORM") && (has(h, 8, "ILBM") || has(h, 8, "PBM "))) return unsupported(112);
    if (le32(h, 0) == 1 && has(h, 40, " EMF")) return unsupported(116);
    if (has(h, 0, "DanM") || has(h, 0, "LinS")) return unsupported(53);

    // Formats without a signature: only the name tells.
    const QString ext = suffix.toUpper();
    if (ext == QLatin1String("TGA") || ext == QLatin1String("VDA") || ext == QLatin1String("ICB") ||
        ext == QLatin1String("VST"))
        return magick(4, "TGA");
    if (ext == QLatin1String("MAC")) return magick(51, "MAC");
    if (ext == QLatin1String("CUT")) return magick(108, "CUT");
    if (ext == QLatin1String("JBG") || ext == QLatin1String("JBIG") || ext == QLatin1String("BIE"))
        return magick(115, "JBIG");
    if (ext == QLatin1String("FAX")) return magick(68, "FAX");
    // G3 shares the FAX coder but gets its own number.
    if (ext == QLatin1String("G3")) return magick(66, "FAX");
    if (ext == QLatin1String("WBMP")) return qt(0, "wbmp");
    // Only the suffix tells these files apart; any other file starting with this signature is
    // unsupported(0), not passed to Qt.
    if (has(h, 0, "\xD0\xCF\x11\xE0")) {
        if (ext == QLatin1String("FPX")) return unsupported(80);
        if (ext == QLatin1String("AWD")) return unsupported(99);
        return unsupported(0);
    }
    // Anything else: whatever Qt recognises from the content.
    return {0, Codec::Qt, {}, true};
}

} // namespace kv::imaging
