// The program's shared variables, one definition each. Tests start from fresh values with resetGlobals().
#pragma once

#include "platform/widgets/colors.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kv {

// The program's title, on the main window and on every message box.
inline const QString APP_CAPTION = QStringLiteral("Kolvane 3.6");

// The user's 28 colours, in the order of "Colors.INI".
struct ColorScheme {
    VbColor MAINBACK_COLOR = 0x808080;
    VbColor MAINTEXT_COLOR = 0x000000;
    VbColor MAINGRAD_COLOR = 0xFFFFFF;
    VbColor TOOLBACK_COLOR = systemColor(4);
    VbColor TOOLTEXT_COLOR = 0xC00000;
    VbColor TABBACK_COLOR = systemColor(4);
    VbColor TABTEXT_COLOR = 0x800000;
    VbColor LISTBACK_COLOR = 0xE0E0E0;
    VbColor LISTTEXT_COLOR = 0x800000;
    VbColor ENTRYBACK_COLOR = 0xE0E0E0;
    VbColor ENTRYTEXT_COLOR = 0x404040;
    VbColor DISPBACK_COLOR = 0xC0C0C0;
    VbColor DISPTEXT_COLOR = 0x000000;
    VbColor SELWINBACK_COLOR = 0x008000;
    VbColor SELWINTEXT_COLOR = 0xFFFFFF;
    VbColor SELWINGRAD_COLOR = 0xFFFFFF;
    VbColor THUMBBACK_COLOR = 0xFF8080;
    VbColor THUMBTEXT_COLOR = 0x800000;
    VbColor TIPBACK_COLOR = 0xC0E0FF;
    VbColor TIPTEXT_COLOR = 0x004080;
    VbColor TIPGRAD_COLOR = 0xFFFFFF;
    VbColor THUMBWINBACK_COLOR = 0x008000;
    VbColor THUMBSEL_COLOR = 0x8080FF;
    VbColor PICTWINBACK_COLOR = 0xFF8080;
    VbColor PICTWINTEXT_COLOR = 0x000000;
    VbColor BTNBACK_COLOR = 0xC0C0C0;
    VbColor BTNTEXT_COLOR = 0x000000;
    VbColor BTNGRAD_COLOR = 0xFFFFFF;

    static constexpr int COUNT = 28;
    // File order; index 0 is colour 1.
    std::array<VbColor*, COUNT> fields();
    std::array<const VbColor*, COUNT> fields() const;
};

// The values of "Options.INI". Geometry is in twips.
struct ProgramOptions {
    double MAINWIN_LEFT = 0;
    double MAINWIN_TOP = 100;
    double MAINWIN_HEIGHT = 7830;
    double MAINWIN_WIDTH = 9375;
    double FRAMEWIN_LEFT = 1740;
    double FRAMEWIN_TOP = 100;
    double FRAMEWIN_HEIGHT = 7110;
    double FRAMEWIN_WIDTH = 8500;
    int MENUTYPE_INDEX = 0;
    int MENUSTYLE_INDEX = 2;
    int LABELSTYLE_INDEX = 0;
    int THUMB_HEIGHT = 115;
    double THUMB_WIDTH = 115.0;
    int THUMBBITS_INDEX = 2;
    int TREEPANE_PCT = 40;
    int LISTVIEW_MODE = 0;
    double SEARCH_FIRSTBLOCK = 5000;
    int SEARCH_NEXTBLOCK = 500;
    int JPEG_QUALITY = 9;
    std::array<QString, 12> FAVORITE_ADDRESS{}; // 0..9 used and stored
    QString ADDRBOOK_FILE = QStringLiteral("MailAddr.MLS");
    QString FROM_ADDRESS;
    QString COMPUTER_NAME;
    QString LASTFOLDER_PATH; // the program folder until set
    bool LASTFOLDER_FLG = true;
    bool BOLDFONT_FLG = false;
    bool SAVEWINSIZE_FLG = true;
    bool STARTTIPS_FLG = true;
    bool GETCOMPUTER_FLG = true;
    bool GRIDLINES_FLG = false;
    bool CAPTUREWIN_FLG = false;
    bool TEXTSOURCE_FLG = false;
    bool UNDOOFF_FLG = false;

    static constexpr int FLAG_COUNT = 9;
    // Line 16 order.
    std::array<bool*, FLAG_COUNT> flags();
    std::array<const bool*, FLAG_COUNT> flags() const;
};

// Colour depths offered for thumbnails, indexed by THUMBBITS_INDEX.
inline constexpr std::array<int, 11> THUMB_BITS_TABLE{32, 24, 16, 8, 7, 6, 5, 4, 3, 2, 1};

struct Globals : ColorScheme, ProgramOptions {
    // Program folder and start-up
    QString PROGRAM_PATH;
    QString REMEMBERED_PATH;
    QString STARTTIP_FILE;
    QString HELP_FILE; // the help file of the program and of its error reports
    QString IMAGEDIALOG_FOLDER; // start folder of the picture open and save dialogs
    bool QUIKTIP_FLG = false;
    QString LASTFORM_TAG;
    int LOAD_PAGE = 1;
    int MSG_ANSWER = 0;
    bool ABORT_FLG = false;
    bool STOPDIRCHANGE_FLG = false;

    // File-type table, built at start-up
    QStringList FILE_EXT_TABLE;

    // Current file and open requests
    QString CURFILE_PATH;
    bool OPENNEWWIN_FLG = false;
    bool URLLOAD_FLG = false;
    bool MEMIMAGE_FLG = false;
    bool MEDIAOPEN_FLG = false;
    QString MEDIAFILE_PATH;
    int OPENFILTER_INDEX = 0;
    QString PROPSOURCE_MODE;

    // Explorer, search and thumbnails
    bool SHUTOFFCMB_FLG = false;
    bool SHUTOFFBTN_FLG = false;
    bool QUIKPICT_FLG = false;  // the next preview goes to Image1(0) when set, else to Image1(1)
    bool QUICKVIEW_FLG = false; // the quick preview under the file list is on
    bool FIND_ARRAY_FLG = true;
    bool SEARCHCANCEL_FLG = false;
    QString SEARCH_PATTERN = QStringLiteral("*.JPG");
    int SEARCHFILTER_INDEX = 0;
    bool THUMBRUN_FLG = false;
    bool THUMBSTOP_FLG = false;
    bool THUMBDONE_FLG = false;
    bool THUMBMODE_FLG = false;
    QString LASTTHUMB_FOLDER;

    // Selection window and lists
    QString SELECT_MODE = QStringLiteral("O");
    QString NEWLIST_MODE = QStringLiteral("S");
    bool NEWLIST_CANCEL = false;
    QString SELECTFOLDER_PATH;
    QString NEWPLAYLIST_NAME;

    // Frame, picture windows and their dialogs
    bool FRAMEOPEN_FLG = false;
    double CHILDWIN_LEFT = 0;
    double CHILDWIN_TOP = 0;
    QString NEWWIN_MODE = QStringLiteral("S");
    // Folder of the last conversion target, the convert save dialog's start folder.
    QString LASTCONVERT_FOLDER;
    // The folder a name without one is taken to be in: the working folder at start ("" until then),
    // then the folder the user last chose in a Save As dialog. The process's own folder never changes.
    QString CURRENT_FOLDER;
    bool PASTEPOINT_FLG = false;
    QString TIPTOPIC_CODE;

    // Window-open flags of the modeless windows
    bool FINDOPEN_FLG = false;
    bool SELECTOPEN_FLG = false;
    bool SETFOLDEROPEN_FLG = false;
    bool ADDRBOOKOPEN_FLG = false;
    bool URLOPEN_FLG = false;
    bool STARTTIPOPEN_FLG = false;
    bool ABOUTOPEN_FLG = false;
    bool NEWWINOPEN_FLG = false;
    bool NEWWIN2OPEN_FLG = false;

    // Tab panels: while set, the print and e-mail tabs' click, list and scroll-bar handlers do nothing, so
    // changes made by code do not run them
    bool SUPPRESSEVENTS_FLG = false;

    // Media and slide shows
    QString PLAYLIST_TYPE = QStringLiteral("0");
    bool SLSFOLDER_FLG = false;
    bool SLSCREATE_FLG = false;

    // E-mail
    QString SENDFILE_MODE = QStringLiteral("P");
    QString ADDRBOOK_CURFILE;
    QString ADDRBOOK_MODE;

    // Batch and HTML pages
    bool GRIDROWSET_FLG = true;
    QString GRIDROWSET_VALUE = QStringLiteral("0");
};

// The one instance.
Globals& G();

// Fresh start values, as before start-up (for tests).
void resetGlobals();

} // namespace kv
