// A main window started in the test's program folder (the current folder, nothing remembered), with
// the settings files written from `options` and `colors` so the start-up shows no message.
#pragma once

#include "testenv.h"

#include "platform/files/settingsstore.h"
#include "platform/widgets/shellviews.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace kvtest {

class MainWindowTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(programDir());
        kv::settingsstore::setValue(kv::startup::REMEMBERED_KEY, QString());
        kv::settings::setDefaultOptions(options, programDir());
        options.STARTTIPS_FLG = false;
        // The folder tree starts at the test's own folder, so a search never walks the machine.
        kv::ShellTree::setRootFolder(programDir());
    }
    void TearDown() override {
        window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QDir::setCurrent(m_oldCwd);
        kv::ShellTree::setRootFolder(QStringLiteral("/"));
        ProgramFolderTest::TearDown();
    }
    void writeSettings() {
        kv::settings::writeColorsFile(path("Colors.INI"), colors);
        kv::settings::writeOptionsFile(path("Options.INI"), options);
    }
    // Loads and activates the window with the program folder as it is; the dialogs it showed stay recorded.
    kv::Kolvanex1& launch(const QStringList& args = {}) {
        window = std::make_unique<kv::Kolvanex1>(args);
        window->Form_Load();
        window->Form_Activate();
        return *window;
    }
    // Writes the settings files, then starts the window with a clean dialog record.
    kv::Kolvanex1& start(const QStringList& args = {}) {
        writeSettings();
        launch(args);
        dialogs->clear();
        return *window;
    }

    kv::ProgramOptions options;
    kv::ColorScheme colors;
    std::unique_ptr<kv::Kolvanex1> window;
    QString m_oldCwd;
};

} // namespace kvtest
