/*
 * Follows one folder through Linux inotify and reports its changes only after a quiet spell. The
 * constructor opens a nonblocking inotify descriptor, and a QSocketNotifier calls readEvents
 * whenever it can be read. watch swaps the single folder watch. readEvents drains the queue, keeps
 * only events of the current watch, and restarts a single-shot timer so that a burst ends in one
 * changed signal. m_folders gathers whether any event touched a subfolder or the folder itself; it
 * is cleared when the signal fires or the folder changes.
 */
#include "platform/folderwatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace kv {

namespace {
// One watch on the folder itself tells about every entry in it, whatever their number.
constexpr uint32_t EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                            IN_DELETE_SELF | IN_MOVE_SELF;
constexpr int QUIET_MS = 200;
} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), m_delay(new QTimer(this)) {
    m_delay->setSingleShot(true);
    m_delay->setInterval(QUIET_MS);
    // The flag is read and cleared before the emit, so events arriving during the slot start a
    // fresh tally.
    connect(m_delay, &QTimer::timeout, this, [this] {
        const bool folders = m_folders;
        m_folders = false;
        emit changed(folders);
    });
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return; // nothing is followed; Refresh still reads the folder again
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

FolderWatch::~FolderWatch() {
    if (m_fd >= 0) ::close(m_fd);
}

void FolderWatch::watch(const QString& folder) {
    // The same folder with a live watch is a no-op; a folder whose earlier add failed (m_wd -1) is
    // tried again.
    if (folder == m_folder && m_wd >= 0) return;
    if (m_fd >= 0 && m_wd >= 0) inotify_rm_watch(m_fd, m_wd);
    m_wd = -1;
    m_folder = folder;
    m_delay->stop();
    m_folders = false;
    if (m_fd < 0 || folder.isEmpty()) return;
    m_wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), EVENTS | IN_ONLYDIR);
}

void FolderWatch::readEvents() {
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        // The descriptor is nonblocking, so read fails once the queue is empty, and that ends the
        // loop; one activation handles everything queued.
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header plus len bytes of name, e.g. a 16-byte header with
            // len 16 advances 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            // Events of a watch given up before are left alone.
            if (e->wd != m_wd) continue;
            any = true;
            // Only a subfolder created, deleted or moved sets the flag; plain file events just
            // restart the timer.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
                m_folders = true;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) m_folders = true;
        }
    }
    // start restarts a running single-shot timer, so the 200 ms count from the latest batch.
    if (any) m_delay->start();
}

} // namespace kv
