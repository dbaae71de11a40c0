/*
 * A folder tree for Qt views, rooted at one folder, that reads sub-folders only when asked. Each
 * Node owns its children and records its parent, its row, whether its sub-folders were read,
 * whether it is open, and a cached hasSub (-1 unknown). Alongside the item-model side, a flat list
 * holds the visible nodes in display order: each open node followed by its visible children.
 * list() builds it on demand, expandNode patches it in place, and collapse, or expand of a node
 * not found in it, marks it stale. reveal walks a path down from the root, opening each step.
 */
#include "platform/files/foldermodel.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include <algorithm>

namespace kv {

namespace {

QString childPath(const QString& parent, const QString& name) {
    // Avoids a double slash under the root: "/" and "home" give "/home".
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

QIcon folderIcon() {
    // Built once on first use, with the theme's icon preferred and the style's icon as fallback.
    static const QIcon icon = [] {
        const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
        return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirIcon) : themed;
    }();
    return icon;
}

QIcon folderLinkIcon() {
    static const QIcon icon = [] {
        const QIcon themed = QIcon::fromTheme(QStringLiteral("folder-remote"));
        return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon) : themed;
    }();
    return icon;
}

} // namespace

FolderModel::FolderModel(const QString& rootFolder, QObject* parent) : QAbstractItemModel(parent) {
    m_root = std::make_unique<Node>();
    // An empty root means "/". cleanPath drops a trailing slash, so "/home/x/" gives path
    // "/home/x" and name "x".
    const QString root = rootFolder.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(rootFolder);
    m_root->path = root;
    m_root->name = root == QLatin1String("/") ? root : QFileInfo(root).fileName();
}

const std::vector<FolderModel::Node*>& FolderModel::list() const {
    if (!m_listValid) {
        m_list.clear();
        appendVisible(m_root.get(), m_list);
        m_listValid = true;
    }
    return m_list;
}

void FolderModel::appendVisible(const Node* node, std::vector<Node*>& out) const {
    // Iterative, so a deep tree does not use up the stack.
    std::vector<const Node*> stack{node};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        out.push_back(const_cast<Node*>(n));
        if (!n->expanded) continue;
        // Children are pushed in reverse so the first is popped first. For an open root with
        // children A and B, where A is open with A1, the list is root, A, A1, B.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
}

int FolderModel::nodeCount() const {
    return static_cast<int>(list().size());
}

FolderModel::Node* FolderModel::nodeAt(int index) const {
    const auto& l = list();
    if (index < 0 || index >= static_cast<int>(l.size())) return nullptr;
    return l[static_cast<size_t>(index)];
}

int FolderModel::nodeIndex(const Node* node) const {
    const auto& l = list();
    const auto it = std::find(l.begin(), l.end(), node);
    // A linear search. It gives -1 for a node that is not visible, such as one under a closed
    // parent.
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void FolderModel::load(Node* node, const QList<SubFolder>* known) {
    if (node->loaded) return;
    // `known` lets a caller pass sub-folders it already scanned, so the folder is not read twice.
    QList<SubFolder> folders = known ? *known : scanFolder(node->path, false).folders;
    // The order of the desktop's file views: case ignored, numbers by their value.
    static const QCollator collator = [] {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    std::sort(folders.begin(), folders.end(), [](const SubFolder& a, const SubFolder& b) {
        const int c = collator.compare(a.name, b.name);
        // Names equal to the collator fall back to plain order, so the sort stays strict.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    node->loaded = true;
    // Once loaded, hasSub is exact and no longer needs a disk check.
    node->hasSub = folders.isEmpty() ? 0 : 1;
    if (folders.isEmpty()) return;
    // The rows are announced under the node's own index. Each child's row is its place in
    // children, which indexOf hands to Qt.
    beginInsertRows(indexOf(node), 0, static_cast<int>(folders.size()) - 1);
    node->children.reserve(static_cast<size_t>(folders.size()));
    int row = 0;
    for (const SubFolder& f : folders) {
        auto child = std::make_unique<Node>();
        child->name = f.name;
        child->path = childPath(node->path, f.name);
        child->parent = node;
        child->row = row++;
        child->link = f.link;
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

void FolderModel::expandNode(int index, const QList<SubFolder>* known) {
    Node* node = nodeAt(index);
    if (!node || node->expanded) return;
    load(node, known);
    node->expanded = true;
    // A stale list is rebuilt whole later anyway. With a valid list, `index` is the node's place
    // in it, so its visible children go right after it.
    if (!m_listValid || node->children.empty()) return;
    // The new nodes go right after their parent; a node expanded before keeps its own open children.
    std::vector<Node*> added;
    for (const auto& c : node->children)
        appendVisible(c.get(), added);
    m_list.insert(m_list.begin() + index + 1, added.begin(), added.end());
}

void FolderModel::expand(Node* node, const QList<SubFolder>* known) {
    if (!node || node->expanded) return;
    // Fast path only when the list is valid and the node is in it; otherwise the list is marked
    // stale.
    const int index = m_listValid ? nodeIndex(node) : -1;
    if (index >= 0) {
        expandNode(index, known);
        return;
    }
    load(node, known);
    node->expanded = true;
    m_listValid = false;
}

void FolderModel::collapse(Node* node) {
    if (!node || !node->expanded) return;
    // Children and their own open state are kept, so opening the node again shows them as they
    // were.
    node->expanded = false;
    m_listValid = false;
}

bool FolderModel::hasSubFolders(Node* node) const {
    if (!node) return false;
    // Asks the disk only while the answer is unknown (-1), then caches it.
    if (node->hasSub < 0) node->hasSub = hasSubFolder(node->path) ? 1 : 0;
    return node->hasSub > 0;
}

// Gives null for a folder outside the root or a step that is missing. For root "/home" and
// "/home/a/b", it opens root, finds "a", opens "a" and finds "b"; "b" itself stays closed.
FolderModel::Node* FolderModel::reveal(const QString& folder) {
    const QString path = QDir::cleanPath(folder);
    const QString& root = m_root->path;
    if (path == root) return m_root.get();
    // The prefix ends in '/' so that "/homework" is not taken as lying under "/home".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix)) return nullptr;
    Node* node = m_root.get();
    for (const QString& part : path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        expand(node);
        Node* next = nullptr;
        for (const auto& c : node->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

FolderModel::Node* FolderModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderModel::indexOf(const Node* node) const {
    if (!node) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // The view's invisible top holds one row: the root node itself.
    if (!parent.isValid()) return row == 0 ? indexOf(m_root.get()) : QModelIndex();
    const Node* p = nodeOf(parent);
    if (row >= static_cast<int>(p->children.size())) return {};
    return indexOf(p->children[static_cast<size_t>(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    const Node* n = nodeOf(child);
    return n && n->parent ? indexOf(n->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 1;
    if (parent.column() != 0) return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FolderModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return true;
    Node* n = nodeOf(parent);
    // Before loading, the answer comes from the cached disk check, so an expand arrow can show
    // without reading the children.
    if (n->loaded) return !n->children.empty();
    return hasSubFolders(n);
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    const Node* n = nodeOf(index);
    if (!n) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->name;
    case Qt::DecorationRole:
        return n->link ? folderLinkIcon() : folderIcon();
    case Qt::ToolTipRole:
        return n->path;
    default:
        return {};
    }
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
    const Node* n = nodeOf(parent);
    // True until the node's children have been read. fetchMore then loads them, which inserts
    // their rows.
    return n && !n->loaded;
}

void FolderModel::fetchMore(const QModelIndex& parent) {
    if (Node* n = nodeOf(parent)) load(n, nullptr);
}

} // namespace kv
