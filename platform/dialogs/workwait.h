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
// The same for work that cannot stop before its end (a save): the box shows no Cancel and Escape does
// nothing; a close or Exit meanwhile is held until the work has ended, and said.
void runToItsEnd(const QString& text, QWidget* owner, const std::function<void()>& work);

// A window's close while work runs (the work of `within`, none: all of it). True when the close is to
// wait (the event ignored). The user is asked whether to cancel the work that can stop, and No keeps the
// window with its work; the work that cannot stop now is said; once all of it has ended the window's
// close() comes again. `ask` false (a logout): stopped unasked, nothing said. `verb` ends the question
// ("Exit"), `closing` names what closes ("The Program"); `held` is the window's flag that a close waits.
bool holdCloseForWork(QWidget& window, const QObject* within, bool ask, const QString& verb, const QString& closing,
                      bool& held);

} // namespace kv
