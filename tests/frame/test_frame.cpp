// The frame window with real picture windows: captions, the window list and its menu, the cascade, the
// tool states, drops, the frame's load and unload, and the main window's calls into it.
#include "frame/frametest.h"

#include "frame/frametoolbar.h"
#include "frame/windowlist.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

using namespace kv;

namespace kvtest {
namespace {

// Three opens of the same path get p, p@1 and p@2, and the frame's window list shows the same
// captions in the same order.
TEST_F(FrameTest, CaptionsStayUniqueAfterClosingOutOfOrder) {
    const QString p = picture("a.png");
    for (int i = 0; i < 3; ++i)
        open(p);
    EXPECT_EQ(windowCaptions(), (QStringList{p, p + "@1", p + "@2"}));
    EXPECT_EQ(listCaptions(), windowCaptions());

    // The first closes: P@1 and P@2 stay, the next window of P takes P again.
    frame().childWindows()[0]->unloadSelf();
    // open() returns the new window, so its title is the caption the frame picked for it.
    EXPECT_EQ(open(p)->windowTitle(), p);
    // P@1 closes: P@2 and P are open, so the next one is P@1, then P@3; no caption is ever used twice.
    frame().childWindows()[0]->unloadSelf();
    EXPECT_EQ(open(p)->windowTitle(), p + "@1");
    EXPECT_EQ(open(p)->windowTitle(), p + "@3");
    // With the duplicates removed, four captions must remain for four open windows. That proves no
    // two windows share a caption, and NUM_CHILDWINDOWS must agree. No box may have been shown
    // along the way.
    QStringList captions = windowCaptions();
    captions.removeDuplicates();
    EXPECT_EQ(captions.size(), 4);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 4);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The second window is titled p@1, but CURFILE_NAME and filePath() both hold the bare path. Any
// command that reads or writes the file must use them, because a file named p@1 does not exist.
TEST_F(FrameTest, EveryWindowFileCommandUsesThePathNotTheCaption) {
    const QString p = picture("a.png");
    open(p);
    auto* second = qobject_cast<ChildFm1*>(open(p));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), p + "@1");
    EXPECT_EQ(second->CURFILE_NAME, p);
    EXPECT_EQ(second->filePath(), p);
}

TEST_F(FrameTest, CascadePositionsAndTheirReturn) {
    const QString p = picture("a.png");
    QList<FrameChild*> w;
    for (int i = 0; i < 3; ++i)
        w << open(p);
    // Each window one title bar lower than the one before, so that every title shows.
    const int titleBar = w[0]->subWindow()->contentsMargins().top();
    ASSERT_GT(titleBar, 0);
    const double step = cascadeStepTop(pixelsToTwips(titleBar));
    EXPECT_GE(twipsToPixels(step), titleBar);
    // Each pair is Left, then Top, in twips: 200 twips across and one step down per window. The
    // sub-window's pixel position must equal both values converted.
    const double expected[][2] = {{0, 0}, {200, step}, {400, 2 * step}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i]->Left(), expected[i][0]) << i;
        EXPECT_EQ(w[i]->Top(), expected[i][1]) << i;
        EXPECT_EQ(w[i]->subWindow()->pos(),
                  QPoint(twipsToPixels(expected[i][0]), twipsToPixels(expected[i][1])));
    }
    // After three opens the next slot is 3 × 200 = 600.
    EXPECT_EQ(G().CHILDWIN_LEFT, 600);
    // One window closes: the next opens where the third did.
    w[1]->unloadSelf();
    FrameChild* next = open(p);
    EXPECT_EQ(next->Left(), 400);
    EXPECT_EQ(next->Top(), 2 * step);
    // Three closings from 600 bring both counters back to 0.
    for (FrameChild* c : frame().childWindows())
        c->unloadSelf();
    EXPECT_EQ(G().CHILDWIN_LEFT, 0);
    EXPECT_EQ(G().CHILDWIN_TOP, 0);
    // More closings than openings never go below 0.
    EXPECT_EQ(open(p)->Left(), 0);
}

// The Windows menu starts with the three stored entries. A separator, then one entry per window
// (its caption as id), is added as windows open.
TEST_F(FrameTest, WindowListAndWindowsMenuFollowOpensAndCloses) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    const QStringList stored{"ID_mnuCascade", "ID_mnuTileHorizontal", "ID_mnuTileVertical"};
    EXPECT_EQ(tools().menuEntries(WINDOWS_MENU), stored);
    FrameChild* wa = open(a);
    FrameChild* wb = open(b);
    FrameChild* wc = open(c);
    EXPECT_EQ(tools().menuEntries(WINDOWS_MENU), (stored + QStringList{"-", a, b, c}));
    for (const QString& id : {a, b, c})
        EXPECT_EQ(tools().category(id), WINDOWLIST_CATEGORY);
    // The handle list keeps the windows in open order, followed by one spare slot holding 0.
    // GetChildWindowCaptions joins the captions with ";".
    EXPECT_EQ(kv::childWindowLists().CHILDWIN_HANDLES,
              (QList<qint64>{wa->hWnd(), wb->hWnd(), wc->hWnd(), 0}));
    EXPECT_EQ(wa->GetChildWindowCaptions(), a + ";" + b + ";" + c);

    // The second closes: the third moves down to index 1, the lists keep one empty slot.
    wb->unloadSelf();
    // Closing b shifts c down into b's slot. Both the handle and caption lists keep one empty
    // trailing slot, and b's menu tool is removed, not just hidden.
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 2);
    const QList<qint64> two{wa->hWnd(), wc->hWnd(), 0};
    EXPECT_EQ(kv::childWindowLists().CHILDWIN_HANDLES, two);
    EXPECT_EQ(kv::childWindowLists().CHILDWIN_CAPTIONS, (QStringList{a, c, ""}));
    EXPECT_EQ(tools().menuEntries(WINDOWS_MENU), (stored + QStringList{"-", a, c}));
    EXPECT_FALSE(tools().hasTool(b));

    // All closed: the separator stays, and a later window adds no second one.
    wa->unloadSelf();
    EXPECT_EQ(wc->GetChildWindowCaptions(), c) << "one window: its title alone";
    wc->unloadSelf();
    // With no window left only the separator remains. The next window appends its entry after it
    // without adding a second separator.
    EXPECT_EQ(tools().menuEntries(WINDOWS_MENU), (stored + QStringList{"-"}));
    open(b);
    EXPECT_EQ(tools().menuEntries(WINDOWS_MENU), (stored + QStringList{"-", b}));
}

// Clicking a Windows menu entry, whose id is the window's caption, activates that window. It also
// rewrites the frame title as the application caption plus " - " and the caption.
TEST_F(FrameTest, AWindowsMenuEntryBringsItsWindowForward) {
    const QString a = picture("a.png"), b = picture("b.png");
    FrameChild* wa = open(a);
    open(b);
    ASSERT_EQ(frame().ActiveForm()->windowTitle(), b);
    tools().click(a);
    EXPECT_EQ(frame().ActiveForm(), wa);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + a);
    EXPECT_TRUE(tools().state(a)) << "the entry keeps its tick";
    EXPECT_FALSE(wa->SHUTOFFCLICK_FLG) << "no click is left to be dropped";
    // The next tool click is the user's and runs.
    tools().click("ID_mnuFind");
    EXPECT_EQ(window->lastSeam, "FindFileRoutine");
}

// In Qt the StackingOrder list runs from back to front, so last() is the topmost window. Index 1
// here is wb, the second window opened.
TEST_F(FrameTest, SendWindowBackLowersAnotherWindowOnly) {
    FrameChild* wa = open(picture("a.png"));
    FrameChild* wb = open(picture("b.png"));
    const QList<QMdiSubWindow*> before = frame().mdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(before.last(), wb->subWindow());
    wb->SendWindowBack(1); // its own index: nothing happens
    EXPECT_EQ(frame().mdiArea->subWindowList(QMdiArea::StackingOrder).last(), wb->subWindow());
    // From wa, index 1 names wb, and wb must end up at the very back of the stack.
    wa->SendWindowBack(1);
    EXPECT_EQ(frame().mdiArea->subWindowList(QMdiArea::StackingOrder).first(), wb->subWindow());
}

TEST_F(FrameTest, ToolStatesWithNoWindowAndWithAPictureWindow) {
    const QStringList pictureMenus{"ID_mnuEdit", "ID_mnuView", "ID_mnuImage", "ID_mnuColor", "ID_mnuDraw"};
    const QStringList fileTools{"ID_Close",    "ID_mnuClose", "ID_mnuFileProperties", "ID_Print",
                                "ID_mnuPrint", "ID_Save",     "ID_mnuSave",           "ID_mnuConvert",
                                "ID_Send",     "ID_mnuSend",  "ID_mnuDelete",         "ID_mnuRename"};
    const QStringList pictureTools{"ID_Normal",  "ID_Stretched", "ID_Flip",       "ID_Resize",
                                   "ID_Reverse", "ID_Rotate",    "ID_Brightness", "ID_Contrast",
                                   "ID_Invert",  "ID_Draw",      "ID_Font",       "ID_Shapes"};
    const QStringList alwaysUsable{"ID_Back",
                                   "ID_NextPicture",
                                   "ID_Select",
                                   "ID_New",
                                   "ID_Open",
                                   "ID_mnuOpenInternet",
                                   "ID_mnuBlank",
                                   "ID_mnuCapture",
                                   "ID_mnuFind",
                                   "ID_mnuFindNext",
                                   "ID_mnuPrinterSetup",
                                   "ID_Receive",
                                   "ID_mnuExit",
                                   "ID_Help",
                                   "ID_mnuFile",
                                   "ID_mnuOptions",
                                   "ID_mnuWindows",
                                   "ID_mnuHelp"};
    // With no window, picture menus must be both disabled and hidden. File and picture tools only
    // need to be disabled, and the always-usable tools must be enabled and shown.
    auto expectEmpty = [&](const char* when) {
        for (const QString& id : pictureMenus) {
            EXPECT_FALSE(tools().enabled(id)) << id.toStdString() << " " << when;
            EXPECT_FALSE(tools().visible(id)) << id.toStdString() << " " << when;
        }
        for (const QString& id : fileTools + pictureTools)
            EXPECT_FALSE(tools().enabled(id)) << id.toStdString() << " " << when;
        for (const QString& id : alwaysUsable) {
            EXPECT_TRUE(tools().enabled(id)) << id.toStdString() << " " << when;
            EXPECT_TRUE(tools().visible(id)) << id.toStdString() << " " << when;
        }
    };
    expectEmpty("before the first window");

    // One picture window enables and shows every picture menu and tool, plus
    // ID_mnuCopyPictureArea.
    FrameChild* w = open(picture("a.png"));
    for (const QString& id : pictureMenus + fileTools + pictureTools + QStringList{"ID_mnuCopyPictureArea"}) {
        EXPECT_TRUE(tools().enabled(id)) << id.toStdString();
        EXPECT_TRUE(tools().visible(id)) << id.toStdString();
    }
    EXPECT_TRUE(tools().state("ID_mnuNone")) << "the selection kind shows none";
    EXPECT_TRUE(tools().state("ID_mnuSetObjectLine")) << "the drawing object shows a line";

    // Closing the last window must bring back exactly the empty state. It also drops the title
    // suffix, empties all four status texts, hides Frame1 and disables the main window's
    // ID_mnuCloseFile.
    w->unloadSelf();
    expectEmpty("after the last window closed");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame().statusText(i), "") << i;
    EXPECT_FALSE(frame().Frame1->isVisibleTo(&frame())) << "the status panel is hidden";
    EXPECT_FALSE(window->ToolBarComp1->enabled("ID_mnuCloseFile")) << "the main window's file tools are off";
}

// The geometry is written to G() before the first frame() call, and frame() then loads the frame.
// Each value outside its accepted range is replaced during that load, and CHILDWIN_LEFT goes back
// to 0. The size of the loaded frame follows the repaired width and height.
TEST_F(FrameTest, FrameLoadRepairsTheSavedGeometryAndStartsEmpty) {
    G().FRAMEWIN_HEIGHT = 500;
    G().FRAMEWIN_WIDTH = 2500;
    G().FRAMEWIN_LEFT = 9000;
    G().FRAMEWIN_TOP = -5;
    G().CHILDWIN_LEFT = 999;
    MDIForm1& f = frame();
    EXPECT_EQ(G().FRAMEWIN_HEIGHT, 6975);
    EXPECT_EQ(G().FRAMEWIN_WIDTH, 7100);
    EXPECT_EQ(G().FRAMEWIN_LEFT, 8800);
    EXPECT_EQ(G().FRAMEWIN_TOP, 600);
    EXPECT_EQ(f.size(), QSize(twipsToPixels(7100), twipsToPixels(6975)));
    EXPECT_EQ(G().CHILDWIN_LEFT, 0);
    EXPECT_EQ(f.NUM_CHILDWINDOWS, 0);
    EXPECT_TRUE(f.VISIBLE_FLG);
    // Loading alone leaves FRAMEOPEN_FLG false; only MDIForm_Activate sets it.
    EXPECT_FALSE(G().FRAMEOPEN_FLG) << "set by the first activation, not by the load";
    f.MDIForm_Activate();
    EXPECT_TRUE(G().FRAMEOPEN_FLG);
    EXPECT_EQ(f.windowTitle(), "Kolvane 3.6");
}

// A stored place larger than the screen is fitted to it; a frame closed maximised stores its normal place.
TEST_F(FrameTest, TheFrameStaysOnTheScreenAndAMaximisedOneStoresItsNormalPlace) {
    // Stored geometry uses 15 units per pixel, as the later SetWinSizeVariables checks show. The
    // width and height here are therefore 300 and 200 pixels larger than the available screen
    // area, and the loaded frame must fit inside that area.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    G().FRAMEWIN_LEFT = 600;
    G().FRAMEWIN_TOP = 600;
    G().FRAMEWIN_WIDTH = (avail.width() + 300) * 15;
    G().FRAMEWIN_HEIGHT = (avail.height() + 200) * 15;
    MDIForm1& f = frame();
    EXPECT_TRUE(avail.contains(f.frameGeometry()));
    f.MDIForm_Activate();
    ASSERT_TRUE(G().FRAMEOPEN_FLG);

    f.show();
    f.move(30, 40);
    f.resize(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.size() == QSize(300, 200); }, 3000));
    // After the frame has a 300 × 200 normal size it is maximised. SetWinSizeVariables must then
    // store 4500 × 3000 from the normal geometry, not the maximised size.
    f.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isMaximized() && f.width() > 300; }, 3000));
    window->SetWinSizeVariables();
    EXPECT_EQ(G().FRAMEWIN_WIDTH, 300 * 15);
    EXPECT_EQ(G().FRAMEWIN_HEIGHT, 200 * 15);
    f.hide();
}

TEST_F(FrameTest, ActivationOpensAWaitingFileAndTheMainWindowStoresTheFrameGeometry) {
    const QString p = picture("a.png");
    // A waiting file is a CURFILE_PATH together with OPENNEWWIN_FLG. The first activation opens it
    // and clears the flag, so a second activation finds nothing to open.
    G().CURFILE_PATH = p;
    G().OPENNEWWIN_FLG = true;
    frame().MDIForm_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);
    EXPECT_FALSE(G().OPENNEWWIN_FLG) << "the new window takes the request";
    frame().MDIForm_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1) << "an activation without a request opens nothing";

    // Pixel geometry is stored times 15, so position 30, 40 with size 600 × 500 is stored as 450,
    // 600, 9000 and 7500.
    frame().move(30, 40);
    frame().resize(600, 500);
    window->SetWinSizeVariables();
    EXPECT_EQ(G().FRAMEWIN_LEFT, 30 * 15);
    EXPECT_EQ(G().FRAMEWIN_TOP, 40 * 15);
    EXPECT_EQ(G().FRAMEWIN_WIDTH, 600 * 15);
    EXPECT_EQ(G().FRAMEWIN_HEIGHT, 500 * 15);
}

TEST_F(FrameTest, DropsOpenTheFirstFileOnlyAndIgnoreDropsWithoutFiles) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    G().CURFILE_PATH = QStringLiteral("before");
    // An empty drop opens nothing and leaves CURFILE_PATH as it was.
    frame().MDIForm_OLEDragDrop({});
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_EQ(G().CURFILE_PATH, "before");

    // Of three dropped files only the first, a, gets a window.
    frame().MDIForm_OLEDragDrop({a, b, c});
    EXPECT_EQ(windowCaptions(), QStringList{a});

    // A text file dropped opens in a document window.
    const QString text = path("notes.txt");
    writeFile(text, "hello");
    // A dropped text file opens as a ChildFm2 window. Both OPENNEWWIN_FLG and the main window's
    // TEXTFILE_FLG must be cleared once it is open.
    frame().MDIForm_OLEDragDrop({text});
    EXPECT_EQ(frame().ActiveForm()->metaObject()->className(), QByteArray("kv::ChildFm2"));
    EXPECT_FALSE(G().OPENNEWWIN_FLG);
    EXPECT_FALSE(window->TEXTFILE_FLG);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 2);
}

TEST_F(FrameTest, MainWindowCountsFocusesAndClosesFrameWindows) {
    EXPECT_EQ(window->FrameChildWindowCount(), 0);
    const QString a = picture("a.png"), b = picture("b.png");
    FrameChild* wa = open(a);
    open(b);
    EXPECT_EQ(window->FrameChildWindowCount(), 2);
    // FocusWindowByCaption matches whole captions only. No window is titled a@1, so that call
    // returns false and changes nothing.
    EXPECT_TRUE(window->FocusWindowByCaption(a));
    EXPECT_EQ(frame().ActiveForm(), wa);
    EXPECT_FALSE(window->FocusWindowByCaption(a + "@1"));
    // wa is active after the focus, so it is the window unloaded, leaving b.
    window->UnloadFrameActiveWindow();
    EXPECT_EQ(windowCaptions(), QStringList{b});
    window->CloseActiveWindow();
    EXPECT_EQ(window->FrameChildWindowCount(), 0);

    open(a);
    // UnloadFrameWindow is called with FRAMEOPEN_FLG set. It must destroy the frame instance and
    // clear the flag, and the count then reads 0 with no frame present.
    G().FRAMEOPEN_FLG = true;
    window->UnloadFrameWindow();
    EXPECT_EQ(MDIForm1::instance(), nullptr) << "the frame is unloaded";
    EXPECT_FALSE(G().FRAMEOPEN_FLG);
    EXPECT_EQ(window->FrameChildWindowCount(), 0);
}

// Exit closes the windows in order until a changed picture stays (Yes, then Cancel in its save dialog): the
// frame's caption and first label then name the window that stays, the active one, never a window closed on
// the way.
TEST_F(FrameTest, AnExitStoppedByCancelNamesAWindowThatStays) {
    const QString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    FrameChild* wa = open(a);
    auto* wb = qobject_cast<ChildFm1*>(open(b));
    ASSERT_NE(wb, nullptr);
    // The flip goes to the active window, which is wb, the last one opened at that point.
    frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
    ASSERT_TRUE(wb->MODIFIED_FLG);
    open(c);
    frame().focusChild(wa);
    ASSERT_TRUE(frame().windowTitle().startsWith(APP_CAPTION + " - " + a)) << frame().windowTitle().toStdString();
    G().FRAMEOPEN_FLG = true;
    // The closing question is answered Yes and the save-file dialog that follows is cancelled. a
    // is unchanged and closes without a question. b asks, then stays, and the exit stops there, so
    // c stays too and close() returns false.
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->cancelFile();
    EXPECT_FALSE(window->close());
    ASSERT_EQ(windowCaptions(), (QStringList{b, c}));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do You want to Save Changes to the Picture - " + b + "?"});
    EXPECT_EQ(frame().ActiveForm(), wb);
    const QString title = frame().windowTitle();
    // The title may carry a " - [" suffix after the caption, so both forms are accepted.
    EXPECT_TRUE(title == APP_CAPTION + " - " + b || title.startsWith(APP_CAPTION + " - " + b + " - ["))
        << title.toStdString();
    EXPECT_EQ(frame().statusText(0), statusCaption(b));
    EXPECT_TRUE(wb->MODIFIED_FLG);
}

// DisplayImage loads the frame when there is none. The window may only appear after events are
// processed, hence waitUntil rather than a direct check.
TEST_F(FrameTest, ExplorerDoubleClickShowsThePictureInTheFrame) {
    const QString p = picture("a.png");
    window->DisplayImage(p);
    ASSERT_NE(MDIForm1::instance(), nullptr) << "the first request loads the frame";
    ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 1; }));
    EXPECT_EQ(windowCaptions(), QStringList{p});
    EXPECT_TRUE(G().FRAMEOPEN_FLG);
    // With the frame open the next file goes to it through its focus.
    const QString q = picture("b.png");
    window->DisplayImage(q);
    ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 2; }));
    EXPECT_EQ(frame().ActiveForm()->windowTitle(), q);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The count labels hold their widest values; the path label takes the rest of the frame's width.
TEST_F(FrameTest, ResizeSpreadsTheStatusLabels) {
    MDIForm1& f = frame();
    // The frame is resized to 9000 / 15 = 600 pixels wide, and MDIForm_Resize lays out the labels
    // directly.
    f.resize(9000 / 15, 400);
    f.MDIForm_Resize();
    const std::array<QString, 4> widest = widestStatusTexts();
    // Each of labels 1 to 3, holding its widest text, must be at least as wide as its size hint.
    // It must also start right of the previous label's right edge, so no two labels overlap.
    for (size_t i = 1; i < 4; ++i) {
        f.setStatusText(static_cast<int>(i), widest[i]);
        EXPECT_GE(f.Label1[i]->width(), f.Label1[i]->sizeHint().width()) << i;
        EXPECT_GT(f.Label1[i]->x(), f.Label1[i - 1]->geometry().right()) << i;
    }
    // Label 0 gets the width left over, which must be more than 1500 twips. The last label must
    // end inside the frame.
    EXPECT_GT(f.Label1[0]->width(), twipsToPixels(1500));
    EXPECT_LE(f.Label1[3]->geometry().right(), f.width());
}

// The captions, categories, tooltip and positions are compared exactly as they stand in the tool
// table, spelling included.
TEST_F(FrameTest, ToolCollectionAsTabled) {
    EXPECT_EQ(tools().barName(1), "ToolBar1");
    EXPECT_EQ(tools().barName(2), "Menu1");
    EXPECT_EQ(tools().barItems(2), frameMenuBarItems());
    EXPECT_EQ(tools().caption("ID_mnuWindows"), ".&Windows");
    EXPECT_EQ(tools().caption("ID_mnuMosiac"), "Mosiac");
    EXPECT_EQ(tools().caption("ID_mnuSorbel"), "Sorbel");
    EXPECT_EQ(tools().category("ID_mnuRotate90"), "MenuRotate");
    EXPECT_EQ(tools().category("ID_mnuEffects"), "MenuImage");
    EXPECT_EQ(tools().category("ID_mnuNone"), "MenuEdit");
    EXPECT_EQ(tools().toolTip("ID_NextPicture"), "Click to go to the Next Picture - F11");
    EXPECT_EQ(tools().positionOf("ID_mnuEnableDraw"), 115);
    EXPECT_EQ(tools().positionOf("ID_mnuDisableDraw"), 116);
    for (const char* extra : {"ID_Invert", "ID_mnuDespeckle", "ID_mnuUtilities"})
        EXPECT_TRUE(tools().hasTool(extra)) << extra;
    EXPECT_EQ(tools().definition("ID_Font")->group, "FontShape");
    EXPECT_EQ(tools().definition("ID_mnuAddText")->group, "MenuFontShape");
    // Every routed id is a tool of the collection.
    for (const QString& id : MDIForm1::routedToolIds())
        EXPECT_TRUE(tools().hasTool(id)) << id.toStdString();
    EXPECT_EQ(MDIForm1::routedToolIds().size(), 117);
}

} // namespace
} // namespace kvtest
