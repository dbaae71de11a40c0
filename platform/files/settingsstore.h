// The per-user settings store: named text values kept for the program outside its folder.
#pragma once

#include <QString>

namespace kv::settingsstore {

// "" when the value is absent.
QString value(const QString& name);
void setValue(const QString& name, const QString& text);

} // namespace kv::settingsstore
