// The print page's arithmetic: slots, the fit, the fields a layout writes, the bars and the aspect
// adjustment, in exact preview twips.
#include "print/printlayout.h"

#include <gtest/gtest.h>

using namespace kv::printlayout;

namespace {

struct PageCase {
    const char* name;
    int width, height, bits;
    double fields[6]; // height, width, top, left, label top, label left
};

const PageCase PAGES[] = {
    {"true colour fills the width", 800, 600, 24, {1410, 1881, 170, 70, 1669, 70}},
    {"small palette picture counted five times, never enlarged", 100, 80, 8, {400, 500, 676, 761, 1165, 761}},
    {"wide palette picture keeps its aspect", 2000, 500, 8, {470, 1881, 641, 70, 1200, 70}},
};

} // namespace

TEST(PrintLayout, OnePictureFieldsFollowTheFit) {
    const Rect slot = slotFor(1, 1, 300, 0);
    EXPECT_DOUBLE_EQ(slot.height, 2336.625);
    EXPECT_DOUBLE_EQ(slot.width, 2022.75);
    EXPECT_DOUBLE_EQ(slot.left, 76.125);
    EXPECT_DOUBLE_EQ(slot.top, 300);
    for (const PageCase& c : PAGES) {
        const PictureLayout l = layoutPicture(slot, c.width, c.height, c.bits, 1);
        const double got[6] = {l.height, l.width, l.top, l.left, l.labelTop, l.labelLeft};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.fields[i]) << c.name << ", field " << i;
    }
}

TEST(PrintLayout, AvailableSpaceLineShowsWholeTwips) {
    const Rect slot = slotFor(1, 1, 300, 0);
    const PictureLayout l = layoutPicture(slot, 800, 600, 24, 1);
    EXPECT_EQ(availableSpaceText(slot, l.availWidth),
              "Available Space/Image: 2337 x 2023 [1 Inch = 221 Units]");
}

TEST(PrintLayout, PaletteFit) {
    // Fits inside the room: the counted size stays.
    Size s = fitPicture(countedSize(300, 200), 8, 1000, 1000);
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 200);
    // A side under 128 pixels counts five times.
    s = fitPicture(countedSize(100, 1000), 8, 1e6, 1e6);
    EXPECT_EQ(s.width, 500);
    EXPECT_EQ(s.height, 5000);
    // Too tall: both sides shrink alike.
    s = fitPicture({400, 2000}, 4, 1000, 1000);
    EXPECT_DOUBLE_EQ(s.height, 1000);
    EXPECT_DOUBLE_EQ(s.width, 200);
    // True colour always fills one side, also when it is small.
    s = fitPicture({200, 100}, 24, 1000, 1000);
    EXPECT_DOUBLE_EQ(s.width, 1000);
    EXPECT_DOUBLE_EQ(s.height, 500);
    s = fitPicture({100, 200}, 32, 1000, 1000);
    EXPECT_DOUBLE_EQ(s.height, 1000);
    EXPECT_DOUBLE_EQ(s.width, 500);
}

TEST(PrintLayout, RowsAndSlots) {
    const int oneColumn[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int twoColumns[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(rowsFor(n, false), oneColumn[n - 1]) << n;
        EXPECT_EQ(rowsFor(n, true), twoColumns[n - 1]) << n;
    }
    EXPECT_DOUBLE_EQ(slotFor(8, 1, 300, 0).height, 292.078125);
    const Rect two = slotFor(3, 2, 300, 0);
    EXPECT_DOUBLE_EQ(two.width, 935.25);
    EXPECT_EQ(near(two.width + two.left), 1011) << "the second column's offset";
    EXPECT_DOUBLE_EQ(slotFor(3, 2, 300, 1011.375).left, 1087.5);
}

TEST(PrintLayout, SeveralPicturesShareTheLabelRoom) {
    // The top takes a share of the label room, in whole twips as the other fields: with eight pictures
    // the share of 73 twips is 9.125.
    for (const int count : {2, 3, 8}) {
        const Rect slot = slotFor(count, 1, 300, 0);
        const PictureLayout l = layoutPicture(slot, 800, 600, 24, count);
        EXPECT_DOUBLE_EQ(l.top, down(down((l.availHeight - l.fit.height) / 2) + l.labelShare / count))
            << count;
        EXPECT_EQ(number(l.top), QString::number(static_cast<qint64>(l.top))) << count;
        EXPECT_DOUBLE_EQ(l.pictTop, l.top) << count;
    }
}

TEST(PrintLayout, NumbersAndFieldValues) {
    EXPECT_EQ(number(2336.625), "2336.625");
    EXPECT_EQ(number(1881.1575 / 8.5), "221.312647058824");
    EXPECT_EQ(number(-0.0), "0");
    EXPECT_EQ(number(1410), "1410");
    EXPECT_EQ(number(0.1 + 0.2), "0.3");
    const struct {
        const char* text;
        double value;
    } fields[] = {{"  940", 940}, {"12.5cm", 12.5}, {"abc", 0}, {"", 0}, {"-3", -3}, {".5", 0.5}, {"7,5", 7}};
    for (const auto& f : fields) EXPECT_DOUBLE_EQ(fieldValue(QString::fromUtf8(f.text)), f.value) << f.text;
    EXPECT_EQ(near(2.5), 2);
    EXPECT_EQ(near(3.5), 4);
    EXPECT_EQ(down(-0.5), -1);
}

TEST(PrintLayout, BarsOfTheClickedPicture) {
    // The 800 x 600 picture made current: slot left 76.125, top 300.
    const Rect slot{76.125, 300, 2022.75, 2336.625};
    const Rect picture{146.125, 470, 1881, 1410};
    EXPECT_EQ(sizeBarH(picture, slot, 0), 100) << "the right edge reaches past the slot";
    EXPECT_EQ(sizeBarV(picture, slot), 67);
    EXPECT_EQ(positionBarH(picture, slot), 7);
    EXPECT_EQ(positionBarV(picture, slot), 20 + 19 - 10);
    EXPECT_EQ(positionBarV({0, 2000, 10, 0}, slot), std::nullopt) << "a + b is not below 1: the bar keeps its value";
    EXPECT_EQ(positionBarH({2100, 0, 10, 10}, slot), std::nullopt);
    EXPECT_EQ(positionBarH(picture, Rect{}), std::nullopt) << "a zero slot moves no bar";
}

TEST(PrintLayout, AspectAdjustment) {
    // The width changed: the height follows.
    auto r = adjustAspect(935, 1410, 1881, 1410);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->height, 700);
    EXPECT_EQ(r->width, 935);
    EXPECT_EQ(r->baseWidth, 935);
    EXPECT_EQ(r->baseHeight, 700);
    // The height changed: the width follows.
    r = adjustAspect(1881, 705, 1881, 1410);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 940);
    EXPECT_EQ(r->height, 705);
    // Nothing to scale from.
    EXPECT_FALSE(adjustAspect(10, 10, 0, 10));
    EXPECT_FALSE(adjustAspect(10, 10, 10, -1));
}

TEST(PrintLayout, PreviewZoomTakesTheRoomBeyondTheDesign) {
    // A designed panel of 570 x 390 with a 145 x 175 preview.
    const struct {
        const char* what;
        double roomW, roomH, zoom;
    } cases[] = {
        {"as designed", 570, 390, 1},
        {"smaller than designed", 400, 300, 1},
        {"the height is the tighter", 1500, 565, 2},
        {"the width is the tighter", 860, 2000, 3},
        {"no room at all", 0, 0, 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(previewZoom(c.roomW, c.roomH, 570, 390, 145, 175), c.zoom) << c.what;
    EXPECT_DOUBLE_EQ(previewZoom(1000, 1000, 570, 390, 0, 175), 1) << "no preview to grow";
}
