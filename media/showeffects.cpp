/*
 * Turns a show's stored settings into the effect painter's settings, so the tab's demonstration
 * and the show itself paint the same way. start fills the settings before a picture. The painter
 * then reports each pass, and passNotice changes the settings as the passes go by. Both functions
 * write only the EffectSettings they are given. start must run first, because passNotice compares
 * passes against the passCount that start sets.
 */
#include "media/showeffects.h"

#include "platform/media/slideeffects.h"

namespace kv::showeffects {

namespace {

// Copies the four style colours into the two pairs of style fields, show colours 1 and 2 to the A
// pair and 3 and 4 to the B pair.
void styleColours(slidefx::EffectSettings& s, const SlideShowSettings& show) {
    s.styleB1 = show.SS_STYLE3_COLOR;
    s.styleB2 = show.SS_STYLE4_COLOR;
    s.styleA1 = show.SS_STYLE1_COLOR;
    s.styleA2 = show.SS_STYLE2_COLOR;
}

// Loads the paint effect's three values and colour into the same value and colour fields the
// transition uses, so calling it replaces any transition values already there.
void paintValues(slidefx::EffectSettings& s, const SlideShowSettings& show) {
    s.value1 = show.SS_PAINT_VALUE1;
    s.value2 = show.SS_PAINT_VALUE2;
    s.value3 = show.SS_PAINT_VALUE3;
    s.effectColor = show.SS_PAINT_COLOR;
}

} // namespace

void start(slidefx::EffectSettings& s, const SlideShowSettings& show, bool transOption, VbColor optionColor) {
    styleColours(s, show);
    // Effect 1000 means no transition: kind 0, and the transition's values and option are left as
    // they were.
    if (show.SS_TRANS_EFFECT == 1000) {
        s.transitionKind = 0;
        s.transitionEffect = 1000;
    } else {
        s.transitionEffect = show.SS_TRANS_EFFECT;
        s.value1 = show.SS_TRANS_VALUE1;
        s.value2 = show.SS_TRANS_VALUE2;
        s.value3 = show.SS_TRANS_VALUE3;
        s.effectColor = show.SS_TRANS_COLOR;
        s.effectOption = transOption;
        s.optionColor = optionColor;
        // A style of 1000 or more gives kind 1, with that style as the high style and 1 as the low
        // one (4000 gives high 4000, low 1); a smaller style gives kind 2, with the show's low
        // style.
        s.transitionKind = show.SS_TRANS_STYLE >= 1000 ? 1 : 2;
        if (s.transitionKind == 1) {
            s.highStyle = show.SS_HIGH_STYLE;
            s.lowStyle = 1;
        } else {
            s.lowStyle = show.SS_LOW_STYLE;
        }
    }
    s.extraValue = show.SS_EXTRA_VALUE;
    s.paintEffect = show.SS_PAINT_EFFECT;
    // Without the several-passes flag the count is 1, whatever SS_PASSES holds.
    s.passCount = show.SS_MULTIPASS_FLG ? show.SS_PASSES : 1;
    s.firstPass = 1;
    // With a transition the value fields still hold its values here; passNotice switches them to
    // the paint values when the first pass starts.
    if (s.transitionKind == 0) paintValues(s, show);
}

void passNotice(slidefx::EffectSettings& s, const SlideShowSettings& show, int pass, int phase,
                int passEffect) {
    s.secondSwitch = true;
    // The pass effect is taken only before a pass (phase 1) whose number lies between 0 and
    // passCount - 1, and only in a show of several passes.
    if (show.SS_MULTIPASS_FLG && pass >= 0 && pass < s.passCount && phase == 1) s.paintEffect = passEffect;
    if (phase == 1 && pass == 0) {
        paintValues(s, show);
        s.effectOption = show.SS_PAINT_FLG;
        s.optionColor = show.SS_BACK_COLOR;
    }
    // This matches only when the pass number equals passCount, counting the first pass as 0.
    if (pass == s.passCount && phase == 0) styleColours(s, show);
}

} // namespace kv::showeffects
