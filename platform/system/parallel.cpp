#include "platform/system/parallel.h"

#include "platform/system/cancel.h"

#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace kv::parallel {

namespace {

// What the caller and its helpers share; held by each helper too, so a helper's last step never touches
// the caller's stack.
struct Shared {
    const std::function<void(int)>* part = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable ended;
    int finished = 0;
    std::exception_ptr failure;
    // The caller's Cancel (platform/system/cancel.h), in force on the helpers too; a part not begun when
    // it comes is not begun.
    const cancel::Flag* cancelFlag = nullptr;

    // Claims parts until none is left (or one has failed).
    void drain() {
        const cancel::Scope scope(cancelFlag);
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                cancel::check();
                (*part)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(lock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    }
};

class Helper : public QRunnable {
  public:
    explicit Helper(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) { setAutoDelete(false); }
    void run() override {
        // The caller may delete this object as soon as `finished` counts it.
        const std::shared_ptr<Shared> shared = m_shared;
        shared->drain();
        {
            const std::lock_guard<std::mutex> hold(shared->lock);
            ++shared->finished;
        }
        shared->ended.notify_all();
    }

  private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace

void forEach(int count, const std::function<void(int)>& part) {
    if (count <= 0) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::min(count - 1, pool->maxThreadCount());
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i) {
            cancel::check();
            part(i);
        }
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->cancelFlag = cancel::current();
    shared->part = &part;
    shared->count = count;
    std::vector<std::unique_ptr<Helper>> started;
    started.reserve(size_t(helpers));
    for (int h = 0; h < helpers; ++h) {
        started.push_back(std::make_unique<Helper>(shared));
        pool->start(started.back().get());
    }
    shared->drain();
    // A helper still in the queue never runs: taken back, it is not waited for.
    int running = 0;
    for (const auto& helper : started)
        if (!pool->tryTake(helper.get())) ++running;
    {
        std::unique_lock<std::mutex> hold(shared->lock);
        shared->ended.wait(hold, [&] { return shared->finished == running; });
    }
    if (shared->failure) std::rethrow_exception(shared->failure);
}

} // namespace kv::parallel
