// The selection window tests' fixture: a started main window, real picture and media files in folders of
// the program folder, and the selection window opened the way the tools open it.
#pragma once

#include "browsetest.h"

#include "browse/select1.h"
#include "frame/mdiform1.h"
#include "platform/widgets/shellviews.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMimeData>

namespace kvtest {

class SelectTest : public ExplorerTest {
  protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        start();
    }
    void TearDown() override {
        kv::Select1::setDragStarter({});
        delete kv::MDIForm1::instance();
        ExplorerTest::TearDown();
    }

    // Opens the selection window through the main window and waits until its file list has read its folder.
    kv::Select1& openSelect() {
        window->mnuSelect_Click();
        kv::Select1* s = kv::Select1::openWindow();
        EXPECT_NE(s, nullptr);
        waitListed(*s);
        return *s;
    }
    void waitListed(kv::Select1& s) {
        EXPECT_TRUE(waitUntil([&] { return s.PTxShList1->isLoaded(); }));
    }
    // Moves the window's file list to a folder and waits for its items.
    void showIn(kv::Select1& s, const QString& dir) {
        ASSERT_TRUE(s.showFolder(dir)) << dir.toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return QDir(s.PTxShList1->folderPath()) == QDir(dir) && s.PTxShList1->isLoaded();
        })) << dir.toStdString();
    }
    // A small real picture.
    QString picture(const QString& file, int width = 16, int height = 12) {
        QDir().mkpath(QFileInfo(file).path());
        QImage img(width, height, QImage::Format_RGB888);
        img.fill(QColor(30, 140, 90));
        EXPECT_TRUE(img.save(file, "PNG")) << file.toStdString();
        return file;
    }
    // A folder of files: names ending in ".png" or ".jpg" are real pictures, the rest hold a few bytes.
    QString folderOf(const QString& name, const QStringList& files) {
        const QString dir = path(name);
        QDir().mkpath(dir);
        for (const QString& f : files) {
            const QString file = dir + QLatin1Char('/') + f;
            if (f.endsWith(QLatin1String(".png")) || f.endsWith(QLatin1String(".jpg")))
                picture(file);
            else
                writeFile(file, "data");
        }
        return dir;
    }
    QString favorites() const { return programDir() + QStringLiteral("/FavoriteLists"); }
    QString listFile(const QString& name) const { return favorites() + QLatin1Char('/') + name + ".FLST"; }
    static QStringList entriesOf(const kv::Select1& s) { return s.entries(); }
};

} // namespace kvtest
