// The four-byte pixel loops. The inner loops run over a row's bytes side by side (a neighbour is four bytes
// away), so the compiler can take many bytes at a time; the alpha bytes are put right afterwards.
#include "platform/imaging/imaging_loops.h"

#include "platform/imaging/imaging_ops.h"
#include "platform/system/cancel.h"
#include "platform/system/parallel.h"

#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kv::ops::loops {

namespace {

// The alpha byte of a pixel read as one quint32; fourBytes requires a little-endian machine, so it
// is the fourth byte in memory.
constexpr quint32 kOpaque = 0xFF000000u;

// Repeats the edge rows outwards for neighbourhoods, e.g. with h = 10, row -1 reads row 0 and row
// 10 reads row 9; h must be at least 1.
inline int clampRow(int y, int h) {
    return y < 0 ? 0 : y >= h ? h - 1 : y;
}

inline uchar clampByte(int v) {
    return static_cast<uchar>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Half up, clamped: libvips' float result plus a half, cast to a byte.
inline uchar roundByte(float v) {
    // Example: 127.5 becomes 128.0 and casts to 128; 127.49 becomes 127.99 and casts to 127.
    v += 0.5f;
    return v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<uchar>(v);
}

// The alpha bytes of a written row: the source's for ARGB32, opaque for RGB32.
void putAlpha(uchar* out, const uchar* in, int w, bool keep) {
    // Must run after a row's colour loop, because those loops also write the alpha bytes.
    for (int x = 0; x < w; ++x)
        out[4 * x + 3] = keep ? in[4 * x + 3] : 255;
}

// round(t / d) for 0 <= t, half up, by one multiplication (exact for the sums a 64 x 64 window gives).
struct HalfUpDivider {
    // magic is ceil(2^48 / 2d), so the product approximates floor((2t + d) / 2d); e.g. d = 9, t =
    // 14 gives 37 / 18, which is 2, and t = 13 gives 35 / 18, which is 1.
    explicit HalfUpDivider(quint32 d) : twice(quint64(2) * d), half(d), magic(((quint64(1) << 48) + twice - 1) / twice) {}
    quint32 operator()(quint32 t) const { return quint32(((quint64(t) * 2 + half) * magic) >> 48); }
    quint64 twice;
    quint64 half;
    quint64 magic;
};

// toByte takes each byte's weighted sum.
template <typename K, typename Sum, typename Out>
QImage kernelLoop(const QImage& in, const std::array<K, 9>& k, Out toByte) {
    const int w = in.width(), h = in.height();
    QImage out = newPicture(in.size(), in.format(), in);
    const bool keep = in.format() == QImage::Format_ARGB32;
    forRowBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            cancel::check();
            // Clamped row indices make the top and bottom rows stand in for their missing
            // neighbours.
            const uchar* rows[3] = {in.constScanLine(clampRow(y - 1, h)), in.constScanLine(y),
                                    in.constScanLine(clampRow(y + 1, h))};
            uchar* d = out.scanLine(y);
            // The edge columns read their own pixel for the missing neighbour.
            auto edge = [&](int x) {
                const int left = std::max(x - 1, 0) * 4, mid = x * 4, right = std::min(x + 1, w - 1) * 4;
                for (int b = 0; b < 4; ++b) {
                    Sum s = 0;
                    for (int r = 0; r < 3; ++r)
                        s += k[size_t(r * 3)] * rows[r][left + b] + k[size_t(r * 3 + 1)] * rows[r][mid + b] +
                             k[size_t(r * 3 + 2)] * rows[r][right + b];
                    d[mid + b] = toByte(s);
                }
            };
            edge(0);
            // With w == 1, edge(0) has already written the only column.
            if (w > 1) edge(w - 1);
            const uchar* up = rows[0];
            const uchar* at = rows[1];
            const uchar* dn = rows[2];
            // The loop covers columns 1 to w - 2, all four bytes each, alpha included; for w <= 2
            // it does not run.
            const int end = 4 * (w - 1);
            for (int i = 4; i < end; ++i) {
                // Each offset of ±4 is the same channel of the pixel to the left or right.
                const Sum s = k[0] * up[i - 4] + k[1] * up[i] + k[2] * up[i + 4] + k[3] * at[i - 4] +
                              k[4] * at[i] + k[5] * at[i + 4] + k[6] * dn[i - 4] + k[7] * dn[i] + k[8] * dn[i + 4];
                d[i] = toByte(s);
            }
            putAlpha(d, at, w, keep);
        }
    });
    return out;
}

} // namespace

// The B, G, R, A byte order the loops rely on, matching 0xAARRGGBB, holds only on little-endian
// machines.
bool fourBytes(const QImage& image) {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
           (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
}

void forRowBands(int height, const std::function<void(int, int)>& rows) {
    if (height <= 0) return;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    // Several bands a thread, so a thread slowed by other work holds up little; at least 16 rows each.
    const int bands = std::clamp(height / 16, 1, threads * 4);
    // Pictures under 32 rows run on the calling thread in one call.
    if (bands == 1) {
        rows(0, height);
        return;
    }
    parallel::forEach(bands, [&](int b) {
        // The bounds are contiguous and the last one is exactly height; qint64 keeps b * height
        // from overflowing. With 6 bands of 100 rows, band 0 is [0, 16) and band 1 is [16, 33).
        rows(int(qint64(b) * height / bands), int(qint64(b + 1) * height / bands));
    });
}

QImage mapped(const QImage& in, const Table& t, const QImage* mask, QPoint maskAt, QRect box) {
    QImage out = newPicture(in.size(), in.format(), in);
    const bool keep = in.format() == QImage::Format_ARGB32;
    const int w = in.width();
    // The low three bytes go through the table; the alpha byte is kept or made opaque.
    auto map = [&t, keep](quint32 p) {
        return quint32(t[p & 0xFF]) | quint32(t[(p >> 8) & 0xFF]) << 8 | quint32(t[(p >> 16) & 0xFF]) << 16 |
               (keep ? p & kOpaque : kOpaque);
    };
    forRowBands(in.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            cancel::check();
            const auto* s = reinterpret_cast<const quint32*>(in.constScanLine(y));
            auto* d = reinterpret_cast<quint32*>(out.scanLine(y));
            if (!mask) {
                for (int x = 0; x < w; ++x)
                    d[x] = map(s[x]);
                continue;
            }
            // With a mask, rows outside box are copied verbatim, and so is the alpha byte of
            // RGB32.
            if (y < box.top() || y > box.bottom()) {
                std::memcpy(d, s, size_t(w) * 4);
                continue;
            }
            // The columns left and right of box are copied unchanged; box is expected to lie
            // inside the picture.
            std::memcpy(d, s, size_t(box.left()) * 4);
            std::memcpy(d + box.right() + 1, s + box.right() + 1, size_t(w - box.right() - 1) * 4);
            // Converts picture coordinates to mask coordinates; the mask must cover box at maskAt.
            const uchar* m = mask->constScanLine(y - maskAt.y()) + (box.left() - maskAt.x());
            for (int x = box.left(), i = 0; x <= box.right(); ++x, ++i)
                d[x] = m[i] ? map(s[x]) : keep ? s[x] : s[x] | kOpaque;
        }
    });
    return out;
}

QImage kernel3(const QImage& in, const std::array<int, 9>& k) {
    // Example: a centre weight of 5 and four side weights of -1 on a flat 200 give 200; an
    // overflowing sum clamps to 255.
    return kernelLoop<int, int>(in, k, [](int s) { return clampByte(s); });
}

QImage kernel3(const QImage& in, const std::array<double, 9>& k, double offset) {
    // Summed in doubles and kept as a float, as libvips' float convolution does, so halves round alike.
    return kernelLoop<double, double>(in, k, [offset](double s) { return roundByte(float(s + offset)); });
}

QImage boxMean(const QImage& in, int n) {
    const int w = in.width(), h = in.height();
    QImage out = newPicture(in.size(), in.format(), in);
    const bool keep = in.format() == QImage::Format_ARGB32;
    // The window spans rows and columns from the pixel minus before to the pixel minus before plus
    // n - 1. For n = 3 that is -1 to +1; for n = 4 it is -2 to +1.
    const int before = n / 2;
    const HalfUpDivider divide(quint32(n) * quint32(n));
    forRowBands(h, [&](int y0, int y1) {
        // Column sums of the window's rows, the edge columns repeated outwards on both sides.
        const int span = w + n - 1;
        // Each band keeps its own column sums, so bands share no state. mid is picture column 0;
        // before padding columns lie to its left and n - 1 - before to its right.
        std::vector<quint32> cols(size_t(span) * 4, 0);
        quint32* mid = cols.data() + size_t(before) * 4;
        auto addRow = [&](int y, int sign) {
            const uchar* r = in.constScanLine(clampRow(y, h));
            if (sign > 0)
                for (int i = 0; i < 4 * w; ++i)
                    mid[i] += r[i];
            else
                for (int i = 0; i < 4 * w; ++i)
                    mid[i] -= r[i];
        };
        // The first row of a band builds its window from scratch; later rows slide it.
        for (int j = 0; j < n; ++j)
            addRow(y0 - before + j, 1);
        for (int y = y0; y < y1; ++y) {
            cancel::check();
            if (y > y0) {
                // The leaving row was added earlier, so the unsigned subtraction cannot wrap below
                // zero.
                addRow(y - 1 - before, -1);
                addRow(y - before + n - 1, 1);
            }
            // The padding is refreshed every row because the edge columns' sums change; 16 bytes
            // are one column's four sums.
            for (int x = 0; x < before; ++x)
                std::memcpy(&cols[size_t(x) * 4], mid, 16);
            for (int x = before + w; x < span; ++x)
                std::memcpy(&cols[size_t(x) * 4], mid + size_t(w - 1) * 4, 16);
            uchar* d = out.scanLine(y);
            quint32 total[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int b = 0; b < 4; ++b)
                    total[b] += cols[size_t(j) * 4 + size_t(b)];
            for (int x = 0; x < w; ++x) {
                for (int b = 0; b < 3; ++b)
                    d[4 * x + b] = static_cast<uchar>(divide(total[b]));
                // Stopping here keeps cols[x + n] from reading one column past span at the last
                // pixel.
                if (x + 1 == w) break;
                for (int b = 0; b < 3; ++b)
                    total[b] += cols[size_t(x + n) * 4 + size_t(b)] - cols[size_t(x) * 4 + size_t(b)];
            }
            putAlpha(d, in.constScanLine(y), w, keep);
        }
    });
    return out;
}

QImage blockMeans(const QImage& in, int n) {
    const int w = in.width(), h = in.height();
    QImage out = newPicture(in.size(), in.format(), in);
    const bool keep = in.format() == QImage::Format_ARGB32;
    // Example: w = 10 and n = 4 give 3 blocks across, the last 2 pixels wide.
    const int across = (w + n - 1) / n;
    const int down = (h + n - 1) / n;
    // Rows in bands of whole blocks.
    forRowBands(down, [&](int b0, int b1) {
        std::vector<quint32> sums(size_t(across) * 3);
        std::vector<quint32> colour(static_cast<size_t>(across));
        for (int by = b0; by < b1; ++by) {
            cancel::check();
            // The bottom block row can be shorter than n.
            const int top = by * n, rows = std::min(n, h - top);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = top; y < top + rows; ++y) {
                const uchar* s = in.constScanLine(y);
                for (int bx = 0; bx < across; ++bx) {
                    const int x1 = std::min(w, (bx + 1) * n);
                    quint32 b = 0, g = 0, r = 0;
                    for (int x = bx * n; x < x1; ++x) {
                        b += s[4 * x];
                        g += s[4 * x + 1];
                        r += s[4 * x + 2];
                    }
                    sums[size_t(bx) * 3] += b;
                    sums[size_t(bx) * 3 + 1] += g;
                    sums[size_t(bx) * 3 + 2] += r;
                }
            }
            for (int bx = 0; bx < across; ++bx) {
                const quint32 count = quint32(rows) * quint32(std::min(w, (bx + 1) * n) - bx * n);
                // Half up: t = 5 and count = 2 give 12 / 4 = 3.
                auto mean = [count](quint32 t) { return (t * 2 + count) / (count * 2); };
                // Packs B, G and R into one opaque pixel.
                colour[size_t(bx)] = mean(sums[size_t(bx) * 3]) | mean(sums[size_t(bx) * 3 + 1]) << 8 |
                                     mean(sums[size_t(bx) * 3 + 2]) << 16 | kOpaque;
            }
            for (int y = top; y < top + rows; ++y) {
                auto* d = reinterpret_cast<quint32*>(out.scanLine(y));
                for (int bx = 0; bx < across; ++bx)
                    std::fill(d + bx * n, d + std::min(w, (bx + 1) * n), colour[size_t(bx)]);
                // For RGB32 the opaque byte from colour stays; ARGB32 takes each source pixel's
                // alpha back.
                if (keep) putAlpha(reinterpret_cast<uchar*>(d), in.constScanLine(y), w, true);
            }
        }
    });
    return out;
}

const std::array<float, 256>& linearLight() {
    // The table is filled once, on the first call; static initialisation is thread-safe. It takes
    // the red result of a grey triple.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            float r = 0, g = 0, b = 0;
            vips_col_sRGB2scRGB_8(i, i, i, &r, &g, &b);
            t[size_t(i)] = r;
        }
        return t;
    }();
    return table;
}

} // namespace kv::ops::loops
