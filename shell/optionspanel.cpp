#include "shell/optionspanel.h"

namespace kv {

OptionsPanel::OptionsPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Frame1(5)")); }

// The option pages arrive with the Options tab; until then there are no boxes to fill.
void OptionsPanel::LoadColorBoxes() {}
void OptionsPanel::LoadOptionControls() {}

} // namespace kv
