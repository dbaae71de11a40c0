/*
 * A fixed-size modal dialog, laid out in twips inside Frame1, that renames the file held in
 * CURFILE_PATH. The constructor shows that path in Label1(2) and its bare name in the read-only
 * Text1(0). OK hands the label's path and the name typed in Text1(1) to browse::renameFile, then
 * turns the status it returns into a message. Form_Activate themes the controls on each
 * activation, and on the first one it puts focus in Text1(1). An event filter on the window and
 * each of its children makes Enter act as OK and F1 as Help.
 */
#include "browse/rename1.h"

#include "browse/filecommands.h"
#include "core/modalhelp.h"
#include "platform/widgets/designform.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kv {

namespace {

// Messages for the rename statuses that have a fixed text; SourceMissing and Failed build theirs
// in OKBtn_Click.
const QString BLANK_TEXT = QStringLiteral("You must Enter a New Name for the File");
const QString FOLDER_TEXT = QStringLiteral("The New Name cannot be a Folder Path - Please Enter a File Name");
const QString EXISTS_TEXT = QStringLiteral("File already exists - Cannot use this new File Name");
const QString DONE_TEXT = QStringLiteral("File Rename Successful");

// The border and caption the design's outer size allows for (twips).
constexpr int BORDER_W = 125;
// Frame1 is the design's outer size less these, 5700-125 = 5575 by 2730-390 = 2340 twips, and
// setFixedSize then gives the window the frame's pixel size.
constexpr int BORDER_H = 390;

} // namespace

Rename1::Rename1(QWidget* parent) : QDialog(parent) {
    using design::make;
    setObjectName(QStringLiteral("Rename1"));
    setWindowTitle(QStringLiteral("Rename Image File"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 5700 - BORDER_W, 2730 - BORDER_H);
    Label1[2] = make<StyledLabel>(Frame1, QStringLiteral("Label1(2)"), 270, 225, 5160, 465);
    Label1[2]->setWordWrap(true);
    Label1[2]->setAlignment(Qt::AlignCenter);
    Label1[0] = make<StyledLabel>(Frame1, QStringLiteral("Label1(0)"), 270, 840, 2520, 315);
    Label1[0]->setText(QStringLiteral("File Selected to Rename:"));
    Text1[0] = make<QLineEdit>(Frame1, QStringLiteral("Text1(0)"), 2880, 825, 2550, 345);
    Text1[0]->setToolTip(QStringLiteral("Name of the File that will be Renamed"));
    Label1[1] = make<StyledLabel>(Frame1, QStringLiteral("Label1(1)"), 270, 1305, 2520, 315);
    Label1[1]->setText(QStringLiteral("Name of New File:"));
    Text1[1] = make<QLineEdit>(Frame1, QStringLiteral("Text1(1)"), 2880, 1290, 2550, 345);
    Text1[1]->setToolTip(QStringLiteral("New Name of the File - No need to enter the File Extension"));
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 690, 1800, 1215, 375,
                                          QStringLiteral("OK"), QString());
    CancelBtn = design::captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 2145, 1800, 1215, 375,
                                              QStringLiteral("Cancel"),
                                              QStringLiteral("Close the Rename File Window"));
    HelpBtn = design::captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 3600, 1800, 1215, 375,
                                            QStringLiteral("Help"),
                                            QStringLiteral("Help with Rename File Window"));
    // With autoDefault off, focusing a button never makes it the default, so Enter is left to the
    // event filter, which runs OK.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    setFixedSize(Frame1->size());

    // Load: the file to rename, its name read-only.
    guarded([&] {
        const QString path = G().CURFILE_PATH;
        Label1[2]->setText(path);
        Label1[2]->setToolTip(path);
        // The part after the last '/', so "/pics/a.tif" shows "a.tif"; a path with no '/' gives
        // lastIndexOf -1, and mid(0) keeps it whole.
        Text1[0]->setText(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        // Shows the start of a name longer than the box.
        Text1[0]->setCursorPosition(0);
    });
    // Set outside guarded, so the box is read-only even when loading the path throws.
    Text1[0]->setReadOnly(true);
    SETFOCUS_FLG = true;

    connect(OKBtn, &QPushButton::clicked, this, &Rename1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &Rename1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &Rename1::HelpBtn_Click);
    // The window sees every key first: Enter is OK, F1 the help.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });
}

void Rename1::Form_Activate() {
    ThemeMembers row({themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                      themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                      themeMember(QStringLiteral("Text1(0)"), ThemeKind::DisplayBox),
                      themeMember(QStringLiteral("Text1(1)"), ThemeKind::EntryBox),
                      themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("HelpBtn"), ThemeKind::TextButton)},
                     [this] {
                         // Only the first activation moves focus; later ones leave it where the
                         // user put it.
                         if (!SETFOCUS_FLG) return;
                         SETFOCUS_FLG = false;
                         guarded([&] { Text1[1]->setFocus(Qt::OtherFocusReason); });
                     });
    applyWindowTheme(this, row);
}

void Rename1::OKBtn_Click() {
    // Label1(2) holds CURFILE_PATH as read at construction, not the value at the time of the
    // click.
    const QString oldPath = Label1[2]->text();
    const QString typed = Text1[1]->text();
    const browse::RenameResult r = browse::renameFile(oldPath, typed);
    auto refreshList = [] {
        // Does nothing when no main window instance exists.
        if (Kolvanex1* main = Kolvanex1::instance()) guarded([&] { main->RefreshExplorer(); });
    };
    // Blank and FolderPath keep the dialog open with focus back in the new-name box; SourceMissing
    // and Failed keep it open without moving focus; Exists and Renamed refresh the explorer and
    // close with accept.
    switch (r.status) {
    case browse::RenameStatus::Blank:
        MsgBox(BLANK_TEXT);
        Text1[1]->setFocus();
        return;
    case browse::RenameStatus::FolderPath:
        MsgBox(FOLDER_TEXT);
        Text1[1]->setFocus();
        return;
    case browse::RenameStatus::SourceMissing:
        MsgBox(QStringLiteral("File: ") + oldPath + QStringLiteral(" not Found - Use Save as to Recreate File"));
        return;
    case browse::RenameStatus::Failed:
        MsgBox(KvError(r.number, r.description).colonText());
        return;
    case browse::RenameStatus::Exists:
        MsgBox(EXISTS_TEXT);
        refreshList();
        accept();
        return;
    case browse::RenameStatus::Renamed:
        // The success case refreshes the list before its message; Exists shows its message first.
        refreshList();
        MsgBox(DONE_TEXT);
        accept();
        return;
    }
}

void Rename1::CancelBtn_Click() {
    reject();
}

void Rename1::HelpBtn_Click() {
    showDialogHelp(HELP_TOPIC);
}

bool Rename1::eventFilter(QObject* watched, QEvent* event) {
    // When dialogKey handled the key it returns true, and the event is consumed here.
    if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
