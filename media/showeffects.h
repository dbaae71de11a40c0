// How a show's effect settings drive the effect painter: the same for the tab's demonstration and for the
// show itself.
#pragma once

#include "media/slideshowfile.h"
#include "platform/widgets/colors.h"

namespace kv {

namespace slidefx {
struct EffectSettings;
}

namespace showeffects {

// Before a picture: the style colours, the transition (none for effect 1000) with the caller's option and
// option colour, the extra value, the paint effect and its passes (the show's count when it has several,
// else one); without a transition the first pass takes the paint values at once.
void start(slidefx::EffectSettings& s, const SlideShowSettings& show, bool transOption, VbColor optionColor);

// The painter's notice before (phase 1) and after (phase 0) pass `pass`: a show of several passes paints
// each with passEffect, the first pass takes the paint values with their option and back colour, the end of
// the last the style colours.
void passNotice(slidefx::EffectSettings& s, const SlideShowSettings& show, int pass, int phase,
                int passEffect);

} // namespace showeffects
} // namespace kv
