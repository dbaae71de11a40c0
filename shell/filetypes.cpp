/*
 * File-type tables and lookups. There are four function-local or constant tables: the imaging
 * layer's format numbers, the picture filter pairs joined into one '|' string, the extension table
 * grouped by index range, and the filter table of names with semicolon-separated patterns.
 * fileExtIndex, GetImageFileFormat and GetFilterIndex are lookups over these tables. They match
 * text exactly, so callers pass upper-case extensions without the dot. The statics are built on
 * first call and returned by reference afterwards.
 */
#include "core/filetypes.h"

#include <array>
#include <utility>

namespace kv {

namespace {

// One extension, upper case and without a dot, with its format number. Several extensions may
// share a number.
struct FormatNumber {
    const char* ext;
    int number;
};

// The imaging layer's file-format numbers. "JPEG" saves as JPEG like "JPG", so a .jpeg picture can be
// written back under its own name; ".PBM" is written in the layer's portable-bitmap format 103.
constexpr std::array<FormatNumber, 47> FORMAT_NUMBERS{{
    {"PCX", 1},   {"DCX", 1},   {"TIFF", 3},  {"TIF", 3},   {"MPT", 3},   {"TGA", 4},   {"CMP", 5},
    {"BMP", 6},   {"JPG", 10},  {"JPE", 10},  {"JPEG", 10}, {"WMF", 15},  {"EPS", 16},  {"MAC", 51},
    {"IMG", 52},  {"MSP", 53},  {"WPG", 54},  {"RAS", 55},  {"PCT", 56},  {"PCD", 57},  {"DXF", 58},
    {"FLI", 61},  {"CGM", 62},  {"FAX", 68},  {"ICA", 73},  {"PNG", 75},  {"PSD", 76},  {"FPX", 80},
    {"DIC", 90},  {"ICO", 91},  {"CUR", 92},  {"AWD", 99},  {"PBM", 103}, {"CUT", 108}, {"XPM", 109},
    {"IFF", 112}, {"XWD", 113}, {"CLP", 114}, {"JBG", 115}, {"EMF", 116}, {"ANI", 119}, {"DGN", 124},
    {"CAL", 129}, {"FLC", 134}, {"DRW", 136}, {"PLT", 137}, {"SGI", 142},
}};

// Builds a single string of fields that alternate name and wildcard list, separated by '|'. The
// first two pairs give "JPeg and Lead Compressed|*.JPG;*.JPE;*.JPEG;*.CMP|TIFF
// Formats|*.TIFF;*.TIF;*.MPT". The 27 in the array type must change whenever entries are added or
// removed.
QString buildPictureFilterList() {
    static constexpr std::array<std::pair<const char*, const char*>, 27> pairs{{
        {"JPeg and Lead Compressed", "*.JPG;*.JPE;*.JPEG;*.CMP"},
        {"TIFF Formats", "*.TIFF;*.TIF;*.MPT"},
        {"Bitmap Files", "*.BMP"},
        {"Icons and Cursor FIles", "*.ICO;*.CUR"},
        {"PCX Formats", "*.PCX;*.DCX"},
        {"Kodak Formats", "*.PCD;*.FPX"},
        {"Microsoft Fax ", "*.AWD"},
        {"Meta Files", "*.WMF;*.EMF"},
        {"Raw Fax Format", "*.FAX"},
        {"XPicMap", "*.XPM"},
        {"Interchange File Format", "*.IFF"},
        {"Portable Bitmap Utilities", "*.PBM"},
        {"Dr. Halo", "*.CUT"},
        {"Photoshop 3.0 Format", "*.PSD"},
        {"Portable Network Graphics Format", "*.PNG"},
        {"TrueVision TARGA Format", "*.TGA"},
        {"Encapsulated PostScript", "*.EPS"},
        {"JBIG Format", "*.JBG"},
        {"Sun Raster Format", "*.RAS"},
        {"WordPerfect Format", "*.WPG"},
        {"Macintosh Pict Format", "*.PCT"},
        {"Microsoft Windows ClipBoard", "*.CLP"},
        {"X Window Dump", "*.XWD"},
        {"Flic Animation", "*.FLC"},
        {"Windows Animated Cursor", "*.ANI"},
        {"Silicon Graphics Image", "*.SGI"},
        {"Miscellaneous 1-Bit Formats", "*.MAC;*.IMG;*.MSP;*.ICA;*.CAL"},
    }};
    // Each pair adds two fields. The join therefore puts a '|' between the name and its patterns
    // as well as between pairs, which GetFilterIndex relies on when counting.
    QStringList items;
    for (const auto& [name, patterns] : pairs)
        items << QLatin1String(name) << QLatin1String(patterns);
    return items.join(QLatin1Char('|'));
}

} // namespace

// An extension's index is its position here. The comments give the group ranges (pictures 0 to 39,
// sound and video 40 to 61, text 62 to 83, CD tracks 84 and 85, 86 entries in all). Adding or
// moving an entry shifts every later index and the range bounds with it.
const QStringList& fileExtensionTable() {
    static const QStringList table{
        // pictures 0..39
        "JPG", "JPE", "JPEG", "CMP", "TIFF", "TIF", "MPT", "BMP", "ICO", "CUR", "PCX", "DCX", "PCD", "FPX",
        "AWD", "WMF", "EMF", "FAX", "XPM", "IFF", "PBM", "CUT", "PSD", "PNG", "TGA", "EPS", "JBG", "RAS",
        "WPG", "PCT", "CLP", "XWD", "FLC", "ANI", "SGI", "ICA", "CAL", "MAC", "IMG", "MSP",
        // sound, music and video 40..61
        "WAV", "SND", "AU", "AIF", "AIFC", "AIFF", "MID", "RMI", "MP3", "M3U", "AVI", "MPG", "MPEG", "MOV",
        "ASX", "ASF", "QT", "WMA", "WMV", "MPE", "M1V", "MP2",
        // text, documents and web pages 62..83
        "TXT", "RTF", "INI", "LOG", "BAT", "BAK", "DOS", "SYS", "DOC", "WPS", "WDB", "WRI", "LST", "HTM",
        "HTML", "SHTM", "SHTML", "URL", "MSG", "ASP", "PHP", "PDF",
        // CD tracks 84..85
        "DAT", "CDA"};
    return table;
}

// Each entry pairs a shown name with its patterns. The rows differ from the picture filter list,
// which adds an Exif row, sound, video and text rows, and a closing "*.*" row. A row number from
// GetFilterIndex therefore does not index this table.
const std::vector<FileTypeFilter>& fileTypeFilterTable() {
    static const std::vector<FileTypeFilter> table{
        {QStringLiteral("JPEG and LEAD Compressed (JPG and CMP)"),
         QStringLiteral("*.JPG;*.JPE;*.JPEG;*.CMP")},
        {QStringLiteral("TIFF Formats"), QStringLiteral("*.TIFF;*.TIF;*.MPT")},
        {QStringLiteral("BMP Formats"), QStringLiteral("*.BMP")},
        {QStringLiteral("Icons and Cursors"), QStringLiteral("*.ICO;*.CUR")},
        {QStringLiteral("PCX Formats"), QStringLiteral("*.PCX;*.DCX")},
        {QStringLiteral("Kodak Formats (PCD And FPX)"), QStringLiteral("*.PCD;*.FPX")},
        {QStringLiteral("Microsoft Fax Format (AWD)"), QStringLiteral("*.AWD")},
        {QStringLiteral("Exif Formats (TIFF And JPG)"), QStringLiteral("*.TIFF;*.TIF;*.JPG")},
        {QStringLiteral("Windows MetaFile Formats (WMF and EMF)"), QStringLiteral("*.WMF;*.EMF")},
        {QStringLiteral("Raw Fax Format (FAX)"), QStringLiteral("*.FAX")},
        {QStringLiteral("XPicMap (XPM)"), QStringLiteral("*.XPM")},
        {QStringLiteral("Interchange Format (IFF)"), QStringLiteral("*.IFF")},
        {QStringLiteral("Portable Bitmap Utilities (PBM)"), QStringLiteral("*.PBM")},
        {QStringLiteral("Dr.Halo (CUT)"), QStringLiteral("*.CUT")},
        {QStringLiteral("Photoshop 3.0 Format (PSD)"), QStringLiteral("*.PSD")},
        {QStringLiteral("Portable Network Graphics Format (PNG)"), QStringLiteral("*.PNG")},
        {QStringLiteral("Truevision TARGA Format (TGA)"), QStringLiteral("*.TGA")},
        {QStringLiteral("Encapsulated PostScript (EPS)"), QStringLiteral("*.EPS")},
        {QStringLiteral("SUN Raster Format (RAS)"), QStringLiteral("*.RAS")},
        {QStringLiteral("WorkPerfect Format (WPG)"), QStringLiteral("*.WPG")},
        {QStringLiteral("Macintosh Pict Format (PCT)"), QStringLiteral("*.PCT")},
        {QStringLiteral("Microsoft Windows Clipboard (CLP)"), QStringLiteral("*.CLP")},
        {QStringLiteral("X Window Dump (XWD)"), QStringLiteral("*.XWD")},
        {QStringLiteral("Flic Animation (FLC)"), QStringLiteral("*.FLC")},
        {QStringLiteral("Windows Animated Cursor (ANI)"), QStringLiteral("*.ANI")},
        {QStringLiteral("Silicon Graphics Image (SGI)"), QStringLiteral("*.SGI")},
        {QStringLiteral("Wave Files (WAV)"), QStringLiteral("*.SND;*.WAV")},
        {QStringLiteral("MIDI Files (MID, RMI)"), QStringLiteral("*.MID;*.RMI")},
        {QStringLiteral("Audio-Video (AVI, MPG, MPEG, MOV, ASF,WMV,WMA)"),
         QStringLiteral("*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.ASX;*.WMV;*.MP2")},
        {QStringLiteral("Music Files (MP3)"), QStringLiteral("*.MID;*.RMI;*.MP3;*.M3U;*.WMA")},
        {QStringLiteral("Miscellaneous 1 bit (MAC,IMG,MSP,ICA,CAL) "),
         QStringLiteral("*.MAC;*.IMG;*.MSP;*.ICA;*.CAL")},
        {QStringLiteral("All Picture Files"),
         QStringLiteral(
             "*.JPG;*.JPE;*.JPEG;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;"
             "*.WMF;*.EMF;*.FAX;*.AWD;*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;"
             "*.PCT;*.CLP;*.XWD;*.FLC;*.ANI;*.SGI;*.MAC;*.IMG;*.MSP;*.ICA;*.CAL")},
        {QStringLiteral("CD Player Files"), QStringLiteral("*.CDA;*.DAT")},
        {QStringLiteral("All MultiMedia Files"),
         QStringLiteral(
             "*.JPG;*.JPE;*.JPEG;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;"
             "*.WMF;*.EMF;*.FAX;*.AWD;*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;"
             "*.PCT;*.CLP;*.XWD;*.FLC;*.ANI;*.SGI;*.WAV;*.MID;*.RMI;*.AVI;*.MPG;*.MPEG;*.MOV;*.MP3;*.M3U;"
             "*.MAC;*.IMG;*.MSP;*.ICA;*.CAL")},
        {QStringLiteral(
             "Text Files (TXT,RTF,INI,LOG,BAT,BAK,DOS,SYS,DOC,WPS,WDB,WRI,LST,HTM,HTML,SHTM,SHTML,ASP,URL,"
             "MSG)"),
         QStringLiteral(
             "*.TXT;*.RTF;*.INI;*.LOG;*.BAT;*.BAK;*.DOS;*.SYS;*.DOC;*.WPS;*.WDB;*.WRI;*.LST;*.HTM;*.HTML;"
             "*.SHTM;*.SHTML;*.ASP;*.URL;*.MSG;*.PDF;*.PHP")},
        {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")},
    };
    return table;
}

// Built once on the first call. Every later call returns the same string.
const QString& PictureFilterList() {
    static const QString list = buildPictureFilterList();
    return list;
}

// Returns -1 when the extension is absent. "JPG" gives 0, "WAV" gives 40, "CDA" gives 85, and
// "jpg" gives -1.
int fileExtIndex(const QString& ext) {
    // Exact, case-sensitive: callers pass the upper-case extension.
    return static_cast<int>(fileExtensionTable().indexOf(ext));
}

// A linear search with exact match, returning 0 for an unknown extension. "JPEG" and "JPE" both
// give 10; "GIF" gives 0.
int GetImageFileFormat(const QString& ext) {
    for (const auto& entry : FORMAT_NUMBERS) {
        if (ext == QLatin1String(entry.ext)) return entry.number;
    }
    return 0;
}

// Returns the 1-based pair number in the picture filter list, or 1 when nothing matches. An empty
// wildcard matches at position 0 and so also gives 1.
int GetFilterIndex(const QString& wildcard) {
    const QString& list = PictureFilterList();
    // A plain substring search: the pair in whose name or wildcard list the first match begins.
    const qsizetype position = list.indexOf(wildcard.toUpper());
    if (position < 0) return 1;
    // count is the 1-based number of the '|'-separated field holding the match. For "*.tif", the
    // uppercased "*.TIF" is first found inside "*.TIFF" in field 4, after three '|'. So count is 4
    // and the result is (4+1)/2 = 2, the TIFF pair.
    const qsizetype count = 1 + QStringView(list).left(position).count(QLatin1Char('|'));
    // Fields alternate name and pattern, so fields 1 and 2 map to pair 1, fields 3 and 4 to pair
    // 2, and so on.
    return static_cast<int>((count + 1) / 2);
}

} // namespace kv
