// A small file system of the test's own (a tmpfs it mounts), to be filled up or made read-only: the real
// full disk and read-only folder that a save meets. Unmounted when the object goes; a test skips cleanly
// where the system refuses the mount.
#pragma once

#include "testenv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kvtest {

class SmallDisk {
  public:
    explicit SmallDisk(qint64 bytes = qint64(4) << 20)
        : m_dir(std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/disk-XXXXXX"))) {
        if (!m_dir->isValid()) {
            m_refused = QStringLiteral("no folder to mount on");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir->path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            const int code = errno;
            m_refused = QStringLiteral("the test mounts a small file system of its own, which needs root: ");
            m_refused += QStringLiteral("the mount was refused (%1)").arg(QString::fromLocal8Bit(std::strerror(code)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir->path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why the mount was refused ("" when mounted).
    const QString& refused() const { return m_refused; }
    QString root() const { return m_dir->path(); }
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }

    qint64 freeBytes() const {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(root()).constData(), &s) != 0) return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Takes all the room but `leave` bytes (whole pages) with a filler file, written until the system
    // says the disk is full.
    bool fill(qint64 leave = 0) {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(64 * 1024, 'f');
        qint64 chunk = block.size();
        while (chunk > 0) {
            const ssize_t n = ::write(fd, block.constData(), size_t(chunk));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != ENOSPC) break;
            if (n <= 0) chunk /= 2; // a smaller write may still fit in the last page
        }
        bool ok = freeBytes() == 0;
        if (ok && leave > 0) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            const long page = ::sysconf(_SC_PAGESIZE);
            const off_t keep = std::max<off_t>(0, (size - leave) / page * page);
            ok = ::ftruncate(fd, keep) == 0;
        }
        ::close(fd);
        return ok;
    }

    // Every later write is refused as on a read-only medium.
    bool makeReadOnly() {
        return ::mount(nullptr, QFile::encodeName(root()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // The files of the disk, the filler left out.
    QStringList files() const {
        QStringList names = QDir(root()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_mounted = false;
    QString m_refused;
};

} // namespace kvtest

// Skips the test, saying why, when the small disk could not be mounted here (the test runs without root).
// In the test's own body: a skip from a helper or a lambda would only return from that, and the test pass.
#define KV_REQUIRE_MOUNTED(disk)                                                                            \
    do {                                                                                                    \
        if (!(disk).mounted()) GTEST_SKIP() << (disk).refused().toStdString();               \
    } while (false)
