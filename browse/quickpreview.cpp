// The quick preview's steps on the explorer's preview panes and controls.
#include "browse/quickpreview.h"

#include "browse/explorerpanel.h"
#include "platform/view/imageview.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"

#include <algorithm>
#include <cmath>

namespace kv::browse {

std::optional<int> previewZoom(float ctlW, float ctlH, int bmpW, int bmpH) {
    // Without a picture there is nothing to fit (and nothing to divide by).
    if (bmpW <= 0 || bmpH <= 0) return std::nullopt;
    const float w = static_cast<float>(bmpW);
    const float h = static_cast<float>(bmpH);
    if (ctlH > h && ctlW > w) return std::nullopt;
    const float ratio = bmpW >= bmpH ? ctlW / w : ctlH / h;
    return static_cast<int>(std::floor(ratio * 100.0f));
}

void FitPreviewZoom(ImageView& view) {
    const auto zoom = previewZoom(static_cast<float>(pixelsToTwips(view.width())),
                                  static_cast<float>(pixelsToTwips(view.height())), view.BitmapWidth(),
                                  view.BitmapHeight());
    if (zoom) view.setPaintZoomFactor(*zoom);
}

void switchPreviewOn(ExplorerPanel& panel, const QString& path, int page) {
    Globals& g = G();
    guarded([&] { panel.setPreviewPaneLocked(1, false); });
    for (int index : {0, 1}) {
        guarded([&] {
            panel.setPreviewPaneWidthTwips(index, panel.listPaneWidthTwips() / 2);
            panel.setPreviewPaneHeightTwips(index, PREVIEW_PANE_HEIGHT);
        });
    }
    ImageView& first = *panel.Image1[0];
    guarded([&] {
        try {
            first.bitmap().Load(path, 0, std::max(page, 1), 1);
        } catch (...) {
            // A file that does not load shows an empty preview, not the last picture of another file.
            first.setBitmap(0);
            throw;
        }
    });
    for (ImageView* view : panel.Image1)
        guarded([&] { view->setPaintSizeMode(PAINTSIZE_STRETCH); });
    guarded([&] { first.show(); });
    guarded([&] { FitPreviewZoom(first); });
    g.QUIKPICT_FLG = false;
    g.QUICKVIEW_FLG = true;
}

void switchPreviewOff(ExplorerPanel& panel) {
    Globals& g = G();
    guarded([&] { panel.setPreviewPaneHeightTwips(0, 0); });
    guarded([&] { panel.setPreviewPaneLocked(0, true); });
    guarded([&] { panel.setPreviewPaneHeightTwips(1, 0); });
    guarded([&] { panel.setPreviewPaneLocked(0, false); });
    for (ImageView* view : panel.Image1)
        guarded([&] { view->hide(); });
    // The closed row stays shut until the preview opens it again.
    guarded([&] { panel.setPreviewPaneLocked(1, true); });
    g.QUIKPICT_FLG = false;
    g.QUICKVIEW_FLG = false;
}

void previewPicture(ExplorerPanel& panel, const QString& path) {
    Globals& g = G();
    if (g.QUIKPICT_FLG) {
        ImageView& view = *panel.Image1[0];
        // The selection asks for the control's default page, which is the file's first.
        view.bitmap().Load(path, 0, 1, 1);
        view.show();
        g.QUIKPICT_FLG = false;
        if (view.PaintSizeMode() != PAINTSIZE_STRETCH) FitPreviewZoom(view);
    } else {
        ImageView& view = *panel.Image1[1];
        view.bitmap().Load(path, 0, 1, 1);
        view.show();
        if (view.PaintSizeMode() != PAINTSIZE_STRETCH) FitPreviewZoom(view);
        g.QUIKPICT_FLG = true;
    }
}

void clickPreview(ExplorerPanel& panel, int index) {
    ImageView& view = *panel.Image1.at(static_cast<size_t>(index));
    if (view.PaintSizeMode() == PAINTSIZE_STRETCH) {
        view.setPaintSizeMode(PAINTSIZE_NORMAL);
        FitPreviewZoom(view);
    } else {
        view.setPaintSizeMode(PAINTSIZE_STRETCH);
    }
}

} // namespace kv::browse
