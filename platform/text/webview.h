// The page view of the document window, over Qt WebEngine: navigation, back and forward, an online flag,
// silent mode, and the notices before a navigation, when its main frame has loaded and when the title
// changes. Every view shares one off-the-record profile, so nothing of a page is kept on disk.
//
// What a page may do:
// - a local page (file:) makes no request to the network and no script of it reads other files; its main
//   frame moves to http(s) only on a link the user clicks, a form the user submits or an address the
//   program is given (never on a redirect or a meta refresh);
// - a page from an address runs its scripts as a browser does; it moves to a file: URL only when the
//   program asks for it; certificate errors and permission requests are refused; a new window opens in
//   the same view;
// - a received document runs no script and moves only by the user's hand;
// - nothing is ever downloaded: what the view cannot show is refused with a notice.
#pragma once

#include "platform/text/loadreport.h"

#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QWebEngineView;
class QWebEngineProfile;

namespace kv {

// What a program using the page view must do before it creates its QApplication: contexts shared for
// the renderer, and Chromium's sandbox dropped when the program runs as root (Chromium refuses it then).
void prepareWebEngine();

class WebPage;

class WebView : public QWidget {
    Q_OBJECT
  public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // Opens an address as the user's own choice (a typed address: file: included).
    void navigate(const QUrl& url);
    // A text as typed: "www." gets "http://" in front, a path becomes a file: URL; an empty text does
    // nothing (false).
    bool navigateText(const QString& text);
    bool goBack();    // false when there is nothing to go back to
    bool goForward(); // false when there is nothing ahead
    bool canGoBack() const;
    bool canGoForward() const;

    // The address shown and the page's title.
    QUrl url() const;
    QString title() const;

    // The online flag as the document window sets it. It never cuts a page from an address off its
    // server; a local page reaches no network whatever it says.
    bool offline() const { return m_offline; }
    void setOffline(bool offline) { m_offline = offline; }
    // A silent view shows no dialog of a page's own: alerts are dropped, confirm and prompt answer no.
    bool silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // A received document (one that came by mail): its scripts do not run and its main frame moves only
    // by the user's hand (an address typed, back, forward, reload, a link clicked, a form sent). Set before
    // it is navigated to; without `receivedPage` it holds for the view's later pages too.
    bool received() const { return m_received; }
    void setReceived(bool received);
    // Tells for each local page the main frame moves to whether it came by mail (set by the owner): the
    // view's received state follows every page shown; a web page is not received, about:, data: and
    // blob: keep the state of the page before.
    std::function<bool(const QUrl&)> receivedPage;

    QWebEngineView* engineView() const { return m_view; }
    // The one profile of every page view.
    static QWebEngineProfile* profile();

  signals:
    // Before the main frame moves to an address (the move is not cancelled here).
    void BeforeNavigate2(const QString& url);
    // The main frame has loaded; the address reached.
    void NavigateComplete2(const QString& url);
    // A navigation ended without its page (refused, unreachable, stopped).
    void NavigateFailed(const QString& url);
    void TitleChange(const QString& title);
    // The view was asked for something it cannot show (a download); nothing was saved.
    void DocumentRefused(const QString& url);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    friend class WebPage;
    // Whether the user's hand is behind a move to `target`: a key pressed in the page just now, or a click
    // just now on a link to it (a click elsewhere, the scroll bar too, moves nothing). The gesture is spent
    // by asking.
    bool takeUserGesture(const QUrl& target);
    // A key that scrolls or moves in the view (or a modifier alone): no hand on the page's content.
    static bool isNavigationKey(int key);
    QElapsedTimer m_userInput; // since the user's last click or key in the page
    bool m_keyInput = false;   // that input was a key
    QUrl m_hoveredLink;        // the link under the pointer, as the page reports it
    // Reports each load as the page it shows, not as the engine ended it.
    void report(const LoadReport::Report& r);
    LoadReport m_loads;
    QWebEngineView* m_view;
    WebPage* m_page;
    bool m_offline = false;
    bool m_silent = false;
    bool m_received = false;
};

} // namespace kv
