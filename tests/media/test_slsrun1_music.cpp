// The runner's music on the real media player: two WAVs through a null-sink sound server, and songs the
// player cannot play.
#include "slideshowtest.h"

#include "mediasupport.h"
#include "platform/media/mediaplayer.h"

#include <QTest>

using namespace kv;

namespace kvtest {

TEST_F(SlideShowTest, RealSongsFollowOneAnotherAtPictureChanges) {
    ASSERT_TRUE(PulseAudioServer::ensure()) << "PulseAudio with a null sink";
    kv::SLSRun1::musicFactory() = nullptr; // the program's own player
    writeFile(path("one.wav"), wavBytes(300));
    writeFile(path("two.wav"), wavBytes(300, 660));
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    SlideShowSettings s;
    s.SS_PAINT_EFFECT = 1000;
    slideshowfile::write(path("music.sls"), s, {a, b, c}, {path("one.wav"), path("two.wav")});
    tab().CURSLIDESHOW_FILE = path("music.sls");
    QStringList heard; // the player's file at each picture
    int last = -1;
    driveRunner([&](SLSRun1& r, int) {
        auto* player = r.findChild<MediaPlayer*>("MediaPlayer1");
        ASSERT_NE(player, nullptr);
        if (r.currentPicture() != last) {
            last = r.currentPicture();
            heard << QFileInfo(player->FileName()).fileName();
            // Song 1 ends while picture 2 is up (bounded wait for the real end).
            if (last == 1) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return player->playState() == MEDIA_STOPPED; }, 60000))
                    << player->errorText().toStdString();
            }
        }
    });
    window->SSRunBtn_Click();
    EXPECT_EQ(heard, (QStringList{"one.wav", "one.wav", "two.wav"}));
}

// The program's player on a recording decoder: the decoder's failure of the song is told once on the show,
// which ends there; a machine without sound plays the show to its end in silence.
TEST_F(SlideShowTest, PlayersFailureReachesTheRunnerButWantOfSoundDoesNot) {
    kv::SLSRun1::musicFactory() = nullptr;
    RecordingMediaBackend* decoder = nullptr;
    MediaPlayer::setBackendMaker([&decoder](QObject* parent) {
        auto b = std::make_unique<RecordingMediaBackend>();
        b->setParent(parent);
        decoder = b.get();
        return b;
    });
    struct RestoreDecoder {
        ~RestoreDecoder() { MediaPlayer::setBackendMaker({}); }
    } restore;
    writeFile(path("song.wav"), wavBytes(300));
    const QString a = picture("a.png"), b = picture("b.png");
    SlideShowSettings s;
    s.SS_PAINT_EFFECT = 1000;
    slideshowfile::write(path("song.sls"), s, {a, b}, {path("song.wav")});
    tab().CURSLIDESHOW_FILE = path("song.sls");
    upAndModal = true;
    const struct {
        QString reason;
        QStringList messages;
        int pictures;
    } cases[] = {
        {"Could not decode.", {path("song.wav") + " -  321 - Could not decode. - Remove File From Slide Show."}, 1},
        {media::noSoundOutputText(), {}, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reason.toStdString());
        dialogs->clear();
        shown.clear();
        bool raised = false;
        driveRunner([&](SLSRun1& r, int) {
            if (raised || r.state() != SLSRun1::State::Waiting) return;
            raised = true;
            ASSERT_NE(decoder, nullptr);
            EXPECT_EQ(decoder->source, path("song.wav"));
            decoder->raiseError(k.reason);
            QCoreApplication::processEvents(); // the player takes its decoder's report queued
        });
        window->SSRunBtn_Click();
        EXPECT_TRUE(raised);
        EXPECT_EQ(dialogs->messageTexts(), k.messages);
        EXPECT_EQ(shownLog.size(), k.pictures);
    }
}

// A damaged and a missing song on the real player: its report reaches the runner, which tells it once on
// the show and ends there.
TEST_F(SlideShowTest, RealPlayersFailureIsToldOnTheShow) {
    ASSERT_TRUE(PulseAudioServer::ensure()) << "PulseAudio with a null sink";
    kv::SLSRun1::musicFactory() = nullptr;
    writeFile(path("noise.wav"), QByteArray("RIFF") + QByteArray(4000, 'x'));
    const QString a = picture("a.png"), b = picture("b.png");
    upAndModal = true;
    for (const QString& song : {path("noise.wav"), path("gone.wav")}) {
        SCOPED_TRACE(song.toStdString());
        SlideShowSettings s;
        s.SS_PAINT_EFFECT = 1000;
        slideshowfile::write(path("bad.sls"), s, {a, b}, {song});
        tab().CURSLIDESHOW_FILE = path("bad.sls");
        dialogs->clear();
        shown.clear();
        driveRunner([&](SLSRun1& r, int) {
            if (r.state() != SLSRun1::State::Waiting) return;
            // Bounded wait for the decoder's report.
            EXPECT_TRUE(QTest::qWaitFor([&] { return r.state() == SLSRun1::State::Closed; }, 60000));
        });
        window->SSRunBtn_Click();
        const QStringList texts = dialogs->messageTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
        const QString number = QFileInfo::exists(song) ? " -  321 - " : " -  53 - File not found";
        EXPECT_TRUE(texts[0].startsWith(song + number)) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].endsWith(" - Remove File From Slide Show.")) << texts[0].toStdString();
        EXPECT_EQ(dialogs->messageOwners(), QStringList{"SLSRun1"});
        EXPECT_EQ(shownLog.size(), 1);
    }
}

} // namespace kvtest
