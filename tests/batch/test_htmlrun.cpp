// The HTML mode of the batch tab, run as a user runs it: pictures listed, the destination and title
// typed, the run button pressed; the pages, thumbnails, log, zip and the options window checked on disk.
#include "batchtest.h"
#include "fulldisk.h"
#include "pagescript.h"

#include "batch/htmloptions.h"
#include "browse/thumbnails.h"
#include "mail/emailpanel.h"
#include "platform/imaging/imaging.h"
#include "platform/files/textfile.h"
#include "platform/files/zip.h"

#include "frame/childfm2.h"
#include "frame/mdiform1.h"
#include "platform/text/webview.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace kvtest;
using kv::G;
using kv::HTMLFeat1;
using kv::dialogs::AnswerNo;
using kv::dialogs::AnswerYes;

namespace {

const QString ROW = "<tr ALIGN=CENTER VALIGN=BOTTOM>";

struct Cell {
    QString link;
    QString thumb; // the name after "_"
    QString caption;
};

// A page as the two line tables give it, for ASCII names without characters to escape.
QStringList expectedPage(const QString& title, int page, int pages, const QList<Cell>& cells, bool formA,
                         int columns, const QString& previous, const QString& next,
                         const QString& text = "#000000", const QString& back = "#FFFFFF") {
    const QString q = "\"";
    const QString of = QString(" %1  of    %2").arg(page).arg(pages);
    QStringList l;
    l << "<TITLE>" + title + " (" + of + ")</TITLE>";
    l << "<HTML><BODY TEXT=" + q + text + q + " BGCOLOR=" + q + back + q + " Link=" + q + text + q + ">";
    l << "<P ALIGN=" + q + "CENTER" + q + "><center><FONT SIZE=" + q + "5" + q + " font face=" + q + "Arial" + q +
             ">";
    l << "<br>" + title + "     -     (Page: " + of + ")<FONT SIZE=" + q + "-1" + q +
             "><br>Click thumbnail to view image; click Browser Back button to return.<p>";
    l << "<center><Table CELLPADDING=5>" << ROW;
    int column = 1;
    for (const Cell& c : cells) {
        l << "<td><center>";
        l << "<a href=" + q + c.link + q + "><img border=2  color= " + q + "#0000FF" + q + " src=" + q +
                 "KOLV_ThumbNails/_" + c.thumb + q + " alt=" + q + c.link + q + "></a>&nbsp;&nbsp;&nbsp;&nbsp";
        const QString font = "<font face=" + q + "Arial" + q + " font color=" + q + text + q + " FONT SIZE=" + q +
                             "2" + q + "><a href=" + q + c.link + q + ">" + c.caption + "</a>";
        if (formA)
            l << "<br>" + font + "</br>";
        else
            l << "<br>" << font; // the caption under its thumbnail
        l << "</center></td>";
        if (++column > columns) {
            l << "</tr>" << ROW;
            column = 1;
        }
    }
    l << "</table></center>";
    l << "<p><table align=center border=" + q + "1" + q + " width=180><tr>";
    l << "<td width=33%><center> . </td>";
    l << "<td width=33%><center><a href=" + q + previous + q + ">Previous</a></td>";
    l << "<td width=33%><center><a href=" + q + next + q + ">Next</a></td>";
    l << "</tr></table>";
    return l;
}

QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

class HtmlRunTest : public BatchTabTest {
  protected:
    void SetUp() override {
        BatchTabTest::SetUp();
        mode(3);
        G().CURRENT_FOLDER = programDir();
    }
    void TearDown() override {
        // The first page opened the frame; it goes before the main window.
        delete kv::MDIForm1::instance();
        BatchTabTest::TearDown();
    }
    void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
    }
    void destination(const QString& dest, const QString& title = "Coast") {
        type(tab().Text4_1, title);
        type(tab().Text4_0, dest);
    }
    QStringList pictures(const QString& dir, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << picture(dir + QString("/p%1.png").arg(i, 3, 10, QChar('0')), "PNG", 12, 10);
        return out;
    }
    QSize imageSize(const QString& p) { return QImageReader(p).size(); }
    // The document windows the frame holds, once the frame has opened what it was asked to.
    int openedWindows() {
        kv::MDIForm1* frame = kv::MDIForm1::instance();
        if (!frame) return 0;
        waitUntil([&] { return !frame->childWindows().isEmpty(); });
        QCoreApplication::processEvents();
        return static_cast<int>(frame->childWindows().size());
    }
    // Presses the options button and plays the user in the window with `steps`; the window's result.
    int options(const std::function<int(HTMLFeat1&)>& steps) {
        dialogs->answerModal([&](QDialog& d) {
            auto* f = dynamic_cast<HTMLFeat1*>(&d);
            EXPECT_NE(f, nullptr);
            return f ? steps(*f) : int(QDialog::Rejected);
        });
        QTest::mouseClick(tab().BtchHTMLBtn, Qt::LeftButton);
        return 0;
    }
};

TEST_F(HtmlRunTest, TwoPicturesGiveOnePageAsTheTablesSay) {
    const QString p = folder("p"), w = folder("w");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 640, 480);
    const QString rock = picture(p + "/rock.png", "PNG", 300, 400);
    list({sea, rock});
    destination(w);
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    const QList<Cell> cells{{"File://" + sea, "sea.jpg", sea}, {"File://" + rock, "rock.png", rock}};
    EXPECT_EQ(readFile(w + "/Coast.HTML"),
              crlf(expectedPage("Coast", 1, 1, cells, false, 5, w + "/Coast.HTML", w + "/Coast.HTML")));
    EXPECT_EQ(expectedPage("Coast", 1, 1, cells, false, 5, "", "")[3],
              "<br>Coast     -     (Page:  1  of    1)<FONT SIZE=\"-1\"><br>Click thumbnail to view image; click "
              "Browser Back button to return.<p>");
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_sea.jpg"), QSize(100, 80));
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_rock.png"), QSize(100, 80));
    EXPECT_EQ(QImageReader(w + "/KOLV_ThumbNails/_sea.jpg").format(), "jpeg");
    EXPECT_EQ(QImageReader(w + "/KOLV_ThumbNails/_rock.png").format(), "png");
    EXPECT_EQ(names(w + "/KOLV_ThumbNails"), (QStringList{"_rock.png", "_sea.jpg"}));
    EXPECT_EQ(tab().Text4_0->text(), w + "/Coast.Html");
    EXPECT_EQ(window->email->ZipFilePath, w + "/Coast.Zip");
    EXPECT_EQ(tab().HTML_PATH, w);
    EXPECT_EQ(tab().List10, (QStringList{"sea.jpg", "rock.png"}));
    EXPECT_EQ(G().CURRENT_FOLDER, w);
    const QStringList log = kv::textfile::readLines(path("HTMLLog.Txt"));
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "ReSizing File - " + sea + " To " + w + "/KOLV_ThumbNails/_sea.jpg" + STAMP);
    EXPECT_EQ(log[1], "ReSizing File - " + rock + " To " + w + "/KOLV_ThumbNails/_rock.png - 01-02-2031  03:04:05");
    EXPECT_EQ(log[2], "      2 Pictures Added - 01-02-2031   03:04:05   of    2 Total Files to  1 HTML Pages");
    EXPECT_EQ(status(), log[2]);
    // The first page opened in the document window.
    EXPECT_EQ(G().CURFILE_PATH, w + "/Coast.HTML");
    EXPECT_EQ(openedWindows(), 1);

    // "<w>/" gives the same paths; the page exists now, and No leaves it.
    tab().Text4_0->setText(w + "/");
    dialogs->clear();
    dialogs->answerMessage(AnswerNo);
    const QByteArray before = readFile(w + "/Coast.HTML");
    run();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do you want to Replace HTML File - " + w + "/Coast.HTML"})
        << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(tab().Text4_0->text(), w + "/Coast.Html");
    EXPECT_EQ(window->email->ZipFilePath, w + "/Coast.Zip");
    EXPECT_EQ(readFile(w + "/Coast.HTML"), before);
    EXPECT_EQ(openedWindows(), 1) << "nothing opened";
    EXPECT_EQ(window->focusWidget(), tab().Text4_0);
}

TEST_F(HtmlRunTest, OnePictureIsFormAAndWebSiteLinksAreBareNames) {
    const QString p = folder("p"), w = folder("w");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 64, 48);
    list({sea});
    destination(w);
    tab().HTMLUSE_FLG = false;
    run();
    EXPECT_EQ(readFile(w + "/Coast.HTML"), crlf(expectedPage("Coast", 1, 1, {{"sea.jpg", "sea.jpg", "sea.jpg"}},
                                                             true, 5, w + "/Coast.HTML", w + "/Coast.HTML")));
}

TEST_F(HtmlRunTest, BareNamesAndDottedFolders) {
    const QString p = folder("p"), w = folder("w");
    list({picture(p + "/sea.jpg", "JPEG", 64, 48)});
    // A bare name lies in the current folder, which a run then sets to its page folder.
    G().CURRENT_FOLDER = w;
    destination("Coast.htm");
    run();
    EXPECT_EQ(tab().Text4_0->text(), w + "/Coast.htm");
    EXPECT_TRUE(QFileInfo::exists(w + "/Coast.HTM"));
    // Only the last part of a path decides whether it names a folder.
    const QString dotted = folder("j.doe/web");
    destination(dotted, "Trip");
    run();
    EXPECT_EQ(tab().Text4_0->text(), dotted + "/Trip.Html");
    EXPECT_TRUE(QFileInfo::exists(dotted + "/Trip.HTML"));
    EXPECT_EQ(G().CURRENT_FOLDER, dotted);
    EXPECT_EQ(window->email->ZipFilePath, dotted + "/Trip.Zip");
}

// A title that cannot be one file name stays text on the pages; the pages take the name box's folder name.
TEST_F(HtmlRunTest, TitlesWithPathPartsNeverBecomeFileNames) {
    const QString p = folder("p");
    list({picture(p + "/sea.jpg", "JPEG", 64, 48)});
    int n = 0;
    for (const QString title : {"Trip / --help \\ ..", "..", "a\\b"}) {
        SCOPED_TRACE(title.toStdString());
        const QString out = folder(QString("out%1").arg(++n)), w = folder(QString("out%1/site").arg(n));
        destination(w, title);
        dialogs->clear();
        run();
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
        EXPECT_EQ(tab().Text4_0->text(), w + "/site.Html");
        ASSERT_TRUE(QFileInfo::exists(w + "/site.HTML"));
        EXPECT_TRUE(readFile(w + "/site.HTML").contains(("<TITLE>" + title).toUtf8()));
        EXPECT_EQ(window->email->ZipFilePath, w + "/site.Zip");
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"site"})
            << "nothing is written beside the folder";
    }
    // A plain title still names the pages.
    const QString w = folder("plain");
    destination(w, "Coast");
    run();
    EXPECT_TRUE(QFileInfo::exists(w + "/Coast.HTML"));
}

TEST_F(HtmlRunTest, TickedAspectKeepsEveryThumbnailsShape) {
    const QString p = folder("p"), w = folder("w");
    list({picture(p + "/square.jpg", "JPEG", 1600, 1600), picture(p + "/wide.png", "PNG", 900, 300)});
    options([&](HTMLFeat1& f) {
        f.Text1[0]->setText("120");
        f.Text1[1]->setText("160");
        if (!f.CHKASPECTRATIO->isChecked()) QTest::mouseClick(f.CHKASPECTRATIO, Qt::LeftButton);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return f.result();
    });
    ASSERT_TRUE(tab().HTMLASPECT_FLG);
    destination(w);
    run();
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_square.jpg"), QSize(120, 120));
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_wide.png"), QSize(160, 53));
}

TEST_F(HtmlRunTest, PagingFollowsTheThumbnailSize) {
    const QString p = folder("p"), w = folder("w");
    const QStringList files = pictures(p, 31);
    list(files);
    destination(w + "/Coast.htm");
    run();
    EXPECT_EQ(names(w), (QStringList{"Coast.HTM", "Coast2.HTM"}));
    const QString page2 = QString::fromLatin1(readFile(w + "/Coast2.HTM"));
    EXPECT_EQ(page2.count("<td><center>"), 1);
    EXPECT_TRUE(page2.contains("<br><font face=\"Arial\"")) << "the lone cell is form A";
    EXPECT_TRUE(page2.contains("(Page:  2  of    2)"));
    EXPECT_EQ(QString::fromLatin1(readFile(w + "/Coast.HTM")).count(ROW), 7) << "six full rows and a new one";

    // 260 x 380: three columns and three rows; 19 pictures make three pages.
    tab().RenClearBtn_Click();
    list(files.mid(0, 19));
    tab().HPWIDTH = "260";
    tab().HPHEIGHT = "380";
    const QString w2 = folder("w2");
    tab().Text4_0->setText(w2 + "/Coast.html");
    run();
    EXPECT_EQ(names(w2), (QStringList{"Coast.HTML", "Coast2.HTML", "Coast3.HTML"}));
    const QString page3 = QString::fromLatin1(readFile(w2 + "/Coast3.HTML"));
    EXPECT_TRUE(page3.contains("<a href=\"" + w2 + "/Coast3.HTML\">Next</a>"));
    EXPECT_TRUE(page3.contains("<a href=\"" + w2 + "/Coast2.HTML\">Previous</a>"));
    EXPECT_EQ(page3.count("<td><center>"), 1);
    EXPECT_EQ(imageSize(w2 + "/KOLV_ThumbNails/_p000.png"), QSize(260, 380));

    // 100 pictures at 3 x 3 make twelve pages, numbered after a fixed "0".
    tab().RenClearBtn_Click();
    QStringList unique = files;
    const QString q = folder("q");
    for (int i = 0; i < 69; ++i) {
        unique << q + QString("/q%1.png").arg(i);
        QFile::copy(files[0], unique.last());
    }
    list(unique);
    const QString w3 = folder("w3");
    tab().Text4_0->setText(w3 + "/Coast.html");
    run();
    const QStringList pages = names(w3);
    EXPECT_EQ(pages.size(), 12);
    EXPECT_TRUE(pages.contains("Coast02.HTML"));
    EXPECT_TRUE(pages.contains("Coast011.HTML"));
    EXPECT_TRUE(pages.contains("Coast012.HTML"));
    EXPECT_TRUE(status().endsWith("of    100 Total Files to  12 HTML Pages")) << status().toStdString();
}

TEST_F(HtmlRunTest, DuplicatesTextFilesAndCancel) {
    const QString p1 = folder("p1"), p2 = folder("p2"), w = folder("w");
    const QString a1 = picture(p1 + "/a.jpg", "JPEG", 40, 30);
    const QString a2 = picture(p2 + "/a.jpg", "JPEG", 60, 20);
    const QString z = picture(p1 + "/z.jpg", "JPEG", 40, 30);
    const QString notes = file(p1 + "/notes.png", "not a picture");
    list({a1, a2, notes, z});
    destination(w);
    run();
    // Two pictures of one name from different folders: each gets its own thumbnail, nothing is asked.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0], "ReSizing File - " + a1 + " To " + w + "/KOLV_ThumbNails/_a.jpg" + STAMP);
    EXPECT_EQ(log[1], "ReSizing File - " + a2 + " To " + w + "/KOLV_ThumbNails/_a (2).jpg" + STAMP);
    EXPECT_EQ(log[2], "Error ReSizing File - " + notes + " To " + w + "/KOLV_ThumbNails/_notes.png" + STAMP);
    EXPECT_EQ(log[4], "      3 Pictures Added - 01-02-2031   03:04:05   of    4 Total Files to  1 HTML Pages");
    const QString page = QString::fromLatin1(readFile(w + "/Coast.HTML"));
    EXPECT_EQ(page.count("<td><center>"), 3);
    // Each cell shows its own picture's thumbnail and links that picture.
    EXPECT_TRUE(page.contains("<a href=\"File://" + a1 + "\"><img border=2  color= \"#0000FF\" src=\"KOLV_ThumbNails/_a.jpg\""));
    EXPECT_TRUE(page.contains("<a href=\"File://" + a2 +
                              "\"><img border=2  color= \"#0000FF\" src=\"KOLV_ThumbNails/_a (2).jpg\""))
        << page.toStdString();
    EXPECT_EQ(QImageReader(w + "/KOLV_ThumbNails/_a.jpg").size(), QSize(100, 80));
    EXPECT_NE(readFile(w + "/KOLV_ThumbNails/_a.jpg"), readFile(w + "/KOLV_ThumbNails/_a (2).jpg"));
    EXPECT_TRUE(page.contains("src=\"KOLV_ThumbNails/_z.jpg\""));
    EXPECT_FALSE(page.contains("notes"));
    EXPECT_FALSE(QFileInfo::exists(w + "/KOLV_ThumbNails/_notes.png"));

    // Cancel pressed when the first log line appears: the pictures after it get no thumbnail, and no page
    // is written after it (the first run's page stays as it was), so there is no zip either.
    tab().RenClearBtn_Click();
    tab().List8_1->clear();
    const QString b = picture(p2 + "/b.jpg", "JPEG", 40, 30);
    list({z, b, a2});
    QObject::connect(&tab(), &kv::DistributePanel::logLineAdded, &tab(),
                     [this] { QTest::mouseClick(tab().DstCancelBtn, Qt::LeftButton); });
    tab().Text4_0->setText(w + "/Coast.HTML");
    dialogs->answerMessage(AnswerYes); // the page
    dialogs->answerMessage(AnswerYes); // z's thumbnail of the first run
    tab().HTMLZIP_FLG = true;
    QFile::remove(w + "/Coast.Zip");
    run();
    EXPECT_EQ(QString::fromLatin1(readFile(w + "/Coast.HTML")), page);
    EXPECT_EQ(names(w + "/KOLV_ThumbNails"), (QStringList{"_a (2).jpg", "_a.jpg", "_z.jpg"}))
        << "the first run's a stays";
    EXPECT_EQ(logLines().last(),
              "      1 Pictures Added - 01-02-2031   03:04:05   of    3 Total Files to  0 HTML Pages - Cancelled");
    EXPECT_FALSE(QFileInfo::exists(w + "/Coast.Zip"));
}

TEST_F(HtmlRunTest, TheThumbnailFolderKeepsWhatItHolds) {
    const QString p = folder("p"), w = folder("w"), other = folder("other");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 40, 30);
    file(w + "/KOLV_ThumbNails/old.jpg", "old");
    file(w + "/KOLV_ThumbNails/sub/keep.txt", "keep");
    list({sea});
    destination(w);
    run();
    EXPECT_EQ(openedWindows(), 1);
    EXPECT_EQ(names(w + "/KOLV_ThumbNails"), (QStringList{"_sea.jpg", "old.jpg"}));
    EXPECT_EQ(readFile(w + "/KOLV_ThumbNails/old.jpg"), "old");
    EXPECT_EQ(readFile(w + "/KOLV_ThumbNails/sub/keep.txt"), "keep");

    // A link in its place stops the run; nothing is deleted where it points.
    const QString w2 = folder("w2");
    file(other + "/precious.jpg", "precious");
    ASSERT_TRUE(QFile::link(other, w2 + "/KOLV_ThumbNails"));
    tab().Text4_0->setText(w2 + "/Coast.HTML");
    dialogs->clear();
    run();
    ASSERT_EQ(dialogs->messageTexts().size(), 1) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error -  75 - ")) << dialogs->messageTexts()[0].toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(" - " + sea));
    EXPECT_TRUE(logLines().last().startsWith("Error Creating HTML Page -  75 - "));
    EXPECT_TRUE(logLines().last().endsWith(STAMP));
    EXPECT_EQ(readFile(other + "/precious.jpg"), "precious");
    EXPECT_FALSE(QFileInfo::exists(w2 + "/Coast.HTML"));
    EXPECT_EQ(openedWindows(), 1) << "no page, nothing opened";

    // A listed picture inside the thumbnail folder stops the run before anything is deleted.
    const QString inside = picture(w + "/KOLV_ThumbNails/mine.jpg", "JPEG", 40, 30);
    const QByteArray bytes = readFile(inside);
    tab().RenClearBtn_Click();
    list({sea, inside});
    tab().Text4_0->setText(w + "/Coast.HTML");
    dialogs->clear();
    dialogs->answerMessage(AnswerYes);
    run();
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_TRUE(dialogs->messageTexts()[1].endsWith(" - " + inside));
    EXPECT_EQ(readFile(inside), bytes);
    EXPECT_EQ(tab().List8_0->currentRow(), 1);
}

TEST_F(HtmlRunTest, TheZipHoldsPagesThumbnailsAndPictures) {
    const QString p = folder("p"), w = folder("w");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 64, 48);
    const QString rock = picture(p + "/rock.png", "PNG", 64, 48);
    list({sea, rock});
    destination(w);
    tab().HTMLZIP_FLG = true;
    run();
    kv::ZipArchiver zip;
    QStringList members;
    for (const auto& e : zip.list(w + "/Coast.Zip"))
        members << e.name;
    EXPECT_EQ(members, (QStringList{"KOLV_ThumbNails/_sea.jpg", "KOLV_ThumbNails/_rock.png", "Coast.HTML",
                                    "sea.jpg", "rock.png"}));
}

// Web-site pages whose pictures lie in a folder below the pages: the zip holds each picture under the name
// the pages link it by, so once unpacked every link of every page resolves (the pictures and thumbnails
// within the unpacked set, Previous and Next to the pages' full paths, as they are written).
TEST_F(HtmlRunTest, EveryLinkOfTheUnpackedWebSiteZipResolves) {
    const QString w = folder("w");
    const QStringList files = pictures(folder("w/pics"), 32);
    list(files);
    destination(w);
    tab().HTMLUSE_FLG = false;
    tab().HTMLZIP_FLG = true;
    run();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    const QString site = folder("site");
    kv::ZipArchiver().extract(w + "/Coast.Zip", site);
    static const QRegularExpression ref("(?:href|src)=\"([^\"]+)\"");
    int pictureLinks = 0, pageLinks = 0;
    for (const QString& page : {QString("Coast.HTML"), QString("Coast2.HTML")}) {
        const QString text = QString::fromLatin1(readFile(site + "/" + page));
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        for (auto m = ref.globalMatch(text); m.hasNext();) {
            const QString link = QUrl::fromPercentEncoding(m.next().captured(1).toLatin1());
            if (QDir::isAbsolutePath(link)) {
                ++pageLinks;
                EXPECT_TRUE(QFileInfo(link).isFile()) << link.toStdString();
            } else {
                ++pictureLinks;
                EXPECT_TRUE(QFileInfo(site + "/" + link).isFile()) << page.toStdString() << ": " << link.toStdString();
            }
        }
    }
    EXPECT_EQ(pictureLinks, 32 * 3); // per picture: its thumbnail, and two links to the picture
    EXPECT_EQ(pageLinks, 4);
    EXPECT_EQ(readFile(site + "/p031.png"), readFile(files.last()));
}

// The pages' zip lies beside the pages and is named after them, also where a page file was given (on a
// fresh start, and after an album written into another folder); unpacked, its pages find their thumbnails.
TEST_F(HtmlRunTest, ThePagesZipLiesBesideThePagesAndHoldsTheThumbnailFolder) {
    const QString p = folder("p"), w1 = folder("w1"), w2 = folder("w2");
    list({picture(p + "/sea.jpg", "JPEG", 64, 48), picture(p + "/rock.png", "PNG", 64, 48)});
    tab().HTMLZIP_FLG = true;
    ASSERT_TRUE(window->email->ZipFilePath.isEmpty());
    destination(w1 + "/Album.html");
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(window->email->ZipFilePath, w1 + "/Album.Zip");
    EXPECT_EQ(names(w1 + "/KOLV_ThumbNails"), (QStringList{"_rock.png", "_sea.jpg"}));
    const QByteArray first = readFile(w1 + "/Album.Zip");
    ASSERT_FALSE(first.isEmpty());

    destination(w2 + "/Beach.htm");
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(window->email->ZipFilePath, w2 + "/Beach.Zip");
    EXPECT_EQ(readFile(w1 + "/Album.Zip"), first) << "the first album's zip stays as it was";

    const QString site = folder("site");
    kv::ZipArchiver().extract(w2 + "/Beach.Zip", site);
    const QString page = QString::fromLatin1(readFile(site + "/Beach.HTM"));
    static const QRegularExpression src("src=\"([^\"]+)\"");
    int shown = 0;
    for (auto m = src.globalMatch(page); m.hasNext(); ++shown) {
        const QString ref = m.next().captured(1);
        EXPECT_TRUE(ref.startsWith("KOLV_ThumbNails/")) << ref.toStdString();
        EXPECT_TRUE(QFileInfo(site + "/" + ref).isFile()) << ref.toStdString();
    }
    EXPECT_EQ(shown, 2);
}

TEST_F(HtmlRunTest, TheOptionsWindowChecksAndStores) {
    const QString p = folder("p"), w = folder("w");
    // Refused sizes store nothing.
    const std::pair<const char*, const char*> refused[] = {{"49.9", "100"}, {"750.5", "100"}, {"80", "49.9"},
                                                           {"80", "600.5"}};
    for (const auto& [h, wd] : refused) {
        options([&](HTMLFeat1& f) {
            f.Text1[0]->setText(h);
            f.Text1[1]->setText(wd);
            QTest::mouseClick(f.OKBtn, Qt::LeftButton);
            EXPECT_EQ(f.result(), 0);
            return int(QDialog::Rejected);
        });
    }
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"You must enter a number between 50 and 750", "You must enter a number between 50 and 750",
                           "You must enter a number between 50 and 600", "You must enter a number between 50 and 600"}));
    EXPECT_EQ(tab().HPHEIGHT, "80");
    EXPECT_EQ(tab().HPWIDTH, "100");

    // 750 and 600 pass; the colours and choices are stored.
    dialogs->answerColor({true, kv::rgbColor(255, 0, 128)});
    options([&](HTMLFeat1& f) {
        EXPECT_EQ(f.windowTitle(), "Additional HTML Features");
        EXPECT_EQ(f.Text1[0]->text(), "80");
        EXPECT_TRUE(f.RDUSE[0]->isChecked());
        f.Text1[0]->setText("750");
        f.Text1[1]->setText("600");
        QTest::mouseDClick(f.Text2[0], Qt::LeftButton);
        EXPECT_EQ(f.boxColor(0), kv::rgbColor(255, 0, 128));
        QTest::mouseClick(f.CHKASPECTRATIO, Qt::LeftButton);
        QTest::mouseClick(f.RDUSE[1], Qt::LeftButton);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return f.result();
    });
    EXPECT_EQ(tab().HPHEIGHT, "750");
    EXPECT_EQ(tab().HPWIDTH, "600");
    EXPECT_EQ(tab().HBACKCOLOR, "#FF0080");
    EXPECT_TRUE(tab().HTMLASPECT_FLG);
    EXPECT_FALSE(tab().HTMLUSE_FLG);
    const auto colorEvents = std::count_if(dialogs->events().begin(), dialogs->events().end(),
                                           [](const auto& e) { return e.kind == "color" && e.title == "Select Color"; });
    EXPECT_EQ(colorEvents, 1);

    // Reopened it shows what was stored; a custom colour and "120px" are stored; Cancel stores nothing.
    dialogs->answerColor({true, kv::rgbColor(1, 2, 3)});
    options([&](HTMLFeat1& f) {
        EXPECT_EQ(f.Text1[0]->text(), "750");
        EXPECT_EQ(f.boxColor(0), kv::rgbColor(255, 0, 128));
        EXPECT_TRUE(f.RDUSE[1]->isChecked());
        EXPECT_TRUE(f.CHKASPECTRATIO->isChecked());
        f.Text1[0]->setText("120px");
        f.Text1[1]->setText("100");
        QTest::mouseDClick(f.Text2[0], Qt::LeftButton);
        QTest::mouseClick(f.CHKASPECTRATIO, Qt::LeftButton);
        QTest::mouseClick(f.RDUSE[0], Qt::LeftButton);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return f.result();
    });
    EXPECT_EQ(tab().HPHEIGHT, "120px");
    EXPECT_EQ(tab().HBACKCOLOR, "#010203");
    options([&](HTMLFeat1& f) {
        EXPECT_EQ(f.boxColor(0), kv::rgbColor(1, 2, 3));
        f.Text1[0]->setText("300");
        QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
        return f.result();
    });
    EXPECT_EQ(tab().HPHEIGHT, "120px");

    // The run reads 120 and the stored colour.
    list({picture(p + "/sea.jpg", "JPEG", 64, 48)});
    destination(w);
    run();
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_sea.jpg"), QSize(100, 120));
    const QStringList lines = QString::fromLatin1(readFile(w + "/Coast.HTML")).split("\r\n");
    EXPECT_EQ(lines[1], "<HTML><BODY TEXT=\"#000000\" BGCOLOR=\"#010203\" Link=\"#000000\">");
}

// A bound only against a page that never comes: the waits end on the page's own signals and answers.
constexpr int PAGE_BOUND_MS = 120000;

// What the page view shows of the page open in the frame's active document window, once every picture
// has loaded: the pictures' natural widths, the links' files, the captions and the count of b and script
// elements.
struct Shown {
    QList<int> widths;
    QStringList linkFiles;
    QStringList captions;
    int forbidden = -1;
};

Shown shownPage(const QString& page) {
    Shown shown;
    kv::ChildFm2* doc = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (kv::FrameChild* c : kv::MDIForm1::get().childWindows())
                if (auto* d = qobject_cast<kv::ChildFm2*>(c); d && d->filePath() == page) doc = d;
            return doc != nullptr;
        },
        PAGE_BOUND_MS))
        << "no document window shows " << page.toStdString();
    if (!doc) return shown;
    EXPECT_TRUE(doc->WEBVIEW_FLG);
    QWebEnginePage* web = doc->WebBrowser1->engineView()->page();
    const QString code = QStringLiteral(
        "(function(){var im=Array.from(document.images);"
        "if(location.protocol!=='file:'||document.readyState!=='complete'||"
        "!im.every(function(i){return i.complete;}))return '';"
        "return JSON.stringify({w:im.map(function(i){return i.naturalWidth;}),"
        "l:Array.from(document.querySelectorAll('a')).map(function(a){return a.href;}),"
        "c:Array.from(document.querySelectorAll('td font a')).map(function(a){return a.textContent;}),"
        "f:document.querySelectorAll('b,script').length});})()");
    // Looked at once more at the end of each load (its pictures are in by then) until it is the page.
    QSignalSpy loaded(web, &QWebEnginePage::loadFinished);
    QString json = scriptAnswer(web, code, PAGE_BOUND_MS).toString();
    while (json.isEmpty() && (!loaded.isEmpty() || loaded.wait(PAGE_BOUND_MS))) {
        loaded.clear();
        json = scriptAnswer(web, code, PAGE_BOUND_MS).toString();
    }
    EXPECT_FALSE(json.isEmpty()) << "the page did not load";
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_FALSE(o.isEmpty()) << json.toStdString();
    for (const auto& v : o["w"].toArray())
        shown.widths << v.toInt();
    for (const auto& v : o["l"].toArray())
        shown.linkFiles << QUrl(v.toString()).toLocalFile();
    for (const auto& v : o["c"].toArray())
        shown.captions << v.toString();
    shown.forbidden = o["f"].toInt();
    return shown;
}

TEST_F(HtmlRunTest, HostileNamesStayTextAndEveryLinkWorks) {
    const QString p = folder("p"), w = folder("w");
    QStringList files;
    const char* const hostile[] = {"a&b \"c\".jpg", "<b>bold.png", "100%#1.jpg", "caf\xc3\xa9.jpg", "it's.png"};
    for (const char* n : hostile) {
        const QString name = QString::fromUtf8(n);
        files << picture(p + "/" + name, name.endsWith(".png") ? "PNG" : "JPEG", 64, 48);
    }
    list(files);
    destination(w);
    tab().HTMLZIP_FLG = true;
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    const QByteArray bytes = readFile(w + "/Coast.HTML");
    for (char c : bytes)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "the page is plain ASCII";

    const Shown local = shownPage(w + "/Coast.HTML");
    EXPECT_EQ(local.widths, QList<int>(5, 100));
    EXPECT_EQ(local.captions, files);
    EXPECT_EQ(local.forbidden, 0);
    ASSERT_EQ(local.linkFiles.size(), 12); // two per cell, Previous and Next
    for (const QString& f : local.linkFiles)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    // The web-site set unpacked from its zip into a fresh folder works on its own.
    tab().HTMLUSE_FLG = false;
    tab().Text4_0->setText(w + "/Coast.HTML");
    dialogs->answerMessage(AnswerYes);
    run();
    const QString site = folder("site");
    kv::ZipArchiver().extract(w + "/Coast.Zip", site);
    window->DisplayImage(site + "/Coast.HTML");
    const Shown web = shownPage(site + "/Coast.HTML");
    EXPECT_EQ(web.widths, QList<int>(5, 100));
    QStringList bare;
    for (const QString& f : files)
        bare << QFileInfo(f).fileName();
    EXPECT_EQ(web.captions, bare);
    EXPECT_EQ(web.forbidden, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(web.linkFiles[i], site + "/" + bare[i / 2]);
}

// Pages of TIFF photos (and of another type browsers do not show): the thumbnails are PNG files, named so,
// and the browser engine shows every one of them.
TEST_F(HtmlRunTest, PicturesBrowsersCannotShowGetThumbnailsTheyCan) {
    const QString p = folder("p"), w = folder("w");
    const QString beach = picture(p + "/beach.tif", "TIFF", 640, 480);
    const QString dunes = picture(p + "/dunes.ppm", "PPM", 320, 240);
    const QString sea = picture(p + "/sea.jpg", "JPEG", 640, 480);
    list({beach, dunes, sea});
    destination(w);
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(names(w + "/KOLV_ThumbNails"), (QStringList{"_beach.tif.png", "_dunes.ppm.png", "_sea.jpg"}));
    EXPECT_EQ(QImageReader(w + "/KOLV_ThumbNails/_beach.tif.png").format(), "png");
    EXPECT_EQ(imageSize(w + "/KOLV_ThumbNails/_beach.tif.png"), QSize(100, 80));
    EXPECT_EQ(QImageReader(w + "/KOLV_ThumbNails/_sea.jpg").format(), "jpeg");
    const QString page = QString::fromLatin1(readFile(w + "/Coast.HTML"));
    EXPECT_TRUE(page.contains("src=\"KOLV_ThumbNails/_beach.tif.png\"")) << page.toStdString();
    EXPECT_EQ(kv::textfile::readLines(path("HTMLLog.Txt")).value(0),
              "ReSizing File - " + beach + " To " + w + "/KOLV_ThumbNails/_beach.tif.png" + STAMP);
    const Shown shown = shownPage(w + "/Coast.HTML");
    EXPECT_EQ(shown.widths, QList<int>(3, 100)) << "no broken picture";
    EXPECT_EQ(shown.captions, (QStringList{beach, dunes, sea}));
}

// As a browser shows a page of several thumbnails: every caption stands under its own thumbnail, centred
// on it, in a wide page view and in a narrow one, and a caption with blanks is not wrapped beside the
// picture.
TEST_F(HtmlRunTest, CaptionsStandUnderTheirThumbnails) {
    const QString p = folder("p"), w = folder("w");
    QStringList files;
    for (const char* n : {"Beach at sunset.jpg", "dog.png", "Our long walk along the cliffs.jpg", "x.jpg"})
        files << picture(p + "/" + n, QString(n).endsWith(".png") ? "PNG" : "JPEG", 64, 48);
    list(files);
    destination(w);
    tab().HTMLUSE_FLG = false; // the captions are the files' names
    run();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    ASSERT_EQ(shownPage(w + "/Coast.HTML").captions.size(), 4);
    kv::ChildFm2* doc = qobject_cast<kv::ChildFm2*>(kv::MDIForm1::get().ActiveForm());
    ASSERT_NE(doc, nullptr);
    QWebEngineView* view = doc->WebBrowser1->engineView();
    // Per cell: the thumbnail's bottom and centre, the caption's top, centre and height.
    const QString code = QStringLiteral(
        "JSON.stringify(Array.from(document.querySelectorAll('td')).filter(function(td){"
        "return td.querySelector('img');}).map(function(td){"
        "var a=td.querySelectorAll('a'),i=td.querySelector('img').getBoundingClientRect(),"
        "c=a[a.length-1].getBoundingClientRect();"
        "return [i.bottom,(i.left+i.right)/2,c.top,(c.left+c.right)/2,c.height,window.innerWidth];}))");
    for (const int width : {1400, 800}) {
        SCOPED_TRACE(width);
        // The page view as wide as that, the document window grown or shrunk around it.
        doc->subWindow()->showNormal();
        doc->subWindow()->resize(doc->subWindow()->size() + QSize(width - view->width(), 0));
        QJsonArray cells;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (view->width() != width) return false;
                cells = QJsonDocument::fromJson(scriptAnswer(view->page(), code, PAGE_BOUND_MS).toString().toUtf8())
                            .array();
                return cells.size() == 4 && cells[0].toArray()[4].toDouble() > 0 &&
                       std::abs(cells[0].toArray()[5].toInt() - width) < 30;
            },
            PAGE_BOUND_MS));
        for (int i = 0; i < 4; ++i) {
            const QJsonArray c = cells[i].toArray();
            EXPECT_GE(c[2].toDouble(), c[0].toDouble() - 1) << i << ": under its thumbnail";
            EXPECT_NEAR(c[3].toDouble(), c[1].toDouble(), 12) << i << ": centred on it";
            EXPECT_LT(c[4].toDouble(), 2 * QFontMetrics(view->font()).height() + 8) << i << ": on one line";
        }
    }
}

// A second run into a folder, under another title, deletes nothing of the first: every thumbnail it would
// make over one of the first run's is asked about, and No keeps it, so the first pages keep their pictures.
TEST_F(HtmlRunTest, ASecondRunKeepsTheFirstRunsPagesAndThumbnails) {
    const QString p = folder("p"), w = folder("w");
    const QStringList files = pictures(p, 31);
    list(files);
    destination(w);
    run();
    ASSERT_EQ(names(w), (QStringList{"Coast.HTML", "Coast2.HTML"}));
    const auto contents = [&] {
        QMap<QString, QByteArray> all;
        for (const QString& dir : {w, w + "/KOLV_ThumbNails"})
            for (const QString& n : QDir(dir).entryList(QDir::Files))
                all[dir + "/" + n] = readFile(dir + "/" + n);
        return all;
    };
    const QMap<QString, QByteArray> first = contents();
    ASSERT_EQ(first.size(), 33);

    tab().RenClearBtn_Click();
    list({files[0], files[1]});
    destination(w, "Beach");
    dialogs->clear();
    dialogs->answerMessage(AnswerNo);
    dialogs->answerMessage(AnswerNo);
    run();
    QStringList asked;
    for (int i = 0; i < 2; ++i)
        asked << "File - " + w + "/KOLV_ThumbNails/_p00" + QString::number(i) +
                     ".png already Exists in this Destination Location. Do you want to Replace the File?";
    EXPECT_EQ(dialogs->messageTexts(), asked);
    QMap<QString, QByteArray> now = contents();
    EXPECT_TRUE(now.contains(w + "/Beach.HTML"));
    // No kept each thumbnail, and its picture stays on the new page with it.
    const QString beach = QString::fromLatin1(now.value(w + "/Beach.HTML"));
    EXPECT_EQ(beach.count("<td><center>"), 2);
    EXPECT_TRUE(beach.contains("src=\"KOLV_ThumbNails/_p000.png\""));
    EXPECT_TRUE(beach.contains("src=\"KOLV_ThumbNails/_p001.png\""));
    now.remove(w + "/Beach.HTML");
    EXPECT_EQ(now, first) << "the first run's files byte for byte";
}

// Page 2 and on replace nothing that was there without asking once; a link in a page's place is replaced
// itself when the answer is Yes, and the file it points to is never written.
TEST_F(HtmlRunTest, PagesAskBeforeReplacingAndNeverWriteThroughALink) {
    const QString p = folder("p"), other = folder("other");
    // One picture a page: two pictures make Coast.HTML and Coast2.HTML.
    tab().HPWIDTH = "600";
    tab().HPHEIGHT = "600";
    list({picture(p + "/a.png", "PNG", 12, 10), picture(p + "/b.png", "PNG", 12, 10)});
    enum Kind { OwnFile, Link, LinkToNothing };
    const struct Row {
        const char* name;
        int page;
        Kind kind;
        int answer;
    } rows[] = {
        {"own page 2, No", 2, OwnFile, AnswerNo},
        {"own page 2, Yes", 2, OwnFile, AnswerYes},
        {"page 2 a link, No", 2, Link, AnswerNo},
        {"page 2 a link, Yes", 2, Link, AnswerYes},
        {"page 2 a link to nothing, Yes", 2, LinkToNothing, AnswerYes},
        {"page 1 a link, Yes", 1, Link, AnswerYes},
        {"page 1 a link to nothing, No", 1, LinkToNothing, AnswerNo},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString w = folder(QString("w%1").arg(++n));
        const QString target = other + QString("/target%1.html").arg(n);
        const QString there = w + (r.page == 1 ? "/Coast.HTML" : "/Coast2.HTML");
        if (r.kind == OwnFile) {
            file(there, "mine");
        } else {
            ASSERT_TRUE(QFile::link(target, there));
        }
        if (r.kind == Link) file(target, "theirs");
        destination(w);
        dialogs->clear();
        dialogs->answerMessage(r.answer);
        run();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do you want to Replace HTML File - " + there})
            << dialogs->messageTexts().join('|').toStdString();
        const QFileInfo after(there);
        if (r.answer == AnswerNo) {
            EXPECT_EQ(after.isSymLink(), r.kind != OwnFile);
            if (r.kind == OwnFile) {
                EXPECT_EQ(readFile(there), "mine");
            }
        } else {
            EXPECT_FALSE(after.isSymLink());
            EXPECT_TRUE(readFile(there).startsWith("<TITLE>Coast ("))
                << readFile(there).left(40).toStdString();
        }
        if (r.kind == Link) {
            EXPECT_EQ(readFile(target), "theirs");
        } else if (r.kind == LinkToNothing) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "nothing made where a link pointed";
        }
        // The other page is written whatever the answer.
        EXPECT_TRUE(readFile(w + (r.page == 1 ? "/Coast2.HTML" : "/Coast.HTML")).startsWith("<TITLE>"));
    }
}

// On a disk without room the run stops where the first file finds none and says why, naming that file: the
// old pages and thumbnails keep their bytes, and no "Pictures Added" is said (a thumbnail was once removed
// before its new one was written, the page replaced by one without its picture, and the run said "2
// Pictures Added").
TEST_F(HtmlRunTest, OnAFullDiskTheRunStopsSaysWhyAndKeepsThePagesAndThumbnails) {
    const QString p = folder("p");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 64, 48);
    const QByteArray oldPage("<TITLE>Coast (Page 1 of 1)</TITLE>\r\nthe page of an earlier run\r\n");
    const QByteArray oldThumb("the thumbnail of an earlier run");
    const struct Row {
        const char* name;
        bool thumbWritten; // the disk fills up only once the thumbnail is written
    } rows[] = {
        {"no room for the thumbnail", false},
        {"room for the thumbnail, none for the page", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        kvtest::SmallDisk disk(qint64(1) << 20);
        KV_REQUIRE_MOUNTED(disk);
        list({sea});
        const QString w = disk.path("w");
        const QString thumb = w + "/KOLV_ThumbNails/_sea.jpg";
        file(w + "/Coast.HTML", oldPage);
        file(thumb, oldThumb);
        QMetaObject::Connection filling;
        if (r.thumbWritten)
            filling = QObject::connect(&tab(), &kv::DistributePanel::logLineAdded, &tab(), [&] { disk.fill(); });
        else
            ASSERT_TRUE(disk.fill());
        destination(w);
        dialogs->clear();
        tab().List8_1->clear();
        dialogs->answerMessage(AnswerYes); // the page
        dialogs->answerMessage(AnswerYes); // the thumbnail
        run();
        const QStringList boxes = dialogs->messageTexts();
        ASSERT_EQ(boxes.size(), 3) << boxes.join('|').toStdString();
        EXPECT_EQ(boxes[0], "Do you want to Replace HTML File - " + w + "/Coast.HTML");
        EXPECT_EQ(boxes[1], "File - " + thumb +
                                " already Exists in this Destination Location. Do you want to Replace the File?");
        EXPECT_EQ(readFile(w + "/Coast.HTML"), oldPage);
        const QStringList log = logLines();
        if (r.thumbWritten) {
            EXPECT_EQ(boxes[2], "Error: 61 - Disk full - " + w + "/Coast.HTML");
            EXPECT_EQ(QImageReader(thumb).size(), QSize(100, 80));
            ASSERT_EQ(log.size(), 2);
            EXPECT_EQ(log[1], "Error Creating HTML Page - 61 - Disk full - " + w + "/Coast.HTML" + STAMP);
        } else {
            EXPECT_EQ(boxes[2], "Error -  61 - Disk full - " + thumb + " - " + sea);
            EXPECT_EQ(readFile(thumb), oldThumb);
            ASSERT_EQ(log.size(), 1);
            EXPECT_EQ(log[0], "Error Creating HTML Page -  61 - Disk full - " + thumb + STAMP);
        }
        for (const QString& line : log) EXPECT_FALSE(line.contains("Pictures Added")) << line.toStdString();
        EXPECT_EQ(names(w), QStringList{"Coast.HTML"});
        EXPECT_EQ(names(w + "/KOLV_ThumbNails"), QStringList{"_sea.jpg"});
        EXPECT_EQ(openedWindows(), 0) << "a page that was not written is not opened";
        QObject::disconnect(filling);
    }
}

// Web-site pages link every picture by a path relative to the page, also when its name starts like a scheme
// (in any letter case) or with a blank: no address starts a scheme, and the page view follows each link to
// the very file and shows every thumbnail.
TEST_F(HtmlRunTest, WebSiteLinksFromNamesNeverStartAScheme) {
    const QString p = folder("p"), w = folder("w");
    const QStringList names{"javascript:document.body.innerHTML='x'+[].jpg",
                            "JavaScript:alert(1).png",
                            "DATA:text,x.png",
                            "vbScript:msgbox(1).jpg",
                            " lead.jpg",
                            "\\\\host\\share.jpg",
                            "plain.jpg"};
    QStringList files;
    for (const QString& name : names)
        files << picture(p + "/" + name, name.endsWith(".png") ? "PNG" : "JPEG", 64, 48);
    list(files);
    destination(w);
    tab().HTMLUSE_FLG = false;
    run();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    const QString page = QString::fromLatin1(readFile(w + "/Coast.HTML"));
    const QRegularExpression address(R"re((?:href|src)="([^"]*)")re");
    const QRegularExpression scheme(R"(^[\s]*[A-Za-z][A-Za-z0-9+.\-]*:)");
    int addresses = 0;
    for (auto it = address.globalMatch(page); it.hasNext(); ++addresses) {
        const QString a = it.next().captured(1);
        EXPECT_FALSE(scheme.match(a).hasMatch()) << a.toStdString();
    }
    EXPECT_EQ(addresses, 7 * 3 + 2);

    const Shown shown = shownPage(w + "/Coast.HTML");
    EXPECT_EQ(shown.widths, QList<int>(7, 100));
    ASSERT_EQ(shown.linkFiles.size(), 7 * 2 + 2);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(shown.linkFiles[i], w + "/" + names[i / 2]) << i;
}

TEST(HtmlColors, TableAndTexts) {
    const auto table = HTMLFeat1::FillHTMLColorTable();
    EXPECT_EQ(table[46].text, table[38].text);
    EXPECT_EQ(table[46].value, table[38].value);
    EXPECT_EQ(table[0].text, "#FF8080");
    EXPECT_EQ(table[47].text, "#FFFFFF");
    EXPECT_EQ(table[23].value, kv::rgbColor(255, 0, 128));
    for (const auto& e : table) {
        EXPECT_EQ(HTMLFeat1::ColorToHTML(e.value), e.text);
        EXPECT_EQ(HTMLFeat1::HTMLToColor(e.text), e.value);
    }
    EXPECT_EQ(HTMLFeat1::ColorToHTML(kv::rgbColor(1, 2, 3)), "#010203");
    EXPECT_EQ(HTMLFeat1::HTMLToColor("#010203"), kv::rgbColor(1, 2, 3));
    EXPECT_EQ(HTMLFeat1::HTMLToColor(""), 0);
    EXPECT_EQ(HTMLFeat1::HTMLToColor("red"), 0);
}

} // namespace

// A picture of two colours that are not black and white keeps its two colours in its thumbnail, shrunk
// as it is; a black and white one stays black and white.
TEST_F(HtmlRunTest, AThumbnailOfTwoColoursKeepsThem) {
    const QString p = folder("p"), w = folder("w");
    const struct Row {
        const char* name;
        QRgb ground;
        QRgb patch;
    } rows[] = {
        {"red and yellow", qRgb(255, 0, 0), qRgb(255, 255, 0)},
        {"navy and teal", qRgb(0, 0, 128), qRgb(0, 128, 128)},
        {"black and white", qRgb(0, 0, 0), qRgb(255, 255, 255)},
    };
    QStringList files;
    for (const Row& r : rows) {
        // Shrunk by no whole factor, so the patch's edges fall between the thumbnail's pixels.
        QImage two(230, 170, QImage::Format_Mono);
        two.setColorTable({r.ground, r.patch});
        two.fill(0);
        for (int y = 13; y < 97; ++y)
            for (int x = 11; x < 131; ++x)
                two.setPixel(x, y, 1);
        const QString file = p + "/" + QString(r.name).replace(' ', '_') + ".png";
        ASSERT_TRUE(two.save(file, "PNG"));
        ASSERT_EQ(QImage(file).depth(), 1) << r.name;
        files << file;
    }
    list(files);
    destination(w);
    run();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        const QImage thumb(w + "/KOLV_ThumbNails/_" + QFileInfo(files[qsizetype(i)]).fileName());
        ASSERT_FALSE(thumb.isNull());
        EXPECT_EQ(thumb.size(), QSize(100, 80));
        QSet<QRgb> colours;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                colours.insert(thumb.pixel(x, y) | 0xFF000000u);
        EXPECT_EQ(colours, (QSet<QRgb>{r.ground, r.patch}));
        // Inside the patch and outside it, away from its edges, each its own colour.
        EXPECT_EQ(thumb.pixel(30, 20) | 0xFF000000u, r.patch);
        EXPECT_EQ(thumb.pixel(80, 65) | 0xFF000000u, r.ground);
    }
}

// A thumbnail folder that cannot be made is said with the system's reason and the folder's name, and
// nothing is written.
TEST_F(HtmlRunTest, AThumbnailFolderThatCannotBeMadeIsNamedWithItsReason) {
    const QString p = folder("p");
    const QString sea = picture(p + "/sea.jpg", "JPEG", 64, 48);
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString w = disk.path("w");
    ASSERT_TRUE(QDir().mkpath(w));
    ASSERT_TRUE(disk.makeReadOnly());
    list({sea});
    destination(w);
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error -  70 - Permission denied - " + w + "/KOLV_ThumbNails - " + sea});
    EXPECT_TRUE(QDir(w).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(status(), "Error Creating HTML Page -  70 - Permission denied - " + w + "/KOLV_ThumbNails" + STAMP);
}
