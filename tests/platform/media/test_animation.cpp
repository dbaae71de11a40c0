// The animation readers (ANI, FLC, FLI) on files made here, damaged files of each, and the player that
// cycles the frames against an injected clock.
#include "animfiles.h"

#include "platform/media/animationplayer.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest::anim;

namespace {

class AnimationFiles : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The error number of loading every frame (0 when it loads).
    int loadError(const QString& path) {
        ImagingBitmap b;
        try {
            b.Load(path, 0, 1, ALL_PAGES);
        } catch (const KvError& e) {
            return e.number();
        }
        return 0;
    }
    QTemporaryDir m_dir;
};

bool sameIndexes(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelIndex(x, y) != b.pixelIndex(x, y)) return false;
    return true;
}

TEST_F(AnimationFiles, AnimatedCursorHonoursRateAndSequence) {
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0)), colourFrame(qRgb(0, 255, 0)),
                               colourFrame(qRgb(0, 0, 255))};
    const QString path = write("walk.ani", aniBytes(frames, {6, 12, 3, 30}, {0, 2, 1, 2}));
    ImagingBitmap b;
    b.Load(path, 0, 1, ALL_PAGES);
    ASSERT_EQ(b.PageCount(), 4);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const int delays[] = {100, 200, 50, 500}; // 1/60 s each
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.page(i).image.pixel(10, 10), expected[i]) << i;
        EXPECT_EQ(b.page(i).image.pixel(1, 1), qRgb(0, 0, 0)) << i;
        EXPECT_EQ(b.page(i).delayMs, delays[i]) << i;
    }
    EXPECT_EQ(b.InfoFormat, 119);
    b.GetFileInfo(path);
    EXPECT_EQ(b.InfoWidth, 32);
    EXPECT_EQ(b.InfoHeight, 32);
    EXPECT_EQ(b.InfoTotalPages, 4);
    // Without a sequence the frames play in order at the header's rate; one page loads alone.
    const QString plain = write("plain.ani", aniBytes(frames));
    ImagingBitmap one;
    one.Load(plain, 0, 2, 1);
    EXPECT_EQ(one.PageCount(), 1);
    EXPECT_EQ(one.image().pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(one.currentPage().delayMs, 100);
    // Written it is not.
    EXPECT_EQ(one.Save(m_dir.filePath("out.ani"), 119, 0, 0, false), IMG_ERR_INVALID_FORMAT);
}

TEST_F(AnimationFiles, FlicFramesDecodeExactly) {
    for (bool fli : {false, true}) {
        SCOPED_TRACE(fli ? "FLI" : "FLC");
        Flic f = sampleFlic(fli, 4);
        if (!fli) f.frameDelays = {0, 120, 0, 0};
        const QString path = write(fli ? "a.fli" : "a.flc", flicBytes(f));
        ImagingBitmap b;
        b.Load(path, 0, 1, ALL_PAGES);
        ASSERT_EQ(b.PageCount(), 4);
        EXPECT_EQ(b.InfoFormat, fli ? 61 : 134);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(sameIndexes(b.page(i).image, f.frames[size_t(i)])) << i;
            EXPECT_EQ(b.page(i).bits, 8);
        }
        if (fli) {
            EXPECT_EQ(b.page(0).delayMs, 5 * 14); // 1/70 s
            // 64-level colours widen to the full range.
            EXPECT_EQ(b.page(0).image.color(63), qRgb(255, 195, 243));
        } else {
            EXPECT_EQ(b.page(0).delayMs, 50);
            EXPECT_EQ(b.page(1).delayMs, 120); // the frame's own delay
            EXPECT_EQ(b.page(0).image.color(7), f.palette[7]);
        }
        b.GetFileInfo(path);
        EXPECT_EQ(b.InfoWidth, f.width);
        EXPECT_EQ(b.InfoHeight, f.height);
        EXPECT_EQ(b.InfoTotalPages, 4);
    }
}

// Damaged files: refused with the layer's error, never a crash or a half picture.
TEST_F(AnimationFiles, DamagedFilesAreRefused) {
    const QByteArray flc = flicBytes(sampleFlic(false, 3));
    const QByteArray fli = flicBytes(sampleFlic(true, 2));
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0)), colourFrame(qRgb(0, 255, 0))};
    const QByteArray ani = aniBytes(frames, {}, {0, 1});

    struct Case {
        const char* what;
        const char* name;
        QByteArray bytes;
        int error;
    };
    std::vector<Case> cases;
    QByteArray b;
    // FLC header counts more frames than the file holds.
    b = flc;
    set16(b, 6, 40);
    cases.push_back({"frame count that lies", "a.flc", b, IMG_ERR_INVALID_FORMAT});
    // A frame size past the file's end.
    b = flc;
    set32(b, 128, 0x7FFFFFF0);
    cases.push_back({"frame size past the end", "a.flc", b, IMG_ERR_INVALID_FORMAT});
    // A chunk larger than its frame.
    b = flc;
    set32(b, 128 + 16, 0x00FFFFFF);
    cases.push_back({"chunk larger than its frame", "a.flc", b, IMG_ERR_INVALID_FORMAT});
    // A picture whose frames together pass the budget.
    b = flc;
    set16(b, 6, 60000);
    set16(b, 8, 4000);
    set16(b, 10, 4000);
    cases.push_back({"frames past the budget", "a.flc", b, IMG_ERR_NO_MEMORY});
    b = flc;
    set16(b, 8, 0);
    cases.push_back({"zero width", "a.flc", b, IMG_ERR_INVALID_FORMAT});
    // The palette packet reaches past colour 255.
    b = flc;
    b[128 + 16 + 6 + 2] = char(200);
    cases.push_back({"palette past its end", "a.flc", b, IMG_ERR_INVALID_FORMAT});
    b = fli;
    set16(b, 6, 9);
    cases.push_back({"FLI count that lies", "a.fli", b, IMG_ERR_INVALID_FORMAT});
    // ANI: the header counts more frames than there are icons; a sequence names a missing frame.
    cases.push_back({"ANI frame count that lies", "a.ani", aniBytes(frames, {}, {0, 1}, 5),
                     IMG_ERR_INVALID_FORMAT});
    cases.push_back({"ANI sequence past the frames", "a.ani", aniBytes(frames, {}, {0, 7}),
                     IMG_ERR_INVALID_FORMAT});
    cases.push_back({"ANI rate shorter than the steps", "a.ani", aniBytes(frames, {6}, {0, 1, 0}),
                     IMG_ERR_INVALID_FORMAT});
    b = ani;
    set32(b, 16, 0x7FFFFFF0); // the anih chunk's size
    cases.push_back({"ANI chunk past the end", "a.ani", b, IMG_ERR_INVALID_FORMAT});
    for (const Case& c : cases)
        EXPECT_EQ(loadError(write(QString::fromLatin1(c.name), c.bytes)), c.error) << c.what;

    // Every cut of each file: an error, never a crash.
    for (const auto& [name, whole] : {std::pair{"cut.flc", flc}, std::pair{"cut.fli", fli}, std::pair{"cut.ani", ani}}) {
        for (qsizetype len = 0; len < whole.size(); len += std::max<qsizetype>(1, whole.size() / 97)) {
            const int err = loadError(write(QString::fromLatin1(name), whole.left(len)));
            EXPECT_NE(err, 0) << name << " cut at " << len;
        }
    }
}

// ------------------------------------------------------------------------------------------- player

class PlayerTest : public AnimationFiles {
  protected:
    void SetUp() override {
        AnimationPlayer::setClock([this] { return m_now; });
    }
    void TearDown() override { AnimationPlayer::setClock({}); }
    qint64 m_now = 1000;
};

TEST_F(PlayerTest, FramesFollowTheClockEachForItsDelay) {
    Flic f = sampleFlic(false, 3);
    f.frameDelays = {100, 0, 30}; // the second falls back to the header's 50 ms
    ImagingBitmap b;
    b.Load(write("a.flc", flicBytes(f)), 0, 1, ALL_PAGES);
    AnimationPlayer player(b);
    ASSERT_TRUE(player.start());
    EXPECT_EQ(b.ActivePage(), 0);
    const struct {
        qint64 at;
        int frame;
    } steps[] = {{1099, 0}, {1100, 1}, {1149, 1}, {1150, 2}, {1180, 0}, {1280, 1}, {1280 + 80, 0}};
    for (const auto& s : steps) {
        m_now = s.at;
        player.tick();
        EXPECT_EQ(b.ActivePage(), s.frame) << s.at;
    }
    // A long pause skips whole rounds instead of racing through them.
    m_now += 180 * 1000 + 100;
    player.tick();
    EXPECT_EQ(b.ActivePage(), 1);
}

TEST_F(PlayerTest, ShortDelaysAreRaisedAndOneFrameDoesNotPlay) {
    Flic f = sampleFlic(false, 2);
    f.speed = 0;
    ImagingBitmap b;
    b.Load(write("fast.flc", flicBytes(f)), 0, 1, ALL_PAGES);
    AnimationPlayer player(b);
    ASSERT_TRUE(player.start());
    m_now += AnimationPlayer::MIN_DELAY_MS - 1;
    player.tick();
    EXPECT_EQ(b.ActivePage(), 0);
    m_now += 1;
    player.tick();
    EXPECT_EQ(b.ActivePage(), 1);

    ImagingBitmap still;
    still.Load(write("one.flc", flicBytes(sampleFlic(false, 1))), 0, 1, ALL_PAGES);
    AnimationPlayer none(still);
    EXPECT_FALSE(none.start());
    EXPECT_FALSE(none.isPlaying());
}

TEST_F(PlayerTest, AChangeOfThePictureStopsItOnTheFrameShown) {
    Flic f = sampleFlic(false, 3);
    ImagingBitmap b;
    b.Load(write("a.flc", flicBytes(f)), 0, 1, ALL_PAGES);
    AnimationPlayer player(b);
    player.start();
    m_now += 60;
    player.tick();
    ASSERT_EQ(b.ActivePage(), 1);
    // A change in place (as a paste into a region makes it).
    b.markChanged();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(b.PageCount(), 1);
    EXPECT_TRUE(sameIndexes(b.image(), f.frames[1]));
    m_now += 1000;
    player.tick();
    EXPECT_EQ(b.PageCount(), 1);
}

} // namespace
