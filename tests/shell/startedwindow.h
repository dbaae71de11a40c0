// A main window started in the test's program folder with its settings files present, so the
// start-up shows no message.
#pragma once

#include "testenv.h"

#include "platform/settingsstore.h"
#include "platform/toolbars.h"
#include "shell/globals.h"
#include "shell/kolvanex1.h"
#include "shell/settingsfiles.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace kvtest {

class StartedWindowTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(programDir());
        kv::settingsstore::setValue(kv::startup::REMEMBERED_KEY, QString());
        kv::ColorScheme c;
        kv::ProgramOptions o;
        kv::settings::setDefaultOptions(o, programDir());
        o.STARTTIPS_FLG = false;
        kv::settings::writeColorsFile(path("Colors.INI"), c);
        kv::settings::writeOptionsFile(path("Options.INI"), o);
    }
    void TearDown() override {
        window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QDir::setCurrent(m_oldCwd);
        ProgramFolderTest::TearDown();
    }
    kv::Kolvanex1& start() {
        window = std::make_unique<kv::Kolvanex1>(QStringList{});
        window->Form_Load();
        window->Form_Activate();
        dialogs->clear();
        return *window;
    }
    // The bars shown, by number.
    QList<int> visibleBars() const {
        QList<int> bars;
        for (int n = 1; n <= 8; ++n)
            if (window->ToolBarComp1->barVisible(n)) bars << n;
        return bars;
    }

    std::unique_ptr<kv::Kolvanex1> window;
    QString m_oldCwd;
};

} // namespace kvtest
