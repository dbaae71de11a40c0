// The picture control's region, marking and floater: marking follows the mouse at any zoom or paint-size
// mode, the region frame is a dashed outline traced from the mask, and the floater draws above the
// picture from a scaled copy so a drag step costs one blit.
#include "platform/view/imageview.h"

#include "platform/system/units.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kv {

namespace {

// Picture pixels to control pixels for a layout.
QTransform pictureToView(const ImageViewLayout& l) {
    // Maps a picture pixel to a control pixel: the source's top-left moves to the origin, is
    // scaled by display size over source size, then moved onto the display's top-left. Example:
    // source 1000x500 at (0,0), display 500x250 at (20,10), so the scale is 0.5 and picture point
    // (100,100) lands on (70,60).
    const QRect src = l.sourceRect();
    const QRectF dst = l.displayRect();
    // An empty source or display gives the default identity transform, so overlays then map one to
    // one.
    if (src.isEmpty() || dst.isEmpty()) return {};
    QTransform t;
    t.translate(dst.left(), dst.top());
    t.scale(dst.width() / src.width(), dst.height() / src.height());
    t.translate(-src.left(), -src.top());
    return t;
}

} // namespace

QPointF ImageView::ControlToPicture(double x, double y) const {
    const ImageViewLayout l = layout();
    const QRect src = l.sourceRect();
    const QRectF dst = l.displayRect();
    if (dst.isEmpty()) return {};
    // The inverse of pictureToView, worked out directly after converting scale units to pixels.
    // With the numbers above, control pixel (70,60) gives 0 + (70-20)*1000/500 = 100. Points are
    // not clamped, so a point outside the display gives coordinates outside the bitmap.
    const double px = fromUnits(x), py = fromUnits(y);
    return {src.left() + (px - dst.left()) * src.width() / dst.width(),
            src.top() + (py - dst.top()) * src.height() / dst.height()};
}

QRectF ImageView::PictureToControl(const QRectF& picture) const {
    // mapRect yields the bounding rectangle of the mapped picture rectangle; each side is then
    // converted to scale units.
    const QRectF r = pictureToView(layout()).mapRect(picture);
    return {toUnits(r.left()), toUnits(r.top()), toUnits(r.width()), toUnits(r.height())};
}

// ---------------------------------------------------------------------------------------------- region

void ImageView::setRgnMarkingMode(int mode) {
    // An out-of-range mode throws and leaves the current mode as it was. A marking already under
    // way keeps the kind it copied when it began.
    if (mode < RGN_NONE || mode > RGN_FREEHAND) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    m_markingMode = mode;
}

void ImageView::setRgnFrame(bool shown) {
    // Nothing repaints when the value is unchanged, or when there is no region to frame.
    if (shown == m_regionFrame) return;
    m_regionFrame = shown;
    if (m_region.present()) viewport()->update();
}

void ImageView::FreeRgn() {
    // Unlike SetRgn, freeing raises no RegionChange.
    if (!m_region.present()) return;
    m_region.free();
    viewport()->update();
}

void ImageView::regionChanged() {
    // Shared by SetRgn, MoveRgn, SetRgnFromOutline and finishMarking. Each of them clips the
    // region to the bitmap, repaints the whole view and raises RegionChange exactly once.
    m_region.clipTo(QRect(QPoint(0, 0), m_bitmap->image().size()));
    viewport()->update();
    emit RegionChange();
}

void ImageView::SetRgn(const ImageRegion& region) {
    m_region = region;
    regionChanged();
}

void ImageView::MoveRgn(int left, int top) {
    // Moving without a region does nothing and raises nothing.
    if (!m_region.present()) return;
    m_region.moveTo(QPoint(left, top));
    regionChanged();
}

void ImageView::SetRgnFromOutline(const ImageRegion& outline, int dx, int dy) {
    // An empty outline throws before the current region is touched.
    if (!outline.present()) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    m_region.setFromOutline(outline, QPoint(dx, dy));
    regionChanged();
}

// ------------------------------------------------------------------------------------------- marking

void ImageView::beginMarking(const QPointF& pos) {
    m_marking = true;
    // The kind is fixed at the press, so changing the marking mode during a drag does not change
    // the shape being marked.
    m_markingKind = m_markingMode;
    // pos is in control pixels; it goes through scale units because ControlToPicture expects them.
    const QPointF p = ControlToPicture(toUnits(pos.x()), toUnits(pos.y()));
    m_markStart = m_markEnd = p;
    m_markPoints = QPolygon();
    // Free-hand points are whole picture pixels taken by floor, so (12.7, 3.2) is stored as (12,
    // 3).
    m_markPoints << QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    viewport()->update();
}

void ImageView::continueMarking(const QPointF& pos) {
    m_markEnd = ControlToPicture(toUnits(pos.x()), toUnits(pos.y()));
    if (m_markingKind == RGN_FREEHAND) {
        const QPoint q(int(std::floor(m_markEnd.x())), int(std::floor(m_markEnd.y())));
        // A move that stays inside the same picture pixel adds no point, so the polygon never
        // holds consecutive duplicates.
        if (m_markPoints.isEmpty() || m_markPoints.last() != q) m_markPoints << q;
    }
    viewport()->update();
}

QRect ImageView::markingBox() const {
    const QSize size = m_bitmap->image().size();
    // Edges are clamped from 0 up to the width or height inclusive, because the box is measured
    // between pixel edges.
    auto clampX = [&](double v) { return std::clamp(int(std::floor(v)), 0, size.width()); };
    auto clampY = [&](double v) { return std::clamp(int(std::floor(v)), 0, size.height()); };
    if (m_markingKind == RGN_FREEHAND) {
        // Fewer than three points give an empty box, which encloses no area.
        if (m_markPoints.size() < 3) return {};
        const QRect b = m_markPoints.boundingRect(); // inclusive of the last pixel
        return b.intersected(QRect(QPoint(0, 0), size));
    }
    const int l = clampX(std::min(m_markStart.x(), m_markEnd.x()));
    const int r = clampX(std::max(m_markStart.x(), m_markEnd.x()));
    const int t = clampY(std::min(m_markStart.y(), m_markEnd.y()));
    const int b = clampY(std::max(m_markStart.y(), m_markEnd.y()));
    // Example: start (10.6, 4.2) and end (3.9, 8.8) give l=3, r=10, t=4, b=8, so the box is 7x4 at
    // (3,4).
    return {l, t, r - l, b - t};
}

void ImageView::finishMarking() {
    m_marking = false;
    const QRect box = markingBox();
    // A new marking replaces the region; a click without a drag leaves none.
    try {
        // Any exception from building the shape ends with no region. regionChanged still runs
        // afterwards, so RegionChange is raised either way.
        m_region = ImageRegion::shape(m_markingKind, box, m_markPoints);
    } catch (...) {
        m_region.free();
    }
    m_markPoints = QPolygon();
    regionChanged();
}

// ------------------------------------------------------------------------------------------- floater

void ImageView::FloaterFromRgn() {
    // The floater is hidden before the checks, so a call that throws still leaves the old floater
    // hidden.
    setFloaterVisible(false);
    if (!m_region.present()) throwImagingError(IMG_ERR_INVALID_PARAMETER);
    // The copy takes the region's bounding rectangle. A null result throws before m_floater is
    // replaced, so the previous floater stays held.
    ImagingPage page = copyRect(m_bitmap->currentPage(), m_region.bounds());
    if (page.image.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    m_floater = std::move(page);
    m_floaterOutline = ImageRegion();
    // The outline is shifted so the bounds' top-left becomes (0,0), which lines it up with the
    // floater image.
    m_floaterOutline.setFromOutline(m_region, -m_region.bounds().topLeft());
    m_floaterScaled = QImage();
    // The floater first covers the region where it shows now. For example, at 200 % a 10x10 region
    // gets a 20x20 display rectangle.
    m_floaterDst = PictureToControlPixels(m_region.bounds());
}

QRectF ImageView::PictureToControlPixels(const QRectF& picture) const {
    return pictureToView(layout()).mapRect(picture);
}

void ImageView::setFloaterVisible(bool visible) {
    if (visible == m_floaterVisible) return;
    // The floater can only become visible while one exists.
    m_floaterVisible = visible && HasFloater();
    viewport()->update(floaterUpdateRect().toAlignedRect());
}

QRectF ImageView::floaterUpdateRect() const {
    // The area repainted when the floater shows, hides or moves: its display rectangle grown by 2
    // pixels on each side.
    return m_floaterDst.adjusted(-2, -2, 2, 2);
}

void ImageView::SetFloaterDstRect(double left, double top, double width, double height) {
    // The old area is taken before the change, so both the old and the new place get repainted. A
    // hidden floater moves without any repaint.
    const QRectF old = floaterUpdateRect();
    m_floaterDst = QRectF(fromUnits(left), fromUnits(top), fromUnits(width), fromUnits(height));
    if (m_floaterVisible) {
        viewport()->update(old.toAlignedRect());
        viewport()->update(floaterUpdateRect().toAlignedRect());
    }
}

void ImageView::FreeFloater() {
    // Both values are read before clearing, because clearing changes them.
    const bool shown = m_floaterVisible;
    const QRectF old = floaterUpdateRect();
    m_floater = {};
    m_floaterOutline = ImageRegion();
    m_floaterScaled = QImage();
    m_floaterVisible = false;
    if (shown) viewport()->update(old.toAlignedRect());
}

void ImageView::Combine(const QRect& dst, const QImage& src, const QPoint& srcOrigin) {
    // The region is passed only while it exists; without one, the whole destination rectangle is
    // copied after clipping to the bitmap.
    combinePicture(*m_bitmap, dst, src, srcOrigin, m_region.present() ? &m_region : nullptr);
}

// ------------------------------------------------------------------------------------------ painting

void ImageView::paintOverlays(QPainter& p) {
    // Overlays wait for a loaded picture, because shownImage does not block on a background load.
    if (shownImage().isNull()) return;
    const ImageViewLayout l = layout();
    const QTransform toView = pictureToView(l);

    if (m_floaterVisible && HasFloater() && !m_floaterDst.isEmpty()) {
        const QSize target = m_floaterDst.size().toSize().expandedTo(QSize(1, 1));
        // The cached copy is rebuilt only when the display size changes. Moving the floater at the
        // same size reuses it, so each drag step is one drawImage.
        if (m_floaterScaled.size() != target) {
            // The floater's pixels clipped to its outline, scaled once to its display size.
            QImage full = m_floater.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // In premultiplied ARGB a pixel value of 0 is fully transparent, so pixels outside the
            // mask vanish. Both loops stop at the smaller of the image and the mask.
            if (!full.isNull() && m_floaterOutline.present()) {
                const QImage& mask = m_floaterOutline.mask();
                for (int y = 0; y < full.height() && y < mask.height(); ++y) {
                    auto* d = reinterpret_cast<QRgb*>(full.scanLine(y));
                    const uchar* m = mask.constScanLine(y);
                    for (int x = 0; x < full.width() && x < mask.width(); ++x)
                        if (!m[x]) d[x] = 0;
                }
            }
            m_floaterScaled = full.size() == target
                                  ? full
                                  : full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        p.drawImage(m_floaterDst.topLeft(), m_floaterScaled);
    }

    // Each shape is drawn twice, solid white and then black dashes, so it shows on both light and
    // dark pixels. Width 0 is a cosmetic pen of one pixel whatever the transform.
    auto dashed = [&](const std::function<void()>& draw) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen under(Qt::white, 0);
        p.setPen(under);
        draw();
        QPen over(Qt::black, 0, Qt::DashLine);
        p.setPen(over);
        draw();
        p.restore();
    };

    if (m_marking) {
        const QRect box = markingBox();
        QPainterPath path;
        // The marking is built in picture coordinates and mapped through toView, so it follows
        // zoom and paint-size mode. Free-hand draws its raw points even before it has three.
        if (m_markingKind == RGN_FREEHAND) {
            path.addPolygon(QPolygonF(m_markPoints));
        } else if (!box.isEmpty()) {
            path = ImageRegion::shapePath(m_markingKind, box);
        }
        if (!path.isEmpty())
            dashed([&] {
                p.setBrush(Qt::NoBrush);
                p.drawPath(toView.map(path));
            });
    }

    // The frame is hidden during a marking, so only the new outline shows.
    if (m_regionFrame && m_region.present() && !m_marking) {
        const QVector<QLine>& lines = m_region.outline();
        const QPoint origin = m_region.bounds().topLeft();
        QTransform t;
        t.translate(origin.x(), origin.y());
        // Outline lines are relative to the bounds' top-left. In t * toView, t applies first,
        // shifting them into picture coordinates.
        const QTransform full = t * toView;
        QVector<QLineF> mapped;
        mapped.reserve(lines.size());
        for (const QLine& line : lines)
            mapped.push_back(full.map(QLineF(line)));
        // The dashes follow the position on the screen, not each edge's start, so the many short edges
        // of a curve still show a dashed line.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, 0));
        p.drawLines(mapped);
        QPen ants(Qt::black, 0, Qt::CustomDashLine);
        ants.setDashPattern({4, 4});
        for (const QLineF& line : mapped) {
            // The offset repeats every 8 pixels, the length of the 4-on 4-off pattern. A line
            // starting at (13,2) gets offset 15 mod 8 = 7.
            ants.setDashOffset(std::fmod(line.x1() + line.y1(), 8.0));
            p.setPen(ants);
            p.drawLine(line);
        }
        p.restore();
    }
}

} // namespace kv
