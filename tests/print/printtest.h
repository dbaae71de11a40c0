// The print tests' fixture: a started main window on the print tab, and real picture files to put on
// the page.
#pragma once

#include "mainwindowtest.h"

#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "print/printpanel.h"
#include "core/globals.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace kvtest {

class PrintTabTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        start();
    }

    kv::PrintPanel& page() { return *window->print; }

    // A picture file; an 8-bit picture is saved with a palette.
    QString picture(const QString& name, int width, int height, int bits = 24, QColor color = Qt::red) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(color);
        if (bits <= 8) image = image.convertToFormat(QImage::Format_Indexed8);
        const QString file = path(name);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return file;
    }
    // A PNG cut off in the middle of its pixel data.
    QString truncatedPicture(const QString& name) {
        const QString whole = picture(QStringLiteral("whole-") + name, 300, 200, 24, Qt::blue);
        QImage noisy(300, 200, QImage::Format_RGB888);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) noisy.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        noisy.save(whole);
        QByteArray bytes = readFile(whole);
        bytes.truncate(bytes.size() / 2);
        writeFile(path(name), bytes);
        return path(name);
    }

    // Puts the pictures on the page as the print entry does, and lays it out.
    void putOnPage(const QStringList& files) {
        for (const QString& f : files) page().List3->addItem(f);
        page().InitPrint();
    }

    // The window shown and active on the print tab, so clicks and keys reach the controls.
    void showPrintTab() {
        window->show();
        window->TabStrip1->selectTab(4);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void clickPreview(int i) { QTest::mouseClick(page().Image5[static_cast<size_t>(i)]->viewport(), Qt::LeftButton); }

    // Types a value into a field and leaves it with Tab, as a user does.
    void typeInto(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus());
    }

    QString field(int i) { return page().Text1[static_cast<size_t>(i)]->text(); }
};

} // namespace kvtest
