// A desktop logout ends the program with SIGTERM: caught here and handed to the window thread, where the
// program stops its work as Cancel does and closes as Exit does, so nothing is lost by it.
#pragma once

#include <functional>

class QObject;

namespace kv::termsignal {

// From now on a SIGTERM calls `onTerm` on `context`'s thread (through a pipe the handler writes one byte
// to, the only thing it does). A second call replaces the handler's target; `context` gone, the signal
// does nothing more.
void install(QObject* context, std::function<void()> onTerm);

} // namespace kv::termsignal
