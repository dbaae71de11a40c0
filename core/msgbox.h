// Message boxes of the program: the answer is kept in MSG_ANSWER.
#pragma once

#include "platform/dialogs/dialogs.h"

namespace kv {

int MsgBox(const QString& text, int style = dialogs::OKOnly, const QString& title = dialogs::DEFAULT_TITLE);

} // namespace kv
