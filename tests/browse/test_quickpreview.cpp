// The quick preview under the explorer's list: the zoom arithmetic, the tool that opens and closes the
// preview panes, the two previews filled in turn by the selection, and a click on a preview.
#include "browse/browsetest.h"

#include "browse/quickpreview.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>

using namespace kv;

namespace {

// ------------------------------------------------------------------------------- the zoom arithmetic

struct ZoomCase {
    const char* what;
    float ctlW, ctlH; // twips
    int bmpW, bmpH;   // pixels
    std::optional<int> zoom;
};

const ZoomCase ZOOM_CASES[] = {
    {"landscape picture in a wide preview: twips over pixels", 2445, 1000, 3000, 2000, 81},
    {"portrait picture takes the height", 2445, 1000, 1000, 2000, 50},
    {"control larger both ways keeps the zoom", 2445, 1000, 640, 480, std::nullopt},
    {"control wider but not higher still fits by the width", 2445, 1000, 2000, 1500, 122},
    {"control higher but not wider", 500, 5000, 600, 400, 83},
    {"equal sizes are not larger", 1000, 1000, 1000, 1000, 100},
    {"a square picture takes the width", 300, 5000, 600, 600, 50},
    {"single precision: 29/100 x 100 is 29, not double's 28", 29, 10, 100, 50, 29},
    {"rounds down", 1999, 10, 1000, 10, 199},
    {"very large picture in a tiny control gives 0", 15, 15, 3000, 2000, 0},
    {"no picture keeps the zoom", 2445, 1000, 0, 0, std::nullopt},
    {"no picture in a closed pane keeps the zoom", 0, 0, 0, 0, std::nullopt},
};

class PreviewZoomTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(PreviewZoomTable, Zoom) {
    const ZoomCase& c = GetParam();
    EXPECT_EQ(browse::previewZoom(c.ctlW, c.ctlH, c.bmpW, c.bmpH), c.zoom) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewZoomTable, ::testing::ValuesIn(ZOOM_CASES));

// FitPreviewZoom measures the control in twips and leaves the zoom alone when the picture is smaller.
TEST(FitPreviewZoom, MeasuresTheControlInTwips) {
    ImageView view;
    view.resize(163, 67); // 2445 x 1005 twips
    view.setPaintZoomFactor(37);
    struct Step {
        int w, h, zoom;
    };
    const Step steps[] = {{3000, 2000, 81}, {1000, 2000, 50}, {640, 480, 50}, {100000, 10, 2}};
    for (const Step& s : steps) {
        view.bitmap().setImage(QImage(s.w, s.h, QImage::Format_RGB32));
        browse::FitPreviewZoom(view);
        EXPECT_EQ(view.PaintZoomFactor(), s.zoom) << s.w << "x" << s.h;
    }
    view.bitmap().setImage(QImage(300000, 1, QImage::Format_RGB32)); // Int(2445 / 300000 x 100) = 0
    browse::FitPreviewZoom(view);
    EXPECT_EQ(view.PaintZoomFactor(), 1) << "a zoom of 0 is held at the control's least";
}

// ------------------------------------------------------------------------------- through the window

const QString QPICT = QStringLiteral("ID_QPictBtn");

// A bitmap header claiming 100000 x 100000 pixels, with no pixels after it.
QByteArray hugeBmpHeader() {
    QByteArray b("BM");
    auto put32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&b](quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    put32(54);     // file size
    put32(0);      // reserved
    put32(54);     // pixel offset
    put32(40);     // header size
    put32(100000); // width
    put32(100000); // height
    put16(1);      // planes
    put16(24);     // bits
    put32(0);      // no compression
    put32(0);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    return b;
}

class QuickPreviewTest : public kvtest::ExplorerTest {
  protected:
    // A solid picture file.
    QString picture(const QString& name, int w, int h, const QColor& colour) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(img.save(file)) << file.toStdString();
        return file;
    }
    QString other(const QString& name, const QByteArray& bytes) {
        const QString file = m_folder + QLatin1Char('/') + name;
        kvtest::writeFile(file, bytes);
        return file;
    }
    // The window shown, with the folder listed once every file is made.
    Kolvanex1& startIn(int files) {
        Kolvanex1& w = start();
        w.resize(1000, 700);
        w.show();
        EXPECT_TRUE(kvtest::waitUntil([&] { return explorer().PreviewSplitter->width() > 300; }));
        showFolder(m_folder);
        w.AllBtn_Click();
        EXPECT_TRUE(kvtest::waitUntil([&] { return explorer().PTxShList1->itemCount() == files; }));
        return w;
    }
    void select(const QString& file) {
        ASSERT_TRUE(explorer().PTxShList1->selectItem(file)) << file.toStdString();
        ASSERT_EQ(G().CURFILE_PATH, file);
    }
    ImageView& image(int i) { return *explorer().Image1[static_cast<size_t>(i)]; }
    // The colour a preview shows (its picture's first pixel, JPEG's small error taken out), invalid when
    // it holds none.
    QColor shown(int i) {
        if (image(i).Bitmap() == 0) return {};
        const QColor c = image(i).bitmap().image().pixelColor(0, 0);
        auto snap = [](int v) { return v < 16 ? 0 : v > 239 ? 255 : v; };
        return QColor(snap(c.red()), snap(c.green()), snap(c.blue()));
    }

    void SetUp() override {
        ExplorerTest::SetUp();
        m_folder = path(QStringLiteral("pics"));
        QDir().mkpath(m_folder);
    }

    QString m_folder;
};

TEST_F(QuickPreviewTest, ControlsAreNamedAndStartHiddenInClosedPanes) {
    start();
    for (int i : {0, 1}) {
        auto* view = explorer().findChild<ImageView*>(QStringLiteral("Image1(%1)").arg(i));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view, &image(i));
        EXPECT_TRUE(view->isHidden());
    }
    EXPECT_TRUE(explorer().PreviewPane0->isAncestorOf(&image(0)));
    EXPECT_TRUE(explorer().PreviewPane1->isAncestorOf(&image(1)));
    EXPECT_EQ(explorer().previewPaneHeightTwips(0), 0);
    EXPECT_EQ(explorer().previewPaneWidthTwips(1), 0);
    EXPECT_FALSE(explorer().previewPaneLocked(0));
    EXPECT_TRUE(explorer().previewPaneLocked(1)) << "the closed row cannot be dragged open";
    EXPECT_FALSE(explorer().PreviewSplitter->handle(1)->isEnabled());
    EXPECT_FALSE(G().QUICKVIEW_FLG);
}

// Pictures A, B, C selected in turn after switching on with A current.
TEST_F(QuickPreviewTest, SelectionsAlternateBetweenTheTwoPreviews) {
    const QString a = picture("a.jpg", 300, 200, Qt::red);
    const QString b = picture("b.png", 200, 300, Qt::green);
    const QString c = picture("c.bmp", 640, 480, Qt::blue);
    const QString d = picture("d.png", 50, 50, Qt::yellow);
    Kolvanex1& w = startIn(4);
    select(a);
    ASSERT_TRUE(w.ToolBarComp1->enabled(QPICT));
    w.ToolBarComp1->click(QPICT);
    EXPECT_TRUE(w.ToolBarComp1->state(QPICT));
    EXPECT_TRUE(G().QUICKVIEW_FLG);
    EXPECT_FALSE(G().QUIKPICT_FLG) << "the next selection goes to Image1(1)";
    EXPECT_TRUE(image(0).isVisible());
    EXPECT_FALSE(image(1).isVisible());
    EXPECT_EQ(shown(0), QColor(Qt::red));

    struct Step {
        QString file;
        QColor first, second; // what Image1(0) and Image1(1) show afterwards
        bool nextFirst;       // QUIKPICT_FLG afterwards
    };
    const Step steps[] = {
        {b, Qt::red, Qt::green, true},
        {c, Qt::blue, Qt::green, false},
        {d, Qt::blue, Qt::yellow, true},
        {a, Qt::red, Qt::yellow, false},
    };
    for (const Step& s : steps) {
        select(s.file);
        EXPECT_EQ(shown(0), s.first) << s.file.toStdString();
        EXPECT_EQ(shown(1), s.second) << s.file.toStdString();
        EXPECT_EQ(G().QUIKPICT_FLG, s.nextFirst) << s.file.toStdString();
        EXPECT_TRUE(image(0).isVisible());
        EXPECT_TRUE(image(1).isVisible());
    }
    EXPECT_EQ(image(0).BitmapWidth(), 300);
    EXPECT_EQ(image(1).BitmapHeight(), 50);
}

TEST_F(QuickPreviewTest, SwitchingOnOpensThePanesAndOffClosesThem) {
    const QString a = picture("a.png", 300, 200, Qt::red);
    const QString b = picture("b.png", 200, 300, Qt::green);
    Kolvanex1& w = startIn(2);
    select(a);
    const int listWidth = explorer().listPaneWidthTwips();
    const int listHeight = explorer().PTxShList1->height();
    w.ToolBarComp1->click(QPICT);

    // Both panes open at half the list's width and 1000 twips (67 pixels) high.
    EXPECT_EQ(explorer().previewPaneHeightTwips(0), pixelsToTwips(twipsToPixels(1000)));
    EXPECT_EQ(explorer().previewPaneHeightTwips(1), pixelsToTwips(twipsToPixels(1000)));
    auto* row = explorer().findChild<QSplitter*>(QStringLiteral("Splitter1.Previews"));
    ASSERT_NE(row, nullptr);
    const int handle = pixelsToTwips(row->handleWidth());
    EXPECT_NEAR(explorer().previewPaneWidthTwips(0), listWidth / 2, 15 + handle);
    EXPECT_NEAR(explorer().previewPaneWidthTwips(1), listWidth / 2, 15 + handle);
    EXPECT_LT(explorer().PTxShList1->height(), listHeight);
    EXPECT_FALSE(explorer().previewPaneLocked(0));
    EXPECT_FALSE(explorer().previewPaneLocked(1));
    EXPECT_TRUE(explorer().PreviewSplitter->handle(1)->isEnabled()) << "the open row can be resized";
    EXPECT_EQ(image(0).size(), explorer().PreviewPane0->size()) << "the preview fills its pane";
    EXPECT_EQ(image(0).PaintSizeMode(), PAINTSIZE_STRETCH);
    EXPECT_EQ(image(1).PaintSizeMode(), PAINTSIZE_STRETCH);

    select(b);
    w.Image1_Click(1); // Image1(1) to the zoom, kept through the switch-off
    ASSERT_EQ(image(1).PaintSizeMode(), PAINTSIZE_NORMAL);

    w.ToolBarComp1->click(QPICT);
    EXPECT_FALSE(w.ToolBarComp1->state(QPICT));
    EXPECT_FALSE(G().QUICKVIEW_FLG);
    EXPECT_FALSE(G().QUIKPICT_FLG);
    EXPECT_FALSE(image(0).isVisible());
    EXPECT_FALSE(image(1).isVisible());
    EXPECT_EQ(explorer().previewPaneHeightTwips(0), 0);
    EXPECT_FALSE(explorer().previewPaneLocked(0));
    EXPECT_TRUE(explorer().previewPaneLocked(1));
    EXPECT_FALSE(explorer().PreviewSplitter->handle(1)->isEnabled());
    EXPECT_EQ(shown(0), QColor(Qt::red)) << "pictures stay while off";
    EXPECT_EQ(shown(1), QColor(Qt::green));
    EXPECT_EQ(image(1).PaintSizeMode(), PAINTSIZE_NORMAL) << "modes stay while off";

    // While off a selection previews nothing.
    select(a);
    EXPECT_EQ(shown(1), QColor(Qt::green));
    EXPECT_FALSE(image(0).isVisible());

    // Switching on again fills Image1(0) and sets both modes back.
    select(b);
    w.ToolBarComp1->click(QPICT);
    EXPECT_EQ(shown(0), QColor(Qt::green));
    EXPECT_EQ(image(1).PaintSizeMode(), PAINTSIZE_STRETCH);
    EXPECT_FALSE(image(1).isVisible()) << "Image1(1) shows again with the next selection";
    EXPECT_FALSE(G().QUIKPICT_FLG);
}

TEST_F(QuickPreviewTest, ToolBarIsBusyDuringTheToggle) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    Kolvanex1& w = startIn(1);
    select(a);
    QList<bool> busy;
    QObject::connect(&image(0).bitmap(), &ImagingBitmap::bitmapChanged, &w,
                     [&] { busy << w.TOOLBARBUSY_FLG; });
    w.ToolBarComp1->click(QPICT);
    ASSERT_FALSE(busy.isEmpty()) << "the picture was loaded inside the command";
    EXPECT_FALSE(busy.contains(false));
    EXPECT_FALSE(w.TOOLBARBUSY_FLG);
    EXPECT_TRUE(G().QUICKVIEW_FLG);
}

TEST_F(QuickPreviewTest, ReleasedButtonsDoNotToggle) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    Kolvanex1& w = startIn(1);
    select(a);
    G().SHUTOFFBTN_FLG = true;
    w.ToolBarComp1->setState(QPICT, true);
    G().SHUTOFFBTN_FLG = false;
    EXPECT_FALSE(G().QUICKVIEW_FLG);
    EXPECT_FALSE(image(0).isVisible());
    EXPECT_EQ(explorer().previewPaneHeightTwips(0), 0);
    EXPECT_FALSE(w.TOOLBARBUSY_FLG);
}

// A sound, video or text file while the preview is on changes no preview.
TEST_F(QuickPreviewTest, NonPictureSelectionKeepsBothPreviews) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    const QString b = picture("b.png", 30, 20, Qt::green);
    const QString wav = other("c.wav", "RIFF");
    const QString avi = other("d.avi", "RIFF");
    const QString txt = other("e.txt", "text");
    Kolvanex1& w = startIn(5);
    select(a);
    w.ToolBarComp1->click(QPICT);
    select(b);
    ASSERT_TRUE(G().QUIKPICT_FLG);
    for (const QString& file : {wav, avi, txt}) {
        select(file);
        EXPECT_EQ(shown(0), QColor(Qt::red)) << file.toStdString();
        EXPECT_EQ(shown(1), QColor(Qt::green)) << file.toStdString();
        EXPECT_TRUE(G().QUIKPICT_FLG) << file.toStdString();
        EXPECT_TRUE(G().QUICKVIEW_FLG);
        EXPECT_FALSE(w.ToolBarComp1->enabled(QPICT)) << file.toStdString();
    }
}

// Damaged pictures: the selection ends quietly, the flag stays, both previews keep their pictures.
TEST_F(QuickPreviewTest, PictureThatDoesNotLoadChangesNothing) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    const QString b = picture("b.png", 30, 20, Qt::green);
    const QString c = picture("c.png", 30, 20, Qt::blue);
    QByteArray truncated = kvtest::readFile(c);
    truncated.truncate(truncated.size() / 2);
    const QString broken[] = {
        other("text.jpg", "this is no picture"),
        other("empty.png", ""),
        other("half.png", truncated),
        other("huge.bmp", hugeBmpHeader()),
    };
    Kolvanex1& w = startIn(7);
    select(a);
    w.ToolBarComp1->click(QPICT);
    select(b);
    select(a); // Image1(0) red, Image1(1) green, next to Image1(1)
    ASSERT_FALSE(G().QUIKPICT_FLG);
    for (const QString& file : broken) {
        select(file);
        EXPECT_EQ(shown(0), QColor(Qt::red)) << file.toStdString();
        EXPECT_EQ(shown(1), QColor(Qt::green)) << file.toStdString();
        EXPECT_FALSE(G().QUIKPICT_FLG) << file.toStdString();
        EXPECT_TRUE(w.ToolBarComp1->enabled(QPICT)) << "set before the preview step";
    }
    EXPECT_TRUE(dialogs->events().empty()) << "no message";
    select(c);
    EXPECT_EQ(shown(1), QColor(Qt::blue)) << "the next picture goes where the broken one would have";
}

// Switching on when the current file is not a loadable picture (or empty) shows an empty Image1(0).
TEST_F(QuickPreviewTest, SwitchingOnWithoutALoadablePictureShowsAnEmptyPreview) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    const QString bad = other("bad.jpg", "no picture");
    Kolvanex1& w = startIn(2);
    select(a);
    w.ToolBarComp1->click(QPICT);
    w.ToolBarComp1->click(QPICT);
    ASSERT_EQ(shown(0), QColor(Qt::red));

    select(bad);
    w.ToolBarComp1->click(QPICT);
    EXPECT_TRUE(G().QUICKVIEW_FLG);
    EXPECT_TRUE(image(0).isVisible());
    EXPECT_EQ(image(0).Bitmap(), 0) << "not the picture of another file";
    EXPECT_FALSE(w.TOOLBARBUSY_FLG);

    w.ToolBarComp1->click(QPICT);
    G().CURFILE_PATH.clear();
    w.ToolBarComp1->setState(QPICT, true);
    EXPECT_TRUE(G().QUICKVIEW_FLG);
    EXPECT_TRUE(image(0).isVisible());
    EXPECT_EQ(image(0).Bitmap(), 0);
}

// Hostile files (a decoder that would abort, loop or exhaust memory, a row size past 64 bits) in the
// preview: as for any unreadable file, nothing is shown and nothing is said, and the program goes on.
TEST_F(QuickPreviewTest, HostilePicturesShowNothingAndNoMessage) {
    const QString a = picture("a.png", 30, 20, Qt::red);
    const QString b = picture("b.png", 30, 20, Qt::green);
    QStringList hostile;
    for (const char* name :
         {"huge-height.jbg", "endless.jbg", "inner-frame-huge.mng", "one-bit-46000.png", "row-overflow.bmp"}) {
        const QString file = m_folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/")) + name, file));
        hostile << file;
    }
    Kolvanex1& w = startIn(7);
    select(a);
    w.ToolBarComp1->click(QPICT);
    select(b);
    select(a);
    for (const QString& file : hostile) {
        select(file);
        EXPECT_EQ(shown(0), QColor(Qt::red)) << file.toStdString();
        EXPECT_EQ(shown(1), QColor(Qt::green)) << file.toStdString();
    }
    // Switched on with a hostile file current: an empty preview (MNG is no picture extension of the file
    // types, so the preview leaves it alone).
    w.ToolBarComp1->click(QPICT);
    hostile.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".mng")); });
    for (const QString& file : hostile) {
        select(file);
        w.ToolBarComp1->click(QPICT);
        EXPECT_TRUE(G().QUICKVIEW_FLG) << file.toStdString();
        EXPECT_EQ(image(0).Bitmap(), 0) << file.toStdString();
        w.ToolBarComp1->click(QPICT);
    }
    EXPECT_TRUE(dialogs->events().empty()) << "no message";
}

// A multi-page file: switching on shows page LOAD_PAGE; the selection shows the first page.
TEST_F(QuickPreviewTest, MultiPageFileShowsLoadPageOnSwitchOnAndFirstPageOnSelection) {
    std::vector<ImagingPage> pages;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor& colour : colours) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        pages.push_back({img, 24});
    }
    QByteArray bytes;
    ASSERT_EQ(imaging::encode(pages, 3, 0, 9, true, bytes), 0);
    const QString tif = other("pages.tif", bytes);
    const QString a = picture("a.png", 30, 20, Qt::yellow);
    Kolvanex1& w = startIn(2);
    select(tif);
    G().LOAD_PAGE = 2;
    w.ToolBarComp1->click(QPICT);
    EXPECT_EQ(shown(0), QColor(Qt::green));
    select(a);
    EXPECT_EQ(shown(1), QColor(Qt::yellow));
    select(tif);
    EXPECT_EQ(shown(0), QColor(Qt::red));
}

// A click switches a preview between scaling to its pane and the zoom from the pane and picture sizes;
// a preview on the zoom keeps it for each new picture until clicked again.
TEST_F(QuickPreviewTest, ClickSwitchesBetweenScaledAndZoomed) {
    const QString big = picture("a.png", 3000, 2000, Qt::red);
    const QString tall = picture("b.png", 1000, 2000, Qt::green);
    const QString small = picture("c.png", 640, 480, Qt::blue);
    const QString big2 = picture("d.png", 3000, 2000, Qt::cyan);
    const QString tall2 = picture("e.png", 1000, 2000, Qt::magenta);
    Kolvanex1& w = startIn(5);
    select(big);
    w.ToolBarComp1->click(QPICT);
    // A preview of 2445 x 1005 twips.
    explorer().setPreviewPaneWidthTwips(0, 2445);
    ASSERT_EQ(image(0).size(), QSize(163, 67));

    // A real click on the control reaches the handler.
    QWidget* surface = image(0).viewport();
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    QApplication::sendEvent(surface, &release);
    EXPECT_EQ(image(0).PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_EQ(image(0).PaintZoomFactor(), 81);
    w.Image1_Click(0);
    EXPECT_EQ(image(0).PaintSizeMode(), PAINTSIZE_STRETCH);
    EXPECT_EQ(image(0).PaintZoomFactor(), 81) << "the zoom stays for the next click";
    w.Image1_Click(0);
    ASSERT_EQ(image(0).PaintSizeMode(), PAINTSIZE_NORMAL);

    // Image1(0) on the zoom: new pictures in it get their own zoom; Image1(1) stays scaled.
    struct Step {
        QString file;
        int index, zoom;
    };
    const Step steps[] = {
        // clang-format off
        {tall, 1, 100},  // Image1(1) scales; its zoom is untouched
        {tall2, 0, 50},  // Int(1005 / 2000 x 100)
        {big2, 1, 100},
        {small, 0, 50},  // smaller than the control both ways: the zoom stays
        {tall, 1, 100},
        {big, 0, 81},
        // clang-format on
    };
    for (const Step& s : steps) {
        select(s.file);
        EXPECT_EQ(image(s.index).PaintZoomFactor(), s.zoom) << s.file.toStdString() << " in " << s.index;
    }
    EXPECT_EQ(image(0).PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_EQ(image(1).PaintSizeMode(), PAINTSIZE_STRETCH);
    // Image1(1), 1000 x 2000, fitted by the window's method: by the height, 1005 twips.
    w.FitPreviewZoom(1);
    EXPECT_EQ(image(1).PaintZoomFactor(), 50);
    w.Image1_Click(7); // no such preview: nothing happens
}

} // namespace
