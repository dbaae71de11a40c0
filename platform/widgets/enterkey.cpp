/*
 * Routes Return and Enter in a combo box to a callback through one event filter. The filter is
 * owned by the box and installed on both the box and its line edit. dialogKey is a separate helper
 * that maps Return, Enter and F1 to a dialog's calls from inside its own event handling.
 */
#include "platform/widgets/enterkey.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv {

namespace {

class EnterKeyFilter : public QObject {
  public:
    EnterKeyFilter(QObject* parent, std::function<void()> onEnter, bool repeats)
        : QObject(parent), m_onEnter(std::move(onEnter)), m_repeats(repeats) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Both keys are swallowed even when onEnter is empty or a skipped auto-repeat, so the
            // box never acts on them.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ) {
                if (m_onEnter && (m_repeats || !key->isAutoRepeat())) m_onEnter();
                return true;
            }
        }
        // The box's own shortcut handling must not take Enter first either.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Accepting the override stops the key from being used as a shortcut and delivers it
            // as a KeyPress, which the branch above takes.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) event->accept();
        }
        // Every other event passes on unchanged.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_onEnter;
    bool m_repeats;
};

} // namespace

void onEnterKey(QComboBox* box, std::function<void()> onEnter, bool repeats) {
    if (!box) return;
    // With the box as parent, the filter is deleted along with the box.
    auto* filter = new EnterKeyFilter(box, std::move(onEnter), repeats);
    box->installEventFilter(filter);
    // Only an editable box has a line edit; otherwise just the box is watched.
    if (QLineEdit* edit = box->lineEdit()) edit->installEventFilter(filter);
}

bool dialogKey(QEvent* event, const std::function<void()>& onOk, const std::function<void()>& onHelp) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // With an empty onOk, Return is not claimed and the function returns false.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onOk) {
        onOk();
        return true;
    }
    if (key == Qt::Key_F1 && onHelp) {
        onHelp();
        return true;
    }
    return false;
}

} // namespace kv
