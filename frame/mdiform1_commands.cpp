// The frame's own file, window and help commands: the Open dialog, new and internet pictures, the
// properties of the active window's file, back to the main window, the next window, arranging the windows
// and help. Closing the frame is its unload; the commands the main window offers the same way are handed
// to it. New pictures come from the new-picture dialog (editing/newwin1).
#include "frame/mdiform1.h"

#include "frame/arrange.h"

#include "browse/explorerpanel.h"
#include "editing/newwin1.h"
#include "frame/framechild.h"
#include "frame/frametoolbar.h"
#include "frame/waitcursor.h"
#include "frame/windowlist.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <functional>

namespace kv {

namespace {

// The windows that take part in tiling, in window-list order: the list's windows first, any other after
// them; minimised and hidden ones are left where they are.
QList<QMdiSubWindow*> windowsToTile(const MDIForm1& f) {
    QList<FrameChild*> ordered;
    const ChildWindowLists& lists = childWindowLists();
    const qsizetype n = std::min<qsizetype>(f.NUM_CHILDWINDOWS, lists.CHILDWIN_HANDLES.size());
    for (qsizetype i = 0; i < n; ++i)
        if (FrameChild* c = f.childByHandle(lists.CHILDWIN_HANDLES[i]); c && !ordered.contains(c))
            ordered << c;
    for (FrameChild* c : f.childWindows())
        if (!ordered.contains(c)) ordered << c;
    QList<QMdiSubWindow*> out;
    for (FrameChild* c : ordered) {
        QMdiSubWindow* sub = c->subWindow();
        if (sub && sub->isVisible() && !sub->isMinimized()) out << sub;
    }
    return out;
}

// Runs once, right after the window's next activation has been handled.
class FocusAfterActivation : public QObject {
  public:
    FocusAfterActivation(QWidget* window, std::function<void()> run)
        : QObject(window), m_run(std::move(run)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), [run = m_run] { guarded(run); });
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> m_run;
};

} // namespace

void MDIForm1::CloseFrame() {
    close();
}

void MDIForm1::mnuFileOpen_Click() {
    Globals& g = G();
    try {
        LEADDlg1.Filter = PictureFilterList();
        LEADDlg1.FilterIndex = g.OPENFILTER_INDEX;
        LEADDlg1.DialogTitle = QStringLiteral("Open Image or Picture File");
        LEADDlg1.InitialDir = g.IMAGEDIALOG_FOLDER;
        LEADDlg1.FileName.clear();
        LEADDlg1.PageNumber = 1;
        LEADDlg1.ShowOpenDlg(this); // a cancel raises and ends the command
        g.CURFILE_PATH = LEADDlg1.FileName;
        g.OPENNEWWIN_FLG = true;
        // A file chosen here is never loaded as an internet address.
        g.URLLOAD_FLG = false;
        if (!g.CURFILE_PATH.trimmed().isEmpty()) g.LOAD_PAGE = LEADDlg1.PageNumber;
        NewWindowFile();
        if (Kolvanex1* main = Kolvanex1::instance()) main->AddtoCMBFILE(g.CURFILE_PATH);
        // After the new window, which resets the index, so the choice survives to the next Open.
        g.OPENFILTER_INDEX = LEADDlg1.FilterIndex;
    } catch (...) {
        // Cancelled or failed: what was done so far stays.
    }
}

void MDIForm1::mnuFileNew_Click() {
    G().NEWWIN_MODE = QStringLiteral("B");
    ShowNewPictureDialog();
}

void MDIForm1::mnuFileOpenInternet_Click() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowOpenUrlDialog();
}

void MDIForm1::mnuFileFind_Click() {
    HourGlass wait;
    if (Kolvanex1* main = Kolvanex1::instance()) main->FindFileRoutine();
}

void MDIForm1::mnuFileFindNext_Click() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->FindNext();
}

void MDIForm1::mnuFileProptee_Click() {
    G().PROPSOURCE_MODE = QStringLiteral("C");
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowFileProperties();
}

void MDIForm1::BackToMainWindow() {
    Kolvanex1* main = Kolvanex1::instance();
    // Only when the main window, not a dialog window, was left last.
    if (!main || main->Tag != G().LASTFORM_TAG) return;
    QPointer<QComboBox> box = main->explorer->CMBFILE;
    auto focusBox = [box] {
        if (box) box->setFocus(Qt::OtherFocusReason);
    };
    if (main->isActiveWindow()) {
        guarded(focusBox);
        return;
    }
    // The main window's own activation focuses its file list: the box takes the focus after it.
    new FocusAfterActivation(main, focusBox);
    guarded([&] {
        main->raise();
        main->activateWindow();
    });
}

void MDIForm1::ShowNextPictureWindow() {
    try {
        const ChildWindowLists& lists = childWindowLists();
        const int count =
            static_cast<int>(std::min<qsizetype>(NUM_CHILDWINDOWS, lists.CHILDWIN_CAPTIONS.size()));
        if (count < 1) return;
        const FrameChild* active = ActiveForm();
        const QString current = active ? active->caption() : QString();
        // Captions are unique and exact: case matters in Linux paths.
        int target = 0;
        for (int i = 0; i < count; ++i) {
            if (lists.CHILDWIN_CAPTIONS[i] != current) continue;
            target = i + 1 < count ? i + 1 : 0;
            break;
        }
        const QString caption = lists.CHILDWIN_CAPTIONS[target];
        FrameChild* next = nullptr;
        for (FrameChild* child : childWindows()) {
            if (child->caption() != caption) continue;
            next = child;
            break;
        }
        if (!next) return;
        IGNORECLICK_FLG = true;
        guarded([&] { focusChild(next); });
        IGNORECLICK_FLG = false;
    } catch (...) {
        IGNORECLICK_FLG = false;
    }
}

void MDIForm1::ArrangeCascade() {
    QList<QMdiSubWindow*> subs = windowsToTile(*this);
    if (subs.isEmpty()) return;
    // The active window goes last, in front at the deepest step, so the title bars of all the others show
    // above it.
    if (QMdiSubWindow* active = mdiArea->activeSubWindow(); active && subs.removeOne(active)) subs << active;
    QList<QSize> sizes;
    for (QMdiSubWindow* sub : subs) {
        if (sub->isMaximized()) sub->showNormal();
        sizes << sub->size();
    }
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs.first()) + 4;
    placeArranged(subs, cascadeRects(mdiArea->viewport()->size(), sizes, step));
}

void MDIForm1::ArrangeTileHorizontal() {
    const QList<QMdiSubWindow*> subs = windowsToTile(*this);
    if (subs.isEmpty()) return;
    placeArranged(subs, tileRects(mdiArea->viewport()->size(), static_cast<int>(subs.size()), true));
}

void MDIForm1::ArrangeTileVertical() {
    const QList<QMdiSubWindow*> subs = windowsToTile(*this);
    if (subs.isEmpty()) return;
    placeArranged(subs, tileRects(mdiArea->viewport()->size(), static_cast<int>(subs.size()), false));
}

void MDIForm1::placeArranged(const QList<QMdiSubWindow*>& subs, const QList<QRect>& rects) {
    for (qsizetype i = 0; i < subs.size() && i < rects.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        if (sub->isMaximized()) sub->showNormal();
        sub->setGeometry(rects[i]);
        // In list order, so that each cascaded window's title bar shows above the one before.
        sub->raise();
        // The window's own tool windows (the pan window) go with it.
        if (auto* child = qobject_cast<FrameChild*>(sub->widget())) guarded([&] { child->windowArranged(); });
    }
    // The active window stays in front.
    if (QMdiSubWindow* active = mdiArea->activeSubWindow()) active->raise();
}

void MDIForm1::ShowHelpContents() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowHelpContents();
}

void MDIForm1::SearchHelp() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->SearchHelp();
}

void MDIForm1::ShowAbout() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowAbout();
}

void MDIForm1::ShowQuickTips() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowQuickTips();
}

void MDIForm1::ShowWorkingFolders() {
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowWorkingFolders();
}

void MDIForm1::ShowNewPictureDialog() {
    // While the dialog is loaded it only comes forward.
    guarded([] { NewWin1::showDialog(); });
}

void MDIForm1::RenameWindowListTool(const QString& oldCaption, const QString& newCaption) {
    try {
        if (oldCaption == newCaption) return;
        const QStringList entries = ToolBarComp1->menuEntries(WINDOWS_MENU);
        const qsizetype at = entries.indexOf(oldCaption);
        const bool pressed = ToolBarComp1->hasTool(oldCaption) && ToolBarComp1->state(oldCaption);
        ToolBarComp1->removeTool(oldCaption);
        if (newCaption.isEmpty() || ToolBarComp1->hasTool(newCaption)) return;
        ToolBarComp1->addTool(windowListTool(newCaption));
        SetToolStateQuietly(newCaption, pressed);
        ToolBarComp1->insertMenuEntry(WINDOWS_MENU, at >= 0 ? static_cast<int>(at) + 1 : entries.size() + 1,
                                      newCaption);
    } catch (...) {
        // The window stays open; only its Windows-menu entry may be missing.
    }
}

} // namespace kv
