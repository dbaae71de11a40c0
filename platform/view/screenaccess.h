// Whether this program's connection to the desktop may read the screen's pixels.
#pragma once

#include <QStringList>

namespace kv::screenaccess {

// False where the desktop hands out no screen pixels: no screen, a desktop that refuses grabs (Wayland
// sessions), or an untrusted X connection (as `ssh -X` gives), whose grabs of other programs' windows come
// back black.
bool screenReadable();

// Whether an X connection that sees these extensions is untrusted: the X server's SECURITY extension hides
// every extension but XC-MISC and BIG-REQUESTS from an untrusted client, while a trusted one sees many.
bool untrustedByExtensions(const QStringList& extensions);

} // namespace kv::screenaccess
