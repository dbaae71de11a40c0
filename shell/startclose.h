// A close asked while the main window's start-up runs (a SIGTERM during one of its questions): the exit steps
// need what the start-up has not read yet (the program folder, the options), so the close waits for its end.
#pragma once

namespace kv::startclose {

// The start-up runs from begin() to end(); end() gives back whether a close was asked meanwhile.
void begin();
bool end();
// Whether the start-up runs now; hold() notes that a close was asked.
bool running();
void hold();

} // namespace kv::startclose
