// The internet-address dialog and its list file "PictList.INI": loading, opening, reordering, deleting,
// saving at every unload, and a failed internet picture taking its address off the list.
#include "frame/frametest.h"

#include <QUrl>
#include "httpserver.h"

#include "frame/geturl1.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/textfile.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace kvtest {
namespace {

class GetUrlTest : public FrameTest {
  protected:
    void TearDown() override {
        if (GetURL1* d = GetURL1::instance()) delete d;
        FrameTest::TearDown();
    }
    QString listFile() { return path("PictList.INI"); }
    GetURL1& showWith(const QByteArray& fileBytes) {
        writeFile(listFile(), fileBytes);
        window->ShowOpenUrlDialog();
        GetURL1* d = GetURL1::instance();
        EXPECT_NE(d, nullptr);
        return *d;
    }
    void click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Media addresses open nothing in the frame, so these tests need no page view.
    QString media(const QString& name) { return "http://127.0.0.1:9/" + name; }
};

TEST_F(GetUrlTest, LoadsTheListAndSelectsTheFirstEntry) {
    GetURL1& d = showWith("http://a/1.mp3\r\n\r\nhttp://b/2.mp3\nwith, comma\r\n");
    EXPECT_EQ(d.windowTitle(), "Select Multimedia from the Internet");
    EXPECT_TRUE(G().URLOPEN_FLG);
    EXPECT_EQ(d.entries(), (QStringList{"http://a/1.mp3", "", "http://b/2.mp3", "with, comma"}));
    EXPECT_EQ(d.List1->currentRow(), 0);
    EXPECT_EQ(d.Text1->text(), "http://a/1.mp3");
    EXPECT_EQ(d.OpenBtn->toolTip(),
              "Open Highlighted Picture or Multimedia File on the Internet for Viewing or to Play");
    EXPECT_EQ(d.Text1->toolTip(), "Enter URL of Multimedia or Picture File to Display");
    EXPECT_FALSE(d.OpenBtn->icon().isNull());
    // A second show is the same dialog.
    window->ShowOpenUrlDialog();
    EXPECT_EQ(GetURL1::instance(), &d);

    // A missing file is an empty list, without a message.
    d.unload();
    QFile::remove(listFile());
    window->ShowOpenUrlDialog();
    EXPECT_TRUE(GetURL1::instance()->entries().isEmpty());
    EXPECT_EQ(GetURL1::instance()->Text1->text(), "");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(GetUrlTest, OpenAppendsANewAddressAsTypedAndSavesTheFileExactly) {
    GetURL1& d = showWith("http://x/old.mp3\r\n");
    d.Text1->setText("  " + media("new song.mp3") + " ");
    click(d.OpenBtn);
    EXPECT_EQ(G().CURFILE_PATH, "  " + media("new song.mp3") + " ");
    EXPECT_FALSE(G().URLLOAD_FLG) << "no picture window loads a media address";
    EXPECT_EQ(GetURL1::instance(), nullptr);
    EXPECT_FALSE(G().URLOPEN_FLG);
    EXPECT_EQ(readFile(listFile()), "http://x/old.mp3\r\n  " + media("new song.mp3").toUtf8() + " \r\n");

    // A trimmed match adds nothing; a comma stays inside its entry.
    window->ShowOpenUrlDialog();
    GetURL1* again = GetURL1::instance();
    again->Text1->setText(" http://x/old.mp3");
    click(again->OpenBtn);
    window->ShowOpenUrlDialog();
    GetURL1::instance()->Text1->setText("p,q r");
    click(GetURL1::instance()->OpenBtn);
    EXPECT_EQ(readFile(listFile()), "http://x/old.mp3\r\n  " + media("new song.mp3").toUtf8() + " \r\np,q r\r\n");
}

TEST_F(GetUrlTest, EnterInTheAddressBoxOpensAndABlankOpenDoesNothing) {
    GetURL1& d = showWith("");
    d.Text1->setText("   ");
    G().CURFILE_PATH = "before";
    click(d.OpenBtn);
    EXPECT_EQ(GetURL1::instance(), &d) << "the dialog stays";
    EXPECT_EQ(G().CURFILE_PATH, "before");
    EXPECT_TRUE(d.entries().isEmpty());

    d.Text1->setText(media("a.mp3"));
    d.Text1->setFocus();
    QTest::keyClick(d.Text1, Qt::Key_Return);
    EXPECT_EQ(GetURL1::instance(), nullptr);
    EXPECT_EQ(G().CURFILE_PATH, media("a.mp3"));
    EXPECT_EQ(readFile(listFile()), media("a.mp3").toUtf8() + "\r\n");
}

TEST_F(GetUrlTest, AFileAddressOpensTheLocalFileAndAMissingOneIsNotKept) {
    const QString pic = picture("local pic.png");
    GetURL1& d = showWith("");
    d.Text1->setText("file:///no/such/page.png");
    click(d.OpenBtn);
    EXPECT_EQ(GetURL1::instance(), &d) << "the dialog stays for a correction";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error - 53 - File not found - /no/such/page.png"});
    EXPECT_TRUE(d.entries().isEmpty());

    dialogs->clear();
    const QString address = QUrl::fromLocalFile(pic).toString();
    d.Text1->setText(address);
    click(d.OpenBtn);
    EXPECT_EQ(GetURL1::instance(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return windowCaptions().contains(pic); }, 10000)) << windowCaptions().join("|").toStdString();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_EQ(readFile(listFile()), address.toUtf8() + "\r\n");
}

TEST_F(GetUrlTest, UpDownAndDeleteMoveAndRemoveTheSelectedEntry) {
    GetURL1& d = showWith("a\r\nb\r\nc\r\n");
    click(d.UpBtn); // the first cannot go up
    EXPECT_EQ(d.entries(), (QStringList{"a", "b", "c"}));
    d.List1->setCurrentRow(2);
    click(d.DownBtn); // the last cannot go down
    EXPECT_EQ(d.entries(), (QStringList{"a", "b", "c"}));
    click(d.UpBtn);
    EXPECT_EQ(d.entries(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(d.List1->currentRow(), 1);
    EXPECT_EQ(d.Text1->text(), "c");
    click(d.DownBtn);
    EXPECT_EQ(d.entries(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(d.List1->currentRow(), 2);

    // Delete of another than the first selects the one above.
    click(d.DeleteBtn);
    EXPECT_EQ(d.entries(), (QStringList{"a", "b"}));
    EXPECT_EQ(d.List1->currentRow(), 1);
    // Delete of the first leaves no selection; Delete then does nothing.
    d.List1->setCurrentRow(0);
    click(d.DeleteBtn);
    EXPECT_EQ(d.entries(), QStringList{"b"});
    EXPECT_TRUE(d.List1->selectedItems().isEmpty());
    click(d.DeleteBtn);
    EXPECT_EQ(d.entries(), QStringList{"b"});
    EXPECT_EQ(readFile(listFile()), "a\r\nb\r\nc\r\n") << "the file changes only at the unload";

    click(d.ExitBtn);
    EXPECT_EQ(readFile(listFile()), "b\r\n");
    EXPECT_FALSE(G().URLOPEN_FLG);
}

TEST_F(GetUrlTest, TheCloseBoxAndTheMainWindowsShutDownSave) {
    GetURL1& d = showWith("a\r\nb\r\n");
    d.List1->setCurrentRow(1);
    click(d.DeleteBtn);
    d.close();
    EXPECT_EQ(readFile(listFile()), "a\r\n");
    EXPECT_EQ(GetURL1::instance(), nullptr);

    GetURL1& again = showWith("x\r\n");
    again.List1->setCurrentRow(0);
    click(again.DeleteBtn);
    window->UnloadModelessWindow("GetURL1");
    EXPECT_EQ(readFile(listFile()), "");
    EXPECT_FALSE(G().URLOPEN_FLG);
}

TEST_F(GetUrlTest, APasswordNeverReachesTheFile) {
    GetURL1& d = showWith("http://old:secret@127.0.0.1:9/o.mp3\r\n");
    EXPECT_EQ(d.entries(), QStringList{"http://127.0.0.1:9/o.mp3"});
    d.Text1->setText("http://me:pw@127.0.0.1:9/a.mp3");
    click(d.OpenBtn);
    EXPECT_EQ(G().CURFILE_PATH, "http://me:pw@127.0.0.1:9/a.mp3") << "the address opened keeps them";
    EXPECT_EQ(readFile(listFile()), "http://127.0.0.1:9/o.mp3\r\nhttp://127.0.0.1:9/a.mp3\r\n");
    EXPECT_EQ(addressForList("not a url"), "not a url");
}

// Two copies: copy B wrote the list after this dialog read it. An unload that changed nothing here leaves B's
// file; one that changed the list asks first, naming the whole path and that it changed since it was read:
// No keeps B's file, Yes writes this list.
TEST_F(GetUrlTest, AListAnotherCopyWroteIsNotReplacedUnasked) {
    const QString asked = dialogs::replacePromptText(QFileInfo(listFile()).absoluteFilePath(), {}, true);
    showWith("a\r\n");
    writeFile(listFile(), "a\r\nfromB\r\n");
    click(GetURL1::instance()->ExitBtn);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(readFile(listFile()), "a\r\nfromB\r\n");

    for (const int answer : {dialogs::AnswerNo, dialogs::AnswerYes}) {
        GetURL1& d = showWith("a\r\nb\r\n");
        writeFile(listFile(), "a\r\nb\r\nfromB\r\n");
        d.List1->setCurrentRow(0);
        click(d.DeleteBtn);
        dialogs->clear();
        dialogs->answerMessage(answer);
        click(d.ExitBtn);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
        EXPECT_EQ(readFile(listFile()), answer == dialogs::AnswerYes ? "b\r\n" : "a\r\nb\r\nfromB\r\n");
    }
}

TEST_F(GetUrlTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    GetURL1& d = showWith("a\r\n");
    d.List1->setCurrentRow(0);
    click(d.DeleteBtn);
    // A folder in the way of the file's temporary twin makes the write fail (once the question whether to
    // replace what is there now is answered Yes).
    QFile::remove(listFile());
    QDir().mkpath(listFile());
    dialogs->answerMessage(dialogs::AnswerYes);
    click(d.ExitBtn);
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_TRUE(dialogs->messageTexts()[1].startsWith("Error: ")) << dialogs->messageTexts()[1].toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[1].endsWith(" - " + listFile()));
    EXPECT_EQ(GetURL1::instance(), nullptr) << "the dialog unloads all the same";
}

// A list file of more addresses than a list may hold is said and left as it is: neither an address opened
// now nor the close writes the empty list over it.
TEST_F(GetUrlTest, AListTooLongToShowIsSaidAndNeverWrittenOver) {
    const QByteArray bytes = QByteArray("http://127.0.0.1:9/a.mp3\r\n").repeated(textfile::MAX_TEXT_FILE_LINES + 1);
    GetURL1& d = showWith(bytes);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 7 - Out of memory - " + listFile()});
    EXPECT_TRUE(d.entries().isEmpty());
    d.Text1->setFocus();
    d.Text1->setText(media("b.mp3"));
    click(d.OpenBtn);
    click(d.ExitBtn);
    EXPECT_EQ(GetURL1::instance(), nullptr);
    EXPECT_EQ(readFile(listFile()), bytes);
}

TEST_F(GetUrlTest, AColourChangeShowsAtTheNextActivation) {
    GetURL1& d = showWith("a\r\n");
    auto* watcher = d.findChild<ActivationWatcher*>();
    ASSERT_NE(watcher, nullptr);
    watcher->activate();
    G().LISTBACK_COLOR = 0x0000FF; // red
    EXPECT_NE(style::backColor(d.List1), QColor(255, 0, 0));
    watcher->activate();
    EXPECT_EQ(style::backColor(d.List1), QColor(255, 0, 0));
}

TEST_F(GetUrlTest, AFailedInternetPictureTakesItsAddressOffTheList) {
    TinyHttpServer server;
    const QString address = server.url("/never.png");
    writeFile(listFile(), "http://keep/a.png\r\n " + address.toUtf8() + "\r\n");
    ChildFm1::setUrlTransferTimeout(std::chrono::milliseconds(100));
    double now = 1000;
    ChildFm1::setClock([&] { return now; });
    G().URLLOAD_FLG = true;
    auto* w = qobject_cast<ChildFm1*>(open(address));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w->Image1->bitmap().ReadyState() != READY_LOADING; }));
    now = 1046;
    w->Form_Activate();
    EXPECT_EQ(GetURL1::instance(), nullptr) << "loaded unseen and unloaded again";
    EXPECT_EQ(readFile(listFile()), "http://keep/a.png\r\n");

    // An empty list leaves the dialog loaded as it is.
    writeFile(listFile(), "");
    w = nullptr;
    G().URLLOAD_FLG = true;
    auto* w2 = qobject_cast<ChildFm1*>(open(address));
    ASSERT_NE(w2, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w2->Image1->bitmap().ReadyState() != READY_LOADING; }));
    now = 2000;
    w2->Form_Activate();
    ASSERT_NE(GetURL1::instance(), nullptr);
    EXPECT_FALSE(GetURL1::instance()->isVisible());
    EXPECT_TRUE(G().URLOPEN_FLG);
}

} // namespace
} // namespace kvtest
