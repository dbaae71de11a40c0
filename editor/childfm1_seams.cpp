// Calls of the picture window into work that arrives with its own issue: the save dialog, view modes,
// drawing, conversion, screen capture, animation playback and the internet-address list. Each
// notes that it was reached until that work fills it.
#include "editor/childfm1.h"

namespace kv {

void ChildFm1::ConvertPictureFile(const QString& path) {
    seamReached(QStringLiteral("ConvertPictureFile ") + path);
}
void ChildFm1::ScreenCapture() {
    seamReached(QStringLiteral("ScreenCapture"));
}
void ChildFm1::StartAnimation() {
    seamReached(QStringLiteral("StartAnimation"));
}
// The save dialog (picture file commands).
ChildFm1::SaveOutcome ChildFm1::SavePictureAs() {
    seamReached(QStringLiteral("SavePictureAs"));
    return SaveOutcome::Cancelled;
}
// View modes.
void ChildFm1::MagnifyingGlass() {
    seamReached(QStringLiteral("MagnifyingGlass"));
}
void ChildFm1::StopMagnifyingGlass() {
    seamReached(QStringLiteral("StopMagnifyingGlass"));
}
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
}

} // namespace kv
