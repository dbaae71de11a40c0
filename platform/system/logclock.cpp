/*
 * Gives the log files' clock and formats. now() calls a test's fixed clock when one is set,
 * otherwise local time. A mutex guards the clock against setClock on another thread.
 */
#include "platform/system/logclock.h"

#include <QLocale>
#include <QMutex>

namespace kv::logclock {

namespace {
QMutex gMutex;
Clock& clockRef() {
    static Clock clock;
    return clock;
}
} // namespace

QDateTime now() {
    QMutexLocker lock(&gMutex);
    const Clock& c = clockRef();
    // The clock runs under the lock, so a test clock must not itself call now() or setClock.
    return c ? c() : QDateTime::currentDateTime();
}

void setClock(Clock clock) {
    QMutexLocker lock(&gMutex);
    clockRef() = std::move(clock);
}

// The C locale: the log's digits never follow the user's language.
QString logDate(const QDateTime& when) { return QLocale::c().toString(when.date(), QStringLiteral("MM-dd-yyyy")); }
QString logTime(const QDateTime& when) { return QLocale::c().toString(when.time(), QStringLiteral("HH:mm:ss")); }

QString blankLed(qint64 n) { return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n); }

} // namespace kv::logclock
