// The picture control's display: shows an ImagingBitmap with a paint-size mode, zoom, source and display
// rectangles, scale unit, pointer and scroll bars, and reports mouse and keys as the picture window
// expects them. The layout arithmetic is a plain class that tests call without a window.
#pragma once

#include "platform/widgets/colors.h"
#include "platform/imaging/imageregion.h"
#include "platform/imaging/imaging.h"

#include <QAbstractScrollArea>
#include <QFutureWatcher>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>

class QTimer;

namespace kv {

class PanWindow;
class MagnifierLens;

enum PanWinNotices : int { PANWIN_CREATED = 0, PANWIN_UPDATED = 1, PANWIN_CLOSED = 2 };
enum PaintSizeModes : int { PAINTSIZE_NORMAL = 0, PAINTSIZE_STRETCH = 1, PAINTSIZE_FIT = 3 };
enum ScaleModes : int { SCALE_TWIPS = 1, SCALE_PIXELS = 3 };
enum MousePointers : int {
    POINTER_DEFAULT = 0,
    POINTER_ARROW = 1,
    POINTER_CROSS = 2,
    POINTER_IBEAM = 3,
    POINTER_SIZE_ALL = 5,
    POINTER_HOURGLASS = 11,
    POINTER_NO_DROP = 12
};

// Where the picture lands in the control, in control pixels.
struct ImageViewLayout {
    QSize imageSize; // the bitmap
    QRect source;    // part of the bitmap shown; empty: all of it
    QSize viewport;  // the control's client area
    int mode = PAINTSIZE_NORMAL;
    int zoom = 100; // percent; applies to the normal mode (fit and stretch follow the control)
    QPoint scroll;  // scroll-bar position (normal mode)

    QRect sourceRect() const;
    // The picture's size on the screen.
    QSizeF scaledSize() const;
    // Largest scroll position in each direction (0 where the picture fits).
    QSize scrollRange() const;
    // The display rectangle: where the source rectangle is drawn.
    QRectF displayRect() const;
};

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    ImagingBitmap& bitmap() { return *m_bitmap; }
    const ImagingBitmap& bitmap() const { return *m_bitmap; }

    // The bitmap members callers reach on the control by name.
    qint64 Bitmap() const { return m_bitmap->Bitmap(); }
    void setBitmap(qint64 handle) { m_bitmap->setBitmap(handle); }
    int BitmapWidth() const { return m_bitmap->BitmapWidth(); }
    int BitmapHeight() const { return m_bitmap->BitmapHeight(); }
    int BitmapBits() const { return m_bitmap->BitmapBits(); }
    void CreateBitmap(int width, int height, int bits) { m_bitmap->CreateBitmap(width, height, bits); }
    int Save(const QString& path, int format, int bits, int qfactor, bool multiPage) {
        return m_bitmap->Save(path, format, bits, qfactor, multiPage);
    }

    // --- The first sight of a big picture while it loads ---
    // Whether a file opens the quick way: a JPEG (by its bytes) of at least previewMinimumPixels, whose
    // reduced decode costs a fraction of the whole.
    static bool opensWithPreview(const QString& path);
    static constexpr qint64 previewMinimumPixels = 4'000'000;
    // Shows a JPEG decoded at 1/2, 1/4 or 1/8 (the smallest of them that still covers the picture fitted
    // into the view) in the picture's place, at the picture's own size, while the bitmap holds none; the
    // bitmap's next picture replaces it. False, with nothing shown, when no reduction covers the view or the
    // file cannot be read so.
    bool ShowReducedPreview(const QString& path);
    bool hasPreview() const { return !m_preview.isNull(); }
    const QImage& previewImage() const { return m_preview; }

    // Paint-size mode 0 normal, 1 stretch, 3 fit (others raise 20013).
    int PaintSizeMode() const { return m_mode; }
    void setPaintSizeMode(int mode);
    // Zoom percent of the normal mode, at least 1.
    int PaintZoomFactor() const { return m_zoom; }
    void setPaintZoomFactor(int percent);

    // Automatic repaint: while off, the control keeps showing what it showed when it was switched off.
    bool AutoRepaint() const { return m_autoRepaint; }
    void setAutoRepaint(bool on);
    void ForceRepaint();
    void Refresh() { ForceRepaint(); }
    // Repaints one rectangle of the control (scale units).
    void RepaintRect(double left, double top, double width, double height);

    // Unit of the coordinates the control takes and gives: 1 twips, 3 pixels.
    int ScaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);

    // Display rectangle (control coordinates) and source rectangle (bitmap coordinates), in scale units.
    double DstLeft() const;
    double DstTop() const;
    double DstWidth() const;
    double DstHeight() const;
    double SrcLeft() const;
    double SrcTop() const;
    double SrcWidth() const;
    double SrcHeight() const;
    // Shows only a part of the bitmap (scale units); a new bitmap of another size shows all of it again.
    void SetSrcRect(double left, double top, double width, double height);

    int MousePointer() const { return m_pointer; }
    void setMousePointer(int pointer);

    bool ScrollBars() const { return m_scrollBars; }
    void setScrollBars(bool on);

    VbColor BackColor() const { return m_backColor; }
    void setBackColor(VbColor c);
    // 0 none, 1 single line.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // 0 flat, 1 three-dimensional.
    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance);

    ImageViewLayout layout() const;

    // Automatic sizing: while on, the control takes the size of the picture as it is shown (normal mode).
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    // The part of the picture the view shows, in picture pixels (all of it in fit and stretch).
    QRectF visiblePicture() const;
    // Scrolls the normal view so that this picture point is its top-left corner (as far as it goes).
    void scrollToPicture(const QPointF& topLeft);

    // --- Pan window (imageview_tools.cpp): the whole picture small, the visible part framed. ---
    // Settings take effect at the next show. Size in pixels of its client area; position on the screen.
    int PanWinWidth = 150;
    int PanWinHeight = 200;
    int PanWinX = 0;
    int PanWinY = 0;
    QString PanWinTitle;
    QIcon PanWinIcon;
    VbColor PanWinRectColor = 255;
    // Shows or hides it; 0, or 20002 when there is no bitmap to show.
    int ShowPanWin(bool show);
    bool PanWinShown() const;
    PanWindow* panWindow() const { return m_panWindow; }

    // --- Magnifying glass: a lens that follows the mouse over the control. ---
    // Width and height in pixels, zoom percent of the picture's own pixels, colour outside the picture.
    void StartMagGlass(int width, int height, int zoom, VbColor backColor);
    void StopMagGlass();
    bool HasMagGlass() const { return m_lens != nullptr; }
    MagnifierLens* magnifierLens() const { return m_lens; }

    // --- Region, marking and floater (imageview_region.cpp). Region coordinates are picture pixels. ---
    // Marking mode for a left drag: 0 off, 1 rectangle, 2 rounded rectangle, 3 ellipse, 4 free-hand.
    int RgnMarkingMode() const { return m_markingMode; }
    void setRgnMarkingMode(int mode);
    bool HasRgn() const { return m_region.present(); }
    const ImageRegion& region() const { return m_region; }
    int RgnLeft() const { return m_region.RgnLeft(); }
    int RgnTop() const { return m_region.RgnTop(); }
    int RgnWidth() const { return m_region.RgnWidth(); }
    int RgnHeight() const { return m_region.RgnHeight(); }
    bool RgnFrameShown() const { return m_regionFrame; }
    void setRgnFrame(bool shown);
    // Frees the region (no notice: the region is gone, nothing to back up).
    void FreeRgn();
    bool IsPtInRgn(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    // Setting, moving or replacing the region raises RegionChange once; the region is clipped to the
    // picture.
    void SetRgn(const ImageRegion& region);
    void MoveRgn(int left, int top);
    void SetRgnFromOutline(const ImageRegion& outline, int dx, int dy);

    // The floater: the pixels under the region, drawn above the picture clipped to the region's outline.
    // Making it hides it; its display rectangle is in scale units.
    void FloaterFromRgn();
    bool HasFloater() const { return !m_floater.image.isNull(); }
    bool FloaterVisible() const { return m_floaterVisible; }
    void setFloaterVisible(bool visible);
    const ImagingPage& floaterPage() const { return m_floater; }
    // The floater's outline, with its top-left corner at (0, 0).
    const ImageRegion& FloaterOutline() const { return m_floaterOutline; }
    int FloaterWidth() const { return m_floater.image.width(); }
    int FloaterHeight() const { return m_floater.image.height(); }
    double FloaterDstLeft() const { return toUnits(m_floaterDst.left()); }
    double FloaterDstTop() const { return toUnits(m_floaterDst.top()); }
    double FloaterDstWidth() const { return toUnits(m_floaterDst.width()); }
    double FloaterDstHeight() const { return toUnits(m_floaterDst.height()); }
    void SetFloaterDstRect(double left, double top, double width, double height);
    void FreeFloater();

    // Copies a source picture's rectangle into the bitmap (picture pixels): converted to the bitmap's
    // depth, clipped to the bitmap and, while there is a region, to the region.
    void Combine(const QRect& dst, const QImage& src, const QPoint& srcOrigin);

    // Lays another control's bitmap (by handle) under this picture: each colour multiplied by the one below
    // it, the underlay tiled from the top-left corner (mode 0) or stretched to the picture (mode 1). With a
    // region only the pixels inside it change. Raises 20002 without a bitmap or for an unknown handle.
    void Underlay(qint64 handle, int mode);

    // The built-in mouse interaction: a left drag scrolls a picture larger than the view.
    bool MouseInteraction() const { return m_mouseInteraction; }
    void setMouseInteraction(bool on) { m_mouseInteraction = on; }

    // A control point (scale units) as a picture point (pixels, with fraction).
    QPointF ControlToPicture(double x, double y) const;
    // A picture rectangle as a control rectangle (scale units).
    QRectF PictureToControl(const QRectF& picture) const;

    // The rubber band of a drawing drag: a line, rectangle or ellipse between two control points (pixels),
    // painted inverted over what the view shows, also while automatic repaint is off. The picture is not
    // touched. RUBBER_NONE removes it.
    enum RubberShape : int { RUBBER_NONE = 0, RUBBER_LINE = 1, RUBBER_RECTANGLE = 2, RUBBER_ELLIPSE = 3 };
    void setRubberBand(int shape, const QPointF& from, const QPointF& to, int penWidth);
    void clearRubberBand() { setRubberBand(RUBBER_NONE, {}, {}, 1); }
    int rubberBandShape() const { return m_rubberShape; }

    // Windows virtual-key code of a key event (0 when it has none).
    static int vbKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

    // The smooth copy a strongly reduced view is painted from: the `src` part of `img` at `target` size.
    // Touches nothing but its arguments, so a worker thread can make it.
    static QImage reducedCopy(const QImage& img, const QRect& src, const QSize& target);
    // A smooth reduced copy is being made on a worker; until it arrives the view paints the picture
    // unfiltered.
    bool rescalePending() const { return m_rescaleWatcher->isRunning(); }

  signals:
    // Button 1 left, 2 right, 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt; x and y in twips.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void KeyPress(int keyAscii);
    // The region was set, moved or replaced, or a marking ended (before that mouse-up's MouseUp).
    void RegionChange();
    // The pan window's notices: its window handle and what happened (PANWIN_CLOSED when the user closed it).
    void PanWinNotify(qint64 hwnd, int kind);
    // Raised by the control when a press or drag in the pan window has moved the view (once, at its
    // release): the holder repaints at once.
    void RepaintNotify(int value);
    // What the view shows changed: scroll, zoom, mode, size or picture.
    void viewChanged();
    // The smooth reduced copy arrived from the worker and is shown.
    void rescaled();

  protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void bitmapReplaced();
    // The picture shown, without waiting for a load in the background.
    const QImage& shownImage() const { return m_bitmap->imageIfLoaded(); }
    // The size of the picture shown: the bitmap's, or the previewed picture's while it loads.
    QSize pictureSize() const;
    void paintPreview(QPainter& p, const QRect& clip, const ImageViewLayout& l);
    void contentChanged();
    void updateScrollBars();
    void paintContent(QPainter& p, const QRect& clip);
    // The picture's pixels land one to one on the view's (normal mode at 100 %, no preview standing in).
    bool drawnUnscaled() const;
    void paintPicture(QPainter& p, const QRect& clip);
    void paintOverlays(QPainter& p);
    void paintRubberBand(QPainter& p);
    QRect rubberBandArea() const;
    void beginMarking(const QPointF& pos);
    void continueMarking(const QPointF& pos);
    void finishMarking();
    QRect markingBox() const;
    QRectF floaterUpdateRect() const;
    QRectF PictureToControlPixels(const QRectF& picture) const;
    void regionChanged();
    // Starts the smooth reduced copy on a worker when the view needs one; `wait` makes it at once.
    void rebuildScaled(bool wait = false);
    void rescaleArrived();
    // Takes the worker's finished copy when it is still the one wanted.
    // The smooth copy we have is of this source rectangle of the current picture (at whatever size).
    bool scaledCopyOf(const QRect& src) const;
    bool adoptRescale();
    void refreeze();
    void applyAutoSize();
    friend class PanWindow;
    void panWindowMoved(const QPointF& topLeft);
    // The pan window's press or drag is over: the control's repaint notice goes out once.
    void panWindowReleased();
    // Moves the shown pixels by (dx, dy), or repaints the view when overlays need it: gathered with the
    // other moves that come before the event loop runs, made at once by flushScroll.
    void scrollShown(int dx, int dy);
    void flushScroll();
    double toUnits(double pixels) const;
    double fromUnits(double units) const;

    ImagingBitmap* m_bitmap;
    int m_mode = PAINTSIZE_NORMAL;
    int m_zoom = 100;
    bool m_autoRepaint = true;
    int m_scaleMode = SCALE_PIXELS;
    int m_pointer = POINTER_DEFAULT;
    bool m_scrollBars = true;
    VbColor m_backColor = rgbColor(255, 255, 255);
    int m_borderStyle = 0;
    int m_appearance = 0;
    QRect m_source;
    QSize m_lastImageSize;
    bool m_pressed = false;

    // The reduced first sight of a picture that loads, and the picture's own size.
    QImage m_preview;
    QSize m_previewFull;

    // A scaled copy of the picture for reduced views, so a big picture is not rescaled at every paint.
    QImage m_scaled;
    QRect m_scaledSource;
    QSize m_scaledSize;
    quint64 m_scaledGeneration = 0;
    quint64 m_generation = 1;
    QTimer* m_rescaleTimer;
    QFutureWatcher<QImage>* m_rescaleWatcher;
    QRect m_pendingSource;
    QSize m_pendingSize;
    quint64 m_pendingGeneration = 0;
    QPixmap m_frozen;
    bool m_updatingScrollBars = false;
    // Scroll moves not yet made on the shown pixels, and whether their flush is queued.
    QPoint m_pendingScroll;
    bool m_scrollPosted = false;

    ImageRegion m_region;
    bool m_regionFrame = false;
    int m_markingMode = RGN_NONE;
    bool m_marking = false;
    int m_markingKind = RGN_NONE;
    QPointF m_markStart;
    QPointF m_markEnd;
    QPolygon m_markPoints;
    ImagingPage m_floater;
    ImageRegion m_floaterOutline;
    QRectF m_floaterDst; // pixels
    bool m_floaterVisible = false;
    QImage m_floaterScaled; // premultiplied, clipped to the outline, at the display size
    bool m_mouseInteraction = false;
    bool m_autoSize = false;
    bool m_fastPaint = false;
    PanWindow* m_panWindow = nullptr;
    MagnifierLens* m_lens = nullptr;
    bool m_panning = false;
    QPoint m_panStart;
    QPoint m_panScroll;
    int m_rubberShape = RUBBER_NONE;
    QPointF m_rubberFrom;
    QPointF m_rubberTo;
    int m_rubberPen = 1;
};

} // namespace kv
