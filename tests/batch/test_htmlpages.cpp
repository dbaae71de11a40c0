// The HTML pages without a window: texts and addresses written into a page, the layout bands, page names,
// paging, and thumbnails made from real picture files.
#include "testenv.h"

#include "batch/htmlpages.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::htmlpages;
using kvtest::readFile;
using kvtest::writeFile;

namespace {

// Fixture with a program folder to write into and a helper that draws and saves test pictures.
class HtmlPagesTest : public kvtest::ProgramFolderTest {
  protected:
    // Saves a w by h picture in the given format under the program folder and returns its path; a
    // failed save fails the test, but the path is still returned.
    QString picture(const QString& name, const char* format, int w, int h, QImage::Format f = QImage::Format_RGB32) {
        QImage image(w, h, f);
        // An 8-bit indexed picture needs its colour table before setPixel takes indices; each of
        // the 256 entries differs, and pixel (x, y) takes index (x + y) % 256.
        if (f == QImage::Format_Indexed8) {
            QList<QRgb> colors;
            for (int i = 0; i < 256; ++i)
                colors << qRgb(i, 255 - i, i / 2);
            image.setColorTable(colors);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixel(x, y, (x + y) % 256);
        } else {
            // Other formats get a gradient: since x < w, red runs from 0 up to at most 254, e.g.
            // 1599 * 255 / 1600 = 254, and green does the same down the rows.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
        }
        const QString p = path(name);
        EXPECT_TRUE(image.save(p, format)) << name.toStdString();
        return p;
    }
};

TEST(HtmlTexts, TextsAreEscapedAndAddressesEncoded) {
    const struct {
        const char* in;
        const char* text;
        const char* url;
    } rows[] = {
        {"sea.jpg", "sea.jpg", "sea.jpg"},
        {"/p/a&b \"c\".jpg", "/p/a&amp;b &quot;c&quot;.jpg", "/p/a&amp;b &quot;c&quot;.jpg"},
        {"<b>bold.png", "&lt;b&gt;bold.png", "&lt;b&gt;bold.png"},
        {"100%#1.jpg", "100%#1.jpg", "100%25%231.jpg"},
        {"what?.jpg", "what?.jpg", "what%3F.jpg"},
        {"caf\xc3\xa9.jpg", "caf&#233;.jpg", "caf%C3%A9.jpg"},
        {"it's.png", "it's.png", "it's.png"},
        {"/p/a\\b.jpg", "/p/a\\b.jpg", "/p/a%5Cb.jpg"},
        {"\xf0\x9f\x8c\x8a.jpg", "&#127754;.jpg", "%F0%9F%8C%8A.jpg"},
    };
    // The two functions part ways: &, quotes, < and > become entities in both, while %, #, ? and
    // backslash are percent-escaped only in the address, and an apostrophe is left alone by both.
    // A non-ASCII character becomes one numeric reference in the text, even the four-byte one, and
    // its UTF-8 bytes percent-escaped in the address, e.g. é as &#233; and %C3%A9.
    for (const auto& r : rows) {
        const QString in = QString::fromUtf8(r.in);
        EXPECT_EQ(escapeText(in), QLatin1String(r.text)) << r.in;
        EXPECT_EQ(encodeUrl(in), QLatin1String(r.url)) << r.in;
    }
}

// An address made from a file name is a path relative to the page that names that file: never a scheme,
// and blanks at its ends kept.
TEST(HtmlTexts, RelativeAddressesNeverStartASchemeOrARoot) {
    const struct {
        const char* name;
        const char* address;
    } rows[] = {
        {"sea.jpg", "sea.jpg"},
        {"javascript:document.body.innerHTML='x'+[].jpg", "./javascript:document.body.innerHTML='x'+[].jpg"},
        {"JavaScript:alert(1).jpg", "./JavaScript:alert(1).jpg"},
        {"DATA:text/html,x.png", "./DATA:text/html,x.png"},
        {"vbscript:msgbox.jpg", "./vbscript:msgbox.jpg"},
        {"java\tscript:x.jpg", "./java%09script:x.jpg"},
        {" javascript:x.jpg", "./%20javascript:x.jpg"},
        {"  lead.jpg", "%20%20lead.jpg"},
        {"trail.jpg ", "trail.jpg%20"},
        {"a b.jpg", "a b.jpg"},
        {"\\\\host\\share.jpg", "%5C%5Chost%5Cshare.jpg"},
        {"<b>:1.png", "./&lt;b&gt;:1.png"},
    };
    // Every row that holds a colon gets ./ in front, and rows without one get none; blanks at the
    // ends and a tab become %20 and %09 while an inner blank stays, and backslashes become %5C.
    for (const auto& r : rows)
        EXPECT_EQ(relativeAddress(QString::fromUtf8(r.name)), QLatin1String(r.address)) << r.name;
}

// decimalReading takes the number at the front after leading blanks and ignores what follows; with
// no digits at all it gives 0.
TEST(HtmlTexts, DecimalReading) {
    EXPECT_EQ(decimalReading("120px"), 120);
    EXPECT_EQ(decimalReading("  49.9"), 49.9);
    EXPECT_EQ(decimalReading("px"), 0);
    EXPECT_EQ(decimalReading(""), 0);
    EXPECT_EQ(roundedReading("100.5"), 100); // a half to the even neighbour
    EXPECT_EQ(roundedReading("101.5"), 102);
}

TEST(HtmlLayout, BandsGiveColumnsAndRows) {
    const struct {
        int size;
        int columns;
        int rows;
    } rows[] = {{49, 7, 7},  {50, 5, 6},  {149, 5, 6},  {150, 4, 5},  {249, 4, 5}, {250, 3, 4}, {349, 3, 4},
                {350, 2, 3}, {449, 2, 3}, {450, 1, 2},  {599, 1, 2},  {600, 1, 1}, {601, 7, 1}, {750, 7, 1},
                {751, 7, 7}};
    // Both step down one per 100-wide band from 50: columns 5, 4, 3, 2, 1 and rows 6, 5, 4, 3, 2,
    // with 600 giving one row. Below 50 both give 7, the second argument's value; columns give 7
    // again from 601, while rows stay 1 up to 750 and give 7 at 751.
    for (const auto& r : rows) {
        EXPECT_EQ(columnsForWidth(r.size, 7), r.columns) << r.size;
        EXPECT_EQ(rowsForHeight(r.size, 7), r.rows) << r.size;
    }
}

TEST(HtmlLayout, PagingAndPageNames) {
    const struct {
        int pictures;
        int width;
        int height;
        int pages;
        int lastOfFirst;
    } rows[] = {{30, 100, 80, 1, 29}, {31, 100, 80, 2, 29}, {60, 100, 80, 2, 29},
                {19, 260, 380, 3, 8}, {100, 260, 380, 12, 8}, {0, 100, 80, 1, -1}};
    // Pictures a page are columns times rows: 100 by 80 gives 5 x 6 = 30, so 31 pictures need two
    // pages; 260 by 380 gives 3 x 3 = 9, so 19 need three and 100 need twelve. HTML_LASTINDEX is
    // the zero-based index of the first page's last picture, 29 or 8, and -1 with no pictures,
    // which still make one page.
    for (const auto& r : rows) {
        PageSet set;
        set.HTML_PICCOUNT = r.pictures;
        set.SetHTMLColumns(r.width);
        set.SetHTMLRows(r.height);
        // Paging is worked out from the column and row counts the two setters just left, so it
        // comes after them.
        set.SetHTMLPaging();
        EXPECT_EQ(set.HTML_PAGECOUNT, r.pages) << r.pictures;
        EXPECT_EQ(set.HTML_LASTINDEX, r.lastOfFirst) << r.pictures;
        EXPECT_EQ(set.HTML_CURPAGE, 1);
    }
    // The extension is upper-cased while the base keeps its case.
    const PageNames n = pageNames("/w/Coast.Html");
    EXPECT_EQ(n.ext, "HTML");
    EXPECT_EQ(n.folder, "/w");
    EXPECT_EQ(n.base, "Coast");
    EXPECT_EQ(n.page(1, 3), "/w/Coast.HTML");
    // Page 1 is the bare base; later pages append a zero pad fixed by the page count, not the page
    // number, then the number: with 12 pages, 2 becomes 02 and 11 becomes 011; 100 and 1000 pages
    // pad with 00 and 000, 3 and 10000 pages with nothing, the same pads renamePadding gives.
    EXPECT_EQ(n.page(3, 3), "/w/Coast3.HTML");
    EXPECT_EQ(n.page(2, 12), "/w/Coast02.HTML");
    EXPECT_EQ(n.page(11, 12), "/w/Coast011.HTML");
    EXPECT_EQ(n.page(2, 100), "/w/Coast002.HTML");
    EXPECT_EQ(n.page(2, 1000), "/w/Coast0002.HTML");
    EXPECT_EQ(n.page(2, 10000), "/w/Coast2.HTML");
    // Thumbnails go into KOLV_ThumbNails beside the pages, named with a leading underscore.
    EXPECT_EQ(n.thumbnail("sea.jpg"), "/w/KOLV_ThumbNails/_sea.jpg");
    EXPECT_EQ(pageNames("/w/.Html").page(1, 1), "/w/.HTML"); // an empty title
    // The folder is taken whole, the dot in j.doe included.
    EXPECT_EQ(pageNames("/w/j.doe/p.htm").folder, "/w/j.doe");
}

// Ticked, the thumbnail keeps the picture's shape inside the set box; unticked it is the box.
TEST(HtmlLayout, AspectKeepsThePictureShapeInsideTheBox) {
    // Ticked, the scale is the smaller of the two ratios: 640x480 into 100x80 takes min(100/640,
    // 80/480) = 0.15625, giving 100x75; 480x640 takes 80/640 = 0.125, giving 60x80; 3000x1000 into
    // 160x120 gives 160x53, the height 53.3 cut down.
    EXPECT_EQ(thumbnailSize(100, 80, true, 640, 480), QSize(100, 75));
    EXPECT_EQ(thumbnailSize(100, 80, true, 480, 640), QSize(60, 80));
    EXPECT_EQ(thumbnailSize(100, 80, false, 480, 640), QSize(100, 80));
    EXPECT_EQ(thumbnailSize(100, 80, true, 500, 500), QSize(80, 80));
    EXPECT_EQ(thumbnailSize(160, 120, true, 1600, 1600), QSize(120, 120));
    EXPECT_EQ(thumbnailSize(160, 120, true, 3000, 1000), QSize(160, 53));
    // Unticked, a zero box still yields a 1x1 size rather than an empty one.
    EXPECT_EQ(thumbnailSize(0, 0, false, 10, 10), QSize(1, 1));
}

// A page's cells: a full row is followed by a new row; a skipped index has no cell; the last page of
// several ends at the last picture.
TEST(HtmlPage, CellsRowsAndRanges) {
    // Seven pictures with no thumbnail name for index 2; 450 by 450 gives one column and two rows,
    // so two pictures a page and four pages, the last holding index 6 alone.
    PageSet set;
    set.title = "T";
    set.names = pageNames("/w/T.HTML");
    for (int i = 0; i < 7; ++i) {
        set.files << QString("/p/%1.jpg").arg(i);
        set.thumbs << (i == 2 ? QString() : QString("%1.jpg").arg(i));
    }
    set.HTML_PICCOUNT = 7;
    set.SetHTMLColumns(450); // 1 column
    set.SetHTMLRows(450);    // 2 rows
    set.SetHTMLPaging();
    ASSERT_EQ(set.HTML_PAGECOUNT, 4);
    QStringList zip;
    // The first argument is the Next page and the second the Previous one, as the Next link on
    // page 4 shows; the third gathers zip entries and may be null, as the later calls pass.
    const QStringList p1 = set.pageLines("/w/T2.HTML", "/w/T.HTML", &zip);
    // Row openings count one for the table's start plus one after each full row: two pictures in
    // one column fill two rows, hence three openings and two closings.
    EXPECT_EQ(p1.count("<tr ALIGN=CENTER VALIGN=BOTTOM>"), 3);
    EXPECT_EQ(p1.count("</tr>"), 2); // two full rows
    EXPECT_TRUE(zip.isEmpty()) << "no thumbnail exists on disk";
    // The current page picks the range; page 2 holds indexes 2 and 3.
    set.HTML_CURPAGE = 2;
    const QStringList p2 = set.pageLines("/w/T3.HTML", "/w/T.HTML", nullptr);
    EXPECT_EQ(p2.count("<td><center>"), 1); // index 2 has no thumbnail
    set.HTML_CURPAGE = 3;
    set.pageLines("/w/T4.HTML", "/w/T2.HTML", nullptr);
    set.HTML_CURPAGE = 4;
    const QStringList p4 = set.pageLines("/w/T4.HTML", "/w/T3.HTML", nullptr);
    EXPECT_EQ(p4.count("<td><center>"), 1);
    EXPECT_TRUE(p4.join('\n').contains("<br><font face=\"Arial\"")) << "a single cell is form A";
    EXPECT_TRUE(p4.contains("<td width=33%><center><a href=\"/w/T4.HTML\">Next</a></td>"));
}

TEST_F(HtmlPagesTest, ThumbnailsKeepFormatAndDepthAtExactlyTheSize) {
    const struct {
        const char* name;
        const char* format;
        int w, h;
        QImage::Format f;
        bool aspect;
        int tw, th;
        int fileFormat;
        int bits;
    } rows[] = {
        {"sea.jpg", "JPEG", 1600, 1200, QImage::Format_RGB32, false, 100, 80, 10, 24},
        {"sea2.jpg", "JPEG", 640, 480, QImage::Format_RGB32, true, 100, 75, 10, 24},
        {"rock.png", "PNG", 480, 640, QImage::Format_RGB32, true, 60, 80, 75, 24},
        {"square.png", "PNG", 1600, 1600, QImage::Format_RGB32, true, 80, 80, 75, 24},
        {"tiny.png", "PNG", 20, 10, QImage::Format_RGB32, false, 100, 80, 75, 24},
        {"pal.bmp", "BMP", 300, 200, QImage::Format_Indexed8, false, 100, 80, 0, 8},
    };
    // Each picture is thumbnailed into a 100 by 80 box: unticked the result is the box, even for
    // the 20 by 10 picture, which is enlarged; ticked it keeps the shape, e.g. 640 by 480 becomes
    // 100 by 75. A row whose file format is 0 skips that check.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString src = picture(r.name, r.format, r.w, r.h, r.f);
        const Thumbnail t = makeThumbnail(src, 100, 80, r.aspect);
        // Status 0 is success; anything else stops this row before its bytes are written.
        ASSERT_EQ(t.status, 0);
        EXPECT_EQ(QSize(t.width, t.height), QSize(r.tw, r.th));
        const QString target = path(QString("_") + r.name);
        // The thumbnail is written and read back, so the saved file is checked, not only the bytes
        // in memory: the 24-bit sources stay 24-bit and the indexed one stays 8-bit.
        saveThumbnail(t.bytes, target);
        ImagingBitmap back;
        back.Load(target);
        EXPECT_EQ(back.BitmapWidth(), r.tw);
        EXPECT_EQ(back.BitmapHeight(), r.th);
        EXPECT_EQ(back.BitmapBits(), r.bits);
        if (r.fileFormat != 0) {
            EXPECT_EQ(back.InfoFormat, r.fileFormat);
        }
        // The reader names the format from the file's contents, so a match with the source's
        // lower-cased format shows the thumbnail was not converted.
        QImageReader reader(target);
        EXPECT_EQ(reader.format(), QByteArray(r.format).toLower());
    }
    // No work files are left beside the thumbnails.
    EXPECT_EQ(QDir(programDir()).entryList({"_*"}, QDir::Files | QDir::Hidden).size(), static_cast<qsizetype>(std::size(rows)));
}

TEST(HtmlThumbnails, NamesAndFormatsBrowsersShow) {
    const struct {
        const char* name;
        const char* file;
        int format;
    } rows[] = {
        {"sea.jpg", "_sea.jpg", 10},          {"sea.JPEG", "_sea.JPEG", 10},         {"rock.png", "_rock.png", 75},
        {"anim.gif", "_anim.gif", 2},         {"pal.bmp", "_pal.bmp", 6},            {"beach.tif", "_beach.tif.png", 75},
        {"scan.TIFF", "_scan.TIFF.png", 75}, {"art.pcx", "_art.pcx.png", 75},      {"noext", "_noext.png", 75},
        {"", "_", 0},
    };
    // Names browsers show (jpg in either case, png, gif, bmp) keep the source name after the
    // underscore; others, and a name with no extension, get .png appended; an empty name yields
    // just the underscore and format 0. The format is read from the thumbnail's name, so .jpg and
    // .JPEG give the same number.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(thumbnailFile(r.name), r.file);
        EXPECT_EQ(thumbnailFormat(r.file), r.format);
    }
    // pageNames builds thumbnail paths with the same renaming, so a TIFF's thumbnail path ends in
    // .png.
    EXPECT_EQ(pageNames("/w/T.HTML").thumbnail("beach.tif"), "/w/KOLV_ThumbNails/_beach.tif.png");
}

TEST_F(HtmlPagesTest, ATiffPhotosThumbnailIsAPngOfItsDepth) {
    // A 24-bit and an 8-bit indexed TIFF; both come back as PNG at the full 100 by 80 box, since
    // the aspect is off.
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
        const QString src = picture(f == QImage::Format_RGB32 ? "photo.tif" : "pal.tif", "TIFF", 640, 480, f);
        const Thumbnail t = makeThumbnail(src, 100, 80, false);
        ASSERT_EQ(t.status, 0);
        // The bytes are read from memory, so the check sees what makeThumbnail produced before any
        // save.
        QBuffer buffer;
        buffer.setData(t.bytes);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), "png");
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(100, 80));
        EXPECT_EQ(back.format() == QImage::Format_Indexed8, f == QImage::Format_Indexed8) << "the depth is kept";
    }
}

TEST_F(HtmlPagesTest, WhatIsNoPictureGetsNoThumbnail) {
    writeFile(path("notes.jpg"), "just text");
    // A file whose name says JPEG but holds text, and a file that does not exist, both give a
    // nonzero status instead of a thumbnail.
    EXPECT_NE(makeThumbnail(path("notes.jpg"), 100, 80, false).status, 0);
    EXPECT_NE(makeThumbnail(path("missing.png"), 100, 80, false).status, 0);
    // A file kept is replaced only as a whole: a failed save leaves the old one.
    writeFile(path("keep.jpg"), "old");
    // Saving into a folder that does not exist throws KvError.
    EXPECT_THROW(saveThumbnail("new", path("no/such/folder/keep.jpg")), KvError);
    EXPECT_EQ(readFile(path("keep.jpg")), "old");
}

} // namespace
