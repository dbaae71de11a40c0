/*
 * Runs the name dialog in one of two modes, read once from NEWLIST_MODE. "M" answers through the
 * globals NEWPLAYLIST_NAME and NEWLIST_CANCEL; any other mode answers through the loaded selection
 * window's NEWFAVORITELIST and CANCEL_FLG. The constructor clears these answer fields before the
 * dialog runs. OK checks the name and writes it before accepting, and Cancel sets the matching
 * cancel flag before rejecting, so the caller reads them once the modal run returns.
 */
#include "browse/setfavnew1.h"

#include "browse/select1.h"
#include "browse/selectionrules.h"
#include "platform/widgets/designform.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv {

namespace {

const QString BLANK_NAME_TEXT =
    QStringLiteral("You must Enter the Name for the New Favorite List of Pictures or Multimedia Files");

// The border and caption the design's outer size allows for (twips).
constexpr int BORDER_W = 125;
constexpr int BORDER_H = 390;

} // namespace

SetFavNew1::SetFavNew1(QWidget* parent) : QDialog(parent) {
    using design::make;
    setObjectName(QStringLiteral("SetFavNew1"));
    setModal(true);
    m_mode = G().NEWLIST_MODE;

    // The design's outer size less its border and caption gives a client area of 3810 - 125 = 3685
    // by 1815 - 390 = 1425 twips, which setFixedSize later takes from Frame1.
    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 3810 - BORDER_W, 1815 - BORDER_H);
    Label1 = make<StyledLabel>(Frame1, QStringLiteral("Label1"), 120, 120, 3450, 285);
    Label1->setAlignment(Qt::AlignCenter);
    Text1 = make<QLineEdit>(Frame1, QStringLiteral("Text1"), 120, 480, 3450, 315);
    Text1->setMaxLength(MAX_NAME_LENGTH);
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 480, 915, 1215, 375,
                                          QStringLiteral("OK"),
                                          QStringLiteral("Click OK to Create the New Favorite List"));
    CancelBtn = design::captioned<TextButton>(
        Frame1, QStringLiteral("CancelBtn"), 1995, 915, 1215, 375, QStringLiteral("Cancel"),
        QStringLiteral("Click Cancel to Close the Create New Favorite List Window"));
    // Enter in the name box is OK, as the dialog's default button.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn->setAutoDefault(false);
    setFixedSize(Frame1->size());

    Select1* select = Select1::openWindow();
    Globals& g = G();
    if (m_mode == QLatin1String("M")) {
        setWindowTitle(QStringLiteral("Create New Media Play List "));
        Label1->setText(QStringLiteral("Enter New Multimedia Play List Name"));
        g.NEWPLAYLIST_NAME.clear();
    } else {
        setWindowTitle(QStringLiteral("Create New Favorite List"));
        Label1->setText(QStringLiteral("Enter New Favorite List Name"));
        // The box starts with the current list's name, and OK checks it again like any typed name.
        if (select) Text1->setText(select->CMBFILELIST->currentText());
    }
    // Only a loaded selection window takes its answer fields; the dialog never loads one.
    if (select) {
        select->NEWFAVORITELIST.clear();
        select->CANCEL_FLG = false;
    }
    // Cleared in both modes, so an earlier play-list cancel never carries over.
    g.NEWLIST_CANCEL = false;

    connect(OKBtn, &QPushButton::clicked, this, &SetFavNew1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &SetFavNew1::CancelBtn_Click);
    onEveryActivation(this, [this] { Form_Activate(); });
}

void SetFavNew1::OKBtn_Click() {
    const QString name = Text1->text();
    QString refusal;
    // Blank is tested first so that it gets its own message, although isUsableListName refuses a
    // blank name too.
    if (name.trimmed().isEmpty())
        refusal = BLANK_NAME_TEXT;
    else if (!selection::isUsableListName(name))
        // Both kinds of list become files named after the list.
        refusal = selection::unusableNameText(name);
    // A refused name keeps the dialog open with the box focused, and nothing is written.
    if (!refusal.isEmpty()) {
        MsgBox(refusal);
        Text1->setFocus();
        return;
    }
    if (m_mode == QLatin1String("M")) {
        G().NEWPLAYLIST_NAME = name;
    } else if (Select1* select = Select1::openWindow()) {
        select->NEWFAVORITELIST = name;
    }
    accept();
}

void SetFavNew1::CancelBtn_Click() {
    if (m_mode == QLatin1String("M"))
        G().NEWLIST_CANCEL = true;
    else if (Select1* select = Select1::openWindow())
        select->CANCEL_FLG = true;
    reject();
}

void SetFavNew1::Form_Activate() {
    // Runs on every activation. The trailing callback puts the focus back in the name box once the
    // colours are applied.
    ThemeMembers row({themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                      themeMember(QStringLiteral("Label1"), ThemeKind::Label).with(ThemeGradientEnd),
                      themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox).only(ThemeBack | ThemeText),
                      themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                      themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton)},
                     [this] { Text1->setFocus(); });
    applyWindowTheme(this, row);
}

} // namespace kv
