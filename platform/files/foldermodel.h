// The folder tree's own model: a tree of folders read synchronously, one directory read per folder, and
// the node list of the loaded nodes whose ancestors are all expanded, in display order. Expanding a node
// reads its folder at once and puts its sub-folders right after it in the node list, so a walk over the
// list sees every new node without waiting for events.
#pragma once

#include "platform/files/folderscan.h"

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <vector>

namespace kv {

class FolderModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    struct Node {
        QString name;
        QString path;
        Node* parent = nullptr;
        int row = 0;
        bool link = false;     // reached through a symbolic link
        bool loaded = false;   // its sub-folders are read
        bool expanded = false; // its sub-folders are in the node list
        signed char hasSub = -1; // -1 not known yet
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit FolderModel(const QString& rootFolder, QObject* parent = nullptr);

    QString rootFolder() const { return m_root->path; }

    // The node list.
    int nodeCount() const;
    Node* nodeAt(int index) const; // null out of range
    int nodeIndex(const Node* node) const; // -1 when it is not in the list

    // Expands a node, reading its folder unless it was read; the sub-folders of a read that was already
    // made (the walk's) may be handed in. Nothing happens to an expanded node.
    void expandNode(int index, const QList<SubFolder>* known = nullptr);
    void expand(Node* node, const QList<SubFolder>* known = nullptr);
    void collapse(Node* node);
    bool hasSubFolders(Node* node) const;

    // The node of a folder, reading and expanding the folders on the way down from the root; null when
    // the folder is not below the root or is missing or hidden.
    Node* reveal(const QString& folder);

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    void load(Node* node, const QList<SubFolder>* known);
    void appendVisible(const Node* node, std::vector<Node*>& out) const;
    const std::vector<Node*>& list() const;

    std::unique_ptr<Node> m_root;
    mutable std::vector<Node*> m_list;
    mutable bool m_listValid = false;
};

} // namespace kv
