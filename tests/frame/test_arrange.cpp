// The frame's windows kept usable: a new window never larger than the frame's room, Cascade and both Tiles
// with 1, 3 and 8 windows of small and big pictures, the pan window going with its window, and an internet
// picture's window sized like a file's.
#include "frame/frametest.h"
#include "httpserver.h"

#include "frame/arrange.h"
#include "platform/view/imageview.h"

#include <QBuffer>
#include <QScrollBar>

using namespace kv;

namespace kvtest {
namespace {

class ArrangeTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame().resize(1000, 700);
    }
    QRect room() { return frame().mdiArea->viewport()->rect(); }
    // Every window inside the room, with a picture area that shows some picture.
    void expectAllUsable() {
        for (FrameChild* c : frame().childWindows()) {
            SCOPED_TRACE(c->windowTitle().toStdString());
            auto* w = qobject_cast<ChildFm1*>(c);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(room().contains(c->subWindow()->geometry()))
                << "window " << c->subWindow()->geometry().width() << "x" << c->subWindow()->geometry().height()
                << " at " << c->subWindow()->x() << "," << c->subWindow()->y();
            const QSize view = w->Image1->viewport()->size();
            EXPECT_GE(view.width(), 100);
            EXPECT_GE(view.height(), 60);
        }
    }
    // Small and big pictures by turns.
    void openPictures(int count) {
        static const QSize sizes[] = {{120, 90}, {1600, 1200}, {300, 200}, {900, 1400}};
        for (int i = 0; i < count; ++i) {
            const QSize s = sizes[i % 4];
            open(picture(QStringLiteral("p%1.png").arg(i), s.width(), s.height()));
        }
        ASSERT_EQ(frame().NUM_CHILDWINDOWS, count);
    }
};

TEST_F(ArrangeTest, BigPicturesOpenInsideTheFrame) {
    for (const QSize s : {QSize(4096, 4096), QSize(6000, 4000), QSize(1000, 100)}) {
        SCOPED_TRACE(s.width());
        ChildFm1* w = qobject_cast<ChildFm1*>(open(picture(QStringLiteral("big%1.png").arg(s.width()), s.width(), s.height())));
        ASSERT_NE(w, nullptr);
        EXPECT_LE(w->subWindow()->width(), room().width());
        EXPECT_LE(w->subWindow()->height(), room().height());
        EXPECT_EQ(w->Image1->bitmap().BitmapWidth(), s.width());
        // Fit now shows the whole picture in the window.
        tools().click(QStringLiteral("ID_mnuFitImage"));
        EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_FIT);
        EXPECT_FALSE(w->Image1->horizontalScrollBar()->isVisible());
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(ArrangeTest, TheRoomLeftFromAPlace) {
    struct Case {
        QPoint at;
        QSize outer;
        QRect place;
    };
    const Case cases[] = {
        {{0, 0}, {900, 700}, {0, 0, 800, 600}},
        {{100, 50}, {900, 700}, {100, 50, 700, 550}},
        {{100, 50}, {300, 200}, {100, 50, 300, 200}},
        // Less than a usable window is left: the window moves back to end at the far edge.
        {{600, 400}, {300, 250}, {500, 350, 300, 250}},
        {{600, 400}, {900, 700}, {0, 0, 800, 600}},
        {{700, 100}, {300, 200}, {500, 100, 300, 200}},
        {{-5, -5}, {900, 700}, {-5, -5, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outerPlace(QSize(800, 600), c.at, c.outer), c.place) << c.at.x() << "," << c.at.y();
}

// Snap on the last of 13 tiles, a window near the frame's far corner: it stays inside the frame.
TEST_F(ArrangeTest, SnapNearTheFarCornerStaysInsideTheFrame) {
    frame().show();
    for (int i = 0; i < 13; ++i)
        open(picture(QStringLiteral("t%1.png").arg(i), 300, 200));
    tools().click(QStringLiteral("ID_mnuTileVertical"));
    FrameChild* last = frame().childWindows().last();
    frame().mdiArea->setActiveSubWindow(last->subWindow());
    ASSERT_EQ(frame().ActiveForm(), last);
    const QRect tile = last->subWindow()->geometry();
    ASSERT_TRUE(tile.x() + 320 > room().width() || tile.y() + 240 > room().height())
        << "the tile is near the far edge: " << tile.x() << "," << tile.y();
    tools().click(QStringLiteral("ID_mnuSnap"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(room().contains(last->subWindow()->geometry()))
        << last->subWindow()->x() << "," << last->subWindow()->y() << " " << last->subWindow()->width() << "x"
        << last->subWindow()->height() << " in " << room().width() << "x" << room().height();
    auto* w = qobject_cast<ChildFm1*>(last);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->viewport()->size(), QSize(300, 200)) << "the whole picture shows";
}

// A picture wider than the frame: Snap leaves the height for the scroll bar across, so the picture's
// whole height shows without a second scroll bar.
TEST_F(ArrangeTest, SnapWithOneSideCutLeavesRoomForItsScrollBar) {
    frame().show();
    for (const QSize s : {QSize(2400, 200), QSize(200, 1600)}) {
        SCOPED_TRACE(s.width());
        auto* w = qobject_cast<ChildFm1*>(open(picture(QStringLiteral("wide%1.png").arg(s.width()), s.width(), s.height())));
        ASSERT_NE(w, nullptr);
        w->subWindow()->move(0, 0);
        tools().click(QStringLiteral("ID_mnuNormal"));
        tools().click(QStringLiteral("ID_mnuSnap"));
        QCoreApplication::processEvents();
        const bool wide = s.width() > s.height();
        EXPECT_EQ(w->Image1->horizontalScrollBar()->isVisible(), wide);
        EXPECT_EQ(w->Image1->verticalScrollBar()->isVisible(), !wide);
        const QSize view = w->Image1->viewport()->size();
        if (wide)
            EXPECT_EQ(view.height(), s.height());
        else
            EXPECT_EQ(view.width(), s.width());
        EXPECT_TRUE(room().contains(w->subWindow()->geometry()));
        w->unloadSelf();
    }
}

TEST_F(ArrangeTest, CascadeAndTilesKeepEveryWindowUsable) {
    const char* const commands[] = {"ID_mnuCascade", "ID_mnuTileHorizontal", "ID_mnuTileVertical"};
    for (int count : {1, 3, 8}) {
        openPictures(count);
        for (const char* id : commands) {
            SCOPED_TRACE(std::to_string(count) + " windows, " + id);
            tools().click(QString::fromLatin1(id));
            expectAllUsable();
        }
        // Cascade keeps a window's own size where it fits.
        tools().click(QStringLiteral("ID_mnuTileVertical"));
        const QList<FrameChild*> windows = frame().childWindows();
        windows.first()->subWindow()->resize(260, 210);
        tools().click(QStringLiteral("ID_mnuCascade"));
        EXPECT_EQ(windows.first()->subWindow()->size(), QSize(260, 210));
        EXPECT_EQ(windows.first()->subWindow()->pos(), QPoint(0, 0));
        // After Cascade every window's title bar shows, also with the first window active: the window at the
        // middle of each title strip is that window.
        frame().mdiArea->setActiveSubWindow(frame().childWindows().first()->subWindow());
        tools().click(QStringLiteral("ID_mnuCascade"));
        for (FrameChild* c : frame().childWindows()) {
            QMdiSubWindow* sub = c->subWindow();
            const QPoint strip = sub->geometry().topLeft() + QPoint(sub->width() / 2, 4);
            QWidget* hit = frame().mdiArea->viewport()->childAt(strip);
            while (hit && !qobject_cast<QMdiSubWindow*>(hit))
                hit = hit->parentWidget();
            EXPECT_EQ(hit, sub) << c->windowTitle().toStdString() << ", " << count << " windows";
        }
        for (FrameChild* c : windows)
            c->unloadSelf();
    }
}

TEST_F(ArrangeTest, ThePanWindowGoesWithItsWindow) {
    openPictures(2);
    ChildFm1* w = qobject_cast<ChildFm1*>(frame().ActiveForm());
    tools().click(QStringLiteral("ID_mnuPan"));
    ASSERT_TRUE(w->Image1->PanWinShown());
    tools().click(QStringLiteral("ID_mnuTileVertical"));
    const QPoint corner = w->subWindow()->mapToGlobal(QPoint(0, 0)) + QPoint(100, 100);
    EXPECT_EQ(w->Image1->PanWinX, corner.x());
    EXPECT_EQ(w->Image1->PanWinY, corner.y());
    EXPECT_TRUE(w->Image1->PanWinShown());
}

TEST_F(ArrangeTest, TileGeometry) {
    // Three windows stack across the full width; eight go in two columns of four.
    EXPECT_EQ(tileRects(QSize(900, 600), 3, true),
              (QList<QRect>{{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}));
    const QList<QRect> eight = tileRects(QSize(900, 600), 8, true);
    ASSERT_EQ(eight.size(), 8);
    EXPECT_EQ(eight[3], QRect(0, 450, 450, 150));
    EXPECT_EQ(eight[4], QRect(450, 0, 450, 150));
    const QList<QRect> side = tileRects(QSize(900, 600), 8, false);
    for (const QRect& r : side) {
        EXPECT_GE(r.width(), ARRANGE_MIN_SIZE.width());
        EXPECT_GE(r.height(), ARRANGE_MIN_SIZE.height());
    }
    EXPECT_EQ(tileRects(QSize(900, 600), 1, false), QList<QRect>{QRect(0, 0, 900, 600)});
}

TEST_F(ArrangeTest, AnInternetPictureGetsAWindowLikeAFiles) {
    TinyHttpServer server;
    QImage img(240, 160, QImage::Format_RGB888);
    img.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    server.respond("/sky.png", okResponse(png));
    G().URLLOAD_FLG = true;
    ChildFm1* w = qobject_cast<ChildFm1*>(open(server.url("/sky.png")));
    ASSERT_NE(w, nullptr);
    // While it loads the window shows its loading panel.
    EXPECT_GE(w->height(), w->Frame1->height());
    EXPECT_GE(w->width(), w->Frame1->width());
    ASSERT_TRUE(waitUntil([&] { return !w->URLPENDING_FLG; }));
    const int border = 2 * w->Image1->frameWidth();
    EXPECT_EQ(w->size(), QSize(240, 160) + QSize(border, border));
}

} // namespace
} // namespace kvtest
