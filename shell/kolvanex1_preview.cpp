// The quick preview under the explorer's file list: its tool, the preview of a selected picture and a
// click on a preview.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/quickpreview.h"
#include "platform/view/imageview.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "core/guard.h"

namespace kv {

void Kolvanex1::LinkQuickPreview(ExplorerPanel& panel) {
    for (int index : {0, 1})
        connect(panel.Image1[static_cast<size_t>(index)], &ImageView::Click, this,
                [this, index] { Image1_Click(index); });
}

void Kolvanex1::ToggleQuickPicturePreview() {
    Globals& g = G();
    if (g.SHUTOFFBTN_FLG) return;
    TOOLBARBUSY_FLG = true;
    bool on = false;
    guarded([&] { on = ToolBarComp1->state(QStringLiteral("ID_QPictBtn")); });
    // The steps ignore their own failures.
    if (on)
        browse::switchPreviewOn(*explorer, g.CURFILE_PATH, g.LOAD_PAGE);
    else
        browse::switchPreviewOff(*explorer);
    TOOLBARBUSY_FLG = false;
}

void Kolvanex1::PreviewSelectedPicture() {
    // A load failure ends the list's selection handler, which reports nothing.
    if (G().QUICKVIEW_FLG) browse::previewPicture(*explorer, G().CURFILE_PATH);
}

void Kolvanex1::Image1_Click(int index) {
    guarded([&] { browse::clickPreview(*explorer, index); });
}

void Kolvanex1::FitPreviewZoom(short index) {
    browse::FitPreviewZoom(*explorer->Image1.at(static_cast<size_t>(index)));
}

} // namespace kv
