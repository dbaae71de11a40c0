// The frame's life cycle: load, activation, deactivation, resize, dropped files and unload; opening a
// window with a unique caption and entering it in the Windows menu.
#include "frame/mdiform1.h"

#include "platform/widgets/screenfit.h"
#include "platform/text/help.h"
#include "browse/openfile.h"
#include "editor/childfm1.h"
#include "frame/childfm2.h"
#include "frame/framechild.h"
#include "frame/frametoolbar.h"
#include "frame/waitcursor.h"
#include "frame/windowlist.h"
#include "platform/system/errors.h"
#include "platform/dialogs/workwait.h"
#include "platform/system/runningwork.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QMimeData>
#include <QScrollBar>
#include <QWindow>
#include <QPixmap>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>
#include <new>

namespace kv {

namespace {

MDIForm1* g_frame = nullptr;

// The room each count label's widest value needs in the type the label shows now.
StatusLabelNeeds statusLabelNeeds(const std::array<QLabel*, 4>& labels) {
    StatusLabelNeeds needs{};
    const std::array<QString, 4> widest = widestStatusTexts();
    QLabel probe; // a label like the panel's own
    for (size_t i = 1; i < labels.size(); ++i) {
        probe.setFont(labels[i]->font());
        probe.setFrameStyle(labels[i]->frameStyle());
        probe.setMargin(labels[i]->margin());
        probe.setText(widest[i]);
        needs[i] = probe.sizeHint().width() * TWIPS_PER_PIXEL;
    }
    return needs;
}

// Spreads the status labels across the frame's width with room for their widest values.
bool spreadStatusLabels(StatusLabelRects& twips, const std::array<QLabel*, 4>& labels, int frameWidthPx) {
    StatusLabelRects laid = twips;
    if (!layoutStatusLabels(laid, frameWidthPx * TWIPS_PER_PIXEL, statusLabelNeeds(labels))) return false;
    twips = laid;
    return true;
}

MDIForm1::ChildFactory& childFactory() {
    static MDIForm1::ChildFactory factory;
    return factory;
}

int px(double twips) {
    return twipsToPixels(twips);
}

} // namespace

MDIForm1* MDIForm1::instance() {
    return g_frame;
}

MDIForm1& MDIForm1::get() {
    if (!g_frame) {
        auto* frame = new MDIForm1;
        g_frame = frame;
        // The frame lives no longer than the main window it serves.
        if (Kolvanex1* main = Kolvanex1::instance())
            connect(main, &QObject::destroyed, frame, [frame] { delete frame; });
        frame->MDIForm_Load();
    }
    return *g_frame;
}

void MDIForm1::setChildFactory(ChildFactory factory) {
    childFactory() = std::move(factory);
}

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    // Its picture and document windows share the display's topic.
    help::setContextTopic(this, help::TOPIC_PICTURE_DISPLAY);
    setWindowTitle(QStringLiteral("Kolvane - Picture Display"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    resize(px(7740), px(5805));

    ToolBarComp1 = new ToolBarComp(this, QStringLiteral("ToolBarComp1"));
    defineFrameToolBar(*ToolBarComp1);
    ToolBarComp1->setPictureFolder(toolPictureFolder());
    connect(ToolBarComp1, &ToolBarComp::toolClick, this, &MDIForm1::ToolBarComp1_ToolClick);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!m_leaving || !window) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) {
                leftFor(w);
                return;
            }
    });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("MDIClient"));
    // A window that closes hands the activation back to the one active before it.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(mdiArea, 1);
    Frame1 = new QFrame(central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    Frame1->setFixedHeight(px(STATUS_PANEL_DESIGN_HEIGHT));
    layout->addWidget(Frame1);
    m_labelTwips = designStatusLabels();
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(Frame1);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(2);
        // The panel's design type size, so the counts fit the designed widths.
        QFont small = label->font();
        small.setPointSize(8);
        label->setFont(small);
        Label1[static_cast<size_t>(i)] = label;
    }
    Label1[0]->setWordWrap(true);
    setCentralWidget(central);
    layoutStatusPanel();

    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MDIForm1::subWindowActivated);
    // Every activation, the first showing included even where the desktop keeps the focus elsewhere.
    onEveryActivation(this, [this] { MDIForm_Activate(); });
}

MDIForm1::~MDIForm1() {
    if (g_frame == this) g_frame = nullptr;
    // The windows going with the frame activate no one on their way out.
    m_unloading = true;
    mdiArea->disconnect(this);
    ToolBarComp1->disconnect(this);
}

QString MDIForm1::toolPictureFolder() const {
    return startup::shippedFile(G().PROGRAM_PATH, QStringLiteral("Bmps"));
}

// ------------------------------------------------------------------------------------------------ events

void MDIForm1::MDIForm_Load() {
    Globals& g = G();
    NUM_CHILDWINDOWS = 0;
    childWindowLists() = ChildWindowLists{};
    repairFrameGeometry(g);
    SetMDIWinSize();
    g.CHILDWIN_LEFT = 0;
    g.CHILDWIN_TOP = 0;
    LASTSAVE_FOLDER.clear();
    IGNORECLICK_FLG = false;
    VISIBLE_FLG = true;
    m_firstActivate = true;
    // The empty frame's tool set until a window opens.
    guarded([&] { NoChildWin(); });
}

void MDIForm1::SetMDIWinSize() {
    const Globals& g = G();
    guarded([&] { move(px(g.FRAMEWIN_LEFT), px(g.FRAMEWIN_TOP)); });
    guarded([&] { resize(px(g.FRAMEWIN_WIDTH), height()); });
    guarded([&] { resize(width(), px(g.FRAMEWIN_HEIGHT)); });
    // A stored place from a larger screen, or of a frame that was closed maximised, is not left off it.
    guarded([&] { keepOnScreen(this); });
}

void MDIForm1::MDIForm_Activate() {
    m_leaving = false;
    if (m_unloading) return;
    Globals& g = G();
    guarded([&] { mdiArea->setBackground(toQColor(g.PICTWINBACK_COLOR)); });
    guarded([&] { style::setColors(Frame1, g.MAINBACK_COLOR, g.MAINTEXT_COLOR); });
    guarded([&] { ToolBarComp1->setColors(toQColor(g.TOOLBACK_COLOR), toQColor(g.TOOLTEXT_COLOR)); });
    guarded([&] {
        ToolBarComp1->setTextStyle3D(1, g.MENUTYPE_INDEX);
        ToolBarComp1->setTextStyle3D(2, g.MENUTYPE_INDEX);
    });
    guarded([&] { ToolBarComp1->setBarStyle(g.MENUSTYLE_INDEX); });
    for (QLabel* label : Label1)
        guarded([&] {
            style::setColors(label, g.DISPBACK_COLOR, g.DISPTEXT_COLOR);
            style::setBold(label, g.BOLDFONT_FLG);
        });
    // Bold type needs more room for the counts.
    guarded([&] {
        if (spreadStatusLabels(m_labelTwips, Label1, frameGeometry().width())) layoutStatusPanel();
    });
    guarded([&] {
        if (NUM_CHILDWINDOWS < 1) clearStatus();
    });
    guarded([&] {
        // An activation while a window is being opened (a box that window shows) opens nothing more.
        if (!g.OPENNEWWIN_FLG || m_openingWindow) return;
        HourGlass wait;
        // The new window clears the request; the frame leaves it.
        NewWindowFile();
    });
    if (m_firstActivate) {
        g.FRAMEOPEN_FLG = true;
        m_firstActivate = false;
    }
}

void MDIForm1::MDIForm_Deactivate() {
    // The window system may name the window that takes over only after the frame has lost the activation.
    const QWidget* to = QApplication::activeWindow();
    if (to && to != this)
        leftFor(to);
    else
        m_leaving = true;
}

void MDIForm1::leftFor(const QWidget* to) {
    m_leaving = false;
    // Only going to another of the program's windows leaves the frame: a box or dialog raised over it (or
    // over one of its windows), or another program, does not.
    if (!to || to == this || to->isModal()) return;
    for (const QWidget* w = to->parentWidget(); w; w = w->parentWidget())
        if (w == this) return;
    G().LASTFORM_TAG = Tag;
}

void MDIForm1::MDIForm_Resize() {
    try {
        if (spreadStatusLabels(m_labelTwips, Label1, frameGeometry().width())) layoutStatusPanel();
    } catch (...) {
        return;
    }
    guarded([&] {
        if (Kolvanex1* main = Kolvanex1::instance()) main->SetWinSizeVariables();
    });
}

QSize MDIForm1::childAreaSize() const {
    // Until the frame first shows its layouts have not placed the area: they do it now.
    if (!mdiArea->isVisible()) {
        if (layout()) layout()->activate();
        if (centralWidget() && centralWidget()->layout()) {
            centralWidget()->layout()->setGeometry(centralWidget()->rect());
        }
    }
    // The area's own scroll bars, shown while a window runs past its edge, are not room for windows.
    QSize room = mdiArea->contentsRect().size();
    if (mdiArea->verticalScrollBar()->isVisibleTo(mdiArea)) room.rwidth() -= mdiArea->verticalScrollBar()->width();
    if (mdiArea->horizontalScrollBar()->isVisibleTo(mdiArea))
        room.rheight() -= mdiArea->horizontalScrollBar()->height();
    return room;
}

void MDIForm1::layoutStatusPanel() {
    for (size_t i = 0; i < Label1.size(); ++i) {
        const QRect& t = m_labelTwips[i];
        Label1[i]->setGeometry(px(t.left()), px(t.top()), px(t.width()), px(m_labelHeightTwips));
    }
}

void MDIForm1::setStatusHeights(int panelTwips, int labelTwips) {
    Frame1->setFixedHeight(px(panelTwips));
    m_labelHeightTwips = labelTwips;
    layoutStatusPanel();
}

void MDIForm1::setStatusText(int index, const QString& text) {
    if (index >= 0 && index < 4) Label1[static_cast<size_t>(index)]->setText(text);
}

QString MDIForm1::statusText(int index) const {
    return index >= 0 && index < 4 ? Label1[static_cast<size_t>(index)]->text() : QString();
}

void MDIForm1::clearStatus() {
    for (QLabel* label : Label1)
        label->clear();
    setWindowTitle(APP_CAPTION);
}

void MDIForm1::MDIForm_OLEDragDrop(const QStringList& files) {
    // A drop without a file changes nothing.
    if (files.isEmpty()) return;
    openDroppedFiles(files);
}

void MDIForm1::openDroppedFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    HourGlass wait;
    const QString path = files.first();
    Kolvanex1* main = Kolvanex1::instance();
    // A dropped file goes where opening it from the explorer would take it.
    const browse::OpenDecision d = browse::decideOpen(path, false);
    if (d.route != browse::OpenRoute::Window) {
        if (main) guarded([&] { main->DisplayImage(path); });
        return;
    }
    if (main) main->TEXTFILE_FLG = d.textFile;
    G().CURFILE_PATH = path;
    G().OPENNEWWIN_FLG = true;
    NewWindowFile();
}

bool MDIForm1::MDIForm_Unload() {
    if (m_unloading) return true;
    m_unloading = true;
    // Every window closes with its own closing steps first; one that stays open stops the close.
    const QList<FrameChild*> children = childWindows();
    bool closedAny = false;
    for (FrameChild* child : children) {
        bool stays = false;
        guarded([&] { stays = !child->unloadSelf() && !child->isUnloaded(); });
        if (stays) {
            m_unloading = false;
            // The windows closed on the way were activated no one: the window that stays becomes the active
            // one, and the caption, labels and tools are its own, not those of a window gone.
            if (closedAny) {
                m_lastActivated = nullptr;
                if (QMdiSubWindow* sub = child->subWindow()) {
                    mdiArea->setActiveSubWindow(sub);
                    if (m_lastActivated != child) subWindowActivated(sub);
                }
            }
            return false;
        }
        closedAny = true;
    }
    G().FRAMEOPEN_FLG = false;
    // A later use loads a new frame.
    if (g_frame == this) g_frame = nullptr;
    return true;
}

bool MDIForm1::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) MDIForm_Deactivate();
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowTitleChange) dropRepeatedCaption();
    return handled;
}

void MDIForm1::dropRepeatedCaption() {
    // The window system's form: "<frame caption> - [<window caption>]".
    const QString title = windowTitle();
    const qsizetype open = title.lastIndexOf(QLatin1String(" - ["));
    if (open < 0 || !title.endsWith(QLatin1Char(']'))) return;
    const QString caption = title.mid(open + 4, title.size() - open - 5);
    const QString own = title.left(open);
    if (!caption.isEmpty() && own.endsWith(QStringLiteral(" - ") + caption)) setWindowTitle(own);
}

void MDIForm1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    MDIForm_Resize();
}

void MDIForm1::closeEvent(QCloseEvent* e) {
    // A picture command or a save still at work in one of the windows: the user is asked whether to
    // cancel it, or told that the frame closes once it has ended; No keeps the frame and the command going.
    if (holdCloseForWork(*this, this, true, QStringLiteral("Close"), QStringLiteral("The Window"), m_closeHeld)) {
        e->ignore();
        return;
    }
    // A scan that delivers pages here ends first: the frame closes afterwards, asking about every page.
    if (Kolvanex1* main = Kolvanex1::instance(); main && main->CancelScanToCloseFrame()) {
        e->ignore();
        return;
    }
    if (!MDIForm_Unload()) {
        e->ignore();
        return;
    }
    e->accept();
}

void MDIForm1::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MDIForm1::dropEvent(QDropEvent* e) {
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    e->acceptProposedAction();
    MDIForm_OLEDragDrop(files);
}

// ------------------------------------------------------------------------------------------ child windows

FrameChild* MDIForm1::createDocumentWindow() {
    return new ChildFm2(*this);
}

FrameChild* MDIForm1::makeChild(bool document) {
    if (childFactory()) return childFactory()(*this, document);
    if (document) return createDocumentWindow();
    return new ChildFm1(*this);
}

void MDIForm1::NewWindowFile() {
    Kolvanex1* main = Kolvanex1::instance();
    const bool wasOpening = m_openingWindow;
    m_openingWindow = true;
    const auto opened = qScopeGuard([self = QPointer<MDIForm1>(this), wasOpening] {
        if (self) self->m_openingWindow = wasOpening;
    });
    QPointer<FrameChild> child;
    try {
        MakeUniqueCaption(G().CURFILE_PATH);
        const bool document = main && main->TEXTFILE_FLG;
        child = makeChild(document);
        if (!child) {
            // No window of that kind: the request is taken so that no later activation repeats it.
            G().OPENNEWWIN_FLG = false;
            if (main) main->TEXTFILE_FLG = false;
            return;
        }
        // No toolkit logo in the window's title bar.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        child->setWindowIcon(QIcon(blank));
        QMdiSubWindow* sub = mdiArea->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Ctrl W is the frame's Add Text key; the window's own close keeps Ctrl F4.
        if (QMenu* menu = sub->systemMenu())
            for (QAction* a : menu->actions())
                if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        child->setCaption(NEWCAPTION);
        child->Form_Load();
        // Showing a window shows the frame too. Showing it activates it: its first activation runs now and
        // may close a window whose load failed.
        if (!isVisible()) show();
        QPointer<QMdiSubWindow> shown(sub);
        sub->show();
        if (!child || child->isUnloaded()) keepFocusOffClosedWindow(shown);
        if (child && !child->isUnloaded() && mdiArea->currentSubWindow() != sub)
            mdiArea->setActiveSubWindow(sub);
        if (child && !child->isUnloaded()) AddWindowListTool(child->caption());
        if (child && !child->isUnloaded()) keepWorkInFront(child);
        if (NUM_CHILDWINDOWS == 1) EnableButtons();
        if (document && main) main->ToolBarComp1->setEnabled(QStringLiteral("ID_mnuConvertFiles"), false);
        if (main) main->TEXTFILE_FLG = false;
    } catch (const std::exception& e) {
        int number = 0;
        QString description;
        if (const auto* kv = dynamic_cast<const KvError*>(&e)) {
            number = kv->number();
            description = kv->description();
        } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
            number = ERR_OUT_OF_MEMORY;
        } else {
            description = QString::fromLocal8Bit(e.what());
        }
        // A window that failed half-way is not left behind in the list.
        if (child && !child->isVisible()) child->unloadSelf();
        if (number == ERR_OUT_OF_MEMORY)
            MsgBox(QStringLiteral("Out of Memory - Please Close some Picture Windows"));
        else
            MsgBox(QStringLiteral("Error - %1 - %2").arg(number).arg(description));
    }
}

void MDIForm1::keepWorkInFront(FrameChild* opened) {
    // A command or a save runs in another window: its wait box stands over the frame for that picture, so
    // the picture worked on comes back to the front once the opening is done (the caller may still give
    // the new window its page), and the new one comes forward when the work has ended.
    FrameChild* worked = nullptr;
    for (QObject* owner : runningwork::owners(this))
        if (auto* c = qobject_cast<FrameChild*>(owner); c && c != opened) worked = c;
    if (!worked) return;
    QTimer::singleShot(0, this, [this, back = QPointer<FrameChild>(worked)] {
        if (back && !back->isUnloaded()) focusChild(back);
    });
    runningwork::whenNone(
        this,
        [this, next = QPointer<FrameChild>(opened)] {
            if (next && !next->isUnloaded()) focusChild(next);
        },
        this);
}

void MDIForm1::keepFocusOffClosedWindow(QMdiSubWindow* gone) {
    // The window closed during its own show, and the show then handed it the frame's keyboard focus. Left
    // there, the focus goes with the window, and the frame's next activation (the desktop's, after the
    // failure's box) gives it to the first window in the frame instead of the one active before.
    const QWidget* focus = focusWidget();
    if (!gone || !focus || (focus != gone && !gone->isAncestorOf(focus))) return;
    // The area made the window active before it the active one again as it closed.
    if (FrameChild* back = ActiveForm()) focusChild(back);
}

bool MDIForm1::MakeUniqueCaption(const QString& path) {
    const UniqueCaption u = makeUniqueCaption(path, childWindowLists().CHILDWIN_CAPTIONS, NUM_CHILDWINDOWS);
    NEWCAPTION = u.caption;
    return u.changed;
}

void MDIForm1::AddWindowListTool(const QString& caption) {
    try {
        // A caption that already names a tool gets no entry.
        if (caption.isEmpty() || ToolBarComp1->hasTool(caption)) return;
        ToolBarComp1->addTool(windowListTool(caption));
        SetToolStateQuietly(caption, true);
        ToolBarComp1->insertMenuEntry(WINDOWS_MENU, ToolBarComp1->menuEntries(WINDOWS_MENU).size() + 1,
                                      caption);
        if (ToolBarComp1->menuEntries(WINDOWS_MENU).size() == 4)
            ToolBarComp1->insertMenuEntry(WINDOWS_MENU, 4, MENU_SEPARATOR);
    } catch (...) {
        // The window stays open without a Windows-menu entry.
    }
}

FrameChild* MDIForm1::ActiveForm() const {
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    auto* child = sub ? qobject_cast<FrameChild*>(sub->widget()) : nullptr;
    return child && !child->isUnloaded() ? child : nullptr;
}

QList<FrameChild*> MDIForm1::childWindows() const {
    QList<FrameChild*> out;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<FrameChild*>(sub->widget()); child && !child->isUnloaded())
            out << child;
    return out;
}

FrameChild* MDIForm1::childByHandle(qint64 handle) const {
    for (FrameChild* child : childWindows())
        if (child->hWnd() == handle) return child;
    return nullptr;
}

bool MDIForm1::callActive(const char* member) {
    FrameChild* child = ActiveForm();
    if (!child) return false;
    const QMetaObject* mo = child->metaObject();
    const int index =
        mo->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(member) + "()").constData()));
    if (index < 0) return false;
    try {
        // Closing a window never waits for what it is still loading.
        if (qstrcmp(member, "mnuFileClose_Click") != 0 && !child->readyForCommands()) return true;
        mo->method(index).invoke(child, Qt::DirectConnection);
    } catch (...) {
        // The member reports its own failures.
    }
    return true;
}

QVariant MDIForm1::activeField(const char* name) const {
    FrameChild* child = ActiveForm();
    if (!child || child->metaObject()->indexOfProperty(name) < 0) return {};
    return child->property(name);
}

bool MDIForm1::setActiveField(const char* name, const QVariant& value) {
    FrameChild* child = ActiveForm();
    if (!child || child->metaObject()->indexOfProperty(name) < 0) return false;
    return child->setProperty(name, value);
}

void MDIForm1::focusChild(FrameChild* child) {
    if (!child || !child->subWindow()) return;
    mdiArea->setActiveSubWindow(child->subWindow());
    child->setFocus();
}

bool MDIForm1::focusWindowByCaption(const QString& caption) {
    for (FrameChild* child : childWindows()) {
        if (child->caption() != caption) continue;
        focusChild(child);
        show();
        raise();
        activateWindow();
        return true;
    }
    return false;
}

void MDIForm1::subWindowActivated(QMdiSubWindow* sub) {
    if (!sub || m_unloading) return;
    auto* child = qobject_cast<FrameChild*>(sub->widget());
    // The frame coming back to the front does not activate its current window again.
    if (!child || child->isUnloaded() || child == m_lastActivated) return;
    m_lastActivated = child;
    guarded([&] { child->Form_Activate(); });
}

} // namespace kv
