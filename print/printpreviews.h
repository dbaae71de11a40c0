// What a layout pass needs of each picture: its size and depth from the file header and a copy small
// enough for the page preview. The copies are made on a worker pool, and a file unchanged since the last
// pass is not read again.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::printpreviews {

struct Preview {
    int error = 0; // 0, or the imaging layer's error number: the picture cannot be printed; 32755: not
                   // made, the pass was cancelled
    int width = 0, height = 0, bits = 0;
    QImage image; // at most PREVIEW_EDGE on its longer side
};

// The longer side of a preview copy in pixels: sharp in the page preview on any screen.
inline constexpr int PREVIEW_EDGE = 400;

// The previews of the files, in order. Runs the decoding on the global thread pool and returns when all
// are done; answers of earlier calls are reused while a file's size and time stay the same. Under a
// cancelled run (platform/system/cancel.h) the previews not begun are not made (error 32755); those made
// are kept for the next call.
std::vector<Preview> load(const QStringList& paths);

// Forgets every kept preview.
void clearCache();

} // namespace kv::printpreviews
