/*
 * Implements the selection window's rules that need no window: the pattern and filter table used
 * to add files, the extension tests for supported files, pictures and play-list media, the
 * favourite-list folder, names and files, and the twip arithmetic of a resize. The only state is a
 * few function-local statics, each built once on its first call and only read afterwards. The
 * extension tests all go through browse::GetFileExt, and all but the play-list test then go
 * through fileExtIndex; list files go through textfile.
 */
#include "browse/selectionrules.h"

#include "browse/openfile.h"
#include "platform/files/filelist.h"
#include "platform/files/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kv::selection {

// Built once from three literals. Each literal but the last ends in ";", so the joined pattern has
// one separator between extensions and none at its end.
const QString& DEFAULT_PATTERN() {
    static const QString pattern =
        QStringLiteral(
            "*.JPG;*.JPE;*.JPEG;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;"
            "*.AWD;*.WMF;*.EMF;*.FAX;") +
        QStringLiteral("*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;*.PCT;*.CLP;*.XWD;"
                       "*.FLC;*.ANI;*.SGI;") +
        QStringLiteral("*.WAV;*.MID;*.RMI;*.AVI;*.MPG;*.MPEG;*.MOV;*.MP3");
    return pattern;
}

const std::vector<FileTypeFilter>& SelectFilterTable() {
    // A copy of the shared file-type table with five rows overwritten, built once by the lambda.
    // Indexing with [] requires the shared table to hold at least 35 rows.
    static const std::vector<FileTypeFilter> table = [] {
        std::vector<FileTypeFilter> t = fileTypeFilterTable();
        t[26] = {QStringLiteral("Wave Files (WAV)"), QStringLiteral("*.WAV;*.SND")};
        t[28] = {QStringLiteral("Audio-Video (AVI, MPG, MPEG, MOV)"),
                 QStringLiteral("*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.ASX;*.WMV;*.MP2")};
        t[29] = {QStringLiteral("Music Files (MP3)"), QStringLiteral("*.MID;*.RMI;*.MP3;*.M3U")};
        t[33] = {
            QStringLiteral("All MultiMedia Files"),
            QStringLiteral("*.JPG;*.JPE;*.JPEG;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;"
                           "*.FPX;*.DIC;*.WMF;*.EMF;*.FAX;*.AWD;*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;"
                           "*.EPS;*.JBG;*.RAS;*.WPG;*.PCT;*.CLP;*.XWD;*.FLC;*.ANI;*.SGI;*.WAV;*.SND;*.MID;"
                           "*.RMI;*.AVI;*.MPG;*.MPEG;*.MOV;*.ASX;*.ASF;*.MP2;*.MP3;*.M3U;*.MP2;*.MAC;*.IMG;"
                           "*.MSP;*.ICA;*.CAL")};
        t[34] = {
            QStringLiteral("Text Files (TXT,RTF,INI,WRI,LST,HTM,HTML,PDF,PHP)"),
            QStringLiteral("*.TXT;*.RTF;*.INI;*.LOG;*.BAT;*.BAK;*.DOS;*.SYS;*.DOC;*.WPS;*.WDB;*.WRI;*.LST;"
                           "*.HTM;*.HTML;*.SHTM;*.SHTML;*.ASP;*.URL;*.MSG;*.PDF;*.PHP")};
        return t;
    }();
    return table;
}

QString patternForAll(const QString& mask) {
    // The length test is made after trimming. "  *.PNG  " gives "*.PNG"; a blank mask, or one of
    // 256 or more characters, gives DEFAULT_PATTERN.
    const QString m = mask.trimmed();
    if (m.isEmpty() || m.size() > MAX_MASK_LENGTH) return DEFAULT_PATTERN();
    return m;
}

bool IsSupportedFile(const QString& path) {
    // A path without an extension is refused before the lookup; any non-negative index counts as
    // supported.
    const QString ext = browse::GetFileExt(path);
    return !ext.isEmpty() && fileExtIndex(ext) >= 0;
}

bool isPictureFile(const QString& path) {
    const QString ext = browse::GetFileExt(path);
    if (ext.isEmpty()) return false;
    const int i = fileExtIndex(ext);
    return i >= EXT_PICTURE_FIRST && i <= EXT_PICTURE_LAST;
}

bool isPlayListMedia(const QString& path) {
    // Built once. QStringList::contains compares case-sensitively, so an extension matches only in
    // the same case as these entries.
    static const QStringList set{QStringLiteral("AVI"), QStringLiteral("MPG"), QStringLiteral("MPEG"),
                                 QStringLiteral("MOV"), QStringLiteral("ASX"), QStringLiteral("ASF"),
                                 QStringLiteral("MID"), QStringLiteral("RMI"), QStringLiteral("WAV"),
                                 QStringLiteral("SND"), QStringLiteral("MP3"), QStringLiteral("MP2"),
                                 QStringLiteral("M3U")};
    const QString ext = browse::GetFileExt(path);
    return !ext.isEmpty() && set.contains(ext);
}

QString favoriteFolder(const QString& programPath) {
    return programPath + QLatin1Char('/') + FAVORITE_FOLDER;
}

bool isUsableListName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0))) return false;
    if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.startsWith(QLatin1Char('.'))) return false;
    // The file must lie directly in the list folder, whatever the name holds.
    const QString folder = QStringLiteral("/lists");
    // Example: "Beach" gives "/lists/Beach.FLST", whose parent is "/lists", so it is accepted. A
    // name whose cleaned file lands in any other folder is refused.
    const QString file = QDir::cleanPath(folder + QLatin1Char('/') + name + FAVORITE_EXT);
    return QFileInfo(file).path() == folder;
}

QString unusableNameText(const QString& name) {
    return QStringLiteral("The Name cannot be used for a List File - ") + name;
}

QString favoriteListBase(const QString& programPath, const QString& name) {
    if (!isUsableListName(name)) return {};
    return favoriteFolder(programPath) + QLatin1Char('/') + name;
}

QStringList favoriteListNames(const QString& folder) {
    // The pattern is "*.FLST". Each name keeps everything before the last dot, so "Beach.old.FLST"
    // is listed as "Beach.old".
    const FileList File1(folder, QStringLiteral("*") + FAVORITE_EXT);
    QStringList names;
    for (const QString& file : File1.names()) {
        // The match ignores case, so the extension is cut at the last dot whatever its case.
        names << file.left(file.lastIndexOf(QLatin1Char('.')));
    }
    return names;
}

QStringList readFavoriteList(const QString& file) {
    return textfile::readLines(file);
}

void writeFavoriteList(const QString& file, const QStringList& entries) {
    textfile::writeLines(file, entries);
}

namespace {

// A width or height that came out negative is not set.
void setSize(QRect& r, int width, int height) {
    if (width >= 0) r.setWidth(width);
    if (height >= 0) r.setHeight(height);
}

} // namespace

SelectGeometry resizeSelectWindow(int W, int H, bool longLayout, SelectGeometry g) {
    setSize(g.Frame1, W - 120, H - 400);
    if (longLayout) {
        // The browser grows with the window too, not only the selection list below it.
        const int grow = std::max(0, H - LONG_WINDOW_HEIGHT) / 2;
        setSize(g.Splitter1, W - 465, LONG_SPLITTER1_HEIGHT + grow);
        g.Frame2.moveTop(LONG_FRAME2_TOP + grow);
        g.Frame3.moveTop(LONG_FRAME3_TOP + grow);
        setSize(g.Frame3, W - 500, H - 4180 - grow);
        setSize(g.List1, W - 2800, H - 4700 - grow);
    } else {
        // Example at the short layout's own height of 3035: Frame3 is 2310 high and the list 1735.
        setSize(g.Frame3, W - 500, H - 725);
        setSize(g.List1, W - 2800, H - 1300);
    }
    // This runs after the list is sized, because the combo box sits 60 twips under the list's new
    // bottom. Help then follows the combo box and Exit follows Help, each reading the other's
    // place after it has moved.
    g.CMBFILELIST.moveTop(g.List1.top() + g.List1.height() + 60);
    setSize(g.CMBFILELIST, W - 4000, -1);
    g.HelpBtn.moveTo(g.CMBFILELIST.left() + g.CMBFILELIST.width() + 300, g.CMBFILELIST.top());
    g.ExitBtn.moveTo(g.HelpBtn.left() + g.HelpBtn.width() + 50, g.HelpBtn.top());
    return g;
}

} // namespace kv::selection
