// What a run leaves beside a user's files while it writes, and what a killed run left of it. Such an
// entry's name carries the program's mark and the number of the process that wrote it
// ("<name>.kolvane-<tag>-<pid>-<8 hex digits>", hidden by a leading "." where asked), so a user can tell
// it, and a later run of the same road removes it once that process has ended; a second copy of the
// program at work meanwhile keeps its own. A name too long for such an entry to fit the system's bound
// (255 bytes) stands in it cut short, followed by "~" and 8 hex digits of the whole name. The program's
// private work folders carry an owner file instead.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::leftovers {

// A name beside `path` that no entry has: "<folder>/[.]<file name>.kolvane-<tag>-<pid>-<8 hex digits>",
// with room left for a further "." and six letters or digits (the zip library's work file beside it).
QString sibling(const QString& path, const QString& tag, bool hidden);

// The file name as such entries carry it: the name itself, or cut short as said above when it is long.
QString fittedName(const QString& fileName, const QString& tag);

// Whether the process of that number still runs (one of another user counts as running).
bool running(qint64 pid);

// The entries of `folder` named as sibling() names them with `tag`, for the file name `file` (any name
// when empty; its cut form too), whose process has ended. Six letters or digits after a further "." (the zip library's work
// file for such a name) count too. Links are never listed.
QStringList ended(const QString& folder, const QString& tag, const QString& file = {});

// Removes the regular files ended() lists for each tag; the count removed.
int removeEndedFiles(const QString& folder, const QStringList& tags, const QString& file = {});

// The file in a private work folder that names its process, and its line: this process's number and
// start time.
inline constexpr const char* OWNER_FILE = "owner";
QByteArray ownerRecord();
// Removes each folder directly below `parent` whose name ends in "-" and six letters or digits and whose
// owner file names a process that has ended, or a later one of the same number.
void removeEndedFolders(const QString& parent);

// The places of this process's work files, noted in a file of its own in `folder` (the program's data
// folder sets it at start), so that the next start finds what a killed run left wherever it wrote. Until
// it is set nothing is noted.
void setPlacesFolder(const QString& folder);
// Notes the folder of a work file this process is about to make there (sibling() does so for its names).
void notePlace(const QString& folder);
// The folders noted by processes that have ended (their notes go); a running copy's notes stay.
QStringList takeEndedPlaces();

} // namespace kv::leftovers
