// The e-mail tab's receive road: listing the inbox in the grid, stepping through it, showing, deleting,
// answering and forwarding a message. The mail work runs off the window thread (runWaiting).
#include "shell/kolvanex1.h"
#include "shell/inboxmode.h"

#include "mail/emailpanel.h"
#include "mail/emailrules.h"
#include "mail/maildialogs.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "platform/widgets/flexgrid.h"
#include "platform/mail/mail.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "platform/dialogs/waiting.h"
#include "platform/system/runningwork.h"
#include "shell/optionspanel.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QTextEdit>
#include <QScrollBar>
#include <QPointer>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kv {

namespace {

const QString STATUS_TOOL = QStringLiteral("ID_EMailStatus");
constexpr int ERR_INVALID_PROPERTY = 380;
constexpr int ERR_NO_CURRENT_MESSAGE = 32055;
// Rows a listing makes room for; an empty inbox keeps them blank.
constexpr int EMPTY_LISTING_ROWS = 500;

QString errorLine(const KvError& e) {
    if (e.number() == mail::Session::ERR_MESSAGE_GONE) return e.description();
    return mailrules::failureText(e.number(), e.description());
}

QString fromBoxText(const mail::ReceivedMessage& m) {
    return m.fromName + QStringLiteral(" | ") + m.fromAddress;
}

void setCell(FlexGrid* grid, int row, int col, const QString& text) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

QString cellText(const FlexGrid* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

void paintCell(FlexGrid* grid, int row, int col, VbColor back, VbColor text) {
    if (row < 0 || row >= grid->rowCount()) return;
    if (!grid->item(row, col)) setCell(grid, row, col, QString());
    grid->item(row, col)->setBackground(toQColor(back));
    grid->item(row, col)->setForeground(toQColor(text));
}

// The two columns share the grid's width 35 : 50 (the designed 3500 and 5000 twips, which together are
// three times wider than the grid); the last column takes what is left, so nothing runs past the panel.
void fitInboxColumns(FlexGrid* grid) {
    grid->horizontalHeader()->setStretchLastSection(true);
    const int inner = grid->width() - 2 * grid->frameWidth() - grid->verticalScrollBar()->sizeHint().width();
    grid->setColumnWidth(0, std::max(1, inner * 3500 / 8500));
    grid->setColumnWidth(1, std::max(1, inner - grid->columnWidth(0)));
}

bool rowVisible(const FlexGrid* grid, int row) {
    const int y = grid->rowViewportPosition(row);
    return y >= 0 && y + grid->rowHeight(row) <= grid->viewport()->height();
}

} // namespace

// ---- The grid ----

void Kolvanex1::connectInbox() {
    FlexGrid* grid = email->MSFlexGrid1;
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnCount(2);
    grid->setRowCount(2);
    fitInboxColumns(grid);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    connect(grid, &QTableWidget::cellClicked, this, [this] { MSFlexGrid1_Click(); });
    connect(email->DeleteMsgBtn, &QToolButton::clicked, this, [this] { DeleteMsgBtn_Click(); });
    connect(email, &EMailPanel::addressDropped, this, [this](const QString& address) {
        appendToAddress(address);
    });
    connect(email, &EMailPanel::addressesLeftOut, this, [](const QStringList& addresses) {
        MsgBox(QStringLiteral("The Send To Box holds at most %1 Characters - Address not Added: ")
                   .arg(mailrules::TO_BOX_LIMIT) +
               addresses.join(QStringLiteral(", ")));
    });
}

void Kolvanex1::appendToAddress(const QString& address) {
    email->appendAddress(address);
}

int Kolvanex1::receivedGridRows() const {
    return email->MSFlexGrid1->rowCount();
}

void Kolvanex1::resetMailAttachments() {
    mail::resetAttachmentFolder(G().PROGRAM_PATH + QStringLiteral("/Temp/Mail"));
}

void Kolvanex1::HighlightGridRow() {
    FlexGrid* grid = email->MSFlexGrid1;
    if (grid->rowCount() == 1 && grid->currentRow() == 0) return;
    const int row = grid->currentRow();
    const int col = grid->currentColumn();
    const Globals& g = G();
    for (int c = 0; c < 2; ++c) paintCell(grid, email->HighlightedGridRow, c, g.LISTBACK_COLOR, g.LISTTEXT_COLOR);
    for (int c = 0; c < 2; ++c) paintCell(grid, row, c, g.LISTTEXT_COLOR, g.LISTBACK_COLOR);
    grid->setCurrentCell(row, col < 0 ? 0 : col);
    email->HighlightedGridRow = row;
}

// ---- Fetching and showing ----

void Kolvanex1::runMailWaiting(const QString& server, const std::function<void()>& work) {
    // The program closes: no new mail run starts.
    if (m_mailClosing) throw KvError(ERR_DIALOG_CANCEL, mail::CANCELLED_TEXT);
    MailWait1 wait(server, this);
    // The commands stay off while the server is awaited; the boxes and the other windows take input.
    std::vector<QPointer<QWidget>> held;
    auto hold = [&](QWidget* w) {
        if (!w || !w->isEnabled()) return;
        w->setEnabled(false);
        held.emplace_back(w);
    };
    for (QToolBar* bar : findChildren<QToolBar*>()) hold(bar);
    for (QToolButton* button : email->findChildren<QToolButton*>()) hold(button);
    hold(email->MSFlexGrid1);
    hold(email->CHKOMITZIP);
    // The account's OK would sign the session off under the run.
    hold(options->OptnMailAccountBtn);
    // The menu's mail commands would set the tab's buttons going again under the run.
    QPointer<QAction> mailMenu;
    if (QMenu* menu = ToolBarComp1->menu(QStringLiteral("ID_mnuE-Mail")); menu && menu->menuAction()->isEnabled()) {
        mailMenu = menu->menuAction();
        mailMenu->setEnabled(false);
    }
    // A listing holds the tab's painting back; the wait lets it paint what the user types.
    const bool painting = email->updatesEnabled();
    email->setUpdatesEnabled(true);
    mail::resetCancel();
    m_mailWaiting = true;
    struct Restore {
        Kolvanex1& w;
        std::vector<QPointer<QWidget>>& held;
        QPointer<QAction>& menu;
        bool painting;
        ~Restore() {
            for (const QPointer<QWidget>& h : held)
                if (h) h->setEnabled(true);
            if (menu) menu->setEnabled(true);
            w.email->setUpdatesEnabled(painting);
            w.m_mailWaiting = false;
            mail::resetCancel();
        }
    } restore{*this, held, mailMenu, painting};
    // A close or Exit meanwhile cancels it as its Cancel does (the close follows once it has ended).
    const runningwork::Entry running(QStringLiteral("Waiting for the Mail Server - ") + server, [] {
        mail::cancelRunning();
        return true;
    });
    runWaiting(work, wait, [] { mail::cancelRunning(); });
}

void Kolvanex1::runMailReceive(const std::function<void(mail::Session&)>& call) {
    mail::Session& session = mailSession();
    for (int attempt = 0;; ++attempt) {
        try {
            runMailWaiting(session.account().incoming, [&] { call(session); });
            return;
        } catch (const KvError& e) {
            if (e.number() != mail::Session::ERR_LOGIN_REFUSED || attempt >= 3) throw;
            // A refused login asks again; Cancel ends the receive.
            if (!session.signOnToReceive(QStringLiteral("The Mail Server refused the Login - ") + e.description()))
                throw KvError(ERR_DIALOG_CANCEL, mailrules::SIGN_ON_CANCELLED);
            email->MailSessionID = session.id();
        }
    }
}

void Kolvanex1::ReceiveFirst() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Arrow {
        ~Arrow() { QApplication::restoreOverrideCursor(); }
    } arrow;
    if (!ToolBarComp1->state(STATUS_TOOL)) {
        TOOLBARBUSY_FLG = true;
        guarded([&] { ToolBarComp1->setState(STATUS_TOOL, true); });
        TOOLBARBUSY_FLG = false;
        // The commands follow the mode: Send must not take a received message for a new mail. The listing
        // that follows shows its own message.
        inboxmode::g_setForListing = true;
        SetEMailMode();
        inboxmode::g_setForListing = false;
    }
    email->Text3_4->setReadOnly(true);
    email->MailMsgIndex = 0;
    email->MailGridOffsetSet = false;
    email->MailListing = true;
    if (!G().SUPPRESSEVENTS_FLG) {
        if (email->MailSessionID != -1) mailSession().signOff();
        email->MailSessionID = -1;
        // A user's Receive always fetches, also in unread mode.
        email->MailMsgCount = 0;
    }
    guarded([&] { ListMessages(); });
    email->MailListing = false;
}

bool Kolvanex1::ListMessages() {
    FlexGrid* grid = email->MSFlexGrid1;
    email->MailGridOffset = 0;
    email->ReceivedAttachmentPath.clear();
    email->setUpdatesEnabled(false);
    int i = 1;
    bool ok = true;
    try {
        grid->clearContents();
        fitInboxColumns(grid);
        grid->setRowCount(EMPTY_LISTING_ROWS);
        setCell(grid, 0, 0, QStringLiteral("From"));
        setCell(grid, 0, 1, QStringLiteral("Subject"));
        email->HighlightedGridRow = 1;
        m_listingRow = true;
        struct RowDone {
            bool& flag;
            ~RowDone() { flag = false; }
        } rowDone{m_listingRow};
        while (FetchNextMessage()) {
            // One row a message: the grid grows past its first 500 rows.
            if (i >= grid->rowCount()) grid->setRowCount(i + 1);
            setCell(grid, i, 0, email->Text3_0->text());
            setCell(grid, i, 1, email->Text3_2->text());
            ++email->MailMsgIndex;
            ++i;
        }
    } catch (const KvError& e) {
        mailFailure(errorLine(e));
        ok = false;
    }
    email->setUpdatesEnabled(true);
    if (!ok) return false;
    if (i > 1) {
        grid->setRowCount(i);
        grid->setCurrentCell(i - 1, 0);
        HighlightGridRow();
        email->MailMsgIndex = i - 1;
        ShowCurrentMessage();
        if (!email->MailGridOffsetSet) {
            email->MailGridOffset = mailSession().count() - email->MailMsgCount;
            email->MailGridOffsetSet = true;
        }
        if (!rowVisible(grid, i - 1)) grid->scrollToItem(grid->item(i - 1, 0), QAbstractItemView::PositionAtTop);
    }
    if (!email->ReceivedAttachmentPath.isEmpty()) OpenRecvZipBtn_Click();
    return true;
}

bool Kolvanex1::FetchNextMessage() {
    mail::Session& session = mailSession();
    try {
        // The boxes stay the user's until a message is shown in them (ShowCurrentMessage keeps them aside).
        if (session.id() == 0 || session.id() != email->MailSessionID || session.needsSignOn(true)) {
            if (!session.signOnToReceive()) throw KvError(ERR_DIALOG_CANCEL, mailrules::SIGN_ON_CANCELLED);
            email->MailSessionID = session.id();
        }
        // Only a listing reads the inbox again: it fills the grid from what it read. A click on the first
        // row, or Next past the last, takes the message the row names from the listing the grid shows.
        if (email->MailMsgIndex == 0 && email->MailListing) {
            if (email->MailReadMode == QLatin1String("U") && email->MailMsgCount != 0) {
                ShowCurrentMessage();
                email->MailMsgCount = 0;
                return false;
            }
            email->MailMsgCount = 0;
            const bool unread = email->MailReadMode == QLatin1String("U");
            runMailReceive([unread](mail::Session& s) { s.fetch(unread, unread); });
            email->MailMsgCount = session.count();
            if (email->MailMsgCount == 0) email->MSFlexGrid1->clearContents();
        }
        if (email->MailMsgCount < 1 || email->MailMsgIndex >= email->MailMsgCount) return false;
        ShowCurrentMessage();
        ToolBarComp1->setEnabled(QStringLiteral("ID_Reply"), true);
        ToolBarComp1->setEnabled(QStringLiteral("ID_Forward"), true);
        return true;
    } catch (const KvError& e) {
        if (e.number() == ERR_INVALID_PROPERTY) {
            if (!email->MailListing)
                MsgBox(QStringLiteral("    End of E-Mail Messages"));
            ShowCurrentMessage();
            email->MailMsgIndex = 0;
            return false;
        }
        mailFailure(errorLine(e));
        return false;
    }
}

void Kolvanex1::ShowCurrentMessage() {
    mail::Session& session = mailSession();
    email->Label1[7]->show();
    email->setZipLabel(QStringLiteral("Attachment Path:"));
    email->Label1[8]->hide();
    email->DeleteMsgBtn->setEnabled(false);
    DisableAttachmentButtons();
    try {
        // Listing reads envelopes only; a message is read whole (and so marked read) when it is shown,
        // which while listing is only the last one.
        if (m_listingRow && email->MailMsgIndex < email->MailMsgCount) {
            const mail::ReceivedMessage& env = session.listed(email->MailMsgIndex);
            // What was written in send mode waits for the send mode; the boxes are the received message's now.
            email->keepSendDraft();
            email->Text3_0->setText(fromBoxText(env));
            email->Text3_2->setText(env.subject.left(mailrules::SUBJECT_LIMIT));
            m_lastListed = email->MailMsgIndex;
            return;
        }
        // Past the end the message met last stays current: after a listing, the last one listed.
        const int wanted = email->MailMsgIndex < email->MailMsgCount ? email->MailMsgIndex : m_lastListed;
        m_lastListed = -1;
        if (wanted >= 0 && wanted < session.count())
            runMailReceive([wanted](mail::Session& s) { s.select(wanted); });
        // No message read yet: the boxes keep what they show.
        if (session.currentIndex() < 0) return;
        const mail::ReceivedMessage& m = session.current();
        email->keepSendDraft();
        email->setZipBox(QString());
        email->Text3_0->setText(fromBoxText(m));
        email->Text3_1->setPlainText(m.to.left(mailrules::TO_BOX_LIMIT));
        email->Text3_2->setText(m.subject.left(mailrules::SUBJECT_LIMIT));
        email->Text3_3->setPlainText(m.text);
        email->Label1[5]->setText(
            m.received.isValid() ? QLocale::system().toString(m.received, QLocale::ShortFormat) : QString());
        email->Label1[5]->show();
        WKSENTRECVD = QStringLiteral("R");
        email->DeleteMsgBtn->setEnabled(true);
        email->List5->clear();
        email->ReceivedAttachmentPath.clear();
        if (m.errorNumber != 0) MsgBox(QStringLiteral("Error - %1 - %2").arg(m.errorNumber).arg(m.errorText));
        // A file of the message that could not be saved (a full disk) is named, never dropped unsaid.
        if (!m.unsaved.isEmpty())
            MsgBox(QStringLiteral("Error - %1 - %2 - ").arg(m.unsavedError).arg(errorDescription(m.unsavedError)) +
                   m.unsaved.join(QStringLiteral(", ")));
        if (m.attachments.isEmpty()) return;
        email->ReceivedAttachmentPath = m.attachments.first().trimmed();
        email->setZipBox(email->ReceivedAttachmentPath);
        EnableAttachmentButtons();
        // A zip's box names the folder it unpacks into; any other file's box names the file as saved.
        if (GetFileExt(email->ReceivedAttachmentPath) == QLatin1String("ZIP"))
            email->setZipBox(G().PROGRAM_PATH + QStringLiteral("/Attachments/") +
                             QFileInfo(email->ReceivedAttachmentPath).fileName());
        email->Label1[8]->show();
        email->setZipLabel(QStringLiteral("Path:"));
        email->OpenRecvZipBtn->setEnabled(true);
        if (GetFileExt(email->ReceivedAttachmentPath) == QLatin1String("ZIP") &&
            !QFileInfo::exists(email->ReceivedAttachmentPath))
            runMailReceive([](mail::Session& s) { s.fetchAttachments(); });
    } catch (const KvError& e) {
        if (e.number() == mail::Session::ERR_SIGNED_OFF) {
            // Nothing of another message stays in the boxes (what the user wrote there stays his); the user
            // may sign on and list again.
            if (email->ShowsReceived) {
                email->Text3_0->clear();
                email->Text3_1->clear();
                email->Text3_2->clear();
                email->Text3_3->clear();
                email->List5->clear();
                email->setZipBox(QString());
            }
            email->Label1[5]->setText(QString());
            email->ReceivedAttachmentPath.clear();
            offerSignOnAgain(e.description());
            return;
        }
        if (e.number() == mail::Session::ERR_MESSAGE_GONE) {
            messageGone();
            return;
        }
        // The fields shown so far stay; a message that cannot be read says so.
        if (e.number() != ERR_INVALID_PROPERTY) mailFailure(errorLine(e));
    }
}

void inboxmode::showReceivedAgain(Kolvanex1& w) {
    EMailPanel* email = w.email;
    if (email->ShowsReceived) return;
    mail::Session& session = w.mailSession();
    FlexGrid* grid = email->MSFlexGrid1;
    const int shown = session.currentIndex();
    const int row = shown + 1 - email->MailGridOffset;
    if (shown >= 0 && shown < session.count() && session.current().read && row >= 1 && row < grid->rowCount()) {
        email->MailMsgIndex = shown;
        w.ShowCurrentMessage();
        if (!email->ShowsReceived) return;
        w.ToolBarComp1->setEnabled(QStringLiteral("ID_Reply"), true);
        w.ToolBarComp1->setEnabled(QStringLiteral("ID_Forward"), true);
        grid->setCurrentCell(row, 0);
        w.HighlightGridRow();
        return;
    }
    // Nothing received is shown: no row stands for it and there is nothing to answer.
    const Globals& g = G();
    if (email->HighlightedGridRow >= 1 && email->HighlightedGridRow < grid->rowCount())
        for (int c = 0; c < 2; ++c) paintCell(grid, email->HighlightedGridRow, c, g.LISTBACK_COLOR, g.LISTTEXT_COLOR);
    w.ToolBarComp1->setEnabled(QStringLiteral("ID_Reply"), false);
    w.ToolBarComp1->setEnabled(QStringLiteral("ID_Forward"), false);
}

void Kolvanex1::offerSignOnAgain(const QString& why) {
    if (!m_mailClosing &&
        MsgBox(why + QStringLiteral(".\nDo You want to Sign On again and Receive the E-Mail Messages?"), dialogs::YesNo) ==
            dialogs::AnswerYes)
        QTimer::singleShot(0, this, [this] { ReceiveFirst(); });
}

void Kolvanex1::messageGone() {
    mailFailure(mail::Session::MESSAGE_GONE_TEXT);
    QTimer::singleShot(0, this, [this] {
        if (m_mailClosing || m_mailWaiting || WKSENTRECVD != QLatin1String("R")) return;
        // A listing that reads the inbox again, as after a Delete, unread mode included.
        email->MailMsgCount = 0;
        G().SUPPRESSEVENTS_FLG = true;
        ReceiveFirst();
        G().SUPPRESSEVENTS_FLG = false;
    });
}

void Kolvanex1::mailFailure(const QString& text) {
    if (!m_mailClosing) MsgBox(text);
}

void Kolvanex1::ReceiveNext() {
    if (!ToolBarComp1->state(STATUS_TOOL)) {
        TOOLBARBUSY_FLG = true;
        guarded([&] { ToolBarComp1->setState(STATUS_TOOL, true); });
        TOOLBARBUSY_FLG = false;
        // The commands follow the mode: Send must not take a received message for a new mail. The listing
        // that follows shows its own message.
        inboxmode::g_setForListing = true;
        SetEMailMode();
        inboxmode::g_setForListing = false;
    }
    FlexGrid* grid = email->MSFlexGrid1;
    if (grid->rowCount() == 2 && cellText(grid, 1, 1).trimmed().isEmpty()) {
        G().SUPPRESSEVENTS_FLG = true;
        ReceiveFirst();
        G().SUPPRESSEVENTS_FLG = false;
    }
    ++email->MailMsgIndex;
    if (email->MailMsgIndex >= email->MailMsgCount) {
        MsgBox(QStringLiteral("       End of Messages"));
        email->MailMsgIndex = 0;
    }
    FetchNextMessage();
    if (email->MailMsgIndex + 1 < grid->rowCount()) {
        grid->setCurrentCell(email->MailMsgIndex + 1, qMax(0, grid->currentColumn()));
        HighlightGridRow();
        if (!rowVisible(grid, email->MailMsgIndex + 1))
            grid->scrollToItem(grid->item(email->MailMsgIndex + 1, 0), QAbstractItemView::PositionAtTop);
        if (!email->ReceivedAttachmentPath.isEmpty()) OpenRecvZipBtn_Click();
    }
}

void Kolvanex1::MSFlexGrid1_Click() {
    if (G().SUPPRESSEVENTS_FLG) return;
    email->LastClickedControl = QStringLiteral("MSFlexGrid1");
    FlexGrid* grid = email->MSFlexGrid1;
    if (WKSENTRECVD == QLatin1String("R") && grid->currentRow() >= 1) {
        email->MailMsgIndex = grid->currentRow() - 1 + email->MailGridOffset;
        FetchNextMessage();
        HighlightGridRow();
    }
    if (!email->ReceivedAttachmentPath.isEmpty()) OpenRecvZipBtn_Click();
}

// ---- Deleting ----

void Kolvanex1::DeleteMsgBtn_Click() {
    if (WKSENTRECVD != QLatin1String("R")) return;
    if (!dialogs::askToReplace(QStringLiteral("Do You want to Delete the Message from your E-Mail InBox?"),
                               dialogs::Question))
        return;
    auto remove = [&] {
        runMailReceive([this](mail::Session& s) {
            // Only the message that was selected: a failed select deletes nothing.
            s.select(email->MailMsgIndex);
            if (!email->ReceivedAttachmentPath.isEmpty()) s.deleteCurrentAttachment();
            s.deleteCurrent();
        });
    };
    try {
        if (email->MailMsgIndex < email->MailMsgCount) {
            remove();
        } else if (email->MailMsgIndex == email->MailMsgCount) {
            email->MailMsgIndex = email->MSFlexGrid1->currentRow() - 1 + email->MailGridOffset;
            FetchNextMessage();
            remove();
        }
    } catch (const KvError& e) {
        mailFailure(errorLine(e));
    }
    G().SUPPRESSEVENTS_FLG = true;
    ReceiveFirst();
    G().SUPPRESSEVENTS_FLG = false;
}

// ---- Answers ----

namespace {
struct AnswerStart {
    QString to, subject, text;
    bool operator==(const AnswerStart&) const = default;
};
} // namespace

void Kolvanex1::answerMessage(bool reply) {
    mail::Session& session = mailSession();
    if (session.count() == 0) return;
    // Signed off (Stop current E-Mail Session, a failed send): the user is told and may sign on again.
    if (session.id() == 0) {
        offerSignOnAgain(QStringLiteral("The Mail Session was Signed Off"));
        return;
    }
    // The shown message stays in the tab: the answer is written in the dialog.
    mail::OutgoingMessage m;
    // The message in question must be current; one retry when it is not, then the error.
    for (int attempt = 0;; ++attempt) {
        try {
            // The shown message is answered; after a listing the index stands one past the last.
            const int wanted = email->MailMsgIndex < session.count() ? email->MailMsgIndex : session.currentIndex();
            if ((reply || attempt > 0) && wanted >= 0 && session.currentIndex() != wanted)
                runMailReceive([wanted](mail::Session& s) { s.select(wanted); });
            if (session.currentIndex() < 0) throw KvError(ERR_NO_CURRENT_MESSAGE, QStringLiteral("No current message"));
            m = reply ? session.composeReply() : session.composeForward();
            // A forward carries the message's files: gone from the work folder (another copy of the
            // program empties it at its start), they are fetched again.
            if (!reply && m.attachments.size() < session.current().attachments.size()) {
                try {
                    runMailReceive([](mail::Session& s) { s.fetchAttachments(); });
                } catch (const KvError&) {
                    // What could not be fetched again is said below, before anything goes.
                }
                m = session.composeForward();
            }
            break;
        } catch (const KvError& e) {
            if (e.number() == ERR_NO_CURRENT_MESSAGE && attempt == 0) continue;
            if (e.number() == mail::Session::ERR_SIGNED_OFF) offerSignOnAgain(e.description());
            else if (e.number() == mail::Session::ERR_MESSAGE_GONE) messageGone();
            else mailFailure(errorLine(e));
            return;
        }
    }
    // A forward that cannot carry every file of the message says which are missing before anything goes.
    if (!reply) {
        const mail::ReceivedMessage& shown = session.current();
        QStringList missing = shown.unsaved;
        for (const QString& f : shown.attachments)
            if (!m.attachments.contains(f)) missing << QFileInfo(f).fileName();
        if (!missing.isEmpty() &&
            !dialogs::askToReplace(QStringLiteral("The Attachments cannot be Forwarded - they are no longer there: ") +
                                       missing.join(QStringLiteral(", ")) +
                                       QStringLiteral(". Do you want to Forward the Message without them?"),
                                   dialogs::Question))
            return;
    }
    // A dialog closed without sending keeps what was typed for the next answer of its kind to this message.
    const mail::ReceivedMessage& answered = session.current();
    const QString draftKey = (reply ? QStringLiteral("R\n") : QStringLiteral("F\n")) + answered.uid +
                             QLatin1Char('\n') + answered.messageId;
    if (const auto kept = email->AnswerDrafts.constFind(draftKey); kept != email->AnswerDrafts.cend()) {
        m.to = kept->to;
        m.subject = kept->subject;
        m.text = kept->text;
    }
    MailSend1 dialog(this);
    dialog.ToBox->setText(m.to);
    dialog.SubjectBox->setText(m.subject);
    dialog.MessageBox->setPlainText(m.text);
    for (const QString& a : std::as_const(m.attachments)) dialog.Attachments->addItem(QFileInfo(a).fileName());
    const AnswerStart start{dialog.ToBox->text(), dialog.SubjectBox->text(), dialog.MessageBox->toPlainText()};
    // The dialog comes back with what was typed until the answer goes or the user cancels it.
    for (;;) {
        if (dialogs::execModal(dialog) != QDialog::Accepted) {
            const AnswerStart now{dialog.ToBox->text(), dialog.SubjectBox->text(), dialog.MessageBox->toPlainText()};
            // An answer typed and not sent is asked about; it is kept for the next answer all the same.
            if (!(now == start) &&
                !dialogs::askToReplace(QStringLiteral("The Answer has not been Sent. Do you want to Close it? (It is "
                                                      "kept for your next Reply or Forward of this Message.)"),
                                       dialogs::Question))
                continue;
            // Closed as it opened: nothing new to keep (an answer kept before stays kept).
            if (!(now == start)) email->AnswerDrafts.insert(draftKey, {now.to, now.subject, now.text});
            return;
        }
        m.to = dialog.ToBox->text().trimmed();
        m.subject = dialog.SubjectBox->text();
        m.text = dialog.MessageBox->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // Every address of the line gets the answer (a Reply-To may name several).
        const QStringList to = mailrules::addressListLines(m.to);
        if (to.isEmpty()) {
            MsgBox(QStringLiteral("You must Enter a Send To Address"));
            continue;
        }
        const auto bad = std::find_if(to.cbegin(), to.cend(), [](const QString& a) { return !mail::parseRecipient(a); });
        if (bad != to.cend()) {
            MsgBox(QStringLiteral("Invalid E-Mail Address - ") + *bad);
            continue;
        }
        // The answer goes out through the send half (the outgoing server needs its own sign-on data).
        if (session.needsSignOn(false) && !session.signOn()) continue;
        mail::SendReport report;
        for (int attempt = 0;; ++attempt) {
            QList<mail::OutgoingMessage> each;
            for (const QString& address : to) {
                mail::OutgoingMessage one = m;
                one.to = address;
                one.from = session.fromAddress();
                each << one;
            }
            try {
                runMailWaiting(session.account().outgoing, [&] { report = session.send(each); });
            } catch (const KvError& e) {
                report.reason = e.description();
            }
            if (!report.loginRefused || attempt >= 3) break;
            if (!session.signOn(QStringLiteral("The Mail Server refused the Login - ") + report.reason)) break;
            email->MailSessionID = session.id();
        }
        // A close that waited for the send asks only about an answer that did not go, which it keeps.
        if (report.ok) email->AnswerDrafts.remove(draftKey);
        if (m_mailClosing) {
            if (!report.ok)
                email->AnswerDrafts.insert(draftKey, {dialog.ToBox->text(), dialog.SubjectBox->text(),
                                                      dialog.MessageBox->toPlainText()});
            return;
        }
        if (report.ok) {
            MsgBox(QStringLiteral("EMail and Files Successfully Sent to E-Mail Program"));
            return;
        }
        QString text = QStringLiteral("EMail Did Not Send Successfully\n");
        if (!report.sent.isEmpty()) text += QStringLiteral("Sent to: ") + report.sent.join(QStringLiteral(", ")) + QLatin1Char('\n');
        MsgBox(text + report.reason);
    }
}

void Kolvanex1::ReplyMessage() {
    answerMessage(true);
}

void Kolvanex1::ForwardMessage() {
    answerMessage(false);
}

} // namespace kv
