// The window colour theme: every dialog paints itself in the user's colours, with bold type and the label
// style, each time it becomes the active window. A dialog describes its controls once (ThemeMembers); the
// values are read from the globals at every activation, so no window keeps a copy of the colours.
#pragma once

#include "core/globals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace kv {

// Kinds of control in a dialog; each has its rule of which global gives which setting.
enum class ThemeKind {
    Panel, // full-window gradient panel: dialog back, text, gradient end
    Label, // the program's label: dialog back, text, bold, 3-D style (gradient end on request)
    Frame, // frame, check box, option button: dialog back, text, bold, 3-D style where the control has it
    CheckBox,
    OptionButton,
    PlainLabel, // a label outside a tip area: dialog back, text, bold
    EntryBox,   // entry colours and bold
    DisplayBox, // read-only box showing a value: display colours and bold
    List,       // list box, combo box, shell tree and file list: list colours and bold; file list grid lines
    TextButton, // button colours, gradient end, bold, 3-D style
    CommandButton, // plain command button: button back colour and bold
    TipArea,       // tip picture box and the plain labels on it: tip colours (bold on request)
    Splitter,      // main back colour
};

// The settings the theme can write.
enum ThemeSetting : unsigned {
    ThemeBack = 1,
    ThemeText = 2,
    ThemeGradientEnd = 4,
    ThemeBold = 8,
    ThemeStyle3D = 16,
    ThemeGridLines = 32, // shell file lists
    ThemeAll = 63,
};

using ColorField = VbColor ColorScheme::*;

// One row entry: a control (or every member of a control array) with the settings its window writes.
struct ThemeMember {
    QString name; // designer name; "Label1" also names every member "Label1(n)", in index order
    ThemeKind kind = ThemeKind::Label;
    unsigned settings = 0; // the settings written; from ruleSettings(kind) unless changed below
    // Colours taken from another field than the rule's (null: by the rule).
    ColorField back = nullptr;
    ColorField text = nullptr;
    ColorField gradientEnd = nullptr;

    ThemeMember& with(unsigned s);
    ThemeMember& without(unsigned s);
    ThemeMember& only(unsigned s);
    // These also switch the setting on.
    ThemeMember& backFrom(ColorField f);
    ThemeMember& textFrom(ColorField f);
    ThemeMember& gradientFrom(ColorField f);
};

// The settings the rule writes for a kind when the window's row says "by the rule".
unsigned ruleSettings(ThemeKind kind);

// An entry by the rule for its kind; adjust with with/without/only and the colour overrides.
ThemeMember themeMember(const QString& name, ThemeKind kind);

// A window's row: its controls in the order they are painted (panel first, text buttons after the others),
// and the work it does after the colours.
struct ThemeMembers {
    ThemeMembers() = default;
    ThemeMembers(std::vector<ThemeMember> controls, std::function<void()> after = {})
        : members(std::move(controls)), afterColors(std::move(after)) {}

    std::vector<ThemeMember> members;
    std::function<void()> afterColors; // runs last, whatever failed before
};

// Paints a window now: the form's back and text colour, then every member in order. Each assignment is tried
// on its own; a missing control or a refused value is skipped silently. Never throws.
void applyWindowTheme(QWidget* form, const ThemeMembers& row) noexcept;

// Runs a handler every time a window becomes the active window, its first showing included. A window that
// is shown without becoming active (some window managers keep the focus elsewhere) still gets the handler
// once for that showing. The watcher is a child of the window.
class ActivationWatcher : public QObject {
    Q_OBJECT
  public:
    ActivationWatcher(QWidget* window, std::function<void()> handler);

    // Runs the handler as an activation does (tests, or a window that activates itself by code).
    void activate();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> m_window;
    std::function<void()> m_handler;
    bool m_activatedSinceShow = false;
};

// Watches a window's activations with any handler (a dialog's own Form_Activate).
ActivationWatcher* onEveryActivation(QWidget* window, std::function<void()> handler);

// Watches a window's activations and applies the theme with its row at each one.
ActivationWatcher* installWindowTheme(QWidget* form, ThemeMembers row);

// The rows of the dialogs that paint themselves by this theme. A dialog with steps of its own after the
// colours (focus, a first-time refresh) passes them in; they run last, whatever failed before.
ThemeMembers AddShape1ThemeRow(std::function<void()> ownSteps = {});
ThemeMembers AddText1ThemeRow(std::function<void()> ownSteps = {});
ThemeMembers GetURL1ThemeRow();
ThemeMembers ListForm1ThemeRow();
ThemeMembers NewSize1ThemeRow(std::function<void()> ownSteps = {});
ThemeMembers NewValue1ThemeRow(std::function<void()> ownSteps = {});
ThemeMembers NewWin1ThemeRow(std::function<void()> ownSteps = {});
ThemeMembers NewWin2ThemeRow();
ThemeMembers Pictrize1ThemeRow(std::function<void()> ownSteps = {});

} // namespace kv
