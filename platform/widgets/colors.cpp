/*
 * Turns stored colours into QColor and back. A system colour uses its low byte as an index into a
 * palette role. Any other value splits into red in the low byte, then green, then blue.
 */
#include "platform/widgets/colors.h"

#include <QApplication>

namespace kv {

namespace {
// Any index not listed here falls back to the window colour.
QColor systemColorFrom(int index, const QPalette& p) {
    switch (index) {
    case 2: return p.color(QPalette::Highlight);       // active title bar
    case 4: return p.color(QPalette::Window);          // menu bar
    case 5: return p.color(QPalette::Base);            // window background
    case 7: return p.color(QPalette::WindowText);      // menu text
    case 8: return p.color(QPalette::Text);            // window text
    case 9: return p.color(QPalette::HighlightedText); // title-bar text
    case 15: return p.color(QPalette::Button);         // button face
    case 18: return p.color(QPalette::ButtonText);     // button text
    default: return p.color(QPalette::Window);
    }
}
} // namespace

QColor toQColor(VbColor c, const QPalette& palette) {
    // systemColor(5) is 0x80000005, whose low byte 5 picks the palette's Base.
    if (isSystemColor(c)) return systemColorFrom(c & 0xFF, palette);
    const auto u = static_cast<std::uint32_t>(c);
    // 0x00C08040 gives red 0x40, green 0x80, blue 0xC0; the top byte is masked away.
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

QColor toQColor(VbColor c) { return toQColor(c, QApplication::palette()); }

// Alpha is dropped, so the result is always opaque RGB.
VbColor fromQColor(const QColor& c) { return rgbColor(c.red(), c.green(), c.blue()); }

} // namespace kv
