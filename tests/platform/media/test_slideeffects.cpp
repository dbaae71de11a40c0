// The slide effects: every catalogue effect's first, middle and last frame, the painter's stages and
// notifications on a hand clock, and the frame.
#include "platform/media/slideeffects.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kv::slidefx;

namespace {

// Builds an 80 by 60 test picture in colour c, with its top row turned into a red gradient so that
// any shift, wipe or mix changes some pixels.
QImage plain(QColor c, QSize size = QSize(80, 60)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    // A gradient makes every motion visible.
    for (int x = 0; x < size.width(); ++x)
        img.setPixelColor(x, 0, QColor(x * 3 % 256, 0, 0));
    return img;
}

} // namespace

// Runs every effect from paintEffects() and transitions() in both variants at progress 0, 1 and
// 0.5. At 0 a moving effect still shows the old picture, at 1 every effect shows exactly the new
// one, and at 0.5 an instant effect already shows the new one while any other shows a picture
// unlike both.
TEST(SlideEffects, EveryEffectRunsFromTheOldPictureToExactlyTheNewOne) {
    const QImage from = plain(Qt::red), to = plain(Qt::blue);
    std::vector<Effect> all = paintEffects();
    all.insert(all.end(), transitions().begin(), transitions().end());
    for (const Effect& e : all) {
        for (int variant : {0, 1}) {
            QImage out;
            renderFrame(out, e, from, to, 0.0, 10, 0x00FF00, variant);
            if (e.motion != Motion::Instant) {
                EXPECT_EQ(out, from.convertToFormat(QImage::Format_RGB32)) << e.number;
            }
            renderFrame(out, e, from, to, 1.0, 10, 0x00FF00, variant);
            EXPECT_EQ(out, to) << e.number;
            renderFrame(out, e, from, to, 0.5, 10, 0x00FF00, variant);
            if (e.motion == Motion::Instant) {
                EXPECT_EQ(out, to) << e.number;
            } else {
                EXPECT_NE(out, from) << e.number;
                EXPECT_NE(out, to) << e.number;
            }
        }
    }
}

// An unknown paint number such as 12345 falls back to an instant cut but still reports 12345. An
// unknown style such as 9999 gives variant 0.
TEST(SlideEffects, UnknownNumbersPaintAtOnceAndKeepTheirNumber) {
    EXPECT_EQ(paintEffect(12345).motion, Motion::Instant);
    EXPECT_EQ(paintEffect(12345).number, 12345);
    EXPECT_EQ(paintEffect(13001).motion, Motion::Wipe);
    EXPECT_EQ(transition(4000).motion, Motion::Crossfade);
    EXPECT_EQ(transition(1000).motion, Motion::Instant);
    EXPECT_EQ(styleVariant(1, 4001, 1), 1);
    EXPECT_EQ(styleVariant(1, 9999, 1), 0) << "an unknown style takes the first variant";
    EXPECT_EQ(styleVariant(2, 4001, 2), 1);
}

// Steps the painter's clock by hand. The crossfade transition 4000 runs from 0 to 500, where
// notification "0,1" comes. That handler cuts value1 to 2, so each of the two 13007 passes then
// lasts 200 ms, ending at 700 and 900.
TEST(SlideEffects, PainterPlaysTheTransitionThenThePassesWithNotifications) {
    EffectPainter painter;
    qint64 now = 0;
    painter.setClock([&] { return now; });
    painter.settings.transitionEffect = 4000;
    painter.settings.transitionKind = 1;
    painter.settings.paintEffect = 13007;
    painter.settings.passCount = 2;
    painter.settings.value1 = 5;
    QStringList notes;
    QObject::connect(&painter, &EffectPainter::passNotification, [&](int p, int h) {
        notes << QStringLiteral("%1,%2").arg(p).arg(h);
        if (p == 0 && h == 1) painter.settings.value1 = 2; // the passes take 200 ms
    });
    bool done = false;
    QObject::connect(&painter, &EffectPainter::finished, [&] { done = true; });
    const QImage from = plain(Qt::red), to = plain(Qt::blue);
    painter.start(from, to, 0);
    painter.tick();
    // At time 0 the frame is still the old picture; by 250 the crossfade has changed it.
    EXPECT_EQ(painter.frame(), from);
    now = 250;
    painter.tick();
    EXPECT_NE(painter.frame(), from);
    now = 500;
    painter.tick();
    EXPECT_EQ(notes, QStringList{"0,1"});
    now = 600;
    painter.tick();
    // At 600 the first pass is only halfway through, so the painter is still running.
    EXPECT_TRUE(painter.running());
    now = 700;
    painter.tick();
    now = 900;
    painter.tick();
    EXPECT_TRUE(done);
    EXPECT_EQ(notes, (QStringList{"0,1", "1,0", "1,1", "2,0"}));
    EXPECT_EQ(painter.log, (QStringList{"transition 4000", "pass 0 13007", "pass 1 13007"}));
    EXPECT_EQ(painter.frame(), to);
}

// A wipe set to a long value1 is stopped 100 ms in, so the painter is no longer running and its
// frame is the target picture.
TEST(SlideEffects, StopCutsToTheLastFrame) {
    EffectPainter painter;
    qint64 now = 0;
    painter.setClock([&] { return now; });
    painter.settings.paintEffect = 13001;
    painter.settings.value1 = 30;
    const QImage to = plain(Qt::blue);
    painter.start(plain(Qt::red), to, 0);
    now = 100;
    painter.tick();
    painter.stop();
    EXPECT_FALSE(painter.running());
    EXPECT_EQ(painter.frame(), to);
}

// With outer 3 and inner 2 the frame is 7 wide. Its outer bevel is lit at x 0 and shaded on the
// right edge at x 39, the frame colour is at x 3, the inner shadow at x 5, and the centre stays
// black.
TEST(SlideEffects, FrameStyleFiveDrawsTheBevelsInTheirColours) {
    SlideFrame f;
    f.style = 5;
    f.outer = 3;
    f.inner = 2;
    EXPECT_EQ(f.width(), 7);
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::black);
    drawFrame(img, img.rect(), f);
    EXPECT_EQ(img.pixelColor(0, 10), kv::toQColor(f.outerHi));
    EXPECT_EQ(img.pixelColor(39, 10), kv::toQColor(f.outerShadow));
    EXPECT_EQ(img.pixelColor(3, 10), kv::toQColor(f.frameColor));
    EXPECT_EQ(img.pixelColor(5, 10), kv::toQColor(f.innerShadow));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::black));
    // Style 0 draws no frame, so its width is 0.
    f.style = 0;
    EXPECT_EQ(f.width(), 0);
}
