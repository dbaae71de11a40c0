#include "platform/system/logclock.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kv::logclock;

TEST(LogClock, FixedClockGivesTheLogsForms) {
    // Another language must not change the digits or the 24-hour form.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    {
        ScopedClock fixed(QDateTime(QDate(2031, 1, 2), QTime(15, 4, 5)));
        EXPECT_EQ(logDate(), "01-02-2031");
        EXPECT_EQ(logTime(), "15:04:05");
    }
    QLocale::setDefault(QLocale::c());
    // Back on the real clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(now(), before);
}
