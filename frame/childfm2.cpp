// The document window's opening, activation, sizing, file commands and closing.
#include "frame/childfm2.h"

#include "browse/openfile.h"
#include "editor/childfm1.h"
#include "frame/mdiform1.h"
#include "frame/textfeed.h"
#include "frame/windowlist.h"
#include "platform/system/errors.h"
#include "platform/text/richtext.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/files/textfile.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "platform/text/webview.h"
#include "core/receivedfiles.h"
#include "platform/files/userfile.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <new>

namespace kv {

namespace {

int px(double twips) {
    return twipsToPixels(twips);
}

const QString HISTORY_TOOL = QStringLiteral("ID_URLHISTORY");
const QString STATUS_TOOL = QStringLiteral("ID_Status");

bool isAddress(const QString& path) {
    const QString head = path.left(4).toLower();
    return head == QLatin1String("http") || head == QLatin1String("www.");
}

bool isOneOf(const QString& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ext == QLatin1String(e)) return true;
    return false;
}

void defineHtmlToolbar(ToolBarComp& bar) {
    const QString general = QStringLiteral("General");
    bar.addTool({QStringLiteral("ID_Previous"), QStringLiteral("Previous"), ToolKind::Button, general, {},
                 QStringLiteral("Go Back one Page"), {}});
    bar.addTool({QStringLiteral("ID_Next"), QStringLiteral("Next"), ToolKind::Button, general, {},
                 QStringLiteral("Go to Next Page"), {}});
    bar.addTool({QStringLiteral("ID_ToggleSource"), QStringLiteral("Source"), ToolKind::Button, general, {},
                 QStringLiteral("Display HTML Source"), {}});
    bar.addTool({HISTORY_TOOL, QStringLiteral("URL History"), ToolKind::ComboBox, general, {},
                 QStringLiteral("Select from Surfing History"), {}});
    bar.addTool({QStringLiteral("ID_GotoURL"), QStringLiteral("Go to URL"), ToolKind::Button, general, {},
                 QStringLiteral("Go to Clicked URL"), {}});
    bar.addTool({STATUS_TOOL, QStringLiteral("Status"), ToolKind::Label, general, {}, {}, {}});
    bar.defineBar(1, QStringLiteral("HTMLToolbar"),
                  {QStringLiteral("ID_Previous"), QStringLiteral("ID_Next"), QStringLiteral("ID_ToggleSource"),
                   BAR_SEPARATOR, HISTORY_TOOL, QStringLiteral("ID_GotoURL"), BAR_SEPARATOR, STATUS_TOOL});
    if (QToolBar* band = bar.toolBar(1)) {
        band->setToolButtonStyle(Qt::ToolButtonTextOnly);
        band->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    }
}

} // namespace

QString ChildFm2::refusalText(const QString& what) {
    return QStringLiteral("This Document cannot be Displayed - ") + what;
}

DocumentView chooseDocumentView(const QString& path, const QString& ext, bool textSource) {
    DocumentView v;
    v.address = isAddress(path);
    if (ext == QLatin1String("RTF")) {
        v.rich = true;
        return v;
    }
    // The option shows local sources as text; an address has no source to show, so it stays a page.
    if (textSource && !v.address) return v;
    if (v.address || isOneOf(ext, {"DOC", "HTM", "HTML", "SHTM", "SHTML", "WPS", "ASP", "COM", "PHP", "PDF"})) {
        v.page = true;
        v.maximised = v.address || isOneOf(ext, {"HTM", "HTML", "SHTM", "SHTML", "PDF", "COM", "PHP"});
    }
    return v;
}

void openDocumentFile(const QString& path, QFile& file) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) throw KvError(ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND), path);
    if (fi.isDir()) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS), path);
    // Only a regular file: a FIFO would hold the window until some writer appeared.
    QString why;
    switch (userfile::openForReading(file, path, &why, MAX_DOCUMENT_BYTES)) {
    case userfile::Opened::Ok:
        return;
    case userfile::Opened::Missing:
        throw KvError(ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND), path);
    case userfile::Opened::Denied:
        throw KvError(ERR_PERMISSION_DENIED, errorDescription(ERR_PERMISSION_DENIED), path);
    case userfile::Opened::TooLarge:
        throw KvError(ERR_OUT_OF_MEMORY, errorDescription(ERR_OUT_OF_MEMORY), path);
    case userfile::Opened::NotRegular:
        // Nothing else holds it: the message says what it is.
        throw KvError(ERR_PATH_FILE_ACCESS, why, path);
    default:
        if (!fi.isReadable()) throw KvError(ERR_PERMISSION_DENIED, errorDescription(ERR_PERMISSION_DENIED), path);
        throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS), path);
    }
}

void checkDocumentFile(const QString& path) {
    QFile file;
    openDocumentFile(path, file);
}

QByteArray readDocumentFile(const QString& path) {
    QFile file;
    openDocumentFile(path, file);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS), path);
    return bytes;
}

ChildFm2::ChildFm2(MDIForm1& frame) : FrameChild(frame) {
    setObjectName(QStringLiteral("ChildFm2"));
    setWindowTitle(QStringLiteral("ChildForm2"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    inner = new QMainWindow(this);
    // A main window is always made a window of its own: this one lives inside the document window.
    inner->setWindowFlags(Qt::Widget);
    inner->setObjectName(QStringLiteral("ChildFm2Inner"));
    layout->addWidget(inner);
    auto* central = new QWidget(inner);
    central->setObjectName(QStringLiteral("ChildFm2Client"));
    inner->setCentralWidget(central);
    central->show();
    inner->show();
    // The client area changes size after the window (the band docks, floats or wraps).
    central->installEventFilter(this);

    WebBrowser1 = new WebView(central);
    // Every local page shown is looked up: a page reached by a link is as received as one opened here.
    WebBrowser1->receivedPage = [](const QUrl& url) { return url.isLocalFile() && received::contains(url.toLocalFile()); };
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setToolTip(QStringLiteral("View Document or Hyper Text"));
    WebBrowser1->hide();
    // Plain text lays out only what is shown, so a big file's first page comes at once.
    Text1 = new QPlainTextEdit(central);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    // Read-only, yet the keys move through the text as in any text box (Ctrl+Home, Ctrl+End, arrows).
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->hide();
    RichText1 = new QTextEdit(central);
    RichText1->setObjectName(QStringLiteral("RichText1"));
    RichText1->setReadOnly(true);
    RichText1->setAcceptRichText(true);
    RichText1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichText1->hide();

    ToolBarComp1 = new ToolBarComp(inner, QStringLiteral("ToolBarComp1"));
    defineHtmlToolbar(*ToolBarComp1);

    connect(ToolBarComp1, &ToolBarComp::toolClick, this, &ChildFm2::ToolBarComp1_ToolClick);
    connect(ToolBarComp1, &ToolBarComp::comboTextConfirmed, this, &ChildFm2::ToolBarComp1_TextChange);
    connect(ToolBarComp1, &ToolBarComp::comboSelChange, this, &ChildFm2::ToolBarComp1_SelChange);
    connect(ToolBarComp1, &ToolBarComp::comboKeyPress, this, &ChildFm2::ToolBarComp1_KeyPress);
    connect(ToolBarComp1, &ToolBarComp::bandFloat, this, &ChildFm2::ToolBarComp1_BandFloat);
    connect(WebBrowser1, &WebView::BeforeNavigate2, this, &ChildFm2::WebBrowser1_BeforeNavigate2);
    connect(WebBrowser1, &WebView::NavigateComplete2, this, &ChildFm2::WebBrowser1_NavigateComplete2);
    connect(WebBrowser1, &WebView::NavigateFailed, this, &ChildFm2::WebBrowser1_NavigateFailed);
    connect(WebBrowser1, &WebView::TitleChange, this, &ChildFm2::WebBrowser1_TitleChange);
    connect(WebBrowser1, &WebView::DocumentRefused, this, &ChildFm2::WebBrowser1_DocumentRefused);
}

ChildFm2::~ChildFm2() = default;

bool ChildFm2::textLoading() const {
    return m_feed && m_feed->running();
}

QWidget* ChildFm2::textView() const {
    if (m_rich) return RichText1;
    return Text1;
}

// ------------------------------------------------------------------------------------------------ loading

void ChildFm2::Form_Load() {
    Globals& g = G();
    m_filePath = g.CURFILE_PATH;
    // A message box of the loading lets pending events run, which may activate this window already: that
    // activation waits until the load is done.
    m_loading = true;
    SOURCEVIEW_FLG = false;
    LOADFAILED_FLG = false;
    FIRSTSHOW_FLG = true;
    guarded([&] { frame().CLOSECHILD_FLG = false; });
    // Its place at the cascade position, the count and the window list.
    guarded([&] { enterWindowList(); });
    if (QMdiSubWindow* sub = subWindow()) sub->installEventFilter(this);
    guarded([&] { ToolBarComp1->setCaption(STATUS_TOOL, QString(36, QLatin1Char(' '))); });
    guarded([&] {
        textView()->show();
        WebBrowser1->setSilent(true);
    });
    guarded([&] { OpenDocument(m_filePath); });
    g.OPENNEWWIN_FLG = false;
    SHUTOFFCLICK_FLG = false;
    FIRSTSHOW_FLG = true;
    m_loading = false;
    if (m_activateAfterLoad) {
        m_activateAfterLoad = false;
        QTimer::singleShot(0, this, [this] {
            if (!isUnloaded() && frame().ActiveForm() == this) Form_Activate();
        });
    }
}

void ChildFm2::OpenDocument(const QString& path) {
    try {
        WEBVIEW_FLG = false;
        WebBrowser1->hide();
        FILE_EXT = browse::GetFileExt(path);
        if (QMdiSubWindow* sub = subWindow()) sub->resize(px(6500), px(4000));
        const DocumentView view = chooseDocumentView(path, FILE_EXT, G().TEXTSOURCE_FLG);
        for (QWidget* v : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(RichText1)})
            placeTextView(v, px(10), px(10), px(Width() - 160), px(Height() - 430));
        if (view.rich) {
            WebBrowser1->hide();
            loadRichText(path);
        } else if (view.page) {
            openPageView(path, view.address);
            if (view.maximised)
                if (QMdiSubWindow* sub = subWindow()) sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
            setPointerBusy(false);
        } else {
            Text1->show();
            if (QFileInfo(path).size() > DOCUMENT_PARTS_BYTES)
                loadTextInParts(path);
            else
                loadPlainText(path);
        }
        frame().EnableTextButtons();
    } catch (const std::exception& e) {
        setPointerBusy(false);
        int number = 0;
        QString description;
        if (const auto* kv = dynamic_cast<const KvError*>(&e)) {
            number = kv->number();
            description = kv->description();
        } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
            number = ERR_OUT_OF_MEMORY;
            description = errorDescription(ERR_OUT_OF_MEMORY);
        } else {
            description = QString::fromLocal8Bit(e.what());
        }
        reportOpenFailure(number, description);
        LOADFAILED_FLG = true;
        frame().CLOSECHILD_FLG = true;
    }
}

void ChildFm2::reportOpenFailure(int number, const QString& description) {
    // The access error as such; one that knows its cause names it.
    if (number == ERR_PATH_FILE_ACCESS && description == errorDescription(ERR_PATH_FILE_ACCESS))
        MsgBox(QStringLiteral("Document currently in use"));
    else
        MsgBox(QStringLiteral("Error - %1 - %2").arg(number).arg(description));
}

void ChildFm2::openPageView(const QString& path, bool address) {
    WEBVIEW_FLG = true;
    setPointerBusy(true);
    Text1->hide();
    ToolBarComp1->setEnabled(HISTORY_TOOL, false);
    // A local page's source is what the Source tool shows.
    if (!address) loadPlainText(path);
    WebBrowser1->move(0, 0);
    // A document that came by mail runs nothing of its own and goes nowhere by itself.
    WebBrowser1->setReceived(!address && received::contains(path));
    if (address) {
        ToolBarComp1->setEnabled(HISTORY_TOOL, true);
        WebBrowser1->setOffline(false);
        WebBrowser1->setSilent(false);
        HLDURL = path;
        // As the picture window does: "www." is an http address.
        const QUrl url = path.left(4).compare(QLatin1String("www."), Qt::CaseInsensitive) == 0
                             ? QUrl(QStringLiteral("http://") + path)
                             : QUrl(path);
        WebBrowser1->navigate(url);
        return;
    }
    WebBrowser1->setOffline(true);
    WebBrowser1->setSilent(true);
    // No download is ever saved, opened or run: these types are refused rather than handed on.
    if (isOneOf(FILE_EXT, {"DOC", "WPS", "COM"})) {
        MsgBox(refusalText(path));
        return;
    }
    // The path as it is: "#", "?" and "%" in a name are part of the file's name.
    WebBrowser1->navigate(QUrl::fromLocalFile(path));
}

void ChildFm2::loadPlainText(const QString& path) {
    const QByteArray bytes = readDocumentFile(path);
    const QString text = textfile::decode(bytes);
    m_textLength = text.size();
    Text1->setPlainText(text);
}

void ChildFm2::loadTextInParts(const QString& path) {
    // What fails at once is reported as any opening's failure; only the reading itself goes to the worker.
    checkDocumentFile(path);
    Text1->clear();
    startFeed(Text1, Text1->document());
    m_feed->start(path);
}

void ChildFm2::loadRichTextInParts(const QString& path) {
    startFeed(RichText1, RichText1->document());
    m_feed->startRich(path);
}

void ChildFm2::startFeed(QWidget* view, QTextDocument* doc) {
    m_textLength = 0;
    delete m_feed;
    m_feed = new TextFeed(doc, this);
    // The document opens at its first line, whatever arrives after it.
    connect(m_feed, &TextFeed::firstPart, this, [view] {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(view)) plain->moveCursor(QTextCursor::Start);
        if (auto* rich = qobject_cast<QTextEdit*>(view)) rich->moveCursor(QTextCursor::Start);
    });
    connect(m_feed, &TextFeed::finished, this, &ChildFm2::textInParts);
    connect(m_feed, &TextFeed::failed, this, &ChildFm2::textPartsFailed);
}

void ChildFm2::textInParts(qint64 length) {
    m_textLength = length;
    if (isUnloaded()) return;
    guarded([&] {
        if (frame().ActiveForm() == this) frame().setStatusText(3, byteCountText(m_textLength));
    });
}

void ChildFm2::textPartsFailed(const KvError& error) {
    if (isUnloaded()) return;
    reportOpenFailure(error.number(), error.description());
    LOADFAILED_FLG = true;
    unloadSelf();
}

namespace {

// Whether the file begins as RTF, read no further than that takes.
bool fileIsRtf(const QString& path) {
    QFile file;
    openDocumentFile(path, file);
    QByteArray head;
    for (;;) {
        const QByteArray more = file.read(4096);
        if (file.error() != QFileDevice::NoError)
            throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS), path);
        head += more;
        if (more.isEmpty()) break;
        // Decided once the opening "{\rtf" would have come after the byte-order mark and blanks.
        qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
            ++i;
        if (head.size() - i >= 5) break;
    }
    return richtext::isRtf(head);
}

} // namespace

void ChildFm2::loadRichText(const QString& path) {
    const bool big = QFileInfo(path).size() > RICH_DOCUMENT_PARTS_BYTES;
    QByteArray bytes;
    if (!big) bytes = readDocumentFile(path);
    if (big ? !fileIsRtf(path) : !richtext::isRtf(bytes)) {
        // Not rich text after all: the file as it is.
        Text1->show();
        if (!big) {
            const QString text = textfile::decode(bytes);
            m_textLength = text.size();
            Text1->setPlainText(text);
        } else if (QFileInfo(path).size() > DOCUMENT_PARTS_BYTES) {
            loadTextInParts(path);
        } else {
            loadPlainText(path);
        }
        return;
    }
    m_rich = true;
    Text1->hide();
    RichText1->show();
    // Lines break between words only: breaking a word longer than the line "anywhere" costs Qt's layout the
    // square of the formatting runs in it (a paragraph of many short bold and plain runs froze the window).
    RichText1->setWordWrapMode(QTextOption::WordWrap);
    if (big) {
        loadRichTextInParts(path);
        return;
    }
    richtext::read(bytes, *RichText1->document());
    // The document opens at its first line.
    RichText1->moveCursor(QTextCursor::Start);
    m_textLength = richtext::countAsFile(*RichText1->document());
}

void ChildFm2::setPointerBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ------------------------------------------------------------------------------------------------ activation

void ChildFm2::Form_Activate() {
    if (m_loading) {
        m_activateAfterLoad = true;
        return;
    }
    MDIForm1& f = frame();
    Globals& g = G();
    if (closeAfterFailedLoad(LOADFAILED_FLG)) return;
    guarded([&] { style::setBackColor(this, g.PICTWINBACK_COLOR); });
    guarded([&] {
        f.setStatusText(0, shownCaption());
        f.setStatusText(1, QString());
        f.setStatusText(2, QString());
        // A text still arriving has no length yet.
        f.setStatusText(3, textLoading() ? QString() : byteCountText(m_textLength));
        f.VISIBLE_FLG = false;
        f.EnableTextButtons();
    });
    guarded([&] { f.setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownCaption()); });
    if (FIRSTSHOW_FLG) {
        guarded([&] {
            // File commands use the path; the caption's "@n" is for display only.
            CURFILE_NAME = m_filePath;
            TOOLBAR_SPACE = 0;
            if (WEBVIEW_FLG) {
                TOOLBAR_SPACE = ToolBarComp1->barFloating(1) ? 0 : 450;
                if (!SOURCEVIEW_FLG) WebBrowser1->show();
                placePageView();
                WebBrowser1->setOffline(true);
            }
        });
        guarded([&] {
            ToolBarComp1->setColors(toQColor(g.TOOLBACK_COLOR), toQColor(g.TOOLTEXT_COLOR));
            ToolBarComp1->setTextStyle3D(1, g.MENUTYPE_INDEX);
        });
        FIRSTSHOW_FLG = false;
    } else {
        guarded([&] {
            SHUTOFFCLICK_FLG = true;
            f.SetToolStateQuietly(listCaption(), true);
            SHUTOFFCLICK_FLG = false;
        });
        SHUTOFFCLICK_FLG = false;
        guarded([&] {
            if (WEBVIEW_FLG) {
                if (!SOURCEVIEW_FLG) WebBrowser1->show();
                WebBrowser1->setOffline(true);
            } else {
                QWidget* v = textView();
                placeTextView(v, v->x(), v->y(), v->width(), px(Height() - (TOOLBAR_SPACE + 450)));
            }
        });
    }
    guarded([&] { updateStatusPanel(); });
    guarded([&] {
        f.Label1[0]->setToolTip(shownCaption());
        g.PROPSOURCE_MODE = QStringLiteral("C");
    });
    guarded([&] {
        f.NEWWINDOW_FLG = false;
        if (QToolBar* band = f.ToolBarComp1->toolBar(1)) band->setEnabled(true);
        f.menuBar()->setEnabled(true);
    });
}

void ChildFm2::placePageView() {
    // A maximised window has no title bar or border of its own: the page takes the whole client area.
    if (QMdiSubWindow* sub = subWindow(); sub && sub->isMaximized()) {
        if (QWidget* client = inner->centralWidget()) WebBrowser1->resize(client->size());
        return;
    }
    WebBrowser1->resize(std::max(0, px(Width() - 160)), std::max(0, px(pageViewHeight())));
}

// The window's sizes are its outer ones, title bar and border included, and the view sits below the
// window's toolbar: a view as big as they give would reach past the bottom, hiding the last line and the
// scroll bar's end.
void ChildFm2::placeTextView(QWidget* v, int x, int y, int width, int height) {
    if (const QWidget* client = v->parentWidget()) {
        width = std::min(width, client->width() - x);
        height = std::min(height, client->height() - y);
    }
    v->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

int ChildFm2::pageViewHeight() const {
    return static_cast<int>(Height()) - (TOOLBAR_SPACE + 430);
}

// ------------------------------------------------------------------------------------------------ sizing

void ChildFm2::Form_Resize() {
    guarded([&] {
        const int w = static_cast<int>(Width());
        Q_UNUSED(w);
        if (WEBVIEW_FLG) placePageView();
    });
    guarded([&] {
        const int w = static_cast<int>(Width());
        const int h = static_cast<int>(Height());
        if (QMdiSubWindow* sub = subWindow(); sub && sub->isMaximized()) {
            // No title bar or border of its own: the text fills the client area inside its margin.
            if (QWidget* client = inner->centralWidget())
                for (QWidget* v : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(RichText1)})
                    v->setGeometry(client->rect().adjusted(px(10), px(10), -px(10), -px(10)));
            return;
        }
        for (QWidget* v : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(RichText1)})
            placeTextView(v, v->x(), v->y(), px(w - 170), px(h - 450));
    });
}

bool ChildFm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == inner->centralWidget()) Form_Resize();
    // Maximised or restored: the views follow once the frame has laid the window out.
    if (event->type() == QEvent::WindowStateChange && watched == subWindow())
        QTimer::singleShot(0, this, [this] { Form_Resize(); });
    return FrameChild::eventFilter(watched, event);
}

void ChildFm2::resizeEvent(QResizeEvent* event) {
    FrameChild::resizeEvent(event);
    Form_Resize();
}

void ChildFm2::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QLatin1String(" ")) {
        Form_KeyPress(' ');
        return;
    }
    FrameChild::keyPressEvent(event);
}

void ChildFm2::Form_KeyPress(int keyAscii) {
    if (keyAscii != ' ') return;
    if (Kolvanex1* main = Kolvanex1::instance()) {
        main->raise();
        main->activateWindow();
        main->setFocus();
    }
}

// ------------------------------------------------------------------------------------------------ file commands

void ChildFm2::mnuFileSend_Click() {
    Globals& g = G();
    g.SENDFILE_MODE = QStringLiteral("C");
    g.CURFILE_PATH = CURFILE_NAME;
    if (Kolvanex1* main = Kolvanex1::instance()) main->SendEMailBtn_Click();
}

void ChildFm2::mnuFileDelete_Click() {
    // A window showing an address has no file to delete.
    if (isAddress(CURFILE_NAME)) return;
    Kolvanex1* main = Kolvanex1::instance();
    if (!main) return;
    guarded([&] { main->DeleteFile(CURFILE_NAME); });
    guarded([&] { main->RefreshExplorer(); });
}

void ChildFm2::mnuFileRename_Click() {
    if (isAddress(CURFILE_NAME)) return;
    G().CURFILE_PATH = CURFILE_NAME;
    if (Kolvanex1* main = Kolvanex1::instance()) main->ShowRenameFile();
}

void ChildFm2::mnuFileClose_Click() {
    unloadSelf();
}

// ------------------------------------------------------------------------------------------------ closing

void ChildFm2::Form_Unload() {
    // The page stops before the window goes.
    guarded([&] { WebBrowser1->engineView()->stop(); });
    leaveWindowList();
}

} // namespace kv
