/*
 * Twip arithmetic of the print page: rows for a picture count, each slot's rectangle, how a bitmap
 * is fitted and labelled inside its slot, scroll-bar percentages for a picture's place and size,
 * aspect-kept resizing, and mapping the page onto a sheet or preview. No function keeps state;
 * whole twips come from down (floor) or near (nearbyint, round half to even under the default
 * rounding mode).
 */
#include "print/printlayout.h"

#include <algorithm>
#include <cmath>

namespace kv::printlayout {

double down(double v) { return std::floor(v); }

std::int64_t near(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

QString number(double v) {
    // -0 compares equal to 0, so it prints as "0" rather than "-0".
    if (v == 0) return QStringLiteral("0"); // also -0
    // Up to 15 significant digits, so 0.1 prints as "0.1" and not as its long binary expansion.
    return QString::number(v, 'g', 15);
}

// Reads the leading decimal number and ignores the rest: "  12.5cm" gives 12.5, while "abc" and
// "." give 0. No exponent is read, so "1e3" gives 1.
double fieldValue(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    bool digits = false;
    // QChar::isDigit also accepts non-ASCII digits, which the < 128 check keeps out.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits) return 0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0;
}

int rowsFor(int n, bool twoColumns) {
    if (!twoColumns) return n;
    // Odd counts 3, 5 and 7 round up, so 5 gives down(3.0) = 3 rows; other counts halve, so 6
    // gives 3, and 1 gives 0, which max raises to 1.
    const int rows = (n == 3 || n == 5 || n == 7) ? static_cast<int>(down(n / 2.0 + 0.5)) : n / 2;
    return std::max(1, rows);
}

Rect slotFor(int rows, int columns, double slotTop, double columnLeft) {
    if (rows <= 0) rows = 1;
    if (columns <= 0) columns = 1;
    Rect r;
    r.height = (PAGE_HEIGHT - FIRST_SLOT_TOP) / rows;
    // Each slot is made half a percent taller than an even share of the space below the first
    // slot.
    r.height = r.height + r.height * 0.005;
    r.width = PAGE_WIDTH / columns - SLOT_MARGIN;
    r.top = slotTop;
    // The width loses one SLOT_MARGIN, and half of it shifts the left edge, centring the slot in
    // its column.
    r.left = columnLeft + SLOT_MARGIN / 2;
    return r;
}

Size countedSize(int width, int height) {
    Size s{static_cast<double>(width), static_cast<double>(height)};
    // If either side is under 128 pixels, both count five times larger: 100 x 200 becomes 500 x
    // 1000.
    if (s.width < 128 || s.height < 128) {
        s.width *= 5;
        s.height *= 5;
    }
    return s;
}

Size fitPicture(Size counted, int bits, double availW, double availH) {
    const double A = counted.height;
    const double B = counted.width;
    if (A <= 0 || B <= 0) return {};
    if (bits > 8) {
        // Deep-colour pictures fill the room: the full width unless the height would overflow. For
        // example, 1000 x 500 in 4000 x 3000 gives t = 2000 < 3000, so 4000 x 2000.
        const double t = availW * A / B;
        if (t < availH) return {availW, availW * A / B};
        return {availH * B / A, availH};
    }
    // A palette picture is never enlarged, and shrinks on both sides alike so its aspect stays.
    const double k = std::min({1.0, availW / B, availH / A});
    return {B * k, A * k};
}

PictureLayout layoutPicture(const Rect& slot, int bitmapWidth, int bitmapHeight, int bits, int count) {
    PictureLayout p;
    // 7% of the slot width is held back from the picture.
    p.availWidth = slot.width - 0.07 * slot.width;
    // A rounded quarter of the slot height is kept for the label.
    p.labelShare = static_cast<double>(near(0.25 * slot.height));
    p.availHeight = slot.height - p.labelShare;
    p.fit = fitPicture(countedSize(bitmapWidth, bitmapHeight), bits, p.availWidth, p.availHeight);
    const double W = p.fit.width;
    const double H = p.fit.height;
    p.height = down(H);
    p.width = down(W);
    // Centred vertically in the picture room and horizontally in the full slot width.
    p.top = down((p.availHeight - H) / 2);
    // With several pictures the top takes a share of the label room; the field shows whole twips, as the
    // other fields do (a share of 73 twips over 8 pictures left "9.125" in it).
    if (count != 1 && count != 0) p.top = down(p.top + p.labelShare / count);
    p.left = down((slot.width - W) / 2);
    p.pictTop = static_cast<double>(near(p.top));
    p.pictLeft = p.left;
    // The label sits below the picture's bottom by labelShare / 6.5, floored; a share of 650 gives
    // 100.
    p.labelTop = down(p.pictTop + H) + down(p.labelShare / 6.5);
    p.labelLeft = down(p.left);
    return p;
}

QString availableSpaceText(const Rect& slot, double availWidth) {
    // Whole twips: a status line of long decimals tells the user nothing more.
    auto whole = [](double v) { return QString::number(near(v)); };
    return QStringLiteral("Available Space/Image: ") + whole(slot.height) + QStringLiteral(" x ") +
           whole(slot.width) + QStringLiteral(" [1 Inch = ") + whole(availWidth / 8.5) + QStringLiteral(" Units]");
}

int sizeBarH(const Rect& picture, const Rect& slot, double columnOffset) {
    if (slot.width <= 0) return 0;
    // The column offset is subtracted so left is measured inside the column; each term is floored.
    // For example, a = 0.25 and b = 0.5 give 75, and a reach of 1 or more gives 100.
    const double a = (picture.left - columnOffset) / slot.width;
    const double b = picture.width / slot.width;
    return a + b < 1 ? static_cast<int>(down(100 * a) + down(100 * b)) : 100;
}

int sizeBarV(const Rect& picture, const Rect& slot) {
    if (slot.height <= 0) return 0;
    // Same rule as sizeBarH, measured from the slot's top.
    const double a = (picture.top - slot.top) / slot.height;
    const double b = picture.height / slot.height;
    return a + b < 1 ? static_cast<int>(down(100 * a) + down(100 * b)) : 100;
}

std::optional<int> positionBarH(const Rect& picture, const Rect& slot) {
    if (slot.width <= 0) return std::nullopt;
    // Measures left against the slot width with no column offset; a ratio of 1 or more gives no
    // position.
    const double a = picture.left / slot.width;
    if (a < 1) return static_cast<int>(down(100 * a));
    return std::nullopt;
}

std::optional<int> positionBarV(const Rect& picture, const Rect& slot) {
    if (slot.height <= 0) return std::nullopt;
    const double a = picture.top / slot.height;
    // b is the share of the slot left below the picture.
    const double b = (slot.height - (picture.top + picture.height)) / slot.height;
    if (a + b < 1) return static_cast<int>(down(100 * a) + down(100 * b) - 10);
    return std::nullopt;
}

std::optional<AspectResult> adjustAspect(double newW, double newH, double oldW, double oldH) {
    // The negated tests also reject NaN sizes.
    if (!(oldH > 0) || !(oldW > 0)) return std::nullopt;
    const double rh = newH / oldH;
    const double rw = newW / oldW;
    AspectResult r{oldW, oldH, newW, newH};
    // A width change drives the height; then a height change rescales from baseWidth. For old 100
    // x 50 and new 200 x 60: rw = 2 gives baseHeight = height = 100 and baseWidth = 200; rh = 1.2
    // then gives baseWidth = width = 240 and baseHeight = 60.
    if (rw != 1) {
        r.baseHeight = down(rw * oldH);
        r.height = r.baseHeight;
        r.baseWidth = newW;
    }
    if (rh != 1) {
        r.baseWidth = down(rh * r.baseWidth);
        r.width = r.baseWidth;
        r.baseHeight = newH;
    }
    return r;
}

PaperMapping paperMapping(double sheetWidth, double sheetHeight) {
    PaperMapping m;
    if (sheetWidth <= 0 || sheetHeight <= 0) return m;
    // The larger ratio ensures the whole page fits on the sheet; the offsets centre it, so the
    // fitting side gets an offset of 0.
    m.twipsPerPixel = std::max(PAGE_WIDTH / sheetWidth, PAGE_HEIGHT / sheetHeight);
    m.offsetX = (sheetWidth - PAGE_WIDTH / m.twipsPerPixel) / 2;
    m.offsetY = (sheetHeight - PAGE_HEIGHT / m.twipsPerPixel) / 2;
    return m;
}

double previewZoom(double roomWidth, double roomHeight, double designedWidth, double designedHeight,
                   double previewWidth, double previewHeight) {
    if (!(previewWidth > 0) || !(previewHeight > 0)) return 1;
    // Each ratio is 1 plus the extra room as a share of the preview; the smaller one wins, it is
    // never below 1, and a non-finite result falls back to 1.
    const double across = 1 + (roomWidth - designedWidth) / previewWidth;
    const double upright = 1 + (roomHeight - designedHeight) / previewHeight;
    const double zoom = std::min(across, upright);
    return std::isfinite(zoom) ? std::max(1.0, zoom) : 1.0;
}

} // namespace kv::printlayout
