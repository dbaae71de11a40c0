// The depth conversions: a decoded picture in the layer's formats and the depth it stands for, one depth
// to another (palettes and dithering), and the depth each writer takes.
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_resolution.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace kv::imaging {

namespace {

const QList<QRgb>& vgaPalette() {
    static const QList<QRgb> p = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return p;
}

// Only the two Qt grey formats count here; an Indexed8 image with a grey palette does not.
bool isGrey(const QImage& img) {
    return img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Grayscale16;
}

// An Indexed8 image keeping only the palette entries it uses (in order of first index).
QImage compactIndexed(const QImage& img, const std::array<bool, 256>& used) {
    // Used entries are renumbered in index order. For example, if only indexes 3 and 7 are used,
    // remap[3] becomes 0, remap[7] becomes 1, and the new table has two entries. A used index past
    // the end of the old table gets black.
    const QList<QRgb> table = img.colorTable();
    std::array<int, 256> remap{};
    QList<QRgb> out;
    for (int i = 0; i < 256; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        remap[static_cast<size_t>(i)] = static_cast<int>(out.size());
        out.push_back(i < table.size() ? table[i] : qRgb(0, 0, 0));
    }
    // A null result, returned when the image cannot be allocated, tells callers to give up rather
    // than fill it.
    QImage res(img.size(), QImage::Format_Indexed8);
    if (res.isNull()) return res;
    res.setColorTable(out);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        uchar* d = res.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            d[x] = static_cast<uchar>(remap[s[x]]);
    }
    takeResolution(res, img);
    return res;
}

// A 1-bit image from an Indexed8 image that uses at most two entries, keeping their colours.
QImage indexedToMono(const QImage& img, const std::array<bool, 256>& used) {
    // After compacting, the two used colours sit at indexes 0 and 1, so any nonzero source byte
    // becomes a set bit.
    const QImage compact = compactIndexed(img, used);
    if (compact.isNull()) return {};
    QImage res(img.size(), QImage::Format_Mono);
    if (res.isNull()) return res;
    QList<QRgb> table = compact.colorTable();
    // The table is padded to two entries: an empty table gets black then white, and a one-entry
    // table gets white after its colour.
    while (table.size() < 2)
        table.push_back(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    res.setColorTable(table);
    // Clearing first means only index-1 pixels need writing. Format_Mono packs the leftmost pixel
    // in the high bit, so x = 10 sets mask 0x20 in byte 1.
    res.fill(0);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = compact.constScanLine(y);
        uchar* d = res.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (s[x]) d[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    takeResolution(res, img);
    return res;
}

// Reads one byte per pixel, so the image must be Indexed8.
std::array<bool, 256> usedIndexes(const QImage& img) {
    std::array<bool, 256> used{};
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            used[s[x]] = true;
    }
    return used;
}

// The palette is treated as a grey ramp only when it has all 256 entries and each used index i
// holds qRgb(i, i, i). A ramp with more than 16 used greys becomes Grayscale8. Any image, ramp or
// not, with at most two used entries becomes 1 bit, and with at most 16 becomes compacted 4 bit.
// The rest stay Indexed8 at 8 bits.
ImagingPage normalizeIndexed(const QImage& img) {
    const std::array<bool, 256> used = usedIndexes(img);
    const QList<QRgb> table = img.colorTable();
    int count = 0;
    bool greyRamp = table.size() == 256;
    for (int i = 0; i < 256; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        ++count;
        if (greyRamp && table[i] != qRgb(i, i, i)) greyRamp = false;
    }
    if (greyRamp && count > 16) {
        QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
        return {grey, grey.isNull() ? 0 : 8};
    }
    if (count <= 2) {
        QImage mono = indexedToMono(img, used);
        return {mono, mono.isNull() ? 0 : 1};
    }
    if (count <= 16) {
        QImage c = compactIndexed(img, used);
        return {c, c.isNull() ? 0 : 4};
    }
    return {img, 8};
}

// The distinct colours of an image when there are at most `limit`; empty otherwise. Stops at the first
// colour over the limit, so a photograph costs a few pixels, not a pass.
QList<QRgb> fewColours(const QImage& src, int limit) {
    // Every other format is first converted so that each pixel can be read as one QRgb.
    const QImage img = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                           ? src
                           : src.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return {};
    QList<QRgb> found;
    std::unordered_set<QRgb> seen;
    seen.reserve(size_t(limit) * 2 + 2);
    // Forcing the alpha byte on for RGB32 makes pixels of the same colour compare equal.
    const QRgb opaque = img.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    QRgb last = 0;
    bool haveLast = false;
    for (int y = 0; y < img.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = s[x] | opaque;
            // A pixel that repeats the previous one skips the hash lookup; flat areas cost one
            // comparison a pixel.
            if (haveLast && c == last) continue;
            last = c;
            haveLast = true;
            if (seen.insert(c).second) {
                // The first colour beyond the limit ends the scan. An empty list therefore means
                // either too many colours or no pixels.
                if (static_cast<int>(found.size()) >= limit) return {};
                found.push_back(c);
            }
        }
    }
    return found;
}

// An Indexed8 image whose table already fits is returned untouched. A picture with at most
// maxColours colours is indexed exactly with those colours. Anything else gets a median-cut
// palette, mapped with dither choice 1.
QImage toIndexed(const QImage& img, int maxColours) {
    if (img.format() == QImage::Format_Indexed8 && img.colorCount() <= maxColours) return img;
    const QList<QRgb> few = fewColours(img, maxColours);
    if (!few.isEmpty()) return img.convertToFormat(QImage::Format_Indexed8, few, Qt::ThresholdDither);
    return mapToPalette(img, medianCutPalette(img, maxColours), 1);
}

} // namespace

// Each Qt format is mapped to one the layer keeps, together with the depth it stands for. A failed
// conversion reports 0 bits with a null image. RGB555 is the layer's 16-bit colour form, so RGB16
// and RGB444 are widened to it.
ImagingPage normalize(QImage img) {
    if (img.isNull()) return {};
    switch (img.format()) {
    case QImage::Format_Mono:
        return {img, 1};
    case QImage::Format_MonoLSB:
        img = img.convertToFormat(QImage::Format_Mono);
        return {img, img.isNull() ? 0 : 1};
    case QImage::Format_Indexed8:
        return normalizeIndexed(img);
    case QImage::Format_Grayscale8:
        return {img, 8};
    case QImage::Format_Grayscale16:
        return {img, 16};
    case QImage::Format_Alpha8:
        img = img.convertToFormat(QImage::Format_Grayscale8);
        return {img, img.isNull() ? 0 : 8};
    case QImage::Format_RGB555:
        return {img, 16};
    case QImage::Format_RGB16:
    case QImage::Format_RGB444:
        img = img.convertToFormat(QImage::Format_RGB555);
        return {img, img.isNull() ? 0 : 16};
    case QImage::Format_RGB32:
        return {img, 24};
    case QImage::Format_ARGB32:
        return {img, 32};
    case QImage::Format_RGBX64:
        return {img, 48};
    case QImage::Format_RGBA64:
        return {img, 64};
    default:
        break;
    }
    // Samples of more than 8 bits (16-bit integers, half or single floats) are held at 16 bits a sample.
    if (img.depth() > 32) {
        const bool alpha = img.hasAlphaChannel();
        img = img.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        return {img, img.isNull() ? 0 : alpha ? 64 : 48};
    }
    // The remaining formats of 32 bits or fewer become ARGB32 (32) when they carry alpha, and
    // RGB32 (24) otherwise.
    if (img.hasAlphaChannel()) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        return {img, img.isNull() ? 0 : 32};
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    return {img, img.isNull() ? 0 : 24};
}

// These are exactly the depths normalize and normalizeIndexed can report.
bool validBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 48 ||
           bits == 64;
}

// Alpha is masked off, so only the colour decides. Either order of black and white qualifies. A
// one-entry table qualifies if that entry is black or white, and an empty table qualifies too.
bool isBlackAndWhite(const QImage& image) {
    if (image.depth() != 1) return false;
    const QList<QRgb> table = image.colorTable();
    const auto black = [](QRgb c) { return (c & 0xFFFFFFu) == 0; };
    const auto white = [](QRgb c) { return (c & 0xFFFFFFu) == 0xFFFFFFu; };
    if (table.size() < 2) return table.isEmpty() || black(table[0]) || white(table[0]);
    return (black(table[0]) && white(table[1])) || (white(table[0]) && black(table[1]));
}

namespace {

// The fixed palette of 256 colours: the 6x6x6 colour cube and 40 greys between its steps.
const QList<QRgb>& fixedPalette256() {
    // The cube takes 216 entries in steps of 51. The greys use v = i * 255 / 41: i = 1 gives 6 and
    // i = 40 gives 248. Values equal to a cube step are skipped because they already appear in the
    // cube.
    static const QList<QRgb> p = [] {
        QList<QRgb> t;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(qRgb(r * 51, g * 51, b * 51));
        for (int i = 1; t.size() < 256; ++i) {
            const int v = i * 255 / 41;
            if (v % 51 != 0) t.push_back(qRgb(v, v, v));
        }
        while (t.size() < 256)
            t.push_back(qRgb(0, 0, 0));
        return t;
    }();
    return p;
}

// 0 asks for no dithering, 2 for ordered dithering, and any other value for error diffusion.
Qt::ImageConversionFlags ditherFlags(int dither) {
    switch (dither) {
    case 0:
        return Qt::ThresholdDither | Qt::AvoidDither;
    case 2:
        return Qt::OrderedDither | Qt::PreferDither;
    default:
        return Qt::DiffuseDither | Qt::PreferDither;
    }
}

} // namespace

ImagingPage convertBits(const ImagingPage& page, int bits) {
    return convertBits(page, bits, BitsChoices{});
}

// Bits 0 or a null image leave the page as it is. A page already at the requested depth is also
// returned unchanged, except 16-bit grey: 16 bits means RGB555 here, so Grayscale16 must still be
// converted.
ImagingPage convertBits(const ImagingPage& page, int bits, const BitsChoices& choices) {
    if (bits == 0 || page.image.isNull()) return page;
    if (bits == page.bits && !(bits == 16 && isGrey(page.image))) return page;
    const QImage& src = page.image;
    const Qt::ImageConversionFlags flags = ditherFlags(choices.dither);
    QImage out;
    switch (bits) {
    case 1: {
        // An indexed page with at most two used entries keeps those two colours instead of going
        // through Qt's black-and-white conversion.
        if (src.format() == QImage::Format_Indexed8) {
            const std::array<bool, 256> used = usedIndexes(src);
            if (std::count(used.begin(), used.end(), true) <= 2) {
                out = indexedToMono(src, used);
                break;
            }
        }
        // Any other picture of at most two colours is indexed exactly before packing. Only a
        // picture with more colours falls through to Qt's dithered black and white.
        const QImage idx = fewColours(src, 2).isEmpty() ? QImage() : toIndexed(src, 2);
        if (!idx.isNull()) {
            out = indexedToMono(idx, usedIndexes(idx));
            break;
        }
        out = src.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | (flags & Qt::Dither_Mask));
        break;
    }
    case 4:
    case 8: {
        // A grey source asked for 8 bits stays grey, with Grayscale16 narrowed to Grayscale8. It
        // returns at once, before any palette work.
        if (bits == 8 && isGrey(src)) {
            out = src.convertToFormat(QImage::Format_Grayscale8);
            return {out, out.isNull() ? 0 : 8};
        }
        const int colours = bits == 4 ? 16 : 256;
        // A picture of few colours keeps them exactly, unless the fixed 256 are asked for.
        const QList<QRgb> few = bits == 8 && choices.fixedPalette ? QList<QRgb>() : fewColours(src, colours);
        if (!few.isEmpty()) {
            out = src.convertToFormat(QImage::Format_Indexed8, few, Qt::ThresholdDither);
        } else {
            // The fixed palettes are the 16 VGA colours for 4 bits and the cube-and-greys table
            // for 8 bits. Otherwise the palette is median-cut from the picture itself.
            const QList<QRgb> palette = choices.fixedPalette ? (bits == 4 ? vgaPalette() : fixedPalette256())
                                                             : medianCutPalette(src, colours);
            // Dither values outside 0 to 2 are clamped into that range before mapping.
            out = mapToPalette(src, palette, std::clamp(choices.dither, 0, 2));
        }
        // A 4-bit result whose table holds more than 16 entries is cut down to the entries its
        // pixels actually use.
        if (bits == 4 && !out.isNull() && out.colorCount() > 16) out = compactIndexed(out, usedIndexes(out));
        break;
    }
    case 16:
        out = src.convertToFormat(QImage::Format_RGB555);
        break;
    case 24:
        out = src.convertToFormat(QImage::Format_RGB32);
        break;
    case 32:
        out = src.convertToFormat(QImage::Format_ARGB32);
        break;
    case 48:
        out = src.convertToFormat(QImage::Format_RGBX64);
        break;
    case 64:
        out = src.convertToFormat(QImage::Format_RGBA64);
        break;
    default:
        // A depth outside the cases above yields an empty page, not the input.
        return {};
    }
    return {out, out.isNull() ? 0 : bits};
}

qint64 dibSize(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || bits <= 0) return 0;
    // Each row is padded to a multiple of 4 bytes. For example, width 10 at 1 bit gives 4 bytes,
    // and width 100 at 24 bits gives 300. The 64-bit arithmetic keeps large width times bits from
    // overflowing.
    const qint64 row = (qint64(width) * bits + 31) / 32 * 4;
    return row * height;
}

// depths is a set of the writer's D*, G* and C1 flags. The page's depth selects a preference
// chain, and the first flag in that chain the writer accepts is returned. Zero slots at the end of
// a chain are skipped, and 0 means no match. For example, a grey 8-bit page with depths D8 | D24
// has no G8 available, so the result is D8.
int depthForWriter(const ImagingPage& page, unsigned depths) {
    const bool grey = isGrey(page.image);
    std::array<unsigned, 10> chain{};
    switch (page.bits) {
    case 1:
        // Two colours stay colours where the writer has no 1-bit colour map; black and white stays 1 bit.
        chain = isBlackAndWhite(page.image) ? std::array<unsigned, 10>{D1, C1, G8, D4, D8, D24, D32}
                                            : std::array<unsigned, 10>{C1, D4, D8, D24, D32, D48, D64, D1, G8};
        break;
    case 4:
        chain = {D4, D8, D24, D32, D48, D64, G8, D1};
        break;
    case 8:
        chain = grey ? std::array<unsigned, 10>{G8, D8, D24, D32, G16, D48, D64, D4, D1}
                     : std::array<unsigned, 10>{D8, D24, D32, D48, D64, D4, G8, D1};
        break;
    case 16:
        chain = grey ? std::array<unsigned, 10>{G16, D48, D64, G8, D24, D32, D16, D8, D1}
                     : std::array<unsigned, 10>{D16, D24, D32, D48, D64, D8, G8, D1};
        break;
    case 32:
        chain = {D32, D64, D24, D48, D16, D8, G8, D1};
        break;
    case 48:
        chain = {D48, D64, D24, D32, D16, D8, G8, D1};
        break;
    case 64:
        chain = {D64, D32, D48, D24, D16, D8, G8, D1};
        break;
    // Depth 24 and any other depth use the true-colour chain.
    default:
        chain = {D24, D32, D48, D64, D16, D8, G8, D1};
        break;
    }
    for (unsigned d : chain)
        if (d != 0 && (depths & d)) return static_cast<int>(d);
    return 0;
}

// Any value not listed, D24 included, counts as 24 bits, matching the default branch of
// toWriterDepth.
int bitsOfMask(int mask) {
    switch (mask) {
    case D1:
    case C1:
        return 1;
    case D4:
        return 4;
    case D8:
    case G8:
        return 8;
    case D16:
    case G16:
        return 16;
    case D32:
        return 32;
    case D48:
        return 48;
    case D64:
        return 64;
    default:
        return 24;
    }
}

ImagingPage toWriterDepth(const ImagingPage& page, int mask) {
    switch (mask) {
    case D1:
    case C1:
        return convertBits(page, 1);
    case D4:
        return convertBits(page, 4);
    case D8:
        // For D8 a grey page is turned into Indexed8 directly. convertBits would return it as
        // Grayscale8, which is not a palette image.
        if (isGrey(page.image)) {
            QImage idx = page.image.convertToFormat(QImage::Format_Indexed8);
            return {idx, idx.isNull() ? 0 : 8};
        }
        return convertBits(page, 8);
    // The grey flags convert directly from any source depth, without going through convertBits.
    case G8: {
        QImage g = page.image.convertToFormat(QImage::Format_Grayscale8);
        return {g, g.isNull() ? 0 : 8};
    }
    case G16: {
        QImage g = page.image.convertToFormat(QImage::Format_Grayscale16);
        return {g, g.isNull() ? 0 : 16};
    }
    case D16:
        return convertBits(page, 16);
    case D32:
        return convertBits(page, 32);
    case D48:
        return convertBits(page, 48);
    case D64:
        return convertBits(page, 64);
    default:
        return convertBits(page, 24);
    }
}

} // namespace kv::imaging
