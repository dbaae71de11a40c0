// Text in relief where the toolkit draws the text (tab captions, tool bars, the menu bar), the tool bars'
// looks, and the message grid's colours and lines.
#include "platform/widgets/flexgrid.h"
#include "platform/widgets/reliefstyle.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "testenv.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// How many pixels of a picture have exactly this colour.
int count(const QImage& image, const QColor& c) {
    // Converting once means pixel() gives plain RGB values whatever format the grab came in.
    // QColor built from a QRgb is always opaque, so a pixel counts only when its red, green and
    // blue match c.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == c) ++n;
    return n;
}

// A label drawn by a style: white back, black text.
QImage labelDrawnWith(QStyle* style) {
    // The label's own palette fixes a white ground and black text, so pixel counts in the relief
    // checks depend only on what the style draws. Called with null, it gives the flat reference
    // picture.
    QLabel label(QStringLiteral("Relief Text"));
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(pal);
    // Without auto fill the Window colour is not painted behind the text, so untouched pixels
    // would not reliably be white and counting white would not measure the ink.
    label.setAutoFillBackground(true);
    label.setStyle(style);
    // Each picture has the same fixed size, so inked counts and whole-image comparisons between
    // styles line up pixel for pixel.
    label.resize(120, 30);
    return label.grab().toImage();
}

} // namespace

// ReliefTextStyle::forTextStyle gives null for TextFlat and for 5 and -1. Every value from
// TextRaisedLight to TextLoweredHeavy gives a ReliefTextStyle that reports that same value back,
// and asking again returns the same pointer.
TEST(ReliefTextStyle, OneStylePerReliefAndNoneForFlat) {
    EXPECT_EQ(ReliefTextStyle::forTextStyle(TextFlat), nullptr);
    EXPECT_EQ(ReliefTextStyle::forTextStyle(5), nullptr);
    EXPECT_EQ(ReliefTextStyle::forTextStyle(-1), nullptr);
    // Walks every relief value between the first raised and the last lowered one, so a gap in that
    // range fails at the ASSERT with the value printed.
    for (int s = TextRaisedLight; s <= TextLoweredHeavy; ++s) {
        auto* style = qobject_cast<ReliefTextStyle*>(ReliefTextStyle::forTextStyle(s));
        ASSERT_NE(style, nullptr) << s;
        EXPECT_EQ(style->textStyle(), s);
        EXPECT_EQ(ReliefTextStyle::forTextStyle(s), style) << "shared";
    }
}

TEST(ReliefTextStyle, DrawsTheReliefAroundTheText) {
    // The relief adds shading beside the letters, so more of the label is not background.
    auto inked = [](const QImage& img) { return img.width() * img.height() - count(img, Qt::white); };
    const QImage flat = labelDrawnWith(nullptr);
    const QImage raised = labelDrawnWith(ReliefTextStyle::forTextStyle(TextRaisedLight));
    const QImage heavy = labelDrawnWith(ReliefTextStyle::forTextStyle(TextRaisedHeavy));
    const QImage lowered = labelDrawnWith(ReliefTextStyle::forTextStyle(TextLoweredLight));
    // Light relief must add more than 20 non-white pixels over the flat label, and heavy must add
    // more again. Raised and lowered only need to differ as pictures, because their counts may be
    // alike.
    EXPECT_GT(inked(raised), inked(flat) + 20);
    EXPECT_GT(inked(heavy), inked(raised));
    EXPECT_NE(raised, lowered) << "raised and lowered shade opposite sides";
}

// TabStrip keeps one caption relief for its tab bar. setCaptionStyle3D reports whether it took the
// value, and a refused value leaves the current one unchanged.
TEST(TabStripCaptions, TakeAReliefAndRefuseOthers) {
    TabStrip strip;
    strip.addTab(QStringLiteral("A"), QStringLiteral("First Tab"), QString(), new QWidget);
    strip.addTab(QStringLiteral("B"), QStringLiteral("Second Tab"), QString(), new QWidget);
    strip.resize(300, 100);
    // Grabbed before any relief is set, so it is the reference the strip must return to once the
    // relief is set back to TextFlat.
    const QImage flat = strip.tabBar()->grab().toImage();
    EXPECT_EQ(strip.captionStyle3D(), TextFlat);
    EXPECT_TRUE(strip.setCaptionStyle3D(TextRaisedHeavy));
    EXPECT_EQ(strip.captionStyle3D(), TextRaisedHeavy);
    EXPECT_NE(strip.tabBar()->grab().toImage(), flat);
    EXPECT_FALSE(strip.setCaptionStyle3D(5));
    EXPECT_FALSE(strip.setCaptionStyle3D(-1));
    EXPECT_EQ(strip.captionStyle3D(), TextRaisedHeavy) << "kept";
    EXPECT_TRUE(strip.setCaptionStyle3D(TextFlat));
    // Back on TextFlat the tab bar must match the first grab pixel for pixel, so setting a relief
    // leaves no trace once it is removed.
    EXPECT_EQ(strip.tabBar()->grab().toImage(), flat) << "flat again";
    EXPECT_NE(strip.pageArea(), nullptr);
    // The panel passed to addTab must end up inside pageArea, not directly under the strip.
    EXPECT_TRUE(strip.pageArea()->isAncestorOf(strip.panel(1)));
}

namespace {

// One tool bar holding a button and a label, plus a menu bar with one menu, drawn white on black.
// The window is shown so grabs and widgetForAction work on laid-out widgets.
class BarLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<QMainWindow>();
        comp = new ToolBarComp(host.get(), QStringLiteral("ToolBarComp1"));
        comp->addTool({"ID_Print", "Print", ToolKind::Button, "General", "", "", ""});
        comp->addTool({"ID_Status", "Status Text", ToolKind::Label, "General", "", "", ""});
        comp->addTool({"ID_mnuFile", "&File", ToolKind::Menu, "Menu", "", "", ""});
        comp->defineBar(1, "ToolBar1", {"ID_Print", "ID_Status"});
        comp->defineMenuBar(2, "MenuBar1", {"ID_mnuFile"});
        // Black as the second colour is what the shaded-bar check compares against, so a bar left
        // unpainted would show up there.
        comp->setColors(Qt::white, Qt::black);
        host->resize(400, 120);
        host->show();
    }
    // The button QToolBar made for the ID_Print action. qobject_cast yields null if that widget is
    // not a QToolButton, which the first check guards against.
    QToolButton* button() const {
        return qobject_cast<QToolButton*>(
            comp->toolBar(1)->widgetForAction(comp->action(QStringLiteral("ID_Print"))));
    }
    // The label is looked up by object name on every call, so after defineBar rebuilds bar 1 this
    // grabs the new label, not a deleted one.
    QImage status() const {
        return comp->toolBar(1)->findChild<QLabel*>(QStringLiteral("ID_Status"))->grab().toImage();
    }

    std::unique_ptr<QMainWindow> host;
    ToolBarComp* comp = nullptr;
};

} // namespace

// Bar styles 0, 1 and 2 are accepted. Only style 0 keeps buttons raised (autoRaise off), only
// style 2 puts a qlineargradient into both the tool bar's and the menu bar's style sheets, and 3
// is refused.
TEST_F(BarLookTest, BarStyleSetsButtonsAndShading) {
    EXPECT_TRUE(comp->setBarStyle(0));
    ASSERT_NE(button(), nullptr);
    EXPECT_FALSE(button()->autoRaise()) << "classic bars show every button raised";
    EXPECT_TRUE(comp->setBarStyle(1));
    EXPECT_TRUE(button()->autoRaise());
    EXPECT_FALSE(comp->toolBar(1)->styleSheet().contains(QLatin1String("gradient")));
    EXPECT_TRUE(comp->setBarStyle(2));
    EXPECT_TRUE(comp->toolBar(1)->styleSheet().contains(QLatin1String("qlineargradient")));
    EXPECT_TRUE(host->menuBar()->styleSheet().contains(QLatin1String("qlineargradient")));
    // The shaded bar is painted light at the top, not left black.
    const QImage bar = comp->toolBar(1)->grab().toImage();
    // A pixel 3 in from the right and 2 down must not be the foreground black, so style 2 fills
    // the bar with its gradient rather than leaving it dark.
    EXPECT_NE(QColor(bar.pixel(bar.width() - 3, 2)), QColor(Qt::black));
    EXPECT_FALSE(comp->setBarStyle(3));
    EXPECT_EQ(comp->barStyle(), 2) << "kept";
}

// textStyle3D is kept per bar number. A bar that does not exist or a value like 5 is refused with
// false and the stored relief stays.
TEST_F(BarLookTest, ReliefPerBar) {
    const QImage flat = status();
    EXPECT_TRUE(comp->setTextStyle3D(1, TextRaisedHeavy));
    EXPECT_EQ(comp->textStyle3D(1), TextRaisedHeavy);
    EXPECT_EQ(comp->textStyle3D(2), TextFlat) << "each bar has its own";
    EXPECT_NE(status(), flat);
    EXPECT_FALSE(comp->setTextStyle3D(9, TextRaisedLight)) << "no such bar";
    EXPECT_FALSE(comp->setTextStyle3D(1, 5));
    EXPECT_EQ(comp->textStyle3D(1), TextRaisedHeavy);
    // A bar built again keeps its relief on its new fields.
    comp->defineBar(1, "ToolBar1", {"ID_Status", "ID_Print"});
    EXPECT_NE(status(), flat);
    EXPECT_TRUE(comp->setTextStyle3D(1, TextFlat));
    // Setting TextFlat again gives the exact flat grab, so the relief is fully removed from the
    // rebuilt label.
    EXPECT_EQ(status(), flat);
    EXPECT_TRUE(comp->setTextStyle3D(2, TextLoweredLight));
    EXPECT_EQ(comp->textStyle3D(2), TextLoweredLight);
}

TEST(FlexGridLook, ColoursAndLines) {
    FlexGrid grid;
    grid.setRowCount(3);
    grid.setColumnCount(3);
    // With both headers hidden, viewport pixel (0,0) is the first cell's top-left corner, so cell
    // edges fall at known coordinates.
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    for (int i = 0; i < 3; ++i) {
        // Rows 20 high and columns 40 wide put the first cell at x 0 to 39 and y 0 to 19, which
        // the grid-line probes below rely on.
        grid.setRowHeight(i, 20);
        grid.setColumnWidth(i, 40);
    }
    grid.resize(200, 100);
    // The four colour setters map to the palette roles Base, Text, Highlight and HighlightedText,
    // checked one by one.
    grid.setBackColor(rgbColor(200, 200, 200));
    grid.setForeColor(rgbColor(0, 0, 128));
    grid.setBackColorSel(rgbColor(0, 0, 128));
    grid.setForeColorSel(rgbColor(255, 255, 255));
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(200, 200, 200));
    EXPECT_EQ(grid.palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(grid.palette().color(QPalette::Highlight), QColor(0, 0, 128));
    EXPECT_EQ(grid.palette().color(QPalette::HighlightedText), QColor(255, 255, 255));

    // light is style::reliefLight of the grey back colour, the colour an inset line draws just
    // past the grid line.
    const QColor line(0, 0, 128), light = style::reliefLight(QColor(200, 200, 200));
    grid.setGridColor(rgbColor(0, 0, 128));
    grid.setGridLines(FlexGrid::GridInset);
    QImage img = grid.viewport()->grab().toImage();
    // The first cell's bottom edge is the grid colour, with the light line just below it.
    EXPECT_EQ(QColor(img.pixel(20, 19)), line);
    EXPECT_EQ(QColor(img.pixel(20, 20)), light);
    EXPECT_EQ(QColor(img.pixel(39, 10)), line);
    EXPECT_EQ(QColor(img.pixel(40, 10)), light);

    grid.setGridLines(FlexGrid::GridFlat);
    img = grid.viewport()->grab().toImage();
    // GridFlat keeps the grid-coloured line at y = 19 but draws no light line at y = 20.
    EXPECT_EQ(QColor(img.pixel(20, 19)), line);
    EXPECT_NE(QColor(img.pixel(20, 20)), light);

    grid.setGridLines(FlexGrid::GridNone);
    img = grid.viewport()->grab().toImage();
    // The text and selection colours share this navy, so zero navy pixels also needs the empty
    // cells to paint no text and no selection, as well as no lines.
    EXPECT_EQ(count(img, line), 0);
    // The fixed-cell line style is a separate setting and reads back as set.
    grid.setGridLinesFixed(FlexGrid::GridNone);
    EXPECT_EQ(grid.gridLinesFixed(), FlexGrid::GridNone);
}
