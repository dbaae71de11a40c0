// The thumbnail view through the main window: the tools and texts through a run, a stop and a finished
// view, the same folder again, nothing to show, the filter that closes the view, a click on a thumbnail,
// broken files, the refused close and a second start during a run.
#include "browse/browsetest.h"
#include "fifowatch.h"

#include "browse/thumbnailgrid.h"
#include "browse/thumbnails.h"
#include "browse/explorerrules.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/toolbars.h"
#include "core/filetypes.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>

using namespace kv;

namespace {

const QString NO_THUMBNAILS = QStringLiteral("      No Thumbnails to Display");

// What the tools, flags and panes show at one moment.
struct ViewState {
    bool stopVisible, stopEnabled;
    QString stopCaption, stopPicture;
    bool thumbVisible, thumbEnabled;
    bool helpEnabled, qpictEnabled;
    bool gridVisible, splitterVisible, filterVisible, buttonsVisible;
    bool mode, done, run;
};

class ThumbnailViewTest : public kvtest::ExplorerTest {
  protected:
    // Real pictures, each a little different.
    QString makePictures(const QString& name, const QStringList& files) {
        const QString dir = path(name);
        QDir().mkpath(dir);
        int seed = 0;
        for (const QString& f : files) {
            QImage img(160 + 10 * seed, 120, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((seed * 53) % 360, 200, 200));
            QPainter(&img).fillRect(20, 20, 40, 40, Qt::black);
            const QString suffix = QFileInfo(f).suffix().toUpper();
            const char* format = suffix == QLatin1String("PNG")            ? "PNG"
                                 : suffix == QLatin1String("BMP")          ? "BMP"
                                 : suffix.startsWith(QLatin1String("TIF")) ? "TIFF"
                                                                           : "JPEG";
            EXPECT_TRUE(img.save(dir + QLatin1Char('/') + f, format)) << f.toStdString();
            ++seed;
        }
        return dir;
    }
    ViewState state() {
        ToolBarComp* bar = window->ToolBarComp1;
        const Globals& g = G();
        bool buttons = true;
        for (QToolButton* b : explorer().treeButtons())
            buttons = buttons && !b->isHidden();
        return {bar->visible("ID_Stop"),
                bar->enabled("ID_Stop"),
                bar->caption("ID_Stop"),
                bar->picture("ID_Stop"),
                bar->visible("ID_ThumbNails"),
                bar->enabled("ID_ThumbNails"),
                bar->enabled("ID_HelpBtn"),
                bar->enabled("ID_QPictBtn"),
                !explorer().ImagList1->isHidden(),
                !explorer().Splitter1->isHidden(),
                !explorer().CMBFILEFLTR->isHidden(),
                buttons,
                g.THUMBMODE_FLG,
                g.THUMBDONE_FLG,
                g.THUMBRUN_FLG};
    }
    void expectExplorer(const char* when) {
        const ViewState s = state();
        EXPECT_FALSE(s.stopVisible) << when;
        EXPECT_FALSE(s.stopEnabled) << when;
        EXPECT_TRUE(s.thumbVisible) << when;
        EXPECT_TRUE(s.thumbEnabled) << when;
        EXPECT_FALSE(s.gridVisible) << when;
        EXPECT_TRUE(s.splitterVisible) << when;
        EXPECT_TRUE(s.filterVisible) << when;
        EXPECT_TRUE(s.buttonsVisible) << when;
        EXPECT_FALSE(s.mode) << when;
        EXPECT_FALSE(s.done) << when;
        EXPECT_FALSE(s.run) << when;
        EXPECT_TRUE(s.helpEnabled) << when;
    }
    // Starts the window and shows a folder with a filter row chosen.
    Kolvanex1& startOn(const QString& dir, int filterRow = FILTER_ALL_MULTIMEDIA) {
        Kolvanex1& w = start();
        w.SelectFilterEntry(filterRow);
        showFolder(dir);
        return w;
    }
    // Runs the given step at the n-th file event of the walk (after the window has handled it).
    void atFileEvent(int n, std::function<void()> step) {
        auto count = std::make_shared<int>(0);
        QObject::connect(&window->thumbnailWalker(), &ThumbnailWalker::Thumbnail, window.get(),
                         [count, n, step](const QImage&, const QString&, int) {
                             if (++*count == n) step();
                         });
    }
    // Counts the walk's file events from now on.
    void fileEvents() {
        auto count = std::make_shared<int>(0);
        QObject::connect(&window->thumbnailWalker(), &ThumbnailWalker::Thumbnail, window.get(),
                         [count](const QImage&, const QString&, int) { ++*count; });
        m_eventCount = count;
    }
    QStringList gridNames() {
        QStringList out;
        for (int i = 0; i < explorer().ImagList1->Count(); ++i)
            out << explorer().ImagList1->ItemText(i);
        return out;
    }
    void clickTool(const char* id) { window->ToolBarComp1->click(QLatin1String(id)); }

    std::shared_ptr<int> m_eventCount;
};

TEST_F(ThumbnailViewTest, ToolsAndTextsThroughARunAndAFinishedView) {
    const QString dir = makePictures("photos", {"b.jpg", "a.jpg", "c.png", "d.bmp"});
    Kolvanex1& w = startOn(dir);
    std::optional<ViewState> atFirst;
    bool statusShown = true;
    atFileEvent(1, [&] {
        atFirst = state();
        statusShown = w.ToolBarComp1->visible("ID_Status");
    });
    clickTool("ID_ThumbNails");

    ASSERT_TRUE(atFirst.has_value());
    EXPECT_TRUE(atFirst->stopVisible);
    EXPECT_TRUE(atFirst->stopEnabled);
    EXPECT_EQ(atFirst->stopCaption, "ThumbNails");
    EXPECT_EQ(atFirst->stopPicture, "Stop.bmp");
    EXPECT_FALSE(atFirst->thumbVisible);
    EXPECT_FALSE(atFirst->thumbEnabled);
    EXPECT_FALSE(atFirst->helpEnabled);
    EXPECT_FALSE(atFirst->qpictEnabled);
    EXPECT_TRUE(atFirst->gridVisible);
    EXPECT_FALSE(atFirst->splitterVisible);
    EXPECT_FALSE(atFirst->filterVisible);
    EXPECT_FALSE(atFirst->buttonsVisible);
    EXPECT_TRUE(atFirst->mode);
    EXPECT_FALSE(atFirst->done);
    EXPECT_TRUE(atFirst->run);
    EXPECT_FALSE(statusShown);

    // Finished: the stop tool now leads back to the file list.
    const ViewState done = state();
    EXPECT_TRUE(done.stopVisible);
    EXPECT_TRUE(done.stopEnabled);
    EXPECT_EQ(done.stopCaption, "Explore Files");
    EXPECT_EQ(done.stopPicture, "ThumbToggle.Bmp");
    EXPECT_FALSE(done.thumbVisible);
    EXPECT_TRUE(done.helpEnabled);
    EXPECT_TRUE(done.qpictEnabled);
    EXPECT_TRUE(done.gridVisible);
    EXPECT_TRUE(done.done);
    EXPECT_FALSE(done.run);
    EXPECT_EQ(G().LASTTHUMB_FOLDER, dir);
    // JPG before BMP before PNG, as the extension table orders them; names in order within each.
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "b.jpg", "d.bmp", "c.png"}));
    EXPECT_EQ(explorer().ImagList1->ItemStored(0), dir + "/a.jpg");
    EXPECT_EQ(w.THUMB_COUNT, 4);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Default sizes: cells of 115, thumbnails of 105, 16 bits per pixel.
    EXPECT_EQ(explorer().ImagList1->cellSize(), QSize(115, 115));
    EXPECT_EQ(w.thumbnailWalker().ThumbWidth, 105);
    EXPECT_EQ(w.thumbnailWalker().ThumbHeight, 105);
    EXPECT_EQ(w.thumbnailWalker().BitsPerPixel, 16);
    const QImage first = explorer().ImagList1->items()->bitmap(0);
    EXPECT_EQ(first.format(), QImage::Format_RGB555);
    EXPECT_LE(first.width(), 105);

    // "Explore Files" closes the view.
    clickTool("ID_Stop");
    expectExplorer("after Explore Files");
    EXPECT_EQ(w.ToolBarComp1->caption("ID_Stop"), "ThumbNails");
    EXPECT_EQ(w.ToolBarComp1->picture("ID_Stop"), "Stop.bmp");
    EXPECT_EQ(explorer().fileMask(), w.FILTER_PATTERNS[FILTER_ALL_MULTIMEDIA].trimmed());
}

TEST_F(ThumbnailViewTest, TheMenuEntryTogglesTheViewToo) {
    const QString dir = makePictures("photos", {"a.jpg"});
    Kolvanex1& w = startOn(dir);
    w.ToolBarComp1_ToolClick("ID_mnuThumbNails");
    EXPECT_TRUE(G().THUMBDONE_FLG);
    EXPECT_EQ(gridNames(), QStringList({"a.jpg"}));
    w.ToolBarComp1_ToolClick("ID_mnuThumbNails");
    expectExplorer("after the menu entry again");
}

TEST_F(ThumbnailViewTest, TheSameFolderTwiceShowsTheGridAtOnce) {
    const QString dir = makePictures("photos", {"a.jpg", "b.jpg", "c.jpg"});
    Kolvanex1& w = startOn(dir);
    clickTool("ID_ThumbNails");
    clickTool("ID_Stop");
    expectExplorer("closed");
    // The grid is shown again as it was: no walk, so a file gone meanwhile is still there.
    ASSERT_TRUE(QFile::remove(dir + "/b.jpg"));
    fileEvents();
    clickTool("ID_ThumbNails");
    EXPECT_EQ(*m_eventCount, 0);
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    const ViewState s = state();
    EXPECT_TRUE(s.gridVisible);
    EXPECT_EQ(s.stopCaption, "Explore Files");
    EXPECT_EQ(s.stopPicture, "ThumbToggle.Bmp");
    EXPECT_TRUE(s.done);
    EXPECT_TRUE(s.mode);
    EXPECT_FALSE(s.splitterVisible);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Q_UNUSED(w);
}

TEST_F(ThumbnailViewTest, NothingToShowGivesTheMessageAndReturnsToTheExplorer) {
    struct Case {
        const char* name;
        QStringList files;
    };
    const Case cases[] = {{"empty", {}}, {"nopictures", {"notes.txt", "song.mp3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeFolder(QLatin1String(c.name), c.files);
        Kolvanex1& w = startOn(dir);
        clickTool("ID_ThumbNails");
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].text, NO_THUMBNAILS);
        EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
        expectExplorer(c.name);
        EXPECT_EQ(G().LASTTHUMB_FOLDER, QString());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Q_UNUSED(w);
        window.reset();
    }
}

// A folder the user may not read (the probe stands in for the rights a root-run test cannot lose) says that
// access was denied: in the list and instead of "No Thumbnails to Display".
TEST_F(ThumbnailViewTest, AnUnreadableFolderSaysAccessWasDenied) {
    const QString dir = makeFolder("locked", {});
    browse::setFolderReadableProbe([dir](const QString& f) { return f != dir; });
    struct Restore {
        ~Restore() { browse::setFolderReadableProbe({}); }
    } restore;
    Kolvanex1& w = startOn(dir);
    auto* note = explorer().PTxShList1->findChild<QLabel*>("AccessDenied");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), "Error - 70 - Permission denied - " + dir + " - Access to this Folder was Denied");
    clickTool("ID_ThumbNails");
    EXPECT_EQ(dialogs->messageTexts(), QStringList{note->text()});
    // A readable folder has no such note.
    explorer().setCurrentFolder(makeFolder("open", {}));
    EXPECT_TRUE(note->isHidden());
    Q_UNUSED(w);
}

TEST_F(ThumbnailViewTest, AStopBeforeTheFirstPictureGivesTheMessage) {
    const QString dir = path("mixed");
    QDir().mkpath(dir);
    kvtest::writeFile(dir + "/a.jpg", "not a picture");
    makePictures("mixed", {"b.jpg", "c.jpg"});
    Kolvanex1& w = startOn(dir);
    fileEvents();
    // The first file fails; the menu entry stops the run before a thumbnail was made.
    atFileEvent(1, [&] { w.ToolBarComp1_ToolClick("ID_mnuThumbNails"); });
    clickTool("ID_ThumbNails");
    EXPECT_EQ(*m_eventCount, 1);
    EXPECT_EQ(dialogs->messageTexts(), QStringList({NO_THUMBNAILS}));
    expectExplorer("after the stop");
    EXPECT_EQ(explorer().ImagList1->Count(), 0);
}

TEST_F(ThumbnailViewTest, AStopMidRunKeepsThePartialGridInTheWalksOrder) {
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << QStringLiteral("p%1.jpg").arg(i) << QStringLiteral("q%1.png").arg(i);
    const QString dir = makePictures("many", files);
    Kolvanex1& w = startOn(dir);
    fileEvents();
    atFileEvent(3, [&] { clickTool("ID_Stop"); });
    clickTool("ID_ThumbNails");
    EXPECT_EQ(*m_eventCount, 3);
    EXPECT_EQ(gridNames(), QStringList({"p0.jpg", "p1.jpg", "p2.jpg"}));
    const ViewState s = state();
    EXPECT_TRUE(s.gridVisible);
    EXPECT_TRUE(s.mode);
    EXPECT_TRUE(s.done);
    EXPECT_FALSE(s.run);
    EXPECT_EQ(s.stopCaption, "Explore Files");
    EXPECT_EQ(G().LASTTHUMB_FOLDER, dir);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // Off and on again for the folder: the partial grid, without a walk.
    clickTool("ID_Stop");
    clickTool("ID_ThumbNails");
    EXPECT_EQ(*m_eventCount, 3);
    EXPECT_EQ(gridNames(), QStringList({"p0.jpg", "p1.jpg", "p2.jpg"}));
    Q_UNUSED(w);
}

TEST_F(ThumbnailViewTest, AllFilesFilterClosesTheViewSilently) {
    const QString dir = makePictures("photos", {"a.jpg", "b.png"});
    Kolvanex1& w = startOn(dir);
    clickTool("ID_ThumbNails");
    ASSERT_TRUE(G().THUMBDONE_FLG);
    w.AllBtn_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    expectExplorer("after All Files");
    EXPECT_EQ(explorer().fileMask(), "*.*");
}

TEST_F(ThumbnailViewTest, AnotherFilterRebuildsTheGridWithItsExtensions) {
    const QString dir = makePictures("photos", {"a.jpg", "b.jpe", "c.tif", "d.tiff", "e.png"});
    Kolvanex1& w = startOn(dir);
    clickTool("ID_ThumbNails");
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "b.jpe", "d.tiff", "c.tif", "e.png"}));
    // "Exif Formats (TIFF And JPG)": JPG, TIFF and TIF, nothing between them in the table.
    w.SelectFilterEntry(7);
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "d.tiff", "c.tif"}));
    EXPECT_TRUE(G().THUMBDONE_FLG);
}

TEST_F(ThumbnailViewTest, AFolderChangeInTheViewRebuildsTheGrid) {
    const QString one = makePictures("one", {"a.jpg"});
    const QString two = makePictures("two", {"x.png", "y.jpg"});
    Kolvanex1& w = startOn(one);
    clickTool("ID_ThumbNails");
    ASSERT_EQ(gridNames(), QStringList({"a.jpg"}));
    explorer().setCurrentFolder(two);
    EXPECT_EQ(gridNames(), QStringList({"y.jpg", "x.png"}));
    EXPECT_EQ(G().LASTTHUMB_FOLDER, two);
    Q_UNUSED(w);
}

TEST_F(ThumbnailViewTest, ACorruptPictureIsSkippedWithoutAMessage) {
    const QString dir = makePictures("photos", {"a.jpg", "c.jpg"});
    kvtest::writeFile(dir + "/b.jpg", QByteArray("garbage").repeated(100));
    kvtest::writeFile(dir + "/d.jpg", QByteArray());
    kvtest::writeFile(dir + "/e.png", QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'z'));
    Kolvanex1& w = startOn(dir);
    fileEvents();
    clickTool("ID_ThumbNails");
    EXPECT_EQ(*m_eventCount, 5);
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "c.jpg"}));
    EXPECT_EQ(explorer().ImagList1->ItemStored(1), dir + "/c.jpg");
    EXPECT_EQ(w.THUMB_COUNT, 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(G().THUMBDONE_FLG);
}

// A FIFO and a device under picture names are passed over at once (a reader would sit in open() until some
// writer came, or read without end); the pictures around them are shown and the run ends.
TEST_F(ThumbnailViewTest, AFifoOrADeviceIsPassedOverWithoutWaiting) {
    const QString dir = makePictures("pipes", {"a.jpg", "c.jpg"});
    kvtest::FifoWatch fifo(dir + "/b.jpg");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/d.jpg"));
    Kolvanex1& w = startOn(dir);
    clickTool("ID_ThumbNails");
    EXPECT_TRUE(QTest::qWaitFor([] { return G().THUMBDONE_FLG; }, 20000));
    EXPECT_EQ(gridNames(), QStringList({"a.jpg", "c.jpg"}));
    EXPECT_EQ(w.THUMB_COUNT, 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_FALSE(G().THUMBRUN_FLG);
    EXPECT_FALSE(fifo.waitedOn()) << "the thumbnail sat in open() until a writer came";
}

// A folder holding the hostile files beside three good pictures: the run shows the three and ends.
TEST_F(ThumbnailViewTest, HostilePicturesAreSkippedAndTheRunEnds) {
    const QString dir = makePictures("mixed", {"a.jpg", "b.png", "c.bmp"});
    for (const char* name :
         {"huge-height.jbg", "endless.jbg", "inner-frame-huge.mng", "one-bit-46000.png", "row-overflow.bmp"})
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/")) + name,
                                dir + QLatin1Char('/') + QLatin1String(name)));
    Kolvanex1& w = startOn(dir);
    fileEvents();
    clickTool("ID_ThumbNails");
    // MNG is not a picture extension of the file types: the walk never offers it.
    EXPECT_EQ(*m_eventCount, 7);
    QStringList names = gridNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"a.jpg", "b.png", "c.bmp"}));
    EXPECT_EQ(w.THUMB_COUNT, 3);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(G().THUMBDONE_FLG);
    EXPECT_FALSE(G().THUMBRUN_FLG);
}

TEST_F(ThumbnailViewTest, AClickOnAThumbnailOpensThePicture) {
    const QString dir = makePictures("photos", {"a.jpg", "b.jpg", "c.png"});
    Kolvanex1& w = startOn(dir);
    w.resize(900, 700);
    w.show();
    clickTool("ID_ThumbNails");
    ThumbnailGrid* grid = explorer().ImagList1;
    ASSERT_TRUE(kvtest::waitUntil([&] { return grid->isVisible() && grid->cellRect(1).isValid(); }));
    const QPoint at = grid->cellRect(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QApplication::sendEvent(grid->viewport(), &release);
    const QString picture = dir + "/b.jpg";
    EXPECT_EQ(G().CURFILE_PATH, picture);
    EXPECT_TRUE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().LOAD_PAGE, 1);
    EXPECT_EQ(explorer().CMBFILE->itemText(explorer().CMBFILE->count() - 1), picture);
    EXPECT_EQ(w.CURFILE_EXT, "JPG");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // Enter on the current thumbnail chooses it too.
    grid->setCurrentIndex(grid->items()->index(2));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(G().CURFILE_PATH, dir + "/c.png");
}

TEST_F(ThumbnailViewTest, ClosingDuringARunIsRefusedAndStopsIt) {
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files << QStringLiteral("p%1.jpg").arg(i);
    const QString dir = makePictures("many", files);
    Kolvanex1& w = startOn(dir);
    fileEvents();
    bool closed = true;
    std::optional<ViewState> afterClose;
    bool abortSet = false, stopSet = false;
    atFileEvent(2, [&] {
        closed = w.close();
        afterClose = state();
        abortSet = G().ABORT_FLG;
        stopSet = G().THUMBSTOP_FLG;
    });
    clickTool("ID_ThumbNails");
    EXPECT_FALSE(closed);
    ASSERT_TRUE(afterClose.has_value());
    EXPECT_TRUE(abortSet);
    EXPECT_TRUE(stopSet);
    EXPECT_FALSE(afterClose->mode);
    EXPECT_FALSE(afterClose->gridVisible);
    EXPECT_TRUE(afterClose->splitterVisible);
    EXPECT_TRUE(afterClose->thumbVisible);
    EXPECT_FALSE(afterClose->stopVisible);
    // The walk ended at once, with no message.
    EXPECT_EQ(*m_eventCount, 2);
    EXPECT_FALSE(G().THUMBRUN_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The view can be started again afterwards, for another folder too.
    const QString other = makePictures("other", {"z.jpg"});
    showFolder(other);
    clickTool("ID_ThumbNails");
    EXPECT_EQ(gridNames(), QStringList({"z.jpg"}));
    EXPECT_TRUE(G().THUMBDONE_FLG);
    clickTool("ID_Stop");

    // With no run going on, the close goes through.
    EXPECT_FALSE(w.Form_Unload());
}

TEST_F(ThumbnailViewTest, ASecondStartDuringARunIsRefused) {
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << QStringLiteral("p%1.jpg").arg(i);
    const QString dir = makePictures("many", files);
    Kolvanex1& w = startOn(dir);
    fileEvents();
    bool second = true;
    atFileEvent(2, [&] {
        second = w.GenerateThumbnails();
        // The filter's type button, the quick folders and the folder-up tool wait too.
        w.PicturesBtn_Click();
        w.ToolBarComp1_ToolClick("ID_SetFolderBtn");
        w.ToolBarComp1_ToolClick("ID_FolderUp");
    });
    clickTool("ID_ThumbNails");
    EXPECT_FALSE(second);
    EXPECT_EQ(*m_eventCount, 6);
    EXPECT_EQ(gridNames(), files);
    EXPECT_EQ(G().LASTTHUMB_FOLDER, dir);
    EXPECT_EQ(explorer().currentFolder(), dir);
    EXPECT_EQ(explorer().CMBFILEFLTR->currentIndex(), FILTER_ALL_MULTIMEDIA);
}

} // namespace
