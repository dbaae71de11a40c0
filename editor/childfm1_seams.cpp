// Calls of the picture window into the internet-address list. Each notes its name in `seams` as well, so
// tests can follow the call.
#include "editor/childfm1.h"

#include "frame/geturl1.h"

namespace kv {

void ChildFm1::RemoveFailedAddress(const QString& address) {
    seamReached(QStringLiteral("RemoveFailedAddress ") + address);
    // The list is there only through its dialog: loaded unseen when it is not open.
    GetURL1& dialog = GetURL1::load();
    if (dialog.entries().isEmpty()) return;
    dialog.removeAddress(address);
    // Unloading writes the list back.
    dialog.unload();
}

} // namespace kv
