// The tab strip: swapping the tab tool bars, the first visits of two tabs, the play-list save on a
// change of tab, and the pointer events of the tab panels.
#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/optionspanel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace kv {

namespace {

// Passes the pointer activity on one tab panel to the main window's panel handlers.
class PanelPointerEvents : public QObject {
  public:
    PanelPointerEvents(Kolvanex1* window, int index, QObject* parent)
        : QObject(parent), m_window(window), m_index(index) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        try {
            switch (e->type()) {
            case QEvent::MouseButtonRelease:
                m_window->Frame1_Click(m_index);
                // The panel's click ends here: it is not also a click on the window behind.
                e->accept();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
                m_window->Frame1_MouseEvent(m_index);
                break;
            default:
                break;
            }
        } catch (...) {
            // A panel event never ends the program.
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    Kolvanex1* m_window;
    int m_index;
};

// The tool-bar component as a whole: every bar and the menu bar.
void setToolBarCompEnabled(Kolvanex1& w, bool on) {
    for (int bar = 1; bar <= w.ToolBarComp1->barCount(); ++bar)
        if (QToolBar* tb = w.ToolBarComp1->toolBar(bar)) tb->setEnabled(on);
    w.menuBar()->setEnabled(on);
}

// The tab tool bar of each tab key.
int barOfTab(const QString& key) {
    static const std::pair<const char*, int> bars[] = {{"Open", 1},      {"MultiMedia", 3}, {"Slide", 4},
                                                       {"Tools", 8},     {"Print", 5},      {"EMail", 6},
                                                       {"Distribute", 7}};
    for (const auto& [k, bar] : bars)
        if (key == QLatin1String(k)) return bar;
    return 0;
}

} // namespace

void Kolvanex1::connectTabStrip() {
    connect(TabStrip1, &TabStrip::tabClick, this, &Kolvanex1::TabStrip1_TabClick);
    connect(TabStrip1, &TabStrip::afterChange, this, &Kolvanex1::TabStrip1_AfterChange);
    QWidget* panels[] = {media, slideShow, print, email, distribute, options}; // Frame1(0) .. Frame1(5)
    for (int i = 0; i < 6; ++i)
        panels[i]->installEventFilter(new PanelPointerEvents(this, i, panels[i]));
}

void Kolvanex1::TabStrip1_TabClick(int index) {
    guarded([&] { TOOLBARBUSY_FLG = true; });
    guarded([&] { NORESIZE_FLG = true; });
    guarded([&] { setToolBarCompEnabled(*this, false); });
    for (int bar : {1, 3, 4, 5, 6, 7, 8})
        guarded([&] {
            if (ToolBarComp1->barVisible(bar)) ToolBarComp1->setBarVisible(bar, false);
        });
    QString key;
    guarded([&] { key = TabStrip1->key(index); });
    // The panels fill their tab page by layout, so the panels need no sizing of their own here.
    if (key == QLatin1String("Tools")) {
        // The tab's pages are chosen on its tool bar alone: its buttons are stops of the keyboard's Tab, and
        // Space presses the one that has the focus.
        guarded([&] {
            if (QToolBar* bar = ToolBarComp1->toolBar(8))
                for (QAction* a : bar->actions())
                    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                        button && !(a->icon().isNull() && a->text().isEmpty()))
                        button->setFocusPolicy(Qt::TabFocus);
        });
        // The first visit shows the colours tool down; the click it raises meets the busy flag.
        guarded([&] {
            if (TOOLSTABFIRST_FLG) ToolBarComp1->setState(QStringLiteral("ID_SetColors"), true);
        });
        guarded([&] { TOOLSTABFIRST_FLG = false; });
    }
    if (key == QLatin1String("Distribute")) {
        guarded([&] {
            if (BATCHTABFIRST_FLG) distribute->setModeButtonDown(0);
        });
        guarded([&] { BATCHTABFIRST_FLG = false; });
    }
    guarded([&] {
        if (const int bar = barOfTab(key)) ToolBarComp1->setBarVisible(bar, true);
    });
    // While a mail run waits, its tab keeps the mode it started in and its commands stay off.
    if (key == QLatin1String("EMail") && !m_mailWaiting) guarded([&] { SetEMailMode(); });
    guarded([&] {
        if (m_mailWaiting) menuBar()->setEnabled(true);
        else setToolBarCompEnabled(*this, true);
    });
    guarded([&] { TOOLBARBUSY_FLG = false; });
    // A list that cannot be written says so; the change of tab goes on.
    guarded([&] { media->saveChangedPlayList(); });
    guarded([&] { NORESIZE_FLG = false; });
}

void Kolvanex1::TabStrip1_AfterChange() {
    // Focus fails quietly while the window cannot take it (hidden or minimised).
    if (TabStrip1->selectedKey() == QLatin1String("Print")) print->Text1_7->setFocus();
}

void Kolvanex1::Frame1_Click(int index) {
    if (index == 2) Frame1_MouseEvent(index);
    if (index == 3) email->LastClickedControl = QStringLiteral("Frame1");
}

void Kolvanex1::Form_Click() { email->LastClickedControl = QStringLiteral("Form1"); }

void Kolvanex1::mouseReleaseEvent(QMouseEvent* e) {
    QMainWindow::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) guarded([&] { Form_Click(); });
}

void Kolvanex1::Frame1_MouseEvent(int index) {
    if (index != 2 || G().SUPPRESSEVENTS_FLG) return;
    // The page title comes back in place of the print status.
    print->Label4_11->hide();
    print->Label4_0->show();
}

} // namespace kv
