// The mail roads' tests: the inbox test with the dialogs they answer, a stopped and a silent server.
#pragma once

#include "inboxtest.h"
#include "testports.h"

#include "mail/maildialogs.h"
#include "shell/optionspanel.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace kvtest {

// A port nothing listens on: taken, then let go, so a connect is refused (below the range a server binding
// port 0 may be given).
inline int closedPort() {
    QTcpServer probe;
    const int port = portBelowOutgoingRange(probe);
    probe.close();
    return port;
}

// Accepts connections and never says a word.
class SilentServer {
  public:
    SilentServer() { m_server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return m_server.serverPort(); }
    // A connection was made (the wait has reached the server); bounded by the condition wait.
    bool reached() {
        QElapsedTimer t;
        t.start();
        while (!m_server.hasPendingConnections() && m_accepted.isEmpty() && t.elapsed() < 20000)
            m_server.waitForNewConnection(100);
        while (QTcpSocket* s = m_server.nextPendingConnection()) m_accepted << s;
        return !m_accepted.isEmpty();
    }

  private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_accepted;
};

class MailRoadsTest : public InboxTest {
  protected:
    kv::MailSend1& sendDialog(QDialog& d) { return dynamic_cast<kv::MailSend1&>(d); }
    int logons() const {
        int n = 0;
        for (const auto& e : dialogs->events()) n += e.kind == QLatin1String("modal") && e.text == QLatin1String("MailLogon1");
        return n;
    }
    // The account road as the user takes it: the Tools tab, its e-mail page, the account button.
    void clickAccount() {
        window->TabStrip1->selectTab(7);
        window->ShowOptionsPage(3);
        QTest::mouseClick(window->options->OptnMailAccountBtn, Qt::LeftButton);
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
};

} // namespace kvtest
