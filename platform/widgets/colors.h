// Colours as the program stores them: 0x00BBGGRR, or 0x800000nn for system colour nn.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace kv {

using VbColor = std::int32_t;

constexpr VbColor systemColor(int index) { return static_cast<VbColor>(0x80000000u | static_cast<unsigned>(index)); }
constexpr bool isSystemColor(VbColor c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0x80000000u; }
constexpr VbColor rgbColor(int r, int g, int b) { return (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF); }

// Resolves a stored colour; system colours come from the palette (the application's when none is given).
QColor toQColor(VbColor c);
QColor toQColor(VbColor c, const QPalette& palette);
VbColor fromQColor(const QColor& c);

} // namespace kv
