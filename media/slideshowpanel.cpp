/*
 * Builds the slide-show creation tab and keeps a show's settings in two layers. The panel's own
 * SlideShowSettings part holds the stored values. The SSW_ fields are the working copies that the
 * effect dialogs edit. storedShow merges the two layers and the time box, keepShow records that
 * merge, and showChanged compares against it to decide whether to ask before losing work. Opening
 * reads the whole file first, then runs SetNewSlideShowDefaults, LoadSlideShowFile and
 * ApplySlideShowSettings in that order. The demonstration view Image4 plays through
 * showeffects::start and passNotice, and SSSTOPDEMO_FLG stops it at the next pass notice.
 */
#include "media/slideshowpanel.h"

#include "browse/openfile.h"
#include "browse/select1.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/designform.h"
#include "media/effectdialogs.h"
#include "media/mediafiles.h"
#include "media/showeffects.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "platform/media/slideeffects.h"
#include "print/chooseimage.h"
#include "core/globals.h"
#include "core/filetypes.h"

#include <QComboBox>
#include <QDropEvent>
#include <algorithm>
#include <QEvent>
#include <QFileInfo>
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

// Makes a StyledLabel placed like the other controls and gives it its text.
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
    NewShowBtn = iconButton(this, QStringLiteral("NewShowBtn"), 2250, 225, 435, 435,
                            QStringLiteral("Create New Slide Show File"), QStringLiteral("N"));
    SSOpenBtn =
        iconButton(this, QStringLiteral("SSOpenBtn"), 2700, 225, 435, 435, QStringLiteral("Open Slide Show"),
                   QStringLiteral("O"), QStringLiteral("SSOpen.png"));
    SSSelectBtn = iconButton(this, QStringLiteral("SSSelectBtn"), 3150, 225, 435, 435,
                             QStringLiteral("Select Pictures and Music in the Selection Window"),
                             QStringLiteral("S"), QStringLiteral("SSSelect.png"));
    ClearBtn = iconButton(this, QStringLiteral("ClearBtn"), 315, 855, 435, 435,
                          QStringLiteral("Clear the Picture List"), QStringLiteral("C"));
    DeleteBtn = iconButton(this, QStringLiteral("DeleteBtn"), 315, 1290, 435, 435,
                           QStringLiteral("Remove the Selected Entry"), QStringLiteral("X"));
    UpBtn = iconButton(this, QStringLiteral("UpBtn"), 315, 1725, 435, 435, QStringLiteral("Move the Entry Up"),
                       QStringLiteral("\u2191"));
    DownBtn = iconButton(this, QStringLiteral("DownBtn"), 315, 2160, 435, 435,
                         QStringLiteral("Move the Entry Down"), QStringLiteral("\u2193"));
    SSOpenFileBtn = iconButton(this, QStringLiteral("SSOpenFileBtn"), 315, 2595, 435, 435,
                               QStringLiteral("Open File to Add to Slide Show"), QStringLiteral("+"),
                               QStringLiteral("SSOpenFile.png"));
    // The pictures list is index 0 and the music list index 1; list(i) and SSLIST_INDEX use the
    // same numbering.
    List7_0 = make<QListWidget>(this, QStringLiteral("List7(0)"), 900, 810, 2670, 3375);
    List7_0->setToolTip(QStringLiteral("Slide Show Pictures"));
    List7_1 = make<QListWidget>(this, QStringLiteral("List7(1)"), 900, 4230, 2670, 1035);
    List7_1->setToolTip(QStringLiteral("Slide Show Music"));
    // A sunken vertical line that divides the file controls from the settings.
    Frame6 = make<QFrame>(this, QStringLiteral("Frame6"), 3960, 315, 60, 5010);
    Frame6->setFrameShape(QFrame::VLine);
    Frame6->setFrameShadow(QFrame::Sunken);

    Label2[1] = label(this, QStringLiteral("Label2(1)"), 4500, 225, 2895, 465,
                      QStringLiteral("2. Settings and Effects"));
    CMBSSTIME = make<QComboBox>(this, QStringLiteral("CMBSSTIME"), 4600, 765, 2760, 315);
    CMBSSTIME->setToolTip(QStringLiteral("Seconds to Display Picture"));
    // Each entry's data is its number of seconds, so the index is one less: index 0 is 1 second
    // and index 29 is 30 seconds.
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
    // The entries run from 2 Passes to 25 Passes, so index = passes - 2; selectedPasses and
    // ApplySlideShowSettings both rely on this.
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
    Image4 = make<slidefx::EffectView>(this, QStringLiteral("Image4"), 5265, 2340, 2085, 1410);

    Label3[0] = label(this, QStringLiteral("Label3(0)"), 4230, 4050, 915, 330, QStringLiteral("Frame:"));
    Label3[1] = label(this, QStringLiteral("Label3(1)"), 5985, 3765, 645, 285, QStringLiteral("Inner"));
    Label3[2] = label(this, QStringLiteral("Label3(2)"), 6975, 3765, 645, 285, QStringLiteral("Outer"));
    const struct {
        int left, top;
        const char* tip;
    } swatches[] = {{5220, 4050, "Frame Color - Double Click to Select Color"},
                    {6030, 4050, "Frame Inner Highlighted Color"},
                    {7020, 4050, "Frame Outer Highlighted Color"},
                    {6030, 4455, "Frame Inner Shadow Color"},
                    {7020, 4455, "Frame Outer Shadow Color"}};
    // The five swatches are read-only; their colour lives in the BackColor property, which
    // readFrameControls reads back.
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
        // Thickness runs from 0 to 100. Stored thicknesses outside that range keep their value
        // even though the bar shows the nearest end.
        SSHScroll1[i]->setRange(0, 100);
        SSHScroll1[i]->setPageStep(10);
    }
    // These two empty labels show the numbers of the two thickness bars; SSHScroll1_Change keeps
    // them up to date.
    Label3[4] = label(this, QStringLiteral("Label3(4)"), 6120, 5120, 375, 285, QString());
    Label3[5] = label(this, QStringLiteral("Label3(5)"), 7155, 5120, 375, 285, QString());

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
    // keepShow comes after the wiring, so the fresh tab counts as unchanged.
    wire();
    keepShow();
}

void SlideShowPanel::wire() {
    connect(NewShowBtn, &QToolButton::clicked, this, [this] { NewShowBtn_Click(); });
    connect(SSOpenBtn, &QToolButton::clicked, this, [this] { SSOpenBtn_Click(); });
    connect(SSSelectBtn, &QToolButton::clicked, this, [this] { emit selectRequested(); });
    connect(SSOpenFileBtn, &QToolButton::clicked, this, [this] { SSOpenFileBtn_Click(); });
    connect(ClearBtn, &QToolButton::clicked, this, [this] { ClearBtn_Click(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtn_Click(); });
    connect(UpBtn, &QToolButton::clicked, this, [this] { UpBtn_Click(); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { DownBtn_Click(); });
    connect(SSSaveBtn, &QToolButton::clicked, this, [this] { SSSaveBtn_Click(); });
    connect(SSRunBtn, &QToolButton::clicked, this, [this] { emit runRequested(); });
    connect(SSHelpBtn, &QToolButton::clicked, this, [this] { emit helpRequested(); });
    connect(SSPaintBtn, &QAbstractButton::clicked, this, [this] { SSPaintBtn_Click(); });
    connect(SSTransitionEffectBtn, &QAbstractButton::clicked, this, [this] { SSTransitionEffectBtn_Click(); });
    connect(SSViewBtn, &QToolButton::clicked, this, [this] { SSViewBtn_Click(); });
    connect(SSOpenPictBtn, &QToolButton::clicked, this, [this] { SSOpenPictBtn_Click(); });
    connect(Image4, &slidefx::EffectView::Click, this, [this] { Image4_Click(); });
    connect(Image4, &slidefx::EffectView::DblClick, this, [this] { Image4_DblClick(); });
    connect(&Image4->painter(), &slidefx::EffectPainter::passNotification, this,
            [this](int p, int f) { Image4_PaintNotify(p, f); });
    // Only the user's choice runs the handlers; a selection made in code does not.
    connect(CMBSSTIME, &QComboBox::activated, this, [this] { CMBSSTIME_Click(); });
    // The pass box is watched for losing focus, because that is when its choice is copied into
    // SS_PASSES.
    CMBSSPASS->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        QListWidget* l = list(i);
        connect(l, &QListWidget::itemClicked, this, [this, i] { List7_Click(i); });
        connect(l, &QListWidget::itemDoubleClicked, this, [this, i] { OpenSlideListEntry(i); });
        l->setAcceptDrops(true);
        l->viewport()->setAcceptDrops(true);
        // Drags land on the viewport, not the list itself, so the viewport is the object filtered
        // for drag and drop.
        l->viewport()->installEventFilter(this);
        l->setProperty("HelpContextID", HELP_TOPIC);
    }
    for (int k = 0; k < 5; ++k) {
        Text2[size_t(k)]->installEventFilter(this);
        Text2[size_t(k)]->setProperty("HelpContextID", HELP_TOPIC_FRAME);
    }
    for (int k = 0; k < 2; ++k) {
        connect(SSHScroll1[size_t(k)], &QScrollBar::valueChanged, this, [this, k] { SSHScroll1_Change(k); });
        SSHScroll1[size_t(k)]->setProperty("HelpContextID", HELP_TOPIC_FRAME);
    }
    connect(CHKFRAME, &QAbstractButton::clicked, this, [this] { CHKFRAME_Click(); });
    CHKFRAME->setProperty("HelpContextID", HELP_TOPIC_FRAME);
    for (QWidget* w : std::initializer_list<QWidget*>{CMBSSTIME, CMBSSPASS, RDEFFECT[0], RDEFFECT[1], SSPaintBtn,
                                                      SSTransitionEffectBtn, SSViewBtn, SSOpenPictBtn, Image4})
        w->setProperty("HelpContextID", HELP_TOPIC_EFFECTS);
    SSHelpBtn->setProperty("HelpContextID", HELP_TOPIC);
}

bool SlideShowPanel::eventFilter(QObject* watched, QEvent* e) {
    // Focus-out is not consumed; the event goes on to the base filter after the passes are read.
    if (watched == CMBSSPASS && e->type() == QEvent::FocusOut) CMBSSPASS_LostFocus();
    for (int k = 0; k < 5; ++k)
        if (watched == Text2[size_t(k)] && e->type() == QEvent::MouseButtonDblClick) {
            Text2_DblClick(k);
            return true;
        }
    for (int i = 0; i < 2; ++i) {
        if (watched != list(i)->viewport()) continue;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The main window comes to the front while an entry is dragged over it.
            if (QWidget* top = window()) top->activateWindow();
            auto* d = static_cast<QDropEvent*>(e);
            // Drag enter and move are always consumed. Only a drag that carries an entry from the
            // selection window is accepted, so any other drag shows as refused.
            if (!Select1::droppedSelectionPath(d).isEmpty()) d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QString path = Select1::droppedSelectionPath(d);
            if (!path.isEmpty()) {
                DropSelectionEntry(path);
                d->acceptProposedAction();
            }
            return true;
        }
        default: break;
        }
    }
    return GradientPanel::eventFilter(watched, e);
}

// ------------------------------------------------------------------------------------------ settings

void SlideShowPanel::InitFormVariables() {
    // Resets the tab to a new show, with thicknesses of 2 and 1 set explicitly because
    // SetNewSlideShowDefaults keeps whatever thickness was there before.
    SSLIST_INDEX = 0;
    SSOPENPICT_MODE = QStringLiteral("T");
    SetNewSlideShowDefaults();
    G().SLSFOLDER_FLG = false;
    SS_INNER_THICKNESS = 2;
    SS_OUTER_THICKNESS = 1;
    // The thickness bars and their number labels show the start values.
    showFrameControls();
    // The number labels are set directly: a scroll bar already at its value sends no change
    // signal, so its label would not be updated.
    Label3[4]->setText(QString::number(SS_INNER_THICKNESS));
    Label3[5]->setText(QString::number(SS_OUTER_THICKNESS));
    keepShow();
}

void SlideShowPanel::SetNewSlideShowDefaults() {
    // The thicknesses survive the reset to defaults. Every other stored value goes back to a new
    // show's value, and the working copies follow it.
    const int inner = SS_INNER_THICKNESS, outer = SS_OUTER_THICKNESS;
    static_cast<SlideShowSettings&>(*this) = SlideShowSettings{};
    SS_INNER_THICKNESS = inner;
    SS_OUTER_THICKNESS = outer;
    CMBSSTIME->setCurrentIndex(0);
    CMBSSPASS->setCurrentIndex(0);
    SSDEMO_FILE.clear();
    SSW_PAINT_EFFECT = SS_PAINT_EFFECT;
    SSW_PAINT_VALUE1 = SS_PAINT_VALUE1;
    SSW_PAINT_VALUE2 = SS_PAINT_VALUE2;
    SSW_PAINT_VALUE3 = SS_PAINT_VALUE3;
    SSW_TRANS_EFFECT = SS_TRANS_EFFECT;
    SSW_TRANS_VALUE1 = SS_TRANS_VALUE1;
    SSW_TRANS_VALUE2 = SS_TRANS_VALUE2;
    SSW_TRANS_VALUE3 = SS_TRANS_VALUE3;
    SSW_TRANS_STYLE = SS_TRANS_STYLE;
    SSW_LOW_STYLE = SS_LOW_STYLE;
    SSW_HIGH_STYLE = SS_HIGH_STYLE;
    SSW_EXTRA_VALUE = SS_EXTRA_VALUE;
    SSW_PAINT_FLG = SS_PAINT_FLG;
    SSW_PAINT_COLOR = SS_PAINT_COLOR;
    SSW_BACK_COLOR = SS_BACK_COLOR;
    SSW_TRANS_COLOR = SS_TRANS_COLOR;
    SSW_STYLE1_COLOR = SS_STYLE1_COLOR;
    SSW_STYLE2_COLOR = SS_STYLE2_COLOR;
    SSW_STYLE3_COLOR = SS_STYLE3_COLOR;
    SSW_STYLE4_COLOR = SS_STYLE4_COLOR;
    // The transition option and option colour have no stored field, so they are reset here
    // directly.
    SSW_TRANS_FLG = false;
    SSW_OPTION_COLOR = 0;
    // The frame controls are shown again so the swatches and check box match the reset values.
    G().SLSCREATE_FLG = false;
    showFrameControls();
}

void SlideShowPanel::showFrameControls() {
    const VbColor colors[] = {SS_FRAME_COLOR, SS_INNERHI_COLOR, SS_OUTERHI_COLOR, SS_INNERSHADOW_COLOR,
                              SS_OUTERSHADOW_COLOR};
    // Each swatch shows its colour as a style sheet. The BackColor property set below keeps the
    // number that readFrameControls uses.
    for (size_t k = 0; k < Text2.size(); ++k)
        Text2[k]->setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(colors[k]).name()));
    for (size_t k = 0; k < Text2.size(); ++k)
        Text2[k]->setProperty("BackColor", colors[k]);
    // Setting a bar's value runs SSHScroll1_Change, which would store the clamped value. Saving
    // and restoring the fields keeps a stored 150 as 150 while the bar shows 100.
    const int inner = SS_INNER_THICKNESS, outer = SS_OUTER_THICKNESS;
    SSHScroll1[0]->setValue(std::clamp(inner, 0, 100));
    SSHScroll1[1]->setValue(std::clamp(outer, 0, 100));
    SS_INNER_THICKNESS = inner;
    SS_OUTER_THICKNESS = outer;
    CHKFRAME->setChecked(SS_OMITFRAME_FLG);
}

void SlideShowPanel::readFrameControls() {
    // Swatch order is frame, inner highlight, outer highlight, inner shadow, outer shadow, the
    // same order showFrameControls writes.
    SS_FRAME_COLOR = Text2[0]->property("BackColor").toInt();
    SS_INNERHI_COLOR = Text2[1]->property("BackColor").toInt();
    SS_INNERSHADOW_COLOR = Text2[3]->property("BackColor").toInt();
    SS_OUTERHI_COLOR = Text2[2]->property("BackColor").toInt();
    SS_OUTERSHADOW_COLOR = Text2[4]->property("BackColor").toInt();
    SS_INNER_THICKNESS = SSHScroll1[0]->value();
    SS_OUTER_THICKNESS = SSHScroll1[1]->value();
}

int SlideShowPanel::selectedPasses() const {
    // Index k means k + 2 passes. With no entry selected (-1) the result is still 2.
    return std::max(0, CMBSSPASS->currentIndex()) + 2;
}

void SlideShowPanel::ApplySlideShowSettings() {
    // Prepares the tab after a show has been loaded. Zero values are replaced by working defaults
    // and copied into the working fields, the boxes are set from the counts, and the demonstration
    // is left idle.
    SSSTOPDEMO_FLG = true;
    SSDEMOSTRETCH_FLG = true;
    Image4->setPaintSizeMode(1);
    // The demo picture is loaded here even when OpenSlideListEntry has just loaded it;
    // LoadDemoPicture's message check covers that second load.
    LoadDemoPicture(SSDEMO_FILE);
    // A zero means the value was never set. For example, a paint effect of 0 becomes 13001, and a
    // transition effect and style of 0 become 4000.
    if (SS_PAINT_EFFECT == 0) SS_PAINT_EFFECT = 13001;
    if (SS_TRANS_EFFECT == 0) SS_TRANS_EFFECT = 4000;
    if (SS_TRANS_STYLE == 0) SS_TRANS_STYLE = 4000;
    if (SS_LOW_STYLE == 0) SS_LOW_STYLE = 1;
    if (SS_HIGH_STYLE == 0) SS_HIGH_STYLE = 4000;
    CMBSSPASS->setCurrentIndex(0);
    if (SS_PAINT_VALUE1 == 0) SS_PAINT_VALUE1 = 10;
    if (SS_PAINT_VALUE2 == 0) SS_PAINT_VALUE2 = 5;
    if (SS_PAINT_VALUE3 == 0) SS_PAINT_VALUE3 = 5;
    if (SS_PAINT_COLOR == 0) SS_PAINT_COLOR = 255;
    SSW_PAINT_EFFECT = SS_PAINT_EFFECT;
    SSW_PAINT_VALUE1 = SS_PAINT_VALUE1;
    SSW_PAINT_VALUE2 = SS_PAINT_VALUE2;
    SSW_PAINT_VALUE3 = SS_PAINT_VALUE3;
    SSW_PAINT_COLOR = SS_PAINT_COLOR;
    SSW_PAINT_FLG = SS_PAINT_FLG;
    SSW_BACK_COLOR = SS_BACK_COLOR;
    if (SS_PASSES < 0) SS_PASSES = 0;
    // Passes beyond the box take its nearest entry.
    if (SS_PASSES > 1) CMBSSPASS->setCurrentIndex(std::min(SS_PASSES, 25) - 2);
    SSW_TRANS_EFFECT = SS_TRANS_EFFECT;
    SSW_TRANS_VALUE1 = SS_TRANS_VALUE1;
    SSW_TRANS_VALUE2 = SS_TRANS_VALUE2;
    SSW_TRANS_VALUE3 = SS_TRANS_VALUE3;
    SSW_TRANS_COLOR = SS_TRANS_COLOR;
    SSW_TRANS_FLG = false;
    SSW_OPTION_COLOR = 0;
    if (SSW_TRANS_VALUE1 == 0) SSW_TRANS_VALUE1 = SS_PAINT_VALUE1;
    if (SSW_TRANS_VALUE2 == 0) SSW_TRANS_VALUE2 = SS_PAINT_VALUE2;
    if (SSW_TRANS_VALUE3 == 0) SSW_TRANS_VALUE3 = SS_PAINT_VALUE3;
    if (SSW_TRANS_COLOR == 0) SSW_TRANS_COLOR = SS_PAINT_COLOR;
    // SSW_OPTION_COLOR was just set to 0, so it always ends as the show's back colour.
    if (SSW_OPTION_COLOR == 0) SSW_OPTION_COLOR = SS_BACK_COLOR;
    SSW_TRANS_STYLE = SS_TRANS_STYLE;
    SSW_STYLE1_COLOR = SS_STYLE1_COLOR;
    SSW_STYLE2_COLOR = SS_STYLE2_COLOR;
    SSW_STYLE3_COLOR = SS_STYLE3_COLOR;
    SSW_STYLE4_COLOR = SS_STYLE4_COLOR;
    SSW_LOW_STYLE = SS_LOW_STYLE;
    SSW_HIGH_STYLE = SS_HIGH_STYLE;
    SSW_EXTRA_VALUE = SS_EXTRA_VALUE;
    // Every pass starts with the show's paint effect; SSPaintBtn_Click changes slots for chosen
    // ranges of passes.
    SS_PASS_EFFECTS.fill(SS_PAINT_EFFECT);
    slidefx::EffectSettings& demo = Image4->settings();
    if (SS_MULTIPASS_FLG) {
        RDEFFECT[1]->setChecked(true);
    } else {
        RDEFFECT[0]->setChecked(true);
        demo.passCount = 1;
    }
    demo.value1 = 0;
    // The demonstration is left with no transition and one pass until a quick view sets it up with
    // start.
    demo.transitionEffect = 1000;
    demo.paintEffect = 1000;
    demo.passCount = 1;
    // Seconds beyond the box take its nearest entry; 0 leaves none selected.
    if (SS_SECONDS >= 0) CMBSSTIME->setCurrentIndex(std::min(SS_SECONDS, 30) - 1);
    demo.highStyle = SSW_HIGH_STYLE;
    demo.lowStyle = SSW_LOW_STYLE;
}

void SlideShowPanel::copyWorkingInto(SlideShowSettings& s) const {
    // Only the values the effect dialogs edit come from the working copies. Passes, seconds, the
    // several-passes flag and the frame values are already live in the stored fields.
    s.SS_PAINT_EFFECT = SSW_PAINT_EFFECT;
    s.SS_PAINT_VALUE1 = SSW_PAINT_VALUE1;
    s.SS_PAINT_VALUE2 = SSW_PAINT_VALUE2;
    s.SS_PAINT_VALUE3 = SSW_PAINT_VALUE3;
    s.SS_TRANS_EFFECT = SSW_TRANS_EFFECT;
    s.SS_TRANS_VALUE1 = SSW_TRANS_VALUE1;
    s.SS_TRANS_VALUE2 = SSW_TRANS_VALUE2;
    s.SS_TRANS_VALUE3 = SSW_TRANS_VALUE3;
    s.SS_TRANS_STYLE = SSW_TRANS_STYLE;
    s.SS_LOW_STYLE = SSW_LOW_STYLE;
    s.SS_HIGH_STYLE = SSW_HIGH_STYLE;
    s.SS_EXTRA_VALUE = SSW_EXTRA_VALUE;
    s.SS_PAINT_COLOR = SSW_PAINT_COLOR;
    s.SS_BACK_COLOR = SSW_BACK_COLOR;
    s.SS_TRANS_COLOR = SSW_TRANS_COLOR;
    s.SS_STYLE1_COLOR = SSW_STYLE1_COLOR;
    s.SS_STYLE2_COLOR = SSW_STYLE2_COLOR;
    s.SS_STYLE3_COLOR = SSW_STYLE3_COLOR;
    s.SS_STYLE4_COLOR = SSW_STYLE4_COLOR;
    s.SS_PAINT_FLG = SSW_PAINT_FLG;
}

void SlideShowPanel::CommitSlideShowSettings() {
    // Stores the working copies and the time box's seconds, so the stored settings are what a save
    // writes.
    static_cast<SlideShowSettings&>(*this) = storedShow();
}

SlideShowSettings SlideShowPanel::storedShow() const {
    SlideShowSettings s = *this;
    copyWorkingInto(s);
    // With no time entry selected, the stored seconds are kept as they are.
    if (CMBSSTIME->currentIndex() >= 0) s.SS_SECONDS = CMBSSTIME->currentData().toInt();
    return s;
}

bool SlideShowPanel::showChanged() const {
    // SSCHANGED_FLG covers edits to the lists, which the settings comparison cannot see.
    return SSCHANGED_FLG || storedShow() != m_keptSettings;
}

void SlideShowPanel::keepShow() {
    SSCHANGED_FLG = false;
    // The snapshot includes the working copies and the time box, so an effect chosen but not yet
    // committed still counts as a change.
    m_keptSettings = storedShow();
}

QString SlideShowPanel::loseShowText() {
    return QStringLiteral("The Slide Show has Changes that are not Saved. Do you want to Lose them?");
}

bool SlideShowPanel::mayLoseShow() const {
    // When there are changes, the answer to the replace question decides; No keeps the show.
    if (!showChanged()) return true;
    return dialogs::askToReplace(loseShowText(), dialogs::Question);
}

SlideShowSettings SlideShowPanel::demoShow() const {
    SlideShowSettings show = *this;
    copyWorkingInto(show);
    // The demonstration plays with the extra value the effect dialogs hold.
    show.SS_EXTRA_VALUE = DLG_EXTRA_VALUE;
    return show;
}

// ------------------------------------------------------------------------------------------ file

bool SlideShowPanel::SelectSlideShowFile() {
    const QString chosen = chooseSlideShowFile();
    if (chosen.isEmpty()) return false;
    takeSlideShowFile(chosen);
    return true;
}

QString SlideShowPanel::chooseSlideShowFile() {
    // Any mode other than "O" saves.
    const bool open = SSFILE_MODE == QLatin1String("O");
    dialogs::CommonDialog dlg;
    dlg.DialogTitle = open ? QStringLiteral("Open Slide Show File") : QStringLiteral("Save Slide Show File");
    dlg.DefaultExt = QStringLiteral("SLS");
    dlg.Filter = QStringLiteral("Slide Show File (*.SLS)|*.SLS;*.sls");
    dlg.FileName = CURSLIDESHOW_FILE;
    dlg.InitDir = G().PROGRAM_PATH;
    dlg.OverwritePrompt = true;
    // The show read here and changed since by another copy says so in the replace question.
    dlg.ReadFile = m_readFile;
    dlg.ReadStamp = m_readStamp;
    dlg.CancelError = false;
    if (open) return dlg.ShowOpen() ? dlg.FileName : QString();
    // The show is never written over a picture or song it lists: the dialog comes back for another name.
    QStringList listed;
    // The paths are gathered from both lists, so a save name that matches any listed picture or
    // song is refused.
    for (const QListWidget* l : {List7_0, List7_1})
        for (int i = 0; i < l->count(); ++i)
            listed << l->item(i)->text();
    do {
        if (!dlg.ShowSave()) return {};
    } while (dialogs::refusedAsRunInput(dlg.FileName, listed, QStringLiteral("the Slide Show File")));
    return dlg.FileName;
}

void SlideShowPanel::takeSlideShowFile(const QString& path) {
    CURSLIDESHOW_FILE = path;
    // setCaption is an optional callback; without it, only the file name is kept.
    if (setCaption) setCaption(QStringLiteral("Slide Show File - ") + QFileInfo(CURSLIDESHOW_FILE).fileName());
}

bool SlideShowPanel::SaveSlideShowFile() {
    QStringList pictures, music;
    for (int i = 0; i < List7_0->count(); ++i)
        pictures << List7_0->item(i)->text();
    for (int i = 0; i < List7_1->count(); ++i)
        music << List7_1->item(i)->text();
    try {
        // The panel's stored settings are written, so callers commit the working copies first, as
        // SSSaveBtn_Click does.
        slideshowfile::write(CURSLIDESHOW_FILE, *this, pictures, music);
        m_readFile = CURSLIDESHOW_FILE;
        // The stamp of the written file is kept, so a later save can tell whether another copy has
        // changed it since.
        m_readStamp = dialogs::FileStamp::of(CURSLIDESHOW_FILE);
    } catch (const KvError& e) {
        // The old file stays as it was.
        dialogs::messageBox(e.colonText() + QStringLiteral(" - ") + CURSLIDESHOW_FILE);
        return false;
    }
    // Only a successful save counts as the new unchanged state.
    keepShow();
    dialogs::messageBox(QStringLiteral("Saving Slide Show - ") + CURSLIDESHOW_FILE + QStringLiteral("  Successful"));
    return true;
}

void SlideShowPanel::LoadSlideShowFile(const SlideShowFileContents& contents) {
    // Replaces every stored value with the file's, including the thicknesses, which
    // SetNewSlideShowDefaults kept.
    static_cast<SlideShowSettings&>(*this) = contents.settings;
    list(SSLIST_INDEX)->clear();
    for (const QString& path : contents.paths)
        AddFile(path);
    if (List7_0->count() > 0) {
        SSDEMO_FILE = List7_0->item(0)->text();
        selectRow(0, 0);
        // Selects the first picture and loads it into the demonstration.
        OpenSlideListEntry(0);
    }
    showFrameControls();
    // AddFile marked the show changed while filling the lists; the file's own contents are not a
    // change.
    SSCHANGED_FLG = false;
}

void SlideShowPanel::SSSaveBtn_Click() {
    SSFILE_MODE = QStringLiteral("S");
    if (!SelectSlideShowFile()) return;
    // The settings are committed only after a name has been chosen, so a cancelled save leaves the
    // working copies uncommitted.
    CommitSlideShowSettings();
    SaveSlideShowFile();
}

void SlideShowPanel::SSOpenBtn_Click() {
    SSFILE_MODE = QStringLiteral("O");
    const QString chosen = chooseSlideShowFile();
    if (chosen.isEmpty()) return;
    // The whole file is read before anything changes, so a bad file leaves the tab as it was, its own file
    // and caption too: a refused file is never the one a save offers.
    SlideShowFileContents contents;
    const dialogs::FileStamp stamp = dialogs::FileStamp::of(chosen);
    try {
        contents = slideshowfile::read(chosen);
    } catch (const KvError& e) {
        dialogs::messageBox(e.colonText() + QStringLiteral(" - ") + chosen);
        return;
    }
    // Changes not saved are asked about; No keeps the show as it is.
    if (!mayLoseShow()) return;
    // Only now, after reading succeeded and the user agreed, does the tab take on the new file and
    // its stamp.
    m_readFile = chosen;
    m_readStamp = stamp;
    takeSlideShowFile(chosen);
    SSSTOPDEMO_FLG = true;
    Image4->setAutoRepaint(false);
    SetNewSlideShowDefaults();
    List7_0->clear();
    List7_1->clear();
    m_openingShow = true;
    m_failedDemo.clear();
    struct Opened {
        bool& flag;
        ~Opened() { flag = false; }
    } opened{m_openingShow};
    LoadSlideShowFile(contents);
    ApplySlideShowSettings();
    Image4->showStill();
    SSSTOPDEMO_FLG = false;
    // The loaded show becomes the unchanged state, so opening and then closing asks nothing.
    keepShow();
}

void SlideShowPanel::NewShowBtn_Click() {
    if (!mayLoseShow()) return;
    // Starts a new show without changing the current file name, so the next save offers the last
    // file again.
    SSSTOPDEMO_FLG = true;
    Image4->setAutoRepaint(false);
    List7_0->clear();
    List7_1->clear();
    SetNewSlideShowDefaults();
    Image4->clearPicture();
    ApplySlideShowSettings();
    Image4->showStill();
    keepShow();
}

// ------------------------------------------------------------------------------------------ lists

void SlideShowPanel::selectRow(int index, int row) {
    // setCurrentRow does not send itemClicked, so the click handler is called directly to keep
    // SSLIST_INDEX and the tooltip in step.
    list(index)->setCurrentRow(row);
    // A selection made in code counts as a click on the list.
    List7_Click(index);
}

void SlideShowPanel::AddFile(const QString& WkFile) {
    if (browse::GetFileExt(WkFile).isEmpty()) return;
    const ShowEntry kind = slideShowEntry(WkFile);
    // After every add the last picture is selected, which sets SSLIST_INDEX back to 0 whenever
    // pictures exist, even after adding music.
    SSLIST_INDEX = 0;
    if (kind == ShowEntry::Picture) {
        List7_0->addItem(WkFile);
        SSCHANGED_FLG = true;
    } else if (kind == ShowEntry::Music) {
        SSLIST_INDEX = 1;
        List7_1->addItem(WkFile);
        SSCHANGED_FLG = true;
    }
    if (List7_0->count() > 0) selectRow(0, List7_0->count() - 1);
}

void SlideShowPanel::List7_Click(int index) {
    SSLIST_INDEX = index;
    // The list's tooltip shows the full path of the current entry.
    if (QListWidgetItem* item = list(index)->currentItem()) list(index)->setToolTip(item->text());
}

void SlideShowPanel::OpenSlideListEntry(int index) {
    QListWidget* l = list(index);
    QListWidgetItem* item = l->currentItem();
    if (l->count() == 0 || !item) return;
    if (index == 0) {
        SSSTOPDEMO_FLG = true;
        Image4->setAutoRepaint(false);
        SSDEMO_FILE = item->text();
        LoadDemoPicture(SSDEMO_FILE);
        Image4->showStill();
    } else if (displayImage) {
        displayImage(item->text());
    }
}

void SlideShowPanel::DropSelectionEntry(const QString& path) {
    const QString ext = browse::GetFileExt(path);
    if (ext.isEmpty()) return;
    const int i = fileExtIndex(ext);
    // Extension indexes 0 to 49 are the kinds the lists accept; anything else is ignored.
    if (i < 0 || i > 49) return;
    // Every sound class the list takes is music, as AddFile files it.
    if (i >= EXT_MEDIA_FIRST)
        List7_1->addItem(path);
    else
        List7_0->addItem(path);
    // Unlike AddFile, a drop selects nothing.
    SSCHANGED_FLG = true;
}

void SlideShowPanel::ClearBtn_Click() {
    // Only the pictures list is cleared; the music stays.
    List7_0->clear();
    SSCHANGED_FLG = true;
}

void SlideShowPanel::DeleteBtn_Click() {
    QListWidget* l = list(SSLIST_INDEX);
    const int p = l->currentRow();
    if (p < 0 || p >= l->count()) return;
    delete l->takeItem(p);
    SSCHANGED_FLG = true;
    if (l->count() > 0)
        selectRow(SSLIST_INDEX, p == 0 ? 0 : p - 1);
    else
        l->setCurrentRow(-1);
}

void SlideShowPanel::UpBtn_Click() {
    QListWidget* l = list(SSLIST_INDEX);
    const int p = l->currentRow();
    // The first row cannot move up; a missing selection (-1) is also refused.
    if (p <= 0 || p >= l->count()) return;
    l->insertItem(p - 1, l->takeItem(p));
    SSCHANGED_FLG = true;
    selectRow(SSLIST_INDEX, p - 1);
}

void SlideShowPanel::DownBtn_Click() {
    QListWidget* l = list(SSLIST_INDEX);
    const int p = l->currentRow();
    // The last row cannot move down.
    if (p < 0 || p >= l->count() - 1) return;
    l->insertItem(p + 1, l->takeItem(p));
    SSCHANGED_FLG = true;
    selectRow(SSLIST_INDEX, p + 1);
}

void SlideShowPanel::CMBSSPASS_LostFocus() {
    // The leading number of the entry text is taken: "12 Passes" gives 12.
    if (CMBSSPASS->currentIndex() >= 0) SS_PASSES = CMBSSPASS->currentText().section(QLatin1Char(' '), 0, 0).toInt();
}

void SlideShowPanel::CMBSSTIME_Click() {
    if (CMBSSTIME->currentIndex() >= 0) SS_SECONDS = CMBSSTIME->currentData().toInt();
}

void SlideShowPanel::SSOpenFileBtn_Click() {
    // Mode "A" sends the chosen file into the show's lists. Mode "T" is set back at once, so the
    // demo button keeps loading into the demonstration.
    SSOPENPICT_MODE = QStringLiteral("A");
    SSOpenPictBtn_Click();
    SSOPENPICT_MODE = QStringLiteral("T");
}

// ------------------------------------------------------------------------------------------ effects

void SlideShowPanel::EnsureDemoPicture() {
    // With no picture loaded, the last picture in the list is used for the effect dialogs'
    // preview.
    if (Image4->hasPicture() || List7_0->count() == 0) return;
    selectRow(0, List7_0->count() - 1);
    OpenSlideListEntry(0);
}

void SlideShowPanel::LoadDemoPicture(const QString& path) {
    if (!path.trimmed().isEmpty()) {
        try {
            Image4->Load(path);
        } catch (const KvError& e) {
            // The old picture stays. Opening a show loads its first picture twice; one message is enough.
            if (!m_openingShow || m_failedDemo != path) dialogs::messageBox(e.dashText());
            if (m_openingShow) m_failedDemo = path;
        }
    }
    Image4->setToolTip(path);
}

void SlideShowPanel::SSPaintBtn_Click() {
    EnsureDemoPicture();
    const bool multiple = RDEFFECT[1]->isChecked();
    PaintEffectDialog dlg(window(), Image4->picture(), multiple);
    dlg.setEffect(SSW_PAINT_EFFECT);
    dlg.setValue(0, SSW_PAINT_VALUE1);
    dlg.setValue(1, SSW_PAINT_VALUE2);
    dlg.setValue(2, SSW_PAINT_VALUE3);
    dlg.setOption(SSW_PAINT_FLG);
    dlg.setOptionColor(SSW_BACK_COLOR);
    dlg.setEffectColor(SSW_PAINT_COLOR);
    dlg.extraValue = DLG_EXTRA_VALUE;
    auto readBack = [&] {
        SSW_PAINT_VALUE1 = dlg.value(0);
        SSW_PAINT_VALUE2 = dlg.value(1);
        SSW_PAINT_VALUE3 = dlg.value(2);
        SSW_PAINT_FLG = dlg.option();
        SSW_BACK_COLOR = dlg.optionColor();
        SSW_PAINT_COLOR = dlg.effectColor();
        DLG_EXTRA_VALUE = dlg.extraValue;
    };
    if (!multiple) {
        dlg.setPasses(1);
        // Single effect: one dialog for one pass. A cancel changes nothing.
        if (dialogs::execModal(dlg) != QDialog::Accepted) return;
        SSW_PAINT_EFFECT = dlg.effect();
        readBack();
        SS_MULTIPASS_FLG = false;
        return;
    }
    Image4->setAutoRepaint(false);
    slidefx::EffectSettings& demo = Image4->settings();
    demo.passCount = selectedPasses();
    const int T = demo.passCount;
    int R = T, i = 1;
    bool confirmed = false;
    while (R > 0) {
        // The slot of the first pass still without an effect from this run is offered, and the
        // dialog shows how many passes remain.
        dlg.setEffect(SS_PASS_EFFECTS[size_t(std::clamp(i, 0, 25))]);
        dlg.setPasses(R);
        if (dialogs::execModal(dlg) != QDialog::Accepted) break;
        confirmed = true;
        const int n = std::max(1, dlg.passes());
        // Five passes selected: choosing 2 fills slots 1 and 2, leaving 3. Choosing 4 at slot 3
        // reaches 6, which raises the demo to 6 passes and ends the loop. Nothing goes past 25.
        if (i + n - 1 > 25) {
            demo.passCount = 25;
            R = 0;
        } else if (i + n - 1 > T) {
            demo.passCount = i + n - 1;
            R = 0;
        } else {
            R -= n;
        }
        // k is the last pass that this choice covers; the next dialog starts at the slot after it.
        const int k = std::clamp(demo.passCount - R, 0, 25);
        for (int e = std::max(i, 0); e <= k; ++e)
            SS_PASS_EFFECTS[size_t(e)] = dlg.effect();
        i = k + 1;
        SSW_PAINT_EFFECT = dlg.effect();
        SS_MULTIPASS_FLG = true;
    }
    // The box shows the demo's total, within its entries.
    CMBSSPASS->setCurrentIndex(std::clamp(demo.passCount, 2, 25) - 2);
    // The values are read back from the last accepted dialog only; if the first dialog was
    // cancelled, SS_PASSES and the working copies stay as they were.
    if (confirmed) {
        SS_PASSES = std::clamp(demo.passCount, 2, 25);
        SSW_PAINT_EFFECT = dlg.effect();
        readBack();
    }
    Image4->showStill();
}

void SlideShowPanel::SSTransitionEffectBtn_Click() {
    EnsureDemoPicture();
    TransitionDialog dlg(window(), Image4->picture());
    dlg.setEffect(SSW_TRANS_EFFECT);
    dlg.setValue(0, SSW_TRANS_VALUE1);
    dlg.setValue(1, SSW_TRANS_VALUE2);
    dlg.setValue(2, SSW_TRANS_VALUE3);
    dlg.setOption(SSW_TRANS_FLG);
    dlg.setEffectColor(SSW_TRANS_COLOR);
    dlg.setStyle(SSW_TRANS_STYLE);
    dlg.setStyleColor(2, SSW_STYLE3_COLOR);
    dlg.setStyleColor(3, SSW_STYLE4_COLOR);
    dlg.setStyleColor(0, SSW_STYLE1_COLOR);
    dlg.setStyleColor(1, SSW_STYLE2_COLOR);
    dlg.extraValue = DLG_EXTRA_VALUE;
    if (dialogs::execModal(dlg) == QDialog::Accepted) {
        SSW_TRANS_EFFECT = dlg.effect();
        SSW_TRANS_VALUE1 = dlg.value(0);
        SSW_TRANS_VALUE2 = dlg.value(1);
        SSW_TRANS_VALUE3 = dlg.value(2);
        SSW_TRANS_FLG = dlg.option();
        SSW_TRANS_COLOR = dlg.effectColor();
        SSW_TRANS_STYLE = dlg.style();
        DLG_EXTRA_VALUE = dlg.extraValue;
    }
    // The styles are worked out again from SSW_TRANS_STYLE, accepted or not: 4000 gives low 1 and
    // high 4000, 3 gives low 4, and 0 gives low 0.
    const int s = SSW_TRANS_STYLE;
    if (s >= 1000) {
        SSW_LOW_STYLE = 1;
        SSW_HIGH_STYLE = s;
    } else if (s >= 1) {
        SSW_LOW_STYLE = s + 1;
    } else {
        SSW_LOW_STYLE = s;
    }
    // Effect 1000 means no transition, so the style is cleared and a later start uses transition
    // kind 0.
    if (SSW_TRANS_EFFECT == 1000) SSW_TRANS_STYLE = 0;
    SSW_STYLE3_COLOR = dlg.styleColors[2];
    SSW_STYLE4_COLOR = dlg.styleColors[3];
    SSW_STYLE1_COLOR = dlg.styleColors[0];
    SSW_STYLE2_COLOR = dlg.styleColors[1];
}

void SlideShowPanel::SSViewBtn_Click() {
    // firstActivated is an optional gate; when it answers false, no demonstration starts.
    if (firstActivated && !firstActivated()) return;
    // A quick view during one starts it again.
    Image4->setAutoRepaint(false);
    SSSTOPDEMO_FLG = false;
    slidefx::EffectSettings& d = Image4->settings();
    d.secondSwitch = true;
    // The option buttons decide the several-passes flag at the moment of viewing.
    SS_MULTIPASS_FLG = RDEFFECT[1]->isChecked();
    // Several passes: the box's count, the first with its own effect.
    SlideShowSettings show = demoShow();
    if (SS_MULTIPASS_FLG) {
        show.SS_PASSES = selectedPasses();
        // Slot 0 is the first pass's effect; later passes come from their own slots in
        // Image4_PaintNotify.
        show.SS_PAINT_EFFECT = SS_PASS_EFFECTS[0];
    }
    showeffects::start(d, show, SSW_TRANS_FLG, SSW_OPTION_COLOR);
    // The demonstration starts from the back colour, so the effect shows on the same picture.
    Image4->clearShown();
    // Repainting is turned on only after the settings are complete, so the painter never starts
    // from a half-set state.
    Image4->setAutoRepaint(true);
}

void SlideShowPanel::Image4_PaintNotify(int pass, int phase) {
    if (firstActivated && !firstActivated()) return;
    slidefx::EffectSettings& d = Image4->settings();
    if (SSSTOPDEMO_FLG) {
        // Once stopped, the remaining passes paint no effect and no transition.
        d.paintEffect = 0;
        d.transitionEffect = 1000;
        return;
    }
    // Each pass of the demonstration paints the effect chosen for it.
    showeffects::passNotice(d, demoShow(), pass, phase, SS_PASS_EFFECTS[size_t(std::clamp(pass + 1, 0, 25))]);
}

void SlideShowPanel::Image4_Click() {
    // A click only raises the stop flag; the painter stops at its next pass notice.
    SSSTOPDEMO_FLG = true;
}

void SlideShowPanel::Image4_DblClick() {
    SSSTOPDEMO_FLG = true;
    // A double click switches between paint size modes 1 and 0, and SSDEMOSTRETCH_FLG records
    // which mode is in use.
    if (SSDEMOSTRETCH_FLG) {
        Image4->setPaintSizeMode(0);
        SSDEMOSTRETCH_FLG = false;
    } else {
        Image4->setPaintSizeMode(1);
        SSDEMOSTRETCH_FLG = true;
    }
}

void SlideShowPanel::SSOpenPictBtn_Click() {
    SSSTOPDEMO_FLG = true;
    QString chosen;
    try {
        ImagingDialogs dlg;
        dlg.Filter = PictureOpenFilter();
        dlg.DialogTitle = QStringLiteral("Open Image or Picture File for Effect Demo");
        dlg.InitialDir = G().IMAGEDIALOG_FOLDER;
        dlg.BackColor = G().SELWINBACK_COLOR;
        dlg.TextColor = G().SELWINTEXT_COLOR;
        dlg.FontBold = G().BOLDFONT_FLG;
        dlg.ShowOpenDlg(window());
        chosen = dlg.FileName;
    } catch (...) {
        // A cancel keeps the demo's picture and adds nothing.
        SSSTOPDEMO_FLG = false;
        return;
    }
    if (chosen.trimmed().isEmpty()) {
        SSSTOPDEMO_FLG = false;
        return;
    }
    // The folder is remembered for the next picture dialog.
    G().IMAGEDIALOG_FOLDER = QFileInfo(chosen).absolutePath();
    // In mode "A" the picture joins the show's lists; in mode "T" it only replaces the demo
    // picture.
    if (SSOPENPICT_MODE != QLatin1String("T")) {
        AddFile(chosen);
    } else {
        SSDEMO_FILE = chosen;
        Image4->setAutoRepaint(false);
        LoadDemoPicture(SSDEMO_FILE);
        Image4->showStill();
    }
    // The stop flag is raised while the dialog is open and lowered on every way out.
    SSSTOPDEMO_FLG = false;
}

// ------------------------------------------------------------------------------------------ frame

void SlideShowPanel::Text2_DblClick(int k) {
    static const char* titles[] = {"Select Color for Frame", "Select Inner Color for Frame",
                                   "Select Outer Color for Frame", "Select Inner Shadow Color for Frame",
                                   "Select Outer Shadow Color for Frame"};
    dialogs::CommonDialog dlg;
    // The clamp keeps the title index between 0 and 4, the five swatches.
    dlg.DialogTitle = QLatin1String(titles[std::clamp(k, 0, 4)]);
    dlg.Color = Text2[size_t(k)]->property("BackColor").toInt();
    if (dlg.ShowColor()) {
        Text2[size_t(k)]->setProperty("BackColor", dlg.Color);
        Text2[size_t(k)]->setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(dlg.Color).name()));
    }
    // The stored frame values are read back from all the swatches and bars, whether the colour
    // dialog was accepted or not.
    readFrameControls();
}

void SlideShowPanel::SSHScroll1_Change(int k) {
    // The bar's value becomes the stored thickness and its number label at once; showFrameControls
    // relies on this and restores the field after it.
    const int v = SSHScroll1[size_t(k)]->value();
    if (k == 0) {
        Label3[4]->setText(QString::number(v));
        SS_INNER_THICKNESS = v;
    } else {
        Label3[5]->setText(QString::number(v));
        SS_OUTER_THICKNESS = v;
    }
}

void SlideShowPanel::CHKFRAME_Click() {
    // The stored flag follows the check box directly, with no working copy.
    SS_OMITFRAME_FLG = CHKFRAME->isChecked();
}

} // namespace kv
