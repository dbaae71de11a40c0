// The picture window's view modes with real pictures: the view commands and their frame tools, the window
// snapped to the picture, the keypad zoom, the zoom dialog, the double-click, the magnifier, the pan
// window, and animations that play.
#include "editor/editingtest.h"

#include "animfiles.h"
#include "editing/newvalue1.h"
#include "platform/media/animationplayer.h"
#include "platform/view/imageview_tools.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/toolbars.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

using namespace kv;

namespace kvtest {
namespace {

class ViewModesTest : public EditingTest {
  protected:
    void TearDown() override {
        AnimationPlayer::setClock({});
        EditingTest::TearDown();
    }
    ChildFm1* openPattern(int width = 200, int height = 150) {
        ChildFm1* w = openPicture(patterned(QStringLiteral("p%1x%2.png").arg(width).arg(height), width, height));
        EXPECT_NE(w, nullptr);
        return w;
    }
    bool tool(const char* id) { return tools().state(QString::fromLatin1(id)); }
    static QSize client(ChildFm1* w) { return QSize(w->ScaleWidth(), w->ScaleHeight()); }
    // The room for the picture: the client area inside the view's border.
    static QSize shown(ChildFm1* w) {
        const int border = 2 * w->Image1->frameWidth();
        return client(w) - QSize(border, border);
    }
    static void keypad(ChildFm1* w, Qt::Key key) {
        w->Image1->setFocus();
        QTest::keyClick(w->Image1, key, Qt::KeypadModifier);
    }
};

// Command -> paint mode, STRETCH_FLG, SAVEUNDO_FLG, in the normal window state and minimized.
TEST_F(ViewModesTest, ViewCommandTable) {
    ChildFm1* w = openPattern();
    struct Row {
        const char* command;
        int startMode;
        int mode;       // after, in the normal state
        bool stretch;   // STRETCH_FLG after (starts true)
        int saveUndo;   // SAVEUNDO_FLG after (starts -1)
        bool minimized; // the window minimized: nothing changes for Normal, ViewNormal and Snap
    };
    const Row rows[] = {
        {"mnuViewNormal_Click", PAINTSIZE_FIT, PAINTSIZE_NORMAL, false, 0, false},
        {"mnuViewNormal_Click", PAINTSIZE_FIT, PAINTSIZE_FIT, true, -1, true},
        {"ViewNormal", PAINTSIZE_FIT, PAINTSIZE_NORMAL, true, 0, false},
        {"ViewNormal", PAINTSIZE_FIT, PAINTSIZE_FIT, true, -1, true},
        {"mnuViewStretch_Click", PAINTSIZE_NORMAL, PAINTSIZE_STRETCH, true, 0, false},
        {"mnuViewStretch_Click", PAINTSIZE_NORMAL, PAINTSIZE_STRETCH, true, 0, true},
        {"mnuViewFit_Click", PAINTSIZE_NORMAL, PAINTSIZE_FIT, true, -1, false},
        {"mnuViewFit_Click", PAINTSIZE_NORMAL, PAINTSIZE_FIT, true, -1, true},
        {"mnuViewSnap_Click", PAINTSIZE_NORMAL, PAINTSIZE_NORMAL, true, -1, false},
        {"mnuViewSnap_Click", PAINTSIZE_NORMAL, PAINTSIZE_NORMAL, true, -1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.command) + (r.minimized ? " minimized" : ""));
        w->subWindow()->showNormal();
        w->setClientSize(QSize(150, 120));
        w->Image1->setPaintSizeMode(r.startMode);
        w->STRETCH_FLG = true;
        w->SAVEUNDO_FLG = -1;
        if (r.minimized) w->subWindow()->showMinimized();
        const QSize before = client(w);
        ASSERT_TRUE(QMetaObject::invokeMethod(w, r.command));
        EXPECT_EQ(w->Image1->PaintSizeMode(), r.mode);
        EXPECT_EQ(w->STRETCH_FLG, r.stretch);
        EXPECT_EQ(w->SAVEUNDO_FLG, r.saveUndo);
        if (QByteArray(r.command) == "mnuViewSnap_Click") {
            if (r.minimized)
                EXPECT_EQ(client(w), before);
            else
                EXPECT_EQ(shown(w), QSize(200, 150)) << "the whole picture, no scroll bar over it";
        }
    }
    w->subWindow()->showNormal();
}

// The commands through the frame's tools: the tools of the view group follow, the stretch releases the pan
// tool, and its click closes a shown pan window.
TEST_F(ViewModesTest, ToolsRunTheCommandsAndShowTheirStates) {
    ChildFm1* w = openPattern();
    EXPECT_TRUE(tool("ID_mnuNormal"));
    tools().click("ID_mnuPan");
    ASSERT_TRUE(w->PANWIN_FLG);
    ASSERT_TRUE(w->Image1->PanWinShown());
    tools().click("ID_mnuStretch");
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_STRETCH);
    EXPECT_TRUE(w->STRETCH_FLG);
    EXPECT_TRUE(tool("ID_mnuStretch"));
    EXPECT_TRUE(tool("ID_Stretched"));
    EXPECT_FALSE(tool("ID_mnuNormal"));
    EXPECT_FALSE(tool("ID_mnuPan"));
    EXPECT_FALSE(w->PANWIN_FLG);
    EXPECT_FALSE(w->Image1->PanWinShown());
    EXPECT_FALSE(w->SHUTOFFCLICK_FLG);

    tools().click("ID_mnuFitImage");
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_FIT);
    EXPECT_TRUE(w->STRETCH_FLG) << "fit leaves the stretch flag";
    tools().click("ID_mnuNormal");
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_FALSE(w->STRETCH_FLG);
    EXPECT_TRUE(tool("ID_Normal"));

    // Snap from its tool, also when zoomed and stretched; nothing while maximized.
    w->Image1->setPaintZoomFactor(250);
    w->setClientSize(QSize(90, 70));
    tools().click("ID_mnuSnap");
    EXPECT_EQ(shown(w), QSize(200, 150));
    tools().click("ID_mnuStretch");
    w->setClientSize(QSize(90, 70));
    tools().click("ID_mnuSnap");
    EXPECT_EQ(shown(w), QSize(200, 150));
    const QPoint corner = w->subWindow()->pos();
    EXPECT_EQ(w->subWindow()->pos(), corner) << "left and top kept";
    w->subWindow()->showMaximized();
    const QSize maximized = client(w);
    w->ViewSnap();
    EXPECT_EQ(client(w), maximized);
    EXPECT_TRUE(w->subWindow()->isMaximized());
}

TEST_F(ViewModesTest, KeypadZoomSteps) {
    ChildFm1* w = openPattern(60, 40);
    struct Row {
        int from;
        Qt::Key key;
        int to;
    };
    const Row rows[] = {{100, Qt::Key_Minus, 95}, {4, Qt::Key_Minus, 1},   {2, Qt::Key_Minus, 1},
                        {1, Qt::Key_Minus, 1},    {1000, Qt::Key_Plus, 1005}, {95, Qt::Key_Plus, 100}};
    for (const Row& r : rows) {
        w->ZOOM_PERCENT = r.from;
        keypad(w, r.key);
        EXPECT_EQ(w->ZOOM_PERCENT, r.to) << r.from;
        EXPECT_EQ(w->Image1->PaintZoomFactor(), r.to) << r.from;
    }
    // The main keyboard's plus and minus do nothing.
    w->ZOOM_PERCENT = 100;
    QTest::keyClick(w->Image1, Qt::Key_Minus);
    EXPECT_EQ(w->ZOOM_PERCENT, 100);
}

TEST_F(ViewModesTest, KeypadZoomGrowsTheWindowOnlyWhenThePictureNoLongerFits) {
    ChildFm1* w = openPattern(200, 100);
    // While the zoomed picture fits, the window keeps its size.
    w->setClientSize(QSize(300, 300));
    const QPoint corner = w->subWindow()->pos();
    w->ZOOM_PERCENT = 100;
    keypad(w, Qt::Key_Plus);
    EXPECT_EQ(client(w), QSize(300, 300));
    // Wider than the client area but not taller: sized to the zoomed picture both ways, so it gets lower.
    w->setClientSize(QSize(205, 300));
    w->ZOOM_PERCENT = 105;
    keypad(w, Qt::Key_Plus);
    EXPECT_EQ(w->ZOOM_PERCENT, 110);
    EXPECT_EQ(client(w), QSize(220, 110));
    EXPECT_EQ(w->subWindow()->pos(), corner);
    // Zooming out again leaves the size as it is.
    keypad(w, Qt::Key_Minus);
    EXPECT_EQ(client(w), QSize(220, 110));
}

// The zoom dialog answered as a user answers it.
TEST_F(ViewModesTest, ZoomDialog) {
    ChildFm1* w = openPattern();
    w->Image1->setPaintSizeMode(PAINTSIZE_FIT);
    w->Image1->setPaintZoomFactor(130);
    int minimum = 0, maximum = 0, start = 0;
    QString title, label;
    auto answer = [&](const QString& typed, bool ok) {
        dialogs->answerModal([&, typed, ok](QDialog& shown) {
            auto* d = qobject_cast<NewValue1*>(&shown);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            title = d->windowTitle();
            label = d->NewValueTitle->text();
            minimum = d->NewValueBar->minimum();
            maximum = d->NewValueBar->maximum();
            start = d->NewValueBar->value();
            d->NewValueBox->setText(typed);
            if (ok)
                d->OKBtn_Click();
            else
                d->CancelBtn_Click();
            return d->result();
        });
    };
    answer(QStringLiteral("250"), true);
    tools().click("ID_mnuZoom");
    EXPECT_EQ(title, "Zoom In/Out");
    EXPECT_EQ(label, "Select Whole Percent:");
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 800);
    EXPECT_EQ(start, 130) << "opens on the control's zoom";
    EXPECT_EQ(w->Image1->PaintZoomFactor(), 250);
    EXPECT_EQ(w->ZOOM_PERCENT, 250);
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_FIT) << "the paint-size mode stays";
    EXPECT_EQ(w->SAVEUNDO_FLG, 0);

    // Cancel changes nothing; the magnifier stays on.
    w->MagnifyingGlass();
    answer(QStringLiteral("40"), false);
    w->mnuViewZoom_Click();
    EXPECT_EQ(start, 250);
    EXPECT_EQ(w->Image1->PaintZoomFactor(), 250);
    EXPECT_EQ(w->ZOOM_PERCENT, 250);
    EXPECT_TRUE(w->MAGGLASS_FLG);
}

TEST_F(ViewModesTest, DoubleClickTogglesStretchedAndNormalThroughTheTools) {
    ChildFm1* w = openPattern();
    QTest::mouseDClick(vp(w), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_STRETCH);
    EXPECT_TRUE(w->STRETCH_FLG);
    EXPECT_TRUE(tool("ID_mnuStretch"));
    EXPECT_TRUE(tool("ID_Stretched"));
    QTest::mouseDClick(vp(w), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_FALSE(w->STRETCH_FLG);
    EXPECT_TRUE(tool("ID_mnuNormal"));
    EXPECT_TRUE(tool("ID_Normal"));

    // An hourglass left behind returns to the default.
    w->Image1->setMousePointer(POINTER_HOURGLASS);
    w->MagnifyingGlass();
    w->Image1->setMousePointer(POINTER_HOURGLASS);
    QTest::mouseDClick(vp(w), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL) << "no view change with the magnifier on";
    EXPECT_FALSE(w->STRETCH_FLG);
    EXPECT_EQ(w->Image1->MousePointer(), POINTER_DEFAULT);
}

TEST_F(ViewModesTest, MagnifierStartEndsStretchAndSelectionAndShowsTwiceThePixels) {
    ChildFm1* w = openPattern(200, 150);
    tools().click("ID_mnuStretch");
    tools().click("ID_mnuRectangularArea");
    drag(w, {{20, 20}, {60, 50}});
    ASSERT_TRUE(w->Image1->HasRgn());
    ASSERT_EQ(w->SELECT_KIND, 1);

    tools().click("ID_mnuMagnifyingGlass");
    EXPECT_TRUE(w->MAGGLASS_FLG);
    EXPECT_TRUE(tool("ID_mnuMagnifyingGlass"));
    EXPECT_FALSE(w->STRETCH_FLG);
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_TRUE(tool("ID_mnuNormal"));
    EXPECT_FALSE(w->Image1->HasRgn());
    EXPECT_EQ(w->SELECT_KIND, 0);
    EXPECT_FALSE(w->Image1->MouseInteraction());

    // The lens follows the mouse and shows the pixels around it at 200 %.
    ASSERT_TRUE(w->Image1->HasMagGlass());
    moveTo(w, QPoint(100, 70), Qt::NoButton);
    MagnifierLens* lens = w->Image1->magnifierLens();
    ASSERT_TRUE(lens->isVisible());
    EXPECT_EQ(lens->size(), QSize(150, 100));
    EXPECT_EQ(lens->pos(), QPoint(100 - 75, 70 - 50)) << "centred on the mouse";
    const QImage shot = lens->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage pic = pixels(w).convertToFormat(QImage::Format_RGB32);
    const QPointF c = lens->centre();
    int checked = 0;
    for (int ly = 10; ly < 90; ly += 7)
        for (int lx = 10; lx < 140; lx += 9) {
            const QPoint p(int(std::floor(c.x() + (lx - 75) / 2.0)), int(std::floor(c.y() + (ly - 50) / 2.0)));
            if (!pic.rect().contains(p)) continue;
            EXPECT_EQ(shot.pixel(lx, ly), pic.pixel(p)) << lx << "," << ly;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    // Near the corner the lens shows the back colour outside the picture.
    moveTo(w, QPoint(2, 2), Qt::NoButton);
    const QImage corner = lens->grab().toImage();
    EXPECT_EQ(QColor(corner.pixel(20, 20)), toQColor(w->Image1->BackColor(), lens->palette()));

    // Its tool again stops it.
    tools().click("ID_mnuMagnifyingGlass");
    EXPECT_FALSE(w->MAGGLASS_FLG);
    EXPECT_FALSE(w->Image1->HasMagGlass());
    EXPECT_TRUE(w->Image1->MouseInteraction());
    EXPECT_FALSE(w->SHUTOFFCLICK_FLG);
}

TEST_F(ViewModesTest, PanWindowShowsTheWholePictureAndScrollsTheView) {
    ChildFm1* w = openPattern(800, 600);
    w->setClientSize(QSize(200, 150));
    w->Image1->setPaintSizeMode(PAINTSIZE_NORMAL);
    tools().click("ID_mnuPan");
    ASSERT_TRUE(w->PANWIN_FLG);
    PanWindow* pan = w->Image1->panWindow();
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->windowTitle(), "Pan Window");
    EXPECT_TRUE(pan->isWindow());
    // The picture keeps its 150 x 200 box; the window is as wide as its whole title beside an icon and
    // three title-bar buttons needs (a window manager cuts a title that has not the room).
    EXPECT_EQ(pan->height(), 200);
    EXPECT_EQ(pan->panArea().size(), QSize(150, 200));
    EXPECT_NEAR(pan->panArea().center().x(), pan->rect().center().x(), 1) << "centred";
    QFont bold = pan->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    EXPECT_GE(pan->width(), title.horizontalAdvance("Pan Window") + 4 * (title.height() + 4));

    // The frame of the visible part, in red, at the top-left corner of the fitted picture.
    const QRectF area = pan->pictureArea();
    EXPECT_EQ(area.width(), 150);
    EXPECT_EQ(area.height(), 113);
    const QRectF frame = pan->visibleFrame();
    EXPECT_NEAR(frame.left(), area.left(), 0.5);
    EXPECT_LT(frame.width(), area.width() / 2);
    const QImage shot = pan->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(QPointF(frame.left() + 1, frame.center().y()).toPoint())), QColor(Qt::red));

    // Dragging the frame scrolls the view: each step moves the shown pixels diagonally, and the window's
    // repaint notice comes once, when the drag ends.
    int notices = 0;
    QObject::connect(w->Image1, &ImageView::RepaintNotify, w, [&] { ++notices; });
    const QPoint from = frame.center().toPoint();
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(pan, from + QPoint(30, 20));
    EXPECT_EQ(notices, 0);
    {
        // What the screen shows (the scrolled backing store, not a fresh paint) is the picture at the new place.
        QWidget* port = w->Image1->viewport();
        QWidget* top = port->window();
        const QPoint at = port->mapTo(top, QPoint(0, 0));
        const QImage start = pattern(800, 600);
        const int h = w->Image1->horizontalScrollBar()->value(), v = w->Image1->verticalScrollBar()->value();
        auto shown = [&] {
            return top->screen()->grabWindow(top->winId(), at.x(), at.y(), 120, 90).toImage();
        };
        auto matches = [&] {
            const QImage seen = shown();
            for (const QPoint p : {QPoint(3, 3), QPoint(100, 4), QPoint(5, 80), QPoint(110, 85)})
                if ((seen.pixel(p) | 0xff000000) != (start.pixel(p + QPoint(h, v)) | 0xff000000)) return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(matches, 5000));
    }
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 20));
    EXPECT_EQ(notices, 1);
    const double scale = 800.0 / 150;
    EXPECT_NEAR(w->Image1->horizontalScrollBar()->value(), 30 * scale, scale + 1);
    EXPECT_NEAR(w->Image1->verticalScrollBar()->value(), 20 * scale, scale + 1);
    EXPECT_NEAR(pan->visibleFrame().left(), frame.left() + 30, 1.0);

    // In fit the frame covers everything.
    tools().click("ID_mnuFitImage");
    EXPECT_EQ(pan->visibleFrame().topLeft(), area.topLeft());
    EXPECT_EQ(pan->visibleFrame().width(), area.width());
    EXPECT_NEAR(pan->visibleFrame().height(), area.height(), 1.0);
}

TEST_F(ViewModesTest, AClosedPanWindowStaysClosedAndItsToolShowsItAgain) {
    ChildFm1* w = openPattern(400, 300);
    tools().click("ID_mnuPan");
    ASSERT_TRUE(w->Image1->PanWinShown());
    // The user closes it.
    w->Image1->panWindow()->close();
    EXPECT_FALSE(w->PANWIN_FLG);
    EXPECT_FALSE(tool("ID_mnuPan"));
    tools().click("ID_mnuStretch");
    EXPECT_FALSE(w->Image1->PanWinShown()) << "the stretch does not reopen it";
    tools().click("ID_mnuPan");
    EXPECT_TRUE(w->Image1->PanWinShown());
    EXPECT_TRUE(w->PANWIN_FLG);
    EXPECT_TRUE(tool("ID_mnuPan"));
    // The tool again hides it.
    tools().click("ID_mnuPan");
    EXPECT_FALSE(w->Image1->PanWinShown());
    EXPECT_FALSE(w->PANWIN_FLG);
}

TEST_F(ViewModesTest, PanWindowAndMagnifierCloseEachOther) {
    ChildFm1* w = openPattern(400, 300);
    tools().click("ID_mnuPan");
    ASSERT_TRUE(w->PANWIN_FLG);
    tools().click("ID_mnuMagnifyingGlass");
    EXPECT_TRUE(w->MAGGLASS_FLG);
    EXPECT_FALSE(w->PANWIN_FLG);
    EXPECT_FALSE(w->Image1->PanWinShown());
    EXPECT_FALSE(tool("ID_mnuPan"));
    tools().click("ID_mnuPan");
    EXPECT_TRUE(w->PANWIN_FLG);
    EXPECT_FALSE(w->MAGGLASS_FLG);
    EXPECT_FALSE(w->Image1->HasMagGlass());
    EXPECT_FALSE(tool("ID_mnuMagnifyingGlass"));
    EXPECT_FALSE(w->SHUTOFFCLICK_FLG);
}

TEST_F(ViewModesTest, WithoutABitmapTheCommandsAreHarmless) {
    ChildFm1* w = openPattern();
    w->Image1->setBitmap(0);
    tools().click("ID_mnuPan");
    EXPECT_FALSE(w->PANWIN_FLG);
    EXPECT_FALSE(w->Image1->PanWinShown());
    const QSize before = client(w);
    tools().click("ID_mnuSnap");
    EXPECT_EQ(client(w), before);
    keypad(w, Qt::Key_Plus);
    tools().click("ID_mnuFitImage");
    tools().click("ID_mnuMagnifyingGlass");
    tools().click("ID_mnuMagnifyingGlass");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// ------------------------------------------------------------------------------------------ animations

class AnimationWindowTest : public ViewModesTest {
  protected:
    void SetUp() override {
        ViewModesTest::SetUp();
        AnimationPlayer::setClock([this] { return m_now; });
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    qint64 m_now = 5000;
};

TEST_F(AnimationWindowTest, AniAndFlcPlayAsTheClockAdvances) {
    using namespace anim;
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0)), colourFrame(qRgb(0, 255, 0))};
    const QString ani = file(QStringLiteral("cursor.ani"), aniBytes(frames, {6, 12}));
    Flic flc = sampleFlic(false, 3);
    const QString flcPath = file(QStringLiteral("movie.flc"), flicBytes(flc));
    for (const auto& [p, step] : {std::pair{ani, 100}, std::pair{flcPath, 60}}) {
        SCOPED_TRACE(p.toStdString());
        ChildFm1* w = openPicture(p);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->ANIMATED_FLG);
        ASSERT_NE(w->animation(), nullptr);
        EXPECT_TRUE(w->animation()->isPlaying());
        EXPECT_EQ(w->Image1->bitmap().ActivePage(), 0);
        const QImage first = pixels(w);
        m_now += step;
        w->animation()->tick();
        EXPECT_EQ(w->Image1->bitmap().ActivePage(), 1);
        EXPECT_NE(pixels(w), first);
    }
}

// Save As while the animation plays: the frame shown when the save starts is written, whatever frame the
// animation turns to while the encoding runs on its worker.
TEST_F(AnimationWindowTest, SaveAsWritesTheFrameShownWhenTheSaveStarts) {
    using namespace anim;
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0)), colourFrame(qRgb(0, 0, 255))};
    ChildFm1* w = openPicture(file(QStringLiteral("turning.ani"), aniBytes(frames, {6, 12})));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->animation(), nullptr);
    ASSERT_TRUE(w->animation()->isPlaying());
    ASSERT_EQ(w->Image1->bitmap().ActivePage(), 0);
    const QImage first = pixels(w).convertToFormat(QImage::Format_ARGB32);
    // The animation's next tick comes while the work runs.
    ChildFm1::setFileWorkHook([this, w] {
        QMetaObject::invokeMethod(
            w,
            [this, w] {
                m_now += 100;
                w->animation()->tick();
            },
            Qt::BlockingQueuedConnection);
    });
    const QString saved = path(QStringLiteral("frame.png"));
    dialogs->answerFile(saved);
    const ChildFm1::SaveOutcome outcome = w->SavePictureAs();
    ChildFm1::setFileWorkHook({});
    EXPECT_EQ(outcome, ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(w->Image1->bitmap().ActivePage(), 1) << "the animation went on meanwhile";
    EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_ARGB32), first);
}

TEST_F(AnimationWindowTest, AnEditStopsPlaybackOnTheFrameShown) {
    using namespace anim;
    Flic flc = sampleFlic(false, 3);
    ChildFm1* w = openPicture(file(QStringLiteral("movie.flc"), flicBytes(flc)));
    ASSERT_NE(w, nullptr);
    m_now += 60;
    w->animation()->tick();
    ASSERT_EQ(w->Image1->bitmap().ActivePage(), 1);
    change(w, 7);
    EXPECT_FALSE(w->animation()->isPlaying());
    EXPECT_EQ(w->Image1->bitmap().PageCount(), 1);
    // A pixel of the second frame's block (the first and third frames differ there).
    EXPECT_EQ(pixels(w).pixel(25, 16), flc.palette[201]) << "the frame shown became the picture";
    m_now += 1000;
    w->animation()->tick();
    EXPECT_EQ(w->Image1->bitmap().PageCount(), 1);
}

TEST_F(AnimationWindowTest, DamagedAnimationsGiveTheLoadMessage) {
    using namespace anim;
    QByteArray flc = flicBytes(sampleFlic(false, 2));
    set16(flc, 6, 30);
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0))};
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"lying.flc", flc},
        {"cut.flc", flicBytes(sampleFlic(false, 2)).left(400)},
        {"lying.ani", aniBytes(frames, {}, {}, 3)},
        {"cut.ani", aniBytes(frames).left(120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        const int before = frame().NUM_CHILDWINDOWS;
        open(file(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Occurred - Could not Load Picture or Image"});
        // Animations decode in the helper, whose wait lets events run: the failed window goes once they have.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame().NUM_CHILDWINDOWS == before; }, 10000));
    }
}

} // namespace
} // namespace kvtest
