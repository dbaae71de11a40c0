// Starting the built program from a test's own program folder, as a user's installation would run it.
#pragma once

#include "core/startup.h"

#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kvtest {

// Started once before from its folder: the remembered folder is the program folder. Written into the
// program's own settings file, since this process's settings object keeps the first folder it used.
inline void rememberProgramFolder(const QString& configHome, const QString& prog) {
    QSettings store(configHome + "/Kolvanex/Kolvanex.conf", QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Settings"));
    store.setValue(kv::startup::REMEMBERED_KEY, prog);
    store.endGroup();
    store.sync();
    ASSERT_EQ(store.status(), QSettings::NoError);
}

// The program's environment on the display, with HOME and the XDG folders inside root.
inline QProcessEnvironment programEnvironment(const QString& display, const QString& root, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_RUNTIME_DIR", root);
    return env;
}

// Starts prog/Kolvanex on the display with HOME and the XDG folders inside root.
inline void startProgram(QProcess& app, const QString& display, const QString& root, const QString& prog,
                         const QStringList& args) {
    app.setProcessEnvironment(programEnvironment(display, root, root));
    app.setWorkingDirectory(prog);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(prog + "/Kolvanex", args);
    ASSERT_TRUE(app.waitForStarted(10000));
}

} // namespace kvtest
