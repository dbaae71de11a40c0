// Opening a user's file for reading. Only regular files are opened: a FIFO would hold the reader in open()
// until some writer appears, and a device such as /dev/zero gives bytes without end.
#pragma once

#include <QString>

class QFile;

namespace kv::userfile {

enum class Opened { Ok, Missing, Folder, NotRegular, Denied, Failed };

// Opens `path` (links followed) read-only into `file` when it names a regular file. Anything else is
// refused without being opened for reading, so the call never waits. On failure `reason` gets the words
// for it ("file to open is a directory", "file to open is not a regular file", the system's text).
Opened openForReading(QFile& file, const QString& path, QString* reason = nullptr);

// The same as a descriptor (O_CLOEXEC, blocking reads); -1 on failure with errno set (ENOENT, EACCES,
// EISDIR for a folder, EINVAL for a FIFO, device or socket).
int openDescriptor(const QString& path);

// True when `path` names a regular file (links followed).
bool isRegular(const QString& path);

} // namespace kv::userfile
