// The picture window's opening: its controls and start values, the load handler with its four roads,
// the imaging control's set-up, the synchronous load of a picture file, resizing, the space key, dropped
// files and closing.
#include "editor/childfm1.h"

#include "editing/newwin1.h"

#include "browse/openfile.h"
#include "frame/mdiform1.h"
#include "frame/waitcursor.h"
#include "platform/system/errors.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>

#include <utility>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <new>

namespace kv {

namespace {

// The size a window has before a picture sizes it (a blank or an internet picture), in pixels.
const QSize DEFAULT_CLIENT_SIZE(480, 360);
const QSize LOADING_PANEL_SIZE(330, 60);

// Picture errors that mean the file cannot be a picture here: the load stops at once.
bool isUnloadablePicture(int number) {
    return number == IMG_ERR_INVALID_BITMAP || number == IMG_ERR_INVALID_FORMAT || number == IMG_ERR_LZW;
}

// Key preview: the window sees a key before the control that has the focus.
class KeyPreview : public QObject {
  public:
    KeyPreview(QObject* parent, std::function<bool(int)> handler)
        : QObject(parent), m_handler(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && m_handler(text.at(0).unicode())) return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool(int)> m_handler;
};

} // namespace

ChildFm1::ChildFm1(MDIForm1& frame) : FrameChild(frame) {
    setObjectName(QStringLiteral("ChildFm1"));
    setAcceptDrops(true);
    resize(DEFAULT_CLIENT_SIZE);
    setAutoFillBackground(true);

    auto makeView = [this](const char* name) {
        auto* view = new ImageView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->hide();
        return view;
    };
    Image1 = makeView("Image1");
    Image2 = makeView("Image2");
    Image3 = makeView("Image3");
    Image4 = makeView("Image4");
    Image1->setGeometry(rect());

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Raised);
    Frame1->setAutoFillBackground(true);
    Frame1->resize(LOADING_PANEL_SIZE);
    Frame1->hide();
    auto* panelLayout = new QVBoxLayout(Frame1);
    Label1 = new StyledLabel(QStringLiteral("Loading Picture from the Internet. Please Wait."), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    panelLayout->addWidget(Label1);

    SHAPE_COLOR = G().SELWINBACK_COLOR;
    SHAPEBORDER_COLOR = G().SELWINTEXT_COLOR;

    connect(&Image1->bitmap(), &ImagingBitmap::ReadyStateChange, this, &ChildFm1::Image1_ReadyStateChange);
    connect(&Image1->bitmap(), &ImagingBitmap::PaintNotify, this, [this] { Image1_PaintNotify(); });
    connect(&Image1->bitmap(), &ImagingBitmap::loadArrived, this, &ChildFm1::fullPictureArrived);
    auto* preview = new KeyPreview(this, [this](int key) {
        if (key != ' ') return false;
        Form_KeyPress(key);
        return true;
    });
    Image1->installEventFilter(preview);
    installEventFilter(preview);
    connectEditing();
    connectView();
    connectColorCommands();
}

ChildFm1::~ChildFm1() = default;

// ------------------------------------------------------------------------------------------ load handler

void ChildFm1::Form_Load() {
    Globals& g = G();
    MDIForm1& f = frame();
    Kolvanex1* main = Kolvanex1::instance();
    m_filePath = g.CURFILE_PATH;

    FIRSTSHOW_FLG = true;
    f.CLOSECHILD_FLG = false;
    URLPENDING_FLG = false;
    READYEVENT_FLG = 0;
    ANIMATED_FLG = false;
    SAVEUNDO_FLG = 0;
    g.OPENFILTER_INDEX = 0;
    Image1->setMousePointer(POINTER_HOURGLASS);
    ClearUndoNames();
    // Its place at the cascade position, the count and the window list.
    enterWindowList();

    const bool document = main && main->TEXTFILE_FLG;
    if (!document) {
        if (g.OPENNEWWIN_FLG) {
            // The request is taken before anything can show a box: a box's own event loop may activate
            // the frame again, which would serve the same request a second time.
            g.OPENNEWWIN_FLG = false;
            if (g.URLLOAD_FLG) {
                try {
                    startUrlLoad();
                } catch (const KvError& e) {
                    MsgBox(e.dashText());
                    // The window closes at its first activation, so that a failed address is neither
                    // retried nor left behind as an empty window.
                    g.URLLOAD_FLG = false;
                    LOADFAILED_FLG = true;
                    Frame1->hide();
                    setPointers(false);
                    return;
                }
            }
            if (!URLPENDING_FLG && !f.NEWWINDOW_FLG) InitImageControl();
        } else if (f.NEWWINDOW_FLG) {
            InitImageControl();
        }
    }
    // A blank new picture: the new-picture dialog made it, so the window holds it from its first activation
    // on (labels and a pending capture see the picture).
    if (!document && f.NEWWINDOW_FLG)
        guarded([&] {
            ImagingPage blank = NewWin1::takeBlankPicture();
            if (blank.image.isNull()) return;
            Image1->bitmap().setPage(std::move(blank));
            Image1->setPaintSizeMode(PAINTSIZE_NORMAL);
            ZOOM_PERCENT = 100;
            Image4->setBitmap(Image1->Bitmap());
        });

    DRAWOBJECT_KIND = 1;
    PEN_THICKNESS = 3;
    DRAW_TEXT.clear();
    TEXT_FONT = QStringLiteral("Ms Sans Serif");
    TEXT_FONT_SIZE = 8;
    TEXT_FONT_BOLD = false;
    TEXT_FONT_ITALIC = false;
    TEXT_STYLE = 0;
    TEXTSTYLE_INDEX = 0;
    TEXT_COLOR = 0;
    TEXTSHADOW_COLOR = systemColor(15);
    TEXTHIGHLIGHT_COLOR = systemColor(9);
    TEXTRECTANGLE_FLG = true;
    TEXTRECTANGLE_COLOR = 0;
    SHAPE = 1000;
    SHAPE_INDEX = 0;
    SHAPE_WIDTH = 350;
    SHAPE_HEIGHT = 350;
    SHAPE_COLOR = g.SELWINBACK_COLOR;
    SHAPEBORDER_COLOR = g.SELWINTEXT_COLOR;
    SHAPE_INRBAND = 1;
    SHAPE_OUTBAND = 2;
    DRAWMODE_FLG = false;
    MODIFIED_FLG = false;
    if (g.MEMIMAGE_FLG) {
        // The caller's bitmap has no file yet.
        MODIFIED_FLG = true;
        g.MEMIMAGE_FLG = false;
    }
    STRETCH_FLG = false;
    MAGGLASS_FLG = false;
    REDEYE_FLG = 0;
    DRAW_KIND.clear();

    f.Frame1->show();
    CreateUndoFolder();
    SELUNDO_FLG = 0;
}

void ChildFm1::startUrlLoad() {
    setPointers(true);
    // The window has the size a file's window starts with until the picture arrives and sizes it.
    setClientSize(DEFAULT_CLIENT_SIZE);
    Frame1->show();
    Frame1->raise();
    centreLoadingPanel();
    URLSTART_TIME = secondsSinceMidnight();
    QString address = G().CURFILE_PATH.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    Image1->bitmap().setUrlTimeout(urlTransferTimeout());
    Image1->bitmap().LoadUrl(address);
    if (READYEVENT_FLG == 0) URLPENDING_FLG = true;
    READYEVENT_FLG = 0;
}

void ChildFm1::InitImageControl() {
    guarded([&] { Image1->setAppearance(1); });
    guarded([&] { Image1->setBorderStyle(1); });
    guarded([&] { Image1->setBackColor(rgbColor(255, 255, 255)); });
    guarded([&] { Image1->setAutoRepaint(true); });
    guarded([&] { Image1->setPaintSizeMode(PAINTSIZE_FIT); });
    guarded([&] { Image1->setMouseInteraction(true); });
    ZOOM_PERCENT = 100;
    if (G().MEMIMAGE_FLG) return;
    LoadPictureFile();
}

void ChildFm1::LoadPictureFile() {
    Globals& g = G();
    LOADFAILED_FLG = false;
    FILE_EXT = browse::GetFileExt(g.CURFILE_PATH);
    const QString path = g.CURFILE_PATH;
    QSize picture;
    const bool animated = FILE_EXT == QLatin1String("ANI") || FILE_EXT == QLatin1String("FLC");
    // A big JPEG shows at once from a reduced decode while the whole picture decodes on a worker; the
    // window answers meanwhile, and commands wait for the whole picture (readyForCommands).
    const bool quick = !animated && g.LOAD_PAGE == 1 && ImageView::opensWithPreview(path);
    m_filePage = animated ? 0 : g.LOAD_PAGE;
    // Read once, here: a save as another format later keeps what this file said.
    m_photoMetadata = animated || g.LOAD_PAGE != 1 ? imaging::PhotoMetadata() : imaging::PhotoMetadata::read(path);
    // Taken before the read: a change while it reads is said rather than missed.
    m_readFile = path;
    m_readStamp = dialogs::FileStamp::of(path);

    const std::function<void()> steps[] = {
        [&] {
            if (animated) {
                ANIMATED_FLG = true;
                Image1->bitmap().Load(path, 0, 1, ALL_PAGES);
            } else if (quick) {
                Image1->bitmap().LoadInBackground(path, 0, g.LOAD_PAGE);
            } else {
                Image1->bitmap().Load(path, 0, g.LOAD_PAGE, 1);
            }
        },
        [&] {
            ImagingBitmap& b = Image1->bitmap();
            b.GetFileInfo(path, g.LOAD_PAGE);
            picture = QSize(b.InfoWidth, b.InfoHeight);
        },
        [&] { sizeToPicture(picture); },
        [&] {
            if (quick && Image1->bitmap().loadPending()) Image1->ShowReducedPreview(path);
        },
        [&] { Image1->setPaintSizeMode(PAINTSIZE_NORMAL); },
        [&] { frame().EnableButtons(); },
        [&] {
            // Still on its way: the copy is taken when it arrives.
            if (!Image1->bitmap().loadPending()) Image4->setBitmap(Image1->Bitmap());
        },
    };
    // A missing file fails the reading of its facts as it failed the load: the same reason is said once.
    QString reported;
    for (const auto& step : steps) {
        int number = 0;
        QString description;
        try {
            step();
            continue;
        } catch (const KvError& e) {
            number = e.number();
            description = e.description();
        } catch (const std::bad_alloc&) {
            number = ERR_OUT_OF_MEMORY;
            description = errorDescription(ERR_OUT_OF_MEMORY);
        } catch (const std::exception& e) {
            description = QString::fromLocal8Bit(e.what());
        }
        if (reportLoadFailure(number, description, reported)) {
            // The window's activation closes it; a decode in the helper lets events run, so that activation
            // may already have passed. Then nothing else would come to close it.
            QTimer::singleShot(0, this, [this] {
                if (LOADFAILED_FLG && !isUnloaded() && frame().CLOSECHILD_FLG) Form_Activate();
            });
            return;
        }
    }
}

bool ChildFm1::reportLoadFailure(int number, const QString& description, QString& reported) {
    LOADFAILED_FLG = true;
    if (isUnloadablePicture(number)) {
        MsgBox(QStringLiteral("Error Occurred - Could not Load Picture or Image"));
        frame().CLOSECHILD_FLG = true;
        return true;
    }
    const QString text = QStringLiteral("%1 - %2").arg(number).arg(description);
    if (text != reported) MsgBox(text);
    reported = text;
    return false;
}

void ChildFm1::fullPictureArrived(int error) {
    if (error == 0) {
        guarded([&] { Image4->setBitmap(Image1->Bitmap()); });
        guarded([&] {
            if (frame().ActiveForm() == this) SetMDILabels();
        });
        return;
    }
    // A failed decode ends as a failed load does: said, and the window closes. The arrival may be taken
    // inside a command that waits for the picture, so the box comes once that command is over.
    LOADFAILED_FLG = true;
    QTimer::singleShot(0, this, [this, error] {
        if (isUnloaded()) return;
        QString reported;
        reportLoadFailure(error, imagingErrorText(error), reported);
        if (LOADFAILED_FLG && !isUnloaded()) Form_Activate();
    });
}

bool ChildFm1::readyForCommands() {
    // A command that comes while a transform is computed would meet the picture half-way.
    if (m_longWork) return false;
    ImagingBitmap& b = Image1->bitmap();
    if (!b.loadPending()) return true;
    HourGlass wait;
    return b.waitForLoad() == 0;
}

// ------------------------------------------------------------------------------- resize, keys and drops

QPoint loadingPanelPosition(const QSize& outerTwips, const QSize& panel) {
    const double left = std::floor(outerTwips.width() / 16.0) / 2 - panel.width() / 2.0;
    const double top = std::floor(outerTwips.height() / 18.0) / 2 - panel.height() / 2.0;
    return {static_cast<int>(roundHalfEven(left)), static_cast<int>(roundHalfEven(top))};
}

void ChildFm1::sizeToPicture(const QSize& picture) {
    // The whole picture shows at 100 %: the view inside the control's border is the picture's size.
    const int border = 2 * Image1->frameWidth();
    if (picture.isEmpty()) return;
    const QSize whole = picture + QSize(border, border);
    setClientSize(whole);
    // A side the frame's room cuts scrolls: the other side makes room for that scroll bar, so that it does
    // not need one of its own.
    const int bar = Image1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Image1);
    QSize withBar = whole;
    if (width() < whole.width()) withBar.rheight() += bar;
    if (height() < whole.height()) withBar.rwidth() += bar;
    if (withBar != whole) setClientSize(withBar);
}

void ChildFm1::centreLoadingPanel() {
    Frame1->move(
        loadingPanelPosition(QSize(static_cast<int>(Width()), static_cast<int>(Height())), Frame1->size()));
}

void ChildFm1::resizeEvent(QResizeEvent* event) {
    FrameChild::resizeEvent(event);
    guarded([&] { Image1->setGeometry(0, 0, ScaleWidth(), ScaleHeight()); });
    guarded([&] { centreLoadingPanel(); });
}

void ChildFm1::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QLatin1String(" ")) {
        Form_KeyPress(' ');
        return;
    }
    FrameChild::keyPressEvent(event);
}

void ChildFm1::Form_KeyPress(int keyAscii) {
    if (keyAscii != ' ') return;
    if (Kolvanex1* main = Kolvanex1::instance()) {
        main->raise();
        main->activateWindow();
        main->setFocus();
    }
}

void ChildFm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ChildFm1::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    event->acceptProposedAction();
    Form_OLEDragDrop(files);
}

void ChildFm1::Form_OLEDragDrop(const QStringList& files) {
    // The window dropped on stays as it is; the first file opens in a window of its own.
    guarded([&] { frame().openDroppedFiles(files); });
}

void ChildFm1::setPointers(bool busy) {
    guarded([&] { Image1->setMousePointer(busy ? POINTER_HOURGLASS : POINTER_DEFAULT); });
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ------------------------------------------------------------------------------------------------ closing

void ChildFm1::mnuFileClose_Click() {
    unloadSelf();
}

void ChildFm1::Form_Unload() {
    // The save question ran before (QueryUnload), so a refused close never gets here.
    guarded([&] { Image1->bitmap().CancelUrl(); });
    guarded([&] { StopAnimation(); });
    guarded([&] { Image1->ShowPanWin(false); });
    leaveWindowList();
    guarded([&] { DeleteUndoFiles(); });
}

} // namespace kv
