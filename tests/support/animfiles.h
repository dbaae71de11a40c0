// Animation files made by the tests: Windows animated cursors (RIFF "ACON" with icon frames) and
// FLI/FLC files, written byte by byte with the chunk kinds the readers take.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>
#include <vector>

namespace kvtest::anim {

// Appends the low 16 bits of v, low byte first; for example, 0x1234 gives 0x34 then 0x12, and
// higher bits are dropped.
inline void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// Two put16 calls, low half first, so the whole value comes out little-endian.
inline void put32(QByteArray& b, quint32 v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}
// Overwrites four bytes in place, so b must already hold at least at + 4 bytes; flicBytes uses
// this on its zero-filled header.
inline void set32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, reinterpret_cast<uchar*>(b.data() + at));
}
inline void set16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, reinterpret_cast<uchar*>(b.data() + at));
}

// A GIF animation of `frames` frames of one pixel on an 8 x 8 screen (23 bytes a frame).
inline QByteArray gifOfFrames(int frames) {
    QByteArray gif("GIF89a", 6);
    gif.append("\x08\x00\x08\x00\x80\x00\x00", 7);
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    // Each frame adds 8 + 10 + 5 = 23 bytes, so the file is 20 + 23 × frames bytes; 3 frames give
    // 89.
    for (int frame = 0; frame < frames; ++frame) {
        gif.append("\x21\xF9\x04\x00\x01\x00\x00\x00", 8);
        gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif.append("\x02\x02\x44\x01\x00", 5);
    }
    gif.append('\x3B');
    return gif;
}

// A small picture in one colour with a marker pixel, so frames tell apart.
inline QImage colourFrame(QRgb colour, int size = 32) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    // The black pixel at (1, 1) sits on every frame, whatever the fill colour.
    img.setPixel(1, 1, qRgb(0, 0, 0));
    return img;
}

// The bytes come from Qt's "ico" writer into memory, so they depend on that image format being
// available.
inline QByteArray icoBytes(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "ico");
    w.write(img);
    return out;
}

// The size field holds the body's own length, and an odd body gets one pad byte; a 5-byte body
// makes 4 + 4 + 5 + 1 = 14 bytes.
inline QByteArray chunk(const char* fourcc, const QByteArray& body) {
    QByteArray c(fourcc, 4);
    put32(c, quint32(body.size()));
    c += body;
    if (body.size() & 1) c.append('\0');
    return c;
}

// An animated cursor: frames, jiffies per step (empty: the header's rate of 6), sequence (empty: none).
inline QByteArray aniBytes(const QList<QImage>& frames, const QList<quint32>& rates = {},
                           const QList<quint32>& seq = {}, int headerFrames = -1) {
    // With a sequence, the step count is the sequence's length, not the number of frames.
    const int steps = seq.isEmpty() ? int(frames.size()) : int(seq.size());
    QByteArray anih;
    // The header's own size: nine 32-bit fields, 36 bytes.
    put32(anih, 36);
    // A non-negative headerFrames lets a test declare a frame count that differs from the icons
    // actually stored.
    put32(anih, quint32(headerFrames >= 0 ? headerFrames : frames.size()));
    put32(anih, quint32(steps));
    for (int i = 0; i < 4; ++i)
        put32(anih, 0);
    put32(anih, 6);                           // display rate
    // Bit 1 is always set, and bit 2 is added only when a "seq " chunk is written.
    put32(anih, 1u | (seq.isEmpty() ? 0 : 2)); // icon frames, sequence
    QByteArray body("ACON");
    body += chunk("anih", anih);
    if (!rates.isEmpty()) {
        QByteArray r;
        for (quint32 v : rates)
            put32(r, v);
        body += chunk("rate", r);
    }
    if (!seq.isEmpty()) {
        QByteArray s;
        for (quint32 v : seq)
            put32(s, v);
        body += chunk("seq ", s);
    }
    // One "icon" chunk per frame inside a LIST of kind "fram", then the RIFF chunk wraps the whole
    // ACON body.
    QByteArray list("fram");
    for (const QImage& f : frames)
        list += chunk("icon", icoBytes(f));
    body += chunk("LIST", list);
    return chunk("RIFF", body);
}

// Indexed frames of one palette for a FLIC file; width even.
struct Flic {
    int width = 64;
    int height = 40;
    QList<QRgb> palette;
    std::vector<QImage> frames; // Indexed8
    bool fli = false;           // FLI: 64-level palette, byte deltas, speed in 1/70 s
    quint32 speed = 50;         // FLC milliseconds or FLI jiffies
    QList<int> frameDelays;     // FLC only: per-frame delay field (0: the header's speed)
};

inline Flic sampleFlic(bool fli, int frames = 3) {
    Flic f;
    f.fli = fli;
    if (fli) {
        f.width = 320;
        f.height = 200;
        f.speed = 5;
    }
    for (int i = 0; i < 256; ++i)
        f.palette << qRgb((i * 4) & 0xFC, (255 - i) & 0xFC, (i * 16) & 0xFC);
    for (int n = 0; n < frames; ++n) {
        QImage img(f.width, f.height, QImage::Format_Indexed8);
        img.setColorTable(f.palette);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                // Runs, single pixels and a moving block, so every packet kind is used.
                img.setPixel(x, y, (x / 7 + y / 5) % 3 == 0 ? (x + y) & 255 : 10);
        // A 14 × 10 block of colour 200 + n moves 4 pixels right and 3 down per frame and is
        // clipped at the edges, so each frame differs from the last.
        for (int y = 5 + n * 3; y < 15 + n * 3 && y < f.height; ++y)
            for (int x = 10 + n * 4; x < 24 + n * 4 && x < f.width; ++x)
                img.setPixel(x, y, 200 + n);
        f.frames.push_back(img);
    }
    return f;
}

inline QByteArray byteRun(const QImage& img) {
    QByteArray c;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        c.append('\0');
        int x = 0;
        const int w = img.width();
        while (x < w) {
            int r = 1;
            while (x + r < w && r < 127 && line[x + r] == line[x])
                ++r;
            if (r >= 2) {
                c.append(char(r));
                c.append(char(line[x]));
                x += r;
                continue;
            }
            int n = 1;
            // A literal run ends just before two equal bytes, so that pair can begin the next run.
            while (x + n < w && n < 127 && !(x + n + 1 < w && line[x + n] == line[x + n + 1]))
                ++n;
            c.append(char(-n));
            c.append(reinterpret_cast<const char*>(line + x), n);
            x += n;
        }
    }
    return c;
}

// Word deltas (FLC): unchanged lines skipped, changed lines copied whole.
inline QByteArray wordDelta(const QImage& prev, const QImage& img) {
    QByteArray body;
    int lines = 0;
    int skip = 0;
    for (int y = 0; y < img.height(); ++y) {
        // Indexed8 has one byte per pixel, so comparing width bytes compares the whole line.
        if (memcmp(prev.constScanLine(y), img.constScanLine(y), size_t(img.width())) == 0) {
            ++skip;
            continue;
        }
        // Skipped lines are written as a negative 16-bit count before the next changed line; skip
        // 3 gives 0xFFFD. Unchanged lines at the bottom write nothing.
        if (skip) put16(body, 65536 - skip);
        skip = 0;
        const int words = img.width() / 2;
        // Packets of up to 127 words: width 64 gives 32 words in one packet, while width 320 gives
        // 160 words in two (127 + 33).
        const int packets = (words + 126) / 127;
        put16(body, packets);
        for (int p = 0, at = 0; p < packets; ++p) {
            const int n = std::min(127, words - at / 2);
            // Each packet skips 0 columns and then copies n words, which is 2n bytes.
            body.append('\0');
            body.append(char(n));
            body.append(reinterpret_cast<const char*>(img.constScanLine(y) + at), n * 2);
            at += n * 2;
        }
        ++lines;
    }
    QByteArray c;
    // The count of changed lines goes in front of their packets.
    put16(c, lines);
    return c + body;
}

// Byte deltas (FLI): the changed band of lines, each line copied in packets.
inline QByteArray byteDelta(const QImage& prev, const QImage& img) {
    // Only the first and last changed lines are found; unchanged lines between them are still
    // copied.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        if (memcmp(prev.constScanLine(y), img.constScanLine(y), size_t(img.width())) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    QByteArray c;
    if (first < 0) first = last = 0;
    put16(c, first);
    put16(c, last - first + 1);
    for (int y = first; y <= last; ++y) {
        // The packet count must fit in one byte. Width 320 gives 3 packets of 127, 127 and 66
        // bytes.
        const int packets = (img.width() + 126) / 127;
        c.append(char(packets));
        for (int p = 0, at = 0; p < packets; ++p) {
            const int n = std::min(127, img.width() - at);
            c.append('\0');
            c.append(char(n));
            c.append(reinterpret_cast<const char*>(img.constScanLine(y) + at), n);
            at += n;
        }
    }
    return c;
}

inline QByteArray subChunk(int type, const QByteArray& body) {
    QByteArray c;
    // The 32-bit size counts the 6-byte chunk header as well as the body.
    put32(c, quint32(body.size() + 6));
    put16(c, type);
    return c + body;
}

inline QByteArray flicBytes(const Flic& f, int headerFrames = -1) {
    // The 128-byte header starts zeroed and its fields are set in place; the file size at offset 0
    // is filled in only at the end.
    QByteArray out(128, '\0');
    set16(out, 4, f.fli ? 0xAF11 : 0xAF12);
    set16(out, 6, quint16(headerFrames >= 0 ? headerFrames : int(f.frames.size())));
    set16(out, 8, quint16(f.width));
    set16(out, 10, quint16(f.height));
    // Depth is always 8 bits per pixel.
    set16(out, 12, 8);
    set32(out, 16, f.speed);
    // For FLC only, offset 80 holds 128, the header's size, where the first frame begins.
    if (!f.fli) set32(out, 80, 128);
    for (size_t n = 0; n < f.frames.size(); ++n) {
        QByteArray chunks;
        int count = 0;
        // The first frame carries the palette and a full byte-run image; every later frame carries
        // only a delta from the previous one.
        if (n == 0) {
            QByteArray pal;
            // One palette packet: skip 0, then a count byte of 0, which stands for 256 colours.
            put16(pal, 1);
            pal.append('\0');
            pal.append('\0'); // 256 colours
            for (QRgb c : f.palette) {
                // FLI palette levels run from 0 to 63, hence the shift by 2.
                const int shift = f.fli ? 2 : 0;
                pal.append(char(qRed(c) >> shift));
                pal.append(char(qGreen(c) >> shift));
                pal.append(char(qBlue(c) >> shift));
            }
            chunks += subChunk(f.fli ? 11 : 4, pal);
            chunks += subChunk(15, byteRun(f.frames[0]));
            count = 2;
        } else {
            chunks += f.fli ? subChunk(12, byteDelta(f.frames[n - 1], f.frames[n]))
                            : subChunk(7, wordDelta(f.frames[n - 1], f.frames[n]));
            count = 1;
        }
        QByteArray frame;
        // The 16-byte frame header holds the size including itself, the marker, the chunk count,
        // the delay and zeroed fields.
        put32(frame, quint32(16 + chunks.size()));
        put16(frame, 0xF1FA);
        put16(frame, count);
        // The frame's delay comes from frameDelays when it has an entry for this frame; otherwise
        // it is 0.
        put16(frame, n < size_t(f.frameDelays.size()) ? f.frameDelays[qsizetype(n)] : 0);
        put16(frame, 0);
        put16(frame, 0);
        put16(frame, 0);
        out += frame + chunks;
    }
    // The total file size is set once every frame has been appended.
    set32(out, 0, quint32(out.size()));
    return out;
}

} // namespace kvtest::anim
