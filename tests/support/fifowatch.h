// A FIFO for the tests of readers that must refuse one without waiting. A reader that opens it for reading
// waits in open() until some writer appears; so that such a fault fails the test instead of hanging it, a
// watchdog opens the FIFO for writing once the test has had it for a while (ending any such wait), and
// `waitedOn()` tells the test that it had to.
#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvtest {

class FifoWatch {
  public:
    explicit FifoWatch(const QString& path, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0644) == 0;
        if (m_made) m_thread = std::thread([this, grace] { watch(grace); });
    }
    ~FifoWatch() {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool made() const { return m_made; }
    // True when a reader sat in open() and the watchdog had to let it go.
    bool waitedOn() const { return m_released.load(); }

  private:
    void watch(std::chrono::milliseconds grace) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, grace, [this] { return m_stop; })) return;
        // From now on, whenever a reader is waiting, a writer comes and goes at once.
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kvtest
