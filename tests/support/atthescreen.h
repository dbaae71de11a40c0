// A user at the screen answering the program's real boxes and dialogs (the Qt responder in force): each
// step waits for the next modal window to come up and acts on it with keys and clicks. A step may open
// another modal window (Enter in a save dialog that asks before replacing); the next step takes that one.
// A window its step left open, or one no step was written for, is closed and noted, so a test never hangs.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace kvtest {

class AtTheScreen : public QObject {
  public:
    using Step = std::function<void(QWidget*)>;
    explicit AtTheScreen(std::deque<Step> steps)
        : m_previous(&kv::dialogs::installedResponder()), m_steps(std::move(steps)) {
        kv::dialogs::setResponder(nullptr); // the Qt responder: real boxes
        poll();
    }
    ~AtTheScreen() override { kv::dialogs::setResponder(m_previous); }
    AtTheScreen(const AtTheScreen&) = delete;
    AtTheScreen& operator=(const AtTheScreen&) = delete;

    bool allStepsTaken() const { return m_steps.empty(); }
    // Windows closed because no step took them or their step left them open, by class name.
    const QStringList& unexpected() const { return m_unexpected; }

  private:
    void poll() {
        // The next look is set before a step runs: a step that opens a nested modal window waits inside it.
        QTimer::singleShot(5, this, [this] { poll(); });
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // A step that lets events run is still at work on its window.
        if (m_working.contains(w)) return;
        if (w == m_acted || m_steps.empty()) {
            m_unexpected << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            return;
        }
        m_acted = w;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_working << w;
        step(w);
        m_working.removeAll(w);
    }

    kv::dialogs::Responder* m_previous;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_acted;
    QList<QWidget*> m_working; // the windows whose steps are running (a step may wait inside another's)
    QStringList m_unexpected;
};

// Steps a user takes in most dialogs: Return in a file dialog's name box (in the dialog itself when it has
// none), and Escape.
inline void returnInTheNameBox(QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QTest::keyClick(name ? static_cast<QWidget*>(name) : dialog, Qt::Key_Return);
}
inline void pressEscape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

} // namespace kvtest
