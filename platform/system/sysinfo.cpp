#include "platform/system/sysinfo.h"

#include "platform/files/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace kv::sysinfo {

namespace {

// The value from one store; false when it is not there.
bool readFrom(QSettings& store, const QString& group, const QString& name, QVariant& value) {
    store.beginGroup(group);
    const bool found = store.contains(name);
    if (found) value = store.value(name);
    store.endGroup();
    return found;
}

} // namespace

bool GetKeyValue(std::int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal) {
    QVariant value;
    bool found = false;
    if (const std::unique_ptr<QSettings> user = settingsstore::open()) {
        // The machine-wide store is only for the local-machine root, below.
        user->setFallbacksEnabled(false);
        found = readFrom(*user, KeyName, SubKeyRef, value);
    }
    if (!found && KeyRoot == HKEY_LOCAL_MACHINE)
        if (const std::unique_ptr<QSettings> machine = settingsstore::open(QSettings::SystemScope))
            found = readFrom(*machine, KeyName, SubKeyRef, value);
    if (!found) {
        KeyVal.clear();
        return false;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        KeyVal = value.toString();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        KeyVal = value.toString();
        break;
    default:
        // Another kind of value is read but not turned into text.
        break;
    }
    return true;
}

StartResult startSystemInformation() {
    StartResult result;
    QString configured;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, CONFIG_GROUP, CONFIG_VALUE, configured) && !configured.isEmpty()) {
        // A configured program is the only one tried: it must be an absolute path to an executable file.
        result.program = configured;
        const QFileInfo info(configured);
        if (!QDir::isAbsolutePath(configured) || !info.isFile() || !info.isExecutable()) return result;
        result.started = QProcess::startDetached(configured, {});
        return result;
    }
    for (const QString& name : KNOWN_PROGRAMS) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) continue;
        result.program = path;
        result.started = QProcess::startDetached(path, {});
        return result;
    }
    return result;
}

} // namespace kv::sysinfo
