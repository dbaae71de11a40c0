// Enter typed in an editable combo box, handed to the program instead of the box's own completion.
#pragma once

#include <functional>

class QComboBox;
class QEvent;

namespace kv {

// Calls onEnter for Return and Enter typed in the box. Keys reach the box itself while it has the focus
// (its line edit forwards the focus to it), and its line edit when sent there directly: both are watched,
// and a key is handled once. A held-down Enter calls onEnter once, or at every repeat with `repeats`.
void onEnterKey(QComboBox* box, std::function<void()> onEnter, bool repeats = false);

// The dialogs' own keys: Return and Enter run onOk, F1 runs onHelp (an empty one leaves its key alone).
// True when the event was such a key press and ran its call.
bool dialogKey(QEvent* event, const std::function<void()>& onOk, const std::function<void()>& onHelp);

} // namespace kv
