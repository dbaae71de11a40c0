// A top-level window kept within its screen's free area, title bar included.
#pragma once

class QWidget;

namespace kv {

// Moves the window (and shrinks it where it is larger) so that its frame lies inside the available area of
// the screen it is on. A window placed before the window manager framed it can stand with its title bar
// above the screen, out of the user's reach. A window not yet shown is fitted again once the window
// manager has framed it, when its title bar and borders are known.
void keepOnScreen(QWidget* window);

} // namespace kv
