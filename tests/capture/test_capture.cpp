// Screen capture on a real X server: the picture has the screen's size, shows what lay under the hidden
// windows, keeps the frame with the option on (its windows in their order, under a window manager too),
// reports a failure with every window back, and hides nothing where the desktop gives no pixels.
#include "frame/frametest.h"
#include "atthescreen.h"
#include "editing/newwin1.h"
#include "platform/widgets/styledwidgets.h"

#include "browse/decodeerror.h"
#include "platform/view/imageview.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

// Xlib last: its macros clash with names in the headers above.
#include "windowmanager.h"

using namespace kv;

namespace kvtest {
namespace {

const QColor BACKDROP(255, 0, 255);
const QRect MAIN_RECT(20, 20, 520, 420);
const QRect FRAME_RECT(640, 60, 600, 700);

// Counts the hide events of the windows it watches.
class HideCounter : public QObject {
  public:
    int hides = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ++hides;
        return false;
    }
};

class CaptureTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        ChildFm1::setCaptureWait(std::chrono::milliseconds(500));
        // A window of the test's own colour under the main window.
        backdrop = std::make_unique<QWidget>();
        backdrop->setWindowFlag(Qt::FramelessWindowHint);
        backdrop->setAutoFillBackground(true);
        QPalette pal = backdrop->palette();
        pal.setColor(QPalette::Window, BACKDROP);
        backdrop->setPalette(pal);
        backdrop->setGeometry(MAIN_RECT);
        backdrop->show();
        window->setGeometry(MAIN_RECT);
        window->show();
        window->raise();
        frame().setGeometry(FRAME_RECT);
        frame().show();
        settle();
    }
    void TearDown() override {
        ChildFm1::setCaptureWait(std::chrono::milliseconds(1000));
        ChildFm1::injectCaptureError(0);
        ChildFm1::injectGrabRefused(false);
        backdrop.reset();
        FrameTest::TearDown();
    }
    void settle() {
        waitUntil([] { return false; }, 300);
    }
    // A new picture window whose first activation captures the screen, as the new-picture dialog opens it.
    ChildFm1* capture() {
        frame().SCREENCAPTURE_FLG = true;
        frame().NEWWINDOW_FLG = true;
        return qobject_cast<ChildFm1*>(open(path("Capture1")));
    }
    static QColor at(const ChildFm1* w, const QPoint& p) { return w->Image1->bitmap().image().pixelColor(p); }
    QPoint mdiCentre() {
        QWidget* vp = frame().mdiArea->viewport();
        return vp->mapToGlobal(QPoint(vp->width() - 40, vp->height() - 30));
    }
    void expectAllVisible(ChildFm1* w) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(frame().isVisible());
        ASSERT_NE(w->subWindow(), nullptr);
        EXPECT_TRUE(w->subWindow()->isVisible());
    }
    std::unique_ptr<QWidget> backdrop;
};

TEST_F(CaptureTest, ThePictureIsTheWholeScreenWithoutTheProgramsWindows) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_EQ(screen, QSize(1280, 1024));
    const QPoint inFrame = mdiCentre();
    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(w->Image1->BitmapWidth(), 1280);
    EXPECT_EQ(w->Image1->BitmapHeight(), 1024);
    EXPECT_EQ(at(w, MAIN_RECT.center()), BACKDROP) << "where the main window stood";
    EXPECT_NE(at(w, inFrame), toQColor(G().PICTWINBACK_COLOR)) << "the frame was hidden";
    EXPECT_FALSE(frame().SCREENCAPTURE_FLG);
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_EQ(w->CURFILE_NAME, path("Capture1") + ".JPG");
    // Snapped to the picture as far as the frame has room.
    const QSize room = frame().childAreaSize();
    const int border = 2 * w->Image1->frameWidth();
    EXPECT_EQ(w->subWindow()->size(), (screen + QSize(border, border)).expandedTo(room).boundedTo(room));
    expectAllVisible(w);
}

TEST_F(CaptureTest, WithTheOptionOnTheFrameIsInThePicture) {
    G().CAPTUREWIN_FLG = true;
    const QPoint inFrame = mdiCentre();
    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(at(w, inFrame), toQColor(G().PICTWINBACK_COLOR));
    EXPECT_EQ(at(w, MAIN_RECT.center()), BACKDROP) << "the main window is always hidden";
    expectAllVisible(w);
}

// Hiding the new window activates another picture window: the frame's windows still keep their order, in
// the picture and afterwards.
TEST_F(CaptureTest, WithTheOptionOnTheFramesWindowsKeepTheirOrder) {
    G().CAPTUREWIN_FLG = true;
    const auto plain = [this](const QString& name, const QColor& colour) {
        QImage img(300, 220, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = path(name);
        EXPECT_TRUE(img.save(file));
        return qobject_cast<ChildFm1*>(open(file));
    };
    ChildFm1* under = plain("under.png", QColor(255, 0, 0));
    ChildFm1* over = plain("over.png", QColor(0, 0, 255));
    ASSERT_TRUE(under && over);
    settle();
    const QList<QMdiSubWindow*> before = frame().mdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(before, (QList<QMdiSubWindow*>{under->subWindow(), over->subWindow()}));
    // A point of the upper picture that the lower window's picture lies under as well.
    const QPoint both = over->Image1->viewport()->mapToGlobal(QPoint(12, 12));
    const QWidget* lower = under->Image1->viewport();
    ASSERT_TRUE(QRect(lower->mapToGlobal(QPoint(0, 0)), lower->size()).contains(both));

    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(at(w, both), QColor(0, 0, 255)) << "the upper window stayed on top in the picture";
    const QList<QMdiSubWindow*> after = frame().mdiArea->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(after, (QList<QMdiSubWindow*>{under->subWindow(), over->subWindow(), w->subWindow()}));
    expectAllVisible(w);
}

// Under a window manager, which activates the frame again while the capture hides the new window and
// the main window: three cascaded windows, the last on top, keep their order in the picture and afterwards.
TEST_F(CaptureTest, UnderAWindowManagerTheCascadedWindowsKeepTheirOrder) {
    WindowManager wm;
    ASSERT_TRUE(wm.start(qEnvironmentVariable("DISPLAY")))
        << "the test needs the window manager openbox (Debian package openbox)";
    G().CAPTUREWIN_FLG = true;
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};
    QList<QMdiSubWindow*> cascade;
    for (int i = 0; i < 3; ++i) {
        QImage img(300, 220, QImage::Format_RGB32);
        img.fill(colours[i]);
        const QString file = path(QStringLiteral("cascade%1.png").arg(i));
        ASSERT_TRUE(img.save(file));
        auto* child = qobject_cast<ChildFm1*>(open(file));
        ASSERT_NE(child, nullptr);
        cascade << child->subWindow();
    }
    // The window manager gives a window it maps the focus, as when the user opens the frame.
    frame().hide();
    frame().show();
    ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == &frame(); }));
    settle();
    ASSERT_EQ(frame().mdiArea->subWindowList(QMdiArea::StackingOrder), cascade);
    // A point of the top picture that both pictures under it cover as well.
    const QPoint all = qobject_cast<ChildFm1*>(cascade[2]->widget())->Image1->viewport()->mapToGlobal(QPoint(12, 12));
    for (int i = 0; i < 2; ++i) {
        const QWidget* lower = qobject_cast<ChildFm1*>(cascade[i]->widget())->Image1->viewport();
        ASSERT_TRUE(QRect(lower->mapToGlobal(QPoint(0, 0)), lower->size()).contains(all));
    }

    // The user's road: the top window's capture command, then OK in the new-picture dialog.
    qobject_cast<ChildFm1*>(cascade[2]->widget())->mnuFileCapture_Click();
    NewWin1* dialog = NewWin1::instance();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([dialog] { return QApplication::activeWindow() == dialog; }));
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !frame().SCREENCAPTURE_FLG; }));
    settle();
    const QList<QMdiSubWindow*> windows = frame().mdiArea->subWindowList();
    ASSERT_EQ(windows.size(), 4);
    auto* w = qobject_cast<ChildFm1*>(windows.last()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(at(w, all), colours[2]) << "the last window stayed on top in the picture";
    EXPECT_EQ(frame().mdiArea->subWindowList(QMdiArea::StackingOrder), cascade + QList{w->subWindow()});
    expectAllVisible(w);
}

// Every window of the program is out of the picture, not only the main window, the frame and the picture's
// own: a box of its own (the Scanning box of a scan that runs) over the main window is hidden during the
// capture and shown again afterwards.
TEST_F(CaptureTest, ThePicturesHoldsNoBoxOfTheProgram) {
    QDialog box(window.get());
    box.setWindowTitle("Scanning");
    box.setWindowFlag(Qt::FramelessWindowHint);
    box.setAutoFillBackground(true);
    QPalette pal = box.palette();
    pal.setColor(QPalette::Window, QColor(0, 200, 0));
    box.setPalette(pal);
    const QRect boxRect(MAIN_RECT.left() + 60, MAIN_RECT.top() + 80, 200, 120);
    box.setGeometry(boxRect);
    box.show();
    settle();
    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(at(w, boxRect.center()), BACKDROP) << "the box was in the picture";
    EXPECT_TRUE(box.isVisible()) << "the box is back";
    expectAllVisible(w);
}

TEST_F(CaptureTest, AFailureIsReportedWithEveryWindowBack) {
    ChildFm1::injectCaptureError(20001);
    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    const auto msgs = dialogs->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "Error '20001, " + DecodeError(20001) + "' was generated.");
    EXPECT_EQ(msgs[0].title, "Capture Error");
    EXPECT_EQ(msgs[0].style, 0);
    expectAllVisible(w);
    EXPECT_TRUE(w->MODIFIED_FLG);
}

TEST_F(CaptureTest, ADesktopThatGivesNoPixelsHidesNoWindow) {
    ChildFm1::injectGrabRefused(true);
    HideCounter counter;
    window->installEventFilter(&counter);
    frame().installEventFilter(&counter);
    ChildFm1* w = capture();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(counter.hides, 0);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(dialogs->messageTexts()[0],
              "Error '20000, " + DecodeError(20000) +
                  "' was generated.\nThis Desktop does not allow Programs to Capture "
                  "the Screen");
    EXPECT_FALSE(w->Image1->BitmapWidth() == 1280) << "the window keeps its blank picture";
    expectAllVisible(w);
    window->removeEventFilter(&counter);
    frame().removeEventFilter(&counter);
}

TEST_F(CaptureTest, TheWindowsOwnCaptureCommandOpensTheNewPictureDialog) {
    ChildFm1* w = qobject_cast<ChildFm1*>(open(picture("p.png")));
    ASSERT_NE(w, nullptr);
    G().NEWWIN_MODE = "B";
    window->TEXTFILE_FLG = true;
    w->mnuFileCapture_Click();
    EXPECT_TRUE(frame().SCREENCAPTURE_FLG);
    EXPECT_FALSE(window->TEXTFILE_FLG);
    EXPECT_EQ(G().NEWWIN_MODE, "S");
    ASSERT_NE(kv::NewWin1::instance(), nullptr);
    EXPECT_FALSE(kv::NewWin1::instance()->CHKFRAME->isEnabled());
}

} // namespace
} // namespace kvtest
