/*
 * A modal dialog edits the HTML page settings held on the DistributePanel it is given: picture
 * height and width, background and text colours, aspect ratio, local or web use, and the zip
 * option. The constructor copies the panel's fields into the controls, and only OKBtn_Click writes
 * them back, after checking the size ranges; Cancel leaves the panel untouched. Colours are
 * "#RRGGBB" text on the panel and VbColor values in the dialog, converted through a 48-entry table
 * by HTMLToColor and ColorToHTML. An event filter on the dialog and its children sends
 * double-clicks on the two colour boxes to a colour picker and key events to dialogKey.
 */
#include "batch/htmloptions.h"

#include "batch/distributepanel.h"
#include "batch/htmlpages.h"
#include "core/modalhelp.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/enterkey.h"
#include "platform/widgets/styledwidgets.h"
#include "core/guard.h"
#include "core/windowtheme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

namespace kv {

namespace {

// The border and caption the design's outer size allows for (twips).
constexpr int BORDER_W = 125;
// Frame1 is the design size minus these: 6600 - 125 = 6475 wide and 4170 - 390 = 3780 high.
constexpr int BORDER_H = 390;

// Each text is parsed into its colour value when FillHTMLColorTable builds the table.
const char* const TABLE_TEXTS[48] = {
    "#FF8080", "#FFFF80", "#80FF80", "#00FF80", "#80FFFF", "#0080FF", "#FF80C0", "#FF80FF",
    "#FF0000", "#FFFF00", "#80FF00", "#00FF40", "#00FFFF", "#0080C0", "#8080C0", "#FF00FF",
    "#804040", "#FF8040", "#00FF00", "#008080", "#004080", "#8080FF", "#800040", "#FF0080",
    "#800000", "#FF8000", "#008000", "#008040", "#0000FF", "#0000A0", "#800080", "#8000FF",
    "#400000", "#804000", "#004000", "#004040", "#000080", "#000040", "#400040", "#400080",
    "#000000", "#808000", "#808040", "#808080", "#408080", "#C0C0C0", "#400040", "#FFFFFF",
};

// "#RRGGBB" (either case) as a colour value; false for any other text.
bool readHexColor(const QString& text, VbColor& out) {
    // Anchored: '#' plus exactly six hex digits, so "#FFF" and "FFFFFF" are refused.
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!form.match(text).hasMatch()) return false;
    // Example: "#1020A0" reads as 0x1020A0, giving red 16, green 32, blue 160.
    const uint rgb = text.mid(1).toUInt(nullptr, 16);
    out = rgbColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
    return true;
}

} // namespace

// Rebuilt on each call; every text fits readHexColor's form, so each entry gets a value.
std::array<HTMLFeat1::ColorEntry, 48> HTMLFeat1::FillHTMLColorTable() {
    std::array<ColorEntry, 48> table;
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].text = QLatin1String(TABLE_TEXTS[i]);
        readHexColor(table[i].text, table[i].value);
    }
    return table;
}

// Returns the text of the first entry whose value matches.
QString HTMLFeat1::ColorToHTML(VbColor color) {
    for (const ColorEntry& e : FillHTMLColorTable())
        if (e.value == color) return e.text;
    // A colour outside the table keeps its own value rather than becoming an empty attribute.
    const QColor c = toQColor(color);
    // Fallback text is upper-case hex with two digits per channel: red 10, green 255, blue 0 gives
    // "#0AFF00".
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Table texts match exactly, case included. A text outside the table, such as "#ffffff", is parsed
// by readHexColor instead, and any text it refuses gives 0.
VbColor HTMLFeat1::HTMLToColor(const QString& text) {
    for (const ColorEntry& e : FillHTMLColorTable())
        if (e.text == text) return e.value;
    VbColor value = 0;
    return readHexColor(text, value) ? value : 0;
}

HTMLFeat1::HTMLFeat1(DistributePanel& tab, QWidget* parent) : QDialog(parent), m_tab(tab) {
    using design::make;
    setObjectName(QStringLiteral("HTMLFeat1"));
    setWindowTitle(QStringLiteral("Additional HTML Features"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // The dialog takes Frame1's size below, so these numbers fix its whole size.
    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 6600 - BORDER_W, 4170 - BORDER_H);
    // Fills Label1 slot i, 315 high, inside Frame1.
    auto label = [this](int i, int l, int t, int w, const char* text) {
        Label1[static_cast<size_t>(i)] = make<StyledLabel>(Frame1, QStringLiteral("Label1(%1)").arg(i), l, t, w, 315);
        Label1[static_cast<size_t>(i)]->setText(QLatin1String(text));
    };
    label(0, 240, 255, 1560, "Picture Height");
    Text1[0] = make<QLineEdit>(Frame1, QStringLiteral("Text1(0)"), 1860, 240, 900, 345);
    Text1[0]->setToolTip(QStringLiteral("Enter Picture Height"));
    label(1, 240, 705, 1560, "Picture Width");
    Text1[1] = make<QLineEdit>(Frame1, QStringLiteral("Text1(1)"), 1860, 690, 900, 345);
    Text1[1]->setToolTip(QStringLiteral("Enter Picture Width"));
    label(2, 3000, 255, 3300, "Select HTML Page/Text Colors:");
    Text2[0] = make<QLineEdit>(Frame1, QStringLiteral("Text2(0)"), 3000, 690, 1500, 345);
    Text2[0]->setToolTip(QStringLiteral("Select HTML Background Color"));
    Text2[1] = make<QLineEdit>(Frame1, QStringLiteral("Text2(1)"), 4800, 690, 1500, 345);
    Text2[1]->setToolTip(QStringLiteral("Select HTML Text Color"));
    for (QLineEdit* box : Text2) {
        // A colour swatch: nothing is typed, a double-click picks the colour.
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setCursor(Qt::PointingHandCursor);
    }
    CHKASPECTRATIO = design::captioned<StyledCheckBox>(
        Frame1, QStringLiteral("CHKASPECTRATIO"), 240, 1200, 6060, 315,
        QStringLiteral("Maintain Picture Aspect Ratio (H/W):"),
        QStringLiteral("Maintain Picture Height to Width Ratio when changing Picture size."));
    SSFrame1 = make<StyledFrame>(Frame1, QStringLiteral("SSFrame1"), 240, 1620, 6060, 780);
    SSFrame1->setTitle(QStringLiteral(" File Location "));
    RDUSE[0] = design::captioned<StyledOptionButton>(SSFrame1, QStringLiteral("RDUSE(0)"), 180, 330, 2400, 315,
                                                     QStringLiteral("Use on Local PC"),
                                                     QStringLiteral("Create HTML for use on Local PC"));
    RDUSE[1] = design::captioned<StyledOptionButton>(SSFrame1, QStringLiteral("RDUSE(1)"), 3120, 330, 2600, 315,
                                                     QStringLiteral("Use on Web Site"),
                                                     QStringLiteral("Create HTML to use on Web Site"));
    CHKHTMLZIP = design::captioned<StyledCheckBox>(
        Frame1, QStringLiteral("CHKHTMLZIP"), 240, 2520, 6060, 315,
        QStringLiteral("Create a Zip File of Pictures, ThumbNails, and HTML"),
        QStringLiteral("Create a Zip File with all Pictures, newly created ThumbNails, and the HTML Pages."));
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 1020, 3060, 1215, 375, QStringLiteral("OK"),
                                          QStringLiteral("Use these Selected Characteristics to Create HTML Pages"));
    CancelBtn = design::captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 2625, 3060, 1215, 375,
                                              QStringLiteral("Cancel"),
                                              QStringLiteral("Close the HTML Feature Selection Window"));
    HelpBtn = design::captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 4230, 3060, 1215, 375,
                                            QStringLiteral("Help"),
                                            QStringLiteral("Help with the HTML Feature Selection Window"));
    // No button becomes the auto-default, so Enter presses none of them through that mechanism.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    setFixedSize(Frame1->size());

    // Load: the stored settings, so a reopened window shows what OK stored.
    guarded([&] {
        Text1[0]->setText(m_tab.HPHEIGHT);
        Text1[1]->setText(m_tab.HPWIDTH);
        CHKASPECTRATIO->setChecked(m_tab.HTMLASPECT_FLG);
        CHKHTMLZIP->setChecked(m_tab.HTMLZIP_FLG);
        // A true HTMLUSE_FLG checks "Use on Local PC", a false one "Use on Web Site".
        RDUSE[m_tab.HTMLUSE_FLG ? 0 : 1]->setChecked(true);
        // The stored texts go through HTMLToColor, so an unreadable one shows colour 0.
        setBoxColor(0, HTMLToColor(m_tab.HBACKCOLOR));
        setBoxColor(1, HTMLToColor(m_tab.HTEXTCOLOR));
    });

    connect(OKBtn, &QPushButton::clicked, this, &HTMLFeat1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &HTMLFeat1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &HTMLFeat1::HelpBtn_Click);
    // Covers every child made above and the dialog itself, so eventFilter sees double-clicks on
    // the colour boxes.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // Runs Form_Activate on each activation, not only the first.
    onEveryActivation(this, [this] { Form_Activate(); });
}

void HTMLFeat1::setBoxColor(int index, VbColor color) {
    // OKBtn_Click takes each box's colour from boxColor; the style sheet only paints it, from
    // QColor::name in lower-case "#rrggbb".
    m_colors[static_cast<size_t>(index)] = color;
    QLineEdit* box = Text2[static_cast<size_t>(index)];
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(toQColor(color).name()));
}

void HTMLFeat1::Form_Activate() {
    // The colour boxes keep their own colours.
    ThemeMembers row({themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                      themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                      themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox),
                      themeMember(QStringLiteral("CHKASPECTRATIO"), ThemeKind::CheckBox),
                      themeMember(QStringLiteral("SSFrame1"), ThemeKind::Frame),
                      themeMember(QStringLiteral("RDUSE"), ThemeKind::OptionButton),
                      themeMember(QStringLiteral("CHKHTMLZIP"), ThemeKind::CheckBox),
                      themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("HelpBtn"), ThemeKind::TextButton)},
                     [this] { guarded([&] { Text1[0]->setFocus(Qt::OtherFocusReason); }); });
    applyWindowTheme(this, row);
}

void HTMLFeat1::Text2_DblClick(int index) {
    try {
        dialogs::CommonDialog dialog;
        // The picker starts at the box's current colour; any exception leaves the colour
        // unchanged.
        dialog.Color = boxColor(index);
        dialog.DialogTitle = QStringLiteral("Select Color");
        // A cancelled dialog leaves the colour as it was.
        if (dialog.ShowColor()) setBoxColor(index, dialog.Color);
    } catch (...) {
    }
}

void HTMLFeat1::OKBtn_Click() {
    const double height = htmlpages::decimalReading(Text1[0]->text());
    // Both ranges include their ends: 50 and 750 pass, 800 fails. The first failing box gets focus
    // and the dialog stays open.
    if (height < 50 || height > 750) {
        dialogs::messageBox(QStringLiteral("You must enter a number between 50 and 750"));
        Text1[0]->setFocus();
        return;
    }
    const double width = htmlpages::decimalReading(Text1[1]->text());
    if (width < 50 || width > 600) {
        dialogs::messageBox(QStringLiteral("You must enter a number between 50 and 600"));
        Text1[1]->setFocus();
        return;
    }
    // The texts are stored as typed, not the parsed numbers, so "100.0" stays "100.0".
    m_tab.HPHEIGHT = Text1[0]->text();
    m_tab.HPWIDTH = Text1[1]->text();
    // Colours are stored as HTML text through ColorToHTML.
    m_tab.HBACKCOLOR = ColorToHTML(boxColor(0));
    m_tab.HTEXTCOLOR = ColorToHTML(boxColor(1));
    m_tab.HTMLASPECT_FLG = CHKASPECTRATIO->isChecked();
    m_tab.HTMLUSE_FLG = RDUSE[0]->isChecked();
    m_tab.HTMLZIP_FLG = CHKHTMLZIP->isChecked();
    accept();
}

void HTMLFeat1::CancelBtn_Click() { reject(); }

void HTMLFeat1::HelpBtn_Click() { showDialogHelp(HELP_TOPIC); }

bool HTMLFeat1::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on either colour box opens the picker and is consumed there.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 2; ++i)
            if (watched == Text2[static_cast<size_t>(i)]) {
                Text2_DblClick(i);
                return true;
            }
    }
    // Every other event goes to dialogKey with the help handler; events it does not take fall
    // through to QDialog.
    if (dialogKey(event, {}, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

void DistributePanel::BtchHTMLBtn_Click() {
    // The dialog lives on the stack with the panel's window as parent; the panel's settings change
    // only if OK is pressed.
    HTMLFeat1 dialog(*this, window());
    dialogs::execModal(dialog);
}

} // namespace kv
