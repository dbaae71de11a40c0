// Calls from the explorer into subsystems that arrive with their own work. Each is a seam: it does
// nothing until that subsystem fills it.
#include "shell/kolvanex1.h"

#include "browse/openfile.h"

namespace kv {

// The frame window shown modeless; its activation opens CURFILE_PATH in a new window.
void Kolvanex1::ShowFrameWindow() {}

// The frame window takes the focus; its activation opens a waiting CURFILE_PATH.
void Kolvanex1::FocusFrameWindow() {}

// The frame's window list: the first window captioned with the text takes the focus.
bool Kolvanex1::FocusWindowByCaption(const QString& caption) {
    return browse::focusWindowByCaption(caption);
}

// The media tab plays the file.
void Kolvanex1::LoadMediaFile(const QString& WrkFilePath) {
    Q_UNUSED(WrkFilePath);
}

// The unzip command on CURFILE_PATH.
void Kolvanex1::UnzipFile() {}

// The thumbnail view of the list's folder and pattern.
void Kolvanex1::GenerateThumbnails() {}

// The quick preview's step for a selected picture; it acts only while the preview is on.
void Kolvanex1::PreviewSelectedPicture() {}

} // namespace kv
