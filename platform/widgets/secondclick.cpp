/*
 * Drops the second half of a double-click begun elsewhere: one application-wide event filter at a
 * time watches the presses that follow a first press mark. A matching press is swallowed at every
 * stop it makes, along with its double-click event and release, and that release ends the watch.
 * Any other press ends it at once, as do five seconds without a match.
 */
#include "platform/widgets/secondclick.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <cmath>

namespace kv {

namespace {

class SecondClickDrop final : public QObject {
  public:
    explicit SecondClickDrop(const PressMark& first) : m_first(first) {
        qApp->installEventFilter(this);
        // Without any press the watch ends on its own.
        QTimer::singleShot(WATCH_MS, this, [this] {
            if (!m_dropping) finish();
        });
    }
    // Only one watch runs at a time: a newer first press replaces the older watch.
    static void start(const PressMark& first) {
        if (current) current->finish();
        current = new SecondClickDrop(first);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_done) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press reaches its window first and then the widget: decided once, at its first stop.
            if (m_dropping) return true;
            if (completesDoubleClick(*static_cast<QMouseEvent*>(event))) {
                m_dropping = true;
                return true;
            }
            finish();
            return false;
        case QEvent::MouseButtonDblClick:
            return m_dropping || completesDoubleClick(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (!m_dropping) return false;
            finish();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

  private:
    static constexpr int WATCH_MS = 5000;

    // The timestamp order is checked first so the unsigned difference below cannot wrap for an
    // event older than the first press; the distance is measured per axis, a square around the
    // first press.
    bool completesDoubleClick(const QMouseEvent& e) const {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF d = e.globalPosition() - m_first.globalPos;
        const int distance = hints->mouseDoubleClickDistance();
        return e.button() == m_first.button && e.timestamp() >= m_first.timestamp &&
               e.timestamp() - m_first.timestamp < quint64(hints->mouseDoubleClickInterval()) &&
               std::abs(d.x()) <= distance && std::abs(d.y()) <= distance;
    }
    // Runs once even when both the timer and a release reach it; deletion is deferred because this
    // is often called from inside eventFilter.
    void finish() {
        if (m_done) return;
        m_done = true;
        qApp->removeEventFilter(this);
        if (current == this) current = nullptr;
        deleteLater();
    }

    // Guarded pointer: a watch already deleted reads as null here.
    static inline QPointer<SecondClickDrop> current;
    const PressMark m_first;
    bool m_dropping = false;
    bool m_done = false;
};

} // namespace

PressMark pressMark(const QMouseEvent& press) {
    return {true, press.timestamp(), press.globalPosition(), press.button()};
}

void dropSecondClickOf(const PressMark& first) {
    // Without an application object there is no event stream to filter.
    if (!first.valid || !qApp) return;
    SecondClickDrop::start(first);
}

} // namespace kv
