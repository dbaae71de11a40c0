// The English text of an imaging error number, for the scanner's and the screen capture's messages.
#pragma once

#include <QString>

namespace kv {

// The text for 20000..20090 as the imaging layer names them; "" for every number the table does not
// list (20020, 20066 to 20069, and everything outside 20000..20090).
QString DecodeError(int nError);

} // namespace kv
