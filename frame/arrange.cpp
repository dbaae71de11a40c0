#include "frame/arrange.h"

#include <algorithm>

namespace kv {

namespace {

// Splits a length into count parts that differ by at most one pixel and add up to it.
int partStart(int length, int count, int index) {
    return static_cast<int>(static_cast<qint64>(length) * index / count);
}

} // namespace

QList<QRect> cascadeRects(const QSize& area, const QList<QSize>& sizes, int step) {
    QList<QRect> out;
    if (area.isEmpty()) return out;
    step = std::max(1, step);
    const QSize least = ARRANGE_MIN_SIZE.boundedTo(area);
    // How many places fit before a window would be squeezed below the smallest size.
    const int places = std::max(1, std::min((area.width() - least.width()) / step,
                                            (area.height() - least.height()) / step) + 1);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int offset = static_cast<int>(i % places) * step;
        const QSize room(area.width() - offset, area.height() - offset);
        const QSize size = sizes[i].expandedTo(least).boundedTo(room);
        out << QRect(QPoint(offset, offset), size);
    }
    return out;
}

QList<QRect> tileRects(const QSize& area, int count, bool horizontal) {
    QList<QRect> out;
    if (area.isEmpty() || count < 1) return out;
    // Strips along the tiling direction, and how many lines of them.
    const int along = horizontal ? area.height() : area.width();
    const int across = horizontal ? area.width() : area.height();
    const int least = horizontal ? ARRANGE_MIN_SIZE.height() : ARRANGE_MIN_SIZE.width();
    const int leastAcross = horizontal ? ARRANGE_MIN_SIZE.width() : ARRANGE_MIN_SIZE.height();
    const int perLine = std::clamp(along / std::max(1, least), 1, count);
    const int lines = std::min((count + perLine - 1) / perLine, std::max(1, across / std::max(1, leastAcross)));
    const int fullLines = std::max(1, lines);
    // Windows per line: every line but the last takes as many, the last one the rest.
    const int inLine = (count + fullLines - 1) / fullLines;
    for (int i = 0; i < count; ++i) {
        const int line = std::min(i / inLine, fullLines - 1);
        const int first = line * inLine;
        const int n = line == fullLines - 1 ? count - first : inLine;
        const int k = i - first;
        const int a0 = partStart(along, n, k), a1 = partStart(along, n, k + 1);
        const int c0 = partStart(across, fullLines, line), c1 = partStart(across, fullLines, line + 1);
        out << (horizontal ? QRect(c0, a0, c1 - c0, a1 - a0) : QRect(a0, c0, a1 - a0, c1 - c0));
    }
    return out;
}

} // namespace kv
