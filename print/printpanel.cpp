#include "print/printpanel.h"

#include "platform/designform.h"
#include "shell/globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

PrintPanel::PrintPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(2)"));
    setFont(design::designFont());
    auto label = [this](QWidget* parent, int i, int l, int t, int w, int h, const char* text) {
        Label4[static_cast<size_t>(i)] =
            make<StyledLabel>(parent, QStringLiteral("Label4(%1)").arg(i), l, t, w, h);
        Label4[static_cast<size_t>(i)]->setText(QLatin1String(text));
    };
    auto field = [this](QWidget* parent, int i, int l, int t, int w, const char* tip) {
        Text1[static_cast<size_t>(i)] =
            make<QLineEdit>(parent, QStringLiteral("Text1(%1)").arg(i), l, t, w, 315);
        Text1[static_cast<size_t>(i)]->setToolTip(QLatin1String(tip));
    };

    // Page title and the page preview.
    label(this, 0, 225, 135, 2400, 285, "Enter Page Title");
    label(this, 11, 225, 135, 2400, 285, "");
    Label4[11]->hide();
    field(this, 7, 225, 450, 3600, "Enter the Title you want tot print on the page");
    Text1[7]->setMaxLength(250);
    PrtTFontBtn[0] = iconButton(this, QStringLiteral("PrtTFontBtn(0)"), 3900, 405, 405, 405,
                                QStringLiteral("Select Font for Page Title"), QStringLiteral("F"));
    PrtTColrBtn[0] = iconButton(this, QStringLiteral("PrtTColrBtn(0)"), 4350, 405, 405, 405,
                                QStringLiteral("Select Font Color for Page Title"), QStringLiteral("C"));
    SSFrame1[1] = make<StyledFrame>(this, QStringLiteral("SSFrame1(1)"), 450, 975, 2175, 2625);
    SSFrame1[1]->setTitle(QStringLiteral(" Paper 8 1/2 x 11"));
    label(SSFrame1[1], 12, 60, 240, 2055, 240, "Page Title");
    Label4[12]->setAlignment(Qt::AlignCenter);
    SSFrame3 = make<StyledFrame>(SSFrame1[1], QStringLiteral("SSFrame3"), 150, 540, 1875, 1950);
    label(SSFrame3, 10, 60, 1650, 1700, 240, "");
    Label4[10]->setFont(QFont(QStringLiteral("Small Fonts"), 6));
    SSFrame3->hide();
    for (int i = 0; i < MAX_PICTURES; ++i) {
        auto* picture = make<QLabel>(SSFrame1[1], QStringLiteral("Image5(%1)").arg(i), 150, 540, 900, 900);
        picture->setScaledContents(true);
        Image5[static_cast<size_t>(i)] = picture;
    }
    PRTVScroll1 = make<QScrollBar>(this, QStringLiteral("PRTVScroll1"), 225, 975, 195, 2625, Qt::Vertical);
    PRTHScroll1 = make<QScrollBar>(this, QStringLiteral("PRTHScroll1"), 450, 3630, 2175, 195, Qt::Horizontal);
    for (QScrollBar* bar : {PRTVScroll1, PRTHScroll1}) {
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->hide();
    }
    CHKPRNTACCROSS = make<StyledCheckBox>(this, QStringLiteral("CHKPRNTACCROSS"), 225, 3900, 2600, 285);
    CHKPRNTACCROSS->setText(QStringLiteral("Print 2 Pictures Across"));
    CHKPRNTACCROSS->setToolTip(
        QStringLiteral("If you select more than 1 picture instead of each picture below the "
                       "one before, two of the pictures will be printed side by side"));
    SSFrame1[2] = make<StyledFrame>(this, QStringLiteral("SSFrame1(2)"), 225, 4275, 2600, 1050);
    SSFrame1[2]->setTitle(QStringLiteral(" Scroll Bars "));
    RDIMAGE[0] = captioned<StyledOptionButton>(
        SSFrame1[2], QStringLiteral("RDIMAGE(0)"), 150, 330, 2300, 285, QStringLiteral("Image Size"),
        QStringLiteral("Use Scroll Bars around Picture to Size the Picture"));
    RDIMAGE[1] = captioned<StyledOptionButton>(
        SSFrame1[2], QStringLiteral("RDIMAGE(1)"), 150, 660, 2300, 285, QStringLiteral("Image Position"),
        QStringLiteral("Use Scroll Bars around Picture to Position the Picture"));
    RDIMAGE[0]->setChecked(true);

    // The print list.
    label(this, 1, 3000, 975, 2100, 285, "Pictures to Print (8 Max)");
    List3 = make<QListWidget>(this, QStringLiteral("List3"), 3000, 1275, 2100, 2325);
    List3->setToolTip(QStringLiteral("List of the pictures to print on the page"));
    label(this, 2, 3000, 3675, 2100, 285, "");
    PrintPictsBtn = captioned<TextButton>(this, QStringLiteral("PrintPictsBtn"), 3000, 4365, 2100, 405,
                                          QStringLiteral("Print"), QStringLiteral("Print Pictures Selected"));
    PrintSaveBtn = captioned<TextButton>(this, QStringLiteral("PrintSaveBtn"), 3000, 4860, 2100, 405,
                                         QStringLiteral("Save"),
                                         QStringLiteral("Save Pictures Selected and Print Options"));
    PrintHelpBtn =
        captioned<TextButton>(this, QStringLiteral("PrintHelpBtn"), 3000, 5355, 2100, 405,
                              QStringLiteral("Help"), QStringLiteral("Help with Printing Pictures"));

    // The current picture's fields.
    SSFrame1[0] = make<StyledFrame>(this, QStringLiteral("SSFrame1(0)"), 5325, 975, 2775, 4275);
    const struct {
        int label, field, top;
        const char* caption;
        const char* tip;
    } rows[] = {{3, 0, 330, "Image Height:", "Enter or Change Image Height on Page"},
                {4, 1, 735, "Image Width:", "Enter or Change Image Width on Page"},
                {5, 2, 1140, "Image Top:", "Enter or Change Image Y Position on Page"},
                {6, 3, 1545, "Image Left:", "Enter or Change Image X Position on Page"},
                {9, 5, 3105, "Text Top:", "Enter Top or Y Position of Text on Page"},
                {8, 6, 3510, "Text Left:", "Enter Left or X Position of Text on Page"}};
    for (const auto& r : rows) {
        label(SSFrame1[0], r.label, 150, r.top + 15, 1275, 285, r.caption);
        field(SSFrame1[0], r.field, 1500, r.top, 1050, r.tip);
    }
    label(SSFrame1[0], 7, 150, 2010, 2475, 285, "Image Text to Print for Image");
    field(SSFrame1[0], 4, 150, 2310, 1500, "Enter Label to print near picture");
    Text1[4]->setMaxLength(100);
    PrtTFontBtn[1] = iconButton(SSFrame1[0], QStringLiteral("PrtTFontBtn(1)"), 1710, 2265, 405, 405,
                                QStringLiteral("Select Font for Picture Label"), QStringLiteral("F"));
    PrtTColrBtn[1] = iconButton(SSFrame1[0], QStringLiteral("PrtTColrBtn(1)"), 2160, 2265, 405, 405,
                                QStringLiteral("Select Font Color for Pcture Label"), QStringLiteral("C"));
    CHKADJSIZE = captioned<StyledCheckBox>(
        this, QStringLiteral("CHKADJSIZE"), 5325, 5325, 2775, 420,
        QStringLiteral("Adjust for Image Aspect Ratio and Position"),
        QStringLiteral("Change Size and Position when changing Width or Height of Image"));

    SSFrame1_0 = SSFrame1[0];
    Label4_0 = Label4[0];
    Label4_11 = Label4[11];
    Text1_7 = Text1[7];
}

void PrintPanel::InitFormVariables(const QFont& mainFont) {
    PRT_ROWS = 1;
    PRT_COUNT = 1;
    PRT_COLUMNS = 1;
    PRTACROSS_FLG = false;
    InitPrintArrays();
    SUPPRESSEVENTS_FLG = false;
    PRTCUR_INDEX = 0;
    PRTLABEL_COLOR = G().ENTRYTEXT_COLOR;
    PRTLABEL_FONT = mainFont.family();
    PRTLABEL_SIZE = mainFont.pointSizeF();
    PRTLABEL_BOLD = G().BOLDFONT_FLG;
    PRTLABEL_ITALIC = false;
    PRTCOL2_LEFT = 0;
    LABELEDIT_FLG = false;
}

void PrintPanel::InitPrintArrays() {
    List3->clear();
    for (int i = 0; i < MAX_PICTURES; ++i) {
        Image5[static_cast<size_t>(i)]->hide();
        PictureEntry e;
        e.labelFont = font();
        entries[static_cast<size_t>(i)] = e;
    }
    // The slot frame goes with the pictures; the fields' frame only loses its path.
    SSFrame3->hide();
    SSFrame1_0->setTitle(QString());
}

} // namespace kv
