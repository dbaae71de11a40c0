// Smooth scaling that keeps a palette picture's colours.
#pragma once

#include <QImage>
#include <QSize>

namespace kv::imaging {

// True for the palette formats (1 to 8 bits per pixel with a colour table).
bool isPaletteImage(const QImage& img);

// The picture scaled to a size with smooth filtering. A palette picture is scaled in 32-bit colour
// (Qt's own scaling of an indexed picture drops its colour table); the result is then 32-bit, otherwise
// in the format Qt's scaling gives.
QImage smoothScaled(const QImage& img, const QSize& size);

} // namespace kv::imaging
