// Message boxes the program ends itself: a logout while the start-up waits on a box that no one may be
// there to answer.
#pragma once

namespace kv::dialogs {

// The answer that starts and changes nothing: Escape's where the box has one, else No, else Cancel.
int safeAnswer(int style);
// From endMessages(true) to endMessages(false), the box standing and every one opened meanwhile end at
// once with their safe answer.
void endMessages(bool on);
bool messagesEnded();

} // namespace kv::dialogs
