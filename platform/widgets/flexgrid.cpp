/*
 * Keeps a QTableWidget's palette in step with its stored colours and draws the grid lines itself,
 * over the view's own painting. Each colour setter stores its value and calls applyPalette.
 * applyPalette resolves system colours against the application palette and sets the base, text and
 * selection roles for the active and inactive groups. The grid colour and line styles only trigger
 * a repaint, because paintEvent reads them afresh each time.
 */
#include "platform/widgets/flexgrid.h"

#include "platform/widgets/styledwidgets.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

namespace kv {

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
    // The grid draws its own lines, so the view's are off.
    setShowGrid(false);
    applyPalette();
}

void FlexGrid::applyPalette() {
    QPalette pal = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Base, toQColor(m_back));
        pal.setColor(g, QPalette::Text, toQColor(m_fore));
        pal.setColor(g, QPalette::Highlight, toQColor(m_backSel));
        pal.setColor(g, QPalette::HighlightedText, toQColor(m_foreSel));
    }
    // The disabled group gets only the back colour, so its text and selection keep the palette's
    // own disabled colours.
    pal.setColor(QPalette::Disabled, QPalette::Base, toQColor(m_back));
    setPalette(pal);
    viewport()->update();
}

void FlexGrid::setBackColor(VbColor c) {
    m_back = c;
    applyPalette();
}
void FlexGrid::setForeColor(VbColor c) {
    m_fore = c;
    applyPalette();
}
void FlexGrid::setBackColorSel(VbColor c) {
    m_backSel = c;
    applyPalette();
}
void FlexGrid::setForeColorSel(VbColor c) {
    m_foreSel = c;
    applyPalette();
}
void FlexGrid::setGridColor(VbColor c) {
    m_grid = c;
    viewport()->update();
}
void FlexGrid::setGridLines(int style) {
    m_gridLines = style;
    viewport()->update();
}
void FlexGrid::setGridLinesFixed(int style) {
    m_gridLinesFixed = style;
    // This style only repaints the two headers; the cell lines drawn in paintEvent follow
    // m_gridLines.
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void FlexGrid::paintEvent(QPaintEvent* event) {
    // The table paints first so that the lines land on top of the cells.
    QTableWidget::paintEvent(event);
    // An empty table has no last row or column to measure, so nothing is drawn.
    if (m_gridLines == GridNone || rowCount() == 0 || columnCount() == 0) return;
    QPainter p(viewport());
    const QColor line = toQColor(m_grid);
    const bool inset = m_gridLines == GridInset;
    const QColor light = style::reliefLight(toQColor(m_back));
    // Lines stop at the last column's right edge or the viewport's, whichever is nearer. For
    // example, three 50-pixel columns, unscrolled, in a 200-pixel viewport give right = 150, so
    // row lines run from x 0 to 149.
    const int right = std::min(viewport()->width(),
                               columnViewportPosition(columnCount() - 1) + columnWidth(columnCount() - 1));
    const int bottom =
        std::min(viewport()->height(), rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1));
    // Each cell's bottom and right edge; inset lines put a light line just past the dark one.
    for (int r = rowAt(0); r >= 0 && r < rowCount(); ++r) {
        // y is the cell's last pixel row: a row at 0 of height 20 gets its line at 19, and an
        // inset light line at 20, the next row's first pixel.
        const int y = rowViewportPosition(r) + rowHeight(r) - 1;
        // Rows below the viewport cannot show, so the loop ends at the first one.
        if (y > viewport()->height()) break;
        p.setPen(line);
        p.drawLine(0, y, right - 1, y);
        if (inset) {
            p.setPen(light);
            p.drawLine(0, y + 1, right - 1, y + 1);
        }
    }
    // Columns follow the same rule as rows, with the vertical lines cut at the last row's bottom.
    for (int c = columnAt(0); c >= 0 && c < columnCount(); ++c) {
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        if (x > viewport()->width()) break;
        p.setPen(line);
        p.drawLine(x, 0, x, bottom - 1);
        if (inset) {
            p.setPen(light);
            p.drawLine(x + 1, 0, x + 1, bottom - 1);
        }
    }
}

} // namespace kv
