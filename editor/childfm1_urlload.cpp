// Notices of a picture loading from an internet address: its completion shows the picture, a failure is
// reported as a failure (never the "loading" notice), and the window's hourglass ends with the first paint.
#include "editor/childfm1.h"

#include "frame/mdiform1.h"
#include "platform/view/imageview.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QFrame>

namespace kv {

void ChildFm1::Image1_ReadyStateChange(int state) {
    READYEVENT_FLG = 1;
    switch (state) {
    case READY_COMPLETE:
        guarded([&] {
            Image1->setPaintSizeMode(PAINTSIZE_FIT);
            Image1->ForceRepaint();
        });
        guarded([&] { Frame1->hide(); });
        // Sized like a window opened from a file.
        guarded([&] {
            if (!isMaximizedWindow() && !isMinimizedWindow())
                sizeToPicture(QSize(Image1->bitmap().BitmapWidth(), Image1->bitmap().BitmapHeight()));
        });
        setPointers(false);
        URLPENDING_FLG = false;
        URLSTART_TIME = secondsSinceMidnight();
        // A picture from the internet has no file here yet.
        MODIFIED_FLG = true;
        guarded([&] { Image1->setPaintSizeMode(PAINTSIZE_NORMAL); });
        guarded([&] { Image1->show(); });
        // The labels and tools waited for the picture: the active window's show it now.
        guarded([&] {
            if (frame().ActiveForm() != this) return;
            SetMDILabels();
            frame().VISIBLE_FLG = true;
            frame().EnableButtons();
        });
        break;
    case READY_UNINITIALIZED:
        // The layer reports a failed transfer or a picture it could not read this way: nothing is loading
        // any more.
        guarded([&] { Frame1->hide(); });
        setPointers(false);
        dialogs::messageBox(QStringLiteral("Error Loading Picture"));
        break;
    case READY_LOADING:
        URLPENDING_FLG = true;
        break;
    default:
        break;
    }
}

void ChildFm1::Image1_PaintNotify() {
    ClearUrlLoading();
}

void ChildFm1::ClearUrlLoading() {
    Globals& g = G();
    if (!g.URLLOAD_FLG) return;
    setPointers(false);
    g.URLLOAD_FLG = false;
}

} // namespace kv
