/*
 * Keeps the explorer's window-free rules: fixed tables of type buttons and view tools that map a
 * recorded letter back to a tool id, parsing and building of "<folder> - <type>" quick-folder
 * entries, an editor model that keeps a selected index in step with its entry list, the tree
 * pane's percentage, and the readable-folder check with its replaceable probe and the notice
 * texts. Lookups scan the tables from the front and return the first match, so table order decides
 * any tie.
 */
#include "browse/explorerrules.h"

#include "platform/files/textfile.h"
#include "platform/system/units.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace kv::browse {

// The array index is what quickFolderButton returns for the first four rows, so these rows must
// stay in the same order as QUICK_FOLDER_TYPES; filterRow is passed on as a row of the filter
// table.
const std::array<TypeButton, 6>& typeButtons() {
    static constexpr std::array<TypeButton, 6> table{{
        {"PicturesBtn", "ID_PictureBtn", "Set Filter to Picture File Types", 31, 'P'},
        {"SoundBtn", "ID_SoundBtn", "Set Filter to Sound/Wave File Types", 26, 'S'},
        {"MusicBtn", "ID_MusicBtn", "Set Filter to Music File Types", 29, 'M'},
        {"VideoBtn", "ID_VideoBtn", "Set Filter to Video File Types", 28, 'V'},
        {"TextBtn", "ID_TextBtn", "Set Filter to Text File Types", 34, 'T'},
        {"AllBtn", "ID_AllBtn", "Set Filter to All File Types", 35, 'A'},
    }};
    return table;
}

const std::array<ViewTool, 4>& viewTools() {
    static constexpr std::array<ViewTool, 4> table{{
        {"ID_LIcons", 0, 'L'},
        {"ID_SIcons", 1, 'S'},
        {"ID_List", 2, 'I'},
        {"ID_Detail", 3, 'D'},
    }};
    return table;
}

// The whole string is compared with one character, so an empty or longer string never matches and
// yields "".
QString typeToolForLetter(const QString& letter) {
    for (const TypeButton& b : typeButtons())
        if (letter == QLatin1Char(b.letter)) return QLatin1String(b.tool);
    return {};
}

QString viewToolForLetter(const QString& letter) {
    for (const ViewTool& t : viewTools())
        if (letter == QLatin1Char(t.letter)) return QLatin1String(t.tool);
    return {};
}

// Example: "/home/a - Picture" has its last dash at 8, so p is 9, the folder is left(7) "/home/a"
// and the type is mid(10) "Picture". One blank is assumed on each side of the dash, and folder
// names may themselves hold dashes. "- x" gives a folder length of -1 and so no entry.
std::optional<QuickFolder> splitQuickFolderEntry(const QString& entry) {
    // p counts from 1 as the entry's own rule does; no "-" puts it at the end.
    const qsizetype dash = entry.lastIndexOf(QLatin1Char('-'));
    const qsizetype p = dash < 0 ? entry.size() : dash + 1;
    const qsizetype folderLength = p - 2;
    if (folderLength <= 0) return std::nullopt;
    return QuickFolder{entry.left(folderLength), entry.mid(p + 1)};
}

// dash + 2 skips the dash and its following blank, so "/a - Music" gives "Music", the same word
// splitQuickFolderEntry returns.
QString quickFolderTypeWord(const QString& entry) {
    const qsizetype dash = entry.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : entry.mid(dash + 2);
}

QString quickFolderEntry(const QString& folder, const QString& typeWord) {
    return folder + QStringLiteral(" - ") + typeWord;
}

// Example: shown 2 of count 3 wraps to 0; shown -1 gives 0, and so does any shown value when count
// is 0.
int nextQuickFolderIndex(int shown, int count) {
    return shown < count - 1 ? shown + 1 : 0;
}

int quickFolderButton(const QString& typeWord) {
    // Exact words; the buttons Pictures, Sound, Music and Video in that order.
    const int option = quickFolderOption(typeWord);
    return option;
}

// The comparison is exact and case-sensitive, so "picture" has no option.
int quickFolderOption(const QString& typeWord) {
    for (int i = 0; i < static_cast<int>(QUICK_FOLDER_TYPES.size()); ++i)
        if (typeWord == QUICK_FOLDER_TYPES[static_cast<size_t>(i)]) return i;
    return -1;
}

// Every value other than 1, 2 or 3, including -1, falls through to the Picture word.
QString folderTypeWord(int option) {
    if (option == 3) return QUICK_FOLDER_TYPES[3];
    if (option == 2) return QUICK_FOLDER_TYPES[2];
    if (option == 1) return QUICK_FOLDER_TYPES[1];
    return QUICK_FOLDER_TYPES[0];
}

QuickFolderEdit::QuickFolderEdit(QStringList entries) : m_entries(std::move(entries)) {
    // A non-empty list starts with its first entry selected; an empty one has none.
    if (!m_entries.isEmpty()) m_current = 0;
}

void QuickFolderEdit::select(int index) {
    m_current = (index >= 0 && index < m_entries.size()) ? index : -1;
}

// The type word is not checked, so any word is stored as given.
bool QuickFolderEdit::add(const QString& folder, const QString& typeWord) {
    // A folder whose name holds a line end cannot be one line of the list file.
    if (folder.trimmed().isEmpty() || textfile::holdsLineBreak(folder)) return false;
    m_entries << quickFolderEntry(folder, typeWord);
    m_current = static_cast<int>(m_entries.size()) - 1;
    return true;
}

// Example: with A, B, C and C selected, C goes and B is selected; with A selected, B becomes the
// first and is selected.
void QuickFolderEdit::remove() {
    if (m_current < 0) return;
    m_entries.removeAt(m_current);
    m_current = m_entries.isEmpty() ? -1 : std::max(0, m_current - 1);
}

void QuickFolderEdit::moveUp() {
    if (m_current <= 0) return;
    m_entries.swapItemsAt(m_current, m_current - 1);
    --m_current;
}

void QuickFolderEdit::moveDown() {
    // The last entry cannot move down; with nothing selected the first test returns.
    if (m_current < 0 || m_current >= m_entries.size() - 1) return;
    m_entries.swapItemsAt(m_current, m_current + 1);
    ++m_current;
}

// Example: 300 of 750 gives 40; 125 of 1000 gives 12.5, which rounds to 12. A splitter of width
// zero or less gives 0 rather than dividing.
int treePaneShare(int paneWidth, int splitterWidth) {
    if (splitterWidth <= 0) return 0;
    return static_cast<int>(roundHalfEven(static_cast<double>(paneWidth) / splitterWidth * 100.0));
}

namespace {
// The probe lives in a function-local static, so it exists on first use and is empty until a test
// sets one.
std::function<bool(const QString&)>& readableProbe() {
    static std::function<bool(const QString&)> probe;
    return probe;
}
} // namespace

bool folderReadable(const QString& folder) {
    if (readableProbe()) return readableProbe()(folder);
    // Listing a folder needs read permission and entering it needs search permission, so both are
    // asked for.
    return ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

void setFolderReadableProbe(std::function<bool(const QString&)> probe) { readableProbe() = std::move(probe); }

QString accessDeniedText(const QString& folder) {
    return QStringLiteral("Error - 70 - Permission denied - ") + folder +
           QStringLiteral(" - Access to this Folder was Denied");
}

QString missingFolderText(const QString& folder) {
    return QStringLiteral("Error - 76 - Path not found - ") + folder +
           QStringLiteral(" - This Folder was Removed or Renamed");
}

// Example: 1 gives "1 Item in this Folder…", while 0 and 2 use "Items".
QString undecodableNamesText(int count) {
    return QStringLiteral("%1 %2 in this Folder not Shown - Names that are not UTF-8 cannot be Opened by "
                          "this Software - Rename them with another Program to Open them")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("Item") : QStringLiteral("Items"));
}

} // namespace kv::browse
