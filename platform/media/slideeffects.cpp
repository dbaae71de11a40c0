/*
 * Draws the timed picture effects of a slide show and shows them in a widget. Two numbered tables
 * map an effect number to a motion and a side, and renderFrame draws one frame of a motion at
 * progress t between two equal-sized pictures. EffectPainter runs an optional transition from the
 * shown picture to the canvas colour, then one or more paint passes to the new picture, timing
 * each stage by its clock and emitting frameChanged and finished. EffectView composes its picture
 * with back colour, size mode and frame, then hands the old and new pictures to the painter. A
 * timer at the screen's refresh rate drives tick, or the caller calls it by hand.
 */
#include "platform/media/slideeffects.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kv::slidefx {

// The table is built once. For blinds, FromTop means horizontal bands and any other side means
// vertical ones.
const std::vector<Effect>& paintEffects() {
    static const std::vector<Effect> table = {
        {0, "Paint at once", Motion::Instant, FromLeft},
        {1000, "No effect", Motion::Instant, FromLeft},
        {13001, "Wipe from the left", Motion::Wipe, FromLeft},
        {13002, "Wipe from the right", Motion::Wipe, FromRight},
        {13003, "Wipe from the top", Motion::Wipe, FromTop},
        {13004, "Wipe from the bottom", Motion::Wipe, FromBottom},
        {13005, "Horizontal blinds", Motion::Blinds, FromTop},
        {13006, "Vertical blinds", Motion::Blinds, FromLeft},
        {13007, "Dissolve", Motion::Dissolve, FromLeft},
        {13008, "Box in", Motion::BoxIn, FromLeft},
        {13009, "Box out", Motion::BoxOut, FromLeft},
        {13010, "Circle in", Motion::CircleIn, FromLeft},
        {13011, "Circle out", Motion::CircleOut, FromLeft},
        {13012, "Fade from the colour", Motion::FadeFromColor, FromLeft},
    };
    return table;
}

// For Push, the side is where the new picture enters. "Push to the left" uses FromRight, so both
// pictures move left.
const std::vector<Effect>& transitions() {
    static const std::vector<Effect> table = {
        {1000, "No transition", Motion::Instant, FromLeft},
        {4000, "Crossfade", Motion::Crossfade, FromLeft},
        {4001, "Fade through the colour", Motion::FadeThroughColor, FromLeft},
        {4002, "Push to the left", Motion::Push, FromRight},
        {4003, "Push to the right", Motion::Push, FromLeft},
        {4004, "Push up", Motion::Push, FromBottom},
        {4005, "Push down", Motion::Push, FromTop},
        {4006, "Wipe from the left", Motion::Wipe, FromLeft},
        {4007, "Wipe from the right", Motion::Wipe, FromRight},
        {4008, "Wipe from the top", Motion::Wipe, FromTop},
        {4009, "Wipe from the bottom", Motion::Wipe, FromBottom},
    };
    return table;
}

// A linear scan. An unknown number still gives an effect: it is Instant and keeps the number it
// was asked for.
static Effect lookup(const std::vector<Effect>& table, int number) {
    for (const Effect& e : table)
        if (e.number == number) return e;
    return {number, "Unknown effect (paints at once)", Motion::Instant, FromLeft};
}

Effect paintEffect(int number) {
    return lookup(paintEffects(), number);
}
Effect transition(int number) {
    return lookup(transitions(), number);
}

QStringList valueMeanings() {
    return {QStringLiteral("Value 1: the effect's time in tenths of a second (1 to 30)."),
            QStringLiteral("Value 2: bands of the blinds (2 to 50); cell size of the dissolve in pixels (1 to 32)."),
            QStringLiteral("Value 3: not used by these effects; kept with the show."),
            QStringLiteral("Colour: the colour of the fades from and through the colour."),
            QStringLiteral("Option and option colour: kept with the show; these effects do not use them."),
            QStringLiteral("Style: 4001 (high group) or 2 (low group) gives a transition's wipe a soft edge.")};
}

// value1 is in tenths of a second, clamped. For example, 0 gives 100 ms, 15 gives 1500 ms and 99
// gives 3000 ms.
int durationMs(int value1) {
    return std::clamp(value1, 1, 30) * 100;
}
int bandCount(int value2) {
    return std::clamp(value2, 2, 50);
}
int cellSize(int value2) {
    return std::clamp(value2, 1, 32);
}

// A result of 1 turns on the soft variant, which is an eased crossfade or a soft wipe edge. Kinds
// other than 1 and 2 always give 0.
int styleVariant(int transitionKind, int highStyle, int lowStyle) {
    if (transitionKind == 1) return highStyle == 4001 ? 1 : 0;
    if (transitionKind == 2) return lowStyle == 2 ? 1 : 0;
    return 0;
}

// ------------------------------------------------------------------------------------------ frames

namespace {

// Red and blue are weighted together in one word because the 0xFF00FF mask leaves each channel its
// own 16-bit lane. With t = 0.5, k is 128, so channels 200 and 100 give (200·128 + 100·128) >> 8 =
// 150. Alpha is forced opaque. out, a and b must share a size and a 32-bit format.
void blend(QImage& out, const QImage& a, const QImage& b, double t) {
    // Integer blend of two 32-bit pictures, row by row.
    const int w = out.width(), h = out.height();
    const int k = std::clamp(int(std::lround(t * 256)), 0, 256);
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        auto* po = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 ca = pa[x], cb = pb[x];
            const quint32 rb = ((ca & 0xFF00FF) * (256 - k) + (cb & 0xFF00FF) * k) >> 8;
            const quint32 g = ((ca & 0x00FF00) * (256 - k) + (cb & 0x00FF00) * k) >> 8;
            po[x] = 0xFF000000u | (rb & 0xFF00FF) | (g & 0x00FF00);
        }
    }
}

void fillColor(QImage& img, VbColor c) {
    img.fill(toQColor(c));
}

// One cached plate per thread is rebuilt only when the size or colour changes. The returned
// reference stays valid only until the next call on that thread asks for another size or colour.
QImage& colorPlate(const QSize& size, VbColor c) {
    thread_local QImage plate;
    thread_local VbColor plateColor = -1;
    if (plate.size() != size || plateColor != c) {
        plate = QImage(size, QImage::Format_RGB32);
        fillColor(plate, c);
        plateColor = c;
    }
    return plate;
}

// A fixed pseudo-random threshold per dissolve cell, the same on every frame.
inline quint32 cellHash(quint32 x, quint32 y) {
    // The result keeps 16 bits so that it can be compared with the dissolve's limit of t·65536.
    quint32 h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & 0xFFFF;
}

// Each cell of cell×cell pixels shows `to` once its fixed threshold falls below t·65536. About a
// fraction t of the cells have switched, and a switched cell stays switched as t grows. With cell
// 8 and width 100 there are 13 cells per row, the last one 4 pixels wide.
void dissolve(QImage& out, const QImage& from, const QImage& to, double t, int cell) {
    const quint32 limit = quint32(std::lround(t * 65536));
    const int w = out.width(), h = out.height();
    std::vector<quint8> row(size_t((w + cell - 1) / cell));
    for (int y = 0; y < h; ++y) {
        const auto* pf = reinterpret_cast<const quint32*>(from.constScanLine(y));
        const auto* pt = reinterpret_cast<const quint32*>(to.constScanLine(y));
        auto* po = reinterpret_cast<quint32*>(out.scanLine(y));
        // Decisions are made at the first pixel row of each cell row and reused for that cell's
        // remaining rows.
        if (y % cell == 0)
            for (size_t cx = 0; cx < row.size(); ++cx)
                row[cx] = cellHash(quint32(cx), quint32(y / cell)) < limit ? 1 : 0;
        for (int x = 0; x < w; ++x)
            po[x] = row[size_t(x / cell)] ? pt[x] : pf[x];
    }
}

// Gives the part of r already covered at t, anchored on the side the wipe enters from. For width
// 200, t 0.25 and FromRight, the rect starts at x 150 and is 50 wide. Any side not listed is
// treated as FromLeft.
QRect wipeRect(const QRect& r, int side, double t) {
    const int w = int(std::lround(r.width() * t)), h = int(std::lround(r.height() * t));
    switch (side) {
    case FromRight: return QRect(r.right() + 1 - w, r.top(), w, r.height());
    case FromTop: return QRect(r.left(), r.top(), r.width(), h);
    case FromBottom: return QRect(r.left(), r.bottom() + 1 - h, r.width(), h);
    default: return QRect(r.left(), r.top(), w, r.height());
    }
}

} // namespace

// `out` is reused when it already has the right size and format. `from` must be the size of `to`.
void renderFrame(QImage& out, const Effect& e, const QImage& from, const QImage& to, double t, int value2,
                 VbColor color, int variant) {
    const QSize size = to.size();
    if (out.size() != size || out.format() != QImage::Format_RGB32) out = QImage(size, QImage::Format_RGB32);
    // An Instant motion shows `to` for any t above 0. Any other motion shows `to` once t reaches
    // 1. An Instant motion at t ≤ 0 falls through to show `from`.
    if (t >= 1 || e.motion == Motion::Instant) {
        if (t > 0 || e.motion != Motion::Instant) {
            out = to.convertToFormat(QImage::Format_RGB32);
            return;
        }
    }
    if (t <= 0) {
        out = from.convertToFormat(QImage::Format_RGB32);
        return;
    }
    const QRect all(QPoint(0, 0), size);
    switch (e.motion) {
    case Motion::Crossfade: {
        // The soft variant eases in and out.
        const double k = variant == 1 ? t * t * (3 - 2 * t) : t;
        blend(out, from, to, k);
        return;
    }
    case Motion::FadeFromColor: blend(out, colorPlate(size, color), to, t); return;
    case Motion::FadeThroughColor:
        // The first half fades from `from` to the colour at doubled speed, and the second half
        // fades from the colour to `to`. At t = 0.75 the blend is half colour, half `to`.
        if (t < 0.5)
            blend(out, from, colorPlate(size, color), t * 2);
        else
            blend(out, colorPlate(size, color), to, t * 2 - 1);
        return;
    case Motion::Dissolve: dissolve(out, from, to, t, cellSize(value2)); return;
    default: break;
    }
    // Source mode makes drawn pixels replace the pixels of `out` instead of blending with them.
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    switch (e.motion) {
    case Motion::Wipe: {
        p.drawImage(0, 0, from);
        const QRect r = wipeRect(all, e.side, t);
        p.drawImage(r.topLeft(), to, r);
        if (variant == 1) {
            // A soft edge: a band before the edge blends in steps.
            const int band = std::max(1, (e.side <= FromRight ? size.width() : size.height()) / 24);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            for (int i = 1; i <= 4; ++i) {
                const double f = double(i) / 5;
                const QRect grow = wipeRect(all, e.side, std::min(1.0, t + f * band / std::max(1, size.width())));
                p.setOpacity(1 - f);
                p.drawImage(grow.topLeft(), to, grow);
            }
        }
        return;
    }
    case Motion::Blinds: {
        p.drawImage(0, 0, from);
        const int n = bandCount(value2);
        const bool horizontal = e.side == FromTop;
        const int length = horizontal ? size.height() : size.width();
        for (int b = 0; b < n; ++b) {
            // Integer bounds spread the remainder over the bands: a length of 100 with 3 bands
            // gives the edges 0, 33, 66 and 100.
            const int start = length * b / n, end = length * (b + 1) / n;
            const int open = int(std::lround((end - start) * t));
            const QRect r = horizontal ? QRect(0, start, size.width(), open) : QRect(start, 0, open, size.height());
            p.drawImage(r.topLeft(), to, r);
        }
        return;
    }
    case Motion::BoxOut:
    case Motion::BoxIn: {
        // BoxOut grows a centred box of `to` over `from`. BoxIn shrinks a centred box of `from`
        // over `to`.
        const double k = e.motion == Motion::BoxOut ? t : 1 - t;
        const QSizeF inner(size.width() * k, size.height() * k);
        const QRectF box(QPointF((size.width() - inner.width()) / 2, (size.height() - inner.height()) / 2), inner);
        p.drawImage(0, 0, e.motion == Motion::BoxOut ? from : to);
        p.drawImage(box.toAlignedRect().topLeft(), e.motion == Motion::BoxOut ? to : from, box.toAlignedRect());
        return;
    }
    case Motion::CircleOut:
    case Motion::CircleIn: {
        // The full radius is half the diagonal, so at the end the circle covers the corners.
        const double half = std::hypot(size.width(), size.height()) / 2;
        const double r = half * (e.motion == Motion::CircleOut ? t : 1 - t);
        QPainterPath circle;
        circle.addEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), r, r);
        p.drawImage(0, 0, e.motion == Motion::CircleOut ? from : to);
        p.setClipPath(circle);
        p.drawImage(0, 0, e.motion == Motion::CircleOut ? to : from);
        return;
    }
    case Motion::Push: {
        // The old picture slides by t of its size, and the new one follows one picture-length
        // behind. For width 400, FromRight and t 0.25, `from` is drawn at x −100 and `to` at x
        // 300.
        const int dx = e.side == FromLeft ? 1 : e.side == FromRight ? -1 : 0;
        const int dy = e.side == FromTop ? 1 : e.side == FromBottom ? -1 : 0;
        const int ox = int(std::lround(size.width() * t)) * dx, oy = int(std::lround(size.height() * t)) * dy;
        p.drawImage(ox, oy, from);
        p.drawImage(ox - dx * size.width(), oy - dy * size.height(), to);
        return;
    }
    // Any other motion shows the target picture.
    default: p.drawImage(0, 0, to); return;
    }
}

// ------------------------------------------------------------------------------------------ frame

int SlideFrame::width() const {
    // Only style 5 has a frame. Its width is the outer bevel plus two rings of frame colour plus
    // the inner bevel. Negative widths count as 0, and no bevel at all means no frame.
    if (style != 5) return 0;
    const int in = std::max(0, inner), out = std::max(0, outer);
    if (in + out == 0) return 0;
    return in + out + 2;
}

// Draws inward from outerRect: a raised outer bevel, two one-pixel rings of frameColor, then a
// sunken inner bevel. The total matches f.width().
void drawFrame(QImage& target, const QRect& outerRect, const SlideFrame& f) {
    const int total = f.width();
    if (total == 0) return;
    QPainter p(&target);
    p.setPen(Qt::NoPen);
    // One bevel: light on the top and left, dark on the bottom and right.
    auto bevel = [&](QRect r, int thickness, VbColor light, VbColor dark) {
        for (int i = 0; i < thickness; ++i) {
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), toQColor(light));
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), toQColor(light));
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), toQColor(dark));
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), toQColor(dark));
            r.adjust(1, 1, -1, -1);
        }
        return r;
    };
    QRect r = bevel(outerRect, std::max(0, f.outer), f.outerHi, f.outerShadow);
    for (int i = 0; i < 2; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), toQColor(f.frameColor));
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), toQColor(f.frameColor));
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), toQColor(f.frameColor));
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), toQColor(f.frameColor));
        r.adjust(1, 1, -1, -1);
    }
    // The inner bevel is sunk: its shadow on the top and left.
    bevel(r, std::max(0, f.inner), f.innerShadow, f.innerHi);
}

// ------------------------------------------------------------------------------------------ painter

Clock steadyClock() {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return [] { return timer.elapsed(); };
}

EffectPainter::EffectPainter(QObject* parent) : QObject(parent), m_clock(steadyClock()) {}

// A `from` of another size, or a null one, is replaced by a canvas-coloured picture the size of
// `to`. Settings must be set before calling this.
void EffectPainter::start(const QImage& from, const QImage& to, VbColor canvas) {
    m_to = to.convertToFormat(QImage::Format_RGB32);
    m_from = from.size() == m_to.size() ? from.convertToFormat(QImage::Format_RGB32) : QImage(m_to.size(), QImage::Format_RGB32);
    if (from.size() != m_to.size()) fillColor(m_from, canvas);
    m_canvas = QImage(m_to.size(), QImage::Format_RGB32);
    fillColor(m_canvas, canvas);
    m_frame = m_from;
    m_running = true;
    m_pass = 0;
    log.clear();
    // An unknown transition number looks up as Instant, so it skips the transition as well.
    const bool withTransition = settings.transitionKind != 0 && settings.transitionEffect != 1000 &&
                                transition(settings.transitionEffect).motion != Motion::Instant;
    // Without a transition the passes start from the picture shown; after one, from what it left.
    m_base = withTransition ? m_canvas : m_from;
    beginStage(withTransition ? Stage::Transition : Stage::Pass);
}

// Before a pass, passNotification(pass, 1) is emitted. A handler that stops the painter leaves the
// stage without a new effect. An Instant effect gets a duration of 0, so the next tick sees t = 1
// at once.
void EffectPainter::beginStage(Stage s) {
    m_stage = s;
    if (s == Stage::Transition) {
        m_effect = transition(settings.transitionEffect);
        m_variant = styleVariant(settings.transitionKind, settings.highStyle, settings.lowStyle);
        log << QStringLiteral("transition %1").arg(settings.transitionEffect);
    } else if (s == Stage::Pass) {
        emit passNotification(m_pass, 1);
        if (!m_running) return;
        m_effect = paintEffect(settings.paintEffect);
        m_variant = 0;
        log << QStringLiteral("pass %1 %2").arg(m_pass).arg(settings.paintEffect);
    } else {
        return;
    }
    m_value2 = settings.value2;
    m_color = settings.effectColor;
    m_stageMs = m_effect.motion == Motion::Instant ? 0 : durationMs(settings.value1);
    m_stageStart = m_clock();
}

// A transition is always followed by pass 0. A pass count below 1 counts as 1: with 3, passes 0, 1
// and 2 run, then the painter is Done and shows `to`. A handler of passNotification(pass + 1, 0)
// may stop the painter.
void EffectPainter::nextStage() {
    if (m_stage == Stage::Transition) {
        beginStage(Stage::Pass);
        return;
    }
    emit passNotification(m_pass + 1, 0);
    if (!m_running) return;
    ++m_pass;
    if (m_pass < std::max(1, settings.passCount))
        beginStage(Stage::Pass);
    else {
        m_stage = Stage::Done;
        m_running = false;
        m_frame = m_to;
        emit frameChanged();
        emit finished();
    }
}

// The transition goes from the old picture to the canvas. Passes go from m_base to the new
// picture, and m_base is the canvas when a transition ran. The painter returns while t < 1 and
// otherwise moves to the next stage in the same call.
void EffectPainter::tick() {
    // Stages that end at once run on within one tick; the bound keeps a handler from holding it forever.
    for (int guard = 0; m_running && guard < 64; ++guard) {
        const qint64 elapsed = m_clock() - m_stageStart;
        const double t = m_stageMs <= 0 ? 1.0 : std::clamp(double(elapsed) / m_stageMs, 0.0, 1.0);
        const QImage& from = m_stage == Stage::Transition ? m_from : m_base;
        const QImage& to = m_stage == Stage::Transition ? m_canvas : m_to;
        renderFrame(m_frame, m_effect, from, to, t, m_value2, m_color, m_variant);
        emit frameChanged();
        if (t < 1) return;
        nextStage();
    }
}

// Ends like a finished run, showing the final picture and emitting frameChanged and finished. It
// does nothing when the painter is not running.
void EffectPainter::stop() {
    if (!m_running) return;
    m_running = false;
    m_stage = Stage::Done;
    m_frame = m_to;
    emit frameChanged();
    emit finished();
}

// ------------------------------------------------------------------------------------------ view

EffectView::EffectView(QWidget* parent) : QWidget(parent), m_painter(new EffectPainter(this)), m_timer(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One frame per refresh of the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // An unknown rate falls back to 60. For example, 60 Hz gives a 16 ms interval and 144 Hz gives
    // 6 ms.
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    m_timer->setInterval(std::max(1, int(1000 / rate)));
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, m_painter, &EffectPainter::tick);
    // paintEvent draws m_shown, so each new frame is copied there before the repaint is asked for.
    connect(m_painter, &EffectPainter::frameChanged, this, [this] {
        m_shown = m_painter->frame();
        update();
    });
    connect(m_painter, &EffectPainter::finished, this, [this] {
        m_timer->stop();
        emit paintDone();
    });
}

// When off, the caller must call the painter's tick itself. When on, the timer restarts only while
// an effect runs.
void EffectView::setTimerDriven(bool on) {
    m_timerDriven = on;
    if (!on)
        m_timer->stop();
    else if (m_painter->running())
        m_timer->start();
}

// Loading, like setPicture, redraws nothing. The picture appears on the next showStill or
// setAutoRepaint(true).
void EffectView::Load(const QString& path) {
    ImagingBitmap bitmap;
    bitmap.Load(path, 0, 1, 1);
    setPicture(bitmap.image());
}

void EffectView::setPicture(const QImage& picture) {
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
}

void EffectView::clearPicture() {
    m_picture = QImage();
}

// This redraws at once only when auto-repaint is on and no effect is running.
void EffectView::setPaintSizeMode(int mode) {
    m_mode = mode;
    if (m_repaint && !m_painter->running()) showStill();
}

void EffectView::setBackColor(VbColor c) {
    m_back = c;
    if (m_repaint && !m_painter->running()) showStill();
}

// Builds a picture of the view's size, at least 1×1, in the back colour, and places the picture
// inside the room the frame leaves. Mode 1 stretches it to the room. Mode 3 fits it centred and
// keeps its aspect: 400×200 in a 300×300 room gives 300×150 at y 75. Other modes place it at the
// top left, and mode 0 crops at natural size.
QImage EffectView::composed() const {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    QImage out(size, QImage::Format_RGB32);
    out.fill(toQColor(m_back));
    if (m_picture.isNull()) return out;
    const int fw = frame.width();
    const QRect room = QRect(QPoint(0, 0), size).adjusted(fw, fw, -fw, -fw);
    if (room.width() <= 0 || room.height() <= 0) return out;
    QRect target;
    if (m_mode == 1) {
        target = room;
    } else if (m_mode == 3) {
        const QSize fitted = m_picture.size().scaled(room.size(), Qt::KeepAspectRatio);
        target = QRect(QPoint(room.left() + (room.width() - fitted.width()) / 2,
                              room.top() + (room.height() - fitted.height()) / 2),
                       fitted);
    } else {
        target = QRect(room.topLeft(), m_picture.size()).intersected(room);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mode == 0)
        p.drawImage(target.topLeft(), m_picture, QRect(QPoint(0, 0), target.size()));
    else
        p.drawImage(target, m_picture);
    p.end();
    // The frame is drawn around the target, so it surrounds the picture rather than the whole
    // view.
    if (fw > 0) drawFrame(out, target.adjusted(-fw, -fw, fw, fw), frame);
    return out;
}

void EffectView::setAutoRepaint(bool on) {
    if (!on) {
        m_repaint = false;
        if (m_painter->running()) {
            // Freeze on the frame shown now.
            const QImage keep = m_painter->frame();
            m_painter->stop();
            m_shown = keep;
            update();
        }
        return;
    }
    m_repaint = true;
    // A null shown picture makes the painter start from the back colour. The tick right after
    // start lets Instant effects finish within this call.
    const QImage from = m_shown.isNull() ? QImage() : m_shown;
    m_painter->start(from, composed(), m_back);
    if (m_timerDriven) m_timer->start();
    m_painter->tick();
}

// Shows the composed picture at once, cutting short any running effect.
void EffectView::showStill() {
    m_repaint = true;
    if (m_painter->running()) m_painter->stop();
    m_shown = composed();
    update();
}

void EffectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_shown.isNull())
        p.fillRect(rect(), toQColor(m_back));
    else
        p.drawImage(0, 0, m_shown);
}

// Recomposes for the new size only when no effect is running.
void EffectView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_repaint && !m_painter->running()) showStill();
}

void EffectView::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    emit Click();
}

void EffectView::mouseDoubleClickEvent(QMouseEvent* e) {
    QWidget::mouseDoubleClickEvent(e);
    emit DblClick();
}

// Escape sends 27. Other keys send the first UTF-16 unit of their text, and keys without text go
// to QWidget.
void EffectView::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    if (e->key() == Qt::Key_Escape)
        emit KeyPress(27);
    else if (!text.isEmpty())
        emit KeyPress(text.at(0).unicode());
    else
        QWidget::keyPressEvent(e);
}

} // namespace kv::slidefx
