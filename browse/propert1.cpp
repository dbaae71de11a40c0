/*
 * Builds the Image Properties dialog at fixed design positions and fills it once, through
 * Form_Load at the end of the constructor. Form_Load chooses the path: the frame's active window
 * when PROPSOURCE_MODE is "C", otherwise CURFILE_PATH. It then looks up the extension and shows
 * one of three things: an unknown-type message, the file size only, or the nine picture values.
 * Picture values come from the active window's Image1 view or, when there is no active window,
 * from loading the file into the main window's Image2, which is emptied afterwards. Form_Activate
 * reapplies the theme on each activation, and an event filter on each child sends keys through
 * dialogKey.
 */
#include "browse/propert1.h"

#include "browse/filecommands.h"
#include "browse/openfile.h"
#include "frame/framechild.h"
#include "frame/mdiform1.h"
#include "core/modalhelp.h"
#include "platform/widgets/designform.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/imaging/imaging.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QFileInfo>
#include <QKeyEvent>

namespace kv {

namespace {

// Subtracted from the design frame size: the panel is 6475 by 4755 design units.
constexpr int BORDER_W = 125;
constexpr int BORDER_H = 390;

// The last extension-table index looked at: the CD and the last document entries have no properties.
constexpr int LAST_DESCRIBED_INDEX = 81;
// From here on only the size is shown (the picture types that the decoders here cannot read included).
constexpr int LAST_PICTURE_INDEX = 37;

const char* const CAPTIONS[9] = {"Number of Bits per Bitmap:", "Color Count:",       "Image Format:",
                                 "Image Height:",              "Image Width:",       "Image Disk Size:",
                                 "Image Memory Size:",         "Image X Resolution:", "Image Y Resolution:"};

} // namespace

ProPert1::ProPert1(QWidget* parent) : QDialog(parent) {
    using design::make;
    setObjectName(QStringLiteral("ProPert1"));
    setWindowTitle(QStringLiteral("Image Properties"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 6600 - BORDER_W, 5145 - BORDER_H);
    // Label1[0] holds the path heading, Label1[1..9] the captions, and Label2[0..8] the values, so
    // caption row+1 sits beside value row.
    Label1[0] = make<StyledLabel>(Frame1, QStringLiteral("Label1(0)"), 225, 225, 6030, 375);
    Label1[0]->setAlignment(Qt::AlignCenter);
    Label1[0]->setWordWrap(true);
    for (int row = 0; row < 9; ++row) {
        // Row 0 starts at 720 and row 8 at 3960; it ends at 4275, just above the buttons at 4335.
        const int top = 720 + 405 * row;
        Label1[row + 1] =
            make<StyledLabel>(Frame1, QStringLiteral("Label1(%1)").arg(row + 1), 315, top, 2880, 315);
        Label1[row + 1]->setText(QString::fromLatin1(CAPTIONS[row]));
        // Row 2 (Image Format) is wider, 2955 against 2100, to fit a format name.
        Label2[row] = make<StyledLabel>(Frame1, QStringLiteral("Label2(%1)").arg(row), 3300, top,
                                        row == 2 ? 2955 : 2100, 315);
    }
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 1170, 4335, 1215, 375,
                                          QStringLiteral("OK"),
                                          QStringLiteral("Display of Image Properties Accepted"));
    CancelBtn = design::captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 2565, 4335, 1215, 375,
                                              QStringLiteral("Cancel"),
                                              QStringLiteral("Close the Image Property Display Window"));
    HelpBtn = design::captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 3960, 4335, 1215, 375,
                                            QStringLiteral("Help"),
                                            QStringLiteral("Help with Image Property Display Window"));
    // With auto-default off, a focused button does not take Enter; key handling is left to
    // eventFilter.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    setFixedSize(Frame1->size());

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &ProPert1::HelpBtn_Click);
    // Only children that exist at this point get the filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });

    // Called last, because it writes into labels created above.
    Form_Load();
}

void ProPert1::showValues(const ImagingBitmap& bitmap) {
    const std::array<QString, 9> values = browse::pictureValues(bitmap);
    // A null value leaves that label as it was; an empty but non-null value clears it.
    for (int row = 0; row < 9; ++row)
        if (!values[row].isNull()) Label2[row]->setText(values[row]);
}

void ProPert1::Form_Load() {
    Globals& g = G();
    // The frame's active window while there is one, else the current file.
    MDIForm1* frame = MDIForm1::instance();
    QWidget* active = nullptr;
    // The active window is used only in mode "C" and only when the frame exists.
    if (g.PROPSOURCE_MODE == QLatin1String("C") && frame) active = frame->ActiveForm();
    if (active) {
        // If reading the field fails, m_path stays empty, so the extension is empty and the
        // unknown-type message follows.
        guarded([&] { m_path = frame->activeField("CURFILE_NAME").toString(); });
    } else {
        m_path = g.CURFILE_PATH;
    }
    Label1[0]->setText(m_path);
    Label1[0]->setToolTip(m_path);
    const QString ext = browse::GetFileExt(m_path);
    const int index = ext.isEmpty() ? -1 : fileExtIndex(ext);
    // An unknown extension or an index above 81 shows the message, and all values stay blank.
    if (index < 0 || index > LAST_DESCRIBED_INDEX) {
        MsgBox(UNKNOWN_TYPE_TEXT);
        return;
    }
    // Indexes 38 to 81 show only value row 5 (Image Disk Size). The nine captions are not hidden.
    if (index > LAST_PICTURE_INDEX) {
        for (int row = 0; row < 9; ++row)
            Label2[row]->setVisible(row == 5);
        guarded([&] {
            const QFileInfo info(m_path);
            // A path that is not an ordinary file leaves the size blank.
            if (info.isFile()) Label2[5]->setText(browse::groupedNumber(info.size()));
        });
        return;
    }
    // The open window's picture is read as it is, without reading the disk again. Without an
    // Image1 view nothing is filled in.
    if (active) {
        const auto* view = active->findChild<ImageView*>(QStringLiteral("Image1"));
        if (view) guarded([&] { showValues(view->bitmap()); });
        return;
    }
    Kolvanex1* main = Kolvanex1::instance();
    // Without the main window there is no spare bitmap, so the values stay blank.
    if (!main) return;
    ImagingBitmap& image2 = main->Image2();
    // A failed load skips showValues but still reaches the setBitmap(0) below, so Image2 is
    // emptied in both cases.
    try {
        image2.Load(m_path, 0, g.LOAD_PAGE, 1);
        showValues(image2);
    } catch (...) {
        // An unreadable picture shows its path and no values.
    }
    // The hidden control gives its memory back at once.
    guarded([&] { image2.setBitmap(0); });
}

void ProPert1::Form_Activate() {
    ThemeMembers row({themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                      themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                      themeMember(QStringLiteral("Label2"), ThemeKind::Label),
                      themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("HelpBtn"), ThemeKind::TextButton)});
    applyWindowTheme(this, row);
}

void ProPert1::HelpBtn_Click() {
    showDialogHelp(HELP_TOPIC);
}

bool ProPert1::eventFilter(QObject* watched, QEvent* event) {
    // dialogKey gets the accept and help actions. An event it handles stops here; any other event
    // gets the default filtering.
    if (dialogKey(event, [this] { accept(); }, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
