// Captions that fit their controls in every look: bold type and a 3-D text style make captions wider than
// the room the design drew them for.
#pragma once

class QWidget;

namespace kv::design {

// Pixels a control's caption needs beyond the room the control gives it, 0 when it fits: a label on one
// line, a check box, an option button, a push button.
int captionOverflow(const QWidget* w);

// Fits every caption of a window to its control in the type of the moment: a control too narrow for its
// caption takes free room beside it in its parent, on the side away from its alignment (both sides when
// centred), never over another control; when the room is not enough its type is narrowed until the caption
// fits. Each call starts again from the places and type the controls had before the last one changed them,
// so a look switched back shows the design as it was. Controls inside lists, combo boxes, spin boxes, tool
// bars, menu bars and tab bars are theirs.
void fitCaptions(QWidget* root);
// Puts back what fitCaptions changed (before a window lays its controls out from their design places).
void unfitCaptions(QWidget* root);

} // namespace kv::design
