// The inbox tests: a started main window reading a real Dovecot over IMAP or POP3; answers go to the
// SMTP sink, both trusting the one test CA.
#pragma once

#include "dovecot.h"
#include "mailtest.h"

#include "platform/widgets/flexgrid.h"

#include <QTest>

namespace kvtest {

// The sender, receiver, subject and date lines of message n (sent at 8 + n o'clock).
inline QByteArray emlEnvelope(const QString& from, const QString& subject, int n) {
    return "From: " + from.toUtf8() + "\r\nTo: me@home.test\r\nSubject: " + subject.toUtf8() +
           "\r\nDate: Mon, 14 Dec 2026 " + QByteArray::number(8 + n).rightJustified(2, '0') + ":00:00 +0000\r\n";
}

// One message as a mail program would send it.
inline QByteArray eml(const QString& from, const QString& subject, const QString& body, int n = 1,
                      const QByteArray& extraHeaders = {}) {
    QByteArray m = emlEnvelope(from, subject, n) + "Message-ID: <msg" + QByteArray::number(n) +
                   "@x.test>\r\nMIME-Version: 1.0\r\n" + extraHeaders;
    if (!extraHeaders.contains("Content-Type")) m += "Content-Type: text/plain; charset=utf-8\r\n";
    m += "\r\n" + body.toUtf8() + "\r\n";
    return m;
}

// A message with attachments: (name header value, bytes) each.
inline QByteArray emlWithFiles(const QString& from, const QString& subject, const QString& body, int n,
                               const QList<std::pair<QByteArray, QByteArray>>& files) {
    QByteArray parts = "--KVB\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8() + "\r\n";
    for (const auto& [disposition, bytes] : files)
        parts += "--KVB\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                 "Content-Disposition: attachment; " +
                 disposition + "\r\n\r\n" + bytes.toBase64() + "\r\n";
    parts += "--KVB--\r\n";
    QByteArray m = eml(from, subject, QString(), n, "Content-Type: multipart/mixed; boundary=\"KVB\"\r\n");
    m.chop(2); // the empty body's line end; the blank line after the header stays
    return m + parts;
}

// The SMTP sink that takes the Dovecot user's login (with its password unless another is given) over the
// test CA's certificate.
inline SmtpSink::Options dovecotSinkOptions(const Dovecot& dv,
                                           const QString& password = QLatin1String(Dovecot::PASSWORD)) {
    SmtpSink::Options o;
    o.login = QStringLiteral("%1:%2").arg(QLatin1String(Dovecot::USER), password);
    o.certs = dv.certsDir();
    return o;
}

class InboxTest : public MailTabTest {
  protected:
    void SetUp() override {
        MailTabTest::SetUp();
        grid = email->MSFlexGrid1;
    }
    // The account reads the store (IMAP unless pop3) with the password remembered, sending to `sink`.
    void useStore(const Dovecot& dv, bool pop3 = false, const SmtpSink* sink = nullptr) {
        ASSERT_TRUE(dv.ok());
        kv::mail::Account a;
        a.incoming = pop3 ? dv.pop3Url() : dv.imapUrl();
        a.outgoing = sink ? sink->url() : QString();
        a.user = QString::fromLatin1(Dovecot::USER);
        a.rememberPassword = true;
        a.save();
        passwords.stored[kv::mail::passwordKey(a.user, a.incoming)] = QString::fromLatin1(Dovecot::PASSWORD);
        if (sink) passwords.stored[kv::mail::passwordKey(a.user, a.outgoing)] = QString::fromLatin1(Dovecot::PASSWORD);
        qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
        window->TabStrip1->selectTab(QStringLiteral("EMail"));
    }
    void receive() { window->ToolBarComp1->click(QStringLiteral("ID_ReceiveFirst")); }
    void next() { window->ToolBarComp1->click(QStringLiteral("ID_ReceiveNext")); }
    QString cell(int r, int c) const {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->text() : QString();
    }
    bool highlighted(int r) const {
        const QTableWidgetItem* item = grid->item(r, 0);
        return item && item->background().color() == kv::toQColor(kv::G().LISTTEXT_COLOR) &&
               item->foreground().color() == kv::toQColor(kv::G().LISTBACK_COLOR);
    }
    void clickRow(int r) {
        grid->scrollToItem(grid->item(r, 0));
        const QRect rect = grid->visualItemRect(grid->item(r, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    kv::FlexGrid* grid = nullptr;
};

} // namespace kvtest
