// The per-user settings store: named text values kept for the program outside its folder.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace kv::settingsstore {

// "" when the value is absent.
QString value(const QString& name);
void setValue(const QString& name, const QString& text);

// The program's settings in `scope` (with the fallbacks QSettings reads), or null when one of the files
// it would read is no regular file or is larger than a list file may be: a FIFO would hold the caller in
// QSettings' open until some writer came. A refused store is neither read nor written.
std::unique_ptr<QSettings> open(QSettings::Scope scope = QSettings::UserScope);

} // namespace kv::settingsstore
