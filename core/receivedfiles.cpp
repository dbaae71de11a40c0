#include "core/receivedfiles.h"

#include "platform/files/pathinside.h"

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

} // namespace

void addFolder(const QString& folder) {
    // Kept as named: the folder may not exist yet, and what it resolves to is looked at when asked.
    if (!folder.isEmpty() && !folders().contains(folder)) folders() << folder;
}

void addFiles(const QStringList& list) {
    for (const QString& f : list)
        if (!f.isEmpty()) files().insert(pathinside::resolved(f));
}

bool contains(const QString& path) {
    if (path.isEmpty()) return false;
    if (files().contains(pathinside::resolved(path))) return true;
    for (const QString& f : std::as_const(folders()))
        if (pathinside::liesWithin(path, f)) return true;
    return false;
}

void clear() {
    folders().clear();
    files().clear();
}

} // namespace kv::received
