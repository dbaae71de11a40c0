// The E-Mail tab: the message being written or read, attachments, the inbox grid and the send history.
#pragma once

#include "platform/widgets/styledwidgets.h"

#include <QHash>
#include <QString>
#include <QStringList>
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
    ~EMailPanel() override;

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
    QToolButton* OpenFileAttBtn;
    QToolButton* ViewBtn;
    QToolButton* DeleteEMailBtn;
    QToolButton* ClearAtthBtn;
    QToolButton* OpenRecvZipBtn;
    QToolButton* OpenTxtBtn;
    QToolButton* ViewLogBtn;
    QToolButton* DeleteMsgBtn;

    // The address book's drag carries the address box's text under this type.
    static inline const QString ADDRESS_MIME = QStringLiteral("application/x-kolvanex-address");

    int MailSessionID = -1;
    bool MailListing = false; // a listing started by ReceiveFirst is running
    QString MailReadMode = QStringLiteral("A");
    QString LastClickedControl = QStringLiteral("Text3");
    int LastClickedTextIndex = 0;
    int MailMsgIndex = 0;
    int MailMsgCount = 0;
    int MailGridOffset = 0;
    int HighlightedGridRow = 1;
    bool SendWithClientDialog = false;
    bool MailGridOffsetSet = false;
    bool SendHistoryShown = false;
    QString ZipFilePath;
    QString ReceivedAttachmentPath;
    // The boxes show a received message; what was written in send mode waits in SendDraft.
    bool ShowsReceived = false;
    QString FavouritesTo; // the To box's text as the favourites last left it
    struct {
        QString to, subject, text, zipBox;
        QStringList files;
    } SendDraft;
    // The typed answers of Reply and Forward dialogs closed without sending, by kind and message answered.
    struct AnswerDraft {
        QString to, subject, text;
    };
    QHash<QString, AnswerDraft> AnswerDrafts;
    // Whether the history list holds the whole log (or there was none), and how many of its first entries
    // the log already holds when it does not.
    bool SendLogWhole = true;
    int SendLogStored = 0;
    // The history was cleared here since the log was last written; and the log's size as this copy last read
    // or wrote it (another copy of the program appends to the same log).
    bool SendLogCleared = false;
    qint64 SendLogSeen = 0;

    void InitFormVariables();
    // Reads "PictSend.LOG" into the history list, one whole line an entry; a missing file leaves it empty,
    // and a log of more lines than a list holds gives its newest ones.
    void LoadSendLog();
    // Stores the history list in "PictSend.LOG" (UTF-8, CR LF): the entries added since are appended, so lines
    // the list never held (another copy's among them) stay. After a clear of a log read whole, the log is
    // rewritten with the entries since and the lines another copy added after this one last looked. A
    // failure keeps the old file, and the next send tries again.
    void SaveSendLog();
    // The box index of a Text3 box, -1 for any other widget.
    int textBoxIndex(const QObject* box) const;
    // The four buttons switched together.
    void EnableAttachmentButtons();
    void DisableAttachmentButtons();
    // The To box's text with line breaks as CR LF, as the send reads it.
    QString toText() const;
    // Puts program-made text into the To box: the addresses that fit whole, by the typed text's rule.
    void setToText(const QString& text);
    // The favourite addresses into the To box (as setToText), remembered as put there.
    void setFavourites(const QString& text);
    // The To box is empty or holds the favourites as they were put there: nothing typed to lose.
    bool toBoxUntouched() const;
    // Adds an address on a line of its own after the To box's text, as if typed there: what does not fit
    // is left out and said (addressesLeftOut).
    void appendAddress(const QString& address);
    // Before a received message takes the boxes: keeps the send mode's addresses, subject, text, attachment
    // list and zip box aside (once; the boxes of a received message are never kept).
    void keepSendDraft();
    // Send mode again: those boxes get back what was written in send mode, and nothing of the received
    // message stays (its attachment path, the button that opens it). False when nothing was kept.
    bool restoreSendDraft();
    // A file for the mail being written: into the kept draft while a received message is shown.
    void addSendFile(const QString& path);
    // Sets the zip box; the program keeps whole paths in it.
    void setZipBox(const QString& path);
    // The caption before the zip box ("Attachment Path:" or "Path:"); the label ends where it always ends
    // and is no wider than its caption, so a short one leaves the labels on its left uncovered.
    void setZipLabel(const QString& caption);

  signals:
    // A Text3 box was clicked, focused or double-clicked (the box's index).
    void textBoxClicked(int index);
    void textBoxDoubleClicked(int index);
    // Files dropped from the shell on the attachment list, in order.
    void filesDropped(const QStringList& paths);
    // An address from the address book was dropped on the To or the Subject box.
    void addressDropped(const QString& address);
    // Addresses that did not fit into the To box and were left out whole.
    void addressesLeftOut(const QStringList& addresses);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv
