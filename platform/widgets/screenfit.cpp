#include "platform/widgets/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kv {

namespace {

void fit(QWidget* window) {
    if (!window->isWindow() || window->isMaximized() || window->isFullScreen()) return;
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

// A window fitted before it was shown had no title bar or borders yet: the window manager adds them when
// it frames the window. Fitted again, once, as soon as they are known, unless the window was moved or
// resized after it was shown: that place is someone's own choice. Where nothing frames the window there
// is nothing more to fit.
class FitWhenFramed final : public QObject {
  public:
    explicit FitWhenFramed(QWidget* window) : QObject(window), m_pos(window->pos()), m_size(window->size()) {
        setObjectName(QStringLiteral("kv_fitWhenFramed"));
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Move && type != QEvent::Resize) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isVisible()) { // still being placed by the program
            m_pos = window->pos();
            m_size = window->size();
            return false;
        }
        const bool placedElsewhere = window->pos() != m_pos || window->size() != m_size;
        if (!placedElsewhere && window->frameGeometry() == window->geometry()) return false; // not framed yet
        window->removeEventFilter(this);
        deleteLater();
        if (!placedElsewhere) fit(window);
        return false;
    }

  private:
    QPoint m_pos;
    QSize m_size;
};

} // namespace

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    fit(window);
    if (!window->isVisible() && !window->findChild<FitWhenFramed*>(QStringLiteral("kv_fitWhenFramed"),
                                                                   Qt::FindDirectChildrenOnly))
        new FitWhenFramed(window);
}

} // namespace kv
