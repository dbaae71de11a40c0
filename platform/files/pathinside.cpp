/*
 * Path checks all share resolved(): it canonicalises the existing head of a path and appends the
 * unmade tail. liesWithin() compares these forms as prefixes, and sameFile() prefers device and
 * inode.
 */
#include "platform/files/pathinside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kv::pathinside {

QString resolved(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Walks up to the nearest existing ancestor. For /a/b/c where only /a exists, rest becomes
    // "/b/c".
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    // Cleared so the root's slash isn't doubled: "" plus "/x" gives "/x".
    if (canonical == QLatin1String("/")) canonical.clear();
    return canonical + rest;
}

bool liesWithin(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString p = resolved(path);
    const QString f = resolved(folder);
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

bool sameFile(const QString& a, const QString& b) {
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
    struct stat sa {}, sb {};
    const bool ea = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool eb = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A path that exists never matches one that doesn't.
    if (ea != eb) return false;
    return resolved(a) == resolved(b);
}

} // namespace kv::pathinside
