#include "batch/batchfiles.h"

#include "platform/system/errors.h"
#include "platform/files/leftovers.h"
#include "platform/files/pathinside.h"
#include "platform/files/savefile.h"
#include "platform/files/shownname.h"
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

QString logPath(const QString& path) { return shownname::escaped(path); }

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
    const int n = numberForErrno(err);
    return {n, errorDescription(n)};
}

namespace {

QByteArray native(const QString& p) { return QFile::encodeName(p); }

// The source must be there (53) and the target's folder too (76), whatever the call says after.
FileError checkEnds(const QString& from, const QString& to) {
    struct stat st {};
    if (::lstat(native(from).constData(), &st) != 0)
        return errno == ENOENT ? FileError{ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND)} : errorFromErrno(errno);
    const QString folder = QFileInfo(to).absolutePath();
    if (::stat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {ERR_PATH_NOT_FOUND, errorDescription(ERR_PATH_NOT_FOUND)};
    return {};
}

// The log lines name the file themselves: the number and its words.
FileError fromError(const KvError& e) {
    return {e.number(), errorDescription(e.number())};
}

} // namespace

RunInputs::RunInputs(const QStringList& files) {
    for (qsizetype i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (::stat(native(files[i]).constData(), &st) != 0) continue;
        const QPair<quint64, quint64> id{quint64(st.st_dev), quint64(st.st_ino)};
        if (!m_ids.contains(id)) m_ids.insert(id, i); // the first of one file listed twice
    }
}

qsizetype RunInputs::indexOf(const QString& path) const {
    struct stat st {};
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0) return -1;
    return m_ids.value({quint64(st.st_dev), quint64(st.st_ino)}, -1);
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
    // Another file system: a copy on the disk takes the name (never replacing one), then the source goes.
    try {
        files::copyFile(from, to, false);
    } catch (const KvError& e) {
        return fromError(e);
    }
    if (::unlink(native(from).constData()) != 0) {
        const FileError e = errorFromErrno(errno);
        ::unlink(native(to).constData()); // the source stays where it was
        return e;
    }
    return {};
}

FileError copyFile(const QString& from, const QString& to, bool replace) {
    try {
        files::copyFile(from, to, replace);
    } catch (const KvError& e) {
        return fromError(e);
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
