// The main window's calls into the frame window: showing and focusing it for a file to open, finding a
// window by its caption, counting and closing its windows, and storing its geometry.
#include "shell/kolvanex1.h"

#include "browse/openfile.h"
#include "frame/framechild.h"
#include "frame/mdiform1.h"
#include "platform/system/units.h"
#include "core/globals.h"

#include <QTimer>

namespace kv {

namespace {

// The frame's activation opens a waiting file. Where the desktop keeps the focus elsewhere, or the frame
// was the active window already, the activation still runs once the request has settled; the request is
// taken by the first window that opens, so it never opens twice.
void activateFrame(MDIForm1& frame) {
    frame.show();
    frame.raise();
    frame.activateWindow();
    QTimer::singleShot(0, &frame, [f = &frame] {
        if (G().OPENNEWWIN_FLG) f->MDIForm_Activate();
    });
}

} // namespace

void Kolvanex1::ShowFrameWindow() {
    activateFrame(MDIForm1::get());
}

void Kolvanex1::FocusFrameWindow() {
    activateFrame(MDIForm1::get());
}

bool Kolvanex1::FocusWindowByCaption(const QString& caption) {
    if (MDIForm1* frame = MDIForm1::instance()) return frame->focusWindowByCaption(caption);
    return browse::focusWindowByCaption(caption);
}

void Kolvanex1::UnloadFrameWindow() {
    if (MDIForm1* frame = MDIForm1::instance()) frame->close();
}

int Kolvanex1::FrameChildWindowCount() {
    const MDIForm1* frame = MDIForm1::instance();
    return frame ? frame->NUM_CHILDWINDOWS : 0;
}

void Kolvanex1::UnloadFrameActiveWindow() {
    if (MDIForm1* frame = MDIForm1::instance())
        if (FrameChild* child = frame->ActiveForm()) child->unloadSelf();
}

void Kolvanex1::SetFrameSizeVariables() {
    const MDIForm1* frame = MDIForm1::instance();
    if (!G().FRAMEOPEN_FLG || !frame) return;
    // A maximised or minimised frame keeps its normal place: the next frame opens there, not over the
    // whole screen without being maximised.
    const bool normal = !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QRect place = normal ? QRect(frame->pos(), frame->size()) : frame->normalGeometry();
    if (place.isEmpty()) return;
    const QRect t = pixelsToTwips(place);
    G().FRAMEWIN_LEFT = t.x();
    G().FRAMEWIN_TOP = t.y();
    G().FRAMEWIN_HEIGHT = t.height();
    G().FRAMEWIN_WIDTH = t.width();
}

} // namespace kv
