// The thumbnail grid of the explorer tab: cells of a set size, each a thumbnail on the cell colour with
// its caption below, in the scheme's thumbnail colours. Its items live in a ThumbnailGridModel.
#pragma once

#include "platform/widgets/secondclick.h"

#include <QColor>
#include <QListView>
#include <QSize>

namespace kv {

class ThumbnailGridModel;
struct ColorScheme;

class ThumbnailGrid : public QListView {
    Q_OBJECT
  public:
    explicit ThumbnailGrid(QWidget* parent = nullptr);

    ThumbnailGridModel* items() const { return m_items; }

    // The image list's operations.
    void Clear();
    int Count() const;
    void Insert(const QImage& bitmap, const QString& text, int position, const QString& stored);
    QString ItemStored(int index) const;
    QString ItemText(int index) const;
    // The area of a cell that holds the thumbnail; the caption goes below it.
    void setCellSize(float width, float height);
    QSize cellSize() const { return m_cell; }
    // Lays the grid out and paints it again after a run.
    void Finish(bool repaint);

    // Back colour of the window, caption colour, cell colour, selected cell colour.
    void setColors(const QColor& back, const QColor& text, const QColor& cell, const QColor& selection);
    QColor backColor() const { return m_back; }
    QColor textColor() const { return m_text; }
    QColor cellColor() const { return m_cellColor; }
    QColor selectionColor() const { return m_selection; }
    void setBold(bool bold);
    // The scheme's four thumbnail colours and the bold option; only what differs is written.
    void applyScheme(const ColorScheme& scheme, bool bold);

    // The rectangle of an item's cell in the viewport (empty when it is out of range).
    QRect cellRect(int index) const;
    // The last press on the grid.
    PressMark lastPress() const { return m_press; }

  signals:
    // The user chose an item: a click on it, or Enter on the current one.
    void itemChosen(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void applyGrid();

    ThumbnailGridModel* m_items;
    QSize m_cell{115, 115};
    QColor m_back, m_text, m_cellColor, m_selection;
    PressMark m_press;
};

} // namespace kv
