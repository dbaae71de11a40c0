/*
 * Shows the explorer's thumbnails as a wrapping, single-selection icon view over a
 * ThumbnailGridModel, with a private delegate painting each cell from the grid's cell size and
 * colours. The grid size is derived from the cell size, the caption's font height and a fixed
 * spacing, so cell size, bold and font changes each redo the layout through applyGrid. Items come
 * in through Insert, and Finish lays them out after a run. A click on an item, or Enter on the
 * current one, emits itemChosen with the row.
 */
#include "browse/thumbnailgrid.h"

#include "browse/thumbnails.h"
#include "core/globals.h"
#include "platform/files/shownname.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

namespace kv {

namespace {

// Space above and below the caption; sizeHint and applyGrid both add it twice, so a 115-high cell
// with a 16-pixel font makes an item 115 + 2 + 16 + 2 = 135 high.
constexpr int CAPTION_GAP = 2;
// Added to both axes of the grid size, and setSpacing(0) leaves this as the only gap: 115-wide
// cells sit 121 pixels apart.
constexpr int CELL_SPACING = 6;

// Draws a cell: the thumbnail centred in the picture area on the cell colour, the caption below.
class ThumbnailDelegate : public QStyledItemDelegate {
  public:
    explicit ThumbnailDelegate(ThumbnailGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // This height has to match the item height applyGrid uses, or the layout and the painting
    // disagree.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QSize cell = m_grid->cellSize();
        return {cell.width(), cell.height() + CAPTION_GAP + option.fontMetrics.height() + CAPTION_GAP};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? m_grid->selectionColor() : m_grid->cellColor());
        const QSize cell = m_grid->cellSize();
        // The picture is the top cell-height band of the item; the caption band lies below it.
        const QRect picture(r.left(), r.top(), r.width(), std::min(cell.height(), r.height()));
        const QImage img = index.data(ThumbnailGridModel::ImageRole).value<QImage>();
        if (!img.isNull()) {
            // fitThumbnail only shrinks: a 200x100 image in a 115x115 box becomes 115x58 and is
            // drawn (115 - 58) / 2 = 28 pixels down; a smaller image keeps its size and is
            // centred.
            const QSize shown = browse::fitThumbnail(img.size(), picture.size());
            const QRect target(QPoint(picture.left() + (picture.width() - shown.width()) / 2,
                                      picture.top() + (picture.height() - shown.height()) / 2),
                               shown);
            // Smoothing is turned on only when the image is actually scaled.
            p->setRenderHint(QPainter::SmoothPixmapTransform, shown != img.size());
            p->drawImage(target, img);
        }
        // The caption band is inset 2 pixels on each side and runs from one gap below the picture
        // to the bottom of the cell.
        const QRect caption(r.left() + 2, picture.bottom() + 1 + CAPTION_GAP, r.width() - 4,
                            r.bottom() - picture.bottom() - CAPTION_GAP);
        p->setFont(option.font);
        p->setPen(m_grid->textColor());
        // The name is escaped first, then elided in the middle so both its start and its extension
        // stay visible.
        const QString text = option.fontMetrics.elidedText(shownname::escaped(index.data(Qt::DisplayRole).toString()),
                                                           Qt::ElideMiddle, caption.width());
        p->drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text);
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(m_grid->textColor(), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

  private:
    ThumbnailGrid* m_grid;
};

} // namespace

ThumbnailGrid::ThumbnailGrid(QWidget* parent) : QListView(parent), m_items(new ThumbnailGridModel(this)) {
    setModel(m_items);
    setItemDelegate(new ThumbnailDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSpacing(0);
    viewport()->setAutoFillBackground(true);
    // Until applyScheme runs, the grid uses the default scheme's colours; m_back starts as an
    // invalid colour, so this first call always writes the palette.
    const ColorScheme defaults;
    setColors(toQColor(defaults.THUMBWINBACK_COLOR), toQColor(defaults.THUMBTEXT_COLOR),
              toQColor(defaults.THUMBBACK_COLOR), toQColor(defaults.THUMBSEL_COLOR));
    applyGrid();
    // A click on empty space gives an invalid index and emits nothing.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit itemChosen(index.row());
    });
}

void ThumbnailGrid::Clear() {
    m_items->clear();
}

int ThumbnailGrid::Count() const {
    return m_items->count();
}

void ThumbnailGrid::Insert(const QImage& bitmap, const QString& text, int position, const QString& stored) {
    m_items->insert(position, bitmap, text, stored);
}

QString ThumbnailGrid::ItemStored(int index) const {
    return m_items->stored(index);
}

QString ThumbnailGrid::ItemText(int index) const {
    return m_items->text(index);
}

void ThumbnailGrid::setCellSize(float width, float height) {
    // Each side is rounded and kept at least 1; an unchanged size skips the relayout.
    const QSize cell(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    if (cell == m_cell) return;
    m_cell = cell;
    applyGrid();
}

void ThumbnailGrid::applyGrid() {
    const QSize item(m_cell.width(), m_cell.height() + 2 * CAPTION_GAP + fontMetrics().height());
    setGridSize(item + QSize(CELL_SPACING, CELL_SPACING));
    doItemsLayout();
}

void ThumbnailGrid::Finish(bool repaint) {
    doItemsLayout();
    if (repaint) viewport()->update();
}

void ThumbnailGrid::setColors(const QColor& back, const QColor& text, const QColor& cell,
                              const QColor& selection) {
    // The palette, which the viewport fills with, is set only when the back colour changes; the
    // other three colours are only read by the delegate, so a repaint is enough for them.
    if (back != m_back) {
        m_back = back;
        QPalette pal = palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Window, back);
        setPalette(pal);
    }
    m_text = text;
    m_cellColor = cell;
    m_selection = selection;
    viewport()->update();
}

void ThumbnailGrid::setBold(bool bold) {
    if (font().bold() == bold) return;
    QFont f = font();
    f.setBold(bold);
    // A bold change alters the font height, so the grid size is computed again.
    setFont(f);
    applyGrid();
}

void ThumbnailGrid::applyScheme(const ColorScheme& scheme, bool bold) {
    const QColor back = toQColor(scheme.THUMBWINBACK_COLOR), text = toQColor(scheme.THUMBTEXT_COLOR),
                 cell = toQColor(scheme.THUMBBACK_COLOR), sel = toQColor(scheme.THUMBSEL_COLOR);
    // Calls setColors only when one of the four colours differs, which avoids a needless repaint.
    if (back != m_back || text != m_text || cell != m_cellColor || sel != m_selection)
        setColors(back, text, cell, sel);
    setBold(bold);
}

QRect ThumbnailGrid::cellRect(int index) const {
    if (index < 0 || index >= Count()) return {};
    return visualRect(m_items->index(index));
}

void ThumbnailGrid::mousePressEvent(QMouseEvent* event) {
    // The press is recorded before the base handling, which may select or emit clicked.
    m_press = pressMark(*event);
    QListView::mousePressEvent(event);
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
    // Enter on a valid current item is used up here and never reaches QListView; every other key
    // takes the default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit itemChosen(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kv
