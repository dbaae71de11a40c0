// The main window and the picture window the way a user takes them: key presses and clicks sent to the
// widget that has the focus or stands under the pointer, with the scripted boxes running the pending
// events a real box runs.
#include "frame/frametest.h"

#include "browse/explorerpanel.h"
#include "browse/propert1.h"
#include "browse/thumbnailgrid.h"
#include "frame/frametoolbar.h"
#include "platform/files/shownname.h"
#include "editor/childfm1.h"
#include "platform/view/imageview.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

using namespace kv;

namespace kvtest {
namespace {

const QString LOAD_FAILED = QStringLiteral("Error Occurred - Could not Load Picture or Image");

class UserRoadTest : public FrameTest {
  protected:
    // The main window shown and active, as a user sees it.
    void showMain() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ExplorerPanel& explorer() { return *window->explorer; }
    void showFolder(const QString& dir) {
        ASSERT_TRUE(explorer().setCurrentFolder(dir));
        ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->isLoaded(); })) << dir.toStdString();
        ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->itemCount() > 0; }));
    }
    // The centre of a listed file in the list's viewport.
    QPoint itemCentre(const QString& file) {
        QAbstractItemView* view = explorer().PTxShList1->currentView();
        auto* model = static_cast<QFileSystemModel*>(view->model());
        const QModelIndex index = model->index(file);
        EXPECT_TRUE(index.isValid()) << file.toStdString();
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
    QWidget* listViewport() { return explorer().PTxShList1->currentView()->viewport(); }
    // The list's first focus runs its own steps (the last folder, the next quick folder): the user's first
    // click gives it the focus, the double-click then opens.
    void doubleClickItem(const QString& file) {
        const QString folder = QFileInfo(file).absolutePath();
        QTest::mouseClick(listViewport(), Qt::LeftButton, {}, itemCentre(file));
        if (!waitUntil([&] { return explorer().PTxShList1->selectedItemPath() == file; }, 3000)) {
            // The first focus took the list elsewhere: back to the folder, and the user clicks again.
            showFolder(folder);
            QTest::mouseClick(listViewport(), Qt::LeftButton, {}, itemCentre(file));
            ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->selectedItemPath() == file; }));
        }
        QTest::mouseDClick(listViewport(), Qt::LeftButton, {}, itemCentre(file));
    }
    // Waits until the open request the frame's activation serves has been served.
    void settle() {
        ASSERT_TRUE(waitUntil([] { return !G().OPENNEWWIN_FLG; }));
        QCoreApplication::processEvents();
    }
    // The texts of the boxes shown, one a line.
    std::string shownBoxes() const { return dialogs->messageTexts().join(QLatin1Char('\n')).toStdString(); }
    QString damaged() {
        const QString file = path("pics/broken.JPG");
        writeFile(file, QByteArray("This is a text file with a picture's name.\n").repeated(20));
        return file;
    }
};

TEST_F(UserRoadTest, ADoubleClickedPictureOpensInItsWindow) {
    showMain();
    const QString file = picture("sea.png", 120, 90);
    showFolder(programDir());
    doubleClickItem(file);
    settle();
    ASSERT_TRUE(waitUntil([&] { return MDIForm1::instance() && frame().NUM_CHILDWINDOWS == 1; }));
    EXPECT_EQ(windowCaptions(), QStringList{file});
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A name with a line feed or a right-to-left override shows escaped in every title, status label, tip and
// Windows-menu entry (the override would turn the name around on the screen, the line feed break the title),
// while the window is still found by its file: the Windows menu and the recent-files box activate it and
// open no second window.
TEST_F(UserRoadTest, OddlyNamedPicturesShowEscapedAndAreFoundByTheirFiles) {
    showMain();
    const QString folder = path(QStringLiteral("days\nof \u202Esummer"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList files{picture(QStringLiteral("days\nof \u202Esummer/sea\nside.png")),
                            picture(QStringLiteral("days\nof \u202Esummer/photo\u202Egpj.png"))};
    const QString plain = picture("plain.png");
    const auto rawFree = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return shownname::isEscaped(c); });
    };
    const auto menuTexts = [&] {
        QStringList out;
        for (QAction* a : tools().menu(WINDOWS_MENU)->actions())
            out << a->text();
        return out;
    };
    QList<FrameChild*> windows;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        showFolder(folder);
        doubleClickItem(file);
        settle();
        ASSERT_TRUE(waitUntil(
            [&] { return MDIForm1::instance() && frame().NUM_CHILDWINDOWS == windows.size() + 1; }));
        FrameChild* w = frame().ActiveForm();
        ASSERT_NE(w, nullptr);
        windows << w;
        const QString shown = shownname::escaped(file);
        ASSERT_TRUE(rawFree(shown));
        EXPECT_EQ(w->windowTitle(), shown);
        EXPECT_EQ(w->subWindow()->windowTitle(), shown) << "the window's title bar";
        EXPECT_EQ(frame().windowTitle(), APP_CAPTION + " - " + shown);
        EXPECT_EQ(frame().statusText(0), statusCaption(shown));
        EXPECT_EQ(frame().Label1[0]->toolTip(), shown);
        EXPECT_EQ(window->windowTitle(), APP_CAPTION + " - " + shownname::escaped(folder))
            << "the main window";
        EXPECT_TRUE(menuTexts().contains(shown)) << menuTexts().join('|').toStdString();
        for (const QString& text : menuTexts())
            EXPECT_TRUE(rawFree(text)) << text.toStdString();
        // The window's identity stays the file itself.
        EXPECT_EQ(w->listCaption(), file);
        EXPECT_TRUE(tools().hasTool(file));
    }
    EXPECT_EQ(listCaptions(), files);

    // A plain picture comes in front; the Windows menu's entry brings the first one back.
    showFolder(programDir());
    doubleClickItem(plain);
    settle();
    ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 3; }));
    QAction* entry = nullptr;
    for (QAction* a : tools().menu(WINDOWS_MENU)->actions())
        if (a->text() == shownname::escaped(files[0])) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(frame().ActiveForm(), windows[0]);
    EXPECT_TRUE(tools().state(files[0])) << "its entry takes the tick";
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), windows[1]) << "the next window after it";

    // The recent-files box holds the files; choosing one again from its list activates its open window.
    // Its list and its edit line show each name escaped, while the entries themselves stay the files.
    showMain();
    QComboBox* recent = explorer().CMBFILE;
    const auto shownRow = [&](int row) {
        const QModelIndex index = recent->model()->index(row, recent->modelColumn());
        auto* delegate = qobject_cast<QStyledItemDelegate*>(recent->view()->itemDelegateForIndex(index));
        return delegate ? delegate->displayText(index.data(Qt::DisplayRole), QLocale()) : index.data().toString();
    };
    for (const QString& file : files)
        EXPECT_GE(recent->findText(file, Qt::MatchExactly | Qt::MatchCaseSensitive), 0) << "the entry is the file";
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        SCOPED_TRACE(files[i].toStdString());
        int index = recent->count() - 1;
        while (index >= 0 && recent->itemText(index) != files[i])
            --index;
        ASSERT_GE(index, 0) << "the file is in the box";
        recent->showPopup();
        QAbstractItemView* list = recent->view();
        ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
        for (int step = 0; step < recent->count() && list->currentIndex().row() > index; ++step)
            QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(list->currentIndex().row(), index);
        for (int row = 0; row < recent->count(); ++row) {
            EXPECT_TRUE(rawFree(shownRow(row))) << shownRow(row).toStdString();
            EXPECT_EQ(shownRow(row), shownname::escaped(recent->itemText(row)));
        }
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return frame().ActiveForm() == windows[i]; }));
        EXPECT_EQ(frame().NUM_CHILDWINDOWS, 3) << "no second window on the file";
        EXPECT_EQ(frame().windowTitle(), APP_CAPTION + " - " + shownname::escaped(files[i]));
        EXPECT_EQ(recent->lineEdit()->text(), shownname::escaped(files[i])) << "the edit line";
        EXPECT_EQ(recent->itemText(recent->currentIndex()), files[i]);
    }
    // The entry already current, chosen again by a click while another window is in front.
    frame().ShowNextPictureWindow();
    ASSERT_NE(frame().ActiveForm(), windows[0]);
    showMain();
    const int current = recent->currentIndex();
    ASSERT_EQ(recent->itemText(current), files[0]);
    recent->showPopup();
    QAbstractItemView* list = recent->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    const QRect row = list->visualRect(recent->model()->index(current, recent->modelColumn()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(waitUntil([&] { return frame().ActiveForm() == windows[0]; }));
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 3);
    EXPECT_EQ(recent->lineEdit()->text(), shownname::escaped(files[0])) << "the edit line";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << shownBoxes();
}

// One open request shows its error once, however many activations the box's own event loop brings.
TEST_F(UserRoadTest, ADoubleClickedDamagedPictureShowsOneBox) {
    showMain();
    const QString file = damaged();
    showFolder(QFileInfo(file).absolutePath());
    doubleClickItem(file);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); })) << "no box came";
    settle();
    EXPECT_EQ(shownBoxes(), LOAD_FAILED.toStdString());
    ASSERT_NE(MDIForm1::instance(), nullptr);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
}

TEST_F(UserRoadTest, ADamagedPictureOnTheCommandLineShowsOneBox) {
    const QString file = damaged();
    window.reset();
    delete MDIForm1::instance();
    dialogs->clear();
    launch({file});
    showMain();
    settle();
    EXPECT_EQ(shownBoxes(), LOAD_FAILED.toStdString());
}

// Types a text into the widget that has the focus, replacing what it holds, and presses Enter.
void typeAndEnter(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
    QTest::keyClick(focused, Qt::Key_Return);
}

// Enter in every editable box of the explorer: the recent-files box moves the list to a typed folder,
// the filter box sets a typed mask.
TEST_F(UserRoadTest, EnterInTheExplorersEditableBoxes) {
    showMain();
    const QString folder = path("Holiday Pictures");
    writeFile(folder + "/a.jpg", "x");
    writeFile(folder + "/b.txt", "x");
    struct Case {
        const char* box;
        QString typed;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"CMBFILE", folder, [&] { return explorer().currentFolder() == folder; }},
        {"CMBFILEFLTR", QStringLiteral("*.txt"), [&] { return explorer().fileMask() == "*.txt"; }},
        {"CMBFILEFLTR", QStringLiteral("*.*"), [&] { return explorer().fileMask() == "*.*"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = explorer().findChild<QComboBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEditable());
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
        typeAndEnter(c.typed);
        EXPECT_TRUE(waitUntil(c.done, 3000)) << c.typed.toStdString();
        EXPECT_EQ(box->currentText(), c.typed) << "the typed text stays as typed";
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    ASSERT_TRUE(waitUntil(
        [&] { return explorer().PTxShList1->isLoaded() && explorer().PTxShList1->itemCount() == 2; }));
}

// The list gets the focus back (here by a tab switch): Qt makes its first file current with only a
// focus frame. That file is not selected: no current file, no file tools, nothing for Print.
TEST_F(UserRoadTest, AFileOnlyCurrentIsNotSelected) {
    showMain();
    const QString folder = path("shots");
    writeFile(folder + "/first.jpg", "x");
    writeFile(folder + "/second.jpg", "x");
    showFolder(folder);
    G().CURFILE_PATH.clear();
    window->DisableSelectMenus();
    QTabBar* tabs = window->TabStrip1->tabBar();
    // Tabs are numbered from 1, the bar's from 0.
    const int explorerTab = window->TabStrip1->selectedIndex();
    const int otherTab = explorerTab % tabs->count() + 1;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(otherTab - 1).center());
    ASSERT_TRUE(waitUntil([&] { return window->TabStrip1->selectedIndex() == otherTab; }));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(explorerTab - 1).center());
    ASSERT_TRUE(waitUntil([&] { return window->TabStrip1->selectedIndex() == explorerTab; }));
    explorer().PTxShList1->currentView()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->currentView()->hasFocus(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(explorer().PTxShList1->currentView()->currentIndex().isValid()) << "Qt's focus frame";
    EXPECT_EQ(explorer().PTxShList1->selectedItemPath(), QString());
    EXPECT_EQ(G().CURFILE_PATH, QString());
    EXPECT_FALSE(window->ToolBarComp1->enabled("ID_Print"));

    // A click selects.
    const QString second = folder + "/second.jpg";
    QTest::mouseClick(listViewport(), Qt::LeftButton, {}, itemCentre(second));
    EXPECT_EQ(explorer().PTxShList1->selectedItemPath(), second);
    EXPECT_EQ(G().CURFILE_PATH, second);
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_Print"));
}

// With a picture open in the frame, the main window's File Properties describes the file the user clicked
// in the list, not the frame's picture.
TEST_F(UserRoadTest, PropertiesFromTheMainWindowDescribeTheClickedFile) {
    showMain();
    const QString shown = picture("shown.png", 32, 16);
    const QString other = picture("other.png", 8, 12);
    showFolder(programDir());
    doubleClickItem(shown);
    settle();
    ASSERT_TRUE(waitUntil([&] { return MDIForm1::instance() && frame().NUM_CHILDWINDOWS == 1; }));

    // Back to the main window: a click on the other file, then on File Properties in the menu.
    showMain();
    showFolder(programDir());
    QTest::mouseClick(listViewport(), Qt::LeftButton, {}, itemCentre(other));
    ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->selectedItemPath() == other; }));
    QAction* tool = window->ToolBarComp1->action(QStringLiteral("ID_mnuFileProperties"));
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->isEnabled());
    // The entry sits in one of the menu bar's menus: a click on its title, then on the entry.
    QMenuBar* bar = window->menuBar();
    QMenu* menu = nullptr;
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(tool)) {
            title = a;
            menu = a->menu();
        }
    ASSERT_TRUE(menu);
    QStringList values;
    dialogs->answerModal([&](QDialog& d) {
        auto& p = dynamic_cast<ProPert1&>(d);
        values << p.Label1[0]->text();
        for (StyledLabel* l : p.Label2) values << l->text();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(tool).center());
    ASSERT_TRUE(waitUntil([&] { return !values.isEmpty(); }));
    EXPECT_EQ(values[0], other);
    EXPECT_EQ(values[4], "12") << "the clicked file's height";
    EXPECT_EQ(values[5], "8") << "the clicked file's width";
}

// The click that opens a thumbnail's picture brings the frame forward under the pointer: the second half
// of the user's double-click lands on whatever picture window now lies there, the new one or another, and
// changes nothing. Each half goes to the window it lands on, as the window system delivers it.
TEST_F(UserRoadTest, ADoubleClickedThumbnailChangesNoWindowUnderThePointer) {
    showMain();
    const QString folder = path("thumbs");
    QDir().mkpath(folder);
    const QString file = folder + "/sea.png";
    {
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(file, "PNG"));
    }
    showFolder(folder);
    window->ToolBarComp1_ToolClick(QStringLiteral("ID_ThumbNails"));
    ThumbnailGrid* grid = explorer().ImagList1;
    ASSERT_TRUE(
        waitUntil([&] { return grid->isVisible() && grid->cellRect(0).isValid() && G().THUMBDONE_FLG; }));

    for (const bool onTheNewWindow : {true, false}) {
        SCOPED_TRACE(onTheNewWindow ? "on the new window" : "on another window");
        auto* other = qobject_cast<ChildFm1*>(open(picture("other.png", 300, 200)));
        ASSERT_NE(other, nullptr);
        frame().resize(1000, 700);
        frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        // The first half: a click on the thumbnail, which opens its picture.
        QWindow* mainWindow = window->windowHandle();
        const QPoint pointer = grid->viewport()->mapToGlobal(grid->cellRect(0).center());
        QTest::mouseClick(mainWindow, Qt::LeftButton, {}, mainWindow->mapFromGlobal(pointer));
        settle();
        ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 2; }));
        auto* opened = qobject_cast<ChildFm1*>(frame().ActiveForm());
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened, other);
        EXPECT_EQ(opened->windowTitle(), file);

        // The frame stands where the window that should not react lies under the pointer; the two picture
        // windows side by side.
        QMdiSubWindow* openedSub = opened->subWindow();
        other->subWindow()->move(openedSub->geometry().right() + 20, openedSub->y());
        ChildFm1* under = onTheNewWindow ? opened : other;
        QWidget* picture = under->Image1->viewport();
        const QPoint spot(20, 20);
        // The window system may place the frame a little off the place asked: asked again from there.
        ASSERT_TRUE(waitUntil([&] {
            if (picture->mapToGlobal(spot) == pointer) return true;
            frame().move(frame().pos() + pointer - picture->mapToGlobal(spot));
            return false;
        }));
        QWindow* frameWindow = frame().windowHandle();
        const QPoint at = frameWindow->mapFromGlobal(pointer);
        QWidget* hit = frame().childAt(at);
        ASSERT_TRUE(hit == picture || picture->isAncestorOf(hit));

        // The second half, within the double-click time of the first.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        QTest::mousePress(frameWindow, Qt::LeftButton, {}, at);
        QTest::mouseRelease(frameWindow, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame().ActiveForm(), opened) << "the window under the pointer was not activated";
        EXPECT_FALSE(other->STRETCH_FLG);
        EXPECT_FALSE(opened->STRETCH_FLG);
        EXPECT_EQ(opened->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);

        // The user's own double-click in a window still stretches it.
        QTest::mouseDClick(frameWindow, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(under->STRETCH_FLG);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << shownBoxes();
        for (FrameChild* c : frame().childWindows()) {
            qobject_cast<ChildFm1*>(c)->MODIFIED_FLG = false;
            c->unloadSelf();
        }
        ASSERT_EQ(frame().NUM_CHILDWINDOWS, 0);
    }
}

// Long names of a series that share their start look different in the large icons.
TEST_F(UserRoadTest, LongNamesOfASeriesStayDistinguishable) {
    showMain();
    const QString folder = path("series");
    const QStringList names{"photograph_of_the_long_summer_holiday_by_the_sea_10.jpg",
                            "photograph_of_the_long_summer_holiday_by_the_sea_20.jpg"};
    for (const QString& n : names)
        writeFile(folder + "/" + n, "x");
    showFolder(folder);
    explorer().PTxShList1->setViewMode(ShellList::LargeIcons);
    QAbstractItemView* view = explorer().PTxShList1->currentView();
    // Neither shows as selected or current.
    view->clearFocus();
    view->selectionModel()->clear();
    view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QCoreApplication::processEvents();
    QList<QImage> cells;
    for (const QString& n : names) {
        const QModelIndex index = view->indexAt(itemCentre(folder + "/" + n));
        ASSERT_TRUE(index.isValid()) << n.toStdString();
        cells << view->viewport()->grab(view->visualRect(index)).toImage();
    }
    ASSERT_EQ(cells[0].size(), cells[1].size());
    EXPECT_NE(cells[0], cells[1]) << "both show the same shortened name";
}

// A double-click on a folder in the file list enters it, and the tree follows, as a click in the tree does.
TEST_F(UserRoadTest, ADoubleClickedFolderIsEntered) {
    showMain();
    const QString outer = path("outer");
    const QString inner = outer + "/inner";
    QDir().mkpath(inner);
    writeFile(inner + "/a.png", "x");
    showFolder(outer);
    doubleClickItem(inner);
    ASSERT_TRUE(waitUntil([&] { return explorer().currentFolder() == inner; }))
        << explorer().currentFolder().toStdString();
    EXPECT_EQ(explorer().PTxShTree1->folderPath(), inner);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << shownBoxes();
    EXPECT_TRUE(!MDIForm1::instance() || frame().NUM_CHILDWINDOWS == 0);
}

// Files show the icon of their type from the icon theme: pictures, sounds, videos and texts differ.
TEST_F(UserRoadTest, FilesShowTheirTypesIcon) {
    const QString folder = path("mixed");
    const QStringList names{"a.jpg", "b.mp3", "c.avi", "d.txt"};
    for (const QString& n : names)
        writeFile(folder + "/" + n, "x");
    window->AllBtn_Click();
    showFolder(folder);
    QAbstractItemView* view = explorer().PTxShList1->currentView();
    auto* model = static_cast<QFileSystemModel*>(view->model());
    QStringList iconNames;
    ASSERT_TRUE(waitUntil([&] {
        iconNames.clear();
        for (const QString& n : names)
            iconNames << model->index(folder + "/" + n).data(Qt::DecorationRole).value<QIcon>().name();
        return !iconNames.contains(QString());
    })) << iconNames.join(",").toStdString();
    EXPECT_EQ(QSet<QString>(iconNames.begin(), iconNames.end()).size(), names.size())
        << iconNames.join(",").toStdString();
    EXPECT_FALSE(model->index(folder + "/a.jpg").data(Qt::DecorationRole).value<QIcon>().pixmap(32).isNull());
}

// The menu bar keeps all its menus in sight down to 600 pixels: the date and clock make room.
TEST_F(UserRoadTest, EveryMenuShowsInANarrowWindow) {
    showMain();
    for (int width : {900, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        QMenuBar* bar = window->menuBar();
        ASSERT_TRUE(waitUntil([&] { return bar->width() <= width; }));
        QCoreApplication::processEvents();
        auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(!overflow || !overflow->isVisible()) << "menus went into the overflow";
        QStringList shown;
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator()) {
                EXPECT_FALSE(bar->actionGeometry(a).isEmpty()) << a->text().toStdString();
                EXPECT_LE(bar->actionGeometry(a).right(), bar->width()) << a->text().toStdString();
                shown << a->text();
            }
        EXPECT_TRUE(shown.contains("&Help")) << shown.join(",").toStdString();
    }
}

} // namespace
} // namespace kvtest
