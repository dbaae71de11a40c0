#include "core/receivedfiles.h"

#include "platform/files/pathinside.h"
#include "platform/files/textfile.h"
#include "platform/system/errors.h"

#include <QFileInfo>
#include <QSet>
#include <utility>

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

QStringList& failClosedFolders() {
    static QStringList list;
    return list;
}

std::function<void(const QString&)>& unreadableNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

bool& unreadableSaid() {
    static bool said = false;
    return said;
}

// The folders the list file keeps; none when there is no list yet. `readable` tells whether a list that
// exists could be read.
QStringList listedFolders(bool* readable = nullptr) {
    if (readable) *readable = true;
    if (listFile().isEmpty()) return {};
    try {
        QStringList lines = textfile::readLines(listFile());
        unreadableSaid() = false;
        return lines;
    } catch (const KvError& e) {
        if (e.number() == ERR_FILE_NOT_FOUND && !QFileInfo(listFile()).isSymLink()) return {};
        if (readable) *readable = false;
        if (!std::exchange(unreadableSaid(), true) && unreadableNotice())
            unreadableNotice()(QStringLiteral("The List of Received Files cannot be Read - ") + listFile() +
                               QStringLiteral(" - ") + e.description() +
                               QStringLiteral("\nEvery File below the Program's Attachment Folders counts as "
                                              "Received: its Pages run no Script."));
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

void useListFile(const QString& path, const QStringList& failClosed,
                 const std::function<void(const QString&)>& unreadable) {
    listFile() = path;
    failClosedFolders() = failClosed;
    unreadableNotice() = unreadable;
    unreadableSaid() = false;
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
    bool readable = true;
    const QStringList listed = listedFolders(&readable);
    for (const QString& f : listed)
        if (!f.trimmed().isEmpty() && pathinside::liesWithin(path, f)) return true;
    // A list that cannot be read says nothing: what may have come by mail counts as received.
    if (!readable)
        for (const QString& f : std::as_const(failClosedFolders()))
            if (pathinside::liesWithin(path, f)) return true;
    return false;
}

void clear() {
    folders().clear();
    files().clear();
    listFile().clear();
    failClosedFolders().clear();
    unreadableNotice() = {};
    unreadableSaid() = false;
}

} // namespace kv::received
