#include "platform/files/settingsstore.h"

#include "platform/files/textfile.h"
#include "platform/files/userfile.h"
#include "platform/system/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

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

} // namespace

std::unique_ptr<QSettings> open(QSettings::Scope scope) {
    for (const QString& file : storeFiles(scope)) {
        const userfile::Opened kind = userfile::examine(file, nullptr, textfile::MAX_TEXT_FILE_BYTES);
        if (kind != userfile::Opened::Ok && kind != userfile::Opened::Missing) return nullptr;
    }
    return std::make_unique<QSettings>(scope, kName, kName);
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
    // Another copy of the program, or QSettings itself in it, writes under the same lock.
    QLockFile lock(target + QStringLiteral(".lock"));
    // A lock that cannot even be made (a full disk, a read-only folder) leaves the saving road below to say why.
    if (!lock.tryLock(5000) && lock.error() == QLockFile::LockFailedError) return ERR_PATH_FILE_ACCESS;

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

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kolvane-settings-XXXXXX"));
    if (!work.isValid()) return ERR_PATH_FILE_ACCESS;
    const QString copy = work.filePath(QStringLiteral("Kolvanex.conf"));
    {
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size() || !f.flush()) return ERR_PATH_FILE_ACCESS;
    }
    QMap<QString, QVariant> wanted;
    {
        QSettings s(copy, QSettings::IniFormat);
        change(s);
        while (!s.group().isEmpty())
            s.endGroup();
        wanted = contents(s);
        s.sync();
        if (s.status() != QSettings::NoError) return ERR_PATH_FILE_ACCESS;
    }
    {
        // A cut copy reads back short: nothing of it is kept.
        QSettings back(copy, QSettings::IniFormat);
        if (back.status() != QSettings::NoError || contents(back) != wanted) return ERR_PATH_FILE_ACCESS;
    }
    QFile made(copy);
    if (!made.open(QIODevice::ReadOnly)) return ERR_PATH_FILE_ACCESS;
    const QByteArray bytes = made.readAll();
    made.close();
    try {
        textfile::writeBytes(target, bytes);
    } catch (const KvError& e) {
        return e.number() != 0 ? e.number() : ERR_PATH_FILE_ACCESS;
    }
    return 0;
}

} // namespace kv::settingsstore
