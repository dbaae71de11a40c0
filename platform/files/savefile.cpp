#include "platform/files/savefile.h"

#include "platform/files/leftovers.h"
#include "platform/files/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kv::files {

namespace {

const QString WORK_TAG = QStringLiteral("save");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The file a save of `path` replaces: a link is followed to the file it names, as far as links go.
QString targetOf(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

// The new name itself reaches the disk.
void syncFolder(const QString& file) {
    const int dir = ::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The replaced file's extended attributes, its access list among them (set last, as it carries the mode's
// group bits). One the file system or the user's rights refuse (another user's security label, a trusted
// one) stays behind, as with cp --preserve=all.
void keepAttributes(int fd, const QByteArray& old) {
    std::vector<char> names;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::listxattr(old.constData(), nullptr, 0);
        if (size <= 0) return;
        names.resize(size_t(size));
        const ssize_t got = ::listxattr(old.constData(), names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) return;
        names.clear();
    }
    static const char ACCESS_LIST[] = "system.posix_acl_access";
    auto copy = [&](const char* name) {
        std::vector<char> value(XATTR_SIZE_MAX);
        const ssize_t n = ::getxattr(old.constData(), name, value.data(), value.size());
        if (n >= 0) (void)::fsetxattr(fd, name, value.data(), size_t(n), 0);
    };
    bool accessList = false;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const size_t length = ::strnlen(name, names.size() - at);
        at += length + 1;
        if (length == 0) continue;
        if (std::strcmp(name, ACCESS_LIST) == 0) accessList = true;
        else copy(name);
    }
    if (accessList) copy(ACCESS_LIST);
}

// A replaced file's group, where the user may give it (a group the user is not in stays the user's own),
// then its mode and attributes; 0 or the error code.
int keepOwnership(int fd, const struct stat& old, const QByteArray& oldPath) {
    if (::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM) return errno;
    if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
    keepAttributes(fd, oldPath);
    return 0;
}

} // namespace

QString workFileName(const QString& target) {
    return leftovers::sibling(target, WORK_TAG, false);
}

void removeEndedWork(const QString& target) {
    // Another copy of the program saving the same file at this moment keeps its own.
    const QFileInfo info(target);
    leftovers::removeEndedFiles(info.absolutePath(), {WORK_TAG}, info.fileName());
}

SaveFile::SaveFile(QString path, Link link) : m_path(std::move(path)), m_link(link) {}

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
    m_target = m_link == Link::Follow ? targetOf(m_path) : QFileInfo(m_path).absoluteFilePath();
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
    const bool replacing = (m_link == Link::Follow ? ::stat(target.constData(), &st)
                                                   : ::lstat(target.constData(), &st)) == 0 &&
                           !S_ISLNK(st.st_mode);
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
    removeEndedWork(m_target);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_work = workFileName(m_target);
        m_fd = ::open(native(m_work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt >= 100)) {
            fail(errno);
            m_work.clear();
            return false;
        }
    }
    // A replaced file keeps who may read and write it.
    if (replacing) {
        if (const int code = keepOwnership(m_fd, st, target)) {
            fail(code);
            removeWork();
            return false;
        }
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
            // A write that takes nothing found no room.
            if (n < 0) fail(errno);
            else if (m_number == 0) m_number = ERR_DISK_FULL;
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
    syncFolder(m_target);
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

void commitWorkFile(const QString& work, const QString& path, const std::function<bool()>& mayName) {
    const QByteArray from = native(work);
    const QString target = targetOf(path);
    int code = 0;
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        code = errno;
    } else {
        struct stat st {};
        if (::stat(native(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
            code = keepOwnership(fd, st, native(target));
        if (code == 0 && ::fsync(fd) != 0) code = errno;
        ::close(fd);
    }
    if (code == 0 && mayName && !mayName()) {
        ::unlink(from.constData());
        throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Cancelled"), path);
    }
    if (code == 0 && ::rename(from.constData(), native(target).constData()) != 0) code = errno;
    if (code != 0) {
        ::unlink(from.constData());
        throw fileError(code, path);
    }
    syncFolder(target);
}

int syncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

namespace {

// The bytes of `from` into the new file `work` beside `to`, on the disk when it returns; the work file goes
// again on failure. Throws naming the source or the target.
void copyBytes(const QString& from, const QString& work, const QString& to) {
    // Only a regular file is opened: a FIFO would hold the copy until some writer appeared.
    const int in = userfile::openDescriptor(from);
    if (in < 0) {
        const int code = errno;
        if (code == ENOENT) throw KvError(ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND) + QStringLiteral(" - ") + from, from);
        throw fileError(code == EISDIR ? EACCES : code, from);
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int code = errno;
        ::close(in);
        throw fileError(code, from);
    }
    const int out = ::open(native(work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        throw fileError(code, to);
    }
    int code = 0;
    QString where = to;
    std::vector<char> buffer(1 << 20);
    qint64 written = 0;
    while (code == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno;
            where = from;
            break;
        }
        if (n == 0) break;
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                code = errno;
                break;
            }
            off += w;
            written += w;
        }
    }
    // A copy keeps the file's dates, as photographers sort by them: the time of the copy is no date of the
    // picture's.
    if (code == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0) code = errno;
    }
    if (code == 0 && ::fsync(out) != 0) code = errno;
    if (::close(out) != 0 && code == 0) code = errno;
    ::close(in);
    if (code != 0 || written != st.st_size) {
        ::unlink(native(work).constData());
        // A copy that came out short is no copy.
        if (code == 0) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS) + QStringLiteral(" - ") + from, from);
        throw fileError(code, where);
    }
}

} // namespace

void copyFile(const QString& from, const QString& to, bool replace) {
    struct stat st {};
    if (::lstat(native(from).constData(), &st) != 0) {
        if (errno == ENOENT) throw KvError(ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND) + QStringLiteral(" - ") + from, from);
        throw fileError(errno, from);
    }
    const QString folder = QFileInfo(to).absolutePath();
    if (::stat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw KvError(ERR_PATH_NOT_FOUND, errorDescription(ERR_PATH_NOT_FOUND) + QStringLiteral(" - ") + to, to);
    const QString work = leftovers::sibling(to, QStringLiteral("part"), true);
    copyBytes(from, work, to);
    const QByteArray w = native(work);
    int rc = replace ? ::rename(w.constData(), native(to).constData())
                     : ::renameat2(AT_FDCWD, w.constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE);
    if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link never replaces either.
        rc = ::link(w.constData(), native(to).constData());
        if (rc == 0) ::unlink(w.constData());
    }
    if (rc != 0) {
        const int code = errno;
        ::unlink(w.constData());
        throw fileError(code, to);
    }
    syncFolder(to);
}

void replaceFile(const QString& path, const QByteArray& bytes, SaveFile::Link link) {
    SaveFile file(path, link);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) throw file.error();
}

} // namespace kv::files
