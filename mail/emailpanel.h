// The E-Mail tab: the message being written or read, attachments, the inbox grid and the send history.
#pragma once

#include "platform/styledwidgets.h"

#include <QString>
#include <array>

class QLineEdit;
class QListWidget;
class QTextEdit;
class QToolButton;

namespace kv {

class FlexGrid;

class EMailPanel : public GradientPanel {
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
    std::array<StyledLabel*, 9> Label1;
    StyledFrame* SSFrame4; // holds the inbox grid
    FlexGrid* MSFlexGrid1; // inbox
    StyledCheckBox* CHKOMITZIP;
    QToolButton* OpenZipBtn;
    QToolButton* EMailHelpBtn;
    QToolButton* ExitEMailBtn;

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
