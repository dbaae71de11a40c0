#include "platform/widgets/screenfit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kv {

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen()) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The frame's extra over the client area (title bar and borders), as the window system reports it.
    const QSize extra = frame.size() - window->size();
    const QSize fits(std::min(frame.width(), avail.width()), std::min(frame.height(), avail.height()));
    if (fits != frame.size()) window->resize(fits - extra);
    const int left = std::clamp(frame.left(), avail.left(), avail.right() + 1 - fits.width());
    const int top = std::clamp(frame.top(), avail.top(), avail.bottom() + 1 - fits.height());
    if (QPoint(left, top) != frame.topLeft()) window->move(left, top);
}

} // namespace kv
