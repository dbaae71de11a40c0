// The runner's music on the real media player: two WAVs through a null-sink sound server.
#include "slideshowtest.h"

#include "mediasupport.h"
#include "platform/mediaplayer.h"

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

} // namespace kvtest
