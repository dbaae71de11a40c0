// Opening a user's file for reading. Only regular files are opened: a FIFO would hold the reader in open()
// until some writer appears, and a device such as /dev/zero gives bytes without end.
#pragma once

#include <QString>

class QFile;

namespace kv::userfile {

enum class Opened { Ok, Missing, Folder, NotRegular, Denied, TooLarge, Failed };

// No bound on the size.
inline constexpr qint64 ANY_SIZE = -1;

// Opens `path` (links followed) read-only into `file` when it names a regular file of at most `maxBytes`
// (looked at on the opened handle). Anything else is refused without being opened for reading, so the call
// never waits. On failure `reason` gets the words for it ("file to open is a directory", "file to open is
// not a regular file", "file is too large", the system's text).
Opened openForReading(QFile& file, const QString& path, QString* reason = nullptr, qint64 maxBytes = ANY_SIZE);

// The same as a descriptor (O_CLOEXEC, blocking reads); -1 on failure with errno set (ENOENT, EACCES,
// EISDIR for a folder, EINVAL for a FIFO, device or socket, EFBIG over `maxBytes`).
int openDescriptor(const QString& path, qint64 maxBytes = ANY_SIZE);

// What opening `path` would meet, looked at without opening it, for a reader that opens the file by its
// name itself: Ok for a regular file of at most `maxBytes`, otherwise the refusal and its words, as above.
Opened examine(const QString& path, QString* reason = nullptr, qint64 maxBytes = ANY_SIZE);

} // namespace kv::userfile
