#include "batch/batchfiles.h"

#include "platform/system/errors.h"
#include "platform/files/leftovers.h"
#include "platform/files/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv::batch {

QString renamePadding(qsizetype n) {
    if (n >= 10 && n <= 99) return QStringLiteral("0");
    if (n >= 100 && n <= 999) return QStringLiteral("00");
    if (n >= 1000 && n <= 9999) return QStringLiteral("000");
    return {};
}

QString afterLastSlash(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString beforeLastSlash(const QString& path) {
    const qsizetype p = path.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? QString() : path.left(p);
}

QString logPath(const QString& path) {
    QString out = path;
    out.replace(QLatin1Char('\r'), QLatin1Char('?')).replace(QLatin1Char('\n'), QLatin1Char('?'));
    return out;
}

namespace {
FreeSpaceProbe& probeRef() {
    static FreeSpaceProbe probe;
    return probe;
}
} // namespace

qint64 freeBytes(const QString& folder) {
    // The destination may not exist yet: its nearest existing parent holds it.
    QFileInfo info(folder.isEmpty() ? QStringLiteral("/") : folder);
    QString at = info.absoluteFilePath();
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) return -1;
        at = up;
    }
    const QStorageInfo storage(at);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

void setFreeSpaceProbe(FreeSpaceProbe probe) { probeRef() = std::move(probe); }

bool CheckFreeSpace(const QString& folder, const QStringList& files) {
    const qint64 free = probeRef() ? probeRef()(folder) : freeBytes(folder);
    if (free < 0) return true;
    const double freeKB = std::nearbyint(double(free) / 1024.0); // the default rounding: halves to even
    const double limit = freeKB - 100000.0 / 1024.0;
    double total = 0;
    for (const QString& f : files) {
        const QFileInfo info(f);
        if (!info.exists()) return true;
        total += double(info.size()) / 1024.0;
        if (total > limit) return false;
    }
    return true;
}

FileError errorFromErrno(int err) {
    int n = ERR_PATH_FILE_ACCESS;
    switch (err) {
    case ENOENT: n = ERR_FILE_NOT_FOUND; break;
    case EEXIST:
    case ENOTEMPTY: n = 58; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: n = ERR_PERMISSION_DENIED; break;
    case ENOSPC:
    case EDQUOT: n = ERR_DISK_FULL; break;
    case ENOTDIR: n = ERR_PATH_NOT_FOUND; break;
    case ENOMEM: n = ERR_OUT_OF_MEMORY; break;
    case ENAMETOOLONG: n = ERR_BAD_FILE_NAME; break;
    default: break;
    }
    QString text = n == 58 ? QStringLiteral("File already exists") : errorDescription(n);
    if (text.isEmpty()) text = QStringLiteral("Path/File access error");
    return {n, text};
}

namespace {

QByteArray native(const QString& p) { return QFile::encodeName(p); }

// The source must be there (53) and the target's folder too (76), whatever the call says after.
FileError checkEnds(const QString& from, const QString& to) {
    struct stat st {};
    if (::lstat(native(from).constData(), &st) != 0) return errorFromErrno(errno);
    const QString folder = QFileInfo(to).absolutePath();
    if (::stat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {ERR_PATH_NOT_FOUND, errorDescription(ERR_PATH_NOT_FOUND)};
    return {};
}

// Copies the bytes of `from` into a new file `temp`; removes it again on failure.
FileError copyBytes(const QString& from, const QString& temp) {
    // Only a regular file is opened: a FIFO would hold the run until some writer appeared.
    const int in = userfile::openDescriptor(from);
    if (in < 0) return errorFromErrno(errno == EISDIR ? EACCES : errno);
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return errorFromErrno(e);
    }
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return errorFromErrno(e);
    }
    FileError result;
    std::vector<char> buffer(1 << 20);
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            result = errorFromErrno(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                result = errorFromErrno(errno);
                break;
            }
            off += w;
            written += w;
        }
        if (result) break;
    }
    if (!result && ::close(out) != 0) result = errorFromErrno(errno);
    else if (result) ::close(out);
    ::close(in);
    // A copy that came out short is no copy.
    if (!result && written != st.st_size) result = {ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS)};
    if (result) ::unlink(native(temp).constData());
    return result;
}

} // namespace

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString hiddenSibling(const QString& path, const QString& tag) {
    return leftovers::sibling(path, tag, true);
}

int removeEndedWork(const QString& folder) {
    return leftovers::removeEndedFiles(folder, {QStringLiteral("work"), QStringLiteral("part")});
}

FileError moveNoReplace(const QString& from, const QString& to) {
    if (const FileError e = checkEnds(from, to)) return e;
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return {};
    const int err = errno;
    if (err != EXDEV && err != EINVAL && err != ENOSYS) return errorFromErrno(err);
    if (err != EXDEV) {
        // A file system without the no-replace rename: a hard link never replaces either.
        if (::link(native(from).constData(), native(to).constData()) != 0) {
            if (errno != EXDEV && errno != EPERM) return errorFromErrno(errno);
        } else {
            ::unlink(native(from).constData());
            return {};
        }
    }
    // Another file system: a checked copy takes the name, then the source goes.
    const QString temp = hiddenSibling(to, QStringLiteral("part"));
    if (const FileError e = copyBytes(from, temp)) return e;
    if (::link(native(temp).constData(), native(to).constData()) != 0) {
        const FileError e = errorFromErrno(errno);
        ::unlink(native(temp).constData());
        return e;
    }
    ::unlink(native(temp).constData());
    if (::unlink(native(from).constData()) != 0) {
        const FileError e = errorFromErrno(errno);
        ::unlink(native(to).constData()); // the source stays where it was
        return e;
    }
    return {};
}

FileError copyFile(const QString& from, const QString& to, bool replace) {
    if (const FileError e = checkEnds(from, to)) return e;
    const QString temp = hiddenSibling(to, QStringLiteral("part"));
    if (const FileError e = copyBytes(from, temp)) return e;
    const int rc = replace ? ::rename(native(temp).constData(), native(to).constData())
                           : ::renameat2(AT_FDCWD, native(temp).constData(), AT_FDCWD, native(to).constData(),
                                         RENAME_NOREPLACE);
    if (rc != 0) {
        const FileError e = errorFromErrno(errno);
        ::unlink(native(temp).constData());
        return e;
    }
    return {};
}

int settleEndedSetAside(const QString& folder) {
    static const QRegularExpression form(QStringLiteral("^\\.?(.+)\\.kolvane-replaced-\\d+-[0-9a-f]{8}$"));
    int settled = 0;
    for (const QString& aside : leftovers::ended(folder, QStringLiteral("replaced"))) {
        const QRegularExpressionMatch m = form.match(QFileInfo(aside).fileName());
        if (!m.hasMatch()) continue;
        const QString original = QFileInfo(aside).absolutePath() + QLatin1Char('/') + m.captured(1);
        struct stat st {};
        if (::lstat(native(original).constData(), &st) != 0) {
            // Killed before the new file took the name: the user's file comes back.
            if (!moveNoReplace(aside, original)) ++settled;
        } else if (::lstat(native(aside).constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
                   ::unlink(native(aside).constData()) == 0) {
            // The new file has the name: the replace the user said Yes to was done.
            ++settled;
        }
    }
    return settled;
}

} // namespace kv::batch
