/*
 * Builds three mail dialogs: MailLogon1 for the account and server settings, MailSend1 for a
 * message's recipients, subject, text and attachments, and MailWait1, shown while the mail server
 * is busy. MailLogon1 is driven through ask(). load() copies a mail::LogonRequest into the boxes,
 * the modal run repeats until problem() finds the server boxes usable, and store() copies the
 * boxes back. MailSend1 only lays out its widgets and accepts without checks. MailWait1 refreshes
 * its text from two timers, showing the seconds waited and the progress reported by
 * mail::uploadProgress.
 */
#include "mail/maildialogs.h"

#include "platform/dialogs/dialogs.h"
#include "platform/mail/mail.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

MailLogon1::MailLogon1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MailLogon1"));
    setWindowTitle(QStringLiteral("E-Mail Sign On"));
    auto* layout = new QVBoxLayout(this);
    Reason = new QLabel(this);
    Reason->setObjectName(QStringLiteral("Reason"));
    Reason->setWordWrap(true);
    Reason->hide();
    layout->addWidget(Reason);
    auto* form = new QFormLayout;
    const char* labels[] = {"Your E-Mail Address:", "Outgoing Server:", "Incoming Server:", "User Name:",
                            "Password:"};
    const char* tips[] = {"Your own E-Mail Address, sent as From", "smtp://host:587 (STARTTLS) or smtps://host:465",
                          "imaps://host:993 or pop3s://host:995", "User Name for the Mail Server",
                          "Password for the Mail Server"};
    // Box indices: 0 is your own address, 1 the outgoing server, 2 the incoming server, 3 the user
    // name and 4 the password; load, store and problem use the same order.
    for (int i = 0; i < 5; ++i) {
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[size_t(i)]->setToolTip(QLatin1String(tips[i]));
        Text1[size_t(i)]->setMinimumWidth(280);
        auto* label = new QLabel(QLatin1String(labels[i]), this);
        if (i == 4) {
            // The password row's label is kept so load can say which server's password the box
            // holds.
            PasswordLabel = label;
            PasswordLabel->setObjectName(QStringLiteral("PasswordLabel"));
        }
        form->addRow(label, Text1[size_t(i)]);
    }
    Text1[4]->setEchoMode(QLineEdit::Password);
    // The incoming password row is shown only when the request covers the whole account.
    IncomingPassword = new QLineEdit(this);
    IncomingPassword->setObjectName(QStringLiteral("IncomingPassword"));
    IncomingPassword->setEchoMode(QLineEdit::Password);
    IncomingPassword->setToolTip(QStringLiteral("Password for the Incoming Server; leave empty to keep the remembered one"));
    IncomingPasswordLabel = new QLabel(QStringLiteral("Incoming Server Password:"), this);
    IncomingPasswordLabel->setObjectName(QStringLiteral("IncomingPasswordLabel"));
    form->addRow(IncomingPasswordLabel, IncomingPassword);
    layout->addLayout(form);
    CHKREMEMBER = new QCheckBox(QStringLiteral("Remember Password in the Desktop Keyring"), this);
    CHKREMEMBER->setObjectName(QStringLiteral("CHKREMEMBER"));
    layout->addWidget(CHKREMEMBER);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK goes to this class's accept, which checks the server boxes first; Cancel rejects at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &MailLogon1::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MailLogon1::load(const mail::LogonRequest& r) {
    Text1[0]->setText(r.address);
    Text1[1]->setText(r.outgoing);
    Text1[2]->setText(r.incoming);
    Text1[3]->setText(r.user);
    Text1[4]->setText(r.password);
    IncomingPassword->clear();
    // Remember is ticked only when it was asked for and a keyring is running; without a keyring
    // the box is greyed out.
    CHKREMEMBER->setChecked(r.rememberPassword && r.keyringAvailable);
    CHKREMEMBER->setEnabled(r.keyringAvailable);
    if (!r.keyringAvailable) CHKREMEMBER->setToolTip(QStringLiteral("No Desktop Keyring is running"));
    Reason->setText(r.reason);
    // The reason line takes room only when there is a reason.
    Reason->setVisible(!r.reason.isEmpty());
    // Each server keeps its own password: the box says whose it is.
    const mail::ServerUrl server = mail::ServerUrl::parse(r.server);
    const bool account = r.wholeAccount();
    IncomingPassword->setVisible(account);
    IncomingPasswordLabel->setVisible(account);
    if (account) {
        // There are three labels: one for both servers with two password boxes, one naming a
        // single valid server by scheme, host and port, and a plain "Password:" when the server
        // text does not parse.
        PasswordLabel->setText(QStringLiteral("Outgoing Server Password:"));
        Text1[4]->setToolTip(QStringLiteral("Password for the Outgoing Server; leave empty to keep the remembered one"));
    } else if (server.valid) {
        PasswordLabel->setText(QStringLiteral("Password for %1://%2:%3:").arg(server.scheme, server.host).arg(server.port));
        Text1[4]->setToolTip(QStringLiteral("Password for the Mail Server ") + r.server.trimmed());
    } else {
        PasswordLabel->setText(QStringLiteral("Password:"));
        Text1[4]->setToolTip(QStringLiteral("Password for the Mail Server"));
    }
    // Asked for one server's password (a refused one is gone): the password box is where to type.
    if (!account && server.valid && !r.user.trimmed().isEmpty() && r.password.isEmpty()) Text1[4]->setFocus();
}

QString MailLogon1::problem() {
    // Checks the outgoing box (1) and then the incoming one (2); the second argument tells
    // normalizedServer which kind it is judging.
    for (int i : {1, 2}) {
        QString wrong;
        const QString server = mail::normalizedServer(Text1[size_t(i)]->text(), i == 2, &wrong);
        if (!wrong.isEmpty()) {
            Text1[size_t(i)]->setFocus();
            Text1[size_t(i)]->selectAll();
            // The first wrong box is focused and selected and its message returned; a later box is
            // left unchecked.
            return wrong;
        }
        // The box shows the normalized form, which store later hands back; a box already checked
        // keeps its rewritten text even if the next one fails.
        Text1[size_t(i)]->setText(server);
    }
    return {};
}

void MailLogon1::accept() {
    if (const QString wrong = problem(); !wrong.isEmpty()) {
        // The dialog stays open for a correction.
        dialogs::messageBox(wrong);
        return;
    }
    QDialog::accept();
}

void MailLogon1::store(mail::LogonRequest& r) const {
    r.address = Text1[0]->text();
    r.outgoing = Text1[1]->text();
    r.incoming = Text1[2]->text();
    r.user = Text1[3]->text();
    r.password = Text1[4]->text();
    // isHidden is used rather than isVisible because store runs after the dialog has closed, when
    // no child is visible; only the box that load hid explicitly counts as hidden.
    r.incomingPassword = !IncomingPassword->isHidden() ? IncomingPassword->text() : QString();
    // A greyed-out box never remembers, whatever its tick.
    r.rememberPassword = CHKREMEMBER->isEnabled() && CHKREMEMBER->isChecked();
}

bool MailLogon1::ask(mail::LogonRequest& request) {
    // The dialog lives on the stack, only for this call.
    MailLogon1 dialog(dialogs::dialogParent());
    dialog.load(request);
    for (;;) {
        // Cancel returns false with the request unchanged, since store runs only after a valid
        // answer.
        if (dialogs::execModal(dialog) != QDialog::Accepted) return false;
        // An answer that bypassed the OK button is checked the same way; the dialog comes back.
        const QString wrong = dialog.problem();
        if (wrong.isEmpty()) break;
        // The message is shown, and the loop runs the dialog again with the same boxes.
        dialogs::messageBox(wrong);
    }
    dialog.store(request);
    return true;
}

MailSend1::MailSend1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MailSend1"));
    setWindowTitle(QStringLiteral("Send E-Mail"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ToBox = new QLineEdit(this);
    ToBox->setObjectName(QStringLiteral("ToBox"));
    SubjectBox = new QLineEdit(this);
    SubjectBox->setObjectName(QStringLiteral("SubjectBox"));
    MessageBox = new QTextEdit(this);
    MessageBox->setObjectName(QStringLiteral("MessageBox"));
    // Pasted text arrives as plain text.
    MessageBox->setAcceptRichText(false);
    Attachments = new QListWidget(this);
    Attachments->setObjectName(QStringLiteral("Attachments"));
    Attachments->setMaximumHeight(90);
    form->addRow(QStringLiteral("To:"), ToBox);
    form->addRow(QStringLiteral("Subject:"), SubjectBox);
    form->addRow(QStringLiteral("Message:"), MessageBox);
    form->addRow(QStringLiteral("Attachments:"), Attachments);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    SendBtn = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Send accepts without checks; the caller reads the boxes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 420);
}

MailWait1::MailWait1(const QString& what, QWidget* parent) : QDialog(parent), m_what(what) {
    setObjectName(QStringLiteral("MailWait1"));
    setWindowTitle(QStringLiteral("E-Mail"));
    auto* layout = new QVBoxLayout(this);
    WaitLabel = new QLabel(this);
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    WaitLabel->setText(QStringLiteral("Waiting for the Mail Server - %1 ...").arg(m_what));
    WaitLabel->setMinimumWidth(360);
    layout->addWidget(WaitLabel);
    auto* buttons = new QDialogButtonBox(this);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] {
        // One tick a second counts the seconds waited.
        ++m_seconds;
        showTime();
    });
    clock->start(1000);
    // An upload shows how far it has come between the seconds.
    auto* upload = new QTimer(this);
    connect(upload, &QTimer::timeout, this, [this] { showTime(); });
    // The faster timer only redraws, so the upload line moves between the second ticks without
    // adding seconds.
    upload->start(200);
}

void MailWait1::showTime() {
    QString text = QStringLiteral("Waiting for the Mail Server - %1 ...").arg(m_what);
    // No seconds are shown before the first tick.
    if (m_seconds > 0) text += QStringLiteral(" %1 s").arg(m_seconds);
    const mail::UploadProgress p = mail::uploadProgress();
    // The upload has a line of its own, so a long server name does not push it out of the box.
    if (p.total > 0) text += QStringLiteral("\n%1 of %2 KB sent").arg(p.done / 1024).arg(std::max<qint64>(1, p.total / 1024));
    // Unchanged text is not set again, which saves a relayout five times a second.
    if (WaitLabel->text() == text) return;
    WaitLabel->setText(text);
    // The box grows with its text: nothing of it is cut.
    if (WaitLabel->sizeHint().width() > WaitLabel->width() || WaitLabel->sizeHint().height() > WaitLabel->height())
        adjustSize();
}

} // namespace kv
