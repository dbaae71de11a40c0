// Screen capture into a new picture window, and the window snapped to its picture's size.
#include "editor/childfm1.h"

#include "browse/decodeerror.h"
#include "frame/mdiform1.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "platform/dialogs/dialogs.h"
#include "platform/view/screenaccess.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace kv {

namespace {

std::chrono::milliseconds& captureWait() {
    static std::chrono::milliseconds wait{1000};
    return wait;
}
int& captureFault() {
    static int number = 0;
    return number;
}
bool& grabRefused() {
    static bool refused = false;
    return refused;
}

QString captureErrorText(int number) {
    return QStringLiteral("Error '%1, %2' was generated.").arg(number).arg(DecodeError(number));
}

// Whether the desktop hands out screen pixels at all (Wayland sessions and untrusted X connections do not).
bool screenCanBeGrabbed() {
    if (grabRefused()) return false;
    return screenaccess::screenReadable();
}

// The windows a capture hides, shown again however the capture ends.
class HiddenWindows {
  public:
    void hide(QWidget* w) {
        if (!w || !w->isVisible()) return;
        // A tooltip or an open menu is gone for good, as any click would end it.
        if (w->isWindow() && (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)) {
            w->hide();
            return;
        }
        m_hidden << QPointer<QWidget>(w);
        w->hide();
    }
    void showAgain() {
        // The picture window was hidden first: it comes back last, on top.
        for (auto it = m_hidden.crbegin(); it != m_hidden.crend(); ++it)
            if (QWidget* w = *it) guarded([&] { w->show(); });
        m_hidden.clear();
    }
    ~HiddenWindows() { showAgain(); }

  private:
    QList<QPointer<QWidget>> m_hidden;
};

// Keeps the frame's other windows in the order they had while it lives: whatever raises one of them (the
// area activating a window, the window manager activating the frame) is undone at once.
class KeepStacking : public QObject {
  public:
    KeepStacking(QMdiArea* area, const QMdiSubWindow* except) {
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
            if (w != except) {
                m_order << w;
                w->installEventFilter(this);
            }
    }
    ~KeepStacking() override {
        for (const QPointer<QMdiSubWindow>& w : m_order)
            if (w) w->removeEventFilter(this);
    }
    void restack() {
        if (m_restacking) return;
        m_restacking = true;
        for (const QPointer<QMdiSubWindow>& w : m_order)
            if (w && w->isVisible()) guarded([&] { w->raise(); });
        m_restacking = false;
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange) restack();
        return false;
    }

  private:
    QList<QPointer<QMdiSubWindow>> m_order;
    bool m_restacking = false;
};

} // namespace

void ChildFm1::setCaptureWait(std::chrono::milliseconds wait) {
    captureWait() = wait;
}
void ChildFm1::injectCaptureError(int number) {
    captureFault() = number;
}
void ChildFm1::injectGrabRefused(bool refused) {
    grabRefused() = refused;
}

void ChildFm1::mnuFileCapture_Click() {
    MDIForm1& f = frame();
    f.SCREENCAPTURE_FLG = true;
    if (Kolvanex1* main = Kolvanex1::instance()) main->TEXTFILE_FLG = false;
    G().NEWWIN_MODE = QStringLiteral("S");
    f.ShowNewPictureDialog();
}

void ChildFm1::ScreenCapture() {
    MDIForm1& f = frame();
    QPointer<ChildFm1> self(this);
    QPointer<QMdiSubWindow> sub = subWindow();

    // Where the desktop refuses grabs, nothing is hidden and the window keeps its blank picture: the frame
    // with it stays in front, the box over it.
    if (!screenCanBeGrabbed()) {
        guarded([&] { dialogs::returnActivation(&f); });
        {
            const dialogs::DialogParentScope overFrame(&f);
            MsgBox(captureErrorText(IMG_ERR_GENERAL) +
                       QStringLiteral("\nThis Desktop does not allow Programs to Capture the Screen"),
                   dialogs::OKOnly, QStringLiteral("Capture Error"));
        }
        guarded([&] { dialogs::returnActivation(&f); });
        return;
    }

    // Pages a scan delivers during the capture wait until every window is back: their windows would be in
    // the picture, or become the window it goes into.
    Kolvanex1* main = Kolvanex1::instance();
    if (main) main->holdScanPages(true);
    const QPointer<Kolvanex1> mainAlive(main);
    const auto letPagesGo = qScopeGuard([mainAlive] {
        if (mainAlive) mainAlive->holdScanPages(false);
    });

    // Hiding this window activates another, and the window manager activates the frame again: either raises
    // a window over the rest. The frame's windows keep the order they had, for the picture and afterwards.
    KeepStacking keep(f.mdiArea, sub);

    int result = IMG_ERR_GENERAL;
    {
        HiddenWindows hidden;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        guarded([&] { Image1->setMousePointer(POINTER_HOURGLASS); });
        try {
            hidden.hide(sub ? static_cast<QWidget*>(sub.data()) : this);
            if (!G().CAPTUREWIN_FLG) hidden.hide(&f);
            hidden.hide(main);
            // Every other window of the program too (the Scanning box of a scan, the selection window, a
            // tool window): the picture holds only what the screen shows besides the program.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &f && w != main && w->isVisible() &&
                    (qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w)))
                    hidden.hide(w);
            keep.restack();

            // The desktop repaints what the windows covered while events run.
            QEventLoop wait;
            QTimer::singleShot(captureWait(), &wait, &QEventLoop::quit);
            wait.exec();

            if (self) {
                QScreen* screen = QGuiApplication::primaryScreen();
                const QRect area = screen ? screen->geometry() : QRect();
                result = std::exchange(captureFault(), 0);
                if (result == IMG_SUCCESS)
                    result = Image1->bitmap().CaptureScreen(0, 0, area.width(), area.height());
            }
        } catch (...) {
            result = IMG_ERR_GENERAL;
        }
        QGuiApplication::restoreOverrideCursor();
        if (self) guarded([&] { Image1->setMousePointer(POINTER_DEFAULT); });
        hidden.showAgain();
    }
    if (!self) return;
    if (sub && f.mdiArea->currentSubWindow() != sub) guarded([&] { f.mdiArea->setActiveSubWindow(sub); });
    // The picture window comes back on top of the others, whatever the activations did to it.
    keep.restack();
    if (sub) guarded([&] { sub->raise(); });
    // The main window shown again took the activation: the frame, where the picture is, gets it back (and
    // a box shown now stands over the frame, not over the main window).
    guarded([&] { dialogs::returnActivation(&f); });

    if (result == IMG_SUCCESS) {
        guarded([&] { f.callActive("ViewSnap"); });
        guarded([&] { SetMDILabels(); });
        f.SCREENCAPTURE_FLG = false;
        return;
    }
    MsgBox(captureErrorText(result), dialogs::OKOnly, QStringLiteral("Capture Error"));
}

void ChildFm1::ViewSnap() {
    try {
        const QMdiSubWindow* sub = subWindow();
        if (sub && (sub->isMinimized() || sub->isMaximized())) return;
        const ImagingBitmap& b = Image1->bitmap();
        if (!b.hasBitmap()) return;
        sizeToPicture(QSize(b.BitmapWidth(), b.BitmapHeight()));
    } catch (...) {
        // Sizing is a courtesy: the picture stays as it is.
    }
}

} // namespace kv
