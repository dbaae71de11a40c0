// Readers of the animation formats: Windows animated cursors (RIFF "ACON" of icon frames) and Autodesk
// FLI/FLC. Every read is bounds-checked against the bytes in memory, and the frames together may not
// cost more than the animation budget; a file that lies about a count or a size is refused, never
// followed.
#include "platform/imaging/imaging_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <limits>

namespace kv::imaging {

namespace {

// The total bytes all frames of one animation may charge: 512 << 20, that is 536870912. The ANI
// reader adds each distinct frame's charge as it reads, and the flic header check gives each frame
// an equal share.
constexpr qint64 kAnimationBudget = qint64(512) << 20;
// Delays below this are raised to it by the player; the readers keep what the file says.
constexpr int kFliJiffyMs = 1000 / 70; // FLI's speed counts 1/70 s
// An ANI delay in ms is jiffies * 1000 / 60 in integer arithmetic: a rate of 6 gives 100 ms and a
// rate of 10 gives 166 ms.
constexpr int kAniJiffyNum = 1000;     // ANI's rates count 1/60 s
constexpr int kAniJiffyDen = 60;
// Both readers clamp delays to this. For example, an ANI rate of 0xFFFFFFFF jiffies would be about
// 71.6 million seconds and becomes 3600000 ms.
constexpr qint64 kMaxDelayMs = 3600000; // an hour: longer is a broken field

// A read-only view of the bytes with checked little-endian reads.
class Bytes {
  public:
    // The view holds only a pointer and a size, so the QByteArray it was made from must stay alive
    // and unchanged while the view is used.
    explicit Bytes(const QByteArray& b) : m_data(reinterpret_cast<const uchar*>(b.constData())), m_size(b.size()) {}
    Bytes(const uchar* data, qint64 size) : m_data(data), m_size(size) {}
    qint64 size() const { return m_size; }
    // The check is written as len <= m_size - at rather than at + len <= m_size, so a huge len
    // cannot overflow. An empty read exactly at the end (at == m_size, len 0) passes.
    bool has(qint64 at, qint64 len) const { return at >= 0 && len >= 0 && at <= m_size && len <= m_size - at; }
    // A read past the end gives 0 instead of failing. Callers that must tell a real 0 from a short
    // buffer call has() or need() first.
    quint8 u8(qint64 at) const { return has(at, 1) ? m_data[at] : 0; }
    // Little-endian: the byte at `at` is the low one, so the bytes 0x11 0xAF read as 0xAF11.
    quint16 u16(qint64 at) const { return has(at, 2) ? quint16(m_data[at] | m_data[at + 1] << 8) : 0; }
    quint32 u32(qint64 at) const {
        return has(at, 4) ? quint32(m_data[at]) | quint32(m_data[at + 1]) << 8 | quint32(m_data[at + 2]) << 16 |
                                quint32(m_data[at + 3]) << 24
                          : 0;
    }
    // Compares four raw bytes, and is false when fewer than four remain, so a truncated tag never
    // matches.
    bool tag(qint64 at, const char* fourcc) const { return has(at, 4) && std::memcmp(m_data + at, fourcc, 4) == 0; }
    // Unchecked pointer arithmetic; every caller validates the range with has() or need() before
    // reading through it.
    const uchar* at(qint64 pos) const { return m_data + pos; }

  private:
    const uchar* m_data;
    qint64 m_size;
};

// The frames of pages [page, page + count) out of all decoded ones.
Decoded selectPages(Decoded all, int page, int count) {
    // A page outside 1..page count gives an empty result with the error, keeping only the format.
    if (page < 1 || page > static_cast<int>(all.pages.size())) {
        Decoded d;
        d.format = all.format;
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    const int total = static_cast<int>(all.pages.size());
    // Worked example: 10 frames, page 3, count 4 gives last = min(10, 3 + 4 - 1) = 6, so frames
    // 3..6 (indices 2..5) are kept. Any count below 1 other than ALL_PAGES counts as 1.
    const int last = count == ALL_PAGES ? total : std::min(total, page + std::max(count, 1) - 1);
    // The chosen frames are moved out, while format, totalPages and error of `all` carry over
    // unchanged.
    std::vector<ImagingPage> chosen(std::make_move_iterator(all.pages.begin() + (page - 1)),
                                    std::make_move_iterator(all.pages.begin() + last));
    all.pages = std::move(chosen);
    return all;
}

// A result with no pages: only the format number and the error are set.
Decoded failed(int format, int error) {
    Decoded d;
    d.format = format;
    d.error = error;
    return d;
}

// ------------------------------------------------------------------------------------------------- ANI

struct AniChunks {
    // -1 marks a chunk as absent. The offsets point at a chunk's body, just past its 8-byte
    // header.
    qint64 anih = -1, anihSize = 0;
    qint64 rate = -1, rateSize = 0;
    qint64 seq = -1, seqSize = 0;
    // Kept in file order; the sequence chunk's frame numbers index into this list.
    std::vector<std::pair<qint64, qint64>> icons; // offset, size
};

// Walks the RIFF chunks; false when one reaches past its parent.
bool walkAni(const Bytes& b, qint64 from, qint64 end, AniChunks& out, int depth) {
    // The top level is depth 0 and a LIST fram is depth 1; anything nested past depth 2 is
    // refused, which bounds the recursion on hostile files.
    if (depth > 2) return false;
    qint64 pos = from;
    // Each chunk needs its 8-byte header (tag and u32 size). Fewer trailing bytes end the walk
    // without an error.
    while (pos + 8 <= end) {
        const qint64 size = b.u32(pos + 4);
        const qint64 body = pos + 8;
        // The size is a u32 widened to 64 bits, so comparing it against the bytes left cannot
        // overflow.
        if (size > end - body) return false;
        if (b.tag(pos, "anih")) {
            out.anih = body;
            out.anihSize = size;
        } else if (b.tag(pos, "rate")) {
            out.rate = body;
            out.rateSize = size;
        } else if (b.tag(pos, "seq ")) {
            out.seq = body;
            out.seqSize = size;
        } else if (b.tag(pos, "icon")) {
            out.icons.emplace_back(body, size);
        } else if (b.tag(pos, "LIST") && size >= 4 && b.tag(body, "fram")) {
            if (!walkAni(b, body + 4, body + size, out, depth + 1)) return false;
        }
        // RIFF pads odd-sized chunks to an even length. For example, size 7 puts the next chunk at
        // body + 8. A pos one past end simply ends the loop.
        pos = body + size + (size & 1);
    }
    return true;
}

QImage readIcon(const Bytes& b, qint64 offset, qint64 size, qint64& charged) {
    // The range was bounded by walkAni against the RIFF end, so offset + size lies inside the
    // buffer.
    QByteArray bytes(reinterpret_cast<const char*>(b.at(offset)), static_cast<qsizetype>(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    // Cursor frames carry type 2; Qt's reader takes icons and cursors alike.
    const QByteArray format = b.u16(offset + 2) == 2 ? QByteArray("cur") : QByteArray("ico");
    QImageReader r(&buf, format);
    // With detection off, the frame is decoded only as an icon or cursor, whatever its bytes look
    // like.
    r.setAutoDetectImageFormat(false);
    // The size from the header lets the budget be charged before any pixels are allocated. A frame
    // whose header gives no valid size is charged only after it is decoded.
    const QSize declared = r.size();
    if (declared.isValid()) {
        charged += pageCharge(declared.width(), declared.height(), 32);
        // The null image is told apart by the caller, which checks `charged` first and reports
        // IMG_ERR_NO_MEMORY rather than a format error.
        if (charged > kAnimationBudget) return {};
    }
    QImage img;
    if (!r.read(&img)) return {};
    if (!declared.isValid()) charged += pageCharge(img.width(), img.height(), 32);
    return img;
}

Decoded aniDecodeAll(const QByteArray& bytes, bool firstOnly) {
    const Bytes b(bytes);
    if (!b.tag(0, "RIFF") || !b.tag(8, "ACON")) return failed(119, IMG_ERR_INVALID_FORMAT);
    // The RIFF's declared length plus its 8-byte header, clamped to the buffer, so a truncated
    // file walks only the bytes present.
    const qint64 riffEnd = std::min<qint64>(b.size(), qint64(b.u32(4)) + 8);
    AniChunks c;
    // The fields read go up to offset 32 + 4, so an anih body shorter than 36 bytes is refused.
    if (!walkAni(b, 12, riffEnd, c, 0) || c.anih < 0 || c.anihSize < 36) return failed(119, IMG_ERR_INVALID_FORMAT);
    const quint32 frames = b.u32(c.anih + 4);
    const quint32 steps = b.u32(c.anih + 8);
    const quint32 dispRate = b.u32(c.anih + 28);
    const quint32 flags = b.u32(c.anih + 32);
    // Raw (non-icon) frames are not read here.
    if (!(flags & 1u)) return failed(119, IMG_ERR_INVALID_FORMAT);
    // The frame count in anih must equal the number of icon chunks found, so every frame index
    // below `frames` has a chunk.
    if (frames == 0 || frames != c.icons.size()) return failed(119, IMG_ERR_INVALID_FORMAT);
    const bool hasSeq = c.seq >= 0;
    // Without a sequence chunk the frames play once in order, and the anih step count is not used.
    const quint32 stepCount = hasSeq ? steps : frames;
    // Up to 65536 steps; this bounds the pages produced and the seq/rate array sizes checked
    // below.
    if (stepCount == 0 || stepCount > 65536) return failed(119, IMG_ERR_INVALID_FORMAT);
    // Both the sequence and the rate arrays need one u32 per step.
    if (hasSeq && c.seqSize < qint64(stepCount) * 4) return failed(119, IMG_ERR_INVALID_FORMAT);
    if (c.rate >= 0 && c.rateSize < qint64(stepCount) * 4) return failed(119, IMG_ERR_INVALID_FORMAT);

    Decoded d;
    d.format = 119;
    d.totalPages = static_cast<int>(stepCount);
    // One converted picture per distinct frame: the steps share it, so a long sequence over one frame
    // holds that frame once, and the budget charges what is held.
    std::vector<ImagingPage> converted(frames);
    qint64 charged = 0;
    // firstOnly still reports totalPages as the full step count; only the pages vector holds a
    // single step.
    d.pages.reserve(firstOnly ? 1 : stepCount);
    for (quint32 s = 0; s < stepCount; ++s) {
        // A sequence entry names a frame by its position in c.icons; it is checked on the next
        // line.
        const quint32 frame = hasSeq ? b.u32(c.seq + qint64(s) * 4) : s;
        if (frame >= frames) return failed(119, IMG_ERR_INVALID_FORMAT);
        if (converted[frame].image.isNull()) {
            const auto [offset, size] = c.icons[frame];
            QImage icon = readIcon(b, offset, size, charged);
            // The budget is tested before the null image so that an exhausted budget reports
            // out-of-memory, not a bad format.
            if (charged > kAnimationBudget) return failed(119, IMG_ERR_NO_MEMORY);
            if (icon.isNull()) return failed(119, IMG_ERR_INVALID_FORMAT);
            // A null result from normalize is treated as an allocation failure.
            converted[frame] = normalize(std::move(icon));
            if (converted[frame].image.isNull()) return failed(119, IMG_ERR_NO_MEMORY);
        }
        // QImage copies share their pixel data until one is written, so steps that repeat a frame
        // reuse its pixels.
        ImagingPage page = converted[frame];
        // Each step's delay comes from the rate array when one exists, else from the anih display
        // rate; for example, 10 jiffies give 166 ms.
        const quint32 jiffies = c.rate >= 0 ? b.u32(c.rate + qint64(s) * 4) : dispRate;
        page.delayMs = static_cast<int>(std::min<qint64>(qint64(jiffies) * kAniJiffyNum / kAniJiffyDen, kMaxDelayMs));
        d.pages.push_back(std::move(page));
        // Stops after step 0: animPing and page-1, count-1 loads need no more.
        if (firstOnly) break;
    }
    return d;
}

// ------------------------------------------------------------------------------------------- FLI / FLC

struct FlicHeader {
    // 0 until readFlicHeader has recognised the magic.
    int format = 0;
    int frames = 0;
    int width = 0;
    int height = 0;
    int speedMs = 0;
    // Frames start after the 128-byte header unless the header at offset 80 names another place.
    qint64 firstFrame = 128;
};

int readFlicHeader(const Bytes& b, FlicHeader& h) {
    // The whole 128-byte header must be present before any field is trusted.
    if (b.size() < 128) return IMG_ERR_INVALID_FORMAT;
    const quint16 magic = b.u16(4);
    if (magic != 0xAF11 && magic != 0xAF12) return IMG_ERR_INVALID_FORMAT;
    // The two magic values select format 61 or 134; only 61 counts its speed in 1/70 s jiffies
    // below.
    h.format = magic == 0xAF11 ? 61 : 134;
    h.frames = b.u16(6);
    h.width = b.u16(8);
    h.height = b.u16(10);
    const quint32 speed = b.u32(16);
    // Widened before multiplying: a hostile speed must not wrap negative.
    h.speedMs = static_cast<int>(std::min<qint64>(h.format == 61 ? qint64(speed) * kFliJiffyMs : qint64(speed), kMaxDelayMs));
    if (h.format == 134) {
        const quint32 first = b.u32(80);
        // A stored 0 keeps the default of 128.
        if (first != 0) h.firstFrame = first;
    }
    if (h.frames == 0 || h.width == 0 || h.height == 0) return IMG_ERR_INVALID_FORMAT;
    // The first frame (or a settings prefix) must be where the header says.
    if (!b.has(h.firstFrame, 16)) return IMG_ERR_INVALID_FORMAT;
    const quint16 first = b.u16(h.firstFrame + 4);
    if (first != 0xF1FA && first != 0xF100) return IMG_ERR_INVALID_FORMAT;
    // Each frame gets an equal share of the budget, so frames times one frame's charge stays
    // within it. Dividing also avoids multiplying two large numbers.
    if (pageCharge(h.width, h.height, 8) > kAnimationBudget / h.frames) return IMG_ERR_NO_MEMORY;
    return IMG_SUCCESS;
}

// One frame's chunks applied to the running picture and palette; false on a chunk that breaks its bounds.
bool applyFlicFrame(const Bytes& b, qint64 body, qint64 end, int chunks, QImage& pixels, QList<QRgb>& palette) {
    const int w = pixels.width(), h = pixels.height();
    qint64 pos = body;
    for (int c = 0; c < chunks; ++c) {
        // A chunk header is a u32 size followed by a u16 type, so 6 bytes must remain inside the
        // frame.
        if (!b.has(pos, 6) || pos + 6 > end) return false;
        const qint64 size = b.u32(pos);
        const quint16 type = b.u16(pos + 4);
        // The size includes the header, hence at least 6, and the chunk must end within its frame.
        if (size < 6 || size > end - pos) return false;
        const qint64 cend = pos + size;
        qint64 p = pos + 6;
        // need(n) is true when n bytes remain between p and this chunk's end; every read below is
        // gated by it.
        auto need = [&](qint64 n) { return n >= 0 && p <= cend && n <= cend - p; };
        switch (type) {
        case 4:    // 256-level palette
        case 11: { // 64-level palette
            if (!need(2)) return false;
            // Each packet holds a skip count, a copy count, then that many RGB triplets.
            int packets = b.u16(p);
            p += 2;
            int index = 0;
            while (packets-- > 0) {
                if (!need(2)) return false;
                // Skips add up across packets, so the index moves forward through the 256 entries.
                index += b.u8(p);
                int count = b.u8(p + 1);
                p += 2;
                // A copy count of 0 stands for a full 256 entries.
                if (count == 0) count = 256;
                // index + count must stay at or below 256, so palette[index] keeps to the list's
                // 256 entries.
                if (!need(qint64(count) * 3) || index + count > 256) return false;
                for (int i = 0; i < count; ++i, ++index, p += 3) {
                    int r = b.u8(p), g = b.u8(p + 1), bl = b.u8(p + 2);
                    if (type == 11) {
                        // Widens 6-bit levels to 8 bits by repeating the top bits: 63 becomes 252
                        // | 3 = 255, and 32 becomes 128 | 2 = 130.
                        r = (r & 63) << 2 | (r & 63) >> 4;
                        g = (g & 63) << 2 | (g & 63) >> 4;
                        bl = (bl & 63) << 2 | (bl & 63) >> 4;
                    }
                    palette[index] = qRgb(r, g, bl);
                }
            }
            break;
        }
        case 13: // black
            // Sets every pixel to palette index 0.
            pixels.fill(0);
            break;
        case 16: { // uncompressed copy
            // Exactly w * h bytes, one unpadded row after another.
            if (!need(qint64(w) * h)) return false;
            for (int y = 0; y < h; ++y, p += w)
                std::memcpy(pixels.scanLine(y), b.at(p), size_t(w));
            break;
        }
        case 15: { // byte run
            for (int y = 0; y < h; ++y) {
                uchar* line = pixels.scanLine(y);
                if (!need(1)) return false;
                ++p; // the packet count of old files; the width decides
                int x = 0;
                while (x < w) {
                    if (!need(1)) return false;
                    // A signed count: positive repeats the next byte count times, and negative
                    // copies -count literal bytes.
                    const int count = static_cast<qint8>(b.u8(p++));
                    if (count >= 0) {
                        if (!need(1) || x + count > w) return false;
                        std::memset(line + x, b.u8(p++), size_t(count));
                        x += count;
                        // A zero count would leave x unchanged and loop forever, so it is refused.
                        if (count == 0) return false; // no progress
                    } else {
                        const int n = -count;
                        if (!need(n) || x + n > w) return false;
                        std::memcpy(line + x, b.at(p), size_t(n));
                        p += n;
                        x += n;
                    }
                }
            }
            break;
        }
        case 12: { // byte-oriented delta (FLI)
            if (!need(4)) return false;
            // The first line to change and how many consecutive lines follow.
            int y = b.u16(p);
            const int lines = b.u16(p + 2);
            p += 4;
            // The lines must end within the picture, so y stays below h for every scanLine call.
            if (y + lines > h) return false;
            for (int l = 0; l < lines; ++l, ++y) {
                uchar* line = pixels.scanLine(y);
                if (!need(1)) return false;
                // In this delta a byte skip is added to x, then the signed count has the opposite
                // sense to the byte run: positive copies count bytes, and negative repeats one
                // byte -count times.
                int packets = b.u8(p++);
                int x = 0;
                while (packets-- > 0) {
                    if (!need(2)) return false;
                    x += b.u8(p);
                    const int count = static_cast<qint8>(b.u8(p + 1));
                    p += 2;
                    if (count >= 0) {
                        if (!need(count) || x + count > w) return false;
                        std::memcpy(line + x, b.at(p), size_t(count));
                        p += count;
                        x += count;
                    } else {
                        const int n = -count;
                        if (!need(1) || x + n > w) return false;
                        std::memset(line + x, b.u8(p++), size_t(n));
                        x += n;
                    }
                }
            }
            break;
        }
        case 7: { // word-oriented delta (FLC)
            if (!need(2)) return false;
            // Only lines that carry packets count here; skip words and last-byte words do not
            // lower it.
            int lines = b.u16(p);
            p += 2;
            // 64 bits and checked against the height at every step: skip words add up to 16384 each.
            qint64 y = 0;
            while (lines > 0) {
                if (!need(2)) return false;
                const quint16 word = b.u16(p);
                p += 2;
                // The top two bits of each word choose its kind.
                const int kind = word >> 14;
                if (kind == 3) { // skip lines
                    // Read as a signed 16-bit value the word is negative, and 65536 - word is the
                    // number of lines to skip: 0xFFFE skips 2, and 0xC000 skips 16384.
                    y += 65536 - word;
                    if (y >= h) return false;
                    continue;
                }
                if (y < 0 || y >= h) return false;
                uchar* line = pixels.scanLine(static_cast<int>(y));
                // Sets the last byte of the current line without finishing it; the next word still
                // applies to the same line.
                if (kind == 2) { // last byte of an odd-width line
                    line[w - 1] = uchar(word & 0xFF);
                    continue;
                }
                if (kind == 1) return false;
                qint64 x = 0;
                // For kind 0 the word itself is the packet count, 0..16383.
                for (int packet = 0; packet < word; ++packet) {
                    if (!need(2)) return false;
                    x += b.u8(p);
                    const int count = static_cast<qint8>(b.u8(p + 1));
                    p += 2;
                    if (count >= 0) {
                        // A positive count copies count two-byte words, that is 2 * count bytes.
                        const qint64 n = qint64(count) * 2;
                        if (!need(n) || x + n > w) return false;
                        std::memcpy(line + x, b.at(p), size_t(n));
                        p += n;
                        x += n;
                    } else {
                        // A negative count repeats one two-byte word -count times. For example, -3
                        // with 0x12 0x34 writes 12 34 12 34 12 34.
                        const qint64 n = -qint64(count);
                        if (!need(2) || x + n * 2 > w) return false;
                        const uchar lo = b.u8(p), hi = b.u8(p + 1);
                        p += 2;
                        for (qint64 i = 0; i < n; ++i) {
                            line[x++] = lo;
                            line[x++] = hi;
                        }
                    }
                }
                // The line is done; only lines with packets use up the line count.
                ++y;
                --lines;
            }
            break;
        }
        default: // postage stamp and others: not part of the picture
            break;
        }
        // The next chunk starts at the declared size, however many bytes its handler used.
        pos = cend;
    }
    return true;
}

Decoded flicDecodeAll(const QByteArray& bytes, bool firstOnly) {
    const Bytes b(bytes);
    FlicHeader h;
    // If the magic was not recognised the format is still 0, and the error is reported under 134.
    if (const int err = readFlicHeader(b, h)) return failed(h.format ? h.format : 134, err);
    Decoded d;
    d.format = h.format;
    d.totalPages = h.frames;
    // One running picture: deltas change it frame by frame, so a later page can be reached only by
    // applying every earlier frame first.
    QImage pixels(h.width, h.height, QImage::Format_Indexed8);
    if (pixels.isNull()) return failed(h.format, IMG_ERR_NO_MEMORY);
    pixels.fill(0);
    // The palette carries across frames; palette chunks change it in place, starting from 256
    // black entries.
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    qint64 pos = h.firstFrame;
    for (int f = 0; f < h.frames; ++f) {
        if (!b.has(pos, 16)) return failed(h.format, IMG_ERR_INVALID_FORMAT);
        const qint64 size = b.u32(pos);
        const quint16 type = b.u16(pos + 4);
        if (size < 16 || !b.has(pos, size)) return failed(h.format, IMG_ERR_INVALID_FORMAT);
        if (type == 0xF100) { // a prefix chunk of settings, not a frame
            pos += size;
            // A prefix chunk does not count toward the header's frame count.
            --f;
            continue;
        }
        if (type != 0xF1FA) return failed(h.format, IMG_ERR_INVALID_FORMAT);
        const int chunks = b.u16(pos + 6);
        const int delay = b.u16(pos + 8);
        if (!applyFlicFrame(b, pos + 16, pos + size, chunks, pixels, palette))
            return failed(h.format, IMG_ERR_INVALID_FORMAT);
        // A snapshot, because `pixels` goes on changing with the following frames.
        QImage frame = pixels.copy();
        if (frame.isNull()) return failed(h.format, IMG_ERR_NO_MEMORY);
        frame.setColorTable(palette);
        ImagingPage page{std::move(frame), 8};
        // Format 134 uses the frame's own delay when it is non-zero, else the header speed.
        page.delayMs = h.format == 134 && delay != 0 ? delay : h.speedMs;
        d.pages.push_back(std::move(page));
        pos += size;
        if (firstOnly) break;
    }
    return d;
}

} // namespace

// The formats animDecode handles.
bool isAnimationFormat(int format) {
    return format == 61 || format == 119 || format == 134;
}

Decoded animDecode(const QByteArray& bytes, int format, int page, int count) {
    // Any other page or count decodes every frame and then selects, since flic deltas need all
    // earlier frames.
    const bool firstOnly = page == 1 && count == 1;
    // Every format other than 119 is read as a flic file.
    Decoded all = format == 119 ? aniDecodeAll(bytes, firstOnly) : flicDecodeAll(bytes, firstOnly);
    if (all.error != 0) return all;
    return selectPages(std::move(all), page, count);
}

Info animPing(const QByteArray& bytes, int format, int page) {
    Info info;
    info.format = format;
    if (format != 119) {
        const Bytes b(bytes);
        FlicHeader h;
        info.error = readFlicHeader(b, h);
        // Information reports the size; only decoding refuses what the budget cannot hold.
        if (info.error == IMG_ERR_NO_MEMORY) info.error = 0;
        if (info.error != 0) return info;
        if (page < 1 || page > h.frames) {
            info.error = IMG_ERR_INVALID_PARAMETER;
            return info;
        }
        info.format = h.format;
        info.width = h.width;
        info.height = h.height;
        info.bits = 8;
        info.totalPages = h.frames;
        return info;
    }
    // Icon frames give their size only when read.
    const Decoded d = aniDecodeAll(bytes, true);
    if (d.error != 0) {
        info.error = d.error;
        return info;
    }
    if (page < 1 || page > d.totalPages) {
        info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    // The first step's size and depth are reported for whichever page was asked.
    info.width = d.pages.front().image.width();
    info.height = d.pages.front().image.height();
    info.bits = d.pages.front().bits;
    info.totalPages = d.totalPages;
    return info;
}

} // namespace kv::imaging
