// The main window's layout: on every change of its size the controls of every tab, the hidden ones included,
// are placed from the window's size by the rules in shell/layout.
#include "shell/kolvanex1.h"

#include "platform/media/slideeffects.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/widgets/captionfit.h"
#include "platform/widgets/designform.h"
#include "platform/view/imageview.h"
#include "platform/media/slideeffects.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "print/printpanel.h"
#include "core/guard.h"
#include "shell/layout.h"
#include "shell/optionspanel.h"

#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QResizeEvent>
#include <QSplitter>

namespace kv {

namespace {

const QString SPACER = QStringLiteral("ID_Separator1");

// The controls the layout works on, by name. The explorer's panel places its own controls with the same
// visible result, and a control that a layout manager holds (a tab panel in the page area) is read but not
// moved.
struct LayoutView {
    layout::Controls controls;
    QHash<QString, QWidget*> widgets;
};

bool placedByOthers(const Kolvanex1& w, const QWidget* c) {
    if (w.explorer && (c == w.explorer || w.explorer->isAncestorOf(c))) return true;
    const QWidget* parent = c->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(c)) >= 0;
}

LayoutView viewOf(Kolvanex1& w) {
    LayoutView v;
    QHash<QString, QWidget*> byName;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (c->window() != &w) continue;
        const QString name = c->objectName();
        if (!name.isEmpty() && !byName.contains(name)) byName.insert(name, c);
    }
    for (const QString& name : layout::controlNames()) {
        QWidget* c = byName.value(name);
        if (!c || (w.explorer && w.explorer->isAncestorOf(c))) continue;
        v.widgets.insert(name, c);
        v.controls.insert(name, {pixelsToTwips(c->geometry()), !c->isHidden()});
    }
    return v;
}

layout::Measures measuresOf(Kolvanex1& w) {
    layout::Measures m;
    const QSize outer = w.frameGeometry().size();
    m.W = pixelsToTwips(outer.width());
    m.H = pixelsToTwips(outer.height());
    m.stripW = pixelsToTwips(w.TabStrip1->width());
    m.stripH = pixelsToTwips(w.TabStrip1->height());
    m.panel = pixelsToTwips(w.TabStrip1->pageArea()->geometry());
    const QList<int> panes = w.explorer->Splitter1->sizes();
    m.pane1Width = pixelsToTwips(panes.value(0));
    if (QWidget* second = w.explorer->Splitter1->widget(1)) m.pane2Left = pixelsToTwips(second->x());
    m.pane2Width = pixelsToTwips(panes.value(1));
    m.playListFolded = w.media->MINPLAYLIST_FLG;
    m.batchMode = w.distribute->BatchMode;
    m.spacerVisible = w.ToolBarComp1->visible(SPACER);
    return m;
}

// Moves and shows or hides what the rules changed.
void applyView(Kolvanex1& w, const LayoutView& before, const layout::Controls& after) {
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        QWidget* c = before.widgets.value(it.key());
        const layout::Control old = before.controls.value(it.key());
        if (!c || old == *it) continue;
        guarded([&] {
            if (placedByOthers(w, c)) return;
            if (old.r != it->r) c->setGeometry(twipsToPixels(it->r));
            if (old.visible != it->visible) c->setVisible(it->visible);
        });
    }
}

// Runs the layout when the tab strip changes size without the window doing so (the tool bars above it
// changed).
class StripResizeWatcher : public QObject {
  public:
    StripResizeWatcher(Kolvanex1* window) : QObject(window), m_window(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A window being taken down is no longer the program's window; its controls may be gone already.
        if (e->type() == QEvent::Resize && Kolvanex1::instance() == m_window) m_window->Form_Resize();
        return QObject::eventFilter(watched, e);
    }

  private:
    Kolvanex1* m_window;
};

// The layout works from the design places: captions widened for the look go back first and are fitted
// again once the controls have their new places.
class CaptionsRefit {
  public:
    explicit CaptionsRefit(QWidget* window) : m_window(window) {
        guarded([&] { design::unfitCaptions(m_window); });
    }
    ~CaptionsRefit() {
        guarded([&] { design::fitCaptions(m_window); });
    }
    CaptionsRefit(const CaptionsRefit&) = delete;
    CaptionsRefit& operator=(const CaptionsRefit&) = delete;

  private:
    QWidget* m_window;
};

} // namespace

void Kolvanex1::connectLayout() {
    TabStrip1->installEventFilter(new StripResizeWatcher(this));
    connect(media, &MediaPanel::minVideoClicked, this, &Kolvanex1::MinVideoBtn_Click);
    // The tab buttons' pictures come from the program's "Bmps".
    for (QWidget* panel :
         std::initializer_list<QWidget*>{media, slideShow, print, email, distribute, options})
        design::loadButtonPictures(panel, toolPictureFolder());
}

void Kolvanex1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void Kolvanex1::Form_Resize() {
    bool skip = true;
    guarded([&] { skip = isMinimized() || NORESIZE_FLG; });
    if (skip) return;
    const CaptionsRefit refit(this);
    LayoutView view;
    layout::Measures m;
    bool ready = false;
    guarded([&] {
        view = viewOf(*this);
        m = measuresOf(*this);
        ready = true;
    });
    if (!ready) return;
    layout::Controls placed = view.controls;
    layout::Outcome out;
    guarded([&] { out = layout::formResize(placed, m); });
    applyView(*this, view, placed);
    // A resize stops a running effect demonstration and freezes its picture.
    guarded([&] { slideShow->SSSTOPDEMO_FLG = true; });
    guarded([&] { slideShow->Image4->setAutoRepaint(false); });
    guarded([&] {
        if (out.spacerVisible) ToolBarComp1->setVisible(SPACER, *out.spacerVisible);
    });
    if (out.foldPlayList) guarded([&] { MinVideoBtn_Click(); });
}

void Kolvanex1::ResizeVideoTab() {
    const CaptionsRefit refit(this);
    guarded([&] {
        LayoutView view = viewOf(*this);
        layout::Controls placed = view.controls;
        bool fold = false;
        layout::resizeVideoTab(placed, measuresOf(*this), fold);
        applyView(*this, view, placed);
        if (fold) MinVideoBtn_Click();
    });
}

void Kolvanex1::ResizeSlideShowTab() {
    const CaptionsRefit refit(this);
    guarded([&] {
        LayoutView view = viewOf(*this);
        layout::Controls placed = view.controls;
        layout::resizeSlideShowTab(placed);
        applyView(*this, view, placed);
    });
    // The demonstration picture, frozen by the resize, shows itself again at its new size.
    guarded([&] {
        if (!slideShow->Image4->painter().running()) slideShow->Image4->showStill();
    });
}

void Kolvanex1::ResizeBatchTab() {
    const CaptionsRefit refit(this);
    guarded([&] {
        LayoutView view = viewOf(*this);
        layout::Controls placed = view.controls;
        layout::resizeBatchTab(placed, distribute->BatchMode);
        applyView(*this, view, placed);
    });
}

void Kolvanex1::MinVideoBtn_Click() {
    guarded([&] { HideMediaControls(); });
    bool opened = false;
    guarded([&] {
        const QRect panel = pixelsToTwips(TabStrip1->pageArea()->geometry());
        const QSize grow = media->togglePlayListFold(panel, pixelsToTwips(frameGeometry().width()));
        opened = !media->MINPLAYLIST_FLG;
        // The opened panel beside a large player widens (and heightens) the window.
        if (grow.height() > 0) move(x(), twipsToPixels(250));
        media->growWindow(grow.width(), grow.height());
    });
    // An opened panel takes its place beside the player (or folds again where there is no room).
    if (opened) Form_Resize();
}

} // namespace kv
