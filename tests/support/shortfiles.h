// Picture files made by the tests byte by byte where their damage has to be exact: SGI (plain or
// run-length rows), GIFs of one-pixel frames on a screen with each frame's disposal, PNGs with a chosen
// resolution chunk, and a scope with this process's address space limited.
#pragma once

#include "pngfiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <sys/resource.h>

namespace kvtest::shortfiles {

inline void be16(QByteArray& b, int v) {
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
}
inline void be32(QByteArray& b, quint32 v) {
    for (int i = 3; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xFF);
}

// An SGI of w x h x channels, 8 bits a sample, every sample of channel c equal to 40 * (c + 1). Run-length
// rows are one run each (w at most 127); plain rows follow the header channel by channel.
inline QByteArray sgiFile(int w, int h, int channels, bool rle) {
    QByteArray b;
    be16(b, 474);
    b += char(rle ? 1 : 0);
    b += char(1);
    be16(b, 3);
    be16(b, w);
    be16(b, h);
    be16(b, channels);
    be32(b, 0);
    be32(b, 255);
    b.resize(512, '\0');
    const int rows = h * channels;
    if (!rle) {
        for (int c = 0; c < channels; ++c)
            b += QByteArray(w * h, char(40 * (c + 1)));
        return b;
    }
    // The tables, then each row: a run of w samples and the end of the row.
    const int dataAt = 512 + rows * 8;
    for (int i = 0; i < rows; ++i)
        be32(b, quint32(dataAt + i * 3));
    for (int i = 0; i < rows; ++i)
        be32(b, 3);
    for (int i = 0; i < rows; ++i) {
        const int c = i / h;
        b += char(w);
        b += char(40 * (c + 1));
        b += char(0);
    }
    return b;
}

// One frame of a GIF: a one-pixel picture of colour index (0 or 1) at a place on the screen, with the
// disposal it asks for afterwards (1 none, 2 background, 3 previous).
struct GifFrame {
    QPoint at;
    int index = 0;
    int dispose = 1;
};

inline void le16(QByteArray& b, int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

// A GIF89a of one-pixel frames on a screen of the given size, with the two colours given (index 0, 1)
// and index 2 transparent in every frame's control block (never drawn).
inline QByteArray gifOfPixels(int screenW, int screenH, QRgb c0, QRgb c1, const QList<GifFrame>& frames) {
    QByteArray b("GIF89a");
    le16(b, screenW);
    le16(b, screenH);
    b += char(0x81); // a global table of four colours
    b += char(0);
    b += char(0);
    for (QRgb c : {c0, c1, qRgb(0, 0, 0), qRgb(0, 0, 0)}) {
        b += char(qRed(c));
        b += char(qGreen(c));
        b += char(qBlue(c));
    }
    for (const GifFrame& f : frames) {
        b += QByteArray("\x21\xF9\x04", 3);
        b += char((f.dispose << 2) | 1);
        le16(b, 1);
        b += char(2);
        b += char(0);
        b += char(0x2C);
        le16(b, f.at.x());
        le16(b, f.at.y());
        le16(b, 1);
        le16(b, 1);
        b += char(0);
        // Code size 2: clear, the index, end of information, in 3-bit codes.
        b += char(2);
        b += char(2);
        b += char(f.index == 0 ? 0x44 : 0x4C);
        b += char(0x01);
        b += char(0);
    }
    b += char(0x3B);
    return b;
}

// A 2 x 2 PNG whose pHYs chunk states these dots per metre.
inline QByteArray pngWithMetres(quint32 x, quint32 y) {
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    QByteArray saved;
    QBuffer buffer(&saved);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "png");
    // The signature and IHDR, the chunk, then the rest without any pHYs of Qt's.
    QByteArray b = saved.left(33);
    QByteArray phys;
    be32(phys, x);
    be32(phys, y);
    phys += char(1);
    b += kvtest::png::chunk("pHYs", phys);
    for (qsizetype at = 33; at + 12 <= saved.size();) {
        const qsizetype length = qsizetype(quint8(saved[at]) << 24 | quint8(saved[at + 1]) << 16 |
                                           quint8(saved[at + 2]) << 8 | quint8(saved[at + 3]));
        if (saved.mid(at + 4, 4) != "pHYs") b += saved.mid(at, 12 + length);
        at += 12 + length;
    }
    return b;
}

// This process's address space limited to what it holds now plus headroom, for a scope: an allocation
// of the size a hostile header declares fails here as it would on a small machine.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(qint64 headroom) {
        getrlimit(RLIMIT_AS, &m_old);
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 sizeKb = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:")) sizeKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        rlimit lower = m_old;
        lower.rlim_cur = rlim_t(sizeKb * 1024 + headroom);
        setrlimit(RLIMIT_AS, &lower);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    rlimit m_old{};
};

} // namespace kvtest::shortfiles
