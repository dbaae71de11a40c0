#include "core/receivedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kv::received {

namespace {

QStringList& folders() {
    static QStringList list;
    return list;
}

QSet<QString>& files() {
    static QSet<QString> set;
    return set;
}

// The path with links resolved where it exists, else as written (made absolute and clean).
QString key(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

void addFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString k = key(folder);
    if (!folders().contains(k)) folders() << k;
    // The folder may not exist yet: its name as written counts too.
    const QString written = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!folders().contains(written)) folders() << written;
}

void addFiles(const QStringList& list) {
    for (const QString& f : list)
        if (!f.isEmpty()) files().insert(key(f));
}

bool contains(const QString& path) {
    if (path.isEmpty()) return false;
    const QString k = key(path);
    if (files().contains(k)) return true;
    for (const QString& f : std::as_const(folders()))
        if (k.startsWith(f + QLatin1Char('/'))) return true;
    return false;
}

void clear() {
    folders().clear();
    files().clear();
}

} // namespace kv::received
