// The frame's arithmetic without a window: unique captions, the window list, the cascade position, the
// saved geometry's repair, the status labels' layout and the long-path break.
#include "frame/windowlist.h"
#include "core/globals.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each case gives the captions already in the list, the caption expected for a new window on
// /p/a.jpg, and whether that caption differs from the path.
struct CaptionCase {
    const char* what;
    QStringList open; // captions of the open windows, in list order
    const char* expected;
    bool changed;
};

class UniqueCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// The count passed is the whole list's size, so every given caption counts as open.
TEST_P(UniqueCaptionTest, GivesACaptionNoOpenWindowUses) {
    const CaptionCase& c = GetParam();
    const UniqueCaption u =
        makeUniqueCaption(QStringLiteral("/p/a.jpg"), c.open, static_cast<int>(c.open.size()));
    EXPECT_EQ(u.caption, QString::fromLatin1(c.expected)) << c.what;
    EXPECT_EQ(u.changed, c.changed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueCaptionTest,
    ::testing::Values(CaptionCase{"no window open", {}, "/p/a.jpg", false},
                      CaptionCase{"the path open once", {"/p/a.jpg"}, "/p/a.jpg@1", true},
                      CaptionCase{"open twice", {"/p/a.jpg", "/p/a.jpg@1"}, "/p/a.jpg@2", true},
                      CaptionCase{"letter case differs only", {"/P/A.JPG"}, "/p/a.jpg", false},
                      CaptionCase{"entries out of order", {"/p/a.jpg@1", "/p/a.jpg"}, "/p/a.jpg@2", true},
                      CaptionCase{
                          "a gap after closing the second", {"/p/a.jpg", "/p/a.jpg@2"}, "/p/a.jpg@1", true},
                      CaptionCase{"only a numbered one left", {"/p/a.jpg@1"}, "/p/a.jpg", false},
                      CaptionCase{"other files", {"/p/b.jpg", "/p/a.jpg.x"}, "/p/a.jpg", false}));

TEST(UniqueCaption, LooksOnlyAtTheOpenEntries) {
    // The empty slot after the last entry, and stale text beyond the count, do not count.
    const QStringList lists{"/p/a.jpg@1", "/p/a.jpg"};
    // With a count of 1 only /p/a.jpg@1 is open, so the bare path is free even though it is the
    // second entry.
    EXPECT_EQ(makeUniqueCaption("/p/a.jpg", lists, 1).caption, "/p/a.jpg");
}

// The count is the caller's to keep: each step raises it, resizes the lists to fit, then registers
// at that position.
TEST(ChildWindowList, RegistersInOrderAndClosesUpOnRemoval) {
    ChildWindowLists l;
    int count = 0;
    for (qint64 h : {11, 22, 33}) {
        ++count;
        ResizeChildWindowLists(l, count);
        RegisterChildWindow(l, count, h, QStringLiteral("w%1").arg(h));
    }
    ASSERT_EQ(l.CHILDWIN_HANDLES, (QList<qint64>{11, 22, 33, 0})) << "one empty slot after the last entry";
    // Removal of 22 reports true and moves 33 down into its place; the caller then lowers the
    // count and resizes.
    EXPECT_TRUE(RemoveChildWindowEntry(l, count, 22));
    --count;
    ResizeChildWindowLists(l, count);
    EXPECT_EQ(l.CHILDWIN_HANDLES, (QList<qint64>{11, 33, 0}));
    EXPECT_EQ(l.CHILDWIN_CAPTIONS, (QStringList{"w11", "w33", ""}));
    // The next window registers after the ones left.
    ++count;
    ResizeChildWindowLists(l, count);
    RegisterChildWindow(l, count, 44, "w44");
    EXPECT_EQ(l.CHILDWIN_HANDLES, (QList<qint64>{11, 33, 44, 0}));
    // Nothing is removed here: the count stays 3 and the lists keep their 4 slots.
    EXPECT_FALSE(RemoveChildWindowEntry(l, count, 99)) << "a handle not in the list changes nothing";
    EXPECT_EQ(l.CHILDWIN_HANDLES.size(), 4);
}

// The step down is 150 twips, or the title bar's height where that is more.
TEST(Cascade, StepsOnAndBackNeverBelowZero) {
    // Each row pairs a title bar height with the expected step: 0 and 150 both give 150, while 360
    // and 420 give themselves.
    const double rows[][2] = {{0, 150}, {150, 150}, {360, 360}, {420, 420}};
    for (const auto& [titleBar, step] : rows) {
        SCOPED_TRACE(titleBar);
        EXPECT_EQ(cascadeStepTop(titleBar), step);
        resetGlobals();
        Globals& g = G();
        // Each advance moves the left edge by 200 and the top by the step, so two advances give
        // 400 and 2 × step.
        advanceCascade(g, step);
        advanceCascade(g, step);
        EXPECT_EQ(g.CHILDWIN_LEFT, 400);
        EXPECT_EQ(g.CHILDWIN_TOP, 2 * step);
        retreatCascade(g, step);
        EXPECT_EQ(g.CHILDWIN_LEFT, 200);
        EXPECT_EQ(g.CHILDWIN_TOP, step);
        // Three more retreats from one step in would go below zero; both edges stop at 0 instead.
        for (int i = 0; i < 3; ++i)
            retreatCascade(g, step);
        EXPECT_EQ(g.CHILDWIN_LEFT, 0);
        EXPECT_EQ(g.CHILDWIN_TOP, 0);
    }
}

TEST(FrameGeometry, SavedValuesBroughtIntoRange) {
    struct Case {
        double left, top, height, width;
        double eLeft, eTop, eHeight, eWidth;
    };
    // The first four numbers are saved values and the last four the expected ones. A 500 by 2500
    // size is replaced by 6975 by 7100, while 501 by 2501 is kept. A left of 8801 is lowered to
    // 8800, and a left of -1 becomes 800 with a top of 600. Zero is kept.
    const Case cases[] = {
        {100, 100, 500, 2500, 100, 100, 6975, 7100},      {100, 100, 501, 2501, 100, 100, 501, 2501},
        {8801, 6601, 7000, 8000, 8800, 6600, 7000, 8000}, {-1, -1, 7000, 8000, 800, 600, 7000, 8000},
        {8800, 6600, 7000, 8000, 8800, 6600, 7000, 8000}, {0, 0, 7000, 8000, 0, 0, 7000, 8000},
    };
    for (const Case& c : cases) {
        ProgramOptions o;
        o.FRAMEWIN_LEFT = c.left;
        o.FRAMEWIN_TOP = c.top;
        o.FRAMEWIN_HEIGHT = c.height;
        o.FRAMEWIN_WIDTH = c.width;
        repairFrameGeometry(o);
        EXPECT_EQ(o.FRAMEWIN_LEFT, c.eLeft) << c.left;
        EXPECT_EQ(o.FRAMEWIN_TOP, c.eTop) << c.top;
        EXPECT_EQ(o.FRAMEWIN_HEIGHT, c.eHeight) << c.height;
        EXPECT_EQ(o.FRAMEWIN_WIDTH, c.eWidth) << c.width;
    }
}

TEST(StatusLabels, SpreadAcrossTheFrameWhenWideEnough) {
    StatusLabelRects l = designStatusLabels();
    // 5500 is the largest width that leaves the labels unchanged.
    EXPECT_FALSE(layoutStatusLabels(l, 5500)) << "5500 leaves the labels where they are";
    EXPECT_EQ(l, designStatusLabels());
    // At 5501 the first and last labels widen to 1501 and 1285. Labels are laid out from 15 with
    // gaps of 5, so each left edge follows from the widths before it.
    ASSERT_TRUE(layoutStatusLabels(l, 5501));
    EXPECT_EQ(l[0].width(), 1501);
    EXPECT_EQ(l[3].width(), 1285);
    EXPECT_EQ(l[1].left(), 15 + 1501 + 5);
    EXPECT_EQ(l[2].left(), l[1].left() + 1095 + 5);
    EXPECT_EQ(l[3].left(), l[2].left() + 1395 + 5);
    EXPECT_EQ(l[1].width(), 1095) << "the middle labels keep their widths";
    EXPECT_EQ(l[2].width(), 1395);
}

TEST(StatusLabels, LongPathBreaksAfterTheFirstSlashFromThe15thCharacter) {
    struct Case {
        const char* caption;
        const char* shown;
    };
    // In the first path the slash at index 13 comes too early, so the space goes after the one at
    // index 22. In the second path it goes after the slash at index 15. The third path has no
    // slash that late, so the space goes in front.
    const Case cases[] = {
        {"/home/someone/pictures/holiday/a.jpg", "/home/someone/pictures/ holiday/a.jpg"},
        {"/home/someone/p/x.jpg", "/home/someone/p/ x.jpg"},
        {"/h/s/q/holidaypicturesfromthesummer.jpg", " /h/s/q/holidaypicturesfromthesummer.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakLongCaption(QString::fromLatin1(c.caption)), QString::fromLatin1(c.shown))
            << c.caption;
}

} // namespace
