// Calls of the picture window into work that arrives with its own issue: the undo file stack, the save
// question at closing, conversion, screen capture, animation playback and the internet-address list. Each
// notes that it was reached until that work fills it.
#include "editor/childfm1.h"

#include "frame/geturl1.h"

namespace kv {

void ChildFm1::CreateUndoFolder() {
    seamReached(QStringLiteral("CreateUndoFolder"));
}
void ChildFm1::ClearUndoNames() {
    seamReached(QStringLiteral("ClearUndoNames"));
}
void ChildFm1::DeleteUndoFiles() {
    seamReached(QStringLiteral("DeleteUndoFiles"));
}
void ChildFm1::AskToSaveChanges() {
    seamReached(QStringLiteral("AskToSaveChanges"));
}
void ChildFm1::ConvertPictureFile(const QString& path) {
    seamReached(QStringLiteral("ConvertPictureFile ") + path);
}
void ChildFm1::ScreenCapture() {
    seamReached(QStringLiteral("ScreenCapture"));
}
void ChildFm1::StartAnimation() {
    seamReached(QStringLiteral("StartAnimation"));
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
