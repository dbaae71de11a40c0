// The main window's tool collection, bars and menus.
#pragma once

#include "platform/widgets/toolbars.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// Tool ids in collection order (position = index + 1).
const QStringList& mainToolIds();

// Every tool of the main tool bar in collection order, as the component is filled with it.
const std::vector<ToolDef>& mainToolTable();

// The five menus of the menu bar and their entries ("-" a separator line).
struct MainMenu {
    QString id;
    QStringList entries;
};
const std::vector<MainMenu>& mainMenus();

// Fills the main tool bar component with its tools, the eight bars and the menus.
void defineMainToolBar(ToolBarComp& bar);

// The file-dependent tools switched together by DisableSelectMenus and EnableSelectMenus.
const QStringList& fileDependentTools();

// Whether a tool click would start a second long run while a thumbnail generation or a disk search
// is going on; such a click is ignored. During a generation the thumbnail tools are its stop request.
bool startsNestedRun(const QString& id, bool thumbnailsRunning, bool searching);

} // namespace kv
