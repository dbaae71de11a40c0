#include "core/receivedfiles.h"

#include "platform/files/pathinside.h"
#include "platform/files/textfile.h"
#include "platform/system/errors.h"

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

QString& listFile() {
    static QString path;
    return path;
}

// The folders the list file keeps; none when there is no list yet or it cannot be read.
QStringList listedFolders() {
    if (listFile().isEmpty()) return {};
    try {
        return textfile::readLines(listFile());
    } catch (const KvError&) {
        return {};
    }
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

void useListFile(const QString& path) {
    listFile() = path;
}

void rememberFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString whole = QFileInfo(folder).absoluteFilePath();
    addFolder(whole);
    if (listFile().isEmpty()) return;
    // One folder a line: a name with a line break in it cannot be kept as one.
    if (whole.contains(QLatin1Char('\n')) || whole.contains(QLatin1Char('\r')))
        throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("The Received Folder cannot be Remembered - ") + whole);
    if (listedFolders().contains(whole)) return;
    // Appended, so a copy of the program running beside this one keeps what it added.
    textfile::appendLine(listFile(), whole);
}

bool contains(const QString& path) {
    if (path.isEmpty()) return false;
    if (files().contains(pathinside::resolved(path))) return true;
    for (const QString& f : std::as_const(folders()))
        if (pathinside::liesWithin(path, f)) return true;
    const QStringList listed = listedFolders();
    for (const QString& f : listed)
        if (!f.trimmed().isEmpty() && pathinside::liesWithin(path, f)) return true;
    return false;
}

void clear() {
    folders().clear();
    files().clear();
    listFile().clear();
}

} // namespace kv::received
