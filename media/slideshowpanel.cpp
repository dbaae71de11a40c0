#include "media/slideshowpanel.h"

#include "browse/openfile.h"
#include "platform/designform.h"
#include "platform/imageview.h"
#include "shell/filetypes.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

namespace {

StyledLabel* label(QWidget* parent, const QString& name, int l, int t, int w, int h, const QString& text) {
    auto* lb = make<StyledLabel>(parent, name, l, t, w, h);
    lb->setText(text);
    return lb;
}

} // namespace

SlideShowPanel::SlideShowPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(1)"));
    setFont(design::designFont());

    // The three headings take the back colour as their text colour, so they read through their own shading.
    Label2[0] =
        label(this, QStringLiteral("Label2(0)"), 225, 225, 1995, 465, QStringLiteral("1. New, Open, Select"));
    SSOpenBtn =
        iconButton(this, QStringLiteral("SSOpenBtn"), 2700, 225, 435, 435, QStringLiteral("Open Slide Show"),
                   QStringLiteral("O"), QStringLiteral("SSOpen.png"));
    SSSelectBtn = iconButton(this, QStringLiteral("SSSelectBtn"), 3150, 225, 435, 435, QString(),
                             QStringLiteral("S"), QStringLiteral("SSSelect.png"));
    DeleteBtn =
        iconButton(this, QStringLiteral("DeleteBtn"), 315, 1260, 435, 435, QString(), QStringLiteral("X"));
    List7_0 = make<QListWidget>(this, QStringLiteral("List7(0)"), 900, 810, 2670, 3375);
    List7_0->setToolTip(QStringLiteral("Slide Show Pictures"));
    List7_1 = make<QListWidget>(this, QStringLiteral("List7(1)"), 900, 4230, 2670, 1035);
    List7_1->setToolTip(QStringLiteral("Slide Show Music"));
    Frame6 = make<QFrame>(this, QStringLiteral("Frame6"), 3960, 315, 60, 5010);
    Frame6->setFrameShape(QFrame::VLine);
    Frame6->setFrameShadow(QFrame::Sunken);

    Label2[1] = label(this, QStringLiteral("Label2(1)"), 4500, 225, 2895, 465,
                      QStringLiteral("2. Settings and Effects"));
    CMBSSTIME = make<QComboBox>(this, QStringLiteral("CMBSSTIME"), 4600, 765, 2760, 315);
    CMBSSTIME->setToolTip(QStringLiteral("Seconds to Display Picture"));
    CMBSSTIME->addItem(QStringLiteral("1 Second"), 1);
    for (int s = 2; s <= 30; ++s)
        CMBSSTIME->addItem(QStringLiteral("%1 Seconds").arg(s), s);
    RDEFFECT[0] = captioned<StyledOptionButton>(this, QStringLiteral("RDEFFECT(0)"), 4590, 1080, 1725, 285,
                                                QStringLiteral("Single Effect"),
                                                QStringLiteral("Only one Transitional Effect Pass"));
    RDEFFECT[1] = captioned<StyledOptionButton>(this, QStringLiteral("RDEFFECT(1)"), 6390, 1080, 1635, 285,
                                                QStringLiteral("Multiple Effects"),
                                                QStringLiteral("Multiple Transitional Effect Pass"));
    RDEFFECT[0]->setChecked(true);
    CMBSSPASS = make<QComboBox>(this, QStringLiteral("CMBSSPASS"), 4600, 1395, 2805, 315);
    CMBSSPASS->setToolTip(QStringLiteral("Number of time Transitional Effect Used"));
    for (int n = 2; n <= 25; ++n)
        CMBSSPASS->addItem(QStringLiteral("%1 Passes").arg(n));
    SSPaintBtn = captioned<TextButton>(this, QStringLiteral("SSPaintBtn"), 4410, 1845, 1230, 405,
                                       QStringLiteral("Paint Effect"), QStringLiteral("Select Paint Effect"));
    SSTransitionEffectBtn =
        make<TextButton>(this, QStringLiteral("SSTransitionEffectBtn"), 6120, 1845, 1590, 405);
    SSTransitionEffectBtn->setText(QStringLiteral("Transition Effect"));
    SSTransitionEffectBtn->setToolTip(QStringLiteral("Select Transitional Effect"));
    SSViewBtn =
        iconButton(this, QStringLiteral("SSViewBtn"), 4545, 2430, 435, 435,
                   QStringLiteral("Quick View of Slide Show Transitional Effects"), QStringLiteral(">"));
    SSOpenPictBtn = iconButton(this, QStringLiteral("SSOpenPictBtn"), 4545, 2880, 435, 435,
                               QStringLiteral("Open a New Picture for Viewing Effects"), QStringLiteral("O"),
                               QStringLiteral("SSOpenFile.png"));
    Image4 = make<ImageView>(this, QStringLiteral("Image4"), 5265, 2340, 2085, 1410);

    Label3[0] = label(this, QStringLiteral("Label3(0)"), 4230, 4050, 915, 330, QStringLiteral("Frame:"));
    Label3[1] = label(this, QStringLiteral("Label3(1)"), 5985, 3780, 645, 285, QStringLiteral("Inner"));
    Label3[2] = label(this, QStringLiteral("Label3(2)"), 6975, 3780, 645, 285, QStringLiteral("Outer"));
    const struct {
        int left, top;
        const char* tip;
    } swatches[] = {{5220, 4050, "Frame Color - Double Click to Select Color"},
                    {6030, 4050, "Frame Inner Highlighted Color"},
                    {7020, 4050, "Frame Outer Highlighted Color"},
                    {6030, 4455, "Frame Inner Shadow Color"},
                    {7020, 4455, "Frame Outer Shadow Color"}};
    for (size_t i = 0; i < Text2.size(); ++i) {
        Text2[i] = make<QLineEdit>(this, QStringLiteral("Text2(%1)").arg(i), swatches[i].left,
                                   swatches[i].top, 600, 375);
        Text2[i]->setReadOnly(true);
        Text2[i]->setToolTip(QLatin1String(swatches[i].tip));
    }
    CHKFRAME = captioned<StyledCheckBox>(this, QStringLiteral("CHKFRAME"), 4140, 4455, 1455, 330,
                                         QStringLiteral("Omit Frame"),
                                         QStringLiteral("Use or Omit Frame on Slide Show"));
    Label3[3] =
        label(this, QStringLiteral("Label3(3)"), 4095, 4860, 1680, 285, QStringLiteral("Frame Thickness:"));
    for (size_t i = 0; i < SSHScroll1.size(); ++i) {
        SSHScroll1[i] = make<QScrollBar>(this, QStringLiteral("SSHScroll1(%1)").arg(i), i == 0 ? 5850 : 6885,
                                         4925, 900, 195, Qt::Horizontal);
        SSHScroll1[i]->setRange(0, 100);
        SSHScroll1[i]->setPageStep(10);
    }
    Label3[4] = label(this, QStringLiteral("Label3(4)"), 6120, 5085, 375, 285, QString());
    Label3[5] = label(this, QStringLiteral("Label3(5)"), 7155, 5085, 375, 285, QString());

    Label2[2] =
        label(this, QStringLiteral("Label2(2)"), 4455, 5400, 1590, 465, QStringLiteral("3. Save and Run"));
    SSSaveBtn = iconButton(this, QStringLiteral("SSSaveBtn"), 6435, 5400, 435, 435,
                           QStringLiteral("Save Slide Show File"), QStringLiteral("S"));
    SSRunBtn = iconButton(this, QStringLiteral("SSRunBtn"), 6930, 5400, 435, 435,
                          QStringLiteral("Run Slide Show"), QStringLiteral(">"));
    SSHelpBtn = iconButton(this, QStringLiteral("SSHelpBtn"), 7425, 5400, 435, 435,
                           QStringLiteral("Display Help for Slide Show Creation Tab Frame"),
                           QStringLiteral("?"), QStringLiteral("SSHelp.png"));
    for (StyledLabel* heading : Label2)
        heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SlideShowPanel::InitFormVariables() {
    SSLIST_INDEX = 0;
    SSOPENPICT_MODE = QStringLiteral("T");
    SS_INNER_THICKNESS = 2;
    SS_OUTER_THICKNESS = 1;
    SetNewSlideShowDefaults();
    // The thickness bars and their number labels show the start values.
    SSHScroll1[0]->setValue(SS_INNER_THICKNESS);
    SSHScroll1[1]->setValue(SS_OUTER_THICKNESS);
    Label3[4]->setText(QString::number(SS_INNER_THICKNESS));
    Label3[5]->setText(QString::number(SS_OUTER_THICKNESS));
}

void SlideShowPanel::SetNewSlideShowDefaults() {
    SS_PASSES = 1;
    SS_PAINT_EFFECT = 0;
    SS_SECONDS = 2;
    SS_TRANSITION = 1000;
    SS_FRAME_COLOR1 = 255;
    SS_FRAME_COLOR2 = 65280;
    SS_FRAME_COLOR3 = 0xFF0000;
    SS_FRAME_WIDTH = 2;
    SS_RUNFROMCREATE_FLG = false;
    // The tab's combo boxes start on their first entry.
    CMBSSTIME->setCurrentIndex(0);
    CMBSSPASS->setCurrentIndex(0);
}

void SlideShowPanel::AddFile(const QString& WkFile) {
    const QString ext = browse::GetFileExt(WkFile);
    const int index = ext.isEmpty() ? -1 : fileExtIndex(ext);
    if (index >= EXT_PICTURE_FIRST && index <= EXT_PICTURE_LAST) {
        List7_0->addItem(WkFile);
        SSCHANGED_FLG = true;
    } else if (index >= EXT_MEDIA_FIRST && index <= EXT_MEDIA_LAST) {
        List7_1->addItem(WkFile);
        SSCHANGED_FLG = true;
    }
    if (List7_0->count() > 0) List7_0->setCurrentRow(List7_0->count() - 1);
}

} // namespace kv
