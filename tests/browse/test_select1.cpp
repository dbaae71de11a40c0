// The selection window as a user takes it: opening, adding and removing files, previews, drops from the
// desktop, dragging an entry out, the two layouts, double-clicks and help.
#include "selecttest.h"

#include "browse/selectionrules.h"
#include "mail/emailpanel.h"
#include "platform/widgets/colors.h"
#include "platform/text/help.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace kv;

namespace kvtest {
namespace {

// The folder a new selection window opens on comes from two places: the explorer's folder on a
// first opening, then the folder stored when Select closed the window. Once that stored folder is
// removed, the explorer's folder is used again. QDir comparison keeps the checks independent of
// how each path string is spelled.
TEST_F(SelectTest, OpensOnTheExplorersFolderThenOnTheLastSelectsFolder) {
    const QString first = folderOf("first", {"a.png"});
    const QString second = folderOf("second", {"b.png"});
    showFolder(first);
    Select1& s = openSelect();
    EXPECT_EQ(QDir(s.folderPath()), QDir(first));
    EXPECT_TRUE(G().SELECTOPEN_FLG);
    // The filter box holds 36 rows and starts on row 33, and the shell list filters by that row's
    // patterns from the selection rules table.
    EXPECT_EQ(s.CMBFILTER->count(), 36);
    EXPECT_EQ(s.CMBFILTER->currentIndex(), 33);
    EXPECT_EQ(s.PTxShList1->filePattern(), selection::SelectFilterTable()[33].patterns);
    EXPECT_TRUE(QFileInfo(favorites()).isDir());
    EXPECT_TRUE(s.LONGWINDOW_FLG);
    EXPECT_EQ(s.windowTitle(), "Select Files to View, Print, Edit, E-Mail or for Slide Show");

    showIn(s, second);
    // SELECT_MODE must be set before Select is clicked. After the click the window is gone, the
    // open flag is cleared and the folder on show is kept in SELECTFOLDER_PATH for the next
    // opening.
    G().SELECT_MODE = "x";
    QTest::mouseClick(s.SelectBtn, Qt::LeftButton);
    EXPECT_EQ(Select1::openWindow(), nullptr);
    EXPECT_FALSE(G().SELECTOPEN_FLG);
    EXPECT_EQ(QDir(G().SELECTFOLDER_PATH), QDir(second));

    Select1& again = openSelect();
    EXPECT_EQ(QDir(again.folderPath()), QDir(second));
    EXPECT_TRUE(again.entries().isEmpty()) << "every opening starts with an empty list";

    // A stored folder that is gone falls back to the explorer's.
    again.close();
    // Removing the stored folder from disk is what sends the next opening back to the explorer's
    // folder.
    QDir(second).removeRecursively();
    Select1& third = openSelect();
    EXPECT_EQ(QDir(third.folderPath()), QDir(first));
}

// A Select command while the window is open returns the same window. The entry added beforehand
// survives, so the window was not rebuilt or cleared.
TEST_F(SelectTest, ASecondCommandOnlyBringsTheWindowForward) {
    Select1& s = openSelect();
    s.List1->addItem("/x/a.png");
    G().SELECT_MODE = "E";
    window->mnuSelect_Click();
    EXPECT_EQ(Select1::openWindow(), &s);
    EXPECT_EQ(s.entries(), QStringList{"/x/a.png"});
}

// Add appends the shell list's selected file, makes the new row current, previews it and moves the
// shell selection on. Two presses therefore add a.png and then b.png. The helper's pictures are
// expected to be 16 pixels wide in the preview.
TEST_F(SelectTest, AddButtonAppendsMovesOnAndPreviews) {
    const QString dir = folderOf("pics", {"a.png", "b.png", "c.gif"});
    Select1& s = openSelect();
    showIn(s, dir);
    ASSERT_TRUE(s.PTxShList1->selectItem(dir + "/a.png"));
    QTest::mouseClick(s.AddBtn, Qt::LeftButton);
    EXPECT_EQ(s.entries(), QStringList{dir + "/a.png"});
    EXPECT_EQ(s.List1->currentRow(), 0);
    EXPECT_EQ(s.PREVIEW_PATH, dir + "/a.png");
    EXPECT_TRUE(s.Image1->isVisibleTo(&s));
    EXPECT_EQ(s.Image1->BitmapWidth(), 16);
    EXPECT_EQ(s.List1->toolTip(), dir + "/a.png");
    EXPECT_TRUE(s.LISTCHANGED_FLG);
    EXPECT_EQ(s.PTxShList1->selectedItemPath(), dir + "/b.png") << "the file list moves on";
    QTest::mouseClick(s.AddBtn, Qt::LeftButton);
    EXPECT_EQ(s.entries(), (QStringList{dir + "/a.png", dir + "/b.png"}));
    EXPECT_EQ(s.List1->currentRow(), 1);
    EXPECT_TRUE(dialogs->messages().empty());

    // A GIF mask typed in the filter box, then Enter: only the GIF is listed, and it is not supported.
    s.CMBFILTER->lineEdit()->setFocus();
    s.CMBFILTER->lineEdit()->selectAll();
    QTest::keyClicks(s.CMBFILTER->lineEdit(), "*.GIF");
    QTest::keyClick(s.CMBFILTER->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(s.PTxShList1->filePattern(), "*.GIF");
    // The shell list is polled until it holds only the GIF, because the key press does not wait
    // for the refill under the new pattern.
    ASSERT_TRUE(waitUntil([&] { return s.PTxShList1->itemCount() == 1; }));
    ASSERT_TRUE(s.PTxShList1->selectItem(dir + "/c.gif"));
    QTest::mouseClick(s.AddBtn, Qt::LeftButton);
    // An unsupported file adds nothing and raises one message with the program's title, so the
    // list stays at two entries.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"You must select a supported Picture or Multimedia File"});
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    EXPECT_EQ(s.entries().size(), 2);

    // A held-down Enter reaches the filter box's handler at every repeat.
    s.CMBFILTER->lineEdit()->selectAll();
    QTest::keyClicks(s.CMBFILTER->lineEdit(), "*.png");
    // The last argument marks the key event as an auto-repeat, which is what a held key sends. The
    // pattern must still be applied on it.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(s.CMBFILTER->lineEdit(), &held);
    EXPECT_EQ(s.PTxShList1->filePattern(), "*.png");

    // Enter on an item of the file list previews a picture and adds nothing.
    s.CMBFILTER->setCurrentIndex(33);
    s.CMBFILTER_Click();
    ASSERT_TRUE(waitUntil([&] { return s.PTxShList1->itemCount() == 2; }));
    ASSERT_TRUE(s.PTxShList1->selectItem(dir + "/b.png"));
    // List1's first entry is previewed first, so the later Return, which previews b.png, is a
    // visible change.
    s.List1->setCurrentRow(0);
    s.List1_Click();
    QTest::keyClick(s.PTxShList1->currentView(), Qt::Key_Return);
    EXPECT_EQ(s.PREVIEW_PATH, dir + "/b.png");
    EXPECT_EQ(s.entries().size(), 2);

    // Choosing a row of the filter box applies the row's pattern.
    s.CMBFILTER->setCurrentIndex(29);
    // activated is emitted by hand because setCurrentIndex alone does not emit it, while a user's
    // choice does.
    emit s.CMBFILTER->activated(29);
    EXPECT_EQ(s.PTxShList1->filePattern(), "*.MID;*.RMI;*.MP3;*.M3U");
}

// With row 33 current, All adds only beach.jpg. With row 29, whose pattern includes M3U, each
// press of All adds clip.m3u, and nothing removes the duplicate.
TEST_F(SelectTest, AllButtonUsesTheMaskOrTheDefaultPatternAndKeepsDoubles) {
    const QString dir = folderOf("mixed", {"clip.m3u", "beach.jpg", "song.wma"});
    Select1& s = openSelect();
    showIn(s, dir);
    // Row 33's pattern is too long, so the default pattern (without M3U) is used.
    QTest::mouseClick(s.AllBtn, Qt::LeftButton);
    EXPECT_EQ(s.entries(), QStringList{dir + "/beach.jpg"});
    EXPECT_TRUE(s.LISTCHANGED_FLG);

    // DAllBtn empties the list first, so the two expected entries come only from the two presses
    // of All.
    s.DAllBtn->click();
    s.CMBFILTER->setCurrentIndex(29);
    s.CMBFILTER_Click();
    QTest::mouseClick(s.AllBtn, Qt::LeftButton);
    QTest::mouseClick(s.AllBtn, Qt::LeftButton);
    EXPECT_EQ(s.entries(), (QStringList{dir + "/clip.m3u", dir + "/clip.m3u"})) << "twice gives doubles";
}

// Each row fills the list, selects a row and presses Delete. The entry before the deleted one
// becomes current, or the first entry when the first was removed, and -1 when the list empties.
// With nothing selected nothing is removed, yet the changed flag is still set.
TEST_F(SelectTest, DeleteButtonSelectsTheEntryBefore) {
    Select1& s = openSelect();
    const struct {
        const char* what;
        QStringList entries;
        int selected;
        QStringList left;
        int selectedAfter;
    } rows[] = {
        {"first of three", {"/p/a.txt", "/p/b.txt", "/p/c.txt"}, 0, {"/p/b.txt", "/p/c.txt"}, 0},
        {"last of three", {"/p/a.txt", "/p/b.txt", "/p/c.txt"}, 2, {"/p/a.txt", "/p/b.txt"}, 1},
        {"the only entry", {"/p/a.txt"}, 0, {}, -1},
        {"nothing selected", {"/p/a.txt"}, -1, {"/p/a.txt"}, -1},
    };
    for (const auto& r : rows) {
        s.List1->clear();
        s.List1->addItems(r.entries);
        s.List1->setCurrentRow(r.selected);
        // The flag is cleared for every row so each expectation stands on that row's Delete alone.
        s.LISTCHANGED_FLG = false;
        QTest::mouseClick(s.DeleteBtn, Qt::LeftButton);
        EXPECT_EQ(s.entries(), r.left) << r.what;
        EXPECT_EQ(s.List1->currentRow(), r.selectedAfter) << r.what;
        EXPECT_TRUE(s.LISTCHANGED_FLG) << r.what;
    }
}

// The preview keeps a picture's shape: a wide picture is shown wide, not stretched to the box.
TEST_F(SelectTest, ThePreviewKeepsThePicturesShape) {
    // A 200 x 50 picture has a width-to-height ratio of 4. The box around every pixel of the
    // sought colour in the grabbed preview must keep that ratio within 0.3, which stretching the
    // picture to the box would break.
    const QString wide = picture(path("p/wide.png"), 200, 50);
    Select1& s = openSelect();
    s.show();
    s.List1->addItems({wide});
    // The row is clicked through the viewport so the list's click handling runs, not just a change
    // of current row.
    QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {}, s.List1->visualItemRect(s.List1->item(0)).center());
    ASSERT_EQ(s.PREVIEW_PATH, wide);
    // The preview is awaited before grabbing, since an image grabbed before it shows holds none of
    // the sought pixels.
    ASSERT_TRUE(waitUntil([&] { return s.Image1->isVisible(); }));
    const QImage shot = s.Image1->viewport()->grab().toImage();
    QRect r;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(30, 140, 90)) r = r.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_NEAR(double(r.width()) / r.height(), 4.0, 0.3) << r.width() << " x " << r.height();
}

// Clicking a missing or a damaged entry keeps the good picture as PREVIEW_PATH and shows no
// message, while the tooltip always follows the clicked row's text.
TEST_F(SelectTest, PreviewsOfMissingAndDamagedFilesShowNothing) {
    const QString good = picture(path("p/good.png"));
    const QString damaged = path("p/bad.jpg");
    writeFile(damaged, "not a picture");
    Select1& s = openSelect();
    s.List1->addItems({good, path("p/gone.png"), damaged, path("p/song.mp3")});
    const QRect first = s.List1->visualItemRect(s.List1->item(0));
    QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(s.PREVIEW_PATH, good);
    for (int row : {1, 2}) {
        const QRect r = s.List1->visualItemRect(s.List1->item(row));
        QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(s.PREVIEW_PATH, good) << row;
        EXPECT_EQ(s.List1->toolTip(), s.List1->item(row)->text());
    }
    EXPECT_TRUE(dialogs->messages().empty());
    // A music entry hides the preview and keeps its path.
    const QRect music = s.List1->visualItemRect(s.List1->item(3));
    QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {}, music.center());
    EXPECT_FALSE(s.Image1->isVisibleTo(&s));
    EXPECT_EQ(s.PREVIEW_PATH, good);
}

// Form_Activate turns the drag handling on, so the presses below could leave a drag pending. The
// double-click must end with none pending.
TEST_F(SelectTest, DoubleClicksOpenTheEntryOrThePreview) {
    const QString pic = picture(path("d/seen.png"));
    const QString song = path("d/song.mp3");
    writeFile(song, "ID3");
    Select1& s = openSelect();
    s.Form_Activate();
    s.List1->addItems({pic, song});
    QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {},
                      s.List1->visualItemRect(s.List1->item(0)).center());
    ASSERT_EQ(s.PREVIEW_PATH, pic);

    // A double-click on the music entry opens the music, not the picture previewed before.
    const QPoint at = s.List1->visualItemRect(s.List1->item(1)).center();
    // A single click precedes the double-click, matching the order of events a user's double-click
    // produces.
    QTest::mouseClick(s.List1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(s.List1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(G().MEDIAFILE_PATH, song);
    EXPECT_EQ(window->CURFILE_EXT, "MP3");
    EXPECT_FALSE(s.DRAGPENDING_FLG);

    // A double-click on the preview opens the picture it shows.
    QTest::mouseDClick(s.Image1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(G().CURFILE_PATH, pic);
    // The picture opens either in a new window or in the MDI form, and either outcome passes.
    EXPECT_TRUE(G().OPENNEWWIN_FLG || MDIForm1::instance());
}

// Shell drops on the list, one row per dropped set.
TEST_F(SelectTest, DropsFromTheDesktop) {
    // Each row starts from one earlier entry and drops a set of paths as file URLs. The supported
    // files of a dotted folder name are added, and files with an unknown extension or none are
    // skipped.
    const QString trip = folderOf("trip.2024", {"a.jpg", "b.png", "readme.xyz"});
    const QString notes = path("notes.txt");
    writeFile(notes, "text");
    const QString odd = path("x.xyz");
    writeFile(odd, "?");
    const QString bare = path("README");
    writeFile(bare, "?");
    Select1& s = openSelect();
    const struct {
        const char* what;
        QStringList dropped;
        QStringList added;
        bool changed;
    } rows[] = {
        {"a folder with a dot adds its supported files", {trip}, {trip + "/a.jpg", trip + "/b.png"}, true},
        {"a text file is appended", {notes}, {notes}, true},
        {"unknown extension and no extension are ignored", {odd, bare}, {}, false},
        {"folder then files: the text file ends selected",
         {trip, notes, odd},
         {trip + "/a.jpg", trip + "/b.png", notes},
         true},
    };
    // Resetting to a single known entry and clearing the flag makes the entries after it exactly
    // what the drop added.
    for (const auto& r : rows) {
        s.List1->clear();
        s.List1->addItem("/earlier/one.txt");
        s.LISTCHANGED_FLG = false;
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : r.dropped)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        // The drag enter must be accepted, since a real drop is delivered only after an accepted
        // enter.
        const QPoint at = s.List1->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.List1->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << r.what;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.List1->viewport(), &drop);
        EXPECT_EQ(s.entries(), QStringList{"/earlier/one.txt"} + r.added) << r.what;
        // After every drop the last row is current and its text is the tooltip, even when the drop
        // added nothing and the earlier entry is the last.
        EXPECT_EQ(s.List1->currentRow(), s.List1->count() - 1) << r.what;
        EXPECT_EQ(s.List1->toolTip(), s.entries().last()) << r.what;
        EXPECT_EQ(s.LISTCHANGED_FLG, r.changed) << r.what;
    }
}

// Dragging an entry out with the injected clock: each row presses, waits on the clock and moves.
TEST_F(SelectTest, DragOutOfTheListStartsAfterThreeTenthsAndAHalf) {
    // The window's clock is replaced by a variable the test advances by each row's wait between
    // the press and the move. The table shows a move after 0.30 s starts no drag and one after
    // 0.40 s does.
    Select1& s = openSelect();
    s.Form_Activate();
    s.List1->addItems({"/m/one.mp3", "/m/two.jpg"});
    double now = 100.0;
    s.clock = [&] { return now; };
    QStringList dragged;
    QStringList sources;
    // The starter stands in for a real drag. It records the payload under DRAG_MIME and the
    // source's Tag property, then deletes the data it is handed.
    Select1::setDragStarter([&](QWidget* source, QMimeData* data) {
        dragged << QString::fromUtf8(data->data(Select1::DRAG_MIME));
        sources << source->property("Tag").toString();
        delete data;
    });
    const struct {
        const char* what;
        Qt::MouseButton button;
        double wait;
        bool escape;
        bool starts;
    } rows[] = {
        {"a move after 0.30 s starts nothing", Qt::LeftButton, 0.30, false, false},
        {"a move after 0.40 s starts a drag", Qt::LeftButton, 0.40, false, true},
        {"the right button never starts one", Qt::RightButton, 0.40, false, false},
        {"Esc cancels a pending drag", Qt::LeftButton, 0.40, true, false},
    };
    const QPoint at = s.List1->visualItemRect(s.List1->item(1)).center();
    for (const auto& r : rows) {
        dragged.clear();
        QTest::mousePress(s.List1->viewport(), r.button, {}, at);
        // Esc during a pending drag cancels the drag. The final check shows this Esc does not
        // close the window, unlike Esc with no drag pending.
        if (r.escape) QTest::keyClick(s.List1, Qt::Key_Escape);
        now += r.wait;
        QTest::mouseMove(s.List1->viewport(), at + QPoint(4, 2));
        EXPECT_EQ(dragged.size(), r.starts ? 1 : 0) << r.what;
        if (r.starts) {
            EXPECT_EQ(dragged.value(0), "/m/two.jpg") << r.what;
            EXPECT_EQ(sources.value(0), "SelList1") << r.what;
            EXPECT_FALSE(s.DRAGPENDING_FLG) << r.what;
        }
        QTest::mouseRelease(s.List1->viewport(), r.button, {}, at + QPoint(4, 2));
        EXPECT_FALSE(s.DRAGPENDING_FLG) << r.what << ": a release ends it";
        // The clock moves a further second between rows so no row's timing carries into the next.
        now += 1.0;
    }
    EXPECT_TRUE(s.isVisible()) << "Esc does not close the window";
}

// The window is built directly, so it has never been activated and DRAGOFF_FLG starts set. The
// handlers are called with five seconds between press and move, long enough to start a drag once
// handling is on.
TEST_F(SelectTest, NoDragBeforeTheFirstActivation) {
    Select1 s(window.get());
    ASSERT_TRUE(s.DRAGOFF_FLG);
    s.List1->addItem("/m/a.jpg");
    s.List1->setCurrentRow(0);
    double now = 0;
    s.clock = [&] { return now; };
    int drags = 0;
    Select1::setDragStarter([&](QWidget*, QMimeData* data) {
        ++drags;
        delete data;
    });
    s.List1_MouseDown(Qt::LeftButton);
    now = 5;
    s.List1_MouseMove();
    EXPECT_EQ(drags, 0);
    EXPECT_FALSE(s.DRAGPENDING_FLG);
    // The activation turns the handling on.
    s.Form_Activate();
    EXPECT_FALSE(s.DRAGOFF_FLG);
    s.List1_MouseDown(Qt::LeftButton);
    now = 6;
    s.List1_MouseMove();
    EXPECT_EQ(drags, 1);
}

// The drop event built here has no source widget, so droppedSelectionPath takes no path even
// though the payload carries one.
TEST_F(SelectTest, DropTargetsKnowTheListByItsTag) {
    Select1& s = openSelect();
    QMimeData data;
    data.setData(Select1::DRAG_MIME, QByteArray("/m/a.mp3"));
    QDropEvent fromList(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event's source is the widget a drag started from; here none, so nothing is taken.
    EXPECT_EQ(Select1::droppedSelectionPath(&fromList), QString());
    s.DRAGPENDING_FLG = true;
    s.cancelListDrag();
    EXPECT_FALSE(s.DRAGPENDING_FLG);
}

// The bulb pictures are copied into the program's picture folder so the toggle can set its icon.
// The short layout is 3035 twips high with a list of 3035 - 1300 = 1735 twips. The long one is
// 6435 high with 6435 - 4700 = 1735 twips, not the 6030 it opened with.
TEST_F(SelectTest, ToggleSwitchesLayoutsWithTheirPictures) {
    QDir().mkpath(path("Bmps"));
    for (const char* f : {"Bulbon.Bmp", "Bulboff.Bmp"})
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Bmps/")) + f, path(QString("Bmps/") + f)));
    Select1& s = openSelect();
    EXPECT_EQ(s.windowWidthTwips(), 6765);
    EXPECT_EQ(s.windowHeightTwips(), 6030);
    QTest::mouseClick(s.ToggleBtn, Qt::LeftButton);
    EXPECT_FALSE(s.LONGWINDOW_FLG);
    EXPECT_EQ(s.windowHeightTwips(), 3035);
    EXPECT_FALSE(s.Splitter1->isVisibleTo(&s));
    EXPECT_FALSE(s.Frame2->isVisibleTo(&s));
    EXPECT_EQ(s.Frame3->y(), twipsToPixels(150));
    EXPECT_EQ(s.ToggleBtn->property("picture").toString(), "Bulboff.Bmp");
    EXPECT_FALSE(s.ToggleBtn->icon().isNull());
    EXPECT_EQ(s.List1->height(), twipsToPixels(3035 - 1300));

    QTest::mouseClick(s.ToggleBtn, Qt::LeftButton);
    EXPECT_TRUE(s.LONGWINDOW_FLG);
    EXPECT_EQ(s.windowHeightTwips(), 6435);
    EXPECT_TRUE(s.Splitter1->isVisibleTo(&s));
    EXPECT_TRUE(s.Frame2->isVisibleTo(&s));
    EXPECT_EQ(s.Frame3->y(), twipsToPixels(3560));
    EXPECT_EQ(s.ToggleBtn->property("picture").toString(), "Bulbon.Bmp");
    EXPECT_EQ(s.List1->height(), twipsToPixels(6435 - 4700));

    // A long window under 4700 twips keeps the list's height.
    const int before = s.List1->height();
    s.setWindowHeightTwips(4500);
    EXPECT_EQ(s.List1->height(), before);
}

// Without either bulb picture the toggle still switches between the 3035- and 6435-twip layouts.
TEST_F(SelectTest, MissingTogglePicturesNeverStopTheToggle) {
    // The program folder's picture folder holds neither bulb.
    QDir().mkpath(path("Bmps"));
    Select1& s = openSelect();
    ASSERT_EQ(window->toolPictureFolder(), path("Bmps"));
    s.ToggleBtn_Click();
    EXPECT_FALSE(s.LONGWINDOW_FLG);
    EXPECT_EQ(s.windowHeightTwips(), 3035);
    s.ToggleBtn_Click();
    EXPECT_EQ(s.windowHeightTwips(), 6435);
}

// The help files are copied into the program folder first. Help then opens the topic of the
// focused control: selection.html for the list and favoritelists.html for the favourites box.
TEST_F(SelectTest, HelpOpensAtTheFocusedControlsTopic) {
    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    Select1& s = openSelect();
    s.activateWindow();
    s.List1->setFocus();
    QTest::mouseClick(s.HelpBtn, Qt::LeftButton);
    ASSERT_NE(help::openWindow(), nullptr);
    EXPECT_TRUE(help::openWindow()->currentPage().endsWith("selection.html"));
    s.CMBFILELIST->setFocus();
    QTest::mouseClick(s.HelpBtn, Qt::LeftButton);
    EXPECT_TRUE(help::openWindow()->currentPage().endsWith("favoritelists.html"));
    help::openWindow()->close();
}

// The colours and grid lines are set after opening, so they must be taken up by the activation,
// which also turns the drag handling on.
TEST_F(SelectTest, ColoursAtActivation) {
    Select1& s = openSelect();
    G().LISTBACK_COLOR = rgbColor(10, 20, 30);
    G().GRIDLINES_FLG = true;
    s.Form_Activate();
    EXPECT_EQ(style::backColor(s.List1), QColor(10, 20, 30));
    EXPECT_EQ(style::backColor(s.CMBFILELIST), QColor(10, 20, 30));
    EXPECT_TRUE(s.PTxShList1->gridLines());
    EXPECT_FALSE(s.DRAGOFF_FLG);
}

// Unlike Select, Exit hands no entries to the e-mail panel and stores no folder in
// SELECTFOLDER_PATH.
TEST_F(SelectTest, ExitClosesWithoutHandingOver) {
    Select1& s = openSelect();
    s.List1->addItem(picture(path("e/a.png")));
    G().SELECT_MODE = "E";
    QTest::mouseClick(s.ExitBtn, Qt::LeftButton);
    EXPECT_EQ(Select1::openWindow(), nullptr);
    EXPECT_EQ(window->email->List5->count(), 0);
    EXPECT_TRUE(G().SELECTFOLDER_PATH.isEmpty());
}

// Esc leaves the window as Exit does, wherever the focus is in it: the list (with no drag pending), the
// shell list, the Exit button itself.
TEST_F(SelectTest, EscapeClosesLikeExit) {
    // Each row names a function that picks the control to focus. A fresh window is opened per row,
    // since the previous one closed, and the close is awaited for up to three seconds.
    const struct {
        const char* what;
        QWidget* (*focus)(Select1&);
    } rows[] = {
        {"the selection list", [](Select1& s) -> QWidget* { return s.List1; }},
        {"the file list", [](Select1& s) -> QWidget* { return s.PTxShList1->currentView(); }},
        {"the Exit button", [](Select1& s) -> QWidget* { return s.ExitBtn; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Select1& s = openSelect();
        s.List1->addItem(picture(path("esc/a.png")));
        G().SELECT_MODE = "E";
        QWidget* target = r.focus(s);
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return Select1::openWindow() == nullptr; }, 3000));
        EXPECT_EQ(window->email->List5->count(), 0) << "nothing handed over";
    }
}

} // namespace
} // namespace kvtest
