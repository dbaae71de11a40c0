// Long work off the window thread while the window thread waits in an event loop, so the windows repaint
// and the hourglass shows instead of a frozen screen.
#pragma once

#include <functional>

template <typename T>
class QFutureWatcher;

namespace kv {

// Runs `work` on a thread of a pool of its own (not Qt's global pool, which the work and the painting may
// use); `wait` runs on the window thread meanwhile and may return early, the call returns when the work has
// ended. Off the window thread the work runs right there. Exceptions of the work reach the caller.
void runOffWindowThread(const std::function<void()>& work, const std::function<void(QFutureWatcher<void>&)>& wait);

// The same with the hourglass while the window waits, user input held back until the work is over (it is
// handled then, not lost).
void runHoldingInput(const std::function<void()>& work);

} // namespace kv
