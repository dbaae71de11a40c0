// Long work off the window thread while the window thread waits in an event loop, so the windows repaint
// and the hourglass shows instead of a frozen screen.
#pragma once

#include <functional>

class QThreadPool;
template <typename T>
class QFutureWatcher;

namespace kv {

// The pool of work a window or dialog waits for, apart from Qt's global pool (one thread wide on one core,
// and the one the work's own loops over rows and the window's painting use): a job here starts at once,
// never behind other work, however few cores the machine has.
QThreadPool* windowWorkPool();

// Runs `work` on a thread of windowWorkPool(); `wait` runs on the window thread meanwhile and may return
// early, the call returns when the work has ended. Off the window thread the work runs right there. Exceptions of the work reach the caller.
void runOffWindowThread(const std::function<void()>& work, const std::function<void(QFutureWatcher<void>&)>& wait);

// The same with the hourglass while the window waits, user input held back until the work is over (it is
// handled then, not lost).
void runHoldingInput(const std::function<void()>& work);

} // namespace kv
