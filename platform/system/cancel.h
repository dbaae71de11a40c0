// A long run's Cancel: the window thread sets a run's flag; the run's loops look at it between rows and
// end with KvError 32755. The flag in force travels with the run: it is set for the thread the run starts
// on and handed on to the parts of it other threads do (parallel::forEach, the libvips cancel point).
#pragma once

#include <atomic>

namespace kv::cancel {

class Flag {
  public:
    void request() { m_requested.store(true, std::memory_order_relaxed); }
    bool requested() const { return m_requested.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> m_requested{false};
};

// The flag the calling thread's work answers to while the scope lives (null: none).
class Scope {
  public:
    explicit Scope(const Flag* flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    const Flag* m_previous;
};

// The flag in force on this thread; null outside a run that can be cancelled.
const Flag* current();
// Whether the run of this thread was asked to stop.
bool requested();
// Throws KvError 32755 when it was.
void check();
[[noreturn]] void stop();

} // namespace kv::cancel
