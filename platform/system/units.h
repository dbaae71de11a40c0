// Twips, screen scale and the program's rounding rule.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>
#include <cstdint>

namespace kv {

// A fixed 96 dpi ratio everywhere, so stored geometry stays stable across screens.
constexpr int TWIPS_PER_PIXEL = 15;

// Whole number from a fraction, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline std::int64_t roundHalfEven(double v) {
    return static_cast<std::int64_t>(std::nearbyint(v)); // default FE_TONEAREST is ties-to-even
}

inline int pixelsToTwips(int px) { return px * TWIPS_PER_PIXEL; }
inline int twipsToPixels(double twips) { return static_cast<int>(roundHalfEven(twips / TWIPS_PER_PIXEL)); }

inline QRect twipsToPixels(const QRect& t) {
    return {twipsToPixels(t.x()), twipsToPixels(t.y()), twipsToPixels(t.width()), twipsToPixels(t.height())};
}
inline QRect pixelsToTwips(const QRect& p) {
    return {pixelsToTwips(p.x()), pixelsToTwips(p.y()), pixelsToTwips(p.width()), pixelsToTwips(p.height())};
}

// The primary screen's size in twips (its pixel size times 15); 800x600 when there is no screen.
QSize screenSizeTwips();

} // namespace kv
