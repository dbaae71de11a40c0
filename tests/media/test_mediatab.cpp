// The media tab: the player's commands, the end-of-media stepping, the CD route and the play lists, with a
// recording decoder and drive; then real playback through the open request.
#include "mainwindowtest.h"
#include "mediasupport.h"
#include "fifowatch.h"
#include "shownwhole.h"

#include "browse/explorerpanel.h"
#include "browse/setfavnew1.h"
#include "media/mediapanel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/textfile.h"
#include "platform/media/cdaudio.h"
#include "platform/widgets/designform.h"
#include "platform/text/help.h"
#include "platform/media/mediaplayer.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"

#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <unistd.h>
#include "browse/select1.h"
#include <QListWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace kv;

namespace {

// The button a user clicks for a tool of the main toolbar, on whichever bar it stands.
QWidget* toolButton(Kolvanex1& w, const QString& id) {
    QAction* a = w.ToolBarComp1->action(id);
    if (!a) return nullptr;
    for (int bar = 1; bar <= w.ToolBarComp1->barCount(); ++bar)
        if (QToolBar* tb = w.ToolBarComp1->toolBar(bar))
            if (QWidget* button = tb->widgetForAction(a)) return button;
    return nullptr;
}

class MediaTabTest : public kvtest::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MediaPlayer::setBackendMaker([this](QObject* parent) {
            auto b = std::make_unique<RecordingMediaBackend>();
            b->setParent(parent);
            rec = b.get();
            return b;
        });
        CdAudio::setDriveMaker([this] {
            auto d = std::make_unique<RecordingCdDrive>();
            drive = d.get();
            return d;
        });
        QDir().mkpath(path("VideoPlayList"));
        QDir().mkpath(path("MusicPlayList"));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        MediaPlayer::setBackendMaker({});
        CdAudio::setDriveMaker({});
    }
    MediaPanel& tab() { return *window->media; }
    QString video(const QString& name) { return path("VideoPlayList/" + name + ".PLST"); }
    // The decoder reports the state; its report arrives queued.
    void report(int state) {
        rec->raiseState(state);
        QCoreApplication::processEvents();
    }
    // A click on a tool of the media tab's bar, as a user gives it.
    void clickTool(const QString& id) {
        QWidget* button = toolButton(*window, id);
        ASSERT_TRUE(button) << id.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The new-list window answered with a name (OK) or cancelled (empty name).
    void answerNewList(const QString& name) {
        dialogs->answerModal([name](QDialog& d) {
            auto& f = static_cast<SetFavNew1&>(d);
            if (name.isEmpty()) {
                f.CancelBtn_Click();
                return int(QDialog::Rejected);
            }
            f.Text1->setText(name);
            f.OKBtn_Click();
            if (d.result() == QDialog::Accepted) return int(QDialog::Accepted);
            f.CancelBtn_Click(); // refused: the user gives up
            return int(QDialog::Rejected);
        });
    }

    RecordingMediaBackend* rec = nullptr;
    RecordingCdDrive* drive = nullptr;
};

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST(MediaFiles, IsMediaFileTakesSoundVideoAndCdTypesOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"/m/a.wav", true},  {"/m/a.MID", true},  {"/m/a.mp3", true},       {"/m/a.avi", true},
        {"/m/a.mpeg", true}, {"/m/a.wmv", true},  {"/m/a.m1v", true},       {"/m/a.mp2", true},
        {"/m/a.dat", true},  {"/m/Track01.cda", true}, {"/m/a.jpg", false}, {"/m/a.txt", false},
        {"/m/a.zip", false}, {"/m/noextension", false}, {"/m.d/noext", false}, {"/m/a.wavwavwavwav", false},
    };
    for (const auto& [p, want] : cases)
        EXPECT_EQ(IsMediaFile(p), want) << p;
}

// Entries added to the open list sort in with case ignored (after equal ones), and a list file loads in the
// same order.
// The process's peak resident memory in KB since the last reset (0 where it cannot be read).
qint64 peakMemoryKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}
// Starts the peak over from the memory in use now; false where the system does not allow it.
bool resetPeakMemory() {
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Lists too long to show, refused at the start by their count of lines or by the length of their first
// line: each named in its message, the window shown with both lists empty and memory well below the
// refused list's own size, the files as they were; the next list opens (or is refused) when clicked.
struct LongListCase {
    const char* what;
    // The video play lists (name, bytes) and the quick-folder list.
    std::function<QList<QPair<QString, QByteArray>>()> lists;
    std::function<QByteArray()> folders;
    QString refused;      // the list refused at the start
    QString clicked;      // the name clicked then
    bool clickedRefused;  // and whether that one is refused too
    QStringList shown;    // its entries, when not
};

const LongListCase LONG_LISTS[] = {
    {"3,000,000 entries, a million two-byte folders",
     [] {
         QByteArray big;
         big.reserve(3000000 * 18);
         for (int i = 0; i < 3000000; ++i)
             big += "/v/c" + QByteArray::number(i) + ".avi\r\n";
         return QList<QPair<QString, QByteArray>>{{"Big", big}, {"Small", "/v/one.avi\r\n"}};
     },
     [] { return QByteArray("a\n").repeated(1000000); }, "Big", "Small", false, {"/v/one.avi"}},
    {"one 64 MB line (inside the byte limit), one 8 MB folder line, CR-only line ends counted",
     [] {
         return QList<QPair<QString, QByteArray>>{
             {"Long", "/v/" + QByteArray(textfile::MAX_TEXT_FILE_BYTES - 9, 'a') + ".avi\r\n"},
             {"Returns", QByteArray("/v/a.avi\r").repeated(textfile::MAX_TEXT_FILE_LINES + 1)},
             {"Small", "/v/one.avi\r/v/two.avi\r"}};
     },
     [] { return QByteArray(8 << 20, 'f') + "\r\n"; }, "Long", "Returns", true, {}},
};

class LongListTest : public MediaTabTest, public ::testing::WithParamInterface<LongListCase> {};

TEST_P(LongListTest, IsRefusedAtTheStart) {
    const LongListCase& c = GetParam();
    writeSettings();
    const QList<QPair<QString, QByteArray>> lists = c.lists();
    QStringList names;
    qint64 refusedSize = 0;
    for (const auto& [name, bytes] : lists) {
        ASSERT_LE(bytes.size(), textfile::MAX_TEXT_FILE_BYTES);
        kvtest::writeFile(video(name), bytes);
        names << name;
        if (name == c.refused) refusedSize = bytes.size();
    }
    const QByteArray folders = c.folders();
    kvtest::writeFile(path("FoldFile.INI"), folders);
    const bool peakKnown = resetPeakMemory() && peakMemoryKb() > 0;
    const qint64 before = peakMemoryKb();

    Kolvanex1& w = launch();
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Error: 7 - Out of memory - " + path("FoldFile.INI"),
                                                    "Error: 7 - Out of memory - " + video(c.refused)}));
    if (peakKnown) {
        EXPECT_LT((peakMemoryKb() - before) * 1024, refusedSize) << "the list was read whole";
    }
    EXPECT_EQ(tab().List4_1->count(), 0);
    EXPECT_EQ(w.explorer->List1->count(), 0);
    EXPECT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    ASSERT_EQ(texts(tab().List4_0), names);

    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* box = tab().List4_0;
    dialogs->clear();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(names.indexOf(c.clicked))).center());
    if (c.clickedRefused) {
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 7 - Out of memory - " + video(c.clicked)});
        EXPECT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    } else {
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());
        EXPECT_EQ(texts(tab().List4_1), c.shown);
    }
    // No refused file was touched.
    for (const auto& [name, bytes] : lists)
        EXPECT_EQ(kvtest::readFile(video(name)), bytes) << name.toStdString();
    EXPECT_EQ(kvtest::readFile(path("FoldFile.INI")), folders);
}

INSTANTIATE_TEST_SUITE_P(Lists, LongListTest, ::testing::ValuesIn(LONG_LISTS),
                         [](const ::testing::TestParamInfo<LongListCase>& info) {
                             return info.index == 0 ? std::string("ManyLines") : std::string("OneLongLine");
                         });

// The names box takes the keyboard back as a refusal's message closes: no list is opened by that (a
// refused one would be said again at every close), Down goes on from the refused name, and the next list
// chosen again by a click opens without a word.
TEST_F(MediaTabTest, ARefusedListGivesTheKeyboardBackToTheNames) {
    writeSettings();
    const QByteArray cr = QByteArray("/v/a.avi\r").repeated(textfile::MAX_TEXT_FILE_LINES + 1);
    kvtest::writeFile(video("First"), cr);
    kvtest::writeFile(video("Returns"), cr);
    kvtest::writeFile(video("Small"), "/v/one.avi\r/v/two.avi\r");
    Kolvanex1& w = launch();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 7 - Out of memory - " + video("First")});
    ASSERT_EQ(texts(tab().List4_0), (QStringList{"First", "Returns", "Small"}));
    EXPECT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* names = tab().List4_0;
    dialogs->clear();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(1)).center());
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 7 - Out of memory - " + video("Returns")});
    EXPECT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    dialogs->clear();
    tab().List4_1->setFocus(Qt::TabFocusReason);
    names->setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    QTest::keyClick(names, Qt::Key_Down);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/v/one.avi", "/v/two.avi"}));
    dialogs->clear();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(2)).center());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/v/one.avi", "/v/two.avi"}));
    EXPECT_EQ(kvtest::readFile(video("Returns")), cr);
}

TEST_F(MediaTabTest, EntriesSortInIgnoringCase) {
    start();
    kvtest::writeFile(video("Added"), "");
    kvtest::writeFile(video("Loaded"), "/m/Zeta.wav\r\n/m/alpha.mp3\r\n\r\n/m/Beta, live.mp3\r\n/m/beta.mp3\r\n");
    tab().LoadPlayListNames();
    ASSERT_EQ(texts(tab().List4_0), (QStringList{"Added", "Loaded"}));
    const QStringList sorted{"/m/alpha.mp3", "/m/Beta, live.mp3", "/m/beta.mp3", "/m/Zeta.wav"};
    for (const char* e : {"/m/Zeta.wav", "/m/alpha.mp3", "/m/Beta, live.mp3", "/m/beta.mp3"})
        EXPECT_TRUE(tab().AppendPlayListEntry(e));
    EXPECT_EQ(texts(tab().List4_1), sorted);
    EXPECT_TRUE(tab().PLAYLISTMOD_FLG);
    tab().selectName(1);
    EXPECT_EQ(texts(tab().List4_1), sorted) << "the list file, blank line dropped";
    EXPECT_EQ(kvtest::readFile(video("Added")), "/m/alpha.mp3\r\n/m/Beta, live.mp3\r\n/m/beta.mp3\r\n/m/Zeta.wav\r\n");
}

// ---------------------------------------------------------------------------------------------------
// The player's commands

TEST_F(MediaTabTest, BackendIsNotMadeWithTheWindow) {
    start();
    EXPECT_FALSE(tab().MediaPlayer1->hasBackend());
    EXPECT_EQ(tab().MediaPlayer1->objectName(), "MediaPlayer1");
}

TEST_F(MediaTabTest, OpeningASongCaptionsLabelsAndPlaysOnTheMediaTab) {
    Kolvanex1& w = start();
    w.CURFILE_EXT = "WAV";
    tab().LoadMediaFile("/music/Song one.wav");
    EXPECT_EQ(w.TabStrip1->selectedKey(), "MultiMedia");
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - /music/Song one.wav");
    EXPECT_EQ(w.ToolBarComp1->caption("ID_MediaFileLabel"), "Song one.wav");
    EXPECT_EQ(rec->calls, (QStringList{"stop", "source /music/Song one.wav", "play"}));
    EXPECT_TRUE(tab().MediaPlayer1->controlVisible(MediaPlayer::TransportButtons));
    // An address without "/" gives an empty label.
    tab().MediaPlayer1->setFileName("song.wav");
    tab().StartMediaPlayback();
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - song.wav");
    EXPECT_EQ(w.ToolBarComp1->caption("ID_MediaFileLabel"), "");
}

TEST_F(MediaTabTest, CloseEmptiesThePlayerKeepsTheCaptionAndReleasesBothToolsWithoutRunningThem) {
    Kolvanex1& w = start();
    w.TabStrip1->selectTab("MultiMedia");
    w.CURFILE_EXT = "WAV";
    tab().LoadMediaFile("/music/a.wav");
    clickTool("ID_MediaControls");
    clickTool("ID_MediaStatus");
    EXPECT_TRUE(tab().MEDIACONTROLS_FLG);
    EXPECT_TRUE(tab().MEDIASTATUS_FLG);
    EXPECT_TRUE(tab().MediaPlayer1->controlVisible(MediaPlayer::VolumeBar));
    clickTool("ID_MediaClose");
    EXPECT_EQ(tab().MediaPlayer1->FileName(), "");
    EXPECT_EQ(tab().MediaPlayer1->playState(), MEDIA_NOFILE);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - /music/a.wav");
    EXPECT_FALSE(w.ToolBarComp1->state("ID_MediaControls"));
    EXPECT_FALSE(w.ToolBarComp1->state("ID_MediaStatus"));
    EXPECT_FALSE(tab().MEDIACONTROLS_FLG);
    EXPECT_FALSE(tab().MediaPlayer1->statusBarVisible());
    // One press shows the controls again.
    clickTool("ID_MediaControls");
    EXPECT_TRUE(tab().MEDIACONTROLS_FLG);
    EXPECT_TRUE(tab().MediaPlayer1->controlVisible(MediaPlayer::PositionBar));
}

TEST_F(MediaTabTest, PauseStopAndHelpToolsReachThePlayerAndTheHelpWindow) {
    Kolvanex1& w = start();
    w.CURFILE_EXT = "WAV";
    tab().LoadMediaFile("/music/a.wav");
    rec->calls.clear();
    w.ToolBarComp1_ToolClick("ID_MediaPause");
    w.ToolBarComp1_ToolClick("ID_MediaStop");
    EXPECT_EQ(rec->calls, (QStringList{"pause", "stop"}));
    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    G().HELP_FILE = path("Help/index.html");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.ToolBarComp1_ToolClick("ID_MediaHelp");
    ASSERT_TRUE(help::openWindow()) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_TRUE(help::openWindow()->currentPage().endsWith("playlistentries.html"))
        << help::openWindow()->currentPage().toStdString();
    EXPECT_TRUE(w.ToolBarComp1->enabled("ID_mnuHelpContents"));
    help::openWindow()->close();
}

TEST_F(MediaTabTest, StatusLineHidesTheCheckBoxesItWouldCoverAndShowsThemAgain) {
    start();
    design::place(tab().CHKVIDEOLOOP, 135, 3000, 2715, 285); // just under a small window's player
    tab().ToggleMediaStatusBar();
    EXPECT_TRUE(tab().MediaPlayer1->statusBarVisible());
    EXPECT_TRUE(tab().CHKVIDEOLOOP->isHidden());
    EXPECT_TRUE(tab().CHKVIDEOPLAYLIST->isHidden());
    tab().ToggleMediaStatusBar();
    EXPECT_FALSE(tab().CHKVIDEOLOOP->isHidden());
    EXPECT_FALSE(tab().CHKVIDEOPLAYLIST->isHidden());
    // Clear of the player, they stay.
    design::place(tab().CHKVIDEOLOOP, 135, 20000, 2715, 285);
    tab().ToggleMediaStatusBar();
    EXPECT_FALSE(tab().CHKVIDEOLOOP->isHidden());
}

TEST_F(MediaTabTest, FoldAndUnfoldThePlayListPanel) {
    Kolvanex1& w = start();
    w.MinVideoBtn_Click();
    EXPECT_TRUE(tab().MINPLAYLIST_FLG);
    EXPECT_EQ(tab().Frame3->size(), QSize(twipsToPixels(420), twipsToPixels(420)));
    EXPECT_EQ(tab().MinVideoBtn->toolTip(), "Enlarge Video Play List on Screen");
    EXPECT_TRUE(tab().List4_0->isHidden());
    w.MinVideoBtn_Click();
    EXPECT_FALSE(tab().MINPLAYLIST_FLG);
    EXPECT_EQ(tab().Frame3->size(), QSize(twipsToPixels(3750), twipsToPixels(4840)));
    EXPECT_EQ(tab().MinVideoBtn->toolTip(), "Minimize Video Play List on Screen");
    EXPECT_FALSE(tab().List4_0->isHidden());
}

// ---------------------------------------------------------------------------------------------------
// Stepping through a list at the end of media

struct EndCase {
    bool listMode;
    bool loop;
    int pos;         // PLAYLIST_POS when the file ends
    QString expect;  // "next", "again" or "stop"
    int posAfter;
};

TEST_F(MediaTabTest, EndOfMediaStepsByListModeLoopAndPosition) {
    start();
    kvtest::writeFile(video("Run"), "/v/a.mpg\r\n/v/b.mpg\r\n/v/c.mpg\r\n");
    tab().LoadPlayListNames();
    ASSERT_EQ(texts(tab().List4_1).size(), 3);
    const EndCase cases[] = {
        {true, false, 0, "next", 1},  {true, false, 1, "next", 2}, {true, false, 2, "stop", 2},
        {true, true, 2, "next", 0},   {true, true, 1, "next", 2},  {false, true, 1, "again", 1},
        {false, false, 1, "stop", 1},
    };
    const QStringList files{"/v/a.mpg", "/v/b.mpg", "/v/c.mpg"};
    for (const EndCase& c : cases) {
        const std::string label = QString("list %1 loop %2 pos %3").arg(c.listMode).arg(c.loop).arg(c.pos).toStdString();
        tab().CHKVIDEOPLAYLIST->setChecked(c.listMode);
        tab().CHKVIDEOLOOP->setChecked(c.loop);
        tab().MediaPlayer1->setFileName(files[c.pos]);
        tab().PLAYLIST_POS = c.pos;
        tab().MediaPlayer1->play();
        report(MEDIA_PLAYING);
        rec->calls.clear();
        rec->raiseEnd();
        QCoreApplication::processEvents();
        EXPECT_EQ(tab().PLAYLIST_POS, c.posAfter) << label;
        if (c.expect == "next") {
            EXPECT_EQ(tab().MediaPlayer1->FileName(), files[c.posAfter]) << label;
            EXPECT_EQ(rec->calls.value(1), "source " + files[c.posAfter]) << label;
            EXPECT_EQ(rec->calls.count("play"), 1) << label << " the entry started twice starts once";
        } else if (c.expect == "again") {
            EXPECT_EQ(tab().MediaPlayer1->FileName(), files[c.pos]) << label;
            EXPECT_EQ(rec->calls, (QStringList{"position 0", "play"})) << label << " from the beginning";
        } else {
            EXPECT_TRUE(rec->calls.isEmpty()) << label;
            EXPECT_EQ(tab().MediaPlayer1->playState(), MEDIA_STOPPED) << label;
        }
        report(MEDIA_STOPPED);
    }
}

// An entry that fails moves the list on once, after the player's notice has returned, even when the decoder
// reports the failure twice; the player keeps a line naming it while the list goes on, until the user
// chooses an entry.
TEST_F(MediaTabTest, AFailingEntryMovesTheListOnceAndLeavesItsLineInThePlayer) {
    start();
    kvtest::writeFile(video("Run"), "/v/a.wav\r\n/v/b.wav\r\n/v/c.wav\r\n/v/d.wav\r\n");
    tab().LoadPlayListNames();
    tab().CHKVIDEOPLAYLIST->setChecked(true);
    MediaPlayer* p = tab().MediaPlayer1;
    tab().selectEntry(1);
    tab().PLAYLIST_POS = 1;
    report(MEDIA_PLAYING);
    QStringList heldAtNotice;
    QObject::connect(p, &MediaPlayer::mediaFailed, p, [&] { heldAtNotice << p->FileName(); });
    rec->raiseError("Resource not found.");
    rec->raiseError("Resource not found.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->FileName() == "/v/c.wav"; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(heldAtNotice, QStringList{"/v/b.wav"}) << "one notice, and the list had not moved inside it";
    EXPECT_EQ(tab().PLAYLIST_POS, 2);
    EXPECT_EQ(p->FileName(), "/v/c.wav");
    EXPECT_EQ(p->notice(), "Skipped b.wav - Resource not found.");
    report(MEDIA_PLAYING);
    rec->raiseEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(p->FileName(), "/v/d.wav");
    EXPECT_EQ(p->notice(), "Skipped b.wav - Resource not found.") << "kept while the list goes on";
    const QRect first = tab().List4_1->visualItemRect(tab().List4_1->item(0));
    QTest::mouseClick(tab().List4_1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(p->FileName(), "/v/a.wav");
    EXPECT_TRUE(p->notice().isEmpty());
}

// Stop stops a list that passes over entries it cannot play: a failure reported after the Stop, or one
// whose step on was still to come when Stop was pressed, moves the list no further. Play starts it again.
TEST_F(MediaTabTest, StopEndsAListSkippingEntriesItCannotPlay) {
    for (const bool pendingStep : {false, true}) {
        SCOPED_TRACE(pendingStep);
        start();
        kvtest::writeFile(video("Run"), "/v/a.wav\r\n/v/b.wav\r\n/v/c.wav\r\n/v/d.wav\r\n");
        tab().LoadPlayListNames();
        tab().CHKVIDEOPLAYLIST->setChecked(true);
        MediaPlayer* p = tab().MediaPlayer1;
        tab().selectEntry(0);
        tab().PLAYLIST_POS = 0;
        report(MEDIA_PLAYING);
        rec->raiseError("Resource not found.");
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->FileName() == "/v/b.wav"; }, 5000));
        QWidget* stop = p->findChild<QWidget*>(QStringLiteral("MediaStopBtn"));
        ASSERT_TRUE(stop);
        if (pendingStep) {
            // The failure is in; its step on waits in the event queue when Stop is pressed.
            rec->raiseError("Resource not found.");
            QTest::mouseClick(stop, Qt::LeftButton);
        } else {
            QTest::mouseClick(stop, Qt::LeftButton);
            rec->raiseError("Resource not found.");
        }
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(p->FileName(), "/v/b.wav");
        EXPECT_EQ(tab().PLAYLIST_POS, 1);
        window.reset();
    }
}

// A run started by hand: the entry chosen with a key, a click or a double-click is the run's place, so the
// run goes on after it (never playing an entry twice in a row) and passes over it like any other when it
// cannot be played.
TEST_F(MediaTabTest, ARunStartedByHandGoesOnAfterTheChosenEntry) {
    Kolvanex1& w = start();
    kvtest::writeFile(video("Run"), "/v/a.wav\r\n/v/b.wav\r\n/v/c.wav\r\n/v/d.wav\r\n");
    tab().LoadPlayListNames();
    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* list = tab().List4_1;
    MediaPlayer* p = tab().MediaPlayer1;
    auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    auto doubleClick = [&](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // The player's reports for the file it holds: playing, then the end or the failure.
    auto ends = [&] {
        report(MEDIA_PLAYING);
        rec->raiseEnd();
        QCoreApplication::processEvents();
    };
    auto fails = [&] {
        rec->raiseError("Resource not found.");
        (void)QTest::qWaitFor([&] { return p->notice().contains("Skipped"); }, 2000);
        QCoreApplication::processEvents();
    };
    struct Case {
        const char* road;
        bool loop;
        std::function<void()> choose; // from a run at its first entry
        std::function<void()> then;   // what the chosen entry does
        QString next;                 // the file the run plays after it
        int pos;
    };
    const Case cases[] = {
        {"a click on b, which ends", false, [&] { click(1); }, ends, "/v/c.wav", 2},
        {"a click on the last entry, which ends, with the loop", true, [&] { click(3); }, ends, "/v/a.wav", 0},
        {"a key onto b, which fails", false, [&] { QTest::keyClick(list, Qt::Key_Down); }, fails, "/v/c.wav", 2},
        {"a double-click on c during the run, which fails", false,
         [&] {
             ends(); // a ended: the run is at b
             doubleClick(2);
         },
         fails, "/v/d.wav", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        tab().CHKVIDEOPLAYLIST->setChecked(true);
        tab().CHKVIDEOLOOP->setChecked(c.loop);
        tab().selectName(0); // opening the list puts the run at its first entry
        click(0);
        list->setFocus();
        ASSERT_EQ(p->FileName(), "/v/a.wav");
        ASSERT_EQ(tab().PLAYLIST_POS, 0);
        c.choose();
        const QString chosen = p->FileName();
        ASSERT_NE(chosen, "/v/a.wav");
        c.then();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->FileName() != chosen; }, 2000)) << "the run stopped at " << chosen.toStdString();
        EXPECT_EQ(p->FileName(), c.next);
        EXPECT_EQ(tab().PLAYLIST_POS, c.pos);
        EXPECT_EQ(list->currentRow(), c.pos);
        report(MEDIA_STOPPED);
    }
}

// A list file that is a FIFO or a device is refused with a message; the list that was open stays open,
// its name chosen and its entries shown. Nothing waits for a writer and nothing reads without end.
TEST_F(MediaTabTest, AListFileThatIsAFifoOrADeviceIsRefused) {
    Kolvanex1& w = start();
    kvtest::writeFile(video("Good"), "/v/a.wav\r\n");
    kvtest::FifoWatch fifo(path("pipe"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(path("pipe"), video("Pipe")));
    ASSERT_TRUE(QFile::link("/dev/zero", video("Zero")));
    tab().LoadPlayListNames();
    ASSERT_EQ(texts(tab().List4_0), (QStringList{"Good", "Pipe", "Zero"}));
    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* names = tab().List4_0;
    for (int row : {1, 2}) {
        SCOPED_TRACE(names->item(row)->text().toStdString());
        tab().selectName(0);
        ASSERT_EQ(tab().List4_1->count(), 1);
        dialogs->clear();
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(row)).center());
        const QString file = video(names->item(row)->text());
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 75 - Path/File access error - " + file});
        QCoreApplication::processEvents(); // the click has ended
        EXPECT_EQ(names->currentRow(), 0);
        ASSERT_EQ(names->selectedItems().size(), 1);
        EXPECT_EQ(names->selectedItems().front()->text(), "Good");
        EXPECT_EQ(texts(tab().List4_1), QStringList{"/v/a.wav"});
        EXPECT_EQ(tab().CURPLAYLIST_PATH, path("VideoPlayList/Good"));
        // A file added now goes to the list on view.
        EXPECT_TRUE(tab().AppendPlayListEntry("/v/b.wav"));
        EXPECT_TRUE(tab().saveChangedPlayList());
        EXPECT_EQ(kvtest::readFile(video("Good")), "/v/a.wav\r\n/v/b.wav\r\n");
        kvtest::writeFile(video("Good"), "/v/a.wav\r\n");
    }
    EXPECT_FALSE(fifo.waitedOn()) << "the list sat in open() until a writer came";
}

// An entry that is a FIFO, chosen with a click, never reaches the decoder (which would open it on the
// window's thread and wait there for a writer): the player says why and a list played whole goes on.
TEST_F(MediaTabTest, AnEntryThatIsAFifoIsRefusedAndTheListGoesOn) {
    Kolvanex1& w = start();
    kvtest::writeFile(path("a.wav"), kvtest::wavBytes(100));
    kvtest::writeFile(path("z.wav"), kvtest::wavBytes(100));
    kvtest::FifoWatch fifo(path("pipe.wav"));
    ASSERT_TRUE(fifo.made());
    kvtest::writeFile(video("Pipes"), (path("a.wav") + "\r\n" + path("pipe.wav") + "\r\n" + path("z.wav") + "\r\n").toUtf8());
    tab().LoadPlayListNames();
    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* entries = tab().List4_1;
    ASSERT_EQ(texts(entries), (QStringList{path("a.wav"), path("pipe.wav"), path("z.wav")}));
    tab().CHKVIDEOPLAYLIST->setChecked(true);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(1)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec->source == path("z.wav"); }, 5000)) << "the list goes on";
    EXPECT_EQ(tab().MediaPlayer1->notice(), "Skipped pipe.wav - file to open is not a regular file");
    for (const QString& call : rec->calls)
        EXPECT_FALSE(call.contains("pipe.wav")) << call.toStdString();
    EXPECT_FALSE(fifo.waitedOn()) << "the player sat in open() until a writer came";
}

// A sound opened from the explorer with Enter keeps its own caption, not the folder's.
TEST_F(MediaTabTest, ASoundOpenedFromTheExplorerKeepsItsCaption) {
    Kolvanex1& w = start();
    QDir().mkpath(path("songs"));
    kvtest::writeFile(path("songs/tune.wav"), kvtest::wavBytes(100));
    w.show();
    ASSERT_TRUE(w.explorer->setCurrentFolder(path("songs")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.explorer->PTxShList1->isLoaded(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.explorer->PTxShList1->selectItem(path("songs/tune.wav")); }, 10000));
    QTest::keyClick(w.explorer->PTxShList1->currentView(), Qt::Key_Return);
    EXPECT_EQ(w.TabStrip1->selectedKey(), "MultiMedia");
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + path("songs/tune.wav"));
}

TEST_F(MediaTabTest, PlayToolInListModeAtTheStartPlaysTheFirstEntry) {
    Kolvanex1& w = start();
    kvtest::writeFile(video("Run"), "/v/b.mpg\r\n/v/a.mpg\r\n");
    tab().LoadPlayListNames();
    w.TabStrip1->selectTab("MultiMedia");
    tab().CHKVIDEOPLAYLIST->setChecked(true);
    tab().MediaPlayer1->setFileName("/other/file.wav");
    clickTool("ID_MediaPlay");
    EXPECT_EQ(tab().MediaPlayer1->FileName(), "/v/a.mpg");
    EXPECT_EQ(tab().List4_1->currentRow(), 0);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - /v/a.mpg");
}

TEST_F(MediaTabTest, ChoosingEntriesByClickAndDoubleClickPlaysThem) {
    Kolvanex1& w = start();
    kvtest::writeFile(video("Run"), "/v/a.mpg\r\n/v/b.mpg\r\n");
    tab().LoadPlayListNames();
    w.TabStrip1->selectTab("MultiMedia");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* list = tab().List4_1;
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(tab().MediaPlayer1->FileName(), "/v/b.mpg");
    EXPECT_EQ(tab().PLAYLISTBOX_INDEX, 1);
    EXPECT_EQ(list->toolTip(), "/v/b.mpg");
    tab().MediaPlayer1->setFileName("/x.wav");
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(tab().MediaPlayer1->FileName(), "/v/b.mpg");
    EXPECT_EQ(tab().PLAYLIST_POS, 0) << "choosing by hand leaves the run's place";
}

// ---------------------------------------------------------------------------------------------------
// CD tracks and video CDs (a recording drive: no drive exists here)

TEST_F(MediaTabTest, CdaPlaysTheTrackItsHeaderOrNameGivesOrTheExplorersPosition) {
    Kolvanex1& w = start();
    QByteArray stub("RIFF");
    stub += QByteArray::fromHex("24000000") + "CDDAfmt " + QByteArray::fromHex("180000000100") + char(3) + char(0);
    stub += QByteArray(20, '\0');
    QDir().mkpath(path("cd"));
    kvtest::writeFile(path("cd/Track01.cda"), stub);
    kvtest::writeFile(path("cd/Track05.cda"), "");
    kvtest::writeFile(path("cd/b.cda"), "");
    kvtest::writeFile(path("cd/a.cda"), "");
    const QString caption = w.windowTitle();
    const QString front = w.TabStrip1->selectedKey();
    w.CURFILE_EXT = "CDA";
    tab().LoadMediaFile(path("cd/Track01.cda"));
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->log, (QStringList{"Stop", "Close", "Close", "Close", "CDAudio", "Open", "Next", "Next", "Play"}));
    drive->log.clear();
    tab().PlayMciDevice(path("cd/Track05.cda"));
    EXPECT_EQ(drive->log.mid(2), (QStringList{"CDAudio", "Open", "Next", "Next", "Next", "Next", "Play"}));
    // Any other name: the explorer's position, counted from 1.
    w.explorer->PTxShList1->setFolderPath(path("cd"));
    ASSERT_TRUE(w.explorer->PTxShList1->selectItem(path("cd/b.cda")));
    int position = 0;
    for (int i = 0; i < w.explorer->PTxShList1->itemCount(); ++i)
        if (w.explorer->PTxShList1->itemPath(i) == path("cd/b.cda")) position = i + 1;
    ASSERT_GT(position, 0);
    drive->log.clear();
    tab().PlayMciDevice(path("cd/b.cda"));
    EXPECT_EQ(drive->log.count("Next"), position - 1);
    EXPECT_EQ(drive->log.last(), "Play");
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.TabStrip1->selectedKey(), front);
    EXPECT_FALSE(tab().MediaPlayer1->hasBackend()) << "the player is untouched";
}

// ---------------------------------------------------------------------------------------------------
// Play lists

// The new-list window is as wide as its title needs, its controls inside it and clear of each other.
TEST_F(MediaTabTest, TheNewListWindowShowsItsWholeTitle) {
    start();
    int width = 0, cutOff = -1;
    QStringList outside;
    dialogs->answerModal([&](QDialog& d) {
        auto& f = static_cast<SetFavNew1&>(d);
        width = d.width();
        cutOff = kvtest::titleCutOff(d);
        for (QWidget* w : std::initializer_list<QWidget*>{f.Frame1, f.Label1, f.Text1, f.OKBtn, f.CancelBtn})
            if (!d.rect().contains(w->mapTo(&d, w->rect().bottomRight())) || w->mapTo(&d, QPoint(0, 0)).x() < 0)
                outside << w->objectName();
        f.CancelBtn_Click();
        return int(QDialog::Rejected);
    });
    tab().AddVideoListBtn_Click();
    EXPECT_EQ(cutOff, 0) << width;
    EXPECT_TRUE(outside.isEmpty()) << outside.join(' ').toStdString();
}

TEST_F(MediaTabTest, NewListTakesEntriesSortedAndIsWrittenAtTheTabSwitch) {
    Kolvanex1& w = start();
    answerNewList("Trip 2024");
    tab().AddVideoListBtn_Click();
    EXPECT_EQ(texts(tab().List4_0), QStringList{"Trip 2024"});
    for (const char* f : {"/m/Zeta.wav", "/m/alpha.mp3", "/m/Beta, live.mp3"})
        EXPECT_TRUE(tab().AppendPlayListEntry(f));
    w.TabStrip1->selectTab("Print");
    EXPECT_EQ(kvtest::readFile(video("Trip 2024")), "/m/alpha.mp3\r\n/m/Beta, live.mp3\r\n/m/Zeta.wav\r\n");
    tab().List4_1->clear();
    tab().LoadPlayListNames();
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/alpha.mp3", "/m/Beta, live.mp3", "/m/Zeta.wav"}));
}

TEST_F(MediaTabTest, UpWritesTheMovedOrderAndReopeningSortsAgain) {
    start();
    kvtest::writeFile(video("L"), "/m/a.wav\r\n/m/b.wav\r\n/m/c.wav\r\n");
    tab().LoadPlayListNames();
    tab().selectEntry(2);
    rec->calls.clear();
    tab().show();
    QTest::mouseClick(tab().UpVideoBtn, Qt::LeftButton);
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/a.wav", "/m/c.wav", "/m/b.wav"}));
    EXPECT_EQ(tab().List4_1->currentRow(), 1);
    EXPECT_TRUE(rec->calls.filter("source").isEmpty()) << "moving does not play";
    EXPECT_TRUE(tab().PLAYLISTMOD_FLG);
    EXPECT_EQ(kvtest::readFile(video("L")), "/m/a.wav\r\n/m/b.wav\r\n/m/c.wav\r\n") << "written only when left";
    tab().DownVideoBtn_Click();
    tab().UpVideoBtn_Click();
    ASSERT_TRUE(tab().saveChangedPlayList());
    EXPECT_EQ(kvtest::readFile(video("L")), "/m/a.wav\r\n/m/c.wav\r\n/m/b.wav\r\n");
    tab().selectName(0);
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/a.wav", "/m/b.wav", "/m/c.wav"}));
}

TEST_F(MediaTabTest, UntouchedNewListIsAnEmptyFileAndCancelCreatesNothing) {
    Kolvanex1& w = start();
    answerNewList("");
    tab().AddVideoListBtn_Click();
    EXPECT_EQ(tab().List4_0->count(), 0);
    answerNewList("Empty");
    tab().AddVideoListBtn_Click();
    answerNewList("");
    tab().AddVideoListBtn_Click(); // saves the first, then cancels
    EXPECT_EQ(texts(tab().List4_0), QStringList{"Empty"});
    w.TabStrip1->selectTab("Print");
    ASSERT_TRUE(QFileInfo::exists(video("Empty")));
    EXPECT_EQ(QFileInfo(video("Empty")).size(), 0);
    EXPECT_EQ(QDir(path("VideoPlayList")).entryList(QDir::Files), QStringList{"Empty.PLST"});
}

TEST_F(MediaTabTest, UnusableAndDuplicateNamesAreRefusedAndChangeNoFile) {
    start();
    kvtest::writeFile(video("Trip 2024"), "/m/a.wav\r\n");
    tab().LoadPlayListNames();
    for (const char* bad : {"../x", "a/b", ".x"}) {
        dialogs->clear();
        answerNewList(bad);
        tab().AddVideoListBtn_Click();
        EXPECT_EQ(dialogs->messageTexts().size(), 1) << bad;
    }
    dialogs->clear();
    answerNewList("trip 2024");
    tab().AddVideoListBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"A Play List with this Name already exists - trip 2024"});
    EXPECT_EQ(QDir(path("VideoPlayList")).entryList(QDir::Files), QStringList{"Trip 2024.PLST"});
    EXPECT_EQ(kvtest::readFile(video("Trip 2024")), "/m/a.wav\r\n");
    EXPECT_EQ(texts(tab().List4_0), QStringList{"Trip 2024"});
    EXPECT_FALSE(QFileInfo::exists(path("x.PLST")));
}

TEST_F(MediaTabTest, DeleteAsksThenRemovesTheListAndOpensThePreviousOne) {
    start();
    kvtest::writeFile(video("Alpha"), "/m/a.wav\r\n");
    kvtest::writeFile(video("Trip 2024"), "/m/t1.wav\r\n/m/t2.wav\r\n");
    tab().LoadPlayListNames();
    tab().show();
    QListWidget* names = tab().List4_0;
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(1)).center());
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/t1.wav", "/m/t2.wav"}));
    tab().AppendPlayListEntry("/m/t3.wav"); // unsaved, lost with the list
    dialogs->answerMessage(dialogs::AnswerNo);
    QTest::mouseClick(tab().DeleteVideoBtn, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(video("Trip 2024")));
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    QTest::mouseClick(tab().DeleteVideoBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do you want to Delete - " + video("Trip 2024"));
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    EXPECT_FALSE(QFileInfo::exists(video("Trip 2024")));
    EXPECT_EQ(texts(tab().List4_0), QStringList{"Alpha"});
    EXPECT_EQ(texts(tab().List4_1), QStringList{"/m/a.wav"});
    EXPECT_FALSE(tab().NOAUTOPLAY_FLG);

    // An entry goes at once, without a question, and the list is written.
    dialogs->clear();
    tab().AppendPlayListEntry("/m/b.wav");
    tab().selectEntry(1);
    tab().DeleteVideoBtn_Click();
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(kvtest::readFile(video("Alpha")), "/m/a.wav\r\n");
    // The last list deleted leaves both boxes empty.
    tab().selectName(0);
    dialogs->answerMessage(dialogs::AnswerYes);
    tab().DeleteVideoBtn_Click();
    EXPECT_EQ(tab().List4_0->count(), 0);
    EXPECT_EQ(tab().List4_1->count(), 0);
}

TEST_F(MediaTabTest, KindSwitchShowsMusicListsAndTheAddDialogKeepsProposingMp3) {
    Kolvanex1& w = start();
    kvtest::writeFile(path("MusicPlayList/Songs.PLST"), "/m/s.mp3\r\n");
    tab().show();
    QTest::mouseClick(tab().MusicVideoBtn, Qt::LeftButton);
    EXPECT_EQ(tab().MusicVideoBtn->text(), " - Music Play Lists - ");
    EXPECT_EQ(texts(tab().List4_0), QStringList{"Songs"});
    EXPECT_EQ(texts(tab().List4_1), QStringList{"/m/s.mp3"});
    w.TabStrip1->selectTab("Print");
    w.TabStrip1->selectTab("MultiMedia");
    dialogs->answerFile(path("music/new.mp3"));
    tab().OpenVideoBtn_Click();
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].defaultExt, "MP3");
    EXPECT_EQ(dialogs->fileRequests[0].title, "Open Video File for Video Play List");
    EXPECT_EQ(dialogs->fileRequests[0].initDir, programDir());
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/s.mp3", path("music/new.mp3")}));
    EXPECT_EQ(tab().LASTMEDIA_FOLDER, path("music"));
    // A cancelled dialog adds nothing.
    dialogs->cancelFile();
    tab().OpenVideoBtn_Click();
    EXPECT_EQ(tab().List4_1->count(), 2);
}

TEST_F(MediaTabTest, AdditionWithNoListOpenIsRefusedOncePerCommand) {
    Kolvanex1& w = start();
    ASSERT_TRUE(tab().CURPLAYLIST_PATH.isEmpty());
    EXPECT_FALSE(tab().AppendPlayListEntry("/m/a.wav"));
    EXPECT_FALSE(tab().AppendPlayListEntry("/m/b.wav"));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Create or Select a Play List before adding Files"});
    QCoreApplication::processEvents();
    G().CURFILE_PATH = "/m/c.wav";
    tab().AddToVideoListBtn_Click();
    EXPECT_EQ(dialogs->messageTexts().size(), 2) << "the next command says it again";
    EXPECT_EQ(tab().List4_1->count(), 0);
    EXPECT_FALSE(tab().PLAYLISTMOD_FLG);
    Q_UNUSED(w);
}

TEST_F(MediaTabTest, CurrentFileAndDropsAddOnlyMediaFiles) {
    start();
    answerNewList("L");
    tab().AddVideoListBtn_Click();
    for (const char* f : {"", "  ", "/p/pic.jpg"}) {
        G().CURFILE_PATH = f;
        tab().AddToVideoListBtn_Click();
    }
    EXPECT_EQ(tab().List4_1->count(), 0);
    G().CURFILE_PATH = "/m/song.mp3";
    tab().AddToVideoListBtn_Click();
    tab().acceptDroppedPath("/m/clip.avi");
    tab().acceptDroppedPath("/m/readme.txt");
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/clip.avi", "/m/song.mp3"}));
    // A drop from anywhere but the selection window's list is ignored.
    G().SELECTOPEN_FLG = true;
    QMimeData data;
    data.setData(Select1::DRAG_MIME, QByteArray("/m/x.wav"));
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    tab().List4_DragDrop(&drop);
    EXPECT_EQ(tab().List4_1->count(), 2);
    G().SELECTOPEN_FLG = false;
}

TEST_F(MediaTabTest, ShutDownSavesAChangedListAndAFailedWriteKeepsItOpen) {
    Kolvanex1& w = start();
    answerNewList("Keep");
    tab().AddVideoListBtn_Click();
    tab().AppendPlayListEntry("/m/a.wav");
    w.Form_Unload();
    EXPECT_EQ(kvtest::readFile(video("Keep")), "/m/a.wav\r\n");

    // A folder that cannot be written: the message, the list stays open and changed, no other list opens.
    kvtest::writeFile(video("Other"), "/m/o.wav\r\n");
    tab().LoadPlayListNames();
    tab().selectName(1);
    tab().AppendPlayListEntry("/m/b.wav");
    QFile::setPermissions(path("VideoPlayList"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(path("VideoPlayList")).isWritable() || ::geteuid() == 0) {
        QFile::setPermissions(path("VideoPlayList"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Root writes anyway: a list path outside the list folders stands in for the failure.
        tab().CURPLAYLIST_PATH = path("elsewhere/Keep");
    }
    dialogs->clear();
    tab().selectName(0);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: ")) << dialogs->messageTexts()[0].toStdString();
    EXPECT_TRUE(tab().PLAYLISTMOD_FLG);
    EXPECT_TRUE(texts(tab().List4_1).contains("/m/b.wav"));
    QFile::setPermissions(path("VideoPlayList"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A changed play list that cannot be written when the window closes: the failure is said and the program
// stays open with the entries, as the address book keeps it; once the list can be written the close goes.
TEST_F(MediaTabTest, AListThatCannotBeWrittenAtExitKeepsTheProgramOpen) {
    Kolvanex1& w = start();
    answerNewList("Keep");
    tab().AddVideoListBtn_Click();
    tab().AppendPlayListEntry("/m/a.wav");
    const QString written = tab().CURPLAYLIST_PATH;
    // A list path outside the list folders is refused as a write there is.
    tab().CURPLAYLIST_PATH = path("elsewhere/Keep");
    tab().PLAYLISTMOD_FLG = true;
    dialogs->clear();
    EXPECT_FALSE(w.close());
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: ")) << dialogs->messageTexts()[0].toStdString();
    EXPECT_TRUE(tab().PLAYLISTMOD_FLG);
    EXPECT_TRUE(texts(tab().List4_1).contains("/m/a.wav"));
    tab().CURPLAYLIST_PATH = written;
}

TEST_F(MediaTabTest, OpeningANameWithoutItsFileEmptiesTheEntries) {
    start();
    kvtest::writeFile(video("A"), "/m/a.wav\r\n");
    kvtest::writeFile(video("B"), "/m/b.wav\r\n");
    tab().LoadPlayListNames();
    QFile::remove(video("B"));
    tab().selectName(1);
    EXPECT_EQ(tab().List4_1->count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Real playback through the open request

class MediaRealTest : public kvtest::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(kvtest::PulseAudioServer::ensure());
    }
};

TEST_F(MediaRealTest, DisplayImageOfAWavPlaysItOnTheMediaTabToTheEnd) {
    Kolvanex1& w = start();
    kvtest::writeFile(path("tone.wav"), kvtest::wavBytes(500));
    QSignalSpy ends(w.media->MediaPlayer1, &MediaPlayer::endOfMedia);
    w.DisplayImage(path("tone.wav"));
    EXPECT_EQ(w.TabStrip1->selectedKey(), "MultiMedia");
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + path("tone.wav"));
    EXPECT_EQ(w.ToolBarComp1->caption("ID_MediaFileLabel"), "tone.wav");
    ASSERT_TRUE(ends.wait(15000)) << w.media->MediaPlayer1->errorText().toStdString();
    EXPECT_FALSE(w.ToolBarComp1->state("ID_MediaControls"));
    EXPECT_FALSE(w.ToolBarComp1->state("ID_MediaStatus"));
}

TEST_F(MediaRealTest, MpegSizesThePlayerTo4800By3600Twips) {
    Kolvanex1& w = start();
    ASSERT_TRUE(kvtest::makeClip(path("clip.mpg"), kvtest::mpeg1Args()));
    w.show();
    w.DisplayImage(path("clip.mpg"));
    MediaPlayer* p = w.media->MediaPlayer1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->videoSize().isValid() || !p->errorText().isEmpty(); }, 15000));
    EXPECT_EQ(design::twipsRect(p).size(), QSize(4800, 3600));
}

TEST_F(MediaRealTest, AviAndWmvClipsPlay) {
    Kolvanex1& w = start();
    ASSERT_TRUE(kvtest::makeClip(path("clip.avi"), {"-c:v", "mpeg4", "-c:a", "mp3"}));
    ASSERT_TRUE(kvtest::makeClip(path("clip.wmv"), {"-c:v", "wmv2", "-c:a", "wmav2"}));
    for (const char* f : {"clip.avi", "clip.wmv"}) {
        QSignalSpy ends(w.media->MediaPlayer1, &MediaPlayer::endOfMedia);
        w.DisplayImage(path(f));
        ASSERT_TRUE(ends.wait(20000)) << f << " " << w.media->MediaPlayer1->errorText().toStdString();
        EXPECT_TRUE(w.media->MediaPlayer1->errorText().isEmpty());
    }
}

TEST_F(MediaRealTest, DatPlaysInTheDevicesWindowAndLeavesTheTabAlone) {
    Kolvanex1& w = start();
    ASSERT_TRUE(kvtest::makeClip(path("AVSEQ01.DAT"), kvtest::mpeg1Args()));
    const QString caption = w.windowTitle();
    const QString front = w.TabStrip1->selectedKey();
    w.DisplayImage(path("AVSEQ01.DAT"));
    QWidget* device = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == "CdVideoWindow" && t->isVisible()) device = t;
            return device != nullptr;
        },
        15000));
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(w.TabStrip1->selectedKey(), front);
    EXPECT_FALSE(w.media->MediaPlayer1->hasBackend());
    w.media->StopMciDevice();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// "Play Entire Play List" over a list whose second file is gone: the first and the third are played, the
// missing one is passed over.
TEST_F(MediaRealTest, PlayListGoesOnPastAMissingEntry) {
    Kolvanex1& w = start();
    QDir().mkpath(path("VideoPlayList"));
    kvtest::writeFile(path("one.wav"), kvtest::wavBytes(300));
    kvtest::writeFile(path("three.wav"), kvtest::wavBytes(300));
    kvtest::writeFile(path("VideoPlayList/Run.PLST"),
                      (path("one.wav") + "\r\n" + path("two.wav") + "\r\n" + path("three.wav") + "\r\n").toUtf8());
    w.media->LoadPlayListNames();
    ASSERT_EQ(texts(w.media->List4_1).size(), 3);
    w.TabStrip1->selectTab("MultiMedia");
    w.media->CHKVIDEOPLAYLIST->setChecked(true);
    MediaPlayer* p = w.media->MediaPlayer1;
    QStringList played;
    QObject::connect(p, &MediaPlayer::playStateChange, p, [&](int, int state) {
        if (state == MEDIA_PLAYING && (played.isEmpty() || played.back() != p->FileName())) played << p->FileName();
    });
    QSignalSpy ends(p, &MediaPlayer::endOfMedia);
    QWidget* button = toolButton(w, "ID_MediaPlay");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return played.contains(path("three.wav")) && ends.count() >= 2; }, 30000))
        << played.join("|").toStdString() << " " << p->errorText().toStdString();
    EXPECT_EQ(played, (QStringList{path("one.wav"), path("three.wav")}));
    EXPECT_EQ(w.media->PLAYLIST_POS, 2);
}

// Good, missing, damaged, good: both good entries play, in order, and each failure is shown once.
TEST_F(MediaRealTest, PlayListPlaysBothGoodEntriesAroundAMissingAndADamagedOne) {
    Kolvanex1& w = start();
    QDir().mkpath(path("VideoPlayList"));
    kvtest::writeFile(path("a_first.wav"), kvtest::wavBytes(300));
    QByteArray junk;
    for (int i = 0; i < 4000; ++i)
        junk += char((i * 7919 + 13) % 251);
    kvtest::writeFile(path("c_damaged.mp3"), junk);
    kvtest::writeFile(path("d_last.wav"), kvtest::wavBytes(300, 660));
    const QStringList list{path("a_first.wav"), path("b_missing.wav"), path("c_damaged.mp3"), path("d_last.wav")};
    kvtest::writeFile(path("VideoPlayList/Run.PLST"), (list.join("\r\n") + "\r\n").toUtf8());
    w.media->LoadPlayListNames();
    ASSERT_EQ(texts(w.media->List4_1), list);
    w.TabStrip1->selectTab("MultiMedia");
    w.media->CHKVIDEOPLAYLIST->setChecked(true);
    MediaPlayer* p = w.media->MediaPlayer1;
    QStringList played, failed; // the files played to their end, the files that failed
    QString playing;            // the list has moved on when the end is noticed here
    QObject::connect(p, &MediaPlayer::playStateChange, p, [&](int, int state) {
        if (state == MEDIA_PLAYING) playing = p->FileName();
    });
    QObject::connect(p, &MediaPlayer::endOfMedia, p, [&] { played << playing; });
    QObject::connect(p, &MediaPlayer::mediaFailed, p, [&] { failed << p->FileName(); });
    QSignalSpy ends(p, &MediaPlayer::endOfMedia);
    QWidget* button = toolButton(w, "ID_MediaPlay");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.count() >= 2; }, 60000))
        << played.join("|").toStdString() << " failed " << failed.join("|").toStdString();
    EXPECT_EQ(played, (QStringList{path("a_first.wav"), path("d_last.wav")}));
    EXPECT_EQ(failed, (QStringList{path("b_missing.wav"), path("c_damaged.mp3")}));
    EXPECT_EQ(w.media->PLAYLIST_POS, 3);
    const QStringList lines = p->notice().split('\n');
    ASSERT_EQ(lines.size(), 2) << p->notice().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Skipped b_missing.wav - ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Skipped c_damaged.mp3 - ")) << lines[1].toStdString();
}

// Two copies of the program on one play list: copy B wrote the list after this window read it. Leaving the
// tab asks before the list is replaced, naming the whole path and that it changed since it was read; No (the
// default, Escape too) keeps copy B's file and shows what it holds; Yes writes this window's list. A list
// nobody else changed is written without a word.
TEST_F(MediaTabTest, APlayListAnotherCopyChangedIsNotReplacedUnasked) {
    start();
    kvtest::writeFile(video("Trip"), "/m/a.wav\r\n");
    tab().LoadPlayListNames();
    window->TabStrip1->selectTab(QStringLiteral("MultiMedia"));
    QListWidget* names = tab().List4_0;
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(0)).center());
    ASSERT_EQ(texts(tab().List4_1), QStringList{"/m/a.wav"});
    QTabBar* bar = window->TabStrip1->tabBar();
    auto leaveAndComeBack = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        window->TabStrip1->selectTab(QStringLiteral("MultiMedia"));
    };
    const QString asked = kv::dialogs::replacePromptText(QFileInfo(video("Trip")).absoluteFilePath(), {}, true);

    tab().AppendPlayListEntry("/m/c.wav");
    const QByteArray copyB = "/m/a.wav\r\n/m/b.wav\r\n";
    kvtest::writeFile(video("Trip"), copyB);
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerNo);
    leaveAndComeBack();
    ASSERT_EQ(dialogs->messageTexts(), QStringList{asked});
    EXPECT_EQ(dialogs->messages()[0].style & 7, dialogs::YesNo);
    EXPECT_EQ(kvtest::readFile(video("Trip")), copyB);
    EXPECT_EQ(texts(tab().List4_1), (QStringList{"/m/a.wav", "/m/b.wav"})) << "copy B's list is shown";

    tab().AppendPlayListEntry("/m/d.wav");
    kvtest::writeFile(video("Trip"), "/m/a.wav\r\n/m/b.wav\r\n/m/e.wav\r\n");
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    leaveAndComeBack();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
    EXPECT_EQ(kvtest::readFile(video("Trip")), "/m/a.wav\r\n/m/b.wav\r\n/m/d.wav\r\n");

    // Unchanged since this window wrote it: written without a question.
    tab().AppendPlayListEntry("/m/f.wav");
    dialogs->clear();
    leaveAndComeBack();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(kvtest::readFile(video("Trip")), "/m/a.wav\r\n/m/b.wav\r\n/m/d.wav\r\n/m/f.wav\r\n");
}

// A clip whose name holds a line break, added as the current file: the list file would read back as two
// entries. Leaving the tab says so and names the entry; the file stays as it was and the list stays
// changed until the entry is deleted, after which the list is written.
TEST_F(MediaTabTest, AnEntryWhoseNameHoldsALineBreakIsNeverWrittenAsTwo) {
    start();
    kvtest::writeFile(video("Trip"), "/m/a.wav\r\n");
    const QString odd = path("clip\nnext.mp3");
    kvtest::writeFile(odd, "ID3");
    tab().LoadPlayListNames();
    window->TabStrip1->selectTab(QStringLiteral("MultiMedia"));
    G().CURFILE_PATH = odd;
    QTest::mouseClick(tab().AddToVideoListBtn, Qt::LeftButton);
    ASSERT_EQ(tab().List4_1->count(), 2);
    ASSERT_TRUE(texts(tab().List4_1).contains(odd));
    QTabBar* bar = window->TabStrip1->tabBar();
    dialogs->clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    const QString said = dialogs->messageTexts()[0];
    EXPECT_TRUE(said.startsWith("Error: 52 - ")) << said.toStdString();
    EXPECT_TRUE(said.contains("clip<U+000A>next.mp3")) << said.toStdString();
    EXPECT_EQ(kvtest::readFile(video("Trip")), "/m/a.wav\r\n");
    EXPECT_TRUE(tab().PLAYLISTMOD_FLG);
    EXPECT_TRUE(texts(tab().List4_1).contains(odd));

    window->TabStrip1->selectTab(QStringLiteral("MultiMedia"));
    QListWidget* entries = tab().List4_1;
    dialogs->clear();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(int(texts(entries).indexOf(odd)))).center());
    QTest::mouseClick(tab().DeleteVideoBtn, Qt::LeftButton);
    EXPECT_EQ(kvtest::readFile(video("Trip")), "/m/a.wav\r\n");
    EXPECT_FALSE(tab().PLAYLISTMOD_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
}
