// A test's wait for what the event loop brings about.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace kvtest {

// Runs the event loop until the condition holds; false when the bound passes first. Between two looks the
// thread sleeps until an event comes, or at most 10 ms for a change no event announces (a file, another
// thread's state). A wait that spins (Qt's processEvents never sleeps, whatever its flags) takes a processor
// from the work it waits for: the page's renderer, the pool's workers, a helper process.
inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 10000) {
    const QDeadlineTimer deadline(boundMs);
    QTimer wake;
    wake.start(10);
    QEventLoop loop;
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace kvtest
