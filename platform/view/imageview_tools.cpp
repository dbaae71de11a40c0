// The pan window and the magnifying glass of the picture control.
#include "platform/view/imageview_tools.h"

#include "platform/imaging/imagescale.h"
#include "platform/view/imageview.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace kv {

// ------------------------------------------------------------------------------------------ pan window

PanWindow::PanWindow(ImageView& view) : QWidget(&view, Qt::Tool), m_view(view) {
    setObjectName(QStringLiteral("PanWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The frame moves with every scroll, zoom or mode change of the view.
    connect(&view, &ImageView::viewChanged, this, [this] { update(); });
    connect(&view.bitmap(), &ImagingBitmap::bitmapChanged, this, [this] {
        // A new picture makes the thumbnail stale; it is rebuilt at the next paint.
        m_thumbCurrent = false;
        update();
    });
}

QRect PanWindow::panArea() const {
    // The designed area, shrunk to the window if needed and centred. Example: window 180x200 with
    // area 150x200 gives left 15 and top 0.
    const QSize box = m_area.boundedTo(size());
    return {QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box};
}

int PanWindow::captionWidth() const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics m(bold);
    // Before the window manager framed the window its title bar is not known: a bar for this font.
    const int framedBar = geometry().top() - frameGeometry().top() - (frameGeometry().bottom() - geometry().bottom());
    const int bar = std::max(framedBar, m.height() + 4);
    // The icon and up to three buttons, each about as wide as the bar is high, and their spacing.
    return m.horizontalAdvance(windowTitle()) + 6 * bar;
}

QRectF PanWindow::pictureArea() const {
    const QSize img = m_view.bitmap().image().size();
    const QRect box = panArea();
    if (img.isEmpty() || box.isEmpty()) return {};
    // One scale for both sides keeps the aspect ratio. Example: a 4000x3000 picture in a 150x200
    // box gives s = 0.0375, size 150x113 (112.5 rounded), top offset floor(87/2) = 43.
    const double s = std::min(double(box.width()) / img.width(), double(box.height()) / img.height());
    const QSizeF size(std::max(1.0, std::round(img.width() * s)), std::max(1.0, std::round(img.height() * s)));
    return {QPointF(box.left() + std::floor((box.width() - size.width()) / 2),
                    box.top() + std::floor((box.height() - size.height()) / 2)),
            size};
}

QRectF PanWindow::visibleFrame() const {
    const QRectF area = pictureArea();
    const QSize img = m_view.bitmap().image().size();
    if (area.isEmpty()) return {};
    // Fit and stretch show the whole picture.
    const QRectF seen = m_view.PaintSizeMode() == PAINTSIZE_NORMAL ? m_view.visiblePicture()
                                                                   : QRectF(QPointF(0, 0), QSizeF(img));
    // The scale is taken from the width alone, and the same factor is used for both axes.
    const double s = area.width() / img.width();
    return {area.left() + seen.left() * s, area.top() + seen.top() * s, seen.width() * s, seen.height() * s};
}

const QImage& PanWindow::thumbnail() {
    const QRectF area = pictureArea();
    const QSize want = area.size().toSize();
    // The thumbnail is rebuilt only when it is stale or the area's size changed.
    if (!m_thumbCurrent || m_thumb.size() != want) {
        const QImage& img = m_view.bitmap().image();
        m_thumb = img.isNull() || want.isEmpty() ? QImage() : imaging::smoothScaled(img, want);
        m_thumbCurrent = true;
    }
    return m_thumb;
}

void PanWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // WA_OpaquePaintEvent means Qt does not clear the window first, so the background is filled
    // here.
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF area = pictureArea();
    if (area.isEmpty()) return;
    p.drawImage(area.topLeft(), thumbnail());
    QPen pen(toQColor(frameColor, palette()));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Kept inside the picture so the frame of a whole-picture view shows on every side.
    const QRectF frame = visibleFrame().adjusted(1, 1, -1, -1);
    p.drawRect(frame.width() > 0 && frame.height() > 0 ? frame : visibleFrame());
}

void PanWindow::mousePressEvent(QMouseEvent* event) {
    // Only the normal mode scrolls, so presses in fit and stretch modes are ignored.
    if (event->button() != Qt::LeftButton || m_view.PaintSizeMode() != PAINTSIZE_NORMAL) return;
    const QRectF frame = visibleFrame();
    if (frame.isEmpty()) return;
    const QPointF pos = event->position();
    // A press beside the frame brings the frame's centre there first.
    if (!frame.contains(pos)) moveFrameTo(pos - QPointF(frame.width() / 2, frame.height() / 2));
    // The grab offset is measured after any recentring, so a drag keeps the same point of the
    // frame under the pointer.
    m_grab = pos - visibleFrame().topLeft();
    m_dragging = true;
}

void PanWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) return;
    moveFrameTo(event->position() - m_grab);
}

void PanWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    m_dragging = false;
    // The repaint notice goes out once, at release, not at each drag step.
    m_view.panWindowReleased();
}

void PanWindow::moveFrameTo(const QPointF& topLeft) {
    const QRectF area = pictureArea();
    if (area.isEmpty()) return;
    // Window offsets become picture pixels by dividing by the thumbnail scale. With s = 0.0375, an
    // offset of (30,15) becomes (800,400).
    const double s = area.width() / m_view.bitmap().image().width();
    m_view.panWindowMoved((topLeft - area.topLeft()) / s);
}

void PanWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Dropping the drag state stops a later show from continuing an old drag.
    m_dragging = false;
    emit closedByUser();
}

// -------------------------------------------------------------------------------------------- the lens

MagnifierLens::MagnifierLens(ImageView& view, QSize size, int zoom, VbColor back)
    : QWidget(view.viewport()), m_view(view), m_zoom(std::max(1, zoom)), m_back(back) {
    setObjectName(QStringLiteral("MagnifierLens"));
    // Mouse events pass through the lens to the viewport below, so it keeps receiving them while
    // the lens sits under the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(size);
    // The lens stays hidden until follow first places it.
    hide();
}

void MagnifierLens::follow(const QPoint& pos) {
    const ImageViewLayout l = m_view.layout();
    const QRect src = l.sourceRect();
    const QRectF dst = l.displayRect();
    // The centre is the middle of the pointer's pixel mapped into the picture, as in
    // ControlToPicture but in control pixels. An empty layout keeps the previous centre.
    if (!src.isEmpty() && !dst.isEmpty())
        m_centre = QPointF(src.left() + (pos.x() + 0.5 - dst.left()) * src.width() / dst.width(),
                           src.top() + (pos.y() + 0.5 - dst.top()) * src.height() / dst.height());
    move(pos - QPoint(width() / 2, height() / 2));
    if (!isVisible()) show();
    raise();
    update();
}

void MagnifierLens::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(m_back, palette()));
    const QImage& img = m_view.bitmap().image();
    if (!img.isNull()) {
        const double k = m_zoom / 100.0;
        // The picture's pixels the lens covers, whole pixels, clipped to the picture.
        const QRectF wanted(m_centre.x() - width() / (2 * k), m_centre.y() - height() / (2 * k), width() / k,
                            height() / k);
        const QRect part = wanted.toAlignedRect().intersected(img.rect());
        if (!part.isEmpty()) {
            // Offsetting by the part's distance from the wanted rectangle keeps partly covered
            // edge pixels in place; the background colour shows where the picture ends.
            const QRectF target((part.left() - wanted.left()) * k, (part.top() - wanted.top()) * k,
                                part.width() * k, part.height() * k);
            // Without smoothing each picture pixel shows as a sharp block.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(target, img, QRectF(part));
        }
    }
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ----------------------------------------------------------------------------------- the control's side

int ImageView::ShowPanWin(bool show) {
    if (!show) {
        // Hiding succeeds even when no window was ever made.
        if (m_panWindow) m_panWindow->hide();
        return IMG_SUCCESS;
    }
    // A missing bitmap is reported by return value here, not thrown.
    if (!m_bitmap->hasBitmap()) return IMG_ERR_INVALID_BITMAP;
    if (!m_panWindow) {
        m_panWindow = new PanWindow(*this);
        connect(m_panWindow, &PanWindow::closedByUser, this,
                [this] { emit PanWinNotify(qint64(m_panWindow->winId()), PANWIN_CLOSED); });
    }
    m_panWindow->setWindowTitle(PanWinTitle);
    m_panWindow->setWindowIcon(PanWinIcon);
    m_panWindow->frameColor = PanWinRectColor;
    // The picture keeps its designed box; the window is wider where its title needs it.
    const QSize area(std::max(1, PanWinWidth), std::max(1, PanWinHeight));
    m_panWindow->setPanArea(area);
    m_panWindow->setFixedSize(std::max(area.width(), m_panWindow->captionWidth()), area.height());
    // Kept on the screen it opens on, frame and title included as far as they are known.
    QPoint at(PanWinX, PanWinY);
    // The screen under the requested point is used, or else the control's own screen.
    if (QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : this->screen()) {
        const QRect avail = screen->availableGeometry();
        // Before the first show, frameGeometry may be no larger than the client size; expandedTo
        // keeps at least that.
        const QSize outer = m_panWindow->frameGeometry().size().expandedTo(m_panWindow->size());
        // std::max pins a window wider than the screen to the left edge. Example: available
        // 0..1919 with a 220-pixel window allows x up to 1700.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width())));
        at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height())));
    }
    m_panWindow->move(at);
    m_panWindow->show();
    m_panWindow->raise();
    m_panWindow->update();
    return IMG_SUCCESS;
}

bool ImageView::PanWinShown() const {
    return m_panWindow && m_panWindow->isVisible();
}

void ImageView::panWindowMoved(const QPointF& topLeft) {
    // Each step scrolls what is shown; a full repaint at every step would throw that away.
    scrollToPicture(topLeft);
}

void ImageView::panWindowReleased() {
    emit RepaintNotify(0);
}

void ImageView::StartMagGlass(int width, int height, int zoom, VbColor backColor) {
    // Stopping first ensures at most one lens exists.
    StopMagGlass();
    m_lens = new MagnifierLens(*this, QSize(std::max(1, width), std::max(1, height)), zoom, backColor);
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    // The lens appears at once only when the cursor is over the view; otherwise it waits for the
    // next follow.
    if (viewport()->rect().contains(at)) m_lens->follow(at);
}

void ImageView::StopMagGlass() {
    delete m_lens;
    m_lens = nullptr;
}

bool ImageView::viewportEvent(QEvent* event) {
    // The lens hides when the pointer leaves the view, and the event still reaches the base class.
    if (m_lens && event->type() == QEvent::Leave) m_lens->hide();
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace kv
