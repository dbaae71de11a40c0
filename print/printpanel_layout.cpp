// The print tab's page: the entries, the layout pass over the listed pictures, adding a picture, and the
// commands on the page (fonts, colours, columns, clear and delete).
#include "print/printpanel.h"
#include "platform/files/shownname.h"
#include "print/printpanel_parts.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/dialogs/workwait.h"
#include "platform/system/errors.h"
#include "print/chooseimage.h"
#include "print/printpreviews.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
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
// The page

void PrintPanel::clearEntry(int i) {
    const auto k = static_cast<size_t>(i);
    // Resets the entry to an empty picture whose label uses the main font's family and size, not
    // bold, not italic and colour 0.
    PRT_LEFT[k] = PRT_TOP[k] = PRT_WIDTH[k] = PRT_HEIGHT[k] = 0;
    PRT_PATH[k].clear();
    PRT_LABEL[k].clear();
    PRT_LABELFONT[k] = m_mainFont.family();
    PRT_LABELBOLD[k] = false;
    PRT_LABELITALIC[k] = false;
    PRT_LABELSIZE[k] = static_cast<int>(near(m_mainFont.pointSizeF()));
    PRT_LABELCOLOR[k] = 0;
    PRT_LABELLEFT[k] = 0;
    PRT_LABELTOP[k] = 0;
    // An unplaced entry gets no label font shown when it becomes current after a pass.
    PRT_PLACED[k] = false;
    PRT_COLUMN[k] = 0;
}

// Copies every per-picture array except PRT_SLOTTOP, which the next layout pass sets again.
void PrintPanel::copyEntry(int from, int to) {
    const auto f = static_cast<size_t>(from);
    const auto t = static_cast<size_t>(to);
    PRT_LEFT[t] = PRT_LEFT[f];
    PRT_TOP[t] = PRT_TOP[f];
    PRT_WIDTH[t] = PRT_WIDTH[f];
    PRT_HEIGHT[t] = PRT_HEIGHT[f];
    PRT_PATH[t] = PRT_PATH[f];
    PRT_LABEL[t] = PRT_LABEL[f];
    PRT_LABELFONT[t] = PRT_LABELFONT[f];
    PRT_LABELBOLD[t] = PRT_LABELBOLD[f];
    PRT_LABELITALIC[t] = PRT_LABELITALIC[f];
    PRT_LABELSIZE[t] = PRT_LABELSIZE[f];
    PRT_LABELCOLOR[t] = PRT_LABELCOLOR[f];
    PRT_LABELLEFT[t] = PRT_LABELLEFT[f];
    PRT_LABELTOP[t] = PRT_LABELTOP[f];
    PRT_PLACED[t] = PRT_PLACED[f];
    PRT_COLUMN[t] = PRT_COLUMN[f];
}

void PrintPanel::InitPrintArrays() {
    {
        Raised quiet(suppressEvents());
        // The list is cleared with the flag raised, so its selection change runs no handler that
        // would store or select.
        List3->clear();
    }
    for (PreviewPicture* p : Image5) {
        p->hide();
        p->setHighlighted(false);
    }
    // Each of the MAX_PICTURES entries is cleared, not only those the list held.
    for (int i = 0; i < MAX_PICTURES; ++i) clearEntry(i);
    SSFrame3->hide();
    SSFrame1_0->setTitle(QString());
    Label4[2]->setText(QString());
    PRTHScroll1->hide();
    PRTVScroll1->hide();
    // Lowered so that the next pass gives new pictures their paths as labels.
    LABELEDIT_FLG = false;
}

// Takes entry s out of the list and moves the settings of the pictures behind it up by one.
void PrintPanel::removeEntryAndShift(int s) {
    // The count is taken before the removal. Example: with n = 4 and s = 1, entries 2 and 3 move
    // up to 1 and 2, and entry 3 is cleared.
    const int n = List3->count();
    {
        Raised quiet(suppressEvents());
        delete List3->takeItem(s);
    }
    for (int i = s; i <= n - 2; ++i) {
        copyEntry(i + 1, i);
        // Raised for each copy, so that Image5_Click returns at once while a preview's image is
        // swapped.
        Raised off(PREVIEWCLICKOFF_FLG);
        auto* to = Image5[static_cast<size_t>(i)];
        auto* from = Image5[static_cast<size_t>(i + 1)];
        to->bitmap().setImage(from->bitmap().image());
    }
    // Guards against an empty list, where there is no last entry to clear.
    if (n - 1 >= 0) clearEntry(n - 1);
}

void PrintPanel::InitPrint() {
    if (List3->count() == 0) return;
    const int n = List3->count();
    PRT_COUNT = n;
    // Without across mode, each picture gets a row of its own in one column.
    PRT_ROWS = n;
    PRTCOL_LEFT = 0;
    PRTSLOT_TOP = 300;
    PRT_COLUMNS = 1;
    if (PRTACROSS_FLG) {
        PRT_ROWS = printlayout::rowsFor(n, true);
        PRT_COLUMNS = 2;
    }
    QStringList paths;
    for (int i = 0; i < n; ++i) paths << List3->item(i)->text().trimmed();
    std::vector<printpreviews::Preview> previews;
    {
        // Big pictures take long to decode: the window paints meanwhile, and a Cancel leaves the pictures
        // not yet loaded off the page (their entries stay; the next pass lays them out).
        setCursor(Qt::WaitCursor);
        // Restores the cursor on every way out of this block, an exception included.
        const struct Restore {
            QWidget* w;
            ~Restore() { w->unsetCursor(); }
        } restore{this};
        runCancellable(QStringLiteral("Loading Pictures to Print"), this,
                       [&] { previews = printpreviews::load(paths); });
        // A load that was cancelled or that stopped early can return fewer previews than entries.
        // Resizing lets previews[k] be read for each row.
        previews.resize(static_cast<size_t>(n));
        for (printpreviews::Preview& pv : previews)
            if (pv.error == 0 && pv.image.isNull()) pv.error = ERR_DIALOG_CANCEL;
    }
    for (PreviewPicture* p : Image5) p->setHighlighted(false);

    // The count of pictures laid out. It sets each picture's column and when the next row starts,
    // so a picture that fails takes no slot.
    int placed = 0;
    int i = 0;
    // Both bounds are checked because a removal shortens the list while n stays the same.
    while (i < n && i < List3->count()) {
        const auto k = static_cast<size_t>(i);
        PRT_SLOTTOP[k] = 0;
        PRT_PLACED[k] = false;
        PreviewPicture* view = Image5[k];
        const printpreviews::Preview& pv = previews[k];
        const QString entry = List3->item(i)->text();
        try {
            if (pv.error == ERR_DIALOG_CANCEL) {
                // Not loaded: the user cancelled the wait, and is asked nothing about it.
                view->hide();
                ++i;
                continue;
            }
            if (pv.error != 0) {
                view->hide();
                const int answer = MsgBox(QStringLiteral("Picture cannot be Printed - ") + shownname::escaped(entry) +
                                              QStringLiteral(" DO you want to remove Picture from the list? "),
                                          dialogs::REPLACE_QUESTION);
                if (answer == dialogs::AnswerYes) {
                    // The entry goes as Delete takes it; the next one now stands at this position.
                    removeEntryAndShift(i);
                    // The previews are erased in step with the list so that previews[k] still
                    // matches row k. i is not advanced.
                    previews.erase(previews.begin() + i);
                    continue;
                }
                ++i;
                continue;
            }
            view->bitmap().setImage(pv.image);
            view->show();
            PRTPICT_PATH = entry;
            PRT_COLUMN[k] = PRTACROSS_FLG ? placed % 2 : 0;
            PRTBMP_WIDTH = pv.width;
            PRTBMP_HEIGHT = pv.height;
            LayoutPrintPicture(i, pv.width, pv.height, pv.bits, placed);
            PRT_LEFT[k] = PRTPICT_LEFT;
            PRT_TOP[k] = PRTPICT_TOP;
            PRT_WIDTH[k] = PRTPICT_WIDTH;
            PRT_HEIGHT[k] = PRTPICT_HEIGHT;
            PRT_PATH[k] = entry;
            // While labels are being edited, the stored label and its style are kept. Only the
            // label's place is recomputed.
            if (!LABELEDIT_FLG) {
                PRT_LABEL[k] = entry;
                PRT_LABELFONT[k] = PRTLABEL_FONT;
                PRT_LABELBOLD[k] = PRTLABEL_BOLD;
                PRT_LABELITALIC[k] = PRTLABEL_ITALIC;
                PRT_LABELSIZE[k] = static_cast<int>(near(PRTLABEL_SIZE));
                PRT_LABELCOLOR[k] = PRTLABEL_COLOR;
            }
            PRT_LABELLEFT[k] = PRTLABEL_LEFT;
            PRT_LABELTOP[k] = static_cast<int>(near(PRTLABEL_TOP));
            PRT_SLOTTOP[k] = static_cast<int>(near(slotRect.top));
            PRT_PLACED[k] = true;
            ++placed;
        } catch (const KvError& e) {
            // The picture keeps its entry with its preview hidden; the pass goes on.
            view->hide();
            guarded([&] { MsgBox(e.dashText()); });
        } catch (const std::exception& e) {
            view->hide();
            guarded([&] { MsgBox(QStringLiteral("Error - 7 - ") + QString::fromLocal8Bit(e.what())); });
        }
        ++i;
    }
    // Hides the previews left over from entries past the list's end.
    for (int j = List3->count(); j < MAX_PICTURES; ++j) Image5[static_cast<size_t>(j)]->hide();

    if (List3->count() > 0) {
        SSFrame3->show();
        PRTVScroll1->show();
        PRTHScroll1->show();
        // The last listed picture becomes the current one after a pass.
        PRTCUR_INDEX = List3->count() - 1;
        // The fields' frame names the current picture, whose path a later store takes from it; the label
        // field shows its label's font, which a later store takes from it too.
        SSFrame1_0->setTitle(framedPath(List3->item(PRTCUR_INDEX)->text()));
        if (PRT_PLACED[static_cast<size_t>(PRTCUR_INDEX)]) showLabelFont(PRTCUR_INDEX);
        {
            Raised off(PREVIEWCLICKOFF_FLG);
            Image5[static_cast<size_t>(PRTCUR_INDEX)]->setHighlighted(true);
            setCurrentRowQuietly(PRTCUR_INDEX);
        }
    }
}

void PrintPanel::LayoutPrintPicture(int i, int bitmapWidth, int bitmapHeight, int bits, int placed) {
    const auto k = static_cast<size_t>(i);
    try {
        // The slot comes from the rows, the columns, the running slot top and the running column
        // left.
        const Rect slot = printlayout::slotFor(PRT_ROWS, PRT_COLUMNS, PRTSLOT_TOP, PRTCOL_LEFT);
        setSlotRect(slot);
        const printlayout::Size counted = printlayout::countedSize(bitmapWidth, bitmapHeight);
        PRTBMP_WIDTH = counted.width;
        PRTBMP_HEIGHT = counted.height;
        // This is checked after the counted size is set, so an invalid bitmap still leaves that
        // size behind.
        if (bitmapWidth <= 0 || bitmapHeight <= 0) throw KvError(IMG_ERR_INVALID_BITMAP);
        PRTSLOT_HEIGHT = slot.height;
        PRTSLOT_WIDTH = slot.width;
        const printlayout::PictureLayout l =
            printlayout::layoutPicture(slot, bitmapWidth, bitmapHeight, bits, PRT_COUNT);
        PRTAVAIL_WIDTH = l.availWidth;
        PRTAVAIL_HEIGHT = l.availHeight;
        Label4[2]->setText(printlayout::availableSpaceText(slot, l.availWidth));
        PRTPICT_WIDTH = l.fit.width;
        PRTPICT_HEIGHT = l.fit.height;
        Text1[0]->setText(number(l.height));
        Text1[1]->setText(number(l.width));
        Text1[2]->setText(number(l.top));
        Text1[3]->setText(number(l.left));
        PRTPICT_TOP = static_cast<int>(l.pictTop);
        PRTPICT_LEFT = l.pictLeft;
        // While labels are being edited the field shows the picture's own label, so that leaving the
        // picture does not store the default over it.
        Text1[4]->setText(LABELEDIT_FLG ? PRT_LABEL[k].trimmed() : PRTPICT_PATH.trimmed());
        Text1[5]->setText(number(l.labelTop));
        Text1[6]->setText(number(l.labelLeft));
        PRTLABEL_TOP = l.labelTop;
        PRTLABEL_LEFT = l.labelLeft;

        Rect r = imageRect[k];
        r.top = down(fieldValue(Text1[2]->text())) + PRTSLOT_TOP;
        // Example in across mode: with a slot left of 150 and a width of 4500, the first picture
        // sets PRTCOL_LEFT and PRTCOL2_LEFT to 4650. The second resets the column to 0 and moves
        // the slot top to the slot's bottom.
        if (PRTACROSS_FLG) {
            r.left = down(fieldValue(Text1[3]->text())) + slot.left;
            PRTCOL_LEFT = slot.width + slot.left;
            if (placed == 0) PRTCOL2_LEFT = static_cast<int>(near(PRTCOL_LEFT));
            if (placed % 2 == 1) {
                PRTCOL_LEFT = 0;
                PRTSLOT_TOP = static_cast<int>(near(slot.top + slot.height));
            }
        } else {
            // Without across mode, every picture starts the next slot at this slot's bottom.
            PRTSLOT_TOP = static_cast<int>(near(slot.top + slot.height));
            r.left = PRTCOL_LEFT + down(fieldValue(Text1[3]->text())) + slot.left;
        }
        imageRect[k] = r;
    } catch (...) {
        // The fields are applied as they stand.
    }
    // Applying the fields.
    guarded([&] {
        Rect r = imageRect[k];
        r.height = down(fieldValue(Text1[0]->text()));
        r.width = down(fieldValue(Text1[1]->text()));
        setImageRect(i, r);
        Label4[10]->setText(Text1[4]->text());
        setLabelPlace(down(fieldValue(Text1[6]->text())), down(fieldValue(Text1[5]->text())), labelPlace.width);
        PlacePrintScrollBars(i);
        // The label place is set a second time, with a width of 70 per character, after the bars
        // are placed.
        setLabelPlace(labelPlace.left, labelPlace.top, 70.0 * Text1[4]->text().size());
        applyLabelVisibility(i);
    });
}

void PrintPanel::AddPrintPicture() {
    bool chosen = false;
    guarded([&] { chosen = ChooseImageFile(); });
    if (!chosen) return;
    // A full list takes no picture, even after the file has been chosen.
    if (List3->count() >= MAX_PICTURES) return;
    // Stores the current picture before the pass overwrites the fields.
    guarded([&] { StorePrintPictureSettings(PRTCUR_INDEX); });
    guarded([&] {
        Raised quiet(suppressEvents());
        List3->addItem(PRTPICT_PATH);
    });
    // Titles the frame with the new path, which is the one the pass makes current as the last
    // entry.
    guarded([&] { SSFrame1_0->setTitle(framedPath(PRTPICT_PATH)); });
    guarded([&] { InitPrint(); });
}

bool PrintPanel::ChooseImageFile() {
    return kv::ChooseImageFile(window(), PRTPICT_PATH, CHOOSEFILTER_INDEX);
}

// ---------------------------------------------------------------------------------------------------
// Commands

void PrintPanel::PrtTFontBtn_Click(int index) {
    QLineEdit* box = index == 0 ? Text1[7] : Text1[4];
    try {
        dialogs::CommonDialog dialog;
        QFont start = box->font();
        // The dialog starts from the label defaults PRTLABEL_*, also for the title box.
        start.setPointSizeF(PRTLABEL_SIZE > 0 ? PRTLABEL_SIZE : start.pointSizeF());
        start.setBold(PRTLABEL_BOLD);
        start.setItalic(PRTLABEL_ITALIC);
        dialog.Font = start;
        if (!dialog.ShowFont()) return; // a cancel changes nothing
        markPageChanged();
        const QFont chosen = dialog.Font;
        // For the label, the choice becomes the default for new labels and is also written to the
        // current entry.
        if (index == 1) {
            PRTLABEL_FONT = chosen.family();
            PRTLABEL_SIZE = chosen.pointSizeF();
            PRTLABEL_BOLD = chosen.bold();
            PRTLABEL_ITALIC = chosen.italic();
            const auto k = static_cast<size_t>(std::clamp(PRTCUR_INDEX, 0, ENTRIES - 1));
            PRT_LABELFONT[k] = PRTLABEL_FONT;
            PRT_LABELSIZE[k] = static_cast<int>(near(PRTLABEL_SIZE));
            PRT_LABELBOLD[k] = PRTLABEL_BOLD;
            PRT_LABELITALIC[k] = PRTLABEL_ITALIC;
        }
        QFont f = box->font();
        f.setFamily(chosen.family());
        f.setBold(chosen.bold());
        f.setPointSizeF(chosen.pointSizeF());
        f.setItalic(chosen.italic());
        box->setFont(f);
        box->setFocus();
        if (index == 1) {
            // Stored again here so that the entry also takes the font the box now shows.
            StorePrintPictureSettings(PRTCUR_INDEX);
            LABELEDIT_FLG = true;
        }
    } catch (const KvError& e) {
        MsgBox(QStringLiteral(" %1 - %2").arg(e.number()).arg(e.description()));
    }
}

void PrintPanel::PrtTColrBtn_Click(int index) {
    QLineEdit* box = index == 0 ? Text1[7] : Text1[4];
    try {
        dialogs::CommonDialog dialog;
        dialog.DialogTitle = QStringLiteral("Select Color");
        dialog.Color = fromQColor(style::textColor(box));
        if (!dialog.ShowColor()) return; // a cancel changes nothing
        markPageChanged();
        const VbColor chosen = resolved(dialog.Color);
        // PRTLABEL_COLOR is set for the title box too, not only for the label.
        PRTLABEL_COLOR = chosen;
        style::setTextColor(box, chosen);
        if (index == 1) {
            PRT_LABELCOLOR[static_cast<size_t>(std::clamp(PRTCUR_INDEX, 0, ENTRIES - 1))] = chosen;
            LABELEDIT_FLG = true;
        }
        box->setFocus();
    } catch (...) {
        // Nothing changes.
    }
}

void PrintPanel::CHKPRNTACCROSS_Click(bool checked) {
    PRTACROSS_FLG = checked;
    // Lays out the whole page again in the new column mode.
    InitPrint();
}

void PrintPanel::PrtClearBtn_Click() {
    InitPrintArrays();
    Text1[7]->setText(QString());
    Label4[12]->setText(QStringLiteral("Page Title"));
    // The user's own emptying, the tab's way to a new page: an empty page holds nothing to ask about.
    keepPage();
}

void PrintPanel::PrtDeleteBtn_Click() {
    if (List3->count() == 0) return;
    const int s = List3->currentRow();
    if (s >= 0) {
        // The current picture is stored before the shift, so its edits move with it.
        StorePrintPictureSettings(PRTCUR_INDEX);
        removeEntryAndShift(s);
        // The selection moves to the row above, or to none when the first row was deleted or the
        // list is now empty.
        setCurrentRowQuietly(s > 0 && List3->count() > 0 ? s - 1 : -1);
        PRT_COUNT = std::max(0, PRT_COUNT - 1);
    }
    InitPrint();
    const int n = List3->count();
    if (n < MAX_PICTURES) Image5[static_cast<size_t>(n)]->hide();
    // InitPrint returns at once on an empty list, so hiding the page's parts is left to this
    // block.
    if (n == 0) {
        // An empty page shows no slot, bars or current picture.
        SSFrame3->hide();
        PRTHScroll1->hide();
        PRTVScroll1->hide();
        for (PreviewPicture* p : Image5) p->setHighlighted(false);
    }
}

} // namespace kv
