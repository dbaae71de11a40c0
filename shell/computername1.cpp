/*
 * A modal box asking for this computer's name on the network. It shows a wrapped prompt, a
 * one-line entry preloaded with the name passed in, and OK and Cancel buttons wired to accept and
 * reject. The caller runs the dialog and then reads computerName.
 */
#include "shell/computername1.h"

#include "platform/widgets/designform.h"
#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"

#include <QLineEdit>

namespace kv {

ComputerName1::ComputerName1(const QString& localName, QWidget* parent) : QDialog(parent) {
    using design::make;
    setObjectName(QStringLiteral("ComputerName1"));
    setModal(true);
    setWindowTitle(QStringLiteral(
        "Please Select your Computer Name on the Network - Cancel if you are not using a Computer Network."));
    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, 7200, 1860);
    Label1 = make<StyledLabel>(Frame1, QStringLiteral("Label1"), 240, 180, 6720, 555);
    Label1->setWordWrap(true);
    Label1->setText(QStringLiteral("Please Select your Computer Name on the Network - Cancel if you are not "
                                   "using a Computer Network."));
    Text1 = make<QLineEdit>(Frame1, QStringLiteral("Text1"), 240, 840, 6720, 315);
    Text1->setMaxLength(255);
    Text1->setText(localName);
    // Selecting the whole preloaded name lets the first keystroke replace it.
    Text1->selectAll();
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 2160, 1320, 1215, 375,
                                          QStringLiteral("OK"));
    CancelBtn = design::captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 3825, 1320, 1215, 375,
                                              QStringLiteral("Cancel"));
    // OK is the default button, so Enter accepts. Cancel is never auto-default, so Enter still
    // means OK while Cancel has focus.
    OKBtn->setDefault(true);
    CancelBtn->setAutoDefault(false);
    // The window is fixed to the panel's size, so the panel fills it and the layout positions
    // given above never move.
    setFixedSize(Frame1->size());
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The names must match the objectNames set above for each member to get its theme kind. The
    // last argument puts focus on the entry.
    installWindowTheme(this, ThemeMembers({themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                                           themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                                           themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox),
                                           themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                                           themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton)},
                                          [this] { Text1->setFocus(); }));
}

// Returns the entry's text as it stands, untrimmed. It does not tell OK from Cancel, so callers
// check the dialog's result.
QString ComputerName1::computerName() const {
    return Text1->text();
}

} // namespace kv
