// The picture window's view modes: normal, stretched, fitted and zoomed views, the window snapped to the
// picture, the pan window, the magnifying glass, the double-click and keypad zoom on the picture, and
// the playback of an animation's frames.
//
// Frame tools set with the guard raised only show a state; tools set without it raise their click, which
// runs the tool's command through the frame (the stretch command closes the pan window that way).
#include "editor/childfm1.h"

#include "editing/newvalue1.h"
#include "frame/mdiform1.h"
#include "platform/media/animationplayer.h"
#include "platform/view/imageview.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"

#include <QMdiSubWindow>

namespace kv {

namespace {

constexpr int KEY_ADD = 107;      // numeric-keypad plus
constexpr int KEY_SUBTRACT = 109; // numeric-keypad minus
constexpr int ZOOM_KEY_STEP = 5;

} // namespace

void ChildFm1::connectView() {
    connect(Image1, &ImageView::DblClick, this, [this] { guarded([&] { Image1_DblClick(); }); });
    connect(Image1, &ImageView::KeyDown, this, [this](int code, int shift) { Image1_KeyDown(code, shift); });
    connect(Image1, &ImageView::KeyPress, this, [this](int key) { Image1_KeyPress(key); });
    connect(Image1, &ImageView::PanWinNotify, this,
            [this](qint64 hwnd, int kind) { guarded([&] { Image1_PanWinNotify(hwnd, kind); }); });
    connect(Image1, &ImageView::RepaintNotify, this,
            [this](int value) { guarded([&] { Image1_RepaintNotify(value); }); });
}

// ------------------------------------------------------------------------------------------ frame tools

void ChildFm1::setToolGuarded(const QString& id, bool pressed) {
    // The frame's tools show the active window's modes; another window leaves them alone.
    if (frame().ActiveForm() != this) return;
    SHUTOFFCLICK_FLG = true;
    frame().SetToolState(id, pressed);
    SHUTOFFCLICK_FLG = false;
}

void ChildFm1::setToolUnguarded(const QString& id, bool pressed) {
    if (frame().ActiveForm() != this) return;
    frame().SetToolState(id, pressed);
}

bool ChildFm1::isMinimizedWindow() const {
    const QMdiSubWindow* sub = subWindow();
    return sub ? sub->isMinimized() : isMinimized();
}

bool ChildFm1::isMaximizedWindow() const {
    const QMdiSubWindow* sub = subWindow();
    return sub ? sub->isMaximized() : isMaximized();
}

void ChildFm1::magnifierOffPrelude() {
    if (!MAGGLASS_FLG) return;
    SHUTOFFCLICK_FLG = true;
    StopMagnifyingGlass();
    setToolGuarded(QStringLiteral("ID_mnuMagnifyingGlass"), false);
    SHUTOFFCLICK_FLG = false;
}

// --------------------------------------------------------------------------------------- view commands

void ChildFm1::mnuViewNormal_Click() {
    if (isMinimizedWindow()) return;
    Image1->setPaintSizeMode(PAINTSIZE_NORMAL);
    STRETCH_FLG = false;
    SAVEUNDO_FLG = 0;
}

void ChildFm1::ViewNormal() {
    if (isMinimizedWindow()) return;
    Image1->setPaintSizeMode(PAINTSIZE_NORMAL);
    SAVEUNDO_FLG = 0;
}

void ChildFm1::mnuViewStretch_Click() {
    magnifierOffPrelude();
    Image1->setAutoRepaint(true);
    Image1->setAutoSize(false);
    Image1->setMouseInteraction(true);
    Image1->setPaintSizeMode(PAINTSIZE_STRETCH);
    // Its click closes a pan window that is shown.
    setToolUnguarded(QStringLiteral("ID_mnuPan"), false);
    STRETCH_FLG = true;
    SAVEUNDO_FLG = 0;
}

void ChildFm1::mnuViewFit_Click() {
    magnifierOffPrelude();
    Image1->setPaintSizeMode(PAINTSIZE_FIT);
}

void ChildFm1::mnuViewSnap_Click() {
    magnifierOffPrelude();
    ViewSnap();
}

// ViewSnap lives with the screen capture, its first caller (childfm1_capture.cpp).

void ChildFm1::mnuViewZoom_Click() {
    ZOOM_PERCENT = Image1->PaintZoomFactor();
    int amount = 0;
    if (askZoomPercent(ZOOM_PERCENT <= 0 ? 100 : ZOOM_PERCENT, amount)) {
        Image1->setPaintZoomFactor(amount);
        ZOOM_PERCENT = amount;
    }
    SAVEUNDO_FLG = 0;
}

void ChildFm1::Image1_KeyDown(int keyCode, int) {
    if (keyCode != KEY_ADD && keyCode != KEY_SUBTRACT) return;
    // Failures are ignored: each step on its own.
    ZOOM_PERCENT += keyCode == KEY_ADD ? ZOOM_KEY_STEP : -ZOOM_KEY_STEP;
    if (ZOOM_PERCENT < 1) ZOOM_PERCENT = 1;
    guarded([&] { Image1->setPaintZoomFactor(ZOOM_PERCENT); });
    guarded([&] {
        const ImagingBitmap& b = Image1->bitmap();
        if (!b.hasBitmap() || isMinimizedWindow() || isMaximizedWindow()) return;
        const double w = b.BitmapWidth() * (ZOOM_PERCENT / 100.0);
        const double h = b.BitmapHeight() * (ZOOM_PERCENT / 100.0);
        // While the zoomed picture fits, the window keeps its size; otherwise its client area takes the
        // zoomed picture's size in both directions.
        if (w <= ScaleWidth() && h <= ScaleHeight()) return;
        setClientSize(QSize(static_cast<int>(roundHalfEven(w)), static_cast<int>(roundHalfEven(h))));
    });
}

void ChildFm1::Image1_KeyPress(int keyAscii) {
    if (keyAscii == ' ') Form_KeyPress(keyAscii);
}

void ChildFm1::Image1_DblClick() {
    SHUTOFFCLICK_FLG = false;
    if (STRETCH_FLG) {
        // Its click runs the normal view through the frame.
        setToolUnguarded(QStringLiteral("ID_mnuNormal"), true);
        STRETCH_FLG = false;
        return;
    }
    if (G().URLLOAD_FLG) {
        ClearUrlLoading();
    } else if (Image1->MousePointer() == POINTER_HOURGLASS || cursor().shape() == Qt::WaitCursor) {
        Image1->setMousePointer(POINTER_DEFAULT);
        unsetCursor();
    }
    if (MAGGLASS_FLG) {
        Image1->setMousePointer(POINTER_DEFAULT);
        unsetCursor();
        return;
    }
    // Its click runs the stretch command through the frame.
    setToolUnguarded(QStringLiteral("ID_mnuStretch"), true);
    setToolUnguarded(QStringLiteral("ID_mnuPan"), false);
    STRETCH_FLG = true;
}

void ChildFm1::Image1_RepaintNotify(int) {
    Image1->ForceRepaint();
}

// ------------------------------------------------------------------------------------------ pan window

void ChildFm1::mnuViewPanWin_Click() {
    if (PANWIN_FLG) {
        Image1->ShowPanWin(false);
        PANWIN_FLG = false;
        setToolGuarded(QStringLiteral("ID_mnuPan"), false);
        return;
    }
    if (MAGGLASS_FLG) StopMagnifyingGlass();
    setToolGuarded(QStringLiteral("ID_mnuMagnifyingGlass"), false);
    setToolGuarded(QStringLiteral("ID_mnuPan"), true);

    Image1->PanWinWidth = 150;
    Image1->PanWinHeight = 200;
    Image1->PanWinIcon = windowIcon();
    Image1->PanWinTitle = QStringLiteral("Pan Window");
    Image1->PanWinRectColor = 255;
    placePanWindow();
    const int result = Image1->ShowPanWin(true);
    Image1->setMouseInteraction(true);
    if (result == IMG_SUCCESS) PANWIN_FLG = true;
}

void ChildFm1::placePanWindow() {
    // 100 pixels right of and below the picture window's corner (the control keeps it on the screen).
    const QWidget* outer = subWindow() ? static_cast<const QWidget*>(subWindow()) : this;
    const QPoint corner = outer->mapToGlobal(QPoint(0, 0)) + QPoint(100, 100);
    Image1->PanWinX = corner.x();
    Image1->PanWinY = corner.y();
}

void ChildFm1::windowArranged() {
    // An open pan window moves with its picture window instead of staying where the window was.
    if (!PANWIN_FLG || !Image1->PanWinShown()) return;
    placePanWindow();
    Image1->ShowPanWin(true);
}

void ChildFm1::Image1_PanWinNotify(qint64, int kind) {
    if (kind != PANWIN_CLOSED) return;
    PANWIN_FLG = false;
    // The tool comes up with it; left down, the next stretch would raise its click and open the window
    // the user just closed.
    if (frame().ActiveForm() == this) setFrameToolQuietly(QStringLiteral("ID_mnuPan"), false);
}

// ------------------------------------------------------------------------------------------- magnifier

void ChildFm1::MagnifyingGlass() {
    if (!MAGGLASS_FLG)
        StartMagnifyingGlass();
    else
        StopMagnifyingGlass();
}

void ChildFm1::StartMagnifyingGlass() {
    // Its click closes the pan window.
    if (PANWIN_FLG) setToolUnguarded(QStringLiteral("ID_mnuPan"), false);
    Image1->setMouseInteraction(false);
    if (STRETCH_FLG) {
        // Its click shows the normal view.
        setToolUnguarded(QStringLiteral("ID_mnuNormal"), true);
        STRETCH_FLG = false;
    }
    SetSelectionKind(0);
    CancelSelection();
    Image1->StartMagGlass(150, 100, 200, Image1->BackColor());
    MAGGLASS_FLG = true;
}

void ChildFm1::StopMagnifyingGlass() {
    setToolGuarded(QStringLiteral("ID_mnuMagnifyingGlass"), false);
    // With the region's backup gone, the cancel below restores nothing.
    Image2->setBitmap(0);
    CancelSelection();
    SetSelectionKind(0);
    Image1->StopMagGlass();
    Image1->setMouseInteraction(true);
    MAGGLASS_FLG = false;
    REDEYE_FLG = 0;
}

// ------------------------------------------------------------------------------------------- animation

void ChildFm1::StartAnimation() {
    if (!m_animation) m_animation = new AnimationPlayer(Image1->bitmap(), this);
    m_animation->start();
}

void ChildFm1::StopAnimation() {
    if (!m_animation || !m_animation->isPlaying()) return;
    m_animation->stop();
    // The frame shown becomes the picture.
    ImagingBitmap& b = Image1->bitmap();
    if (b.PageCount() > 1) b.setPage(b.currentPage());
}

// --------------------------------------------------------------------------------------- zoom dialog

bool ChildFm1::askZoomPercent(int start, int& amount) {
    NewValue1 dialog(this);
    dialog.InitTheForm(QStringLiteral("Zoom In/Out"), QStringLiteral("Whole Percent:"), 800, 1, start, 100, 10,
                       false);
    dialog.showModal();
    amount = dialog.GetAmount();
    return dialog.UserResult();
}

} // namespace kv
