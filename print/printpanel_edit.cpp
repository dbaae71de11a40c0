// The print tab's current picture: selecting it, its fields, the scroll bars and the aspect adjustment.
#include "print/printpanel.h"
#include "print/printpanel_parts.h"
#include "platform/system/units.h"

#include "core/globals.h"
#include "core/guard.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace kv {

using printlayout::down;
using printlayout::fieldValue;
using printlayout::near;
using printlayout::number;
using printlayout::Rect;
using namespace printpanelparts;

// ---------------------------------------------------------------------------------------------------
// Editing the current picture

void PrintPanel::applyLabelVisibility(int i) {
    // A label far down the preview would show over the frame's edge: it takes the background colour.
    const double top = labelPlace.top + PRT_SLOTTOP[static_cast<size_t>(std::clamp(i, 0, ENTRIES - 1))];
    // The clamp keeps the index inside the entry arrays for any i. Example: a label top of 400 in
    // a slot whose top is 1800 gives 2200, which is over 2000, so the label is drawn in the
    // background colour and does not show.
    style::setTextColor(Label4[10], top > 2000 ? G().MAINBACK_COLOR : G().MAINTEXT_COLOR);
}

void PrintPanel::SelectPrintPicture(int i) {
    // Rows past the list or past MAX_PICTURES are ignored, so Image5 and the PRT_ arrays are only
    // indexed in range.
    if (i < 0 || i >= List3->count() || i >= MAX_PICTURES) return;
    try {
        SSFrame1_0->setTitle(framedPath(List3->item(i)->text()));
        // Only the current picture is framed, whichever was framed before.
        for (int j = 0; j < MAX_PICTURES; ++j) Image5[static_cast<size_t>(j)]->setHighlighted(j == i);
        // The slot is moved first, and its bars are set from the picture's imageRect as it stands.
        // LoadPrintPictureSettings then rebuilds that rect and the label place from the stored
        // values.
        PlacePrintSlot(i);
        LoadPrintPictureSettings(i);
        // This has to come after loading, because it reads labelPlace.top, which setLabelPlace has
        // just set from the label-top field.
        applyLabelVisibility(i);
        SSFrame1_0->update();
    } catch (...) {
        // What was set stays set.
    }
}

// Starts from the field's current font. An empty stored family or a size of zero or less keeps the
// field's own family or size, while bold and italic are always overwritten from the entry.
void PrintPanel::showLabelFont(int i) {
    const auto k = static_cast<size_t>(std::clamp(i, 0, ENTRIES - 1));
    QFont f = Text1[4]->font();
    if (!PRT_LABELFONT[k].isEmpty()) f.setFamily(PRT_LABELFONT[k]);
    f.setBold(PRT_LABELBOLD[k]);
    f.setItalic(PRT_LABELITALIC[k]);
    if (PRT_LABELSIZE[k] > 0) f.setPointSize(PRT_LABELSIZE[k]);
    Text1[4]->setFont(f);
    style::setTextColor(Text1[4], PRT_LABELCOLOR[k]);
}

// Fills the fields from entry i's arrays and then places the preview from the fields, not from the
// arrays, so the rect uses the same whole values the user sees.
void PrintPanel::LoadPrintPictureSettings(int i) {
    if (i < 0 || i >= MAX_PICTURES) return;
    const auto k = static_cast<size_t>(i);
    try {
        SSFrame1_0->setTitle(framedPath(PRT_PATH[k]));
        // Whole twips, as the layout writes them: a page file may hold fractions, and the fields are
        // applied in whole twips anyway.
        auto whole = [](double v) { return number(down(v)); };
        Text1[0]->setText(whole(PRT_HEIGHT[k]));
        Text1[1]->setText(whole(PRT_WIDTH[k]));
        Text1[2]->setText(whole(PRT_TOP[k]));
        Text1[3]->setText(whole(PRT_LEFT[k]));
        Text1[4]->setText(PRT_LABEL[k].trimmed());
        showLabelFont(i);
        Text1[5]->setText(whole(PRT_LABELTOP[k]));
        Text1[6]->setText(whole(PRT_LABELLEFT[k]));
        Label4[10]->setText(Text1[4]->text());
        // The label is as wide as 100 per character of the trimmed label. Example: a 12-character
        // label gets a width of 1200.
        setLabelPlace(down(fieldValue(Text1[6]->text())), down(fieldValue(Text1[5]->text())),
                      100.0 * Text1[4]->text().size());
        // The slot's left of this picture's column, also while another picture's slot is shown.
        const double slotLeft = printlayout::SLOT_MARGIN / 2 + columnOffset(i);
        // Example: a field top of 250 in a slot whose top is 1800 puts the rect's top at 2050. The
        // left is the column's slot left plus the field's left.
        Rect r;
        r.height = down(fieldValue(Text1[0]->text()));
        r.width = down(fieldValue(Text1[1]->text()));
        r.top = down(fieldValue(Text1[2]->text())) + PRT_SLOTTOP[k];
        r.left = slotLeft + down(fieldValue(Text1[3]->text()));
        setImageRect(i, r);
        // These are the base size that AdjustPrintAspect compares the edited fields against, so
        // they must hold this picture's stored size.
        PRTPICT_WIDTH = PRT_WIDTH[k];
        PRTPICT_HEIGHT = PRT_HEIGHT[k];
    } catch (...) {
        // What was set stays set.
    }
}

// The reverse of LoadPrintPictureSettings. It reads the fields as they stand, so it must run while
// they still show picture i; the path is taken from the frame's title. The label top is rounded to
// an int, while the label left stays a double. The label style is also copied into PRTLABEL_*, the
// defaults that the next layout pass gives to new labels.
void PrintPanel::StorePrintPictureSettings(int i) {
    if (i < 0 || i >= MAX_PICTURES) return;
    const auto k = static_cast<size_t>(i);
    PRT_HEIGHT[k] = fieldValue(Text1[0]->text());
    PRT_WIDTH[k] = fieldValue(Text1[1]->text());
    PRT_TOP[k] = fieldValue(Text1[2]->text());
    PRT_LEFT[k] = fieldValue(Text1[3]->text());
    PRT_PATH[k] = unframedPath(SSFrame1_0->title());
    PRT_LABEL[k] = Text1[4]->text();
    const QFont f = Text1[4]->font();
    PRT_LABELFONT[k] = f.family();
    PRT_LABELBOLD[k] = f.bold();
    PRT_LABELITALIC[k] = f.italic();
    PRT_LABELSIZE[k] = static_cast<int>(near(f.pointSizeF()));
    PRT_LABELCOLOR[k] = fromQColor(style::textColor(Text1[4]));
    PRT_LABELTOP[k] = static_cast<int>(near(fieldValue(Text1[5]->text())));
    PRT_LABELLEFT[k] = fieldValue(Text1[6]->text());
    PRTLABEL_COLOR = PRT_LABELCOLOR[k];
    PRTLABEL_SIZE = PRT_LABELSIZE[k];
    PRTLABEL_BOLD = PRT_LABELBOLD[k];
    PRTLABEL_ITALIC = PRT_LABELITALIC[k];
}

// Keeps the slot's width and height, and moves its top to the picture's row and its left to the
// picture's column.
void PrintPanel::PlacePrintSlot(int i) {
    Rect r = slotRect;
    r.top = PRT_SLOTTOP[static_cast<size_t>(std::clamp(i, 0, ENTRIES - 1))];
    r.left = printlayout::SLOT_MARGIN / 2 + columnOffset(i);
    setSlotRect(r);
    PlacePrintScrollBars(i);
}

void PrintPanel::PlacePrintScrollBars(int i) {
    if (i < 0 || i >= MAX_PICTURES) return;
    // Raised holds the flag up for this scope. It is lowered on return or on an exception.
    Raised quiet(suppressEvents());
    try {
        placeScrollBarGeometry();
        const Rect& pic = imageRect[static_cast<size_t>(i)];
        // In size mode the bars follow the picture's extent. Otherwise they follow its place, and
        // a position the layout helpers return no value for leaves that bar where it is.
        if (sizeMode()) {
            PRTHScroll1->setValue(printlayout::sizeBarH(pic, slotRect, columnOffset(i)));
            PRTVScroll1->setValue(printlayout::sizeBarV(pic, slotRect));
        } else {
            if (auto h = printlayout::positionBarH(pic, slotRect)) PRTHScroll1->setValue(*h);
            if (auto v = printlayout::positionBarV(pic, slotRect)) PRTVScroll1->setValue(*v);
        }
    } catch (...) {
        // The flag is lowered all the same.
    }
}

void PrintPanel::placeScrollBarGeometry() {
    // The bars run along the slot (at the preview's zoom) and keep their own thickness and distance
    // from the page.
    const QRect page = previewPageArea();
    const int thick = 195 / TWIPS_PER_PIXEL;
    const QRect slot = previewPixels(slotRect);
    // In across mode, a slot narrower than its left edge lies in the second column. Example: a
    // left of 5000 and a width of 4000 start the bar at PRTCOL2_LEFT; otherwise the bar starts
    // just left of the page.
    const int hLeft = PRTACROSS_FLG && slotRect.width < slotRect.left ? previewPixels({double(PRTCOL2_LEFT), 0, 0, 0}).x()
                                                                       : -150 / TWIPS_PER_PIXEL;
    PRTHScroll1->setGeometry(page.left() + hLeft, page.bottom() + 1 + 60 / TWIPS_PER_PIXEL,
                             slot.width() + 300 / TWIPS_PER_PIXEL, thick);
    // Never above the page: a slot at the top (a picture that could not be laid out has none) would put the
    // bar over the frame's caption.
    const int vTop = page.top() + slot.top() - 175 / TWIPS_PER_PIXEL;
    const int vBottom = vTop + slot.height() + 300 / TWIPS_PER_PIXEL;
    // Example: a slot at the very top gives vTop above page.top(). The bar then starts at the
    // page's top, and its height shrinks to vBottom minus that top, but never below the bar's
    // thickness.
    const int top = std::max(vTop, page.top());
    PRTVScroll1->setGeometry(page.left() - 250 / TWIPS_PER_PIXEL - 1, top, thick, std::max(thick, vBottom - top));
}

void PrintPanel::RDIMAGE_Click(int i, bool chosen) {
    // The flag is raised before the early return, so it also covers the unchecking of the other
    // button.
    Raised quiet(suppressEvents());
    // Only the button being checked acts: 0 selects the size bars and any other value selects the
    // position bars.
    if (!chosen) return;
    try {
        const int cur = std::clamp(PRTCUR_INDEX, 0, MAX_PICTURES - 1);
        const Rect& pic = imageRect[static_cast<size_t>(cur)];
        if (i == 0) {
            PRTHScroll1->setValue(printlayout::sizeBarH(pic, slotRect, columnOffset(cur)));
            PRTVScroll1->setValue(printlayout::sizeBarV(pic, slotRect));
        } else {
            if (auto h = printlayout::positionBarH(pic, slotRect)) PRTHScroll1->setValue(*h);
            if (auto v = printlayout::positionBarV(pic, slotRect)) PRTVScroll1->setValue(*v);
        }
    } catch (...) {
    }
}

// The bar's value counts hundredths of a fraction of the slot.
void PrintPanel::PRTHScroll1_Change() {
    if (G().SUPPRESSEVENTS_FLG) return;
    const int cur = PRTCUR_INDEX;
    if (cur < 0 || cur >= MAX_PICTURES) return;
    const double v = PRTHScroll1->value() / 100.0;
    const double c = columnOffset(cur);
    Rect r = imageRect[static_cast<size_t>(cur)];
    const double sW = slotRect.width, sL = slotRect.left;
    if (sizeMode()) {
        // Example: a value of 60, a slot width of 5000, a rect left of 1200 and a column offset of
        // 0 give 3000 - 1200 = 1800, and the field shows 1890.
        r.width = down(v * sW - (r.left - c));
        Text1[1]->setText(number(down(r.width) + 90));
    } else {
        // Example: a value of 20 with a slot width of 4000 and a slot left of 1000 gives 1000. The
        // rect adds the column offset, but the field keeps it out.
        r.left = down(v * (sW + sL)) + c;
        Text1[3]->setText(number(down(v * (sW + sL))));
    }
    setImageRect(cur, r);
}

void PrintPanel::PRTVScroll1_Change() {
    if (G().SUPPRESSEVENTS_FLG) return;
    const int cur = PRTCUR_INDEX;
    if (cur < 0 || cur >= MAX_PICTURES) return;
    const double v = PRTVScroll1->value() / 100.0;
    Rect r = imageRect[static_cast<size_t>(cur)];
    const double sH = slotRect.height, sT = slotRect.top, sW = slotRect.width;
    if (sizeMode()) {
        // Example: a value of 50, a slot height of 6000 and a picture 1000 below the slot's top
        // give a height of 2000, and the field shows 2025.
        r.height = down(v * sH - (r.top - sT));
        Text1[0]->setText(number(down(r.height) + 25));
    } else {
        // This guards the division below against a slot of zero width.
        if (sW == 0) return;
        const double p = down(100 * r.left / sW);
        // Example: a value of 10, a slot height of 6000, a rect left of 500 and a slot width of
        // 5000 give p = 10. The top becomes 600 plus the slot top minus 10, and the field shows
        // 620.
        r.top = down(v * sH) + PRT_SLOTTOP[static_cast<size_t>(cur)] - p;
        Text1[2]->setText(number(down(v * sH - p) + 30));
    }
    setImageRect(cur, r);
}

void PrintPanel::List3_Click() {
    if (List3->count() == 0 || List3->currentRow() < 0 || G().SUPPRESSEVENTS_FLG) return;
    const int s = List3->currentRow();
    // The old picture is stored before the new one is loaded. Storing afterwards would copy the
    // new picture's fields over the old entry.
    StorePrintPictureSettings(PRTCUR_INDEX);
    SelectPrintPicture(s);
    PRTCUR_INDEX = s;
}

void PrintPanel::Image5_Click(int i) {
    if (PREVIEWCLICKOFF_FLG) return;
    // Each step is guarded on its own, so one failure does not stop the rest. PREVIEWCLICKOFF_FLG
    // is raised while the layout code copies or highlights previews.
    guarded([&] { StorePrintPictureSettings(PRTCUR_INDEX); });
    guarded([&] { SelectPrintPicture(i); });
    guarded([&] { setCurrentRowQuietly(i); });
    guarded([&] { PRTCUR_INDEX = List3->currentRow(); });
}

void PrintPanel::Text1_GotFocus(int i) {
    Raised quiet(suppressEvents());
    // Focusing a size field switches the radio buttons to size mode, and focusing a position field
    // switches them to position mode.
    if ((i == 0 || i == 1) && !RDIMAGE[0]->isChecked()) RDIMAGE[0]->setChecked(true);
    if ((i == 2 || i == 3) && !RDIMAGE[1]->isChecked()) RDIMAGE[1]->setChecked(true);
    // Marks the labels as edited, so that layout passes keep the stored labels instead of writing
    // the paths over them.
    if (i == 4) LABELEDIT_FLG = true;
}

void PrintPanel::Text1_LostFocus(int i) {
    const int cur = PRTCUR_INDEX;
    if (cur < 0 || cur >= MAX_PICTURES) return;
    const auto k = static_cast<size_t>(cur);
    const Rect pic = imageRect[k];
    const Rect& s = slotRect;
    switch (i) {
    case 0: {
        const double x = fieldValue(Text1[0]->text());
        // An unchanged value does nothing: no bar is moved and the aspect is not adjusted.
        if (PRT_HEIGHT[k] == x) return;
        guarded([&] {
            if (s.height <= 0) return;
            const double r = x / s.height;
            const double a = (pic.top - s.top) / s.height;
            // The value is applied only if the picture still ends inside the slot. Example: with a
            // slot height of 6000, a picture 1200 below the slot's top (a = 0.2) and a new height
            // of 3000 (r = 0.5), the bar goes to 70 and PRT_HEIGHT is stored. A height of 5400
            // gives 1.1, so nothing is stored.
            if (a + r < 1) {
                PRTVScroll1->setValue(static_cast<int>(down(100 * a) + down(100 * r)));
                PRT_HEIGHT[k] = fieldValue(Text1[0]->text());
            }
        });
        // The aspect is adjusted even when the new size was not stored.
        guarded([&] { AdjustPrintAspect(); });
        break;
    }
    case 1: {
        const double x = fieldValue(Text1[1]->text());
        if (PRT_WIDTH[k] == x) return;
        guarded([&] {
            if (s.width <= 0) return;
            const double r = x / s.width;
            const double a = (pic.left - s.left) / s.width;
            if (a + r < 1) {
                PRTHScroll1->setValue(static_cast<int>(down(100 * a) + down(100 * r)));
                PRT_WIDTH[k] = fieldValue(Text1[1]->text());
            }
        });
        guarded([&] { AdjustPrintAspect(); });
        break;
    }
    case 2: {
        const double x = fieldValue(Text1[2]->text());
        if (PRT_TOP[k] == x || s.height <= 0) return;
        const double r = x / s.height;
        // Example: a top of 1500 in a slot 6000 high sets the bar to 25. A top of the slot's
        // height or more is not stored.
        if (r < 1) {
            PRTVScroll1->setValue(static_cast<int>(down(100 * r)));
            PRT_TOP[k] = fieldValue(Text1[2]->text());
        }
        break;
    }
    case 3: {
        const double x = fieldValue(Text1[3]->text());
        if (PRT_LEFT[k] == x || s.width <= 0) return;
        const double r = x / s.width;
        if (r < 1) {
            PRTHScroll1->setValue(static_cast<int>(down(100 * r)));
            PRT_LEFT[k] = fieldValue(Text1[3]->text());
        }
        break;
    }
    case 4:
        Label4[10]->setText(Text1[4]->text());
        // Here the label width is 70 per character.
        setLabelPlace(labelPlace.left, labelPlace.top, 70.0 * Text1[4]->text().size());
        break;
    case 5:
        setLabelPlace(labelPlace.left, down(fieldValue(Text1[5]->text())), labelPlace.width);
        // Moving the label's top can push it past the visibility limit, so the colour is chosen
        // again.
        applyLabelVisibility(cur);
        break;
    case 6:
        setLabelPlace(down(fieldValue(Text1[6]->text())), labelPlace.top, labelPlace.width);
        break;
    case 7:
        Label4[12]->setText(Text1[7]->text());
        break;
    default:
        break;
    }
}

void PrintPanel::AdjustPrintAspect() {
    // Only works while the checkbox keeps the size linked. adjustAspect may return nothing, and
    // then the fields stay as typed.
    if (!CHKADJSIZE->isChecked()) return;
    const double newH = fieldValue(Text1[0]->text());
    const double newW = fieldValue(Text1[1]->text());
    const auto r = printlayout::adjustAspect(newW, newH, PRTPICT_WIDTH, PRTPICT_HEIGHT);
    if (!r) return;
    // A width that differs from the base rewrites the height field, and a height that differs
    // rewrites the width field; if both differ, both are rewritten.
    if (newW / PRTPICT_WIDTH != 1) Text1[0]->setText(number(r->height));
    if (newH / PRTPICT_HEIGHT != 1) Text1[1]->setText(number(r->width));
    // The new base makes the next edit compare against this size, not the loaded one.
    PRTPICT_WIDTH = r->baseWidth;
    PRTPICT_HEIGHT = r->baseHeight;
    const int cur = PRTCUR_INDEX;
    // The fields and the base are already updated even when no current picture is set; only the
    // preview's rect is skipped.
    if (cur < 0 || cur >= MAX_PICTURES) return;
    Rect pic = imageRect[static_cast<size_t>(cur)];
    pic.height = down(fieldValue(Text1[0]->text()));
    pic.width = down(fieldValue(Text1[1]->text()));
    setImageRect(cur, pic);
}

} // namespace kv
