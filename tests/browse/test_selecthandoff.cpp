// The Select step: each letter's destination on the other tabs, the limits of picture windows and print
// pictures, failures that keep the window open, and the window shown modally for the zip command.
#include "selecttest.h"

#include "batch/distributepanel.h"
#include "browse/selectionhandoff.h"
#include "frame/framechild.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/styledwidgets.h"
#include "print/printpanel.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace kv;

namespace kvtest {
namespace {

// The main window's destinations, with every call noted; one of them may be made to fail.
class RecordingTargets : public MainWindowTargets {
  public:
    using MainWindowTargets::MainWindowTargets;
    // Every destination call in the order it was made, each with its argument, so a test can
    // compare the whole sequence at once.
    QStringList calls;
    // The prefix of a noted call that throws; while it is empty no call fails.
    QString failOn;

    // The call is recorded before the throw, so a failing call still shows in calls, but the base
    // destination is then never reached and does not receive that entry.
    void note(const QString& call) {
        calls << call;
        if (!failOn.isEmpty() && call.startsWith(failOn)) throw std::runtime_error("destination failed");
    }
    void NewWindowFile() override {
        // The call takes no path, so the current file at the moment of the call is recorded; this
        // shows which entry the handoff made current for each new picture window.
        note("NewWindowFile " + G().CURFILE_PATH);
        MainWindowTargets::NewWindowFile();
    }
    void AppendPlayListEntry(const QString& p) override {
        note("AppendPlayListEntry " + p);
        MainWindowTargets::AppendPlayListEntry(p);
    }
    void AddFile(const QString& p) override {
        note("AddFile " + p);
        MainWindowTargets::AddFile(p);
    }
    void InitPrintArrays() override {
        note("InitPrintArrays");
        MainWindowTargets::InitPrintArrays();
    }
    void AppendPrintPicture(const QString& p) override {
        // The labels List3, List9 and List5 name the widget lists the tests inspect, not the
        // method names.
        note("List3 " + p);
        MainWindowTargets::AppendPrintPicture(p);
    }
    void InitPrint() override {
        note("InitPrint");
        MainWindowTargets::InitPrint();
    }
    void SetPrintCaption(const QString& c) override {
        // The caption is recorded exactly as passed, so expected strings must carry its padding
        // spaces.
        note("Caption " + c);
        MainWindowTargets::SetPrintCaption(c);
    }
    void AddtoDistList(const QString& p) override {
        note("AddtoDistList " + p);
        MainWindowTargets::AddtoDistList(p);
    }
    void AppendZipEntry(const QString& p) override {
        note("List9 " + p);
        MainWindowTargets::AppendZipEntry(p);
    }
    void AppendAttachment(const QString& p) override {
        note("List5 " + p);
        MainWindowTargets::AppendAttachment(p);
    }
};

// Returns the rows' texts in row order, so a list widget can be compared with a QStringList.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class HandoffTest : public SelectTest {
  protected:
    // Opens the window with the entries and presses Select in the mode.
    Select1& selectWith(const QString& mode, const QStringList& entries,
                        RecordingTargets* targets = nullptr) {
        Select1& s = openSelect();
        s.List1->addItems(entries);
        // Targets are swapped in only when given, and before the click, so the whole handoff goes
        // through the recorder.
        if (targets) s.setTargets(targets);
        // The mode letter is set after opening and just before the click; the letter picks the
        // destination tab.
        G().SELECT_MODE = mode;
        QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
        return s;
    }
    QStringList pictures(int count, const QString& folder = QStringLiteral("pics")) {
        QStringList out;
        // Names are zero-padded to two digits, so list order and name order agree; for example i =
        // 3 gives pics/p03.png.
        for (int i = 0; i < count; ++i)
            out << picture(path(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0'))));
        return out;
    }
};

TEST_F(HandoffTest, OpenAtMostTwentyTwoPictureWindowsInListOrder) {
    const QStringList pics = pictures(25);
    selectWith("O", pics);
    ASSERT_NE(MDIForm1::instance(), nullptr);
    QStringList captions;
    for (FrameChild* c : MDIForm1::instance()->childWindows())
        captions << c->windowTitle();
    // Only the first 22 of the 25 pictures get windows, titled with their full paths in list
    // order, and the selection window is closed afterwards.
    EXPECT_EQ(captions, pics.mid(0, 22));
    EXPECT_TRUE(G().FRAMEOPEN_FLG);
    EXPECT_EQ(Select1::openWindow(), nullptr);
}

// Ten pictures opened at once stand cascaded with every window's title bar whole above the next window.
TEST_F(HandoffTest, TenPicturesOpenedAtOnceShowEveryTitle) {
    QStringList pics;
    for (int i = 0; i < 10; ++i)
        pics << picture(path(QStringLiteral("ten/photo_%1.png").arg(i)), 240, 160);
    // A frame with room for them all.
    G().FRAMEWIN_WIDTH = 15000;
    G().FRAMEWIN_HEIGHT = 12000;
    selectWith("O", pics);
    MDIForm1* frame = MDIForm1::instance();
    ASSERT_NE(frame, nullptr);
    const QList<FrameChild*> windows = frame->childWindows();
    ASSERT_EQ(windows.size(), 10);
    QWidget* area = frame->mdiArea->viewport();
    for (FrameChild* c : windows) {
        SCOPED_TRACE(c->windowTitle().toStdString());
        QMdiSubWindow* sub = c->subWindow();
        // The top contents margin of the subwindow is taken as its title bar height; the assertion
        // makes sure there is a title bar to test.
        const int titleBar = sub->contentsMargins().top();
        ASSERT_GT(titleBar, 0);
        // Where the caption starts, its middle and the title bar's last row but one.
        for (const QPoint at : {QPoint(24, titleBar / 2), QPoint(sub->width() / 2, titleBar / 2),
                                QPoint(sub->width() / 2, titleBar - 2)}) {
            // childAt returns the deepest widget at the point, so the loop climbs to the enclosing
            // subwindow; finding a different subwindow means a later window covers this title bar.
            QWidget* hit = area->childAt(sub->geometry().topLeft() + at);
            while (hit && !qobject_cast<QMdiSubWindow*>(hit))
                hit = hit->parentWidget();
            EXPECT_EQ(hit, sub) << at.x() << "," << at.y();
        }
    }
}

TEST_F(HandoffTest, OpenLeavesTheLastEntryCurrentAndSkipsOtherFiles) {
    const QStringList pics = pictures(2);
    const QString song = path("pics/song.mp3");
    writeFile(song, "ID3");
    RecordingTargets targets(*window);
    selectWith("O", {pics[0], song, pics[1], song}, &targets);
    // The two song entries open no windows, yet the current file ends as the last entry, the song,
    // and the new-window flag is left false.
    EXPECT_EQ(targets.calls, (QStringList{"NewWindowFile " + pics[0], "NewWindowFile " + pics[1]}));
    EXPECT_EQ(G().CURFILE_PATH, song);
    EXPECT_FALSE(G().OPENNEWWIN_FLG);

    // Among 25 entries only the 24th is a picture: it opens, past the first 22 entries.
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << path(QStringLiteral("docs/d%1.txt").arg(i));
    // Index 23 is the 24th entry; since it still opens, the limit of 22 counts pictures opened,
    // not entries read.
    many[23] = pics[0];
    RecordingTargets second(*window);
    selectWith("O", many, &second);
    EXPECT_EQ(second.calls, QStringList{"NewWindowFile " + pics[0]});
}

TEST_F(HandoffTest, MediaTakesItsThirteenTypesSorted) {
    // The flag is cleared first, so the later check proves the handoff itself sets it.
    window->media->PLAYLISTMOD_FLG = false;
    window->media->CURPLAYLIST_PATH = path("VideoPlayList/Trip"); // a list is open
    // wmv and wma are not taken, and the two kept files come out sorted, a.mid ahead of x.mp3
    // although it was given last.
    selectWith("M", {"/m/z.wmv", "/m/y.wma", "/m/x.mp3", "/m/a.mid"});
    EXPECT_EQ(items(window->media->List4_1), (QStringList{"/m/a.mid", "/m/x.mp3"}));
    EXPECT_TRUE(window->media->PLAYLISTMOD_FLG) << "handed-over media files are saved with the play list";
}

TEST_F(HandoffTest, SlideShowTakesPicturesAndMusic) {
    selectWith("S", {"/s/a.jpg", "/s/b.wav", "/s/c.txt", "/s/d.png"});
    EXPECT_EQ(items(window->slideShow->List7_0), (QStringList{"/s/a.jpg", "/s/d.png"}));
    EXPECT_EQ(items(window->slideShow->List7_1), QStringList{"/s/b.wav"});
    // Row 1 is the second picture added, so the last picture handed over is left current.
    EXPECT_EQ(window->slideShow->List7_0->currentRow(), 1);
    EXPECT_TRUE(window->slideShow->SSCHANGED_FLG);
}

TEST_F(HandoffTest, PrintTakesTheFirstEightPicturesAndLaysThePageOutOnce) {
    const QStringList pics = pictures(9);
    QStringList entries = pics;
    // With the text file at index 3 there are ten entries; the first eight pictures go in with the
    // text file skipped, and pics[8] is left out.
    entries.insert(3, path("pics/notes.txt"));
    window->print->List3->addItem("/old/page.png");
    RecordingTargets targets(*window);
    window->lastSeam.clear();
    // The page put together above is let go.
    dialogs->answerMessage(dialogs::AnswerYes);
    selectWith("P", entries, &targets);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::losePageText()});
    EXPECT_EQ(items(window->print->List3), pics.mid(0, 8));
    // The page is rebuilt in one pass: arrays initialised once, one List3 call per picture, one
    // InitPrint, then the caption of the last picture padded with two spaces on each side.
    QStringList expected{"InitPrintArrays"};
    for (const QString& p : pics.mid(0, 8))
        expected << "List3 " + p;
    expected << "InitPrint"
             << "Caption   " + pics[7] + "  ";
    EXPECT_EQ(targets.calls, expected);
    // Image5[7] is the eighth picture slot, shown only once the page has been laid out.
    EXPECT_FALSE(window->print->Image5[7]->isHidden()) << "the page is laid out";
    EXPECT_EQ(window->print->SSFrame1_0->title(), "  " + pics[7] + "  ");
}

// The selection replaces the print page: a page changed and not saved is asked about first. No and Escape
// keep the page, and the selection window stays with its entries; Yes replaces it. An unchanged page is
// replaced without a question.
TEST_F(HandoffTest, PrintAsksBeforeAChangedPageIsReplaced) {
    const QStringList pics = pictures(2);
    const QString old = picture(path("old.png"));
    // A marker local to this test for answering the question with Escape; it is not a dialog
    // answer value.
    constexpr int ESCAPE = -1;
    for (const int answer : {int(dialogs::AnswerNo), ESCAPE, int(dialogs::AnswerYes)}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        // The old page is added and laid out only while the list is empty: No and Escape leave it
        // in place, so later passes reuse it, and Yes comes last.
        if (window->print->List3->count() == 0) {
            window->print->List3->addItem(old);
            window->InitPrint();
        }
        // The page must count as changed, so that every answer is given to a real question.
        ASSERT_TRUE(window->print->pageChanged());
        if (answer == ESCAPE)
            dialogs->answerEscape();
        else
            dialogs->answerMessage(answer);
        RecordingTargets targets(*window);
        Select1& s = selectWith("P", pics, &targets);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::losePageText()});
        if (answer == dialogs::AnswerYes) {
            EXPECT_EQ(items(window->print->List3), pics);
            EXPECT_EQ(Select1::openWindow(), nullptr);
        } else {
            EXPECT_EQ(items(window->print->List3), QStringList{old});
            EXPECT_EQ(Select1::openWindow(), &s) << "the selection window stays";
            EXPECT_EQ(items(s.List1), pics);
            // Closing here lets the next pass open a fresh selection window.
            s.close();
        }
    }
    // Saved, the page is replaced without a question.
    dialogs->answerFile(QStringLiteral("page.PRT"));
    QTest::mouseClick(window->print->PrintSaveBtn, Qt::LeftButton);
    ASSERT_FALSE(window->print->pageChanged());
    dialogs->clear();
    selectWith("P", {old});
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(items(window->print->List3), QStringList{old});
}

TEST_F(HandoffTest, PrintWithoutPicturesLeavesThePageAlone) {
    window->print->List3->addItem("/old/page.png");
    window->print->SSFrame1_0->setTitle("  /old/page.png  ");
    RecordingTargets targets(*window);
    selectWith("P", {"/d/a.txt", "/d/b.mp3"}, &targets);
    // Without pictures not even InitPrintArrays is called, which is why the list and caption stay
    // as set.
    EXPECT_TRUE(targets.calls.isEmpty());
    EXPECT_EQ(items(window->print->List3), QStringList{"/old/page.png"});
    EXPECT_EQ(window->print->SSFrame1_0->title(), "  /old/page.png  ");
}

TEST_F(HandoffTest, BatchListTakesEachPathOnceWhateverItsCase) {
    window->distribute->List8_0->addItem("/b/Old.jpg");
    // Duplicates are dropped without regard to case: /B/A.JPG matches /b/a.jpg, /b/old.JPG matches
    // the existing /b/Old.jpg, and c.txt is taken, so any file type is accepted.
    selectWith("D", {"/b/a.jpg", "/b/a.jpg", "/B/A.JPG", "/b/old.JPG", "/b/c.txt"});
    EXPECT_EQ(items(window->distribute->List8_0), (QStringList{"/b/Old.jpg", "/b/a.jpg", "/b/c.txt"}));
}

TEST_F(HandoffTest, ZipAndAttachmentsAppendAsTheyStand) {
    window->distribute->List9->addItem("/z/kept.doc");
    window->email->List5->addItem("/e/kept.doc");
    // Both lists keep their old rows and gain the new ones in the given order, whatever their
    // type.
    selectWith("Z", {"/z/report.doc", "/z/photo.jpg"});
    EXPECT_EQ(items(window->distribute->List9),
              (QStringList{"/z/kept.doc", "/z/report.doc", "/z/photo.jpg"}));
    selectWith("E", {"/e/report.doc", "/e/photo.jpg"});
    EXPECT_EQ(items(window->email->List5), (QStringList{"/e/kept.doc", "/e/report.doc", "/e/photo.jpg"}));
}

TEST_F(HandoffTest, UnknownLetterOrEmptyListStillStoresTheFolderAndCloses) {
    // Q is a letter that matches no destination, and the O case has no entries at all.
    for (const auto& [mode, entries] :
         std::vector<std::pair<QString, QStringList>>{{"Q", {"/a/b.jpg"}}, {"O", {}}}) {
        const QString dir = folderOf("store" + mode, {"x.png"});
        Select1& s = openSelect();
        showIn(s, dir);
        RecordingTargets targets(*window);
        s.setTargets(&targets);
        s.List1->addItems(entries);
        G().SELECT_MODE = mode;
        QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
        EXPECT_TRUE(targets.calls.isEmpty()) << mode.toStdString();
        // Compared through QDir, so differences in path spelling such as a trailing separator do
        // not count.
        EXPECT_EQ(QDir(G().SELECTFOLDER_PATH), QDir(dir)) << mode.toStdString();
        EXPECT_EQ(Select1::openWindow(), nullptr) << mode.toStdString();
    }
}

TEST_F(HandoffTest, AFailingDestinationKeepsTheWindowOpen) {
    // Cleared first, so the check below proves a failed handoff stores no folder.
    G().SELECTFOLDER_PATH.clear();
    RecordingTargets targets(*window);
    // The prefix matches only the second entry: a.jpg is handed over, b.jpg throws, and c.jpg is
    // never tried.
    targets.failOn = "List5 /e/b";
    Select1& s = selectWith("E", {"/e/a.jpg", "/e/b.jpg", "/e/c.jpg"}, &targets);
    EXPECT_EQ(Select1::openWindow(), &s);
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(G().SELECTFOLDER_PATH.isEmpty());
    EXPECT_EQ(items(window->email->List5), QStringList{"/e/a.jpg"}) << "the rest is not handed over";
    // A failing destination shows no message; the window simply stays open.
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(HandoffTest, ShownModallyForTheZipCommand) {
    const QString dir = folderOf("zipme", {"a.png", "b.jpg"});
    G().SELECT_MODE = "Z";
    window->distribute->List9->clear();
    // The callback acts for the user while the dialog runs modally, and its return value becomes
    // the dialog's result.
    dialogs->answerModal([&](QDialog& d) {
        auto* s = qobject_cast<Select1*>(&d);
        EXPECT_NE(s, nullptr);
        if (!s) return int(QDialog::Rejected);
        EXPECT_EQ(Select1::openWindow(), s);
        s->showFolder(dir);
        s->addAllFiles(dir);
        s->SelectBtn_Click();
        return s->result();
    });
    {
        // The block ends the dialog's life before the final checks, which then find no open
        // selection window.
        Select1 s(window.get(), window.get());
        dialogs::execModal(s);
        EXPECT_FALSE(G().SELECTOPEN_FLG);
    }
    // Adding all files takes both pictures in the order a.png, b.jpg.
    EXPECT_EQ(items(window->distribute->List9), (QStringList{dir + "/a.png", dir + "/b.jpg"}));
    EXPECT_EQ(Select1::openWindow(), nullptr);
}

} // namespace
} // namespace kvtest
