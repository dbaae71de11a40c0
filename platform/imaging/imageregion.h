// The marked region of a picture and the pixel work around it: the region as an 8-bit mask over its
// bounding box, its traced outline, combining a source picture into a bitmap (clipped to the picture and
// to a region) and the grey conversion at a depth. Plain classes and functions; the display
// (platform/view/imageview.h) holds and draws them.
#pragma once

#include "platform/imaging/imaging.h"

#include <QImage>
#include <QLine>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QVector>

namespace kv {

// Marking modes of the picture control (also the region's kind).
enum RegionKinds : int {
    RGN_NONE = 0,
    RGN_RECTANGLE = 1,
    RGN_ROUNDRECT = 2,
    RGN_ELLIPSE = 3,
    RGN_FREEHAND = 4
};

class ImageRegion {
  public:
    // No region.
    ImageRegion() = default;

    // A region of a kind over a box (picture pixels); free-hand takes the outline's points. An empty
    // box gives no region.
    static ImageRegion shape(int kind, const QRect& box, const QPolygon& freehand = {});
    // A region from a mask (255 inside) placed with its top-left corner at a point.
    static ImageRegion fromMask(const QImage& mask, const QPoint& topLeft);
    // The outline a drag shows while it marks (picture pixels).
    static QPainterPath shapePath(int kind, const QRect& box, const QPolygon& freehand = {});

    bool present() const { return !m_mask.isNull(); }
    int kind() const { return m_kind; }
    QRect bounds() const { return present() ? QRect(m_topLeft, m_mask.size()) : QRect(); }
    int RgnLeft() const { return m_topLeft.x(); }
    int RgnTop() const { return m_topLeft.y(); }
    int RgnWidth() const { return m_mask.width(); }
    int RgnHeight() const { return m_mask.height(); }
    // The mask over the bounding box: Format_Alpha8, 255 inside, 0 outside.
    const QImage& mask() const { return m_mask; }

    void free();
    bool contains(const QPoint& p) const;
    void moveTo(const QPoint& topLeft);
    // This region takes another's outline, placed at an offset from that region's own place.
    void setFromOutline(const ImageRegion& outline, const QPoint& offset);
    // Keeps only the part inside a rectangle (the picture); nothing left frees the region.
    void clipTo(const QRect& area);

    // The outline traced from the mask as horizontal and vertical edges between inside and outside
    // pixels, in picture pixels; computed once per mask.
    const QVector<QLine>& outline() const;

  private:
    QImage m_mask;
    QPoint m_topLeft;
    int m_kind = RGN_NONE;
    mutable QVector<QLine> m_outline;
    mutable bool m_outlineValid = false;
};

// Copies a rectangle of a source picture into a bitmap: the source part starting at srcOrigin, of
// dstRect's size, lands at dstRect. The source is converted to the bitmap's depth and palette first;
// only pixels inside the bitmap and, when clip is present, inside that region change. Raises the
// layer's errors (20002 without a bitmap, 20001 out of memory); the bitmap is unchanged on failure.
void combinePicture(ImagingBitmap& dst, const QRect& dstRect, const QImage& src, const QPoint& srcOrigin,
                    const ImageRegion* clip);
// The same on a page, for work off the window thread: the page with the part copied in (the page itself
// when nothing lands).
ImagingPage combinePage(const ImagingPage& page, const QRect& dstRect, const QImage& src, const QPoint& srcOrigin,
                        const ImageRegion* clip);

// The page as grey at a depth: more than 8 bits gives 16-bit grey, otherwise 8-bit grey.
ImagingPage greyAtDepth(const ImagingPage& page, int bits);

// A copy of a rectangle of a page, in the page's own format and depth (the part inside the page; a
// rectangle reaching past the edge is filled with the first palette entry or black).
ImagingPage copyRect(const ImagingPage& page, const QRect& rect);

} // namespace kv
