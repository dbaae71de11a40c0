// The selection window: files collected from any folder into one list, kept as named favourite lists, and
// handed to the command that opened the window when the user presses Select (selectionhandoff.h). One
// window at a time; modeless from the main window's commands, or shown modally by the zip command.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QListWidget>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QDropEvent;
class QMimeData;
class QSplitter;
class QToolButton;

namespace kv {

class GradientPanel;
class ImageView;
class Kolvanex1;
class MainWindowTargets;
class SelectionTargets;
class ShellList;
class ShellTree;
class StyledFrame;

// The selection list: reports presses, moves, releases, double-clicks and Esc to its window, after the list
// has handled them itself (so a press has selected the entry under it first).
class SelectionListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit SelectionListBox(QWidget* parent = nullptr);

    // The button, and whether an entry lies under the pointer.
    std::function<void(Qt::MouseButton, bool)> onPress;
    std::function<void()> onMove;
    std::function<void()> onRelease;
    std::function<void()> onDoubleClick;
    std::function<void()> onEscape;
    // Shell drops: the local paths, in order.
    std::function<void(const QStringList&)> onFilesDropped;
    std::function<void()> onDragEnter;
    // True while the list handles a press (the selection it changes is the press's click).
    bool pressing() const { return m_pressing; }

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    bool m_pressing = false;
};

class Select1 : public QDialog {
    Q_OBJECT
  public:
    explicit Select1(Kolvanex1* main, QWidget* parent = nullptr);
    ~Select1() override;

    // The loaded window, or null.
    static Select1* openWindow();

    // The tag of the selection list, by which drop targets know a drag from it.
    static inline const QString LIST_TAG = QStringLiteral("SelList1");
    // The private type a drag out of the list carries: the entry's path in UTF-8.
    static inline const QString DRAG_MIME = QStringLiteral("application/x-kolvanex-selection");
    // The path a drop carries when it comes from the selection list of a loaded window; "" otherwise.
    static QString droppedSelectionPath(const QDropEvent* e);

    // Controls, by their designer names.
    GradientPanel* Frame1;
    QSplitter* Splitter1;
    ShellTree* PTxShTree1;
    ShellList* PTxShList1;
    QComboBox* CMBFILTER;
    StyledFrame* Frame2;
    QToolButton* UpFolderBtn;
    QToolButton* LargeIconsBtn;
    QToolButton* SmallIconsBtn;
    QToolButton* ListIconsBtn;
    QToolButton* DetailBtn;
    QToolButton* AllBtn;
    QToolButton* DAllBtn;
    QToolButton* AddBtn;
    QToolButton* DeleteBtn;
    StyledFrame* Frame3;
    ImageView* Image1;
    SelectionListBox* List1;
    QComboBox* CMBFILELIST;
    QToolButton* SelectBtn;
    QToolButton* ToggleBtn;
    QToolButton* NewListBtn;
    QToolButton* DeleteFavLstBtn;
    QToolButton* HelpBtn;
    QToolButton* ExitBtn;

    // Window state.
    QString CURLIST_PATH; // the current favourite list without ".FLST"; "" when none
    bool LISTCHANGED_FLG = false;
    QString PREVIEW_PATH;
    bool DRAGPENDING_FLG = false;
    double DRAGSTART_TIME = 0; // seconds
    bool DRAGOFF_FLG = true;
    bool LONGWINDOW_FLG = true;
    QString DEFAULT_PATTERN;
    // Answers of the name dialog.
    QString NEWFAVORITELIST;
    bool CANCEL_FLG = false;

    // Seconds on a steady clock; tests set their own.
    std::function<double()> clock;
    // Starts the drag of a path out of the list (a QDrag by default); tests record it instead.
    using DragStarter = std::function<void(QWidget* source, QMimeData* data)>;
    static void setDragStarter(DragStarter starter); // empty restores the QDrag
    // Where Select hands the entries (the main window's destinations by default).
    void setTargets(SelectionTargets* targets) { m_targets = targets; }

    // The entries of the selection list, in order.
    QStringList entries() const;
    // The folder the file list shows.
    QString folderPath() const;
    // Moves the tree and the file list to a folder; false when it is no folder.
    bool showFolder(const QString& folder);
    // The outer size in twips (the border and caption the formulas allow for included).
    int windowWidthTwips() const;
    int windowHeightTwips() const;
    void setWindowTwips(int W, int H);
    void setWindowHeightTwips(int H);

    // Handlers.
    void Form_Activate();
    void Form_Resize();
    // The unload's write; false when the list could not be written (the message has been shown).
    bool Form_Unload();
    void CMBFILTER_Click();
    void CMBFILTER_KeyPress(int KeyAscii);
    void UpFolderBtn_Click();
    void ViewBtn_Click(int mode);
    void PTxShList1_ItemExecute();
    void AddBtn_Click();
    void AllBtn_Click();
    void DeleteBtn_Click();
    void DAllBtn_Click();
    void List1_Click();
    void List1_DblClick();
    void Image1_DblClick();
    void List1_MouseDown(Qt::MouseButton button);
    void List1_MouseMove();
    void List1_MouseUp();
    void List1_KeyDown(int key);
    void List1_OLEDragDrop(const QStringList& paths);
    void ToggleBtn_Click();
    void HelpBtn_Click();
    void ExitBtn_Click();
    void SelectBtn_Click();
    void CMBFILELIST_Click();
    void NewListBtn_Click();
    void DeleteFavLstBtn_Click();
    // Ends a pending or running drag of the list (drop targets call it once they have taken the entry).
    void cancelListDrag();
    // The main window's shut-down: unloads whatever the write gives.
    void unloadNow();

    // Shows one page of a picture in the preview; errors 53, 20009 and 20010 show nothing.
    void ShowPreview(const QString& path);
    // Adds every supported file of a folder that the mask (or the default pattern) lists.
    void addAllFiles(const QString& folder);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

  private:
    void buildControls();
    void connectControls();
    void Form_Load();
    void LoadFavoriteListNames();
    bool SaveFavoriteList(const QString& file);
    // False when the file cannot be opened (the entries shown stay); one too long to show is said, and
    // `refused` set, so it never becomes the current list that the shown entries would be written into.
    bool LoadFavoriteList(const QString& file, bool* refused = nullptr);
    // Writes the shown list when it is marked changed and a list is current; false when that failed.
    bool savePendingChanges();
    void selectEntry(int row);
    void appendEntry(const QString& path);
    QString listBase(const QString& name, bool showRefusal);
    void startListDrag();
    void applyTogglePicture(const QString& file);
    void applyExtraPlaces();

    Kolvanex1* m_main;
    std::unique_ptr<MainWindowTargets> m_ownTargets;
    SelectionTargets* m_targets = nullptr;
    bool m_selectingFromCode = false;
    bool m_inClose = false;
    bool m_forceClose = false;
    bool m_closeRefused = false;
    int m_lastChosenList = -1;
    // The current list's file as it was when read or written here (another copy may change it meanwhile).
    dialogs::FileStamp m_listStamp;
    QSize m_twips; // the outer size last set in twips
};

} // namespace kv
