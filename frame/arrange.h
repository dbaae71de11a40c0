// Where the Window menu's Cascade and Tile commands put the frame's windows: plain geometry on the frame's
// room, so that every window keeps a usable client area inside the frame.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace kv {

// The smallest outer size a window is arranged to: its title bar and a picture area that still shows.
inline constexpr QSize ARRANGE_MIN_SIZE{200, 150};

// Cascade: each window keeps its own outer size, capped to the room left from its place; the places step
// down and right by step pixels and start again at the corner before a window would fall below the
// smallest size.
QList<QRect> cascadeRects(const QSize& area, const QList<QSize>& sizes, int step);

// Tiles: horizontal stacks the windows one above the other across the full width, vertical sets them side
// by side over the full height. When the strips would be thinner than the smallest size the windows go in
// a grid instead: columns of stacked windows (horizontal) or rows of side-by-side windows (vertical).
QList<QRect> tileRects(const QSize& area, int count, bool horizontal);

} // namespace kv
