// The main window's settings files, file-type tables and start values.
#include "shell/kolvanex1.h"

#include "core/startup.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "browse/setfoldr1.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "print/printpanel.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "shell/optionspanel.h"
#include "core/settingsfiles.h"

#include <QComboBox>
#include <QListWidget>

namespace kv {

namespace {
// Reads and writes the colour and option settings files beside the program, and remembers per file
// which values this run last read or wrote. It also turns the window's geometry between pixels and
// twips held in the globals, and fills the explorer's folder list from its file. InitFileTypes
// builds the filter name and pattern tables and the filter box. InitFormVariables resets the
// shared flags and calls each panel's own reset. LoadColorsFile and LoadOptionsFile record what
// they read, and a later save to the same path goes by that record.
QString programFile(const QString& name) { return G().PROGRAM_PATH + QLatin1Char('/') + name; }

// The settings as this run of the program last read or wrote them, with the file they came from: a save
// writes only what changed since, so another copy of the program running at the same time keeps its own
// changes. A file never read is written whole.
template <typename Values> struct Stored {
    // programFile always holds a slash, so a record that was never set never matches a real path.
    QString file;
    Values values;
};
// A function-local static, made on first use and kept for the whole run, with a separate record
// for each kind of settings.
Stored<ColorScheme>& storedColors() {
    static Stored<ColorScheme> colors;
    return colors;
}
Stored<ProgramOptions>& storedOptions() {
    static Stored<ProgramOptions> options;
    return options;
}

// On the same path, merge gets the remembered values by non-const reference, so it can bring them
// up to date. On a new path, the file is written whole and then becomes the record.
template <typename Values>
void save(Stored<Values>& stored, const QString& file, const Values& mine,
          void (*merge)(const QString&, const Values&, Values&), void (*whole)(const QString&, const Values&)) {
    if (stored.file == file) {
        merge(file, mine, stored.values);
    } else {
        whole(file, mine);
        // Set only after whole returns. If the write throws, the record keeps its old path and the
        // next save writes the file whole again.
        stored = {file, mine};
    }
}
} // namespace

void Kolvanex1::SetDefaultColors() { settings::setDefaultColors(G()); }

void Kolvanex1::LoadColorsFile() {
    const settings::ReadResult read = settings::readColorsFile(programFile(settings::COLORS_FILE), G());
    // Recorded whatever the read returned. On Missing, the SaveColorsFile below therefore finds
    // this path already recorded and takes the merge branch.
    storedColors() = {programFile(settings::COLORS_FILE), G()};
    switch (read) {
    case settings::ReadResult::Ok: break;
    case settings::ReadResult::Missing:
        MsgBox(QStringLiteral("Use the Utility Menu Option - Set Window Colors"));
        SaveColorsFile();
        break;
    case settings::ReadResult::Damaged: MsgBox(QStringLiteral("Error Loading Application Window Colors")); break;
    }
}

void Kolvanex1::SaveColorsFile() {
    try {
        save<ColorScheme>(storedColors(), programFile(settings::COLORS_FILE), G(), settings::saveColorsFile,
                          settings::writeColorsFile);
    } catch (const KvError& e) {
        // Write errors stay silent while m_dataReadOnly is set.
        if (!m_dataReadOnly)
            MsgBox(e.colonText() + QStringLiteral(" - ") + programFile(settings::COLORS_FILE));
    }
}

void Kolvanex1::SetDefaultOptions() {
    settings::setDefaultOptions(G(), startup::firstBrowseFolder());
    setWindowTitle(APP_CAPTION);
}

void Kolvanex1::LoadOptionsFile() {
    const settings::ReadResult read = settings::readOptionsFile(programFile(settings::OPTIONS_FILE), G());
    // Unlike the colours, a missing options file only gets the message here; nothing is written
    // until SaveOptions runs.
    storedOptions() = {programFile(settings::OPTIONS_FILE), G()};
    switch (read) {
    case settings::ReadResult::Ok: break;
    case settings::ReadResult::Missing: MsgBox(QStringLiteral("Use the Utility Menu Option - Set Program Options")); break;
    case settings::ReadResult::Damaged: MsgBox(QStringLiteral("Error Loading Application Options")); break;
    }
}

void Kolvanex1::SaveOptions() {
    try {
        save<ProgramOptions>(storedOptions(), programFile(settings::OPTIONS_FILE), G(), settings::saveOptionsFile,
                             settings::writeOptionsFile);
    } catch (const KvError& e) {
        if (!m_dataReadOnly)
            MsgBox(e.colonText() + QStringLiteral(" - ") + programFile(settings::OPTIONS_FILE));
    }
}

void Kolvanex1::SetWinSizeVariables() {
    // Position and size are kept in twips, and SetWinSize turns them back into pixels.
    const QRect t = pixelsToTwips(QRect(pos(), size()));
    G().MAINWIN_LEFT = t.x();
    G().MAINWIN_TOP = t.y();
    G().MAINWIN_HEIGHT = t.height();
    G().MAINWIN_WIDTH = t.width();
    // The frame window's own geometry while it is open.
    SetFrameSizeVariables();
}

void Kolvanex1::SetWinSize() {
    // Each stored value is cast to int before conversion, so any fraction is dropped.
    const QRect px = twipsToPixels(QRect(static_cast<int>(G().MAINWIN_LEFT), static_cast<int>(G().MAINWIN_TOP),
                                         static_cast<int>(G().MAINWIN_WIDTH), static_cast<int>(G().MAINWIN_HEIGHT)));
    move(px.topLeft());
    resize(px.size());
}

void Kolvanex1::LoadFolderListFile() {
    explorer->List1->clear();
    QStringList folders;
    // Taken before the read, so a change made during it counts as one made after.
    SetFoldr1::mainListStamp() = dialogs::FileStamp::of(programFile(settings::FOLDER_LIST_FILE));
    try {
        // A failed read leaves folders empty, so the list stays cleared after the message.
        folders = settings::readFolderListFile(programFile(settings::FOLDER_LIST_FILE));
    } catch (const KvError& e) {
        MsgBox(e.colonText() + QStringLiteral(" - ") + programFile(settings::FOLDER_LIST_FILE));
    }
    explorer->List1->addItems(folders);
    // The first folder is opened only when LASTFOLDER_FLG is unset and the list has at least one
    // row.
    if (explorer->List1->count() > 0 && !G().LASTFOLDER_FLG) {
        explorer->List1->setCurrentRow(0);
        FldrListBtn_Click();
    }
}

void Kolvanex1::InitFileTypes() {
    FILTER_NAMES.clear();
    FILTER_PATTERNS.clear();
    // The two lists grow in step, so row i of the filter box, whose item data is i, pairs
    // FILTER_NAMES[i] with FILTER_PATTERNS[i].
    for (const FileTypeFilter& f : fileTypeFilterTable()) {
        FILTER_NAMES << f.name;
        FILTER_PATTERNS << f.patterns;
    }
    QComboBox* box = explorer->CMBFILEFLTR;
    box->clear();
    for (int i = 0; i < FILTER_NAMES.size(); ++i) box->addItem(FILTER_NAMES[i], i);
    // FILTER_ALL_MULTIMEDIA must be a valid row of the table, because FILTER_PATTERNS is indexed
    // with it directly below.
    box->setCurrentIndex(FILTER_ALL_MULTIMEDIA);
    // Choosing the entry applies its filter, as the user's choice would.
    explorer->setFileMask(FILTER_PATTERNS[FILTER_ALL_MULTIMEDIA]);
    G().FILE_EXT_TABLE = fileExtensionTable();
}

void Kolvanex1::InitFormVariables() {
    Globals& g = G();
    guarded([&] {
        // SEARCHING_FLG starts false because FindFileRoutine and FindNext return at once while it
        // is set. SEARCHNODE_INDEX 0 starts the first walk at the tree's first node.
        g.FIND_ARRAY_FLG = true;
        USEFIND_FLG = true;
        SEARCHING_FLG = false;
        g.SEARCHCANCEL_FLG = false;
        SEARCHNODE_INDEX = 0;
        g.THUMBDONE_FLG = false;
        g.LASTTHUMB_FOLDER.clear();
        g.URLLOAD_FLG = false;
        g.SELECTOPEN_FLG = false;
    });
    guarded([&] {
        g.OPENFILTER_INDEX = 0;
        g.NEWWINOPEN_FLG = false;
        g.NEWWIN2OPEN_FLG = false;
    });
    guarded([&] {
        g.CURFILE_PATH.clear();
        g.PLAYLIST_TYPE = QStringLiteral("0");
        g.NEWPLAYLIST_NAME.clear();
        media->InitFormVariables();
    });
    guarded([&] {
        // "O" is the default mode, and the media playlist button switches it to "M" before it
        // opens the selection window.
        g.SELECT_MODE = QStringLiteral("O");
        g.NEWLIST_MODE = QStringLiteral("S");
        g.NEWLIST_CANCEL = false;
    });
    guarded([&] {
        g.SLSFOLDER_FLG = false;
        slideShow->InitFormVariables();
    });
    guarded([&] { print->InitFormVariables(font()); });
    guarded([&] { email->InitFormVariables(); });
    guarded([&] {
        distribute->InitFormVariables();
        // The caption is set after the distribute panel's own reset, so this text is the one the
        // status shows.
        ToolBarComp1->setCaption(QStringLiteral("ID_DstStatus"), QStringLiteral("- Rename Files -"));
    });
    guarded([&] { options->LoadColorBoxes(); });
    guarded([&] { options->LoadOptionControls(); });
    guarded([&] {
        TOOLSTABFIRST_FLG = true;
        BATCHTABFIRST_FLG = true;
        g.GRIDROWSET_FLG = true;
        g.GRIDROWSET_VALUE = QStringLiteral("0");
    });
    guarded([&] {
        g.SELECTFOLDER_PATH.clear();
        g.MEDIAOPEN_FLG = false;
        g.SENDFILE_MODE = QStringLiteral("P");
        g.NEWWIN_MODE = QStringLiteral("S");
        // This is the same pattern and filter row 0 that the search falls back to when its pattern
        // is empty.
        g.SEARCH_PATTERN = QStringLiteral("*.JPG");
        g.SEARCHFILTER_INDEX = 0;
    });
}

} // namespace kv
