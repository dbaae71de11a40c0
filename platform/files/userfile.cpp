#include "platform/files/userfile.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::userfile {

namespace {

// errno for a path that is there but is no regular file.
int kindError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

} // namespace

int openDescriptor(const QString& path) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = kindError(st.st_mode);
        return -1;
    }
    // Non-blocking, and looked at again through the descriptor: the name may have been replaced meanwhile.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISREG(st.st_mode) ? errno : kindError(st.st_mode);
        ::close(fd);
        errno = e;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Opened openForReading(QFile& file, const QString& path, QString* reason) {
    if (file.isOpen()) file.close();
    file.setFileName(path);
    const int fd = openDescriptor(path);
    if (fd < 0) {
        const int e = errno;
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
        case EACCES:
        case EPERM:
            result = Opened::Denied;
            break;
        default:
            break;
        }
        if (why.isEmpty()) why = qt_error_string(e);
        if (reason) *reason = why;
        return result;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason) *reason = file.errorString();
        return Opened::Failed;
    }
    return Opened::Ok;
}

bool isRegular(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace kv::userfile
