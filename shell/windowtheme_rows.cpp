// The rows of the dialogs painted by the window colour theme: which controls each dialog paints, by the
// rule of their kind, and what each leaves out.
#include "core/windowtheme.h"

#include <initializer_list>

namespace kv {

namespace {

ThemeMember member(const char* name, ThemeKind kind) {
    return themeMember(QLatin1String(name), kind);
}

// The same entry for several controls.
void addAll(std::vector<ThemeMember>& row, std::initializer_list<const char*> names, ThemeKind kind,
            unsigned leftOut = 0) {
    for (const char* name : names)
        row.push_back(member(name, kind).without(leftOut));
}

} // namespace

// The shape dialog: frames and option buttons without the 3-D style; buttons keep their text colour.
ThemeMembers AddShape1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel),
                               member("Label1", ThemeKind::Label),
                               member("Frame2", ThemeKind::Frame).without(ThemeStyle3D),
                               member("RDINSTYLE", ThemeKind::OptionButton).without(ThemeStyle3D),
                               member("RDOUTSTYLE", ThemeKind::OptionButton).without(ThemeStyle3D),
                               member("List1", ThemeKind::List),
                               member("Text1", ThemeKind::EntryBox)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::TextButton, ThemeText);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

// The text dialog: labels and the check box without the 3-D style; the text box takes only the back colour
// here (its font and the colours of three labels are the picture window's, set by the dialog's own steps).
ThemeMembers AddText1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{
        member("Frame1", ThemeKind::Panel), member("Label1", ThemeKind::Label).without(ThemeStyle3D),
        member("CHKRECTANGLE", ThemeKind::CheckBox).without(ThemeStyle3D), member("List1", ThemeKind::List),
        member("Text1", ThemeKind::EntryBox).only(ThemeBack)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::TextButton);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

// The internet-address dialog: its picture buttons keep their own text colour and take no 3-D style.
ThemeMembers GetURL1ThemeRow() {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel), member("List1", ThemeKind::List),
                               member("Text1", ThemeKind::EntryBox)};
    addAll(m, {"OpenBtn", "UpBtn", "DownBtn", "DeleteBtn", "HelpBtn", "ExitBtn"}, ThemeKind::TextButton,
           ThemeText | ThemeStyle3D);
    return ThemeMembers(std::move(m));
}

// The list dialog: its label shades to the dialog's gradient end as the panel does; buttons keep their text
// colour.
ThemeMembers ListForm1ThemeRow() {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel),
                               member("Label1", ThemeKind::Label).with(ThemeGradientEnd),
                               member("List1", ThemeKind::List)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::TextButton, ThemeText);
    return ThemeMembers(std::move(m));
}

ThemeMembers NewSize1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{
        member("Frame1", ThemeKind::Panel),        member("Frame2", ThemeKind::Frame),
        member("CHKASPECT", ThemeKind::CheckBox),  member("CHKRESAMPLE", ThemeKind::CheckBox),
        member("TxtHeight1", ThemeKind::EntryBox), member("TxtWidth1", ThemeKind::EntryBox)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::TextButton);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

// The value dialog: its number box and slider keep their own colours.
ThemeMembers NewValue1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel), member("Label1", ThemeKind::Label),
                               member("NewValueTitle", ThemeKind::Label),
                               member("CHKRESIZE", ThemeKind::CheckBox)};
    addAll(m, {"OKBtn", "CancelBtn"}, ThemeKind::TextButton);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

// The new-picture dialog: its format box takes the entry colours; buttons keep their text colour.
ThemeMembers NewWin1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel), member("Label1", ThemeKind::Label),
                               member("CHKFRAME", ThemeKind::CheckBox),
                               member("CMBFORMAT", ThemeKind::List)
                                   .backFrom(&ColorScheme::ENTRYBACK_COLOR)
                                   .textFrom(&ColorScheme::ENTRYTEXT_COLOR),
                               member("Text1", ThemeKind::EntryBox)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::TextButton, ThemeText);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

// The background dialog: no panel (its Frame1 is the preview and keeps its colours); a plain label.
ThemeMembers NewWin2ThemeRow() {
    std::vector<ThemeMember> m{member("Label1", ThemeKind::PlainLabel),
                               member("CHKBORDER", ThemeKind::CheckBox).without(ThemeStyle3D)};
    addAll(m, {"CMBSTYLE", "CMBINNER", "CMBOUTER"}, ThemeKind::List);
    addAll(m, {"ColorBtn", "OKBtn"}, ThemeKind::TextButton);
    return ThemeMembers(std::move(m));
}

// The picturize dialog: a plain frame, plain labels and plain buttons.
ThemeMembers Pictrize1ThemeRow(std::function<void()> ownSteps) {
    std::vector<ThemeMember> m{member("Frame1", ThemeKind::Panel).only(ThemeBack | ThemeText),
                               member("Label1", ThemeKind::PlainLabel), member("Text1", ThemeKind::EntryBox)};
    addAll(m, {"OKBtn", "CancelBtn", "HelpBtn"}, ThemeKind::CommandButton);
    return ThemeMembers(std::move(m), std::move(ownSteps));
}

} // namespace kv
