// A grid of text cells with a fixed first row and column, as the message list uses: back and text colours of
// normal and of selected cells, and grid lines with their own colour and style.
#pragma once

#include "platform/widgets/colors.h"

#include <QTableWidget>

namespace kv {

class FlexGrid : public QTableWidget {
    Q_OBJECT
  public:
    // Grid line styles: no lines, flat lines, and lines drawn inset (a dark line with a light one beside it).
    enum GridLineStyle : int { GridNone = 0, GridFlat = 1, GridInset = 3 };

    explicit FlexGrid(QWidget* parent = nullptr);

    // Colours are stored as given (system colours included) and resolved when painting.
    VbColor backColor() const { return m_back; }
    void setBackColor(VbColor c);
    VbColor foreColor() const { return m_fore; }
    void setForeColor(VbColor c);
    VbColor backColorSel() const { return m_backSel; }
    void setBackColorSel(VbColor c);
    VbColor foreColorSel() const { return m_foreSel; }
    void setForeColorSel(VbColor c);
    VbColor gridColor() const { return m_grid; }
    void setGridColor(VbColor c);

    // Line styles of the normal and of the fixed cells; any value other than 0 and 3 draws flat lines.
    int gridLines() const { return m_gridLines; }
    void setGridLines(int style);
    int gridLinesFixed() const { return m_gridLinesFixed; }
    void setGridLinesFixed(int style);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyPalette();

    VbColor m_back = systemColor(5);
    VbColor m_fore = systemColor(8);
    VbColor m_backSel = systemColor(2);
    VbColor m_foreSel = systemColor(9);
    VbColor m_grid = 0xC0C0C0;
    int m_gridLines = GridFlat;
    int m_gridLinesFixed = GridInset;
};

} // namespace kv
