// The rules behind the main window's file commands and their dialogs: copying without replacing, moving to
// the desktop's trash, making a new folder, renaming in place and describing a file's picture values. No
// window here; the commands (shell/kolvanex1_files.cpp) and the dialogs show the texts.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kv {
class ImagingBitmap;
}

namespace kv::browse {

// ---------------------------------------------------------------------------------------------- copy
inline const QString COPY_ERROR_TEXT = QStringLiteral("Error Copying File - ");

// Copies a file under a new name; an existing target is never replaced and a failed copy leaves no target.
// On failure `reason` says why ("A File with this Name already exists - <target>", "File not Found" or the
// system's text).
bool copyFileNoReplace(const QString& source, const QString& target, QString* reason);

// --------------------------------------------------------------------------------------------- trash
inline const QString TRASH_QUESTION = QStringLiteral("Are you sure you want to move this File to the Trash - ");
inline const QString TRASH_ERROR = QStringLiteral("Error Moving File to the Trash - ");

// Moves one existing regular file (never a folder, never a pattern) to the desktop's trash. On failure
// `reason` says why; the file is then where it was.
bool moveFileToTrash(const QString& path, QString* reason);
// What does the move; tests give one that fails. Empty restores QFile::moveToTrash.
using TrashMover = std::function<bool(const QString& path, QString* reason)>;
void setTrashMover(TrashMover mover);

// ---------------------------------------------------------------------------------------- new folder
inline const QString NEW_FOLDER_NAME = QStringLiteral("New Folder");

struct FolderError {
    int number = 0; // 0: made
    QString description;
};
// The error number and description an errno of mkdir(2) stands for (75 exists, 76 path not found, 70
// permission denied, 61 disk full, 57 for the rest).
FolderError folderError(int err);
// Makes "New Folder" in `folder` without touching the working directory.
FolderError makeNewFolder(const QString& folder);

// -------------------------------------------------------------------------------------------- rename
enum class RenameStatus { Renamed, Blank, FolderPath, Exists, SourceMissing, Failed };
struct RenameResult {
    RenameStatus status = RenameStatus::Failed;
    QString newPath;
    int number = 0; // for Failed
    QString description;
};
// The path a typed name gives: the old folder, the name as typed, and the old extension of the file-name
// part (1 to 11 characters upper-case, a longer one as it stands, none gives no dot).
QString renameTargetPath(const QString& oldPath, const QString& typed);
// A typed name that would name another folder or the folder itself.
bool isFolderPathName(const QString& typed);
// Renames in place with one rename that never replaces a file.
RenameResult renameFile(const QString& oldPath, const QString& typed);

// ---------------------------------------------------------------------------------------- properties
// The name of a file-format number ("Unknown format" for numbers without one).
QString GetFormatName(int format);
// A number grouped in the default locale with two decimals (1,234,567.00).
QString groupedNumber(qint64 value);

// The nine values of a picture, in row order.
std::array<QString, 9> pictureValues(const ImagingBitmap& bitmap);

} // namespace kv::browse
