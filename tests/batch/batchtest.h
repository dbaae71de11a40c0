// The batch tests' fixture: a started main window on the batch tab, folders and files to work on, a
// fixed log clock.
#pragma once

#include "mainwindowtest.h"

#include "batch/batchfiles.h"
#include "batch/distributepanel.h"
#include "platform/system/logclock.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace kvtest {

// Each test starts the main window with the log clock fixed and switches to tab 6. The helpers
// drive that tab's controls and read back its lists.
class BatchTabTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The clock is set before start() so every log line carries the fixed time that STAMP
        // spells out.
        clock = std::make_unique<kv::logclock::ScopedClock>(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
        start();
        window->TabStrip1->selectTab(6);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the free-space check is given an empty function, and the
        // clock goes before the window.
        kv::batch::setFreeSpaceProbe({});
        clock.reset();
        MainWindowTest::TearDown();
    }

    kv::DistributePanel& tab() { return *window->distribute; }

    // A folder below the program folder, made when missing.
    QString folder(const QString& name) {
        // mkpath also succeeds on a folder that already exists, so one name may be asked for
        // twice.
        QDir().mkpath(path(name));
        return path(name);
    }
    QString file(const QString& p, const QByteArray& bytes = "data") {
        writeFile(p, bytes);
        return p;
    }
    QString picture(const QString& p, const char* format, int w = 40, int h = 30) {
        QImage image(w, h, QImage::Format_RGB32);
        // Each pixel gets its own colour, so a wrong size or turn shows up in the pixels: at (10,
        // 5) red is 60, green 40 and blue 15.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x * 6 % 256, y * 8 % 256, (x + y) % 256));
        // The parent folder is made first because QImage::save does not create folders.
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(image.save(p, format)) << p.toStdString();
        return p;
    }
    void list(const QStringList& files) {
        for (const QString& f : files)
            tab().AddtoDistList(f);
    }
    // A mode button pressed with the mouse.
    void mode(int i) { QTest::mouseClick(tab().BatchBtn[static_cast<size_t>(i)], Qt::LeftButton); }
    // A real mouse click, so the run button's click handler runs as it does for a user.
    void run() { QTest::mouseClick(tab().DstFuncBtn, Qt::LeftButton); }
    QStringList logLines() {
        QStringList out;
        // List8_1 holds the log lines and List8_0 holds the listed files.
        for (int i = 0; i < tab().List8_1->count(); ++i)
            out << tab().List8_1->item(i)->text();
        return out;
    }
    QStringList fileEntries() {
        QStringList out;
        for (int i = 0; i < tab().List8_0->count(); ++i)
            out << tab().List8_0->item(i)->text();
        return out;
    }
    QString status() { return tab().Label6[0]->text(); }
    QStringList names(const QString& dir) {
        // Lists files only, hidden and system ones included, sorted by name; folders are left out.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The suffix that log lines carry under the fixed clock.
    static constexpr const char* STAMP = " - 01-02-2031  03:04:05";
    std::unique_ptr<kv::logclock::ScopedClock> clock;
};

// The tab in its convert mode, shown; a type and bits chosen in its two boxes.
class BatchConvertModeTest : public BatchTabTest {
  protected:
    void SetUp() override {
        BatchTabTest::SetUp();
        window->show();
        mode(2);
    }
    // findText gives -1 for an unknown caption, and that clears the box's choice rather than
    // keeping the old one.
    void choose(const QString& type, const QString& bits) {
        tab().CMBCNVTYPE->setCurrentIndex(tab().CMBCNVTYPE->findText(type));
        tab().CMBCNVBIT->setCurrentIndex(tab().CMBCNVBIT->findText(bits));
    }
};

} // namespace kvtest
