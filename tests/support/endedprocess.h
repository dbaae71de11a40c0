// Process numbers for the tests of what a killed run leaves: one of a process that has ended (a child
// started and waited for), and this process's own.
#pragma once

#include <QString>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

inline qint64 endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

inline qint64 ownPid() { return ::getpid(); }

// A leftover's name as the program gives it: "<lead><file>.kolvane-<tag>-<pid>-<8 hex digits>".
inline QString leftoverName(const QString& lead, const QString& file, const QString& tag, qint64 pid,
                            const QString& hex = QStringLiteral("0123abcd")) {
    return lead + file + QStringLiteral(".kolvane-") + tag + QLatin1Char('-') + QString::number(pid) +
           QLatin1Char('-') + hex;
}

} // namespace kvtest
