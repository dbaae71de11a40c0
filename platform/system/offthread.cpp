#include "platform/system/offthread.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace kv {

namespace {

// Each job a thread: jobs a user starts one after another (a run waiting in a dialog, a file examined
// after a slow one) never queue behind each other. Threads end when they have been idle a while.
// Ended with the application object, while Qt's own pool that the work calls into (a smooth scale) still
// stands: a pool ended by the exit handlers waited for such work, which then waited on a pool already gone.
QThreadPool* waitedPool() {
    static QMutex lock;
    static QPointer<QThreadPool> pool;
    const QMutexLocker hold(&lock);
    if (!pool) {
        QCoreApplication* app = QCoreApplication::instance();
        const bool owned = app && QThread::currentThread() == app->thread();
        pool = new QThreadPool(owned ? app : nullptr);
        pool->setMaxThreadCount(32);
    }
    return pool;
}

} // namespace

QThreadPool* windowWorkPool() {
    return waitedPool();
}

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
