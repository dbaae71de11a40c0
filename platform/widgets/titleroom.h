// Windows as wide as their titles: a title bar shows the whole title of a box or dialog.
#pragma once

class QWidget;

namespace kv {

// The width a window needs for its whole title in the title bar: the title in bold type, as window managers
// mostly draw it, and the bar's icon and buttons.
int titleRoom(const QWidget& window);
// Widens a window narrower than its title needs. A box or a dialog with a layout gets that minimum width;
// a designed dialog (no layout, a panel across it) grows with its panels, and its controls move over to stay
// centred.
void makeRoomForTitle(QWidget& window);

} // namespace kv
