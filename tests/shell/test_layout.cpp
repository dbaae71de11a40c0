// The main window's layout rules, run on sets of controls without a window: the resize rules that matter
// through a table of window sizes, and the placements a small window makes fail.
#include "shell/layout.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace kv;
using namespace kv::layout;

// gtest finds PrintTo through argument-dependent lookup, so these overloads sit in Qt's namespace.
// A failed expectation on QRect, QPoint or QSize then prints readable numbers: QRect(2300, 675,
// 5105, 2555) prints as "(2300,675 5105x2555)".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.left() << "," << r.top() << " " << r.width() << "x" << r.height() << ")";
}
// A point prints as "(x,y)", e.g. the folder button's corner QPoint(6840, 3245) as "(6840,3245)".
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << "," << p.y() << ")";
}
// A size prints as "WxH" with no brackets, e.g. "11500x6025" for the batch frame in a 12000 x 9000
// window.
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << "x" << s.height();
}
QT_END_NAMESPACE

namespace {

// The controls as the tabs are designed (twips, inside their parents).
Controls designed() {
    // Each call builds a fresh set, so a test that moves or hides a control never affects the next
    // test.
    Controls c;
    // The visible flag defaults to true; only the controls hidden at design time pass false, such
    // as List6, Label1(8), List8(1), Text4(1) and Label6(0).
    auto put = [&c](const char* name, int l, int t, int w, int h, bool visible = true) {
        // Each control is stored under its name with its index in brackets, e.g. "List7(0)", and
        // the tests read results back under the same name.
        c.insert(QLatin1String(name), {QRect(l, t, w, h), visible});
    };
    // The six tab frames Frame1(0) to Frame1(5) share one origin and size; the resize code sizes
    // them from the tab panel, as the checks on Frame1(0) and Frame1(2) show.
    for (int i = 0; i < 6; ++i)
        c.insert(QStringLiteral("Frame1(%1)").arg(i), {QRect(0, 0, 8220, 6090), true});
    // The media tab follows: the player on the left, the play-list panel Frame3 and the two check
    // boxes along the bottom. The player's bottom edge, 90 + 3675 = 3765, is the line the check
    // boxes must stay below.
    put("SSFrame2", 180, 180, 7845, 5685);
    put("MediaPlayer1", 135, 90, 3585, 3675);
    put("Frame3", 3960, 45, 3750, 4840);
    put("CHKVIDEOLOOP", 135, 5220, 2715, 285);
    put("CHKVIDEOPLAYLIST", 2925, 5220, 2490, 285);
    // The slide-show tab runs from here to SSHelpBtn: two lists on the left and a right-hand
    // column whose left edges resizeSlideShowTab places at fixed offsets from the divider Frame6.
    put("List7(0)", 900, 810, 2670, 3375);
    put("List7(1)", 900, 4230, 2670, 1035);
    put("Frame6", 3960, 315, 60, 5010);
    put("Label2(1)", 4500, 225, 2895, 465);
    put("Label2(2)", 4455, 5400, 1590, 465);
    put("CMBSSTIME", 4600, 765, 2760, 315);
    put("CMBSSPASS", 4600, 1395, 2805, 315);
    put("RDEFFECT(0)", 4590, 1080, 1725, 285);
    put("RDEFFECT(1)", 6390, 1080, 1635, 285);
    put("SSPaintBtn", 4410, 1845, 1230, 405);
    put("SSTransitionEffectBtn", 6120, 1845, 1590, 405);
    put("SSViewBtn", 4545, 2430, 435, 435);
    put("SSOpenPictBtn", 4545, 2880, 435, 435);
    put("Image4", 5265, 2340, 2085, 1410);
    put("Text2(0)", 5220, 4050, 600, 375);
    put("Text2(1)", 6030, 4050, 600, 375);
    put("Text2(2)", 7020, 4050, 600, 375);
    put("Text2(3)", 6030, 4455, 600, 375);
    put("Text2(4)", 7020, 4455, 600, 375);
    put("SSHScroll1(0)", 5850, 4925, 900, 195);
    put("SSHScroll1(1)", 6885, 4925, 900, 195);
    put("CHKFRAME", 4140, 4455, 1455, 330);
    put("Label3(0)", 4230, 4050, 915, 330);
    put("Label3(1)", 5985, 3780, 645, 285);
    put("Label3(2)", 6975, 3780, 645, 285);
    put("Label3(3)", 4095, 4860, 1680, 285);
    put("Label3(4)", 6120, 5085, 375, 285);
    put("Label3(5)", 7155, 5085, 375, 285);
    put("SSSaveBtn", 6435, 5400, 435, 435);
    put("SSRunBtn", 6930, 5400, 435, 435);
    put("SSHelpBtn", 7425, 5400, 435, 435);
    // The e-mail tab's address boxes Text3(0) to Text3(3) are 400 twips apart, with tops 225, 625,
    // 1025 and 1425. The QByteArray from toLatin1() is a temporary that lives to the end of the
    // full expression, so constData() stays valid for the whole put call.
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("Text3(%1)").arg(i).toLatin1().constData(), 3825, 225 + i * 400, 4600, 310);
    put("Text3(4)", 3825, 4815, 3255, 310);
    put("List5", 3825, 3150, 4600, 1620);
    // List6 starts hidden; emailTab gives it the same rectangle as List5, so the history takes the
    // list's place.
    put("List6", 2970, 5445, 1230, 450, false);
    // MSFlexGrid1 sits inside SSFrame4, so the labels below the grid count the frame's top of 720
    // plus the grid's own top of 45.
    put("SSFrame4", 180, 720, 2670, 3390);
    put("MSFlexGrid1", 45, 45, 2600, 3300);
    put("OpenZipBtn", 7130, 4815, 420, 420);
    put("EMailHelpBtn", 7605, 4815, 420, 420);
    put("ExitEMailBtn", 8055, 4815, 420, 420);
    put("CHKOMITZIP", 3825, 5130, 4335, 420);
    put("Label1(4)", 2925, 3165, 855, 285);
    put("Label1(5)", 360, 4275, 2400, 285);
    put("Label1(7)", 2340, 4795, 1440, 285);
    // Label1(8) starts hidden; LabelsHideWhereTheyWouldOverlap makes it visible to check that
    // Label1(7) then hides.
    put("Label1(8)", 315, 5130, 2535, 285, false);
    // The batch tab. With this 7705 x 4705 frame in rename mode, resizeBatchTab puts every control
    // back at exactly these positions, as the first BatchLayoutTest row traces.
    put("SSFrame6", 180, 825, 7705, 4705);
    put("List8(0)", 2300, 675, 5105, 2555);
    // List8(1) starts hidden with List8(0)'s rectangle, and resizing gives it List8(0)'s new
    // rectangle as well.
    put("List8(1)", 2300, 675, 5105, 2555, false);
    put("Text4(0)", 2300, 3255, 4505, 310);
    put("Text4(1)", 2300, 675, 5105, 310, false);
    put("OpenFolderBtn", 6840, 3245, 405, 405);
    put("Label6(0)", 300, 3615, 7105, 285, false);
    put("Label6(1)", 2300, 330, 5105, 285);
    put("Label6(2)", 150, 3275, 2100, 285);
    put("DstFuncBtn", 2300, 3975, 1500, 405);
    put("DstCancelBtn", 5905, 3975, 1500, 405);
    put("AddRenBtn", 1800, 775, 405, 405);
    put("RenDeleteBtn", 1800, 1205, 405, 405);
    put("RenClearBtn", 1800, 1635, 405, 405);
    // The options tab's four pages SSFrame7(0) to SSFrame7(3) share one rectangle, and optionsTab
    // sizes all four alike.
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("SSFrame7(%1)").arg(i).toLatin1().constData(), 450, 250, 7710, 5005);
    put("OptnApplyBtn", 450, 5355, 1500, 405);
    put("OptnHelpBtn", 6610, 5355, 1500, 405);
    return c;
}

// A window of the given outer size, its tab strip and panels as the window's frame and bars leave them.
Measures window(int W, int H) {
    // Only the numbers the layout code reads are set. The strip is as wide as the window and 1200
    // twips shorter, and the panel starts 375 below the strip's top. For window(9375, 7830) that
    // gives stripH 6630 and panel (0, 375, 9375, 6255).
    Measures m;
    m.W = W;
    m.H = H;
    m.stripW = W;
    m.stripH = H - 1200;
    m.panel = QRect(0, 375, W, m.stripH - 375);
    return m;
}

// These helpers read one control's rectangle, or its visible flag, by its plain name.
QRect rectOf(const Controls& c, const char* name) {
    return c.value(QLatin1String(name)).r;
}
bool shown(const Controls& c, const char* name) {
    return c.value(QLatin1String(name)).visible;
}

} // namespace

// ---- the menu bar's spacer ----

struct SpacerRow {
    const char* what;
    // The window's outer width. The height is fixed at 7830, because only the width decides
    // whether the spacer shows.
    int W;
    bool visible;                 // before
    std::optional<bool> expected; // the change asked for
};

// When an instance fails, gtest prints the row's description through this overload instead of a
// byte dump of the struct.
void PrintTo(const SpacerRow& r, std::ostream* os) {
    *os << r.what;
}

class SpacerTest : public ::testing::TestWithParam<SpacerRow> {};

TEST_P(SpacerTest, ShownFrom8000TwipsOn) {
    const SpacerRow& r = GetParam();
    Measures m = window(r.W, 7830);
    m.spacerVisible = r.visible;
    // An empty control set is enough, because the spacer rule reads only the measures.
    Controls c;
    // formResize reports a change only when the spacer must flip. At 7999 a shown spacer gives
    // false and a hidden one gives nullopt. From 8000 on a hidden spacer gives true and a shown
    // one nullopt.
    EXPECT_EQ(formResize(c, m).spacerVisible, r.expected);
}

// The rows test both starting states on each side of the 8000 threshold (7999 and 8000), plus one
// far case in each direction.
INSTANTIATE_TEST_SUITE_P(Widths, SpacerTest,
                         ::testing::Values(SpacerRow{"7999 hides a shown spacer", 7999, true, false},
                                           SpacerRow{"7999 leaves a hidden spacer", 7999, false,
                                                     std::nullopt},
                                           SpacerRow{"8000 shows a hidden spacer", 8000, false, true},
                                           SpacerRow{"8000 leaves a shown spacer", 8000, true, std::nullopt},
                                           SpacerRow{"a narrow window hides it", 3000, true, false},
                                           SpacerRow{"a wide window shows it", 15000, false, true}));

// ---- the batch tab ----

struct BatchRow {
    const char* what;
    // The mode letter passed to resizeBatchTab. "R" and "C" put the list's top at 675; "H" puts it
    // at 1050 and takes 375 off its height.
    const char* mode;
    // The size set on SSFrame6 before the call; its left and top stay at 180, 825.
    int frameW, frameH;
    // The top the list must end at, which every control below it hangs from.
    int listTop;
    int listHeight; // -1: left as it was
};

void PrintTo(const BatchRow& r, std::ostream* os) {
    *os << r.what;
}

class BatchLayoutTest : public ::testing::TestWithParam<BatchRow> {};

TEST_P(BatchLayoutTest, ListsAndTheControlsBelowThem) {
    const BatchRow& r = GetParam();
    Controls c = designed();
    // Only the frame's size changes; every other control starts at its designed place.
    c[QStringLiteral("SSFrame6")].r.setSize({r.frameW, r.frameH});
    // Taken before the call, so rows with listHeight -1 can check that the list's height was left
    // alone.
    const int heightBefore = rectOf(c, "List8(0)").height();
    resizeBatchTab(c, QLatin1String(r.mode));

    // A height is applied only when frameH - 2150 (less 375 in "H" mode) is positive. A frame 2150
    // high gives 0 and keeps 2555; a frame 2151 high gives 1.
    const int height = r.listHeight < 0 ? heightBefore : r.listHeight;
    // The list is 2600 narrower than the frame: 7705 gives 5105, the designed width, and the
    // copy-mode frame 12000 gives 9400.
    EXPECT_EQ(rectOf(c, "List8(0)"), QRect(2300, r.listTop, r.frameW - 2600, height));
    EXPECT_EQ(rectOf(c, "List8(1)"), QRect(2300, r.listTop, r.frameW - 2600, height))
        << "the log takes the list's place";
    EXPECT_EQ(rectOf(c, "Text4(1)").width(), r.frameW - 2600);
    // In rename mode on the designed frame, 675 + 2555 + 25 = 3255, which is Text4(0)'s designed
    // top.
    const int targetTop = r.listTop + height + 25;
    EXPECT_EQ(rectOf(c, "Text4(0)"), QRect(2300, targetTop, r.frameW - 3200, 310));
    // The folder button sits 35 past the target box's right end and 10 above its top: 2300 + 4505
    // + 35 = 6840 and 3255 - 10 = 3245, both as designed.
    EXPECT_EQ(rectOf(c, "OpenFolderBtn").topLeft(), QPoint(2300 + r.frameW - 3200 + 35, targetTop - 10));
    EXPECT_EQ(rectOf(c, "Label6(1)").width(), r.frameW - 2600);
    // Label6(0) goes 50 below the target box, so on the designed frame its top is 3255 + 310 + 50
    // = 3615.
    EXPECT_EQ(rectOf(c, "Label6(0)"), QRect(300, targetTop + 310 + 50, r.frameW - 600, 285));
    EXPECT_EQ(rectOf(c, "Label6(2)").top(), targetTop + 20);
    // The two buttons go 75 below Label6(0): 3615 + 285 + 75 = 3975, their designed top. The
    // cancel button's left is 7705 - 1800 = 5905.
    const int buttons = targetTop + 310 + 50 + 285 + 75;
    EXPECT_EQ(rectOf(c, "DstFuncBtn").top(), buttons);
    EXPECT_EQ(rectOf(c, "DstCancelBtn").topLeft(), QPoint(r.frameW - 1800, buttons));
    // The three small buttons beside the list stack down from 100 below its top, each 405 high
    // with 25 between. On the designed frame their tops are 775, 1205 and 1635.
    EXPECT_EQ(rectOf(c, "AddRenBtn").top(), r.listTop + 100);
    EXPECT_EQ(rectOf(c, "RenDeleteBtn").top(), r.listTop + 100 + 405 + 25);
    EXPECT_EQ(rectOf(c, "RenClearBtn").top(), r.listTop + 100 + 2 * (405 + 25));
}

// In "H" mode on a frame 2500 high the height would be 2500 - 2150 - 375 = -25, so the list keeps
// 2555 while its top still moves to 1050.
INSTANTIATE_TEST_SUITE_P(
    Modes, BatchLayoutTest,
    ::testing::Values(BatchRow{"rename mode", "R", 7705, 4705, 675, 4705 - 2150},
                      BatchRow{"copy mode, wider frame", "C", 12000, 6000, 675, 6000 - 2150},
                      BatchRow{"HTML pages sit 375 lower and shorter", "H", 7705, 4705, 1050,
                               4705 - 2150 - 375},
                      BatchRow{"HTML on a low frame keeps the list's height", "H", 7705, 2500, 1050, -1},
                      BatchRow{"a frame exactly 2150 high keeps it", "R", 7705, 2150, 675, -1},
                      BatchRow{"one twip more sizes it", "R", 7705, 2151, 675, 1}));

// window(12000, 9000) has a panel of 12000 x 7425, so SSFrame6 becomes 11500 x 6025; its position
// is not checked here.
TEST(BatchLayout, TheFrameFollowsTheTabPanel) {
    Controls c = designed();
    Measures m = window(12000, 9000);
    batchFrame(c, m);
    EXPECT_EQ(rectOf(c, "SSFrame6").size(), QSize(m.panel.width() - 500, m.panel.height() - 1400));
}

// ---- the media tab ----

struct MediaRow {
    const char* what;
    int W;
    // Whether the play list starts folded; if so, the test shrinks Frame3 to 420 x 420 and also
    // records the fold in the measures.
    bool folded;
    // The fold request resizeVideoTab must report through its out parameter.
    bool expectFold;
    int frame3Left;
};

void PrintTo(const MediaRow& r, std::ostream* os) {
    *os << r.what;
}

class PlayListPanelTest : public ::testing::TestWithParam<MediaRow> {};

TEST_P(PlayListPanelTest, BesideThePlayerOrFolded) {
    const MediaRow& r = GetParam();
    Controls c = designed();
    // A folded panel is only a 420-twip corner, which is why its left is checked against W - 950
    // rather than against the open panel's width.
    if (r.folded) c[QStringLiteral("Frame3")].r.setSize({420, 420});
    Measures m = window(r.W, 7830);
    m.playListFolded = r.folded;
    // fold starts false, so a row expecting false shows that the call did not ask for a fold.
    bool fold = false;
    // A false return means a placement failed partway, which StopsAtTheFirstPlacementThatFails
    // covers; here every placement must succeed.
    ASSERT_TRUE(resizeVideoTab(c, m, fold));
    // The open panel fits while W - 3750 reaches the player's right edge of 3720. At W = 7470 it
    // stays beside the player; at 7469 the gap is 3719 and a fold is asked for. A panel that is
    // already folded never asks again, even in a window 12000 wide.
    EXPECT_EQ(fold, r.expectFold);
    // An open panel goes to W - 4450, even in the call that asks for the fold (7469 gives 3019). A
    // folded panel goes to W - 950.
    EXPECT_EQ(rectOf(c, "Frame3").left(), r.frame3Left);
}

// The player's right edge is 135 + 3585 = 3720; the open panel is 3750 wide.
INSTANTIATE_TEST_SUITE_P(
    Widths, PlayListPanelTest,
    ::testing::Values(MediaRow{"wide window: beside the player", 9375, false, false, 9375 - 3750 - 700},
                      MediaRow{"just room for both", 7470, false, false, 7470 - 3750 - 700},
                      MediaRow{"one twip less folds it", 7469, false, true, 7469 - 3750 - 700},
                      MediaRow{"narrow window folds it", 5000, false, true, 5000 - 3750 - 700},
                      MediaRow{"folded: the corner of the tab", 5000, true, false, 5000 - 950},
                      MediaRow{"growing again does not unfold it", 12000, true, false, 12000 - 950}));

TEST(MediaLayout, FramesAndCheckBoxesFollowTheTabPanel) {
    Controls c = designed();
    const Measures m = window(9375, 7830);
    bool fold = false;
    ASSERT_TRUE(resizeVideoTab(c, m, fold));
    // With a 9375 x 6255 panel, Frame1(0) becomes 9315 x 6205 at (15, 15).
    EXPECT_EQ(rectOf(c, "Frame1(0)"), QRect(15, 15, m.panel.width() - 60, m.panel.height() - 50));
    const QRect frame = rectOf(c, "SSFrame2");
    // SSFrame2 is Frame1(0) less 365 by 350, here 8950 x 5855.
    EXPECT_EQ(frame.size(), QSize(m.panel.width() - 60 - 365, m.panel.height() - 50 - 350));
    // Both check boxes sit 350 above SSFrame2's bottom, here at top 5505.
    EXPECT_EQ(rectOf(c, "CHKVIDEOLOOP").top(), frame.height() - 350);
    EXPECT_EQ(rectOf(c, "CHKVIDEOPLAYLIST").top(), frame.height() - 350);
    EXPECT_TRUE(shown(c, "CHKVIDEOLOOP"));
}

TEST(MediaLayout, CheckBoxesHideWhenTheyWouldReachIntoThePlayer) {
    // The player ends at 90 + 3675 = 3765; the boxes' top minus 50 must not be above that.
    for (const auto& [frameHeight, visible] :
         {std::pair{3765 + 50 + 350, true}, std::pair{3765 + 49 + 350, false}}) {
        Controls c = designed();
        Measures m = window(9375, 7830);
        // SSFrame2's height is the panel less 50 and 350, so the panel is set 400 higher than the
        // wanted frame. A frame of 4165 puts the boxes' top at 3815; 3815 - 50 is 3765, exactly
        // the player's bottom, so they show. One twip lower hides them.
        m.panel.setHeight(frameHeight + 350 + 50);
        bool fold = false;
        ASSERT_TRUE(resizeVideoTab(c, m, fold));
        EXPECT_EQ(shown(c, "CHKVIDEOLOOP"), visible) << frameHeight;
        EXPECT_EQ(shown(c, "CHKVIDEOPLAYLIST"), visible) << frameHeight;
    }
}

TEST(MediaLayout, StopsAtTheFirstPlacementThatFails) {
    Controls c = designed();
    Measures m = window(9375, 7830);
    m.panel.setHeight(300); // the frame would be negative
    // This snapshot shows that controls after the failure keep their designed rectangles.
    const Controls before = c;
    bool fold = false;
    EXPECT_FALSE(resizeVideoTab(c, m, fold));
    // Frame1(0) is placed first and gets 300 - 50 = 250. SSFrame2 would get 300 - 400 = -100, so
    // the call returns false there and leaves SSFrame2 and everything after it as they were.
    EXPECT_EQ(rectOf(c, "Frame1(0)").height(), 250) << "placements before the failure stay";
    EXPECT_EQ(rectOf(c, "SSFrame2"), rectOf(before, "SSFrame2"));
    EXPECT_EQ(rectOf(c, "CHKVIDEOLOOP"), rectOf(before, "CHKVIDEOLOOP"))
        << "the rest waits for the next resize";
    EXPECT_EQ(rectOf(c, "Frame3"), rectOf(before, "Frame3"));

    // A missing player ends it before the boxes' visibility.
    Controls noPlayer = designed();
    noPlayer.remove(QStringLiteral("MediaPlayer1"));
    // The box is hidden beforehand, so a call that reached the visibility step would show up as a
    // change.
    noPlayer[QStringLiteral("CHKVIDEOLOOP")].visible = false;
    EXPECT_FALSE(resizeVideoTab(noPlayer, window(9375, 7830), fold));
    EXPECT_FALSE(shown(noPlayer, "CHKVIDEOLOOP"));
    // A call that stops early never raises the fold request.
    EXPECT_FALSE(fold);
}

// ---- the slide-show tab ----

TEST(SlideShowLayout, RightColumnKeepsItsOffsetsFromTheDivider) {
    Controls c = designed();
    // The divider's x is Frame1(1)'s width less 5000, so a width of 9000 gives 4000.
    c[QStringLiteral("Frame1(1)")].r.setWidth(9000);
    resizeSlideShowTab(c);
    const int x = 4000;
    const std::pair<const char*, int> lefts[] = {{"Frame6", x},
                                                 {"Label2(1)", x + 1150},
                                                 {"CMBSSTIME", x + 1200},
                                                 {"CMBSSPASS", x + 1200},
                                                 {"RDEFFECT(0)", x + 800},
                                                 {"RDEFFECT(1)", x + 800 + 1725 + 150},
                                                 {"SSPaintBtn", x + 1000},
                                                 {"SSTransitionEffectBtn", x + 1000 + 1230 + 500},
                                                 {"SSViewBtn", x + 1100},
                                                 {"SSOpenPictBtn", x + 1100},
                                                 {"Image4", x + 1100 + 600},
                                                 {"Text2(0)", x + 1400},
                                                 {"Text2(1)", x + 2200},
                                                 {"Text2(3)", x + 2200},
                                                 {"Text2(2)", x + 3200},
                                                 {"Text2(4)", x + 3200},
                                                 {"SSHScroll1(0)", x + 2000},
                                                 {"SSHScroll1(1)", x + 2000 + 900 + 150},
                                                 {"CHKFRAME", x + 150},
                                                 {"Label3(0)", x + 400},
                                                 {"Label3(1)", x + 2150},
                                                 {"Label3(2)", x + 3150},
                                                 {"Label3(3)", x + 250},
                                                 {"Label3(4)", x + 2250},
                                                 {"Label3(5)", x + 2000 + 1050 + 250},
                                                 {"Label2(2)", x + 750},
                                                 {"SSSaveBtn", x + 2500},
                                                 {"SSRunBtn", x + 3000},
                                                 {"SSHelpBtn", x + 3500}};
    // Each right-column control keeps a fixed offset from the divider, e.g. RDEFFECT(1) at 4000 +
    // 800 + 1725 + 150 = 6675.
    for (const auto& [name, left] : lefts)
        EXPECT_EQ(rectOf(c, name).left(), left) << name;
    // Both lists take the divider's x less 1100, here 2900 wide.
    EXPECT_EQ(rectOf(c, "List7(0)").width(), x - 1100);
    EXPECT_EQ(rectOf(c, "List7(1)").width(), x - 1100);
}

TEST(SlideShowLayout, NarrowPanelKeepsTheListsButMovesTheColumn) {
    Controls c = designed();
    c[QStringLiteral("Frame1(1)")].r.setWidth(5900); // the divider at 900: the lists would be -200 wide
    resizeSlideShowTab(c);
    // A width of 900 - 1100 = -200 is not applied, so the lists keep their designed 2670; the
    // right column still moves with the divider.
    EXPECT_EQ(rectOf(c, "List7(0)").width(), 2670);
    EXPECT_EQ(rectOf(c, "List7(1)").width(), 2670);
    EXPECT_EQ(rectOf(c, "Frame6").left(), 900);
    EXPECT_EQ(rectOf(c, "SSHelpBtn").left(), 900 + 3500);
}

// Each offset sum is checked on its own. 31600 and 31600 + 1150 = 32750 fit a signed 16-bit int
// and are applied. 31600 + 1200 = 32800 and 31600 + 2500 = 34100 do not, so those controls keep
// their designed lefts. Unlike in the media tab, one skipped placement does not stop the rest.
TEST(SlideShowLayout, SumsBeyondSixteenBitsAreSkipped) {
    Controls c = designed();
    c[QStringLiteral("Frame1(1)")].r.setWidth(36600); // the divider at 31600
    resizeSlideShowTab(c);
    EXPECT_EQ(rectOf(c, "Frame6").left(), 31600);
    EXPECT_EQ(rectOf(c, "Label2(1)").left(), 32750);
    EXPECT_EQ(rectOf(c, "CMBSSTIME").left(), 4600) << "31600 + 1200 does not fit 16 bits";
    EXPECT_EQ(rectOf(c, "SSSaveBtn").left(), 6435);
}

// ---- the e-mail tab ----

TEST(EMailLayout, BoxesListsAndLabelsFollowTheWindow) {
    Controls c = designed();
    // The panel is 10000 wide. List heights come from the outer height H, not the panel: List5 is
    // 8000 - 5800 = 2200 high.
    const Measures m = window(10000, 8000);
    emailTab(c, m);
    // emailButtons runs after emailTab, because the buttons' expected places build on the zip box
    // that emailTab placed.
    emailButtons(c);
    const int pw = m.panel.width();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.value(QStringLiteral("Text3(%1)").arg(i)).r.width(), pw - 4120) << i;
    EXPECT_EQ(rectOf(c, "Text3(4)").width(), pw - 5575);
    EXPECT_EQ(rectOf(c, "List5"), QRect(3825, 3150, pw - 4120, 8000 - 5800));
    EXPECT_EQ(rectOf(c, "List6"), QRect(3825, 3150, pw - 4120, 8000 - 5800)) << "history in the list's place";
    // The zip box goes 50 below List5: 3150 + 2200 + 50 = 5400.
    const int zipTop = 3150 + 2200 + 50;
    EXPECT_EQ(rectOf(c, "Text3(4)").top(), zipTop);
    // The three buttons start 50 past the zip box's right end and sit 15 above it. They are 420
    // wide with 20 between, so their lefts are 8300, 8740 and 9180 and their top is 5385.
    EXPECT_EQ(rectOf(c, "OpenZipBtn").topLeft(), QPoint(3825 + pw - 5575 + 50, 3150 + 2200 + 35));
    EXPECT_EQ(rectOf(c, "EMailHelpBtn").left(), 3825 + pw - 5575 + 50 + 420 + 20);
    EXPECT_EQ(rectOf(c, "ExitEMailBtn").left(), 3825 + pw - 5575 + 50 + 2 * (420 + 20));
    // Below the buttons beside the zip box, which stand taller than the box.
    EXPECT_EQ(rectOf(c, "CHKOMITZIP").top(), 3150 + 2200 + 35 + 420);
    // The grid is H - 4050 = 3950 high and its frame H - 3950 = 4050. Label1(5) goes 75 below the
    // grid: 720 + 45 + 3950 + 75 = 4790. Label1(8) goes 450 lower, at 5240.
    EXPECT_EQ(rectOf(c, "MSFlexGrid1").height(), 8000 - 4050);
    EXPECT_EQ(rectOf(c, "SSFrame4").height(), 8000 - 3950);
    EXPECT_EQ(rectOf(c, "Label1(7)").top(), zipTop - 20);
    EXPECT_EQ(rectOf(c, "Label1(5)").top(), 720 + 45 + 8000 - 4050 + 75);
    EXPECT_EQ(rectOf(c, "Label1(8)").top(), 720 + 45 + 8000 - 4050 + 75 + 450);
    EXPECT_TRUE(shown(c, "Label1(4)"));
    EXPECT_TRUE(shown(c, "Label1(7)"));
}

TEST(EMailLayout, SmallPanelKeepsTheBoxesAndLists) {
    Controls c = designed();
    Measures m = window(4000, 5000);
    // A panel 4120 wide makes the boxes 0 wide, and the list height 5000 - 5800 is negative, so
    // all four controls keep their sizes.
    m.panel.setWidth(4120);
    const Controls before = c;
    emailTab(c, m);
    for (const char* name : {"Text3(0)", "Text3(4)", "List5", "List6"})
        EXPECT_EQ(rectOf(c, name).size(), rectOf(before, name).size()) << name;
    m.panel.setWidth(5575); // the boxes grow; the zip box takes their width until it has a rule of its own
    emailTab(c, m);
    // At 5575 the boxes get 1455 and Text3(4) takes the same width, because its own width, 5575 -
    // 5575 = 0, is not applied.
    EXPECT_EQ(rectOf(c, "Text3(0)").width(), 5575 - 4120);
    EXPECT_EQ(rectOf(c, "Text3(4)").width(), 5575 - 4120);
    // One twip more gives the zip box a positive width of its own, 1.
    m.panel.setWidth(5576);
    emailTab(c, m);
    EXPECT_EQ(rectOf(c, "Text3(4)").width(), 1);
}

TEST(EMailLayout, LabelsHideWhereTheyWouldOverlap) {
    // "Files:" goes when "Attachment Path:" moves above its bottom.
    Controls c = designed();
    Measures m = window(10000, 5900); // the list only 100 high
    emailTab(c, m);
    // The zip box's top is 3150 + 100 + 50 = 3300 and Label1(7) sits 20 above it at 3280. That
    // falls inside Label1(4)'s designed span of 3165 to 3450, so Label1(4) is hidden.
    EXPECT_EQ(rectOf(c, "Label1(7)").top(), 3150 + 100 + 50 - 20);
    EXPECT_FALSE(shown(c, "Label1(4)"));
    EXPECT_TRUE(shown(c, "Label1(7)")) << "the attachments label is hidden";

    // "Attachment Path:" goes while "- Attachments Present -" shows above its bottom.
    c = designed();
    c[QStringLiteral("Label1(8)")].visible = true;
    emailTab(c, window(10000, 11000));
    // With H = 11000, Label1(8) lands at 720 + 45 + 6950 + 75 + 450 = 8240 and Label1(7) at 3150 +
    // 5200 + 50 - 20 = 8380. Label1(8)'s top is above Label1(7)'s bottom of 8665, so Label1(7) is
    // hidden.
    EXPECT_LT(rectOf(c, "Label1(8)").top(), rectOf(c, "Label1(7)").top() + 285);
    EXPECT_FALSE(shown(c, "Label1(7)"));
}

// ---- the options tab ----

TEST(OptionsLayout, PagesAndButtonsFollowTheTabPanel) {
    Controls c = designed();
    // The panel is 12000 x 7425, so every page becomes 11100 x 6325 at (450, 250), and the
    // buttons' top is 250 + 6325 + 100 = 6675.
    Measures m = window(12000, 9000);
    optionsTab(c, m);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.value(QStringLiteral("SSFrame7(%1)").arg(i)).r,
                  QRect(450, 250, m.panel.width() - 900, m.panel.height() - 1100));
    const int top = 250 + m.panel.height() - 1100 + 100;
    EXPECT_EQ(rectOf(c, "OptnApplyBtn").topLeft(), QPoint(450, top));
    // The help button's left is the panel width less 2000, here 10000.
    EXPECT_EQ(rectOf(c, "OptnHelpBtn").topLeft(), QPoint(m.panel.width() - 2000, top));
    // A panel 2000 wide would put the help button at 0, which is not applied, so it keeps 10000.
    m.panel.setWidth(2000);
    optionsTab(c, m);
    EXPECT_EQ(rectOf(c, "OptnHelpBtn").left(), 12000 - 2000) << "kept up to a panel 2000 wide";
}

// ---- the whole handler ----

TEST(FormResize, RunsEveryTabAndSkipsWhatIsMissingOrTooSmall) {
    // A tiny window: every size that comes out negative is skipped, the rest is placed.
    Controls c = designed();
    const Controls before = c;
    // The strip is only 300 high, and the panel is then overridden to 100 high.
    Measures m = window(2000, 1500);
    m.panel = QRect(0, 375, 2000, 100);
    m.spacerVisible = true;
    const Outcome out = formResize(c, m);
    // A width of 2000 is below 8000, so the shown spacer is asked to hide.
    EXPECT_EQ(out.spacerVisible, std::optional<bool>(false));
    // The tab frames take the panel height less 50: 100 - 50 = 50.
    EXPECT_EQ(rectOf(c, "Frame1(2)").height(), 50);
    // The media tab stops at SSFrame2's negative height, so SSFrame2 keeps its designed rectangle.
    EXPECT_EQ(rectOf(c, "SSFrame2"), rectOf(before, "SSFrame2"));
    EXPECT_EQ(rectOf(c, "List7(1)").height(), 1035) << "kept below H = 6501";
    EXPECT_EQ(rectOf(c, "Frame6").height(), 5010) << "kept below H = 2501";
    // Widths are still applied where they come out positive. SSFrame6 is 2000 - 500 = 1500 wide
    // while its height of 100 - 1400 is skipped; the option pages get 2000 - 900 = 1100.
    EXPECT_EQ(rectOf(c, "SSFrame6"), QRect(180, 825, 2000 - 500, 4705)) << "its height kept";
    EXPECT_EQ(rectOf(c, "SSFrame7(0)"), QRect(450, 250, 2000 - 900, 5005)) << "its height kept";
    // The grid's height of 1500 - 4050 is negative, so it keeps 3300.
    EXPECT_EQ(rectOf(c, "MSFlexGrid1").height(), 3300);

    // Only some controls there: the rest is skipped without stopping the others.
    Controls few;
    // Only the batch frame and its list are present; every other tab's controls are absent.
    few.insert(QStringLiteral("SSFrame6"), {QRect(180, 825, 7705, 4705), true});
    few.insert(QStringLiteral("List8(0)"), {QRect(2300, 675, 5105, 2555), true});
    const Measures big = window(9375, 7830);
    // With a 9375 x 6255 panel, the frame becomes 8875 x 4855 and the list 8875 - 2600 = 6275
    // wide, even though every other control is missing.
    formResize(few, big);
    EXPECT_EQ(rectOf(few, "SSFrame6").size(), QSize(big.panel.width() - 500, big.panel.height() - 1400));
    EXPECT_EQ(rectOf(few, "List8(0)").width(), big.panel.width() - 500 - 2600);
    EXPECT_EQ(few.size(), 2) << "nothing is made up";
}

// explorerAndCommon places the explorer's controls from the strip size and the two panes'
// measures. With window(9375, 7830), stripH is 6630, so Splitter1 becomes 9315 x 5280 at (0, 400).
TEST(FormResize, ExplorerRules) {
    Controls c;
    auto put = [&c](const char* n, QRect r) { c.insert(QLatin1String(n), {r, true}); };
    put("Splitter1", QRect(0, 400, 100, 100));
    put("PTxShTree1", QRect(0, 0, 100, 100));
    put("PTxShCombo1", QRect(0, 0, 100, 300));
    put("CMBFILE", QRect(0, 0, 100, 300));
    put("CMBFILEFLTR", QRect(0, 0, 100, 300));
    put("ImagList1", QRect(10, 10, 10, 10));
    put("CollapseBtn", QRect(0, 0, 420, 405));
    put("FldrListBtn", QRect(0, 0, 420, 405));
    Measures m = window(9375, 7830);
    // Pane 1 gives the tree combo its width; pane 2 gives CMBFILE its width and, plus 45, its left
    // of 3145.
    m.pane1Width = 3000;
    m.pane2Left = 3100;
    m.pane2Width = 6000;
    explorerAndCommon(c, m);
    EXPECT_EQ(rectOf(c, "Splitter1"), QRect(0, 400, m.stripW - 60, m.stripH - 1350));
    EXPECT_EQ(rectOf(c, "PTxShTree1").height(), m.stripH - 1350);
    EXPECT_EQ(rectOf(c, "PTxShCombo1").width(), 3000);
    // The filter box goes 60 below the splitter, at 400 + 5280 + 60 = 5740. It is W - 4450 = 4925
    // wide and starts at x 4150.
    const int filterTop = 400 + m.stripH - 1350 + 60;
    EXPECT_EQ(rectOf(c, "CMBFILEFLTR"), QRect(4150, filterTop, 9375 - 4450, 300));
    EXPECT_EQ(rectOf(c, "CollapseBtn").top(), filterTop - 10);
    // Both buttons sit 10 above the filter box; FldrListBtn is 500 to its left, at 3650.
    EXPECT_EQ(rectOf(c, "FldrListBtn").topLeft(), QPoint(4150 - 500, filterTop - 10));
    EXPECT_EQ(rectOf(c, "CMBFILE"), QRect(3145, 0, 6000, 300));
    // ImagList1 is the strip less 75 wide and less 900 high: 9300 x 5730 at (0, 400).
    EXPECT_EQ(rectOf(c, "ImagList1"), QRect(0, 400, m.stripW - 75, m.stripH - 900));
}
