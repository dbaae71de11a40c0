#include "print/printpanel.h"

#include "platform/designform.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "print/chooseimage.h"
#include "print/printpreviews.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include "browse/thumbnails.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;
using printlayout::down;
using printlayout::fieldValue;
using printlayout::near;
using printlayout::number;
using printlayout::Rect;

namespace {


// Raises a flag for the length of a scope, and lowers it again whatever happens.
class Raised {
  public:
    explicit Raised(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Raised() { m_flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

  private:
    bool& m_flag;
};

bool& suppressEvents() { return G().SUPPRESSEVENTS_FLG; }

QString framedPath(const QString& path) { return QStringLiteral("  ") + path + QStringLiteral("  "); }

// The path a frame caption holds between its two blanks on each side.
QString unframedPath(const QString& caption) {
    if (caption.startsWith(QLatin1String("  ")) && caption.endsWith(QLatin1String("  ")) && caption.size() >= 4)
        return caption.mid(2, caption.size() - 4);
    return caption.trimmed();
}

VbColor resolved(VbColor c) { return fromQColor(toQColor(c)); }

} // namespace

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
// The tab

PrintPanel::PrintPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(2)"));
    setFont(design::designFont());
    m_mainFont = font();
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
    // The pictures lie over the slot frame.
    for (int i = 0; i < MAX_PICTURES; ++i) {
        auto* picture = make<PreviewPicture>(SSFrame1[1], QStringLiteral("Image5(%1)").arg(i), 150, 540, 900, 900);
        picture->hide();
        Image5[static_cast<size_t>(i)] = picture;
        connect(picture, &ImageView::Click, this, [this, i] { Image5_Click(i); });
    }
    // The title preview stands whole below the frame's caption, and the page's pictures are shown that
    // much lower, so no picture of the first row lies under the title.
    {
        QFont caption = SSFrame1[1]->font();
        caption.setBold(true);
        const int titleTop = std::max(Label4[12]->y(), QFontMetrics(caption).height() + 4);
        const int titleHeight = std::max(Label4[12]->height(), QFontMetrics(Label4[12]->font()).height() + 2);
        Label4[12]->setGeometry(Label4[12]->x(), titleTop, Label4[12]->width(), titleHeight);
        m_titleTop = titleTop;
        m_titleHeight = titleHeight;
        m_previewShift = std::max(0, titleTop + titleHeight + 2 - previewPixels({0, printlayout::FIRST_SLOT_TOP, 0, 0}).y());
        SSFrame1[1]->resize(SSFrame1[1]->width(), SSFrame1[1]->height() + m_previewShift);
    }
    Label4[12]->raise();
    PRTVScroll1 = make<QScrollBar>(this, QStringLiteral("PRTVScroll1"), 225, 975, 195, 2625, Qt::Vertical);
    PRTHScroll1 = make<QScrollBar>(this, QStringLiteral("PRTHScroll1"), 450, 3630, 2175, 195, Qt::Horizontal);
    for (QScrollBar* bar : {PRTVScroll1, PRTHScroll1}) {
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->hide();
    }
    connect(PRTHScroll1, &QScrollBar::valueChanged, this, [this] { PRTHScroll1_Change(); });
    connect(PRTVScroll1, &QScrollBar::valueChanged, this, [this] { PRTVScroll1_Change(); });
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
    RDIMAGE[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(RDIMAGE[static_cast<size_t>(i)], &QRadioButton::toggled, this,
                [this, i](bool on) { RDIMAGE_Click(i, on); });

    // The print list and the page commands.
    label(this, 1, 3000, 975, 2100, 285, "Pictures to Print (8 Max)");
    List3 = make<QListWidget>(this, QStringLiteral("List3"), 3000, 1275, 2100, 1950);
    List3->setToolTip(QStringLiteral("List of the pictures to print on the page"));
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
    connect(PrintHelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(); });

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
    for (QLineEdit* f : Text1) f->installEventFilter(this);
    PrintHelpBtn->setProperty("HelpContextID", HELP_TOPIC);
    setProperty("HelpContextID", HELP_TOPIC);

    SSFrame1_0 = SSFrame1[0];
    Label4_0 = Label4[0];
    Label4_11 = Label4[11];
    Text1_7 = Text1[7];

    // The designed places, from which every zoom of the preview is laid out afresh.
    QRect extent;
    for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_designed.insert(c, c->geometry());
        extent = extent.united(c->geometry());
    }
    m_designed.insert(Label4[12], Label4[12]->geometry());
    // As much room right of and below the controls as left of and above them.
    m_designedExtent = QSize(extent.right() + 1 + extent.left(), extent.bottom() + 1 + extent.top());
}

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

bool PrintPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 8; ++i) {
            if (watched != Text1[static_cast<size_t>(i)]) continue;
            if (event->type() == QEvent::FocusIn)
                Text1_GotFocus(i);
            else
                Text1_LostFocus(i);
            break;
        }
    }
    return GradientPanel::eventFilter(watched, event);
}

void PrintPanel::InitFormVariables(const QFont& mainFont) {
    m_mainFont = mainFont;
    PRT_ROWS = 1;
    PRT_COUNT = 1;
    PRT_COLUMNS = 1;
    PRTACROSS_FLG = false;
    InitPrintArrays();
    G().SUPPRESSEVENTS_FLG = false;
    PRTCUR_INDEX = 0;
    PRTLABEL_COLOR = resolved(G().ENTRYTEXT_COLOR);
    PRTLABEL_FONT = mainFont.family();
    PRTLABEL_SIZE = mainFont.pointSizeF();
    PRTLABEL_BOLD = G().BOLDFONT_FLG;
    PRTLABEL_ITALIC = false;
    PRTCOL2_LEFT = 0;
    LABELEDIT_FLG = false;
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

// ---------------------------------------------------------------------------------------------------
// The page

void PrintPanel::clearEntry(int i) {
    const auto k = static_cast<size_t>(i);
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
    PRT_PLACED[k] = false;
    PRT_COLUMN[k] = 0;
}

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
        List3->clear();
    }
    for (PreviewPicture* p : Image5) {
        p->hide();
        p->setHighlighted(false);
    }
    for (int i = 0; i < MAX_PICTURES; ++i) clearEntry(i);
    SSFrame3->hide();
    SSFrame1_0->setTitle(QString());
    Label4[2]->setText(QString());
    PRTHScroll1->hide();
    PRTVScroll1->hide();
    LABELEDIT_FLG = false;
}

// Takes entry s out of the list and moves the settings of the pictures behind it up by one.
void PrintPanel::removeEntryAndShift(int s) {
    const int n = List3->count();
    {
        Raised quiet(suppressEvents());
        delete List3->takeItem(s);
    }
    for (int i = s; i <= n - 2; ++i) {
        copyEntry(i + 1, i);
        Raised off(PREVIEWCLICKOFF_FLG);
        auto* to = Image5[static_cast<size_t>(i)];
        auto* from = Image5[static_cast<size_t>(i + 1)];
        to->bitmap().setImage(from->bitmap().image());
    }
    if (n - 1 >= 0) clearEntry(n - 1);
}

void PrintPanel::InitPrint() {
    if (List3->count() == 0) return;
    const int n = List3->count();
    PRT_COUNT = n;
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
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        previews = printpreviews::load(paths);
    }
    for (PreviewPicture* p : Image5) p->setHighlighted(false);

    int placed = 0;
    int i = 0;
    while (i < n && i < List3->count()) {
        const auto k = static_cast<size_t>(i);
        PRT_SLOTTOP[k] = 0;
        PRT_PLACED[k] = false;
        PreviewPicture* view = Image5[k];
        const printpreviews::Preview& pv = previews[k];
        const QString entry = List3->item(i)->text();
        try {
            if (pv.error != 0) {
                view->hide();
                const int answer = MsgBox(QStringLiteral("Picture cannot be Printed - ") + entry +
                                              QStringLiteral(" DO you want to remove Picture from the list? "),
                                          dialogs::YesNo);
                if (answer == dialogs::AnswerYes) {
                    // The entry goes as Delete takes it; the next one now stands at this position.
                    removeEntryAndShift(i);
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
    for (int j = List3->count(); j < MAX_PICTURES; ++j) Image5[static_cast<size_t>(j)]->hide();

    if (List3->count() > 0) {
        SSFrame3->show();
        PRTVScroll1->show();
        PRTHScroll1->show();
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
        const Rect slot = printlayout::slotFor(PRT_ROWS, PRT_COLUMNS, PRTSLOT_TOP, PRTCOL_LEFT);
        setSlotRect(slot);
        const printlayout::Size counted = printlayout::countedSize(bitmapWidth, bitmapHeight);
        PRTBMP_WIDTH = counted.width;
        PRTBMP_HEIGHT = counted.height;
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
        if (PRTACROSS_FLG) {
            r.left = down(fieldValue(Text1[3]->text())) + slot.left;
            PRTCOL_LEFT = slot.width + slot.left;
            if (placed == 0) PRTCOL2_LEFT = static_cast<int>(near(PRTCOL_LEFT));
            if (placed % 2 == 1) {
                PRTCOL_LEFT = 0;
                PRTSLOT_TOP = static_cast<int>(near(slot.top + slot.height));
            }
        } else {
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
        setLabelPlace(labelPlace.left, labelPlace.top, 70.0 * Text1[4]->text().size());
        applyLabelVisibility(i);
    });
}

void PrintPanel::AddPrintPicture() {
    bool chosen = false;
    guarded([&] { chosen = ChooseImageFile(); });
    if (!chosen) return;
    if (List3->count() >= MAX_PICTURES) return;
    guarded([&] { StorePrintPictureSettings(PRTCUR_INDEX); });
    guarded([&] {
        Raised quiet(suppressEvents());
        List3->addItem(PRTPICT_PATH);
    });
    guarded([&] { SSFrame1_0->setTitle(framedPath(PRTPICT_PATH)); });
    guarded([&] { InitPrint(); });
}

bool PrintPanel::ChooseImageFile() {
    return kv::ChooseImageFile(window(), PRTPICT_PATH, CHOOSEFILTER_INDEX);
}

// ---------------------------------------------------------------------------------------------------
// Editing the current picture

void PrintPanel::applyLabelVisibility(int i) {
    // A label far down the preview would show over the frame's edge: it takes the background colour.
    const double top = labelPlace.top + PRT_SLOTTOP[static_cast<size_t>(std::clamp(i, 0, ENTRIES - 1))];
    style::setTextColor(Label4[10], top > 2000 ? G().MAINBACK_COLOR : G().MAINTEXT_COLOR);
}

void PrintPanel::SelectPrintPicture(int i) {
    if (i < 0 || i >= List3->count() || i >= MAX_PICTURES) return;
    try {
        SSFrame1_0->setTitle(framedPath(List3->item(i)->text()));
        // Only the current picture is framed, whichever was framed before.
        for (int j = 0; j < MAX_PICTURES; ++j) Image5[static_cast<size_t>(j)]->setHighlighted(j == i);
        PlacePrintSlot(i);
        LoadPrintPictureSettings(i);
        applyLabelVisibility(i);
        SSFrame1_0->update();
    } catch (...) {
        // What was set stays set.
    }
}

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
        setLabelPlace(down(fieldValue(Text1[6]->text())), down(fieldValue(Text1[5]->text())),
                      100.0 * Text1[4]->text().size());
        // The slot's left of this picture's column, also while another picture's slot is shown.
        const double slotLeft = printlayout::SLOT_MARGIN / 2 + columnOffset(i);
        Rect r;
        r.height = down(fieldValue(Text1[0]->text()));
        r.width = down(fieldValue(Text1[1]->text()));
        r.top = down(fieldValue(Text1[2]->text())) + PRT_SLOTTOP[k];
        r.left = slotLeft + down(fieldValue(Text1[3]->text()));
        setImageRect(i, r);
        PRTPICT_WIDTH = PRT_WIDTH[k];
        PRTPICT_HEIGHT = PRT_HEIGHT[k];
    } catch (...) {
        // What was set stays set.
    }
}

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

void PrintPanel::PlacePrintSlot(int i) {
    Rect r = slotRect;
    r.top = PRT_SLOTTOP[static_cast<size_t>(std::clamp(i, 0, ENTRIES - 1))];
    r.left = printlayout::SLOT_MARGIN / 2 + columnOffset(i);
    setSlotRect(r);
    PlacePrintScrollBars(i);
}

void PrintPanel::PlacePrintScrollBars(int i) {
    if (i < 0 || i >= MAX_PICTURES) return;
    Raised quiet(suppressEvents());
    try {
        placeScrollBarGeometry();
        const Rect& pic = imageRect[static_cast<size_t>(i)];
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
    const int hLeft = PRTACROSS_FLG && slotRect.width < slotRect.left ? previewPixels({double(PRTCOL2_LEFT), 0, 0, 0}).x()
                                                                       : -150 / TWIPS_PER_PIXEL;
    PRTHScroll1->setGeometry(page.left() + hLeft, page.bottom() + 1 + 60 / TWIPS_PER_PIXEL,
                             slot.width() + 300 / TWIPS_PER_PIXEL, thick);
    // Never above the page: a slot at the top (a picture that could not be laid out has none) would put the
    // bar over the frame's caption.
    const int vTop = page.top() + slot.top() - 175 / TWIPS_PER_PIXEL;
    const int vBottom = vTop + slot.height() + 300 / TWIPS_PER_PIXEL;
    const int top = std::max(vTop, page.top());
    PRTVScroll1->setGeometry(page.left() - 250 / TWIPS_PER_PIXEL - 1, top, thick, std::max(thick, vBottom - top));
}

void PrintPanel::RDIMAGE_Click(int i, bool chosen) {
    Raised quiet(suppressEvents());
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

void PrintPanel::PRTHScroll1_Change() {
    if (G().SUPPRESSEVENTS_FLG) return;
    const int cur = PRTCUR_INDEX;
    if (cur < 0 || cur >= MAX_PICTURES) return;
    const double v = PRTHScroll1->value() / 100.0;
    const double c = columnOffset(cur);
    Rect r = imageRect[static_cast<size_t>(cur)];
    const double sW = slotRect.width, sL = slotRect.left;
    if (sizeMode()) {
        r.width = down(v * sW - (r.left - c));
        Text1[1]->setText(number(down(r.width) + 90));
    } else {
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
        r.height = down(v * sH - (r.top - sT));
        Text1[0]->setText(number(down(r.height) + 25));
    } else {
        if (sW == 0) return;
        const double p = down(100 * r.left / sW);
        r.top = down(v * sH) + PRT_SLOTTOP[static_cast<size_t>(cur)] - p;
        Text1[2]->setText(number(down(v * sH - p) + 30));
    }
    setImageRect(cur, r);
}

void PrintPanel::List3_Click() {
    if (List3->count() == 0 || List3->currentRow() < 0 || G().SUPPRESSEVENTS_FLG) return;
    const int s = List3->currentRow();
    StorePrintPictureSettings(PRTCUR_INDEX);
    SelectPrintPicture(s);
    PRTCUR_INDEX = s;
}

void PrintPanel::Image5_Click(int i) {
    if (PREVIEWCLICKOFF_FLG) return;
    guarded([&] { StorePrintPictureSettings(PRTCUR_INDEX); });
    guarded([&] { SelectPrintPicture(i); });
    guarded([&] { setCurrentRowQuietly(i); });
    guarded([&] { PRTCUR_INDEX = List3->currentRow(); });
}

void PrintPanel::Text1_GotFocus(int i) {
    Raised quiet(suppressEvents());
    if ((i == 0 || i == 1) && !RDIMAGE[0]->isChecked()) RDIMAGE[0]->setChecked(true);
    if ((i == 2 || i == 3) && !RDIMAGE[1]->isChecked()) RDIMAGE[1]->setChecked(true);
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
        if (PRT_HEIGHT[k] == x) return;
        guarded([&] {
            if (s.height <= 0) return;
            const double r = x / s.height;
            const double a = (pic.top - s.top) / s.height;
            if (a + r < 1) {
                PRTVScroll1->setValue(static_cast<int>(down(100 * a) + down(100 * r)));
                PRT_HEIGHT[k] = fieldValue(Text1[0]->text());
            }
        });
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
        setLabelPlace(labelPlace.left, labelPlace.top, 70.0 * Text1[4]->text().size());
        break;
    case 5:
        setLabelPlace(labelPlace.left, down(fieldValue(Text1[5]->text())), labelPlace.width);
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
    if (!CHKADJSIZE->isChecked()) return;
    const double newH = fieldValue(Text1[0]->text());
    const double newW = fieldValue(Text1[1]->text());
    const auto r = printlayout::adjustAspect(newW, newH, PRTPICT_WIDTH, PRTPICT_HEIGHT);
    if (!r) return;
    if (newW / PRTPICT_WIDTH != 1) Text1[0]->setText(number(r->height));
    if (newH / PRTPICT_HEIGHT != 1) Text1[1]->setText(number(r->width));
    PRTPICT_WIDTH = r->baseWidth;
    PRTPICT_HEIGHT = r->baseHeight;
    const int cur = PRTCUR_INDEX;
    if (cur < 0 || cur >= MAX_PICTURES) return;
    Rect pic = imageRect[static_cast<size_t>(cur)];
    pic.height = down(fieldValue(Text1[0]->text()));
    pic.width = down(fieldValue(Text1[1]->text()));
    setImageRect(cur, pic);
}

// ---------------------------------------------------------------------------------------------------
// Commands

void PrintPanel::PrtTFontBtn_Click(int index) {
    QLineEdit* box = index == 0 ? Text1[7] : Text1[4];
    try {
        dialogs::CommonDialog dialog;
        QFont start = box->font();
        start.setPointSizeF(PRTLABEL_SIZE > 0 ? PRTLABEL_SIZE : start.pointSizeF());
        start.setBold(PRTLABEL_BOLD);
        start.setItalic(PRTLABEL_ITALIC);
        dialog.Font = start;
        if (!dialog.ShowFont()) return; // a cancel changes nothing
        const QFont chosen = dialog.Font;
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
        const VbColor chosen = resolved(dialog.Color);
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
    InitPrint();
}

void PrintPanel::PrtClearBtn_Click() {
    InitPrintArrays();
    Text1[7]->setText(QString());
    Label4[12]->setText(QStringLiteral("Page Title"));
}

void PrintPanel::PrtDeleteBtn_Click() {
    if (List3->count() == 0) return;
    const int s = List3->currentRow();
    if (s >= 0) {
        StorePrintPictureSettings(PRTCUR_INDEX);
        removeEntryAndShift(s);
        setCurrentRowQuietly(s > 0 && List3->count() > 0 ? s - 1 : -1);
        PRT_COUNT = std::max(0, PRT_COUNT - 1);
    }
    InitPrint();
    const int n = List3->count();
    if (n < MAX_PICTURES) Image5[static_cast<size_t>(n)]->hide();
    if (n == 0) {
        // An empty page shows no slot, bars or current picture.
        SSFrame3->hide();
        PRTHScroll1->hide();
        PRTVScroll1->hide();
        for (PreviewPicture* p : Image5) p->setHighlighted(false);
    }
}

// ---------------------------------------------------------------------------------------------------
// Printing the page

void PrintPanel::restoreAfterPrint() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    PrintPictsBtn->setEnabled(true);
    G().SUPPRESSEVENTS_FLG = false;
}

QString PrintPanel::replacePrintFileText(const QString& file) {
    return QStringLiteral("File - ") + file +
           QStringLiteral(" already Exists. Do you want to Replace the File? Answer No to choose another File or "
                          "Printer.");
}

void PrintPanel::PrintPictsBtn_Click() {
    if (List3->count() == 0) {
        MsgBox(QStringLiteral("No Pictures Selected to Print"));
        return;
    }
    QPrinter& printer = dialogs::setupPrinter();
    bool choose = !PagePrinter::hasTarget(printer); // no printer at all: the user picks one or a PDF file
    if (const QString file = PagePrinter::outputFile(printer); !choose && !file.isEmpty() && QFileInfo::exists(file) && !QFileInfo(file).isDir()) {
        // A print to a file never replaces an earlier one unasked; No lets the user pick another name.
        const int answer = MsgBox(replacePrintFileText(file), dialogs::YesNoCancel);
        if (answer == dialogs::AnswerCancel) return;
        choose = answer != dialogs::AnswerYes;
    }
    if (choose && !dialogs::responder().printer({QStringLiteral("Print Pictures"), false})) return;
    StorePrintPictureSettings(PRTCUR_INDEX);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintPictsBtn->setEnabled(false);
    G().SUPPRESSEVENTS_FLG = true;
    Label4[0]->hide();
    Label4[11]->setText(QStringLiteral("Printing Pictures"));
    Label4[11]->show();
    try {
        PagePrinter out(printer);
        out.begin();
        const double W = out.pageWidth();
        const double H = out.pageHeight();
        // One factor for both directions: separate ones would stretch every picture to the paper's shape.
        const printlayout::PaperMapping paper = printlayout::paperMapping(W, H);
        PRTSCALE_X = paper.twipsPerPixel;
        PRTSCALE_Y = paper.twipsPerPixel;

        const QFont titleFont = Text1[7]->font();
        out.setFont(titleFont.family(), titleFont.pointSizeF(), titleFont.bold(), titleFont.italic());
        out.setTextColor(fromQColor(style::textColor(Text1[7])));
        const QString title = Text1[7]->text().trimmed();
        out.CurrentX = static_cast<double>(near((W - static_cast<double>(near(out.textWidth(title)))) / 2));
        out.CurrentY = paper.offsetY + 1.5;
        out.printLine(title);

        const double C = 200 / PRTSCALE_Y;
        const int n = std::min(PRT_COUNT, List3->count());
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<size_t>(i);
            if (!PRT_PLACED[k]) continue; // no picture was laid out for this entry
            const double T = paper.offsetY + PRT_TOP[k] / PRTSCALE_Y + PRT_SLOTTOP[k] / PRTSCALE_Y - C;
            const double LT = paper.offsetY + PRT_LABELTOP[k] / PRTSCALE_Y + PRT_SLOTTOP[k] / PRTSCALE_Y - C;
            // Lefts are kept from the slot's inner edge: the slot's margin puts them where the preview has them.
            const double margin = paper.offsetX + printlayout::SLOT_MARGIN / 2 / PRTSCALE_X;
            double L = margin + PRT_LEFT[k] / PRTSCALE_X;
            double LL = margin + PRT_LABELLEFT[k] / PRTSCALE_X;
            if (PRTACROSS_FLG && PRT_COLUMN[k] == 1) {
                L += PRTCOL2_LEFT / PRTSCALE_X;
                LL += PRTCOL2_LEFT / PRTSCALE_X;
            }
            const int HH = static_cast<int>(std::floor(PRT_HEIGHT[k] / PRTSCALE_Y));
            const int WW = static_cast<int>(std::floor(PRT_WIDTH[k] / PRTSCALE_X));
            const QRect target(static_cast<int>(std::floor(L)), static_cast<int>(std::floor(T)), WW, HH);
            if (WW > 0 && HH > 0) {
                // One picture at a time, decoded at the size it is printed.
                const browse::ThumbnailResult picture =
                    browse::makeThumbnail(List3->item(i)->text().trimmed(), target.size(), 24);
                if (picture.status != 0) throwImagingError(picture.status);
                out.drawImage(target, picture.image);
            }
            out.CurrentX = LL;
            out.CurrentY = LT;
            out.setFont(PRT_LABELFONT[k], PRT_LABELSIZE[k], PRT_LABELBOLD[k], PRT_LABELITALIC[k]);
            out.setTextColor(PRT_LABELCOLOR[k]);
            out.printLine(PRT_LABEL[k]);
        }
        out.endDoc();
    } catch (...) {
        restoreAfterPrint();
        MsgBox(QStringLiteral("Error when Printing Image - Check Image Size and Aspect Ratio"));
        Label4[0]->show();
        Label4[11]->hide();
        return;
    }
    restoreAfterPrint();
    Label4[11]->setText(QStringLiteral("Printing Complete"));
}

// ---------------------------------------------------------------------------------------------------
// Print layout files

QString PrintPanel::printFilesFolder() const { return QDir(G().PROGRAM_PATH).filePath(QStringLiteral("PrintFiles")); }

void PrintPanel::printFileFailure(const KvError& e, const QString& path) {
    MsgBox(e.colonText() + QStringLiteral(" - ") + path);
}

bool PrintPanel::ChoosePrintFile() {
    try {
        dialogs::CommonDialog dialog;
        const bool open = PRTFILE_MODE == QLatin1String("O");
        // Only the name is used, always in the print-files folder: the title says which folder that is.
        dialog.DialogTitle =
            (open ? QStringLiteral("Open Print File from ") : QStringLiteral("Save Print File in ")) +
            printFilesFolder();
        dialog.DefaultExt = QStringLiteral("PRT");
        dialog.Filter = QStringLiteral("Print File (*.PRT)| *.PRT");
        dialog.FileName = PRTFILE_NAME;
        dialog.InitDir = printFilesFolder();
        dialog.FileMustExist = open;
        // The dialog's own question would be about the file it shows, which is not the one written when
        // the user browsed elsewhere: the file really replaced is asked about below.
        dialog.OverwritePrompt = false;
        dialog.CancelError = true;
        if (open)
            dialog.ShowOpen();
        else
            dialog.ShowSave();
        const QString chosen = dialog.FileName.trimmed();
        if (chosen.isEmpty()) return false;
        const QString name = QFileInfo(chosen).fileName();
        QString target;
        try {
            target = printfile::pathInFolder(printFilesFolder(), name.isEmpty() ? chosen : name);
        } catch (const KvError& e) {
            printFileFailure(e, chosen);
            return false;
        }
        if (!open) {
            const QFileInfo existing(target);
            if ((existing.exists() || existing.isSymLink()) &&
                MsgBox(QStringLiteral("File - ") + target +
                           QStringLiteral(" already Exists. Do you want to Replace the File?"),
                       dialogs::YesNo | dialogs::Exclamation) != dialogs::AnswerYes)
                return false;
        }
        PRTFILE_NAME = name;
        return true;
    } catch (...) {
        return false;
    }
}

void PrintPanel::SavePrintFile(const QString& name) {
    QString path = name;
    try {
        path = printfile::pathInFolder(printFilesFolder(), name);
        QDir().mkpath(printFilesFolder());
        printfile::Layout layout;
        const QFont tf = Text1[7]->font();
        layout.titleSize = tf.pointSizeF();
        layout.titleColor = fromQColor(style::textColor(Text1[7]));
        layout.title = Text1[7]->text();
        layout.titleFont = tf.family();
        layout.titleBold = tf.bold();
        layout.titleItalic = tf.italic();
        for (int i = 0; i < List3->count() && i < MAX_PICTURES; ++i) {
            const auto k = static_cast<size_t>(i);
            printfile::Picture p;
            p.left = PRT_LEFT[k];
            p.top = PRT_TOP[k];
            p.width = PRT_WIDTH[k];
            p.height = PRT_HEIGHT[k];
            p.labelSize = PRT_LABELSIZE[k];
            p.labelColor = PRT_LABELCOLOR[k];
            p.labelLeft = PRT_LABELLEFT[k];
            p.labelTop = PRT_LABELTOP[k];
            p.path = PRT_PATH[k];
            p.label = PRT_LABEL[k];
            p.labelFont = PRT_LABELFONT[k];
            p.labelBold = PRT_LABELBOLD[k];
            p.labelItalic = PRT_LABELITALIC[k];
            layout.pictures.push_back(p);
        }
        printfile::write(path, layout);
    } catch (const KvError& e) {
        printFileFailure(e, path);
    }
}

bool PrintPanel::LoadPrintFile(const QString& name, printfile::Layout& layout) {
    QString path = name;
    try {
        path = printfile::pathInFolder(printFilesFolder(), name);
        layout = printfile::read(path);
        return true;
    } catch (const KvError& e) {
        printFileFailure(e, path);
        return false;
    }
}

void PrintPanel::applyPrintLayout(const printfile::Layout& layout) {
    {
        Raised quiet(suppressEvents());
        for (size_t i = 0; i < layout.pictures.size() && i < MAX_PICTURES; ++i) {
            const printfile::Picture& p = layout.pictures[i];
            PRT_LEFT[i] = p.left;
            PRT_TOP[i] = p.top;
            PRT_WIDTH[i] = p.width;
            PRT_HEIGHT[i] = p.height;
            PRT_LABELSIZE[i] = p.labelSize;
            PRT_LABELCOLOR[i] = p.labelColor;
            PRT_LABELLEFT[i] = p.labelLeft;
            PRT_LABELTOP[i] = p.labelTop;
            PRT_PATH[i] = p.path;
            PRT_LABEL[i] = p.label;
            PRT_LABELFONT[i] = p.labelFont;
            PRT_LABELBOLD[i] = p.labelBold;
            PRT_LABELITALIC[i] = p.labelItalic;
            List3->addItem(p.path);
        }
    }
    Text1[7]->setText(layout.title);
    QFont f = Text1[7]->font();
    if (!layout.titleFont.isEmpty()) f.setFamily(layout.titleFont);
    if (layout.titleSize > 0) f.setPointSizeF(layout.titleSize);
    f.setBold(layout.titleBold);
    f.setItalic(layout.titleItalic);
    Text1[7]->setFont(f);
    style::setTextColor(Text1[7], layout.titleColor);
    Label4[12]->setText(layout.title);
}

void PrintPanel::PrtOpenBtn_Click() {
    PRTFILE_MODE = QStringLiteral("O");
    if (!ChoosePrintFile()) return;
    printfile::Layout layout;
    if (!LoadPrintFile(PRTFILE_NAME, layout)) return; // the page stays as it was
    InitPrintArrays();
    applyPrintLayout(layout);
    // Each entry remembers its place in the file, so the entries the pass removes stay removed below.
    for (int i = 0; i < List3->count(); ++i) List3->item(i)->setData(Qt::UserRole, i);
    InitPrint();
    printfile::Layout kept = layout;
    kept.pictures.clear();
    for (int i = 0; i < List3->count(); ++i) {
        bool ok = false;
        const int at = List3->item(i)->data(Qt::UserRole).toInt(&ok);
        if (ok && at >= 0 && static_cast<size_t>(at) < layout.pictures.size())
            kept.pictures.push_back(layout.pictures[static_cast<size_t>(at)]);
    }
    // The stored places, sizes and labels replace the computed ones.
    {
        Raised quiet(suppressEvents());
        List3->clear();
    }
    applyPrintLayout(kept);
    for (int i = 0; i < List3->count(); ++i) LoadPrintPictureSettings(i);
    if (List3->count() == 0) return;
    PRTCUR_INDEX = 0;
    SelectPrintPicture(0);
    setCurrentRowQuietly(0);
}

void PrintPanel::PrintSaveBtn_Click() {
    PRTFILE_MODE = QStringLiteral("S");
    StorePrintPictureSettings(PRTCUR_INDEX);
    if (ChoosePrintFile()) SavePrintFile(PRTFILE_NAME);
}

} // namespace kv
