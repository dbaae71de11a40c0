#include "platform/files/settingsstore.h"

#include "platform/files/savefile.h"
#include "platform/files/textfile.h"
#include "platform/files/userfile.h"
#include "platform/system/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>

#include <unistd.h>

namespace kv::settingsstore {

namespace {

constexpr auto kSection = "Settings";
const QString kName = QStringLiteral("Kolvanex");

// The files QSettings reads for the program in `scope`: the application's and the organisation's, in the
// user's configuration folder and (for both scopes, as fallbacks or as the scope) the system's.
QStringList storeFiles(QSettings::Scope scope) {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (scope == QSettings::SystemScope && !folders.isEmpty()) folders.removeFirst();
    QStringList files;
    for (const QString& folder : folders)
        files << folder + QLatin1Char('/') + kName + QLatin1Char('/') + kName + QStringLiteral(".conf")
              << folder + QLatin1Char('/') + kName + QStringLiteral(".conf");
    return files;
}

// A value as it reads back from the file: lists as lists, everything else as its text.
QVariant comparable(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList();
    return v.toString();
}

QMap<QString, QVariant> contents(QSettings& s) {
    QMap<QString, QVariant> all;
    for (const QString& key : s.allKeys())
        all.insert(key, comparable(s.value(key)));
    return all;
}

// The lock QSettings and write() take beside a settings file. QLockFile opens and reads what stands there:
// a FIFO would hold it in open() for ever, a device be read without end, a folder make it wait and fail.
QString lockFileOf(const QString& file) {
    return file + QStringLiteral(".lock");
}
constexpr qint64 MAX_LOCK_BYTES = qint64(64) << 10;

bool usable(const QString& file, qint64 maxBytes) {
    const userfile::Opened kind = userfile::examine(file, nullptr, maxBytes);
    return kind == userfile::Opened::Ok || kind == userfile::Opened::Missing;
}

// A work copy beside the settings file, gone with this object once made, with what QSettings makes beside it.
struct WorkCopy {
    QString path;
    bool made = false;
    ~WorkCopy() {
        if (!made) return;
        QFile::remove(path);
        QFile::remove(lockFileOf(path));
    }
};

// Why a write into `folder` failed that needed about `needed` bytes: QSettings keeps no error code, and
// Qt's clean-up may not keep the system's, so the folder itself is looked at.
int failureNumber(int code, const QString& folder, qint64 needed) {
    const int number = numberForErrno(code);
    if (number != ERR_PATH_FILE_ACCESS) return number;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) return ERR_DISK_FULL;
    if (!QFileInfo(folder).isWritable()) return ERR_PERMISSION_DENIED;
    return ERR_PATH_FILE_ACCESS;
}

// About the bytes a file of these values takes, at least.
qint64 sizeOf(const QMap<QString, QVariant>& values) {
    qint64 size = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        size += it.key().size() + 2;
        if (it.value().metaType().id() == QMetaType::QStringList)
            for (const QString& item : it.value().toStringList()) size += item.size() + 2;
        else
            size += it.value().toString().size();
    }
    return size;
}

// A link at the lock's place that leads nowhere is no lock a writer holds (QLockFile makes a plain file). It
// is stale: QLockFile would read no owner and no age from it and wait out its whole time at every write.
void removeDanglingLock(const QString& lock) {
    const QFileInfo info(lock);
    if (info.isSymLink() && !info.exists()) ::unlink(QFile::encodeName(lock).constData());
}

} // namespace

std::unique_ptr<QSettings> open(QSettings::Scope scope) {
    // A read takes no lock: only the files read are looked at.
    for (const QString& file : storeFiles(scope))
        if (!usable(file, textfile::MAX_TEXT_FILE_BYTES)) return nullptr;
    return std::make_unique<QSettings>(scope, kName, kName);
}

QString refusal(QString* reason) {
    for (const QString& file : storeFiles(QSettings::UserScope))
        for (const QString& path : {file, lockFileOf(file)}) {
            QString why;
            const userfile::Opened kind = userfile::examine(
                path, &why, path == file ? textfile::MAX_TEXT_FILE_BYTES : MAX_LOCK_BYTES);
            if (kind == userfile::Opened::Ok || kind == userfile::Opened::Missing) continue;
            if (reason) *reason = why;
            return path;
        }
    return {};
}

QString fileName() {
    // The store's own name where it may be opened; a refused file (a FIFO would hold QSettings) by its place.
    if (const std::unique_ptr<QSettings> store = open()) return store->fileName();
    return storeFiles(QSettings::UserScope).value(0);
}

QString value(const QString& name) {
    const std::unique_ptr<QSettings> s = open();
    if (!s) return {};
    s->beginGroup(QLatin1String(kSection));
    return s->value(name).toString();
}

bool setValue(const QString& name, const QString& text) {
    return write([&](QSettings& s) {
               s.beginGroup(QLatin1String(kSection));
               s.setValue(name, text);
               s.endGroup();
           }) == 0;
}

int write(const std::function<void(QSettings&)>& change) {
    const std::unique_ptr<QSettings> store = open();
    if (!store) return ERR_PATH_FILE_ACCESS;
    const QString target = store->fileName();
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return ERR_PERMISSION_DENIED;
    // Another copy of the program, or QSettings itself in it, writes under the same lock. One that is no
    // regular file would hold QLockFile in its read (a FIFO) or never be taken.
    const QString lockPath = lockFileOf(target);
    removeDanglingLock(lockPath);
    if (!usable(lockPath, MAX_LOCK_BYTES)) return ERR_PATH_FILE_ACCESS;
    QLockFile lock(lockPath);
    // A writer holds it for the few milliseconds of its write; this runs on the window's thread, so a lock
    // held longer is a refusal, never a wait of seconds. A lock that cannot even be made (a full disk, a
    // read-only folder) leaves the saving road below to say why.
    if (!lock.tryLock(LOCK_WAIT_MS) && lock.error() == QLockFile::LockFailedError) return ERR_PATH_FILE_ACCESS;

    QByteArray old;
    QFile current(target);
    const userfile::Opened opened = userfile::openForReading(current, target, nullptr, textfile::MAX_TEXT_FILE_BYTES);
    if (opened == userfile::Opened::Ok) {
        old = current.readAll();
        if (current.error() != QFileDevice::NoError) return ERR_PATH_FILE_ACCESS;
        current.close();
    } else if (opened != userfile::Opened::Missing) {
        return ERR_PATH_FILE_ACCESS;
    }

    // The change is made in a work copy beside the file, on the disk that is to hold it; a leftover of a
    // stopped write is known by its name and removed by a later save of the file.
    const QString folder = QFileInfo(target).absolutePath();
    WorkCopy copy{files::workFileName(target)};
    {
        QFile f(copy.path);
        errno = 0;
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return failureNumber(errno, folder, old.size());
        copy.made = true;
        errno = 0;
        if (f.write(old) != old.size() || !f.flush()) return failureNumber(errno, folder, old.size());
    }
    QMap<QString, QVariant> wanted;
    {
        QSettings s(copy.path, QSettings::IniFormat);
        change(s);
        while (!s.group().isEmpty())
            s.endGroup();
        wanted = contents(s);
        errno = 0;
        s.sync();
        if (s.status() != QSettings::NoError) return failureNumber(errno, folder, sizeOf(wanted));
    }
    {
        // A cut copy reads back short: nothing of it is kept.
        QSettings back(copy.path, QSettings::IniFormat);
        if (back.status() != QSettings::NoError || contents(back) != wanted)
            return failureNumber(0, folder, sizeOf(wanted));
    }
    QFile made;
    // A file the store would not read again is never made: every setting would be lost at the next start.
    const userfile::Opened result = userfile::openForReading(made, copy.path, nullptr, textfile::MAX_TEXT_FILE_BYTES);
    if (result == userfile::Opened::TooLarge) return ERR_OUT_OF_MEMORY;
    if (result != userfile::Opened::Ok) return ERR_PATH_FILE_ACCESS;
    const QByteArray bytes = made.readAll();
    if (made.error() != QFileDevice::NoError) return ERR_PATH_FILE_ACCESS;
    made.close();
    try {
        files::replaceFile(target, bytes);
    } catch (const KvError& e) {
        return e.number() != 0 ? e.number() : ERR_PATH_FILE_ACCESS;
    }
    return 0;
}

} // namespace kv::settingsstore
