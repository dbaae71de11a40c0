// The explorer tab: device box, recent files, folder tree, file list with its two previews, the buttons
// below the tree, the filter box, the hidden quick-folder list and the thumbnail grid. The window logic
// lives in the main window's explorer methods; this panel only builds and places the controls.
#pragma once

#include "browse/thumbnailgrid.h"
#include "platform/widgets/shellviews.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QSplitter;
class QTimer;
class QToolButton;

namespace kv {

class FolderWatch;
class ImageView;

class ExplorerPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ExplorerPanel(QWidget* parent = nullptr);

    ShellCombo* PTxShCombo1; // device box
    QComboBox* CMBFILE;      // recent files
    QComboBox* CMBFILEFLTR;  // file-type filter or typed mask
    QSplitter* Splitter1;    // tree | list with previews
    QSplitter* PreviewSplitter;
    ShellTree* PTxShTree1;    // folder tree
    ShellList* PTxShList1;    // file list
    QWidget* PreviewPane0;    // holds Image1(0)
    QWidget* PreviewPane1;    // holds Image1(1)
    QListWidget* List1;       // quick folders, hidden
    ThumbnailGrid* ImagList1; // thumbnails, hidden until shown
    // The quick previews in PreviewPane0 and PreviewPane1, hidden until the preview shows them.
    std::array<ImageView*, 2> Image1;
    QToolButton* CollapseBtn;
    QToolButton* PicturesBtn;
    QToolButton* SoundBtn;
    QToolButton* MusicBtn;
    QToolButton* VideoBtn;
    QToolButton* TextBtn;
    QToolButton* AllBtn;
    QToolButton* FldrListBtn;

    // The eight buttons below the tree, in their order.
    std::array<QToolButton*, 8> treeButtons() const;

    // The folder the file list shows ("" before one is set).
    QString currentFolder() const;
    // The recent box's text as a path: the current entry's own path while its edit line shows that entry
    // (escaped), otherwise the text as typed.
    QString recentText() const;
    // Moves the list to a folder; the tree and the device box show it too. False when it is no folder.
    bool setCurrentFolder(const QString& folder);
    // Wildcards joined by ";" ("*.*" for all), handed to the list as they are.
    void setFileMask(const QString& patterns);
    QString fileMask() const;
    // The folder tree's share of the splitter, in percent; kept when the panel is resized.
    void setTreePaneShare(int percent);
    int treePaneWidth() const;
    // Both quick-preview panes closed: no height, the second also no width and locked.
    void closePreviewPanes();
    // The quick-preview panes under the list in twips: index 0 holds Image1(0), 1 holds Image1(1). They
    // share one row, so a pane's height is the row's; a pane's width is given to or taken from the other.
    int listPaneWidthTwips() const;
    int previewPaneWidthTwips(int index) const;
    int previewPaneHeightTwips(int index) const;
    void setPreviewPaneWidthTwips(int index, int twips);
    void setPreviewPaneHeightTwips(int index, int twips);
    // While either preview pane is locked the user cannot drag the preview row or its divider.
    void setPreviewPaneLocked(int index, bool locked);
    bool previewPaneLocked(int index) const;
    // Fills the device box with the mounted volumes and home.
    void fillDeviceBox();
    // The device box above the tree pane, the recent-files box above the list pane.
    void placeTopRow();
    // While this says a long run is going on (a search walks the tree, thumbnails are made), changes on
    // the disk wait before the list and the tree read them.
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }

  signals:
    // The panes of the splitter changed size (a drag or a resize).
    void panesResized();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* makeButton(const char* name, const QString& text, const QString& toolTip);

    void applyPreviewLocks();
    void followDisk(bool folders);
    // The notes over the list: a folder the user may not read (at the top), entries left out (at the foot).
    void updateNotes();
    void placeNotes();

    QWidget* m_topRow;
    QSplitter* m_previews; // Image1(0) | Image1(1)
    std::array<bool, 2> m_previewLocked{};
    int m_treeShare = 40;
    FolderWatch* m_watch;
    QLabel* m_denied;
    QLabel* m_undecodable;
    QTimer* m_followLater;
    bool m_foldersChanged = false;
    std::function<bool()> m_busy;
};

} // namespace kv
