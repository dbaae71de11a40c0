// The full-screen runner on a hand clock with a music double: the saved show with its music and frame,
// a missing picture, keys while painting and waiting, the pause, the folder show and the failures.
#include "slideshowtest.h"
#include "fifowatch.h"

#include "browse/explorerpanel.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"

#include <QDir>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kv;

namespace kvtest {

namespace {

// A saved show: two-second pictures, no transition, an instant paint effect unless told otherwise.
SlideShowSettings quickShow() {
    SlideShowSettings s;
    s.SS_PAINT_EFFECT = 1000;
    s.SS_TRANS_EFFECT = 1000;
    s.SS_SECONDS = 2;
    return s;
}

} // namespace

TEST_F(SlideShowTest, SavedShowPlaysItsPicturesAndSongsInTurn) {
    const QString a = picture("a.png"), c = picture("c.png", Qt::blue);
    const QString show = path("show.sls");
    slideshowfile::write(show, quickShow(), {a, path("missing.png"), c}, {"/m/one.wav", "/m/two.mp3"});
    tab().CURSLIDESHOW_FILE = show;
    QStringList starts;
    int seen = 0;
    bool ended = false;
    driveRunner([&](SLSRun1& r, int) {
        for (; seen < music->calls.size(); ++seen)
            if (music->calls[seen].startsWith("file "))
                starts << QStringLiteral("%1 %2").arg(r.currentPicture()).arg(music->calls[seen]);
        // The first song ends while the second picture is up.
        if (r.currentPicture() == 1 && !ended) {
            music->state = 6;
            ended = true;
        }
    });
    QTest::mouseClick(tab().SSRunBtn, Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File : " + path("missing.png") + " Cannot be Displayed - Check File Path "});
    ASSERT_EQ(shownLog.size(), 2);
    EXPECT_TRUE(shownLog[0].endsWith(a));
    EXPECT_TRUE(shownLog[1].endsWith(c));
    // Song 1 with picture 1; song 2 at the first change after song 1 ended (the third picture).
    EXPECT_EQ(starts, (QStringList{"0 file /m/one.wav", "2 file /m/two.mp3"}));
    EXPECT_FALSE(G().SLSCREATE_FLG);
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuRunSlideShow"));
}

TEST_F(SlideShowTest, TheFirstPictureDecodesWhileTheWindowOpens) {
    const QString a = picture("a.png"), b = picture("b.png");
    slideshowfile::write(path("f.sls"), quickShow(), {a, b}, {});
    tab().CURSLIDESHOW_FILE = path("f.sls");
    bool first = false, second = true;
    dialogs->answerModal([&](QDialog& d) {
        auto* r = qobject_cast<SLSRun1*>(&d);
        if (!r) return int(QDialog::Rejected);
        // Before the show's start: only the first picture is on its way.
        first = r->decodingAhead(0);
        second = r->decodingAhead(1);
        r->EndShow();
        return int(QDialog::Accepted);
    });
    window->SSRunBtn_Click();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuRunSlideShow"));
}

TEST_F(SlideShowTest, TheShowWindowAnswersKeysWhileItsFirstPictureDecodes) {
    const QString a = picture("a.png"), b = picture("b.png");
    slideshowfile::write(path("k.sls"), quickShow(), {a, b}, {});
    tab().CURSLIDESHOW_FILE = path("k.sls");
    auto gate = std::make_shared<QSemaphore>(0);
    // Bounded, so a start that wrongly waits for the picture shows as a failure, not a hang.
    SLSRun1::decodeHook() = [gate] { gate->tryAcquire(1, 20000); };
    SLSRun1::State afterStart = SLSRun1::State::Closed, afterEsc = SLSRun1::State::Loading;
    dialogs->answerModal([&](QDialog& d) {
        auto* r = qobject_cast<SLSRun1*>(&d);
        if (!r) return int(QDialog::Rejected);
        QObject::connect(r, &SLSRun1::pictureShown, r, [this](int, const QString& p) { shown << p; });
        r->show();
        // The show's start finds its first picture still decoding: it returns and the window stays live.
        r->Timer1_Timer();
        afterStart = r->state();
        // Esc ends the show before its first picture is taken (the end lets the decode finish first).
        gate->release(10);
        QTest::keyClick(r->Image1, Qt::Key_Escape);
        afterEsc = r->state();
        r->hide();
        return int(QDialog::Accepted);
    });
    window->SSRunBtn_Click();
    SLSRun1::decodeHook() = nullptr;
    EXPECT_EQ(afterStart, SLSRun1::State::Loading);
    EXPECT_EQ(afterEsc, SLSRun1::State::Closed);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuRunSlideShow"));
}

TEST_F(SlideShowTest, RunnerTakesTheFileAsLastSavedAndTimesItsPictures) {
    const QString a = picture("a.png"), b = picture("b.png");
    SlideShowSettings s = quickShow();
    for (int seconds : {0, 45}) {
        s.SS_SECONDS = seconds;
        slideshowfile::write(path("t.sls"), s, {a, b}, {});
        tab().CURSLIDESHOW_FILE = path("t.sls");
        shown.clear();
        driveRunner();
        tab().List7_0->addItem("/not/saved.png"); // the tab's lists play no part
        window->SSRunBtn_Click();
        ASSERT_EQ(shownLog.size(), 2);
        const qint64 t0 = shownLog[0].section(' ', 0, 0).toLongLong();
        const qint64 t1 = shownLog[1].section(' ', 0, 0).toLongLong();
        const qint64 wait = seconds == 0 ? 1000 : 30000;
        EXPECT_GE(t1 - t0, wait) << seconds;
        EXPECT_LE(t1 - t0, wait + 64) << seconds;
    }
}

TEST_F(SlideShowTest, EscWhilePaintingEndsAfterThatPictureAndWhileWaitingAtOnce) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    SlideShowSettings s = quickShow();
    s.SS_PAINT_EFFECT = 13001;
    s.SS_PAINT_VALUE1 = 30; // three seconds of painting
    slideshowfile::write(path("s.sls"), s, {a, b, c}, {"/m/one.wav"});
    tab().CURSLIDESHOW_FILE = path("s.sls");
    bool toolsDisabled = false;
    driveRunner([&](SLSRun1& r, int step) {
        if (step == 5) {
            toolsDisabled = !window->ToolBarComp1->enabled("ID_mnuRunSlideShow");
            EXPECT_EQ(r.state(), SLSRun1::State::Painting);
            QTest::keyClick(r.Image1, Qt::Key_Escape);
        }
    });
    window->SSRunBtn_Click();
    EXPECT_TRUE(toolsDisabled);
    EXPECT_EQ(shownLog.size(), 1);
    EXPECT_TRUE(music->calls.contains("stop"));
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuRunSlideShow"));

    shown.clear();
    qint64 stoppedAt = 0;
    driveRunner([&](SLSRun1& r, int) {
        if (r.state() == SLSRun1::State::Waiting && !stoppedAt) {
            stoppedAt = now;
            QTest::keyClick(r.Image1, 'E', Qt::ShiftModifier);
        }
    });
    window->SSRunBtn_Click();
    EXPECT_EQ(shownLog.size(), 1);
    EXPECT_LE(now - stoppedAt, 32);
}

TEST_F(SlideShowTest, PauseHoldsTheShowAndTheMusicUntilOK) {
    const QString a = picture("a.png"), b = picture("b.png");
    slideshowfile::write(path("p.sls"), quickShow(), {a, b}, {"/m/one.wav"});
    tab().CURSLIDESHOW_FILE = path("p.sls");
    bool paused = false;
    driveRunner([&](SLSRun1& r, int step) {
        if (step == 10) {
            dialogs->clear();
            QTest::keyClick(r.Image1, 'p');
            paused = true;
        }
    });
    window->SSRunBtn_Click();
    ASSERT_TRUE(paused);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().front().text, "Pausing . . . Click OK to Continue...");
    EXPECT_EQ(dialogs->messages().front().title, "Kolvanex");
    const int pause = int(music->calls.indexOf("pause"));
    ASSERT_GE(pause, 0);
    EXPECT_EQ(music->calls.value(pause + 1), "play");
    EXPECT_EQ(shownLog.size(), 2);
}

TEST_F(SlideShowTest, MultiPassAndFrameSettingsReachTheSlide) {
    const QString a = picture("a.png");
    SlideShowSettings s = quickShow();
    s.SS_MULTIPASS_FLG = true;
    s.SS_PASSES = 5;
    s.SS_PAINT_EFFECT = 13007;
    s.SS_INNER_THICKNESS = 4;
    s.SS_OUTER_THICKNESS = 3;
    s.SS_FRAME_COLOR = 0x0000FF;
    slideshowfile::write(path("m.sls"), s, {a}, {});
    tab().CURSLIDESHOW_FILE = path("m.sls");
    QStringList log;
    slidefx::SlideFrame frame;
    driveRunner([&](SLSRun1& r, int) {
        log = r.Image1->painter().log;
        frame = r.Image1->frame;
    });
    window->SSRunBtn_Click();
    EXPECT_EQ(log.size(), 6);
    EXPECT_EQ(frame.style, 5);
    EXPECT_EQ(frame.inner, 4);
    EXPECT_EQ(frame.outer, 3);
    EXPECT_EQ(frame.frameColor, 0x0000FF);

    s.SS_OMITFRAME_FLG = true;
    slideshowfile::write(path("m.sls"), s, {a}, {});
    driveRunner([&](SLSRun1& r, int) { frame = r.Image1->frame; });
    window->SSRunBtn_Click();
    EXPECT_EQ(frame.style, 0);
    EXPECT_EQ(frame.inner, 0);
    EXPECT_EQ(frame.outer, 0);
}

TEST_F(SlideShowTest, FolderShowListsOnlyVisiblePictures) {
    const QString folder = path("pics");
    QDir().mkpath(folder);
    for (const char* n : {"a.jpg", "b.png", ".x.jpg"}) {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(folder + "/" + n);
    }
    writeFile(folder + "/c.txt", "text");
    writeFile(folder + "/d.wav", "RIFF");
    ASSERT_TRUE(window->explorer->setCurrentFolder(folder));
    driveRunner();
    window->ToolBarComp1_ToolClick("ID_mnuRunSlideShowonCurrentFolder");
    ASSERT_EQ(shownLog.size(), 2);
    EXPECT_TRUE(shownLog[0].endsWith("/a.jpg"));
    EXPECT_TRUE(shownLog[1].endsWith("/b.png"));
    const qint64 gap = shownLog[1].section(' ', 0, 0).toLongLong() - shownLog[0].section(' ', 0, 0).toLongLong();
    EXPECT_GE(gap, 2000);
    EXPECT_LE(gap, 2032);
    EXPECT_TRUE(music->calls.filter("file ").isEmpty());
    EXPECT_FALSE(G().SLSFOLDER_FLG);

    const QString empty = path("empty");
    QDir().mkpath(empty);
    ASSERT_TRUE(window->explorer->setCurrentFolder(empty));
    shown.clear();
    driveRunner();
    window->ToolBarComp1_ToolClick("ID_mnuRunSlideShowonCurrentFolder");
    EXPECT_TRUE(shownLog.isEmpty());
}

TEST_F(SlideShowTest, CancelledOrUnreadableShowsShowNothing) {
    dialogs->cancelFile();
    driveRunner();
    window->ToolBarComp1_ToolClick("ID_mnuRunSlideShow");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shownLog.isEmpty());
    ASSERT_FALSE(dialogs->fileRequests.empty());
    EXPECT_EQ(dialogs->fileRequests.back().title, "Open File to Run Slide Show");

    tab().CURSLIDESHOW_FILE = path("never-saved.sls");
    driveRunner();
    dialogs->clear();
    window->SSRunBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Running Slide Show - be sure Slide Show Saved"});
    EXPECT_TRUE(shownLog.isEmpty());
    EXPECT_FALSE(G().SLSCREATE_FLG);
}

// A show listing a missing picture, a text file and a damaged picture between two good ones (a line of no
// picture type is left out, as the tab's list leaves it out): each failure is one message,
// under the program's title, standing on the running full-screen show; the show runs on to its end.
TEST_F(SlideShowTest, MessagesDuringTheShowStandOnItOnce) {
    const QString a = picture("a.png"), c = picture("c.png", Qt::blue);
    writeFile(path("notes.txt"), "just text\n");
    writeFile(path("broken.png"), "\x89PNG\r\n\x1a\n not really");
    const QString show = path("show.sls");
    slideshowfile::write(show, quickShow(), {a, path("gone.png"), path("notes.txt"), path("broken.png"), c}, {});
    tab().CURSLIDESHOW_FILE = show;
    dialogs->answerModal([this](QDialog& d) {
        auto* r = qobject_cast<SLSRun1*>(&d);
        if (!r) return int(QDialog::Rejected);
        ran = true;
        r->setTimerDriven(false);
        r->setClock([this] { return now; });
        QObject::connect(r, &SLSRun1::pictureShown, r, [this](int, const QString& p) { shown << p; });
        // Up and modal, as the show runs for a user.
        r->setWindowModality(Qt::ApplicationModal);
        r->show();
        r->Timer1_Timer();
        for (int step = 0; step < 20000 && r->state() != SLSRun1::State::Closed; ++step) {
            now += 16;
            r->tick();
        }
        r->hide();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(tab().SSRunBtn, Qt::LeftButton);
    ASSERT_TRUE(ran);
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 2u) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_EQ(messages[0].text, "File : " + path("gone.png") + " Cannot be Displayed - Check File Path ");
    EXPECT_EQ(messages[1].text, "File : " + path("broken.png") + " Cannot be Displayed - Check File Path ");
    EXPECT_EQ(dialogs->messageOwners(), (QStringList{"SLSRun1", "SLSRun1"})) << "the boxes stand on the show";
    for (const auto& m : messages)
        EXPECT_EQ(m.title, "Kolvane 3.6");
    EXPECT_EQ(shown, (QStringList{a, c}));
}

// While a missing picture's box is up the show holds: a step that falls due then moves nothing, and the
// next picture follows its full wait after OK.
TEST_F(SlideShowTest, AMissingPicturesBoxHoldsTheShow) {
    const QString a = picture("a.png"), c = picture("c.png", Qt::blue);
    slideshowfile::write(path("gap.sls"), quickShow(), {a, path("missing.png"), c}, {});
    tab().CURSLIDESHOW_FILE = path("gap.sls");
    bool posted = false;
    int boxesUp = -1, pictureThen = -1;
    qint64 answeredAfter = 0;
    driveRunner([&](SLSRun1& r, int) {
        if (posted || r.currentPicture() != 0 || r.state() != SLSRun1::State::Waiting) return;
        posted = true;
        // Runs with the events the box lets run, as the show's own step timer would.
        QTimer::singleShot(0, &r, [&] {
            boxesUp = int(dialogs->messages().size());
            now += 5000;
            r.tick();
            pictureThen = r.currentPicture();
            answeredAfter = now;
        });
    });
    window->SSRunBtn_Click();
    ASSERT_EQ(boxesUp, 1) << "the step fell due while the box was up";
    EXPECT_EQ(pictureThen, 1);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File : " + path("missing.png") + " Cannot be Displayed - Check File Path "});
    ASSERT_EQ(shownLog.size(), 2);
    EXPECT_TRUE(shownLog[1].endsWith(c));
    EXPECT_GE(shownLog[1].section(' ', 0, 0).toLongLong(), answeredAfter + 2000);
}

// A song the player cannot play, whether it says so during the hand-over or later and however often, is
// told once on the running show with the song's path and the reason; the show ends there, its music
// stops and the tools come back.
TEST_F(SlideShowTest, ASongThatCannotPlayIsToldOnceAndEndsTheShow) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    writeFile(path("noise.wav"), "RIFF but not a wave");
    writeFile(path("empty.m3u"), "# nothing to play\n");
    struct Case {
        QString song;
        QString laterReason; // "" : the player fails during the hand-over
        QString text;
        int pictures; // shown before the show ends
    };
    const Case cases[] = {
        {path("noise.wav"), "Could not demultiplex stream.",
         path("noise.wav") + " -  321 - Could not demultiplex stream. - Remove File From Slide Show.", 1},
        {path("gone.mp3"), "Resource not found.",
         path("gone.mp3") + " -  53 - File not found - Remove File From Slide Show.", 1},
        {path("empty.m3u"), "",
         path("empty.m3u") + " -  321 - The play list names no file that can be played. - Remove File From Slide Show.",
         0},
    };
    upAndModal = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.song.toStdString());
        slideshowfile::write(path("songs.sls"), quickShow(), {a, b, c}, {k.song, path("after.wav")});
        tab().CURSLIDESHOW_FILE = path("songs.sls");
        dialogs->clear();
        music->calls.clear();
        music->state = 0;
        music->failsAtOnce = k.laterReason.isEmpty() ? k.song : QString();
        shown.clear();
        driveRunner([&](SLSRun1& r, int) {
            if (!k.laterReason.isEmpty() && r.currentPicture() == 0 && r.state() == SLSRun1::State::Waiting) {
                ASSERT_TRUE(music->fail);
                music->fail(k.laterReason);
                music->fail(k.laterReason); // a player that says it twice
            }
        });
        QTest::mouseClick(tab().SSRunBtn, Qt::LeftButton);
        ASSERT_TRUE(ran);
        const auto messages = dialogs->messages();
        ASSERT_EQ(messages.size(), 1u) << dialogs->messageTexts().join("|").toStdString();
        EXPECT_EQ(messages[0].text, k.text);
        EXPECT_EQ(messages[0].title, "Kolvane 3.6");
        EXPECT_EQ(dialogs->messageOwners(), QStringList{"SLSRun1"}) << "the box stands on the show";
        EXPECT_EQ(shownLog.size(), k.pictures);
        EXPECT_FALSE(music->calls.contains("file " + path("after.wav")));
        EXPECT_EQ(music->calls.filter("file ").size(), 1);
        EXPECT_EQ(music->calls.value(music->calls.size() - 2), "stop");
        EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuRunSlideShow"));
        EXPECT_FALSE(G().SLSCREATE_FLG);
    }
}

// Opening a show whose first picture is damaged reports it once, under the program's title.
// A show naming devices and a FIFO: the tab's list and the running show hold the same entries (the paths
// of no picture type left out of both), and the FIFO is told as a picture that cannot be shown, at once,
// without waiting for a writer.
TEST_F(SlideShowTest, TheListAndTheShowHoldTheSameEntriesAndAFifoIsNoPicture) {
    const QString a = picture("a.png"), c = picture("c.png", Qt::blue);
    FifoWatch fifo(path("pipe.jpg"));
    ASSERT_TRUE(fifo.made());
    const QString show = path("devices.sls");
    slideshowfile::write(show, quickShow(), {a, "/dev/zero", path("pipe.jpg"), "/dev/null", c}, {"/dev/urandom"});
    dialogs->answerFile(show);
    QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    const QStringList listed = entries(tab().List7_0);
    EXPECT_EQ(listed, (QStringList{a, path("pipe.jpg"), c}));
    EXPECT_EQ(tab().List7_1->count(), 0);
    QStringList played;
    driveRunner([&](SLSRun1& r, int step) {
        if (step == 0) played = r.SLIDE_PICTURES;
    });
    QTest::mouseClick(tab().SSRunBtn, Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(played, listed);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File : " + path("pipe.jpg") + " Cannot be Displayed - Check File Path "});
    ASSERT_EQ(shownLog.size(), 2);
    EXPECT_TRUE(shownLog[0].endsWith(a));
    EXPECT_TRUE(shownLog[1].endsWith(c));
    EXPECT_FALSE(fifo.waitedOn()) << "the show sat in open() until a writer came";
}

TEST_F(SlideShowTest, OpeningAShowWithABadFirstPictureSaysSoOnce) {
    writeFile(path("broken.png"), "\x89PNG\r\n\x1a\n not really");
    const QString show = path("bad.sls");
    slideshowfile::write(show, quickShow(), {path("broken.png"), picture("b.png")}, {});
    dialogs->answerFile(show);
    QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_TRUE(messages[0].text.startsWith("Error - 200")) << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].title, "Kolvane 3.6");
    EXPECT_EQ(tab().List7_0->count(), 2);
}

} // namespace kvtest
