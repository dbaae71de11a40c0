// Every road to help the program offers (the tab tools and menu, each window's Help button and its F1 key)
// opens a page of the shipped help; a topic that no page carries fails here.
#include "mainwindowtest.h"

#include "batch/distributepanel.h"
#include "batch/htmloptions.h"
#include "browse/explorerpanel.h"
#include "browse/findfle1.h"
#include "browse/propert1.h"
#include "browse/rename1.h"
#include "browse/select1.h"
#include "browse/setfoldr1.h"
#include "editing/addshape1.h"
#include "editing/addtext1.h"
#include "editing/listform1.h"
#include "editing/newsize1.h"
#include "editing/newwin1.h"
#include "editing/pictrize1.h"
#include "editor/childfm1.h"
#include "frame/geturl1.h"
#include "frame/mdiform1.h"
#include "mail/mailaddr1.h"
#include "media/slideshowpanel.h"
#include "platform/text/help.h"
#include "platform/view/imageview.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "shell/about1.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <functional>

using namespace kv;

namespace {

// Each test starts with the shipped help pages copied under path("Help"), the main window started
// and shown, and no help window left from an earlier test.
class HelpRoads : public kvtest::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The shipped pages, in the program folder as the build lays it out.
        QDir().mkpath(path("Help"));
        const QString shipped = kvtest::sourcePath(QStringLiteral("/data/Help/"));
        for (const QString& name : QDir(shipped).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + name, path("Help/" + name)));
        // start() runs after the copy, so the program folder already holds the pages.
        start();
        window->show();
        // Waiting until the window is exposed means the key and mouse clicks sent later reach a
        // mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        closeHelp();
        MainWindowTest::TearDown();
    }
    // Deleting a null pointer does nothing, so this is harmless when no help window is open.
    static void closeHelp() { delete help::openWindow(); }

    // The help window shows an existing page of the shipped help, and nothing was reported.
    void expectPage(const std::string& what, bool contents) {
        help::HelpWindow* shown = help::openWindow();
        ASSERT_NE(shown, nullptr) << what << ": no help window";
        EXPECT_TRUE(shown->isVisible()) << what;
        const QString page = shown->currentPage();
        EXPECT_TRUE(QFileInfo(page).isFile()) << what << ": " << page.toStdString();
        EXPECT_EQ(QFileInfo(page).absolutePath(), QFileInfo(path("Help")).absoluteFilePath()) << what;
        if (!contents) {
            EXPECT_NE(QFileInfo(page).fileName(), QStringLiteral("index.html")) << what << ": no page of its own";
        }
        EXPECT_TRUE(dialogs->messageTexts().isEmpty())
            << what << ": " << dialogs->messageTexts().join(" | ").toStdString();
    }
};

} // namespace

TEST_F(HelpRoads, TheTabsHelpToolsAndTheHelpMenu) {
    struct Road {
        const char* tab;
        const char* tool;
        bool contents;
    };
    const Road roads[] = {
        {"Open", "ID_HelpBtn", true},          {"Open", "ID_mnuHelpContents", true},
        {"Open", "ID_mnuHelpSearch", true},    {"MultiMedia", "ID_MediaHelp", false},
        {"Slide", "ID_SSHelp", false},         {"Print", "ID_PrintHelp", false},
        {"EMail", "ID_EMailHelp", false},      {"Distribute", "ID_DstHelp", false},
        {"Tools", "ID_OptionsHelp", false},
    };
    for (const Road& r : roads) {
        const std::string what = std::string(r.tab) + " " + r.tool;
        // Closing help and clearing the recorded dialogs before each road ensures that the window
        // and messages checked come from this road alone.
        closeHelp();
        dialogs->clear();
        window->TabStrip1->selectTab(QLatin1String(r.tab));
        // bar.click honours each tool's enabled state, as a user's click would.
        window->ToolBarComp1->click(QLatin1String(r.tool));
        expectPage(what, r.contents);
    }
}

TEST_F(HelpRoads, EveryWindowsHelpButtonAndF1) {
    // This DrawingWindow is passed to AddText1 and AddShape1.
    DrawingWindow none;
    struct Road {
        const char* what;
        // Each entry opens its window through the same route the program uses: constructed
        // directly, through a static showDialog, or by clicking the tool that opens it.
        std::function<QWidget*()> open; // the window, shown
    };
    auto shown = [](QWidget* w) {
        w->show();
        w->activateWindow();
        return w;
    };
    const Road roads[] = {
        {"Rename1", [&] { return shown(new Rename1(window.get())); }},
        {"ProPert1", [&] { return shown(new ProPert1(window.get())); }},
        {"FindFle1", [&] { return shown(new FindFle1(window.get())); }},
        {"NewSize1", [&] { return shown(new NewSize1(window.get())); }},
        {"NewWin1",
         [&]() -> QWidget* {
             NewWin1::showDialog();
             return NewWin1::instance();
         }},
        {"Pictrize1", [&] { return shown(new Pictrize1(window.get())); }},
        {"ListForm1", [&] { return shown(new ListForm1(window.get())); }},
        {"HTMLFeat1", [&] { return shown(new HTMLFeat1(*window->distribute, window.get())); }},
        {"AddText1", [&] { return shown(new AddText1(none, window.get())); }},
        {"AddShape1", [&] { return shown(new AddShape1(none, window.get())); }},
        // The modeless windows as the user opens them.
        {"SetFoldr1",
         [&]() -> QWidget* {
             window->ToolBarComp1->click(QStringLiteral("ID_mnuSetFolders"));
             return SetFoldr1::openEditor();
         }},
        {"MailAddr1",
         [&]() -> QWidget* {
             window->ToolBarComp1->click(QStringLiteral("ID_Addresses"));
             return MailAddr1::instance();
         }},
        {"Select1",
         [&]() -> QWidget* {
             window->ToolBarComp1->click(QStringLiteral("ID_Select"));
             return Select1::openWindow();
         }},
        {"GetURL1",
         [&]() -> QWidget* {
             window->ToolBarComp1->click(QStringLiteral("ID_mnuOpenFileInternet"));
             return GetURL1::instance();
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        dialogs->clear();
        QWidget* w = r.open();
        ASSERT_NE(w, nullptr) << r.what;
        QApplication::processEvents();
        // Each window is tested twice, once through its "HelpBtn" button and once with F1, and
        // both must open a page other than index.html.
        for (const bool byKey : {false, true}) {
            const std::string what = std::string(r.what) + (byKey ? " F1" : " Help button");
            closeHelp();
            dialogs->clear();
            if (byKey) {
                // F1 goes to the focused child if the window has one, otherwise to the window
                // itself.
                QWidget* target = w->focusWidget() ? w->focusWidget() : w;
                QTest::keyClick(target, Qt::Key_F1);
            } else {
                auto* button = w->findChild<QAbstractButton*>(QStringLiteral("HelpBtn"));
                ASSERT_NE(button, nullptr) << what;
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QApplication::processEvents();
            expectPage(what, false);
        }
        closeHelp();
        // The window is closed, deleted and given an event pass before the next road, so at most
        // one of them is alive at a time.
        w->close();
        delete w;
        QApplication::processEvents();
    }
}

// F1 with the focus anywhere in a window that has a topic opens that topic, the key sent to the focused
// control as the user presses it: the main window's file list and slide-show list, a picture window and
// the picture commands' dialogs (which open through the picture window's tools), and About.
TEST_F(HelpRoads, F1OpensTheFocusedWindowsTopic) {
    QImage img(120, 90, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(path("sea.png")));
    G().CURFILE_PATH = path("sea.png");
    // With OPENNEWWIN_FLG set and TEXTFILE_FLG cleared, NewWindowFile opens CURFILE_PATH, and the
    // active MDI child is expected to be a picture window (ChildFm1).
    G().OPENNEWWIN_FLG = true;
    window->TEXTFILE_FLG = false;
    MDIForm1& frame = MDIForm1::get();
    frame.NewWindowFile();
    auto* picture = qobject_cast<ChildFm1*>(frame.ActiveForm());
    ASSERT_NE(picture, nullptr);
    frame.show();

    // Shows a window, presses F1 in its focused control and gives the page shown.
    auto pressF1In = [](QWidget* w, QWidget* focus) {
        closeHelp();
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        if (focus) focus->setFocus();
        // The key goes to the application's focus widget when it lies inside w. Otherwise it goes
        // to w's own focus widget, or to w itself.
        QWidget* target = QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget())
                              ? QApplication::focusWidget()
                              : (w->focusWidget() ? w->focusWidget() : w);
        QTest::keyClick(target, Qt::Key_F1);
        QApplication::processEvents();
        help::HelpWindow* shown = help::openWindow();
        // Only the file name of the shown page is returned, or an empty string when no help window
        // opened.
        return shown ? QFileInfo(shown->currentPage()).fileName() : QString();
    };
    // A picture command's dialog: F1 in it, then Cancel.
    auto inCommandDialog = [&](const char* tool) {
        QString page;
        // The command's modal dialog is answered by pressing F1 in it and then returning Rejected,
        // which acts as Cancel.
        dialogs->answerModal([&](QDialog& d) {
            page = pressF1In(&d, nullptr);
            return int(QDialog::Rejected);
        });
        // The picture's subwindow is made active before the frame's tool is clicked, so the
        // command runs on that picture.
        frame.mdiArea->setActiveSubWindow(picture->subWindow());
        frame.ToolBarComp1->click(QString::fromLatin1(tool));
        return page;
    };
    struct Row {
        const char* what;
        std::function<QString()> press;
        const char* page;
    };
    const Row rows[] = {
        {"the explorer's file list",
         [&] {
             window->TabStrip1->selectTab(QStringLiteral("Open"));
             return pressF1In(window.get(), window->explorer->PTxShList1->currentView());
         },
         "explorer.html"},
        {"the slide-show list",
         [&] {
             window->TabStrip1->selectTab(QStringLiteral("Slide"));
             return pressF1In(window.get(), window->slideShow->List7_0);
         },
         "slideshow.html"},
        {"a picture window", [&] { return pressF1In(&frame, picture->Image1->viewport()); },
         "picturedisplay.html"},
        {"Zoom", [&] { return inCommandDialog("ID_mnuZoom"); }, "selectfromlist.html"},
        {"Brightness", [&] { return inCommandDialog("ID_Brightness"); }, "picturecolors.html"},
        {"Rotate", [&] { return inCommandDialog("ID_Rotate"); }, "imagetransforms.html"},
        {"Color Resolution", [&] { return inCommandDialog("ID_mnuResolution"); }, "picturecolors.html"},
        {"About",
         [&] {
             auto* about = new About1(window.get());
             const QString page = pressF1In(about, nullptr);
             about->close();
             return page;
         },
         "index.html"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dialogs->clear();
        EXPECT_EQ(r.press(), QString::fromLatin1(r.page));
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(" | ").toStdString();
    }
    picture->MODIFIED_FLG = false;
    delete MDIForm1::instance();
}
