#include "platform/files/folderwatch.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <utility>
#include <sys/inotify.h>
#include <unistd.h>

namespace kv {

namespace {
// One watch on the folder itself tells about every entry in it, whatever their number.
constexpr uint32_t EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                            IN_DELETE_SELF | IN_MOVE_SELF;
// A folder above the watched one is heard of only when it is renamed, moved or removed: the watched folder's
// path then leads nowhere, though nothing happened inside the folder itself.
constexpr uint32_t ABOVE_EVENTS = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr int QUIET_MS = 200;
constexpr int POLL_MS = 1000;
bool g_forcePolling = false;

// What a look at the folder saw: every entry's name, kind, size and time, and the sub-folders apart.
void lookAt(const QString& folder, QByteArray& entries, QByteArray& subfolders) {
    QCryptographicHash all(QCryptographicHash::Sha1);
    QCryptographicHash dirs(QCryptographicHash::Sha1);
    // An empty folder and no folder at all list alike: the look tells them apart.
    all.addData(QFileInfo(folder).isDir() ? QByteArrayView("d") : QByteArrayView("-"));
    const QFileInfoList list =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : list) {
        const QByteArray name = QFile::encodeName(fi.fileName());
        all.addData(name);
        all.addData(QByteArray::number(fi.isDir() ? -1 : fi.size()));
        all.addData(QByteArray::number(fi.lastModified().toMSecsSinceEpoch()));
        all.addData(QByteArrayView("/", 1));
        if (fi.isDir()) {
            dirs.addData(name);
            dirs.addData(QByteArrayView("/", 1));
        }
    }
    entries = all.result();
    subfolders = dirs.result();
}
} // namespace

void FolderWatch::forcePolling(bool on) {
    g_forcePolling = on;
}

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), m_delay(new QTimer(this)), m_poll(new QTimer(this)) {
    m_delay->setSingleShot(true);
    m_delay->setInterval(QUIET_MS);
    connect(m_delay, &QTimer::timeout, this, [this] {
        const bool folders = m_folders;
        m_folders = false;
        emit changed(folders);
    });
    m_poll->setInterval(POLL_MS);
    connect(m_poll, &QTimer::timeout, this, [this] { poll(); });
    startNotices();
}

bool FolderWatch::startNotices() {
    if (m_fd >= 0) return true;
    if (g_forcePolling) return false;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

bool FolderWatch::polling() const {
    return m_poll->isActive();
}

FolderWatch::~FolderWatch() {
    if (m_fd >= 0) ::close(m_fd);
}

void FolderWatch::watch(const QString& folder) {
    if (folder == m_folder && (m_wd >= 0 || m_poll->isActive())) return;
    if (m_fd >= 0 && m_wd >= 0) inotify_rm_watch(m_fd, m_wd);
    m_wd = -1;
    for (const int wd : std::as_const(m_aboveWds))
        inotify_rm_watch(m_fd, wd);
    m_aboveWds.clear();
    m_poll->stop();
    m_folder = folder;
    m_delay->stop();
    m_folders = false;
    if (folder.isEmpty()) return;
    // Notices may have run out when this watch was made and be free again now.
    if (startNotices()) m_wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), EVENTS | IN_ONLYDIR);
    if (m_wd >= 0) {
        // A folder above that cannot be watched (not readable) is left out: the rest still tell.
        // Added to, never replacing, a watch the same folder may already have (a folder mounted twice).
        for (QString above = QFileInfo(folder).absolutePath(); above != QLatin1String("/");
             above = QFileInfo(above).absolutePath()) {
            const int wd = inotify_add_watch(m_fd, QFile::encodeName(above).constData(),
                                             ABOVE_EVENTS | IN_ONLYDIR | IN_MASK_ADD);
            if (wd >= 0 && wd != m_wd && !m_aboveWds.contains(wd)) m_aboveWds << wd;
        }
        return;
    }
    if (!QFileInfo(folder).isDir()) return;
    lookAt(m_folder, m_entries, m_subfolders);
    m_poll->start();
}

void FolderWatch::poll() {
    QByteArray entries;
    QByteArray subfolders;
    lookAt(m_folder, entries, subfolders);
    if (entries == m_entries) return;
    m_folders = m_folders || subfolders != m_subfolders || !QFileInfo(m_folder).isDir();
    m_entries = entries;
    m_subfolders = subfolders;
    m_delay->start();
}

void FolderWatch::readEvents() {
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->wd != m_wd) {
                // A folder above moved or went; events of a watch given up before are left alone.
                if (m_aboveWds.contains(e->wd) && (e->mask & ABOVE_EVENTS)) {
                    any = true;
                    m_folders = true;
                }
                continue;
            }
            any = true;
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
                m_folders = true;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) m_folders = true;
        }
    }
    if (any) m_delay->start();
}

} // namespace kv
