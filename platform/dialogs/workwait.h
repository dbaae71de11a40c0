// The wait of a long picture command: its work off the window thread under a Cancel of its own while a
// wait box names the command and offers Cancel.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QLabel;
class QWidget;

namespace kv {

// Runs work off the window thread with a Cancel of its own (platform/system/cancel.h) in force, while a
// wait box with the text and a Cancel button shows through the dialogs layer (after a moment; a quick run
// shows none), holding back input to owner's window. The windows paint meanwhile. Cancel asks the work to
// stop and the call waits for it, input held back: true when the work ran to its end, false when the user
// cancelled it (what it made is then to be dropped). Failures of the work other than its Cancel reach the
// caller.
// Lays out a wait box: the program's title, a label (object name "WaitLabel", at least `labelWidth` wide)
// holding `text`, and a Cancel button ("CancelBtn") that rejects the box. Returns the label.
QLabel* layOutWaitBox(QDialog& box, const QString& objectName, const QString& text, int labelWidth);

bool runCancellable(const QString& text, QWidget* owner, const std::function<void()>& work);

} // namespace kv
