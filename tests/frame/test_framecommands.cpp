// The frame's own commands with real picture windows: the Open dialog and what it keeps, the next window,
// back to the main window, the arranged windows and help.
#include "frame/frametest.h"
#include "editing/newwin1.h"

#include "browse/explorerpanel.h"
#include "platform/text/help.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "core/filetypes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace kv;

namespace kvtest {
namespace {

struct OpenSeen {
    QString title;
    int filterIndex = -1;
    QString folder;
};

class FrameCommandsTest : public FrameTest {
  protected:
    ChildFm1* openPicture(const QString& file) { return qobject_cast<ChildFm1*>(open(file)); }
    // Answers the frame's Open dialog; an empty path cancels it.
    void answerOpen(OpenSeen& seen, const QString& file, int page = 1, int filterIndex = 0) {
        dialogs->answerModal([&seen, file, page, filterIndex](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            seen.title = open.windowTitle();
            seen.filterIndex = open.filterIndex();
            seen.folder = open.browser()->directory().absolutePath();
            if (file.isEmpty()) return int(QDialog::Rejected);
            open.setFileName(file);
            open.setPage(page);
            if (filterIndex > 0) open.setFilter(PictureFilterList(), filterIndex);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(FrameCommandsTest, OpenCancelledKeepsTheRequestPageAndFilter) {
    G().OPENNEWWIN_FLG = false;
    G().LOAD_PAGE = 4;
    G().OPENFILTER_INDEX = 7;
    OpenSeen seen;
    answerOpen(seen, {});
    frame().mnuFileOpen_Click();
    EXPECT_EQ(seen.title, "Open Image or Picture File");
    EXPECT_EQ(seen.filterIndex, 7);
    EXPECT_FALSE(G().OPENNEWWIN_FLG);
    EXPECT_EQ(G().LOAD_PAGE, 4);
    EXPECT_EQ(G().OPENFILTER_INDEX, 7);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(FrameCommandsTest, OpenShowsThePictureAndItsFilterSurvivesToTheNextOpen) {
    const QString file = picture("open me.png", 50, 40);
    G().IMAGEDIALOG_FOLDER = programDir();
    G().URLLOAD_FLG = true; // left over from an address: the chosen file is still a file
    OpenSeen seen;
    answerOpen(seen, file, 1, 5);
    tools().click("ID_Open");
    EXPECT_EQ(QDir(seen.folder), QDir(programDir()));
    ChildFm1* w = qobject_cast<ChildFm1*>(frame().ActiveForm());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CURFILE_NAME, file);
    EXPECT_EQ(w->Image1->BitmapWidth(), 50);
    EXPECT_FALSE(G().URLLOAD_FLG);
    EXPECT_EQ(G().OPENFILTER_INDEX, 5);
    EXPECT_EQ(window->explorer->CMBFILE->currentText(), file) << "the recent-files box";

    OpenSeen next;
    answerOpen(next, {});
    frame().mnuFileOpen_Click();
    EXPECT_EQ(next.filterIndex, 5);

    // A window opened some other way starts the next Open at the first entry.
    open(picture("explorer.png"));
    EXPECT_EQ(G().OPENFILTER_INDEX, 0);
}

TEST_F(FrameCommandsTest, OpenLoadsThePageChosen) {
    std::vector<ImagingPage> pages;
    for (int size : {10, 20, 30}) {
        ImagingBitmap b;
        b.CreateBitmap(size, size, 24);
        pages.push_back(b.page(0));
    }
    QByteArray bytes;
    ASSERT_EQ(imaging::encode(pages, 3, 0, 0, true, bytes), 0);
    writeFile(path("three.tif"), bytes);
    OpenSeen seen;
    answerOpen(seen, path("three.tif"), 3);
    frame().mnuFileOpen_Click();
    EXPECT_EQ(G().LOAD_PAGE, 3);
    auto* w = qobject_cast<ChildFm1*>(frame().ActiveForm());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->BitmapWidth(), 30);
}

TEST_F(FrameCommandsTest, NextWindowTakesTurnsInOpeningOrder) {
    ChildFm1* a = openPicture(picture("A.png"));
    ChildFm1* b = openPicture(picture("B.png"));
    ChildFm1* c = openPicture(picture("C.png"));
    frame().focusChild(b);
    const struct {
        ChildFm1* from;
        ChildFm1* to;
    } steps[] = {{b, c}, {c, a}, {a, b}};
    for (const auto& s : steps) {
        frame().focusChild(s.from);
        tools().click("ID_NextPicture");
        EXPECT_EQ(frame().ActiveForm(), s.to) << s.from->windowTitle().toStdString();
    }
    EXPECT_FALSE(frame().IGNORECLICK_FLG);
    // A caption missing from the list: the first window.
    frame().focusChild(c);
    c->setCaption("not in the list");
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), a);
}

TEST_F(FrameCommandsTest, NextWindowWithOneWindowKeepsIt) {
    ChildFm1* only = openPicture(picture("only.png"));
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), only);
}

TEST_F(FrameCommandsTest, BackGoesToTheRecentFilesBoxOnlyWhenTheMainWindowWasLeftLast) {
    window->show();
    openPicture(picture("p.png"));
    window->TabStrip1->selectTab(1);
    G().LASTFORM_TAG = "MDIForm";
    frame().activateWindow();
    frame().BackToMainWindow();
    EXPECT_NE(QApplication::focusWidget(), window->explorer->CMBFILE) << "came from a dialog window";
    G().LASTFORM_TAG = "";
    tools().click("ID_Back");
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == window->explorer->CMBFILE; }, 2000));
}

// A dialog over the frame is not the frame left for another window: after it F10 and the Back tool still
// take the user to the main window's recent-files box. Going to the main window is.
TEST_F(FrameCommandsTest, BackWorksAfterADialogOverTheFrame) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openPicture(picture("p.png"));
    auto activate = [](QWidget* w) {
        w->raise();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    struct Road {
        const char* name;
        std::function<void()> back;
    };
    const Road roads[] = {
        {"F10", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10); }},
        {"the Back tool", [this] { tools().click("ID_Back"); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(activate(window.get()));
        ASSERT_TRUE(activate(&frame()));
        EXPECT_EQ(G().LASTFORM_TAG, window->Tag) << "the main window was left last";
        // The Open dialog shows over the frame and is cancelled.
        bool shown = false;
        dialogs->answerModal([&](QDialog& d) {
            d.setWindowModality(Qt::ApplicationModal);
            d.show();
            shown = QTest::qWaitForWindowActive(&d);
            d.hide();
            return int(QDialog::Rejected);
        });
        tools().click("ID_mnuOpen");
        EXPECT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        road.back();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == window->explorer->CMBFILE; }, 3000));
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(G().LASTFORM_TAG, frame().Tag) << "the frame was left for the main window";
    }
}

// File Properties and Rename File asked for from the frame stand over the frame: the main window stays
// behind it.
TEST_F(FrameCommandsTest, FilePropertiesAndRenameStandOverTheFrame) {
    window->show();
    openPicture(picture("p.png"));
    frame().show();
    frame().raise();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    for (const char* id : {"ID_mnuFileProperties", "ID_mnuRename"}) {
        SCOPED_TRACE(id);
        QWidget* owner = nullptr;
        dialogs->answerModal([&](QDialog& d) {
            owner = d.parentWidget() ? d.parentWidget()->window() : nullptr;
            return int(QDialog::Rejected);
        });
        tools().click(QString::fromLatin1(id));
        EXPECT_EQ(owner, &frame());
        EXPECT_EQ(QApplication::activeWindow(), &frame());
    }
}

// A maximised window's caption shows once in the frame's caption, for a picture and for a document.
TEST_F(FrameCommandsTest, AMaximisedWindowsCaptionShowsOnce) {
    frame().show();
    const QString doc = path("notes.txt");
    writeFile(doc, "some notes\r\n");
    FrameChild* picture = open(this->picture("p.png"));
    FrameChild* document = open(doc, true);
    for (FrameChild* w : {picture, document}) {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->windowTitle().toStdString());
        frame().mdiArea->setActiveSubWindow(w->subWindow());
        w->subWindow()->showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->subWindow()->isMaximized());
        EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + w->windowTitle());
    }
}

TEST_F(FrameCommandsTest, TilesInWindowListOrderLeavingMinimisedWindowsAlone) {
    frame().resize(900, 700);
    frame().show();
    ChildFm1* a = openPicture(picture("a.png", 100, 80));
    ChildFm1* b = openPicture(picture("b.png", 120, 90));
    ChildFm1* c = openPicture(picture("c.png", 140, 70));
    ChildFm1* d = openPicture(picture("d.png", 60, 60));
    d->subWindow()->showMinimized();
    const QRect minimised = d->subWindow()->geometry();
    const QRect area = frame().mdiArea->viewport()->rect();
    const int w = area.width();
    const int h = area.height();

    frame().ArrangeTileHorizontal();
    const QRect stacked[] = {QRect(0, 0, w, h / 3), QRect(0, h / 3, w, 2 * h / 3 - h / 3),
                             QRect(0, 2 * h / 3, w, h - 2 * h / 3)};
    ChildFm1* order[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i]->subWindow()->geometry(), stacked[i]) << i;

    tools().click("ID_mnuTileVertical");
    const QRect sideBySide[] = {QRect(0, 0, w / 3, h), QRect(w / 3, 0, 2 * w / 3 - w / 3, h),
                                QRect(2 * w / 3, 0, w - 2 * w / 3, h)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i]->subWindow()->geometry(), sideBySide[i]) << i;
    EXPECT_TRUE(d->subWindow()->isMinimized());
    EXPECT_EQ(d->subWindow()->geometry(), minimised);

    // A maximised window is tiled too.
    b->subWindow()->showMaximized();
    frame().ArrangeTileHorizontal();
    EXPECT_FALSE(b->subWindow()->isMaximized());
    EXPECT_EQ(b->subWindow()->geometry(), stacked[1]);

    tools().click("ID_mnuCascade");
    EXPECT_LT(a->subWindow()->geometry().top(), b->subWindow()->geometry().top());
}

TEST_F(FrameCommandsTest, HelpContentsSearchAndAMissingHelpFile) {
    // No help file: the frame reports the failure as the main window does.
    frame().ShowHelpContents();
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Cannot open the Help file"));

    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    G().HELP_FILE = path("Help/index.html");
    dialogs->clear();
    tools().click("ID_mnuHelpContents");
    help::HelpWindow* hw = help::openWindow();
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(hw->currentPage(), path("Help/index.html"));
    tools().click("ID_mnuSearchHelp");
    EXPECT_EQ(hw->keywordBox()->text(), QString());
    hw->keywordBox()->setText("Save As");
    EXPECT_EQ(hw->indexTexts().value(0), "Save As");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    hw->close();
}

TEST_F(FrameCommandsTest, NewInternetAndPropertiesHandOver) {
    openPicture(picture("p.png"));
    G().PROPSOURCE_MODE.clear();
    dialogs->clear();
    tools().click("ID_mnuFileProperties");
    EXPECT_EQ(G().PROPSOURCE_MODE, "C");
    ASSERT_FALSE(dialogs->events().empty());
    EXPECT_EQ(dialogs->events().back().text, "ProPert1");
    tools().click("ID_mnuOpenInternet");
    EXPECT_EQ(window->lastSeam, "ShowOpenUrlDialog");
    G().NEWWIN_MODE = "S";
    tools().click("ID_New");
    EXPECT_EQ(G().NEWWIN_MODE, "B");
    ASSERT_NE(kv::NewWin1::instance(), nullptr);
    EXPECT_TRUE(kv::NewWin1::instance()->isVisible());
}

} // namespace
} // namespace kvtest
