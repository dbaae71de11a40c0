#include "mail/maildialogs.h"

#include "platform/dialogs.h"
#include "platform/mail.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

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
    for (int i = 0; i < 5; ++i) {
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[size_t(i)]->setToolTip(QLatin1String(tips[i]));
        Text1[size_t(i)]->setMinimumWidth(280);
        form->addRow(QLatin1String(labels[i]), Text1[size_t(i)]);
    }
    Text1[4]->setEchoMode(QLineEdit::Password);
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
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MailLogon1::load(const mail::LogonRequest& r) {
    Text1[0]->setText(r.address);
    Text1[1]->setText(r.outgoing);
    Text1[2]->setText(r.incoming);
    Text1[3]->setText(r.user);
    Text1[4]->setText(r.password);
    CHKREMEMBER->setChecked(r.rememberPassword && r.keyringAvailable);
    CHKREMEMBER->setEnabled(r.keyringAvailable);
    if (!r.keyringAvailable) CHKREMEMBER->setToolTip(QStringLiteral("No Desktop Keyring is running"));
    Reason->setText(r.reason);
    Reason->setVisible(!r.reason.isEmpty());
}

void MailLogon1::store(mail::LogonRequest& r) const {
    r.address = Text1[0]->text();
    r.outgoing = Text1[1]->text();
    r.incoming = Text1[2]->text();
    r.user = Text1[3]->text();
    r.password = Text1[4]->text();
    r.rememberPassword = CHKREMEMBER->isEnabled() && CHKREMEMBER->isChecked();
}

bool MailLogon1::ask(mail::LogonRequest& request) {
    MailLogon1 dialog(dialogs::dialogParent());
    dialog.load(request);
    if (dialogs::execModal(dialog) != QDialog::Accepted) return false;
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
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 420);
}

} // namespace kv
