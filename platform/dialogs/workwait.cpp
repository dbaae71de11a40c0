#include "platform/dialogs/workwait.h"

#include "platform/dialogs/dialogs.h"
#include "platform/system/cancel.h"
#include "platform/system/errors.h"
#include "platform/system/offthread.h"
#include "platform/system/runningwork.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace kv {

QLabel* layOutWaitBox(QDialog& box, const QString& objectName, const QString& text, int labelWidth) {
    box.setObjectName(objectName);
    box.setWindowTitle(dialogs::DEFAULT_TITLE);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text, &box);
    label->setObjectName(QStringLiteral("WaitLabel"));
    label->setMinimumWidth(labelWidth);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    return label;
}

namespace {

// A wait box whose Cancel (its button, Escape, its close button) is taken only when the work can stop.
class WorkWaitBox final : public QDialog {
  public:
    WorkWaitBox(QWidget* parent, bool cancellable) : QDialog(parent), m_cancellable(cancellable) {}
    void reject() override {
        if (m_cancellable) QDialog::reject();
    }

  private:
    bool m_cancellable;
};

bool runWithWaitBox(const QString& text, QWidget* owner, const std::function<void()>& work, bool cancellable) {
    cancel::Flag flag;
    // Off the window thread there is no box to show: the work runs right there.
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        const cancel::Scope scope(&flag);
        work();
        return true;
    }
    // Work that cannot stop shows the hourglass all along, also before its box is up.
    const struct Hourglass {
        bool on;
        explicit Hourglass(bool shown) : on(shown) {
            if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~Hourglass() {
            if (on) QApplication::restoreOverrideCursor();
        }
    } hourglass(!cancellable);
    WorkWaitBox box(owner ? owner : dialogs::dialogParent(), cancellable);
    // The window whose picture is worked on takes no input until the work is over; its close comes
    // through and is answered (holdCloseForWork).
    box.setWindowModality(Qt::WindowModal);
    dialogs::letWindowCloseThrough(box);
    layOutWaitBox(box, QStringLiteral("WorkWait1"), text, 300);
    if (!cancellable) delete box.findChild<QDialogButtonBox*>();
    // A close or Exit meanwhile stops it as its Cancel does, or waits for its end.
    std::function<bool()> stop;
    if (cancellable)
        stop = [&flag] {
            flag.request();
            return true;
        };
    const runningwork::Entry running(text, stop, owner);
    try {
        runOffWindowThread(
            [&] {
                const cancel::Scope scope(&flag);
                work();
            },
            [&](QFutureWatcher<void>& watcher) {
                QObject::connect(&watcher, &QFutureWatcher<void>::finished, &box, &QDialog::accept);
                if (dialogs::execWaiting(box) == QDialog::Accepted) return;
                flag.request();
                if (watcher.isFinished()) return;
                // The work stops at its next row; the windows paint meanwhile and take no input.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                QEventLoop loop;
                QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
                QApplication::restoreOverrideCursor();
            });
    } catch (const KvError&) {
        // Whatever ended a cancelled run, the user asked for nothing of it.
        if (!flag.requested()) throw;
    }
    return !flag.requested();
}

QString heldText(const QStringList& names, const QString& closing) {
    return names.join(QLatin1Char('\n')) + QStringLiteral("\nis not finished - ") + closing +
           QStringLiteral(" closes when it has ended");
}

} // namespace

bool runCancellable(const QString& text, QWidget* owner, const std::function<void()>& work) {
    return runWithWaitBox(text, owner, work, true);
}

void runToItsEnd(const QString& text, QWidget* owner, const std::function<void()>& work) {
    runWithWaitBox(text, owner, work, false);
}

bool holdCloseForWork(QWidget& window, const QObject* within, bool ask, const QString& verb, const QString& closing,
                      bool& held) {
    if (!runningwork::any(within)) {
        // A close that comes by itself after the work has ended is this one: the held one is then let go.
        held = false;
        return false;
    }
    // Asked already: the close follows when the work has ended.
    if (held) {
        if (ask) dialogs::messageBox(heldText(runningwork::names(within), closing));
        return true;
    }
    QStringList cannot = runningwork::names(within);
    if (runningwork::anyStoppable(within)) {
        if (ask && dialogs::messageBox(cannot.join(QLatin1Char('\n')) +
                                           QStringLiteral("\nis not finished. Do you want to Cancel it and ") +
                                           verb + QLatin1Char('?'),
                                       dialogs::YesNo) != dialogs::AnswerYes)
            return true;
        cannot = runningwork::stopAll(within);
    }
    held = true;
    // Said before the close is set to follow: it never comes while the box is still up.
    if (ask && !cannot.isEmpty()) dialogs::messageBox(heldText(cannot, closing));
    QPointer<QWidget> target(&window);
    runningwork::whenNone(
        &window,
        [target, &held] {
            if (!std::exchange(held, false)) return;
            if (target) target->close();
        },
        within);
    return true;
}

} // namespace kv
