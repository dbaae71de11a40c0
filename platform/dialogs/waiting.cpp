#include "platform/dialogs/waiting.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/workwait.h"
#include "platform/system/errors.h"
#include "platform/system/offthread.h"
#include "platform/system/runningwork.h"

#include <QDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QTimer>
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

namespace {

// A box whose Cancel (its button, Escape, its close button) closes it only when the work takes it.
class CancelOnlyWhenTaken : public QDialog {
  public:
    using QDialog::QDialog;
    std::function<bool()> cancel;
    void reject() override {
        if (!cancel || cancel()) QDialog::reject();
    }
};

// A zip run's wait box: what it does, how far it is (the text `how` gives, every 200 ms), and Cancel up to
// the run's last step, which cannot stop: the box shows no Cancel then and refuses Escape.
struct ZipWaitBox {
    CancelOnlyWhenTaken box{dialogs::dialogParent()};
    QLabel* label;
    QTimer clock;
    ZipWaitBox(const QString& objectName, ZipArchiver::Progress& progress, const std::function<QString()>& how)
        : label(layOutWaitBox(box, objectName, how(), 360)) {
        box.cancel = [&progress] { return progress.requestCancel(); };
        QObject::connect(&clock, &QTimer::timeout, &box, [this, how, &progress] {
            label->setText(how());
            if (progress.step == ZipArchiver::Progress::Step::Last)
                if (QWidget* cancel = box.findChild<QWidget*>(QStringLiteral("CancelBtn"))) cancel->setEnabled(false);
        });
        clock.start(200);
    }
};

} // namespace

ZipArchiver::ExtractResult unzipWaiting(const QString& archive, const QString& folder) {
    ZipArchiver zipper;
    ZipArchiver::Progress progress;
    const QString name = QFileInfo(archive).fileName();
    const auto how = [&] {
        QString text = QStringLiteral("Unzipping File - ") + name;
        if (const qint64 total = progress.total; total > 0)
            text += QStringLiteral(" - %1 of %2 Files").arg(progress.done.load()).arg(total);
        return text;
    };
    ZipWaitBox wait(QStringLiteral("UnzipWait1"), progress, how);
    const runningwork::Entry running(QStringLiteral("Unzipping File - ") + name, [&] { return progress.requestCancel(); });
    ZipArchiver::ExtractResult result;
    runWaiting([&] { result = zipper.extract(archive, folder, &progress); }, wait.box, [&] { progress.requestCancel(); });
    return result;
}

void zipWaiting(const QString& archive, const QStringList& files, const QStringList& names) {
    ZipArchiver zipper;
    ZipArchiver::Progress progress;
    const QString name = QFileInfo(archive).fileName();
    ZipWaitBox wait(QStringLiteral("ZipWait1"), progress, [&] {
        const qint64 total = progress.total;
        return QStringLiteral("Zipping File - %1 - %2%").arg(name).arg(total > 0 ? progress.done * 100 / total : 0);
    });
    const runningwork::Entry running(QStringLiteral("Zipping File - ") + name, [&] { return progress.requestCancel(); });
    runWaiting([&] { zipper.create(archive, files, names, &progress); }, wait.box, [&] { progress.requestCancel(); });
}

} // namespace kv
