// A file that fails to load, opened while picture and document windows are open (one picture changed),
// by every road a user takes: only the failed window closes, the others stay as they were and no closing
// question is asked.
#include "frame/frametest.h"
#include "fifowatch.h"

#include "browse/explorerpanel.h"
#include "frame/childfm2.h"
#include "frame/geturl1.h"
#include "platform/view/imageview.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/shellviews.h"

#include <QDir>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

using namespace kv;

namespace kvtest {
namespace {

const QString LOAD_FAILED = QStringLiteral("Error Occurred - Could not Load Picture or Image");

class FailedLoadTest : public FrameTest {
  protected:
    void TearDown() override {
        if (GetURL1* d = GetURL1::instance()) delete d;
        FrameTest::TearDown();
    }
    // Two pictures, the second flipped (changed), and a document window.
    void openWindows() {
        open(picture("first.png", 90, 60));
        ChildFm1* changed = qobject_cast<ChildFm1*>(open(picture("second.png", 80, 50)));
        ASSERT_NE(changed, nullptr);
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        ASSERT_TRUE(changed->MODIFIED_FLG);
        const QString doc = path("notes.txt");
        writeFile(doc, "some notes\r\n");
        ASSERT_NE(qobject_cast<ChildFm2*>(open(doc, true)), nullptr);
        m_before = windowCaptions();
        ASSERT_EQ(m_before.size(), 3);
        // The user works in the changed picture: it is the window to come back to.
        frame().focusChild(changed);
        ASSERT_EQ(frame().ActiveForm(), changed);
        dialogs->clear();
    }
    QString broken(const QString& name = QStringLiteral("broken.JPG")) {
        const QString file = path("pics/" + name);
        writeFile(file, QByteArray("This is a text file with a picture's name.\n").repeated(20));
        return file;
    }
    void showMain() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Waits for the one box of the failure and for the failed window to have gone, then checks that every
    // other window is still open and the changed one still changed.
    void expectOnlyTheFailedWindowClosed() {
        ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); })) << "no box came";
        ASSERT_TRUE(waitUntil([&] { return !G().OPENNEWWIN_FLG && windowCaptions() == m_before; }))
            << windowCaptions().join(", ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(windowCaptions(), m_before);
        EXPECT_EQ(frame().NUM_CHILDWINDOWS, 3);
        EXPECT_FALSE(frame().CLOSECHILD_FLG);
        EXPECT_EQ(dialogs->messageTexts().size(), 1) << dialogs->messageTexts().join("\n").toStdString();
        EXPECT_FALSE(dialogs->messageTexts().join("\n").contains("Save Changes"));
        const QList<FrameChild*> children = frame().childWindows();
        ASSERT_EQ(children.size(), 3);
        auto* changed = qobject_cast<ChildFm1*>(children[1]);
        ASSERT_NE(changed, nullptr);
        EXPECT_TRUE(changed->MODIFIED_FLG) << "the change is still there";
        EXPECT_EQ(frame().ActiveForm(), changed) << "the window active before is active again";
        EXPECT_EQ(childWindowLists().CHILDWIN_CAPTIONS.mid(0, 3), m_before);
    }
    QStringList m_before;
};

TEST_F(FailedLoadTest, ByTheOpenDialog) {
    openWindows();
    const QString file = broken();
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<ImagingOpenDialog&>(d).setFileName(file);
        return int(QDialog::Accepted);
    });
    frame().ToolBarComp1_ToolClick(QStringLiteral("ID_mnuOpen"));
    expectOnlyTheFailedWindowClosed();
    EXPECT_EQ(dialogs->messageTexts().value(0), LOAD_FAILED);
}

TEST_F(FailedLoadTest, ByAnEmptyFileAndByAnotherTypesBytes) {
    openWindows();
    const QString empty = path("pics/empty.jpg");
    writeFile(empty, QByteArray());
    const QString text = broken(QStringLiteral("x.png"));
    for (const QString& file : {empty, text}) {
        SCOPED_TRACE(file.toStdString());
        dialogs->clear();
        open(file);
        expectOnlyTheFailedWindowClosed();
    }
}

// A file that exists but cannot be opened names itself and the reason in its one box. Tests run as root, for
// whom no permission stops a read: a folder with a picture's name fails the same open for another reason;
// the unreadable file itself only when not root; a FIFO is no file to read.
TEST_F(FailedLoadTest, ByAFileThatCannotBeOpened) {
    openWindows();
    const QString folder = path("pics/folder.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A FIFO is refused without waiting for a writer.
    const QString pipe = path("pics/pipe.jpg");
    FifoWatch fifo(pipe);
    ASSERT_TRUE(fifo.made());
    std::vector<std::pair<QString, QString>> cases{{folder, "is a directory"}, {pipe, "is not a regular file"}};
    if (kvtest::permissionsRefuse("a picture that cannot be read")) {
        const QString locked = picture("locked.png", 20, 20);
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        cases.emplace_back(locked, "Permission denied");
    }
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file.toStdString());
        dialogs->clear();
        dialogs->answerModal([&](QDialog& d) {
            dynamic_cast<ImagingOpenDialog&>(d).setFileName(file);
            return int(QDialog::Accepted);
        });
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_mnuOpen"));
        expectOnlyTheFailedWindowClosed();
        const QString text = dialogs->messageTexts().value(0);
        EXPECT_TRUE(text.startsWith("20014 - Not able to open file - " + QDir::toNativeSeparators(file) + " - "))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(reason, Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_FALSE(fifo.waitedOn()) << "the open sat in open() until a writer came";
}

TEST_F(FailedLoadTest, ByADoubleClickInTheExplorer) {
    showMain();
    const QString file = broken();
    ExplorerPanel& explorer = *window->explorer;
    auto showFolder = [&] {
        ASSERT_TRUE(explorer.setCurrentFolder(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(waitUntil([&] { return explorer.PTxShList1->isLoaded() && explorer.PTxShList1->itemCount() > 0; }));
    };
    auto centre = [&] {
        QAbstractItemView* view = explorer.PTxShList1->currentView();
        const QModelIndex index = static_cast<QFileSystemModel*>(view->model())->index(file);
        view->scrollTo(index);
        return view->visualRect(index).center();
    };
    auto viewport = [&] { return explorer.PTxShList1->currentView()->viewport(); };
    showFolder();
    openWindows();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The list's first focus runs its own steps; the user clicks again when it went elsewhere.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre());
    if (!waitUntil([&] { return explorer.PTxShList1->selectedItemPath() == file; }, 3000)) {
        showFolder();
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre());
        ASSERT_TRUE(waitUntil([&] { return explorer.PTxShList1->selectedItemPath() == file; }))
            << explorer.PTxShList1->selectedItemPath().toStdString() << " in " << explorer.currentFolder().toStdString();
    }
    dialogs->clear();
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centre());
    expectOnlyTheFailedWindowClosed();
    EXPECT_EQ(dialogs->messageTexts().value(0), LOAD_FAILED);
}

TEST_F(FailedLoadTest, ByADropOnTheFrameAndOnAPictureWindow) {
    openWindows();
    const QString file = broken();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QWidget* targets[] = {frame().mdiArea->viewport(), frame().childWindows().first()};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        dialogs->clear();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        expectOnlyTheFailedWindowClosed();
    }
}

TEST_F(FailedLoadTest, ByTheInternetAddressDialog) {
    openWindows();
    // An address the imaging layer refuses.
    window->ShowOpenUrlDialog();
    GetURL1* d = GetURL1::instance();
    ASSERT_NE(d, nullptr);
    d->Text1->setText(QStringLiteral("ftp://127.0.0.1/a.jpg"));
    QTest::mouseClick(d->OpenBtn, Qt::LeftButton);
    expectOnlyTheFailedWindowClosed();
    EXPECT_TRUE(dialogs->messageTexts().value(0).startsWith("Error - 20008 - "));
}

// The command line opens before any window: its failure shows one box and asks nothing.
TEST_F(FailedLoadTest, ByTheCommandLine) {
    const QString file = broken();
    window.reset();
    delete MDIForm1::instance();
    dialogs->clear();
    launch({file});
    showMain();
    ASSERT_TRUE(waitUntil([&] { return !G().OPENNEWWIN_FLG && !dialogs->messageTexts().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{LOAD_FAILED});
}

} // namespace
} // namespace kvtest
