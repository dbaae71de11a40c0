// Browsing in a document window with the real page view: pages served by the test's HTTP server on
// 127.0.0.1 and local pages in the program folder. Each test starts a renderer, so the cases are grouped.
#include "frame/frametest.h"
#include "httpserver.h"
#include "pagescript.h"

#include "frame/childfm2.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "platform/text/webview.h"

#include <QPlainTextEdit>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace kv;

namespace kvtest {
namespace {

constexpr int PAGE_WAIT_MS = 30000;

QByteArray html(const QByteArray& title, const QByteArray& body = {}) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

class BrowsingTest : public FrameTest {
  protected:
    ChildFm2* openDocument(const QString& p) { return qobject_cast<ChildFm2*>(open(p, true)); }
    // Waits for the window to show a page at an address (its navigation complete and the pointer back).
    bool reached(ChildFm2* w, const QString& address) {
        const bool ok = waitUntil(
            [&] {
                return w->ToolBarComp1->comboText("ID_URLHISTORY") == address && w->HLDURL == address &&
                       w->cursor().shape() != Qt::WaitCursor;
            },
            PAGE_WAIT_MS);
        if (!ok) ADD_FAILURE() << "not reached " << address.toStdString() << " but "
                               << w->ToolBarComp1->comboText("ID_URLHISTORY").toStdString();
        return ok;
    }
    // Runs a script in the page and waits for its result.
    QVariant script(ChildFm2* w, const QString& code) {
        return scriptAnswer(w->WebBrowser1->engineView()->page(), code, PAGE_WAIT_MS);
    }
    // A user's click on an element of the page, by its id; on a link the pointer comes first, until the
    // page reports the link under it.
    void clickElement(ChildFm2* w, const QString& id, bool link = false) {
        const QVariantList at = script(w, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                         ".getBoundingClientRect();return [r.left+r.width/2,"
                                                         "r.top+r.height/2];})()")
                                              .arg(id))
                                    .toList();
        ASSERT_EQ(at.size(), 2);
        QWidget* target = w->WebBrowser1->engineView()->focusProxy();
        ASSERT_NE(target, nullptr);
        const QPoint point(at[0].toInt(), at[1].toInt());
        if (link) {
            // From a corner first: a pointer already resting on the link (a repeated run) moves nowhere.
            QTest::mouseMove(target, QPoint(1, 1));
            QSignalSpy hovered(w->WebBrowser1->engineView()->page(), &QWebEnginePage::linkHovered);
            QTest::mouseMove(target, point);
            ASSERT_TRUE(waitUntil(
                [&] {
                    for (const auto& call : hovered)
                        if (!call[0].toUrl().isEmpty()) return true;
                    return false;
                },
                PAGE_WAIT_MS));
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }
    void typeInHistoryBox(ChildFm2* w, const QString& text) {
        QComboBox* box = w->ToolBarComp1->comboBox("ID_URLHISTORY");
        ASSERT_NE(box, nullptr);
        box->lineEdit()->clear();
        box->lineEdit()->setFocus();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // The frame's caption; Qt adds " - [window caption]" while a window is maximised, as MDI frames do.
    bool captionIs(const QString& caption) {
        const QString t = frame().windowTitle();
        return t == caption || t.startsWith(caption + " - [");
    }
    TinyHttpServer server;
};

TEST_F(BrowsingTest, BackForwardHistoryTitlesAndFailures) {
    const QString one = server.url("/one.htm"), two = server.url("/two.htm");
    server.respond("/one.htm", okResponse(html("One"), "text/html"));
    server.respond("/two.htm", okResponse(html("Two"), "text/html"));
    server.respond("/blank.htm", okResponse(html("   "), "text/html"));
    const QByteArray longTitle(130, 'T');
    server.respond("/long.htm", okResponse(html(longTitle), "text/html"));

    ChildFm2* w = openDocument(one);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(reached(w, one));
    EXPECT_TRUE(captionIs("Kolvane 3.6 - " + one)) << frame().windowTitle().toStdString();
    ASSERT_TRUE(waitUntil([&] { return frame().statusText(0) == "One"; }, PAGE_WAIT_MS));
    EXPECT_EQ(w->ToolBarComp1->caption("ID_Status"), "One");
    EXPECT_EQ(w->ToolBarComp1->comboItems("ID_URLHISTORY"), QStringList{one});
    EXPECT_FALSE(w->WebBrowser1->offline());

    // An address typed in the history box and confirmed with Enter.
    typeInHistoryBox(w, two);
    ASSERT_TRUE(reached(w, two));
    EXPECT_TRUE(captionIs("Kolvane 3.6 - " + two)) << frame().windowTitle().toStdString();
    EXPECT_EQ(w->ToolBarComp1->comboItems("ID_URLHISTORY"), (QStringList{one, two}));

    // Previous and Next: no new history entries, even for a stored entry with blanks around it.
    w->ToolBarComp1->setComboItems("ID_URLHISTORY", {" " + one + " ", two});
    w->ToolBarComp1->click("ID_Previous");
    ASSERT_TRUE(reached(w, one));
    w->ToolBarComp1->click("ID_Next");
    ASSERT_TRUE(reached(w, two));
    EXPECT_EQ(w->ToolBarComp1->comboItems("ID_URLHISTORY"), (QStringList{" " + one + " ", two}));
    EXPECT_EQ(w->ToolBarComp1->comboText("ID_URLHISTORY"), two);

    // Picking the entry shown now does not navigate; an empty box with Go to URL neither, and silently.
    QSignalSpy before(w->WebBrowser1, &WebView::BeforeNavigate2);
    w->ToolBarComp1->setComboSelected("ID_URLHISTORY", 2);
    w->ToolBarComp1_SelChange("ID_URLHISTORY");
    w->ToolBarComp1->setComboText("ID_URLHISTORY", "");
    w->ToolBarComp1->click("ID_GotoURL");
    // Picking another entry does.
    w->ToolBarComp1->setComboSelected("ID_URLHISTORY", 1);
    w->ToolBarComp1_SelChange("ID_URLHISTORY");
    ASSERT_TRUE(reached(w, one));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0][0].toString(), one);

    // An address nobody answers at: address, caption and pointer as they were.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/dead.htm").arg(closed.serverPort());
    closed.close();
    QSignalSpy failed(w->WebBrowser1, &WebView::NavigateFailed);
    typeInHistoryBox(w, dead);
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, PAGE_WAIT_MS));
    EXPECT_EQ(w->HLDURL, one);
    EXPECT_TRUE(captionIs("Kolvane 3.6 - " + one)) << frame().windowTitle().toStdString();
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);

    // A blank title shows the address; a long one its first 100 characters.
    w->WebBrowser1->navigate(QUrl(server.url("/blank.htm")));
    ASSERT_TRUE(reached(w, server.url("/blank.htm")));
    ASSERT_TRUE(waitUntil([&] { return frame().statusText(0).contains("/blank.htm"); }, PAGE_WAIT_MS))
        << frame().statusText(0).toStdString();
    w->WebBrowser1->navigate(QUrl(server.url("/long.htm")));
    ASSERT_TRUE(reached(w, server.url("/long.htm")));
    ASSERT_TRUE(waitUntil([&] { return frame().statusText(0).startsWith("TTT"); }, PAGE_WAIT_MS));
    EXPECT_EQ(frame().statusText(0), QString(100, 'T'));
    EXPECT_EQ(w->ToolBarComp1->caption("ID_Status"), QString(100, 'T'));

    // The band floated and docked again: the page view takes the space the band leaves (in a window that is
    // not maximised; a maximised one gives the page its whole client area).
    w->subWindow()->showNormal();
    w->ToolBarComp1->setBarFloating(1, true);
    EXPECT_EQ(w->TOOLBAR_SPACE, 0);
    EXPECT_EQ(w->WebBrowser1->height(), twipsToPixels(w->Height() - 430));
    w->ToolBarComp1->setBarFloating(1, false);
    EXPECT_EQ(w->TOOLBAR_SPACE, 450);
    EXPECT_EQ(w->WebBrowser1->height(), twipsToPixels(w->Height() - 880));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
}

TEST_F(BrowsingTest, LocalPagesStayLocalAndAddressPagesStayOffTheDisk) {
    server.respond("/web.htm", okResponse(html("Web"), "text/html"));
    server.respond("/script.htm",
                   okResponse(html("Script", "<a id=f href='file:///etc/hostname'>f</a>"
                                             "<script>document.title = 'ran';</script>"),
                              "text/html"));
    server.respond("/dl.bin", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                              "Content-Disposition: attachment; filename=dl.bin\r\nContent-Length: 4\r\n"
                              "Connection: close\r\n\r\nDATA");
    writeFile(path("pic.png"), pngBytes());
    writeFile(path("secret.txt"), "secret");
    writeFile(path("b.htm"), html("Beside"));
    const QByteArray local =
        "<html><head><title>Local</title>"
        "<meta http-equiv='refresh' content='0;url=" + server.url("/refresh.htm").toUtf8() + "'></head><body>"
        "<img id=near src='pic.png'><img id=far src='" + server.url("/remote.png").toUtf8() + "'>"
        "<a id=web href='" + server.url("/web.htm").toUtf8() + "'>web</a> <a id=loc href='b.htm'>loc</a>"
        "<script>"
        "function read(u){try{var x=new XMLHttpRequest();x.open('GET',u,false);x.send();return 'read:'+x.responseText;}"
        "catch(e){return 'blocked';}}"
        "</script></body></html>";
    const QString page = path("local.htm");
    writeFile(page, local);
    const QString localUrl = QUrl::fromLocalFile(page).toString();

    ChildFm2* w = openDocument(page);
    ASSERT_NE(w, nullptr);
    QSignalSpy refused(w->WebBrowser1, &WebView::NavigateFailed);
    ASSERT_TRUE(reached(w, localUrl));
    EXPECT_TRUE(w->WebBrowser1->offline());
    // The meta refresh is refused, and nothing was asked of the server.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& call : refused)
            if (call[0].toString().contains("/refresh.htm")) return true;
        return false;
    }, PAGE_WAIT_MS));
    EXPECT_EQ(script(w, "document.getElementById('near').naturalWidth").toInt(), 24) << "its own picture shows";
    EXPECT_EQ(script(w, "read('secret.txt')").toString(), "blocked");
    EXPECT_EQ(script(w, "read('file:///etc/hostname')").toString(), "blocked");
    EXPECT_EQ(script(w, "document.getElementById('far').naturalWidth").toInt(), 0);
    EXPECT_TRUE(server.paths.isEmpty()) << server.paths.join(' ').toStdString();
    EXPECT_EQ(w->HLDURL, localUrl);

    // A link to a local file keeps it offline; a link to the network turns it online.
    clickElement(w, "loc", true);
    ASSERT_TRUE(reached(w, QUrl::fromLocalFile(path("b.htm")).toString()));
    EXPECT_TRUE(w->WebBrowser1->offline());
    w->WebBrowser1->navigate(QUrl(localUrl));
    ASSERT_TRUE(reached(w, localUrl));
    EXPECT_FALSE(w->ToolBarComp1->enabled("ID_URLHISTORY"));
    clickElement(w, "web", true);
    ASSERT_TRUE(reached(w, server.url("/web.htm")));
    EXPECT_FALSE(w->WebBrowser1->offline());
    EXPECT_TRUE(w->ToolBarComp1->enabled("ID_URLHISTORY"));
    ASSERT_FALSE(server.paths.isEmpty());
    EXPECT_EQ(server.paths.first(), "/web.htm");
    EXPECT_FALSE(server.paths.contains("/remote.png"));
    EXPECT_FALSE(server.paths.contains("/refresh.htm"));

    // An address page runs its script; its link to a local file is not followed.
    w->WebBrowser1->navigate(QUrl(server.url("/script.htm")));
    ASSERT_TRUE(reached(w, server.url("/script.htm")));
    EXPECT_EQ(script(w, "document.title").toString(), "ran");
    QSignalSpy moves(w->WebBrowser1, &WebView::BeforeNavigate2);
    clickElement(w, "f");
    // Then a move of the user's own, to know the click has had its effect.
    w->WebBrowser1->navigate(QUrl(server.url("/web.htm")));
    ASSERT_TRUE(reached(w, server.url("/web.htm")));
    for (const auto& call : moves)
        EXPECT_FALSE(call[0].toString().startsWith("file:")) << call[0].toString().toStdString();

    // A download is refused and writes nothing.
    const QString downloads = WebView::profile()->downloadPath();
    w->WebBrowser1->navigate(QUrl(server.url("/dl.bin")));
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); }, PAGE_WAIT_MS));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"This Document cannot be Displayed - " + server.url("/dl.bin")});
    EXPECT_FALSE(QFileInfo::exists(downloads + "/dl.bin"));
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);

    // A name holding "#", "%" and a blank opens that very file.
    const QString odd = path("a#b%20c.htm");
    writeFile(odd, html("Itself"));
    ChildFm2* o = openDocument(odd);
    ASSERT_TRUE(reached(o, QUrl::fromLocalFile(odd).toString()));
    EXPECT_EQ(script(o, "document.title").toString(), "Itself");
}

// A local page's own script neither sends its form to the network nor follows its link there: the document
// stays where it is. The same link clicked by the user goes.
TEST_F(BrowsingTest, ALocalPageGoesToTheNetworkOnlyByTheUsersHand) {
    server.respond("/form?a=b", okResponse(html("Sent"), "text/html"));
    server.respond("/web.htm", okResponse(html("Web"), "text/html"));
    const QByteArray body = "<form id=f method=get action='" + server.url("/form").toUtf8() +
                            "'><input type=hidden name=a value=b><input id=go type=submit value=Send></form>"
                            "<a id=web href='" + server.url("/web.htm").toUtf8() + "'>web</a>"
                            "<div id=blank style='height:3000px'></div>";
    const QString page = path("local.htm");
    writeFile(page, html("Local", body));
    const QString byItself = path("itself.htm");
    writeFile(byItself, "<html><head><title>Local</title></head>"
                        "<body onload=\"document.getElementById('f').submit()\">" + body + "</body></html>");

    ChildFm2* w = openDocument(page);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(reached(w, QUrl::fromLocalFile(page).toString()));
    enum class Click { None, Blank, ScrollBar, ScrollKeys };
    struct Case {
        const char* what;
        QString code; // run in the page; empty: the page that sends its form as it loads
        Click before = Click::None; // the user's click just before, away from the link
    };
    const Case cases[] = {
        {"the form sent by a script", "document.getElementById('f').submit()"},
        {"the send button pressed by a script", "document.getElementById('go').click()"},
        {"the link clicked by a script", "document.getElementById('web').click()"},
        {"the form sent from a timer", "setTimeout(function(){document.getElementById('f').submit();},0)"},
        {"the link clicked by a script after a click on the page", "document.getElementById('web').click()", Click::Blank},
        {"the link clicked by a script after a click on the scroll bar", "document.getElementById('web').click()",
         Click::ScrollBar},
        {"the link clicked by a script after PageDown and Ctrl+Home", "document.getElementById('web').click()",
         Click::ScrollKeys},
        {"the form sent as the page loads", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before == Click::Blank) {
            clickElement(w, "blank");
        } else if (c.before == Click::ScrollBar) {
            QWidget* target = w->WebBrowser1->engineView()->focusProxy();
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 4, target->height() / 2));
        } else if (c.before == Click::ScrollKeys) {
            // Scrolling keys move the view, not the user's hand to a link.
            QWidget* target = w->WebBrowser1->engineView()->focusProxy();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, Qt::Key_PageDown);
            QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier);
        }
        const QString shown = QUrl::fromLocalFile(c.code.isEmpty() ? byItself : page).toString();
        QSignalSpy moves(w->WebBrowser1, &WebView::BeforeNavigate2);
        QSignalSpy refused(w->WebBrowser1, &WebView::NavigateFailed);
        const auto tried = [&] {
            for (const QSignalSpy* spy : {&moves, &refused})
                for (const auto& call : *spy)
                    if (call[0].toString().startsWith(server.url("/"))) return true;
            return false;
        };
        if (c.code.isEmpty())
            w->WebBrowser1->navigate(QUrl(shown));
        else
            script(w, c.code);
        ASSERT_TRUE(waitUntil(tried, PAGE_WAIT_MS)) << "the page never tried to move";
        for (const auto& call : moves)
            EXPECT_FALSE(call[0].toString().startsWith(server.url("/"))) << call[0].toString().toStdString();
        ASSERT_TRUE(reached(w, shown));
        EXPECT_EQ(w->WebBrowser1->url().toString(), shown);
        EXPECT_EQ(script(w, "document.title").toString(), "Local") << "the document is still there";
        EXPECT_TRUE(w->WebBrowser1->offline());
        EXPECT_TRUE(server.paths.isEmpty()) << server.paths.join(' ').toStdString();
    }

    // The user's own click on the link goes to the network. (A form sent from a local page to the network is
    // refused by the engine itself, whoever sends it.)
    w->WebBrowser1->navigate(QUrl::fromLocalFile(page));
    ASSERT_TRUE(reached(w, QUrl::fromLocalFile(page).toString()));
    clickElement(w, "web", true);
    ASSERT_TRUE(reached(w, server.url("/web.htm")));
    ASSERT_FALSE(server.paths.isEmpty());
    EXPECT_EQ(server.paths.first(), "/web.htm");
    EXPECT_FALSE(w->WebBrowser1->offline());
}

// Whether a page came by mail is decided for each page shown: the user's own page that moves to a received
// one does not let it run its script. A list of received folders that cannot be read counts every page
// below the program's attachment folders as received, and says so.
TEST_F(BrowsingTest, ReceivedPagesRunNoScriptByALinkOrWithAnUnreadableList) {
    const QString prog = kv::G().PROGRAM_PATH;
    const QString received = prog + "/Attachments/OLD/offer.htm";
    writeFile(received, "<html><head><title>Offer</title></head><body>Offer"
                        "<script>document.title='SCRIPT RAN';</script></body></html>");
    writeFile(prog + "/Received.LST", (prog + "/Attachments/OLD\n").toUtf8());
    const QString mine = path("mine/start.htm");
    writeFile(mine, "<html><head><title>Mine</title></head><body>Mine<script>location.href='" +
                        QUrl::fromLocalFile(received).toEncoded() + "';</script></body></html>");
    const QString offer = QUrl::fromLocalFile(received).toString();

    ChildFm2* w = openDocument(mine);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w->WebBrowser1->url().toString() == offer && w->WebBrowser1->title() == "Offer"; },
                          PAGE_WAIT_MS))
        << w->WebBrowser1->url().toString().toStdString() << " " << w->WebBrowser1->title().toStdString();
    EXPECT_TRUE(w->WebBrowser1->received());
    // The user's own page, shown again, runs its script (and moves on by it).
    QSignalSpy moves(w->WebBrowser1, &WebView::BeforeNavigate2);
    w->WebBrowser1->navigate(QUrl::fromLocalFile(mine));
    ASSERT_TRUE(waitUntil(
        [&] {
            return moves.size() >= 2 && w->WebBrowser1->url().toString() == offer &&
                   w->WebBrowser1->title() == "Offer";
        },
        PAGE_WAIT_MS));
    EXPECT_EQ(moves[1][0].toString(), offer);

    // The list cannot be read (a folder stands in its place): the page is received all the same, and said.
    ASSERT_TRUE(QFile::remove(prog + "/Received.LST"));
    ASSERT_TRUE(QDir().mkpath(prog + "/Received.LST"));
    dialogs->clear();
    ChildFm2* direct = openDocument(received);
    ASSERT_NE(direct, nullptr);
    ASSERT_TRUE(reached(direct, offer));
    EXPECT_TRUE(direct->WebBrowser1->received());
    EXPECT_EQ(direct->WebBrowser1->title(), "Offer");
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); }, PAGE_WAIT_MS));
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("The List of Received Files cannot be Read - " + prog + "/Received.LST"))
        << dialogs->messageTexts()[0].toStdString();
}

TEST_F(BrowsingTest, TheSourceToolSwapsTheViewsOfATextDocument) {
    writeFile(path("notes.txt"), "some text");
    ChildFm2* w = openDocument(path("notes.txt"));
    ASSERT_NE(w, nullptr);
    w->ToolBarComp1->click("ID_ToggleSource");
    EXPECT_TRUE(w->Text1->isVisibleTo(w)) << "the first click changes nothing visible";
    EXPECT_FALSE(w->WebBrowser1->isVisibleTo(w));
    w->ToolBarComp1->click("ID_ToggleSource");
    EXPECT_FALSE(w->Text1->isVisibleTo(w));
    EXPECT_TRUE(w->WebBrowser1->isVisibleTo(w));
    w->ToolBarComp1->click("ID_ToggleSource");
    EXPECT_TRUE(w->Text1->isVisibleTo(w));
    EXPECT_FALSE(w->WebBrowser1->isVisibleTo(w));
    // The band notice changes nothing without the page view.
    w->ToolBarComp1->setBarFloating(1, true);
    EXPECT_EQ(w->TOOLBAR_SPACE, 0);
}

} // namespace
} // namespace kvtest
