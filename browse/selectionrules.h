// The selection window's rules without a window: its filter table, which files it takes, the favourite-list
// files and names, the hand-off's file sets and the twip arithmetic of its two layouts.
#pragma once

#include "core/filetypes.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::selection {

// The pattern adding all files uses when the file list's own mask cannot be used.
const QString& DEFAULT_PATTERN();

// The filter box's 36 rows: the file-type filters with five rows of its own (26, 28, 29, 33, 34).
const std::vector<FileTypeFilter>& SelectFilterTable();
// The row chosen when the window loads.
inline constexpr int FIRST_FILTER_ROW = FILTER_ALL_MULTIMEDIA;

// A mask is longer than this, or blank, and adding all files uses DEFAULT_PATTERN instead.
inline constexpr int MAX_MASK_LENGTH = 255;
QString patternForAll(const QString& mask);

// The extension is one of the extension table's entries; a path without one is not supported.
bool IsSupportedFile(const QString& path);
// The extension is one of the table's picture entries.
bool isPictureFile(const QString& path);
// The thirteen extensions the media play list takes from a selection.
bool isPlayListMedia(const QString& path);

// Favourite lists -----------------------------------------------------------------------------------

inline const QString FAVORITE_FOLDER = QStringLiteral("FavoriteLists");
inline const QString FAVORITE_EXT = QStringLiteral(".FLST");

// "<program folder>/FavoriteLists".
QString favoriteFolder(const QString& programPath);

// A name can be a list file's name: not blank, no "/" or NUL, not "." or "..", not beginning with "."
// (a dot file is never listed again), and its file lies directly in the folder.
bool isUsableListName(const QString& name);
// The message that refuses a name.
QString unusableNameText(const QString& name);

// The list's path without its extension ("" when the name cannot be used).
QString favoriteListBase(const QString& programPath, const QString& name);

// The list names of the folder, in name order: every "*.FLST" file's name up to its last ".".
QStringList favoriteListNames(const QString& folder);

// One whole line per entry, commas and blanks kept. Throws KvError 53 when the file is missing, 75 when
// it cannot be read.
QStringList readFavoriteList(const QString& file);
// One path a line, each ended by CR LF; no entries give an empty file. Replaces the file atomically;
// throws KvError and leaves the old file when it cannot be written (52 for a path holding a line end).
void writeFavoriteList(const QString& file, const QStringList& entries);

// Layout --------------------------------------------------------------------------------------------

// Window heights of the two layouts and the frame's top in each, in twips.
inline constexpr int LONG_WINDOW_HEIGHT = 6435;
inline constexpr int SHORT_WINDOW_HEIGHT = 3035;
inline constexpr int LONG_FRAME1_HEIGHT = 6000;
inline constexpr int SHORT_FRAME1_HEIGHT = 2600;
inline constexpr int LONG_FRAME3_TOP = 3560;
inline constexpr int SHORT_FRAME3_TOP = 150;
// The browser's height and the view buttons' frame top in the long layout at its own window height.
inline constexpr int LONG_SPLITTER1_HEIGHT = 2805;
inline constexpr int LONG_FRAME2_TOP = 3015;

// The controls the resize places (twips, each inside its parent).
struct SelectGeometry {
    QRect Frame1;
    QRect Splitter1;
    QRect Frame2;
    QRect Frame3;
    QRect List1;
    QRect CMBFILELIST;
    QRect HelpBtn;
    QRect ExitBtn;
};

// The resize for a window of W by H twips: each size that would come out negative is skipped and the
// control keeps the one it had. A long window taller than its own height gives half of the extra height to
// the browser (the view buttons and the lower frame move down by as much), the rest to the selection list.
SelectGeometry resizeSelectWindow(int W, int H, bool longLayout, SelectGeometry g);

} // namespace kv::selection
