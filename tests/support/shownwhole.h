// Whether text shows whole, measured as the window shows it and not with the program's own estimates.
#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTextItem>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kvtest {

// The text a widget paints, as its painter lays it out: every run of glyphs with the room it takes and the
// clip the painter drew it under. A caption that does not fit the rectangle it is drawn in is clipped by the
// painter (or wrapped onto lines the rectangle cannot hold).
struct PaintedRun {
    QString text;
    QRectF box;  // the run's advance across and its ascent and descent, in the painted widget's pixels
    QRectF clip; // the painter's clip when the run was drawn, in the same pixels; null without a clip
    bool clipped() const { return !clip.isNull() && !clip.contains(box); }
};

class PaintedText : public QPaintDevice {
  public:
    // Paints the widget (with its children) and records every run of text.
    explicit PaintedText(QWidget& widget)
        : m_size(widget.size()), m_dpiX(widget.logicalDpiX()), m_dpiY(widget.logicalDpiY()),
          m_engine(std::make_unique<Engine>(this)) {
        widget.render(this);
    }
    ~PaintedText() override = default;

    const std::vector<PaintedRun>& runs() const { return m_runs; }
    // The runs' text one after another.
    QString text() const {
        QString all;
        for (const PaintedRun& r : m_runs)
            all += r.text;
        return all;
    }
    // How far the painted text reaches past the clip it was drawn under, in whole pixels; 0 when it shows
    // whole.
    int cutOff() const {
        double worst = 0;
        for (const PaintedRun& r : m_runs) {
            if (!r.clipped()) continue;
            worst = std::max({worst, r.clip.left() - r.box.left(), r.box.right() - r.clip.right(),
                              r.clip.top() - r.box.top(), r.box.bottom() - r.clip.bottom()});
        }
        return static_cast<int>(std::ceil(worst - 0.01));
    }

    QPaintEngine* paintEngine() const override { return m_engine.get(); }

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        explicit Engine(PaintedText* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        Type type() const override { return User; }
        void drawTextItem(const QPointF& p, const QTextItem& ti) override {
            const QPainter* painter = this->painter();
            const QTransform toDevice = painter->deviceTransform();
            PaintedRun run;
            run.text = ti.text();
            run.box =
                toDevice.mapRect(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent()));
            if (painter->hasClipping()) run.clip = toDevice.mapRect(painter->clipBoundingRect());
            m_owner->m_runs.push_back(run);
        }

      private:
        PaintedText* m_owner;
    };

    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    std::unique_ptr<Engine> m_engine;
    std::vector<PaintedRun> m_runs;
};

// Pixels of a window's title that a title bar as wide as the window cannot show, 0 when it shows whole: the
// style's own title bar (the one it draws for windows inside a frame) with the window's title, icon and
// buttons, the title in the type for title bars, bold as window managers mostly draw it.
inline int titleCutOff(const QWidget& window) {
    const QStyle* style = window.style();
    QStyleOptionTitleBar bar;
    bar.initFrom(&window);
    bar.text = window.windowTitle();
    bar.icon = window.windowIcon();
    bar.titleBarState = Qt::WindowActive;
    bar.state |= QStyle::State_Active;
    // A top window's bar: the window's menu, minimise and close at least, as the desktop gives every window.
    bar.titleBarFlags = window.windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    bar.rect = QRect(0, 0, window.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &window);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return std::max(0, QFontMetrics(font).horizontalAdvance(bar.text) - label.width());
}

// How many characters of its caption, from the first, a window inside a frame shows in its title bar, as
// painted: an elided caption counts up to its ellipsis, a clipped one not at all.
inline int captionShown(QWidget& subWindow, const QString& caption) {
    const PaintedText painted(subWindow);
    const int titleBottom = subWindow.contentsMargins().top();
    QString title;
    for (const PaintedRun& r : painted.runs()) {
        if (r.box.center().y() > titleBottom) continue;
        if (r.clipped()) return 0;
        title += r.text;
    }
    int n = 0;
    while (n < title.size() && n < caption.size() && title.at(n) == caption.at(n))
        ++n;
    return n;
}

} // namespace kvtest
