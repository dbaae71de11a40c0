// The editing tests' fixture: picture windows on patterned pictures, real mouse events on Image1's
// viewport, and the undo limits and the work hooks put back after each test.
#pragma once

#include "frame/frametest.h"

#include "editor/undostack.h"
#include "platform/view/imageview.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>

namespace kvtest {

class EditingTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        kv::UndoFileStack::limits() = {};
        kv::G().PASTEPOINT_FLG = false;
    }
    void TearDown() override {
        // A test stopped by a failure leaves no hook holding the next test's work.
        kv::ChildFm1::setTransformHook({});
        kv::ChildFm1::setFileWorkHook({});
        kv::UndoFileStack::limits() = {};
        kv::G().PASTEPOINT_FLG = false;
        FrameTest::TearDown();
    }

    // A picture whose every pixel differs from its neighbours, so a pixel out of place shows.
    static QImage pattern(int width, int height) {
        QImage img(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5 + x / 3) & 255, (x * y + 11) & 255));
        return img;
    }
    QString patterned(const QString& name, int width = 200, int height = 150) {
        const QString file = path(name);
        EXPECT_TRUE(pattern(width, height).save(file, nullptr, 100)) << file.toStdString();
        return file;
    }
    kv::ChildFm1* openPicture(const QString& file) { return qobject_cast<kv::ChildFm1*>(open(file)); }

    static QWidget* vp(kv::ChildFm1* w) { return w->Image1->viewport(); }
    static void send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, mods);
        QApplication::sendEvent(target, &e);
    }
    static void press(kv::ChildFm1* w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(vp(w), QEvent::MouseButtonPress, p, b, b, mods);
    }
    static void moveTo(kv::ChildFm1* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
        send(vp(w), QEvent::MouseMove, p, Qt::NoButton, held);
    }
    static void release(kv::ChildFm1* w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(vp(w), QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
    }
    // A left drag through the given points, as a user's hand gives it.
    static void drag(kv::ChildFm1* w, const QList<QPoint>& points,
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(w, points.first(), Qt::LeftButton, mods);
        for (int i = 1; i < points.size(); ++i) {
            const QPoint a = points[i - 1], b = points[i];
            for (int s = 1; s <= 4; ++s)
                moveTo(w, a + (b - a) * s / 4);
        }
        release(w, points.last(), Qt::LeftButton, mods);
    }
    static void click(kv::ChildFm1* w, QPoint p, Qt::MouseButton b) {
        press(w, p, b);
        release(w, p, b);
    }

    static QImage pixels(kv::ChildFm1* w) { return w->Image1->bitmap().image(); }
    static bool samePixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        for (int r = 0; r < x.height(); ++r)
            if (memcmp(x.constScanLine(r), y.constScanLine(r), size_t(x.width()) * 4) != 0) return false;
        return true;
    }
    // A change through the edit protocol, asking for an undo step as the editing commands do.
    static void change(kv::ChildFm1* w, QRgb colour) {
        w->SAVEUNDO_FLG = -1;
        kv::ImageEdit edit(*w);
        QImage img = w->Image1->bitmap().image().copy();
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 3)
                img.setPixel(x, y, colour);
        w->Image1->bitmap().setPage({img, w->Image1->BitmapBits()});
        w->MODIFIED_FLG = true;
    }
};

} // namespace kvtest
