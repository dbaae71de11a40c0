// The gradient panel's picture: where each wash style puts its colours, and the bevels.
#include "platform/widgets/washpanel.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Opaque ARGB values of the start and end colours set by flat(). pixel() returns alpha too, so the
// 0xFF alpha is part of the match.
constexpr QRgb RED = 0xFFFF0000, BLUE = 0xFF0000FF;

// With both bevels flat and zero wide, every pixel belongs to the wash, running from red at the
// start to blue at the end.
WashSettings flat(int style) {
    WashSettings s;
    s.washStyle = style;
    s.innerBevel = s.outerBevel = BEVEL_FLAT;
    s.innerWidth = s.outerWidth = 0;
    s.startColor = rgbColor(255, 0, 0);
    s.endColor = rgbColor(0, 0, 255);
    return s;
}

struct Probe {
    int x, y;
    QRgb colour;
};
struct WashCase {
    const char* what;
    int style;
    std::vector<Probe> probes;
};

class WashStyleTest : public ::testing::TestWithParam<WashCase> {};

TEST_P(WashStyleTest, ColoursStandWhereTheStylePutsThem) {
    const WashCase& c = GetParam();
    // A size of 101 by 51 puts the middle exactly at (50, 25) and the far edges at 100 and 50.
    const QImage img = renderWash(QSize(101, 51), flat(c.style));
    ASSERT_EQ(img.size(), QSize(101, 51));
    for (const Probe& p : c.probes)
        EXPECT_EQ(img.pixel(p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
}

// Horizontal and vertical run from start to end across or down. The cylindrical styles have the
// start colour at both edges and the end colour in the middle, along x for hcylindrical and along
// y for vcylindrical.
INSTANTIATE_TEST_SUITE_P(
    Styles, WashStyleTest,
    ::testing::Values(
        WashCase{"solid", WASH_SOLID, {{0, 0, RED}, {50, 25, RED}, {100, 50, RED}}},
        WashCase{"horizontal", WASH_HORIZONTAL, {{0, 0, RED}, {0, 50, RED}, {100, 0, BLUE}, {100, 50, BLUE}}},
        WashCase{
            "hcylindrical", WASH_HCYLINDRICAL, {{0, 10, RED}, {100, 10, RED}, {50, 0, BLUE}, {50, 50, BLUE}}},
        WashCase{"vertical", WASH_VERTICAL, {{0, 0, RED}, {100, 0, RED}, {0, 50, BLUE}, {100, 50, BLUE}}},
        WashCase{"vcylindrical",
                 WASH_VCYLINDRICAL,
                 {{10, 0, RED}, {10, 50, RED}, {0, 25, BLUE}, {100, 25, BLUE}}}));

TEST(WashPicture, TheRampGoesEvenlyBetweenTheEnds) {
    // With 101 columns, x = 50 is exactly half way. Each channel there is half of 255, 127.5,
    // rounded to 128.
    const QImage img = renderWash(QSize(101, 3), flat(WASH_HORIZONTAL));
    // Half way: each channel half way (rounded).
    EXPECT_EQ(qRed(img.pixel(50, 1)), 128);
    EXPECT_EQ(qBlue(img.pixel(50, 1)), 128);
    // Red never rises from one column to the next, so the ramp has no step back.
    for (int x = 1; x < 101; ++x)
        EXPECT_LE(qRed(img.pixel(x, 1)), qRed(img.pixel(x - 1, 1)));
}

TEST(WashPicture, TheBorderIsALoweredOuterAndARaisedInnerBevel) {
    const QPalette pal = QGuiApplication::palette();
    const QRgb light = pal.color(QPalette::Light).rgb(), dark = pal.color(QPalette::Dark).rgb();
    // If Light and Dark were the same colour, the checks could not tell one bevel side from the
    // other.
    ASSERT_NE(light, dark);
    WashSettings s = flat(WASH_SOLID);
    s.outerBevel = BEVEL_LOWERED;
    s.outerWidth = 2;
    s.innerBevel = BEVEL_RAISED;
    s.innerWidth = 1;
    // The outer width of 2 covers rows 0 and 1 and columns 0 and 1 (49 and 50 at the far sides).
    // The inner bevel takes the next ring at row 2, column 2, row 48 and column 98, and the wash
    // starts at row 3.
    const QImage img = renderWash(QSize(101, 51), s);
    // Outer, lowered: dark along the top and left, light along the bottom and right.
    EXPECT_EQ(img.pixel(50, 0), dark);
    EXPECT_EQ(img.pixel(50, 1), dark);
    EXPECT_EQ(img.pixel(0, 25), dark);
    EXPECT_EQ(img.pixel(50, 50), light);
    EXPECT_EQ(img.pixel(100, 25), light);
    // Inner, raised, just inside: light at the top-left, dark at the bottom-right.
    EXPECT_EQ(img.pixel(50, 2), light);
    EXPECT_EQ(img.pixel(2, 25), light);
    EXPECT_EQ(img.pixel(50, 48), dark);
    EXPECT_EQ(img.pixel(98, 25), dark);
    // The wash inside.
    EXPECT_EQ(img.pixel(50, 3), RED);
    EXPECT_EQ(img.pixel(50, 25), RED);
}

// A bevel with zero width draws nothing even when its style is lowered or raised, so the edge rows
// stay the wash colour.
TEST(WashPicture, WidthsOfNoneDrawNoBevelWhateverTheStyles) {
    WashSettings s = flat(WASH_SOLID);
    s.outerBevel = BEVEL_LOWERED;
    s.innerBevel = BEVEL_RAISED;
    const QImage img = renderWash(QSize(101, 51), s);
    for (int x = 0; x < 101; ++x) {
        ASSERT_EQ(img.pixel(x, 0), RED);
        ASSERT_EQ(img.pixel(x, 50), RED);
    }
}

TEST(WashPicture, AnEmptySizeGivesNoPicture) {
    // Any zero side gives a null image. A single pixel takes the start colour with no division by
    // the zero span.
    EXPECT_TRUE(renderWash(QSize(0, 10), flat(WASH_SOLID)).isNull());
    // One pixel: the start colour, no division by zero.
    EXPECT_EQ(renderWash(QSize(1, 1), flat(WASH_HCYLINDRICAL)).pixel(0, 0), RED);
}

TEST(WashPanelWidget, PaintsTheSamePixelsAsThePicture) {
    WashPanel panel;
    panel.resize(60, 40);
    panel.setWashStyle(WASH_VCYLINDRICAL);
    panel.setStartColor(rgbColor(10, 200, 30));
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The widget's painted pixels must equal renderWash for its own size and settings.
    // setWashStyle refuses 99 and keeps the style it had.
    EXPECT_EQ(shown, renderWash(QSize(60, 40), panel.settings()));
    panel.setWashStyle(99);
    EXPECT_EQ(panel.settings().washStyle, WASH_VCYLINDRICAL);
}

} // namespace
