// The linked picture pages of the batch tab's HTML mode, with no window: the page settings, the layout
// bands, the page names, the bytes of a page, the thumbnail of one picture and the texts written into a
// page. The run itself (questions, log, Cancel) is the tab's (batch/htmlrun.cpp).
#pragma once

#include "platform/system/errors.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kv::htmlpages {

// The folder beside the pages that holds the thumbnails, and the prefix of every thumbnail's name.
inline constexpr const char* THUMB_FOLDER = "KOLV_ThumbNails";

// The settings the options window writes and the run reads. Height and width are kept as typed.
struct PageSettings {
    QString HBACKCOLOR = QStringLiteral("#FFFFFF");
    QString HTEXTCOLOR = QStringLiteral("#000000");
    QString HPHEIGHT = QStringLiteral("80");
    QString HPWIDTH = QStringLiteral("100");
    bool HTMLASPECT_FLG = false;
    bool HTMLUSE_FLG = true;
    bool HTMLZIP_FLG = false;
};

// The number at the start of a text (blanks skipped, "." as decimal point); 0 without one.
double decimalReading(const QString& text);
// A reading rounded to a whole number, halves to the even neighbour, clamped to 16 bits.
int roundedReading(const QString& text);

// The columns a thumbnail width gives and the rows a height gives; `current` outside every band.
int columnsForWidth(int width, int current);
int rowsForHeight(int height, int current);
// The text between the base name and a page's number: none below 10 pages, "0" up to 99, "00" up to 999,
// "000" up to 9999, none from 10000 on.
QString numberPrefix(int pageCount);

// Text for a page: "&", "<", ">" and the double quote as entities, every character outside ASCII (and
// every control character) as a numeric reference, so the page is plain ASCII in any encoding.
QString escapeText(const QString& text);
// A path or name as a link's or picture's address: "%", "#", "?", "\" and every byte outside printable
// ASCII (UTF-8) percent-encoded, then escaped as text. "/" stays a separator.
QString encodeUrl(const QString& path);

// A file name as an address relative to the page, naming that very file: encoded, with the blanks at its
// ends percent-encoded (a browser trims them off an address), and "./" in front where the name would
// otherwise start a scheme ("javascript:", "data:").
QString relativeAddress(const QString& name);

// The file name of a picture's thumbnail: "_" and the picture's name, with ".png" added when browsers do not
// show pictures of the name's type ("_" alone for "").
QString thumbnailFile(const QString& name);
// The thumbnail file names of a run's listed pictures (full paths), one per entry: thumbnailFile() of each
// picture's name, cut short where it would pass the system's bound of 255 bytes, and numbered (" (2)"
// before the extension, and on) where an earlier entry has that name, so two pictures of one name from
// different folders never share a thumbnail.
QStringList thumbnailFiles(const QStringList& pictures);
// The format a thumbnail file of that name is written in: its own extension's (JPEG, PNG, GIF or BMP).
int thumbnailFormat(const QString& thumbnailName);

// The page names of a destination (a page file name, the folder already completed).
struct PageNames {
    QString ext;    // upper case, "" without one
    QString folder; // up to the last "/", "" without one
    QString base;   // file name before its last "."
    // Page k (from 1) of a run of `pageCount` pages.
    QString page(int k, int pageCount) const;
    QString thumbFolder() const { return folder + QLatin1Char('/') + QLatin1String(THUMB_FOLDER); }
    // The thumbnail of a picture's file name ("" gives the folder path followed by "/_").
    QString thumbnail(const QString& name) const { return thumbFolder() + QLatin1Char('/') + thumbnailFile(name); }
};


// The name the pages of a run into a folder take: the title when it is one plain name, else the folder's
// own last name ("index" for the root).
QString pageBaseName(const QString& title, const QString& folder);
PageNames pageNames(const QString& destination);

// The layout and the page writer of one run. The lists are those of the tab: `files` the listed pictures
// (List8(0)), `thumbs` one thumbnail name per listed index ("" where none was made; List10).
class PageSet {
  public:
    PageSettings settings;
    QString title; // Text4(1)
    QStringList files;
    QStringList thumbs;
    // The thumbnail file of each listed index (thumbnailFiles()); where empty, thumbnailFile() of thumbs.
    QStringList thumbFiles;
    PageNames names;

    // Run fields.
    int HTML_PICCOUNT = 0;
    int HTML_COLUMNS = 5;
    int HTML_ROWS = 6;
    int HTML_PERPAGE = 30;
    int HTML_PAGECOUNT = 1;
    int HTML_CURPAGE = 1;
    int HTML_FIRSTINDEX = 0;
    int HTML_LASTINDEX = 0;

    void SetHTMLColumns(int width) { HTML_COLUMNS = columnsForWidth(width, HTML_COLUMNS); }
    void SetHTMLRows(int height) { HTML_ROWS = rowsForHeight(height, HTML_ROWS); }
    void SetHTMLPaging();

    // The lines of the current page (HTML_CURPAGE) and the range step to the next page; each thumbnail
    // path of the page that exists on disk is appended to zipList (when given).
    QStringList pageLines(const QString& next, const QString& previous, QStringList* zipList);
    // Writes the current page: the lines each ended by CR LF, replacing the file as a whole; a link in the
    // way is replaced itself, never the file it names. Throws KvError naming the page.
    void WriteHTMLPage(const QString& page, const QString& next, const QString& previous, QStringList* zipList);
};

// One thumbnail made on a worker: the picture decoded, resized to exactly the size (the aspect rule
// scales the given size by the picture's proportions) and encoded in its depth, in the format its thumbnail
// name gives (thumbnailFormat): its own where browsers show it, PNG otherwise.
struct Thumbnail {
    int status = 0; // 0 or the imaging layer's error number
    QByteArray bytes;
    int width = 0;
    int height = 0;
};
Thumbnail makeThumbnail(const QString& path, double width, double height, bool aspect);
// The thumbnail size of a picture of pw x ph for the set size: the set size itself, or with the aspect
// rule the picture's shape as large as the set size holds it; whole pixels, at least 1.
QSize thumbnailSize(double width, double height, bool aspect, int pw, int ph);

// Writes a thumbnail's bytes by the saving road, complete or not at all; a link in the way is replaced
// itself, never the file it names. Throws KvError naming the thumbnail.
void saveThumbnail(const QByteArray& bytes, const QString& target);

} // namespace kv::htmlpages
