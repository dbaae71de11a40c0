// What the disk search reads of the folder tree: the node list and a few questions per node. The main
// window answers them from the explorer's tree; a test may put a list of its own in its place (network
// containers and failing nodes, which no Linux tree has).
#pragma once

#include "platform/files/filelist.h"

#include <QString>

namespace kv {

class ShellTree;

// The COM error a shell node gives when it went away under the caller.
constexpr int ERR_E_UNEXPECTED = -2147418113;

class SearchNodes {
  public:
    virtual ~SearchNodes() = default;

    // The loaded nodes; the count grows when a node is expanded.
    virtual int count() = 0;
    virtual QString displayName(int index) = 0;
    // The folder of a node; blank for virtual nodes such as the network containers.
    virtual QString path(int index) = 0;
    virtual QString parentPath(int index) = 0;
    // True for nodes walked as folders even without a path; false for the network containers.
    virtual bool isFolder(int index) = 0;
    // The file list holds the node's folder when the walk has just opened it.
    virtual bool hasSubFolders(int index, const FileList& file1) = 0;
    virtual bool expanded(int index) = 0;
    virtual void expand(int index, const FileList& file1) = 0;
    // Points the file list at the node's folder: 0, or the error number of the failure.
    virtual int openFolder(int index, FileList& file1) { return file1.trySetPath(path(index)); }
    // Folders on the kernel's pseudo file systems are neither opened nor expanded.
    virtual bool mayOpen(int /*index*/) { return true; }
    // Folders reached through a symbolic link are opened but never expanded.
    virtual bool mayExpand(int /*index*/) { return true; }
    // A pacing point of the walk: the view may catch up.
    virtual void pace() {}
    // The walk's start and end (however it ends): the view may follow it in batches meanwhile.
    virtual void beginWalk() {}
    virtual void endWalk() {}
};

// The explorer tree's answers.
class TreeSearchNodes : public SearchNodes {
  public:
    explicit TreeSearchNodes(ShellTree* tree) : m_tree(tree) {}
    int count() override;
    QString displayName(int index) override;
    QString path(int index) override;
    QString parentPath(int index) override;
    bool isFolder(int index) override;
    bool hasSubFolders(int index, const FileList& file1) override;
    bool expanded(int index) override;
    void expand(int index, const FileList& file1) override;
    bool mayOpen(int index) override;
    bool mayExpand(int index) override;
    void pace() override;
    void beginWalk() override;
    void endWalk() override;

  private:
    ShellTree* m_tree;
};

} // namespace kv
