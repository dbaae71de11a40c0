/*
 * Builds the options panel: four titled pages for colours, general options, search and thumbnails,
 * and e-mail, each placed in twips, plus the Apply and Help buttons. LoadColorBoxes and
 * LoadOptionControls copy the shared globals into the controls. Apply reads the colours back and
 * saves them, checks the number fields, and only when they pass reads every option back and saves
 * them, then applies the appearance. A colour box keeps its colour in m_boxColors, not in the
 * widget, and picks a new one on double-click through the event filter. ShowOptionsPage shows one
 * page and sets the help topic the Help button uses.
 */
#include "shell/optionspanel.h"

#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/optionsrules.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>
#include <exception>
#include <limits>

namespace kv {

using design::captioned;
using design::make;

OptionsPanel::OptionsPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(5)"));
    setFont(design::designFont());
    const char* titles[] = {" Set Program Colors ", " Set Program General Window Options ",
                            " Set Program Search and ThumbNail Options ", " Set Program E-Mail Options "};
    // Only the colours page starts shown; ShowOptionsPage switches pages later.
    for (int i = 0; i < 4; ++i) {
        SSFrame7[static_cast<size_t>(i)] =
            make<StyledFrame>(this, QStringLiteral("SSFrame7(%1)").arg(i), 450, 250, 7710, 5005);
        SSFrame7[static_cast<size_t>(i)]->setTitle(QLatin1String(titles[i]));
        if (i > 0) SSFrame7[static_cast<size_t>(i)]->hide();
    }
    // Puts Label5[i] on the given page at a fixed height of 285 twips; the index, not the page,
    // decides which slot is filled.
    auto label = [this](int page, int i, int l, int t, int w, const char* text) {
        Label5[static_cast<size_t>(i)] = make<StyledLabel>(SSFrame7[static_cast<size_t>(page)],
                                                           QStringLiteral("Label5(%1)").arg(i), l, t, w, 285);
        Label5[static_cast<size_t>(i)]->setText(QLatin1String(text));
        Label5[static_cast<size_t>(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    // Puts entry field Text6[i] on the given page, 315 twips high.
    auto box = [this](int page, int i, int l, int t, int w) {
        Text6[static_cast<size_t>(i)] = make<QLineEdit>(SSFrame7[static_cast<size_t>(page)],
                                                        QStringLiteral("Text6(%1)").arg(i), l, t, w, 315);
    };

    // Page 0: a row of colour boxes per part of the program.
    const char* rows[] = {"Select Color for Main Window:",
                          "Select Color for Toolbar:",
                          "Select Color for Tabs:",
                          "Select Color for List Boxes:",
                          "Select Color for Entry Fields:",
                          "Select Color for Display Fields:",
                          "Select Color for Selection Windows:",
                          "Select Color for ThumbNails:",
                          "Color for Thumbnail Window/Selection: ",
                          "Select Color for Help Quick Tips:",
                          "Select Color for Picture Windows:",
                          "Select Color for Selection Buttons:"};
    // Rows 0, 6, 9 and 11 get a third, gradient-end box numbered 24 to 27; -1 means the row has
    // none. Boxes 0 to 11 form the background column and 12 to 23 the text column, so boxes 0 to
    // 27 are created here.
    const int gradientBox[12] = {24, -1, -1, -1, -1, -1, 25, -1, -1, 26, -1, 27};
    auto colorBox = [this](int i, int l, int t) {
        Text5[static_cast<size_t>(i)] =
            make<QLineEdit>(SSFrame7[0], QStringLiteral("Text5(%1)").arg(i), l, t, 600, 285);
        Text5[static_cast<size_t>(i)]->setReadOnly(true);
    };
    label(0, 12, 3300, 300, 1200, "Background");
    label(0, 13, 4500, 300, 800, "Text");
    label(0, 33, 5350, 300, 1100, "Gradient End");
    for (int i : {12, 13, 33})
        Label5[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    for (int r = 0; r < 12; ++r) {
        // Rows are 360 twips apart; row 3, for example, sits at 600 + 3 × 360 = 1680.
        const int top = 600 + r * 360;
        label(0, r, 150, top, 3400, rows[r]);
        colorBox(r, 3600, top);
        colorBox(12 + r, 4600, top);
        if (gradientBox[r] >= 0) colorBox(gradientBox[r], 5600, top);
    }
    const char* presets[] = {"Window's Colors", "Default Colors"};
    // Two preset buttons, 600 twips apart; the button's index selects which preset set of colours
    // it loads.
    for (int i = 0; i < 2; ++i) {
        auto* b = make<TextButton>(SSFrame7[0], QStringLiteral("OptWinColorBtn(%1)").arg(i), 6150,
                                   1200 + i * 600, 1500, 405);
        b->setText(QLatin1String(presets[i]));
        b->setToolTip(QStringLiteral("Set Colors to Window Color Selections"));
        OptWinColorBtn[static_cast<size_t>(i)] = b;
    }

    // Page 1: general options.
    const char* options[] = {"Use Bold Type on all Windows",
                             "Save Window Resize on Exit",
                             "Display Lines on Main Window System File/Folder Explorer",
                             "Include Picture Window in Screen Capture",
                             "Display Text Source for Documents and HTML Text",
                             "View Last Folder used on Startup instead of First Folder in Folder List"};
    // Check boxes stand 390 twips apart: the sixth is at 450 + 5 × 390 = 2400, so the undo box at
    // 2790 takes the next slot.
    for (int i = 0; i < 6; ++i) {
        auto* c = make<StyledCheckBox>(SSFrame7[1], QStringLiteral("CHKOPTION(%1)").arg(i), 300,
                                       450 + i * 390, 7200, 300);
        c->setText(QLatin1String(options[i]));
        CHKOPTION[static_cast<size_t>(i)] = c;
    }
    CHKSHUTOFFUNDO =
        make<StyledCheckBox>(SSFrame7[1], QStringLiteral("CHKSHUTOFFUNDO"), 300, 2790, 7200, 300);
    CHKSHUTOFFUNDO->setText(QStringLiteral("Shut Off Picture Edit Undo Capability"));
    auto combo = [this](int page, const char* name, int l, int t, int w, const QStringList& entries) {
        auto* c = make<QComboBox>(SSFrame7[static_cast<size_t>(page)], QLatin1String(name), l, t, w, 315);
        c->addItems(entries);
        return c;
    };
    label(1, 14, 300, 3450, 2200, "Menu Style");
    // The global stores the selected index, so the entry order gives meaning to saved indices;
    // reordering the entries changes what a saved index selects.
    CMBMENU = combo(
        1, "CMBMENU", 300, 3750, 2200,
        {QStringLiteral("Windows 95/98"), QStringLiteral("Windows 2000"), QStringLiteral("Windows XP")});
    label(1, 15, 2700, 3450, 2200, "Menu Type Style");
    CMBMENUTYPE =
        combo(1, "CMBMENUTYPE", 2700, 3750, 2200,
              {QStringLiteral("None"), QStringLiteral("Light Raised"), QStringLiteral("Heavy Raised"),
               QStringLiteral("Light Inset"), QStringLiteral("Heavy Inset")});
    label(1, 16, 5100, 3450, 2200, "Text Type Style");
    CMBFONTTYPE =
        combo(1, "CMBFONTTYPE", 5100, 3750, 2200,
              {QStringLiteral("None"), QStringLiteral("Raised Light"), QStringLiteral("Raised Heavy"),
               QStringLiteral("Lowered Light"), QStringLiteral("Lowered Heavy")});

    // Page 2: search and thumbnails.
    label(2, 17, 300, 480, 3900, "Initial Number of Folders/Files to Search:");
    box(2, 0, 4300, 465, 1100);
    label(2, 19, 5550, 480, 1800, "(2500 - 10000)");
    label(2, 18, 300, 930, 3900, "Increment Number of Folders/Files to Search:");
    box(2, 1, 4300, 915, 1100);
    label(2, 20, 5550, 930, 1800, "(500 - 2500)");
    label(2, 21, 300, 1500, 4200, "ThumbNail Settings (Centimeters):");
    label(2, 22, 300, 1900, 2400, "Height of ThumbNail:");
    box(2, 2, 2800, 1885, 900);
    label(2, 25, 3900, 1900, 2800, "1 cm = about  [___]");
    label(2, 23, 300, 2300, 2400, "Width of ThumbNail:");
    box(2, 3, 2800, 2285, 900);
    label(2, 24, 300, 2750, 2400, "ThumbNail Resolution:");
    CMBTHUMBRES = combo(2, "CMBTHUMBRES", 2800, 2735, 1500,
                        {QStringLiteral("32 Bits"), QStringLiteral("24 Bits"), QStringLiteral("16 Bits"),
                         QStringLiteral("8 Bits"), QStringLiteral("7 Bits"), QStringLiteral("6 Bits"),
                         QStringLiteral("5 Bits"), QStringLiteral("4 Bits"), QStringLiteral("3 Bits"),
                         QStringLiteral("2 Bits"), QStringLiteral("1 Bit")});
    label(2, 29, 300, 3400, 2400, "JPeg Quality on Save ");
    // Empty at first; HJPGQLScroll1_Change writes the scroll value here.
    label(2, 28, 2800, 3400, 900, "");
    HJPGQLScroll1 =
        make<QScrollBar>(SSFrame7[2], QStringLiteral("HJPGQLScroll1"), 300, 3750, 7000, 255, Qt::Horizontal);
    // 0 to 99, where 0 is the highest quality, as the two end labels say.
    HJPGQLScroll1->setRange(0, 99);
    HJPGQLScroll1->setSingleStep(1);
    HJPGQLScroll1->setPageStep(5);
    label(2, 26, 300, 4100, 3000, "Highest Quality and Size 0");
    label(2, 27, 4300, 4100, 3000, "Lowest Quality and Size 99");
    Label5[27]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Page 3: e-mail.
    label(3, 30, 300, 480, 3000, "Enter Default Address Book:");
    box(3, 4, 3400, 465, 3200);
    OptnOpenMailBtn = make<QToolButton>(SSFrame7[3], QStringLiteral("OptnOpenMailBtn"), 6650, 465, 350, 315);
    OptnOpenMailBtn->setText(QStringLiteral("..."));
    OptnOpenMailBtn->setToolTip(QStringLiteral("Select E-Mail Address List to Open"));
    label(3, 31, 300, 930, 3000, "Enter your from E-Mail Address:");
    box(3, 5, 3400, 915, 3600);
    label(3, 32, 300, 1500, 6000, "Preset Send Mail to These E-Mail Addresses");
    // The ten preset addresses go into Text6[6] to Text6[15], in two columns of five. For i = 7
    // the field is at left 3900, top 1900 + 2 × 420 = 2740.
    for (int i = 0; i < 10; ++i)
        box(3, 6 + i, i < 5 ? 300 : 3900, 1900 + (i % 5) * 420, 3400);
    OptnMailAccountBtn = captioned<TextButton>(SSFrame7[3], QStringLiteral("OptnMailAccountBtn"), 300, 4200, 2700,
                                               405, QStringLiteral("E-Mail Account..."),
                                               QStringLiteral("Change the E-Mail Servers, User Name and Remembered Password"));

    OptnApplyBtn = captioned<TextButton>(this, QStringLiteral("OptnApplyBtn"), 450, 5355, 1500, 405,
                                         QStringLiteral("Apply"), QStringLiteral("Run Procedure"));
    OptnHelpBtn =
        captioned<TextButton>(this, QStringLiteral("OptnHelpBtn"), 6610, 5355, 1500, 405,
                              QStringLiteral("Help"), QStringLiteral("Help with Options Tab Frame"));

    connect(OptnApplyBtn, &QPushButton::clicked, this, &OptionsPanel::OptnApplyBtn_Click);
    connect(OptnHelpBtn, &QPushButton::clicked, this, &OptionsPanel::OptnHelpBtn_Click);
    for (int i = 0; i < 2; ++i)
        connect(OptWinColorBtn[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { OptWinColorBtn_Click(i); });
    connect(HJPGQLScroll1, &QScrollBar::valueChanged, this, &OptionsPanel::HJPGQLScroll1_Change);
    connect(OptnOpenMailBtn, &QToolButton::clicked, this, &OptionsPanel::OptnOpenMailBtn_Click);
    // Goes to the global main window instance directly, not through mainWindow().
    connect(OptnMailAccountBtn, &QPushButton::clicked, this, [] {
        if (Kolvanex1* w = Kolvanex1::instance()) w->MailAccount_Click();
    });
    // Double-clicks reach Text5_DblClick through this panel's event filter.
    for (QLineEdit* b : Text5) {
        // A colour box shows only its colour: no caret, no typing; a double-click picks the colour.
        b->setFocusPolicy(Qt::NoFocus);
        b->setContextMenuPolicy(Qt::NoContextMenu);
        b->setToolTip(QStringLiteral("Double-click to Select Color"));
        b->installEventFilter(this);
    }
    // Shows the scroll bar's starting value before any change signal has fired.
    HJPGQLScroll1_Change();
}

// Uses the panel's top-level window when that is the main window, and otherwise the global
// instance, for example while the panel is not yet placed in the main window.
Kolvanex1* OptionsPanel::mainWindow() const {
    if (auto* w = qobject_cast<Kolvanex1*>(window())) return w;
    return Kolvanex1::instance();
}

// A double-click on a colour box is consumed after opening the picker, so the line edit never
// handles it; every other event goes to the base filter.
bool OptionsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < options::COLOR_BOX_COUNT; ++i)
            if (watched == Text5[static_cast<size_t>(i)]) {
                Text5_DblClick(i);
                return true;
            }
    return GradientPanel::eventFilter(watched, event);
}

// An out-of-range box reads as 0.
VbColor OptionsPanel::boxColor(int box) const {
    if (box < 0 || box >= options::COLOR_BOX_COUNT) return 0;
    return m_boxColors[static_cast<size_t>(box)];
}

// The stored colour is set first, and painting the box is guarded, so a painting failure leaves
// the stored colour in place. Out-of-range boxes are ignored.
void OptionsPanel::setBoxColor(int box, VbColor color) {
    if (box < 0 || box >= options::COLOR_BOX_COUNT) return;
    m_boxColors[static_cast<size_t>(box)] = color;
    guarded([&] { style::setBackColor(Text5[static_cast<size_t>(box)], color); });
}

// colorOfBox(i) gives a pointer to the Globals member for box i, so each box reads its own global
// colour.
void OptionsPanel::LoadColorBoxes() {
    const Globals& g = G();
    for (int i = 0; i < options::COLOR_BOX_COUNT; ++i)
        setBoxColor(i, g.*options::colorOfBox(i));
}

// The reverse of LoadColorBoxes, reading the stored colours rather than the widgets.
void OptionsPanel::ReadColorBoxes() {
    Globals& g = G();
    for (int i = 0; i < options::COLOR_BOX_COUNT; ++i)
        g.*options::colorOfBox(i) = m_boxColors[static_cast<size_t>(i)];
}

namespace {

// Selects a combo entry by index; an index outside the list leaves the box as it is.
void selectEntry(QComboBox* box, int index) {
    if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
}

// Up to 15 significant digits with no trailing zeros, so 2500 shows as "2500".
QString plainNumber(double v) {
    return QString::number(v, 'g', 15);
}

// A whole number from a field's number: a half rounds to the even neighbour.
int wholeNumber(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(roundHalfEven(v));
}

} // namespace

// Each control is filled in its own guarded step, so one failing step does not stop the rest.
// Without a main window the twips-per-centimetre value passed is 0.
void OptionsPanel::LoadOptionControls() {
    Globals& g = G();
    Kolvanex1* w = mainWindow();
    const QLocale locale;
    guarded([&] { selectEntry(CMBMENUTYPE, g.MENUTYPE_INDEX); });
    guarded([&] { selectEntry(CMBMENU, g.MENUSTYLE_INDEX); });
    guarded([&] { selectEntry(CMBFONTTYPE, g.LABELSTYLE_INDEX); });
    const bool flags[6] = {g.BOLDFONT_FLG,   g.SAVEWINSIZE_FLG, g.GRIDLINES_FLG,
                           g.CAPTUREWIN_FLG, g.TEXTSOURCE_FLG,  g.LASTFOLDER_FLG};
    for (int i = 0; i < 6; ++i)
        guarded([&] { CHKOPTION[static_cast<size_t>(i)]->setChecked(flags[i]); });
    guarded([&] { CHKSHUTOFFUNDO->setChecked(g.UNDOOFF_FLG); });
    guarded([&] {
        const QString text = options::centimetreText(g.THUMB_HEIGHT, w ? w->TWIPSPERCM_Y : 0, locale);
        Text6[2]->setText(text);
        // The exact text shown is kept so ReadOptionControls can tell whether the user edited it.
        m_loadedCentimetres[0] = text;
    });
    guarded([&] {
        const QString text = options::centimetreText(g.THUMB_WIDTH, w ? w->TWIPSPERCM_X : 0, locale);
        Text6[3]->setText(text);
        m_loadedCentimetres[1] = text;
    });
    guarded([&] { selectEntry(CMBTHUMBRES, g.THUMBBITS_INDEX); });
    guarded([&] {
        // A stored quality outside the scroll range leaves the bar as it is. The label is
        // refreshed anyway, because setValue with an unchanged value emits no valueChanged.
        if (g.JPEG_QUALITY >= HJPGQLScroll1->minimum() && g.JPEG_QUALITY <= HJPGQLScroll1->maximum())
            HJPGQLScroll1->setValue(g.JPEG_QUALITY);
        HJPGQLScroll1_Change();
    });
    guarded([&] { Text6[0]->setText(plainNumber(g.SEARCH_FIRSTBLOCK)); });
    guarded([&] { Text6[1]->setText(QString::number(g.SEARCH_NEXTBLOCK)); });
    guarded([&] { Text6[4]->setText(g.ADDRBOOK_FILE); });
    guarded([&] { Text6[5]->setText(g.FROM_ADDRESS); });
    guarded([&] { LoadEMailAddressFields(); });
}

// Unlike loading, these steps are not guarded, and they write straight into the globals.
// ValidateAndSaveOptions calls this only after the number check passes.
void OptionsPanel::ReadOptionControls() {
    Globals& g = G();
    Kolvanex1* w = mainWindow();
    const QLocale locale;
    g.MENUTYPE_INDEX = CMBMENUTYPE->currentIndex();
    g.MENUSTYLE_INDEX = CMBMENU->currentIndex();
    g.LABELSTYLE_INDEX = CMBFONTTYPE->currentIndex();
    g.THUMBBITS_INDEX = CMBTHUMBRES->currentIndex();
    // Size is recomputed only when the text differs from what was loaded, so an untouched field
    // never makes a round trip through centimetres that could alter the stored pixel size.
    if (Text6[2]->text() != m_loadedCentimetres[0])
        g.THUMB_HEIGHT = options::centimetresToPixels(options::readCentimetres(Text6[2]->text(), locale),
                                                      w ? w->TWIPSPERCM_Y : 0);
    if (Text6[3]->text() != m_loadedCentimetres[1])
        g.THUMB_WIDTH = options::centimetresToPixels(options::readCentimetres(Text6[3]->text(), locale),
                                                     w ? w->TWIPSPERCM_X : 0);
    bool* flags[6] = {&g.BOLDFONT_FLG,   &g.SAVEWINSIZE_FLG, &g.GRIDLINES_FLG,
                      &g.CAPTUREWIN_FLG, &g.TEXTSOURCE_FLG,  &g.LASTFOLDER_FLG};
    for (int i = 0; i < 6; ++i)
        *flags[i] = CHKOPTION[static_cast<size_t>(i)]->isChecked();
    g.UNDOOFF_FLG = CHKSHUTOFFUNDO->isChecked();
    // The first block keeps the number as read; the increment is rounded to a whole number by
    // wholeNumber.
    g.SEARCH_FIRSTBLOCK = options::leadingNumber(Text6[0]->text());
    g.SEARCH_NEXTBLOCK = wholeNumber(options::leadingNumber(Text6[1]->text()));
    g.ADDRBOOK_FILE = Text6[4]->text();
    // Choosing a default address book also makes it the current one.
    g.ADDRBOOK_CURFILE = g.ADDRBOOK_FILE;
    g.FROM_ADDRESS = Text6[5]->text();
    for (int i = 0; i < 10; ++i)
        g.FAVORITE_ADDRESS[static_cast<size_t>(i)] = Text6[static_cast<size_t>(6 + i)]->text();
}

// Also resets the e-mail panel when the main window has one: it clears Text3_1, fills Text3_0 with
// the from address and sets the favourites from the ten addresses. Without that panel only the
// fields on this page are filled.
void OptionsPanel::LoadEMailAddressFields() {
    const Globals& g = G();
    Kolvanex1* w = mainWindow();
    EMailPanel* email = w ? w->email : nullptr;
    if (email) {
        email->Text3_1->clear();
        email->Text3_0->setText(g.FROM_ADDRESS);
    }
    for (int i = 0; i < 10; ++i)
        Text6[static_cast<size_t>(6 + i)]->setText(g.FAVORITE_ADDRESS[static_cast<size_t>(i)]);
    if (email) email->setFavourites(options::recipientText(g.FAVORITE_ADDRESS));
}

// The four number fields are checked from their text before anything is written. On failure the
// user sees the message, the globals stay unchanged and false is returned. On success the JPEG
// quality is stored, then the other controls are read and the options are saved.
bool OptionsPanel::ValidateAndSaveOptions() {
    const QLocale locale;
    const options::OptionCheck check = options::checkOptionNumbers(
        options::leadingNumber(Text6[0]->text()), options::leadingNumber(Text6[1]->text()),
        options::readCentimetres(Text6[2]->text(), locale),
        options::readCentimetres(Text6[3]->text(), locale));
    if (check != options::OptionCheck::Passed) {
        MsgBox(options::checkMessage(check));
        // The number fields are all on the search and thumbnail page; elsewhere the focus stays.
        if (SSFrame7[2]->isVisibleTo(this))
            Text6[static_cast<size_t>(options::checkField(check))]->setFocus();
        return false;
    }
    G().JPEG_QUALITY = HJPGQLScroll1->value();
    ReadOptionControls();
    if (Kolvanex1* w = mainWindow()) w->SaveOptions();
    return true;
}

void OptionsPanel::OptnApplyBtn_Click() {
    Kolvanex1* w = mainWindow();
    guarded([&] { ReadColorBoxes(); });
    // The colours are stored and applied whether or not the options pass their checks.
    guarded([&] {
        if (w) w->SaveColorsFile();
    });
    guarded([&] { ValidateAndSaveOptions(); });
    guarded([&] {
        if (w) w->ApplyAppearance();
    });
}

// Only boxes 0 to 23 are reset; the gradient-end boxes 24 to 27 keep their colours. An index other
// than 0 or 1 does nothing.
void OptionsPanel::OptWinColorBtn_Click(int index) {
    if (index < 0 || index > 1) return;
    const std::array<VbColor, 24> colors = options::presetColors(index);
    for (int i = 0; i < 24; ++i)
        setBoxColor(i, colors[static_cast<size_t>(i)]);
}

// The picker opens on the box's current colour; cancelling it leaves the box unchanged.
void OptionsPanel::Text5_DblClick(int index) {
    if (index < 0 || index >= options::COLOR_BOX_COUNT) return;
    dialogs::CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Select Color");
    dialog.Color = boxColor(index);
    if (dialog.ShowColor()) setBoxColor(index, dialog.Color);
}

void OptionsPanel::HJPGQLScroll1_Change() {
    Label5[28]->setText(QString::number(HJPGQLScroll1->value()));
}

// The start folder comes from the address book setting, the program path and the explorer's
// current folder, which is empty without an explorer. The chosen file is stored as an absolute
// path.
void OptionsPanel::OptnOpenMailBtn_Click() {
    const Globals& g = G();
    Kolvanex1* w = mainWindow();
    dialogs::CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Select E-Mail Address List to Open");
    // Linux names keep their case: the lower-case extension is an address list too.
    dialog.Filter = QStringLiteral("E-Mail Address List|*.MLS;*.mls");
    dialog.DefaultExt = QStringLiteral("MLS");
    dialog.FileName = g.ADDRBOOK_FILE;
    dialog.InitDir = options::addressBookStartFolder(
        g.ADDRBOOK_FILE, g.PROGRAM_PATH, w && w->explorer ? w->explorer->currentFolder() : QString());
    if (dialog.ShowOpen()) Text6[4]->setText(QFileInfo(dialog.FileName).absoluteFilePath());
}

// An out-of-range page changes nothing. Otherwise all four pages are hidden before the chosen one
// is shown, and the page's help topic is stored and also set as the Help button's property.
void OptionsPanel::ShowOptionsPage(int page) {
    if (page < 0 || page > 3) return;
    for (StyledFrame* f : SSFrame7)
        f->hide();
    SSFrame7[static_cast<size_t>(page)]->show();
    m_helpTopic = options::optionsHelpTopic(page);
    OptnHelpBtn->setProperty("HelpContextID", m_helpTopic);
}

// isHidden reads each frame's own flag, so this works even while the panel itself is not shown; -1
// only if every page is hidden.
int OptionsPanel::visiblePage() const {
    for (int i = 0; i < 4; ++i)
        if (!SSFrame7[static_cast<size_t>(i)]->isHidden()) return i;
    return -1;
}

// "Help Contents" is disabled while the topic opens and enabled again afterwards, also after a
// failure. The two catch blocks turn KvError and standard exceptions into a message box. Focus
// then returns to the Help button.
void OptionsPanel::ShowOptionsHelp() {
    Kolvanex1* w = mainWindow();
    // Before any page was chosen the colours page is the one shown.
    const int topic = m_helpTopic != 0 ? m_helpTopic : options::optionsHelpTopic(0);
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    if (w) guarded([&] { w->ToolBarComp1->setEnabled(contents, false); });
    try {
        help::showTopic(w ? w->helpFilePath() : G().HELP_FILE, topic);
    } catch (const KvError& e) {
        MsgBox(e.description());
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()));
    }
    if (w) guarded([&] { w->ToolBarComp1->setEnabled(contents, true); });
    OptnHelpBtn->setFocus();
}

void OptionsPanel::OptnHelpBtn_Click() {
    ShowOptionsHelp();
}

} // namespace kv
