// Loops of the processing layer's own over a whole RGB32 or ARGB32 picture's four-byte pixels, in memory
// order (B, G, R, A on this machine): nothing is split into bands or joined again and the new picture is
// written once, bands of rows on all cores. Every loop gives a new picture of the source's format and
// resolution; ARGB32 keeps each pixel's alpha byte, RGB32 gets an opaque one. Neighbourhoods read past the
// picture's edges as the edge pixels repeated outwards, as libvips' convolutions do.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <functional>

namespace kv::ops::loops {

using Table = std::array<uchar, 256>;

// Whether a picture takes these loops: RGB32 or ARGB32 on a little-endian machine.
bool fourBytes(const QImage& image);

// Runs rows(y0, y1) over bands of rows [y0, y1) on all cores, the calling thread among them.
void forRowBands(int height, const std::function<void(int, int)>& rows);

// Every colour byte through the table. With a mask (Alpha8, its top-left corner at maskAt in the
// picture), only the pixels it marks inside box change; the rest are the source's bytes, except that RGB32
// pixels inside box get the opaque byte.
QImage mapped(const QImage& in, const Table& table, const QImage* mask = nullptr, QPoint maskAt = {},
              QRect box = {});

// A 3x3 kernel of whole numbers (rows top to bottom), the sum clamped to 0..255.
QImage kernel3(const QImage& in, const std::array<int, 9>& k);
// A 3x3 kernel of fractions plus an offset, rounded half up and clamped to 0..255.
QImage kernel3(const QImage& in, const std::array<double, 9>& k, double offset);

// The mean of the n x n neighbourhood (n 1..64; the window starts n / 2 before the pixel), rounded half up.
QImage boxMean(const QImage& in, int n);

// Blocks of n x n pixels from the top-left corner take their mean (the blocks at the right and bottom edges
// only their own pixels'), rounded half up.
QImage blockMeans(const QImage& in, int n);

// The linear light of each 8-bit sRGB level, as libvips' sRGB to scRGB step has it.
const std::array<float, 256>& linearLight();

} // namespace kv::ops::loops
