// The frame's tool click: a representative row per target, the click guards, state tools pressed by code,
// and the tool states of a document window. Stand-in windows record which of their members ran.
#include "frame/frametest.h"
#include "editing/newwin1.h"

#include "browse/select1.h"
#include "frame/frametoolbar.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "shell/optionspanel.h"

using namespace kv;

namespace kvtest {

// A picture window with every member the routing names, recording the members that ran.
class RecordingPicture : public kv::FrameChild {
    Q_OBJECT
    Q_PROPERTY(bool DRAWMODE_FLG MEMBER DRAWMODE_FLG)
  public:
    explicit RecordingPicture(kv::MDIForm1& f) : FrameChild(f) {}
    // Joins the frame's window list through enterWindowList and clears the global OPENNEWWIN_FLG,
    // the same two steps RecordingDocument takes on load, so picture and document windows register
    // alike.
    void Form_Load() override {
        enterWindowList();
        kv::G().OPENNEWWIN_FLG = false;
    }
    // Sets the frame's VISIBLE_FLG and calls EnableButtons on every activation, which differs from
    // RecordingDocument's false flag and EnableTextButtons. The activation count lets a test see
    // how many times the window came forward.
    void Form_Activate() override {
        frame().VISIBLE_FLG = true;
        frame().EnableButtons();
        ++activations;
    }
    // Declared as a Q_PROPERTY above, so it can be read and written by name through Qt's
    // meta-object system as well as directly.
    bool DRAWMODE_FLG = false;
    // Holds the names of the members that ran, in call order. Tests clear it before a click and
    // compare the whole list, so a missing, extra or repeated call fails the comparison.
    QStringList calls;
    int activations = 0;

// Each use defines a Q_INVOKABLE member that appends its own name, stringified by #name. Every
// recorder can therefore be invoked by name through the meta-object system. The macro is undefined
// after the last member so it does not reach the rest of the file.
#define KV_RECORD(name)                                                                                      \
    Q_INVOKABLE void name() {                                                                                \
        calls << QStringLiteral(#name);                                                                      \
    }
    KV_RECORD(mnuFileClose_Click)
    KV_RECORD(mnuFilePrint_Click)
    KV_RECORD(mnuFileSaveAs_Click)
    KV_RECORD(mnuFileSend_Click)
    KV_RECORD(mnuFileDelete_Click)
    KV_RECORD(mnuFileRename_Click)
    KV_RECORD(mnuFileConvert_Click)
    KV_RECORD(mnuImageFlip_Click)
    KV_RECORD(mnuImageRotate90_Click)
    KV_RECORD(mnuImageResize_Click)
    KV_RECORD(mnuImageReverse_Click)
    KV_RECORD(mnuImageRotateAngle_Click)
    KV_RECORD(mnuColorBrightness_Click)
    KV_RECORD(mnuColorContrast_Click)
    KV_RECORD(mnuColorInvert_Click)
    KV_RECORD(mnuColorGreyScale_Click)
    KV_RECORD(mnuViewNormal_Click)
    KV_RECORD(mnuViewStretch_Click)
    KV_RECORD(mnuViewZoom_Click)
    KV_RECORD(mnuDrawText_Click)
    KV_RECORD(mnuDrawShape_Click)
    KV_RECORD(mnuDrawObjLine_Click)
    KV_RECORD(mnuEditSelectNone_Click)
    KV_RECORD(mnuEditSelectCancel_Click)
    KV_RECORD(MagnifyingGlass)
    Q_INVOKABLE void mnuDrawEnable_Click() {
        // Besides recording, the enable and disable members set DRAWMODE_FLG, so the window's
        // drawing state follows whichever of the pair ran last.
        calls << QStringLiteral("mnuDrawEnable_Click");
        DRAWMODE_FLG = true;
    }
    Q_INVOKABLE void mnuDrawDisable_Click() {
        calls << QStringLiteral("mnuDrawDisable_Click");
        DRAWMODE_FLG = false;
    }
#undef KV_RECORD

  protected:
    // Leaves the window list, undoing Form_Load. ExitClosesTheFrameWithAllItsWindows relies on
    // this when it expects CHILDWIN_HANDLES back at {0}.
    void Form_Unload() override {
        leaveWindowList();
    }
};

// A document window: only the members a document window has.
class RecordingDocument : public kv::FrameChild {
    Q_OBJECT
  public:
    explicit RecordingDocument(kv::MDIForm1& f) : FrameChild(f) {}
    // Same registration as RecordingPicture::Form_Load.
    void Form_Load() override {
        enterWindowList();
        kv::G().OPENNEWWIN_FLG = false;
    }
    // Clears VISIBLE_FLG and switches the frame to its text tool set.
    // DocumentWindowToolStatesAndIgnoredPictureCommands checks the enabled and disabled tools that
    // result.
    void Form_Activate() override {
        frame().VISIBLE_FLG = false;
        frame().EnableTextButtons();
    }
    QStringList calls;
    // Only these four file members exist, so a picture command routed here finds no member to
    // call. The document test expects that command to do nothing and show no message.
    Q_INVOKABLE void mnuFileClose_Click() { calls << QStringLiteral("mnuFileClose_Click"); }
    Q_INVOKABLE void mnuFileSend_Click() { calls << QStringLiteral("mnuFileSend_Click"); }
    Q_INVOKABLE void mnuFileDelete_Click() { calls << QStringLiteral("mnuFileDelete_Click"); }
    Q_INVOKABLE void mnuFileRename_Click() { calls << QStringLiteral("mnuFileRename_Click"); }

  protected:
    void Form_Unload() override { leaveWindowList(); }
};

namespace {

class RoutingTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Installed after FrameTest::SetUp, so every child the frame creates in these tests is a
        // recording window. The bool passed by the frame picks the document or the picture kind.
        MDIForm1::setChildFactory([](MDIForm1& f, bool document) -> FrameChild* {
            if (document) return new RecordingDocument(f);
            return new RecordingPicture(f);
        });
    }
    RecordingPicture* openPicture(const QString& name = QStringLiteral("/pictures/a.jpg")) {
        // qobject_cast yields nullptr when open returns null or a window of the other kind, which
        // the tests catch with ASSERT_NE.
        return qobject_cast<RecordingPicture*>(open(name));
    }
    RecordingDocument* openDocument(const QString& name = QStringLiteral("/documents/a.txt")) {
        // Passes true to open, which reaches the factory as document and yields a
        // RecordingDocument.
        return qobject_cast<RecordingDocument*>(open(name, true));
    }
};

// Each row clicks one tool and checks four effects: the active window's members, the frame's first
// seam, the main window's last seam and the mail mode. An empty string or empty list means that
// effect must not occur, as for ID_mnuHue, which names a member the window lacks.
TEST_F(RoutingTest, ARepresentativeRowPerTarget) {
    RecordingPicture* w = openPicture();
    ASSERT_NE(w, nullptr);
    struct Row {
        const char* id;
        QStringList childCalls; // members of the active window
        const char* frameSeam;  // a command of the frame
        const char* mainSeam;   // a command of the main window
        const char* mailMode;
    };
    const Row rows[] = {
        {"ID_Flip", {"mnuImageFlip_Click"}, "", "", ""},
        {"ID_mnuGrayScale", {"mnuColorGreyScale_Click"}, "", "", ""},
        {"ID_mnuRotate90", {"mnuImageRotate90_Click"}, "", "", ""},
        {"ID_Print", {"mnuFilePrint_Click"}, "", "", ""},
        {"ID_Send", {"mnuFileSend_Click"}, "", "", "S"},
        {"ID_mnuMagnifyingGlass", {"MagnifyingGlass"}, "", "", ""},
        {"ID_mnuCascade", {}, "", "", ""},
        {"ID_NextPicture", {}, "", "", ""},
        {"ID_mnuFind", {}, "", "FindFileRoutine", ""},
        {"ID_Receive", {}, "", "", "R"},
        {"ID_mnuSetApplicationOptions", {}, "", "", ""}, // the general options page: checked below
        // A member the window lacks is ignored.
        {"ID_mnuHue", {}, "", "", ""},
    };
    for (const Row& r : rows) {
        // All four recorders are cleared before each click, so a row sees only the effects of its
        // own click and not those left by earlier rows.
        w->calls.clear();
        frame().seams.clear();
        window->lastSeam.clear();
        window->WKSENTRECVD.clear();
        tools().click(QString::fromLatin1(r.id));
        EXPECT_EQ(w->calls, r.childCalls) << r.id;
        // QList::value(0) returns an empty QString when no seam was recorded, so an empty
        // frameSeam matches a click that recorded none.
        EXPECT_EQ(frame().seams.value(0), QString::fromLatin1(r.frameSeam)) << r.id;
        EXPECT_EQ(window->lastSeam, QString::fromLatin1(r.mainSeam)) << r.id;
        EXPECT_EQ(window->WKSENTRECVD, QString::fromLatin1(r.mailMode)) << r.id;
        // Only the receive row, with mode "R", is expected to switch the main window's tab strip
        // to the EMail key.
        if (QLatin1String(r.mailMode) == QLatin1String("R")) {
            EXPECT_EQ(window->TabStrip1->selectedKey(), "EMail") << r.id << " shows the e-mail tab";
        }
    }
    // Checked once after the loop: the options row must leave page 1 visible and tab index 7
    // selected. The final ID_mnuHue row must not change either. No row, including the unknown
    // member, may show a message.
    EXPECT_EQ(window->options->visiblePage(), 1);
    EXPECT_EQ(window->TabStrip1->selectedIndex(), 7);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // The frame's own commands, by their effects: next window keeps the only window, cascading puts it
    // at the corner, Open shows its dialog (unanswered, so cancelled: no window).
    w->subWindow()->move(40, 30);
    // The window is moved to (40, 30) first, so landing at (0, 0) proves that cascading moved it.
    tools().click("ID_mnuCascade");
    EXPECT_EQ(w->subWindow()->pos(), QPoint(0, 0));
    // With a single child window, next-picture must leave that same window active.
    tools().click("ID_NextPicture");
    EXPECT_EQ(frame().ActiveForm(), w);
    // Clearing the recorded dialogs makes the single event counted below the Open dialog. Left
    // unanswered, the dialog cancels, so NUM_CHILDWINDOWS stays 1.
    dialogs->clear();
    tools().click("ID_Open");
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].title, "Open Image or Picture File");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);

    // The frame's Select opens the selection window for picture windows.
    G().SELECT_MODE = QStringLiteral("x");
    // SELECT_MODE is preset to "x", so reading "O" afterwards shows that this click set it.
    tools().click(QStringLiteral("ID_Select"));
    EXPECT_EQ(G().SELECT_MODE, "O");
    EXPECT_NE(Select1::openWindow(), nullptr);
}

// Checks that every key a frame tool tip names is listed below with that key and is bound in the
// toolbar. Each key is then pressed at the focused widget, and the test expects the matching
// toolClick signal and member.
TEST_F(RoutingTest, EveryKeyATooltipPromisesRunsItsToolInTheFrame) {
    RecordingPicture* first = openPicture(QStringLiteral("/pictures/a.jpg"));
    RecordingPicture* second = openPicture(QStringLiteral("/pictures/b.jpg"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    frame().show();
    frame().activateWindow();
    // The key presses below need the frame to be the active window with a focus widget, so the
    // test stops here if it never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    struct Row {
        const char* id;
        QKeyCombination key;
        QStringList calls; // members of the active picture window
    };
    const Row rows[] = {
        {"ID_Resize", Qt::CTRL | Qt::Key_T, {"mnuImageResize_Click"}},
        {"ID_Flip", Qt::CTRL | Qt::Key_Q, {"mnuImageFlip_Click"}},
        {"ID_Rotate", Qt::CTRL | Qt::Key_M, {"mnuImageRotateAngle_Click"}},
        {"ID_Reverse", Qt::CTRL | Qt::Key_K, {"mnuImageReverse_Click"}},
        {"ID_Brightness", Qt::CTRL | Qt::Key_J, {"mnuColorBrightness_Click"}},
        {"ID_Contrast", Qt::CTRL | Qt::Key_G, {"mnuColorContrast_Click"}},
        {"ID_Draw", Qt::CTRL | Qt::Key_U, {"mnuDrawEnable_Click"}},
        {"ID_Font", Qt::CTRL | Qt::Key_W, {"mnuDrawText_Click"}},
        {"ID_Shapes", Qt::CTRL | Qt::Key_H, {"mnuDrawShape_Click"}},
        {"ID_NextPicture", QKeyCombination(Qt::Key_F11), {}},
        {"ID_Back", QKeyCombination(Qt::Key_F10), {}},
    };
    // Every key a tool tip of the frame names has its row here.
    int promised = 0;
    // The find inside the loop fails on a promised key without a row. The count compared after the
    // loop also fails when a row has no promising tool tip.
    for (const ToolDef& def : frameToolTable()) {
        const QKeySequence key = ToolBarComp::promisedKey(def.toolTip);
        if (key.isEmpty()) continue;
        ++promised;
        const auto row = std::find_if(std::begin(rows), std::end(rows),
                                      [&](const Row& r) { return def.id == QLatin1String(r.id); });
        ASSERT_NE(row, std::end(rows)) << def.id.toStdString();
        EXPECT_EQ(key, QKeySequence(row->key)) << def.id.toStdString();
        EXPECT_EQ(tools().key(def.id), key) << def.id.toStdString();
    }
    EXPECT_EQ(promised, int(std::size(rows)));

    QStringList clicked;
    // Records every id the toolbar's toolClick signal emits, which shows that a key press went
    // through the toolbar's click path.
    QObject::connect(&tools(), &ToolBarComp::toolClick, &frame(), [&](const QString& id) { clicked << id; });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // The active form is read again for each row, because F11 (ID_NextPicture) brings the
        // other picture window forward and the later rows act on that one.
        RecordingPicture* active = qobject_cast<RecordingPicture*>(frame().ActiveForm());
        ASSERT_NE(active, nullptr);
        active->calls.clear();
        clicked.clear();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->window(), &frame());
        // The key is sent to the focused widget, as a user's key press would arrive.
        QTest::keyClick(focus, r.key.key(), r.key.keyboardModifiers());
        EXPECT_TRUE(clicked.contains(QString::fromLatin1(r.id))) << clicked.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(active->calls, r.calls);
        if (QLatin1String(r.id) == QLatin1String("ID_NextPicture")) {
            EXPECT_NE(frame().ActiveForm(), active) << "the other window comes forward";
        }
    }

    // A disabled tool's key does nothing, as its click does.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // After ID_Flip is disabled, its Ctrl+Q must reach no member, matching what a click on a
    // disabled tool does.
    tools().setEnabled(QStringLiteral("ID_Flip"), false);
    auto* active = qobject_cast<RecordingPicture*>(frame().ActiveForm());
    active->calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(active->calls.isEmpty());
    // Hides the frame that this test showed at its start.
    frame().hide();
}

TEST_F(RoutingTest, ClickGuards) {
    RecordingPicture* w = openPicture();
    // The frame's IGNORECLICK_FLG drops every click while it is set, and the test clears it by
    // hand afterwards.
    frame().IGNORECLICK_FLG = true;
    tools().click("ID_Flip");
    EXPECT_TRUE(w->calls.isEmpty()) << "dropped while the frame changes its tools";
    frame().IGNORECLICK_FLG = false;

    // The window's guard drops exactly one click and is cleared by it.
    w->SHUTOFFCLICK_FLG = true;
    tools().click("ID_Flip");
    EXPECT_TRUE(w->calls.isEmpty());
    // The window's guard is consumed by the single click it dropped, which lets the next click
    // below reach mnuImageFlip_Click.
    EXPECT_FALSE(w->SHUTOFFCLICK_FLG);
    tools().click("ID_Flip");
    EXPECT_EQ(w->calls, QStringList{"mnuImageFlip_Click"});
}

TEST_F(RoutingTest, GroupedStateToolPressedByCode) {
    RecordingPicture* w = openPicture();
    // The window shows its normal view, as a picture window's first activation shows it.
    frame().SetToolStateQuietly("ID_Normal", true);
    frame().SetToolStateQuietly("ID_mnuNormal", true);
    // The band's Stretched presses its menu twin, whose click runs the command and presses the band button.
    frame().SetToolState("ID_Stretched", true);
    EXPECT_EQ(w->calls, QStringList{"mnuViewStretch_Click"});
    EXPECT_TRUE(tools().state("ID_Stretched"));
    EXPECT_TRUE(tools().state("ID_mnuStretch"));
    // Normal and Stretched form a group, so pressing Stretched releases both the band and the menu
    // Normal.
    EXPECT_FALSE(tools().state("ID_Normal"));
    EXPECT_FALSE(tools().state("ID_mnuNormal"));

    // The user's Normal on the band works the same way.
    w->calls.clear();
    tools().click("ID_Normal");
    EXPECT_EQ(w->calls, QStringList{"mnuViewNormal_Click"});
    EXPECT_TRUE(tools().state("ID_Normal"));
    EXPECT_TRUE(tools().state("ID_mnuNormal"));

    // Normal again while it is pressed: it stays pressed and nothing runs.
    w->calls.clear();
    // A second click on the already pressed group member leaves it pressed and runs nothing, on
    // the band and on the menu twin alike.
    tools().click("ID_Normal");
    EXPECT_TRUE(w->calls.isEmpty());
    EXPECT_TRUE(tools().state("ID_Normal"));
    tools().click("ID_mnuNormal");
    EXPECT_TRUE(w->calls.isEmpty());
    EXPECT_TRUE(tools().state("ID_mnuNormal"));
}

TEST_F(RoutingTest, DrawToolSwitchesDrawingAndPressesTheMenuTwin) {
    RecordingPicture* w = openPicture();
    w->calls.clear();
    // The first click runs enable and the second runs disable; the menu twins swap their pressed
    // state each time. The window's one-click guard must be left clear after the twin is pressed.
    tools().click("ID_Draw");
    EXPECT_EQ(w->calls, QStringList{"mnuDrawEnable_Click"});
    EXPECT_TRUE(tools().state("ID_mnuEnableDraw"));
    EXPECT_FALSE(tools().state("ID_mnuDisableDraw"));
    EXPECT_FALSE(w->SHUTOFFCLICK_FLG);
    w->calls.clear();
    tools().click("ID_Draw");
    EXPECT_EQ(w->calls, QStringList{"mnuDrawDisable_Click"});
    EXPECT_TRUE(tools().state("ID_mnuDisableDraw"));
    EXPECT_FALSE(tools().state("ID_mnuEnableDraw"));
}

TEST_F(RoutingTest, TextAndShapePairsShowTheSameChoice) {
    RecordingPicture* w = openPicture();
    w->calls.clear();
    // Text and shapes stay in step across band and menu. Choosing Shapes on the menu presses band
    // Shapes and releases both Font tools. The frame's IGNORECLICK_FLG must not be left set
    // afterwards.
    tools().click("ID_Font");
    EXPECT_EQ(w->calls, QStringList{"mnuDrawText_Click"});
    EXPECT_TRUE(tools().state("ID_Font"));
    EXPECT_TRUE(tools().state("ID_mnuAddText"));
    w->calls.clear();
    tools().click("ID_mnuAddShapes");
    EXPECT_EQ(w->calls, QStringList{"mnuDrawShape_Click"});
    EXPECT_TRUE(tools().state("ID_Shapes"));
    EXPECT_FALSE(tools().state("ID_Font"));
    EXPECT_TRUE(tools().state("ID_mnuAddShapes"));
    EXPECT_FALSE(tools().state("ID_mnuAddText"));
    EXPECT_FALSE(frame().IGNORECLICK_FLG);
}

TEST_F(RoutingTest, CancelAreaResetsTheDrawToolsWithoutRunningTheirCommands) {
    RecordingPicture* w = openPicture();
    // Area and object tools are preset quietly. The cancel click must then run only
    // mnuEditSelectCancel_Click while it resets them to None and Line, so the one-entry list shows
    // that mnuEditSelectNone_Click and mnuDrawObjLine_Click did not run.
    frame().SetToolStateQuietly("ID_mnuRectangularArea", true);
    frame().SetToolStateQuietly("ID_mnuSetObjectEllipse", true);
    w->calls.clear();
    tools().click("ID_mnuCancelArea");
    EXPECT_EQ(w->calls, QStringList{"mnuEditSelectCancel_Click"});
    EXPECT_TRUE(tools().state("ID_mnuNone"));
    EXPECT_TRUE(tools().state("ID_mnuSetObjectLine"));
    EXPECT_FALSE(tools().state("ID_mnuRectangularArea"));
}

TEST_F(RoutingTest, DocumentWindowToolStatesAndIgnoredPictureCommands) {
    RecordingPicture* pictureWindow = openPicture();
    RecordingDocument* doc = openDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(window->ToolBarComp1->enabled("ID_mnuConvertFiles")) << "no batch conversion for a document";
    EXPECT_FALSE(window->TEXTFILE_FLG);
    // With a document active, these menus are disabled but stay visible.
    for (const char* id : {"ID_mnuEdit", "ID_mnuView", "ID_mnuImage", "ID_mnuColor", "ID_mnuDraw"}) {
        EXPECT_FALSE(tools().enabled(id)) << id;
        EXPECT_TRUE(tools().visible(id)) << id << " stays shown";
    }
    for (const char* id : {"ID_Close", "ID_mnuClose", "ID_mnuFileProperties", "ID_Send", "ID_mnuSend",
                           "ID_mnuDelete", "ID_mnuRename"})
        EXPECT_TRUE(tools().enabled(id)) << id;
    for (const char* id :
         {"ID_Print", "ID_mnuPrint", "ID_Save", "ID_mnuSave", "ID_mnuConvert", "ID_mnuCopyPictureArea",
          "ID_Normal", "ID_Flip", "ID_Invert", "ID_Draw", "ID_Font"})
        EXPECT_FALSE(tools().enabled(id)) << id;

    // A picture command chosen now does nothing and shows nothing, even when it reaches the handler.
    pictureWindow->calls.clear();
    // One click on a disabled tool, then two calls straight to the handler, which skip the
    // toolbar's enabled check. The picture window, the document and the message log must all stay
    // empty.
    tools().click("ID_Flip");
    frame().ToolBarComp1_ToolClick("ID_mnuFlip");
    frame().ToolBarComp1_ToolClick("ID_mnuGrayScale");
    EXPECT_TRUE(pictureWindow->calls.isEmpty());
    EXPECT_TRUE(doc->calls.isEmpty());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // The document's own members are reached.
    tools().click("ID_mnuRename");
    tools().click("ID_Close");
    EXPECT_EQ(doc->calls, (QStringList{"mnuFileRename_Click", "mnuFileClose_Click"}));

    // Back to the picture window: its tools come on again.
    frame().focusChild(pictureWindow);
    EXPECT_TRUE(tools().enabled("ID_mnuImage"));
    EXPECT_TRUE(tools().enabled("ID_Flip"));
}

TEST_F(RoutingTest, WithNoWindowCloseClosesTheFrameAndReceiveStillWorks) {
    MDIForm1& f = frame();
    // With no child window, Flip sent straight to the handler reaches no window, while Receive
    // still sets mode "R" and selects the EMail tab.
    f.ToolBarComp1_ToolClick("ID_Flip");
    f.ToolBarComp1_ToolClick("ID_Receive");
    EXPECT_EQ(window->WKSENTRECVD, "R");
    EXPECT_EQ(window->TabStrip1->selectedKey(), "EMail");
    // Capture still works with no window open: it sets SCREENCAPTURE_FLG and leaves a NewWin1
    // instance.
    f.ToolBarComp1_ToolClick("ID_mnuCapture");
    EXPECT_TRUE(f.SCREENCAPTURE_FLG);
    EXPECT_NE(kv::NewWin1::instance(), nullptr);
    // The tool is off in the empty frame; the row itself closes the frame.
    f.ToolBarComp1_ToolClick("ID_Close");
    EXPECT_EQ(MDIForm1::instance(), nullptr);
}

TEST_F(RoutingTest, ExitClosesTheFrameWithAllItsWindows) {
    openPicture();
    openPicture();
    // Exit with two windows open must close the frame, clear FRAMEOPEN_FLG, and leave
    // CHILDWIN_HANDLES at {0} and CHILDWIN_LEFT at 0.
    tools().click("ID_mnuExit");
    EXPECT_EQ(MDIForm1::instance(), nullptr);
    EXPECT_FALSE(G().FRAMEOPEN_FLG);
    EXPECT_EQ(kv::childWindowLists().CHILDWIN_HANDLES, (QList<qint64>{0}));
    EXPECT_EQ(G().CHILDWIN_LEFT, 0);
}

} // namespace
} // namespace kvtest

#include "test_routing.moc"
