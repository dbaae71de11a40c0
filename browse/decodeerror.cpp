// Imaging error texts.
#include "browse/decodeerror.h"

#include "platform/imaging/imaging.h"

namespace kv {

QString DecodeError(int nError) {
    // The layer keeps the one table of texts; above 20090 it has texts of its own that do not belong here.
    if (nError < 20000 || nError > 20090) return {};
    return imagingErrorText(nError);
}

} // namespace kv
