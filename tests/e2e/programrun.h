// Starting the built program from a test's own program folder, as a user's installation would run it.
#pragma once

#include "core/globals.h"
#include "core/settingsfiles.h"
#include "core/startup.h"
#include "tests/support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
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

// A program folder `prog` inside `root` as an installation has it: the built files named (below the program
// folder, e.g. "/Kolvanex", "/Bmps"), settings files that leave the start-up nothing to report (after
// `adjust` changed the options) and the folder remembered from an earlier start.
inline void installProgram(const QString& root, const QString& prog, const QStringList& files,
                           const std::function<void(kv::ProgramOptions&)>& adjust = {}) {
    QDir().mkpath(prog);
    for (const QString& file : files) {
        const QFileInfo built(kvtest::programPath(file));
        if (built.isDir()) {
            QDir().mkpath(prog + file);
            for (const QString& f : QDir(built.filePath()).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(built.filePath() + "/" + f, prog + file + "/" + f));
        } else {
            ASSERT_TRUE(QFile::copy(built.filePath(), prog + file)) << file.toStdString();
            QFile::setPermissions(prog + file, QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    kv::ColorScheme colors;
    kv::ProgramOptions options;
    kv::settings::setDefaultOptions(options, prog);
    options.STARTTIPS_FLG = false;
    if (adjust) adjust(options);
    kv::settings::writeColorsFile(prog + "/Colors.INI", colors);
    kv::settings::writeOptionsFile(prog + "/Options.INI", options);
    rememberProgramFolder(root + "/config", prog);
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
