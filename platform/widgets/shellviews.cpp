#include "platform/widgets/shellviews.h"
#include "platform/widgets/shownnames.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMimeDatabase>
#include <QSet>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <functional>

namespace kv {

namespace {

QString cleanFolder(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir()) return {};
    return QDir::cleanPath(fi.absoluteFilePath());
}

QString parentFolder(const QString& path) {
    if (path.isEmpty() || path == QLatin1String("/")) return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QStringLiteral("/");
    return path.left(slash);
}

// Large icons show a name in up to this many lines below the icon.
constexpr int LARGE_ICON_NAME_LINES = 3;

// The name with a break allowed between any two characters, never inside one (a surrogate pair, a
// combining mark): a name without spaces wraps instead of losing its middle.
QString breakAnywhere(const QString& name) {
    QString text;
    text.reserve(name.size() * 2);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0 && !c.isLowSurrogate() && !c.isMark()) text += QChar(0x200B);
        text += c;
    }
    return text;
}

int wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Names of a series share long starts and differ at their ends: in the large icons a name wraps anywhere,
// and one too long for its lines loses its middle, never its end.
class WrapAnywhereDelegate : public ShownNameDelegate {
  public:
    using ShownNameDelegate::ShownNameDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        ShownNameDelegate::initStyleOption(option, index);
        if (!(option->features & QStyleOptionViewItem::WrapText)) return;
        const QWidget* widget = option->widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The grid's width, not the item's: the size asked and the painting wrap alike.
        const auto* view = qobject_cast<const QListView*>(widget);
        const int cell = view && view->gridSize().isValid() ? view->gridSize().width() : option->rect.width();
        option->text = nameInLines(option->text, option->font, cell - 2 * margin, LARGE_ICON_NAME_LINES);
    }
};

bool isUserInput(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

bool isEsc(const QKeyEvent* e) {
    return e->key() == Qt::Key_Escape;
}

// Without a desktop (no theme, or only the bare "hicolor" one) files would all get the style's blank
// icon: the freedesktop theme the system installs takes its place.
void ensureIconTheme() {
    static const bool done = [] {
        const QString current = QIcon::themeName();
        if (!current.isEmpty() && current != QLatin1String("hicolor")) return true;
        // Without a desktop Qt may not even look in the system's icon folders.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = data + QStringLiteral("/icons");
            if (!paths.contains(icons) && QFileInfo(icons).isDir()) paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        for (const QString& dir : paths)
            if (QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"))) {
                QIcon::setThemeName(QStringLiteral("Adwaita"));
                break;
            }
        return true;
    }();
    (void)done;
}

// A file's icon is its type's from the icon theme (its own type's, else its family's: picture, sound,
// video, text), folders the theme's folder; the style's icons where the theme has none.
class ShellIconProvider : public QFileIconProvider {
  public:
    ShellIconProvider() { ensureIconTheme(); }
    QIcon icon(IconType type) const override {
        const QIcon i = QFileIconProvider::icon(type);
        if (!i.isNull()) return i;
        return QApplication::style()->standardIcon(type == File ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    }
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isDir()) {
            // By the name only: the list shows many files and reads none of them for an icon.
            const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
            for (const QString& name : {type.iconName(), type.genericIconName()}) {
                const QIcon themed = QIcon::fromTheme(name);
                if (!themed.isNull()) return themed;
            }
        }
        const QIcon i = QFileIconProvider::icon(info);
        if (!i.isNull()) return i;
        return QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }

  private:
    QMimeDatabase m_types;
};

QAbstractFileIconProvider* iconProvider() {
    static ShellIconProvider provider;
    return &provider;
}

} // namespace

QString nameInLines(const QString& name, const QFont& font, int width, int lines) {
    if (width <= 0 || lines <= 0) return name;
    const QString whole = breakAnywhere(name);
    if (wrappedLines(whole, font, width) <= lines) return whole;
    // The longest middle elision that still wraps into the lines.
    const QFontMetrics metrics(font);
    QString best = breakAnywhere(metrics.elidedText(name, Qt::ElideMiddle, width));
    int low = width, high = width * lines;
    while (low < high) {
        const int room = (low + high + 1) / 2;
        const QString text = breakAnywhere(metrics.elidedText(name, Qt::ElideMiddle, room));
        if (wrappedLines(text, font, width) <= lines) {
            best = text;
            low = room;
        } else {
            high = room - 1;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------- tree

namespace {
QString& treeRoot() {
    static QString root = QStringLiteral("/");
    return root;
}
} // namespace

void ShellTree::setRootFolder(const QString& folder) {
    treeRoot() = folder.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(folder);
}

QString ShellTree::rootFolder() {
    return treeRoot();
}

ShellTree::ShellTree(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    showNamesEscaped({this});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    setUniformRowHeights(true);
    setIndentation(14);
    // Deep folders scroll sideways instead of losing their names.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    viewport()->installEventFilter(this);
    // The user's expand and collapse reach the node collection; those from code are already there.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { m_model->expand(m_model->nodeOf(i)); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { m_model->collapse(m_model->nodeOf(i)); });
    ensureIconTheme();
    buildModel();
}

void ShellTree::buildModel() {
    auto* model = new FolderModel(treeRoot(), this);
    m_model = model;
    m_viewBehind = false;
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
}

void ShellTree::onCurrentChanged(const QModelIndex& current) {
    const FolderModel::Node* n = m_model->nodeOf(current);
    const QString path = n ? n->path : QString();
    if (!m_silent && !path.isEmpty() && !QFileInfo(path).isDir()) {
        // Removed since the tree read it: nothing follows the node; the tree moves on once the selection
        // has settled (the model is replaced then).
        QMetaObject::invokeMethod(this, [this, path] { leaveMissingFolder(path); }, Qt::QueuedConnection);
        return;
    }
    emit folderShown(path);
    if (m_silent) return;
    if (m_list && !path.isEmpty()) m_list->setFolderPath(path);
    emit nodeSelected();
}

QString ShellTree::folderPath() const {
    const FolderModel::Node* n = m_model->nodeOf(currentIndex());
    return n ? n->path : QString();
}

QModelIndex ShellTree::selectFolder(const QString& path) {
    FolderModel::Node* node = m_model->reveal(path);
    if (!node) return {};
    catchUpView();
    const QModelIndex idx = m_model->indexOf(node);
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        expand(p);
    if (currentIndex() != idx) setCurrentIndex(idx);
    scrollTo(idx);
    m_scrollTarget = path;
    return idx;
}

bool ShellTree::setFolderPath(const QString& path) {
    const QString folder = cleanFolder(path);
    if (folder.isEmpty()) return false;
    return selectFolder(folder).isValid();
}

void ShellTree::syncFolderPath(const QString& path) {
    const QString folder = cleanFolder(path);
    if (folder.isEmpty() || folder == folderPath()) return;
    m_silent = true;
    selectFolder(folder);
    m_silent = false;
}

int ShellTree::nodeCount() const {
    return m_model->nodeCount();
}

QString ShellTree::nodePath(int index) const {
    const FolderModel::Node* n = m_model->nodeAt(index);
    return n ? n->path : QString();
}

QString ShellTree::nodeDisplayName(int index) const {
    const FolderModel::Node* n = m_model->nodeAt(index);
    return n ? n->name : QString();
}

QString ShellTree::nodeParentPath(int index) const {
    const FolderModel::Node* n = m_model->nodeAt(index);
    return n && n->parent ? n->parent->path : QString();
}

bool ShellTree::nodeExpanded(int index) const {
    const FolderModel::Node* n = m_model->nodeAt(index);
    return n && n->expanded;
}

bool ShellTree::nodeHasSubFolders(int index) const {
    return m_model->hasSubFolders(m_model->nodeAt(index));
}

bool ShellTree::nodeIsLink(int index) const {
    const FolderModel::Node* n = m_model->nodeAt(index);
    return n && n->link;
}

void ShellTree::expandNode(int index, const QList<SubFolder>* knownSubFolders) {
    const FolderModel::Node* n = m_model->nodeAt(index);
    if (!n || n->expanded) return;
    m_model->expandNode(index, knownSubFolders);
    m_viewBehind = true;
}

void ShellTree::catchUpView() {
    if (!m_viewBehind) return;
    m_viewBehind = false;
    // One layout for all the nodes opened, not one per node.
    scheduleDelayedItemsLayout();
    const int count = m_model->nodeCount();
    for (int i = 0; i < count; ++i) {
        const FolderModel::Node* n = m_model->nodeAt(i);
        if (!n->expanded) continue;
        const QModelIndex idx = m_model->indexOf(n);
        if (!isExpanded(idx)) expand(idx);
    }
}

void ShellTree::beginWalk() {
    if (m_walking) return;
    m_walking = true;
    // Sizing the column to the names measures every row shown at each layout: most of a walk's time.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    m_walkBatch.start();
}

void ShellTree::paceWalk() {
    if (m_walking && m_walkBatch.isValid() && m_walkBatch.elapsed() < WALK_BATCH_MS) return;
    catchUpView();
    m_walkBatch.restart();
}

void ShellTree::endWalk() {
    if (!m_walking) return;
    m_walking = false;
    catchUpView();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void ShellTree::collapseNode(int index) {
    FolderModel::Node* n = m_model->nodeAt(index);
    if (!n) return;
    collapse(m_model->indexOf(n));
    m_model->collapse(n);
}

void ShellTree::collapseEveryNode() {
    // The collection shrinks as parents close, so walk a copy taken before the first collapse.
    std::vector<FolderModel::Node*> all;
    for (int i = 0; i < m_model->nodeCount(); ++i)
        all.push_back(m_model->nodeAt(i));
    for (FolderModel::Node* n : all) {
        collapse(m_model->indexOf(n));
        m_model->collapse(n);
    }
}

int ShellTree::selectedNodeIndex() const {
    const FolderModel::Node* n = m_model->nodeOf(currentIndex());
    return n ? m_model->nodeIndex(n) : -1;
}

QString ShellTree::selectedNodeDisplayName() const {
    const FolderModel::Node* n = m_model->nodeOf(currentIndex());
    return n ? n->name : QString();
}

void ShellTree::refresh() {
    QStringList expandedPaths;
    for (int i = 0; i < m_model->nodeCount(); ++i)
        if (const FolderModel::Node* n = m_model->nodeAt(i); n->expanded) expandedPaths << n->path;
    const QString current = folderPath();
    FolderModel* old = m_model;
    m_silent = true;
    buildModel();
    // Parents come before their children in the collection, so each path is reached from an open parent.
    for (const QString& p : expandedPaths) {
        FolderModel::Node* n = m_model->reveal(p);
        if (n) m_model->expand(n);
    }
    m_viewBehind = true;
    catchUpView();
    if (!current.isEmpty() && QFileInfo(current).isDir()) selectFolder(current);
    m_silent = false;
    old->deleteLater();
    emit folderShown(folderPath());
}

void ShellTree::leaveMissingFolder(const QString& missing) {
    QString up = parentFolder(QDir::cleanPath(missing));
    while (!up.isEmpty() && !QFileInfo(up).isDir())
        up = parentFolder(up);
    // The removed nodes go; the nearest folder that is still there is shown as if the user chose it.
    refresh();
    m_silent = true;
    if (!up.isEmpty()) selectFolder(up);
    m_silent = false;
    emit folderShown(folderPath());
    if (m_list && !up.isEmpty()) m_list->setFolderPath(up);
    emit nodeSelected();
    emit folderMissing(missing);
}

void ShellTree::setInputGuard(InputGuard guard) {
    m_guard = std::move(guard);
}

bool ShellTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && (event->type() == QEvent::Wheel || isUserInput(event)))
        m_scrollTarget.clear();
    if (watched == viewport() && m_guard && isUserInput(event) && m_guard()) return true;
    return QTreeView::eventFilter(watched, event);
}

void ShellTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

void ShellTree::keyPressEvent(QKeyEvent* event) {
    m_scrollTarget.clear();
    if (m_guard && !isEsc(event) && m_guard()) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------- list

ShellList::ShellList(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("IconView"));
    m_details = new QTableView(this);
    m_details->setObjectName(QStringLiteral("DetailView"));
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_details)}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setDragDropMode(QAbstractItemView::NoDragDrop);
        v->setDragEnabled(false);
        v->setAcceptDrops(false);
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            if (!index.isValid() || index.parent() != rootIndex()) return;
            // A folder is entered, as in the tree; a file is the list's owner's to open.
            if (m_model->isDir(index)) {
                if (setFolderPath(m_model->filePath(index))) emit folderEntered();
            } else
                emit itemExecute();
        });
        m_stack->addWidget(v);
    }
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setItemDelegate(new WrapAnywhereDelegate(m_icons));
    showNamesEscaped({m_details});
    m_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_details->setShowGrid(false);
    m_details->setWordWrap(false);
    m_details->verticalHeader()->hide();
    m_details->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_details->horizontalHeader()->setHighlightSections(false);
    m_details->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    buildModel();
    m_details->setSortingEnabled(true);
    m_details->setColumnWidth(0, 220);
    m_details->setColumnWidth(3, 150);
    applyMode();
}

namespace {

// The file system model with one item's name open for editing; the edit is handed on, never written.
class EditableNameModel : public QFileSystemModel {
  public:
    using NameEdited = std::function<void(const QString& path, const QString& name)>;
    EditableNameModel(QObject* parent, const QString* editPath, NameEdited onEdit)
        : QFileSystemModel(parent), m_editPath(editPath), m_onEdit(std::move(onEdit)) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QFileSystemModel::flags(index);
        if (index.isValid() && index.column() == 0 && !m_editPath->isEmpty() && filePath(index) == *m_editPath)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid() || filePath(index) != *m_editPath) return false;
        const QString path = filePath(index);
        const QString name = value.toString();
        // Leaving the box unchanged renames nothing.
        if (name != fileName(index) && m_onEdit) m_onEdit(path, name);
        return false;
    }

  private:
    const QString* m_editPath;
    NameEdited m_onEdit;
};

} // namespace

void ShellList::buildModel() {
    auto* model = new EditableNameModel(this, &m_editPath, [this](const QString& path, const QString& name) {
        // Reported once the editor has closed, so the receiver may read the folder again.
        m_editPath.clear();
        QMetaObject::invokeMethod(this, [this, path, name] { emit nameEdited(path, name); }, Qt::QueuedConnection);
    });
    model->setReadOnly(true);
    model->setIconProvider(iconProvider());
    // Sub-folders and files; without QDir::Hidden the dot entries stay out. AllDirs keeps folders
    // listed whatever the pattern.
    model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    model->setNameFilterDisables(false);
    m_readFolders.clear();
    connect(model, &QFileSystemModel::directoryLoaded, this, [this, model](const QString& path) {
        if (model != m_model) return; // a late notice of a model that was replaced
        const QString folder = QDir::cleanPath(path);
        m_readFolders.insert(folder);
        if (folder != m_folder || m_loaded) return;
        m_loaded = true;
        emit folderLoaded();
    });
    // A reading of the parent folder that began before this folder existed drops the folder's node when it
    // arrives, and the views fall back to the top level; they go back to the list's folder once the
    // removal has ended.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this, model] {
        if (model != m_model || m_folder.isEmpty() || m_icons->rootIndex().isValid()) return;
        QMetaObject::invokeMethod(this, [this] { reanchor(); }, Qt::QueuedConnection);
    });
    m_model = model;
    m_icons->setModel(model);
    m_details->setModel(model);
    m_details->setSelectionModel(m_icons->selectionModel());
    // The notice follows the selection, not the current item: a view that gets the focus makes its first
    // item current with only a focus frame, and that item is not chosen.
    connect(m_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_silent || selectedItemPath().isEmpty()) return;
        m_toldChosen = true;
        emit selectionChange();
    });
    applyPattern();
    if (!m_folder.isEmpty()) {
        const QModelIndex root = model->setRootPath(m_folder);
        m_icons->setRootIndex(root);
        m_details->setRootIndex(root);
    }
}

void ShellList::reanchor() {
    if (m_folder.isEmpty() || m_icons->rootIndex().isValid()) return;
    const QModelIndex root = m_model->index(m_folder);
    if (!root.isValid()) return;
    m_icons->setRootIndex(root);
    m_details->setRootIndex(root);
    if (m_model->canFetchMore(root)) m_model->fetchMore(root);
}

QModelIndex ShellList::rootIndex() const {
    return m_folder.isEmpty() ? QModelIndex() : m_model->index(m_folder);
}

bool ShellList::setFolderPath(const QString& path) {
    const QString folder = cleanFolder(path);
    if (folder.isEmpty()) return false;
    if (folder == m_folder) return true;
    // An item chosen in the folder left is no longer chosen: the owner hears of it, as of any selection.
    const bool hadSelection = std::exchange(m_toldChosen, false) || !selectedItemPath().isEmpty();
    m_folder = folder;
    m_loaded = false;
    const QModelIndex root = m_model->setRootPath(folder);
    m_silent = true;
    m_icons->selectionModel()->clear();
    m_silent = false;
    m_icons->setRootIndex(root);
    m_details->setRootIndex(root);
    if (hadSelection) emit selectionChange();
    // A folder read before by this model is not read again, so no load notice would come.
    m_loaded = m_readFolders.contains(folder);
    emit folderChange();
    if (m_loaded) emit folderLoaded();
    return true;
}

void ShellList::setFilePattern(const QString& pattern) {
    m_pattern = pattern;
    applyPattern();
}

void ShellList::applyPattern() {
    QStringList filters;
    for (const QString& p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
            filters.clear();
            break;
        }
        filters << p;
    }
    m_model->setNameFilters(filters);
}

void ShellList::setViewMode(int mode) {
    m_mode = std::clamp(mode, 0, 3);
    applyMode();
}

void ShellList::applyMode() {
    const bool hadFocus = currentView() && currentView()->hasFocus();
    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
    switch (m_mode) {
    case LargeIcons:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(true);
        m_icons->setIconSize(QSize(32, 32));
        // The icon and the lines of its name.
        m_icons->setGridSize(
            QSize(100, 32 + LARGE_ICON_NAME_LINES * m_icons->fontMetrics().lineSpacing() + 12));
        m_icons->setTextElideMode(Qt::ElideMiddle);
        break;
    case SmallIcons:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        m_icons->setIconSize(QSize(small, small));
        m_icons->setGridSize(QSize(180, small + 6));
        m_icons->setTextElideMode(Qt::ElideMiddle);
        break;
    case ListView:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        m_icons->setIconSize(QSize(small, small));
        m_icons->setGridSize(QSize());
        m_icons->setTextElideMode(Qt::ElideMiddle);
        break;
    default:
        break;
    }
    if (m_mode == Details)
        m_stack->setCurrentWidget(m_details);
    else
        m_stack->setCurrentWidget(m_icons);
    setFocusProxy(currentView());
    if (hadFocus) currentView()->setFocus();
}

QAbstractItemView* ShellList::currentView() const {
    if (m_mode == Details) return m_details;
    return m_icons;
}

bool ShellList::gridLines() const {
    return m_details->showGrid();
}
void ShellList::setGridLines(bool on) {
    m_details->setShowGrid(on);
}

QString ShellList::selectedItemPath() const {
    if (m_folder.isEmpty()) return {};
    const QItemSelectionModel* sel = m_icons->selectionModel();
    const QModelIndex root = rootIndex();
    // The current item when it is selected, else the first selected one of this folder.
    const QModelIndex cur = sel->currentIndex();
    if (cur.isValid() && cur.parent() == root && sel->isSelected(cur.siblingAtColumn(0)))
        return m_model->filePath(cur.siblingAtColumn(0));
    for (const QModelIndex& i : sel->selectedIndexes())
        if (i.parent() == root) return m_model->filePath(i.siblingAtColumn(0));
    return {};
}

bool ShellList::selectItem(const QString& path) {
    if (m_folder.isEmpty()) return false;
    const QModelIndex idx = m_model->index(QFileInfo(path).absoluteFilePath());
    if (!idx.isValid() || idx.parent() != rootIndex()) return false;
    m_icons->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    currentView()->scrollTo(idx);
    return true;
}

int ShellList::itemCount() const {
    return m_folder.isEmpty() ? 0 : m_model->rowCount(rootIndex());
}

QString ShellList::itemPath(int index) const {
    if (index < 0 || index >= itemCount()) return {};
    return m_model->filePath(m_model->index(index, 0, rootIndex()));
}

void ShellList::refresh() {
    const QString selected = selectedItemPath();
    QFileSystemModel* old = m_model;
    m_loaded = false;
    m_silent = true;
    buildModel();
    if (!selected.isEmpty() && QFileInfo::exists(selected)) selectItem(selected);
    m_silent = false;
    old->disconnect(this);
    old->deleteLater();
}

bool ShellList::editItemName(const QString& path) {
    if (!selectItem(path)) return false;
    const QModelIndex idx = m_model->index(QFileInfo(path).absoluteFilePath());
    m_editPath = m_model->filePath(idx);
    // The editor opens once the command that asked for it has ended: a menu that closes gives the focus
    // back to where it was, and an editor that loses the focus closes.
    QTimer::singleShot(0, this, [this, path = m_editPath] {
        if (m_editPath != path) return;
        const QModelIndex i = m_model->index(path);
        if (!i.isValid()) return;
        QAbstractItemView* view = currentView();
        view->setFocus(Qt::OtherFocusReason);
        view->scrollTo(i);
        view->edit(i);
    });
    return true;
}

QString ShellList::editedItemPath() const {
    return m_editPath;
}

bool ShellList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_icons || watched == m_details)) emit gotFocus();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------- device box

ShellCombo::ShellCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setRoots(deviceRoots());
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (m_filling) return;
        const QString path = itemData(i).toString();
        if ((m_guard && m_guard()) || !m_tree) {
            rebuild();
            return;
        }
        if (!m_tree->setFolderPath(path)) rebuild();
    });
}

QStringList ShellCombo::deviceRoots() {
    // System mounts are no devices a user browses.
    static const QStringList hidden{"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var",
                                    "/tmp",  "/etc", "/usr", "/opt", "/srv",  "/efi"};
    static const QStringList removable{"/run/media/"};
    QStringList roots{QDir::homePath(), QStringLiteral("/")};
    QStringList others;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = QDir::cleanPath(v.rootPath());
        bool skip = false;
        for (const QString& h : hidden)
            if (root == h || root.startsWith(h + QLatin1Char('/'))) skip = true;
        for (const QString& r : removable)
            if (root.startsWith(r)) skip = false;
        if (!skip && !roots.contains(root) && !others.contains(root)) others << root;
    }
    others.sort();
    return roots + others;
}

QList<DeviceEntry> ShellCombo::entriesFor(const QStringList& roots, const QString& current) {
    QList<DeviceEntry> out;
    for (const QString& r : roots)
        out.append({r, r, 0});
    const QString cur = current.isEmpty() ? QString() : QDir::cleanPath(current);
    if (cur.isEmpty() || roots.contains(cur)) return out;
    // The root that holds the folder most closely.
    int best = -1;
    qsizetype bestLen = -1;
    for (int i = 0; i < roots.size(); ++i) {
        const QString& r = roots[i];
        const bool holds = r == QLatin1String("/") || cur.startsWith(r + QLatin1Char('/'));
        if (holds && r.size() > bestLen) {
            best = i;
            bestLen = r.size();
        }
    }
    QString base = best >= 0 ? roots[best] : QStringLiteral("/");
    QStringList chain;
    for (QString p = cur; !p.isEmpty() && p != base; p = parentFolder(p))
        chain.prepend(p);
    QList<DeviceEntry> steps;
    int depth = 1;
    for (const QString& p : chain)
        steps.append({p, p.mid(p.lastIndexOf(QLatin1Char('/')) + 1), depth++});
    const int at = best >= 0 ? best + 1 : static_cast<int>(out.size());
    for (int i = 0; i < steps.size(); ++i)
        out.insert(at + i, steps[i]);
    return out;
}

void ShellCombo::setRoots(const QStringList& roots) {
    m_roots = roots;
    rebuild();
}

void ShellCombo::rebuild() {
    m_filling = true;
    clear();
    int currentRow = -1;
    for (const DeviceEntry& e : entriesFor(m_roots, m_current)) {
        addItem(QString(e.depth * 3, QLatin1Char(' ')) + e.label, e.path);
        if (e.path == m_current) currentRow = count() - 1;
    }
    setCurrentIndex(currentRow);
    m_filling = false;
}

void ShellCombo::showFolder(const QString& path) {
    const QString folder = path.isEmpty() ? QString() : QDir::cleanPath(path);
    if (folder == m_current && count() > 0) return;
    m_current = folder;
    rebuild();
}

void ShellCombo::upOneLevel(int levels) {
    QString path = m_current;
    for (int i = 0; i < levels; ++i) {
        const QString up = parentFolder(path);
        if (up.isEmpty()) break;
        path = up;
    }
    if (path.isEmpty() || path == m_current || !m_tree) return;
    m_tree->setFolderPath(path);
}

void ShellCombo::setLinkedTree(ShellTree* tree) {
    m_tree = tree;
    connect(tree, &ShellTree::folderShown, this, &ShellCombo::showFolder);
}

} // namespace kv
