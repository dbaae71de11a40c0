// The explorer's rules without a window: the type buttons and view tools with their letters, the
// quick-folder entries and their stepping, the quick-folder editor's list, and the splitter share.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace kv::browse {

// A file-type button of the explorer and its tool on the main tool bar.
struct TypeButton {
    const char* button;  // object name on the explorer tab
    const char* tool;    // tool id
    const char* toolTip; // the tool's and the button's tool tip
    int filterRow;       // row of the file-type filter table
    char letter;         // recorded in HOLDBUTTON_STATE
};
// In the order Pictures, Sound, Music, Video, Text, All.
const std::array<TypeButton, 6>& typeButtons();

// A view tool of the explorer's list.
struct ViewTool {
    const char* tool;
    int mode;    // the list's view mode
    char letter; // recorded in HOLDBUTTON2_STATE
};
// In the order large icons, small icons, list, details.
const std::array<ViewTool, 4>& viewTools();

// The type tool recorded by a letter ("" when none is): the letters are compared in table order.
QString typeToolForLetter(const QString& letter);
QString viewToolForLetter(const QString& letter);

// A quick-folder entry "<folder> - <type>", split at its last "-".
struct QuickFolder {
    QString folder;
    QString type;
};
// Empty when the folder part has no characters.
std::optional<QuickFolder> splitQuickFolderEntry(const QString& entry);
// The type word alone, as the editor reads it ("" when there is none).
QString quickFolderTypeWord(const QString& entry);
QString quickFolderEntry(const QString& folder, const QString& typeWord);
// The entry that becomes current after the one shown: the next, or the first after the last.
int nextQuickFolderIndex(int shown, int count);
// The type button a quick folder's type word presses (index into typeButtons()); -1 for none.
int quickFolderButton(const QString& typeWord);

// The type words of the editor's four options, option 0 to 3.
inline const std::array<QString, 4> QUICK_FOLDER_TYPES{QStringLiteral("Picture"), QStringLiteral("Sound"),
                                                       QStringLiteral("Music"), QStringLiteral("Video")};
// The option of a type word; -1 when no option has it.
int quickFolderOption(const QString& typeWord);
// The type word of the chosen option: the last chosen of Video, Music, Sound, else Picture.
QString folderTypeWord(int option);

// The quick-folder editor's list: entries and the selected one.
class QuickFolderEdit {
  public:
    explicit QuickFolderEdit(QStringList entries = {});

    const QStringList& entries() const { return m_entries; }
    int current() const { return m_current; } // -1 when none is selected
    void select(int index);                   // out of range selects none
    // A blank folder adds nothing; otherwise the entry is appended and selected. Duplicates are kept.
    bool add(const QString& folder, const QString& typeWord);
    // The selected entry goes; the one before it (the first) becomes selected unless the list is empty.
    void remove();
    void moveUp();
    void moveDown();

  private:
    QStringList m_entries;
    int m_current = -1;
};

// The tree pane's share of the splitter in percent, halves to even.
int treePaneShare(int paneWidth, int splitterWidth);

// Whether the user may list a folder's entries. Tests may run as root, who reads every folder, so they
// can put a probe of their own in place (an empty one restores the real check).
bool folderReadable(const QString& folder);
void setFolderReadableProbe(std::function<bool(const QString&)> probe);
// The words for a folder the user may not read.
QString accessDeniedText(const QString& folder);
// The words for a folder that was removed or renamed while the explorer showed it.
QString missingFolderText(const QString& folder);
// The words for the entries of a folder the explorer leaves out because their names are not UTF-8.
QString undecodableNamesText(int count);

} // namespace kv::browse
