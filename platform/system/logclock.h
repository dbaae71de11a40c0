// The clock the log files stamp their lines with ("MM-DD-YYYY", "HH:MM:SS", 24-hour). One routine for the
// batch, e-mail and page logs, so they agree; tests fix the clock to get stable lines.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace kv::logclock {

using Clock = std::function<QDateTime()>;

// The local time now, or what a test set.
QDateTime now();
// A test sets a fixed clock; an empty function restores the real one.
void setClock(Clock clock);

QString logDate(const QDateTime& when); // "01-02-2031"
QString logTime(const QDateTime& when); // "03:04:05"
inline QString logDate() { return logDate(now()); }
inline QString logTime() { return logTime(now()); }

// A number as the logs and messages join it: one blank before it (the minus sign takes that place).
QString blankLed(qint64 n); // 5 -> " 5", -5 -> "-5"

// Holds a fixed clock for one scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& fixed) { setClock([fixed] { return fixed; }); }
    ~ScopedClock() { setClock({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace kv::logclock
