// The tool-bar component: a tool collection by id, shown on Qt tool bars and the window's menu bar.
#include "platform/widgets/toolbars.h"

#include "platform/widgets/reliefstyle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace kv {

// Holds the state of one tool, kept apart from its widgets. The setters change these fields and
// then call applyState, which copies them onto the tool's own action and onto every appearance. A
// tool can therefore show on several bars and menus at once and still look the same everywhere.
struct ToolBarComp::Tool {
    // One place where the tool shows: an action on a bar or in a menu, or a widget in the menu bar's corner.
    struct Appearance {
        // The action shown in this place. It is null for a label or a field in the menu-bar
        // corner, whose widget stands in the corner layout directly.
        QPointer<QAction> action;
        // Set only for Label and TextEntry tools. applyState writes the tool's caption into it as
        // plain text.
        QPointer<QLabel> label;
        QPointer<QWidget> widget; // shown and hidden directly (menu-bar corner)
        // The bar or menu that holds this appearance. clearContainer only compares it with the
        // container it is emptying, to decide which appearances go.
        QWidget* container = nullptr;
        // Set only for a ComboBox tool placed on a tool bar. applyState gives it only the tool tip
        // and the enabled state, and shows or hides it through its action.
        QPointer<QComboBox> combo;
    };

    ToolDef def;
    bool enabled = true;
    bool visible = true;
    // Changes only for StateButton tools, through click and setState. applySync writes it as the
    // check mark of checkable actions only.
    bool pressed = false;
    QIcon icon;
    QPointer<QAction> action; // the tool's own action; its first appearance on a bar or menu
    // Tells whether the tool's own action already stands on some container. It is true once
    // placeAction has handed that action out, and clearContainer sets it false again when that
    // container is emptied. The next placement then reuses the action instead of making a copy.
    bool actionPlaced = false;
    QPointer<QMenu> menu; // Menu tools
    QPointer<QShortcut> key; // the key its tool tip promises
    QStringList entries;  // Menu tools
    QStringList items;    // ComboBox tools
    // 0 means no item is selected. The boxes receive selected - 1, so 0 becomes index -1, which
    // leaves the box with no current item.
    int selected = 0;     // ComboBox tools, 1-based
    QString text;         // ComboBox tools
    std::vector<Appearance> appearances;
};

// One numbered bar, counted from 1. It is either a QToolBar on the host or the host's single menu
// bar.
struct ToolBarComp::Bar {
    QString name;
    // Tool ids and BAR_SEPARATOR entries, in display order. An unknown id stays in the list but is
    // skipped each time the bar is built.
    QStringList items;
    bool isMenuBar = false;
    // The wanted visibility, which buildBar and setBarVisible apply to the widget.
    bool visible = true;
    QPointer<QToolBar> toolBar;
    QPointer<QMenuBar> menuBar;
    // The widget at the menu bar's right end. It holds every item of the bar that is not a Menu
    // tool.
    QPointer<QWidget> corner;
    // setTextStyle3D accepts values from 0 to 4. A value of 0 makes applyLook add no style sheet
    // of its own for the relief.
    int textStyle = 0; // 3-D text style of its captions
};

namespace {

// Label and TextEntry tools both show as a plain QLabel carrying the tool's caption.
bool showsAsLabel(ToolKind k) {
    return k == ToolKind::Label || k == ToolKind::TextEntry;
}

// The file in a folder, matching the name case-insensitively when the exact name is missing.
QString findPicture(const QString& folder, const QString& name) {
    // With no name there is no picture. This check also stops the folder itself from being
    // returned as if it were a file.
    if (name.isEmpty()) return {};
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // The name may include subfolders. Only its last part is compared case-insensitively, inside
    // the folder that the joined path names. For example, "icons/Open.PNG" finds "open.png" in
    // folder/icons, but the folder "Icons" would not be found.
    const QFileInfo fi(exact);
    const QDir parent = fi.dir();
    const QStringList all = parent.entryList(QDir::Files);
    for (const QString& entry : all)
        if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return parent.filePath(entry);
    return {};
}

// Keeps every menu of a narrow menu bar in sight: the fields at its right end give way first, the gaps
// between them, then the fields from the left, so that no menu goes into the overflow while a field
// could make room. The last field (the clock) stays.
class MenuBarFit : public QObject {
  public:
    // The corner is the parent, so this object is deleted together with the corner. It watches
    // both the bar, for resizes, and the corner, for layout requests.
    MenuBarFit(QMenuBar* bar, QWidget* corner) : QObject(corner), m_bar(bar), m_corner(corner) {
        bar->installEventFilter(this);
        corner->installEventFilter(this);
    }

    // Fits the corner into the part of `width` that the menu titles leave free. It first lifts
    // every earlier collapse. It then sorts the corner's widgets into gaps and fields, and
    // collapses them one at a time to zero width until menusWidth plus the corner's size hint fits
    // into `width`.
    void fit(int width) {
        auto* layout = m_corner->layout();
        if (!layout) return;
        std::vector<QWidget*> gaps, fields;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            if (!w) continue;
            w->setMaximumWidth(QWIDGETSIZE_MAX);
            auto* button = qobject_cast<QToolButton*>(w);
            // QLabel derives from QFrame, so a frame counts as a gap, such as a separator line,
            // only when it is not a label.
            const bool gap = qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w);
            // A tool button with neither text nor icon is a blank spacer, so it is treated as a
            // gap as well.
            if (gap || (button && button->text().isEmpty() && button->icon().isNull()))
                gaps.push_back(w);
            else
                fields.push_back(w);
        }
        // The last field in layout order is never collapsed.
        if (!fields.empty()) fields.pop_back();
        // Gaps give way first, in layout order, and then the fields from the left. For example,
        // corner [status, line, blank, search, clock] gives the order line, blank, status, search,
        // and clock stays.
        std::vector<QWidget*> order = gaps;
        order.insert(order.end(), fields.begin(), fields.end());
        const int menus = menusWidth();
        for (QWidget* w : order) {
            // The layout is invalidated before each check, so that the size hint already leaves
            // out the widget collapsed on the previous pass.
            layout->invalidate();
            // Example: menus 300, width 500 and a corner hint of 260 gives 560 > 500, so the first
            // gap collapses. If the hint then drops to 190, 490 fits and the loop stops.
            if (menus + m_corner->sizeHint().width() <= width) break;
            w->setMaximumWidth(0);
        }
        layout->invalidate();
    }

  protected:
    // Returns the base result, which is false, so the bar and the corner still handle every event
    // themselves after this filter has run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Before the bar lays out its menus for the new width.
        if (watched == m_bar && event->type() == QEvent::Resize)
            fit(static_cast<QResizeEvent*>(event)->size().width());
        // A field shown, hidden or given another text (the search status): the fields are fitted again and
        // the bar gives the corner its new width, which it does not do by itself.
        if (watched == m_corner && event->type() == QEvent::LayoutRequest) {
            // Only a real change in the visible fields or their texts resends the resize. A layout
            // request that changes nothing sends nothing.
            const QString shown = shownFields();
            if (shown != m_shown) {
                m_shown = shown;
                // A Resize with the bar's current size runs fit through this same filter and then
                // makes the bar lay out its items and corner again.
                QResizeEvent again(m_bar->size(), m_bar->size());
                QCoreApplication::sendEvent(m_bar, &again);
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // What the fields show: which are there and their texts.
    QString shownFields() const {
        // Builds one "objectName=text" line for each visible direct child of the corner.
        // isVisibleTo is measured against the corner, so the result also holds while the window is
        // still hidden. A field collapsed to zero width still counts as shown.
        QString out;
        for (const QWidget* w : m_corner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(m_corner)) continue;
            out += w->objectName() + QLatin1Char('=');
            if (auto* label = qobject_cast<const QLabel*>(w)) out += label->text();
            if (auto* button = qobject_cast<const QToolButton*>(w)) out += button->text();
            out += QLatin1Char('\n');
        }
        return out;
    }

    // Estimates the width that the visible menu titles need, sized by the bar's own style. It adds
    // the margin and panel width on both sides, then each item's size plus the item spacing, then
    // 4 pixels of slack. Example: margin 2 and panel 1 give 6; items of 40 and 50 with spacing 0
    // give 96; the result is 100.
    int menusWidth() const {
        const QStyle* st = m_bar->style();
        const int spacing = st->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, m_bar);
        int width = 2 * (st->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_bar) +
                         st->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_bar));
        for (QAction* a : m_bar->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            QStyleOptionMenuItem opt;
            opt.initFrom(m_bar);
            opt.menuItemType = QStyleOptionMenuItem::Normal;
            opt.text = a->text();
            // With TextShowMnemonic a title such as "&File" is measured without its ampersand, as
            // the bar draws it.
            const QSize text = m_bar->fontMetrics().size(Qt::TextShowMnemonic, a->text());
            width += st->sizeFromContents(QStyle::CT_MenuBarItem, &opt, text, m_bar).width() + spacing;
        }
        return width + 4;
    }

    QMenuBar* m_bar;
    QWidget* m_corner;
    // The result of shownFields when the corner last asked for a new fit.
    QString m_shown;
};

} // namespace

// The host is the parent, so the component is deleted together with its window.
ToolBarComp::ToolBarComp(QMainWindow* host, const QString& objectName) : QObject(host), m_host(host) {
    setObjectName(objectName);
}

// Deletes the widgets it made: tool bars, corners, corner buttons and labels, shortcuts and menus.
// Each pointer is a QPointer, so a widget that Qt has already destroyed yields null here, and
// deleting null does nothing. The actions parented to this component go when the QObject itself is
// destroyed.
ToolBarComp::~ToolBarComp() {
    for (Bar* b : m_bars) {
        if (!b) continue;
        delete b->toolBar.data();
        delete b->corner.data();
        delete b;
    }
    for (Tool* t : m_tools) {
        for (auto& ap : t->appearances)
            delete ap.widget.data();
        delete t->key.data();
        delete t->menu.data();
        delete t;
    }
}

ToolBarComp::Tool* ToolBarComp::find(const QString& id) const {
    return m_byId.value(id, nullptr);
}

// Bars are counted from 1. A slot that defineBar skipped over holds null, so this can return null
// for a number within range too.
ToolBarComp::Bar* ToolBarComp::bar(int number) const {
    if (number < 1 || number > static_cast<int>(m_bars.size())) return nullptr;
    return m_bars[static_cast<std::size_t>(number - 1)];
}

// Tools with no file name are skipped. This includes tools given a QIcon through setPicture, so
// they keep that icon.
void ToolBarComp::setPictureFolder(const QString& folder) {
    m_pictureFolder = folder;
    for (Tool* t : m_tools) {
        if (t->def.picture.isEmpty()) continue;
        loadPicture(*t);
        applyState(*t);
    }
}

void ToolBarComp::loadPicture(Tool& t) {
    // Cleared first, so a failed load leaves no icon from an earlier file.
    t.icon = QIcon();
    if (m_pictureFolder.isEmpty()) return;
    const QString path = findPicture(m_pictureFolder, t.def.picture);
    QPixmap pm;
    // A missing or unreadable picture leaves the tool without one.
    if (!path.isEmpty() && pm.load(path)) t.icon = QIcon(pm);
}

void ToolBarComp::addTool(const ToolDef& def) {
    // An empty id is ignored, and so is an id already in use; the first definition stays.
    if (def.id.isEmpty() || m_byId.contains(def.id)) return;
    auto* t = new Tool;
    t->def = def;
    if (def.kind == ToolKind::Menu) {
        t->menu = new QMenu(m_host);
        t->menu->setObjectName(def.id);
        // A Menu tool's action is the menu's own menuAction and belongs to the menu. Every other
        // tool gets an action parented to this component.
        t->action = t->menu->menuAction();
    } else {
        t->action = new QAction(this);
        t->action->setCheckable(def.kind == ToolKind::StateButton);
    }
    t->action->setObjectName(def.id);
    const QString id = def.id;
    // The handler captures the id, not the Tool, and looks the tool up again in click. A tool
    // removed in the meantime is therefore simply not found.
    connect(t->action, &QAction::triggered, this, [this, id] { click(id); });
    m_tools.push_back(t);
    m_byId.insert(id, t);
    loadPicture(*t);
    applyState(*t);
    applyKey(*t);
    // A new menu receives the font and colours only if some look has already been set.
    if (t->menu && (m_hasFont || m_back.isValid() || m_text.isValid())) applyLook();
}

int ToolBarComp::count() const {
    return static_cast<int>(m_tools.size());
}
bool ToolBarComp::hasTool(const QString& id) const {
    return m_byId.contains(id);
}

// Positions follow the order in which tools were added, counted from 1. Removing a tool moves
// every later tool down by one.
QString ToolBarComp::idAt(int position) const {
    if (position < 1 || position > count()) return {};
    return m_tools[static_cast<std::size_t>(position - 1)]->def.id;
}

int ToolBarComp::positionOf(const QString& id) const {
    const Tool* t = find(id);
    if (!t) return 0;
    // Returns 0 for an unknown id, and otherwise the 1-based position.
    return static_cast<int>(std::find(m_tools.begin(), m_tools.end(), t) - m_tools.begin()) + 1;
}

const ToolDef* ToolBarComp::definition(const QString& id) const {
    const Tool* t = find(id);
    return t ? &t->def : nullptr;
}

void ToolBarComp::removeTool(const QString& idIn) {
    // The copy is needed because `id` is still used after `delete t` below, for the bar and menu
    // lists.
    const QString id = idIn; // the caller may pass the tool's own id
    Tool* t = find(id);
    if (!t) return;
    // Empties the tool's own menu first, so that the tools listed in it drop their appearances
    // there before the menu is deleted.
    if (t->menu) clearContainer(t->menu);
    for (auto& ap : t->appearances) {
        // Extra actions made by placeAction are deleted here. The tool's own action goes below,
        // either with its menu or on its own.
        if (ap.action && ap.action != t->action) delete ap.action.data();
        delete ap.widget.data();
    }
    t->appearances.clear();
    delete t->key.data();
    if (t->menu)
        delete t->menu.data(); // takes its own action with it
    else
        delete t->action.data();
    m_tools.erase(std::find(m_tools.begin(), m_tools.end(), t));
    m_byId.remove(id);
    delete t;

    // Every bar and menu that listed the removed id loses it and is rebuilt without it.
    for (Bar* b : m_bars)
        if (b && b->items.removeAll(id) > 0) buildBar(*b);
    for (Tool* m : m_tools)
        if (m->entries.removeAll(id) > 0) buildMenu(*m);
}

// The first placement hands out the tool's own action, so action(id) is the one on the first bar
// or menu the tool was placed on. Every later placement gets a new action. That action is
// checkable like the original, shares the original's menu, and also routes its clicks to
// click(id).
QAction* ToolBarComp::placeAction(Tool& t, QObject* container) {
    QAction* a = nullptr;
    if (!t.actionPlaced) {
        a = t.action;
        t.actionPlaced = true;
    } else {
        // A widget holds an action once, so every further appearance gets its own.
        a = new QAction(this);
        a->setObjectName(t.def.id);
        a->setCheckable(t.def.kind == ToolKind::StateButton);
        if (t.menu) a->setMenu(t.menu.data());
        const QString id = t.def.id;
        connect(a, &QAction::triggered, this, [this, id] { click(id); });
    }
    t.appearances.push_back({a, nullptr, nullptr, qobject_cast<QWidget*>(container), nullptr});
    return a;
}

// The label's parent is the corner, but the appearance records `container`, which is the menu bar.
// As a result, clearContainer on the menu bar drops the appearance, and deleting the corner
// deletes the label.
QWidget* ToolBarComp::placeLabel(Tool& t, QObject* container, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(t.def.id);
    // Captions come from files and pages (a page's title): never read as markup.
    label->setTextFormat(Qt::PlainText);
    t.appearances.push_back({nullptr, label, label, qobject_cast<QWidget*>(container), nullptr});
    return label;
}

// Empties one bar or menu. Appearances recorded for it are dropped: the tool's own action is
// released for reuse, and extra actions are deleted. Every action still on the widget is then
// removed, and those the widget itself owns are deleted.
void ToolBarComp::clearContainer(QObject* containerObj) {
    auto* container = qobject_cast<QWidget*>(containerObj);
    if (!container) return;
    for (Tool* t : m_tools) {
        auto& aps = t->appearances;
        for (auto& ap : aps) {
            if (ap.container != container) continue;
            // The own action is never deleted here. It only becomes free, so the next placeAction
            // hands it out again.
            if (ap.action == t->action)
                t->actionPlaced = false;
            else
                delete ap.action.data();
        }
        aps.erase(
            std::remove_if(aps.begin(), aps.end(),
                           [container](const Tool::Appearance& ap) { return ap.container == container; }),
            aps.end());
    }
    const QList<QAction*> left = container->actions();
    for (QAction* a : left) {
        container->removeAction(a);
        if (a->parent() == container) delete a; // separators
    }
}

// Bar numbers start at 1. A larger number grows the list and leaves null slots in between. If this
// slot held the menu bar, it gives the menu bar up: its items are removed and its corner is
// deleted, while the host's QMenuBar itself stays.
void ToolBarComp::defineBar(int number, const QString& name, const QStringList& items) {
    if (number < 1) return;
    if (number > static_cast<int>(m_bars.size())) m_bars.resize(static_cast<std::size_t>(number), nullptr);
    Bar*& b = m_bars[static_cast<std::size_t>(number - 1)];
    if (!b) b = new Bar;
    if (b->isMenuBar && b->menuBar) {
        clearContainer(b->menuBar);
        delete b->corner.data();
        b->menuBar = nullptr;
    }
    b->name = name;
    b->items = items;
    b->isMenuBar = false;
    buildBar(*b);
}

// A tool bar that stood in this slot is emptied and deleted. Only one bar may hold the menu bar,
// so any other bar that held it is emptied first.
void ToolBarComp::defineMenuBar(int number, const QString& name, const QStringList& items) {
    if (number < 1) return;
    if (number > static_cast<int>(m_bars.size())) m_bars.resize(static_cast<std::size_t>(number), nullptr);
    Bar*& b = m_bars[static_cast<std::size_t>(number - 1)];
    if (!b) b = new Bar;
    if (b->toolBar) {
        clearContainer(b->toolBar);
        delete b->toolBar.data();
    }
    // The window has one menu bar: another bar that held it gives it up.
    for (Bar* other : m_bars)
        if (other && other != b && other->isMenuBar) {
            if (other->menuBar) clearContainer(other->menuBar);
            delete other->corner.data();
            other->isMenuBar = false;
            other->menuBar = nullptr;
        }
    b->name = name;
    b->items = items;
    b->isMenuBar = true;
    buildBar(*b);
}

// Builds a bar from its items. A tool bar is created once; later rebuilds empty and reuse it, so
// it keeps its place on the window. The menu bar gets its menu titles, plus a new corner for all
// other items. At the end every tool's state and the look are applied, so new appearances match
// the rest.
void ToolBarComp::buildBar(Bar& b) {
    if (!m_host) return;
    if (!b.isMenuBar) {
        if (!b.toolBar) {
            b.toolBar = m_host->addToolBar(b.name);
            // The bar's number is taken once, when its tool bar is created, and bandFloat reports
            // that number.
            const int number = static_cast<int>(std::find(m_bars.begin(), m_bars.end(), &b) - m_bars.begin()) + 1;
            connect(b.toolBar, &QToolBar::topLevelChanged, this, [this, number] { emit bandFloat(number); });
        } else {
            clearContainer(b.toolBar);
            b.toolBar->setWindowTitle(b.name);
        }
        b.toolBar->setObjectName(b.name);
        for (const QString& item : b.items) {
            if (item == BAR_SEPARATOR) {
                b.toolBar->addSeparator();
                continue;
            }
            Tool* t = find(item);
            // Ids with no tool are skipped but stay in the bar's items.
            if (!t) continue;
            if (t->def.kind == ToolKind::ComboBox) {
                placeCombo(*t, b.toolBar);
            } else if (showsAsLabel(t->def.kind)) {
                // Labels on a tool bar stand in a QWidgetAction parented to this component. Their
                // appearance has no `widget`, so they are hidden through the action.
                auto* wa = new QWidgetAction(this);
                wa->setObjectName(t->def.id);
                auto* label = new QLabel;
                label->setObjectName(t->def.id);
                label->setTextFormat(Qt::PlainText);
                wa->setDefaultWidget(label);
                b.toolBar->addAction(wa);
                t->appearances.push_back({wa, label, nullptr, b.toolBar, nullptr});
            } else {
                QAction* a = placeAction(*t, b.toolBar);
                b.toolBar->addAction(a);
                // A Menu tool's button opens its menu as soon as it is pressed, without a separate
                // arrow.
                if (t->menu)
                    if (auto* button = qobject_cast<QToolButton*>(b.toolBar->widgetForAction(a)))
                        button->setPopupMode(QToolButton::InstantPopup);
            }
        }
        b.toolBar->setVisible(b.visible);
    } else {
        // The host's menu bar. Its objectName becomes the bar's name.
        QMenuBar* mb = m_host->menuBar();
        mb->setObjectName(b.name);
        clearContainer(mb);
        // Deletes the corner from the previous build, before a new one is made below.
        if (b.corner && b.corner->parent() == mb) delete b.corner.data();
        b.menuBar = mb;
        // The bar's other items stand together at the right end.
        auto* corner = new QWidget(mb);
        corner->setObjectName(b.name + QStringLiteral("Fields"));
        auto* layout = new QHBoxLayout(corner);
        layout->setContentsMargins(0, 0, 4, 0);
        layout->setSpacing(4);
        for (const QString& item : b.items) {
            if (item == BAR_SEPARATOR) {
                auto* line = new QFrame(corner);
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                layout->addWidget(line);
                continue;
            }
            Tool* t = find(item);
            if (!t) continue;
            if (t->def.kind == ToolKind::Menu) {
                // Menu tools become titles in the menu bar itself. Every other item goes into the
                // corner.
                mb->addAction(placeAction(*t, mb));
            } else if (showsAsLabel(t->def.kind)) {
                layout->addWidget(placeLabel(*t, mb, corner));
            } else {
                auto* button = new QToolButton(corner);
                button->setObjectName(t->def.id);
                button->setAutoRaise(true);
                button->setDefaultAction(placeAction(*t, mb));
                // A blank spacer is no button to the pointer, nor a stop of the keyboard's Tab.
                const bool blank = t->def.caption.isEmpty() && t->icon.isNull();
                button->setAttribute(Qt::WA_TransparentForMouseEvents, blank);
                if (blank) button->setFocusPolicy(Qt::NoFocus);
                // applyState shows and hides the button itself, as well as its action.
                t->appearances.back().widget = button;
                layout->addWidget(button);
            }
        }
        mb->setCornerWidget(corner, Qt::TopRightCorner);
        (new MenuBarFit(mb, corner))->fit(mb->width());
        b.corner = corner;
        corner->show();
        mb->setVisible(b.visible);
    }
    for (Tool* t : m_tools)
        applyState(*t);
    applyLook();
}

// Only Menu tools take entries. Any other id is ignored.
void ToolBarComp::defineMenu(const QString& menuId, const QStringList& entries) {
    Tool* t = find(menuId);
    if (!t || !t->menu) return;
    t->entries = entries;
    buildMenu(*t);
}

void ToolBarComp::insertMenuEntry(const QString& menuId, int position, const QString& entry) {
    Tool* t = find(menuId);
    if (!t || !t->menu) return;
    // Positions count from 1 and are clamped. For example, with 3 entries, position 10 appends at
    // index 3, and position 0 or a negative position inserts at the front.
    const qsizetype at = std::clamp<qsizetype>(position - 1, 0, t->entries.size());
    t->entries.insert(at, entry);
    buildMenu(*t);
}

// Rebuilds the menu from its entry ids. An entry naming the menu itself is skipped. An entry
// naming another Menu tool shows that tool's menu as a submenu.
void ToolBarComp::buildMenu(Tool& m) {
    clearContainer(m.menu);
    for (const QString& entry : m.entries) {
        if (entry == MENU_SEPARATOR) {
            m.menu->addSeparator();
            continue;
        }
        Tool* t = find(entry);
        if (!t || t == &m) continue;
        m.menu->addAction(placeAction(*t, m.menu));
        applyState(*t);
    }
}

int ToolBarComp::barCount() const {
    return static_cast<int>(m_bars.size());
}

QStringList ToolBarComp::barItems(int number) const {
    const Bar* b = bar(number);
    return b ? b->items : QStringList();
}

QString ToolBarComp::barName(int number) const {
    const Bar* b = bar(number);
    return b ? b->name : QString();
}

QStringList ToolBarComp::menuEntries(const QString& menuId) const {
    const Tool* t = find(menuId);
    return t ? t->entries : QStringList();
}

bool ToolBarComp::barVisible(int number) const {
    const Bar* b = bar(number);
    return b && b->visible;
}

void ToolBarComp::setBarVisible(int number, bool visible) {
    Bar* b = bar(number);
    if (!b) return;
    // The flag is kept apart from the widget, which reports hidden while its window is not shown.
    b->visible = visible;
    // Both are checked, because a slot holds either a tool bar or the menu bar.
    if (b->toolBar) b->toolBar->setVisible(visible);
    if (b->isMenuBar && b->menuBar) b->menuBar->setVisible(visible);
}

QToolBar* ToolBarComp::toolBar(int number) const {
    const Bar* b = bar(number);
    // Returns null for the slot that holds the menu bar.
    return b && !b->isMenuBar ? b->toolBar.data() : nullptr;
}

QMenu* ToolBarComp::menu(const QString& menuId) const {
    const Tool* t = find(menuId);
    return t ? t->menu.data() : nullptr;
}

bool ToolBarComp::enabled(const QString& id) const {
    const Tool* t = find(id);
    return t && t->enabled;
}

void ToolBarComp::setEnabled(const QString& id, bool on) {
    if (Tool* t = find(id)) {
        t->enabled = on;
        applyState(*t);
    }
}

bool ToolBarComp::visible(const QString& id) const {
    const Tool* t = find(id);
    return t && t->visible;
}

void ToolBarComp::setVisible(const QString& id, bool on) {
    if (Tool* t = find(id)) {
        t->visible = on;
        applyState(*t);
    }
}

bool ToolBarComp::state(const QString& id) const {
    const Tool* t = find(id);
    return t && t->pressed;
}

// Only StateButton tools take a state. Pressing one releases the others in its group. The change
// is then reported through toolClick, like a click.
void ToolBarComp::setState(const QString& idIn, bool pressed) {
    // The copy keeps the id valid if a toolClick handler removes the tool.
    const QString id = idIn;
    Tool* t = find(id);
    if (!t || t->def.kind != ToolKind::StateButton) return;
    t->pressed = pressed;
    if (pressed) applyGroup(*t);
    applyState(*t);
    raise(id);
}

QString ToolBarComp::caption(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->def.caption : QString();
}

void ToolBarComp::setCaption(const QString& id, const QString& text) {
    if (Tool* t = find(id)) {
        t->def.caption = text;
        applyState(*t);
    }
}

QString ToolBarComp::toolTip(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->def.toolTip : QString();
}

void ToolBarComp::setToolTip(const QString& id, const QString& text) {
    if (Tool* t = find(id)) {
        t->def.toolTip = text;
        applyState(*t);
        applyKey(*t);
    }
}

// Reads a key from the end of a tool tip. The tip must end in " - F1" to " - F12", or in " - Ctrl
// X" where X is one capital letter or digit. Example: "Save - Ctrl S" captures "Ctrl S", which
// becomes "Ctrl+S". A tip with no such ending gives an empty sequence.
QKeySequence ToolBarComp::promisedKey(const QString& toolTip) {
    static const QRegularExpression named(QStringLiteral("\\s-\\s+(F(?:[1-9]|1[0-2])|Ctrl\\s+[A-Z0-9])\\s*$"));
    const QRegularExpressionMatch m = named.match(toolTip);
    if (!m.hasMatch()) return {};
    QString key = m.captured(1);
    key.replace(QRegularExpression(QStringLiteral("^Ctrl\\s+")), QStringLiteral("Ctrl+"));
    return QKeySequence(key, QKeySequence::PortableText);
}

QKeySequence ToolBarComp::key(const QString& id) const {
    const Tool* t = find(id);
    return t && t->key ? t->key->key() : QKeySequence();
}

// Keeps the tool's shortcut in step with its tool tip. A tip with no key deletes the shortcut.
// Otherwise the shortcut is made once, on the host, and then only rebound.
void ToolBarComp::applyKey(Tool& t) {
    const QKeySequence wanted = promisedKey(t.def.toolTip);
    if (wanted.isEmpty()) {
        delete t.key.data();
        return;
    }
    if (!m_host) return;
    if (!t.key) {
        // The key works wherever the focus is in the host's window, like a click on the tool.
        t.key = new QShortcut(m_host);
        t.key->setContext(Qt::WindowShortcut);
        t.key->setObjectName(t.def.id);
        const QString id = t.def.id;
        connect(t.key, &QShortcut::activated, this, [this, id] { click(id); });
    }
    t.key->setKey(wanted);
}

QString ToolBarComp::category(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->def.category : QString();
}

QString ToolBarComp::picture(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->def.picture : QString();
}

void ToolBarComp::setPicture(const QString& id, const QString& fileName) {
    if (Tool* t = find(id)) {
        t->def.picture = fileName;
        loadPicture(*t);
        applyState(*t);
    }
}

// Clearing the file name stops setPictureFolder from replacing this icon later.
void ToolBarComp::setPicture(const QString& id, const QIcon& icon) {
    if (Tool* t = find(id)) {
        t->def.picture.clear(); // no longer from a file
        t->icon = icon;
        applyState(*t);
    }
}

// Every action and shortcut of a tool ends here. A disabled or hidden tool, or a Label, only has
// its state synced again and reports nothing. A StateButton toggles; when it becomes pressed, it
// releases the rest of its group. toolClick is emitted last, so handlers see the new state.
void ToolBarComp::click(const QString& idIn) {
    const QString id = idIn; // the handler may remove the tool
    Tool* t = find(id);
    if (!t) return;
    if (!t->enabled || !t->visible || t->def.kind == ToolKind::Label) {
        applyState(*t); // undo the check mark Qt may have set
        return;
    }
    if (t->def.kind == ToolKind::StateButton) {
        t->pressed = !t->pressed;
        if (t->pressed) applyGroup(*t);
    }
    applyState(*t);
    raise(id);
}

QAction* ToolBarComp::action(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->action.data() : nullptr;
}

// Puts an editable box for the tool on a tool bar, filled from the stored items, selection and
// text. NoInsert keeps typed text out of the item list. The box is at least 20 characters wide.
QWidget* ToolBarComp::placeCombo(Tool& t, QToolBar* bar) {
    auto* wa = new QWidgetAction(this);
    wa->setObjectName(t.def.id);
    auto* box = new QComboBox;
    box->setObjectName(t.def.id);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    box->addItems(t.items);
    box->setCurrentIndex(t.selected - 1);
    // The text is set after the index, so the stored text wins over the selected item's text.
    box->setEditText(t.text);
    // Enter is the tool's own notice, not the box's (which would also pick a matching item).
    box->lineEdit()->installEventFilter(this);
    const QString id = t.def.id;
    connect(box, &QComboBox::editTextChanged, this, [this, id](const QString& text) {
        if (Tool* tool = find(id)) tool->text = text;
    });
    // Fires only when the user picks an item. It stores the 1-based index and the box's text
    // before emitting comboSelChange.
    connect(box, &QComboBox::activated, this, [this, id, box](int index) {
        if (Tool* tool = find(id)) {
            tool->selected = index + 1;
            tool->text = box->currentText();
        }
        emit comboSelChange(id);
    });
    wa->setDefaultWidget(box);
    bar->addAction(wa);
    t.appearances.push_back({wa, nullptr, nullptr, bar, box});
    return box;
}

// Handles only key presses in the line edit of a combo box. The box's objectName is the tool id,
// as set in placeCombo.
bool ToolBarComp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto* box = edit ? qobject_cast<QComboBox*>(edit->parentWidget()) : nullptr;
    if (!box) return QObject::eventFilter(watched, event);
    const QString id = box->objectName();
    auto* key = static_cast<QKeyEvent*>(event);
    // Return and Enter are consumed, so the box does not act on them. The tool's text is updated
    // before comboTextConfirmed is emitted.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (Tool* t = find(id)) t->text = box->currentText();
        emit comboTextConfirmed(id);
        return true;
    }
    const QString text = key->text();
    // Example: "a" gives 97 and "é" gives 233. A key with no text, such as an arrow, gives 0, and
    // so does text longer than one character.
    const int ascii = text.size() == 1 && text[0].unicode() < 256 ? text[0].unicode() : 0;
    // The box takes the key first, so the notice sees the text with it.
    QMetaObject::invokeMethod(this, [this, id, ascii] { emit comboKeyPress(id, ascii); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

QStringList ToolBarComp::comboItems(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->items : QStringList();
}

// A selection beyond the new list falls back to 0. With signals blocked, the box's editTextChanged
// does not overwrite the stored text, so that text is put back afterwards.
void ToolBarComp::setComboItems(const QString& id, const QStringList& items) {
    Tool* t = find(id);
    if (!t || t->def.kind != ToolKind::ComboBox) return;
    t->items = items;
    if (t->selected > items.size()) t->selected = 0;
    for (auto& ap : t->appearances)
        if (ap.combo) {
            const QSignalBlocker block(ap.combo);
            ap.combo->clear();
            ap.combo->addItems(items);
            ap.combo->setCurrentIndex(t->selected - 1);
            ap.combo->setEditText(t->text);
        }
}

void ToolBarComp::addComboItem(const QString& id, const QString& item) {
    Tool* t = find(id);
    if (!t || t->def.kind != ToolKind::ComboBox) return;
    // The box's edit text is restored after the item is added, since adding a first item to an
    // empty box makes that item current.
    t->items << item;
    for (auto& ap : t->appearances)
        if (ap.combo) {
            const QSignalBlocker block(ap.combo);
            ap.combo->addItem(item);
            ap.combo->setEditText(t->text);
        }
}

int ToolBarComp::comboSelected(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->selected : 0;
}

void ToolBarComp::setComboSelected(const QString& id, int position) {
    Tool* t = find(id);
    if (!t || t->def.kind != ToolKind::ComboBox) return;
    // Example: with 3 items, position 2 selects the second item and copies its text, while
    // position 5 gives 0 and keeps the current text.
    t->selected = position >= 1 && position <= t->items.size() ? position : 0;
    if (t->selected > 0) t->text = t->items[t->selected - 1];
    for (auto& ap : t->appearances)
        if (ap.combo) {
            const QSignalBlocker block(ap.combo);
            ap.combo->setCurrentIndex(t->selected - 1);
            ap.combo->setEditText(t->text);
        }
}

QString ToolBarComp::comboText(const QString& id) const {
    const Tool* t = find(id);
    return t ? t->text : QString();
}

void ToolBarComp::setComboText(const QString& id, const QString& text) {
    Tool* t = find(id);
    if (!t || t->def.kind != ToolKind::ComboBox) return;
    t->text = text;
    for (auto& ap : t->appearances)
        if (ap.combo) {
            const QSignalBlocker block(ap.combo);
            ap.combo->setEditText(text);
        }
}

// Returns the box of the first appearance that has one, or null.
QComboBox* ToolBarComp::comboBox(const QString& id) const {
    const Tool* t = find(id);
    if (!t) return nullptr;
    for (const auto& ap : t->appearances)
        if (ap.combo) return ap.combo;
    return nullptr;
}

bool ToolBarComp::barFloating(int number) const {
    const Bar* b = bar(number);
    return b && b->toolBar && b->toolBar->isFloating();
}

// Floating makes the tool bar a frameless tool window placed one bar-height below where it stood.
// Docking puts it back into the top area of the host. Its stored visibility is applied in both
// cases, since changing window flags hides a widget.
void ToolBarComp::setBarFloating(int number, bool floating) {
    Bar* b = bar(number);
    if (!b || !b->toolBar || b->toolBar->isFloating() == floating) return;
    QToolBar* tb = b->toolBar;
    if (floating) {
        const QPoint at = tb->mapToGlobal(QPoint(0, 0));
        tb->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        tb->move(at + QPoint(0, tb->height()));
        tb->adjustSize();
        tb->setVisible(b->visible);
    } else {
        tb->setWindowFlags(Qt::Widget);
        m_host->addToolBar(Qt::TopToolBarArea, tb);
        tb->setVisible(b->visible);
    }
    // Qt reports only its own drags; a change made here is reported the same way.
    if (!QObject::signalsBlocked()) emit bandFloat(number);
}

void ToolBarComp::raise(const QString& id) {
    emit toolClick(id);
}

// Releases every other pressed tool in the same group, like a set of radio buttons. A tool with no
// group releases nothing.
void ToolBarComp::applyGroup(const Tool& pressed) {
    if (pressed.def.group.isEmpty()) return;
    for (Tool* t : m_tools) {
        if (t == &pressed || !t->pressed || t->def.group != pressed.def.group) continue;
        t->pressed = false;
        applyState(*t);
    }
}

// Copies the tool's state onto its own action and each appearance. Combo boxes get only the tool
// tip and the enabled state, with visibility set through their action. Labels get the caption as
// text. Extra actions get the full set, while the own action is synced once, before the loop.
void ToolBarComp::applyState(Tool& t) {
    const bool checkable = t.def.kind == ToolKind::StateButton;
    auto sync = [&](QAction* a) {
        a->setText(t.def.caption);
        a->setToolTip(t.def.toolTip);
        a->setIcon(t.icon);
        a->setEnabled(t.enabled);
        a->setVisible(t.visible);
        if (checkable) a->setChecked(t.pressed);
    };
    if (t.action) sync(t.action);
    for (auto& ap : t.appearances) {
        if (ap.combo) {
            ap.combo->setToolTip(t.def.toolTip);
            ap.combo->setEnabled(t.enabled);
            if (ap.action) ap.action->setVisible(t.visible);
        } else if (ap.label) {
            ap.label->setText(t.def.caption);
            ap.label->setToolTip(t.def.toolTip);
            ap.label->setEnabled(t.enabled);
            if (ap.action) { // a label standing on a tool bar
                ap.action->setEnabled(t.enabled);
                ap.action->setVisible(t.visible);
            }
        } else if (ap.action && ap.action != t.action) {
            sync(ap.action);
        }
        if (ap.widget) ap.widget->setVisible(t.visible);
    }
}

void ToolBarComp::setColors(const QColor& back, const QColor& text) {
    m_back = back;
    m_text = text;
    applyLook();
}

void ToolBarComp::setBarFont(const QFont& font) {
    m_font = font;
    m_hasFont = true;
    applyLook();
}

// Styles 0 to 2 are accepted, and anything else returns false and changes nothing. applyLook
// raises every button on style 0 and draws a gradient on style 2.
bool ToolBarComp::setBarStyle(int style) {
    if (style < 0 || style > 2) return false;
    m_barStyle = style;
    applyLook();
    return true;
}

int ToolBarComp::textStyle3D(int number) const {
    const Bar* b = bar(number);
    return b ? b->textStyle : 0;
}

// Returns false for an unknown bar or a style outside 0 to 4.
bool ToolBarComp::setTextStyle3D(int number, int style) {
    Bar* b = bar(number);
    if (!b || style < 0 || style > 4) return false;
    b->textStyle = style;
    applyLook();
    return true;
}

namespace {

// Pixels a blank spacer tool takes on a tool bar.
constexpr int SPACER_WIDTH = 8;

// The text colour of a disabled entry: halfway between the text and the back colour, so it stays readable
// yet plainly differs from the enabled entries drawn in the text colour.
QColor disabledTextColor(const QColor& text, const QColor& back) {
    // Example: text (0,0,0) on back (255,255,255) gives (127,127,127). Without a back colour, the
    // application's window colour is used instead.
    const QColor b = back.isValid() ? back : QApplication::palette().color(QPalette::Window);
    return QColor((text.red() + b.red()) / 2, (text.green() + b.green()) / 2, (text.blue() + b.blue()) / 2);
}

} // namespace

// Builds one style sheet for tool bars and one for the menu bar from the set colours; each stays
// empty while no colour is set. It then applies those sheets, the font and the relief style to
// every bar, and a palette to every menu.
void ToolBarComp::applyLook() {
    const QString back = m_back.isValid() ? m_back.name() : QString();
    const QString text = m_text.isValid() ? m_text.name() : QString();
    const QString dim = m_text.isValid() ? disabledTextColor(m_text, m_back).name() : QString();
    QString barCss, menuBarCss;
    if (!back.isEmpty()) {
        // The shaded look runs from a light tint at the top down to the back colour.
        const QString fill =
            m_barStyle == 2 ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                                  .arg(QColor(m_back).lighter(135).name(), back)
                            : back;
        // A shaded fill shows only on a bar whose border the sheet sets too.
        const QString border = m_barStyle == 2 ? QStringLiteral("border: 0px; ") : QString();
        barCss += QStringLiteral("QToolBar { %1background: %2; } ").arg(border, fill);
        menuBarCss +=
            QStringLiteral("QMenuBar { %1background: %2; } QMenuBar::item { background: transparent; } "
                           "QMenuBar::item:selected { background-color: palette(highlight); "
                           "color: palette(highlighted-text); } ")
                .arg(border, fill);
    }
    if (!text.isEmpty()) {
        // The scheme's text colour is for enabled entries; a disabled one must look disabled.
        barCss += QStringLiteral("QToolBar, QToolBar QToolButton, QToolBar QLabel { color: %1; } "
                                 "QToolBar QToolButton:disabled, QToolBar QLabel:disabled { color: %2; } ")
                      .arg(text, dim);
        menuBarCss += QStringLiteral("QMenuBar, QMenuBar QLabel, QMenuBar QToolButton { color: %1; } "
                                     "QMenuBar::item:disabled, QMenuBar QLabel:disabled, "
                                     "QMenuBar QToolButton:disabled { color: %2; } ")
                          .arg(text, dim);
    }
    // A relief reaches a bar's buttons and fields through the style sheet style, which hands the drawing of
    // text to the bar's own style; so a bar with relief always carries a sheet.
    auto sheetFor = [](const QString& css, const char* type, int textStyle) {
        // Example: an empty sheet with text style 2 gives "QToolBar { }", so that a bar with
        // relief still has a sheet.
        return css.isEmpty() && textStyle != 0 ? QStringLiteral("%1 { }").arg(QLatin1String(type)) : css;
    };
    // The chosen number is stored as a property on the widget, so repeated calls leave a widget's
    // style alone while its number stays the same.
    auto setStyleOnce = [](QWidget* w, int textStyle) {
        QStyle* wanted = ReliefTextStyle::forTextStyle(textStyle);
        const QVariant had = w->property("kvTextStyle3D");
        if (had.isValid() && had.toInt() == textStyle) return;
        w->setProperty("kvTextStyle3D", textStyle);
        w->setStyle(wanted);
    };
    for (Bar* b : m_bars) {
        if (!b) continue;
        if (b->toolBar) {
            setStyleOnce(b->toolBar, b->textStyle);
            b->toolBar->setStyleSheet(sheetFor(barCss, "QToolBar", b->textStyle));
            if (m_hasFont) b->toolBar->setFont(m_font);
            // Classic bars show every button raised; the others raise a button under the pointer only. A
            // blank spacer tool never looks like a button, not even under the pointer.
            for (QAction* a : b->toolBar->actions())
                if (auto* button = qobject_cast<QToolButton*>(b->toolBar->widgetForAction(a))) {
                    const bool blank = a->icon().isNull() && a->text().isEmpty();
                    // Style 0 shows every button raised. A blank spacer is always auto-raised, so
                    // it never looks like a button.
                    button->setAutoRaise(m_barStyle != 0 || blank);
                    button->setAttribute(Qt::WA_TransparentForMouseEvents, blank);
                    if (blank) button->setFocusPolicy(Qt::NoFocus);
                    // A spacer spaces, narrowly: at the window's first size every tool must fit.
                    if (blank) button->setFixedWidth(SPACER_WIDTH);
                }
        }
        if (b->isMenuBar && b->menuBar) {
            setStyleOnce(b->menuBar, b->textStyle);
            b->menuBar->setStyleSheet(sheetFor(menuBarCss, "QMenuBar", b->textStyle));
            if (m_hasFont) b->menuBar->setFont(m_font);
        }
    }
    // Menus open as windows of their own, so they get the look directly.
    for (Tool* t : m_tools) {
        if (!t->menu) continue;
        if (m_hasFont) t->menu->setFont(m_font);
        // Without colours a menu keeps its palette and receives only the font.
        if (!m_back.isValid() && !m_text.isValid()) continue;
        QPalette pal = QApplication::palette(t->menu);
        if (m_back.isValid()) {
            pal.setColor(QPalette::Window, m_back);
            pal.setColor(QPalette::Button, m_back);
        }
        if (m_text.isValid()) {
            const QColor dimmed = disabledTextColor(m_text, m_back);
            // Active and inactive text uses the scheme's colour, and disabled text uses the
            // halfway colour.
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                pal.setColor(QPalette::Active, role, m_text);
                pal.setColor(QPalette::Inactive, role, m_text);
                pal.setColor(QPalette::Disabled, role, dimmed);
            }
        }
        t->menu->setPalette(pal);
    }
}

} // namespace kv
