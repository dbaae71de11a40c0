// The frame window: one window for the whole program that holds a window per opened file, with its tool
// band, menu bar, status panel and window list. Created and loaded on first use; closing it closes its
// windows and unloads it.
#pragma once

#include "platform/dialogs/imagingdialogs.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace kv {

class ToolBarComp;
class FrameChild;

inline const QString FRAME_TAG = QStringLiteral("MDIForm");

class MDIForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // The loaded frame, or null.
    static MDIForm1* instance();
    // The frame, loaded first when it is not.
    static MDIForm1& get();
    ~MDIForm1() override;

    // Window events.
    void MDIForm_Load();
    void MDIForm_Activate();
    void MDIForm_Deactivate();
    void MDIForm_Resize();
    void MDIForm_OLEDragDrop(const QStringList& files);
    // Closes every child window, then the frame itself is unloaded. A window that stays open (a changed
    // picture not saved) stops it there: false, and the frame stays with the windows still open.
    bool MDIForm_Unload();

    // Opens CURFILE_PATH in a new window.
    void NewWindowFile();
    void SetMDIWinSize();

    // Tool states per window kind.
    void NoChildWin();
    void DisableButtons();
    void EnableButtons();
    void EnableTextButtons();
    void ResetDrawTools();

    // The frame's own file, window and help commands (frame_commands.cpp).
    void mnuFileOpen_Click();
    void mnuFileNew_Click();
    void mnuFileOpenInternet_Click();
    void mnuFileFind_Click();
    void mnuFileFindNext_Click();
    void mnuFileProptee_Click();
    void CloseFrame();
    void BackToMainWindow();
    void ShowNextPictureWindow();
    void ArrangeCascade();
    void ArrangeTileHorizontal();
    void ArrangeTileVertical();
    void ShowHelpContents();
    void SearchHelp();
    void ShowAbout();
    void ShowQuickTips();
    void ShowWorkingFolders();
    // The new-picture dialog for a screen capture or a blank picture.
    void ShowNewPictureDialog();

    // Sets NEWCAPTION for a path; true when it differs from the path.
    bool MakeUniqueCaption(const QString& path);
    // Enters a window in the Windows menu.
    void AddWindowListTool(const QString& caption);
    // A window's Windows-menu tool takes a new caption at the same place.
    void RenameWindowListTool(const QString& oldCaption, const QString& newCaption);

    // The click of every band button and menu item.
    void ToolBarComp1_ToolClick(const QString& id);
    // The tool ids the routing compares, in order.
    static QStringList routedToolIds();
    // Sets a state tool; a new value raises its click at once, an unchanged one raises nothing.
    void SetToolState(const QString& id, bool pressed);
    // Sets a state tool without running a command for the click it raises.
    void SetToolStateQuietly(const QString& id, bool pressed);

    // The active child window (the one the frame shows as current, also while another program window is
    // active), or null.
    FrameChild* ActiveForm() const;
    // Child windows in loading order.
    QList<FrameChild*> childWindows() const;
    FrameChild* childByHandle(qint64 handle) const;
    // Members of the active child by name: a member it lacks, or one that fails, is ignored.
    bool callActive(const char* member);
    QVariant activeField(const char* name) const;
    bool setActiveField(const char* name, const QVariant& value);
    // Gives a child window the focus, making it the active one.
    void focusChild(FrameChild* child);
    // The first window whose caption is the text takes the focus; false when none has it.
    bool focusWindowByCaption(const QString& caption);
    // Files dropped on the frame or on a picture window: the first opens in a new window.
    void openDroppedFiles(const QStringList& files);

    // The room the child windows have: the frame's client area less the status panel, in pixels (also
    // before the frame first shows).
    QSize childAreaSize() const;

    // The status panel as the child windows set it.
    void setStatusHeights(int panelTwips, int labelTwips);
    void setStatusText(int index, const QString& text);
    QString statusText(int index) const;
    // The empty frame: labels emptied, caption "Kolvane 3.6".
    void clearStatus();

    // Public fields.
    int NUM_CHILDWINDOWS = 0;
    bool CLOSECHILD_FLG = false;
    bool SCREENCAPTURE_FLG = false;
    bool VISIBLE_FLG = true;
    bool NEWWINDOW_FLG = false;
    QString LASTSAVE_FOLDER;
    QString NEWCAPTION;
    // While set, tool clicks are dropped (the frame changes tool states itself).
    bool IGNORECLICK_FLG = false;
    const QString Tag = FRAME_TAG;

    // Controls.
    ToolBarComp* ToolBarComp1;
    QMdiArea* mdiArea;
    QFrame* Frame1;
    std::array<QLabel*, 4> Label1{};
    ImagingDialogs LEADDlg1;

    // Commands handed to other windows note their name here when reached, so tests can follow them.
    QStringList seams;
    void seamReached(const QString& name) { seams << name; }

    // Makes a child window for NewWindowFile; document is the main window's TEXTFILE_FLG. The default
    // makes a picture window or a document window.
    using ChildFactory = std::function<FrameChild*(MDIForm1& frame, bool document)>;
    static void setChildFactory(ChildFactory factory); // empty restores the default

  protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    explicit MDIForm1(QWidget* parent = nullptr);
    FrameChild* makeChild(bool document);
    FrameChild* createDocumentWindow();
    void subWindowActivated(QMdiSubWindow* sub);
    // After a window closed during its show: the keyboard focus it was left goes to the active window.
    void keepWorkInFront(FrameChild* opened);
    void keepFocusOffClosedWindow(QMdiSubWindow* gone);
    void placeArranged(const QList<QMdiSubWindow*>& subs, const QList<QRect>& rects);
    void layoutStatusPanel();
    QString toolPictureFolder() const;
    // A maximised window's caption appended to the frame's caption that names it already goes again.
    void dropRepeatedCaption();

    bool m_firstActivate = true;
    bool m_unloading = false;
    bool m_closeHeld = false; // a close waits for a picture command it stopped
    bool m_openingWindow = false; // NewWindowFile is running
    bool m_leaving = false;       // deactivated; the window that takes over is not named yet
    // The frame was deactivated for a window: only another window of the program counts as leaving it.
    void leftFor(const QWidget* to);
    QPointer<FrameChild> m_lastActivated;
    std::array<QRect, 4> m_labelTwips{};
    int m_labelHeightTwips = 480;
};

} // namespace kv
