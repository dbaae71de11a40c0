// The E-Mail tab: the message being written, attachments and the send history.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLineEdit;
class QListWidget;
class QTextEdit;

namespace kv {

class EMailPanel : public QWidget {
    Q_OBJECT
public:
    explicit EMailPanel(QWidget* parent = nullptr);

    QLineEdit* Text3_0; // From
    QTextEdit* Text3_1; // To, one address a line
    QLineEdit* Text3_2; // Subject
    QTextEdit* Text3_3; // Message
    QLineEdit* Text3_4; // zip path
    QListWidget* List5; // attachments
    QListWidget* List6; // send history, hidden

    int MailSessionID = -1;
    QString MailReadMode = QStringLiteral("A");
    QString LastClickedControl = QStringLiteral("Text3");
    int MailMsgIndex = 0;
    int MailMsgCount = 0;
    int MailGridOffset = 0;
    int HighlightedGridRow = 1;
    bool SendWithClientDialog = false;
    bool MailGridOffsetSet = false;
    bool SendHistoryShown = false;
    QString ZipFilePath;
    QString ReceivedAttachmentPath;

    void InitFormVariables();
    // Reads "PictSend.LOG" into the history list, item by item; a missing file leaves it empty.
    void LoadSendLog();
};

} // namespace kv
