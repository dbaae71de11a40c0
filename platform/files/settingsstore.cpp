#include "platform/files/settingsstore.h"

#include "platform/files/textfile.h"
#include "platform/files/userfile.h"

#include <QStandardPaths>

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

void setValue(const QString& name, const QString& text) {
    const std::unique_ptr<QSettings> s = open();
    if (!s) return;
    s->beginGroup(QLatin1String(kSection));
    s->setValue(name, text);
    s->sync();
}

} // namespace kv::settingsstore
