// The file work of the batch runs, with no window: names and numbers of the runs, the free-space check,
// and renames and copies that never replace a file unless asked to. Failures carry the runtime-style
// numbers and descriptions the logs show.
#pragma once

#include <QString>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <functional>

namespace kv::batch {

// The zero padding put before every running number of a rename run of n files.
QString renamePadding(qsizetype n);

// The text after the last "/" (the whole text without one), and before it ("" without one).
QString afterLastSlash(const QString& path);
QString beforeLastSlash(const QString& path);

// A path as one log line shows it: line breaks and direction marks escaped, so every entry stays one line
// and reads as it is.
QString logPath(const QString& path);

// Free bytes of the file system that holds `folder` (or its nearest existing parent); -1 when unknown.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
qint64 freeBytes(const QString& folder);
// Tests set another probe; an empty function restores freeBytes.
void setFreeSpaceProbe(FreeSpaceProbe probe);

// Whether the listed files fit into `folder`: free KB (rounded, halves to even) less the reserve of
// 100000 bytes must hold the sum of the files' sizes in KB (fractions kept). A file that cannot be looked
// at, or an unknown free space, ends the check with the result so far.
bool CheckFreeSpace(const QString& folder, const QStringList& files);

// A failed file operation: the number and description of its log line.
struct FileError {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};
FileError errorFromErrno(int err);

// The files a run reads, known by identity (device and inode, links followed), so a target can be told
// to be one of them however it is spelled. One look at each file when made.
class RunInputs {
  public:
    explicit RunInputs(const QStringList& files);
    // The index of the listed file that `path` names (-1: none, or nothing there).
    qsizetype indexOf(const QString& path) const;

  private:
    QHash<QPair<quint64, quint64>, qsizetype> m_ids;
};

// Moves `from` to `to` without ever replacing a file at `to` (58 when one is there). Across file
// systems the file is copied to a hidden file in the target's folder, checked, linked to its name and
// only then is the source removed.
FileError moveNoReplace(const QString& from, const QString& to);

// Copies `from` to `to` through a hidden file in the target's folder, so `to` only ever holds a complete
// copy. replace: a file at `to` is replaced; otherwise it stays and the copy fails with 58.
FileError copyFile(const QString& from, const QString& to, bool replace);

// A name beside `path` that nothing uses, hidden (a leading dot), for work files and set-aside files:
// ".<name>.kolvane-<tag>-<pid>-<8 hex digits>".
QString hiddenSibling(const QString& path, const QString& tag);
// Removes from the folder the work files ("work") and copies on their way ("part") that a run of an
// ended process left there; a set-aside file ("replaced") may be a user's only copy and stays. The count.
int removeEndedWork(const QString& folder);
// What a killed rename left in the folder: a file it set aside for a Yes to replace goes back to its name
// when that name is still free (the run stopped before the new file took it), else it is removed (the
// replace was done). A folder is never removed. The count settled.
int settleEndedSetAside(const QString& folder);

} // namespace kv::batch
