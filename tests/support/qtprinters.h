// GoogleTest prints Qt's texts as text (quoted, with escapes), not as dumps of their bytes, so a failing
// comparison in a log reads plainly. Found by argument-dependent lookup, so they live beside QString.
#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(bytes.constData(), std::size_t(bytes.size())));
}

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << ::testing::PrintToString(text.toStdString());
}

QT_END_NAMESPACE
