/*
 * Gives every window inside the frame its shared behaviour: a handle from a process-wide counter,
 * a position kept in twips and applied to the sub-window that holds it, sizing by client area
 * within the frame's room for child windows, and its entry in the shared window lists. A window
 * enters the lists at load (enterWindowList) and leaves them at unload (leaveWindowList), and
 * m_registered keeps the leaving to once per entering. Closing goes through closeEvent, which asks
 * QueryUnload and then runs Form_Unload once. unloadSelf and closeAfterFailedLoad start that close
 * from code. updateStatusPanel shows the frame's status panel and sizes it for the current
 * caption.
 */
#include "frame/framechild.h"

#include "frame/mdiform1.h"
#include "frame/windowlist.h"
#include "platform/files/shownname.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <atomic>

namespace kv {

namespace {
// The counter starts at 0x10000 and steps by 4. fetch_add returns the old value, so the first
// handle is 0x10004 and the next 0x10008. Being atomic, the counter hands out distinct handles
// even if windows are made on several threads.
qint64 nextHandle() {
    static std::atomic<qint64> counter{0x10000};
    return counter.fetch_add(4) + 4;
}
} // namespace

// The handle is taken at construction. With WA_DeleteOnClose, a close the window accepts also
// deletes it.
FrameChild::FrameChild(MDIForm1& frame) : m_frame(frame), m_handle(nextHandle()) {
    setAttribute(Qt::WA_DeleteOnClose);
}

FrameChild::~FrameChild() = default;

// This is null while the window has no QMdiSubWindow parent, as before the frame added it. move,
// Width and Height then act on the window itself.
QMdiSubWindow* FrameChild::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// The twips are stored as given, so Left and Top return them unrounded. The outer sub-window (or
// the window alone) moves to their pixel equivalent.
void FrameChild::move(double left, double top) {
    m_left = left;
    m_top = top;
    QWidget* w = subWindow() ? static_cast<QWidget*>(subWindow()) : this;
    w->move(twipsToPixels(left), twipsToPixels(top));
}

// Measured on the sub-window, so the width includes its frame; Height works the same way.
double FrameChild::Width() const {
    const QWidget* w = subWindow() ? static_cast<const QWidget*>(subWindow()) : this;
    return pixelsToTwips(w->width());
}

double FrameChild::Height() const {
    const QWidget* w = subWindow() ? static_cast<const QWidget*>(subWindow()) : this;
    return pixelsToTwips(w->height());
}

// Example: a client of 400 x 300 with margins 4, 30, 4, 4 asks for 408 x 334, widened to
// minimumOuterWidth when that is larger. With no room known yet, the sub-window takes that size
// where it stands. Otherwise outerPlace may move it back and shrink it, and a move is written back
// to Left and Top in twips. The window then takes the sub-window's contents rectangle, which is
// smaller than asked when the place was cut.
void FrameChild::setClientSize(const QSize& pixels) {
    QMdiSubWindow* sub = subWindow();
    if (!sub) {
        resize(pixels);
        return;
    }
    // The sub-window's frame and title bar around the client area.
    const QMargins m = sub->contentsMargins();
    QSize outer = pixels + QSize(m.left() + m.right(), m.top() + m.bottom());
    // A tiny picture still gets a title bar that holds its buttons and the start of its caption.
    outer.setWidth(std::max(outer.width(), minimumOuterWidth()));
    const QSize area = m_frame.childAreaSize();
    if (area.isEmpty()) {
        sub->resize(outer);
    } else {
        const QRect place = outerPlace(area, sub->pos(), outer);
        if (place.topLeft() != sub->pos()) {
            sub->move(place.topLeft());
            m_left = pixelsToTwips(place.left());
            m_top = pixelsToTwips(place.top());
        }
        sub->resize(place.size());
    }
    if (sub->layout()) sub->layout()->activate();
    resize(sub->contentsRect().size());
}

// Zero without a sub-window. Otherwise it is the sub-window's minimum size hint plus twelve
// average character widths of its font.
int FrameChild::minimumOuterWidth() const {
    const QMdiSubWindow* sub = subWindow();
    if (!sub) return 0;
    constexpr int CAPTION_CHARACTERS = 12;
    return sub->minimumSizeHint().width() + QFontMetrics(sub->font()).averageCharWidth() * CAPTION_CHARACTERS;
}

namespace {
// One axis of outerPlace: the start and length.
std::pair<int, int> placeOnAxis(int area, int at, int wanted, int usable) {
    // fromPlace is the room from the start to the far edge, with a negative start counting as 0.
    // Example with area 1000 and wanted 500: at 200 the room is 800, at least min(320, 1000), so
    // the result is {200, 500}. At 700 the room is 300, so the length is min(500, 1000) = 500 and
    // the start is clamped to 1000 - 500, giving {500, 500}. A start kept by the first branch is
    // returned unchanged, negative ones included.
    const int fromPlace = area - std::max(0, at);
    if (fromPlace >= std::min(usable, area)) return {at, std::min(wanted, fromPlace)};
    const int length = std::min(wanted, area);
    return {std::clamp(at, 0, area - length), length};
}
} // namespace

// Each axis is placed on its own, with 320 pixels usable across and 240 down. A window can
// therefore keep its column while being moved up, or the reverse.
QRect outerPlace(const QSize& area, const QPoint& at, const QSize& outer) {
    const QSize usable(320, 240);
    const auto [x, w] = placeOnAxis(area.width(), at.x(), outer.width(), usable.width());
    const auto [y, h] = placeOnAxis(area.height(), at.y(), outer.height(), usable.height());
    return QRect(x, y, w, h);
}

// The window takes the cascade position from the globals, then moves it on by a step derived from
// its title bar height in twips. It keeps that step to give back at unload. The count rises before
// the lists are resized and the entry registered. The list caption is the frame's NEWCAPTION,
// which is also the id later used to remove the window's Windows-menu tool.
void FrameChild::enterWindowList() {
    Globals& g = G();
    move(g.CHILDWIN_LEFT, g.CHILDWIN_TOP);
    // The sub-window's top margin is its title bar.
    const QMdiSubWindow* sub = subWindow();
    m_cascadeStepTop = cascadeStepTop(sub ? pixelsToTwips(sub->contentsMargins().top()) : 0);
    advanceCascade(g, m_cascadeStepTop);
    m_frame.NUM_CHILDWINDOWS += 1;
    ResizeChildWindowLists(childWindowLists(), m_frame.NUM_CHILDWINDOWS);
    m_listCaption = m_frame.NEWCAPTION;
    RegisterChildWindow(childWindowLists(), m_frame.NUM_CHILDWINDOWS, m_handle, m_listCaption);
    m_registered = true;
}

// Each step is guarded on its own, so one that fails does not stop the ones after it. Once the
// count falls below 1 it is set to 0 and the frame is reset: status cleared, the main window's
// select menus disabled, Frame1 hidden and NoChildWin run. The Windows-menu tool and the cascade
// step go back whether or not this was the last window.
void FrameChild::leaveWindowList() {
    if (!m_registered) return;
    m_registered = false;
    MDIForm1& f = m_frame;
    guarded([&] {
        RemoveChildWindowEntry(childWindowLists(), f.NUM_CHILDWINDOWS, m_handle);
        f.NUM_CHILDWINDOWS -= 1;
        ResizeChildWindowLists(childWindowLists(), std::max(f.NUM_CHILDWINDOWS, 0));
    });
    guarded([&] {
        if (f.NUM_CHILDWINDOWS >= 1) return;
        f.NUM_CHILDWINDOWS = 0;
        guarded([&] { f.clearStatus(); });
        guarded([&] {
            if (Kolvanex1* main = Kolvanex1::instance()) main->DisableSelectMenus();
        });
        guarded([&] { f.Frame1->hide(); });
        guarded([&] { f.NoChildWin(); });
    });
    guarded([&] { f.ToolBarComp1->removeTool(m_listCaption); });
    guarded([&] { retreatCascade(G(), m_cascadeStepTop); });
}

// Only the first NUM_CHILDWINDOWS captions are compared. When this handle is not in the lists (own
// is -1), the window still gets a new unique caption and title, but the lists are left untouched.
// The Windows-menu tool is renamed, from the old list caption to the new one, only while the
// window is registered.
QString FrameChild::renameInWindowList(const QString& path) {
    ChildWindowLists& lists = childWindowLists();
    const int count = m_frame.NUM_CHILDWINDOWS;
    QStringList others = lists.CHILDWIN_CAPTIONS.mid(0, count);
    const qsizetype own = lists.CHILDWIN_HANDLES.mid(0, count).indexOf(m_handle);
    // Its own old caption does not count against the new one.
    if (own >= 0) others[own].clear();
    const QString caption = makeUniqueCaption(path, others, count).caption;
    if (own >= 0) lists.CHILDWIN_CAPTIONS[own] = caption;
    const QString old = m_listCaption;
    m_listCaption = caption;
    setCaption(caption);
    if (m_registered) m_frame.RenameWindowListTool(old, caption);
    return caption;
}

void FrameChild::setCaption(const QString& caption) {
    m_caption = caption;
    setWindowTitle(shownname::escaped(caption));
}

QString FrameChild::shownCaption() const {
    return shownname::escaped(m_caption);
}

// Titles go up to the counted windows and never past the handle list. A handle whose window is
// gone gives an empty title, so positions still match the list: three windows with the second gone
// yield "a;;c".
QString FrameChild::GetChildWindowCaptions() const {
    const ChildWindowLists& lists = childWindowLists();
    QStringList titles;
    const qsizetype n = std::min<qsizetype>(m_frame.NUM_CHILDWINDOWS, lists.CHILDWIN_HANDLES.size());
    for (qsizetype i = 0; i < n; ++i) {
        const FrameChild* w = m_frame.childByHandle(lists.CHILDWIN_HANDLES[i]);
        // A caption is read into a buffer of 160 characters.
        titles << (w ? w->caption().left(159) : QString());
    }
    return titles.join(QLatin1Char(';'));
}

// The index counts from 0. An index outside the handle list, this window's own handle, or a window
// without a sub-window does nothing. Otherwise the other window's sub-window is lowered once for
// each counted window.
void FrameChild::SendWindowBack(int index) {
    const ChildWindowLists& lists = childWindowLists();
    if (index < 0 || index >= lists.CHILDWIN_HANDLES.size()) return;
    const qint64 handle = lists.CHILDWIN_HANDLES[index];
    if (handle == m_handle) return;
    FrameChild* w = m_frame.childByHandle(handle);
    if (!w || !w->subWindow()) return;
    for (int i = 0; i < m_frame.NUM_CHILDWINDOWS; ++i)
        w->subWindow()->lower();
}

// A load that went well returns false and changes nothing.
bool FrameChild::closeAfterFailedLoad(bool loadFailed) {
    if (!loadFailed) return false;
    m_frame.CLOSECHILD_FLG = false;
    unloadSelf();
    return true;
}

// The sub-window is closed when there is one, else the window itself. The result is m_unloaded,
// which closeEvent sets only when the close went ahead. A refused close therefore returns false,
// and so does any call after the first successful one.
bool FrameChild::unloadSelf() {
    if (m_unloaded) return false;
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
    return m_unloaded;
}

// An exception from QueryUnload counts as consent. m_unloaded is set before Form_Unload runs, so a
// close arriving during or after the unload is accepted without asking again or unloading twice.
void FrameChild::closeEvent(QCloseEvent* event) {
    // The window may refuse before anything is undone; after that the unload steps run once.
    if (!m_unloaded) {
        bool mayClose = true;
        try {
            mayClose = QueryUnload();
        } catch (...) {
            mayClose = true;
        }
        if (!mayClose) {
            event->ignore();
            return;
        }
        m_unloaded = true;
        guarded([&] { Form_Unload(); });
    }
    event->accept();
}

// The panel is shown on every call. A first label longer than STATUS_CAPTION_FIT is broken and
// given the tall heights; a shorter one puts the panel back to its normal heights.
void FrameChild::updateStatusPanel() {
    MDIForm1& f = frame();
    // The last window's close hid the panel; the window that writes its labels shows it again.
    f.Frame1->show();
    const QString text = f.statusText(0);
    if (text.size() > STATUS_CAPTION_FIT) {
        f.setStatusText(0, breakLongCaption(text));
        f.setStatusHeights(STATUS_PANEL_TALL_HEIGHT, STATUS_LABEL_TALL_HEIGHT);
    } else {
        f.setStatusHeights(STATUS_PANEL_HEIGHT, STATUS_LABEL_HEIGHT);
    }
}

} // namespace kv
