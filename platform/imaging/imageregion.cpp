// The marked region, its outline, combine and grey conversion.
#include "platform/imaging/imageregion.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// The region

QPainterPath ImageRegion::shapePath(int kind, const QRect& box, const QPolygon& freehand) {
    QPainterPath path;
    // Winding fill fills a self-crossing freehand polygon wholly instead of leaving the doubly
    // covered parts empty.
    path.setFillRule(Qt::WindingFill);
    const QRectF r(box);
    switch (kind) {
    case RGN_ROUNDRECT:
        // Corner ellipses a quarter of the box: radii an eighth of each side.
        path.addRoundedRect(r, r.width() / 8.0, r.height() / 8.0);
        break;
    case RGN_ELLIPSE:
        path.addEllipse(r);
        break;
    case RGN_FREEHAND:
        // Fewer than three points enclose no area, so the plain box is used instead.
        if (freehand.size() >= 3) {
            path.addPolygon(QPolygonF(freehand));
            path.closeSubpath();
        } else {
            path.addRect(r);
        }
        break;
    default:
        path.addRect(r);
        break;
    }
    return path;
}

ImageRegion ImageRegion::shape(int kind, const QRect& box, const QPolygon& freehand) {
    ImageRegion region;
    if (box.width() <= 0 || box.height() <= 0) return region;
    // One byte a pixel, which contains() and outline() index directly as scanline[x].
    QImage mask(box.size(), QImage::Format_Alpha8);
    if (mask.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    // A rectangle needs no drawing: the whole box is inside. RGN_NONE is drawn and stored as a
    // rectangle.
    if (kind == RGN_RECTANGLE || kind == RGN_NONE) {
        mask.fill(Qt::black); // alpha 255
    } else {
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        // Without antialiasing every mask byte is 0 or 255, so edge pixels are plainly in or out.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The path is in picture pixels; this maps box.topLeft to mask (0,0), e.g. box at (10,20)
        // puts point (12,25) at (2,5).
        p.translate(-box.topLeft());
        p.fillPath(shapePath(kind, box, freehand), Qt::black);
    }
    region.m_mask = mask;
    region.m_topLeft = box.topLeft();
    region.m_kind = kind == RGN_NONE ? RGN_RECTANGLE : kind;
    return region;
}

ImageRegion ImageRegion::fromMask(const QImage& mask, const QPoint& topLeft) {
    ImageRegion region;
    if (mask.isNull() || mask.width() <= 0 || mask.height() <= 0) return region;
    // Converting to Alpha8 keeps the source's alpha as the mask; a picture without alpha becomes
    // wholly inside.
    region.m_mask =
        mask.format() == QImage::Format_Alpha8 ? mask : mask.convertToFormat(QImage::Format_Alpha8);
    region.m_topLeft = topLeft;
    region.m_kind = RGN_FREEHAND;
    return region;
}

void ImageRegion::free() {
    m_mask = QImage();
    m_topLeft = QPoint();
    m_kind = RGN_NONE;
    m_outline.clear();
    m_outlineValid = false;
}

bool ImageRegion::contains(const QPoint& p) const {
    // bounds() is empty when there is no region, so this also covers the absent case.
    if (!bounds().contains(p)) return false;
    const QPoint q = p - m_topLeft;
    // Any nonzero byte counts as inside, so partial values in a mask from fromMask count too.
    return m_mask.constScanLine(q.y())[q.x()] != 0;
}

void ImageRegion::moveTo(const QPoint& topLeft) {
    // outline() builds its lines from mask positions alone, so moving keeps the cached outline
    // valid.
    m_topLeft = topLeft;
}

void ImageRegion::setFromOutline(const ImageRegion& outline, const QPoint& offset) {
    // Moving a region by its own outline only shifts its place.
    if (&outline == this) {
        m_topLeft += offset;
        return;
    }
    m_mask = outline.m_mask;
    m_kind = outline.m_kind;
    m_topLeft = outline.m_topLeft + offset;
    m_outline = outline.m_outline;
    m_outlineValid = outline.m_outlineValid;
}

void ImageRegion::clipTo(const QRect& area) {
    if (!present()) return;
    const QRect inside = bounds().intersected(area);
    if (inside.isEmpty()) {
        free();
        return;
    }
    // Unchanged bounds keep the mask and the cached outline.
    if (inside == bounds()) return;
    // The kept part is cut in mask coordinates: bounds (10,10,100,100) clipped to (0,0,50,50) give
    // inside (10,10,40,40), so the mask is cut at (0,0,40,40) and topLeft stays (10,10).
    m_mask = m_mask.copy(inside.translated(-m_topLeft));
    m_topLeft = inside.topLeft();
    m_outlineValid = false;
}

const QVector<QLine>& ImageRegion::outline() const {
    if (m_outlineValid) return m_outline;
    m_outline.clear();
    // Marked valid before the early return, so an absent region's empty outline is cached too.
    m_outlineValid = true;
    if (!present()) return m_outline;
    const int w = m_mask.width();
    const int h = m_mask.height();
    // Positions off the mask count as outside, so edges along the mask border are found.
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && m_mask.constScanLine(y)[x] != 0;
    };
    // Vertical edges: one open run per column, closed when the edge stops.
    std::vector<int> openRun(static_cast<size_t>(w) + 1, -1);
    // y runs to h so that the bottom border is visited; there every vertical run still open is
    // closed at y = h.
    for (int y = 0; y <= h; ++y) {
        // Horizontal edges between row y - 1 and row y.
        int runStart = -1;
        // x runs to w with edge false at w, so a run reaching the right border is closed.
        for (int x = 0; x <= w; ++x) {
            // A horizontal edge lies where the pixel above and the pixel below differ;
            // neighbouring edges merge into runs. An all-inside 3×2 mask gives (0,0)-(3,0) and
            // (0,2)-(3,2).
            const bool edge = x < w && inside(x, y - 1) != inside(x, y);
            if (edge && runStart < 0) runStart = x;
            if (!edge && runStart >= 0) {
                m_outline.push_back(QLine(runStart, y, x, y));
                runStart = -1;
            }
        }
        for (int x = 0; x <= w; ++x) {
            // Vertical edges lie between columns x-1 and x; a run stays open across rows until a
            // row without an edge. The 3×2 mask gives (0,0)-(0,2) and (3,0)-(3,2).
            const bool edge = y < h && inside(x - 1, y) != inside(x, y);
            int& start = openRun[static_cast<size_t>(x)];
            if (edge && start < 0) start = y;
            if (!edge && start >= 0) {
                m_outline.push_back(QLine(x, start, x, y));
                start = -1;
            }
        }
    }
    return m_outline;
}

// ---------------------------------------------------------------------------------------------------
// Combine

namespace {

// Brings a source part to the target's format. Palette targets are mapped onto the target's own
// table without dithering, so every index names a target colour.
QImage toFormatOf(const QImage& part, const QImage& target) {
    const QImage::Format f = target.format();
    if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8) {
        // The same palette needs no mapping, which keeps indexes exact even with repeated colours.
        if (part.format() == f && part.colorTable() == target.colorTable()) return part;
        return part.convertToFormat(f, target.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (part.format() == f) return part;
    return part.convertToFormat(f);
}

inline bool monoBit(const uchar* line, int x, bool lsb) {
    // MSB order puts pixel 0 in bit 7, LSB order in bit 0; x = 10 reads byte 1, bit 5 or bit 2.
    return lsb ? (line[x >> 3] >> (x & 7)) & 1 : (line[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void setMonoBit(uchar* line, int x, bool on, bool lsb) {
    const uchar bit = lsb ? static_cast<uchar>(1u << (x & 7)) : static_cast<uchar>(0x80u >> (x & 7));
    if (on)
        line[x >> 3] |= bit;
    else
        line[x >> 3] &= static_cast<uchar>(~bit);
}

// The target with the source part copied in (see combinePicture), or a null image when nothing lands.
QImage combined(const QImage& target, const QRect& dstRect, const QImage& src, const QPoint& srcOrigin,
                const ImageRegion* clip) {
    // Clip the destination to the picture, the source part to the source, and both to the region.
    const QPoint shift = srcOrigin - dstRect.topLeft(); // destination point + shift = source point
    // normalized keeps a rectangle given with negative size covering the same area.
    QRect d = dstRect.normalized().intersected(target.rect());
    // The source rectangle is moved into destination coordinates. With srcOrigin (5,5) and dstRect
    // at (20,20), shift is (-15,-15), and a 100×100 source covers (15,15)-(114,114).
    d = d.intersected(src.rect().translated(-shift));
    // Only the region's bounds here; pixels outside the mask are skipped one by one below.
    if (clip && clip->present()) d = d.intersected(clip->bounds());
    if (d.isEmpty()) return {};
    // s is d back in source coordinates, so part pixel (x,y) lands at d.topLeft() + (x,y).
    const QRect s = d.translated(shift);

    // Only the landing part is converted, not the whole source.
    const QImage part = toFormatOf(src.copy(s), target);
    if (part.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    // out shares the target's pixels until bits() forces a copy of its own, so the target is never
    // written.
    QImage out = target;
    if (!out.bits()) throwImagingError(IMG_ERR_NO_MEMORY); // the copy for writing could not be made

    const bool masked = clip && clip->present();
    const QImage* mask = masked ? &clip->mask() : nullptr;
    const QPoint maskOrigin = masked ? clip->bounds().topLeft() : QPoint();
    const int w = d.width();
    if (out.depth() == 1) {
        // part has out's format, so one bit order serves both lines.
        const bool lsb = out.format() == QImage::Format_MonoLSB;
        for (int y = 0; y < d.height(); ++y) {
            const uchar* sp = part.constScanLine(y);
            uchar* dp = out.scanLine(d.top() + y);
            // d lies inside the region's bounds, so the mask row and column indexes stay in range.
            const uchar* mp = masked ? mask->constScanLine(d.top() + y - maskOrigin.y()) : nullptr;
            for (int x = 0; x < w; ++x) {
                if (mp && !mp[d.left() + x - maskOrigin.x()]) continue;
                setMonoBit(dp, d.left() + x, monoBit(sp, x, lsb), lsb);
            }
        }
    } else {
        const int bpp = out.depth() / 8;
        for (int y = 0; y < d.height(); ++y) {
            const uchar* sp = part.constScanLine(y);
            uchar* dp = out.scanLine(d.top() + y) + qsizetype(d.left()) * bpp;
            if (!masked) {
                std::memcpy(dp, sp, size_t(w) * size_t(bpp));
                continue;
            }
            const uchar* mp = mask->constScanLine(d.top() + y - maskOrigin.y()) + (d.left() - maskOrigin.x());
            int x = 0;
            // Masked rows copy runs of inside pixels: skip outside bytes, then measure the inside
            // stretch. Mask 0,255,255,0,255 copies pixels 1–2 and then 4.
            while (x < w) {
                while (x < w && !mp[x])
                    ++x;
                const int start = x;
                while (x < w && mp[x])
                    ++x;
                if (x > start)
                    std::memcpy(dp + qsizetype(start) * bpp, sp + qsizetype(start) * bpp,
                                size_t(x - start) * size_t(bpp));
            }
        }
    }
    return out;
}

} // namespace

void combinePicture(ImagingBitmap& dst, const QRect& dstRect, const QImage& src, const QPoint& srcOrigin,
                    const ImageRegion* clip) {
    if (!dst.hasBitmap() || src.isNull()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    const QImage out = combined(dst.image(), dstRect, src, srcOrigin, clip);
    // When nothing lands, the bitmap and its handle stay as they were; otherwise setPage makes the
    // result the only page.
    if (!out.isNull()) dst.setPage({out, dst.BitmapBits()});
}

ImagingPage combinePage(const ImagingPage& page, const QRect& dstRect, const QImage& src, const QPoint& srcOrigin,
                        const ImageRegion* clip) {
    if (page.image.isNull() || src.isNull()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    const QImage out = combined(page.image, dstRect, src, srcOrigin, clip);
    return out.isNull() ? page : ImagingPage{out, page.bits};
}

ImagingPage greyAtDepth(const ImagingPage& page, int bits) {
    if (page.image.isNull()) return page;
    // Any count above 8 gives 16-bit grey; everything else, 0 included, gives 8-bit. E.g. 12 is
    // stored as Grayscale16 with 16 bits.
    const QImage::Format f = bits > 8 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    QImage grey = page.image.format() == f ? page.image : page.image.convertToFormat(f);
    if (grey.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    return {grey, bits > 8 ? 16 : 8};
}

ImagingPage copyRect(const ImagingPage& page, const QRect& rect) {
    if (page.image.isNull() || rect.isEmpty()) return {};
    // A null copy here can only mean the allocation failed, since the rectangle is not empty.
    QImage part = page.image.copy(rect);
    if (part.isNull()) throwImagingError(IMG_ERR_NO_MEMORY);
    return {part, page.bits};
}

} // namespace kv
