// The frame window's tool collection: the tool band "ToolBar1", the menu bar "Menu1" with its nine menus,
// and three tools that stand on no bar.
#pragma once

#include "platform/files/shownname.h"
#include "platform/widgets/toolbars.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

inline const QString WINDOWLIST_CATEGORY = QStringLiteral("WindowList");
inline const QString WINDOWS_MENU = QStringLiteral("ID_mnuWindows");

// A child window's entry in the Windows menu. The entries form one exclusive group, so the tick
// follows the active window instead of staying on every window ever activated. The window's caption is the
// tool's id; the entry shows it escaped.
inline ToolDef windowListTool(const QString& caption) {
    return {caption,
            shownname::escaped(caption),
            ToolKind::StateButton,
            WINDOWLIST_CATEGORY,
            WINDOWLIST_CATEGORY,
            QString(),
            QStringLiteral("Check.BMP")};
}

// Every tool in collection order.
const std::vector<ToolDef>& frameToolTable();
// The band's items, left to right ("|" a separator).
const QStringList& frameBandItems();
// The menu bar's menus, left to right.
const QStringList& frameMenuBarItems();
// A menu or sub-menu with its entries ("-" a separator line).
struct FrameMenu {
    QString id;
    QStringList entries;
};
const std::vector<FrameMenu>& frameMenus();

// Fills the component: tools, band 1, menu bar 2 and the menus.
void defineFrameToolBar(ToolBarComp& bar);

} // namespace kv
