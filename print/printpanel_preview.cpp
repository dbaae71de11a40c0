// The print tab's page preview: the preview pictures, the preview grown with the panel, and the places of
// the pictures, slot and label in it.
#include "print/printpanel.h"
#include "print/printpanel_parts.h"
#include "platform/system/units.h"

#include "core/guard.h"

#include <QListWidget>

namespace kv {

using printlayout::Rect;
using namespace printpanelparts;

// ---------------------------------------------------------------------------------------------------
// Preview pictures

PreviewPicture::PreviewPicture(QWidget* parent) : ImageView(parent) {
    setPaintSizeMode(PAINTSIZE_STRETCH);
    setScrollBars(false);
    setBorderStyle(0);
    setBackColor(rgbColor(255, 255, 255));
}

void PreviewPicture::setHighlighted(bool on) {
    if (m_highlighted == on) return;
    m_highlighted = on;
    viewport()->update();
}

void PreviewPicture::paintEvent(QPaintEvent* event) {
    ImageView::paintEvent(event);
    if (!m_highlighted) return;
    QPainter p(viewport());
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------------------------------------------
// The preview at the panel's size

QRect PrintPanel::previewPixels(const Rect& r) const {
    const auto px = [this](double twips) { return static_cast<int>(std::lround(twips * m_zoom / TWIPS_PER_PIXEL)); };
    return QRect(px(r.left), px(r.top), std::max(0, px(r.width)), std::max(0, px(r.height)));
}

QRect PrintPanel::previewPageArea() const {
    const QRect frame = SSFrame1[1]->geometry();
    return {frame.left(), frame.top() + m_previewShift, frame.width(), frame.height() - m_previewShift};
}

void PrintPanel::resizeEvent(QResizeEvent* event) {
    GradientPanel::resizeEvent(event);
    guarded([&] { applyPreviewZoom(); });
}

void PrintPanel::applyPreviewZoom() {
    const QSizeF page(printlayout::PAGE_WIDTH / TWIPS_PER_PIXEL, printlayout::PAGE_HEIGHT / TWIPS_PER_PIXEL);
    const double zoom = printlayout::previewZoom(width(), height(), m_designedExtent.width(),
                                                 m_designedExtent.height(), page.width(), page.height());
    if (zoom == m_zoom) return;
    m_zoom = zoom;

    // The frame: the page at the zoom, its title across it below the caption, the pictures below the title.
    const QRect frameDesign = m_designed.value(SSFrame1[1]);
    const QRect titleDesign = m_designed.value(Label4[12]);
    const QRect title = previewPixels({titleDesign.x() * double(TWIPS_PER_PIXEL), 0,
                                       titleDesign.width() * double(TWIPS_PER_PIXEL), 0});
    Label4[12]->setGeometry(title.x(), m_titleTop, title.width(), m_titleHeight);
    m_previewShift =
        std::max(0, m_titleTop + m_titleHeight + 2 - previewPixels({0, printlayout::FIRST_SLOT_TOP, 0, 0}).y());
    const QRect pageArea = previewPixels({0, 0, printlayout::PAGE_WIDTH, printlayout::PAGE_HEIGHT});
    SSFrame1[1]->setGeometry(frameDesign.x(), frameDesign.y(), pageArea.width(), pageArea.height() + m_previewShift);
    const int dx = SSFrame1[1]->width() - frameDesign.width();
    const int dy = SSFrame1[1]->height() - frameDesign.height();

    // The list, the commands and the fields stand right of the preview; the column's options below it.
    const std::initializer_list<QWidget*> beside = {Label4[1],     List3,      PrtClearBtn, PrtDeleteBtn,
                                                    Label4[2],     PrintPictsBtn, PrtOpenBtn, PrintSaveBtn,
                                                    PrintHelpBtn, SSFrame1[0], CHKADJSIZE};
    for (QWidget* c : beside) c->setGeometry(m_designed.value(c).translated(dx, 0));
    for (QWidget* c : {static_cast<QWidget*>(CHKPRNTACCROSS), static_cast<QWidget*>(SSFrame1[2])})
        c->setGeometry(m_designed.value(c).translated(0, dy));

    // What the preview shows, at the new zoom. The label preview keeps its small type: it marks where
    // the label goes, whose printed size is its own font's.
    for (int i = 0; i < MAX_PICTURES; ++i) setImageRect(i, imageRect[static_cast<size_t>(i)]);
    setSlotRect(slotRect);
    placeScrollBarGeometry();
}

// ---------------------------------------------------------------------------------------------------
// Preview places

void PrintPanel::setImageRect(int i, const Rect& r) {
    imageRect[static_cast<size_t>(i)] = r;
    Image5[static_cast<size_t>(i)]->setGeometry(previewPixels(r).translated(0, m_previewShift));
}

void PrintPanel::setSlotRect(const Rect& r) {
    slotRect = r;
    // Never above the first picture's place: a picture that could not be laid out has its slot at the page's
    // very top, which would put the frame over the caption and the page title.
    QRect frame = previewPixels(r).translated(0, m_previewShift);
    frame.moveTop(std::max(frame.top(), previewPixels({0, printlayout::FIRST_SLOT_TOP, 0, 0}).y() + m_previewShift));
    SSFrame3->setGeometry(frame);
    // The label preview keeps its place inside the frame.
    setLabelPlace(labelPlace.left, labelPlace.top, labelPlace.width);
}

void PrintPanel::setLabelPlace(double left, double top, double width) {
    labelPlace = {left, top, width};
    const QFontMetrics m(Label4[10]->font());
    Label4[10]->setGeometry(previewPixels({left, top, width, 0}).adjusted(0, 0, 0, m.height() + 2));
}

double PrintPanel::columnOffset(int i) const {
    if (!PRTACROSS_FLG || i < 0 || i >= ENTRIES) return 0;
    return PRT_COLUMN[static_cast<size_t>(i)] == 1 ? PRTCOL2_LEFT : 0;
}

bool PrintPanel::sizeMode() const { return RDIMAGE[0]->isChecked(); }

void PrintPanel::setCurrentRowQuietly(int row) {
    Raised quiet(suppressEvents());
    List3->setCurrentRow(row);
}

} // namespace kv
