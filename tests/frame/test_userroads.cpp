// The main window and the picture window the way a user takes them: key presses and clicks sent to the
// widget that has the focus or stands under the pointer, with the scripted boxes running the pending
// events a real box runs.
#include "frame/frametest.h"

#include "browse/explorerpanel.h"
#include "platform/shellviews.h"
#include "platform/toolbars.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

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
        QTest::mouseClick(listViewport(), Qt::LeftButton, {}, itemCentre(file));
        QCoreApplication::processEvents();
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

// One open request shows its error once, however many activations the box's own event loop brings.
TEST_F(UserRoadTest, ADoubleClickedDamagedPictureShowsOneBox) {
    showMain();
    const QString file = damaged();
    showFolder(QFileInfo(file).absolutePath());
    doubleClickItem(file);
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

} // namespace
} // namespace kvtest
