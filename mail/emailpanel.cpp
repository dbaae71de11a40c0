#include "mail/emailpanel.h"

#include "mail/emailrules.h"
#include "mail/mailkept.h"
#include "platform/widgets/designform.h"
#include "platform/system/units.h"
#include "platform/widgets/flexgrid.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/textfile.h"
#include "platform/files/userfile.h"
#include "platform/system/errors.h"
#include "core/globals.h"
#include "platform/dialogs/replacequestion.h"

#include <QAbstractItemModel>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QListWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace kv {

using design::iconButton;
using design::make;

EMailPanel::EMailPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(3)"));
    setFont(design::designFont());
    auto label = [this](int i, int l, int t, int w, const char* text, Qt::Alignment align) {
        Label1[static_cast<size_t>(i)] =
            make<StyledLabel>(this, QStringLiteral("Label1(%1)").arg(i), l, t, w, 285);
        Label1[static_cast<size_t>(i)]->setText(QLatin1String(text));
        Label1[static_cast<size_t>(i)]->setAlignment(align | Qt::AlignVCenter);
    };
    // The inbox on the left.
    label(0, 195, 240, 2640, "- Messages Received -", Qt::AlignHCenter);
    SSFrame4 = make<StyledFrame>(this, QStringLiteral("SSFrame4"), 180, 720, 2670, 3390);
    MSFlexGrid1 = make<FlexGrid>(SSFrame4, QStringLiteral("MSFlexGrid1"), 45, 45, 2600, 3300);
    MSFlexGrid1->setToolTip(QStringLiteral("Messages Received"));
    label(5, 360, 4275, 2400, "Message Date", Qt::AlignLeft);
    label(8, 315, 5130, 2535, "- Attachments Present -", Qt::AlignHCenter);
    Label1[8]->hide();

    // The message on the right, each box with its label before it.
    label(1, 2925, 240, 855, "From:", Qt::AlignRight);
    Text3_0 = make<QLineEdit>(this, QStringLiteral("Text3(0)"), 3825, 225, 4600, 310);
    Text3_0->setToolTip(QStringLiteral("E-Mail Sent from"));
    label(2, 2925, 600, 855, "To:", Qt::AlignRight);
    Text3_1 = make<QTextEdit>(this, QStringLiteral("Text3(1)"), 3825, 585, 4600, 540);
    Text3_1->setToolTip(QStringLiteral("Enter Send To E-Mail Address here"));
    Text3_1->setAcceptRichText(false);
    Text3_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label(3, 2925, 1185, 855, "Subject:", Qt::AlignRight);
    Text3_2 = make<QLineEdit>(this, QStringLiteral("Text3(2)"), 3825, 1170, 4600, 310);
    Text3_2->setToolTip(QStringLiteral("E-Mail Subject"));
    Text3_2->setMaxLength(150);
    label(6, 2925, 1545, 855, "Message:", Qt::AlignRight);
    Text3_3 = make<QTextEdit>(this, QStringLiteral("Text3(3)"), 3825, 1530, 4600, 1575);
    Text3_3->setToolTip(QStringLiteral("E-Mail Message"));
    Text3_3->setAcceptRichText(false);
    Text3_3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label(4, 2925, 3165, 855, "Files:", Qt::AlignRight);
    List5 = make<QListWidget>(this, QStringLiteral("List5"), 3825, 3150, 4600, 1620);
    List5->setToolTip(QStringLiteral("Send or Receive File Attachments"));
    List6 = make<QListWidget>(this, QStringLiteral("List6"), 2970, 5445, 1230, 450);
    List6->hide();
    // Entries the user clears are no longer the log's first ones: what comes after is all new.
    connect(List6->model(), &QAbstractItemModel::modelReset, this, [this] {
        SendLogStored = 0;
        SendLogCleared = true;
    });
    label(7, 2340, 4795, 1440, "Attachment Path:", Qt::AlignRight);
    Text3_4 = make<QLineEdit>(this, QStringLiteral("Text3(4)"), 3825, 4815, 3255, 310);
    Text3_4->setToolTip(QStringLiteral("Path of Zip File containing File Attachments"));
    Text3_4->setMaxLength(150);
    OpenZipBtn = iconButton(
        this, QStringLiteral("OpenZipBtn"), 7130, 4815, 420, 420,
        QStringLiteral("Find Zip File Location and Set Zip File Name and Location to Send or UnZip"),
        QStringLiteral("Z"));
    EMailHelpBtn = iconButton(this, QStringLiteral("EMailHelpBtn"), 7605, 4815, 420, 420, QString(),
                              QStringLiteral("?"), QStringLiteral("EMailHelp.png"));
    ExitEMailBtn = iconButton(this, QStringLiteral("ExitEMailBtn"), 8055, 4815, 420, 420,
                              QStringLiteral("Stop current E-Mail Session"), QStringLiteral("X"));
    // The attachment commands left of the list, the text-file button beside the message.
    OpenTxtBtn = iconButton(this, QStringLiteral("OpenTxtBtn"), 3285, 1980, 420, 420,
                            QStringLiteral("Find and Open Text File to Send as/with Message"), QStringLiteral("T"));
    DeleteMsgBtn = iconButton(this, QStringLiteral("DeleteMsgBtn"), 3285, 2430, 420, 420,
                              QStringLiteral("Delete Highlighted Message on the Left and File Attachment "),
                              QStringLiteral("D"));
    OpenFileAttBtn = iconButton(this, QStringLiteral("OpenFileAttBtn"), 2925, 3510, 420, 420,
                                QStringLiteral("Find and Attach Files to Send"), QStringLiteral("+"));
    ViewBtn = iconButton(this, QStringLiteral("ViewBtn"), 3375, 3510, 420, 420,
                         QStringLiteral("View Highlighted Picture, Document or Text Attachment"),
                         QStringLiteral("V"));
    ViewLogBtn = iconButton(this, QStringLiteral("ViewLogBtn"), 2925, 3960, 420, 420,
                            QStringLiteral("Toggle between List of Files and Send File History Log."),
                            QStringLiteral("H"), QStringLiteral("ViewPage.bmp"));
    DeleteEMailBtn = iconButton(this, QStringLiteral("DeleteEMailBtn"), 3375, 3960, 420, 420,
                                QStringLiteral("Delete Highlighted File Attachment"), QStringLiteral("-"));
    ClearAtthBtn = iconButton(this, QStringLiteral("ClearAtthBtn"), 2925, 4410, 420, 420,
                              QStringLiteral("Clear all Attachments on Attachment List"), QStringLiteral("C"));
    OpenRecvZipBtn = iconButton(this, QStringLiteral("OpenRecvZipBtn"), 3375, 4410, 420, 420,
                                QStringLiteral("Open and UnZip Received Zip File"), QStringLiteral("U"));
    for (QLineEdit* box : {Text3_0, Text3_2, Text3_4}) box->installEventFilter(this);
    for (QTextEdit* box : {Text3_1, Text3_3}) {
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
    }
    Text3_0->setReadOnly(true); // the sender is always the account's own address
    Text3_0->setToolTip(QStringLiteral("E-Mail Sent from"));
    // The To box takes at most 100 characters as typed (a line break counts two). What does not fit goes
    // by whole addresses: a cut one would send the mail to another address.
    connect(Text3_1, &QTextEdit::textChanged, this, [this] {
        const QString text = Text3_1->toPlainText();
        if (text.size() + text.count(QLatin1Char('\n')) <= mailrules::TO_BOX_LIMIT) return;
        QStringList leftOut;
        const QString kept = mailrules::fittingToBoxText(text, &leftOut);
        {
            QSignalBlocker block(Text3_1);
            Text3_1->setPlainText(kept);
            Text3_1->moveCursor(QTextCursor::End);
        }
        if (!leftOut.isEmpty()) emit addressesLeftOut(leftOut);
    });
    List5->setAcceptDrops(true);
    List5->viewport()->setAcceptDrops(true);
    List5->viewport()->installEventFilter(this);
    CHKOMITZIP = make<StyledCheckBox>(this, QStringLiteral("CHKOMITZIP"), 3825, 5130, 4335, 420);
    CHKOMITZIP->setText(QStringLiteral("Omit Zip File Creation and Send Files Separate"));
    CHKOMITZIP->setToolTip(
        QStringLiteral("Do not Create Zip File when sending, but attach files to message separately."));
}

EMailPanel::~EMailPanel() = default;

int EMailPanel::textBoxIndex(const QObject* box) const {
    if (box == Text3_0) return 0;
    if (box == Text3_1 || box == Text3_1->viewport()) return 1;
    if (box == Text3_2) return 2;
    if (box == Text3_3 || box == Text3_3->viewport()) return 3;
    if (box == Text3_4) return 4;
    return -1;
}

bool EMailPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List5->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            QStringList paths;
            for (const QUrl& url : e->mimeData()->urls())
                if (url.isLocalFile()) paths << url.toLocalFile();
            e->acceptProposedAction();
            emit filesDropped(paths);
            return true;
        }
        return false;
    }
    if (watched == Text3_1->viewport() || watched == Text3_2) {
        const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
        if (drag || event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            if (e->mimeData()->hasFormat(ADDRESS_MIME)) {
                e->acceptProposedAction();
                if (!drag) emit addressDropped(QString::fromUtf8(e->mimeData()->data(ADDRESS_MIME)));
                return true;
            }
        }
    }
    const int index = textBoxIndex(watched);
    if (index >= 0) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
            if (watched == Text3_1->viewport() || watched == Text3_3->viewport() ||
                event->type() == QEvent::FocusIn || qobject_cast<QLineEdit*>(watched))
                emit textBoxClicked(index);
            break;
        case QEvent::MouseButtonDblClick: {
            // Let the box select the word first, then look at the selection.
            QMetaObject::invokeMethod(this, [this, index] { emit textBoxDoubleClicked(index); },
                                      Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
    }
    return false;
}

void EMailPanel::EnableAttachmentButtons() {
    for (QToolButton* b : {OpenRecvZipBtn, ClearAtthBtn, DeleteEMailBtn, ViewBtn}) b->setEnabled(true);
}

void EMailPanel::DisableAttachmentButtons() {
    for (QToolButton* b : {OpenRecvZipBtn, ClearAtthBtn, DeleteEMailBtn, ViewBtn}) b->setEnabled(false);
}

QString EMailPanel::toText() const {
    QString text = Text3_1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

namespace {
QString plainLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

void EMailPanel::setToText(const QString& text) {
    Text3_1->setPlainText(mailrules::fittingToBoxText(plainLines(text), nullptr));
}

void EMailPanel::setFavourites(const QString& text) {
    setToText(text);
    FavouritesTo = Text3_1->toPlainText();
}

bool EMailPanel::toBoxUntouched() const {
    const QString to = Text3_1->toPlainText();
    return to.trimmed().isEmpty() || to == FavouritesTo;
}

void EMailPanel::appendAddress(const QString& address) {
    // While a received message is shown the address joins the mail being written, kept aside.
    if (ShowsReceived) {
        QString to = SendDraft.to;
        if (!to.isEmpty() && !to.endsWith(QLatin1Char('\n'))) to += QLatin1Char('\n');
        QStringList leftOut;
        SendDraft.to = mailrules::fittingToBoxText(to + plainLines(address) + QLatin1Char('\n'), &leftOut);
        if (!leftOut.isEmpty()) emit addressesLeftOut(leftOut);
        return;
    }
    // One whole address a line: a line typed without its break gets one first.
    QString to = Text3_1->toPlainText();
    if (!to.isEmpty() && !to.endsWith(QLatin1Char('\n'))) to += QLatin1Char('\n');
    // The box's own rule for what was typed keeps what fits and says what does not.
    Text3_1->setPlainText(to + plainLines(address) + QLatin1Char('\n'));
    Text3_1->moveCursor(QTextCursor::End);
}

void EMailPanel::keepSendDraft() {
    if (ShowsReceived) return;
    SendDraft = {Text3_1->toPlainText(), Text3_2->text(), Text3_3->toPlainText(), Text3_4->text(), {}};
    for (int i = 0; i < List5->count(); ++i) SendDraft.files << List5->item(i)->text();
    ShowsReceived = true;
    // A received message's boxes take no typing: an answer is written through Reply, and nothing typed
    // here could be kept when the boxes go back to the mail being written.
    mailkept::setReceivedBoxesReadOnly(*this, true);
}

bool EMailPanel::restoreSendDraft() {
    if (!ShowsReceived) return false;
    Text3_1->setPlainText(SendDraft.to);
    Text3_2->setText(SendDraft.subject);
    Text3_3->setPlainText(SendDraft.text);
    setZipBox(SendDraft.zipBox);
    List5->clear();
    List5->addItems(SendDraft.files);
    SendDraft = {};
    ShowsReceived = false;
    mailkept::setReceivedBoxesReadOnly(*this, false);
    ReceivedAttachmentPath.clear();
    OpenRecvZipBtn->setEnabled(false);
    return true;
}

void EMailPanel::addSendFile(const QString& path) {
    if (ShowsReceived) SendDraft.files << path;
    else List5->addItem(path);
}

void EMailPanel::setZipBox(const QString& path) {
    // A whole path always: a cut one would name another file.
    Text3_4->setMaxLength(qMax(mailrules::ZIP_BOX_LIMIT, int(path.size())));
    Text3_4->setText(path);
    Text3_4->setMaxLength(qMax(mailrules::ZIP_BOX_LIMIT, int(path.size())));
}

void EMailPanel::setZipLabel(const QString& caption) {
    StyledLabel* label = Label1[7];
    const int right = label->geometry().right();
    const int designed = twipsToPixels(1440);
    const int needed = label->fontMetrics().horizontalAdvance(caption) + 2 * label->margin() + 6;
    label->setText(caption);
    const int width = std::min(designed, needed);
    label->setGeometry(right - width + 1, label->y(), width, label->height());
}

void EMailPanel::InitFormVariables() {
    MailSessionID = -1;
    MailReadMode = QStringLiteral("A");
    LastClickedControl = QStringLiteral("Text3");
    MailMsgIndex = 0;
    MailMsgCount = 0;
    MailGridOffset = 0;
    HighlightedGridRow = 1;
    SendWithClientDialog = false;
    MailGridOffsetSet = false;
    SendHistoryShown = false;
    LastClickedTextIndex = 0;
    Text3_0->setText(G().FROM_ADDRESS);
    G().ADDRBOOK_CURFILE = G().ADDRBOOK_FILE;
    G().ADDRBOOK_MODE.clear();
}

void EMailPanel::LoadSendLog() {
    const QString path = G().PROGRAM_PATH + QStringLiteral("/PictSend.LOG");
    QStringList lines;
    SendLogWhole = true;
    SendLogSeen = std::max<qint64>(0, dialogs::FileStamp::of(path).size);
    try {
        lines = textfile::readLines(path);
    } catch (const KvError& e) {
        // No history yet is a whole one; any other refusal leaves the log to be appended to only.
        SendLogWhole = e.number() == ERR_FILE_NOT_FOUND;
        if (e.number() == ERR_OUT_OF_MEMORY) {
            // A log past the list limit keeps its newest entries.
            try {
                lines = textfile::readLastLines(path);
            } catch (const KvError&) {
            }
        }
    }
    // One whole line an entry: a comma belongs to the path or the address.
    List6->addItems(lines);
    SendLogStored = List6->count();
    SendLogCleared = false;
}

namespace {

// The lines of the log past the first `seen` bytes: what another copy appended since this one looked. All of
// it when the log became shorter (that copy cleared it, and wrote only what it holds now).
QStringList linesAddedSince(const QString& path, qint64 seen) {
    QFile f;
    if (userfile::openForReading(f, path, nullptr, textfile::MAX_TEXT_FILE_BYTES) != userfile::Opened::Ok) return {};
    if (f.size() < seen) seen = 0;
    if (!f.seek(seen)) return {};
    return textfile::splitLines(textfile::decode(f.readAll()));
}

} // namespace

void EMailPanel::SaveSendLog() {
    const QString path = G().PROGRAM_PATH + QStringLiteral("/PictSend.LOG");
    QStringList lines;
    for (int i = std::min(SendLogStored, int(List6->count())); i < List6->count(); ++i)
        lines << List6->item(i)->text();
    try {
        // A log never read whole is only appended to: a clear here cannot know the lines it did not show.
        if (SendLogCleared && SendLogWhole)
            textfile::writeLogLines(path, linesAddedSince(path, SendLogSeen) + lines);
        else
            textfile::appendLines(path, lines);
        SendLogStored = List6->count();
        SendLogCleared = false;
        SendLogSeen = std::max<qint64>(0, dialogs::FileStamp::of(path).size);
    } catch (const KvError&) {
        // The old log stays; the next successful send stores these entries again.
    }
}

namespace mailkept {

namespace {
// The mail last sent, as writtenMail gave it: kept on the panel.
const char* const SENT_MAIL = "kvSentMail";

// The mail being written in one text ("" when nothing is written).
QString writtenMail(const EMailPanel& p) {
    const bool aside = p.ShowsReceived;
    QString to = aside ? p.SendDraft.to : p.Text3_1->toPlainText();
    // Favourites as the program put them are no one's typing.
    if (to.trimmed().isEmpty() || to == p.FavouritesTo) to.clear();
    const QString subject = aside ? p.SendDraft.subject : p.Text3_2->text();
    const QString text = aside ? p.SendDraft.text : p.Text3_3->toPlainText();
    QStringList files = p.SendDraft.files;
    if (!aside) {
        files.clear();
        for (int i = 0; i < p.List5->count(); ++i) files << p.List5->item(i)->text();
    }
    if (to.trimmed().isEmpty() && subject.trimmed().isEmpty() && text.trimmed().isEmpty() && files.isEmpty())
        return {};
    return to.trimmed() + QLatin1Char('\n') + subject + QLatin1Char('\n') + text + QLatin1Char('\n') +
           files.join(QLatin1Char('\n'));
}
} // namespace

void setReceivedBoxesReadOnly(EMailPanel& p, bool readOnly) {
    p.Text3_1->setReadOnly(readOnly);
    p.Text3_2->setReadOnly(readOnly);
    p.Text3_3->setReadOnly(readOnly);
    // A read-only message box still lets the user select a link with the keys.
    if (readOnly) p.Text3_3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void appendMessageText(EMailPanel& p, const QString& text) {
    QString all = p.ShowsReceived ? p.SendDraft.text : p.Text3_3->toPlainText();
    // The text starts on a line of its own, never glued to the last line typed.
    if (!all.isEmpty() && !all.endsWith(QLatin1Char('\n'))) all += QLatin1Char('\n');
    all += text;
    if (p.ShowsReceived) {
        p.SendDraft.text = all;
        return;
    }
    p.Text3_3->setPlainText(all);
    p.Text3_3->moveCursor(QTextCursor::End);
}

bool holdsUnsentMail(const EMailPanel& p) {
    const QString written = writtenMail(p);
    return (!written.isEmpty() && written != p.property(SENT_MAIL).toString()) || !p.AnswerDrafts.isEmpty();
}

void markMailSent(EMailPanel& p) {
    p.setProperty(SENT_MAIL, writtenMail(p));
}

bool mayClose(const EMailPanel& p) {
    if (!holdsUnsentMail(p)) return true;
    return dialogs::askToReplace(
        QStringLiteral("The E-Mail you Wrote has not been Sent. Do you want to Close the Program and Lose it?"),
        dialogs::Question);
}

} // namespace mailkept

} // namespace kv
