// The picture control's display.
#include "platform/view/imageview.h"

#include <QStyle>

#include "platform/imaging/imagescale.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/view/imageview_tools.h"
#include "platform/system/units.h"
#include "platform/system/offthread.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// Layout

QRect ImageViewLayout::sourceRect() const {
    const QRect all(QPoint(0, 0), imageSize);
    if (source.isEmpty()) return all;
    const QRect r = source.intersected(all);
    return r.isEmpty() ? all : r;
}

QSizeF ImageViewLayout::scaledSize() const {
    const QRect src = sourceRect();
    if (src.isEmpty() || viewport.isEmpty()) return {0, 0};
    switch (mode) {
    case PAINTSIZE_STRETCH:
        return QSizeF(viewport);
    case PAINTSIZE_FIT: {
        const double s =
            std::min(double(viewport.width()) / src.width(), double(viewport.height()) / src.height());
        return {std::max(1.0, std::round(src.width() * s)), std::max(1.0, std::round(src.height() * s))};
    }
    default: {
        const double z = std::max(1, zoom) / 100.0;
        return {std::max(1.0, std::round(src.width() * z)), std::max(1.0, std::round(src.height() * z))};
    }
    }
}

QSize ImageViewLayout::scrollRange() const {
    if (mode != PAINTSIZE_NORMAL) return {0, 0};
    const QSizeF s = scaledSize();
    return {std::max(0, int(std::ceil(s.width())) - viewport.width()),
            std::max(0, int(std::ceil(s.height())) - viewport.height())};
}

QRectF ImageViewLayout::displayRect() const {
    const QSizeF s = scaledSize();
    if (s.isEmpty()) return {};
    switch (mode) {
    case PAINTSIZE_STRETCH:
        return {QPointF(0, 0), s};
    case PAINTSIZE_FIT:
        return {QPointF(std::floor((viewport.width() - s.width()) / 2),
                        std::floor((viewport.height() - s.height()) / 2)),
                s};
    default: {
        const QSize range = scrollRange();
        const double x = -std::clamp(scroll.x(), 0, range.width());
        const double y = -std::clamp(scroll.y(), 0, range.height());
        return {QPointF(x, y), s};
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// Widget

namespace {

// A scroll bar whose value change repaints only from where its slider was painted last to where it is now:
// the rest of the bar looks the same, and a whole vertical bar repainted at every step of a pan costs more
// than the pan's own scroll (each of the bar's long lines is filled through the paint engine's thread pool).
class SliderScrollBar : public QScrollBar {
  public:
    using QScrollBar::QScrollBar;

  protected:
    void sliderChange(SliderChange change) override {
        // Styles whose bars show themselves on a change need the base's handling, and a style may draw
        // the arrows of a bar at its end otherwise.
        if (change != SliderValueChange || m_painted.isNull() || m_paintedAtEnd || atEnd() ||
            style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
            QScrollBar::sliderChange(change);
            return;
        }
        const QRect now = slider();
        if (now == m_painted) return;
        // The bounding rectangle: the page areas between the old and the new place change hands too. Styles
        // draw a slider's outline or shadow beyond its rectangle: a bar's thickness more at both ends, the
        // whole thickness across.
        const QRect span = now.united(m_painted);
        if (orientation() == Qt::Horizontal)
            update(span.left() - height(), 0, span.width() + 2 * height(), height());
        else
            update(0, span.top() - width(), width(), span.height() + 2 * width());
    }
    void paintEvent(QPaintEvent* event) override {
        m_painted = slider();
        m_paintedAtEnd = atEnd();
        QScrollBar::paintEvent(event);
    }

  private:
    bool atEnd() const { return value() == minimum() || value() == maximum(); }
    QRect slider() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    }
    QRect m_painted; // where the last paint drew the slider
    bool m_paintedAtEnd = false;
};

} // namespace

ImageView::ImageView(QWidget* parent)
    : QAbstractScrollArea(parent), m_bitmap(new ImagingBitmap(this)), m_rescaleTimer(new QTimer(this)),
      m_rescaleWatcher(new QFutureWatcher<QImage>(this)) {
    setHorizontalScrollBar(new SliderScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new SliderScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_rescaleTimer->setSingleShot(true);
    m_rescaleTimer->setInterval(120);
    connect(m_rescaleTimer, &QTimer::timeout, this, [this] {
        m_fastPaint = false;
        rebuildScaled();
        viewport()->update();
    });
    connect(m_rescaleWatcher, &QFutureWatcher<QImage>::finished, this, &ImageView::rescaleArrived);
    connect(m_bitmap, &ImagingBitmap::bitmapChanged, this, &ImageView::bitmapReplaced);
    updateScrollBars();
}

ImageView::~ImageView() = default;

ImageViewLayout ImageView::layout() const {
    ImageViewLayout l;
    l.imageSize = pictureSize();
    l.source = m_source;
    l.viewport = viewport()->size();
    l.mode = m_mode;
    l.zoom = m_zoom;
    l.scroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return l;
}

QSize ImageView::pictureSize() const {
    const QImage& img = shownImage();
    return img.isNull() && !m_preview.isNull() ? m_previewFull : img.size();
}

bool ImageView::opensWithPreview(const QString& path) {
    const QSize full = imaging::jpegSize(path);
    return full.isValid() && qint64(full.width()) * full.height() >= previewMinimumPixels;
}

bool ImageView::ShowReducedPreview(const QString& path) {
    const QSize full = imaging::jpegSize(path);
    if (!full.isValid()) return false;
    ImageViewLayout fit;
    fit.imageSize = full;
    fit.viewport = maximumViewportSize();
    fit.mode = PAINTSIZE_FIT;
    const int scale = imaging::reductionCovering(full, fit.scaledSize().toSize());
    if (scale == 1) return false;
    QImage reduced = imaging::readJpegReduced(path, scale);
    if (reduced.isNull()) return false;
    // A picture that arrived meanwhile needs no stand-in.
    if (!shownImage().isNull()) return false;
    m_preview = std::move(reduced);
    m_previewFull = full;
    if (m_lastImageSize != full) m_source = QRect();
    m_lastImageSize = full;
    contentChanged();
    return true;
}

void ImageView::bitmapReplaced() {
    m_preview = QImage();
    const QSize size = pictureSize();
    if (size != m_lastImageSize) m_source = QRect();
    m_lastImageSize = size;
    ++m_generation;
    m_scaled = QImage();
    contentChanged();
}

void ImageView::contentChanged() {
    applyAutoSize();
    updateScrollBars();
    if (m_autoRepaint) viewport()->update();
    emit viewChanged();
}

void ImageView::setAutoSize(bool on) {
    m_autoSize = on;
    contentChanged();
}

void ImageView::applyAutoSize() {
    // Stretch and fit follow the control, so only the normal view has a size of its own.
    if (!m_autoSize || m_mode != PAINTSIZE_NORMAL || pictureSize().isEmpty()) return;
    ImageViewLayout l = layout();
    l.viewport = QSize(1, 1); // the normal view's size does not depend on the control's
    const QSizeF shown = l.scaledSize();
    const int border = 2 * frameWidth();
    const QSize want(int(std::ceil(shown.width())) + border, int(std::ceil(shown.height())) + border);
    if (want != size()) resize(want);
}

QRectF ImageView::visiblePicture() const {
    const ImageViewLayout l = layout();
    const QRect src = l.sourceRect();
    const QRectF dst = l.displayRect();
    if (src.isEmpty() || dst.isEmpty()) return {};
    const QRectF seen = dst.intersected(QRectF(QPointF(0, 0), QSizeF(l.viewport)));
    const double sx = src.width() / dst.width();
    const double sy = src.height() / dst.height();
    return QRectF(src.left() + (seen.left() - dst.left()) * sx, src.top() + (seen.top() - dst.top()) * sy,
                  seen.width() * sx, seen.height() * sy)
        .intersected(QRectF(src));
}

void ImageView::scrollToPicture(const QPointF& topLeft) {
    if (m_mode != PAINTSIZE_NORMAL) return;
    const ImageViewLayout l = layout();
    const QRect src = l.sourceRect();
    const QSizeF shown = l.scaledSize();
    if (src.isEmpty() || shown.isEmpty()) return;
    const double sx = shown.width() / src.width();
    const double sy = shown.height() / src.height();
    // The two bars' moves become one diagonal scroll (scrollShown gathers them).
    horizontalScrollBar()->setValue(int(std::lround((topLeft.x() - src.left()) * sx)));
    verticalScrollBar()->setValue(int(std::lround((topLeft.y() - src.top()) * sy)));
}

void ImageView::setPaintSizeMode(int mode) {
    if (mode != PAINTSIZE_NORMAL && mode != PAINTSIZE_STRETCH && mode != PAINTSIZE_FIT)
        throwImagingError(IMG_ERR_INVALID_PARAMETER);
    if (mode == m_mode) return;
    m_mode = mode;
    contentChanged();
}

void ImageView::setPaintZoomFactor(int percent) {
    percent = std::max(1, percent);
    if (percent == m_zoom) return;
    m_zoom = percent;
    // While zoom steps follow each other the picture is drawn without filtering; the smooth picture comes
    // once they settle.
    m_fastPaint = true;
    m_rescaleTimer->start();
    contentChanged();
}

void ImageView::setAutoRepaint(bool on) {
    if (on == m_autoRepaint) return;
    if (!on) refreeze();
    m_autoRepaint = on;
    if (on) {
        m_frozen = QPixmap();
        viewport()->update();
    }
}

void ImageView::refreeze() {
    QPixmap shot(viewport()->size());
    // What stays frozen is the finished picture, not the quick frame.
    rebuildScaled(true);
    if (shot.isNull()) {
        m_frozen = QPixmap();
        return;
    }
    QPainter p(&shot);
    paintContent(p, shot.rect());
    p.end();
    m_frozen = shot;
}

void ImageView::ForceRepaint() {
    updateScrollBars();
    if (!m_autoRepaint) refreeze();
    viewport()->repaint();
}

void ImageView::RepaintRect(double left, double top, double width, double height) {
    const QRect r =
        QRectF(fromUnits(left), fromUnits(top), fromUnits(width), fromUnits(height)).toAlignedRect();
    if (!m_autoRepaint) refreeze();
    viewport()->repaint(r.adjusted(-1, -1, 1, 1));
}

void ImageView::setScaleMode(int mode) {
    if (mode != SCALE_TWIPS && mode != SCALE_PIXELS) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    m_scaleMode = mode;
}

double ImageView::toUnits(double pixels) const {
    return m_scaleMode == SCALE_TWIPS ? pixels * TWIPS_PER_PIXEL : pixels;
}
double ImageView::fromUnits(double units) const {
    return m_scaleMode == SCALE_TWIPS ? units / TWIPS_PER_PIXEL : units;
}

double ImageView::DstLeft() const {
    return toUnits(layout().displayRect().left());
}
double ImageView::DstTop() const {
    return toUnits(layout().displayRect().top());
}
double ImageView::DstWidth() const {
    return toUnits(layout().displayRect().width());
}
double ImageView::DstHeight() const {
    return toUnits(layout().displayRect().height());
}
double ImageView::SrcLeft() const {
    return toUnits(layout().sourceRect().left());
}
double ImageView::SrcTop() const {
    return toUnits(layout().sourceRect().top());
}
double ImageView::SrcWidth() const {
    return toUnits(layout().sourceRect().width());
}
double ImageView::SrcHeight() const {
    return toUnits(layout().sourceRect().height());
}

void ImageView::SetSrcRect(double left, double top, double width, double height) {
    if (width <= 0 || height <= 0) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    m_source = QRectF(fromUnits(left), fromUnits(top), fromUnits(width), fromUnits(height)).toRect();
    contentChanged();
}

void ImageView::setMousePointer(int pointer) {
    m_pointer = pointer;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (pointer) {
    case POINTER_CROSS:
        shape = Qt::CrossCursor;
        break;
    case POINTER_IBEAM:
        shape = Qt::IBeamCursor;
        break;
    case POINTER_SIZE_ALL:
        shape = Qt::SizeAllCursor;
        break;
    case POINTER_HOURGLASS:
        shape = Qt::WaitCursor;
        break;
    case POINTER_NO_DROP:
        shape = Qt::ForbiddenCursor;
        break;
    default:
        break;
    }
    viewport()->setCursor(shape);
}

void ImageView::setScrollBars(bool on) {
    m_scrollBars = on;
    updateScrollBars();
}

void ImageView::setBackColor(VbColor c) {
    m_backColor = c;
    contentChanged();
}

void ImageView::setBorderStyle(int style) {
    m_borderStyle = style;
    setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
    setFrameShadow(m_appearance == 1 ? QFrame::Sunken : QFrame::Plain);
}

void ImageView::setAppearance(int appearance) {
    m_appearance = appearance;
    setBorderStyle(m_borderStyle);
}

void ImageView::updateScrollBars() {
    const Qt::ScrollBarPolicy policy =
        m_scrollBars && m_mode == PAINTSIZE_NORMAL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (m_updatingScrollBars) return; // showing or hiding a bar resizes the viewport and calls back here
    m_updatingScrollBars = true;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    // Decide the bars from the whole area, so a picture that fits it exactly needs none, and a bar that
    // appears only takes its room from the other direction.
    ImageViewLayout l = layout();
    const QSize full = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needH = false, needV = false;
    for (int pass = 0; pass < 2; ++pass) {
        l.viewport = QSize(std::max(0, full.width() - (needV ? bar : 0)),
                           std::max(0, full.height() - (needH ? bar : 0)));
        const QSize r = l.scrollRange();
        needH = r.width() > 0;
        needV = r.height() > 0;
    }
    l.viewport =
        QSize(std::max(0, full.width() - (needV ? bar : 0)), std::max(0, full.height() - (needH ? bar : 0)));
    const QSize range = policy == Qt::ScrollBarAlwaysOff ? QSize(0, 0) : l.scrollRange();
    horizontalScrollBar()->setRange(0, range.width());
    verticalScrollBar()->setRange(0, range.height());
    horizontalScrollBar()->setPageStep(std::max(1, l.viewport.width()));
    verticalScrollBar()->setPageStep(std::max(1, l.viewport.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, l.viewport.width() / 20));
    verticalScrollBar()->setSingleStep(std::max(1, l.viewport.height() / 20));
    m_updatingScrollBars = false;
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    emit viewChanged();
}

void ImageView::scrollContentsBy(int dx, int dy) { scrollShown(dx, dy); }

void ImageView::scrollShown(int dx, int dy) {
    // Moves that come together (both bars of a drag step, a pan-window step) are gathered and the shown
    // pixels move once, diagonally, before the next paint: one move of the whole view, not one per bar.
    if (m_autoRepaint) {
        m_pendingScroll += QPoint(dx, dy);
        if (!m_scrollPosted) {
            m_scrollPosted = true;
            QMetaObject::invokeMethod(this, &ImageView::flushScroll, Qt::QueuedConnection);
        }
    }
    emit viewChanged();
}

void ImageView::flushScroll() {
    m_scrollPosted = false;
    const QPoint d = std::exchange(m_pendingScroll, QPoint());
    if (d.isNull() || !m_autoRepaint) return;
    // The shown pixels move and only the uncovered strip is painted; overlays that do not move with the
    // picture (lens, floater, a marking in progress) need the whole view.
    if (!m_lens && !m_floaterVisible && !m_marking && m_mode == PAINTSIZE_NORMAL)
        viewport()->scroll(d.x(), d.y());
    else
        viewport()->update();
}

// Scaled copies are built for reductions below one half; nearer to full size the visible part is drawn
// directly, which costs no more than the window's area.
static bool wantsScaledCopy(const QRect& src, const QRectF& dst) {
    return dst.width() < src.width() * 0.5 || dst.height() < src.height() * 0.5;
}

QImage ImageView::reducedCopy(const QImage& img, const QRect& src, const QSize& target) {
    const QImage part = src == QRect(QPoint(0, 0), img.size()) ? img : img.copy(src);
    QImage scaled = imaging::smoothScaled(part, target);
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32_Premultiplied)
        scaled = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    return scaled;
}

void ImageView::rebuildScaled(bool wait) {
    m_rescaleTimer->stop();
    const ImageViewLayout l = layout();
    const QRect src = l.sourceRect();
    const QRectF dst = l.displayRect();
    if (shownImage().isNull() || dst.isEmpty() || !wantsScaledCopy(src, dst)) {
        m_scaled = QImage();
        return;
    }
    const QSize target = dst.size().toSize();
    if (scaledCopyOf(src) && m_scaledSize == target) return;
    if (wait) {
        m_scaled = reducedCopy(shownImage(), src, target);
        m_scaledSource = src;
        m_scaledSize = target;
        m_scaledGeneration = m_generation;
        return;
    }
    const bool same = m_pendingGeneration == m_generation && m_pendingSource == src && m_pendingSize == target;
    // Already on its way.
    if (m_rescaleWatcher->isRunning() && same) return;
    // Made already, its arrival not yet told: taken now rather than made again (a paint that comes before
    // the event loop does, as on every step of a drag, would otherwise start a whole-picture scale each time).
    if (same && adoptRescale()) return;
    m_pendingSource = src;
    m_pendingSize = target;
    m_pendingGeneration = m_generation;
    // The worker gets its own reference to the pixels: an edit meanwhile detaches the bitmap's copy.
    const QImage img = shownImage();
    m_rescaleWatcher->setFuture(
        QtConcurrent::run(windowWorkPool(), [img, src, target] { return reducedCopy(img, src, target); }));
}

bool ImageView::scaledCopyOf(const QRect& src) const {
    return !m_scaled.isNull() && m_scaledGeneration == m_generation && m_scaledSource == src;
}

bool ImageView::adoptRescale() {
    const QFuture<QImage> future = m_rescaleWatcher->future();
    if (!future.isFinished() || future.isCanceled() || future.resultCount() == 0) return false;
    // A copy of a picture that has been replaced since is of no use.
    if (m_pendingGeneration != m_generation) return false;
    m_scaled = future.result();
    m_scaledSource = m_pendingSource;
    m_scaledSize = m_pendingSize;
    m_scaledGeneration = m_pendingGeneration;
    return true;
}

void ImageView::rescaleArrived() {
    if (!adoptRescale()) return;
    // Also when a paint took it already: that paint may have covered part of the view only.
    if (m_autoRepaint) viewport()->update();
    emit rescaled();
}

void ImageView::paintContent(QPainter& p, const QRect& clip) {
    paintPicture(p, clip);
    paintOverlays(p);
}

void ImageView::paintPicture(QPainter& p, const QRect& clip) {
    const QColor back = toQColor(m_backColor, palette());
    const QImage& img = shownImage();
    const ImageViewLayout l = layout();
    const QRectF dst = l.displayRect();
    if (img.isNull() && !m_preview.isNull() && !dst.isEmpty()) {
        QRegion outside(clip);
        outside -= dst.toAlignedRect().intersected(QRect(QPoint(0, 0), l.viewport));
        for (const QRect& r : outside)
            p.fillRect(r, back);
        paintPreview(p, clip, l);
        return;
    }
    if (img.isNull() || dst.isEmpty()) {
        p.fillRect(clip, back);
        return;
    }
    // Background only where the picture does not cover.
    if (img.hasAlphaChannel()) {
        p.fillRect(clip, back);
    } else {
        QRegion outside(clip);
        outside -= dst.toAlignedRect().intersected(QRect(QPoint(0, 0), l.viewport));
        for (const QRect& r : outside)
            p.fillRect(r, back);
    }

    const QRect src = l.sourceRect();
    bool quick = m_fastPaint;
    if (wantsScaledCopy(src, dst)) {
        const QSize target = dst.size().toSize();
        const bool current = scaledCopyOf(src);
        if (current && m_scaledSize == target) {
            p.drawImage(dst.topLeft(), m_scaled);
            return;
        }
        if (current) {
            // A resize or zoom step in progress: stretch the copy we have, rebuild once things settle.
            p.drawImage(dst, m_scaled);
            m_rescaleTimer->start();
            return;
        }
        // The smooth copy comes from a worker; meanwhile the quick unfiltered frame below.
        rebuildScaled();
        if (scaledCopyOf(src) && m_scaledSize == target) {
            p.drawImage(dst.topLeft(), m_scaled);
            return;
        }
        quick = true;
    }
    // Draw only the visible part of the source.
    const QRectF visible = dst.intersected(QRectF(clip));
    if (visible.isEmpty()) return;
    const double sx = src.width() / dst.width();
    const double sy = src.height() / dst.height();
    const QRectF part(src.left() + (visible.left() - dst.left()) * sx,
                      src.top() + (visible.top() - dst.top()) * sy, visible.width() * sx,
                      visible.height() * sy);
    const QRect partPixels = part.toAlignedRect().intersected(src);
    p.setRenderHint(QPainter::SmoothPixmapTransform, (sx > 1.0 || sy > 1.0) && !quick);
    if (m_fastPaint && !m_rescaleTimer->isActive()) m_rescaleTimer->start();
    if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32_Premultiplied) {
        // Drawn straight from the picture: no copy of the visible part.
        p.drawImage(visible, img, part);
        return;
    }
    QImage piece = img.copy(partPixels);
    if (piece.format() != QImage::Format_RGB32 && piece.format() != QImage::Format_ARGB32_Premultiplied)
        piece = piece.convertToFormat(piece.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    const QRectF pieceSource(part.left() - partPixels.left(), part.top() - partPixels.top(), part.width(),
                             part.height());
    p.drawImage(visible, piece, pieceSource);
}

void ImageView::paintPreview(QPainter& p, const QRect& clip, const ImageViewLayout& l) {
    // The reduced picture stands for the whole one: source rectangles scale down to it.
    const QRectF dst = l.displayRect();
    const QRectF visible = dst.intersected(QRectF(clip));
    if (visible.isEmpty()) return;
    const QRect src = l.sourceRect();
    const double kx = double(m_preview.width()) / m_previewFull.width();
    const double ky = double(m_preview.height()) / m_previewFull.height();
    const double sx = src.width() / dst.width() * kx;
    const double sy = src.height() / dst.height() * ky;
    const QRectF part(src.left() * kx + (visible.left() - dst.left()) * sx,
                      src.top() * ky + (visible.top() - dst.top()) * sy, visible.width() * sx,
                      visible.height() * sy);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(visible, m_preview, part);
}

bool ImageView::drawnUnscaled() const {
    const ImageViewLayout l = layout();
    return m_preview.isNull() && l.displayRect().size() == QSizeF(l.sourceRect().size());
}

void ImageView::paintEvent(QPaintEvent* event) {
    // A paint that comes before the gathered scroll (a repaint or grab called straight away) draws at the
    // new place; the pixels shown elsewhere are not moved then but painted again.
    if (!m_pendingScroll.isNull()) {
        m_pendingScroll = QPoint();
        viewport()->update();
    }
    QPainter p(viewport());
    if (!m_autoRepaint && !m_frozen.isNull()) {
        p.fillRect(event->rect(), toQColor(m_backColor, palette()));
        p.drawPixmap(0, 0, m_frozen);
    } else if (event->region().rectCount() > 1 && drawnUnscaled()) {
        // The strips a diagonal scroll uncovers, each drawn as a rectangle of its own: drawn through their
        // bounding rectangle (the whole view) the engine clips every row of the picture to them.
        for (const QRect& r : event->region()) {
            p.save();
            p.setClipRect(r);
            paintPicture(p, r);
            p.restore();
        }
        paintOverlays(p);
    } else {
        paintContent(p, event->rect());
    }
    paintRubberBand(p);
}

void ImageView::setRubberBand(int shape, const QPointF& from, const QPointF& to, int penWidth) {
    const QRect before = rubberBandArea();
    m_rubberShape = shape;
    m_rubberFrom = from;
    m_rubberTo = to;
    m_rubberPen = std::max(1, penWidth);
    viewport()->update(before.united(rubberBandArea()));
}

QRect ImageView::rubberBandArea() const {
    if (m_rubberShape == RUBBER_NONE) return {};
    const int margin = m_rubberPen + 2;
    return QRectF(m_rubberFrom, m_rubberTo).normalized().toAlignedRect().adjusted(-margin, -margin, margin,
                                                                                   margin);
}

void ImageView::paintRubberBand(QPainter& p) {
    if (m_rubberShape == RUBBER_NONE) return;
    p.save();
    // Inverts what lies under the pen, as the band of a drag always has.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, m_rubberPen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(m_rubberFrom, m_rubberTo).normalized();
    switch (m_rubberShape) {
    case RUBBER_LINE:
        p.drawLine(m_rubberFrom, m_rubberTo);
        break;
    case RUBBER_RECTANGLE:
        p.drawRect(box);
        break;
    case RUBBER_ELLIPSE:
        p.drawEllipse(box);
        break;
    default:
        break;
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------------
// Mouse and keys

namespace {

int buttonCode(Qt::MouseButtons b) {
    int code = 0;
    if (b & Qt::LeftButton) code |= 1;
    if (b & Qt::RightButton) code |= 2;
    if (b & Qt::MiddleButton) code |= 4;
    return code;
}

int shiftCode(Qt::KeyboardModifiers m) {
    int code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

} // namespace

void ImageView::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    const QPointF pos = event->position();
    emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), pos.x() * TWIPS_PER_PIXEL,
                   pos.y() * TWIPS_PER_PIXEL);
    if (event->button() != Qt::LeftButton) return;
    // The handler may just have switched marking on: the drag marks from this point.
    if (m_markingMode != RGN_NONE && m_bitmap->hasBitmap()) {
        beginMarking(pos);
    } else if (m_mouseInteraction && !m_floaterVisible && m_mode == PAINTSIZE_NORMAL &&
               !layout().scrollRange().isEmpty()) {
        m_panning = true;
        m_panStart = pos.toPoint();
        m_panScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (m_lens) m_lens->follow(pos.toPoint());
    emit MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), pos.x() * TWIPS_PER_PIXEL,
                   pos.y() * TWIPS_PER_PIXEL);
    if (m_marking && (event->buttons() & Qt::LeftButton)) {
        continueMarking(pos);
    } else if (m_panning && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = pos.toPoint() - m_panStart;
        horizontalScrollBar()->setValue(m_panScroll.x() - d.x());
        verticalScrollBar()->setValue(m_panScroll.y() - d.y());
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton) {
        m_panning = false;
        if (m_marking) {
            continueMarking(pos);
            finishMarking();
        }
    }
    emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), pos.x() * TWIPS_PER_PIXEL,
                 pos.y() * TWIPS_PER_PIXEL);
    if (m_pressed && rect().contains(event->position().toPoint())) emit Click();
    m_pressed = false;
}

void ImageView::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

int ImageView::vbKeyCode(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Minus:
        return 189;
    default:
        return 0;
    }
}

void ImageView::keyPressEvent(QKeyEvent* event) {
    const int code = vbKeyCode(event->key(), event->modifiers());
    if (code != 0) emit KeyDown(code, shiftCode(event->modifiers()));
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() < 256) emit KeyPress(text.at(0).unicode());
    // Arrow keys and paging still scroll the picture.
    if (m_mode == PAINTSIZE_NORMAL) QAbstractScrollArea::keyPressEvent(event);
}

void ImageView::keyReleaseEvent(QKeyEvent* event) {
    const int code = vbKeyCode(event->key(), event->modifiers());
    if (code != 0) emit KeyUp(code, shiftCode(event->modifiers()));
}

} // namespace kv
