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
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace kvtest {

// Counts a window's closes. The first goes through; every later one is kept from closing the window, so the
// fixture's main window, asked to close once by a test, is not closed for good when the work the close waited
// for has ended.
class CloseCounter : public QObject {
  public:
    explicit CloseCounter(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~CloseCounter() override {
        if (m_window) m_window->removeEventFilter(this);
    }
    CloseCounter(const CloseCounter&) = delete;
    CloseCounter& operator=(const CloseCounter&) = delete;
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        if (++count == 1) return false;
        e->ignore();
        return true;
    }

  private:
    QPointer<QWidget> m_window;
};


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
