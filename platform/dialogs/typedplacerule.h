// A file name the user typed without its folder into one of Qt's own dialogs (the print dialog's PDF file)
// is made whole before the dialog checks it, by the rule the main window gives: the program's one rule for
// typed places (core/typedplace.h), which this layer cannot reach itself.
#pragma once

#include <QString>
#include <functional>

namespace kv::dialogs {

// The typed name as a whole path; "" and a path from "/" stay as they are. Without a rule a name starts in
// newFileFolder().
QString wholeTypedPlace(const QString& typed);
void setTypedPlaceRule(std::function<QString(const QString&)> rule);

} // namespace kv::dialogs
