#include "platform/files/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv::files {

namespace {

const QString WORK_TAG = QStringLiteral(".kolvane-save-");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The file a save of `path` replaces: a link is followed to the file it names, as far as links go.
QString targetOf(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

bool processGone(qint64 pid) {
    if (pid <= 0 || pid == ::getpid()) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Work files of this target left by runs that were killed before they could clean up. Another copy of the
// program saving the same file at this moment keeps its own.
void removeLeftovers(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + WORK_TAG;
    QDir folder(info.absolutePath());
    // A name filter is a pattern: the file's own name may hold '[' or '*', so it is compared as text.
    const QStringList names =
        folder.entryList({QLatin1Char('*') + WORK_TAG + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) continue;
        const QString rest = name.mid(prefix.size());
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        bool number = false;
        const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&number) : 0;
        if (number && processGone(pid)) ::unlink(native(folder.filePath(name)).constData());
    }
}

} // namespace

QString workFilePath(const QString& target) {
    return target + WORK_TAG + QString::number(::getpid()) + QLatin1Char('-') +
           QString::number(QRandomGenerator::global()->generate(), 16);
}

int numberForErrno(int code, int fallback) {
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ERR_PERMISSION_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
        return ERR_PATH_NOT_FOUND;
    default:
        return fallback;
    }
}

SaveFile::SaveFile(QString path) : m_path(std::move(path)) {}

SaveFile::~SaveFile() {
    cancel();
}

KvError SaveFile::error() const {
    return KvError(m_number != 0 ? m_number : ERR_PATH_FILE_ACCESS, {}, m_path);
}

void SaveFile::fail(int code) {
    if (m_number == 0) m_number = numberForErrno(code);
}

bool SaveFile::open(OpenMode mode) {
    if (isOpen() || (mode & ~(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) ||
        !(mode & QIODevice::WriteOnly) || m_path.isEmpty()) {
        fail(EINVAL);
        return false;
    }
    m_number = 0;
    m_size = 0;
    m_target = targetOf(m_path);
    const QString folder = QFileInfo(m_target).absolutePath();
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0) {
        fail(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fail(ENOTDIR);
        return false;
    }
    const QByteArray target = native(m_target);
    const bool replacing = ::stat(target.constData(), &st) == 0;
    if (replacing) {
        // Only a regular file is replaced; a read-only one is refused as it would be written in place.
        if (!S_ISREG(st.st_mode)) {
            fail(EISDIR);
            return false;
        }
        if (::access(target.constData(), W_OK) != 0) {
            fail(errno);
            return false;
        }
    }
    removeLeftovers(m_target);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_work = workFilePath(m_target);
        m_fd = ::open(native(m_work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt >= 100)) {
            fail(errno);
            m_work.clear();
            return false;
        }
    }
    // A replaced file keeps who may read and write it.
    if (replacing && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        fail(errno);
        removeWork();
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 SaveFile::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || m_number != 0) return -1;
    const qint64 at = pos();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += n;
    }
    m_size = std::max(m_size, at + done);
    return done;
}

qint64 SaveFile::readData(char*, qint64) {
    return -1;
}

bool SaveFile::seek(qint64 pos) {
    if (pos < 0) return false;
    return QIODevice::seek(pos);
}

bool SaveFile::commit() {
    if (m_fd < 0) {
        if (m_number == 0) fail(EBADF);
        return false;
    }
    // Every byte on the disk before the name moves: a file system that takes the data only when it is
    // flushed reports its failure here, not after the old file is gone.
    if (m_number == 0 && ::fsync(m_fd) != 0) fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && m_number == 0) fail(errno);
    if (m_number == 0 && ::rename(native(m_work).constData(), native(m_target).constData()) != 0) fail(errno);
    if (m_number != 0) {
        removeWork();
        return false;
    }
    m_work.clear();
    QIODevice::close();
    // The new name itself reaches the disk.
    const int dir = ::open(native(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SaveFile::removeWork() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    if (!m_work.isEmpty()) ::unlink(native(m_work).constData());
    m_work.clear();
    if (isOpen()) QIODevice::close();
}

void SaveFile::cancel() {
    removeWork();
}

void SaveFile::close() {
    // Closing without a commit keeps the old file.
    cancel();
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    SaveFile file(path);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) throw file.error();
}

} // namespace kv::files
