/*
 * Pointer arrays over the colour scheme's fields and the option flags, so code can loop over every
 * field in one fixed order. Also provides the single shared Globals object behind G().
 */
#include "core/globals.h"

namespace kv {

// The order here is the order every loop over fields() visits the colours. COUNT must equal the
// entries listed, or the trailing slots stay null.
std::array<VbColor*, ColorScheme::COUNT> ColorScheme::fields() {
    return {&MAINBACK_COLOR,    &MAINTEXT_COLOR,    &MAINGRAD_COLOR,  &TOOLBACK_COLOR,   &TOOLTEXT_COLOR,
            &TABBACK_COLOR,     &TABTEXT_COLOR,     &LISTBACK_COLOR,  &LISTTEXT_COLOR,   &ENTRYBACK_COLOR,
            &ENTRYTEXT_COLOR,   &DISPBACK_COLOR,    &DISPTEXT_COLOR,  &SELWINBACK_COLOR, &SELWINTEXT_COLOR,
            &SELWINGRAD_COLOR,  &THUMBBACK_COLOR,   &THUMBTEXT_COLOR, &TIPBACK_COLOR,    &TIPTEXT_COLOR,
            &TIPGRAD_COLOR,     &THUMBWINBACK_COLOR, &THUMBSEL_COLOR, &PICTWINBACK_COLOR, &PICTWINTEXT_COLOR,
            &BTNBACK_COLOR,     &BTNTEXT_COLOR,     &BTNGRAD_COLOR};
}

std::array<const VbColor*, ColorScheme::COUNT> ColorScheme::fields() const {
    // The const_cast only reuses the list above. Nothing is written through it; each pointer is
    // copied out as a pointer to const.
    auto f = const_cast<ColorScheme*>(this)->fields();
    std::array<const VbColor*, COUNT> r{};
    for (int i = 0; i < COUNT; ++i) r[i] = f[i];
    return r;
}

std::array<bool*, ProgramOptions::FLAG_COUNT> ProgramOptions::flags() {
    return {&LASTFOLDER_FLG, &BOLDFONT_FLG,   &SAVEWINSIZE_FLG, &STARTTIPS_FLG, &GETCOMPUTER_FLG,
            &GRIDLINES_FLG,  &CAPTUREWIN_FLG, &TEXTSOURCE_FLG,  &UNDOOFF_FLG};
}

std::array<const bool*, ProgramOptions::FLAG_COUNT> ProgramOptions::flags() const {
    auto f = const_cast<ProgramOptions*>(this)->flags();
    std::array<const bool*, FLAG_COUNT> r{};
    for (int i = 0; i < FLAG_COUNT; ++i) r[i] = f[i];
    return r;
}

namespace {
Globals& instance() {
    static Globals g;
    return g;
}
} // namespace

Globals& G() { return instance(); }

// Assigns a default-constructed Globals over the single object. References already taken from G()
// stay valid and see the defaults.
void resetGlobals() { instance() = Globals{}; }

} // namespace kv
