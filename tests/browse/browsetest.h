// The explorer tests' fixture: a main window started in the test's program folder with its settings
// files present (so the start-up shows no message), a folder of real files, and a recorder in place of
// the desktop's opener and of the frame's window list.
#pragma once

#include "mainwindowtest.h"
#include "waituntil.h"

#include "browse/explorerpanel.h"
#include "browse/openfile.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <functional>

namespace kvtest {

class ExplorerTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        kv::browse::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return openerAnswer;
        });
        kv::browse::setCaptionFocuser([this](const QString& caption) {
            askedCaptions << caption;
            return windowCaptions.contains(caption);
        });
    }
    void TearDown() override {
        window.reset();
        kv::browse::setUrlOpener({});
        kv::browse::setCaptionFocuser({});
        MainWindowTest::TearDown();
    }
    kv::ExplorerPanel& explorer() { return *window->explorer; }
    // A folder of files below the program folder, made with its files.
    QString makeFolder(const QString& name, const QStringList& files) {
        const QString dir = path(name);
        QDir().mkpath(dir);
        for (const QString& f : files)
            writeFile(dir + QLatin1Char('/') + f, "x");
        return dir;
    }
    // Moves the list to a folder and waits until it has read it.
    void showFolder(const QString& dir) {
        ASSERT_TRUE(explorer().setCurrentFolder(dir));
        ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->isLoaded(); })) << dir.toStdString();
    }
    QStringList listedNames() {
        QStringList names;
        for (int i = 0; i < explorer().PTxShList1->itemCount(); ++i)
            names << QFileInfo(explorer().PTxShList1->itemPath(i)).fileName();
        names.sort();
        return names;
    }

    QList<QUrl> opened;
    bool openerAnswer = true;
    QStringList askedCaptions;
    QStringList windowCaptions;
};

} // namespace kvtest
