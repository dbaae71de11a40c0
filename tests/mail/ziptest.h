// Archives made by Python's zipfile for the zip layer's tests (Debian's /usr/bin/python3).
#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// Runs a Python snippet with `path` bound to the archive path; fails the test when it fails.
inline void pythonZip(const QString& path, const QString& body) {
    const QString script = QStringLiteral("import zipfile, sys\npath = sys.argv[1]\n") + body;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// An archive whose members are (name, bytes) pairs given as Python literal text.
inline void pythonZipMembers(const QString& path, const QString& pairs) {
    pythonZip(path, QStringLiteral("with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                   "    for n, b in %1:\n        z.writestr(n, b)\n")
                        .arg(pairs));
}

} // namespace kvtest
