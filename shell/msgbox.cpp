/*
 * Shows a message box and keeps its answer in the globals' MSG_ANSWER.
 */
#include "core/msgbox.h"

#include "core/globals.h"

namespace kv {

int MsgBox(const QString& text, int style, const QString& title) {
    const int answer = dialogs::messageBox(text, style, title);
    G().MSG_ANSWER = answer;
    return answer;
}

} // namespace kv
