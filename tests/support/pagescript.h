// Looks into a page of the web engine from a test.
#pragma once

#include "waituntil.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kvtest {

// Runs a script in the page and waits for its answer; an invalid value when none came within the bound.
// The answer is kept apart from the caller: one that comes after the bound finds nothing gone.
inline QVariant scriptAnswer(QWebEnginePage* page, const QString& code, int boundMs) {
    const auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(code, [answer](const QVariant& v) { *answer = v; });
    if (!waitUntil([&] { return answer->has_value(); }, boundMs)) {
        ADD_FAILURE() << "no answer from the page to " << code.toStdString();
        return {};
    }
    return **answer;
}

} // namespace kvtest
