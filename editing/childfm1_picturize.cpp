// The picture window's Picturize: the cell size from its dialog, then the picture rebuilt from the pictures
// of the explorer's folder as one undoable edit.
#include "editing/pictrize1.h"
#include "editing/picturize.h"
#include "editor/childfm1.h"
#include "platform/dialogs/dialogs.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <QGuiApplication>
#include <cmath>

namespace kv {

void ChildFm1::PicturizeImage() {
    guarded([&] {
        Pictrize1 dialog(this);
        dialogs::execModal(dialog);
    });
    if (!DOPICTURIZE_FLG) return;

    const Kolvanex1* main = Kolvanex1::instance();
    const QString folder = main ? main->FILE_TRANSFER_PATH : QString();
    const QSize cell(PICTURIZE_SIZEW, static_cast<int>(std::nearbyint(PICTURIZE_SIZEH)));
    std::vector<PicturizeTile> tiles;
    QImage result;
    {
        // The run cannot be interrupted (the dialog warned of it): input waits until it ends.
        setPointers(true);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ChildFm1* w;
            ~Restore() {
                QGuiApplication::restoreOverrideCursor();
                w->setPointers(false);
            }
        } restore{this};
        guarded([&] {
            PicturizeTileOptions options;
            options.holdInput = true;
            tiles = picturizeTiles(folder, cell, options);
        });
        if (!tiles.empty()) guarded([&] { result = picturize(Image1->bitmap().image(), cell, tiles); });
    }
    if (tiles.empty()) {
        MsgBox(QStringLiteral("No Pictures to Build the Image from in the Folder - ") + folder);
        return;
    }
    if (result.isNull()) return;
    try {
        if (!G().UNDOOFF_FLG) SAVEUNDO_FLG = -1;
        ImageEdit edit(*this);
        // The picture keeps its depth: the layer converts the rebuilt pixels back.
        Image1->bitmap().setImage(result, Image1->bitmap().BitmapBits());
        MODIFIED_FLG = true;
    } catch (...) {
        // The picture stays as it was.
    }
    guarded([&] { SetMDILabels(); });
}

} // namespace kv
