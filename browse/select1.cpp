#include "browse/select1.h"

#include "browse/explorerpanel.h"
#include "browse/selectionhandoff.h"
#include "platform/widgets/shownnames.h"
#include "browse/selectionrules.h"
#include "browse/setfavnew1.h"
#include "core/modalhelp.h"
#include "core/sharedfile.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/widgets/enterkey.h"
#include "platform/system/errors.h"
#include "platform/files/filelist.h"
#include "platform/files/textfile.h"
#include "platform/text/help.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <unistd.h>

namespace kv {

namespace {

QPointer<Select1>& openInstance() {
    static QPointer<Select1> instance;
    return instance;
}

Select1::DragStarter& dragStarter() {
    static Select1::DragStarter starter;
    return starter;
}

// The border and caption the resize formulas allow for, in twips.
constexpr int BORDER_W = 120;
constexpr int BORDER_H = 400;
// The window's size when it opens.
constexpr int OPEN_WIDTH = 6765;
constexpr int OPEN_HEIGHT = 6030;
// A press held longer than this and then moved starts a drag (seconds).
constexpr double DRAG_DELAY = 0.35;
constexpr int KEY_ENTER = 13;
// Help topics of the window's page and of its favourite-list controls.
constexpr int HELP_TOPIC_WINDOW = 50;
constexpr int HELP_TOPIC_FAVORITES = 51;

const QString UNSUPPORTED_TEXT = QStringLiteral("You must select a supported Picture or Multimedia File");

double steadySeconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

QRect twips(const QWidget* w) {
    return design::twipsRect(w);
}
void setTwips(QWidget* w, const QRect& r) {
    w->setGeometry(twipsToPixels(r));
}

} // namespace

// ------------------------------------------------------------------------------------- selection list

SelectionListBox::SelectionListBox(QWidget* parent) : QListWidget(parent) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void SelectionListBox::mousePressEvent(QMouseEvent* e) {
    m_pressing = true;
    QListWidget::mousePressEvent(e);
    m_pressing = false;
    if (onPress) onPress(e->button(), itemAt(e->position().toPoint()) != nullptr);
}

void SelectionListBox::mouseMoveEvent(QMouseEvent* e) {
    // The list's own rubber band and drag are not used; the window decides when a drag starts.
    if (onMove) onMove();
    e->accept();
}

void SelectionListBox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    if (onRelease) onRelease();
}

void SelectionListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()) && onDoubleClick) onDoubleClick();
}

void SelectionListBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (onEscape) onEscape();
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void SelectionListBox::dragEnterEvent(QDragEnterEvent* e) {
    if (!e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    if (onDragEnter) onDragEnter();
    e->acceptProposedAction();
}

void SelectionListBox::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void SelectionListBox::dropEvent(QDropEvent* e) {
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    e->acceptProposedAction();
    if (onFilesDropped && !paths.isEmpty()) onFilesDropped(paths);
}

// ------------------------------------------------------------------------------------------- window

Select1* Select1::openWindow() {
    return openInstance().data();
}

void Select1::setDragStarter(DragStarter starter) {
    dragStarter() = std::move(starter);
}

QString Select1::droppedSelectionPath(const QDropEvent* e) {
    if (!e || !G().SELECTOPEN_FLG) return {};
    const auto* source = qobject_cast<const QWidget*>(e->source());
    if (!source || source->property("Tag").toString() != LIST_TAG) return {};
    if (!e->mimeData()->hasFormat(DRAG_MIME)) return {};
    return QString::fromUtf8(e->mimeData()->data(DRAG_MIME));
}

Select1::Select1(Kolvanex1* main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName(QStringLiteral("Select1"));
    setWindowTitle(QStringLiteral("Select Files to View, Print, Edit, E-Mail or for Slide Show"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(true);
    clock = steadySeconds;
    openInstance() = this;
    m_ownTargets = main ? std::make_unique<MainWindowTargets>(*main) : nullptr;
    m_targets = m_ownTargets.get();

    buildControls();
    connectControls();
    setWindowTwips(OPEN_WIDTH, OPEN_HEIGHT);
    Form_Load();
    onEveryActivation(this, [this] { Form_Activate(); });
}

Select1::~Select1() {
    if (openInstance() == this) {
        openInstance() = nullptr;
        G().SELECTOPEN_FLG = false;
    }
}

void Select1::buildControls() {
    using design::iconButton;
    using design::make;
    setFont(design::designFont());

    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, OPEN_WIDTH - BORDER_W,
                                 OPEN_HEIGHT - BORDER_H);

    Splitter1 = make<QSplitter>(Frame1, QStringLiteral("Splitter1"), 180, 180, 6390, 2805);
    Splitter1->setChildrenCollapsible(false);
    PTxShTree1 = new ShellTree(Splitter1);
    PTxShTree1->setObjectName(QStringLiteral("PTxShTree1"));
    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    PTxShList1 = new ShellList(right);
    PTxShList1->setObjectName(QStringLiteral("PTxShList1"));
    PTxShList1->setToolTip(QStringLiteral("Select Files from this List"));
    CMBFILTER = new QComboBox(right);
    CMBFILTER->setObjectName(QStringLiteral("CMBFILTER"));
    CMBFILTER->setEditable(true);
    CMBFILTER->setInsertPolicy(QComboBox::NoInsert);
    CMBFILTER->setCompleter(nullptr);
    CMBFILTER->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CMBFILTER->setMinimumContentsLength(10);
    rightLayout->addWidget(PTxShList1, 1);
    rightLayout->addWidget(CMBFILTER);
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);

    Frame2 = make<StyledFrame>(Frame1, QStringLiteral("Frame2"), 630, 3015, 5415, 510);
    struct Tool {
        QToolButton** button;
        const char* name;
        const char* tip;
        const char* glyph;
        const char* picture;
    };
    const Tool tools[] = {
        {&UpFolderBtn, "UpFolderBtn", "Move Up one Folder on File List", "⬆", "FolderUp.png"},
        {&LargeIconsBtn, "LargeIconsBtn", "Display Large Icons on File List", "■", "LIcons.png"},
        {&SmallIconsBtn, "SmallIconsBtn", "Display Small Icons on File List", "∷", "SIcons.png"},
        {&ListIconsBtn, "ListIconsBtn", "Display List Icons on File List", "☰", "List.png"},
        {&DetailBtn, "DetailBtn", "Display File Detail on File List", "▤", "Detail.png"},
        {&AllBtn, "AllBtn", "Select all Files shown in folder above for Favorite File List", "*",
         "SelAll.png"},
        {&DAllBtn, "DAllBtn", "Clear all Selected Files for current File List Shown", "✕", "SelClear.png"},
        {&AddBtn, "AddBtn", "Select Highlighted File on File List adding to Favorite File List Files below",
         "+", "SelAdd.png"},
        {&DeleteBtn, "DeleteBtn", "Delete Highlighted File on Favorite File List below.", "−",
         "SelDelete.png"},
    };
    int left = 75;
    for (const Tool& t : tools) {
        *t.button = iconButton(Frame2, QLatin1String(t.name), left, 75, 390, 390, QString::fromUtf8(t.tip),
                               QString::fromUtf8(t.glyph), QLatin1String(t.picture));
        left += 600;
    }

    Frame3 = make<StyledFrame>(Frame1, QStringLiteral("Frame3"), 180, 3555, 6405, 2265);
    Image1 = make<ImageView>(Frame3, QStringLiteral("Image1"), 90, 90, 2060, 1545);
    Image1->setScrollBars(false);
    Image1->setPaintSizeMode(PAINTSIZE_STRETCH);
    Image1->setAppearance(1);
    Image1->setBorderStyle(1);
    List1 = make<SelectionListBox>(Frame3, QStringLiteral("List1"), 2205, 90, 4110, 1620);
    List1->setToolTip(QStringLiteral("Files Selected"));
    List1->setProperty("Tag", LIST_TAG);
    showNamesEscaped({List1}); // the selected files' paths
    CMBFILELIST = make<QComboBox>(Frame3, QStringLiteral("CMBFILELIST"), 2205, 1770, 2765, 315);
    CMBFILELIST->setToolTip(QStringLiteral("Select Favorite File List to view or Select"));
    CMBFILELIST->setEditable(true);
    // Typing a name adds no entry; lists are made with the new-list button.
    CMBFILELIST->setInsertPolicy(QComboBox::NoInsert);
    CMBFILELIST->setCompleter(nullptr);

    const Tool buttons[] = {
        {&SelectBtn, "SelectBtn", "Select Files on File List to the right", "✓", "Select.png"},
        {&ToggleBtn, "ToggleBtn", "Toggle between Short and Long File Selection Window", "◐", "Bulbon.Bmp"},
        {&NewListBtn, "NewListBtn", "Create New Favorite File List to Save", "☆", "SelNewList.png"},
        {&DeleteFavLstBtn, "DeleteFavLstBtn", "Delete current Favorite File List below.", "⌫",
         "SelDeleteList.png"},
        {&HelpBtn, "HelpBtn", "Help with File Selection Window", "?", "HelpBtn.png"},
        {&ExitBtn, "ExitBtn", "Close File Selection Window", "✕", "ExitBotBtn.png"},
    };
    left = 90;
    for (const Tool& t : buttons) {
        *t.button = iconButton(Frame3, QLatin1String(t.name), left, 1740, 390, 390, QString::fromUtf8(t.tip),
                               QString::fromUtf8(t.glyph), QLatin1String(t.picture));
        left += 480;
    }
    for (QToolButton* b :
         {AddBtn, AllBtn, DAllBtn, DeleteBtn, UpFolderBtn, LargeIconsBtn, SmallIconsBtn, ListIconsBtn,
          DetailBtn, SelectBtn, ToggleBtn, NewListBtn, DeleteFavLstBtn, HelpBtn, ExitBtn})
        b->setIconSize(twipsToPixels(QRect(0, 0, 300, 300)).size());

    setProperty("HelpContextID", HELP_TOPIC_WINDOW);
    for (QWidget* w : {static_cast<QWidget*>(CMBFILELIST), static_cast<QWidget*>(NewListBtn),
                       static_cast<QWidget*>(DeleteFavLstBtn)})
        w->setProperty("HelpContextID", HELP_TOPIC_FAVORITES);

    if (m_main) design::loadButtonPictures(this, m_main->toolPictureFolder());
}

void Select1::connectControls() {
    PTxShTree1->setLinkedList(PTxShList1);
    connect(CMBFILTER, &QComboBox::activated, this, [this] { CMBFILTER_Click(); });
    // Enter in the filter box goes to its key handler instead of the box's own completion, every repeat
    // of a held-down key too.
    onEnterKey(CMBFILTER, [this] { CMBFILTER_KeyPress(KEY_ENTER); }, true);
    connect(PTxShList1, &ShellList::itemExecute, this, [this] { PTxShList1_ItemExecute(); });
    connect(UpFolderBtn, &QToolButton::clicked, this, [this] { UpFolderBtn_Click(); });
    connect(LargeIconsBtn, &QToolButton::clicked, this, [this] { ViewBtn_Click(ShellList::LargeIcons); });
    connect(SmallIconsBtn, &QToolButton::clicked, this, [this] { ViewBtn_Click(ShellList::SmallIcons); });
    connect(ListIconsBtn, &QToolButton::clicked, this, [this] { ViewBtn_Click(ShellList::ListView); });
    connect(DetailBtn, &QToolButton::clicked, this, [this] { ViewBtn_Click(ShellList::Details); });
    connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtn_Click(); });
    connect(AllBtn, &QToolButton::clicked, this, [this] { AllBtn_Click(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtn_Click(); });
    connect(DAllBtn, &QToolButton::clicked, this, [this] { DAllBtn_Click(); });
    connect(ToggleBtn, &QToolButton::clicked, this, [this] { ToggleBtn_Click(); });
    connect(HelpBtn, &QToolButton::clicked, this, [this] { HelpBtn_Click(); });
    connect(ExitBtn, &QToolButton::clicked, this, [this] { ExitBtn_Click(); });
    connect(SelectBtn, &QToolButton::clicked, this, [this] { SelectBtn_Click(); });
    connect(NewListBtn, &QToolButton::clicked, this, [this] { NewListBtn_Click(); });
    connect(DeleteFavLstBtn, &QToolButton::clicked, this, [this] { DeleteFavLstBtn_Click(); });
    connect(CMBFILELIST, &QComboBox::activated, this, [this] { CMBFILELIST_Click(); });
    connect(Image1, &ImageView::DblClick, this, [this] { Image1_DblClick(); });

    // A press selects the entry under it first, then the window sees the press; keys that move the
    // selection count as a click on the new entry.
    List1->onPress = [this](Qt::MouseButton b, bool onEntry) {
        if (onEntry && List1->currentRow() >= 0) List1_Click();
        List1_MouseDown(b);
    };
    List1->onMove = [this] { List1_MouseMove(); };
    List1->onRelease = [this] { List1_MouseUp(); };
    List1->onDoubleClick = [this] { List1_DblClick(); };
    List1->onEscape = [this] {
        // Esc ends a pending drag; otherwise it leaves the window as its Exit button does.
        const bool dragging = DRAGPENDING_FLG;
        List1_KeyDown(Qt::Key_Escape);
        if (!dragging) ExitBtn_Click();
    };
    List1->onDragEnter = [this] {
        raise();
        activateWindow();
    };
    List1->onFilesDropped = [this](const QStringList& paths) { List1_OLEDragDrop(paths); };
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_selectingFromCode && !List1->pressing()) List1_Click();
    });
}

void Select1::Form_Load() {
    Globals& g = G();
    // Each step on its own: one that fails leaves the others to run.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] {
        QString start = g.SELECTFOLDER_PATH;
        if (start.trimmed().isEmpty() || !QFileInfo(start).isDir()) {
            // A folder of the last Select that is gone falls back to the explorer's.
            start = m_main && m_main->explorer ? m_main->explorer->PTxShList1->folderPath() : QString();
        }
        if (!QFileInfo(start).isDir()) start = QDir::homePath();
        showFolder(start);
    });
    step([&] {
        DEFAULT_PATTERN = selection::DEFAULT_PATTERN();
        PREVIEW_PATH.clear();
    });
    step([&] {
        const QSignalBlocker block(CMBFILTER);
        for (const FileTypeFilter& row : selection::SelectFilterTable())
            CMBFILTER->addItem(row.name);
        CMBFILTER->setCurrentIndex(selection::FIRST_FILTER_ROW);
        CMBFILTER_Click();
    });
    step([&] { QDir().mkpath(selection::favoriteFolder(g.PROGRAM_PATH)); });
    step([&] {
        LISTCHANGED_FLG = false;
        LoadFavoriteListNames();
    });
    LONGWINDOW_FLG = true;
    DRAGOFF_FLG = true;
    g.SELECTOPEN_FLG = true;
}

void Select1::Form_Activate() {
    ThemeMembers row(
        {themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
         themeMember(QStringLiteral("Frame2"), ThemeKind::Frame).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("Frame3"), ThemeKind::Frame).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("Splitter1"), ThemeKind::Splitter),
         themeMember(QStringLiteral("PTxShTree1"), ThemeKind::List).only(ThemeBack | ThemeText | ThemeBold),
         themeMember(QStringLiteral("PTxShList1"), ThemeKind::List),
         themeMember(QStringLiteral("CMBFILTER"), ThemeKind::List).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("CMBFILELIST"), ThemeKind::List).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("List1"), ThemeKind::List).only(ThemeBack | ThemeText)},
        [this] { DRAGOFF_FLG = false; });
    applyWindowTheme(this, row);
}

QStringList Select1::entries() const {
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        out << List1->item(i)->text();
    return out;
}

QString Select1::folderPath() const {
    return PTxShList1->folderPath();
}

bool Select1::showFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return false;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (PTxShTree1->setFolderPath(clean) && PTxShList1->folderPath() == clean) return true;
    PTxShTree1->syncFolderPath(clean);
    return PTxShList1->setFolderPath(clean);
}

// ---------------------------------------------------------------------------------------- file list

void Select1::CMBFILTER_Click() {
    const int row = CMBFILTER->currentIndex();
    const auto& table = selection::SelectFilterTable();
    if (row < 0 || row >= static_cast<int>(table.size())) return;
    PTxShList1->setFilePattern(table[static_cast<size_t>(row)].patterns.trimmed());
}

void Select1::CMBFILTER_KeyPress(int KeyAscii) {
    if (KeyAscii != KEY_ENTER) return;
    PTxShList1->setFilePattern(CMBFILTER->currentText());
}

void Select1::UpFolderBtn_Click() {
    const QString folder = PTxShList1->folderPath();
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.cdUp()) return;
    showFolder(dir.absolutePath());
}

void Select1::ViewBtn_Click(int mode) {
    PTxShList1->setViewMode(mode);
}

void Select1::PTxShList1_ItemExecute() {
    const QString path = PTxShList1->selectedItemPath();
    if (!path.isEmpty() && selection::isPictureFile(path)) ShowPreview(path);
}

// ---------------------------------------------------------------------------------- selection list

void Select1::selectEntry(int row) {
    m_selectingFromCode = true;
    List1->setCurrentRow(row);
    m_selectingFromCode = false;
    // Selecting from code runs the click, as the user's click does.
    if (row >= 0) List1_Click();
}

void Select1::appendEntry(const QString& path) {
    // A name holding a line end cannot be one line of a favourite list, nor of the lists the selection is
    // handed to: it is left out, as a name that is not UTF-8 is.
    if (textfile::holdsLineBreak(path)) return;
    List1->addItem(path);
}

void Select1::AddBtn_Click() {
    const QString path = PTxShList1->selectedItemPath();
    if (path.trimmed().isEmpty()) return;
    if (!selection::IsSupportedFile(path) || QFileInfo(path).isDir()) {
        MsgBox(UNSUPPORTED_TEXT);
        return;
    }
    appendEntry(path);
    // The file list moves on to the next item, so repeated presses add the files one after another.
    for (int i = 0; i + 1 < PTxShList1->itemCount(); ++i)
        if (PTxShList1->itemPath(i) == path) {
            PTxShList1->selectItem(PTxShList1->itemPath(i + 1));
            break;
        }
    selectEntry(List1->count() - 1);
    LISTCHANGED_FLG = true;
}

void Select1::addAllFiles(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    FileList File1;
    File1.setPattern(selection::patternForAll(PTxShList1->filePattern()));
    File1.setPath(folder);
    for (const QString& name : File1.names()) {
        const QString path = folder + separator + name;
        if (selection::IsSupportedFile(path)) appendEntry(path);
    }
}

void Select1::AllBtn_Click() {
    addAllFiles(PTxShList1->folderPath());
    LISTCHANGED_FLG = true;
}

void Select1::DeleteBtn_Click() {
    const int row = List1->currentRow();
    if (row >= 0) {
        delete List1->takeItem(row);
        if (List1->count() > 0) selectEntry(std::max(0, row - 1));
    }
    LISTCHANGED_FLG = true;
}

void Select1::DAllBtn_Click() {
    List1->clear();
    LISTCHANGED_FLG = true;
}

void Select1::List1_Click() {
    Image1->hide();
    const int row = List1->currentRow();
    if (row < 0) return;
    DRAGPENDING_FLG = false;
    const QString path = List1->item(row)->text();
    if (selection::isPictureFile(path)) ShowPreview(path);
    List1->setToolTip(path);
}

void Select1::ShowPreview(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // One page at the file's own colour depth.
        Image1->bitmap().Load(path, 0, 1, 1);
        // Fitted with its shape kept: a stretched preview misshapes every picture not of the box's shape.
        Image1->setPaintSizeMode(PAINTSIZE_FIT);
        Image1->setAppearance(1);
        Image1->setBorderStyle(1);
        Image1->show();
        PREVIEW_PATH = path;
    } catch (const KvError& e) {
        const int n = e.number();
        // A missing or damaged file previews nothing, without a message.
        if (n != ERR_FILE_NOT_FOUND && n != IMG_ERR_INVALID_FORMAT && n != IMG_ERR_FILE_NOT_FOUND) {
            MsgBox(e.dashText());
            PREVIEW_PATH.clear();
        }
    } catch (const std::bad_alloc&) {
        MsgBox(KvError(ERR_OUT_OF_MEMORY, errorDescription(ERR_OUT_OF_MEMORY)).dashText());
        PREVIEW_PATH.clear();
    }
    QApplication::restoreOverrideCursor();
}

void Select1::List1_DblClick() {
    cancelListDrag();
    // The entry itself, whatever its type: a preview left from an earlier entry is never opened instead.
    const int row = List1->currentRow();
    if (row < 0 || !m_main) return;
    m_main->DisplayImage(List1->item(row)->text());
}

void Select1::Image1_DblClick() {
    cancelListDrag();
    if (PREVIEW_PATH.isEmpty() || !m_main) return;
    m_main->DisplayImage(PREVIEW_PATH);
}

// ------------------------------------------------------------------------------------ drag and drop

void Select1::List1_MouseDown(Qt::MouseButton button) {
    if (DRAGOFF_FLG) return;
    if (button == Qt::RightButton) {
        cancelListDrag();
        return;
    }
    DRAGPENDING_FLG = true;
    DRAGSTART_TIME = clock();
}

void Select1::List1_MouseMove() {
    if (DRAGOFF_FLG) return;
    if (!DRAGPENDING_FLG || clock() - DRAGSTART_TIME <= DRAG_DELAY) return;
    DRAGPENDING_FLG = false;
    startListDrag();
}

void Select1::List1_MouseUp() {
    if (DRAGOFF_FLG) return;
    DRAGSTART_TIME = clock();
    cancelListDrag();
}

void Select1::List1_KeyDown(int key) {
    if (key == Qt::Key_Escape && DRAGPENDING_FLG) cancelListDrag();
}

void Select1::cancelListDrag() {
    DRAGPENDING_FLG = false;
}

void Select1::startListDrag() {
    const int row = List1->currentRow();
    if (row < 0) return;
    auto* data = new QMimeData;
    data->setData(DRAG_MIME, List1->item(row)->text().toUtf8());
    if (const DragStarter& starter = dragStarter()) {
        starter(List1, data);
        return;
    }
    auto* drag = new QDrag(List1);
    drag->setMimeData(data);
    // The dragged file's own type icon.
    const QString path = List1->item(row)->text();
    drag->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(32, 32));
    drag->exec(Qt::CopyAction);
}

void Select1::List1_OLEDragDrop(const QStringList& paths) {
    bool appended = false;
    for (const QString& path : paths) {
        const int before = List1->count();
        const QFileInfo fi(path);
        if (fi.isDir()) {
            // A folder adds its files by the mask, as adding all files does.
            showFolder(path);
            addAllFiles(QDir::cleanPath(fi.absoluteFilePath()));
            if (List1->count() > 0) selectEntry(0);
        } else if (selection::IsSupportedFile(path)) {
            // A file without an extension has none the program supports and is ignored.
            appendEntry(path);
        }
        appended = appended || List1->count() > before;
    }
    if (List1->count() > 0) {
        selectEntry(List1->count() - 1);
        List1->setToolTip(List1->item(List1->count() - 1)->text());
    }
    if (appended) LISTCHANGED_FLG = true;
}

// ------------------------------------------------------------------------------------------- layout

// A size set in twips is kept as set while the window keeps the pixels it gave, so the formulas work on the
// exact values and not on what a whole number of pixels gives back.
int Select1::windowWidthTwips() const {
    if (m_twips.width() > 0 && twipsToPixels(m_twips.width() - BORDER_W) == width()) return m_twips.width();
    return pixelsToTwips(width()) + BORDER_W;
}

int Select1::windowHeightTwips() const {
    if (m_twips.height() > 0 && twipsToPixels(m_twips.height() - BORDER_H) == height())
        return m_twips.height();
    return pixelsToTwips(height()) + BORDER_H;
}

void Select1::setWindowTwips(int W, int H) {
    m_twips = QSize(W, H);
    const QSize pixels(twipsToPixels(W - BORDER_W), twipsToPixels(H - BORDER_H));
    if (pixels == size())
        Form_Resize();
    else
        resize(pixels);
}

void Select1::setWindowHeightTwips(int H) {
    setWindowTwips(windowWidthTwips(), H);
}

void Select1::applyTogglePicture(const QString& file) {
    // A missing picture keeps the button as it is; the toggle itself goes on.
    if (!m_main) return;
    const QString path = m_main->toolPictureFolder() + QLatin1Char('/') + file;
    const QIcon icon(path);
    if (QFileInfo(path).isFile() && !icon.isNull()) ToggleBtn->setIcon(icon);
    ToggleBtn->setProperty("picture", file);
}

void Select1::ToggleBtn_Click() {
    if (LONGWINDOW_FLG) {
        applyTogglePicture(QStringLiteral("Bulboff.Bmp"));
        LONGWINDOW_FLG = false;
        Frame1->resize(Frame1->width(), twipsToPixels(selection::SHORT_FRAME1_HEIGHT));
        Splitter1->hide();
        Frame2->hide();
        Frame3->move(Frame3->x(), twipsToPixels(selection::SHORT_FRAME3_TOP));
        setWindowHeightTwips(selection::SHORT_WINDOW_HEIGHT);
    } else {
        applyTogglePicture(QStringLiteral("Bulbon.Bmp"));
        LONGWINDOW_FLG = true;
        Frame3->move(Frame3->x(), twipsToPixels(selection::LONG_FRAME3_TOP));
        setWindowHeightTwips(selection::LONG_WINDOW_HEIGHT);
        Splitter1->show();
        Frame1->resize(Frame1->width(), twipsToPixels(selection::LONG_FRAME1_HEIGHT));
        Frame2->show();
    }
    Form_Resize();
}

void Select1::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void Select1::Form_Resize() {
    selection::SelectGeometry g;
    g.Frame1 = twips(Frame1);
    g.Splitter1 = twips(Splitter1);
    g.Frame2 = twips(Frame2);
    g.Frame3 = twips(Frame3);
    g.List1 = twips(List1);
    g.CMBFILELIST = twips(CMBFILELIST);
    g.HelpBtn = twips(HelpBtn);
    g.ExitBtn = twips(ExitBtn);
    g = selection::resizeSelectWindow(windowWidthTwips(), windowHeightTwips(), LONGWINDOW_FLG, g);
    setTwips(Frame1, g.Frame1);
    setTwips(Splitter1, g.Splitter1);
    setTwips(Frame2, g.Frame2);
    setTwips(Frame3, g.Frame3);
    setTwips(List1, g.List1);
    setTwips(CMBFILELIST, g.CMBFILELIST);
    setTwips(HelpBtn, g.HelpBtn);
    setTwips(ExitBtn, g.ExitBtn);
    applyExtraPlaces();
}

// The controls the formulas leave alone follow the favourite-list row: the four buttons beside the list
// box, and the preview above them.
void Select1::applyExtraPlaces() {
    const QRect list = twips(CMBFILELIST);
    const int buttonTop = list.top() + (list.height() - 390) / 2;
    int left = 90;
    for (QToolButton* b : {SelectBtn, ToggleBtn, NewListBtn, DeleteFavLstBtn}) {
        setTwips(b, QRect(left, buttonTop, 390, 390));
        left += 480;
    }
    const int imageHeight = buttonTop - 90 - 60;
    if (imageHeight > 0) setTwips(Image1, QRect(90, 90, 2060, imageHeight));
}

// ------------------------------------------------------------------------------------ help and close

void Select1::HelpBtn_Click() {
    if (!m_main) return;
    int topic = HELP_TOPIC_WINDOW;
    // The window's focused control, also while another window is active.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        const int t = w->property("HelpContextID").toInt();
        if (t > 0) {
            topic = t;
            break;
        }
    }
    showDialogHelp(topic);
}

void Select1::ExitBtn_Click() {
    close();
}

void Select1::done(int r) {
    // Every way out of the window goes through its unload.
    if (!m_inClose) {
        close();
        return;
    }
    QDialog::done(r);
}

void Select1::keyPressEvent(QKeyEvent* e) {
    // Esc leaves the window as its Exit button does (through its unload, which keeps a list not written).
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        ExitBtn_Click();
        return;
    }
    // F1 that no control took: the help of the focused control.
    if (dialogKey(e, {}, [this] { HelpBtn_Click(); })) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Select1::Form_Unload() {
    const bool written = savePendingChanges();
    if (!written) return false;
    LISTCHANGED_FLG = false;
    G().SELECTOPEN_FLG = false;
    return true;
}

void Select1::closeEvent(QCloseEvent* e) {
    // A list that could not be written keeps the window open once, so its entries are not lost unseen;
    // a second close goes through.
    if (!Form_Unload() && !m_forceClose && !m_closeRefused) {
        m_closeRefused = true;
        e->ignore();
        return;
    }
    G().SELECTOPEN_FLG = false;
    if (openInstance() == this) openInstance() = nullptr;
    m_inClose = true;
    QDialog::closeEvent(e);
    m_inClose = false;
}

void Select1::unloadNow() {
    m_forceClose = true;
    close();
}

// ------------------------------------------------------------------------------------------ select

void Select1::SelectBtn_Click() {
    Globals& g = G();
    if (List1->count() > 0) {
        LISTCHANGED_FLG = true;
        if (!CURLIST_PATH.trimmed().isEmpty() && !SaveFavoriteList(CURLIST_PATH + selection::FAVORITE_EXT))
            return;
    }
    try {
        if (m_targets) SelectionHandoff(g.SELECT_MODE, entries(), *m_targets);
    } catch (...) {
        // The destination reports its own failure; the rest is not handed over and the window stays.
        return;
    }
    g.SELECTFOLDER_PATH = PTxShList1->folderPath();
    m_forceClose = true;
    close();
}

// -------------------------------------------------------------------------------- favourite lists

void Select1::LoadFavoriteListNames() {
    const QSignalBlocker block(CMBFILELIST);
    CMBFILELIST->clear();
    CMBFILELIST->addItems(selection::favoriteListNames(selection::favoriteFolder(G().PROGRAM_PATH)));
    CMBFILELIST->setCurrentIndex(-1);
    CMBFILELIST->setEditText(QString());
    m_lastChosenList = -1;
}

bool Select1::SaveFavoriteList(const QString& file) {
    // Changed by another copy since it was read here: No keeps that copy's file, and the entries shown here
    // go on as they are (the next save asks again).
    if (!sharedfile::mayReplace(file, m_listStamp)) return true;
    try {
        selection::writeFavoriteList(file, entries());
        m_listStamp = dialogs::FileStamp::of(file);
        return true;
    } catch (const KvError& e) {
        // The list stays marked changed, so its entries stay on screen for another try.
        MsgBox(e.colonText() + QStringLiteral(" - ") + file);
        return false;
    }
}

bool Select1::LoadFavoriteList(const QString& file, bool* refused) {
    QStringList lines;
    const dialogs::FileStamp stamp = dialogs::FileStamp::of(file);
    try {
        lines = selection::readFavoriteList(file);
    } catch (const KvError& e) {
        // A list whose file cannot be read keeps the entries shown; one that is there but refused (too long,
        // no regular file, not readable) is said, and never becomes the current list.
        if (e.number() != ERR_FILE_NOT_FOUND) {
            MsgBox(e.colonText() + QStringLiteral(" - ") + file);
            if (refused) *refused = true;
        } else {
            // No file yet: one another copy makes meanwhile is not replaced unasked.
            m_listStamp = stamp;
        }
        return false;
    }
    List1->clear();
    List1->addItems(lines);
    m_listStamp = stamp;
    LISTCHANGED_FLG = false;
    return true;
}

bool Select1::savePendingChanges() {
    if (!LISTCHANGED_FLG || CURLIST_PATH.trimmed().isEmpty()) return true;
    return SaveFavoriteList(CURLIST_PATH + selection::FAVORITE_EXT);
}

QString Select1::listBase(const QString& name, bool showRefusal) {
    const QString base = selection::favoriteListBase(G().PROGRAM_PATH, name);
    if (base.isEmpty() && showRefusal) MsgBox(selection::unusableNameText(name));
    return base;
}

void Select1::CMBFILELIST_Click() {
    const int index = CMBFILELIST->currentIndex();
    if (CMBFILELIST->count() == 0 || index < 0) return;
    const QString base = listBase(CMBFILELIST->itemText(index), true);
    if (base.isEmpty()) return;
    if (LISTCHANGED_FLG) {
        if (!savePendingChanges()) {
            // The shown list stays current, with its entries.
            const QSignalBlocker block(CMBFILELIST);
            CMBFILELIST->setCurrentIndex(m_lastChosenList);
            return;
        }
        // Files collected while no list was current are not kept.
        LISTCHANGED_FLG = false;
    }
    bool refused = false;
    LoadFavoriteList(base + selection::FAVORITE_EXT, &refused);
    if (refused) {
        const QSignalBlocker block(CMBFILELIST);
        CMBFILELIST->setCurrentIndex(m_lastChosenList);
        return;
    }
    CURLIST_PATH = base;
    m_lastChosenList = index;
}

void Select1::NewListBtn_Click() {
    Globals& g = G();
    g.NEWLIST_MODE = QStringLiteral("S");
    {
        SetFavNew1 dialog(this);
        dialogs::execModal(dialog);
    }
    const QString name = NEWFAVORITELIST;
    if (name.trimmed().isEmpty() || CANCEL_FLG) return;
    const QString base = listBase(name, true);
    if (base.isEmpty()) return;

    QStringList kept;
    const bool listShown =
        CMBFILELIST->currentIndex() >= 0 && !CMBFILELIST->currentText().trimmed().isEmpty();
    if (listShown) {
        // The list shown before keeps its pending changes in its own file.
        if (!savePendingChanges()) return;
        List1->clear();
    } else {
        // Files collected while no list was current become the new list's.
        kept = entries();
    }
    LISTCHANGED_FLG = false;

    int index = CMBFILELIST->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    {
        const QSignalBlocker block(CMBFILELIST);
        if (index < 0) {
            CMBFILELIST->addItem(name);
            index = CMBFILELIST->count() - 1;
        }
        CMBFILELIST->setCurrentIndex(index);
    }
    m_lastChosenList = index;
    CURLIST_PATH = base;
    const QString file = base + selection::FAVORITE_EXT;
    if (QFileInfo::exists(file)) {
        // A list of that name on disk is shown, never replaced by an empty one.
        List1->clear();
        bool refused = false;
        LoadFavoriteList(file, &refused);
        List1->addItems(kept);
        LISTCHANGED_FLG = !kept.isEmpty();
        if (refused) {
            // No list is current: the file stays as it is, and what was collected stays on screen.
            const QSignalBlocker block(CMBFILELIST);
            CMBFILELIST->setCurrentIndex(-1);
            m_lastChosenList = -1;
            CURLIST_PATH.clear();
            LISTCHANGED_FLG = false;
        }
    } else {
        List1->clear();
        List1->addItems(kept);
        // One another copy makes under the same name meanwhile is not replaced unasked.
        m_listStamp = dialogs::FileStamp::of(file);
        // The new list is written at the next choice, Select or close, even when it is empty.
        LISTCHANGED_FLG = true;
    }
}

void Select1::DeleteFavLstBtn_Click() {
    const int index = CMBFILELIST->currentIndex();
    if (index < 0) {
        MsgBox(QStringLiteral("Please Select a Favorite List to Delete"), dialogs::YesNo);
        return;
    }
    if (List1->count() > 0) {
        MsgBox(QStringLiteral("Please Empty all the Files from the Favorite List to Delete"));
        return;
    }
    const QString name = CMBFILELIST->itemText(index).trimmed();
    if (name.isEmpty()) return;
    const QString base = listBase(name, true);
    if (base.isEmpty()) return;
    const QString file = base + selection::FAVORITE_EXT;
    // The shown list is empty, but the file of a list another copy wrote since it was read here (or of one
    // not shown here) may hold files: such a file is deleted only when it holds none.
    if (CURLIST_PATH != base || !sharedfile::unchangedSince(file, m_listStamp)) {
        QStringList held;
        try {
            held = selection::readFavoriteList(file);
        } catch (const KvError& e) {
            if (e.number() != ERR_FILE_NOT_FOUND) {
                MsgBox(e.colonText() + QStringLiteral(" - ") + file);
                return;
            }
        }
        if (std::any_of(held.cbegin(), held.cend(),
                        [](const QString& l) { return !l.trimmed().isEmpty(); })) {
            if (CURLIST_PATH == base) LoadFavoriteList(file);
            MsgBox(QStringLiteral("Please Empty all the Files from the Favorite List to Delete"));
            return;
        }
    }
    if (!dialogs::askToReplace(QStringLiteral("Are you sure you want to Delete Favorite List - ") +
                                   dialogs::wholePath(file) + QStringLiteral(" ?"),
                               dialogs::Question))
        return;
    // A file another copy removed already leaves only the name to take away.
    if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT) {
        MsgBox(fileError(errno, file).colonText());
        return;
    }
    {
        const QSignalBlocker block(CMBFILELIST);
        CMBFILELIST->removeItem(index);
        CMBFILELIST->setCurrentIndex(-1);
        CMBFILELIST->setEditText(QString());
    }
    m_lastChosenList = -1;
    // The deleted list is no longer current, so nothing writes its file again.
    CURLIST_PATH.clear();
    LISTCHANGED_FLG = false;
    MsgBox(QStringLiteral("        Favorite List Deleted"));
}

} // namespace kv
