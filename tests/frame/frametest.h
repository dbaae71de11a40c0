// The frame tests' fixture: a main window started in the test's program folder, the frame loaded on
// first use, and real picture files.
#pragma once

#include "browse/browsetest.h"
#include "shell/startedwindow.h"

#include "editor/childfm1.h"
#include "frame/framechild.h"
#include "frame/mdiform1.h"
#include "frame/windowlist.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kvtest {

// The first status label's text for a window's caption: a long one is broken for a second line, so what a
// test expects does not hang on the length of the temporary folder's path.
inline QString statusCaption(const QString& caption) {
    return caption.size() > kv::STATUS_CAPTION_FIT ? kv::breakLongCaption(caption) : caption;
}
// The status panel's height (twips) for a window's caption.
inline int statusPanelHeight(const QString& caption) {
    return caption.size() > kv::STATUS_CAPTION_FIT ? kv::STATUS_PANEL_TALL_HEIGHT : kv::STATUS_PANEL_HEIGHT;
}

class FrameTest : public StartedWindowTest {
  protected:
    void SetUp() override {
        StartedWindowTest::SetUp();
        start();
    }
    void TearDown() override {
        kv::MDIForm1::setChildFactory({});
        kv::ChildFm1::setClock({});
        kv::ChildFm1::setUrlTransferTimeout(std::chrono::milliseconds(45000));
        delete kv::MDIForm1::instance();
        StartedWindowTest::TearDown();
    }
    kv::MDIForm1& frame() { return kv::MDIForm1::get(); }
    kv::ToolBarComp& tools() { return *frame().ToolBarComp1; }

    // Opens a path the way every caller does; returns the new active window.
    kv::FrameChild* open(const QString& path, bool document = false) {
        window->TEXTFILE_FLG = document;
        kv::G().CURFILE_PATH = path;
        kv::G().OPENNEWWIN_FLG = true;
        frame().NewWindowFile();
        return frame().ActiveForm();
    }
    // A picture file in the program folder.
    QString picture(const QString& name, int width = 64, int height = 48) {
        QImage img(width, height, QImage::Format_RGB888);
        img.fill(QColor(200, 120, 40));
        const QString file = path(name);
        EXPECT_TRUE(img.save(file)) << file.toStdString();
        return file;
    }
    QStringList windowCaptions() {
        QStringList out;
        for (kv::FrameChild* c : frame().childWindows())
            out << c->windowTitle();
        return out;
    }
    // The list entries 0 .. count - 1.
    QStringList listCaptions() {
        return kv::childWindowLists().CHILDWIN_CAPTIONS.mid(0, frame().NUM_CHILDWINDOWS);
    }
};

} // namespace kvtest
