// The receive mode entered again: what the e-mail tab's boxes and the inbox grid show then.
#pragma once

namespace kv {

class Kolvanex1;

namespace inboxmode {

// True while a listing sets the receive mode: the listing shows its own message.
inline bool g_setForListing = false;
// The boxes show the received message shown before, highlighted in the grid; with none, no row is
// highlighted and Reply and Forward are off.
void showReceivedAgain(Kolvanex1& w);

} // namespace inboxmode
} // namespace kv
