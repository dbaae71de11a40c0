// The colour rows of the nine picture dialogs: for every control each dialog paints, which settings it
// takes and from where, and which controls keep what they were designed with.
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/windowtheme.h"
#include "testenv.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Control kinds the table can build. The Plain kinds are stock Qt widgets rather than the styled
// classes, so for them style::styled may return null, and the 3D and gradient checks at the end of
// the test are then skipped.
enum class Ctl { Panel, Label, PlainLabel, Frame, Check, Option, List, Combo, Entry, Button, PlainButton };

// The widget is owned by parent and goes when the form does. The object name is what findChild
// uses to find it again, before and after theming. Every Ctl value has a case, so w is set before
// setObjectName.
QWidget* makeControl(Ctl kind, QWidget* parent, const QString& name) {
    QWidget* w = nullptr;
    switch (kind) {
    case Ctl::Panel:
        w = new GradientPanel(parent);
        break;
    case Ctl::Label:
        w = new StyledLabel(QStringLiteral("Label"), parent);
        break;
    case Ctl::PlainLabel:
        w = new QLabel(QStringLiteral("Label"), parent);
        break;
    case Ctl::Frame:
        w = new StyledFrame(QStringLiteral("Frame"), parent);
        break;
    case Ctl::Check:
        w = new StyledCheckBox(QStringLiteral("Check"), parent);
        break;
    case Ctl::Option:
        w = new StyledOptionButton(QStringLiteral("Option"), parent);
        break;
    case Ctl::List:
        w = new QListWidget(parent);
        break;
    case Ctl::Combo:
        w = new QComboBox(parent);
        break;
    case Ctl::Entry:
        w = new QLineEdit(parent);
        break;
    case Ctl::Button:
        w = new TextButton(QStringLiteral("OK"), parent);
        break;
    case Ctl::PlainButton:
        w = new QPushButton(QStringLiteral("OK"), parent);
        break;
    }
    w->setObjectName(name);
    return w;
}

// What one control must show after its dialog's activation; null fields keep the design.
struct Expect {
    const char* name;
    Ctl kind;
    ColorField back = nullptr;
    ColorField text = nullptr;
    ColorField gradientEnd = nullptr;
    // False does not mean "not bold": the test then expects whatever boldness the control had
    // before the theme ran (see the bold check below).
    bool bold = false;
    // True expects the label style set in SetUp (TextLoweredHeavy); false expects the 3D style the
    // control was created with.
    bool style3D = false;
};

using S = ColorScheme;
// Short names for the scheme members the rows use: SB/ST/SG are the window back, text and gradient
// colours, LB/LT the list ones, EB/ET the entry ones, and BB/BT/BG the button ones.
constexpr ColorField SB = &S::SELWINBACK_COLOR, ST = &S::SELWINTEXT_COLOR, SG = &S::SELWINGRAD_COLOR,
                     LB = &S::LISTBACK_COLOR, LT = &S::LISTTEXT_COLOR, EB = &S::ENTRYBACK_COLOR,
                     ET = &S::ENTRYTEXT_COLOR, BB = &S::BTNBACK_COLOR, BT = &S::BTNTEXT_COLOR,
                     BG = &S::BTNGRAD_COLOR;

// row receives a callback standing for the dialog's own steps and returns the ThemeMembers to
// apply. hasOwnSteps says whether that callback must run exactly once. Dialogs without own steps
// wrap their no-argument row in a lambda that ignores the callback.
struct DialogRow {
    const char* dialog;
    std::function<ThemeMembers(std::function<void()>)> row;
    bool hasOwnSteps;
    std::vector<Expect> controls;
};

// Each dialog's Frame1 panel takes the window back, text and gradient-end colours, with designed
// boldness and 3D style.
const Expect PANEL{"Frame1", Ctl::Panel, SB, ST, SG};
// These helpers give the usual row for each kind. Labels, checks, lists and entries take their
// colours and bold but no gradient end; buttons also take the button gradient. buttonOwnText keeps
// the designed text colour.
Expect label(const char* n, bool style3D = true) {
    return {n, Ctl::Label, SB, ST, nullptr, true, style3D};
}
Expect check(const char* n, bool style3D = true) {
    return {n, Ctl::Check, SB, ST, nullptr, true, style3D};
}
Expect list(const char* n, Ctl kind = Ctl::List) {
    return {n, kind, LB, LT, nullptr, true};
}
Expect entry(const char* n) {
    return {n, Ctl::Entry, EB, ET, nullptr, true};
}
Expect button(const char* n) {
    return {n, Ctl::Button, BB, BT, BG, true, true};
}
Expect buttonOwnText(const char* n) {
    return {n, Ctl::Button, BB, nullptr, BG, true, true};
}

// There is one row per dialog. An entry with only a name and kind expects that control to be left
// exactly as created: no colour, no bold, no 3D style and no gradient end.
const DialogRow ROWS[] = {
    {"AddShape1",
     AddShape1ThemeRow,
     true,
     {PANEL,
      label("Label1(0)"),
      label("Label1(3)"),
      {"Frame2(0)", Ctl::Frame, SB, ST, nullptr, true, false},
      {"Frame2(1)", Ctl::Frame, SB, ST, nullptr, true, false},
      {"RDINSTYLE(0)", Ctl::Option, SB, ST, nullptr, true, false},
      {"RDINSTYLE(2)", Ctl::Option, SB, ST, nullptr, true, false},
      {"RDOUTSTYLE(1)", Ctl::Option, SB, ST, nullptr, true, false},
      list("List1"),
      entry("Text1(0)"),
      entry("Text1(1)"),
      buttonOwnText("OKBtn"),
      buttonOwnText("CancelBtn"),
      buttonOwnText("HelpBtn"),
      {"ShapeClrBtn", Ctl::Button},
      {"BorderClrBtn", Ctl::Button}}},
    {"AddText1",
     AddText1ThemeRow,
     true,
     {PANEL,
      label("Label1(0)", false),
      label("Label1(4)", false),
      check("CHKRECTANGLE", false),
      list("List1"),
      {"Text1", Ctl::Entry, EB},
      button("OKBtn"),
      button("CancelBtn"),
      button("HelpBtn"),
      {"FontBtn", Ctl::Button},
      {"RectClrBtn", Ctl::Button}}},
    {"GetURL1",
     [](std::function<void()>) { return GetURL1ThemeRow(); },
     false,
     {PANEL,
      list("List1"),
      entry("Text1"),
      {"OpenBtn", Ctl::Button, BB, nullptr, BG, true, false},
      {"ExitBtn", Ctl::Button, BB, nullptr, BG, true, false}}},
    {"ListForm1",
     [](std::function<void()>) { return ListForm1ThemeRow(); },
     false,
     {PANEL,
      {"Label1", Ctl::Label, SB, ST, SG, true, true},
      list("List1"),
      buttonOwnText("OKBtn"),
      buttonOwnText("CancelBtn"),
      buttonOwnText("HelpBtn")}},
    {"NewSize1",
     NewSize1ThemeRow,
     true,
     {PANEL,
      {"Frame2(0)", Ctl::Frame, SB, ST, nullptr, true, true},
      {"Frame2(1)", Ctl::Frame, SB, ST, nullptr, true, true},
      check("CHKASPECT"),
      check("CHKRESAMPLE"),
      entry("TxtHeight1"),
      entry("TxtWidth1"),
      button("OKBtn"),
      button("CancelBtn"),
      button("HelpBtn")}},
    {"NewValue1",
     NewValue1ThemeRow,
     true,
     {PANEL,
      label("Label1"),
      label("NewValueTitle"),
      check("CHKRESIZE"),
      button("OKBtn"),
      button("CancelBtn"),
      {"NewValueBox", Ctl::Entry}}},
    {"NewWin1",
     NewWin1ThemeRow,
     true,
     {PANEL,
      label("Label1(0)"),
      label("Label1(2)"),
      check("CHKFRAME"),
      {"CMBFORMAT", Ctl::Combo, EB, ET, nullptr, true},
      entry("Text1(0)"),
      entry("Text1(1)"),
      buttonOwnText("OKBtn"),
      buttonOwnText("CancelBtn"),
      buttonOwnText("HelpBtn")}},
    {"NewWin2",
     [](std::function<void()>) { return NewWin2ThemeRow(); },
     false,
     {{"Frame1", Ctl::Panel},
      {"Label1", Ctl::PlainLabel, SB, ST, nullptr, true},
      check("CHKBORDER", false),
      list("CMBSTYLE", Ctl::Combo),
      list("CMBINNER", Ctl::Combo),
      list("CMBOUTER", Ctl::Combo),
      button("ColorBtn(0)"),
      button("ColorBtn(5)"),
      button("OKBtn")}},
    {"Pictrize1",
     Pictrize1ThemeRow,
     true,
     {{"Frame1", Ctl::Panel, SB, ST},
      {"Label1(0)", Ctl::PlainLabel, SB, ST, nullptr, true},
      {"Label1(2)", Ctl::PlainLabel, SB, ST, nullptr, true},
      entry("Text1(0)"),
      entry("Text1(1)"),
      {"OKBtn", Ctl::PlainButton, BB, nullptr, nullptr, true},
      {"HelpBtn", Ctl::PlainButton, BB, nullptr, nullptr, true}}},
};

// SetUp gives every scheme field a distinct colour, so a control painted from the wrong field
// shows a different value. For example, field 0 is (7,240,13) and field 1 is (16,233,18). Bold on
// and the heavy label style let the checks tell the theme's values from the design.
class DialogRowTest : public kvtest::ProgramFolderTest, public ::testing::WithParamInterface<DialogRow> {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        auto fields = G().fields();
        for (int i = 0; i < ColorScheme::COUNT; ++i)
            *fields[i] = rgbColor(7 + i * 9, 240 - i * 7, 13 + i * 5);
        G().BOLDFONT_FLG = true;
        G().LABELSTYLE_INDEX = TextLoweredHeavy;
    }
};

// The test builds the form from the row's controls and records each control's design before
// theming. It then applies the theme and checks every control against its Expect, falling back to
// the recorded design where a field is null or false.
TEST_P(DialogRowTest, EachControlTakesItsSettingsAndNoOthers) {
    const DialogRow& d = GetParam();
    QDialog form;
    form.setObjectName(QLatin1String(d.dialog));
    for (const Expect& e : d.controls)
        makeControl(e.kind, &form, QLatin1String(e.name));
    struct Design {
        QColor back, text;
        bool bold;
        // This holds -1 for a widget that is not a StyledControl, so such widgets have no 3D style
        // to compare.
        int style3D;
    };
    std::map<QString, Design> design;
    for (const Expect& e : d.controls) {
        QWidget* w = form.findChild<QWidget*>(QLatin1String(e.name));
        const StyledControl* s = style::styled(w);
        design[e.name] = {style::backColor(w), style::textColor(w), style::isBold(w),
                          s ? s->textStyle3D() : -1};
    }
    int ownSteps = 0;
    // Every row with own steps has an OKBtn, so the callback can check that the button colours
    // were already applied when those steps run.
    ThemeMembers row = d.row([&] {
        ++ownSteps;
        // The colours are in place when a dialog's own steps run.
        EXPECT_EQ(style::backColor(form.findChild<QWidget*>("OKBtn")), toQColor(G().BTNBACK_COLOR));
    });
    applyWindowTheme(&form, row);
    // The own steps must run once for dialogs that have them and never for the others.
    EXPECT_EQ(ownSteps, d.hasOwnSteps ? 1 : 0);
    EXPECT_EQ(form.palette().color(QPalette::Window), toQColor(G().SELWINBACK_COLOR));

    for (const Expect& e : d.controls) {
        SCOPED_TRACE(e.name);
        QWidget* w = form.findChild<QWidget*>(QLatin1String(e.name));
        const Design& before = design.at(e.name);
        // Colours are compared through name(), the #rrggbb form, so only the red, green and blue
        // values count.
        EXPECT_EQ(style::backColor(w).name(), (e.back ? toQColor(G().*e.back) : before.back).name());
        EXPECT_EQ(style::textColor(w).name(), (e.text ? toQColor(G().*e.text) : before.text).name());
        // Bold is only ever expected to be on or unchanged here; the case where the theme turns
        // bold off is covered by DialogRowBold.
        EXPECT_EQ(style::isBold(w), e.bold ? true : before.bold);
        if (const StyledControl* s = style::styled(w)) {
            EXPECT_EQ(s->textStyle3D(), e.style3D ? int(TextLoweredHeavy) : before.style3D);
            // A gradient end is present exactly when the row names one, and it must then equal
            // that scheme field's value.
            EXPECT_EQ(s->hasGradientEnd(), e.gradientEnd != nullptr);
            if (e.gradientEnd) {
                EXPECT_EQ(s->gradientEndColor(), G().*e.gradientEnd);
            }
        }
    }
}

// Each instance is named after its dialog, so a failure names the dialog, for example
// .../AddShape1.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogRowTest, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<DialogRow>& info) {
                             return std::string(info.param.dialog);
                         });

class DialogRowBold : public kvtest::ProgramFolderTest {};

// With bold off, bold designed into a control is taken away.
TEST_F(DialogRowBold, OffRemovesDesignedBold) {
    G().BOLDFONT_FLG = false;
    QDialog form;
    // The static casts hold because makeControl builds a TextButton for Ctl::Button and a
    // StyledLabel for Ctl::Label.
    auto* ok = static_cast<TextButton*>(makeControl(Ctl::Button, &form, "OKBtn"));
    auto* label = static_cast<StyledLabel*>(makeControl(Ctl::Label, &form, "Label1"));
    ok->setBold(true);
    label->setBold(true);
    applyWindowTheme(&form, ListForm1ThemeRow());
    EXPECT_FALSE(ok->bold());
    EXPECT_FALSE(label->bold());
}

} // namespace
