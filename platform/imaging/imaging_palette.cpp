// Colour reduction to a palette: a palette made for the picture by median cut, and the mapping of a
// picture onto any palette with no dither, error diffusion or an ordered dither. Qt's own conversion maps
// onto a given palette without dithering and makes no palette of its own beyond a fixed colour cube.
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_resolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kv::imaging {

namespace {

// Each channel keeps its top 5 bits, so the histogram has 32 x 32 x 32 = 32768 cells.
constexpr int kLevels = 32; // histogram cells per channel (5 bits)

// Holds the exact 8-bit channel sums of the pixels in the cell, so a palette colour is their true
// mean rather than the cell's centre.
struct Cell {
    quint32 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

// Inclusive cell ranges per channel (red, green, blue); the default spans the whole cube, and
// count is the number of pixels inside once shrink has run.
struct Box {
    std::array<int, 3> lo{0, 0, 0};
    std::array<int, 3> hi{kLevels - 1, kLevels - 1, kLevels - 1};
    quint64 count = 0;
};

// Red is the slowest axis and blue the fastest: cell (1, 2, 3) is (1 x 32 + 2) x 32 + 3 = 1091.
inline int cellIndex(int r, int g, int b) {
    return (r * kLevels + g) * kLevels + b;
}

// Alpha is never read, so ARGB32 passes through unconverted.
QImage asRgb32(const QImage& src) {
    if (src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32) return src;
    return src.convertToFormat(QImage::Format_RGB32);
}

// Shrinks a box to the cells that hold pixels and counts them.
void shrink(Box& box, const std::vector<Cell>& hist) {
    // The bounds start outside the cube, so the first occupied cell sets both ends.
    std::array<int, 3> lo{kLevels, kLevels, kLevels}, hi{-1, -1, -1};
    quint64 count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const quint32 n = hist[static_cast<size_t>(cellIndex(r, g, b))].count;
                if (!n) continue;
                count += n;
                const int v[3] = {r, g, b};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
    box.count = count;
    // A box with no pixels keeps its old bounds and ends with a count of 0.
    if (count) {
        box.lo = lo;
        box.hi = hi;
    }
}

// Splits a box at the median of its pixels along its longest side; false when it is one cell.
bool split(Box& box, Box& other, const std::vector<Cell>& hist) {
    // The longest side is measured in cells; on a tie the earlier axis wins, in the order red,
    // green, blue.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
    // If the longest side is a single cell, every side is, so the box can't be split.
    if (box.hi[axis] == box.lo[axis]) return false;
    // The number of pixels in each slice across the chosen axis.
    std::array<quint64, kLevels> plane{};
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const int v[3] = {r, g, b};
                plane[static_cast<size_t>(v[axis])] += hist[static_cast<size_t>(cellIndex(r, g, b))].count;
            }
    quint64 seen = 0;
    int cut = box.lo[axis];
    // The loop stops before hi, so cut is at most hi - 1 and each half gets at least one slice.
    // For slices of 1, 1 and 10 pixels (12 in all), the loop ends with cut at 1, giving 0..1 and
    // 2.
    for (int i = box.lo[axis]; i < box.hi[axis]; ++i) {
        seen += plane[static_cast<size_t>(i)];
        cut = i;
        if (seen * 2 >= box.count) break;
    }
    other = box;
    box.hi[axis] = cut;
    other.lo[axis] = cut + 1;
    // Both halves are shrunk again, so their bounds and counts match their own pixels.
    shrink(box, hist);
    shrink(other, hist);
    return true;
}

// The nearest palette entry of a colour, remembered per cell of 6 bits a channel.
class Nearest {
  public:
    // There is one slot per 6-bit cell (64^3), and -1 marks a slot that has not been searched yet.
    explicit Nearest(const QList<QRgb>& palette) : m_palette(palette), m_cache(1u << 18, -1) {}
    int operator()(int r, int g, int b) {
        const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
        int& slot = m_cache[key];
        // The first colour to reach a cell decides its entry: the search uses that colour with bit
        // 1 set, near the cell's middle, so later colours in the same cell reuse that answer.
        if (slot < 0) slot = search(r | 2, g | 2, b | 2);
        return slot;
    }

  private:
    // Squared RGB distance; the strict < lets the lowest index win a tie.
    int search(int r, int g, int b) const {
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (qsizetype i = 0; i < m_palette.size(); ++i) {
            const QRgb c = m_palette[i];
            const int dr = qRed(c) - r, dg = qGreen(c) - g, db = qBlue(c) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }
    // A reference: the palette must outlive this object (here it is mapToPalette's argument).
    const QList<QRgb>& m_palette;
    std::vector<int> m_cache;
};

// Thresholds for the ordered dither, indexed by (y & 7, x & 7).
constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

} // namespace

// Returns at most `colours` entries, fewer when the picture fills fewer cells, and nothing for a
// null picture or colours < 1.
QList<QRgb> medianCutPalette(const QImage& source, int colours) {
    const QImage img = asRgb32(source);
    if (img.isNull() || colours < 1) return {};
    std::vector<Cell> hist(size_t(kLevels) * kLevels * kLevels);
    for (int y = 0; y < img.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = s[x];
            Cell& cell = hist[static_cast<size_t>(cellIndex(qRed(c) >> 3, qGreen(c) >> 3, qBlue(c) >> 3))];
            ++cell.count;
            cell.r += static_cast<quint64>(qRed(c));
            cell.g += static_cast<quint64>(qGreen(c));
            cell.b += static_cast<quint64>(qBlue(c));
        }
    }
    // A single box over the whole cube, trimmed to its occupied cells.
    std::vector<Box> boxes(1);
    shrink(boxes.front(), hist);
    while (static_cast<int>(boxes.size()) < colours) {
        // The box with the most pixels over the widest range goes first.
        size_t pick = boxes.size();
        quint64 bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            const int range = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
            const quint64 score = b.count * quint64(range);
            if (range > 0 && score > bestScore) {
                bestScore = score;
                pick = i;
            }
        }
        // No box left can be split, so the palette ends short.
        if (pick == boxes.size()) break;
        Box other;
        if (!split(boxes[pick], other, hist)) break;
        boxes.push_back(other);
    }
    QList<QRgb> palette;
    for (const Box& box : boxes) {
        quint64 n = 0, r = 0, g = 0, b = 0;
        // Each entry is the rounded mean of the exact sums of every pixel in its box.
        for (int cr = box.lo[0]; cr <= box.hi[0]; ++cr)
            for (int cg = box.lo[1]; cg <= box.hi[1]; ++cg)
                for (int cb = box.lo[2]; cb <= box.hi[2]; ++cb) {
                    const Cell& cell = hist[static_cast<size_t>(cellIndex(cr, cg, cb))];
                    n += cell.count;
                    r += cell.r;
                    g += cell.g;
                    b += cell.b;
                }
        // Only an empty box is skipped, such as the single box of a picture with no pixels.
        if (n == 0) continue;
        palette.push_back(qRgb(static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                               static_cast<int>((b + n / 2) / n)));
    }
    return palette;
}

// dither 1 is error diffusion, 2 is ordered, and any other value maps to the nearest colour. A
// null picture, or a palette that is empty or over 256 entries, gives a null image.
QImage mapToPalette(const QImage& source, const QList<QRgb>& palette, int dither) {
    const QImage img = asRgb32(source);
    if (img.isNull() || palette.isEmpty() || palette.size() > 256) return {};
    // If allocation fails, the null image is returned as it is.
    QImage out(img.size(), QImage::Format_Indexed8);
    if (out.isNull()) return out;
    out.setColorTable(palette);
    takeResolution(out, source);
    Nearest nearest(palette);
    const int w = img.width();
    // Ordered dither: the threshold spread is about one step between neighbouring palette colours.
    const double spread = 256.0 / std::cbrt(static_cast<double>(palette.size()));
    // Error diffusion (Floyd-Steinberg): this row's and the next row's carried error, per channel.
    std::vector<int> errNow(size_t(w + 2) * 3, 0), errNext(size_t(w + 2) * 3, 0);
    for (int y = 0; y < img.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* d = out.scanLine(y);
        // Each row starts with a cleared buffer for the row below; for row 0, errNow starts at
        // zero.
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int x = 0; x < w; ++x) {
            int c[3] = {qRed(s[x]), qGreen(s[x]), qBlue(s[x])};
            if (dither == 1) {
                // Errors are stored at 16 times their size; /16 truncates toward zero. Index x + 1
                // is this pixel, so x - 1 and x + 1 stay in range.
                for (int k = 0; k < 3; ++k)
                    c[k] = std::clamp(c[k] + errNow[size_t(x + 1) * 3 + size_t(k)] / 16, 0, 255);
            } else if (dither == 2) {
                // The same offset goes to all three channels and lies within half a spread either
                // side. With 8 colours the spread is 128, so rank 0 gives -63 and rank 63 gives
                // +63.
                const int offset = static_cast<int>(std::lround((kBayer[y & 7][x & 7] + 0.5) / 64.0 * spread -
                                                                spread / 2));
                for (int k = 0; k < 3; ++k)
                    c[k] = std::clamp(c[k] + offset, 0, 255);
            }
            const int index = nearest(c[0], c[1], c[2]);
            d[x] = static_cast<uchar>(index);
            // Only diffusion needs the error left by the chosen colour.
            if (dither != 1) continue;
            const QRgb p = palette[index];
            // The error is measured from the corrected, clamped colour, so error already carried
            // in is passed on.
            const int e[3] = {c[0] - qRed(p), c[1] - qGreen(p), c[2] - qBlue(p)};
            for (int k = 0; k < 3; ++k) {
                // 7/16 goes right on this row; 3, 5 and 1 go below-left, below and below-right.
                errNow[size_t(x + 2) * 3 + size_t(k)] += e[k] * 7;
                errNext[size_t(x) * 3 + size_t(k)] += e[k] * 3;
                errNext[size_t(x + 1) * 3 + size_t(k)] += e[k] * 5;
                errNext[size_t(x + 2) * 3 + size_t(k)] += e[k] * 1;
            }
        }
        // The error gathered for the next row becomes the current row's.
        std::swap(errNow, errNext);
    }
    return out;
}

} // namespace kv::imaging
