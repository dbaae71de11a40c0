/*
 * Shows the find dialog: one option button per findOptions row, laid out in two columns, a box for
 * a typed pattern, and OK, Cancel and Help. OK runs findAnswer on the chosen option and typed
 * text, stores the pattern and filter row in the globals, sets the main window's USEFIND_FLG,
 * shows the wait cursor and accepts; Cancel and the close box leave the flag false. While the
 * dialog exists FINDOPEN_FLG is set and loaded() points to it. fitOptionColumns widens the layout
 * after the buttons are made and before the size is fixed.
 */
#include "browse/findfle1.h"

#include "core/modalhelp.h"
#include "platform/widgets/designform.h"
#include "platform/widgets/enterkey.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <initializer_list>

namespace kv {

namespace {

// The border and caption the design's outer size allows for (twips).
constexpr int BORDER_W = 125;
constexpr int BORDER_H = 390;

// A QPointer turns null when the dialog is destroyed, so openDialog then returns null.
QPointer<FindFle1>& loaded() {
    static QPointer<FindFle1> dialog;
    return dialog;
}

// The pattern lists of the two options with too many types to write inline.
const char* const ALL_PICTURES =
    "*.JPG;*.JPE;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;*.WMF;*.EMF;*.FAX;*.XPM;"
    "*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;*.PCT;*.MAC;*.IMG;*.MSP;*.ICA;*.CAL;*.CLP;*.XWP;"
    "*.FLC;*.ANI;*.SGI;*.FAX;*.AWD";

const char* const TEXT_FILES = "*.TXT;*.RTF;*.INI;*LOG;*.BAT;*.BAK;*.DOS;*.SYS;*.DOC;*.WPS;*.WDB;*.WRI;*.LST;"
                               "*.HTM;*.HTML;*.SHTM;*.SHTML;*.ASP;*.URL;*.MSG";

// Does nothing when there is no main window instance.
void setUseFind(bool on) {
    if (Kolvanex1* w = Kolvanex1::instance()) w->USEFIND_FLG = on;
}

} // namespace

// The array index is the option button's index: rows 0 to 17 fill the left column, the rest the
// right. Only the last row has no pattern, and findAnswer then uses the typed text; filterRow goes
// to SEARCHFILTER_INDEX.
const std::array<FindOption, 34>& findOptions() {
    static const std::array<FindOption, 34> options{{
        {"JPEG and LEAD Compressed", "Search for JPG and CMP Files", "*.JPG;*.JPE;*.JPEG;*.CMP", 0},
        {"TIFF Formats (TIF and TIFF)", "Search for Uncompressed TIF/TIFF Files", "*.TIFF;*.TIF", 1},
        {"BMP Formats", "Search for BMP Files", "*.BMP", 2},
        {"Icons and Cursors", "Search for ICO and CUR Files", "*.ICO;*.CUR", 3},
        {"PCX Formats", "Search for PCX Files", "*.PCX", 4},
        {"Kodak Formats (PCD And FPX)", "Search for Kodak PCD and FPX Files", "*.PCD;*.FPX", 5},
        {"Microsoft Fax Format (AWD)", "Search for Microsoft Fax (AWD) Files", "*.AWD", 6},
        {"Exif Formats (TIFF And JPG)", "Search for Exif Formats (Uncompressed TIFF and JPG)", "*.TIFF;*.JPG", 7},
        {"Windows MetaFile Formats (WMF,EMF)", "Search for Windows Meta Files (WMF and EMF) Files", "*.WMF;*.EMF", 8},
        {"Fax File Format (FAX)", "Search for Raw Fax Format (FAX) Files", "*.FAX", 9},
        {"XPicMap (XPM)", "Search for XPicMap (XPM) Files", "*.XPM", 10},
        {"Interchange Format (IFF)", "Search for Interchange File Format (IFF) Files", "*.IFF", 11},
        {"Portable Bitmap Utilities (PBM)", "Search for Portable Bitmap Utilities (PBM) Files", "*.PBM", 12},
        {"Dr.Halo (CUT)", "Search for Dr. Halo (CUT) Files", "*.CUT", 13},
        {"Photoshop 3.0 Format (PSD)", "Search for Photoshop 3.0 (PSD) Files", "*.PSD", 14},
        {"Portable Network Graphics Format (PNG)", "Search for Portable Network Graphics (PNG) Files", "*.PNG", 15},
        {"Truevision TARGA Format (TGA)", "Search for TrueVision TARGA (TGA) Files", "*.TGA", 16},
        {"Encapsulated PostScript (EPS)", "Search for Enacpsulated PostScript (EPS) Files", "*.EPS", 17},
        {"SUN Raster Format (RAS)", "Search for SUN RasterFormat (RAS) Files", "*.RAS", 18},
        {"WordPerfect Format (WPG)", "Search for WordPerfect Format (WPG) Files", "*.WPG", 19},
        {"Macintosh Pict Format (PCT)", "Search for Macintosh Pict Format (PCT) Files", "*.PCT", 20},
        {"Microsoft Windows ClipBoard (CLP)", "Search for Microsoft Windows ClipBoard (CLP) Files", "*.CLP", 21},
        {"X Window Dump (XWD)", "Search for X Window Dump (XWD) Files", "*.XWD", 22},
        {"Flic Animation (FLC)", "Search for Flic Animation (FLC) Files", "*.FLC", 23},
        {"Windows Animated Cursor (ANI)", "Search for Windows Animated Cursor (ANI) Files", "*.ANI", 24},
        {"Silicon Graphics Image (SGI)", "Search for Silicon Graphics Image (SGI) Files", "*.SGI", 25},
        {"Wave Files (WAV)", "Search for Sounds-WAV Files", "*.SND;*.WAV", 26},
        {"MIDI Files (MID, RMI)", "Search for MIDI or RMI Music Files", "*.MID;*.RMI", 27},
        {"Audio - Video (AVI, MPG, MPEG, MOV)", "Search for Audio/Visual (Movie) (AVI,MPG,MOV) Files",
         "*.AVI;*.MPG;*.MPEG;*.MOV;*.MP2;*.ASX;*.ASF;*.WMV", 28},
        {"Music Files (MP3,M3U)", "Search for Music (MP3,M3U) Files", "*.MP3;*.M3U;*.WMA", 29},
        {"Miscellaneous (MAC,IMG,MSP,ICA,CAL)", "Search for Miscellaneous 1-Bit Formats (MAC,IMG, and MSP) Files",
         "*.MAC;*.IMG;*.MSP;*.ICA;*.CAL", 30},
        {"Any or All Picture Files", "Search for Any Supported Picture Files", ALL_PICTURES, 31},
        {"Text Files (TXT,HTML, etc.)", "Search for Text (TXT,HTML, etc.) Files", TEXT_FILES, 34},
        {"Enter File to Locate", "Enter your own file or Global File (*.*) Type to Find", nullptr, 35},
    }};
    return options;
}

FindAnswer findAnswer(int clicked, const QString& typed) {
    FindAnswer a;
    // A click outside the table falls back to option 0.
    a.choice = clicked < 0 || clicked > FindFle1::OPTION_TYPED ? 0 : clicked;
    // A typed pattern always wins; a lone blank is no pattern.
    if (!typed.isEmpty() && typed != QLatin1String(" ")) a.choice = FindFle1::OPTION_TYPED;
    const FindOption& o = findOptions()[static_cast<size_t>(a.choice)];
    a.pattern = o.pattern ? QString::fromLatin1(o.pattern) : typed;
    a.filterRow = o.filterRow;
    return a;
}

// The indicator width is the size hint less the plain text width, and 4 pixels are added as
// margin. Example: 260-pixel buttons whose widest bold caption needs 300 grow by 40; the right
// column and the controls move 40 to the right and the frame grows by 80, because both columns
// widened.
void FindFle1::fitOptionColumns() {
    // The widest caption decides the columns, in the bold type the colour scheme may give them, so that no
    // caption is cut; the columns never become narrower than laid out above.
    int widest = RDSELECT[0]->width();
    for (StyledOptionButton* b : RDSELECT) {
        QFont bold = b->font();
        bold.setBold(true);
        const int text = QFontMetrics(bold).horizontalAdvance(b->text());
        const int indicator = b->sizeHint().width() - b->fontMetrics().horizontalAdvance(b->text());
        widest = std::max(widest, text + indicator + 4);
    }
    const int grow = widest - RDSELECT[0]->width();
    if (grow <= 0) return;
    for (int i = 0; i < static_cast<int>(RDSELECT.size()); ++i) {
        StyledOptionButton* b = RDSELECT[static_cast<size_t>(i)];
        const bool right = i > 17;
        b->setGeometry(b->x() + (right ? grow : 0), b->y(), widest, b->height());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Text1})
        w->move(w->x() + grow, w->y());
    for (QWidget* w : std::initializer_list<QWidget*>{OKBtn, CancelBtn, HelpBtn})
        w->move(w->x() + grow, w->y());
    Frame1->resize(Frame1->width() + 2 * grow, Frame1->height());
}

FindFle1::FindFle1(QWidget* parent) : QDialog(parent) {
    using design::make;
    setObjectName(QStringLiteral("FindFle1"));
    setModal(true);
    setWindowTitle(QStringLiteral("Find Pictures, Images, and Multimedia Files"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Wider columns than the design's: the desktop's type needs room for the longest captions.
    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 8400 - BORDER_W, 6600 - BORDER_H);
    for (int i = 0; i < static_cast<int>(RDSELECT.size()); ++i) {
        const FindOption& o = findOptions()[static_cast<size_t>(i)];
        // Example: i = 20 is in the right column, row 2, at x 4200 and y 720.
        const bool left = i <= 17;
        const int row = left ? i : i - 18;
        auto* b = make<StyledOptionButton>(Frame1, QStringLiteral("RDSELECT(%1)").arg(i), left ? 180 : 4200,
                                           120 + row * 300, 3900, 300);
        b->setText(QString::fromLatin1(o.caption));
        b->setToolTip(QString::fromLatin1(o.toolTip));
        // Capturing i lets each button report its own index.
        connect(b, &QRadioButton::clicked, this, [this, i] { RDSELECT_Click(i); });
        RDSELECT[static_cast<size_t>(i)] = b;
    }
    Label1 = make<StyledLabel>(Frame1, QStringLiteral("Label1"), 4470, 5040, 3300, 285);
    Label1->setText(QStringLiteral("Enter Name of File to Locate"));
    Text1 = make<QLineEdit>(Frame1, QStringLiteral("Text1"), 4470, 5355, 3300, 315);
    Text1->setToolTip(QStringLiteral("Enter File or Global Variable to Locate"));
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 1500, 5760, 1215, 375,
                                          QStringLiteral("OK"), QStringLiteral("Click OK to Start File Search"));
    CancelBtn = design::captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 3450, 5760, 1215, 375,
                                              QStringLiteral("Cancel"),
                                              QStringLiteral("Click Cancel to Close File Search Window"));
    HelpBtn = design::captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 5400, 5760, 1215, 375,
                                            QStringLiteral("Help"));
    // Without auto-default no focused button takes Enter; the event filter handles Enter as OK.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    // This must come before setFixedSize, because it may widen Frame1.
    fitOptionColumns();
    setFixedSize(Frame1->size());

    connect(OKBtn, &QPushButton::clicked, this, &FindFle1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &FindFle1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &FindFle1::HelpBtn_Click);
    // The dialog sees every key first: Enter anywhere is OK, F1 its help.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });

    // Load.
    setUseFind(false);
    m_choice = 0;
    RDSELECT[0]->setChecked(true);
    G().FINDOPEN_FLG = true;
    loaded() = this;
}

FindFle1::~FindFle1() {
    // Clears the flag the constructor set, whichever way the dialog ends.
    G().FINDOPEN_FLG = false;
}

FindFle1* FindFle1::openDialog() {
    return loaded().data();
}

void FindFle1::RDSELECT_Click(int index) {
    m_choice = index;
    // Focus moves to the box only when the typed-pattern option is clicked while the dialog is
    // shown.
    if (isVisible() && index == OPTION_TYPED) Text1->setFocus();
}

void FindFle1::OKBtn_Click() {
    if (m_hourglass) return; // a second Enter while the first OK closes
    const FindAnswer a = findAnswer(m_choice, Text1->text());
    // findAnswer may change the choice to the typed option, so the stored choice follows it.
    m_choice = a.choice;
    Globals& g = G();
    g.SEARCH_PATTERN = a.pattern;
    setUseFind(true);
    g.SEARCHFILTER_INDEX = a.filterRow;
    // The hourglass stays on until the search that follows ends.
    m_hourglass = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setCursor(Qt::WaitCursor);
    OKBtn->setCursor(Qt::WaitCursor);
    // Both buttons are disabled so no second OK or a Cancel runs while the dialog closes.
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    accept();
}

void FindFle1::CancelBtn_Click() {
    // Clearing the flag before reject means no search starts.
    setUseFind(false);
    reject();
}

void FindFle1::HelpBtn_Click() {
    showDialogHelp(HELP_TOPIC);
}

void FindFle1::Form_Activate() {
    // The theme is applied on every activation, so a scheme changed meanwhile shows when the
    // dialog is activated again. The option buttons take bold from it, which is why
    // fitOptionColumns measures in bold.
    ThemeMembers row(
        {themeMember(QStringLiteral("Frame1"), ThemeKind::Panel).without(ThemeText),
         themeMember(QStringLiteral("Label1"), ThemeKind::Label),
         themeMember(QStringLiteral("RDSELECT"), ThemeKind::OptionButton).only(ThemeBack | ThemeText | ThemeBold),
         themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox),
         themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
         themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton),
         themeMember(QStringLiteral("HelpBtn"), ThemeKind::TextButton)});
    applyWindowTheme(this, row);
}

void FindFle1::unloadNow() {
    // Unloading from outside behaves exactly like Cancel.
    CancelBtn_Click();
}

bool FindFle1::eventFilter(QObject* watched, QEvent* event) {
    // Only the dialog and its own descendants are handled; dialogKey runs OK on Enter and Help on
    // F1, and true consumes the key.
    const bool ours = watched == this || (watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)));
    if (ours && dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

void FindFle1::closeEvent(QCloseEvent* event) {
    // The close box: USEFIND_FLG stays False from the load, so no search starts.
    QDialog::closeEvent(event);
}

} // namespace kv
