// Calls of the picture window into work that arrives with its own issue: drawing and the internet-address
// list. Each notes that it was reached until that work fills it.
#include "editor/childfm1.h"

#include "frame/geturl1.h"

namespace kv {

// Drawing with the mouse and draw mode.
void ChildFm1::DrawMouseDown(int button, int shift, double x, double y) {
    seamReached(QStringLiteral("DrawMouseDown %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y));
}
void ChildFm1::DrawMouseMove(int button, int shift, double x, double y) {
    seamReached(QStringLiteral("DrawMouseMove %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y));
}
void ChildFm1::DrawMouseUp(int button, int shift, double x, double y) {
    seamReached(QStringLiteral("DrawMouseUp %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y));
}
void ChildFm1::mnuDrawDisable_Click() {
    seamReached(QStringLiteral("mnuDrawDisable_Click"));
    DRAWMODE_FLG = false;
}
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
