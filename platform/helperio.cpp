/*
 * Blocking I/O helpers that loop until a whole buffer has moved, and a launcher for a helper
 * program that talks over one descriptor. spawnHelper runs exe with mode as its only argument,
 * with stdin and stdout both on fd and stderr sent to /dev/null, and returns the child's pid or
 * -1.
 */
#include "platform/helperio.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace kv::helperio {

bool readFully(int fd, void* data, size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        // An interrupted call is retried; a read of 0 means end of file before n bytes, reported
        // as failure.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool writeFully(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t r = ::write(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

pid_t spawnHelper(const QString& exe, const char* mode, int fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The same descriptor becomes both stdin and stdout in the child, so one socket or pipe
    // carries both directions.
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray path = QFile::encodeName(exe);
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(mode), nullptr};
    pid_t pid = -1;
    // The child gets this process's environment; on failure pid is not used and -1 is returned.
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

} // namespace kv::helperio
