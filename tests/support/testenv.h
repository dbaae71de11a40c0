// Test environment: every test process gets its own HOME and XDG folders; every test its own
// program folder, fresh globals and a scripted dialog responder.
#pragma once

#include "platform/system/errors.h"
#include "platform/dialogs/scripteddialogs.h"
#include "qtprinters.h"
#include "testpaths.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kvtest {

// The per-process scratch root (HOME and XDG folders live below it).
QString scratchRoot();
// The per-process runtime folder (XDG_RUNTIME_DIR), on a short path of its own: a socket's path must fit
// 108 bytes whatever TMPDIR is.
QString socketRoot();

// Writes bytes to a file, creating folders; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's program folder (holds a "Kolvanex" file so start-up recognises it).
    QString programDir() const { return m_dir->path(); }
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::dialogs::ScriptedResponder> dialogs;
};

// The error number a call raises; 0 when it succeeds.
inline int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const kv::KvError& e) {
        return e.number();
    }
    return 0;
}

// Whether file permissions can refuse this process (they cannot refuse root). When they cannot, the run
// says which case went unchecked, so a run as root does not pass over it in silence.
inline bool permissionsRefuse(const char* unchecked) {
    if (::geteuid() != 0) return true;
    std::printf("[ NOT RUN  ] %s: permissions cannot refuse root\n", unchecked);
    ::testing::Test::RecordProperty("not_run_as_root", unchecked);
    return false;
}

} // namespace kvtest
