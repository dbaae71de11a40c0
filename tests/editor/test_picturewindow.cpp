// The picture window's opening and activation with real picture files: the client area fits the picture,
// the frame's labels, the load failures, the roads that load nothing, the start values, the tool states
// brought into line at every activation, the status panel, keys, drops and the pending work's hooks.
#include "frame/frametest.h"
#include "shownwhole.h"

#include "frame/frametoolbar.h"
#include "frame/windowlist.h"
#include "platform/view/imageview.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace kv;

namespace kvtest {
namespace {

// Fixture that opens real picture files in the frame under a fixed US English locale and a frame
// big enough for the pictures at their own size.
class PictureWindowTest : public FrameTest {
  protected:
    // Number formats in the status texts follow the default locale, so it is saved here and pinned
    // to US English ("921,600").
    void SetUp() override {
        FrameTest::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Room for the pictures at their own size.
        frame().resize(1200, 1000);
    }
    // Puts back the locale saved in SetUp so later tests see the usual default.
    void TearDown() override {
        QLocale::setDefault(m_locale);
        FrameTest::TearDown();
    }
    // Null when the open left no picture window, as after a load failure.
    ChildFm1* openPicture(const QString& file) { return qobject_cast<ChildFm1*>(open(file)); }
    QLocale m_locale;
};

// Characters of its caption that a picture window's title bar shows at least, however small its picture.
constexpr int CAPTION_START = 6;

// The view inside the control's border is exactly the picture, so no scroll bar shows.
void expectPictureFitsItsView(ChildFm1* w, QSize picture) {
    // ASSERT in a void helper only returns from the helper, so the calling test goes on.
    ASSERT_NE(w, nullptr);
    ImageView* view = w->Image1;
    // The border on both sides of the view.
    const int border = 2 * view->frameWidth();
    EXPECT_GT(border, 0) << "the sunken border";
    // A picture narrower than the title bar's buttons and the start of its caption gets that width: wider
    // than the picture only where the title bar shows no more than that start.
    QMdiSubWindow* sub = w->subWindow();
    ASSERT_NE(sub, nullptr);
    const QSize client = w->size();
    // The height is exact. The width may be larger, because the title bar needs a minimum width.
    EXPECT_EQ(client.height(), picture.height() + border) << "the client area";
    EXPECT_GE(client.width(), picture.width() + border) << "the client area";
    const QString caption = sub->windowTitle();
    // The number of caption characters the title bar shows at the window's width.
    const int shown = captionShown(*sub, caption);
    EXPECT_GE(shown, std::min<int>(CAPTION_START, caption.size())) << "the title bar shows its start";
    // A window widened past its picture must be only as wide as the title bar's minimum. Wider, it
    // would show the whole caption.
    if (client.width() > picture.width() + border) {
        EXPECT_LT(shown, caption.size()) << "no wider than that";
    }
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), w->size()));
    // The viewport is the client area less the border, which equals the picture.
    EXPECT_EQ(view->viewport()->size(), client - QSize(border, border)) << "the view area";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
}

TEST_F(PictureWindowTest, APictureThatFitsOpensWithoutScrollBars) {
    // 1 x 1 is narrower than any title bar, so that case exercises the widening.
    const QSize sizes[] = {{640, 480}, {120, 90}, {1, 1}};
    for (const QSize& size : sizes) {
        // Tags every failure in the loop with the size that caused it.
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        ChildFm1* w =
            openPicture(picture(QStringLiteral("p%1.png").arg(size.width()), size.width(), size.height()));
        expectPictureFitsItsView(w, size);
        // The size label gives the height first.
        EXPECT_EQ(frame().statusText(1), QStringLiteral("%1 x %2").arg(size.height()).arg(size.width()));
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(PictureWindowTest, APictureOpensWithItsViewExactlyItsSize) {
    const QString file = picture("big.bmp", 640, 480);
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    expectPictureFitsItsView(w, QSize(640, 480));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL) << "unscaled";
    EXPECT_TRUE(w->Image1->isVisible());
    EXPECT_EQ(w->Left(), 0);
    EXPECT_EQ(w->Top(), 0);

    MDIForm1& f = frame();
    EXPECT_EQ(f.statusText(1), "480 x 640");
    // 640 x 480 pixels at 24 bits, 3 bytes each, give 921,600 bytes.
    EXPECT_EQ(f.statusText(2), "24 Bitmap Bits");
    EXPECT_EQ(f.statusText(3), "921,600  Bytes");
    EXPECT_EQ(f.windowTitle(), "Kolvane 3.6 - " + file);
    EXPECT_EQ(f.Label1[0]->toolTip(), file);
    EXPECT_EQ(w->FILE_EXT, "BMP");
    EXPECT_EQ(w->CURFILE_NAME, file);
    EXPECT_EQ(w->HOLD_CAPTION, file);
    EXPECT_EQ(G().PROPSOURCE_MODE, "C");
    EXPECT_EQ(w->Image4->BitmapWidth(), 640) << "the copy before the first change";
    // Image4 holds a separate bitmap, so editing Image1 leaves the copy before the first change
    // intact.
    EXPECT_TRUE(w->Image4->Bitmap() != w->Image1->Bitmap());
    EXPECT_TRUE(QFileInfo(w->undo.UNDO_FOLDER).isDir()) << "the window's undo folder";
    EXPECT_TRUE(f.Frame1->isVisibleTo(&f));

    // The next window stands 200 twips right and a title bar lower; its own size gives the labels.
    ChildFm1* second = openPicture(picture("wide.png", 800, 600));
    EXPECT_EQ(second->Left(), 200);
    // The second window's top steps down by the first window's title-bar height, converted to
    // twips.
    EXPECT_EQ(second->Top(), cascadeStepTop(pixelsToTwips(w->subWindow()->contentsMargins().top())));
    expectPictureFitsItsView(second, QSize(800, 600));
    EXPECT_EQ(f.statusText(1), "600 x 800");
}

// A picture whose header declares 64 x 4,278,190,086 pixels (its decoder would abort the program): the
// load error once, no window left, and the program goes on.
TEST_F(PictureWindowTest, AHostilePictureIsReportedOnceAndLeavesNoWindow) {
    // The file is copied from the test data into the test's own folder, so opening it cannot touch
    // the source tree.
    const QString file = path("huge-height.jbg");
    ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/huge-height.jbg")), file));
    open(file);
    // The message list has exactly one entry, so the failure is reported only once.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Occurred - Could not Load Picture or Image"});
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    // The next picture opens as usual.
    ChildFm1* next = openPicture(picture("after.png", 64, 48));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Image1->BitmapWidth(), 64);
}

// The byte count groups digits by the default locale: dots in German, commas in US English, with
// two spaces before "Bytes".
TEST_F(PictureWindowTest, ByteCountFollowsTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(byteCountText(921600), "921.600  Bytes");
    // Back to the fixture's locale for the rest of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(byteCountText(1234567), "1,234,567  Bytes");
}

TEST_F(PictureWindowTest, ADamagedPictureIsReportedAndLeavesNoWindow) {
    const QString file = path("damaged.jpg");
    // Text under a .jpg name, repeated 10 times so the file is not tiny.
    writeFile(file, QByteArray("This is text with a picture's name.\n").repeated(10));
    open(file);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Occurred - Could not Load Picture or Image"});
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    EXPECT_EQ(G().MSG_ANSWER, dialogs::AnswerOK);
    MDIForm1& f = frame();
    EXPECT_EQ(f.NUM_CHILDWINDOWS, 0);
    EXPECT_TRUE(f.childWindows().isEmpty());
    EXPECT_FALSE(f.CLOSECHILD_FLG);
    EXPECT_FALSE(f.ToolBarComp1->hasTool(file)) << "no Windows-menu entry";
    // With no picture window left, the Windows menu keeps only its three fixed entries.
    EXPECT_EQ(f.ToolBarComp1->menuEntries(WINDOWS_MENU).size(), 3);
    EXPECT_FALSE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().CHILDWIN_LEFT, 0);
    // The frame's tool bars work again after the window closed itself.
    EXPECT_TRUE(f.ToolBarComp1->toolBar(1)->isEnabled());
    EXPECT_TRUE(f.menuBar()->isEnabled());
    // Picture commands such as Flip stay disabled with no picture open.
    EXPECT_FALSE(f.ToolBarComp1->enabled("ID_Flip"));
}

TEST_F(PictureWindowTest, AnyOtherFailureIsReportedPerStepAndTheWindowCloses) {
    open(path("nowhere/gone.png"));
    const QStringList texts = dialogs->messageTexts();
    ASSERT_FALSE(texts.isEmpty());
    // Each message must start with a step number, " - ", and a non-space character, for example
    // "12 - X".
    static const QRegularExpression numbered(QStringLiteral("^\\d+ - \\S"));
    for (const QString& t : texts)
        EXPECT_TRUE(numbered.match(t).hasMatch()) << t.toStdString();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
}

// Each field is read through the Qt property system. A name that is not a declared property gives
// an invalid QVariant and fails the comparison.
TEST_F(PictureWindowTest, StartValues) {
    ChildFm1* w = openPicture(picture("a.png"));
    struct Field {
        const char* name;
        QVariant value;
    };
    const Field fields[] = {
        {"DRAWMODE_FLG", false},
        {"SHUTOFFCLICK_FLG", false},
        {"DRAW_TEXT", QString()},
        {"TEXT_FONT", QStringLiteral("Ms Sans Serif")},
        {"TEXT_FONT_SIZE", 8.0},
        {"TEXT_FONT_BOLD", false},
        {"TEXT_FONT_ITALIC", false},
        {"TEXT_STYLE", 0},
        {"TEXTSTYLE_INDEX", 0},
        {"TEXT_COLOR", 0},
        {"TEXTSHADOW_COLOR", static_cast<int>(0x8000000F)},
        {"TEXTHIGHLIGHT_COLOR", static_cast<int>(0x80000009)},
        {"TEXTRECTANGLE_FLG", true},
        {"TEXTRECTANGLE_COLOR", 0},
        {"SHAPE", 1000},
        {"SHAPE_INDEX", 0},
        {"SHAPE_WIDTH", 350},
        {"SHAPE_HEIGHT", 350.0},
        {"SHAPE_COLOR", G().SELWINBACK_COLOR},
        {"SHAPEBORDER_COLOR", G().SELWINTEXT_COLOR},
        {"SHAPE_INRBAND", 1},
        {"SHAPE_OUTBAND", 2},
        {"PICTURIZE_SIZEW", 0},
        {"DOPICTURIZE_FLG", false},
    };
    // The failure output names the field that differs.
    for (const Field& f : fields)
        EXPECT_EQ(w->property(f.name), f.value) << f.name;
    EXPECT_EQ(w->DRAWOBJECT_KIND, 1);
    EXPECT_EQ(w->PEN_THICKNESS, 3);
    EXPECT_EQ(w->ZOOM_PERCENT, 100);
    EXPECT_FALSE(w->MODIFIED_FLG);
    // The first activation clears this flag, so false shows it has run.
    EXPECT_FALSE(w->FIRSTSHOW_FLG) << "the first activation has run";
    EXPECT_FALSE(w->URLPENDING_FLG);
    EXPECT_FALSE(w->LOADFAILED_FLG);
    EXPECT_EQ(G().OPENFILTER_INDEX, 0);
    EXPECT_TRUE(w->DRAW_KIND.isEmpty());
}

TEST_F(PictureWindowTest, BlankAndMemoryPicturesLoadNothingAndStartChanged) {
    // A blank new picture: the caller creates the bitmap.
    frame().NEWWINDOW_FLG = true;
    // With NEWWINDOW_FLG set, the open loads no file. The window starts changed, and the flag is
    // cleared for the next open.
    ChildFm1* blank = openPicture(path("New Picture.jpg"));
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->Image1->bitmap().hasBitmap());
    EXPECT_TRUE(blank->MODIFIED_FLG);
    EXPECT_FALSE(frame().NEWWINDOW_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // A bitmap from memory (a scanned page).
    G().MEMIMAGE_FLG = true;
    // MEMIMAGE_FLG makes the open skip the file too; it is cleared afterwards as well.
    ChildFm1* scanned = openPicture(path("Temp/Twain1.JPG"));
    EXPECT_FALSE(scanned->Image1->bitmap().hasBitmap());
    EXPECT_TRUE(scanned->MODIFIED_FLG);
    EXPECT_FALSE(G().MEMIMAGE_FLG);
    EXPECT_EQ(scanned->ZOOM_PERCENT, 100);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// Work left pending in flags runs once the new window is first activated.
TEST_F(PictureWindowTest, PendingConversionAndScreenCaptureRunAtTheFirstActivation) {
    window->MAINCONVERT_FLG = true;
    const QString file = picture("a.png");
    // The conversion dialog's title is built from this path.
    G().CURFILE_PATH = file;
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    // The conversion's open dialog came up once the window was shown (unanswered, so cancelled, which
    // ends it silently).
    ASSERT_TRUE(waitUntil([&] { return !dialogs->events().empty(); }, 5000));
    EXPECT_EQ(dialogs->events().front().title, "Convert From..." + file);
    EXPECT_FALSE(window->MAINCONVERT_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // Here no screen can be grabbed: the capture says so and the window keeps its blank picture.
    ChildFm1::injectGrabRefused(true);
    // Screen capture and a new blank window together ask the first activation to grab the screen.
    frame().SCREENCAPTURE_FLG = true;
    frame().NEWWINDOW_FLG = true;
    ChildFm1* capture = openPicture(path("Capture1"));
    // Cleared right after the open, so grabs in later tests are not refused.
    ChildFm1::injectGrabRefused(false);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].title, "Capture Error");
    EXPECT_FALSE(frame().SCREENCAPTURE_FLG);
    // The capture's name gets ".JPG" appended.
    EXPECT_EQ(capture->CURFILE_NAME, path("Capture1") + ".JPG");
    EXPECT_TRUE(capture->MODIFIED_FLG);
}

// Activating a window sets the frame's tool states from that window's own flags. Activating
// another window sets them from that window's flags instead.
TEST_F(PictureWindowTest, EachActivationPressesTheToolsOfItsOwnWindow) {
    const QString a = picture("a.png"), b = picture("b.png");
    ChildFm1* wa = openPicture(a);
    ChildFm1* wb = openPicture(b);
    // These flags change wa while wb is the active window. The tools follow them only when wa is
    // focused again.
    wa->STRETCH_FLG = true;
    wa->DRAWMODE_FLG = true;
    wa->DRAWOBJECT_KIND = 2;
    wa->DRAW_KIND = QStringLiteral("Shape");
    wa->SELECT_KIND = 3;
    wa->MAGGLASS_FLG = true;
    wa->PANWIN_FLG = true;

    frame().focusChild(wa);
    for (const char* id :
         {"ID_Stretched", "ID_mnuStretch", "ID_Draw", "ID_mnuEnableDraw", "ID_mnuSetObjectRectangle",
          "ID_Shapes", "ID_mnuAddShapes", "ID_mnuRectangleCorners", "ID_mnuMagnifyingGlass", "ID_mnuPan"})
        EXPECT_TRUE(tools().state(id)) << id;
    for (const char* id : {"ID_Normal", "ID_mnuNormal", "ID_mnuDisableDraw", "ID_mnuNone"})
        EXPECT_FALSE(tools().state(id)) << id;
    // The window-list entry for wa's file is pressed.
    EXPECT_TRUE(tools().state(a));
    EXPECT_FALSE(wa->SHUTOFFCLICK_FLG) << "no click waits to be dropped";

    // wb keeps its start values, so focusing it releases every tool set for wa.
    frame().focusChild(wb);
    for (const char* id : {"ID_Normal", "ID_mnuNormal", "ID_mnuDisableDraw", "ID_mnuNone"})
        EXPECT_TRUE(tools().state(id)) << id;
    for (const char* id : {"ID_Stretched", "ID_Draw", "ID_Shapes", "ID_mnuMagnifyingGlass", "ID_mnuPan"})
        EXPECT_FALSE(tools().state(id)) << id;
    EXPECT_EQ(frame().statusText(0), statusCaption(b));
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + b);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A caption longer than 40 characters makes the status panel and its label taller and breaks the
// caption.
TEST_F(PictureWindowTest, StatusPanelGrowsForACaptionLongerThan40Characters) {
    // A short temporary folder, so the full path can be built to exactly 40 and 41 characters.
    QTemporaryDir dir(QStringLiteral("/tmp/kvXXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + QLatin1Char('/');
    struct Case {
        int length;
        int panel, label;
    };
    // Lengths either side of the 40-character limit, with the expected panel and label heights in
    // twips.
    for (const Case& c : {Case{40, 375, 315}, Case{41, 550, 460}}) {
        // The name fills the length left after the folder and the 4 characters of ".png".
        const QString name = QString(c.length - base.size() - 4, QLatin1Char('p')) + QStringLiteral(".png");
        const QString file = base + name;
        ASSERT_EQ(file.size(), c.length);
        QImage img(8, 8, QImage::Format_RGB888);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(file));
        open(file);
        MDIForm1& f = frame();
        EXPECT_EQ(f.Frame1->height(), twipsToPixels(c.panel)) << c.length;
        EXPECT_EQ(f.Label1[1]->height(), twipsToPixels(c.label)) << c.length;
        const QString shown = f.statusText(0);
        EXPECT_EQ(shown, c.length > 40 ? breakLongCaption(file) : file) << c.length;
    }
}

TEST_F(PictureWindowTest, SpaceGivesTheMainWindowTheFocus) {
    ChildFm1* w = openPicture(picture("a.png"));
    window->show();
    frame().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return frame().isActiveWindow(); }));
    // A Space press with its text, sent straight to the picture view.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w->Image1, &space);
    // Activation is asynchronous, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
}

// Of the dropped files only the first opens, in a new window. The window dropped on keeps its own
// picture.
TEST_F(PictureWindowTest, FilesDroppedOnAPictureOpenTheFirstInANewWindow) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    ChildFm1* w = openPicture(a);
    w->Form_OLEDragDrop({b, c});
    EXPECT_EQ(windowCaptions(), (QStringList{a, b}));
    EXPECT_EQ(w->CURFILE_NAME, a) << "the window dropped on is unchanged";
    // A drop without a file is ignored.
    w->Form_OLEDragDrop({});
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 2);
}

// After a resize the view still covers the whole client area, and the loading panel is placed from
// the window's outer size.
TEST_F(PictureWindowTest, ResizeKeepsThePictureOverTheClientAreaAndCentresTheLoadingPanel) {
    ChildFm1* w = openPicture(picture("a.png", 300, 200));
    w->subWindow()->resize(500, 400);
    EXPECT_EQ(w->Image1->geometry(), QRect(QPoint(0, 0), w->size()));
    // The helper takes the outer size in twips and the panel's size.
    const QPoint expected = loadingPanelPosition(
        QSize(static_cast<int>(w->Width()), static_cast<int>(w->Height())), w->Frame1->size());
    EXPECT_EQ(w->Frame1->pos(), expected);
    // The whole part of the outer size in twips over 16 and 18, halved, less half the panel.
    EXPECT_EQ(loadingPanelPosition(QSize(8000, 9000), QSize(300, 60)), QPoint(500 / 2 - 150, 500 / 2 - 30));
}

// The Close tool unloads the only window. The frame's title then loses the file name.
TEST_F(PictureWindowTest, CloseCommandClosesTheWindow) {
    ChildFm1* w = openPicture(picture("a.png"));
    tools().click("ID_mnuClose");
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6");
}

} // namespace
} // namespace kvtest
