/*
 * Turns a run's listed pictures into linked, paged HTML thumbnail galleries, with no window. The
 * helpers read typed numbers and map thumbnail sizes to columns and rows by bands. They build page
 * and thumbnail names and escape every text and address so each page is plain ASCII. PageSet holds
 * the run's state: SetHTMLPaging sets the first page's index range, and each pageLines call reads
 * HTML_CURPAGE as the caller set it and then steps the range on, so pages must be produced in
 * order. makeThumbnail and thumbnailFiles both take the thumbnail's format and name from
 * thumbnailFile(), so a picture type browsers do not show is written and named as PNG.
 */
#include "batch/htmlpages.h"

#include "browse/thumbnails.h"
#include "platform/files/savefile.h"
#include "platform/files/zip.h"
#include "platform/imaging/imagescale.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/system/logclock.h"
#include "core/optionsrules.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <algorithm>
#include <cmath>

namespace kv::htmlpages {

using logclock::blankLed;

double decimalReading(const QString& text) {
    // An infinite or NaN reading becomes 0, so callers can clamp and round it without special
    // cases.
    const double v = options::leadingNumber(text);
    return std::isfinite(v) ? v : 0.0;
}

int roundedReading(const QString& text) {
    // Clamping comes before rounding so the cast to int is always defined: "70000" gives 32767,
    // "2.5" gives 2 and "3.5" gives 4.
    const double v = std::nearbyint(std::clamp(decimalReading(text), -32768.0, 32767.0)); // halves to even
    return static_cast<int>(v);
}

// The bands are contiguous from 50 to 600, so a width of 100 gives 5 columns and 600 gives 1. A
// width of 40 or 601 keeps the current count.
int columnsForWidth(int width, int current) {
    if (width >= 50 && width <= 149) return 5;
    if (width >= 150 && width <= 249) return 4;
    if (width >= 250 && width <= 349) return 3;
    if (width >= 350 && width <= 449) return 2;
    if (width >= 450 && width <= 600) return 1;
    return current;
}

// Same scheme as the columns, but with six bands reaching 750: a height of 80 gives 6 rows, and
// 700 gives 1.
int rowsForHeight(int height, int current) {
    if (height >= 50 && height <= 149) return 6;
    if (height >= 150 && height <= 249) return 5;
    if (height >= 250 && height <= 349) return 4;
    if (height >= 350 && height <= 449) return 3;
    if (height >= 450 && height <= 599) return 2;
    if (height >= 600 && height <= 750) return 1;
    return current;
}

// The prefix depends only on the page count, not on the page number: in a run of 25 pages, page 3
// gets "03" and page 12 gets "012".
QString numberPrefix(int pageCount) {
    if (pageCount >= 10 && pageCount <= 99) return QStringLiteral("0");
    if (pageCount >= 100 && pageCount <= 999) return QStringLiteral("00");
    if (pageCount >= 1000 && pageCount <= 9999) return QStringLiteral("000");
    return {};
}

QString escapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Working on code points makes a character outside the BMP one reference rather than two
    // surrogate halves; "é" becomes "&#233;", and DEL (0x7f) is referenced too.
    const QList<uint> points = text.toUcs4();
    for (uint c : points) {
        switch (c) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            if (c < 0x20 || c >= 0x7f) out += QStringLiteral("&#") + QString::number(c) + QLatin1Char(';');
            else out += QChar(static_cast<char16_t>(c));
        }
    }
    return out;
}

QString encodeUrl(const QString& path) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Bytes are taken from UTF-8, so "é" becomes "%C3%A9". A blank and "/" pass unchanged, and
    // escapeText then turns "&" and the quote into entities for the attribute.
    for (const unsigned char b : path.toUtf8()) {
        // A browser reads "\" as "/" in an address; in a name here it is a character of the name.
        if (b == '%' || b == '#' || b == '?' || b == '\\' || b < 0x20 || b >= 0x7f) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        } else {
            out += QLatin1Char(static_cast<char>(b));
        }
    }
    return escapeText(out);
}

QString relativeAddress(const QString& name) {
    QString out = encodeUrl(name);
    qsizetype lead = 0;
    while (lead < out.size() && out[lead] == QLatin1Char(' '))
        ++lead;
    qsizetype trail = 0;
    // The bound stops a name of blanks only from counting its blanks twice: "  " has lead 2 and
    // trail 0, so it becomes "%20%20". For " a b " the result is "%20a b%20", and the inner blank
    // stays as it is.
    while (trail < out.size() - lead && out[out.size() - 1 - trail] == QLatin1Char(' '))
        ++trail;
    out = QStringLiteral("%20").repeated(lead) + out.mid(lead, out.size() - lead - trail) +
          QStringLiteral("%20").repeated(trail);
    // A file name holds no "/", so any ":" in it would end a scheme.
    if (out.contains(QLatin1Char(':'))) out.prepend(QStringLiteral("./"));
    return out;
}

QString PageNames::page(int k, int pageCount) const {
    // The stem is trimmed after folder and base are joined. With folder "/f", base "gal", ext
    // "HTM" and 25 pages, page 1 is "/f/gal.HTM" and page 3 is "/f/gal03.HTM".
    const QString stem = (folder + QLatin1Char('/') + base).trimmed();
    if (k <= 1) return stem + QLatin1Char('.') + ext;
    return stem + numberPrefix(pageCount) + QString::number(k) + QLatin1Char('.') + ext;
}

QString pageBaseName(const QString& title, const QString& folder) {
    const QString t = title.trimmed();
    const bool plain = !t.isEmpty() && t != QLatin1String(".") && t != QLatin1String("..") &&
                       !title.contains(QLatin1Char('/')) && !title.contains(QLatin1Char('\\'));
    // Only the test uses the trimmed title; a plain title is returned with its own blanks.
    if (plain) return title;
    QString name = QDir::cleanPath(folder).section(QLatin1Char('/'), -1);
    // cleanPath("/") has nothing after its last "/", so the root gets "index".
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String(".")) name = QStringLiteral("index");
    return name;
}

PageNames pageNames(const QString& destination) {
    PageNames n;
    const qsizetype slash = destination.lastIndexOf(QLatin1Char('/'));
    n.folder = slash >= 0 ? destination.left(slash) : QString();
    // Without a "/", slash is -1 and mid(0) takes the whole destination as the file name. A file
    // name without a "." leaves base empty.
    const QString file = destination.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    n.base = dot >= 0 ? file.left(dot) : QString();
    // The extension as the file-type helper reads it: nothing after a last dot followed by 12 or more.
    const qsizetype pathDot = destination.lastIndexOf(QLatin1Char('.'));
    if (pathDot >= 0 && destination.size() - pathDot - 1 <= 11) n.ext = destination.mid(pathDot + 1).toUpper();
    return n;
}

void PageSet::SetHTMLPaging() {
    // With 5 columns and 6 rows there are 30 per page, and 65 pictures give (65 + 29) / 30 = 3
    // pages, the first covering indices 0 to 29. With no pictures there is still 1 page, and
    // HTML_LASTINDEX is -1, so no cell is written.
    HTML_PERPAGE = std::max(1, HTML_COLUMNS * HTML_ROWS);
    HTML_PAGECOUNT = std::max(1, (HTML_PICCOUNT + HTML_PERPAGE - 1) / HTML_PERPAGE);
    HTML_FIRSTINDEX = 0;
    HTML_LASTINDEX = HTML_PICCOUNT <= HTML_PERPAGE ? HTML_PICCOUNT - 1 : HTML_PERPAGE - 1;
    HTML_CURPAGE = 1;
}

QStringList PageSet::pageLines(const QString& next, const QString& previous, QStringList* zipList) {
    const QString q = QStringLiteral("\"");
    // The colours are typed text, so they are escaped before they go into attributes.
    const QString text = escapeText(settings.HTEXTCOLOR);
    const QString back = escapeText(settings.HBACKCOLOR);
    const QString pageOf = blankLed(HTML_CURPAGE) + QStringLiteral("  of   ") + blankLed(HTML_PAGECOUNT);
    QStringList lines;
    lines << QStringLiteral("<TITLE>") + escapeText(title) + QStringLiteral(" (") + pageOf +
                 QStringLiteral(")</TITLE>");
    lines << QStringLiteral("<HTML><BODY TEXT=") + q + text + q + QStringLiteral(" BGCOLOR=") + q + back + q +
                 QStringLiteral(" Link=") + q + text + q + QStringLiteral(">");
    lines << QStringLiteral("<P ALIGN=\"CENTER\"><center><FONT SIZE=\"5\" font face=\"Arial\">");
    lines << QStringLiteral("<br>") + escapeText(title) + QStringLiteral("     -     (Page: ") + pageOf +
                 QStringLiteral(")<FONT SIZE=\"-1\"><br>Click thumbnail to view image; click Browser Back button "
                                "to return.<p>");
    lines << QStringLiteral("<center><Table CELLPADDING=5>");
    const QString rowStart = QStringLiteral("<tr ALIGN=CENTER VALIGN=BOTTOM>");
    lines << rowStart;

    // The last page ends at the last picture.
    if (HTML_CURPAGE == HTML_PAGECOUNT && HTML_LASTINDEX > HTML_PERPAGE) HTML_LASTINDEX = HTML_PICCOUNT - 1;
    int column = 1;
    // These are declared outside the loop. A cell is written only when t is not empty, and in that
    // case both branches set them for the cell.
    QString link, caption;
    // On page 3 of 65 pictures at 30 per page, the range entering here is 60 to 89. The clamp
    // above shortens it to 60 to 64.
    for (int i = HTML_FIRSTINDEX; i <= HTML_LASTINDEX; ++i) {
        // value() gives "" past the end of a list, so a short list skips those indices instead of
        // failing.
        const QString t = thumbs.value(i);
        const QString entry = files.value(i);
        const QString file = thumbFiles.value(i).isEmpty() ? thumbnailFile(t) : thumbFiles.value(i);
        const QString thumbRef = encodeUrl(QLatin1String(THUMB_FOLDER) + QLatin1Char('/') + file);
        if (settings.HTMLUSE_FLG) {
            // The absolute form links the picture's full listed path as a file address.
            link = QStringLiteral("File://") + encodeUrl(entry);
            caption = escapeText(entry);
        } else if (!t.isEmpty()) {
            // The name as it stands: trimmed, it would name a file that is not there.
            link = relativeAddress(t);
            caption = escapeText(t.trimmed());
        }
        // column counts written cells, not indices, so a picture without a thumbnail leaves no gap
        // in the grid.
        if (!t.isEmpty() && entry.contains(t)) {
            lines << QStringLiteral("<td><center>");
            lines << QStringLiteral("<a href=") + q + link + q + QStringLiteral("><img border=2  color= ") + q +
                         QStringLiteral("#0000FF") + q + QStringLiteral(" src=") + q + thumbRef + q +
                         QStringLiteral(" alt=") + q + link + q + QStringLiteral("></a>&nbsp;&nbsp;&nbsp;&nbsp");
            const QString font = QStringLiteral("<font face=\"Arial\" font color=") + q + text + q +
                                 QStringLiteral(" FONT SIZE=\"2\"><a href=") + q + link + q + QStringLiteral(">") +
                                 caption + QStringLiteral("</a>");
            // A page with a single picture, or with the aspect rule set, keeps the caption on one
            // line with the break tags around it.
            if (HTML_FIRSTINDEX == HTML_LASTINDEX || settings.HTMLASPECT_FLG) {
                lines << QStringLiteral("<br>") + font + QStringLiteral("</br>");
            } else {
                // Its own break puts the caption under its thumbnail, centred, as in the other form: left
                // to flow, it stood beside the picture in a wide window and under it in a narrow one, and
                // a caption with blanks wrapped into a column beside the picture.
                lines << QStringLiteral("<br>");
                lines << font;
            }
            lines << QStringLiteral("</center></td>");
            // After HTML_COLUMNS cells the row is closed and a new one opened at once.
            if (++column > HTML_COLUMNS) {
                lines << QStringLiteral("</tr>") << rowStart;
                column = 1;
            }
        }
        // Only a thumbnail that was made goes into the zip list.
        if (zipList && !t.isEmpty()) {
            // This is the path on disk, whereas thumbRef is the address relative to the page.
            const QString thumb = names.thumbFolder() + QLatin1Char('/') + file;
            if (QFileInfo(thumb).isFile()) zipList->append(thumb);
        }
    }
    // The range steps by one page, so 0 to 29 becomes 30 to 59. The last page's clamp in the next
    // call cuts it to the last picture.
    HTML_FIRSTINDEX = HTML_LASTINDEX + 1;
    HTML_LASTINDEX = HTML_LASTINDEX + HTML_PERPAGE;

    lines << QStringLiteral("</table></center>");
    lines << QStringLiteral("<p><table align=center border=\"1\" width=180><tr>");
    lines << QStringLiteral("<td width=33%><center> . </td>");
    // The caller supplies the neighbouring page names, and they are encoded like any address.
    lines << QStringLiteral("<td width=33%><center><a href=") + q + encodeUrl(previous) + q +
                 QStringLiteral(">Previous</a></td>");
    lines << QStringLiteral("<td width=33%><center><a href=") + q + encodeUrl(next) + q +
                 QStringLiteral(">Next</a></td>");
    lines << QStringLiteral("</tr></table>");
    return lines;
}

void PageSet::WriteHTMLPage(const QString& page, const QString& next, const QString& previous,
                            QStringList* zipList) {
    const QStringList lines = pageLines(next, previous, zipList);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLatin1(); // every character is ASCII by now
        bytes += "\r\n";
    }
    files::replaceFile(page, bytes, files::SaveFile::Link::Replace);
}

namespace {

// Picture types every browser shows in a page (by extension, upper case).
bool browserShows(const QString& ext) {
    static const QStringList shown{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("JPE"),
                                   QStringLiteral("PNG"), QStringLiteral("GIF"),  QStringLiteral("BMP")};
    // The extension is compared in upper case, so "a.jpg" and "a.JPG" count alike.
    return shown.contains(ext.toUpper());
}

} // namespace

QString thumbnailFile(const QString& name) {
    const QString file = QStringLiteral("_") + name;
    // "a.JPG" gives "_a.JPG", while "photo.tif" gives "_photo.tif.png".
    if (name.isEmpty() || browserShows(QFileInfo(name).suffix())) return file;
    return file + QStringLiteral(".png");
}

int thumbnailFormat(const QString& thumbnailName) {
    const QString ext = QFileInfo(thumbnailName).suffix();
    // 0 marks a type browsers do not show, and makeThumbnail refuses it as an invalid format.
    return browserShows(ext) ? imaging::formatForExtension(ext.toUpper()) : 0;
}

QSize thumbnailSize(double width, double height, bool aspect, int pw, int ph) {
    double w = width;
    double h = height;
    if (aspect && pw > 0 && ph > 0 && w > 0 && h > 0) {
        // The picture's own shape, as large as the set box holds it. Scaling one side of the box by the
        // picture's ratio would stretch any picture whose shape is not the box's.
        const double k = std::min(w / pw, h / ph);
        w = pw * k;
        h = ph * k;
    }
    // A zero or negative typed size still gives 1 pixel, and the upper clamp keeps lround in
    // range.
    auto whole = [](double v) { return std::max(1, static_cast<int>(std::lround(std::clamp(v, 0.0, 65535.0)))); };
    return {whole(w), whole(h)};
}

Thumbnail makeThumbnail(const QString& path, double width, double height, bool aspect) {
    Thumbnail out;
    browse::ThumbnailSource src = browse::decodeThumbnailSource(
        path, [&](QSize full) { return thumbnailSize(width, height, aspect, full.width(), full.height()); });
    // A decoding failure is returned with its own status, and bytes, width and height stay empty.
    if (src.status != 0) {
        out.status = src.status;
        return out;
    }
    // The target is worked out again from the picture's full size, so it does not rest on the size
    // the image was decoded at.
    const QSize target = thumbnailSize(width, height, aspect, src.full.width(), src.full.height());
    ImagingPage page = imaging::normalize(std::move(src.image));
    // The source's own depth wins over the normalized one where it is valid, and the thumbnail is
    // encoded in that depth.
    if (src.bits != 0 && imaging::validBits(src.bits)) page.bits = src.bits;
    const int bits = page.bits;
    if (page.image.size() != target) {
        ImagingPage scaled = imaging::normalize(imaging::smoothScaled(page.image, target));
        if (scaled.image.isNull()) {
            out.status = IMG_ERR_NO_MEMORY;
            return out;
        }
        // A picture of two colours is shrunk in its own two (the nearer of them for each pixel): the
        // depth's own rule would make any two colours black and white.
        const bool twoColours = bits == 1 && page.image.depth() == 1 && !imaging::isBlackAndWhite(page.image);
        // A scaled image already at the depth is kept as is. Otherwise a two-colour picture is
        // mapped onto its own colour table, and any other is converted to the depth.
        page = scaled.bits == bits ? scaled
               : twoColours        ? ImagingPage{scaled.image.convertToFormat(QImage::Format_Mono,
                                                                              page.image.colorTable()),
                                                 1}
                                   : imaging::convertBits(scaled, bits);
        if (page.image.isNull()) {
            out.status = IMG_ERR_NO_MEMORY;
            return out;
        }
    }
    // The format comes from the picture's own file name by the same rule as the thumbnail's name,
    // so file name and content agree.
    const int format = thumbnailFormat(thumbnailFile(QFileInfo(path).fileName()));
    if (format == 0 || !imaging::canWrite(format)) {
        out.status = IMG_ERR_INVALID_FORMAT;
        return out;
    }
    out.status = imaging::encode({page}, format, bits, 9, false, out.bytes);
    // A call that reports success but yields no bytes is counted as a write error.
    if (out.status == 0 && out.bytes.isEmpty()) out.status = IMG_ERR_WRITE;
    out.width = page.image.width();
    out.height = page.image.height();
    return out;
}

void saveThumbnail(const QByteArray& bytes, const QString& target) {
    files::replaceFile(target, bytes, files::SaveFile::Link::Replace);
}

QStringList thumbnailFiles(const QStringList& pictures) {
    // Room is left for the number a repeated name gets.
    constexpr qsizetype FIT = 255 - 16;
    QStringList names;
    for (const QString& picture : pictures) {
        QString file = thumbnailFile(picture.mid(picture.lastIndexOf(QLatin1Char('/')) + 1));
        if (QFile::encodeName(file).size() > FIT) {
            const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
            const QString ext = dot > 0 ? file.mid(dot) : QString();
            QString stem = dot > 0 ? file.left(dot) : file;
            while (!stem.isEmpty() && QFile::encodeName(stem + ext).size() > FIT)
                stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
            file = stem + ext;
        }
        names << file;
    }
    return ZipArchiver::distinctNames(names);
}

} // namespace kv::htmlpages
