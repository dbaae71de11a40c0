// The main window's appearance and layout on the real window: the scheme and the style options reach every
// kind of control of every tab, a second Apply changes nothing, the layout follows the window's size, and a
// dialog takes a changed scheme at its next activation.
#include "startedwindow.h"

#include "support/contrast.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "browse/setfoldr1.h"
#include "browse/thumbnailgrid.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/media/slideeffects.h"
#include "platform/widgets/flexgrid.h"
#include "platform/view/imageview.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "print/printpanel.h"
#include "shell/optionspanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <QHash>
#include <cmath>
#include <map>
#include <ostream>

using namespace kv;

namespace {

using ColorField = VbColor ColorScheme::*;

// Adds two helpers to the started-window fixture. distinctScheme rewrites the shared globals that
// G() returns, so it only matters if Apply runs after it. ctl and ctls find controls by their
// objectName.
class AppearanceTest : public kvtest::StartedWindowTest {
  protected:
    // Every colour different, so each value shows where it came from, and every option away from its start.
    static void distinctScheme() {
        // fields() is indexed from 0 to COUNT-1, and each pointer is written through. Red rises by
        // 8, green falls by 6 and blue rises by 7 per index. Index 0 gives (7, 240, 20) and index
        // 1 gives (15, 234, 27), so no two indices share a red value.
        auto fields = G().fields();
        for (int i = 0; i < ColorScheme::COUNT; ++i)
            *fields[i] = rgbColor(7 + i * 8, 240 - i * 6, 20 + i * 7);
        // The tests below read these values back. Bold text, TextLoweredHeavy on every style3D
        // control, TextRaisedHeavy on the tab captions and bars, bar style 1, Details view and
        // grid lines.
        G().BOLDFONT_FLG = true;
        G().LABELSTYLE_INDEX = TextLoweredHeavy;
        G().MENUTYPE_INDEX = TextRaisedHeavy;
        G().MENUSTYLE_INDEX = 1;
        G().LISTVIEW_MODE = ShellList::Details;
        G().GRIDLINES_FLG = true;
    }

    // A control of the main window by designer name.
    QWidget* ctl(const QString& name) const {
        // Children with this name can also sit in dialogs parented to the main window. Only the
        // first whose top-level window is the main window counts.
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->window() == window.get()) return w;
        // The failure is non-fatal and the caller gets null. The table loops skip null entries, so
        // one missing name does not end the test.
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }
    // "Name*" names every member of an array.
    std::vector<QWidget*> ctls(const QString& spec) const {
        // A plain name gives a one-element vector, which may hold null.
        if (!spec.endsWith(QLatin1Char('*'))) return {ctl(spec)};
        std::vector<QWidget*> all;
        // Probes "Name(0)", "Name(1)" and so on, and stops at the first missing index. With
        // Label1(0) and Label1(1) present but no Label1(2), two controls are returned.
        for (int i = 0;; ++i) {
            QWidget* w = window->findChild<QWidget*>(QStringLiteral("%1(%2)").arg(spec.chopped(1)).arg(i));
            if (!w) break;
            all.push_back(w);
        }
        // An empty array is reported but still returned, so the caller's loop simply does nothing.
        EXPECT_FALSE(all.empty()) << spec.toStdString();
        return all;
    }
};

// What the step table gives a control; null colours are not written.
struct Expect {
    // A spec in the form ctls accepts: an exact name, or a prefix ending in '*' for a whole array.
    const char* controls;
    // Pointers to ColorScheme members, read from G() after Apply. A null back means the control
    // must keep its pre-Apply back colour. A null text or gradient end is not checked.
    ColorField back, text, gradientEnd;
    // style3D true demands a StyledControl whose text style equals LABELSTYLE_INDEX. bold is
    // compared with style::isBold.
    bool bold, style3D;
};

// The null member pointer; it tests false in the `if (e.back)` checks.
constexpr ColorField NO = nullptr;
// Short aliases for the main, list, entry and button colours, each as back, text or gradient end.
constexpr ColorField MB = &ColorScheme::MAINBACK_COLOR, MT = &ColorScheme::MAINTEXT_COLOR,
                     MG = &ColorScheme::MAINGRAD_COLOR, LB = &ColorScheme::LISTBACK_COLOR,
                     LT = &ColorScheme::LISTTEXT_COLOR, EB = &ColorScheme::ENTRYBACK_COLOR,
                     ET = &ColorScheme::ENTRYTEXT_COLOR, BB = &ColorScheme::BTNBACK_COLOR,
                     BT = &ColorScheme::BTNTEXT_COLOR, BG = &ColorScheme::BTNGRAD_COLOR;

// Each control with the values it ends with (a later row of the step table wins).
const Expect TABLE[] = {
    {"CMBFILE", LB, LT, NO, true, false},       {"CMBFILEFLTR", LB, LT, NO, true, false},
    {"Frame1*", MB, MT, MG, true, false},       {"Frame3", MB, MT, MG, true, false},
    {"Label1(1)", MB, MT, NO, true, true},      {"Label1(4)", MB, MT, NO, true, true},
    {"Label1(7)", MB, MT, NO, true, true},      {"Label1(0)", MB, MB, NO, true, true},
    {"Label1(5)", MB, MB, NO, true, true},      {"Label1(8)", MB, MB, NO, true, true},
    {"Label2*", MB, MB, NO, true, true},        {"Label3*", MB, MT, NO, true, true},
    {"Label4*", MB, MT, NO, true, true},        {"Label5*", MB, MT, NO, true, true},
    {"Label6(2)", MB, MT, NO, true, true},      {"Label6(4)", MB, MT, NO, true, true},
    {"Label6(0)", MB, MB, NO, true, true},      {"Label6(1)", MB, MB, NO, true, true},
    {"Label6(3)", MB, MB, NO, true, true},      {"List3", LB, LT, NO, true, false},
    {"List4*", LB, LT, NO, true, false},        {"List5", LB, LT, NO, true, false},
    {"List6", LB, LT, NO, true, false},         {"List7*", LB, LT, NO, true, false},
    {"List8*", LB, LT, NO, true, false},        {"Text1*", EB, ET, NO, true, false},
    {"Text3*", EB, ET, NO, true, false},        {"Text4*", EB, ET, NO, true, false},
    {"Text6*", EB, ET, NO, true, false},        {"SSFrame1*", MB, MT, NO, true, true},
    {"SSFrame2", MB, MT, NO, true, true},       {"SSFrame3", MB, MT, NO, true, true},
    {"SSFrame4", MB, MT, NO, true, true},       {"SSFrame5", MB, MT, NO, true, true},
    {"SSFrame6", MB, MT, NO, true, true},       {"SSFrame7*", MB, MT, NO, true, true},
    {"CHKVIDEOLOOP", MB, MT, NO, true, true},   {"CHKVIDEOPLAYLIST", MB, MT, NO, true, true},
    {"CHKFRAME", MB, MT, NO, true, true},       {"CHKPRNTACCROSS", MB, MT, NO, true, true},
    {"CHKADJSIZE", MB, MT, NO, true, true},     {"CHKOMITZIP", MB, MT, NO, true, true},
    {"CHKSHUTOFFUNDO", NO, MT, NO, true, true}, {"RDEFFECT*", MB, MT, NO, true, true},
    {"RDIMAGE*", MB, MT, NO, true, true},       {"MusicVideoBtn", BB, BT, NO, true, true},
    {"CMBSSPASS", LB, LT, NO, true, false},     {"CMBSSTIME", LB, LT, NO, true, false},
    {"SSPaintBtn", BB, BT, BG, true, true},     {"SSTransitionEffectBtn", BB, BT, BG, true, true},
    {"PrintPictsBtn", BB, BT, BG, true, true},  {"PrintSaveBtn", BB, BT, BG, true, true},
    {"PrintHelpBtn", BB, BT, BG, true, true},   {"BatchBtn*", BB, BT, BG, true, true},
    {"DstFuncBtn", BB, BT, BG, true, true},     {"DstCancelBtn", BB, BT, BG, true, true},
    {"BtchHTMLBtn", BB, BT, BG, true, true},    {"CMBCNVTYPE", LB, LT, NO, true, false},
    {"CMBCNVBIT", LB, LT, NO, true, false},     {"OptnApplyBtn", BB, BT, BG, true, true},
    {"OptnHelpBtn", BB, BT, BG, true, true},    {"OptWinColorBtn*", BB, BT, BG, true, true},
    {"CHKOPTION*", MB, MT, NO, true, true},     {"CMBMENU", LB, LT, NO, true, false},
    {"CMBMENUTYPE", LB, LT, NO, true, false},   {"CMBFONTTYPE", LB, LT, NO, true, false},
    {"CMBTHUMBRES", LB, LT, NO, true, false},
};

// What a control shows, to compare runs.
struct Look {
    // back and text come from the style helpers; the other members are filled as lookOf shows.
    QColor back, text;
    bool bold = false;
    // gradientEnd 0 and textStyle -1 stay as they are for controls that are not StyledControl.
    VbColor gradientEnd = 0;
    int textStyle = -1;
    bool hidden = false;
    QString caption;
    // -2 marks a control that is not a combo box, kept apart from the -1 an empty combo reports.
    int selected = -2;
    QRect place;
    // The defaulted comparison includes place, so a control that only moved also counts as
    // changed.
    bool operator==(const Look&) const = default;
};

// Found by gtest through argument-dependent lookup, since Look is in the same namespace; it prints
// a Look in a failure message.
void PrintTo(const Look& l, std::ostream* os) {
    *os << l.back.name().toStdString() << "/" << l.text.name().toStdString() << " bold " << l.bold << " grad "
        << l.gradientEnd << " 3-D " << l.textStyle << " hidden " << l.hidden << " '"
        << l.caption.toStdString() << "' sel " << l.selected;
}

// Takes a snapshot of one control. The relief and gradient are read only when style::styled finds
// a StyledControl. The caption is read only for buttons and the selection only for combo boxes.
Look lookOf(const QWidget* w) {
    Look l;
    l.back = style::backColor(w);
    l.text = style::textColor(w);
    l.bold = style::isBold(w);
    if (const StyledControl* s = style::styled(w)) {
        l.gradientEnd = s->gradientEndColor();
        l.textStyle = s->textStyle3D();
    }
    l.hidden = w->isHidden();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) l.caption = b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) l.selected = c->currentIndex();
    l.place = w->geometry();
    return l;
}

} // namespace

// Checks every row of TABLE after Apply with the distinct scheme.
TEST_F(AppearanceTest, EveryControlOfTheTableTakesItsSettings) {
    Kolvanex1& w = start();
    // Taken before the scheme changes, because rows with a null back must show their pre-Apply
    // back colour. It is keyed by objectName, so among children that share a name the last one
    // found is kept.
    const std::map<QString, Look> before = [&] {
        std::map<QString, Look> m;
        for (QWidget* c : w.findChildren<QWidget*>())
            if (!c->objectName().isEmpty()) m[c->objectName()] = lookOf(c);
        return m;
    }();
    distinctScheme();
    w.ApplyAppearance();
    const Globals& g = G();
    for (const Expect& e : TABLE) {
        // Rows whose control is missing already failed in ctl, so their null entries are skipped.
        for (QWidget* c : ctls(QLatin1String(e.controls))) {
            if (!c) continue;
            const std::string name = c->objectName().toStdString();
            // The globals hold VbColor values, so each is passed through toQColor before it is
            // compared with the widget's QColor.
            if (e.back)
                EXPECT_EQ(style::backColor(c), toQColor(g.*e.back)) << name;
            else
                EXPECT_EQ(style::backColor(c), before.at(c->objectName()).back)
                    << name << " keeps its back colour";
            // Some label rows expect MB as their text colour. With the lowered heavy relief set by
            // distinctScheme, those headings use the back colour as text, which the last test
            // relies on.
            if (e.text) {
                EXPECT_EQ(style::textColor(c), toQColor(g.*e.text)) << name;
            }
            EXPECT_EQ(style::isBold(c), e.bold) << name;
            const StyledControl* s = style::styled(c);
            if (e.gradientEnd) {
                // ASSERT ends the whole test body at the first row whose control draws no gradient
                // of its own.
                ASSERT_NE(s, nullptr) << name;
                EXPECT_EQ(s->gradientEndColor(), g.*e.gradientEnd) << name;
            }
            if (e.style3D) {
                ASSERT_NE(s, nullptr) << name << " draws its own relief";
                // The value distinctScheme gave LABELSTYLE_INDEX.
                EXPECT_EQ(s->textStyle3D(), TextLoweredHeavy) << name;
            }
        }
    }
}

// Checks the form, the tab strip, the toolbars, the menu bar and the explorer panel after Apply
// with the distinct scheme.
TEST_F(AppearanceTest, FormTabsBarsAndExplorer) {
    Kolvanex1& w = start();
    distinctScheme();
    w.ApplyAppearance();
    const Globals& g = G();
    EXPECT_EQ(style::backColor(&w), toQColor(g.MAINBACK_COLOR));
    EXPECT_EQ(style::textColor(&w), toQColor(g.MAINTEXT_COLOR));

    EXPECT_EQ(style::backColor(w.TabStrip1), toQColor(g.TABBACK_COLOR));
    EXPECT_EQ(style::textColor(w.TabStrip1), toQColor(g.TABTEXT_COLOR));
    EXPECT_EQ(style::backColor(w.TabStrip1->pageArea()), toQColor(g.TABBACK_COLOR));
    // The tab captions take MENUTYPE_INDEX, not the label style, so they show TextRaisedHeavy
    // here.
    EXPECT_EQ(w.TabStrip1->captionStyle3D(), TextRaisedHeavy) << "the tab captions follow the menu type";

    // The bar style follows MENUSTYLE_INDEX, which distinctScheme set to 1. The bars are numbered
    // from 1 to barCount.
    EXPECT_EQ(w.ToolBarComp1->barStyle(), 1);
    for (int bar = 1; bar <= w.ToolBarComp1->barCount(); ++bar) {
        EXPECT_EQ(w.ToolBarComp1->textStyle3D(bar), TextRaisedHeavy) << bar;
        if (QToolBar* tb = w.ToolBarComp1->toolBar(bar)) {
            // The bars carry their colours in style sheets, so each check looks for the colour's
            // #rrggbb name inside the sheet text.
            EXPECT_TRUE(tb->styleSheet().contains(toQColor(g.TOOLBACK_COLOR).name())) << bar;
            EXPECT_TRUE(tb->styleSheet().contains(toQColor(g.TOOLTEXT_COLOR).name())) << bar;
        }
    }
    EXPECT_TRUE(w.menuBar()->styleSheet().contains(toQColor(g.TOOLBACK_COLOR).name()));

    ExplorerPanel& e = *w.explorer;
    EXPECT_EQ(style::backColor(e.Splitter1), toQColor(g.MAINBACK_COLOR));
    for (QWidget* shell : std::initializer_list<QWidget*>{e.PTxShCombo1, e.PTxShTree1, e.PTxShList1}) {
        EXPECT_EQ(style::backColor(shell), toQColor(g.LISTBACK_COLOR)) << shell->objectName().toStdString();
        EXPECT_EQ(style::textColor(shell), toQColor(g.LISTTEXT_COLOR)) << shell->objectName().toStdString();
        EXPECT_TRUE(style::isBold(shell)) << shell->objectName().toStdString();
    }
    // These follow LISTVIEW_MODE and GRIDLINES_FLG from distinctScheme.
    EXPECT_EQ(e.PTxShList1->viewMode(), ShellList::Details);
    EXPECT_TRUE(e.PTxShList1->gridLines());
    // The thumbnail grid has four colours of its own, and none of them comes from the list
    // colours.
    EXPECT_EQ(e.ImagList1->backColor(), toQColor(g.THUMBWINBACK_COLOR));
    EXPECT_EQ(e.ImagList1->textColor(), toQColor(g.THUMBTEXT_COLOR));
    EXPECT_EQ(e.ImagList1->cellColor(), toQColor(g.THUMBBACK_COLOR));
    EXPECT_EQ(e.ImagList1->selectionColor(), toQColor(g.THUMBSEL_COLOR));
    EXPECT_TRUE(e.ImagList1->font().bold());

    // Grid lines switched off again show at once.
    G().GRIDLINES_FLG = false;
    // Shows that Apply writes a cleared flag too, not only a set one.
    w.ApplyAppearance();
    EXPECT_FALSE(e.PTxShList1->gridLines());
}

// Checks the list colours on the message grid and the grid lines that GRIDROWSET_FLG controls.
TEST_F(AppearanceTest, MessageGridTakesTheListColoursAndItsLines) {
    Kolvanex1& w = start();
    distinctScheme();
    auto* grid = qobject_cast<FlexGrid*>(ctl(QStringLiteral("MSFlexGrid1")));
    ASSERT_NE(grid, nullptr);
    const Globals& g = G();
    // The flag must start true so the first Apply shows inset lines; the second half then clears
    // it.
    ASSERT_TRUE(g.GRIDROWSET_FLG) << "the start value";
    w.ApplyAppearance();
    // FlexGrid reports its colours as VbColor, so these compare with the raw globals and need no
    // toQColor.
    EXPECT_EQ(grid->backColor(), g.LISTBACK_COLOR);
    EXPECT_EQ(grid->foreColor(), g.LISTTEXT_COLOR);
    EXPECT_TRUE(grid->font().bold());
    // Selected cells swap the list colours, and the palette highlight follows the selection back
    // colour.
    EXPECT_EQ(grid->backColorSel(), g.LISTTEXT_COLOR) << "the list colours swapped";
    EXPECT_EQ(grid->foreColorSel(), g.LISTBACK_COLOR);
    EXPECT_EQ(grid->palette().color(QPalette::Highlight), toQColor(g.LISTTEXT_COLOR));
    EXPECT_EQ(grid->gridColor(), g.LISTTEXT_COLOR);
    EXPECT_EQ(grid->gridLines(), FlexGrid::GridInset);
    EXPECT_EQ(grid->gridLinesFixed(), FlexGrid::GridInset);

    G().GRIDROWSET_FLG = false;
    w.ApplyAppearance();
    // With the flag off, the grid colour equals the background and no lines are drawn in either
    // the fixed or the scrolling cells.
    EXPECT_EQ(grid->gridColor(), g.LISTBACK_COLOR);
    EXPECT_EQ(grid->gridLines(), FlexGrid::GridNone);
    EXPECT_EQ(grid->gridLinesFixed(), FlexGrid::GridNone);
}

// A second Apply with new indices must replace the relief on every style3D row. The tab captions
// and bar 2 must follow the new menu type.
TEST_F(AppearanceTest, TextStylesFollowTheirOwnOptions) {
    Kolvanex1& w = start();
    distinctScheme();
    w.ApplyAppearance();
    G().LABELSTYLE_INDEX = TextFlat;
    G().MENUTYPE_INDEX = TextLoweredLight;
    w.ApplyAppearance();
    for (const Expect& e : TABLE) {
        if (!e.style3D) continue;
        for (QWidget* c : ctls(QLatin1String(e.controls)))
            if (c) {
                EXPECT_EQ(style::styled(c)->textStyle3D(), TextFlat) << c->objectName().toStdString();
            }
    }
    EXPECT_EQ(w.TabStrip1->captionStyle3D(), TextLoweredLight);
    // Bar 2 is the menu bar.
    EXPECT_EQ(w.ToolBarComp1->textStyle3D(2), TextLoweredLight) << "the menu bar";
}

// Apply must leave every part of these controls' Looks alone, geometry included.
TEST_F(AppearanceTest, ControlsOutsideTheTableKeepTheirDesign) {
    Kolvanex1& w = start();
    const char* untouched[] = {"SSRunBtn",  "DeleteBtn",     "OpenZipBtn",   "Text2(0)", "Text5(0)",
                               "Text5(27)", "SSHScroll1(0)", "MediaPlayer1", "List9",    "CollapseBtn"};
    std::map<std::string, Look> before;
    for (const char* n : untouched)
        before[n] = lookOf(ctl(QLatin1String(n)));
    distinctScheme();
    w.ApplyAppearance();
    for (const char* n : untouched)
        EXPECT_EQ(lookOf(ctl(QLatin1String(n))), before[n]) << n;
}

// A second Apply with an unchanged scheme must leave every named control of the main window
// exactly as the first left it.
TEST_F(AppearanceTest, ApplyingTwiceGivesTheSameWindow) {
    Kolvanex1& w = start();
    distinctScheme();
    w.ApplyAppearance();
    auto snapshot = [&] {
        std::map<QString, Look> m;
        for (QWidget* c : w.findChildren<QWidget*>())
            if (!c->objectName().isEmpty() && c->window() == &w) m[c->objectName()] = lookOf(c);
        return m;
    };
    const auto first = snapshot();
    // Look holds no style sheets, so the sheet of bar 1 is compared on its own.
    const QString bar1 = w.ToolBarComp1->toolBar(1)->styleSheet();
    w.ApplyAppearance();
    const auto second = snapshot();
    // A control that appears or goes away ends the test here, before the per-name comparison.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, look] : first)
        EXPECT_EQ(second.at(name), look) << name.toStdString();
    EXPECT_EQ(w.ToolBarComp1->toolBar(1)->styleSheet(), bar1);
}

// Label1(5) is hidden at start-up. Showing it by hand must be undone by the next Apply.
TEST_F(AppearanceTest, EachRunHidesTheMessageDate) {
    Kolvanex1& w = start();
    QWidget* date = ctl(QStringLiteral("Label1(5)"));
    EXPECT_TRUE(date->isHidden()) << "after start-up";
    date->show();
    w.ApplyAppearance();
    EXPECT_TRUE(date->isHidden());
}

// The caption must follow PLAYLIST_FOLDER, not PLAYLIST_TYPE.
TEST_F(AppearanceTest, PlayListCaptionNamesTheKindOfListShown) {
    Kolvanex1& w = start();
    auto* caption = qobject_cast<QAbstractButton*>(ctl(QStringLiteral("MusicVideoBtn")));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), " - Video Play Lists - ");
    // The music lists are on view; a change of tab has set the type back to "0" meanwhile.
    w.media->PLAYLIST_FOLDER = QStringLiteral("/MusicPlayList/");
    caption->setText(QStringLiteral(" - Music Play Lists - "));
    // Type "0" with the music folder must still keep the music caption. Only the folder change on
    // the lines below brings back the video caption.
    G().PLAYLIST_TYPE = QStringLiteral("0");
    w.ApplyAppearance();
    EXPECT_EQ(caption->text(), " - Music Play Lists - ");
    w.media->PLAYLIST_FOLDER = QStringLiteral("/VideoPlayList/");
    w.ApplyAppearance();
    EXPECT_EQ(caption->text(), " - Video Play Lists - ");
}

// The combos hold 26 and 11 entries from start-up. Apply must neither refill them nor reset them,
// so the user's picks at indices 17 and 3 survive.
TEST_F(AppearanceTest, ConversionChoicesAreSetOnceAndKeptByApply) {
    Kolvanex1& w = start();
    QComboBox* type = w.distribute->CMBCNVTYPE;
    QComboBox* bits = w.distribute->CMBCNVBIT;
    EXPECT_EQ(type->currentText(), "LEAD Compressed(CMP)");
    EXPECT_EQ(bits->currentText(), "24 Bits");
    EXPECT_EQ(type->count(), 26);
    EXPECT_EQ(bits->count(), 11);
    type->setCurrentIndex(17);
    bits->setCurrentIndex(3);
    w.ApplyAppearance();
    EXPECT_EQ(type->currentText(), "Portable Network Graphics Format (PNG)");
    EXPECT_EQ(bits->currentText(), "8 Bits");
}

// Checks that an open dialog keeps its old colours through Apply and takes the new scheme only
// when it is activated again.
TEST_F(AppearanceTest, ADialogTakesAChangedSchemeAtItsNextActivation) {
    Kolvanex1& w = start();
    w.ShowWorkingFolders();
    SetFoldr1* dialog = SetFoldr1::openEditor();
    ASSERT_NE(dialog, nullptr);
    // Sends the activation event synchronously, so the dialog's recolouring has finished when the
    // call returns.
    auto activate = [dialog] {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(dialog, &e);
    };
    activate();
    const VbColor oldBack = G().SELWINBACK_COLOR;
    QWidget* panel = dialog->findChild<QWidget*>(QStringLiteral("Frame1"));
    QWidget* list = dialog->findChild<QWidget*>(QStringLiteral("List1"));
    ASSERT_TRUE(panel && list);
    // The dialog's Frame1 takes SELWINBACK_COLOR, not the main back colour.
    EXPECT_EQ(style::backColor(panel), toQColor(oldBack));

    // Apply on the Options tab: the main window shows the new scheme at once, the open dialog not yet.
    distinctScheme();
    w.ApplyAppearance();
    EXPECT_EQ(style::backColor(w.print), toQColor(G().MAINBACK_COLOR));
    EXPECT_EQ(style::backColor(panel), toQColor(oldBack));
    // The distinct list colour differs from the old one, so this shows the list was not yet
    // recoloured.
    EXPECT_NE(style::backColor(list), toQColor(G().LISTBACK_COLOR));

    activate();
    EXPECT_EQ(style::backColor(panel), toQColor(G().SELWINBACK_COLOR));
    EXPECT_EQ(style::backColor(list), toQColor(G().LISTBACK_COLOR));
    EXPECT_TRUE(style::isBold(list));
    dialog->close();
    // Flushes deferred deletions queued so far, so a dialog that deletes itself on close is gone
    // before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- the layout on the window ----

namespace {

// Adds sizing helpers and measures controls in twips, the unit the layout rules use.
class WindowLayoutTest : public AppearanceTest {
  protected:
    Kolvanex1& shown(int width, int height) {
        Kolvanex1& w = start();
        w.show();
        resizeTo(width, height);
        return w;
    }
    void resizeTo(int width, int height) {
        window->resize(width, height);
        // Delivers the resize, then flushes posted events, so geometries have settled when this
        // returns.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Where a control stands in twips inside its parent.
    QRect twips(const char* name) const { return pixelsToTwips(ctl(QLatin1String(name))->geometry()); }
    // The tab page area in twips; the width rules below are measured from it.
    QSize panel() const { return pixelsToTwips(window->TabStrip1->pageArea()->geometry()).size(); }
};

} // namespace

// Checks each width and position rule against the page area at 900 by 700 pixels, then checks that
// a list grows with the window.
TEST_F(WindowLayoutTest, ControlsFollowTheWindowsSize) {
    shown(900, 700);
    const QSize p = panel();
    // Each size within a pixel of the rule.
    auto near = [](int a, int b) { return std::abs(a - b) <= TWIPS_PER_PIXEL; };
    // Each check allows one pixel's worth of twips for rounding. On a page area 13000 twips wide,
    // SSFrame6 must be about 12500 twips wide.
    EXPECT_PRED2(near, twips("SSFrame6").width(), p.width() - 500);
    EXPECT_PRED2(near, twips("SSFrame6").height(), p.height() - 1400);
    EXPECT_PRED2(near, twips("List8(0)").width(), twips("SSFrame6").width() - 2600);
    EXPECT_PRED2(near, twips("SSFrame7(2)").width(), p.width() - 900);
    EXPECT_PRED2(near, twips("OptnHelpBtn").left(), p.width() - 2000);
    EXPECT_PRED2(near, twips("Text3(0)").width(), p.width() - 4120);
    EXPECT_PRED2(near, twips("SSFrame2").width(), p.width() - 60 - 365);
    EXPECT_PRED2(near, twips("Frame6").left(), p.width() - 60 - 5000);
    EXPECT_EQ(window->ToolBarComp1->visible(QStringLiteral("ID_Separator1")), true);
    EXPECT_FALSE(window->media->MINPLAYLIST_FLG);
    // A resize also stops the effect demonstration and turns off Image4's automatic repaint.
    EXPECT_TRUE(window->slideShow->SSSTOPDEMO_FLG) << "a resize stops the effect demonstration";
    EXPECT_FALSE(window->slideShow->Image4->AutoRepaint());

    // Larger: the lists grow with it.
    const int listBefore = twips("List8(0)").width();
    resizeTo(1100, 800);
    EXPECT_PRED2(near, twips("List8(0)").width(), listBefore + pixelsToTwips(200));
}

// Finds the outer widths at which the toolbar spacer hides and the play-list panel folds, and
// checks how the panel unfolds again.
TEST_F(WindowLayoutTest, SpacerAndPlayListPanelOnANarrowWindow) {
    shown(900, 600);
    // The rules measure the outer window; the frame adds its margins to the client size.
    const int frame = window->frameGeometry().width() - window->width();
    auto outerWidth = [&](int px) { resizeTo(px - frame, 600); };

    // The spacer's threshold lies between outer widths of 533 and 534 pixels, and crossing it back
    // shows the spacer again.
    outerWidth(534); // 8010 twips
    EXPECT_TRUE(window->ToolBarComp1->visible(QStringLiteral("ID_Separator1")));
    outerWidth(533); // 7995 twips
    EXPECT_FALSE(window->ToolBarComp1->visible(QStringLiteral("ID_Separator1")));
    EXPECT_FALSE(window->media->MINPLAYLIST_FLG) << "room for the panel beside the player";
    outerWidth(534);
    EXPECT_TRUE(window->ToolBarComp1->visible(QStringLiteral("ID_Separator1")));

    // The panel needs 3750 + 3720 twips: 498 pixels.
    outerWidth(498);
    // At 498 pixels the panel still fits; at 497 it folds to a 420 by 420 twip box and hides
    // List4_0.
    EXPECT_FALSE(window->media->MINPLAYLIST_FLG);
    outerWidth(497);
    EXPECT_TRUE(window->media->MINPLAYLIST_FLG) << "the panel would cover the player";
    EXPECT_EQ(twips("Frame3").size(), QSize(420, 420));
    EXPECT_TRUE(window->media->List4_0->isHidden());
    outerWidth(1000);
    EXPECT_TRUE(window->media->MINPLAYLIST_FLG) << "growing does not unfold it";

    // The fold button opens it beside the player again.
    window->MinVideoBtn_Click();
    EXPECT_FALSE(window->media->MINPLAYLIST_FLG);
    EXPECT_FALSE(window->media->List4_0->isHidden());
    EXPECT_EQ(ctl(QStringLiteral("Frame3"))->size(),
              QSize(twipsToPixels(MediaPanel::PANEL_WIDTH), twipsToPixels(MediaPanel::PANEL_HEIGHT)));
    EXPECT_GE(twips("Frame3").left(), twips("MediaPlayer1").left() + twips("MediaPlayer1").width());
}

// While NORESIZE_FLG is set, a resize must leave the layout unchanged. A later Form_Resize with
// the flag clear applies the new size.
TEST_F(WindowLayoutTest, NothingMovesDuringATabSwitch) {
    Kolvanex1& w = shown(900, 700);
    const QRect frame = twips("SSFrame6");
    w.NORESIZE_FLG = true;
    resizeTo(1000, 760);
    EXPECT_EQ(twips("SSFrame6"), frame);
    w.NORESIZE_FLG = false;
    w.Form_Resize();
    EXPECT_NE(twips("SSFrame6"), frame) << "the next resize brings the tab up to date";
}

// Batch mode "H" moves List8(0) down from 675 to 1050 twips and shortens it by the same 375. Its
// bottom edge stays put: 675 + h equals 1050 + (h - 375).
TEST_F(WindowLayoutTest, BatchModeMovesTheLists) {
    Kolvanex1& w = shown(900, 700);
    EXPECT_EQ(twips("List8(0)").top(), 675);
    const int height = twips("List8(0)").height();
    w.distribute->BatchMode = QStringLiteral("H");
    w.ResizeBatchTab();
    EXPECT_EQ(twips("List8(0)").top(), 1050);
    EXPECT_NEAR(twips("List8(0)").height(), height - 375, TWIPS_PER_PIXEL);
}

namespace {

// The best contrast any pixel of the label's caption has against the colour most of the label shows.
double captionContrast(QWidget* label) {
    // The whole window is grabbed, then the label's rectangle is cut out at its position mapped
    // into window coordinates.
    QWidget* top = label->window();
    const QImage all = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage img = all.copy(QRect(label->mapTo(top, QPoint(0, 0)), label->size()));
    // Counts each pixel colour. The most frequent colour is taken as the background; on a tie, the
    // first one in hash order wins.
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), back = it.key();
    // Starting at 1.0 means a label of one colour returns 1.0, which is below the 3.0 the test
    // demands.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, kvtest::contrast(QColor::fromRgb(it.key()), QColor::fromRgb(back)));
    return best;
}

} // namespace

// The headings that take their back colour as text colour read through a 3-D style; flat, they would vanish,
// so they take the main text colour.
TEST_F(AppearanceTest, HeadingsInTheirOwnBackColourStayReadable) {
    // The window must be shown and exposed, or grab would give pixels that were never painted.
    Kolvanex1& w = start();
    w.resize(1000, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Heading {
        const char* tab;
        const char* label;
    };
    const Heading headings[] = {{"Slide", "Label2(0)"},    {"Slide", "Label2(1)"}, {"Slide", "Label2(2)"},
                                {"EMail", "Label1(0)"},    {"Distribute", "Label6(1)"}};
    // The first half must run with flat labels: there, headings whose row gives MB as text colour
    // have to use the main text colour instead.
    ASSERT_EQ(G().LABELSTYLE_INDEX, 0) << "the start scheme draws labels flat";
    w.ApplyAppearance();
    for (const Heading& h : headings) {
        SCOPED_TRACE(h.label);
        // Selecting the label's tab makes it visible, so its pixels are painted when grabbed.
        w.TabStrip1->selectTab(QLatin1String(h.tab));
        QWidget* label = ctl(QLatin1String(h.label));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(style::textColor(label), toQColor(G().MAINTEXT_COLOR));
        // Requires a contrast of at least 3.0 between some caption pixel and the label's dominant
        // colour.
        EXPECT_GE(captionContrast(label), 3.0);
    }
    // Engraved: the letters in the back colour, drawn with their relief.
    G().LABELSTYLE_INDEX = TextLoweredHeavy;
    // With the lowered heavy relief the text takes the back colour, and the drawn relief alone
    // must supply the contrast.
    w.ApplyAppearance();
    for (const Heading& h : headings) {
        SCOPED_TRACE(h.label);
        w.TabStrip1->selectTab(QLatin1String(h.tab));
        QWidget* label = ctl(QLatin1String(h.label));
        EXPECT_EQ(style::textColor(label), toQColor(G().MAINBACK_COLOR));
        EXPECT_GE(captionContrast(label), 3.0);
    }
}
