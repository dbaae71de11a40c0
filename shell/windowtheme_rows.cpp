// The rows of the dialogs painted by the window colour theme.
#include "shell/windowtheme.h"

namespace kv {

// The internet-address dialog: its picture buttons keep their own text colour and take no 3-D style.
ThemeMembers GetURL1ThemeRow() {
    std::vector<ThemeMember> m{themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                               themeMember(QStringLiteral("List1"), ThemeKind::List),
                               themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox)};
    for (const char* button : {"OpenBtn", "UpBtn", "DownBtn", "DeleteBtn", "HelpBtn", "ExitBtn"})
        m.push_back(themeMember(QLatin1String(button), ThemeKind::TextButton).without(ThemeText | ThemeStyle3D));
    return ThemeMembers(std::move(m));
}

} // namespace kv
