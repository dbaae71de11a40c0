/*
 * Builds the "Add Text to Image" form on a design frame and ties it to the drawing settings of the
 * window it was given. The constructor lays out the controls in twips, connects the buttons and
 * ends with Form_Load, which fills the text box, the style list and the rectangle check from the
 * window. Form_Activate shows the stored colours and font on the example labels and the text box
 * each time the form comes up. The font and colour buttons act as soon as their chooser is
 * confirmed. OKBtn_Click writes the rest and runs the window's draw-enable command, and the key
 * filter decides when Enter means OK.
 */
#include "editing/addtext1.h"

#include "platform/widgets/designform.h"
#include "platform/widgets/enterkey.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_draw.h"
#include "platform/widgets/styledwidgets.h"
#include "core/guard.h"
#include "core/windowtheme.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kv {

namespace {

// The form's name, caption and window flags as the base dialog receives them, with its size in
// twips.
const DrawingDialog::Look LOOK = {"AddText1", "Add Text to Image",
                                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint,
                                  6600, 5280};

// Lines of the window's text are separated by CR LF; the box shows them one a line.
QString toBoxText(const QString& text) {
    // Only CR LF pairs become line feeds and a lone CR stays: stored "a\r\nb" shows as the two
    // lines a and b.
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}
// Every line feed becomes CR LF again, so text read through toBoxText comes back unchanged unless
// it held a bare LF: "a\nb" is stored as "a\r\nb".
QString fromBoxText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

} // namespace

// Rows are sorted by name, not by code, and OK stores both a row's code and its row number. Moving
// a row therefore changes which style a stored TEXTSTYLE_INDEX selects.
const QList<TextStyleEntry>& TextStyleTable() {
    static const QList<TextStyleEntry> table = {
        {"TEXTSTYLE_BLOCKSHADOW", 6},
        {"TEXTSTYLE_DROPSHADOW", 5},
        {"TEXTSTYLE_INSETEXTRAHEAVY", 9},
        {"TEXTSTYLE_INSETEXTRALIGHT", 8},
        {"TEXTSTYLE_INSETHEAVY", 2},
        {"TEXTSTYLE_INSETLIGHT", 1},
        {"TEXTSTYLE_MAX", 11},
        {"TEXTSTYLE_NORMAL", 0},
        {"TEXTSTYLE_OUTLINEBLOCK", 7},
        {"TEXTSTYLE_RAISEDEXTRAHEAVY", 11},
        {"TEXTSTYLE_RAISEDEXTRALIGHT", 10},
        {"TEXTSTYLE_RAISEDHEAVY", 4},
        {"TEXTSTYLE_RAISEDLIGHT", 3},
    };
    return table;
}

// Controls must exist before the colour rows, the connections and Form_Load, which reads the
// window into them last.
AddText1::AddText1(DrawingWindow window, QWidget* parent)
    : DrawingDialog(std::move(window), HELP_TOPIC, LOOK, parent) {
    using namespace design;
    makeLabel(0, 120, 120, 6360, "Enter Text, Select Font, Select Text Color, Click OK");
    Text1 = make<QPlainTextEdit>(Frame1, QStringLiteral("Text1"), 120, 450, 6360, 1500);
    Text1->setToolTip(QStringLiteral("Enter Text to Place on Image"));
    // Without wrapping, each stored line stays one line in the box, matching the CR LF split.
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FontBtn = iconButton(Frame1, QStringLiteral("FontBtn"), 120, 2070, 495, 435,
                         QStringLiteral("Select Font and Size for Text"), QStringLiteral("Aa"));
    makeLabel(1, 720, 2145, 2160, "Text Font Example");
    TextClrBtn = iconButton(Frame1, QStringLiteral("TextClrBtn"), 120, 2580, 495, 435,
                            QStringLiteral("Select Color of Text"), QString());
    makeLabel(2, 720, 2655, 2160, "Text Color Example");
    ShadClrBtn = iconButton(Frame1, QStringLiteral("ShadClrBtn"), 120, 3090, 495, 435,
                            QStringLiteral("Select Color of Text Shadow if Used"), QString());
    makeLabel(3, 720, 3165, 2160, "Shadow Color Example");
    HiLiteClrBtn = iconButton(Frame1, QStringLiteral("HiLiteClrBtn"), 120, 3600, 495, 435,
                              QStringLiteral("Select Color of Text HighLight if Used"), QString());
    makeLabel(4, 720, 3675, 2160, "HiLite Color Example");
    makeLabel(5, 3000, 2070, 3480, "Select Text Style");
    List1 = make<QListWidget>(Frame1, QStringLiteral("List1"), 3000, 2400, 3480, 1635);
    Label1[5]->setBuddy(List1);
    CHKRECTANGLE = captioned<StyledCheckBox>(Frame1, QStringLiteral("CHKRECTANGLE"), 120, 4185, 2880, 315,
                                             QStringLiteral("Draw Rectangle Around Text"),
                                             QStringLiteral("Draw Rectangle around all Text"));
    RectClrBtn = iconButton(Frame1, QStringLiteral("RectClrBtn"), 3060, 4125, 495, 435,
                            QStringLiteral("Select Color of Rectangle Background"), QString());
    makeButtons({2400, 3832, 5265}, 4740, QStringLiteral("Select Text to Place on Image"),
                QStringLiteral("Close Text Selection Window without Drawing Text"),
                QStringLiteral("Help with Text Selection Window"));
    // Minimum and starting size both follow Frame1, so the form can grow but not shrink below its
    // layout; resizeEvent keeps the frame filling it.
    setMinimumSize(Frame1->size());
    resize(Frame1->size());

    colorRow(TextClrBtn, "TEXT_COLOR");
    colorRow(ShadClrBtn, "TEXTSHADOW_COLOR");
    colorRow(HiLiteClrBtn, "TEXTHIGHLIGHT_COLOR");
    colorRow(RectClrBtn, "TEXTRECTANGLE_COLOR");
    connect(FontBtn, &QToolButton::clicked, this, &AddText1::FontBtn_Click);
    connect(TextClrBtn, &QToolButton::clicked, this, &AddText1::TextClrBtn_Click);
    connect(ShadClrBtn, &QToolButton::clicked, this, &AddText1::ShadClrBtn_Click);
    connect(HiLiteClrBtn, &QToolButton::clicked, this, &AddText1::HiLiteClrBtn_Click);
    connect(RectClrBtn, &QToolButton::clicked, this, &AddText1::RectClrBtn_Click);
    connectCommon();
    Form_Load();
}

void AddText1::Form_Load() {
    Text1->setPlainText(toBoxText(m_window.get("DRAW_TEXT").toString()));
    // The list is filled from TextStyleTable together with TEXTSTYLE_INDEX, the row number OK last
    // wrote.
    fillList(List1, TextStyleTable(), "TEXTSTYLE_INDEX");
    CHKRECTANGLE->setChecked(m_window.get("TEXTRECTANGLE_FLG").toBool());
    showColorOnButtons();
}

// Only family, bold and italic are replaced; the font's own size stays. The family goes through
// draw::substituteFontFamily first.
QFont AddText1::withWindowFont(QFont font) const {
    font.setFamily(draw::substituteFontFamily(m_window.get("TEXT_FONT").toString()));
    font.setBold(m_window.get("TEXT_FONT_BOLD").toBool());
    font.setItalic(m_window.get("TEXT_FONT_ITALIC").toBool());
    return font;
}

void AddText1::showFontOnExamples() {
    // The box keeps its own size, so a large TEXT_FONT_SIZE does not enlarge the typing area.
    Text1->setFont(withWindowFont(Text1->font()));
}

void AddText1::Form_Activate() {
    // Each update sits in its own guarded call, so one that throws does not skip the others; the
    // focus is set last.
    applyWindowTheme(this, AddText1ThemeRow([this] {
                         guarded([&] { Label1[2]->setTextColor(colorField("TEXT_COLOR")); });
                         guarded([&] { Label1[3]->setTextColor(colorField("TEXTSHADOW_COLOR")); });
                         guarded([&] { Label1[4]->setTextColor(colorField("TEXTHIGHLIGHT_COLOR")); });
                         guarded([&] {
                             QPalette pal = Text1->palette();
                             pal.setColor(QPalette::Text, toQColor(colorField("TEXT_COLOR"), palette()));
                             Text1->setPalette(pal);
                         });
                         guarded([&] { showFontOnExamples(); });
                         Text1->setFocus(Qt::ActiveWindowFocusReason);
                     }));
}

void AddText1::FontBtn_Click() {
    try {
        // Opens on the window's font; a cancel changes nothing.
        QFont start = withWindowFont(QFont(draw::substituteFontFamily(m_window.get("TEXT_FONT").toString())));
        const double size = m_window.get("TEXT_FONT_SIZE").toDouble();
        if (size > 0) start.setPointSizeF(size);
        CommonDialog1.Font = start;
        CommonDialog1.DialogTitle.clear();
        // With CancelError false, a cancel comes back as a false return instead of an exception,
        // so no field is written.
        CommonDialog1.CancelError = false;
        if (!CommonDialog1.ShowFont()) return;
        const QFont& f = CommonDialog1.Font;
        m_window.set("TEXT_FONT", f.family());
        // A font without a point size (pointSizeF −1) keeps the stored size: stored 12 stays 12.
        m_window.set("TEXT_FONT_SIZE", f.pointSizeF() > 0 ? f.pointSizeF() : size);
        m_window.set("TEXT_FONT_BOLD", f.bold());
        m_window.set("TEXT_FONT_ITALIC", f.italic());
        // Labels 1 to 4 are the four examples; they take the chosen family, bold and italic but
        // keep their own sizes.
        for (int i = 1; i <= 4; ++i) {
            QFont lf = Label1[i]->font();
            lf.setFamily(f.family());
            lf.setBold(f.bold());
            lf.setItalic(f.italic());
            Label1[i]->setFont(lf);
        }
        showFontOnExamples();
    } catch (...) {
        // The font stays as far as it was written.
    }
}

// When chooseColor returns false nothing else happens. Otherwise the colour left in
// CommonDialog1.Color goes to the example callback, guarded so that a failing example update is
// swallowed.
void AddText1::colorButton(const char* field, const QString& title,
                           const std::function<void(VbColor)>& example) {
    if (!chooseColor(field, title)) return;
    const VbColor c = CommonDialog1.Color;
    if (example) guarded([&] { example(c); });
}

// The text colour shows both on the box's letters and on label 2, as Form_Activate does.
void AddText1::TextClrBtn_Click() {
    colorButton("TEXT_COLOR", QStringLiteral("Select Color for Text"), [this](VbColor c) {
        QPalette pal = Text1->palette();
        pal.setColor(QPalette::Text, toQColor(c, palette()));
        Text1->setPalette(pal);
        Label1[2]->setTextColor(c);
    });
}

void AddText1::ShadClrBtn_Click() {
    colorButton("TEXTSHADOW_COLOR", QStringLiteral("Select Color for Text Shadow"),
                [this](VbColor c) { Label1[3]->setTextColor(c); });
}

void AddText1::HiLiteClrBtn_Click() {
    colorButton("TEXTHIGHLIGHT_COLOR", QStringLiteral("Select Color for Text HiLite"),
                [this](VbColor c) { Label1[4]->setTextColor(c); });
}

// The rectangle colour has no example on this form.
void AddText1::RectClrBtn_Click() {
    colorButton("TEXTRECTANGLE_COLOR", QStringLiteral("Select Color of Rectangle Background"), {});
}

// The draw-enable command sets the window's draw kind to Object; mnuDrawText_Click sets it to Text
// after this dialog closes. The pointer callback may be empty and is checked.
void AddText1::OKBtn_Click() {
    m_window.set("DRAW_TEXT", fromBoxText(Text1->toPlainText()));
    if (m_window.setPicturePointer) m_window.setPicturePointer(POINTER_CROSS);
    m_window.run("mnuDrawEnable_Click");
    m_window.set("TEXTRECTANGLE_FLG", CHKRECTANGLE->isChecked());
    // No current row (−1) stores row 0, TEXTSTYLE_BLOCKSHADOW with code 6. Row 6, TEXTSTYLE_MAX,
    // stores code 11 like row 9.
    const int row = std::max(0, List1->currentRow());
    m_window.set("TEXT_STYLE", TextStyleTable().value(row).code);
    m_window.set("TEXTSTYLE_INDEX", row);
    accept();
}

// Frame1 holds all controls, so it follows the dialog's size.
void AddText1::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Frame1->resize(size());
}

// Only key presses are examined. OK is left empty in the text box, and on the list when the
// selected row's name equals the whole text, so Enter there does not confirm. Help is always
// passed. A key that dialogKey handles goes no further.
bool AddText1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // In the text box Enter starts a new line; on the list it confirms unless its entry is the text.
        const bool inText = watched == Text1 || watched == Text1->viewport();
        const bool listEqual = (watched == List1 || watched == List1->viewport()) && List1->currentItem() &&
                               List1->currentItem()->text() == Text1->toPlainText();
        std::function<void()> ok;
        if (!inText && !listEqual) ok = [this] { OKBtn_Click(); };
        if (dialogKey(event, ok, [this] { HelpBtn_Click(); })) return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
