// The display: layout arithmetic as a table, then the widget's painting, units, pointer, scroll bars and
// mouse and key reports.
#include "platform/system/errors.h"
#include "exiffiles.h"
#include "platform/imaging/imagescale.h"
#include "platform/view/imageview.h"
#include "platform/view/imageview_tools.h"
#include "platform/imaging/imaging_codec.h"
#include "waituntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using kv::ImageView;
using kv::ImageViewLayout;

namespace {

// Tests the picture view at two levels. First, ImageViewLayout is plain arithmetic: each
// LayoutCase sets image size, source rectangle, viewport, mode, zoom and scroll position, and
// expects the rectangle the picture is drawn in and the scroll range. Then the ImageView fixture
// paints a 200 by 200 widget and inspects pixels, rendered through grab() or read back from the
// screen. It checks fitting, reduced and smoothed copies, scroll bars and partial repaints during
// drags, frozen repainting, twip units, pointer shapes and mouse and key signals. The last tests
// check choosing and reading a reduced JPEG preview.
struct LayoutCase {
    const char* what;
    QSize image;
    QRect source;
    QSize viewport;
    int mode;
    int zoom;
    QPoint scroll;
    QRectF display;
    QSize range;
};

// The empty fixture exists only so that TEST_P can take LayoutCase parameters.
class ImageViewLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ImageViewLayoutTable, PlacesThePicture) {
    const LayoutCase& c = GetParam();
    // Only the inputs a case names are set; displayRect and scrollRange derive everything from
    // them.
    ImageViewLayout l;
    l.imageSize = c.image;
    l.source = c.source;
    l.viewport = c.viewport;
    l.mode = c.mode;
    l.zoom = c.zoom;
    l.scroll = c.scroll;
    EXPECT_EQ(l.displayRect(), c.display) << c.what;
    EXPECT_EQ(l.scrollRange(), c.range) << c.what;
}

// Worked sums. Fitting 600x300 into 300x300 scales by 0.5 to 300x150, leaving (300 - 150) / 2 = 75
// above. 1000x800 in 400x300 at 100 % scrolls over 600x500, so the request {5000, -3} is clamped
// to {600, 0}. Fitting 30x20 scales by min(10, 15) = 10 to 300x200, with top 50. A 200x100 source
// in 400x400 doubles to 400x200, with top 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageViewLayoutTable,
    ::testing::Values(LayoutCase{"normal, picture smaller than the window: top left, unscaled",
                                 {100, 50},
                                 {},
                                 {400, 300},
                                 kv::PAINTSIZE_NORMAL,
                                 100,
                                 {},
                                 QRectF(0, 0, 100, 50),
                                 {0, 0}},
                      LayoutCase{"normal, zoomed 200 percent",
                                 {100, 50},
                                 {},
                                 {400, 300},
                                 kv::PAINTSIZE_NORMAL,
                                 200,
                                 {},
                                 QRectF(0, 0, 200, 100),
                                 {0, 0}},
                      LayoutCase{"normal, larger than the window: scrolls",
                                 {1000, 800},
                                 {},
                                 {400, 300},
                                 kv::PAINTSIZE_NORMAL,
                                 100,
                                 {50, 60},
                                 QRectF(-50, -60, 1000, 800),
                                 {600, 500}},
                      LayoutCase{"normal, scroll position beyond the range is clamped",
                                 {1000, 800},
                                 {},
                                 {400, 300},
                                 kv::PAINTSIZE_NORMAL,
                                 100,
                                 {5000, -3},
                                 QRectF(-600, 0, 1000, 800),
                                 {600, 500}},
                      LayoutCase{"normal, zoomed down to a quarter",
                                 {1000, 800},
                                 {},
                                 {400, 300},
                                 kv::PAINTSIZE_NORMAL,
                                 25,
                                 {},
                                 QRectF(0, 0, 250, 200),
                                 {0, 0}},
                      LayoutCase{"fit, wide picture in a square window: centred vertically",
                                 {600, 300},
                                 {},
                                 {300, 300},
                                 kv::PAINTSIZE_FIT,
                                 100,
                                 {},
                                 QRectF(0, 75, 300, 150),
                                 {0, 0}},
                      LayoutCase{"fit, tall picture: centred horizontally",
                                 {300, 600},
                                 {},
                                 {300, 300},
                                 kv::PAINTSIZE_FIT,
                                 100,
                                 {},
                                 QRectF(75, 0, 150, 300),
                                 {0, 0}},
                      LayoutCase{"fit enlarges a small picture",
                                 {30, 20},
                                 {},
                                 {300, 300},
                                 kv::PAINTSIZE_FIT,
                                 100,
                                 {},
                                 QRectF(0, 50, 300, 200),
                                 {0, 0}},
                      LayoutCase{"fit ignores the zoom and the scroll bars",
                                 {600, 300},
                                 {},
                                 {300, 300},
                                 kv::PAINTSIZE_FIT,
                                 400,
                                 {100, 100},
                                 QRectF(0, 75, 300, 150),
                                 {0, 0}},
                      LayoutCase{"stretch fills the window",
                                 {600, 300},
                                 {},
                                 {300, 300},
                                 kv::PAINTSIZE_STRETCH,
                                 100,
                                 {},
                                 QRectF(0, 0, 300, 300),
                                 {0, 0}},
                      LayoutCase{"a source rectangle is what gets placed",
                                 {1000, 1000},
                                 QRect(100, 100, 200, 100),
                                 {400, 400},
                                 kv::PAINTSIZE_FIT,
                                 100,
                                 {},
                                 QRectF(0, 100, 400, 200),
                                 {0, 0}},
                      LayoutCase{"a source rectangle outside the picture shows all of it",
                                 {100, 100},
                                 QRect(500, 500, 10, 10),
                                 {100, 100},
                                 kv::PAINTSIZE_NORMAL,
                                 100,
                                 {},
                                 QRectF(0, 0, 100, 100),
                                 {0, 0}},
                      LayoutCase{"no picture: nothing to place",
                                 {},
                                 {},
                                 {100, 100},
                                 kv::PAINTSIZE_FIT,
                                 100,
                                 {},
                                 QRectF(),
                                 {0, 0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // Case descriptions contain spaces and commas, which parameter names may not, so each case
        // is named by its index.
        return std::string("case") + std::to_string(info.index);
    });

// A picture with four coloured quarters.
QImage quarters(int w, int h) {
    // Red top left, green bottom left, blue top right, yellow bottom right; the w - w / 2 and h -
    // h / 2 sizes cover the extra pixel when a side is odd.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 255, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    return img;
}

QImage shown(ImageView& v) {
    // grab() renders the viewport through its own painting, so it also works before the view is
    // shown, as most fixture tests use it. Converting to RGB32 makes pixels comparable with qRgb
    // values.
    return v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each of red, green and blue may differ by up to tolerance, allowing for filtering and rounding;
// alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Every pixel of it tells where it is (to 256 pixels; the blue channel tells the block).
QImage placedPattern(int width, int height) {
    // For example, pixel (300, 10) is qRgb(44, 10, 40): 300 % 256, 10, and block column 1 times
    // 40.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 20));
    return picture;
}

class ImageViewWidget : public ::testing::Test {
  protected:
    // With scroll bars off the viewport keeps the whole 200x200, so grabbed images have that size;
    // the unusual back colour tells background apart from every picture colour used.
    void SetUp() override {
        view.setScrollBars(false);
        view.resize(200, 200);
        view.setBackColor(kv::rgbColor(10, 20, 30));
    }
    // Shows the picture at 100 % with scroll bars, on the screen.
    void showScrolling(const QImage& picture) {
        view.setScrollBars(true);
        view.bitmap().setImage(picture);
        view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        view.setPaintZoomFactor(100);
        view.show();
        // Tests that read from the screen need the window really exposed, not just shown; a
        // failure here ends only this helper.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    ImageView view;
};

TEST_F(ImageViewWidget, FitShowsTheWholePictureCentredOnTheBackColour) {
    // 400x200 fitted into 200x200 halves to 200x100 at top 50, so rows 0 to 49 and 150 to 199 show
    // the back colour, and (20, 70) lies in the top-left quarter.
    view.bitmap().setImage(quarters(400, 200));
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    const QImage s = shown(view);
    ASSERT_EQ(s.size(), QSize(200, 200));
    EXPECT_TRUE(near(s.pixel(5, 5), qRgb(10, 20, 30)));      // above the picture
    EXPECT_TRUE(near(s.pixel(20, 70), qRgb(255, 0, 0)));     // top-left quarter
    EXPECT_TRUE(near(s.pixel(180, 130), qRgb(255, 255, 0))); // bottom-right quarter
    EXPECT_TRUE(near(s.pixel(5, 195), qRgb(10, 20, 30)));
    EXPECT_DOUBLE_EQ(view.DstTop(), 50);
    EXPECT_DOUBLE_EQ(view.DstHeight(), 100);
}

TEST_F(ImageViewWidget, BigPicturesAreShownReducedWithTheRightColours) {
    // Far below half size the view paints from a scaled copy; colours and places must still be right.
    view.bitmap().setImage(quarters(4000, 4000));
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    // The second round repeats the checks on a second paint, after the first paint has already
    // drawn from a scaled copy.
    for (int round = 0; round < 2; ++round) {
        const QImage s = shown(view);
        EXPECT_TRUE(near(s.pixel(40, 40), qRgb(255, 0, 0)));
        EXPECT_TRUE(near(s.pixel(160, 40), qRgb(0, 0, 255)));
        EXPECT_TRUE(near(s.pixel(40, 160), qRgb(0, 255, 0)));
        EXPECT_TRUE(near(s.pixel(160, 160), qRgb(255, 255, 0)));
    }
    // A new picture is shown, not the old copy.
    QImage blue(4000, 4000, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 200));
    view.bitmap().setImage(blue);
    EXPECT_TRUE(near(shown(view).pixel(40, 40), qRgb(0, 0, 200)));
}

// One-pixel black and white stripes: a smooth reduction turns them grey, an unfiltered one keeps them
// black or white.
QImage stripes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // RGB32 rows are 32-bit words, so each scan line can be written as QRgb values directly;
        // even columns are black, odd ones white.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return img;
}

bool waitFor(const std::function<bool()>& done) {
    // Returns false if done has not become true within 60000 ms.
    return kvtest::waitUntil(done, 60000);
}

TEST_F(ImageViewWidget, AStrongReductionShowsTheQuickFrameUntilTheSmoothCopyArrives) {
    const QImage picture = stripes(3000, 1500);
    // The spy counts rescaled signals, which mark the arrival of a smooth copy.
    QSignalSpy arrived(&view, &ImageView::rescaled);
    view.bitmap().setImage(picture);
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);

    // The first paint does not wait for the rescale: the picture unfiltered, stripes still black or white.
    const QImage quick = shown(view);
    EXPECT_EQ(arrived.count(), 0);
    // 3000x1500 fitted into 200x200 gives 200x100 at top 50, so dst.top() + 50 is the picture's
    // middle row.
    const QRect dst = QRectF(view.DstLeft(), view.DstTop(), view.DstWidth(), view.DstHeight()).toRect();
    ASSERT_EQ(dst.size(), QSize(200, 100));
    int pure = 0;
    for (int x = 0; x < 200; ++x) {
        // All 200 pixels must be pure black or white; any grey would mean the quick frame was
        // filtered.
        const QRgb c = quick.pixel(x, dst.top() + 50);
        pure += c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255);
    }
    EXPECT_EQ(pure, 200) << "the quick frame is not filtered";

    // Then the smooth copy, exactly what a smooth rescale of the whole picture gives.
    ASSERT_TRUE(waitFor([&] { return arrived.count() == 1; }));
    EXPECT_FALSE(view.rescalePending());
    const QImage smooth = shown(view).copy(dst);
    // The expected image comes from smoothScaled at the same size, computed apart from the view;
    // reducedCopy, checked below, must give exactly the same pixels.
    const QImage expected = kv::imaging::smoothScaled(picture, dst.size()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(smooth, expected);
    EXPECT_TRUE(near(smooth.pixel(100, 50), qRgb(128, 128, 128), 30)) << "grey once filtered";
    EXPECT_EQ(ImageView::reducedCopy(picture, picture.rect(), dst.size()), expected);

    // A copy still on its way for a picture replaced meanwhile is dropped: the new picture is shown.
    QImage red(3000, 1500, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    // Painting the new stripes starts another rescale; putting red in before that rescale finishes
    // makes its result stale.
    view.bitmap().setImage(stripes(3000, 1500));
    shown(view);
    view.bitmap().setImage(red);
    EXPECT_TRUE(near(shown(view).pixel(100, dst.top() + 50), qRgb(220, 0, 0)));
    // The count reaches at least 2 because the first picture's copy has arrived by now; the final
    // processEvents delivers any queued repaint before the last check.
    ASSERT_TRUE(waitFor([&] { return arrived.count() >= 2 && !view.rescalePending(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown(view).copy(dst), kv::imaging::smoothScaled(red, dst.size()).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ImageViewWidget, APaintBeforeTheEventLoopTakesTheFinishedSmoothCopy) {
    // Drag steps repaint at once, before the event loop tells of the finished copy: each such paint takes
    // the copy instead of showing the quick frame and starting the whole-picture scale again.
    const QImage picture = stripes(3000, 1500);
    QSignalSpy arrived(&view, &ImageView::rescaled);
    view.bitmap().setImage(picture);
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    shown(view);
    QElapsedTimer bound;
    bound.start();
    // Yielding instead of running the event loop lets the rescale finish while its arrival stays
    // queued, hence a count of 0 next.
    while (view.rescalePending() && bound.elapsed() < 60000)
        QThread::yieldCurrentThread();
    ASSERT_FALSE(view.rescalePending());
    ASSERT_EQ(arrived.count(), 0);

    const QRect dst = QRectF(view.DstLeft(), view.DstTop(), view.DstWidth(), view.DstHeight()).toRect();
    const QImage expected = kv::imaging::smoothScaled(picture, dst.size()).convertToFormat(QImage::Format_RGB32);
    // Three repaints in a row stand for drag steps; each must show the smooth copy and start no
    // rescale.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(shown(view).copy(dst), expected) << "step " << step;
        EXPECT_FALSE(view.rescalePending()) << "no new rescale at step " << step;
    }
    // The arrival, told late, still comes once.
    ASSERT_TRUE(waitFor([&] { return arrived.count() == 1; }));
    EXPECT_EQ(shown(view).copy(dst), expected);
}

TEST_F(ImageViewWidget, RepaintOffFreezesTheSmoothPictureNotTheQuickFrame) {
    const QImage picture = stripes(3000, 1500);
    view.bitmap().setImage(picture);
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    shown(view); // the rescale starts; its result is not in before the freeze
    view.setAutoRepaint(false);
    const QRect dst = QRectF(view.DstLeft(), view.DstTop(), view.DstWidth(), view.DstHeight()).toRect();
    // Even though the result was not in before the freeze, the frozen frame is expected to be the
    // smooth copy, not the unfiltered one.
    EXPECT_EQ(shown(view).copy(dst),
              kv::imaging::smoothScaled(picture, dst.size()).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ImageViewWidget, EveryDepthPaints) {
    view.setPaintSizeMode(kv::PAINTSIZE_STRETCH);
    // Depth 0 is tried along with the usual ones. In stretch mode the 50x50 bitmap fills the view,
    // so the centre pixel is the new bitmap's, expected white.
    for (int bits : {1, 4, 8, 16, 24, 32, 0}) {
        view.bitmap().CreateBitmap(50, 50, bits);
        EXPECT_TRUE(near(shown(view).pixel(100, 100), qRgb(255, 255, 255))) << bits;
    }
}

TEST_F(ImageViewWidget, NormalModeZoomsAndScrolls) {
    view.setScrollBars(true);
    view.bitmap().setImage(quarters(100, 100));
    view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
    // At 400 % the 100x100 picture is 400x400, larger than the view, so both bars get a range.
    view.setPaintZoomFactor(400);
    view.show();
    QApplication::processEvents();
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // With the bar at its maximum, the picture's left edge lies left of the viewport.
    EXPECT_LT(view.DstLeft(), 0);
    EXPECT_DOUBLE_EQ(view.DstWidth(), 400);
    // Fit and stretch have no scroll bars.
    view.setPaintSizeMode(kv::PAINTSIZE_FIT);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A zoom of 0 is not stored: the next check reads 1 back.
    view.setPaintZoomFactor(0);
    EXPECT_EQ(view.PaintZoomFactor(), 1);
}

// A drag step at 100 % moves both bars: the shown pixels move once, diagonally (a child of the viewport
// is moved once per move of the view), only the uncovered strips are painted, and what the screen shows
// is the picture at its new place.
TEST_F(ImageViewWidget, ADiagonalDragStepScrollsOnceAndPaintsOnlyTheNewStrips) {
    const QImage picture = placedPattern(600, 500);
    view.setMouseInteraction(true);
    showScrolling(picture);
    QWidget* port = view.viewport();
    // The probe is a child of the viewport that counts how often scrolling moves children: one
    // Move event means both bars' changes were applied as a single scroll.
    QWidget probe(port);
    // Where the move takes it out of the view, so it asks for no paint of its own.
    probe.setGeometry(2, 2, 1, 1);
    probe.show();
    struct Counter : QObject {
        int moves = 0;
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Move) ++moves;
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            // Returning false lets every event still reach its target.
            return false;
        }
    } counter;
    // Paints left over from showing are delivered before the filters go in, so only the drag's
    // events are counted.
    QApplication::processEvents();
    probe.installEventFilter(&counter);
    port->installEventFilter(&counter);
    const QSize size = port->size();

    // Dragging 30 left and 20 up pulls the picture along. Both bars advance, by 30 and 20. The
    // probe goes from (2, 2) to (-28, -18). A right strip 30 wide and a bottom strip 20 high are
    // uncovered.
    const QPoint from(100, 100), to(70, 80);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(port, to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !counter.painted.isEmpty(); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalScrollBar()->value(), 30);
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);
    EXPECT_EQ(counter.moves, 1) << "one move of the shown pixels for both bars";
    EXPECT_EQ(probe.pos(), QPoint(-28, -18));
    const QRegion strips = QRegion(size.width() - 30, 0, 30, size.height()) + QRegion(0, size.height() - 20, size.width(), 20);
    EXPECT_EQ(counter.painted, strips) << "only the uncovered strips are painted";

    // What the screen shows (the moved backing store and the painted strips) is the picture at its new place.
    const QPoint at = port->mapTo(&view, QPoint(0, 0));
    // Reading the screen rather than grab() tests the scrolled pixels themselves: picture pixel p
    // + (30, 20) should appear at p.
    const QImage seen = view.screen()->grabWindow(view.winId(), at.x(), at.y(), size.width(), size.height()).toImage();
    for (const QPoint p : {QPoint(2, 2), QPoint(size.width() / 2, size.height() / 2), QPoint(size.width() - 3, 5),
                           QPoint(4, size.height() - 2), QPoint(size.width() - 2, size.height() - 2)})
        EXPECT_EQ(seen.pixel(p) | 0xff000000, picture.pixel(p + QPoint(30, 20))) << p.x() << "," << p.y();
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
}

// Where the style draws a bar's slider for the bar's present position.
QRect sliderRect(const QScrollBar* bar) {
    // Copies each bar property the style reads, so the rectangle matches what the bar itself would
    // draw.
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.orientation = bar->orientation();
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = bar->sliderPosition();
    o.sliderValue = bar->value();
    o.singleStep = bar->singleStep();
    o.pageStep = bar->pageStep();
    o.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar);
}

// What the screen shows of a child of the view.
QImage onScreen(ImageView& view, const QWidget* child) {
    // Unlike grab(), this reads the window's pixels from the screen, so it shows what partial
    // repaints actually left there.
    const QPoint at = child->mapTo(&view, QPoint(0, 0));
    return view.screen()->grabWindow(view.winId(), at.x(), at.y(), child->width(), child->height()).toImage();
}

int pixelsDiffering(const QImage& a, const QImage& b) {
    // -1 marks a size mismatch; alpha is forced opaque so only colour differences count.
    if (a.size() != b.size()) return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += (a.pixel(x, y) | 0xff000000) != (b.pixel(x, y) | 0xff000000);
    return differ;
}

// How many pixels of what the screen shows of the view's bar differ from a plain scroll bar of the same
// place, range and value painted there in whole by the toolkit.
int pixelsNotAsAPlainBar(ImageView& view, QScrollBar* bar) {
    // The real bar is read before the plain bar covers it.
    const QImage seen = onScreen(view, bar);
    struct PlainBar : QScrollBar {
        using QScrollBar::QScrollBar;
        bool painted = false;
        void paintEvent(QPaintEvent* e) override {
            QScrollBar::paintEvent(e);
            painted = true;
        }
    };
    // The plain bar gets the same geometry, range, steps and value and is raised over the real
    // one; -2 reports that it never painted within 5 s.
    auto* plain = new PlainBar(bar->orientation(), bar->parentWidget());
    plain->setGeometry(bar->geometry());
    plain->setRange(bar->minimum(), bar->maximum());
    plain->setPageStep(bar->pageStep());
    plain->setSingleStep(bar->singleStep());
    plain->setValue(bar->value());
    plain->show();
    plain->raise();
    if (!QTest::qWaitFor([&] { return plain->painted; }, 5000)) return -2;
    QApplication::processEvents();
    const QImage whole = onScreen(view, plain);
    // Removing it and processing events brings the real bar back before anything reads the screen
    // again.
    delete plain;
    QApplication::processEvents();
    return pixelsDiffering(seen, whole);
}

TEST_F(ImageViewWidget, ADragStepRepaintsTheScrollBarsOnlyWhereTheirSlidersMoved) {
    view.setMouseInteraction(true);
    showScrolling(placedPattern(1200, 1000));
    QScrollBar* bars[] = {view.horizontalScrollBar(), view.verticalScrollBar()};
    struct Counter : QObject {
        std::map<QObject*, QRegion> painted;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted[o] += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } counter;
    for (QScrollBar* bar : bars)
        bar->installEventFilter(&counter);
    QWidget* port = view.viewport();
    // Done once both bars have received at least one paint.
    auto paintedAll = [&] { return counter.painted.size() == 2; };

    // The first step leaves the bars' ends (a style may draw the arrows there otherwise).
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    QTest::mouseMove(port, QPoint(120, 130));
    ASSERT_TRUE(QTest::qWaitFor(paintedAll, 5000));
    QApplication::processEvents();
    counter.painted.clear();
    const QRect before[] = {sliderRect(bars[0]), sliderRect(bars[1])};

    // From the press at (150, 150) the pointer has now moved 50 each way, so both bars stand at
    // 50.
    QTest::mouseMove(port, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor(paintedAll, 5000));
    QApplication::processEvents();
    EXPECT_EQ(bars[0]->value(), 50);
    EXPECT_EQ(bars[1]->value(), 50);
    for (int i = 0; i < 2; ++i) {
        QScrollBar* bar = bars[i];
        const QRect now = sliderRect(bar);
        ASSERT_NE(now, before[i]) << i;
        // From the old slider to the new with a bar's thickness more at both ends (for the style's outline),
        // not the whole bar.
        const QRect span = now.united(before[i]);
        const int t = bar->orientation() == Qt::Horizontal ? bar->height() : bar->width();
        const QRect expected = bar->orientation() == Qt::Horizontal
                                   ? QRect(span.left() - t, 0, span.width() + 2 * t, t)
                                   : QRect(0, span.top() - t, t, span.height() + 2 * t);
        // The painted region must be the span of old and new slider, widened by one thickness t at
        // each end and clipped to the bar. For a horizontal bar 15 high whose slider went from x
        // 40..79 to 45..84, that gives x 25 to 99.
        EXPECT_EQ(counter.painted[bar], QRegion(expected.intersected(bar->rect()))) << i;
    }
    for (QScrollBar* bar : bars)
        EXPECT_EQ(pixelsNotAsAPlainBar(view, bar), 0) << bar->orientation();
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
}

TEST_F(ImageViewWidget, APanWindowDragLeavesTheBarsAndThePictureWhereTheViewIs) {
    const QImage picture = placedPattern(1200, 1000);
    showScrolling(picture);
    ASSERT_EQ(view.ShowPanWin(true), 0);
    kv::PanWindow* pan = view.panWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pan));
    // Pressing at the centre of the pan window's frame for the visible part takes hold of it for
    // dragging.
    const QPoint grip = pan->visibleFrame().center().toPoint();
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, grip);
    QWidget* port = view.viewport();
    // Steps that leave the corner, go on and come back part of the way: after each the bars stand where
    // the view shows the picture, and the screen shows the bars and the picture as a whole paint does.
    for (const QPoint step : {QPoint(12, 9), QPoint(20, 16), QPoint(15, 30), QPoint(6, 4)}) {
        QTest::mouseMove(pan, grip + step);
        // The gathered scroll, then the paint it asks for.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QRectF seen = view.visiblePicture();
        EXPECT_GT(seen.left(), 0) << step.x();
        // Each bar must stand at the truncated left or top of the visible part of the picture.
        EXPECT_EQ(view.horizontalScrollBar()->value(), int(seen.left())) << step.x();
        EXPECT_EQ(view.verticalScrollBar()->value(), int(seen.top())) << step.x();
        EXPECT_EQ(pixelsNotAsAPlainBar(view, view.horizontalScrollBar()), 0) << step.x();
        EXPECT_EQ(pixelsNotAsAPlainBar(view, view.verticalScrollBar()), 0) << step.x();
        // Screen and a fresh render of the viewport must agree pixel for pixel; the next check
        // ties pixel (3, 3) to the picture at the visible origin plus 3.
        EXPECT_EQ(pixelsDiffering(onScreen(view, port), port->grab().toImage()), 0) << step.x();
        EXPECT_EQ(port->grab().toImage().pixel(3, 3) | 0xff000000,
                  picture.pixel(QPoint(int(seen.left()) + 3, int(seen.top()) + 3)))
            << step.x();
    }
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, grip + QPoint(6, 4));
    view.ShowPanWin(false);
}

TEST_F(ImageViewWidget, ScrollBarsOnlyWhenThePictureDoesNotFit) {
    // With and without a border: a picture the size of the control needs no bar, and showing the
    // bars must not loop.
    for (int border : {1, 0}) {
        // Each border value gets a fresh view; maximumViewportSize then gives the room with no
        // bars shown.
        ImageView v;
        v.setBorderStyle(border);
        v.setScrollBars(true);
        v.resize(200, 150);
        v.show();
        QApplication::processEvents();
        const QSize area = v.maximumViewportSize();
        v.bitmap().setImage(quarters(area.width(), area.height()));
        QApplication::processEvents();
        EXPECT_EQ(v.horizontalScrollBar()->maximum(), 0) << border;
        EXPECT_EQ(v.verticalScrollBar()->maximum(), 0) << border;
        EXPECT_EQ(v.viewport()->size(), area) << border;
        // One pixel wider: only the horizontal bar, and the vertical range follows the bar's room.
        v.bitmap().setImage(quarters(area.width() + 1, area.height() - 40));
        QApplication::processEvents();
        EXPECT_GT(v.horizontalScrollBar()->maximum(), 0) << border;
        EXPECT_EQ(v.verticalScrollBar()->maximum(), 0) << border;
    }
}

TEST_F(ImageViewWidget, RepaintOffKeepsTheOldPictureUntilForced) {
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QImage green(50, 50, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    view.setPaintSizeMode(kv::PAINTSIZE_STRETCH);
    view.bitmap().setImage(red);
    // With auto repaint off, paints keep the last frame until ForceRepaint. Turning auto repaint
    // back on shows the current bitmap, which is red again by then.
    view.setAutoRepaint(false);
    view.bitmap().setImage(green);
    EXPECT_TRUE(near(shown(view).pixel(100, 100), qRgb(255, 0, 0)));
    view.ForceRepaint();
    EXPECT_TRUE(near(shown(view).pixel(100, 100), qRgb(0, 255, 0)));
    view.bitmap().setImage(red);
    EXPECT_TRUE(near(shown(view).pixel(100, 100), qRgb(0, 255, 0)));
    view.setAutoRepaint(true);
    EXPECT_TRUE(near(shown(view).pixel(100, 100), qRgb(255, 0, 0)));
}

TEST_F(ImageViewWidget, ScaleUnitTurnsPixelsIntoTwips) {
    view.bitmap().setImage(quarters(100, 60));
    // In normal mode at 100 % the destination size equals the source size; the twip figures below
    // show 15 twips per pixel, so 100 pixels become 1500.
    view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
    EXPECT_EQ(view.ScaleMode(), kv::SCALE_PIXELS);
    EXPECT_DOUBLE_EQ(view.DstWidth(), 100);
    EXPECT_DOUBLE_EQ(view.SrcHeight(), 60);
    view.setScaleMode(kv::SCALE_TWIPS);
    EXPECT_DOUBLE_EQ(view.DstWidth(), 1500);
    EXPECT_DOUBLE_EQ(view.SrcHeight(), 900);
    view.SetSrcRect(150, 150, 750, 450); // twips: pixels 10, 10, 50, 30
    view.setScaleMode(kv::SCALE_PIXELS);
    EXPECT_DOUBLE_EQ(view.SrcLeft(), 10);
    EXPECT_DOUBLE_EQ(view.SrcWidth(), 50);
    EXPECT_DOUBLE_EQ(view.DstWidth(), 50);
    // A bitmap of another size shows all of itself again.
    view.bitmap().setImage(quarters(80, 80));
    EXPECT_DOUBLE_EQ(view.SrcWidth(), 80);
    EXPECT_THROW(view.setScaleMode(2), kv::KvError);
    EXPECT_THROW(view.setPaintSizeMode(2), kv::KvError);
}

TEST_F(ImageViewWidget, MousePointerShapes) {
    const struct {
        int pointer;
        Qt::CursorShape shape;
    } cases[] = {{kv::POINTER_DEFAULT, Qt::ArrowCursor},
                 {kv::POINTER_CROSS, Qt::CrossCursor},
                 {kv::POINTER_HOURGLASS, Qt::WaitCursor},
                 {kv::POINTER_IBEAM, Qt::IBeamCursor}};
    for (const auto& c : cases) {
        view.setMousePointer(c.pointer);
        EXPECT_EQ(view.MousePointer(), c.pointer);
        // The pointer setting lands on the viewport, where the cursor is shown over the picture.
        EXPECT_EQ(view.viewport()->cursor().shape(), c.shape);
    }
}

TEST_F(ImageViewWidget, MouseIsReportedInTwips) {
    std::vector<std::array<double, 4>> downs, ups;
    int clicks = 0, doubles = 0;
    QObject::connect(&view, &ImageView::MouseDown, [&](int b, int s, double x, double y) {
        // Stored as button, shift state, x, y, all as doubles so one array type holds the report.
        downs.push_back({double(b), double(s), x, y});
    });
    QObject::connect(&view, &ImageView::MouseUp, [&](int b, int s, double x, double y) {
        ups.push_back({double(b), double(s), x, y});
    });
    QObject::connect(&view, &ImageView::Click, [&] { ++clicks; });
    QObject::connect(&view, &ImageView::DblClick, [&] { ++doubles; });
    // (10, 20) pixels times 15 gives (150, 300) twips. The right button is reported as 2, and
    // Shift with Ctrl as 3. The release, sent with no modifiers, reports 0.
    const QPointF at(10, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.viewport()->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The double click is sent with no press of its own and must still raise one DblClick, while
    // the press and release above raise the one Click.
    QApplication::sendEvent(view.viewport(), &dbl);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (std::array<double, 4>{2, 3, 150, 300}));
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], (std::array<double, 4>{2, 0, 150, 300}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
}

TEST_F(ImageViewWidget, KeysAreReportedWithWindowsKeyCodes) {
    std::vector<int> downs, presses;
    QObject::connect(&view, &ImageView::KeyDown, [&](int k, int) { downs.push_back(k); });
    QObject::connect(&view, &ImageView::KeyPress, [&](int a) { presses.push_back(a); });
    // Keypad plus gives code 107 to KeyDown but the character '+' to KeyPress; space is 32 in
    // both.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    QApplication::sendEvent(&view, &plus);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&view, &space);
    EXPECT_EQ(downs, (std::vector<int>{107, 32}));
    EXPECT_EQ(presses, (std::vector<int>{'+', 32}));

    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } codes[] = {{Qt::Key_Minus, Qt::KeypadModifier, 109}, {Qt::Key_A, Qt::NoModifier, 65},
                 {Qt::Key_F1, Qt::NoModifier, 112},        {Qt::Key_5, Qt::KeypadModifier, 101},
                 {Qt::Key_Escape, Qt::NoModifier, 27},     {Qt::Key_Left, Qt::NoModifier, 37},
                 {Qt::Key_Return, Qt::NoModifier, 13},     {Qt::Key_Delete, Qt::NoModifier, 46}};
    // The same mapping is static: the keypad modifier selects keypad codes, so keypad 5 gives 101
    // while plain A gives 65.
    for (const auto& c : codes)
        EXPECT_EQ(ImageView::vbKeyCode(c.key, c.mods), c.code) << c.key;
}

TEST_F(ImageViewWidget, ForwardsTheBitmapMembers) {
    view.CreateBitmap(64, 32, 8);
    EXPECT_EQ(view.BitmapWidth(), 64);
    EXPECT_EQ(view.BitmapHeight(), 32);
    EXPECT_EQ(view.BitmapBits(), 8);
    ImageView other;
    // other ends with a bitmap object of its own, of the same size but not the same object as
    // view's.
    other.setBitmap(view.Bitmap());
    EXPECT_EQ(other.BitmapWidth(), 64);
    EXPECT_NE(other.Bitmap(), view.Bitmap());
}

} // namespace

// The reduced first sight of a big JPEG: the smallest of 1/2, 1/4 and 1/8 that still covers the fitted
// picture in both directions.
TEST(ReducedPreview, ScaleCoversTheFittedPicture) {
    // For 6000x4000 covering 1200x800: 1/8 gives 750x500, too small, and 1/4 gives 1500x1000, so
    // 4. Covering 1501 wide, 1/4 falls one short, so 2. At 3001 wide, 1/2 falls short as well, so
    // 1. 10x10 stops at 1/8, the smallest scale offered.
    struct Case {
        QSize full, cover;
        int scale;
    } cases[] = {
        {{6000, 4000}, {1200, 800}, 4}, {{6000, 4000}, {1500, 1000}, 4}, {{6000, 4000}, {1501, 1000}, 2},
        {{6000, 4000}, {3000, 2000}, 2}, {{6000, 4000}, {3001, 2000}, 1}, {{6000, 4000}, {700, 400}, 8},
        {{6000, 4000}, {10, 10}, 8},     {{4000, 6000}, {533, 800}, 4},   {{640, 480}, {640, 480}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::imaging::reductionCovering(c.full, c.cover), c.scale)
            << c.full.width() << "x" << c.full.height() << " over " << c.cover.width() << "x" << c.cover.height();
}

// The first sight of a camera's JPEG held turned (Exif orientation 6) is turned as the whole picture is.
TEST(ReducedPreview, ShowsAJpegAsTheCameraWasHeld) {
    QTemporaryDir dir;
    QImage stored(1600, 1200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    // The top 600 rows of the stored image are red and the rest blue.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1600; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    const QString jpg = dir.filePath("turned.jpg");
    // Orientation 6 turns the stored 1600x1200 a quarter turn clockwise for display, so its red
    // top becomes the right half of a 1200x1600 picture.
    ASSERT_TRUE(kvtest::writeExifJpeg(jpg, stored, 6));
    EXPECT_EQ(kv::imaging::jpegSize(jpg), QSize(1200, 1600));
    QSize full;
    const QImage reduced = kv::imaging::readJpegReduced(jpg, 4, &full);
    EXPECT_EQ(full, QSize(1200, 1600));
    // At 1/4 the turned picture is 300x400; (250, 200) lies in the red right half and (50, 200) in
    // the blue left half.
    ASSERT_EQ(reduced.size(), QSize(300, 400));
    EXPECT_GT(qRed(reduced.pixel(250, 200)), 200);
    EXPECT_GT(qBlue(reduced.pixel(50, 200)), 200);
    kv::ImagingBitmap whole;
    whole.GetFileInfo(jpg);
    // The full reader reports the turned size as well, matching the preview.
    EXPECT_EQ(QSize(whole.InfoWidth, whole.InfoHeight), QSize(1200, 1600));
}

TEST(ReducedPreview, ReadsJpegsOnlyAtTheWholeMultiple) {
    QTemporaryDir dir;
    QImage img(1600, 1200, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString jpg = dir.filePath("p.jpg"), png = dir.filePath("p.png"), named = dir.filePath("png.jpg");
    ASSERT_TRUE(img.save(jpg));
    ASSERT_TRUE(img.save(png));
    ASSERT_TRUE(img.save(named, "PNG"));
    QSize full;
    const QImage reduced = kv::imaging::readJpegReduced(jpg, 4, &full);
    EXPECT_EQ(full, QSize(1600, 1200));
    // 1600x1200 at 1/4 is 400x300, and full still reports the whole size.
    EXPECT_EQ(reduced.size(), QSize(400, 300));
    // The format comes from the bytes: a PNG, whatever its name, is no JPEG.
    EXPECT_TRUE(kv::imaging::readJpegReduced(png, 4).isNull());
    EXPECT_TRUE(kv::imaging::readJpegReduced(named, 4).isNull());
    EXPECT_FALSE(kv::imaging::jpegSize(named).isValid());
    // A missing file yields a null image here, as a non-JPEG does.
    EXPECT_TRUE(kv::imaging::readJpegReduced(dir.filePath("missing.jpg"), 2).isNull());
}
