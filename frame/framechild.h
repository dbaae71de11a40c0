// What every window inside the frame shares: its handle and place in the window list, its cascade
// position, the click guard the frame reads by name, and its closing through the frame.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QMdiSubWindow;

namespace kv {

class MDIForm1;

// Where a child window at a point of an area, asking for an outer size, goes: on each axis it keeps its
// place and ends at the far edge at most; where that leaves less than a usable window (320 x 240 pixels)
// it takes up to the whole area and moves back so that it ends at the far edge.
QRect outerPlace(const QSize& area, const QPoint& at, const QSize& outer);

class FrameChild : public QWidget {
    Q_OBJECT
    // The frame drops one tool click while it is set.
    Q_PROPERTY(bool SHUTOFFCLICK_FLG MEMBER SHUTOFFCLICK_FLG)
  public:
    explicit FrameChild(MDIForm1& frame);
    ~FrameChild() override;

    // A number that names the window in the window list (unique for the program's run).
    qint64 hWnd() const { return m_handle; }
    MDIForm1& frame() const { return m_frame; }
    // The frame's sub-window around this window (null before the frame took it).
    QMdiSubWindow* subWindow() const;

    // The load handler; the frame runs it once, after the caption was set and before the window shows.
    virtual void Form_Load() = 0;
    // The activation; the frame runs it whenever this window becomes its active child.
    virtual void Form_Activate() = 0;

    // The Window menu moved or sized the window: what belongs to it follows.
    virtual void windowArranged() {}
    // The frame asks before it runs a command on the window: false drops the command (the window has
    // nothing to work on).
    virtual bool readyForCommands() { return true; }

    // Position in the frame and outer size, in twips (the window's Left, Top, Width, Height).
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    void move(double left, double top);
    double Width() const;
    double Height() const;
    // Client size in pixels.
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }
    // Resizes the window so that its client area is the given size in pixels, keeping its position. The
    // window never grows past the frame's room for child windows: from its place to the far edges, or,
    // where that leaves less than a usable window, the whole room, moved back to stay inside it.
    void setClientSize(const QSize& pixels);
    // The narrowest the window is made: its title bar's buttons and the first characters of its caption.
    int minimumOuterWidth() const;

    // The caption this window was entered in the window list with (its Windows-menu tool's id).
    QString listCaption() const { return m_listCaption; }

    // The window's caption as the program knows it: the path (with "@n" for a further window on the same
    // file) that finds the window and goes on to whatever takes it. Its title shows the caption with
    // control and direction characters escaped, so the raw caption is read here and never from the title.
    QString caption() const { return m_caption; }
    // Takes a caption: kept as it is, shown escaped in the title (and so in the frame's title bar).
    void setCaption(const QString& caption);
    // The caption as titles, status labels, tips and menus show it.
    QString shownCaption() const;

    // The window takes a new caption, made unique among the other windows, in its window-list entry, its
    // Windows-menu tool (same place) and its title; returns the caption it got.
    QString renameInWindowList(const QString& path);

    // The window-list operations, run on this window.
    QString GetChildWindowCaptions() const;
    void SendWindowBack(int index);

    // Closes the window (its unload steps run once); false when it was closed already or stays open.
    bool unloadSelf();
    bool isUnloaded() const { return m_unloaded; }

    bool SHUTOFFCLICK_FLG = false;

  protected:
    // The activation's first step: a window whose own load failed closes itself (true). The frame's flag
    // is cleared before the close, so the window activated next does not take it for its own and close
    // too; a window whose load went well never closes for it.
    bool closeAfterFailedLoad(bool loadFailed);
    // The frame's first status label takes two lines, and the panel grows, for a caption too long for one.
    void updateStatusPanel();
    // Load: takes the cascade position and moves it on, counts and registers the window.
    void enterWindowList();
    // Unload: removes the entry, resets the frame after the last window, removes the Windows-menu tool and
    // moves the cascade position back.
    void leaveWindowList();
    // The unload handler of the window kind; the base runs it once, at the window's closing.
    virtual void Form_Unload() = 0;
    // Asked before the unload handler: false keeps the window open (a changed picture whose save was
    // cancelled or failed).
    virtual bool QueryUnload() { return true; }

    void closeEvent(QCloseEvent* event) override;

  private:
    MDIForm1& m_frame;
    qint64 m_handle;
    double m_left = 0;
    double m_top = 0;
    QString m_listCaption;
    QString m_caption;
    bool m_unloaded = false;
    bool m_registered = false;
    // The step down this window moved the cascade position on by, given back when it leaves.
    double m_cascadeStepTop = 0;
};

} // namespace kv
