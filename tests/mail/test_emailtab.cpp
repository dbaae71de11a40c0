// The e-mail tab as a user meets it: modes, the control clicked last, links, attachments, the zip box
// and text files.
#include "mail/emailrules.h"
#include "platform/widgets/designform.h"
#include "mailtest.h"
#include "ziptest.h"
#include "fifowatch.h"

#include "browse/explorerpanel.h"

#include <QFile>
#include <QDir>
#include <QDesktopServices>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QUrl>

using namespace kvtest;

namespace {

// Stands in for the desktop's handler of a URL scheme, so a test sees what would have opened.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QStringList opened;
  public slots:
    // QDesktopServices::setUrlHandler calls this by name, so it must stay a slot that takes a
    // const QUrl&.
    void handle(const QUrl& url) { opened << url.toString(); }
};

class EMailTab : public MailTabTest {};

// Each case puts the explorer's current file, thumbnail flag and remembered extension into the
// globals and calls SendEMailBtn_Click in send mode, then checks whether the e-mail tab opened and
// how many attachments were listed. A folder, or a file without extension while thumbnails are
// off, opens nothing; an empty path opens the tab only when an extension was remembered.
TEST_F(EMailTab, SendFromTheExplorerTable) {
    kv::Globals& g = kv::G();
    writeFile(path("f/pic.jpg"), "jpg");
    writeFile(path("f/noext"), "x");
    struct Case {
        const char* file;
        bool thumbs;
        QString remembered;
        bool opens;
        int attached;
    } cases[] = {
        {"f/noext", false, "", false, 0},  // no extension, thumbnails off: nothing
        {"f", false, "", false, 0},        // a folder
        {"f/noext", true, "", true, 1},    // thumbnails on: the item goes unchanged
        {"", false, "JPG", true, 0},       // empty path, remembered extension: opens, nothing attached
        {"", false, "", false, 0},         // empty path, nothing remembered
        {"f/pic.jpg", false, "", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Tab 1 is not the e-mail tab, as the cases that expect no opening show, so each case
        // starts away from it and the selected key tells whether the click opened it.
        window->TabStrip1->selectTab(1);
        // The attachment list is emptied so c.attached counts only what this case added.
        email->List5->clear();
        g.CURFILE_PATH = *c.file ? path(QString::fromUtf8(c.file)) : QString();
        g.THUMBMODE_FLG = c.thumbs;
        g.SENDFILE_MODE = QStringLiteral("S");
        window->CURFILE_EXT = c.remembered;
        window->WKSENTRECVD = QStringLiteral("S");
        window->SendEMailBtn_Click();
        EXPECT_EQ(window->TabStrip1->selectedKey() == QLatin1String("EMail"), c.opens);
        EXPECT_EQ(email->List5->count(), c.attached);
        if (c.opens) {
            // The mode set to "S" above ends as "P" whenever the tab opened.
            EXPECT_EQ(g.SENDFILE_MODE, QStringLiteral("P"));
        }
    }
    // kv::G() is shared by the whole program, so the thumbnail flag is put back for the tests that
    // follow.
    g.THUMBMODE_FLG = false;
}

// The same path sent twice is listed twice, so the attachment list keeps duplicates; a.png is
// never written, and only the list is checked.
TEST_F(EMailTab, SendingTheSamePictureTwiceAttachesItTwice) {
    kv::Globals& g = kv::G();
    for (int i = 0; i < 2; ++i) {
        g.CURFILE_PATH = path("a.png");
        g.SENDFILE_MODE = QStringLiteral("C");
        window->WKSENTRECVD = QStringLiteral("S");
        window->SendEMailBtn_Click();
    }
    EXPECT_EQ(email->List5->count(), 2);
}

// A round trip through receive mode keeps the typed subject and the attachment list, while Send is
// off in receive mode; the read toggle flips MailReadMode between "U" and "A" and changes its
// caption with it.
TEST_F(EMailTab, ModesSwitchToolsAndKeepTheMessageInReceiveMode) {
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    kv::ToolBarComp& bar = *window->ToolBarComp1;
    email->Text3_2->setText(QStringLiteral("Keep"));
    email->List5->addItem(QStringLiteral("/x/a.jpg"));
    bar.click(QStringLiteral("ID_EMailStatus"));
    EXPECT_EQ(window->WKSENTRECVD, QStringLiteral("R"));
    EXPECT_EQ(bar.caption(QStringLiteral("ID_EMailStatus")), QStringLiteral(" - Receive Mode -"));
    EXPECT_FALSE(bar.enabled(QStringLiteral("ID_Send")));
    // Nothing received is shown: nothing to answer.
    EXPECT_FALSE(bar.enabled(QStringLiteral("ID_Reply")));
    EXPECT_FALSE(bar.enabled(QStringLiteral("ID_Forward")));
    EXPECT_TRUE(email->DeleteMsgBtn->isEnabled());
    EXPECT_FALSE(email->OpenFileAttBtn->isEnabled());
    EXPECT_FALSE(email->CHKOMITZIP->isEnabled());
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Keep"));
    EXPECT_EQ(email->List5->count(), 1);
    bar.click(QStringLiteral("ID_EMailStatus"));
    EXPECT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    EXPECT_EQ(bar.caption(QStringLiteral("ID_EMailStatus")), QStringLiteral(" - Send Mode -"));
    EXPECT_TRUE(bar.enabled(QStringLiteral("ID_Send")));
    EXPECT_FALSE(bar.enabled(QStringLiteral("ID_Forward")));
    EXPECT_EQ(email->Text3_0->text(), QStringLiteral("me@home.test"));
    bar.click(QStringLiteral("ID_ReadAll-UnRead"));
    EXPECT_EQ(email->MailReadMode, QStringLiteral("U"));
    EXPECT_EQ(bar.caption(QStringLiteral("ID_ReadAll-UnRead")), QStringLiteral("UnRead Only"));
    bar.click(QStringLiteral("ID_ReadAll-UnRead"));
    EXPECT_EQ(email->MailReadMode, QStringLiteral("A"));
    // The main window's receive entry selects receive mode.
    window->WKSENTRECVD = QStringLiteral("R");
    window->SendEMailBtn_Click();
    EXPECT_TRUE(bar.state(QStringLiteral("ID_EMailStatus")));
}

// What the user typed into the To box stays while he visits other tabs and receive mode, and the mail goes
// to it alone; the favourites come back into an emptied To box, and follow their change in an untouched one.
TEST_F(EMailTab, TypedAddressesStayWhenAnotherTabOrTheReceiveModeIsVisited) {
    SmtpSink sink;
    useSink(sink);
    kv::G().FAVORITE_ADDRESS[0] = QStringLiteral("fav@x.test");
    QTabBar* bar = window->TabStrip1->tabBar();
    // Clicks the real tab bar rather than calling selectTab, so the tab change runs the way a
    // user's does; indexOfKey counts from 1, the tab bar from 0.
    auto clickTab = [&](const QString& key) {
        const int i = window->TabStrip1->indexOfKey(key) - 1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ASSERT_EQ(window->TabStrip1->selectedKey(), key);
    };
    clickTab(QStringLiteral("EMail"));
    // An untouched To box is filled from the favourites, each address ending in CR LF.
    EXPECT_EQ(email->toText(), QStringLiteral("fav@x.test\r\n"));
    email->Text3_1->clear();
    QTest::keyClicks(email->Text3_1, QStringLiteral("typed@y.test"));
    clickTab(QStringLiteral("Print"));
    clickTab(QStringLiteral("EMail"));
    // After a visit to another tab the typed text comes back exactly as typed, with no line end
    // added.
    EXPECT_EQ(email->toText(), QStringLiteral("typed@y.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("R"));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    EXPECT_EQ(email->toText(), QStringLiteral("typed@y.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    // Only the typed address is a recipient; the favourite is not added back.
    EXPECT_EQ(sink.messages()[0]["rcpt_tos"].toArray(), QJsonArray{QStringLiteral("typed@y.test")});

    // Emptied, the box gets the favourites at the next mode change; untouched, it follows their change.
    email->Text3_1->clear();
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    EXPECT_EQ(email->toText(), QStringLiteral("fav@x.test\r\n"));
    // The box still holds the favourites' text, so the next round trip shows the changed
    // favourite.
    kv::G().FAVORITE_ADDRESS[0] = QStringLiteral("other@x.test");
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    EXPECT_EQ(email->toText(), QStringLiteral("other@x.test\r\n"));
}

// Ten long favourites: only whole addresses go into the To box, within its 100 characters.
TEST_F(EMailTab, FavouritesFillTheToBoxWithWholeAddresses) {
    // Each address is 28 characters, or 30 with its CR LF, so three take 90; a fourth would reach
    // 120, past the 100 the box holds, so it and the rest are left out.
    for (int i = 0; i < 10; ++i)
        kv::G().FAVORITE_ADDRESS[size_t(i)] = QStringLiteral("friend.number.%1@example.test").arg(i);
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    const QString to = email->toText();
    EXPECT_EQ(to, QStringLiteral("friend.number.0@example.test\r\nfriend.number.1@example.test\r\n"
                                 "friend.number.2@example.test\r\n"));
    EXPECT_LE(to.size(), 100);
}

// What does not fit into the To box goes by whole addresses, in order; a line that fits only without its
// break keeps its address.
TEST(ToBoxRule, WholeAddressesOnly) {
    struct Case {
        const char* text;
        int limit;
        const char* kept;
        QStringList leftOut;
    } cases[] = {
        {"a@b.cc\nd@e.ff", 20, "a@b.cc\nd@e.ff", {}},
        {"aaaa@b.cc\nddddd@e.ff", 20, "aaaa@b.cc\n", {"ddddd@e.ff"}},
        {"aaaa@b.cc\n", 10, "aaaa@b.cc", {}},
        {"aaaa@b.cc\n\n\nx@y.zz", 20, "aaaa@b.cc\n\n\n", {"x@y.zz"}},
        {"a@b.cc\nthis.is.long@x.yy\nc@d.ee", 20, "a@b.cc\n", {"this.is.long@x.yy", "c@d.ee"}},
        {"much.too.long.for.it@x.yy", 20, "", {"much.too.long.for.it@x.yy"}},
    };
    for (const Case& c : cases) {
        QStringList leftOut;
        EXPECT_EQ(kv::mailrules::fittingToBoxText(QString::fromUtf8(c.text), &leftOut, c.limit), QString::fromUtf8(c.kept))
            << c.text;
        EXPECT_EQ(leftOut, c.leftOut) << c.text;
    }
}

// Go acts on the selection in the box clicked last. A mailto link is not copied, an https link
// lands on the clipboard, and one ending in .html becomes CURFILE_PATH.
TEST_F(EMailTab, LinksOpenOnlyFromTheMessageBox) {
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    // Selecting the whole document makes the box's selection the link that Go reads.
    auto select = [&](QTextEdit* box, const QString& text) {
        box->setPlainText(text);
        QTextCursor c = box->textCursor();
        c.select(QTextCursor::Document);
        box->setTextCursor(c);
    };
    QApplication::clipboard()->clear();
    // A click on the viewport records this box as the one clicked last; index 3 is the message
    // box.
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    EXPECT_EQ(email->LastClickedControl, QStringLiteral("Text3"));
    EXPECT_EQ(email->LastClickedTextIndex, 3);
    select(email->Text3_3, QStringLiteral("mailto:a@x.test"));
    window->ToolBarComp1->click(QStringLiteral("ID_GoBtn"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    select(email->Text3_3, QStringLiteral("https://example.test/p"));
    window->ToolBarComp1->click(QStringLiteral("ID_GoBtn"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.test/p"));
    // The open request decides by the address's ending: a page opens a web window.
    select(email->Text3_3, QStringLiteral("https://example.test/p.html"));
    window->ToolBarComp1->click(QStringLiteral("ID_GoBtn"));
    EXPECT_EQ(kv::G().CURFILE_PATH, QStringLiteral("https://example.test/p.html"));
    // The same text in the Subject box opens nothing.
    QApplication::clipboard()->clear();
    // The clipboard and CURFILE_PATH are both emptied so that the Subject case below can show
    // neither changes.
    kv::G().CURFILE_PATH.clear();
    email->Text3_2->setText(QStringLiteral("https://example.test/p"));
    email->Text3_2->selectAll();
    // The double click moves LastClickedTextIndex to 2, the Subject box, from which Go opens
    // nothing.
    QTest::mouseDClick(email->Text3_2, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(email->LastClickedTextIndex, 2);
    window->ToolBarComp1->click(QStringLiteral("ID_GoBtn"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(kv::G().CURFILE_PATH.isEmpty());
    // ftp goes to the desktop's handler, never to the unzip question.
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    select(email->Text3_3, QStringLiteral("ftp://example.test/x.zip"));
    UrlCatcher handler;
    // The ftp handler is replaced for this one call and unset at once, so no later test reaches
    // the catcher; the link still goes to the clipboard, and its .zip ending brings no unzip
    // question.
    QDesktopServices::setUrlHandler(QStringLiteral("ftp"), &handler, "handle");
    window->OpenSelectedLink();
    QDesktopServices::unsetUrlHandler(QStringLiteral("ftp"));
    EXPECT_EQ(handler.opened, QStringList{"ftp://example.test/x.zip"});
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.contains(QStringLiteral("Un Zip")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ftp://example.test/x.zip"));
}

// Exit sets MailSessionID to -1. The help context lands on a different control in each mode: 15 on
// List5 at first, then 43 on Text3_1 after the status button switches to receive mode.
TEST_F(EMailTab, ExitAndHelp) {
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    EXPECT_EQ(email->MailSessionID, -1);
    window->ShowEMailHelp();
    EXPECT_EQ(email->List5->property("HelpContextID").toInt(), 15);
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    window->ShowEMailHelp();
    EXPECT_EQ(email->Text3_1->property("HelpContextID").toInt(), 43);
    EXPECT_TRUE(window->ToolBarComp1->enabled(QStringLiteral("ID_mnuHelpContents")));
}

class Attachments : public MailTabTest {
  protected:
    void SetUp() override {
        MailTabTest::SetUp();
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
};

// The first file added through + names the zip: holiday.2005.jpg loses only its last suffix and
// becomes holiday.2005.Zip in the program's Temp/Mail work folder. A second file keeps that name,
// and a cancelled file dialog adds nothing and says nothing.
TEST_F(Attachments, FirstAttachmentNamesTheZip) {
    const QString d = path("d");
    writeFile(d + QStringLiteral("/holiday.2005.jpg"), "j");
    writeFile(d + QStringLiteral("/second.jpg"), "k");
    dialogs->answerFile(d + QStringLiteral("/holiday.2005.jpg"));
    QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    // A mail work file of the program's, never a file of its own folders.
    const QString zip = email->Text3_4->text();
    EXPECT_TRUE(zip.startsWith(programDir() + QStringLiteral("/Temp/Mail/"))) << zip.toStdString();
    EXPECT_EQ(QFileInfo(zip).fileName(), QStringLiteral("holiday.2005.Zip"));
    EXPECT_EQ(email->ZipFilePath, zip);
    EXPECT_TRUE(email->ViewBtn->isEnabled());
    EXPECT_FALSE(email->OpenRecvZipBtn->isEnabled());
    dialogs->answerFile(d + QStringLiteral("/second.jpg"));
    QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    EXPECT_EQ(email->ZipFilePath, zip);
    EXPECT_EQ(email->List5->count(), 2);
    // A cancelled dialog changes nothing.
    dialogs->cancelFile();
    QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    EXPECT_EQ(email->List5->count(), 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// "+" says at once when the chosen name is no file the send could read; nothing is listed.
TEST_F(Attachments, AMissingFileOrAFolderIsRefusedWhenAdded) {
    // A missing file is refused with error 53 and a folder as an invalid selection, each with
    // exactly one message and an empty list.
    QDir().mkpath(path("folder"));
    const struct {
        QString chosen;
        QString said;
    } cases[] = {{path("gone.jpg"), QStringLiteral("Error - 53 - ")}, {path("folder"), QStringLiteral("Invalid File Selection")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        dialogs->clear();
        dialogs->answerFile(c.chosen);
        QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
        EXPECT_EQ(email->List5->count(), 0);
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(c.said)) << dialogs->messageTexts()[0].toStdString();
    }
}

// SetDefaultZipName drops only the last suffix of the first listed file, so a.b.c gives a.b, while
// readme and .profile keep their whole names before .Zip.
TEST_F(Attachments, DefaultZipNames) {
    const struct {
        const char* entry;
        const char* zip;
    } cases[] = {{"/docs/readme", "readme.Zip"},
                 {"/docs/.profile", ".profile.Zip"},
                 {"/p/a.b.c", "a.b.Zip"}};
    // Each in a new folder of the mail work files: never the program's Attachments folder.
    for (const auto& c : cases) {
        email->List5->clear();
        email->List5->addItem(QString::fromUtf8(c.entry));
        window->SetDefaultZipName();
        EXPECT_TRUE(email->ZipFilePath.startsWith(programDir() + QStringLiteral("/Temp/Mail/Send-")))
            << email->ZipFilePath.toStdString();
        EXPECT_EQ(QFileInfo(email->ZipFilePath).fileName(), QString::fromUtf8(c.zip));
        // The zip's folder is new for each case, so nothing is in it yet.
        EXPECT_TRUE(QFileInfo(email->ZipFilePath).dir().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(programDir() + QStringLiteral("/Attachments/readme.Zip")));
    // A long path stays whole in the box and the field.
    const QString longName = QString(160, QLatin1Char('n')) + QStringLiteral(".jpg");
    email->List5->clear();
    email->List5->addItem(QStringLiteral("/p/") + longName);
    window->SetDefaultZipName();
    EXPECT_EQ(QFileInfo(email->ZipFilePath).fileName(), QString(160, QLatin1Char('n')) + QStringLiteral(".Zip"));
    EXPECT_EQ(email->Text3_4->text(), email->ZipFilePath);
}

// Of three dropped URLs only the first is listed, and a drop, unlike +, gives no zip name.
TEST_F(Attachments, DropAddsOnlyTheFirstFile) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/1.jpg")), QUrl::fromLocalFile(QStringLiteral("/a/2.jpg")),
                  QUrl::fromLocalFile(QStringLiteral("/a/3.jpg"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(email->List5->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(email->List5->viewport(), &drop);
    ASSERT_EQ(email->List5->count(), 1);
    EXPECT_EQ(email->List5->item(0)->text(), QStringLiteral("/a/1.jpg"));
    EXPECT_TRUE(email->ZipFilePath.isEmpty());
}

TEST_F(Attachments, DeleteClearAndTheHistory) {
    email->List5->addItems({QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.jpg")});
    email->List6->addItem(QStringLiteral("old history"));
    email->EnableAttachmentButtons();
    // With no row selected, the delete button removes nothing.
    QTest::mouseClick(email->DeleteEMailBtn, Qt::LeftButton); // nothing selected
    EXPECT_EQ(email->List5->count(), 2);
    // The program folder gets the button's two pictures.
    const QString bmps = kv::G().PROGRAM_PATH + QStringLiteral("/Bmps");
    QDir().mkpath(bmps);
    for (const char* name : {"ViewPage.bmp", "Picture2.bmp"})
        QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Bmps/")) + QLatin1String(name),
                    bmps + QLatin1Char('/') + QLatin1String(name));
    kv::design::loadButtonPictures(email, window->toolPictureFolder());
    const QImage viewPicture = email->ViewLogBtn->icon().pixmap(24).toImage();
    QTest::mouseClick(email->ViewLogBtn, Qt::LeftButton);
    ASSERT_TRUE(email->SendHistoryShown);
    EXPECT_EQ(email->ViewLogBtn->toolTip(), QStringLiteral("View Files Ready to be Sent"));
    EXPECT_FALSE(viewPicture.isNull()) << "the button shows its picture";
    EXPECT_NE(email->ViewLogBtn->icon().pixmap(24).toImage(), viewPicture) << "the history shows its own picture";
    email->List5->setCurrentRow(0);
    // Called directly, past the button, to show that while the history is shown a selected
    // attachment is not deleted.
    window->DeleteEMailBtn_Click(); // history shown: nothing
    EXPECT_EQ(email->List5->count(), 2);
    // Clear empties the history list only; the attachments stay.
    QTest::mouseClick(email->ClearAtthBtn, Qt::LeftButton);
    EXPECT_EQ(email->List6->count(), 0);
    EXPECT_EQ(email->List5->count(), 2);
    QTest::mouseClick(email->ViewLogBtn, Qt::LeftButton);
    EXPECT_EQ(email->ViewLogBtn->icon().pixmap(24).toImage(), viewPicture);
    const QRect r = email->List5->visualItemRect(email->List5->item(1));
    // Clicking row 1 makes List5 the control clicked last and shows the row's path as the list's
    // tooltip; delete then removes just that row.
    QTest::mouseClick(email->List5->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(email->LastClickedControl, QStringLiteral("List5"));
    EXPECT_EQ(email->List5->toolTip(), QStringLiteral("/a/2.jpg"));
    QTest::mouseClick(email->DeleteEMailBtn, Qt::LeftButton);
    ASSERT_EQ(email->List5->count(), 1);
    EXPECT_EQ(email->List5->item(0)->text(), QStringLiteral("/a/1.jpg"));
}

// The limit lies between these two sizes: big.txt at 25000 bytes is refused with one message and
// nothing loaded, while small.txt at 24999 bytes loads as 24998 characters, its CR LF read as one
// line break.
TEST_F(Attachments, TextFilesUpToTheLimitAreAppended) {
    writeFile(path("small.txt"), QByteArray(24997, 'a') + "\r\n");
    writeFile(path("big.txt"), QByteArray(25000, 'b'));
    writeFile(path("three.txt"), "one\r\ntwo\r\nthree\r\n");
    dialogs->answerFile(path("big.txt"));
    QTest::mouseClick(email->OpenTxtBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"File Too Large to Load"});
    EXPECT_TRUE(email->Text3_3->toPlainText().isEmpty());
    dialogs->answerFile(path("small.txt"));
    QTest::mouseClick(email->OpenTxtBtn, Qt::LeftButton);
    EXPECT_EQ(email->Text3_3->toPlainText().size(), 24998);
    email->Text3_3->setPlainText(QStringLiteral("Before:"));
    dialogs->answerFile(path("three.txt"));
    QTest::mouseClick(email->OpenTxtBtn, Qt::LeftButton);
    // The file's text starts on a line of its own.
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("Before:\none\ntwo\nthree\n"));
}

// "T" reads a text file through the one check of a user's file: a FIFO does not hold the window until a
// writer comes, and a link to /dev/zero is not read without end (it once grew until the program ended and
// the typed message was lost).
TEST_F(Attachments, TextFromAFifoOrADeviceIsRefusedAtOnce) {
    FifoWatch fifo(path("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.txt")));
    email->Text3_3->setPlainText(QStringLiteral("Typed"));
    for (const QString& name : {QStringLiteral("pipe.txt"), QStringLiteral("zero.txt")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs->clear();
        dialogs->answerFile(path(name));
        QTest::mouseClick(email->OpenTxtBtn, Qt::LeftButton);
        // Each special file is refused with error 75 and its description, leaves the typed message
        // as it was, and leaves no override cursor behind.
        EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("75 - ") + kv::errorDescription(75)});
        EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("Typed"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(fifo.waitedOn());
}

// A received zip whose box names folders that are not there: a failed unpacking takes back every level
// it made, not only the last.
TEST_F(Attachments, AFailedUnpackingTakesBackEveryFolderItMade) {
    // The received file is one that unpacking fails on, and the zip box points two folder levels
    // down into folders that do not exist.
    const QString received = path("Attachments/bad.zip");
    writeFile(received, "PK\x03\x04 this is not really a zip file");
    email->ReceivedAttachmentPath = received;
    email->setZipBox(path("new1/new2/bad.zip"));
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->OpenRecvZipBtn, Qt::LeftButton);
    // There are two messages, the first answered Yes and the second the error. Afterwards new1
    // itself must be gone, not only new2, while the received file stays.
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_TRUE(dialogs->messageTexts()[1].startsWith(QStringLiteral("Error - "))) << dialogs->messageTexts()[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("new1")));
    EXPECT_TRUE(QFileInfo::exists(received));
}

TEST_F(Attachments, AReceivedZipUnpacksBesideTheZipBox) {
    const QString received = path("Attachments/pics.zip");
    QDir().mkpath(path("Attachments"));
    // The members are written out of order, and one lies in a subfolder. The list shows all three
    // sorted by path under PICS, the upper-cased zip name beside the zip.
    pythonZipMembers(received, QStringLiteral("[('b.jpg', b'b'), ('a.jpg', b'a'), ('sub/c.jpg', b'c')]"));
    email->ReceivedAttachmentPath = received;
    email->setZipBox(received);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->OpenRecvZipBtn, Qt::LeftButton);
    const QString target = path("Attachments/PICS");
    // Every file, those in the zip's folders too.
    ASSERT_EQ(email->List5->count(), 3);
    EXPECT_EQ(email->List5->item(0)->text(), target + QStringLiteral("/a.jpg"));
    EXPECT_EQ(email->List5->item(1)->text(), target + QStringLiteral("/b.jpg"));
    EXPECT_EQ(email->List5->item(2)->text(), target + QStringLiteral("/sub/c.jpg"));
    EXPECT_TRUE(dialogs->messageTexts().value(0).startsWith(QStringLiteral("Attachments Present.")));
    // Again: the folder is reused.
    window->OpenReceivedAttachment();
    EXPECT_EQ(email->List5->count(), 3);
    // EML: no question from the button, a box from the routine.
    dialogs->clear();
    email->ReceivedAttachmentPath = path("Attachments/msg.EML");
    // For an .EML attachment the button asks no question; OpenReceivedAttachment called directly
    // refuses it as not a zip.
    window->OpenRecvZipBtn_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    email->setZipBox(path("Attachments/msg.EML"));
    window->OpenReceivedAttachment();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Cannot Open this File Type - Only Zip Files"});
}

// zipExtractFolder puts the upper-cased base name beside the zip. A name that is empty or only
// dots or spaces, or that has an extension other than .zip, gives UNZIPPED. A .. in the path is
// kept as written, not resolved.
TEST(ZipRules, TheUnzipFolderIsAlwaysANewNameInsideTheZipsFolder) {
    const struct {
        const char* zip;
        const char* folder;
    } cases[] = {{"/d/trip.zip", "/d/TRIP"},      {"/d/...zip", "/d/UNZIPPED"}, {"/d/..zip", "/d/UNZIPPED"},
                 {"/d/.zip", "/d/UNZIPPED"},      {"/d/a.z", "/d/UNZIPPED"},     {"/d/    .zip", "/d/UNZIPPED"},
                 {"/d/..a.zip", "/d/..A"},        {"/d/x/../b.zip", "/d/x/../B"}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::mailrules::zipExtractFolder(QString::fromUtf8(c.zip)), QString::fromUtf8(c.folder)) << c.zip;
}

// The zip box's own dialog changes only Text3_4; ZipFilePath keeps its value.
TEST_F(Attachments, ZipBoxDialogSetsTheBoxOnly) {
    email->ZipFilePath = QStringLiteral("/kept.zip");
    dialogs->answerFile(path("chosen.zip"));
    QTest::mouseClick(email->OpenZipBtn, Qt::LeftButton);
    EXPECT_EQ(email->Text3_4->text(), path("chosen.zip"));
    EXPECT_EQ(email->ZipFilePath, QStringLiteral("/kept.zip"));
}

} // namespace

#include "test_emailtab.moc"
