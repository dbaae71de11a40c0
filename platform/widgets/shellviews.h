// The shell views of the explorer: a folder tree, a file list and a device box over QFileSystemModel.
// The tree drives a linked list and the device box drives a linked tree. Hidden (dot) entries are never
// listed, as the desktop's own file views do not list them.
#pragma once

#include "platform/files/foldermodel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractItemView;
class QFont;
class QFileSystemModel;
class QListView;
class QStackedLayout;
class QTableView;

namespace kv {

class ShellList;

// A file name as the large icons show it in `lines` lines of `width` pixels: it may break between any two
// characters, and a name too long for the lines loses its middle, never its end, where names of a series
// differ.
QString nameInLines(const QString& name, const QFont& font, int width, int lines);

// Refuses a user's mouse and key input (Esc still passes) while the predicate says a long run is going on.
using InputGuard = std::function<bool()>;

// The folder tree over its own synchronous folder model. Its node collection is the nodes a user can reach
// by scrolling: every node whose ancestors are all expanded, in display order, counted from 0. Expanding a
// node from code reads its folder at once and puts the sub-folders right after it in the collection.
class ShellTree : public QTreeView {
    Q_OBJECT
  public:
    explicit ShellTree(QWidget* parent = nullptr);

    // The folder at the top of every tree built afterwards: "/" unless set (tests root it in a folder of
    // their own).
    static void setRootFolder(const QString& folder);
    static QString rootFolder();

    // The selected node's folder ("" when none is selected).
    QString folderPath() const;
    // Selects the node of a folder, expanding its ancestors; the linked list follows and nodeSelected is
    // raised. False when the path is not a folder below the tree's root.
    bool setFolderPath(const QString& path);
    // Shows a folder as the selected node without raising anything (the list was moved by code).
    void syncFolderPath(const QString& path);

    int nodeCount() const;
    QString nodePath(int index) const;        // "" out of range
    QString nodeDisplayName(int index) const; // "" out of range
    QString nodeParentPath(int index) const;  // "" for the root and out of range
    bool nodeExpanded(int index) const;
    bool nodeHasSubFolders(int index) const;
    bool nodeIsLink(int index) const; // a folder reached through a symbolic link
    // Expands a node in the collection at once; a walk that has just read the folder hands its sub-folders
    // in. The view shows it at the next catchUpView (or when the user reaches it).
    void expandNode(int index, const QList<SubFolder>* knownSubFolders = nullptr);
    void collapseNode(int index);
    // Every node of the collection collapsed, in collection order from 0.
    void collapseEveryNode();
    // Position of the selected node in the collection; -1 when none.
    int selectedNodeIndex() const;
    QString selectedNodeDisplayName() const;
    // The view opens the nodes expanded from code since the last call.
    void catchUpView();
    // A walk expanding many nodes from code (the disk search): meanwhile the column keeps its width
    // instead of following the names, and paceWalk catches the view up at most every WALK_BATCH_MS, in
    // one layout for all the nodes opened since. endWalk catches up and lets the column follow again.
    void beginWalk();
    void paceWalk();
    void endWalk();
    static constexpr int WALK_BATCH_MS = 250;

    // Reads the folders again, keeping the expanded nodes and the selection.
    void refresh();
    // A folder shown or chosen is gone: the tree reads the folders again and selects the nearest folder
    // above it that is still there (the linked list follows, nodeSelected is raised), then folderMissing.
    void leaveMissingFolder(const QString& missing);

    void setLinkedList(ShellList* list) { m_list = list; }
    void setInputGuard(InputGuard guard);

  signals:
    void nodeSelected();
    void folderShown(const QString& path); // any change of the selected folder, silent ones included
    void folderMissing(const QString& path); // a folder that was removed was chosen or shown

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildModel();
    void onCurrentChanged(const QModelIndex& current);
    QModelIndex selectFolder(const QString& path);

    FolderModel* m_model = nullptr;
    ShellList* m_list = nullptr;
    InputGuard m_guard;
    bool m_silent = false;
    bool m_viewBehind = false;
    bool m_walking = false;
    QElapsedTimer m_walkBatch;
    QString m_scrollTarget; // a folder selected from code, kept in sight until the user moves
};

// The file list: the folders and the files of one folder that match a wildcard pattern.
class ShellList : public QWidget {
    Q_OBJECT
  public:
    enum ViewMode : int { LargeIcons = 0, SmallIcons = 1, ListView = 2, Details = 3 };

    explicit ShellList(QWidget* parent = nullptr);

    // The folder shown ("" before one is set). False when the path is not a folder.
    QString folderPath() const { return m_folder; }
    bool setFolderPath(const QString& path);

    // Wildcards joined by ";", matched without regard to case against files only; "*.*" and "" show
    // every file, as a Linux name need not hold a dot.
    QString filePattern() const { return m_pattern; }
    void setFilePattern(const QString& pattern);

    int viewMode() const { return m_mode; }
    void setViewMode(int mode); // 0 large icons, 1 small icons, 2 list, 3 details
    bool gridLines() const;
    void setGridLines(bool on); // the details view's grid

    // Full path of the selected item; "" when none. An item that is only current (a focus frame) is not
    // selected.
    QString selectedItemPath() const;
    // Selects an item from code (raises selectionChange). False when the item is not listed.
    bool selectItem(const QString& path);
    // The items listed, in display order.
    int itemCount() const;
    QString itemPath(int index) const;
    // True once the folder's entries have been read.
    bool isLoaded() const { return m_loaded; }

    // Reads the folder again.
    void refresh();

    // Selects an item and opens its name for editing in place; false when it is not listed. The edited
    // name arrives as nameEdited; nothing is renamed here.
    bool editItemName(const QString& path);
    // The item whose name is being edited ("" when none).
    QString editedItemPath() const;

    QAbstractItemView* currentView() const;
    QListView* iconView() const { return m_icons; }
    QTableView* detailView() const { return m_details; }

  signals:
    void selectionChange();
    void itemExecute(); // double-click or Enter on an item
    void folderChange();
    void folderEntered(); // the user opened a folder of the list (double-click or Enter)
    void gotFocus();
    void folderLoaded();
    void nameEdited(const QString& path, const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildModel();
    void applyPattern();
    void applyMode();
    QModelIndex rootIndex() const;
    void reanchor(); // the views back on the list's folder after the model dropped its node

    QFileSystemModel* m_model = nullptr;
    QString m_editPath; // the one item whose name may be edited
    QStackedLayout* m_stack;
    QListView* m_icons;
    QTableView* m_details;
    QString m_folder;
    QString m_pattern = QStringLiteral("*.*");
    int m_mode = LargeIcons;
    bool m_loaded = false;
    bool m_silent = false;
    // The owner was told of a chosen item: a file removed from the disk leaves the selection without a
    // notice, so the folder change must still say the choice is gone.
    bool m_toldChosen = false;
    QSet<QString> m_readFolders; // folders this model has read; it does not read them again
};

// One entry of the device box: a volume, the home folder, or a folder on the way to the current one.
struct DeviceEntry {
    QString path;
    QString label;
    int depth = 0; // 0 for volumes and home
};

// The device box: the mounted volumes and the home folder, with the folders on the way from the one that
// holds the current folder down to it.
class ShellCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit ShellCombo(QWidget* parent = nullptr);

    // The volumes the desktop shows (pseudo file systems left out) and home, as the roots of the box.
    static QStringList deviceRoots();
    // The entries for a set of roots and a current folder, in display order.
    static QList<DeviceEntry> entriesFor(const QStringList& roots, const QString& current);

    void setRoots(const QStringList& roots);
    QString folderPath() const { return m_current; }
    // Shows a folder as the box's current entry without moving anything.
    void showFolder(const QString& path);
    // The linked tree goes up by the given number of folders; nothing at the top.
    void upOneLevel(int levels = 1);

    void setLinkedTree(ShellTree* tree);
    void setInputGuard(InputGuard guard) { m_guard = std::move(guard); }

  private:
    void rebuild();

    QStringList m_roots;
    QString m_current;
    ShellTree* m_tree = nullptr;
    InputGuard m_guard;
    bool m_filling = false;
};

} // namespace kv
