// The picture control's two view tools: the pan window (the whole picture small, with the visible part
// framed; dragging the frame scrolls the view) and the magnifying glass (a lens over the control that
// shows the picture's own pixels around the mouse, enlarged).
#pragma once

#include "platform/widgets/colors.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace kv {

class ImageView;

class PanWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PanWindow(ImageView& view);

    // The box the picture is fitted into (its designed size), centred in the window.
    void setPanArea(QSize size) { m_area = size; }
    QRect panArea() const;
    // The width the window needs for the window manager to show its whole title beside its buttons
    // (its title bar's height, once framed, tells the size of those buttons).
    int captionWidth() const;
    // Where the picture and the frame of the visible part are drawn, in this window's pixels.
    QRectF pictureArea() const;
    QRectF visibleFrame() const;
    VbColor frameColor = 255;

  signals:
    // The user closed the window.
    void closedByUser();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void moveFrameTo(const QPointF& topLeft);
    const QImage& thumbnail();

    ImageView& m_view;
    QImage m_thumb;
    QSize m_area{150, 200};
    bool m_thumbCurrent = false;
    bool m_dragging = false;
    QPointF m_grab; // where in the frame the drag holds it
};

class MagnifierLens : public QWidget {
    Q_OBJECT
  public:
    MagnifierLens(ImageView& view, QSize size, int zoom, VbColor back);

    // Centres the lens on a point of the control's viewport and shows it.
    void follow(const QPoint& viewportPos);
    // The picture point (pixels) under the lens's centre.
    QPointF centre() const { return m_centre; }
    int zoom() const { return m_zoom; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ImageView& m_view;
    int m_zoom;
    VbColor m_back;
    QPointF m_centre;
};

} // namespace kv
