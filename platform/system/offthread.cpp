#include "platform/system/offthread.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace kv {

namespace {

// The work a window waits for runs on a pool of its own, so Qt's global pool stays free for the work's own
// loops over rows and for the window's painting (Qt splits a big scaling over the global pool and waits for
// it), however few cores the machine has. A run waiting in a dialog lets the user start another: a few
// threads, each ended when it has been idle a while.
struct WaitedPool : QThreadPool {
    WaitedPool() { setMaxThreadCount(4); }
};
Q_GLOBAL_STATIC(WaitedPool, waitedPool)

} // namespace

void runOffWindowThread(const std::function<void()>& work, const std::function<void(QFutureWatcher<void>&)>& wait) {
    std::exception_ptr failure;
    const auto job = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        job();
    } else {
        QFutureWatcher<void> watcher;
        // The watcher's finished signal is delivered by this thread's event loop, so `wait` connects to it
        // in time even after the work has started.
        watcher.setFuture(QtConcurrent::run(static_cast<QThreadPool*>(waitedPool()), job));
        wait(watcher);
        watcher.waitForFinished();
    }
    if (failure) std::rethrow_exception(failure);
}

void runHoldingInput(const std::function<void()>& work) {
    runOffWindowThread(work, [](QFutureWatcher<void>& watcher) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
    });
}

} // namespace kv
