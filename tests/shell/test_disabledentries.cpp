// Disabled entries must look disabled: on every tool bar and in every menu of the main window and the
// picture frame, a disabled entry's text is drawn in a colour visibly apart from an enabled one's, in each
// colour scheme and text style the bars can be given.
#include "support/contrast.h"
#include "testenv.h"

#include "frame/frametoolbar.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "shell/maintoolbar.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace kv;

namespace {

// The colour a caption is drawn in: the commonest colour of the area (inside a button's border) is its
// background, and the caption's ink is the colour that stands out from it most.
QColor inkOf(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    // The area loses 3 px on every side, so a button's border is not counted, and is clipped to
    // the shot so that pixel() stays inside it: a 40 x 20 button at (10, 5) is read over 34 x 14
    // pixels from (13, 8). Every pixel is counted with its alpha forced to full, so colours that
    // differ only in alpha count as one.
    const QRect r = area.adjusted(3, 3, -3, -3).intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000u];
    // With most at -1 the first colour met always becomes the background. A tie keeps whichever
    // colour the hash yields first.
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    QColor ink = QColor::fromRgb(back);
    // Only a colour whose contrast with the background beats 1.0 can become the ink. When none
    // does, as on a plain area, the background itself is returned.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = kvtest::contrast(QColor::fromRgb(it.key()), QColor::fromRgb(back));
        if (c > best) {
            best = c;
            ink = QColor::fromRgb(it.key());
        }
    }
    return ink;
}

QImage shotOf(QWidget* w) {
    // Converted to RGB32 so that every grabbed widget is read in one pixel format.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A name for the trace, and a call that styles a component after its tools are defined and its
// window shown.
struct Scheme {
    const char* name;
    std::function<void(ToolBarComp&)> apply;
};

// Plain Qt look, the program's default scheme, a dark scheme, and relief captions on a shaded bar.
std::vector<Scheme> schemes() {
    return {
        {"unstyled", [](ToolBarComp&) {}},
        {"default scheme",
         [](ToolBarComp& c) {
             // A ColorScheme built afresh gives the scheme's own tool back and text colours.
             const ColorScheme fresh;
             c.setColors(toQColor(fresh.TOOLBACK_COLOR), toQColor(fresh.TOOLTEXT_COLOR));
         }},
        {"yellow on navy", [](ToolBarComp& c) { c.setColors(QColor(0, 0, 128), QColor(255, 255, 0)); }},
        {"relief on shaded",
         [](ToolBarComp& c) {
             c.setColors(QColor(192, 192, 192), QColor(0, 0, 0));
             c.setBarStyle(2);
             // Bars are numbered from 1 to barCount(), and each gets the same text style.
             for (int bar = 1; bar <= c.barCount(); ++bar)
                 c.setTextStyle3D(bar, 2);
         }},
    };
}

// A name for the trace, and a call that fills an empty component with one window's bars and menus.
struct Table {
    const char* name;
    std::function<void(ToolBarComp&)> define;
};

std::vector<Table> tables() {
    return {{"main window", [](ToolBarComp& c) { defineMainToolBar(c); }},
            {"picture frame", [](ToolBarComp& c) { defineFrameToolBar(c); }}};
}

bool isCaptioned(const ToolBarComp& c, const QString& id) {
    // A null definition means the id is unknown, and such an id never counts as captioned.
    const ToolDef* def = c.definition(id);
    return def && !def->caption.trimmed().isEmpty() && def->kind != ToolKind::Label &&
           def->kind != ToolKind::ComboBox && def->kind != ToolKind::TextEntry;
}

// Two distinct captioned tools of a list: the first is shown disabled, the second enabled.
std::optional<std::pair<QString, QString>> pickPair(const ToolBarComp& c, const QStringList& items,
                                                     bool menuEntries) {
    // found keeps the order of the list and skips repeats, so an id listed twice is never paired
    // with itself: items A, A, B give A off and B on.
    QStringList found;
    for (const QString& id : items) {
        if (found.contains(id)) continue;
        const ToolDef* def = c.definition(id);
        if (!def || def->caption.trimmed().isEmpty()) continue;
        // On a bar a tool must be captioned or be a menu; among menu entries any tool with a
        // non-blank caption will do.
        if (!menuEntries && !isCaptioned(c, id) && def->kind != ToolKind::Menu) continue;
        found << id;
        if (found.size() == 2) return std::make_pair(found[0], found[1]);
    }
    // Fewer than two distinct tools that qualify: the bar or menu is skipped.
    return std::nullopt;
}

void expectApart(const QColor& disabled, const QColor& enabled, const std::string& where) {
    // The two inks must differ by a contrast of at least 1.5.
    const double apart = kvtest::contrast(disabled, enabled);
    EXPECT_GE(apart, 1.5) << where << ": disabled " << disabled.name().toStdString() << ", enabled "
                          << enabled.name().toStdString();
}

class DisabledEntriesTest : public kvtest::ProgramFolderTest {};

TEST_F(DisabledEntriesTest, EveryBarAndMenuDrawsADisabledEntryApartFromAnEnabledOne) {
    for (const Table& table : tables())
        for (const Scheme& scheme : schemes()) {
            const std::string where = std::string(table.name) + ", " + scheme.name;
            SCOPED_TRACE(where);
            QMainWindow host;
            // The host owns the component, so each pass of the loop starts with a fresh one.
            auto* comp = new ToolBarComp(&host, QStringLiteral("ToolBarComp1"));
            table.define(*comp);
            // The window is made wide so that every tool of a bar can be laid out.
            host.resize(1600, 600);
            host.show();
            scheme.apply(*comp);
            int checked = 0;

            for (int bar = 1; bar <= comp->barCount(); ++bar) {
                const QStringList items = comp->barItems(bar);
                const auto pair = pickPair(*comp, items, false);
                if (!pair) continue;
                const auto [off, on] = *pair;
                for (const QString& id : {off, on}) {
                    // Without a picture the ink found is that of the caption.
                    comp->setPicture(id, QIcon()); // the caption alone, no picture beside it
                    comp->setVisible(id, true);
                }
                comp->setEnabled(off, false);
                comp->setEnabled(on, true);
                const std::string what = where + ", bar " + std::to_string(bar) + " (" + off.toStdString() +
                                         " off, " + on.toStdString() + " on)";
                // A bar with no tool bar of its own is drawn in the host's menu bar, and its
                // entries are measured there.
                if (QToolBar* tb = comp->toolBar(bar)) {
                    comp->setBarVisible(bar, true);
                    // The buttons are laid out before the grab, so their geometry matches the
                    // picture.
                    tb->adjustSize();
                    QToolButton* offButton = nullptr;
                    QToolButton* onButton = nullptr;
                    for (QAction* a : tb->actions()) {
                        auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(a));
                        if (!b) continue;
                        // If an id appears more than once on the bar, only its first button is
                        // measured.
                        if (a->objectName() == off && !offButton) offButton = b;
                        if (a->objectName() == on && !onButton) onButton = b;
                    }
                    ASSERT_NE(offButton, nullptr) << what;
                    ASSERT_NE(onButton, nullptr) << what;
                    // Button geometry is relative to the tool bar, the same frame as its grab.
                    const QImage shot = shotOf(tb);
                    expectApart(inkOf(shot, offButton->geometry()), inkOf(shot, onButton->geometry()), what);
                } else {
                    QMenuBar* mb = host.menuBar();
                    const QImage shot = shotOf(mb);
                    expectApart(inkOf(shot, mb->actionGeometry(comp->action(off))),
                                inkOf(shot, mb->actionGeometry(comp->action(on))), what);
                }
                ++checked;
            }

            // Positions run from 1 to count(); only ids that carry a menu are checked.
            for (int pos = 1; pos <= comp->count(); ++pos) {
                const QString menuId = comp->idAt(pos);
                QMenu* menu = comp->menu(menuId);
                if (!menu) continue;
                const auto pair = pickPair(*comp, comp->menuEntries(menuId), true);
                if (!pair) continue;
                const auto [off, on] = *pair;
                comp->setVisible(off, true);
                comp->setVisible(on, true);
                comp->setEnabled(off, false);
                comp->setEnabled(on, true);
                QAction* offAction = nullptr;
                QAction* onAction = nullptr;
                for (QAction* a : menu->actions()) {
                    if (a->objectName() == off && !offAction) offAction = a;
                    if (a->objectName() == on && !onAction) onAction = a;
                }
                const std::string what = where + ", menu " + menuId.toStdString() + " (" + off.toStdString() +
                                         " off, " + on.toStdString() + " on)";
                ASSERT_NE(offAction, nullptr) << what;
                ASSERT_NE(onAction, nullptr) << what;
                // The menu is sized to its entries before the grab, so action geometry matches the
                // picture.
                menu->adjustSize();
                const QImage shot = shotOf(menu);
                // The caption only: a state entry's tick box stands at the left.
                const QMargins tickColumn(28, 0, 0, 0);
                // Both captions are cut the same 28 px on the left, so the tick box of a state
                // entry is not read as ink.
                expectApart(inkOf(shot, menu->actionGeometry(offAction) - tickColumn),
                            inkOf(shot, menu->actionGeometry(onAction) - tickColumn), what);
                ++checked;
            }
            // Bars and menus compared together must number more than three for each window and
            // scheme, so a table whose pairs are mostly skipped fails.
            EXPECT_GT(checked, 3);
        }
}

} // namespace
