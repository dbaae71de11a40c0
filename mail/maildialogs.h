// The e-mail tab's own modal dialogs: the sign-on (MailLogon1) and the send dialog (MailSend1). Both
// run through the dialogs layer, so tests answer them.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kv {

namespace mail {
struct LogonRequest;
}

class MailLogon1 : public QDialog {
    Q_OBJECT
  public:
    explicit MailLogon1(QWidget* parent = nullptr);
    // Shows the request, runs modally, and on OK writes the answers back; false on Cancel.
    static bool ask(mail::LogonRequest& request);

    void load(const mail::LogonRequest& request);
    void store(mail::LogonRequest& request) const;
    // What is wrong with the typed server addresses ("" when both can be used); the box to correct gets
    // the focus.
    QString problem();
    // OK closes only when the server addresses can be used; otherwise says what form they need.
    void accept() override;

    // 0 own address, 1 outgoing server, 2 incoming server, 3 user, 4 password (echo off): the one server's
    // password, or the outgoing server's when the account is edited.
    std::array<QLineEdit*, 5> Text1{};
    // The incoming server's password while the account is edited (hidden otherwise).
    QLineEdit* IncomingPassword;
    QCheckBox* CHKREMEMBER;
    QLabel* Reason;
    QLabel* PasswordLabel;
    QLabel* IncomingPasswordLabel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

class MailSend1 : public QDialog {
    Q_OBJECT
  public:
    explicit MailSend1(QWidget* parent = nullptr);

    QLineEdit* ToBox;
    QLineEdit* SubjectBox;
    QTextEdit* MessageBox;
    QListWidget* Attachments;
    QPushButton* SendBtn;
    QPushButton* CancelBtn;
};

// The wait for the mail server: what it waits for, the seconds gone, and Cancel. Shown through the dialogs
// layer's wait, so the windows keep taking input meanwhile.
class MailWait1 : public QDialog {
    Q_OBJECT
  public:
    explicit MailWait1(const QString& what, QWidget* parent = nullptr);

    QLabel* WaitLabel;
    QPushButton* CancelBtn;

  private:
    void showTime();
    QString m_what;
    int m_seconds = 0;
};

} // namespace kv
