/*
 * Applies the colour scheme to a window and its named controls, and applies it again each time the
 * window becomes active. A ThemeMember names a control or control array and a kind; the kind's
 * rule gives the default settings and colour fields, which the member may override.
 * applyWindowTheme first colours the form itself and indexes its controls by name. It then applies
 * each member to every match, fits the title and captions, and finally runs the row's afterColors
 * hook. ActivationWatcher is parented to the window and calls its handler on each activation, plus
 * once after a show that brought no activation.
 */
#include "core/windowtheme.h"

#include "platform/widgets/captionfit.h"
#include "platform/widgets/titleroom.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "core/guard.h"

#include <QEvent>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace kv {

// These builders return the member itself, so calls can be chained, as in themeMember(n,
// k).without(ThemeBold).textFrom(f).
ThemeMember& ThemeMember::with(unsigned s) {
    settings |= s;
    return *this;
}

ThemeMember& ThemeMember::without(unsigned s) {
    settings &= ~s;
    return *this;
}

ThemeMember& ThemeMember::only(unsigned s) {
    settings = s;
    return *this;
}

// Naming an override colour also switches its setting on. A kind whose rule leaves the back colour
// off still gets it once backFrom is called.
ThemeMember& ThemeMember::backFrom(ColorField f) {
    back = f;
    settings |= ThemeBack;
    return *this;
}

ThemeMember& ThemeMember::textFrom(ColorField f) {
    text = f;
    settings |= ThemeText;
    return *this;
}

ThemeMember& ThemeMember::gradientFrom(ColorField f) {
    gradientEnd = f;
    settings |= ThemeGradientEnd;
    return *this;
}

// Gives each kind's default settings. A value outside the cases gives 0, so that member changes
// nothing.
unsigned ruleSettings(ThemeKind kind) {
    switch (kind) {
    case ThemeKind::Panel:
        return ThemeBack | ThemeText | ThemeGradientEnd;
    case ThemeKind::Label:
    case ThemeKind::Frame:
    case ThemeKind::CheckBox:
    case ThemeKind::OptionButton:
        return ThemeBack | ThemeText | ThemeBold | ThemeStyle3D;
    case ThemeKind::PlainLabel:
    case ThemeKind::EntryBox:
    case ThemeKind::DisplayBox:
        return ThemeBack | ThemeText | ThemeBold;
    case ThemeKind::List:
        return ThemeBack | ThemeText | ThemeBold | ThemeGridLines;
    case ThemeKind::TextButton:
        return ThemeBack | ThemeText | ThemeGradientEnd | ThemeBold | ThemeStyle3D;
    case ThemeKind::CommandButton:
        return ThemeBack | ThemeBold;
    case ThemeKind::TipArea:
        return ThemeBack | ThemeText;
    case ThemeKind::Splitter:
        return ThemeBack;
    }
    return 0;
}

ThemeMember themeMember(const QString& name, ThemeKind kind) {
    ThemeMember m;
    m.name = name;
    m.kind = kind;
    m.settings = ruleSettings(kind);
    return m;
}

namespace {

struct RuleColors {
    ColorField back = nullptr;
    ColorField text = nullptr;
    ColorField gradientEnd = nullptr;
};

// Gives each kind's default colour fields as pointers to members. Fields not listed stay null, and
// applyMember skips a null field unless the member supplies its own. CommandButton and Splitter
// get only a back colour.
RuleColors ruleColors(ThemeKind kind) {
    switch (kind) {
    case ThemeKind::Panel:
    case ThemeKind::Label:
        return {&ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR,
                &ColorScheme::SELWINGRAD_COLOR};
    case ThemeKind::Frame:
    case ThemeKind::CheckBox:
    case ThemeKind::OptionButton:
    case ThemeKind::PlainLabel:
        return {&ColorScheme::SELWINBACK_COLOR, &ColorScheme::SELWINTEXT_COLOR};
    case ThemeKind::EntryBox:
        return {&ColorScheme::ENTRYBACK_COLOR, &ColorScheme::ENTRYTEXT_COLOR};
    case ThemeKind::DisplayBox:
        return {&ColorScheme::DISPBACK_COLOR, &ColorScheme::DISPTEXT_COLOR};
    case ThemeKind::List:
        return {&ColorScheme::LISTBACK_COLOR, &ColorScheme::LISTTEXT_COLOR};
    case ThemeKind::TextButton:
        return {&ColorScheme::BTNBACK_COLOR, &ColorScheme::BTNTEXT_COLOR, &ColorScheme::BTNGRAD_COLOR};
    case ThemeKind::CommandButton:
        return {&ColorScheme::BTNBACK_COLOR};
    case ThemeKind::TipArea:
        return {&ColorScheme::TIPBACK_COLOR, &ColorScheme::TIPTEXT_COLOR};
    case ThemeKind::Splitter:
        return {&ColorScheme::MAINBACK_COLOR};
    }
    return {};
}

// "Name(7)" -> ("Name", 7); any other name -> (name, -1).
std::pair<QString, int> splitArrayName(const QString& name) {
    // For "Name(7)", open is 4 and mid(5, 7 − 4 − 2) = "7". The check open > 0 rejects a name that
    // is only "(3)". An index like "A(x)" or "A(-1)" keeps the whole name, with -1 as the index.
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0) {
            bool ok = false;
            const int index = name.mid(open + 1, name.size() - open - 2).toInt(&ok);
            if (ok && index >= 0) return {name.left(open), index};
        }
    }
    return {name, -1};
}

// The window's controls by designer name, arrays under their base name in index order.
class ControlIndex {
  public:
    explicit ControlIndex(QWidget* form) {
        const QWidget* window = form->window();
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Only widgets whose top-level window is this form's are indexed, so a dialog parented
            // to the form keeps its own colours.
            if (w->window() != window) continue; // controls of another window parented to this one
            const QString name = w->objectName();
            if (name.isEmpty()) continue;
            // Every name is also kept whole, so one array member such as "Text1(0)" can be themed
            // on its own.
            m_exact.insert(name, w);
            auto [base, index] = splitArrayName(name);
            if (index >= 0) m_arrays[base].push_back({index, w});
        }
        // Members are sorted by index number, so "Text1(10)" comes after "Text1(2)" whatever order
        // findChildren returned.
        for (auto& members : m_arrays)
            std::sort(members.begin(), members.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // The control of that name, or every member of the array of that name.
    std::vector<QWidget*> find(const QString& name) const {
        std::vector<QWidget*> found;
        // A name can match both a single control and an array base. Both are returned, with the
        // single control first.
        if (QWidget* w = m_exact.value(name)) found.push_back(w);
        const auto it = m_arrays.constFind(name);
        if (it != m_arrays.constEnd())
            for (const auto& member : *it)
                found.push_back(member.second);
        return found;
    }

  private:
    QHash<QString, QWidget*> m_exact;
    QHash<QString, std::vector<std::pair<int, QWidget*>>> m_arrays;
};

void applyMember(QWidget* w, const ThemeMember& m) {
    const Globals& g = G();
    const RuleColors rule = ruleColors(m.kind);
    // The member's own field takes precedence over its kind's default; when both are null, that
    // colour is not touched.
    const ColorField back = m.back ? m.back : rule.back;
    const ColorField text = m.text ? m.text : rule.text;
    const ColorField grad = m.gradientEnd ? m.gradientEnd : rule.gradientEnd;
    // g.*back reads the ColorScheme member that the field points to from the current globals, so
    // each call picks up the scheme as it stands now.
    if ((m.settings & ThemeBack) && back) guarded([&] { style::setBackColor(w, g.*back); });
    if ((m.settings & ThemeText) && text) guarded([&] { style::setTextColor(w, g.*text); });
    if ((m.settings & ThemeGradientEnd) && grad) guarded([&] { style::setGradientEndColor(w, g.*grad); });
    if (m.settings & ThemeBold) guarded([&] { style::setBold(w, g.BOLDFONT_FLG); });
    if (m.settings & ThemeStyle3D) guarded([&] { style::setTextStyle3D(w, g.LABELSTYLE_INDEX); });
    if (m.settings & ThemeGridLines)
        guarded([&] {
            // Grid lines are set only on a ShellList; any other widget with ThemeGridLines set is
            // left alone.
            if (auto* list = qobject_cast<ShellList*>(w)) list->setGridLines(g.GRIDLINES_FLG);
        });
}

} // namespace

void applyWindowTheme(QWidget* form, const ThemeMembers& row) noexcept {
    if (form) {
        const Globals& g = G();
        // The form itself always gets the selection-window colours, before any member can change
        // its controls.
        guarded([&] { style::setBackColor(form, g.SELWINBACK_COLOR); });
        guarded([&] { style::setTextColor(form, g.SELWINTEXT_COLOR); });
        guarded([&] {
            const ControlIndex controls(form);
            for (const ThemeMember& m : row.members)
                for (QWidget* w : controls.find(m.name))
                    applyMember(w, m);
        });
        // The whole title in the title bar of a window the user cannot widen, also for windows shown
        // without the modal road.
        if (form->isWindow() && form->minimumWidth() == form->maximumWidth())
            guarded([&] { makeRoomForTitle(*form); });
        // Bold type and a 3-D style widen the captions the design was drawn for.
        guarded([&] { design::fitCaptions(form); });
    }
    // afterColors runs even when form is null.
    if (row.afterColors) guarded(row.afterColors);
}

// ---- activation ----

ActivationWatcher::ActivationWatcher(QWidget* window, std::function<void()> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler)) {
    // The watcher is the window's child, so Qt destroys it along with the window.
    if (window) window->installEventFilter(this);
}

void ActivationWatcher::activate() {
    // Records that an activation happened, so the deferred run queued by a Show event does not run
    // the handler a second time.
    m_activatedSinceShow = true;
    if (m_handler) guarded(m_handler);
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate) {
            activate();
        } else if (event->type() == QEvent::Show && m_window->isWindow()) {
            // Once the showing has settled, a window that did not become active still gets its first run.
            m_activatedSinceShow = false;
            // A zero-delay timer runs once the pending events have been handled, including a
            // WindowActivate that follows the show. The handler then runs only if no activation
            // came in the meantime and the window is still visible.
            QTimer::singleShot(0, this, [this] {
                if (m_window && m_window->isVisible() && !m_activatedSinceShow) activate();
            });
        }
    }
    // The event is passed on to the base filter, so the window still receives and handles it as
    // usual.
    return QObject::eventFilter(watched, event);
}

ActivationWatcher* onEveryActivation(QWidget* window, std::function<void()> handler) {
    // When window is given, it becomes the watcher's parent and owns it.
    return new ActivationWatcher(window, std::move(handler));
}

ActivationWatcher* installWindowTheme(QWidget* form, ThemeMembers row) {
    // The row is moved into the lambda. Each activation re-applies the same members, but
    // applyWindowTheme reads the colours current at that moment.
    return onEveryActivation(form, [form, row = std::move(row)] { applyWindowTheme(form, row); });
}

} // namespace kv
