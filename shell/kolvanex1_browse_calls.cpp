// Calls from the explorer into subsystems that arrive with their own work. Each is a seam: it does
// nothing until that subsystem fills it.
#include "shell/kolvanex1.h"

#include "browse/openfile.h"
#include "media/mediapanel.h"

namespace kv {

// The media tab plays the file.
void Kolvanex1::LoadMediaFile(const QString& WrkFilePath) {
    media->LoadMediaFile(WrkFilePath);
}

} // namespace kv
