// The picture window's activation: the colours, the frame's caption and status labels, the end of an
// internet load that never completed, the first activation's tool states and pending work, and the frame's
// tool states brought into line with this window's modes at every later activation.
#include "editor/childfm1.h"

#include "browse/openfile.h"
#include "frame/mdiform1.h"
#include "frame/windowlist.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace kv {

namespace {

// The frame's tool band and menu bar take no clicks while an activation runs.
class ToolbarsOff {
  public:
    explicit ToolbarsOff(MDIForm1& f) : m_frame(f) { set(false); }
    ~ToolbarsOff() { set(true); }
    ToolbarsOff(const ToolbarsOff&) = delete;
    ToolbarsOff& operator=(const ToolbarsOff&) = delete;

  private:
    void set(bool on) {
        guarded([&] {
            if (QToolBar* band = m_frame.ToolBarComp1->toolBar(1)) band->setEnabled(on);
            m_frame.menuBar()->setEnabled(on);
        });
    }
    MDIForm1& m_frame;
};

ChildFm1::Clock& clockHook() {
    static ChildFm1::Clock clock;
    return clock;
}

std::chrono::milliseconds& urlTimeout() {
    static std::chrono::milliseconds timeout{45000};
    return timeout;
}

constexpr double SECONDS_PER_DAY = 86400;

} // namespace

void ChildFm1::setClock(Clock clock) {
    clockHook() = std::move(clock);
}

double ChildFm1::secondsSinceMidnight() {
    if (clockHook()) return clockHook()();
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void ChildFm1::setUrlTransferTimeout(std::chrono::milliseconds timeout) {
    urlTimeout() = timeout;
}

std::chrono::milliseconds ChildFm1::urlTransferTimeout() {
    return urlTimeout();
}

QString byteCountText(qint64 bytes) {
    return QLocale().toString(bytes) + QStringLiteral("  Bytes");
}

void ChildFm1::setFrameToolQuietly(const QString& id, bool pressed) {
    // Only shows the state: the click that the change raises runs no command.
    frame().SetToolStateQuietly(id, pressed);
}

void ChildFm1::applyColors() {
    const Globals& g = G();
    guarded([&] { style::setBackColor(this, g.PICTWINBACK_COLOR); });
    guarded([&] {
        LEADDlg1.FontBold = g.BOLDFONT_FLG;
        LEADDlg1.BackColor = g.SELWINBACK_COLOR;
        LEADDlg1.TextColor = g.LISTTEXT_COLOR;
        // The rotate dialog starts with the dialog colour as its fill until a whole-picture shear sets white.
        LEADDlg1.FillColor = g.SELWINBACK_COLOR;
    });
    guarded([&] { style::setColors(Frame1, g.PICTWINBACK_COLOR, g.LISTTEXT_COLOR); });
    guarded([&] {
        Label1->setBackColor(g.PICTWINBACK_COLOR);
        Label1->setTextColor(g.PICTWINTEXT_COLOR);
        Label1->setTextStyle3D(g.LABELSTYLE_INDEX);
    });
    guarded([&] { Image1->setBackColor(g.PICTWINBACK_COLOR); });
}

void ChildFm1::Form_Activate() {
    MDIForm1& f = frame();
    Globals& g = G();
    if (LOADFAILED_FLG) {
        // A conversion waiting for this window has no picture to work on.
        if (Kolvanex1* main = Kolvanex1::instance()) main->MAINCONVERT_FLG = false;
        // Nothing was loaded, so there is nothing to offer for saving.
        MODIFIED_FLG = false;
        closeAfterFailedLoad(true);
        return;
    }
    ToolbarsOff toolbarsOff(f);
    applyColors();
    guarded([&] { f.setStatusText(0, shownCaption()); });
    guarded([&] {
        // While an internet picture loads the labels and tool states wait for it; the labels of the window
        // before do not stay.
        if (URLPENDING_FLG) {
            for (int i = 1; i <= 3; ++i)
                f.setStatusText(i, QString());
            return;
        }
        SetMDILabels();
        f.VISIBLE_FLG = true;
        f.EnableButtons();
    });
    guarded([&] { f.setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownCaption()); });

    bool timedOut = false;
    guarded([&] {
        if (!URLPENDING_FLG) return;
        double elapsed = secondsSinceMidnight() - URLSTART_TIME;
        if (elapsed < 0) elapsed += SECONDS_PER_DAY; // midnight fell in between
        if (elapsed <= URL_TIMEOUT_SECONDS || Image1->bitmap().ReadyState() == READY_LOADING) return;
        timedOut = true;
        MsgBox(QStringLiteral("Picture Not found on the Internet"));
        guarded([&] { RemoveFailedAddress(m_filePath); });
        guarded([&] { Frame1->hide(); });
        setPointers(false);
        URLPENDING_FLG = false;
        MODIFIED_FLG = false;
        unloadSelf();
    });
    if (timedOut) return;

    guarded([&] {
        if (g.PASTEPOINT_FLG) setCursor(Qt::CrossCursor);
    });

    if (FIRSTSHOW_FLG) {
        guarded([&] {
            // File commands use the path; the caption's "@n" is for display only.
            CURFILE_NAME = m_filePath;
            HOLD_CAPTION = caption();
            Image1->setMousePointer(POINTER_DEFAULT);
        });
        guarded([&] {
            setFrameToolQuietly(QStringLiteral("ID_mnuEnableDraw"), false);
            setFrameToolQuietly(QStringLiteral("ID_mnuDisableDraw"), true);
        });
        guarded([&] {
            if (ANIMATED_FLG) StartAnimation();
        });
        guarded([&] {
            setFrameToolQuietly(QStringLiteral("ID_Normal"), true);
            setFrameToolQuietly(QStringLiteral("ID_mnuNormal"), true);
            setFrameToolQuietly(QStringLiteral("ID_mnuMagnifyingGlass"), false);
        });
        SHUTOFFCLICK_FLG = false;
        FIRSTSHOW_FLG = false;
    } else {
        guarded([&] { SyncToolbarState(); });
    }

    guarded([&] { updateStatusPanel(); });
    guarded([&] {
        f.Label1[0]->setToolTip(shownCaption());
        g.PROPSOURCE_MODE = QStringLiteral("C");
    });
    guarded([&] {
        Kolvanex1* main = Kolvanex1::instance();
        if (!main || !main->MAINCONVERT_FLG) return;
        main->MAINCONVERT_FLG = false;
        // The first activation runs while the frame is being shown: the conversion's dialogs come up once
        // that has finished.
        QTimer::singleShot(0, this, [this] { guarded([&] { ConvertPictureFile(CURFILE_NAME); }); });
    });
    guarded([&] {
        if (!f.SCREENCAPTURE_FLG) return;
        // While the new-picture dialog is still up it would be in the picture: its unload starts the
        // capture once it has gone.
        if (g.NEWWINOPEN_FLG) return;
        RunPendingCapture();
    });
    guarded([&] {
        if (!f.NEWWINDOW_FLG) return;
        // A blank picture has no file yet.
        MODIFIED_FLG = true;
        f.NEWWINDOW_FLG = false;
    });
    guarded([&] { Image1->show(); });
}

void ChildFm1::RunPendingCapture() {
    MDIForm1& f = frame();
    if (!f.SCREENCAPTURE_FLG) return;
    f.SCREENCAPTURE_FLG = false;
    ScreenCapture();
    if (browse::GetFileExt(m_filePath).isEmpty()) CURFILE_NAME = m_filePath + QStringLiteral(".JPG");
    MODIFIED_FLG = true;
    setFocus();
}

void ChildFm1::SetMDILabels() {
    MDIForm1& f = frame();
    const ImagingBitmap& b = Image1->bitmap();
    if (b.loadPending()) {
        // The labels tell the whole picture: they are written when it arrives.
        for (int i = 1; i <= 3; ++i)
            f.setStatusText(i, QString());
        return;
    }
    guarded(
        [&] { f.setStatusText(1, QStringLiteral("%1 x %2").arg(b.BitmapHeight()).arg(b.BitmapWidth())); });
    guarded([&] { f.setStatusText(2, QString::number(b.BitmapBits()) + QStringLiteral(" Bitmap Bits")); });
    guarded([&] { f.setStatusText(3, byteCountText(b.BitmapSize())); });
}

void ChildFm1::SyncToolbarState() {
    auto set = [this](const char* id, bool pressed) {
        setFrameToolQuietly(QString::fromLatin1(id), pressed);
    };
    if (DRAWMODE_FLG) {
        set("ID_mnuEnableDraw", true);
        set("ID_mnuDisableDraw", false);
        set("ID_Draw", true);
        if (DRAWOBJECT_KIND == 0) set("ID_mnuSetObjectEllipse", true);
        if (DRAWOBJECT_KIND == 2) set("ID_mnuSetObjectRectangle", true);
        if (DRAWOBJECT_KIND == 1) set("ID_mnuSetObjectLine", true);
        if (DRAW_KIND == QLatin1String("Text")) {
            set("ID_Font", true);
            set("ID_mnuAddText", true);
        }
        if (DRAW_KIND == QLatin1String("Shape")) {
            set("ID_Shapes", true);
            set("ID_mnuAddShapes", true);
        }
    } else {
        set("ID_mnuEnableDraw", false);
        set("ID_mnuDisableDraw", true);
        set("ID_Draw", false);
        set("ID_Font", false);
        set("ID_mnuAddText", false);
        set("ID_Shapes", false);
        set("ID_mnuAddShapes", false);
    }
    set("ID_Stretched", STRETCH_FLG);
    set("ID_Normal", !STRETCH_FLG);
    set("ID_mnuStretch", STRETCH_FLG);
    set("ID_mnuNormal", !STRETCH_FLG);
    static const char* const SELECTION_TOOLS[] = {"ID_mnuNone", "ID_mnuRectangularArea", "ID_mnuEllipse",
                                                  "ID_mnuRectangleCorners", "ID_mnuUserDraw"};
    if (SELECT_KIND >= 0 && SELECT_KIND <= 4) set(SELECTION_TOOLS[SELECT_KIND], true);
    set("ID_mnuPan", PANWIN_FLG);
    set("ID_mnuMagnifyingGlass", MAGGLASS_FLG);
    setFrameToolQuietly(listCaption(), true);
}

} // namespace kv
