// The window colour theme: the rule by kind of control, each window's exceptions, and activation.
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/windowtheme.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>

using namespace kv;

namespace {

// Creates a child owned by `parent` through Qt's parent ownership, so deleting the form deletes
// it. The object name is what theme rows match against.
template <class W> W* add(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// What a control shows, to compare before and after.
struct Look {
    // `back`, `text` and `bold` are read for any widget through the style helpers. The gradient
    // and 3-D fields keep these defaults for widgets that are not styled controls, so those
    // widgets still compare equal.
    QColor back, text;
    bool bold = false;
    bool hasGradient = false;
    VbColor gradientEnd = 0;
    int textStyle = -1;
    // The defaulted comparison lets EXPECT_EQ compare whole looks; the PrintTo overload below
    // makes gtest print them readably when a comparison fails.
    bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
    *os << "back " << l.back.name().toStdString() << " text " << l.text.name().toStdString() << " bold "
        << l.bold << " gradient " << l.hasGradient << "/" << l.gradientEnd << " 3-D " << l.textStyle;
}

// The aggregate initialiser fills the first three fields. The styled-only fields are read only
// when style::styled() returns a control.
Look lookOf(const QWidget* w) {
    Look l{style::backColor(w), style::textColor(w), style::isBold(w)};
    if (const StyledControl* s = style::styled(w)) {
        l.hasGradient = s->hasGradientEnd();
        l.gradientEnd = s->gradientEndColor();
        l.textStyle = s->textStyle3D();
    }
    return l;
}

// Each test gets a fresh dialog whose controls are named like a designed form. It also gets
// `design`, a snapshot of every control's look taken before any theme is applied, so checks can
// tell written values from kept ones.
class WindowThemeTest : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        // The base fixture's setup runs first, before the global scheme and options below are
        // changed.
        ProgramFolderTest::SetUp();
        // Every colour different, so each value shows where it came from.
        auto fields = G().fields();
        // For example, field 0 gets (3,250,11) and field 1 gets (12,243,16). Consecutive fields
        // differ in every component, so reading the wrong field shows up as a wrong colour.
        for (int i = 0; i < ColorScheme::COUNT; ++i)
            *fields[i] = rgbColor(3 + i * 9, 250 - i * 7, 11 + i * 5);
        // Bold is on and a non-default 3-D style is chosen, so the rule's writes differ from the
        // design values.
        G().BOLDFONT_FLG = true;
        G().LABELSTYLE_INDEX = TextLoweredLight;
        G().GRIDLINES_FLG = true;

        form = std::make_unique<QDialog>();
        form->setObjectName(QStringLiteral("Test1"));
        add<GradientPanel>(form.get(), "Frame1");
        // Label1(0) to Label1(2) are the members of the Label1 array. Label10 and Label1x only
        // share its prefix, and RULE expects them to be left alone.
        for (const char* n : {"Label1(0)", "Label1(1)", "Label1(2)", "Label10", "Label1x"})
            add<StyledLabel>(form.get(), n)->setText(QLatin1String(n));
        add<StyledFrame>(form.get(), "Frame2");
        add<StyledCheckBox>(form.get(), "chkLoadTipsAtStartup");
        add<StyledOptionButton>(form.get(), "RDSELECT(0)");
        add<StyledOptionButton>(form.get(), "RDSELECT(1)");
        add<QCheckBox>(form.get(), "CHKPLAIN");
        add<QLabel>(form.get(), "lblPlain");
        // A read-only box and an editable one, so the DisplayBox and EntryBox kinds get different
        // colour fields.
        add<QLineEdit>(form.get(), "Text1(0)")->setReadOnly(true);
        add<QLineEdit>(form.get(), "Text1(1)");
        add<QListWidget>(form.get(), "List1");
        add<QComboBox>(form.get(), "CMBFILTER");
        add<ShellList>(form.get(), "PTxShList1");
        add<TextButton>(form.get(), "OKBtn")->setText(QStringLiteral("OK"));
        add<TextButton>(form.get(), "CancelBtn")->setText(QStringLiteral("Cancel"));
        add<QPushButton>(form.get(), "HelpBtn")->setText(QStringLiteral("Help"));
        // lblTipText is a grandchild of the form inside Picture1, so a member is found below the
        // form's direct children too.
        auto* pic = add<QWidget>(form.get(), "Picture1");
        add<QLabel>(pic, "lblTipText");
        add<QSplitter>(form.get(), "Splitter1");
        // IconBtn is named in no row of byRule(), to show that controls outside the theme keep
        // their design.
        add<QPushButton>(form.get(), "IconBtn");
        // Keyed by object name; every descendant is recorded, nested ones included.
        for (QWidget* w : form->findChildren<QWidget*>())
            design[w->objectName()] = lookOf(w);
    }

  public:
    // Finds a control by name anywhere below the form. An unknown name is recorded as a failure
    // naming the control, but null is still returned.
    QWidget* ctl(const char* name) const {
        auto* w = form->findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    StyledControl* styledCtl(const char* name) const { return style::styled(ctl(name)); }

    // Every control by the rule of its kind.
    static ThemeMembers byRule() {
        // One row per kind of control. "Label1" and "RDSELECT" name whole arrays; the other names
        // are single controls.
        return {{
            themeMember("Frame1", ThemeKind::Panel),
            themeMember("Label1", ThemeKind::Label),
            themeMember("Frame2", ThemeKind::Frame),
            themeMember("chkLoadTipsAtStartup", ThemeKind::CheckBox),
            themeMember("RDSELECT", ThemeKind::OptionButton),
            themeMember("CHKPLAIN", ThemeKind::CheckBox),
            themeMember("lblPlain", ThemeKind::PlainLabel),
            themeMember("Text1(0)", ThemeKind::DisplayBox),
            themeMember("Text1(1)", ThemeKind::EntryBox),
            themeMember("List1", ThemeKind::List),
            themeMember("CMBFILTER", ThemeKind::List),
            themeMember("PTxShList1", ThemeKind::List),
            themeMember("Picture1", ThemeKind::TipArea),
            themeMember("lblTipText", ThemeKind::TipArea),
            themeMember("Splitter1", ThemeKind::Splitter),
            themeMember("OKBtn", ThemeKind::TextButton),
            themeMember("CancelBtn", ThemeKind::TextButton),
            themeMember("HelpBtn", ThemeKind::CommandButton),
        }};
    }

    // Reads a colour field of the global scheme through a member pointer and converts it to
    // QColor, for comparing against palettes and the style helpers.
    static QColor c(ColorField f) { return toQColor(G().*f); }

    std::unique_ptr<QDialog> form;
    std::map<QString, Look> design;
};

// ---- the rule, kind by kind ----

struct RuleRow {
    const char* control;
    ColorField back; // null: the design value stays
    ColorField text;
    ColorField gradientEnd; // null: no gradient end written
    bool bold;              // bold := BOLDFONT_FLG (True here); false: the design value stays
    bool style3D;           // 3-D style := LABELSTYLE_INDEX
};

// The expected result of byRule() for each control. For the arrays, only some members are listed:
// Label1(0), Label1(2) and RDSELECT(1). HelpBtn is a plain QPushButton, so its text colour is not
// written and stays at the design value.
const RuleRow RULE[] = {
    {"Frame1", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, &ColorScheme::SELWINGRAD_COLOR,
     false, false},
    {"Label1(0)", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, true},
    {"Label1(2)", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, true},
    {"Frame2", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, true},
    {"chkLoadTipsAtStartup", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true,
     true},
    {"RDSELECT(1)", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, true},
    {"CHKPLAIN", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, false},
    {"lblPlain", &ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, true, false},
    {"Text1(0)", &ColorScheme::DISPBACK_COLOR, &ColorScheme::DISPTEXT_COLOR, nullptr, true, false},
    {"Text1(1)", &ColorScheme::ENTRYBACK_COLOR, &ColorScheme::ENTRYTEXT_COLOR, nullptr, true, false},
    {"List1", &ColorScheme::LISTBACK_COLOR, &ColorScheme::LISTTEXT_COLOR, nullptr, true, false},
    {"CMBFILTER", &ColorScheme::LISTBACK_COLOR, &ColorScheme::LISTTEXT_COLOR, nullptr, true, false},
    {"PTxShList1", &ColorScheme::LISTBACK_COLOR, &ColorScheme::LISTTEXT_COLOR, nullptr, true, false},
    {"Picture1", &ColorScheme::TIPBACK_COLOR, &ColorScheme::TIPTEXT_COLOR, nullptr, false, false},
    {"lblTipText", &ColorScheme::TIPBACK_COLOR, &ColorScheme::TIPTEXT_COLOR, nullptr, false, false},
    // Text through the window roles comes from the form, as for any plain control that keeps its own.
    {"Splitter1", &ColorScheme::MAINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR, nullptr, false, false},
    {"OKBtn", &ColorScheme::BTNBACK_COLOR, &ColorScheme::BTNTEXT_COLOR, &ColorScheme::BTNGRAD_COLOR, true,
     true},
    {"HelpBtn", &ColorScheme::BTNBACK_COLOR, nullptr, nullptr, true, false},
    {"IconBtn", nullptr, nullptr, nullptr, false, false}, // not a member: keeps its design
    {"Label10", nullptr, nullptr, nullptr, false, false}, // not a member of the Label1 array
    {"Label1x", nullptr, nullptr, nullptr, false, false},
};

// The theme is applied once, then each RULE row is compared against the design snapshot of that
// control.
TEST_F(WindowThemeTest, EachKindTakesTheSettingsOfItsRule) {
    applyWindowTheme(form.get(), byRule());
    // The form itself takes the dialog colours in its palette, apart from the rows for its
    // controls.
    EXPECT_EQ(form->palette().color(QPalette::Window), c(&ColorScheme::SELWINBACK_COLOR));
    EXPECT_EQ(form->palette().color(QPalette::WindowText), c(&ColorScheme::SELWINTEXT_COLOR));
    for (const RuleRow& r : RULE) {
        SCOPED_TRACE(r.control);
        QWidget* w = ctl(r.control);
        const Look& before = design.at(QLatin1String(r.control));
        const Look now = lookOf(w);
        // Colours are compared through name(), which gives #rrggbb, so only the RGB values count.
        EXPECT_EQ(now.back.name(), (r.back ? c(r.back) : before.back).name());
        EXPECT_EQ(now.text.name(), (r.text ? c(r.text) : before.text).name());
        EXPECT_EQ(now.bold, r.bold ? true : before.bold);
        // Gradient and 3-D checks apply only to styled controls; plain widgets have neither.
        if (const StyledControl* s = style::styled(w)) {
            EXPECT_EQ(s->hasGradientEnd(), r.gradientEnd != nullptr);
            if (r.gradientEnd) {
                EXPECT_EQ(s->gradientEndColor(), G().*r.gradientEnd);
            }
            EXPECT_EQ(s->textStyle3D(), r.style3D ? TextLoweredLight : before.textStyle);
        }
    }
    // PTxShList1 was created as a ShellList in SetUp, which the static_cast relies on.
    auto* list = static_cast<ShellList*>(ctl("PTxShList1"));
    EXPECT_TRUE(list->gridLines());
    // Grid lines follow GRIDLINES_FLG each time the theme is applied, so clearing the flag and
    // applying again turns them off.
    G().GRIDLINES_FLG = false;
    applyWindowTheme(form.get(), byRule());
    EXPECT_FALSE(list->gridLines());
}

// A second application must leave every control's palette, font, background fill and look exactly
// as the first one left them.
TEST_F(WindowThemeTest, ApplyingTwiceChangesNothing) {
    applyWindowTheme(form.get(), byRule());
    std::map<QWidget*, std::tuple<QPalette, QFont, bool, Look>> first;
    for (QWidget* w : form->findChildren<QWidget*>())
        first[w] = {w->palette(), w->font(), w->autoFillBackground(), lookOf(w)};
    const QPalette formPalette = form->palette();
    applyWindowTheme(form.get(), byRule());
    EXPECT_EQ(form->palette(), formPalette);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        SCOPED_TRACE(w->objectName().toStdString());
        const auto& [pal, font, fill, look] = first.at(w);
        EXPECT_EQ(w->palette(), pal);
        // Comparing the resolve mask as well checks that the second pass marks no further palette
        // roles as explicitly set.
        EXPECT_EQ(w->palette().resolveMask(), pal.resolveMask());
        EXPECT_EQ(w->font(), font);
        EXPECT_EQ(w->autoFillBackground(), fill);
        EXPECT_EQ(lookOf(w), look);
    }
}

// ---- exceptions of the windows' rows ----

struct ExceptionCase {
    const char* what;
    // Builds the theme rows for one case; `check` then inspects the fixture's form after they are
    // applied.
    std::function<ThemeMembers()> row;
    std::function<void(WindowThemeTest&)> check;
};

// The row builders used here change a kind's rule. backFrom, textFrom and gradientFrom pick other
// scheme fields. without drops one write, with adds one, and only limits the row to a single
// write.
const ExceptionCase EXCEPTIONS[] = {
    {"panel in the main-window colours, labels and form in the dialog colours",
     [] {
         return ThemeMembers{{themeMember("Frame1", ThemeKind::Panel)
                                  .backFrom(&ColorScheme::MAINBACK_COLOR)
                                  .textFrom(&ColorScheme::MAINTEXT_COLOR)
                                  .gradientFrom(&ColorScheme::MAINGRAD_COLOR),
                              themeMember("Label1", ThemeKind::Label)}};
     },
     [](WindowThemeTest& t) {
         auto* p = t.styledCtl("Frame1");
         EXPECT_EQ(p->backColor(), G().MAINBACK_COLOR);
         EXPECT_EQ(p->textColor(), G().MAINTEXT_COLOR);
         EXPECT_EQ(p->gradientEndColor(), G().MAINGRAD_COLOR);
         EXPECT_EQ(t.styledCtl("Label1(1)")->backColor(), G().SELWINBACK_COLOR);
     }},
    {"panel text colour not written; option buttons without 3-D style",
     [] {
         // RDSELECT(0) keeps the 3-D style the test body set before applying, while bold is still
         // written to it.
         return ThemeMembers{{themeMember("Frame1", ThemeKind::Panel).without(ThemeText),
                              themeMember("RDSELECT", ThemeKind::OptionButton).without(ThemeStyle3D)}};
     },
     [](WindowThemeTest& t) {
         // With its text write dropped, the panel keeps the text colour it had before theming,
         // while its back colour is still written.
         EXPECT_EQ(t.styledCtl("Frame1")->textColor(), systemColor(18));
         EXPECT_EQ(t.styledCtl("Frame1")->backColor(), G().SELWINBACK_COLOR);
         EXPECT_EQ(t.styledCtl("RDSELECT(0)")->textStyle3D(), TextRaisedHeavy); // design value
         EXPECT_TRUE(t.styledCtl("RDSELECT(0)")->bold());
     }},
    {"buttons keep their design text colour",
     [] { return ThemeMembers{{themeMember("OKBtn", ThemeKind::TextButton).without(ThemeText)}}; },
     [](WindowThemeTest& t) {
         // without(ThemeText) drops only the text write; back, gradient end, bold and 3-D style
         // are still written.
         auto* b = t.styledCtl("OKBtn");
         EXPECT_EQ(b->textColor(), systemColor(18));
         EXPECT_EQ(b->backColor(), G().BTNBACK_COLOR);
         EXPECT_EQ(b->gradientEndColor(), G().BTNGRAD_COLOR);
         EXPECT_TRUE(b->bold());
         EXPECT_EQ(b->textStyle3D(), TextLoweredLight);
     }},
    {"gradient end not written on panel and buttons",
     [] {
         return ThemeMembers{{themeMember("Frame1", ThemeKind::Panel).without(ThemeGradientEnd),
                              themeMember("OKBtn", ThemeKind::TextButton).without(ThemeGradientEnd)}};
     },
     [](WindowThemeTest& t) {
         // Dropping the gradient end leaves hasGradientEnd() false, while the button's text colour
         // is still written.
         EXPECT_FALSE(t.styledCtl("Frame1")->hasGradientEnd());
         EXPECT_FALSE(t.styledCtl("OKBtn")->hasGradientEnd());
         EXPECT_EQ(t.styledCtl("OKBtn")->textColor(), G().BTNTEXT_COLOR);
     }},
    {"label with a gradient end; entry box without bold",
     [] {
         // A label gets a gradient end only when the row adds one; it then takes SELWINGRAD. The
         // entry box keeps its colours but not bold.
         return ThemeMembers{{themeMember("Label1", ThemeKind::Label).with(ThemeGradientEnd),
                              themeMember("Text1(1)", ThemeKind::EntryBox).without(ThemeBold)}};
     },
     [](WindowThemeTest& t) {
         EXPECT_EQ(t.styledCtl("Label1(0)")->gradientEndColor(), G().SELWINGRAD_COLOR);
         EXPECT_TRUE(t.styledCtl("Label1(0)")->hasGradientEnd());
         EXPECT_EQ(style::backColor(t.ctl("Text1(1)")), WindowThemeTest::c(&ColorScheme::ENTRYBACK_COLOR));
         EXPECT_FALSE(style::isBold(t.ctl("Text1(1)")));
     }},
    {"tip area bold only where the row asks, after the buttons",
     [] {
         // lblTipText appears twice. The later row, after OKBtn, writes only bold, so lblTipText
         // ends up bold. Picture1 stays plain, because the TipArea rule itself writes no bold.
         return ThemeMembers{
             {themeMember("Frame1", ThemeKind::Panel).gradientFrom(&ColorScheme::TIPGRAD_COLOR),
              themeMember("Picture1", ThemeKind::TipArea), themeMember("lblTipText", ThemeKind::TipArea),
              themeMember("OKBtn", ThemeKind::TextButton),
              themeMember("lblTipText", ThemeKind::TipArea).only(ThemeBold)}};
     },
     [](WindowThemeTest& t) {
         EXPECT_EQ(t.styledCtl("Frame1")->gradientEndColor(), G().TIPGRAD_COLOR);
         EXPECT_TRUE(style::isBold(t.ctl("lblTipText")));
         EXPECT_FALSE(style::isBold(t.ctl("Picture1")));
         EXPECT_EQ(style::backColor(t.ctl("lblTipText")), WindowThemeTest::c(&ColorScheme::TIPBACK_COLOR));
     }},
    {"list colours only, bold not written",
     [] { return ThemeMembers{{themeMember("List1", ThemeKind::List).without(ThemeBold)}}; },
     [](WindowThemeTest& t) {
         EXPECT_FALSE(style::isBold(t.ctl("List1")));
         EXPECT_EQ(style::textColor(t.ctl("List1")), WindowThemeTest::c(&ColorScheme::LISTTEXT_COLOR));
     }},
    {"one array member by its own name",
     [] { return ThemeMembers{{themeMember("Label1(1)", ThemeKind::Label)}}; },
     [](WindowThemeTest& t) {
         EXPECT_EQ(t.styledCtl("Label1(1)")->backColor(), G().SELWINBACK_COLOR);
         EXPECT_EQ(t.styledCtl("Label1(0)")->backColor(), systemColor(15));
         EXPECT_EQ(t.styledCtl("Label1(2)")->backColor(), systemColor(15));
     }},
};

// Each parameter runs on a fresh form from the WindowThemeTest fixture.
class ExceptionsTest : public WindowThemeTest, public ::testing::WithParamInterface<ExceptionCase> {};

TEST_P(ExceptionsTest, RowIsHonoured) {
    // RDSELECT(0) is given a style different from LABELSTYLE_INDEX, so a skipped 3-D write shows.
    static_cast<StyledControl*>(styledCtl("RDSELECT(0)"))->setTextStyle3D(TextRaisedHeavy);
    applyWindowTheme(form.get(), GetParam().row());
    GetParam().check(*this);
}

// ValuesIn makes one test per EXCEPTIONS entry, named by its index.
INSTANTIATE_TEST_SUITE_P(Rows, ExceptionsTest, ::testing::ValuesIn(EXCEPTIONS));

// ---- failures are skipped ----

TEST_F(WindowThemeTest, RefusedAndMissingAreSkippedAndTheWorkAfterRuns) {
    G().LABELSTYLE_INDEX = 9; // no such style: the labels keep theirs
    // Label1(0) starts with a style that differs from every other one used here, so keeping it is
    // visible.
    styledCtl("Label1(0)")->setTextStyle3D(TextRaisedLight);
    std::vector<QString> order;
    // The second part of ThemeMembers is a step that runs after the members. Rows naming no
    // control are skipped without stopping the rows after them or that step.
    ThemeMembers row{{themeMember("NoSuchControl", ThemeKind::Label), themeMember("Label1", ThemeKind::Label),
                      themeMember("NoSuchArray", ThemeKind::TextButton)},
                     [&] {
                         // The colours are in place when the work beyond them runs.
                         EXPECT_EQ(styledCtl("Label1(0)")->backColor(), G().SELWINBACK_COLOR);
                         order.push_back(QStringLiteral("after"));
                     }};
    applyWindowTheme(form.get(), row);
    // The step ran exactly once, even though rows before and after the real one matched nothing.
    EXPECT_EQ(order, std::vector<QString>{QStringLiteral("after")});
    EXPECT_EQ(styledCtl("Label1(0)")->textStyle3D(), TextRaisedLight);
    // An unknown style index stops only the 3-D write: bold is still written, and Label1(2)'s text
    // colour shows the whole array was themed.
    EXPECT_TRUE(styledCtl("Label1(0)")->bold());
    EXPECT_EQ(styledCtl("Label1(2)")->textColor(), G().SELWINTEXT_COLOR);
}

TEST_F(WindowThemeTest, AFailingStepNeverEscapes) {
    // The step after the members throws, to check that applyWindowTheme catches it instead of
    // passing it on.
    ThemeMembers row{{themeMember("Label1", ThemeKind::Label)},
                     [] { throw std::runtime_error("focus gone"); }};
    EXPECT_NO_THROW(applyWindowTheme(form.get(), row));
    // A null window is also handled without an exception.
    EXPECT_NO_THROW(applyWindowTheme(nullptr, row));
}

// A dialog parented to the form is its own window. Its Label1(3) matches the array name, yet keeps
// its design colour, while the form's own members are themed.
TEST_F(WindowThemeTest, ControlsOfAnotherWindowAreLeftAlone) {
    auto* other = new QDialog(form.get());
    auto* label = add<StyledLabel>(other, "Label1(3)");
    applyWindowTheme(form.get(), byRule());
    EXPECT_EQ(label->backColor(), systemColor(15));
    EXPECT_EQ(styledCtl("Label1(2)")->backColor(), G().SELWINBACK_COLOR);
}

// ---- activation ----

void sendActivate(QWidget* w) {
    // The event is sent straight to the widget, so no window manager has to activate a real
    // window.
    QEvent ev(QEvent::WindowActivate);
    QApplication::sendEvent(w, &ev);
}

TEST_F(WindowThemeTest, NewColoursShowAtTheNextActivationNotBefore) {
    // installWindowTheme applies the theme on activation; the first activation paints the window.
    installWindowTheme(form.get(), byRule());
    sendActivate(form.get());
    EXPECT_EQ(styledCtl("OKBtn")->backColor(), G().BTNBACK_COLOR);
    const VbColor old = G().SELWINBACK_COLOR;

    // A scheme applied elsewhere while the window is open.
    G().SELWINBACK_COLOR = rgbColor(1, 2, 3);
    G().BTNBACK_COLOR = rgbColor(4, 5, 6);
    G().BOLDFONT_FLG = false;
    G().LABELSTYLE_INDEX = TextRaisedHeavy;
    EXPECT_EQ(styledCtl("Label1(0)")->backColor(), old);

    sendActivate(form.get());
    EXPECT_EQ(styledCtl("Label1(0)")->backColor(), rgbColor(1, 2, 3));
    EXPECT_EQ(styledCtl("Label1(0)")->textStyle3D(), TextRaisedHeavy);
    EXPECT_FALSE(styledCtl("Label1(0)")->bold());
    EXPECT_EQ(styledCtl("OKBtn")->backColor(), rgbColor(4, 5, 6));
    // The form's palette now holds the new dialog back colour as a QColor.
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(1, 2, 3));
}

TEST_F(WindowThemeTest, WatcherRunsOnEveryActivationAndByCall) {
    int runs = 0;
    // The callback runs on each WindowActivate event. activate() runs it directly. Other events,
    // such as deactivation, leave it alone.
    ActivationWatcher* watcher = onEveryActivation(form.get(), [&] { ++runs; });
    sendActivate(form.get());
    sendActivate(form.get());
    EXPECT_EQ(runs, 2);
    watcher->activate();
    EXPECT_EQ(runs, 3);
    QEvent other(QEvent::WindowDeactivate);
    QApplication::sendEvent(form.get(), &other);
    EXPECT_EQ(runs, 3);
}

TEST_F(WindowThemeTest, FirstShowingPaintsTheWindow) {
    int runs = 0;
    installWindowTheme(form.get(), byRule());
    onEveryActivation(form.get(), [&] { ++runs; });
    // A real show: activation comes from the platform later, so the loop pumps events up to 200
    // times until the watcher has run.
    form->show();
    for (int i = 0; i < 200 && runs == 0; ++i)
        QApplication::processEvents();
    EXPECT_GE(runs, 1);
    EXPECT_EQ(styledCtl("Label1(0)")->backColor(), G().SELWINBACK_COLOR);
    form->hide();
}

TEST_F(WindowThemeTest, ShowingWithoutActivationStillPaints) {
    int runs = 0;
    onEveryActivation(form.get(), [&] { ++runs; });
    // With this attribute the window may get no WindowActivate event, yet the watcher must still
    // run at each showing. The second round checks that a later showing counts again.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    for (int showing = 1; showing <= 2; ++showing) {
        form->show();
        for (int i = 0; i < 200 && runs < showing; ++i)
            QApplication::processEvents();
        EXPECT_GE(runs, showing);
        form->hide();
        // Events are pumped once after hiding, so the hide is handled before the next show.
        QApplication::processEvents();
    }
}

} // namespace
