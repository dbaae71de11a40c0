// The tool-bar component on a plain main window: tool collection, bars, menu bar, states and clicks.
#include "platform/widgets/toolbars.h"
#include "testenv.h"

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using kv::ToolBarComp;
using kv::ToolDef;
using kv::ToolKind;

namespace {

// Within a bar definition, this item name becomes a real separator action. ID_Separator1, by
// contrast, is an ordinary button tool that only has that name.
const QString SEP = kv::BAR_SEPARATOR;

// Sixteen tools are added in a fixed order. There is a File menu holding one entry twice, a Help
// menu, bar 1, the menu bar as bar 2, and bar 3 named ToolBar7 with three state buttons that share
// the group "Options".
class ToolBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<QMainWindow>();
        comp = new ToolBarComp(host.get(), QStringLiteral("ToolBarComp1"));
        // Each ToolDef field is given by position: id, caption, kind, category, then the fifth
        // field that groups state buttons, the tool tip, and the picture file name, as the checks
        // below read them back.
        const ToolDef tools[] = {
            {"ID_Print", "Print", ToolKind::Button, "General", "", "Print Picture", ""},
            {"ID_LIcons", "LIcons", ToolKind::StateButton, "View", "", "Large Icons", ""},
            {"ID_SetColors", "Colors", ToolKind::StateButton, "Tools", "Options", "", ""},
            {"ID_GeneralOptions", "General", ToolKind::StateButton, "Tools", "Options", "", ""},
            {"ID_EMailOptions", "Mail", ToolKind::StateButton, "Tools", "Options", "", ""},
            {"ID_mnuFile", "&File", ToolKind::Menu, "Menu", "", "", ""},
            {"ID_mnuOpenFile", "&Open File", ToolKind::TextEntry, "MenuFile", "", "", ""},
            {"ID_mnuApplicationOLE", "Edit File with another Application", ToolKind::TextEntry, "MenuFile",
             "", "", ""},
            {"ID_mnuExit", "E&xit", ToolKind::TextEntry, "MenuFile", "", "", ""},
            {"ID_mnuHelp", "&Help", ToolKind::Menu, "Menu", "", "", ""},
            {"ID_mnuAbout", "About Kolvane", ToolKind::TextEntry, "MenuHelp", "", "", ""},
            {"ID_Separator1", "", ToolKind::Button, "General", "", "", ""},
            {"ID_Status", "Searching ...", ToolKind::TextEntry, "General", "", "", ""},
            {"ID_Date", "", ToolKind::TextEntry, "General", "", "", ""},
            {"ID_MediaFileLabel", "MFLabel", ToolKind::Label, "General", "", "Current Multimedia File", ""},
            {"ID_ExitBotBtn", "Exit", ToolKind::Button, "FilterLeft", "", "", ""},
        };
        // The order of addTool fixes the one-based positions that count, idAt and positionOf
        // report. For example, ID_Separator1 is the twelfth.
        for (const ToolDef& t : tools)
            comp->addTool(t);
        // A "-" item becomes a menu separator, and ID_mnuApplicationOLE is listed twice, so the
        // same tool has two actions in one menu.
        comp->defineMenu("ID_mnuFile", {"ID_mnuOpenFile", "ID_mnuApplicationOLE", "-", "ID_mnuApplicationOLE",
                                        "-", "ID_mnuExit"});
        comp->defineMenu("ID_mnuHelp", {"ID_mnuAbout"});
        comp->defineBar(
            1, "ToolBar1",
            {"ID_Print", SEP, "ID_Separator1", "ID_LIcons", "ID_Separator1", "ID_MediaFileLabel"});
        // Only the two Menu tools become menus on the menu bar. The rest, including four copies of
        // ID_Separator1, go into the corner widget in this order.
        comp->defineMenuBar(2, "MenuBar1",
                            {"ID_mnuFile", "ID_mnuHelp", "ID_Separator1", "ID_Separator1", "ID_Separator1",
                             "ID_Status", "ID_Separator1", "ID_Date"});
        comp->defineBar(
            3, "ToolBar7",
            {"ID_SetColors", "ID_Separator1", "ID_GeneralOptions", "ID_Separator1", "ID_EMailOptions"});
        // Using comp as the connection context disconnects the lambda when comp is deleted. raised
        // records every toolClick in order.
        QObject::connect(comp, &ToolBarComp::toolClick, comp, [this](const QString& id) { raised << id; });
    }

    QStringList clicks() const { return raised; }

    // Returns every action on that bar whose object name is id, one per appearance, in bar order.
    QList<QAction*> barActions(int bar, const QString& id) const {
        QList<QAction*> out;
        for (QAction* a : comp->toolBar(bar)->actions())
            if (a->objectName() == id) out << a;
        return out;
    }

    // The widget in the menu bar's top-right corner holds the menu bar's non-menu items.
    QWidget* corner() const { return host->menuBar()->cornerWidget(Qt::TopRightCorner); }

    std::unique_ptr<QMainWindow> host;
    ToolBarComp* comp = nullptr; // owned by the host
    QStringList raised;          // every toolClick, in order
};

} // namespace

TEST_F(ToolBarTest, PositionsCountFromOneInCollectionOrder) {
    // Positions run from 1 to count(). Out-of-range positions such as 0 and 17 give an empty id,
    // and an unknown id has position 0.
    EXPECT_EQ(comp->count(), 16);
    EXPECT_EQ(comp->idAt(1), QStringLiteral("ID_Print"));
    EXPECT_EQ(comp->idAt(6), QStringLiteral("ID_mnuFile"));
    EXPECT_EQ(comp->idAt(16), QStringLiteral("ID_ExitBotBtn"));
    EXPECT_EQ(comp->idAt(0), QString());
    EXPECT_EQ(comp->idAt(17), QString());
    EXPECT_EQ(comp->positionOf("ID_Separator1"), 12);
    EXPECT_EQ(comp->positionOf("ID_Nothing"), 0);

    // A second tool with a known id changes nothing.
    comp->addTool({"ID_Print", "Other", ToolKind::Label, "", "", "", ""});
    // The count stays at 16 and the caption is still "Print", so the first definition of an id
    // wins.
    EXPECT_EQ(comp->count(), 16);
    EXPECT_EQ(comp->caption("ID_Print"), QStringLiteral("Print"));

    // definition returns the stored ToolDef for a known id and null for an unknown one. A tool on
    // no bar is still found.
    const ToolDef* d = comp->definition("ID_MediaFileLabel");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, ToolKind::Label);
    EXPECT_EQ(comp->toolTip("ID_MediaFileLabel"), QStringLiteral("Current Multimedia File"));
    EXPECT_EQ(comp->category("ID_ExitBotBtn"), QStringLiteral("FilterLeft"));
    EXPECT_TRUE(comp->hasTool("ID_ExitBotBtn")); // on no bar, still a tool
    EXPECT_EQ(comp->definition("ID_Nothing"), nullptr);
}

// Every setter ignores an id that is not in the collection. Every getter gives false, an empty
// string or null for it, and click raises nothing.
TEST_F(ToolBarTest, UnknownIdsAreIgnored) {
    comp->setEnabled("ID_Nothing", true);
    comp->setVisible("ID_Nothing", true);
    comp->setState("ID_Nothing", true);
    comp->setCaption("ID_Nothing", "x");
    comp->click("ID_Nothing");
    EXPECT_FALSE(comp->enabled("ID_Nothing"));
    EXPECT_FALSE(comp->visible("ID_Nothing"));
    EXPECT_FALSE(comp->state("ID_Nothing"));
    EXPECT_EQ(comp->caption("ID_Nothing"), QString());
    EXPECT_EQ(comp->action("ID_Nothing"), nullptr);
    EXPECT_EQ(raised.size(), 0);
}

TEST_F(ToolBarTest, BarsAreBuiltOnTheHost) {
    // barCount includes the menu bar. toolBar gives null for the menu bar's number (2) and for
    // numbers never defined.
    EXPECT_EQ(comp->barCount(), 3);
    QToolBar* bar1 = host->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar1, nullptr);
    EXPECT_EQ(comp->toolBar(1), bar1);
    EXPECT_EQ(comp->toolBar(2), nullptr); // the menu bar
    EXPECT_EQ(comp->toolBar(4), nullptr);
    EXPECT_EQ(host->menuBar()->objectName(), QStringLiteral("MenuBar1"));
    EXPECT_EQ(comp->barName(3), QStringLiteral("ToolBar7"));
    EXPECT_EQ(comp->barItems(1).size(), 6);
    EXPECT_EQ(comp->barName(9), QString());

    // Items in order, one separator.
    QStringList names;
    // Separator actions have no object name to compare, so they are written as SEP before the list
    // is compared.
    for (QAction* a : bar1->actions())
        names << (a->isSeparator() ? SEP : a->objectName());
    EXPECT_EQ(names, (QStringList{"ID_Print", SEP, "ID_Separator1", "ID_LIcons", "ID_Separator1",
                                  "ID_MediaFileLabel"}));
    // The label shows its caption as text.
    auto* label = bar1->findChild<QLabel*>(QStringLiteral("ID_MediaFileLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("MFLabel"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Current Multimedia File"));
    // A caption from outside (a page's title) is shown as the characters it has, never read as markup.
    const QString markup = QStringLiteral("<h1>Big</h1><img src=x> &amp; more");
    // If this caption were read as rich text, the heading and image would change the label's size.
    // Matching the sizeHint of a plain-text label with the same font shows the characters are
    // shown as they are.
    comp->setCaption(QStringLiteral("ID_MediaFileLabel"), markup);
    QLabel literal;
    literal.setFont(label->font());
    literal.setTextFormat(Qt::PlainText);
    literal.setText(markup);
    EXPECT_EQ(label->text(), markup);
    EXPECT_EQ(label->sizeHint(), literal.sizeHint());
    EXPECT_TRUE(comp->action("ID_LIcons")->isCheckable());
    EXPECT_EQ(comp->action("ID_Print")->toolTip(), QStringLiteral("Print Picture"));
}

TEST_F(ToolBarTest, MenuBarHoldsMenusAndFieldsAtTheRight) {
    QMenuBar* mb = host->menuBar();
    QStringList titles;
    // Only the Menu tools appear as menu-bar actions, in definition order. The fields and spacers
    // are not menu-bar actions.
    for (QAction* a : mb->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Help"}));

    QMenu* file = comp->menu("ID_mnuFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    EXPECT_EQ(mb->actions().first(), file->menuAction());
    QStringList entries;
    for (QAction* a : file->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"&Open File", "Edit File with another Application", "-",
                                    "Edit File with another Application", "-", "E&xit"}));
    // menuEntries keeps all six items of the definition, including the repeated entry and both "-"
    // separators.
    EXPECT_EQ(comp->menuEntries("ID_mnuFile").size(), 6);

    // The text fields and spacers stand in the corner widget, in their order.
    QWidget* fields = corner();
    ASSERT_NE(fields, nullptr);
    auto* status = fields->findChild<QLabel*>(QStringLiteral("ID_Status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Searching ..."));
    // Each of the four appearances of ID_Separator1 in the menu-bar list gets its own tool button
    // in the corner.
    EXPECT_EQ(fields->findChildren<QToolButton*>(QStringLiteral("ID_Separator1")).size(), 4);
    comp->setCaption("ID_Date", "14.12.2024");
    EXPECT_EQ(fields->findChild<QLabel*>(QStringLiteral("ID_Date"))->text(), QStringLiteral("14.12.2024"));
}

// A field shown later (the search status) gets its whole width, and the fields stay in the bar.
TEST_F(ToolBarTest, AFieldShownLaterIsWholeAndTheFieldsStayInTheBar) {
    // The status field is hidden before the window is first shown and laid out, so the corner is
    // sized without it and must grow when it appears.
    comp->setVisible("ID_Status", false);
    comp->setCaption("ID_Date", "14.12.2024");
    host->resize(700, 300);
    host->show();
    QApplication::processEvents();
    comp->setVisible("ID_Status", true);
    // Several rounds let layout work posted by show and setVisible run before anything is
    // measured.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QMenuBar* mb = host->menuBar();
    auto* status = corner()->findChild<QLabel*>(QStringLiteral("ID_Status"));
    auto* date = corner()->findChild<QLabel*>(QStringLiteral("ID_Date"));
    ASSERT_TRUE(status && date);
    ASSERT_TRUE(status->isVisible());
    EXPECT_GE(status->width(), status->sizeHint().width()) << "\"Searching ...\" whole";
    EXPECT_GE(date->width(), date->sizeHint().width());
    // The corner's right edge may not pass the menu bar's width, so the widened fields must not
    // push past the bar's end.
    EXPECT_LE(corner()->geometry().right(), mb->width()) << "the fields stay in the bar";
    EXPECT_GE(corner()->width(), corner()->sizeHint().width());
}

TEST_F(ToolBarTest, MenuEntriesRaiseTheClickOnce) {
    QMenu* file = comp->menu("ID_mnuFile");
    QList<QAction*> ole;
    for (QAction* a : file->actions())
        if (a->objectName() == QStringLiteral("ID_mnuApplicationOLE")) ole << a;
    // Each trigger of either copy raises one toolClick with the tool's id. The menu's last action
    // is Exit.
    ASSERT_EQ(ole.size(), 2); // the same tool twice in one menu
    ole[0]->trigger();
    ole[1]->trigger();
    file->actions().last()->trigger();
    EXPECT_EQ(clicks(), (QStringList{"ID_mnuApplicationOLE", "ID_mnuApplicationOLE", "ID_mnuExit"}));
    // Disabling the tool disables both of its menu actions at once.
    comp->setEnabled("ID_mnuApplicationOLE", false);
    EXPECT_FALSE(ole[0]->isEnabled());
    EXPECT_FALSE(ole[1]->isEnabled());
}

TEST_F(ToolBarTest, EveryAppearanceFollowsTheToolsState) {
    // ID_Separator1 appears twice on bar 1, twice on bar 3 and four times in the corner. Every one
    // of these must follow a single setVisible, setEnabled or setCaption.
    const QList<QAction*> onBar1 = barActions(1, "ID_Separator1");
    const QList<QAction*> onBar7 = barActions(3, "ID_Separator1");
    const QList<QToolButton*> inCorner =
        corner()->findChildren<QToolButton*>(QStringLiteral("ID_Separator1"));
    ASSERT_EQ(onBar1.size(), 2);
    ASSERT_EQ(onBar7.size(), 2);
    ASSERT_EQ(inCorner.size(), 4);

    comp->setVisible("ID_Separator1", false);
    EXPECT_FALSE(comp->visible("ID_Separator1"));
    for (QAction* a : onBar1 + onBar7)
        EXPECT_FALSE(a->isVisible());
    // The host is not shown here, so isVisible on a corner button would be false anyway. isHidden
    // checks that the button was hidden explicitly.
    for (QToolButton* b : inCorner)
        EXPECT_TRUE(b->isHidden());

    comp->setVisible("ID_Separator1", true);
    comp->setEnabled("ID_Separator1", false);
    comp->setCaption("ID_Separator1", "gap");
    for (QAction* a : onBar1 + onBar7) {
        EXPECT_TRUE(a->isVisible());
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(a->text(), QStringLiteral("gap"));
    }
    for (QToolButton* b : inCorner) {
        EXPECT_FALSE(b->isHidden());
        EXPECT_FALSE(b->isEnabled());
    }

    // A label on a bar follows too.
    comp->setVisible("ID_MediaFileLabel", false);
    // A label on a bar is hidden through its bar action, and setCaption reaches the label widget's
    // text.
    EXPECT_FALSE(barActions(1, "ID_MediaFileLabel").first()->isVisible());
    comp->setCaption("ID_MediaFileLabel", "song.mp3");
    EXPECT_EQ(comp->toolBar(1)->findChild<QLabel*>("ID_MediaFileLabel")->text(), QStringLiteral("song.mp3"));
}

// setState raises toolClick at once, even when the state is unchanged. The handler already sees
// the new state.
TEST_F(ToolBarTest, SetStateRaisesTheClickAtOnceEvenWhenUnchanged) {
    bool stateSeen = false;
    int during = 0;
    QObject::connect(comp, &ToolBarComp::toolClick, comp, [&](const QString& id) {
        ++during;
        stateSeen = comp->state(id);
    });
    comp->setState("ID_LIcons", true);
    EXPECT_EQ(during, 1);   // inside the setting call, no event loop needed
    EXPECT_TRUE(stateSeen); // the new state is in place when the click is reported
    EXPECT_TRUE(comp->action("ID_LIcons")->isChecked());
    comp->setState("ID_LIcons", true);
    EXPECT_EQ(during, 2);
    comp->setState("ID_LIcons", false);
    EXPECT_FALSE(stateSeen);
    EXPECT_EQ(clicks(), (QStringList{"ID_LIcons", "ID_LIcons", "ID_LIcons"}));

    // Disabled state buttons still take a state from code; tools without a state ignore it.
    comp->setEnabled("ID_LIcons", false);
    comp->setState("ID_LIcons", true);
    EXPECT_TRUE(comp->state("ID_LIcons"));
    comp->setState("ID_Print", true);
    EXPECT_FALSE(comp->state("ID_Print"));
    // Three clicks came from the earlier setState calls and one from the disabled button, which
    // still takes its state. ID_Print has no state, so it stays false and raises nothing, giving
    // 4.
    EXPECT_EQ(raised.size(), 4);
}

// The three tools whose fifth field is "Options" are exclusive. Pressing one releases the one
// pressed before, and a click on the pressed one releases it with no other pressed after.
TEST_F(ToolBarTest, GroupIsExclusive) {
    comp->setState("ID_SetColors", true);
    comp->setState("ID_GeneralOptions", true);
    EXPECT_FALSE(comp->state("ID_SetColors"));
    EXPECT_TRUE(comp->state("ID_GeneralOptions"));
    EXPECT_FALSE(comp->action("ID_SetColors")->isChecked());

    comp->click("ID_EMailOptions");
    EXPECT_TRUE(comp->state("ID_EMailOptions"));
    EXPECT_FALSE(comp->state("ID_GeneralOptions"));
    // Releasing one presses no other; a state button outside the group is left alone.
    comp->setState("ID_LIcons", true);
    comp->click("ID_EMailOptions");
    EXPECT_FALSE(comp->state("ID_EMailOptions"));
    EXPECT_FALSE(comp->state("ID_SetColors"));
    EXPECT_TRUE(comp->state("ID_LIcons"));
    // Each setState and each click in this group raises exactly one toolClick, including the
    // release of ID_EMailOptions.
    EXPECT_EQ(clicks(), (QStringList{"ID_SetColors", "ID_GeneralOptions", "ID_EMailOptions", "ID_LIcons",
                                     "ID_EMailOptions"}));
}

TEST_F(ToolBarTest, UserClickIsIgnoredWhileDisabledOrHidden) {
    struct Case {
        const char* name;
        bool enabled, visible;
        bool raised;
    };
    const Case cases[] = {
        {"enabled and shown", true, true, true},
        {"disabled", false, true, false},
        {"hidden", true, false, false},
        {"disabled and hidden", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // raised is cleared again after setState(false), because setState itself raises a click
        // even when nothing changes.
        raised.clear();
        comp->setState("ID_LIcons", false);
        raised.clear();
        comp->setEnabled("ID_LIcons", c.enabled);
        comp->setVisible("ID_LIcons", c.visible);
        // A user click counts only when the tool is enabled and visible. Only then does it toggle
        // the state and raise the click.
        comp->click("ID_LIcons");
        EXPECT_EQ(raised.size(), c.raised ? 1 : 0);
        EXPECT_EQ(comp->state("ID_LIcons"), c.raised); // toggled only by a click that counts
        // ID_Print still raises its click in every case, so ignoring ID_LIcons does not block the
        // rest of the component. The expected total is 2 when ID_LIcons counted and 1 when it did
        // not.
        comp->click("ID_Print");
        EXPECT_EQ(raised.size(), c.raised ? 2 : 1);
    }
    raised.clear();
    // A Label tool never raises toolClick, even through click.
    comp->click("ID_MediaFileLabel"); // a label is never clicked
    EXPECT_EQ(raised.size(), 0);
}

TEST_F(ToolBarTest, RealClicksRaiseExactlyOnce) {
    // The tool button Qt made for the action, as a user presses it.
    auto* printButton =
        qobject_cast<QToolButton*>(comp->toolBar(1)->widgetForAction(comp->action("ID_Print")));
    ASSERT_NE(printButton, nullptr);
    // The tool button and its action together must raise a single toolClick, not one each.
    printButton->click();
    EXPECT_EQ(clicks(), QStringList{"ID_Print"});

    // A state button toggles first; every appearance shows the new state.
    raised.clear();
    // Triggering the checkable action toggles the state before the click is raised. A second
    // trigger turns it off on the action too.
    comp->action("ID_LIcons")->trigger();
    EXPECT_TRUE(comp->state("ID_LIcons"));
    EXPECT_EQ(clicks(), QStringList{"ID_LIcons"});
    comp->action("ID_LIcons")->trigger();
    EXPECT_FALSE(comp->state("ID_LIcons"));
    EXPECT_FALSE(comp->action("ID_LIcons")->isChecked());

    // The second appearance of a tool on a bar.
    raised.clear();
    // The second appearance of ID_Separator1 on bar 3 raises the click under the tool's id like
    // the first.
    barActions(3, "ID_Separator1").last()->trigger();
    EXPECT_EQ(clicks(), QStringList{"ID_Separator1"});

    // A group member pressed through a later appearance releases the others everywhere.
    comp->addTool({"ID_Twice", "T", ToolKind::StateButton, "", "Options", "", ""});
    comp->defineBar(4, "ToolBar8", {"ID_Twice", "ID_Twice"});
    comp->setState("ID_SetColors", true);
    raised.clear();
    barActions(4, "ID_Twice").last()->trigger();
    EXPECT_EQ(raised.size(), 1);
    EXPECT_FALSE(comp->state("ID_SetColors"));
    for (QAction* a : barActions(4, "ID_Twice"))
        EXPECT_TRUE(a->isChecked());
}

// barVisible reports what was asked even while the host is hidden. A bar number that does not
// exist reads as false.
TEST_F(ToolBarTest, BarVisibilityIsTrackedWithoutAShownWindow) {
    EXPECT_TRUE(comp->barVisible(1));
    comp->setBarVisible(1, false);
    comp->setBarVisible(3, false);
    EXPECT_FALSE(comp->barVisible(1));
    EXPECT_FALSE(comp->barVisible(3));
    EXPECT_TRUE(comp->barVisible(2));
    EXPECT_FALSE(comp->barVisible(9));
    EXPECT_TRUE(comp->toolBar(1)->isHidden());

    // Once the host is shown, only bars asked to be visible show. Bar 2 controls the host's menu
    // bar.
    host->show();
    comp->setBarVisible(3, true);
    EXPECT_TRUE(comp->toolBar(3)->isVisible());
    EXPECT_FALSE(comp->toolBar(1)->isVisible());
    EXPECT_TRUE(host->menuBar()->isVisible());
    comp->setBarVisible(2, false);
    EXPECT_FALSE(comp->barVisible(2));
    EXPECT_FALSE(host->menuBar()->isVisible());
}

TEST_F(ToolBarTest, PicturesFromTheFolderAndMissingOnes) {
    QTemporaryDir bmps;
    ASSERT_TRUE(bmps.isValid());
    // A 16 by 16 red bitmap is saved as print.bmp in a temporary folder, so picture lookups have
    // one real file.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(bmps.filePath("print.bmp"), "BMP"));

    comp->addTool({"ID_Pic", "Pic", ToolKind::Button, "", "", "", "print.bmp"});
    comp->addTool({"ID_Upper", "Upper", ToolKind::Button, "", "", "", "PRINT.BMP"});
    comp->addTool({"ID_Gone", "Gone", ToolKind::Button, "", "", "", "missing.bmp"});
    // Picture names are resolved against the picture folder. Before one is set, no icon is loaded.
    EXPECT_TRUE(comp->action("ID_Pic")->icon().isNull()); // no folder yet
    comp->setPictureFolder(bmps.path());
    // Setting the folder loads the icons of tools added earlier. PRINT.BMP finds print.bmp, so
    // names are matched without regard to case, and a missing file leaves a null icon but keeps
    // the name.
    EXPECT_FALSE(comp->action("ID_Pic")->icon().isNull());
    EXPECT_FALSE(comp->action("ID_Upper")->icon().isNull());
    EXPECT_TRUE(comp->action("ID_Gone")->icon().isNull());
    EXPECT_EQ(comp->picture("ID_Gone"), QStringLiteral("missing.bmp"));

    // setPicture with a name loads from the folder. A name with no file clears the icon instead of
    // keeping the old one.
    comp->setPicture("ID_Print", "print.bmp");
    EXPECT_FALSE(comp->action("ID_Print")->icon().isNull());
    comp->setPicture("ID_Print", "nothing-here.bmp");
    EXPECT_TRUE(comp->action("ID_Print")->icon().isNull());

    QPixmap pm(8, 8);
    pm.fill(Qt::blue);
    // The QIcon overload sets the icon on every appearance of the tool.
    comp->setPicture("ID_Separator1", QIcon(pm));
    for (QAction* a : barActions(1, "ID_Separator1"))
        EXPECT_FALSE(a->icon().isNull());
}

TEST_F(ToolBarTest, RemoveToolAndInsertMenuEntry) {
    // Position 1 inserts before the first entry, and 99, past the end, appends. The Help menu
    // becomes Exit, About, "-", three actions.
    comp->insertMenuEntry("ID_mnuHelp", 1, "ID_mnuExit");
    comp->insertMenuEntry("ID_mnuHelp", 99, "-");
    EXPECT_EQ(comp->menuEntries("ID_mnuHelp"), (QStringList{"ID_mnuExit", "ID_mnuAbout", "-"}));
    EXPECT_EQ(comp->menu("ID_mnuHelp")->actions().size(), 3);
    comp->menu("ID_mnuHelp")->actions().first()->trigger();
    EXPECT_EQ(clicks(), QStringList{"ID_mnuExit"});

    // removeTool drops the tool from the collection and from every bar, menu and corner widget.
    // Later positions move up by one, so ID_Status goes from 13 to 12.
    comp->removeTool("ID_Separator1");
    EXPECT_FALSE(comp->hasTool("ID_Separator1"));
    EXPECT_EQ(comp->count(), 15);
    EXPECT_EQ(comp->idAt(12), QStringLiteral("ID_Status")); // later positions move up
    EXPECT_FALSE(comp->barItems(1).contains("ID_Separator1"));
    EXPECT_TRUE(barActions(1, "ID_Separator1").isEmpty());
    EXPECT_TRUE(corner()->findChildren<QToolButton*>(QStringLiteral("ID_Separator1")).isEmpty());
    EXPECT_NE(corner()->findChild<QLabel*>(QStringLiteral("ID_Status")), nullptr);

    comp->removeTool("ID_mnuExit");
    // Removing an entry leaves the separators around it, so the File menu now ends with "-".
    EXPECT_EQ(comp->menuEntries("ID_mnuFile").last(), QStringLiteral("-"));
    EXPECT_EQ(comp->menu("ID_mnuHelp")->actions().size(), 2);
    // Removing a Menu tool takes its menu off the menu bar, leaving only File.
    comp->removeTool("ID_mnuHelp");
    EXPECT_EQ(host->menuBar()->actions().size(), 1);
}

TEST_F(ToolBarTest, RedefiningABarReplacesItsItems) {
    // Redefining a bar replaces its items on the same QToolBar. No second bar of that name is
    // made, and the old label widget is gone.
    comp->defineBar(1, "ToolBar1", {"ID_Print", "ID_Separator1"});
    EXPECT_EQ(comp->toolBar(1)->actions().size(), 2);
    EXPECT_EQ(host->findChildren<QToolBar*>(QStringLiteral("ToolBar1")).size(), 1);
    EXPECT_TRUE(comp->toolBar(1)->findChildren<QLabel*>(QStringLiteral("ID_MediaFileLabel")).isEmpty());
    // The menu bar now holds only Help, and the corner holds just the date field.
    comp->defineMenuBar(2, "MenuBar1", {"ID_mnuHelp", "ID_Date"});
    EXPECT_EQ(host->menuBar()->actions().size(), 1);
    EXPECT_EQ(corner()->findChildren<QLabel*>().size(), 1);
    // The tools still click through their remaining appearances.
    barActions(1, "ID_Separator1").first()->trigger();
    comp->menu("ID_mnuFile")->actions().first()->trigger();
    EXPECT_EQ(clicks(), (QStringList{"ID_Separator1", "ID_mnuOpenFile"}));
}

TEST_F(ToolBarTest, ColoursAndFontReachEveryBar) {
    // The first colour is the back colour and the second the text colour. Both reach every bar's
    // and the menu bar's style sheet as hex names, and each menu's palette as Window and
    // WindowText.
    comp->setColors(QColor(255, 0, 0), QColor(0, 0, 192));
    EXPECT_TRUE(comp->toolBar(1)->styleSheet().contains("#ff0000"));
    EXPECT_TRUE(comp->toolBar(3)->styleSheet().contains("#0000c0"));
    EXPECT_TRUE(host->menuBar()->styleSheet().contains("#ff0000"));
    EXPECT_TRUE(host->menuBar()->styleSheet().contains("#0000c0"));
    EXPECT_EQ(comp->menu("ID_mnuFile")->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(comp->menu("ID_mnuFile")->palette().color(QPalette::WindowText), QColor(0, 0, 192));

    QFont f(QStringLiteral("DejaVu Sans"), 13);
    f.setBold(true);
    // setBarFont reaches each tool bar, the menu bar and the menus.
    comp->setBarFont(f);
    EXPECT_EQ(comp->toolBar(1)->font(), f);
    EXPECT_EQ(host->menuBar()->font(), f);
    EXPECT_EQ(comp->menu("ID_mnuHelp")->font(), f);

    // A bar made later gets the look too.
    comp->defineBar(5, "ToolBar9", {"ID_Print"});
    EXPECT_TRUE(comp->toolBar(5)->styleSheet().contains("#ff0000"));
    EXPECT_EQ(comp->toolBar(5)->font(), f);
}

// Deleting the component before its host must remove the tool bars it built and clear the menu
// bar's actions, so no action or bar is left behind for the host.
TEST(ToolBarLifetime, ComponentGoesBeforeItsHost) {
    QMainWindow host;
    auto* comp = new ToolBarComp(&host, QStringLiteral("ToolBarComp1"));
    comp->addTool({"ID_A", "A", ToolKind::Button, "", "", "", ""});
    comp->addTool({"ID_M", "&M", ToolKind::Menu, "", "", "", ""});
    comp->defineMenu("ID_M", {"ID_A"});
    comp->defineBar(1, "ToolBar1", {"ID_A", "ID_A"});
    comp->defineMenuBar(2, "MenuBar1", {"ID_M", "ID_A"});
    delete comp;
    EXPECT_EQ(host.findChild<QToolBar*>(QStringLiteral("ToolBar1")), nullptr);
    EXPECT_TRUE(host.menuBar()->actions().isEmpty());
}
