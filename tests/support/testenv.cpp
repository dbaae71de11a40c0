/*
 * File helpers, and the per-test fixture: a fresh temporary program folder under the scratch root,
 * marked with a Kolvanex file, with reset globals pointing there.
 */
#include "testenv.h"

#include "core/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failing ASSERT returns only from this helper; the caller's test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void ProgramFolderTest::SetUp() {
    m_dir = std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/prog-XXXXXX"));
    ASSERT_TRUE(m_dir->isValid());
    writeFile(path(QStringLiteral("Kolvanex")), "");
    // Reset first, so PROGRAM_PATH set next survives it.
    kv::resetGlobals();
    kv::G().PROGRAM_PATH = programDir();
    dialogs = std::make_unique<kv::dialogs::ScriptedResponder>();
}

void ProgramFolderTest::TearDown() {
    dialogs.reset();
    m_dir.reset();
}

} // namespace kvtest
