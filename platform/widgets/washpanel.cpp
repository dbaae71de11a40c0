// The gradient panel and the picture it paints.
#include "platform/widgets/washpanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Colour at a position t (0 start .. 1 end) of the wash.
QRgb mix(const QColor& a, const QColor& b, double t) {
    // Each channel moves linearly from a to b and is rounded to the nearest integer; for example,
    // red 128 to 255 at t = 0.5 gives 191.5, which rounds to 192.
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Where a pixel along an axis of n pixels stands between start (0) and end (1).
double rampAt(int i, int n, bool cylindrical) {
    // A single pixel, or none, takes the start colour, which also keeps the division below away
    // from n - 1 = 0.
    if (n <= 1) return 0;
    const double t = double(i) / (n - 1);
    // The cylindrical ramp folds the line at its middle: for n = 5, pixels 0 to 4 give 0, 0.5, 1,
    // 0.5, 0, so both edges take the start colour and the centre the end colour.
    return cylindrical ? 1.0 - std::abs(2.0 * t - 1.0) : t;
}

// One bevel of `width` rings, the first `inset` pixels in from the edge.
void drawBevel(QImage& img, int inset, int width, int style, QRgb light, QRgb dark) {
    // BEVEL_FLAT and any unknown style draw nothing.
    if (style != BEVEL_RAISED && style != BEVEL_LOWERED) return;
    const QRgb topLeft = style == BEVEL_RAISED ? light : dark;
    const QRgb bottomRight = style == BEVEL_RAISED ? dark : light;
    const int w = img.width(), h = img.height();
    for (int ring = 0; ring < width; ++ring) {
        const int l = inset + ring, t = inset + ring, r = w - 1 - inset - ring, b = h - 1 - inset - ring;
        // Rings stop once they would cross in a small image; for example, width 3 on a 4 by 4
        // picture draws rings 0 and 1, and ring 2 has l = 2 > r = 1.
        if (l > r || t > b) return;
        // Fills x0 through x1 inclusive, hence the + 1 on the end pointer.
        auto line = [&](int y, int x0, int x1, QRgb c) {
            std::fill(reinterpret_cast<QRgb*>(img.scanLine(y)) + x0,
                      reinterpret_cast<QRgb*>(img.scanLine(y)) + x1 + 1, c);
        };
        auto column = [&](int x, QRgb c) {
            for (int y = t; y <= b; ++y)
                reinterpret_cast<QRgb*>(img.scanLine(y))[x] = c;
        };
        // Top and left first; bottom and right take the two corners they share with them.
        line(t, l, r, topLeft);
        column(l, topLeft);
        line(b, l, r, bottomRight);
        column(r, bottomRight);
    }
}

} // namespace

QImage renderWash(QSize size, const WashSettings& s) {
    // An empty size returns a null image without allocating anything.
    if (size.isEmpty()) return {};
    QImage img(size, QImage::Format_RGB32);
    // If the allocation fails, the null image goes back to the caller unpainted.
    if (img.isNull()) return img;
    const QColor start = toQColor(s.startColor), end = toQColor(s.endColor);
    const int w = size.width(), h = size.height();
    switch (s.washStyle) {
    case WASH_HORIZONTAL:
    case WASH_HCYLINDRICAL: {
        // In a horizontal wash every row is alike, so one row is computed once and copied into
        // each scan line.
        std::vector<QRgb> row(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            row[static_cast<size_t>(x)] = mix(start, end, rampAt(x, w, s.washStyle == WASH_HCYLINDRICAL));
        for (int y = 0; y < h; ++y)
            std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(img.scanLine(y)));
        break;
    }
    case WASH_VERTICAL:
    case WASH_VCYLINDRICAL:
        for (int y = 0; y < h; ++y) {
            // In a vertical wash each row is a single colour, computed once per row.
            const QRgb c = mix(start, end, rampAt(y, h, s.washStyle == WASH_VCYLINDRICAL));
            std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), w, c);
        }
        break;
    default:
        // WASH_SOLID and any unknown style fill with the start colour.
        img.fill(start.rgb());
        break;
    }
    const QPalette palette = QGuiApplication::palette();
    const QRgb light = palette.color(QPalette::Light).rgb(), dark = palette.color(QPalette::Dark).rgb();
    // Negative widths count as zero rings.
    const int outer = std::max(0, s.outerWidth), inner = std::max(0, s.innerWidth);
    drawBevel(img, 0, outer, s.outerBevel, light, dark);
    // The inner bevel begins where the outer rings end, but when the outer bevel is flat nothing
    // was drawn there, so it begins at the edge; for example, outer flat with width 2 puts the
    // inner bevel at ring 0.
    drawBevel(img, s.outerBevel == BEVEL_FLAT ? 0 : outer, inner, s.innerBevel, light, dark);
    return img;
}

WashPanel::WashPanel(QWidget* parent) : QWidget(parent) {
    // paintEvent draws a picture of the widget's own size at 0, 0, so Qt is told not to clear the
    // background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WashPanel::setWashStyle(int style) {
    // For example, 7 becomes WASH_VCYLINDRICAL (4) and -1 becomes WASH_SOLID.
    m_settings.washStyle = std::clamp(style, 0, 4);
    changed();
}
void WashPanel::setInnerBevel(int style) {
    m_settings.innerBevel = std::clamp(style, 0, 2);
    changed();
}
void WashPanel::setOuterBevel(int style) {
    m_settings.outerBevel = std::clamp(style, 0, 2);
    changed();
}
void WashPanel::setInnerWidth(int width) {
    m_settings.innerWidth = std::clamp(width, 0, 100);
    changed();
}
void WashPanel::setOuterWidth(int width) {
    m_settings.outerWidth = std::clamp(width, 0, 100);
    changed();
}
// Colours are stored as given; toQColor converts them only when the wash is rendered.
void WashPanel::setStartColor(VbColor c) {
    m_settings.startColor = c;
    changed();
}
void WashPanel::setEndColor(VbColor c) {
    m_settings.endColor = c;
    changed();
}

void WashPanel::changed() {
    // A null cache never matches a non-empty widget size, so the next paint renders again.
    m_cache = QImage();
    update();
}

void WashPanel::resizeEvent(QResizeEvent* event) {
    // paintEvent's size check would also catch a new size; clearing here releases the old picture
    // at once.
    m_cache = QImage();
    QWidget::resizeEvent(event);
}

void WashPanel::paintEvent(QPaintEvent* event) {
    // The picture is rendered only when it is stale, so repaints after being uncovered just copy
    // the cached pixels.
    if (m_cache.size() != size()) m_cache = renderWash(size(), m_settings);
    QPainter p(this);
    if (!m_cache.isNull()) p.drawImage(0, 0, m_cache);
}

} // namespace kv
