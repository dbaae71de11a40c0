#include "platform/text/webview.h"

#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <unistd.h>

namespace kv {

namespace {

bool isWebScheme(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

bool isFileScheme(const QUrl& url) {
    return url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

// Schemes a main frame may show at all.
bool isShownScheme(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return isWebScheme(url) || s == QLatin1String("file") || s == QLatin1String("about") ||
           s == QLatin1String("data") || s == QLatin1String("blob");
}

// What a local page may load from the disk: what it shows, never what a script could read.
bool isShownResource(QWebEngineUrlRequestInfo::ResourceType type) {
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return true;
    default:
        return false;
    }
}

// A local page's requests stay on the disk: nothing it loads comes from the network. Its scripts read no
// file: this Chromium refuses a local page even its own pictures when file access is switched off, so
// the access stays on and the requests a script could read (XHR, fetch, frames, workers) are blocked here.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
        const bool fromLocal = isFileScheme(info.firstPartyUrl()) || isFileScheme(info.initiator());
        if (!fromLocal) return;
        if (!isFileScheme(info.requestUrl()) || !isShownResource(info.resourceType())) info.block(true);
    }
};

} // namespace

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium will not start its sandbox for root; the program then runs its renderers without it.
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            flags = (flags + " --no-sandbox").trimmed();
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
}

class WebPage : public QWebEnginePage {
  public:
    WebPage(QWebEngineProfile* profile, WebView* owner) : QWebEnginePage(profile, owner), m_owner(owner) {
        setUrlRequestInterceptor(&m_guard);
        connect(this, &QWebEnginePage::certificateError, this,
                [](QWebEngineCertificateError error) { error.rejectCertificate(); });
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    }

  protected:
    bool acceptNavigationRequest(const QUrl& target, NavigationType type, bool isMainFrame) override {
        const QUrl from = url();
        if (!isMainFrame) {
            // A local page's frames stay local too.
            if (isFileScheme(from) && !isFileScheme(target) && isShownScheme(target) &&
                target.scheme() != QLatin1String("about") && target.scheme() != QLatin1String("data"))
                return false;
            return isShownScheme(target);
        }
        bool accept = false;
        if (!isShownScheme(target)) {
            accept = false;
        } else if (m_owner->received() && type != NavigationTypeTyped && type != NavigationTypeBackForward &&
                   type != NavigationTypeReload && type != NavigationTypeLinkClicked &&
                   type != NavigationTypeFormSubmitted) {
            // A received document never moves by itself (a refresh, a redirect).
            accept = false;
        } else if (type == NavigationTypeTyped || type == NavigationTypeBackForward ||
                   type == NavigationTypeReload) {
            // The program's own navigation: the user typed or picked the address.
            accept = true;
        } else if (type == NavigationTypeRedirect && m_userLoad && !isFileScheme(target)) {
            // The server's redirect of a load the user started.
            accept = true;
        } else if (isFileScheme(from) || from.isEmpty()) {
            // A local page moves to the network only by the user's hand: a link or a form the user has just
            // clicked or pressed a key on, never a script's click or submit of its own.
            accept = !isWebScheme(target) ||
                     ((type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) &&
                      m_owner->takeUserGesture(target));
        } else {
            // A page from an address never moves to a local file by itself.
            accept = !isFileScheme(target);
        }
        if (accept && type != NavigationTypeRedirect) m_userLoad = isWebScheme(target);
        // Whether the page about to be shown came by mail is decided for it, whatever the page before it
        // was: a link from a page of the user's own to a received one runs no script of it either.
        if (accept && m_owner->receivedPage) {
            if (isFileScheme(target)) m_owner->setReceived(m_owner->receivedPage(target));
            else if (isWebScheme(target)) m_owner->setReceived(false);
            // about:, data: and blob: pages keep what the page they come from was.
        }
        if (!accept) {
            m_owner->m_loads.refused();
            emit m_owner->NavigateFailed(target.toString());
            return false;
        }
        m_owner->m_loads.accepted(target);
        emit m_owner->BeforeNavigate2(target.toString());
        return true;
    }

    // A new window opens in the same view.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

    void javaScriptAlert(const QUrl&, const QString& msg) override {
        if (m_owner->silent()) return;
        dialogs::messageBox(msg, dialogs::OKOnly | dialogs::Exclamation);
    }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        if (m_owner->silent()) return false;
        return dialogs::messageBox(msg, dialogs::OKCancel | dialogs::Question) == dialogs::AnswerOK;
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue, QString* result) override {
        if (m_owner->silent()) return false;
        QInputDialog box(m_owner);
        box.setWindowTitle(dialogs::DEFAULT_TITLE);
        box.setLabelText(msg);
        box.setTextValue(defaultValue);
        if (dialogs::execModal(box) != QDialog::Accepted) return false;
        if (result) *result = box.textValue();
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    QStringList chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) override {
        if (m_owner->silent()) return {};
        dialogs::FileRequest r;
        r.kind = dialogs::FileRequest::Open;
        r.title = dialogs::DEFAULT_TITLE;
        r.multiSelect = mode == FileSelectOpenMultiple;
        r.fileMustExist = true;
        const dialogs::FileAnswer a = dialogs::responder().file(r);
        return a.accepted ? a.fileNames : QStringList();
    }

  private:
    WebView* m_owner;
    LocalPageGuard m_guard;
    bool m_userLoad = false;
};

QWebEngineProfile* WebView::profile() {
    static QWebEngineProfile* shared = nullptr;
    if (!shared) {
        // No storage name: off the record, so cookies, cache and site data live in memory only.
        shared = new QWebEngineProfile(QCoreApplication::instance());
        shared->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        shared->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        shared->setSpellCheckEnabled(false);
        QWebEngineSettings* s = shared->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // Needed for a local page's own pictures; LocalPageGuard keeps its scripts from reading files.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, true); // the PDF viewer
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
        QObject::connect(shared, &QWebEngineProfile::downloadRequested, shared,
                         [](QWebEngineDownloadRequest* download) {
                             const QUrl url = download->url();
                             download->cancel();
                             auto* page = qobject_cast<QWebEnginePage*>(download->page());
                             if (auto* own = dynamic_cast<WebPage*>(page))
                                 if (auto* view = qobject_cast<WebView*>(own->parent()))
                                     emit view->DocumentRefused(url.isLocalFile() ? url.toLocalFile()
                                                                                  : url.toString());
                         });
    }
    return shared;
}

WebView::WebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("WebEngineView"));
    m_page = new WebPage(profile(), this);
    m_view->setPage(m_page);
    layout->addWidget(m_view);
    // The page is drawn by a child the view makes for it: the user's clicks and keys arrive there.
    m_view->installEventFilter(this);
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->installEventFilter(this);
    connect(m_page, &QWebEnginePage::loadFinished, this,
            [this](bool ok) { report(m_loads.finished(ok, m_page->url())); });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
        const bool interrupted = info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                                 info.errorCode() == 0 &&
                                 info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain;
        report(m_loads.ended(info.url(), interrupted, m_page->url()));
    });
    connect(m_page, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { report(m_loads.addressChanged(url)); });
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebView::TitleChange);
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QUrl& url) { m_hoveredLink = url; });
}

void WebView::report(const LoadReport::Report& r) {
    if (r.kind == LoadReport::Report::Reached)
        emit NavigateComplete2(r.address);
    else if (r.kind == LoadReport::Report::Failed)
        emit NavigateFailed(r.address);
}

WebView::~WebView() {
    // The page goes before the view that shows it.
    m_view->setPage(nullptr);
    delete m_page;
}

bool WebView::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            child->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
        m_userInput.start();
        m_keyInput = false;
        break;
    case QEvent::KeyPress:
        // Scrolling and moving keys (and a modifier alone) act on the view, not on the page's content: they
        // are no hand on a link or a form.
        if (!isNavigationKey(static_cast<QKeyEvent*>(e)->key())) {
            m_userInput.start();
            m_keyInput = true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

bool WebView::isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool WebView::takeUserGesture(const QUrl& target) {
    // As a browser's user activation: the input is a few seconds old at most, and starts one move. A click
    // counts for the link it was on: the page reports the link under the pointer before the click's move.
    constexpr qint64 GESTURE_LIFESPAN_MS = 5000;
    const bool fresh = m_userInput.isValid() && m_userInput.elapsed() <= GESTURE_LIFESPAN_MS;
    m_userInput.invalidate();
    return fresh && (m_keyInput || (!m_hoveredLink.isEmpty() && m_hoveredLink == target));
}

void WebView::setReceived(bool received) {
    m_received = received;
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !received);
}

void WebView::navigate(const QUrl& url) {
    m_page->load(url);
}

bool WebView::navigateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    QUrl url;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + t);
    else if (t.startsWith(QLatin1Char('/')))
        url = QUrl::fromLocalFile(t);
    else
        url = QUrl::fromUserInput(t);
    if (!url.isValid()) return false;
    navigate(url);
    return true;
}

bool WebView::goBack() {
    if (!m_page->history()->canGoBack()) return false;
    m_page->triggerAction(QWebEnginePage::Back);
    return true;
}

bool WebView::goForward() {
    if (!m_page->history()->canGoForward()) return false;
    m_page->triggerAction(QWebEnginePage::Forward);
    return true;
}

bool WebView::canGoBack() const {
    return m_page->history()->canGoBack();
}

bool WebView::canGoForward() const {
    return m_page->history()->canGoForward();
}

QUrl WebView::url() const {
    return m_page->url();
}

QString WebView::title() const {
    return m_page->title();
}

} // namespace kv
