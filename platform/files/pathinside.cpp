#include "platform/files/pathinside.h"

#include <QDir>
#include <QFileInfo>

namespace kv::pathinside {

QString resolved(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical == QLatin1String("/")) canonical.clear();
    return canonical + rest;
}

bool liesWithin(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString p = resolved(path);
    const QString f = resolved(folder);
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

} // namespace kv::pathinside
