// The Print Images tab: its controls as designed, the focus events of its fields and its start values.
#include "print/printpanel.h"
#include "platform/widgets/shownnames.h"
#include "print/printpanel_parts.h"

#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/printer.h"
#include "core/globals.h"
#include "core/guard.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;
using printlayout::near;
using namespace printpanelparts;

// ---------------------------------------------------------------------------------------------------
// The tab

PrintPanel::PrintPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(2)"));
    setFont(design::designFont());
    // Keeps the designed font as the label font until InitFormVariables hands in the main window's
    // font.
    m_mainFont = font();
    // Stores the new label in Label4[i] and names it "Label4(i)", so i must be below 13. The
    // parent differs per call, so the label's place is relative to that parent.
    auto label = [this](QWidget* parent, int i, int l, int t, int w, int h, const char* text) {
        Label4[static_cast<size_t>(i)] =
            make<StyledLabel>(parent, QStringLiteral("Label4(%1)").arg(i), l, t, w, h);
        Label4[static_cast<size_t>(i)]->setText(QLatin1String(text));
    };
    // Every field gets the same height of 315 and is stored in Text1[i], so i must be below 8.
    auto field = [this](QWidget* parent, int i, int l, int t, int w, const char* tip) {
        Text1[static_cast<size_t>(i)] =
            make<QLineEdit>(parent, QStringLiteral("Text1(%1)").arg(i), l, t, w, 315);
        Text1[static_cast<size_t>(i)]->setToolTip(QLatin1String(tip));
    };

    // Page title and the page preview.
    label(this, 0, 225, 135, 2400, 285, "Enter Page Title");
    // Label4[11] takes the same place as Label4[0] and stays hidden at first.
    label(this, 11, 225, 135, 2400, 285, "");
    Label4[11]->hide();
    field(this, 7, 225, 450, 3600, "Enter the Title you want tot print on the page");
    Text1[7]->setMaxLength(250);
    PrtTFontBtn[0] = iconButton(this, QStringLiteral("PrtTFontBtn(0)"), 3900, 405, 405, 405,
                                QStringLiteral("Select Font for Page Title"), QStringLiteral("F"));
    PrtTColrBtn[0] = iconButton(this, QStringLiteral("PrtTColrBtn(0)"), 4350, 405, 405, 405,
                                QStringLiteral("Select Font Color for Page Title"), QStringLiteral("C"));
    // The frame's size matches printlayout's PAGE_WIDTH x PAGE_HEIGHT, so layout twips map onto
    // it. The caption names Letter only until ShowPaperName reads the printer set-up.
    SSFrame1[1] = make<StyledFrame>(this, QStringLiteral("SSFrame1(1)"), 450, 975, 2175, 2625);
    SSFrame1[1]->setTitle(paperCaption(QPageSize(QPageSize::Letter)));
    label(SSFrame1[1], 12, 60, 240, 2055, 240, "Page Title");
    Label4[12]->setAlignment(Qt::AlignCenter);
    // The slot frame for the picture being laid out is hidden until a slot is placed.
    SSFrame3 = make<StyledFrame>(SSFrame1[1], QStringLiteral("SSFrame3"), 150, 540, 1875, 1950);
    label(SSFrame3, 10, 60, 1650, 1700, 240, "");
    Label4[10]->setFont(QFont(QStringLiteral("Small Fonts"), 6));
    SSFrame3->hide();
    // The pictures lie over the slot frame.
    for (int i = 0; i < MAX_PICTURES; ++i) {
        // Every picture starts at the slot frame's place, 150,540 at 900 x 900, and stays hidden
        // until a pass lays it out.
        auto* picture = make<PreviewPicture>(SSFrame1[1], QStringLiteral("Image5(%1)").arg(i), 150, 540, 900, 900);
        picture->hide();
        Image5[static_cast<size_t>(i)] = picture;
        // i is captured by value, so each picture reports its own index to Image5_Click.
        connect(picture, &ImageView::Click, this, [this, i] { Image5_Click(i); });
    }
    // The title preview stands whole below the frame's caption, and the page's pictures are shown that
    // much lower, so no picture of the first row lies under the title.
    {
        QFont caption = SSFrame1[1]->font();
        caption.setBold(true);
        // The title's top is at least the bold caption's line height plus 4. A caption 16 pixels
        // high gives at least 20, so the frame's caption never covers the title.
        const int titleTop = std::max(Label4[12]->y(), QFontMetrics(caption).height() + 4);
        const int titleHeight = std::max(Label4[12]->height(), QFontMetrics(Label4[12]->font()).height() + 2);
        Label4[12]->setGeometry(Label4[12]->x(), titleTop, Label4[12]->width(), titleHeight);
        m_titleTop = titleTop;
        m_titleHeight = titleHeight;
        // This is how far the first slot (FIRST_SLOT_TOP, 300 twips) would reach above the title's
        // bottom plus 2. m_previewShift is still 0 during the previewPixels call, so the unshifted
        // place is measured. Example: title bottom 40, first slot at y 30 gives a shift of 12. A
        // slot already below gives 0.
        m_previewShift = std::max(0, titleTop + titleHeight + 2 - previewPixels({0, printlayout::FIRST_SLOT_TOP, 0, 0}).y());
        // The frame grows by the shift so the lowest slot still fits inside it.
        SSFrame1[1]->resize(SSFrame1[1]->width(), SSFrame1[1]->height() + m_previewShift);
    }
    // The pictures were created after the title label and would stack above it. Raising the label
    // keeps the title in view.
    Label4[12]->raise();
    PRTVScroll1 = make<QScrollBar>(this, QStringLiteral("PRTVScroll1"), 225, 975, 195, 2625, Qt::Vertical);
    PRTHScroll1 = make<QScrollBar>(this, QStringLiteral("PRTHScroll1"), 450, 3630, 2175, 195, Qt::Horizontal);
    // Both bars use a 0 to 100 range with steps of 10. They stay hidden until code shows them for
    // a picture.
    for (QScrollBar* bar : {PRTVScroll1, PRTHScroll1}) {
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->hide();
    }
    connect(PRTHScroll1, &QScrollBar::valueChanged, this, [this] { PRTHScroll1_Change(); });
    connect(PRTVScroll1, &QScrollBar::valueChanged, this, [this] { PRTVScroll1_Change(); });
    // Each control below the preview moves down by the same shift. The vertical bar beside the
    // preview grows by it instead.
    PRTHScroll1->move(PRTHScroll1->x(), PRTHScroll1->y() + m_previewShift);
    PRTVScroll1->resize(PRTVScroll1->width(), PRTVScroll1->height() + m_previewShift);
    CHKPRNTACCROSS = make<StyledCheckBox>(this, QStringLiteral("CHKPRNTACCROSS"), 225, 3900, 2600, 285);
    CHKPRNTACCROSS->move(CHKPRNTACCROSS->x(), CHKPRNTACCROSS->y() + m_previewShift);
    CHKPRNTACCROSS->setText(QStringLiteral("Print 2 Pictures Across"));
    CHKPRNTACCROSS->setToolTip(
        QStringLiteral("If you select more than 1 picture instead of each picture below the "
                       "one before, two of the pictures will be printed side by side"));
    connect(CHKPRNTACCROSS, &QCheckBox::toggled, this, [this](bool on) { CHKPRNTACCROSS_Click(on); });
    SSFrame1[2] = make<StyledFrame>(this, QStringLiteral("SSFrame1(2)"), 225, 4275, 2600, 1050);
    SSFrame1[2]->move(SSFrame1[2]->x(), SSFrame1[2]->y() + m_previewShift);
    SSFrame1[2]->setTitle(QStringLiteral(" Scroll Bars "));
    RDIMAGE[0] = captioned<StyledOptionButton>(
        SSFrame1[2], QStringLiteral("RDIMAGE(0)"), 150, 330, 2300, 285, QStringLiteral("Image Size"),
        QStringLiteral("Use Scroll Bars around Picture to Size the Picture"));
    RDIMAGE[1] = captioned<StyledOptionButton>(
        SSFrame1[2], QStringLiteral("RDIMAGE(1)"), 150, 660, 2300, 285, QStringLiteral("Image Position"),
        QStringLiteral("Use Scroll Bars around Picture to Position the Picture"));
    // Checking the size option here fires its toggled handler during construction. Every later
    // switch reaches RDIMAGE_Click twice, once for the button turned off and once for the one
    // turned on.
    RDIMAGE[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(RDIMAGE[static_cast<size_t>(i)], &QRadioButton::toggled, this,
                [this, i](bool on) { RDIMAGE_Click(i, on); });

    // The print list and the page commands.
    label(this, 1, 3000, 975, 2100, 285, "Pictures to Print (8 Max)");
    List3 = make<QListWidget>(this, QStringLiteral("List3"), 3000, 1275, 2100, 1950);
    showNamesEscaped({List3}); // the pictures' paths
    List3->setToolTip(QStringLiteral("List of the pictures to print on the page"));
    // The signal carries no row. List3_Click reads the current row itself.
    connect(List3, &QListWidget::currentRowChanged, this, [this] { List3_Click(); });
    PrtClearBtn = captioned<TextButton>(this, QStringLiteral("PrtClearBtn"), 3000, 3270, 1020, 375,
                                        QStringLiteral("Clear"), QStringLiteral("Clear all Pictures"));
    PrtDeleteBtn = captioned<TextButton>(this, QStringLiteral("PrtDeleteBtn"), 4080, 3270, 1020, 375,
                                         QStringLiteral("Delete"), QStringLiteral("Delete Highlighted Picture"));
    label(this, 2, 3000, 3705, 2100, 600, "");
    Label4[2]->setWordWrap(true);
    Label4[2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PrintPictsBtn = captioned<TextButton>(this, QStringLiteral("PrintPictsBtn"), 3000, 4365, 1020, 405,
                                          QStringLiteral("Print"), QStringLiteral("Print Pictures Selected"));
    PrtOpenBtn = captioned<TextButton>(this, QStringLiteral("PrtOpenBtn"), 4080, 4365, 1020, 405,
                                       QStringLiteral("Open"), QStringLiteral("Open Print File with Print Options"));
    PrintSaveBtn = captioned<TextButton>(this, QStringLiteral("PrintSaveBtn"), 3000, 4860, 1020, 405,
                                         QStringLiteral("Save"),
                                         QStringLiteral("Save Pictures Selected and Print Options"));
    PrintHelpBtn =
        captioned<TextButton>(this, QStringLiteral("PrintHelpBtn"), 4080, 4860, 1020, 405,
                              QStringLiteral("Help"), QStringLiteral("Help with Printing Pictures"));
    connect(PrtClearBtn, &QPushButton::clicked, this, [this] { PrtClearBtn_Click(); });
    connect(PrtDeleteBtn, &QPushButton::clicked, this, [this] { PrtDeleteBtn_Click(); });
    connect(PrintPictsBtn, &QPushButton::clicked, this, [this] { PrintPictsBtn_Click(); });
    connect(PrtOpenBtn, &QPushButton::clicked, this, [this] { PrtOpenBtn_Click(); });
    connect(PrintSaveBtn, &QPushButton::clicked, this, [this] { PrintSaveBtn_Click(); });
    // The panel does not open help; it only forwards the press to whoever listens.
    connect(PrintHelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(); });

    // The current picture's fields.
    SSFrame1[0] = make<StyledFrame>(this, QStringLiteral("SSFrame1(0)"), 5325, 975, 2775, 4275);
    // Each row pairs a label index with a field index and a top. The label sits 15 lower than its
    // field so their texts line up. Fields 4 and 7 are made separately because their shapes
    // differ.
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
    label(SSFrame1[0], 7, 150, 1980, 2475, 285, "Image Text to Print for Image");
    field(SSFrame1[0], 4, 150, 2310, 1500, "Enter Label to print near picture");
    Text1[4]->setMaxLength(100);
    PrtTFontBtn[1] = iconButton(SSFrame1[0], QStringLiteral("PrtTFontBtn(1)"), 1710, 2265, 405, 405,
                                QStringLiteral("Select Font for Picture Label"), QStringLiteral("F"));
    PrtTColrBtn[1] = iconButton(SSFrame1[0], QStringLiteral("PrtTColrBtn(1)"), 2160, 2265, 405, 405,
                                QStringLiteral("Select Font Color for Pcture Label"), QStringLiteral("C"));
    for (int i = 0; i < 2; ++i) {
        connect(PrtTFontBtn[static_cast<size_t>(i)], &QToolButton::clicked, this, [this, i] { PrtTFontBtn_Click(i); });
        connect(PrtTColrBtn[static_cast<size_t>(i)], &QToolButton::clicked, this, [this, i] { PrtTColrBtn_Click(i); });
    }
    // Below the buttons, wide enough for its whole caption.
    CHKADJSIZE = captioned<StyledCheckBox>(
        this, QStringLiteral("CHKADJSIZE"), 3000, 5355, 5100, 300,
        QStringLiteral("Adjust for Image Aspect Ratio and Position"),
        QStringLiteral("Change Size and Position when changing Width or Height of Image"));
    // All eight fields, the page title included, send their focus events through eventFilter.
    for (QLineEdit* f : Text1) f->installEventFilter(this);
    // The topic is set on both the button and the panel, so help finds it from either.
    PrintHelpBtn->setProperty("HelpContextID", HELP_TOPIC);
    setProperty("HelpContextID", HELP_TOPIC);

    // These aliases point at the same widgets as the array entries and never at copies.
    SSFrame1_0 = SSFrame1[0];
    Label4_0 = Label4[0];
    Label4_11 = Label4[11];
    Text1_7 = Text1[7];

    // The designed places, from which every zoom of the preview is laid out afresh.
    QRect extent;
    // Only direct children are recorded. Label4[12] lives inside the preview frame, so it is added
    // on its own below.
    for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_designed.insert(c, c->geometry());
        extent = extent.united(c->geometry());
    }
    m_designed.insert(Label4[12], Label4[12]->geometry());
    // As much room right of and below the controls as left of and above them.
    m_designedExtent = QSize(extent.right() + 1 + extent.left(), extent.bottom() + 1 + extent.top());

    // What the user changes of the page: its list on every road (the tab, the toolbar, the selection
    // window), what is typed into the fields, the bars moved and the layout across. Code that fills the
    // fields or opens a file marks nothing for long: the open ends with the page kept.
    QAbstractItemModel* listModel = List3->model();
    // Model signals fire for code as well as the user, so any list change, whether added by code,
    // deleted or cleared, marks the page.
    connect(listModel, &QAbstractItemModel::rowsInserted, this, [this] { markPageChanged(); });
    connect(listModel, &QAbstractItemModel::rowsRemoved, this, [this] { markPageChanged(); });
    connect(listModel, &QAbstractItemModel::rowsMoved, this, [this] { markPageChanged(); });
    connect(listModel, &QAbstractItemModel::modelReset, this, [this] { markPageChanged(); });
    // textEdited, actionTriggered and clicked fire only on user actions, not on setText, setValue
    // or setChecked. Code that fills these controls therefore marks nothing.
    for (QLineEdit* f : Text1) connect(f, &QLineEdit::textEdited, this, [this] { markPageChanged(); });
    for (QScrollBar* bar : {PRTHScroll1, PRTVScroll1})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { markPageChanged(); });
    connect(CHKPRNTACCROSS, &QAbstractButton::clicked, this, [this] { markPageChanged(); });
    // The controls as built count as the kept page.
    keepPage();
}

QString PrintPanel::losePageText() {
    return QStringLiteral("The Print Page has Changes that are not Saved. Do you want to Lose them?");
}

bool PrintPanel::mayLosePage() const {
    // An unchanged page is lost without asking. Otherwise the user's answer decides.
    if (!m_pageChanged) return true;
    return dialogs::askToReplace(losePageText(), dialogs::Question);
}

bool PrintPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The loop covers all eight fields and stops at the first match. An unwatched object falls
        // through unchanged.
        for (int i = 0; i < 8; ++i) {
            if (watched != Text1[static_cast<size_t>(i)]) continue;
            if (event->type() == QEvent::FocusIn)
                Text1_GotFocus(i);
            else
                Text1_LostFocus(i);
            break;
        }
    }
    // The base filter always gets the event as well, so focus still reaches the field.
    return GradientPanel::eventFilter(watched, event);
}

void PrintPanel::InitFormVariables(const QFont& mainFont) {
    m_mainFont = mainFont;
    PRT_ROWS = 1;
    PRT_COUNT = 1;
    PRT_COLUMNS = 1;
    PRTACROSS_FLG = false;
    InitPrintArrays();
    // This clears a global flag that other panels also read, so events are no longer suppressed
    // once start values are set.
    G().SUPPRESSEVENTS_FLG = false;
    PRTCUR_INDEX = 0;
    // Labels start in the entry text colour and the main font's family and size, with bold
    // following the global flag and italic off.
    PRTLABEL_COLOR = resolved(G().ENTRYTEXT_COLOR);
    PRTLABEL_FONT = mainFont.family();
    PRTLABEL_SIZE = mainFont.pointSizeF();
    PRTLABEL_BOLD = G().BOLDFONT_FLG;
    PRTLABEL_ITALIC = false;
    PRTCOL2_LEFT = 0;
    LABELEDIT_FLG = false;
    // Start values reset the page, so they count as unchanged and the next Open asks nothing.
    keepPage();
}

QString PrintPanel::paperCaption(const QPageSize& paper) {
    // Letter and Legal are named by their inch sizes. Any other paper uses QPageSize's own name,
    // so A4 shows " Paper A4". The leading blank keeps the caption off the frame's edge.
    switch (paper.id()) {
    case QPageSize::Letter:
        return QStringLiteral(" Paper 8 1/2 x 11");
    case QPageSize::Legal:
        return QStringLiteral(" Paper 8 1/2 x 14");
    default:
        return QStringLiteral(" Paper ") + paper.name();
    }
}

void PrintPanel::ShowPaperName() {
    // Reads the paper from the printer set-up's current page layout.
    SSFrame1[1]->setTitle(paperCaption(dialogs::setupPrinter().pageLayout().pageSize()));
}

void PrintPanel::showEvent(QShowEvent* event) {
    // The base show runs first. The caption is renewed on every show, not only the first.
    GradientPanel::showEvent(event);
    // The set-up may have changed the paper since the page was last shown.
    ShowPaperName();
}

} // namespace kv
