// The titles of the processing dialogs, which are also the names of their commands.
#pragma once

#include <QString>

namespace kv {

// The change dialog's title for a kind (CHG_*) and a filter family's dialog's (ops::FAM_*).
QString changeTitle(int kind);
QString filterTitle(int family);

} // namespace kv
