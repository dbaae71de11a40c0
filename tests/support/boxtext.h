// A message box's text as the box lays it out. The box breaks a long message into lines at its blanks and
// cuts a word wider than it can grow (a long path) where it must: where two lines meet there was a blank,
// or nothing at all, so lines joined again with a blank read a cut path wrong.
#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// Whether `shown` (the box's text) is `text` broken into lines so: each line break of `shown` stands for a
// blank or a line break of `text`, or for nothing where a word was cut.
inline testing::AssertionResult brokenFrom(const QString& shown, const QString& text) {
    qsizetype i = 0, j = 0;
    while (i < shown.size() && j < text.size()) {
        if (shown.at(i) == text.at(j) || (shown.at(i) == QLatin1Char('\n') && text.at(j) == QLatin1Char(' '))) {
            ++i;
            ++j;
        } else if (shown.at(i) == QLatin1Char('\n') && i > 0 && shown.at(i - 1) != QLatin1Char(' ')) {
            ++i; // a word cut
        } else {
            break;
        }
    }
    if (i == shown.size() && j == text.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the box shows\n"
                                       << shown.toStdString() << "\nin place of\n"
                                       << text.toStdString();
}

} // namespace kvtest
