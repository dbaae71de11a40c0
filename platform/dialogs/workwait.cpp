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
#include <QPushButton>
#include <QVBoxLayout>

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

bool runCancellable(const QString& text, QWidget* owner, const std::function<void()>& work) {
    cancel::Flag flag;
    QDialog box(owner ? owner : dialogs::dialogParent());
    // The window whose picture is worked on takes no input until the work is over.
    box.setWindowModality(Qt::WindowModal);
    layOutWaitBox(box, QStringLiteral("WorkWait1"), text, 300);
    // A close or Exit meanwhile stops it as its Cancel does.
    const runningwork::Entry running(text, [&flag] {
        flag.request();
        return true;
    }, owner);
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

} // namespace kv
