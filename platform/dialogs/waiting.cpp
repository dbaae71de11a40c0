#include "platform/dialogs/waiting.h"

#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"
#include "platform/system/offthread.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace kv {

namespace {

// One zip or mail run at a time, whichever thread asks.
std::atomic<bool> g_running{false};

// The slot of the one run, taken atomically and given back however the run ends.
class RunSlot {
  public:
    RunSlot() {
        bool idle = false;
        if (!g_running.compare_exchange_strong(idle, true))
            throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("Another zip or mail run is still going on"));
    }
    ~RunSlot() { g_running = false; }
    RunSlot(const RunSlot&) = delete;
    RunSlot& operator=(const RunSlot&) = delete;
};

} // namespace

void runWaiting(const std::function<void()>& work, QDialog& waitDialog, const std::function<void()>& cancel) {
    const RunSlot slot;
    runOffWindowThread(work, [&](QFutureWatcher<void>& watcher) {
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &waitDialog, &QDialog::accept);
        if (dialogs::execWaiting(waitDialog) != QDialog::Accepted) cancel();
    });
}

void runWaiting(const std::function<void()>& work) {
    const RunSlot slot;
    runHoldingInput(work);
}

ZipArchiver::ExtractResult unzipWaiting(const QString& archive, const QString& folder) {
    ZipArchiver zipper;
    ZipArchiver::Progress progress;
    QDialog wait(dialogs::dialogParent());
    wait.setObjectName(QStringLiteral("UnzipWait1"));
    wait.setWindowTitle(dialogs::DEFAULT_TITLE);
    auto* layout = new QVBoxLayout(&wait);
    auto* label = new QLabel(&wait);
    label->setObjectName(QStringLiteral("WaitLabel"));
    label->setMinimumWidth(360);
    const QString name = QFileInfo(archive).fileName();
    auto show = [&] {
        QString text = QStringLiteral("Unzipping File - ") + name;
        if (const qint64 total = progress.total; total > 0)
            text += QStringLiteral(" - %1 of %2 Files").arg(progress.done.load()).arg(total);
        label->setText(text);
    };
    show();
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&wait);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &wait, &QDialog::reject);
    layout->addWidget(buttons);
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &wait, show);
    clock.start(200);
    ZipArchiver::ExtractResult result;
    runWaiting([&] { result = zipper.extract(archive, folder, &progress); }, wait, [&] { progress.cancel = true; });
    return result;
}

} // namespace kv
