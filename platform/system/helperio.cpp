/*
 * Starts the helper executable in a given mode over one socket descriptor and moves whole buffers
 * across file descriptors. readFully and writeFully loop until all of a partial transfer is done.
 * spawnHelper builds the child's environment from this process's own environment with a huge-page
 * malloc tunable added. It then wires the descriptor in as the child's standard input and output.
 */
#include "platform/system/helperio.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kv::helperio {

bool readFully(int fd, void* data, size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        // A signal interrupting the call is retried. Any other error, or a read of zero bytes at
        // the end of the stream, fails the whole transfer.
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

namespace {

// The helper's environment: this process's, with glibc's allocator asked to put its big blocks in 2 MB pages.
// A helper fills hundreds of megabytes of fresh memory with pixels, and faulting that in 4 KB at a time
// costs more than the decoding itself.
std::vector<QByteArray> helperEnvironment() {
    static const char kName[] = "GLIBC_TUNABLES=";
    static const char kHugePages[] = "glibc.malloc.hugetlb=1";
    std::vector<QByteArray> env;
    bool tuned = false;
    for (char** e = environ; *e; ++e) {
        QByteArray entry(*e);
        if (entry.startsWith(kName)) {
            // An existing tunables entry keeps its settings and gets the huge-page setting
            // appended after a colon. A bare "GLIBC_TUNABLES=" gets it with no colon.
            entry += (entry.size() > qsizetype(std::strlen(kName)) ? ":" : "") + QByteArray(kHugePages);
            tuned = true;
        }
        env.push_back(std::move(entry));
    }
    // With no tunables entry in the environment at all, a new one is added.
    if (!tuned) env.push_back(QByteArray(kName) + kHugePages);
    return env;
}

} // namespace

pid_t spawnHelper(const QString& exe, const char* mode, int fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    // Standard error is opened on /dev/null in the child, so the helper's messages are thrown
    // away.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray path = QFile::encodeName(exe);
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(mode), nullptr};
    std::vector<QByteArray> env = helperEnvironment();
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value rather than errno, and pid means
    // something only when that value is zero.
    return spawned == 0 ? pid : -1;
}

} // namespace kv::helperio
