// Calls from the explorer into other subsystems: each hands the file or command to the subsystem's own
// code (the media tab, the open-file routing).
#include "shell/kolvanex1.h"

#include "browse/openfile.h"
#include "media/mediapanel.h"

namespace kv {

// The media tab plays the file.
void Kolvanex1::LoadMediaFile(const QString& WrkFilePath) {
    media->LoadMediaFile(WrkFilePath);
}

} // namespace kv
