/*
 * Opens a user's file for reading only after checking that it is a regular file within an optional
 * size bound. openDescriptor checks the name with stat, opens non-blocking, checks again through
 * fstat, then clears O_NONBLOCK. openForReading hands that descriptor to a QFile, examine only
 * checks the name, and refusal turns an errno into an Opened value and its words.
 */
#include "platform/files/userfile.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::userfile {

namespace {

// errno for what stat() found, 0 when it may be read.
int kindError(const struct stat& st, qint64 maxBytes) {
    // A negative maxBytes (ANY_SIZE) skips the size check; with a 64 MiB bound, a 65 MiB regular
    // file gives EFBIG.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (maxBytes >= 0 && st.st_size > maxBytes) return EFBIG;
    return 0;
}

Opened refusal(int e, QString* reason) {
    Opened result = Opened::Failed;
    QString why;
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        result = Opened::Missing;
        break;
    case EISDIR:
        result = Opened::Folder;
        why = QStringLiteral("file to open is a directory");
        break;
    case EINVAL:
        result = Opened::NotRegular;
        why = QStringLiteral("file to open is not a regular file");
        break;
    case EFBIG:
        result = Opened::TooLarge;
        why = QStringLiteral("file is too large");
        break;
    case EACCES:
    case EPERM:
        result = Opened::Denied;
        break;
    default:
        break;
    }
    // Only the three cases above have the program's own words; all others take the system's text
    // for the errno.
    if (why.isEmpty()) why = qt_error_string(e);
    if (reason) *reason = why;
    return result;
}

} // namespace

int openDescriptor(const QString& path, qint64 maxBytes) {
    // An empty path counts as missing and never reaches stat.
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return -1;
    if (const int e = kindError(st, maxBytes)) {
        errno = e;
        return -1;
    }
    // Non-blocking, and looked at again through the descriptor: the name may have been replaced meanwhile.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // The same check again on the opened descriptor, since the name may have been replaced after
    // stat; a failure closes it and sets errno to what the check found.
    const int e = ::fstat(fd, &st) != 0 ? errno : kindError(st, maxBytes);
    if (e != 0) {
        ::close(fd);
        errno = e;
        return -1;
    }
    // Reads then block as usual; if F_GETFL fails, the descriptor stays non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Opened openForReading(QFile& file, const QString& path, QString* reason, qint64 maxBytes) {
    if (file.isOpen()) file.close();
    file.setFileName(path);
    const int fd = openDescriptor(path, maxBytes);
    if (fd < 0) return refusal(errno, reason);
    // With AutoCloseHandle the QFile closes the descriptor once the open succeeds; when it fails,
    // the descriptor is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason) *reason = file.errorString();
        return Opened::Failed;
    }
    return Opened::Ok;
}

Opened examine(const QString& path, QString* reason, qint64 maxBytes) {
    struct stat st {};
    if (path.isEmpty()) return refusal(ENOENT, reason);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return refusal(errno, reason);
    if (const int e = kindError(st, maxBytes)) return refusal(e, reason);
    return Opened::Ok;
}

} // namespace kv::userfile
