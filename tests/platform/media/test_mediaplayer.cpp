// The media player layer: its logic against the recording decoder, and real playback of clips made here.
#include "fifowatch.h"
#include "mediasupport.h"
#include "testenv.h"

#include "platform/media/cdaudio.h"
#include "platform/files/textfile.h"
#include "platform/media/mediaplayer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace {

// Every player made in a test of this fixture gets a recording decoder.
class PlayerDoubleTest : public kvtest::ProgramFolderTest {
  protected:
    // The maker is installed before the player exists, so every decoder the player makes is a
    // recording one; the maker keeps a raw pointer to it in last before handing the unique_ptr
    // over, so rec() always reaches the decoder made most recently.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        MediaPlayer::setBackendMaker([this](QObject* parent) {
            auto b = std::make_unique<RecordingMediaBackend>();
            b->setParent(parent);
            last = b.get();
            return b;
        });
        player = std::make_unique<MediaPlayer>();
        // 239 x 245 is the size a player showing sound keeps, and what the size checks below
        // compare against.
        player->setDesignSize(QSize(239, 245));
    }
    void TearDown() override {
        // The player goes before the maker is cleared, so every decoder it made was made and
        // dropped while the recording maker was installed.
        player.reset();
        MediaPlayer::setBackendMaker({});
        ProgramFolderTest::TearDown();
    }
    // Dereferences last without a check, so it may only be called after the player has made a
    // decoder, as setFileName with a path does.
    RecordingMediaBackend& rec() { return *last; }

    std::unique_ptr<MediaPlayer> player;
    RecordingMediaBackend* last = nullptr;
};

// play() with no file set makes no decoder; only setting a file name creates one, and the player
// then reports MEDIA_LOADING.
TEST_F(PlayerDoubleTest, DecoderIsMadeOnFirstUseOnly) {
    EXPECT_FALSE(player->hasBackend());
    EXPECT_EQ(player->playState(), MEDIA_NOFILE);
    player->play(); // nothing to play
    EXPECT_FALSE(player->hasBackend());
    player->setFileName(path("a.wav"));
    EXPECT_TRUE(player->hasBackend());
    EXPECT_EQ(rec().source, path("a.wav"));
    EXPECT_EQ(player->playState(), MEDIA_LOADING);
}

// raiseState emits from inside the recording decoder; the player posts it on, so the spy is empty
// until the event loop runs, and the one signal then carries the old state (LOADING) and the new
// one (PLAYING).
TEST_F(PlayerDoubleTest, DecoderEventsReachListenersQueuedNotInsideTheDecoder) {
    player->setFileName(path("a.wav"));
    QSignalSpy states(player.get(), &MediaPlayer::playStateChange);
    player->play();
    rec().raiseState(MEDIA_PLAYING);
    EXPECT_EQ(states.count(), 0) << "not inside the decoder's signal";
    QCoreApplication::processEvents();
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states[0][0].toInt(), MEDIA_LOADING);
    EXPECT_EQ(states[0][1].toInt(), MEDIA_PLAYING);
}

TEST_F(PlayerDoubleTest, StartingWhatPlaysAgainChangesNothingAndTheEndRestartsFromTheBeginning) {
    player->setFileName(path("a.wav"));
    player->play();
    rec().raiseState(MEDIA_PLAYING);
    QCoreApplication::processEvents();
    // Cleared here so that only the calls made by repeating the same file name and play() are
    // seen; there must be none.
    rec().calls.clear();
    player->setFileName(path("a.wav")); // the same name again
    player->play();
    player->play();
    EXPECT_TRUE(rec().calls.isEmpty()) << rec().calls.join(", ").toStdString();

    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    rec().raiseEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    // After the end, play() first seeks to 0 and then plays, in that order.
    player->play();
    EXPECT_EQ(rec().calls, (QStringList{"position 0", "play"}));
}

TEST_F(PlayerDoubleTest, ListPlaysItsFilesInOrderAsOneFile) {
    // The list has CRLF endings, a blank line and a comment line; its entries are resolved against
    // the list's own folder, so sub/two.wav becomes m/sub/two.wav.
    kvtest::writeFile(path("m/list.m3u"), "#EXTM3U\r\none.wav\r\n\r\n#comment\r\nsub/two.wav\r\n");
    player->setFileName(path("m/list.m3u"));
    EXPECT_EQ(player->items(), (QStringList{path("m/one.wav"), path("m/sub/two.wav")}));
    EXPECT_EQ(rec().source, path("m/one.wav"));
    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    QSignalSpy states(player.get(), &MediaPlayer::playStateChange);
    player->play();
    rec().raiseState(MEDIA_PLAYING);
    QCoreApplication::processEvents();
    // The end of the first item, followed by its STOPPED state, switches the source to the second
    // item without emitting endOfMedia and without leaving MEDIA_PLAYING.
    rec().raiseEnd();
    rec().raiseState(MEDIA_STOPPED);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(rec().source, path("m/sub/two.wav"));
    EXPECT_EQ(player->playState(), MEDIA_PLAYING) << "no stop between the files";
    rec().raiseEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    // Played again, the list starts with its first file.
    player->play();
    EXPECT_EQ(rec().source, path("m/one.wav"));
}

TEST_F(PlayerDoubleTest, ErrorShowsTheDecodersTextInThePlayerAndStops) {
    player->setFileName(path("broken.avi"));
    player->play();
    rec().raiseError(QStringLiteral("Could not demultiplex stream."));
    QCoreApplication::processEvents();
    EXPECT_EQ(player->errorText(), "Could not demultiplex stream.");
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    // The error is shown in the child label named MediaError and, once the status line is on, as
    // its text; setting an empty file name hides the label and returns to MEDIA_NOFILE.
    auto* label = player->findChild<QLabel*>(QStringLiteral("MediaError"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Could not demultiplex stream.");
    player->setStatusBarVisible(true);
    EXPECT_EQ(player->statusText(), "Could not demultiplex stream.");
    player->setFileName(QString());
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(player->playState(), MEDIA_NOFILE);
}

// The decoder's reports are queued: one that comes in after another file was set belongs to a file no
// longer current, and a file that fails twice is reported once.
TEST_F(PlayerDoubleTest, ReportsOfAFileNoLongerSetAreDroppedAndAFailureIsReportedOnce) {
    QSignalSpy failures(player.get(), &MediaPlayer::mediaFailed);
    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    player->setFileName(path("gone.wav"));
    player->play();
    // The same error raised twice before the event loop runs yields one mediaFailed.
    rec().raiseError(QStringLiteral("Resource not found."));
    rec().raiseError(QStringLiteral("Resource not found."));
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(player->errorText(), "Resource not found.");

    player->setFileName(path("a.wav"));
    player->play();
    // Both reports of a.wav are still queued when b.wav is set, so when the loop runs they are
    // dropped: no failure, no end, no error text.
    rec().raiseError(QStringLiteral("late"));
    rec().raiseEnd();
    player->setFileName(path("b.wav")); // before the reports of a.wav are taken
    player->play();
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(ends.count(), 0);
    EXPECT_TRUE(player->errorText().isEmpty());
    EXPECT_EQ(rec().source, path("b.wav"));
}

TEST_F(PlayerDoubleTest, NoticeLineStaysWhateverFileIsSet) {
    auto* notice = player->findChild<QLabel*>(QStringLiteral("MediaNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isHidden());
    // The notice set before a file name survives the file change; only an empty notice hides it.
    player->setNotice(QStringLiteral("Skipped gone.wav - Resource not found."));
    player->setFileName(path("a.wav"));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(player->notice(), "Skipped gone.wav - Resource not found.");
    player->setNotice(QString());
    EXPECT_TRUE(notice->isHidden());
}

TEST_F(PlayerDoubleTest, VideoSizesThePlayerAndSoundKeepsTheDesignSize) {
    player->setFileName(path("v.mpg"));
    EXPECT_EQ(player->size(), QSize(239, 245));
    QSignalSpy resized(player.get(), &MediaPlayer::sizeChangedByPlayer);
    // A video size reported by the decoder resizes the player once and emits sizeChangedByPlayer
    // once; setting a sound file afterwards brings back the design size.
    rec().raiseVideoSize(QSize(320, 240));
    QCoreApplication::processEvents();
    EXPECT_EQ(player->size(), QSize(320, 240));
    EXPECT_EQ(resized.count(), 1);
    player->setFileName(path("s.wav"));
    EXPECT_EQ(player->size(), QSize(239, 245));
    // A video larger than the screen is scaled down to it.
    player->setFileName(path("huge.avi"));
    // 40000 x 30000 exceeds any screen, so the player is scaled to fit the available area while
    // keeping the 4:3 ratio within 0.02.
    rec().raiseVideoSize(QSize(40000, 30000));
    QCoreApplication::processEvents();
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(player->width(), room.width());
    EXPECT_LE(player->height(), room.height());
    EXPECT_NEAR(double(player->width()) / player->height(), 4.0 / 3.0, 0.02);
}

TEST_F(PlayerDoubleTest, ControlsGroupPartsAndTheStatusLineSwitchOnTheirOwn) {
    // All four parts start hidden; setting one shows only that part, and setControlsVisible(true)
    // shows all of them, while the status line is switched separately.
    for (auto part : {MediaPlayer::TransportButtons, MediaPlayer::PositionBar, MediaPlayer::VolumeBar,
                      MediaPlayer::TimeDisplay})
        EXPECT_FALSE(player->controlVisible(part));
    player->setControlVisible(MediaPlayer::TransportButtons, true);
    EXPECT_TRUE(player->controlVisible(MediaPlayer::TransportButtons));
    EXPECT_FALSE(player->controlVisible(MediaPlayer::PositionBar));
    player->setControlsVisible(true);
    for (auto part : {MediaPlayer::PositionBar, MediaPlayer::VolumeBar, MediaPlayer::TimeDisplay})
        EXPECT_TRUE(player->controlVisible(part));
    EXPECT_FALSE(player->statusBarVisible());
    player->setStatusBarVisible(true);
    EXPECT_TRUE(player->statusBarVisible());

    // The transport buttons drive the player.
    player->setFileName(path("a.wav"));
    player->show();
    rec().calls.clear();
    auto* play = player->findChild<QToolButton*>(QStringLiteral("MediaPlayBtn"));
    ASSERT_TRUE(play);
    // A click on the button named MediaPlayBtn yields exactly one decoder call, "play".
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(rec().calls, QStringList{"play"});
}

struct ListCase {
    const char* name;
    QByteArray content;
    // Entries holding "://" or starting with '/' are compared as they stand; the rest are mapped
    // through path() in the loop below.
    QStringList expected; // relative to the test folder, or absolute addresses
};

TEST_F(PlayerDoubleTest, ListExpansionTakesLocalFilesAndWebAddressesOnly) {
    const ListCase cases[] = {
        {"a.m3u", "#EXTM3U\r\n#EXTINF:1,x\r\n x.wav \r\nhttp://127.0.0.1/a.mp3\r\nrtsp://h/s\r\ninner.m3u\r\n",
         {"x.wav", "http://127.0.0.1/a.mp3"}},
        {"b.m3u", "/abs/y.mp3\nsub\\z.wav\n", {"/abs/y.mp3", "sub/z.wav"}},
        {"c.asx",
         "<ASX version=\"3.0\"><Entry><REF HREF=\"one.wma\"/></Entry><entry><ref href='https://127.0.0.1/t.asf'/>"
         "</entry><entry><ref href=\"mms://h/s\"/></entry><entry><ref href=\"x.asx\"/></entry></ASX>",
         {"one.wma", "https://127.0.0.1/t.asf"}},
        {"empty.m3u", "", {}},
    };
    for (const ListCase& c : cases) {
        kvtest::writeFile(path(c.name), c.content);
        QStringList want;
        for (const QString& e : c.expected)
            want << (e.contains(QLatin1String("://")) || e.startsWith('/') ? e : path(e));
        EXPECT_EQ(media::expandPlayList(path(c.name)), want) << c.name;
    }
    // A missing list expands to nothing, while a file that is not a list expands to itself.
    EXPECT_EQ(media::expandPlayList(path("missing.m3u")), QStringList{});
    EXPECT_EQ(media::expandPlayList(path("song.mp3")), QStringList{path("song.mp3")});
}

// A list of more entries than a list file may hold plays none of them and says why, for lines of an M3U as
// for entries of an ASX that stand on one line.
TEST_F(PlayerDoubleTest, AListOfTooManyEntriesIsRefusedWithItsReason) {
    // One entry past MAX_TEXT_FILE_LINES, written once as M3U lines and once as ASX refs; either
    // way the player reports "Error: 7 - Out of memory" with the list's path, and no call to the
    // decoder may name x.wav or x.wma.
    const qsizetype over = kv::textfile::MAX_TEXT_FILE_LINES + 1;
    const std::pair<const char*, QByteArray> lists[] = {
        {"long.m3u", QByteArray("x.wav\r\n").repeated(over)},
        {"long.asx", "<asx>" + QByteArray("<ref href='x.wma'/>").repeated(over) + "</asx>"},
    };
    for (const auto& [name, bytes] : lists) {
        kvtest::writeFile(path(name), bytes);
        player->setFileName(path(name));
        EXPECT_EQ(player->errorText(), "Error: 7 - Out of memory - " + path(name)) << name;
        EXPECT_FALSE(rec().calls.join('|').contains("x.w")) << name << ": an entry was handed to the decoder";
    }
}

// An ASX list is XML, not lines: 700 entries written on one line (longer than any line of a list of lines
// may be) play, all of them.
TEST_F(PlayerDoubleTest, AnAsxListOnOneLinePlaysEveryEntry) {
    QByteArray bytes = "<asx version=\"3.0\">";
    QStringList want;
    for (int i = 0; i < 700; ++i) {
        // Names are zero-padded to three digits, so entries run from "track number 000" to "track
        // number 699".
        const QString name = QStringLiteral("music/track number %1.wma").arg(i, 3, 10, QLatin1Char('0'));
        bytes += "<entry><title>Track</title><ref href=\"" + name.toUtf8() + "\"/></entry>";
        want << path(name);
    }
    bytes += "</asx>";
    // Both asserts make sure the list really is a single line longer than any allowed line, so the
    // test shows the ASX reader is not line-based.
    ASSERT_GT(bytes.size(), kv::textfile::MAX_TEXT_LINE_BYTES);
    ASSERT_FALSE(bytes.contains('\n'));
    kvtest::writeFile(path("one line.asx"), bytes);
    ASSERT_TRUE(QDir().mkpath(path("music")));
    // Only the first entry exists on disk; it is the one handed to the decoder as "source ...".
    kvtest::writeFile(want.front(), kvtest::wavBytes(100));
    player->setFileName(path("one line.asx"));
    EXPECT_EQ(player->errorText(), "");
    EXPECT_EQ(player->items(), want);
    EXPECT_TRUE(rec().calls.contains("source " + want.front())) << rec().calls.join('|').toStdString();
}

TEST_F(PlayerDoubleTest, EmptyListIsAnErrorNotAHang) {
    kvtest::writeFile(path("none.m3u"), "# nothing\r\n");
    QSignalSpy failures(player.get(), &MediaPlayer::mediaFailed);
    // A list of only a comment sets the error text and MEDIA_STOPPED during setFileName, but
    // mediaFailed comes only when the event loop runs; play() afterwards stays stopped.
    player->setFileName(path("none.m3u"));
    EXPECT_FALSE(player->errorText().isEmpty());
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    EXPECT_EQ(failures.count(), 0) << "not inside the call that set the file";
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(), 1);
    player->play();
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
}

// ---------------------------------------------------------------------------------------------------
// The CD track a ".CDA" names

QByteArray cdaStub(int track) {
    // A 44-byte RIFF file: the size field 0x24 = 36 is the total less the 8 bytes of the tag and
    // that field, and the fmt chunk size 0x18 = 24 covers the 2 + 2 + 20 bytes after it.
    QByteArray b("RIFF");
    b += QByteArray::fromHex("24000000");
    b += "CDDAfmt ";
    b += QByteArray::fromHex("18000000");
    b += QByteArray::fromHex("0100");
    // The track is written as 16 bits, low byte first; track 3 gives bytes 03 00.
    b += char(track & 0xff);
    b += char(track >> 8);
    b += QByteArray(20, '\0');
    return b;
}

// A path that is there but is no regular file (a FIFO, a device, a folder) never reaches the decoder, alone
// or as an item of a list: the player shows why and reports the failure from the event loop.
TEST_F(PlayerDoubleTest, PathsThatAreNoRegularFileNeverReachTheDecoder) {
    // A folder named like a video, a FIFO, a link to /dev/zero, and a list whose first entry is
    // that FIFO.
    ASSERT_TRUE(QDir().mkpath(path("m/folder.avi")));
    kvtest::FifoWatch fifo(path("m/pipe.wav"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link("/dev/zero", path("m/zero.mp3")));
    kvtest::writeFile(path("m/good.wav"), kvtest::wavBytes(100));
    kvtest::writeFile(path("m/list.m3u"), "pipe.wav\r\ngood.wav\r\n");
    struct Case {
        QString file;
        QString error;
    };
    const Case cases[] = {
        {path("m/pipe.wav"), "file to open is not a regular file"},
        {path("m/zero.mp3"), "file to open is not a regular file"},
        {path("m/folder.avi"), "file to open is a directory"},
        {path("m/list.m3u"), "file to open is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QSignalSpy failures(player.get(), &MediaPlayer::mediaFailed);
        player->setFileName(c.file);
        player->play();
        // Each refusal is reported from the event loop, never inside setFileName, and leaves the
        // decoder's source empty; the list case reports its first entry's error.
        EXPECT_EQ(failures.count(), 0) << "not inside the call that set the file";
        QCoreApplication::processEvents();
        EXPECT_EQ(failures.count(), 1);
        EXPECT_EQ(player->errorText(), c.error);
        EXPECT_EQ(player->playState(), MEDIA_STOPPED);
        EXPECT_TRUE(rec().source.isEmpty()) << rec().source.toStdString();
    }
    for (const QString& call : rec().calls)
        EXPECT_FALSE(call.contains("pipe") || call.contains("zero") || call.contains("folder")) << call.toStdString();
    // A regular file is handed over as before.
    player->setFileName(path("m/good.wav"));
    EXPECT_EQ(rec().source, path("m/good.wav"));
    // Only after all the refusals is a regular file handed to the decoder, and the FIFO was never
    // waited on.
    EXPECT_FALSE(fifo.waitedOn());
}

TEST_F(PlayerDoubleTest, CdaTrackComesFromItsHeaderThenItsName) {
    kvtest::writeFile(path("Track01.cda"), cdaStub(3));
    kvtest::writeFile(path("Track05.cda"), "");
    kvtest::writeFile(path("song.cda"), "garbage");
    // The header's track (3) wins over the name's 01; an empty file falls back to the digits in
    // its name, a name without digits gives 0, and Track12.cda gives 12 from its name even though
    // no such file is written.
    EXPECT_EQ(media::cdaTrackNumber(path("Track01.cda")), 3) << "the header wins over the name";
    EXPECT_EQ(media::cdaTrackNumber(path("Track05.cda")), 5);
    EXPECT_EQ(media::cdaTrackNumber(path("song.cda")), 0);
    EXPECT_EQ(media::cdaTrackNumber(path("missing.cda")), 0);
    EXPECT_EQ(media::cdaTrackNumber(path("Track12.cda")), 12);
}

// A ".cda" that is a FIFO or a device is not read (its name may still tell the track), and nothing waits.
TEST_F(PlayerDoubleTest, CdaThatIsAFifoOrADeviceIsNotRead) {
    kvtest::FifoWatch fifo(path("Track07.cda"));
    ASSERT_TRUE(fifo.made());
    kvtest::FifoWatch unnamed(path("song.cda"));
    ASSERT_TRUE(unnamed.made());
    ASSERT_TRUE(QFile::link("/dev/zero", path("Track09.cda")));
    // The track comes from the name alone: 7 and 9 from the names, 0 for the FIFO whose name has
    // no digits.
    EXPECT_EQ(media::cdaTrackNumber(path("Track07.cda")), 7);
    EXPECT_EQ(media::cdaTrackNumber(path("song.cda")), 0);
    EXPECT_EQ(media::cdaTrackNumber(path("Track09.cda")), 9);
    EXPECT_FALSE(fifo.waitedOn() || unnamed.waitedOn()) << "the track number sat in open() until a writer came";
}

// ---------------------------------------------------------------------------------------------------
// Real playback through Qt Multimedia and GStreamer

class RealPlayerTest : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Real playback needs a PulseAudio server with a null sink; without one, the assert in
        // SetUp stops each of these tests.
        ASSERT_TRUE(kvtest::PulseAudioServer::ensure()) << "PulseAudio with a null sink";
        player = std::make_unique<MediaPlayer>();
        player->setDesignSize(QSize(239, 245));
    }
    void TearDown() override {
        player.reset();
        ProgramFolderTest::TearDown();
    }
    std::unique_ptr<MediaPlayer> player;
};

TEST_F(RealPlayerTest, WavPlaysToTheEnd) {
    kvtest::writeFile(path("tone.wav"), kvtest::wavBytes(500));
    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    player->setFileName(path("tone.wav"));
    player->play();
    ASSERT_TRUE(ends.wait(15000)) << player->errorText().toStdString();
    EXPECT_TRUE(player->errorText().isEmpty());
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    EXPECT_EQ(player->size(), QSize(239, 245)) << "sound keeps the design size";
}

TEST_F(RealPlayerTest, MpegSizesThePlayerToItsVideo) {
    ASSERT_TRUE(kvtest::makeClip(path("clip.mpg"), kvtest::mpeg1Args()));
    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    player->show();
    player->setFileName(path("clip.mpg"));
    player->play();
    // Waits up to 15 s for either a video size or an end, so a clip that ends first does not hang
    // the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->videoSize().isValid() || !ends.isEmpty(); }, 15000));
    EXPECT_EQ(player->size(), QSize(320, 240));
    EXPECT_TRUE(ends.count() > 0 || ends.wait(15000)) << player->errorText().toStdString();
}

TEST_F(RealPlayerTest, M3uOfTwoWavsPlaysBothThenEnds) {
    kvtest::writeFile(path("m/a.wav"), kvtest::wavBytes(300));
    kvtest::writeFile(path("m/b.wav"), kvtest::wavBytes(300, 660));
    kvtest::writeFile(path("m/both.m3u"), "a.wav\r\nb.wav\r\n");
    QSignalSpy ends(player.get(), &MediaPlayer::endOfMedia);
    QStringList played;
    // Records the current item each time playback enters MEDIA_PLAYING, so the first entry shows
    // which file started the list.
    QObject::connect(player.get(), &MediaPlayer::playStateChange, [&](int, int s) {
        if (s == MEDIA_PLAYING) played << player->currentItem();
    });
    player->setFileName(path("m/both.m3u"));
    player->play();
    ASSERT_TRUE(ends.wait(20000)) << player->errorText().toStdString();
    EXPECT_EQ(player->currentItem(), path("m/b.wav")) << "the second file played";
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(played.value(0), path("m/a.wav"));
}

// The real decoder would open a FIFO on the window's thread and wait there for a writer.
TEST_F(RealPlayerTest, FifoIsRefusedWithoutWaiting) {
    kvtest::FifoWatch fifo(path("pipe.wav"));
    ASSERT_TRUE(fifo.made());
    player->setFileName(path("pipe.wav"));
    player->play();
    // The FIFO is refused before the real decoder ever opens it, with the same text as for the
    // recording decoder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->errorText().isEmpty(); }, 15000));
    EXPECT_EQ(player->errorText(), "file to open is not a regular file");
    EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    EXPECT_FALSE(fifo.waitedOn()) << "the decoder sat in open() until a writer came";
}

TEST_F(RealPlayerTest, GarbageAndMissingFilesGiveTheDecodersErrorText) {
    kvtest::writeFile(path("junk.avi"), QByteArray(4096, 'x'));
    for (const QString& f : {path("junk.avi"), path("gone.wav")}) {
        player->setFileName(f);
        player->play();
        // Any decoder text counts here; only the stopped state is checked exactly, for unreadable
        // data and for a missing file alike.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->errorText().isEmpty(); }, 15000)) << f.toStdString();
        EXPECT_EQ(player->playState(), MEDIA_STOPPED);
    }
}

} // namespace
