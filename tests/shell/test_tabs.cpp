// The tab strip: bars after every change, the first visits, the play-list save and the panel events.
#include "startedwindow.h"

#include "batch/distributepanel.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "shell/optionspanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace kv;

namespace {

class TabsTest : public kvtest::StartedWindowTest {};

// Tab number, key and the tab's own bar.
struct TabRow {
    int index;
    const char* key;
    int bar;
};
const TabRow TABS[] = {{1, "Open", 1},  {2, "MultiMedia", 3}, {3, "Slide", 4}, {4, "Print", 5},
                       {5, "EMail", 6}, {6, "Distribute", 7}, {7, "Tools", 8}};

} // namespace

TEST_F(TabsTest, TabsWithKeysCaptionsAndToolTips) {
    Kolvanex1& w = start();
    const char* captions[] = {"Find and Open", "MultiMedia", "Slide Show", "Print Images",
                              "E-Mail",        "Distribute", "Tools"};
    const char* tips[] = {"Find and Open Files",
                          "MultiMedia",
                          "Set up and Run Slide Shows",
                          "Print Images",
                          "Send and Receive Pictures",
                          "Batch Rename, Batch Copy, and Create HTML Pages from Selected Pictures",
                          "Select Window Colors and Program Options"};
    ASSERT_EQ(w.TabStrip1->count(), 7);
    for (const TabRow& t : TABS) {
        EXPECT_EQ(w.TabStrip1->key(t.index), t.key);
        EXPECT_EQ(w.TabStrip1->caption(t.index), captions[t.index - 1]);
        EXPECT_EQ(w.TabStrip1->toolTip(t.index), tips[t.index - 1]);
    }
    // Frame1(0) .. Frame1(5) are the panels of tabs 2 to 7.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.TabStrip1->panel(i + 2)->objectName(), QStringLiteral("Frame1(%1)").arg(i));
}

TEST_F(TabsTest, ExactlyTheMenuBarAndTheTabsBarAfterAnySwitch) {
    Kolvanex1& w = start();
    EXPECT_EQ(visibleBars(), (QList<int>{1, 2}));
    // Every tab after every other, and each one twice in a row.
    for (const TabRow& from : TABS)
        for (const TabRow& to : TABS) {
            w.TabStrip1->selectTab(from.index);
            w.TabStrip1->selectTab(to.index);
            const QList<int> expected = to.bar == 1 ? QList<int>{1, 2} : QList<int>{2, to.bar};
            EXPECT_EQ(visibleBars(), expected) << from.key << " -> " << to.key;
            EXPECT_EQ(w.TabStrip1->selectedKey(), to.key);
            EXPECT_FALSE(w.TOOLBARBUSY_FLG);
            EXPECT_FALSE(w.NORESIZE_FLG);
            for (int n = 1; n <= 8; ++n) {
                if (QToolBar* tb = w.ToolBarComp1->toolBar(n)) {
                    EXPECT_TRUE(tb->isEnabled()) << n;
                }
            }
            EXPECT_TRUE(w.menuBar()->isEnabled());
        }
}

TEST_F(TabsTest, UserClickOnTheCurrentTabRunsTheSwitch) {
    Kolvanex1& w = start();
    w.ToolBarComp1->setBarVisible(6, true);
    w.ToolBarComp1->setBarVisible(1, false);
    // A click on the tab that is already selected.
    emit w.TabStrip1->tabBar()->tabBarClicked(0);
    EXPECT_EQ(visibleBars(), (QList<int>{1, 2}));
}

TEST_F(TabsTest, FirstVisitOfTools) {
    Kolvanex1& w = start();
    ASSERT_TRUE(w.TOOLSTABFIRST_FLG);
    ASSERT_FALSE(w.ToolBarComp1->state("ID_SetColors"));
    w.TabStrip1->selectTab("Tools");
    EXPECT_TRUE(w.ToolBarComp1->state("ID_SetColors"));
    EXPECT_FALSE(w.TOOLSTABFIRST_FLG);
    EXPECT_TRUE(w.lastSeam.isEmpty()) << "the raised click meets the busy flag";

    // Later visits leave the tools as they are.
    w.ToolBarComp1->click("ID_GeneralOptions");
    ASSERT_FALSE(w.ToolBarComp1->state("ID_SetColors"));
    w.TabStrip1->selectTab("Open");
    w.TabStrip1->selectTab("Tools");
    EXPECT_FALSE(w.ToolBarComp1->state("ID_SetColors"));
    EXPECT_TRUE(w.ToolBarComp1->state("ID_GeneralOptions"));
}

TEST_F(TabsTest, FirstVisitOfDistribute) {
    Kolvanex1& w = start();
    QPushButton* rename = w.distribute->BatchBtn[0];
    int clicked = 0;
    QObject::connect(rename, &QPushButton::toggled, [&] { ++clicked; });
    ASSERT_TRUE(w.BATCHTABFIRST_FLG);
    w.TabStrip1->selectTab("Distribute");
    EXPECT_TRUE(rename->isChecked());
    EXPECT_EQ(clicked, 0) << "down without its click";
    EXPECT_EQ(w.distribute->BatchMode, "R");
    EXPECT_FALSE(w.BATCHTABFIRST_FLG);

    w.distribute->setModeButtonDown(2);
    w.TabStrip1->selectTab("Open");
    w.TabStrip1->selectTab("Distribute");
    EXPECT_FALSE(rename->isChecked());
    EXPECT_TRUE(w.distribute->BatchBtn[2]->isChecked());
}

TEST_F(TabsTest, EMailTabAppliesItsMode) {
    Kolvanex1& w = start();
    w.TabStrip1->selectTab("EMail");
    EXPECT_EQ(w.WKSENTRECVD, "S");
    w.WKSENTRECVD.clear();
    w.TabStrip1->selectTab("Print");
    EXPECT_TRUE(w.WKSENTRECVD.isEmpty());
}

TEST_F(TabsTest, ChangeOfTabKeepsTheKindOfPlayListOnView) {
    Kolvanex1& w = start();
    w.media->MusicVideoBtn_Click();
    for (const TabRow& t : TABS) {
        w.TabStrip1->selectTab(t.index);
        EXPECT_EQ(G().PLAYLIST_TYPE, "1") << t.key;
        EXPECT_TRUE(w.media->showsMusicLists()) << t.key;
    }
}

TEST_F(TabsTest, ChangedPlayListSavedOnAnyChangeOfTab) {
    Kolvanex1& w = start();
    const QString list = path("VideoPlayList/Holiday");
    for (const TabRow& t : TABS) {
        QFile::remove(list + ".PLST");
        w.media->CURPLAYLIST_PATH = list;
        w.media->List4_1->clear();
        w.media->AppendPlayListEntry(path("b.mpg"));
        w.media->AppendPlayListEntry(path("a.mpg"));
        w.TabStrip1->selectTab(t.index);
        EXPECT_FALSE(w.media->PLAYLISTMOD_FLG) << t.key;
        EXPECT_EQ(kvtest::readFile(list + ".PLST"),
                  (path("a.mpg") + "\r\n" + path("b.mpg") + "\r\n").toUtf8())
            << t.key;
    }
    // Unchanged: nothing written.
    QFile::remove(list + ".PLST");
    w.TabStrip1->selectTab(2);
    EXPECT_FALSE(QFileInfo::exists(list + ".PLST"));
}

TEST_F(TabsTest, PlayListThatCannotBeWrittenLeavesTheSwitchWhole) {
    Kolvanex1& w = start();
    w.media->CURPLAYLIST_PATH = path("no such folder/List");
    w.media->List4_1->addItem("x.mp3");
    w.media->PLAYLISTMOD_FLG = true;
    w.TabStrip1->selectTab("Slide");
    EXPECT_EQ(visibleBars(), (QList<int>{2, 4}));
    EXPECT_FALSE(w.TOOLBARBUSY_FLG);
    EXPECT_FALSE(w.NORESIZE_FLG);
    // The list's write failure is told once; the list stays open and changed.
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: 76 - ")) << dialogs->messageTexts()[0].toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(" - " + path("no such folder/List.PLST")));
    EXPECT_TRUE(w.media->PLAYLISTMOD_FLG);
}

TEST_F(TabsTest, PrintTabFocusesThePageTitle) {
    Kolvanex1& w = start();
    w.show();
    w.TabStrip1->selectTab("Print");
    EXPECT_EQ(w.focusWidget(), w.print->Text1_7);
    // Hidden, the window cannot take the focus; nothing fails.
    w.hide();
    w.TabStrip1->selectTab("Open");
    w.TabStrip1->selectTab("Print");
    EXPECT_EQ(w.TabStrip1->selectedIndex(), 4);
}

TEST_F(TabsTest, PrintPanelPointerPutsTheTitleBack) {
    Kolvanex1& w = start();
    w.TabStrip1->selectTab("Print");
    auto showStatus = [&] {
        w.print->Label4_11->show();
        w.print->Label4_0->hide();
    };
    auto titleShown = [&] {
        return !w.print->Label4_11->isHidden() ? false : !w.print->Label4_0->isHidden();
    };

    showStatus();
    w.Frame1_Click(2);
    EXPECT_TRUE(titleShown());

    showStatus();
    w.Frame1_MouseEvent(2);
    EXPECT_TRUE(titleShown());

    // While the page is laid out the panel events do nothing.
    showStatus();
    kv::G().SUPPRESSEVENTS_FLG = true;
    w.Frame1_Click(2);
    w.Frame1_MouseEvent(2);
    EXPECT_FALSE(titleShown());
    kv::G().SUPPRESSEVENTS_FLG = false;

    // A real click on the panel.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.print, &press);
    EXPECT_TRUE(titleShown());
}

TEST_F(TabsTest, EMailPanelClickIsRemembered) {
    Kolvanex1& w = start();
    ASSERT_EQ(w.email->LastClickedControl, "Text3");
    w.Frame1_MouseEvent(3);
    EXPECT_EQ(w.email->LastClickedControl, "Text3") << "only a click";
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.email, &release);
    EXPECT_EQ(w.email->LastClickedControl, "Frame1");
    // Other panels: nothing.
    w.Frame1_Click(0);
    w.Frame1_Click(5);
}

TEST_F(TabsTest, AClickOnTheWindowItselfIsRememberedByTheEMailTab) {
    Kolvanex1& w = start();
    const QList<QWidget*> panels = {static_cast<QWidget*>(w.media), w.slideShow, w.print, w.email, w.distribute, w.options};
    auto inPanel = [&](QWidget* hit) {
        for (QWidget* p : panels)
            if (hit == p || p->isAncestorOf(hit)) return true;
        return false;
    };
    // A spot of the window's own surface: nothing there but the window or the tab strip's background.
    QPoint spot(-1, -1);
    for (int y = 0; y < w.height() && spot.x() < 0; y += 3)
        for (int x = 0; x < w.width(); x += 3) {
            QWidget* hit = w.childAt(x, y);
            if (!hit || (hit == w.TabStrip1 && !inPanel(hit))) {
                spot = QPoint(x, y);
                break;
            }
        }
    ASSERT_GE(spot.x(), 0) << "no bare spot on the window";
    QWidget* target = w.childAt(spot) ? w.childAt(spot) : static_cast<QWidget*>(&w);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&w, spot));
    EXPECT_EQ(w.email->LastClickedControl, "Form1");

    // A click on the e-mail panel stays the panel's.
    w.TabStrip1->selectTab(QStringLiteral("EMail"));
    QTest::mouseClick(w.email, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(w.email->LastClickedControl, "Frame1");
}

namespace {

// The widgets the keyboard's Tab stops at, in order, from the one with the focus round to it again (at most
// `limit` presses).
QList<QWidget*> tabStops(QWidget& window, int limit = 300) {
    QList<QWidget*> stops;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : &window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == first) break;
        stops << now;
    }
    return stops;
}

} // namespace

// The main tabs from the keyboard, wherever the focus is in the window: Ctrl+Tab and Ctrl+PageDown go to the
// next tab, Ctrl+Shift+Tab and Ctrl+PageUp to the one before, round the ends, each with its own bar as a
// click gives. Tab reaches the tab strip, where the arrow keys change the tab.
TEST_F(TabsTest, TheKeyboardChangesTheMainTabs) {
    Kolvanex1& w = start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TabStrip1->selectTab("Open");
    const struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, "MultiMedia"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Slide"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "MultiMedia"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Open"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Tools"},
        {Qt::Key_Tab, Qt::ControlModifier, "Open"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tab);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &w, s.key, s.modifiers);
        EXPECT_EQ(w.TabStrip1->selectedKey(), s.tab);
        int bar = 0;
        for (const TabRow& t : TABS)
            if (w.TabStrip1->selectedKey() == t.key) bar = t.bar;
        EXPECT_TRUE(w.ToolBarComp1->barVisible(bar));
    }

    const QList<QWidget*> stops = tabStops(w);
    EXPECT_TRUE(stops.contains(w.TabStrip1->tabBar())) << "Tab never reached the tab strip";
    w.TabStrip1->tabBar()->setFocus();
    QTest::keyClick(w.TabStrip1->tabBar(), Qt::Key_Right);
    EXPECT_EQ(w.TabStrip1->selectedKey(), "MultiMedia");
}

// Tab stops only at what the user can see and use: never at the blank spacer buttons of the menu-bar row.
// On the Tools tab, its pages' buttons are stops, and Space on one shows its page.
TEST_F(TabsTest, TabPassesNoSpacerAndReachesTheToolsPages) {
    Kolvanex1& w = start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TabStrip1->selectTab("Tools");
    w.TabStrip1->tabBar()->setFocus();
    const QList<QWidget*> stops = tabStops(w);
    for (QWidget* s : stops) {
        if (auto* b = qobject_cast<QToolButton*>(s)) {
            EXPECT_FALSE(b->text().isEmpty() && b->icon().isNull()) << "a blank spacer took the focus";
        }
    }
    QToolButton* emailOptions = qobject_cast<QToolButton*>(
        w.ToolBarComp1->toolBar(8)->widgetForAction(w.ToolBarComp1->action("ID_EMailOptions")));
    ASSERT_NE(emailOptions, nullptr);
    ASSERT_TRUE(stops.contains(emailOptions)) << "the E-Mail Options page cannot be reached by Tab";
    while (QApplication::focusWidget() != emailOptions)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(emailOptions, Qt::Key_Space);
    EXPECT_TRUE(w.ToolBarComp1->state("ID_EMailOptions"));
    EXPECT_TRUE(w.options->OptnMailAccountBtn->isVisible()) << "the e-mail page with E-Mail Account...";
}
