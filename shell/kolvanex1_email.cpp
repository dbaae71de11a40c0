// The e-mail tab's commands: opening the tab and its modes, attachments and the zip file, sending with
// the send history, and the zip menu's packing and unpacking.
#include "shell/kolvanex1.h"
#include "shell/inboxmode.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "mail/emailrules.h"
#include "mail/mailkept.h"
#include "mail/maildialogs.h"
#include "platform/widgets/designform.h"
#include "platform/widgets/shownnames.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/dialogs/waiting.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "browse/select1.h"
#include "platform/widgets/flexgrid.h"
#include "platform/system/logclock.h"
#include "platform/files/pathinside.h"
#include "platform/files/textfile.h"
#include "platform/mail/mail.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "platform/files/zip.h"
#include "core/modalhelp.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "core/receivedfiles.h"
#include "core/typedplace.h"
#include "platform/files/shownname.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace kv {

namespace {

const QString STATUS_TOOL = QStringLiteral("ID_EMailStatus");

QString errorText(const KvError& e) {
    return QStringLiteral("Error - %1 - %2").arg(e.number()).arg(e.description());
}

// The members an unpacking left out, a name borne by several members said as such.
QStringList notUnzipped(const ZipArchiver::ExtractResult& result) {
    QStringList names = result.refused;
    for (const QString& name : result.twice) names << name + QStringLiteral(" (named twice in the Zip File)");
    return names;
}

// The folder below the program folder that the program empties: the received mail's files go at start and
// at exit, stale undo snapshots at start.
QString programTempFolder() {
    return G().PROGRAM_PATH + QStringLiteral("/Temp");
}

// The program's mail work files: the received attachments, the zips of the mails sent.
QString mailWorkFolder() {
    return G().PROGRAM_PATH + QStringLiteral("/Temp/Mail");
}

// A new zip path for a mail's files in a new folder of the mail work files, named as the default zip
// after the first file.
QString newMailWorkZip(const QString& firstFile) {
    const QString work = mailWorkFolder();
    if (!QFileInfo(work).isDir()) mail::resetAttachmentFolder(work);
    QByteArray folder = QFile::encodeName(work + QStringLiteral("/Send-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS) + QStringLiteral(" - ") + work);
    return QFile::decodeName(folder) + QLatin1Char('/') +
           QFileInfo(mailrules::defaultZipName(G().PROGRAM_PATH, firstFile)).fileName();
}

// Every file below a folder, as full paths sorted by their path inside it.
QStringList filesBelow(const QString& folder) {
    QStringList inside;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) inside << QDir(folder).relativeFilePath(it.next());
    inside.sort();
    for (QString& f : inside) f.prepend(folder + QLatin1Char('/'));
    return inside;
}

// A folder received mail was unpacked into stays received in later runs; a list that cannot keep it is said.
void rememberReceivedFolder(const QString& folder) {
    try {
        received::rememberFolder(folder);
    } catch (const KvError& e) {
        MsgBox(errorText(e));
    }
}

// The folders an unpacking makes for itself, taken back, every level, unless it succeeds.
class MadeFolders {
  public:
    // Makes `path` with every missing level above it; false when it cannot.
    bool make(const QString& path) {
        QStringList missing;
        for (QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
             !QFileInfo(p).exists() && !QFileInfo(p).isSymLink() && p != QLatin1String("/"); p = QFileInfo(p).path())
            missing.prepend(p);
        for (const QString& p : std::as_const(missing)) {
            if (!QDir().mkdir(p)) return false;
            m_made.prepend(p);
        }
        return true;
    }
    void keep() { m_made.clear(); }
    // Deepest first; a folder that holds anything stays.
    ~MadeFolders() {
        for (const QString& p : std::as_const(m_made)) QDir().rmdir(p);
    }

  private:
    QStringList m_made;
};

// The folders an unpacking made below its new folder, when it wrote no file into them: deepest first,
// never through a link; a folder that holds anything stays.
void removeEmptyFolders(const QString& folder) {
    for (const QFileInfo& sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!sub.isSymLink()) removeEmptyFolders(sub.absoluteFilePath());
    QDir().rmdir(folder);
}

// Sets tool states and texts without their clicks reaching the dispatch.
struct ToolBusy {
    explicit ToolBusy(Kolvanex1& w) : m_w(w) { m_w.TOOLBARBUSY_FLG = true; }
    ~ToolBusy() { m_w.TOOLBARBUSY_FLG = false; }
    Kolvanex1& m_w;
};

// The file chosen in the open dialog; empty when the user cancelled or the dialog failed.
QString chosenOpenFile(dialogs::CommonDialog& dialog) {
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
        return dialog.FileName;
    } catch (...) {
        return QString();
    }
}

} // namespace

mail::Session& Kolvanex1::mailSession() {
    if (!m_mailSession) {
        m_mailSession = std::make_unique<mail::Session>();
        m_mailSession->askLogon = [](mail::LogonRequest& r) { return MailLogon1::ask(r); };
        m_mailSession->tell = [](const QString& text) { MsgBox(text); };
    }
    m_mailSession->fallbackAddress = G().FROM_ADDRESS;
    m_mailSession->attachmentFolder = mailWorkFolder();
    received::addFolder(m_mailSession->attachmentFolder);
    return *m_mailSession;
}

// ---- The tab and its modes ----

void Kolvanex1::SendEMailBtn_Click() {
    Globals& g = G();
    try {
        if (WKSENTRECVD == QLatin1String("S") && !g.THUMBMODE_FLG) {
            if (!g.CURFILE_PATH.trimmed().isEmpty()) CURFILE_EXT = GetFileExt(g.CURFILE_PATH);
            if (CURFILE_EXT.trimmed().isEmpty()) {
                g.CURFILE_PATH.clear();
                return;
            }
        }
        if (WKSENTRECVD == QLatin1String("S")) {
            {
                ToolBusy busy(*this);
                ToolBarComp1->setState(STATUS_TOOL, false);
            }
            // The file joins what was written in send mode, not a shown received message's list; the send
            // mode below gives the boxes back.
            if (g.SENDFILE_MODE == QLatin1String("C") && !g.CURFILE_PATH.isEmpty()) email->addSendFile(g.CURFILE_PATH);
            if (g.SENDFILE_MODE == QLatin1String("S") && !g.CURFILE_PATH.isEmpty()) email->addSendFile(g.CURFILE_PATH);
            g.SENDFILE_MODE = QStringLiteral("P");
        }
        if (WKSENTRECVD == QLatin1String("R")) {
            ToolBusy busy(*this);
            ToolBarComp1->setState(STATUS_TOOL, true);
        }
        SetEMailMode();
        TabStrip1->selectTab(QStringLiteral("EMail"));
        if (email->isVisible()) email->Text3_1->setFocus();
    } catch (...) {
        // Any failure ends the command; the send mode is reset below.
    }
    g.SENDFILE_MODE = QStringLiteral("P");
}

void Kolvanex1::SetEMailMode() {
    TOOLBARBUSY_FLG = true;
    const bool receive = ToolBarComp1->state(STATUS_TOOL);
    if (receive) {
        guarded([&] { WKSENTRECVD = QStringLiteral("R"); });
        guarded([&] { ToolBarComp1->setCaption(STATUS_TOOL, QStringLiteral(" - Receive Mode -")); });
        for (const char* id : {"ID_Send", "ID_EMailSelect", "ID_ThroughOutlookExp"})
            guarded([&] { ToolBarComp1->setEnabled(QLatin1String(id), false); });
        for (const char* id : {"ID_Reply", "ID_Forward"})
            guarded([&] { ToolBarComp1->setEnabled(QLatin1String(id), true); });
        guarded([&] { email->DeleteMsgBtn->setEnabled(true); });
        guarded([&] { email->OpenFileAttBtn->setEnabled(false); });
        guarded([&] { email->ClearAtthBtn->setEnabled(false); });
        guarded([&] { email->CHKOMITZIP->setEnabled(false); });
        guarded([&] { email->Text3_4->setReadOnly(true); });
        // The boxes show the received message the grid highlights, or nothing is highlighted and there is
        // nothing to answer: never the mail being written under a highlighted row.
        if (!inboxmode::g_setForListing) guarded([&] { inboxmode::showReceivedAgain(*this); });
    } else {
        guarded([&] { WKSENTRECVD = QStringLiteral("S"); });
        guarded([&] { ToolBarComp1->setCaption(STATUS_TOOL, QStringLiteral(" - Send Mode -")); });
        for (const char* id : {"ID_Send", "ID_EMailSelect", "ID_ThroughOutlookExp"})
            guarded([&] { ToolBarComp1->setEnabled(QLatin1String(id), true); });
        for (const char* id : {"ID_Reply", "ID_Forward"})
            guarded([&] { ToolBarComp1->setEnabled(QLatin1String(id), false); });
        guarded([&] { email->DeleteMsgBtn->setEnabled(false); });
        guarded([&] { email->OpenFileAttBtn->setEnabled(true); });
        guarded([&] { email->ClearAtthBtn->setEnabled(true); });
        guarded([&] { email->CHKOMITZIP->setEnabled(true); });
        // The zip box is the user's again: the send writes the zip where it says.
        guarded([&] { email->Text3_4->setReadOnly(false); });
        // What a shown message's attachment put up goes with the receive mode.
        guarded([&] { email->Label1[8]->hide(); });
        guarded([&] { email->setZipLabel(QStringLiteral("Attachment Path:")); });
        // A received message shown meanwhile gives every box back to what was written in send mode (the
        // zip box names the mail's zip again, not a received file). Otherwise the boxes are as the user
        // left them: the favourites come only into an empty To box or one that still holds them as put
        // there, never in place of a typed address.
        if (!email->ShowsReceived && email->toBoxUntouched()) guarded([&] { LoadEMailAddressFields(); });
        guarded([&] { email->restoreSendDraft(); });
        guarded([&] { showSendingAddress(); });
        guarded([&] {
            if (email->isVisible()) email->Text3_1->setFocus();
        });
    }
    TOOLBARBUSY_FLG = false;
}

void Kolvanex1::showSendingAddress() {
    // The From box of a mail being written names the address the mail goes out from.
    if (!email->ShowsReceived) email->Text3_0->setText(mailSession().sendingAddress());
}

void Kolvanex1::ToggleReadAllUnread() {
    ToolBusy busy(*this);
    const QString id = QStringLiteral("ID_ReadAll-UnRead");
    if (ToolBarComp1->state(id)) {
        ToolBarComp1->setCaption(id, QStringLiteral("UnRead Only"));
        email->MailReadMode = QStringLiteral("U");
    } else {
        email->MailReadMode = QStringLiteral("A");
        ToolBarComp1->setCaption(id, QStringLiteral("Read All E-Mail"));
    }
}

void Kolvanex1::ToggleOutlookView() {
    ToolBusy busy(*this);
    const QString id = QStringLiteral("ID_ThroughOutlookExp");
    if (ToolBarComp1->state(id)) {
        ToolBarComp1->setCaption(id, QStringLiteral("View in Send Dialog"));
        email->SendWithClientDialog = true;
    } else {
        email->SendWithClientDialog = false;
        ToolBarComp1->setCaption(id, QStringLiteral("Send without Send Dialog"));
    }
}

void Kolvanex1::Text3_Click(int index) {
    email->LastClickedControl = QStringLiteral("Text3");
    email->LastClickedTextIndex = index;
}

void Kolvanex1::Text3_DblClick(int index) {
    Text3_Click(index);
    try {
        QString selected;
        if (index == 1) selected = email->Text3_1->textCursor().selectedText();
        else if (index == 3) selected = email->Text3_3->textCursor().selectedText();
        else if (auto* box = qobject_cast<QLineEdit*>(email->findChild<QLineEdit*>(QStringLiteral("Text3(%1)").arg(index))))
            selected = box->selectedText();
        if (mailrules::looksLikeLink(selected)) OpenSelectedLink();
    } catch (...) {
        // A failed double-click ends silently.
    }
}

void Kolvanex1::OpenSelectedLink() {
    if (email->LastClickedControl != QLatin1String("Text3") || email->LastClickedTextIndex != 3) return;
    QString selected = email->Text3_3->textCursor().selectedText().trimmed();
    if (!mailrules::looksLikeLink(selected)) return;
    if (selected.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) selected.prepend(QStringLiteral("http://"));
    const QUrl url(selected, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web and ftp addresses open: a link never picks a program by its ending.
    if (!url.isValid() || url.host().isEmpty()) return;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QApplication::clipboard()->setText(selected);
        DisplayImage(url.toString());
    } else if (scheme == QLatin1String("ftp")) {
        QApplication::clipboard()->setText(selected);
        if (!QDesktopServices::openUrl(url))
            MsgBox(QStringLiteral("Error - 75 - No Program Opens ") + url.toString());
    }
}

void Kolvanex1::MailAccount_Click() {
    // Never under a running mail step: its OK signs the session off.
    if (m_mailWaiting) return;
    // The next send or receive signs on with the changed account.
    try {
        if (mailSession().editAccount()) email->MailSessionID = -1;
    } catch (const KvError& e) {
        // Signed off all the same: the next command signs on afresh.
        email->MailSessionID = -1;
        MsgBox(errorText(e));
    }
    guarded([&] { showSendingAddress(); });
}

void Kolvanex1::ExitEMailBtn_Click() {
    if (email->MailSessionID != -1) mailSession().signOff();
    email->MailSessionID = -1;
}

void Kolvanex1::SetEMailHelpContext(int nContext) {
    for (QWidget* w : std::initializer_list<QWidget*>{email->Text3_0, email->Text3_1, email->Text3_2, email->Text3_3,
                                                      email->Text3_4, email->List5, email->EMailHelpBtn,
                                                      static_cast<QWidget*>(email->MSFlexGrid1)})
        if (w) w->setProperty("HelpContextID", nContext);
}

void Kolvanex1::ShowEMailHelp() {
    if (WKSENTRECVD == QLatin1String("S")) SetEMailHelpContext(15);
    else if (WKSENTRECVD == QLatin1String("R")) SetEMailHelpContext(43);
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    ToolBarComp1->setEnabled(contents, false);
    if (email->List5->isVisible()) email->List5->setFocus();
    int topic = contextTopic(email->List5->isVisible() ? email->List5 : QApplication::focusWidget());
    if (topic == 0) topic = email->List5->property("HelpContextID").toInt();
    if (topic == 0) topic = 15;
    try {
        help::showTopic(helpFilePath(), topic);
    } catch (const KvError& e) {
        MsgBox(e.description());
    }
    ToolBarComp1->setEnabled(contents, true);
}

// ---- Attachments and the zip file ----

void Kolvanex1::EnableAttachmentButtons() { email->EnableAttachmentButtons(); }
void Kolvanex1::DisableAttachmentButtons() { email->DisableAttachmentButtons(); }

void Kolvanex1::OpenFileAttBtn_Click() {
    dialogs::CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Select File Name to Send as an Attachment");
    dialog.DefaultExt = QStringLiteral(".*");
    dialog.Filter = QStringLiteral("All Files | *.*");
    const QString chosen = chosenOpenFile(dialog);
    if (chosen.trimmed().isEmpty()) return;
    // A file the send could not read is refused now, while the user can still choose another.
    const QFileInfo info(chosen);
    if (!info.exists()) {
        MsgBox(errorText(KvError(ERR_FILE_NOT_FOUND, errorDescription(ERR_FILE_NOT_FOUND) + QStringLiteral(" - ") + chosen)));
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        MsgBox(QStringLiteral("Invalid File Selection"));
        return;
    }
    try {
        email->List5->addItem(chosen);
        if (email->List5->count() == 1) SetDefaultZipName();
        EnableAttachmentButtons();
        email->OpenRecvZipBtn->setEnabled(false);
    } catch (const KvError& e) {
        if (e.number() != ERR_FILE_NOT_FOUND && e.number() != 20010) MsgBox(QStringLiteral("Invalid File Selection"));
    }
}

void Kolvanex1::SetDefaultZipName() {
    if (email->List5->count() == 0) return;
    // The zip the program names for the mail is one of its mail work files, as the explorer's send makes
    // it: never a file of the program's own folders, never one an earlier mail left there.
    QString zip;
    try {
        zip = newMailWorkZip(email->List5->item(0)->text());
    } catch (const KvError&) {
        return; // a path or access failure ends silently: the send makes its own zip then
    }
    email->ZipFilePath.clear();
    email->setZipBox(zip);
    email->ZipFilePath = email->Text3_4->text();
}

void Kolvanex1::ViewBtn_Click() {
    QListWidgetItem* item = email->List5->currentItem();
    if (email->List5->count() == 0 || !item || !item->isSelected()) return;
    guarded([&] {
        G().CURFILE_PATH = item->text();
        DisplayImage(item->text());
    });
}

void Kolvanex1::DeleteEMailBtn_Click() {
    if (email->SendHistoryShown) return;
    const int row = email->List5->currentRow();
    if (row < 0 || row >= email->List5->count() || !email->List5->item(row)->isSelected()) return;
    delete email->List5->takeItem(row);
}

void Kolvanex1::ClearAtthBtn_Click() {
    if (email->SendHistoryShown) email->List6->clear();
    else email->List5->clear();
}

void Kolvanex1::List5_Click() {
    email->LastClickedControl = QStringLiteral("List5");
    if (QListWidgetItem* item = email->List5->currentItem(); item && email->List5->count() > 0)
        email->List5->setToolTip(shownname::escaped(item->text()));
}

void Kolvanex1::List5_Drop(const QStringList& paths) {
    // While a received message is shown the file joins the mail being written, not the message's list.
    if (!paths.isEmpty()) email->addSendFile(paths.first());
}

QString Kolvanex1::CreateZipFile(const QStringList& names) {
    QListWidget* list = distribute->List9;
    QStringList files;
    for (int i = 0; i < list->count(); ++i) files << list->item(i)->text();
    if (files.isEmpty()) throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("No files to zip"));
    if (email->ZipFilePath.trimmed().isEmpty()) email->ZipFilePath = mailrules::zipBesideFile(files.first());
    const QString archive = email->ZipFilePath;
    // A zip never takes the place of one of the files it packs: refused before anything is written.
    for (const QString& member : std::as_const(files))
        if (pathinside::sameFile(member, archive)) {
            MsgBox(dialogs::runInputText(member, QStringLiteral("the Zip File")));
            return {};
        }
    // A folder is no zip file: said as such, never offered for replacing. A name that ends in "/" (or is
    // "." or "..") names a folder too, made or not: no zip is written under the folder's name.
    const QString archiveName = QFileInfo(archive).fileName();
    if (QFileInfo(archive).isDir() || archiveName.isEmpty() || archiveName == QLatin1String(".") ||
        archiveName == QLatin1String("..")) {
        MsgBox(QStringLiteral("Invalid Zip File - ") + dialogs::wholePath(archive) + QStringLiteral(" is a Folder"));
        return {};
    }
    // A file of that name is replaced only when the user says so; No keeps it as it is.
    const QFileInfo existing(archive);
    if ((existing.exists() || existing.isSymLink()) && !dialogs::askToReplace(dialogs::replaceFileText(archive)))
        return {};
    // The old archive is replaced only by a complete new one.
    zipWaiting(archive, files, names);
    return archive;
}

void Kolvanex1::OpenZipBtn_Click() {
    dialogs::CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Select Zip File Name and Location to Zip or UnZip");
    // The folder of the box's path, unless the program empties it (a received file's folder): then the
    // attachments' own folder.
    QString start = QFileInfo(typedplace::resolved(email->Text3_4->text())).absolutePath();
    if (email->Text3_4->text().trimmed().isEmpty() || !QFileInfo(start).isDir() || pathinside::liesWithin(start, programTempFolder()))
        start = G().PROGRAM_PATH + QStringLiteral("/Attachments");
    dialog.InitDir = start;
    dialog.DefaultExt = QStringLiteral("ZIP");
    dialog.Filter = QStringLiteral("Zip File | *.Zip");
    const QString chosen = chosenOpenFile(dialog);
    if (chosen.trimmed().isEmpty()) return;
    try {
        email->setZipBox(chosen);
        if (receivedGridRows() > 1 && !email->Text3_4->text().trimmed().isEmpty() &&
            !email->ReceivedAttachmentPath.trimmed().isEmpty())
            OpenRecvZipBtn_Click();
    } catch (const KvError& e) {
        if (e.number() != ERR_FILE_NOT_FOUND && e.number() != 20010) MsgBox(QStringLiteral("Invalid Zip File"));
    }
}

QString Kolvanex1::chosenReceivedAttachment() {
    if (QListWidgetItem* item = email->List5->currentItem(); item && item->isSelected() && !email->SendHistoryShown) {
        const QString path = item->text();
        if (!path.isEmpty() && mailSession().receivedAttachments().contains(path)) return path;
    }
    return email->ReceivedAttachmentPath;
}

void Kolvanex1::listReceivedAttachments() {
    mail::Session& session = mailSession();
    // The receive half fetches the message's attachments again when the first one is gone.
    if (!QFileInfo::exists(email->ReceivedAttachmentPath)) session.fetchAttachments();
    const QStringList paths = session.receivedAttachments();
    if (!paths.isEmpty()) {
        email->List5->clear();
        email->List5->addItems(paths);
    }
}

void Kolvanex1::OpenRecvZipBtn_Click() {
    // Nothing received, nothing to open: back in send mode the received path is gone (the boxes and the
    // list are the user's own, and a zip chosen there is the one the mail carries).
    const QString attachment = chosenReceivedAttachment();
    if (attachment.trimmed().isEmpty()) return;
    const QString ext = GetFileExt(attachment);
    // A message without a zip is not asked about one.
    const QStringList files = mailSession().receivedAttachments();
    const bool zipPresent = ext == QLatin1String("ZIP") || std::any_of(files.cbegin(), files.cend(), [this](const QString& f) {
                                return GetFileExt(f) == QLatin1String("ZIP");
                            });
    if (ext == QLatin1String("EML") || ext == QLatin1String("DAT") || ext == QLatin1String("MME") || !zipPresent) {
        // Nothing to unpack, so no question; the message's files are listed, whatever comes first.
        try {
            listReceivedAttachments();
        } catch (const KvError& e) {
            MsgBox(errorText(e));
        }
        return;
    }
    if (MsgBox(QStringLiteral("Attachments Present. Do you want to Open Zip File? (You can always Scan Zip File for "
                              "Computer Virus with your Anti-Virus Program and Open Zip File Later.)"),
               dialogs::YesNo) == dialogs::AnswerYes)
        OpenReceivedAttachment();
}

void Kolvanex1::OpenReceivedAttachment() {
    try {
        const QString typed = email->Text3_4->text();
        const QString z = typed.startsWith(QLatin1Char('~')) ? typedplace::resolved(typed) : typed;
        const QString ext = GetFileExt(z);
        if (ext == QLatin1String("ZIP")) {
            // A relative name would unpack into the working folder, the program's own.
            if (!z.startsWith(QLatin1Char('/'))) throw KvError(ERR_BAD_FILE_NAME, errorDescription(ERR_BAD_FILE_NAME));
            const QString archive = chosenReceivedAttachment();
            const QString target = mailrules::zipExtractFolder(z);
            // Files unpacked where the program empties would be gone at exit without a word.
            if (pathinside::liesWithin(target, programTempFolder())) {
                MsgBox(QStringLiteral("Cannot UnZip into the Program's Temporary Folder - ") + target);
                return;
            }
            MadeFolders made;
            if (!QFileInfo(target).isDir() && !made.make(target))
                throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
            ZipArchiver::ExtractResult result;
            try {
                result = unzipWaiting(archive, target);
            } catch (const KvError& e) {
                // The unpacking took back what it wrote; the folders made for it go as this ends.
                if (e.number() == ERR_DIALOG_CANCEL) return;
                throw;
            }
            if (result.written.isEmpty() && !notUnzipped(result).isEmpty()) {
                // Nothing came out: no empty folder stays to say otherwise.
                removeEmptyFolders(target);
                MsgBox(QStringLiteral("Zip File - ") + archive + QStringLiteral(" was not Unzipped\n") +
                       mailrules::refusedMembersText(notUnzipped(result)));
                return;
            }
            made.keep();
            received::addFiles(result.written);
            email->List5->clear();
            // Every file unpacked, those in the zip's own folders too.
            email->List5->addItems(filesBelow(target));
            if (const QStringList refused = notUnzipped(result); !refused.isEmpty())
                MsgBox(mailrules::refusedMembersText(refused));
            rememberReceivedFolder(target);
            return;
        }
        if (ext == QLatin1String("EML") || ext == QLatin1String("DAT") || ext == QLatin1String("MME")) {
            MsgBox(QStringLiteral("Cannot Open this File Type - Only Zip Files"));
            return;
        }
        listReceivedAttachments();
    } catch (const KvError& e) {
        MsgBox(errorText(e));
    }
}

void Kolvanex1::OpenTxtBtn_Click() {
    dialogs::CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Select Text File Name Add to Message Box");
    dialog.DefaultExt = QStringLiteral(".TXT");
    dialog.Filter = QStringLiteral("All Text Files | *.TXT;*.WRI;*.LST;*.BAT;*.BAK;*.SYS;*.DOS;*.MSG;*.URL;*.INI;"
                                   "*.LOG;*.HTM;*.HTML;*.SHTM;*.SHTML");
    const QString chosen = chosenOpenFile(dialog);
    if (chosen.trimmed().isEmpty()) return;
    const QFileInfo info(chosen);
    if (!info.exists()) return; // 53 ends silently
    if (info.size() >= 25000) {
        MsgBox(QStringLiteral("File Too Large to Load"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AppendTextFileToMessage(chosen);
    QApplication::restoreOverrideCursor();
}

bool Kolvanex1::AppendTextFileToMessage(const QString& path) {
    QStringList lines;
    try {
        // The one reader of a user's text: a FIFO or a device is refused at once, never waited on or read
        // without end.
        lines = textfile::readLines(path);
    } catch (const KvError& e) {
        MsgBox(QStringLiteral("%1 - %2").arg(e.number()).arg(e.description()));
        return false;
    }
    QString text;
    for (const QString& line : std::as_const(lines)) text += line + QLatin1Char('\n');
    mailkept::appendMessageText(*email, text);
    return true;
}

// ---- Sending and the history ----

void Kolvanex1::SendEMail() {
    email->Label1[5]->setText(QString());
    email->Label1[5]->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Arrow {
        ~Arrow() { QApplication::restoreOverrideCursor(); }
    } arrow;
    const QString to = email->toText();
    if (mailrules::recipientLines(to).isEmpty()) {
        MsgBox(QStringLiteral("You must Enter a Send To Address"));
        email->Text3_1->setFocus();
        return;
    }
    if (email->List5->count() > 0) {
        distribute->List9->clear();
        for (int i = 0; i < email->List5->count(); ++i) distribute->List9->addItem(email->List5->item(i)->text());
        if (!email->CHKOMITZIP->isChecked()) {
            // The zip is written where its box says (typed or chosen).
            // "~" is the home folder; any other relative name would lie in the working folder, the
            // program's own, and is refused.
            const QString typed = email->Text3_4->text();
            const QString box = typed.startsWith(QLatin1Char('~')) ? typedplace::resolved(typed) : typed;
            if (!box.trimmed().isEmpty() && !QFileInfo(box).isAbsolute()) {
                MsgBox(QStringLiteral("Invalid Zip File - ") + shownname::escaped(box));
                MsgBox(QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program"));
                return;
            }
            try {
                // Unless the user named a place, the mail's own zip is a work file of the program's, in
                // a folder of its own there: never beside the user's files, and never replacing anything.
                // A box that names such a zip of an earlier mail takes a new one.
                const bool ownPlace = box.trimmed().isEmpty() || pathinside::liesWithin(box, mailWorkFolder());
                email->ZipFilePath = ownPlace ? newMailWorkZip(email->List5->item(0)->text()) : box;
                // Kept at the user's word, the old archive must not go out in place of these files.
                if (CreateZipFile().isEmpty()) {
                    MsgBox(QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program"));
                    return;
                }
            } catch (const KvError& e) {
                // A stale or missing archive must not go out in place of the files. The user's Cancel of
                // the packing needs no report of its own.
                if (e.number() != ERR_DIALOG_CANCEL) MsgBox(errorText(e));
                MsgBox(QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program"));
                return;
            }
        }
    }
    const bool sent = SendMAPIMessage();
    // Marked sent before anything else: a close that waited for the send asks only about mail that did
    // not go (sent again after a No, it would arrive twice).
    if (sent) mailkept::markMailSent(*email);
    if (m_mailClosing) return;
    if (sent) {
        MsgBox(QStringLiteral("EMail and Files Successfully Sent to E-Mail Program"));
    } else {
        QString text = QStringLiteral("EMail and Files Did Not Send Successfully to E-Mail Program");
        if (!m_lastSendReport->sent.isEmpty())
            text += QStringLiteral("\nSent to: ") + m_lastSendReport->sent.join(QStringLiteral(", "));
        if (!m_lastSendReport->reason.isEmpty()) text += QLatin1Char('\n') + m_lastSendReport->reason;
        MsgBox(text);
    }
}

bool Kolvanex1::SendMAPIMessage() {
    *m_lastSendReport = {};
    mail::Session& session = mailSession();
    const QStringList lines = mailrules::recipientLines(email->toText());
    // What the send dialogs held: each dialog starts from the one before it, and a send that does not go
    // writes every line's address and the last subject and text back into the tab's boxes, so nothing
    // typed in any of them is lost.
    struct Edited {
        bool shown = false;
        QStringList to;
        QString subject, text;
    } edited{false, {}, email->Text3_2->text(), email->Text3_3->toPlainText()};
    for (const QString& line : lines) edited.to << line.trimmed();
    auto fail = [&](const QString& reason) {
        session.signOff();
        email->MailSessionID = -1;
        if (!reason.isEmpty()) m_lastSendReport->reason = reason;
        if (edited.shown) {
            if (edited.to.size() == 1) email->Text3_1->setPlainText(edited.to.first());
            else email->Text3_1->setPlainText(edited.to.join(QLatin1Char('\n')));
            email->Text3_2->setText(edited.subject);
            email->Text3_3->setPlainText(edited.text);
        }
        return false;
    };
    // Every line is checked before the first message goes.
    for (const QString& line : lines)
        if (!mail::parseRecipient(line.trimmed())) return fail(QStringLiteral("Invalid E-Mail Address - ") + line);
    if (lines.size() > 150) return fail(QStringLiteral("More than 150 Recipients"));
    if (session.id() != email->MailSessionID || session.id() == 0 || session.needsSignOn(false)) {
        if (!session.signOn()) return fail(mailrules::SIGN_ON_CANCELLED);
        email->MailSessionID = session.id();
        showSendingAddress();
    }
    QStringList files;
    for (int i = 0; i < email->List5->count(); ++i) files << email->List5->item(i)->text();
    QList<mail::OutgoingMessage> messages;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        mail::OutgoingMessage m;
        m.from = session.fromAddress();
        m.to = line.trimmed();
        m.subject = email->Text3_2->text();
        m.text = email->Text3_3->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (!files.isEmpty()) {
            if (email->CHKOMITZIP->isChecked()) {
                m.attachments = files;
            } else {
                m.attachments = {email->ZipFilePath};
                email->setZipBox(email->ZipFilePath);
            }
        }
        if (email->SendWithClientDialog) {
            MailSend1 dialog(this);
            dialog.ToBox->setText(m.to);
            dialog.SubjectBox->setText(edited.subject);
            dialog.MessageBox->setPlainText(edited.text);
            for (const QString& a : m.attachments) dialog.Attachments->addItem(QFileInfo(a).fileName());
            // The dialog comes back with what was typed until its address can be used or it is cancelled.
            for (;;) {
                const int answer = dialogs::execModal(dialog);
                edited.shown = true;
                edited.to[n] = dialog.ToBox->text();
                edited.subject = dialog.SubjectBox->text();
                edited.text = dialog.MessageBox->toPlainText();
                if (answer != QDialog::Accepted) return fail(QStringLiteral("Send Cancelled"));
                if (mail::parseRecipient(dialog.ToBox->text().trimmed())) break;
                MsgBox(QStringLiteral("Invalid E-Mail Address - ") + dialog.ToBox->text());
            }
            m.to = dialog.ToBox->text().trimmed();
            m.subject = dialog.SubjectBox->text();
            m.text = dialog.MessageBox->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        }
        messages << m;
    }
    WKSENTRECVD = QStringLiteral("S");
    mail::SendReport report;
    for (int attempt = 0;; ++attempt) {
        QList<mail::OutgoingMessage> batch = messages;
        for (mail::OutgoingMessage& m : batch) m.from = session.fromAddress();
        try {
            runMailWaiting(session.account().outgoing, [&] { report = session.send(batch); });
        } catch (const KvError& e) {
            report.reason = e.description();
        }
        if (!report.loginRefused || attempt >= 3) break;
        // A refused login asks again and the send starts over; nothing went out yet.
        if (!session.signOn(QStringLiteral("The Mail Server refused the Login - ") + report.reason)) break;
        email->MailSessionID = session.id();
    }
    *m_lastSendReport = report;
    // History for each message the server took, as the line was typed.
    const QDateTime when = logclock::now();
    // The address each message went to: the send dialog's, when it changed the line.
    for (int i = 0; i < report.sent.size() && i < lines.size(); ++i)
        for (const QString& file : files) email->List6->addItem(mailrules::historyLine(file, report.sent[i], when));
    if (!report.sent.isEmpty()) SaveSendLog();
    if (!report.ok) return fail(report.reason);
    guarded([&] { ToolBarComp1->setEnabled(QStringLiteral("ID_Reply"), false); });
    guarded([&] { ToolBarComp1->setEnabled(QStringLiteral("ID_Forward"), false); });
    return true;
}

void Kolvanex1::SaveSendLog() { email->SaveSendLog(); }
void Kolvanex1::LoadSendLog() { email->LoadSendLog(); }

void Kolvanex1::ViewLogBtn_Click() {
    auto picture = [&](const QString& file) {
        email->ViewLogBtn->setProperty("picture", file);
        design::loadButtonPictures(email, toolPictureFolder());
    };
    if (email->SendHistoryShown) {
        email->List5->show();
        email->List6->hide();
        picture(QStringLiteral("ViewPage.bmp"));
        email->ViewLogBtn->setToolTip(QStringLiteral("View Files Sent History"));
        email->OpenFileAttBtn->setEnabled(false);
        email->OpenRecvZipBtn->setEnabled(true);
        email->ViewBtn->setEnabled(true);
        email->SendHistoryShown = false;
    } else {
        email->List5->hide();
        email->List6->show();
        picture(QStringLiteral("Picture2.bmp"));
        email->ViewLogBtn->setToolTip(QStringLiteral("View Files Ready to be Sent"));
        email->OpenFileAttBtn->setEnabled(true);
        email->OpenRecvZipBtn->setEnabled(false);
        email->ViewBtn->setEnabled(false);
        email->SendHistoryShown = true;
    }
}

// ---- The zip menu and unzipping ----

void Kolvanex1::showSelectionModal() {
    UnloadModelessWindow(QStringLiteral("Select1"));
    Select1 select(this, this);
    dialogs::execModal(select);
}

void Kolvanex1::CreateZipFromSelection() {
    try {
        G().SELECT_MODE = QStringLiteral("Z");
        distribute->List9->clear();
        showSelectionModal();
        if (distribute->List9->count() == 0) return;
        dialogs::CommonDialog dialog;
        dialog.CancelError = true;
        dialog.DialogTitle = QStringLiteral("Select Folder and Enter New File Name");
        dialog.Filter = QStringLiteral("Zip File|*.Zip");
        dialog.FileMustExist = false; // the user types the new archive's name
        // Left alone it would start in the working folder, the program's own.
        dialog.InitDir = dialogs::newFileFolder();
        dialog.ShowOpen();
        const QString name = dialog.FileName.trimmed();
        if (name.isEmpty() || GetFileExt(name) != QLatin1String("ZIP")) return;
        email->ZipFilePath = name;
        if (const QString made = CreateZipFile(); !made.isEmpty())
            MsgBox(QStringLiteral("Zip File - ") + made + QStringLiteral(" was Created"));
    } catch (const KvError& e) {
        if (e.number() == ERR_DIALOG_CANCEL) return;
        MsgBox(errorText(e));
    } catch (...) {
    }
}

void Kolvanex1::UnzipFile() {
    const QString path = G().CURFILE_PATH;
    guarded([&] {
        if (MsgBox(QStringLiteral("Do You want to Un Zip File - ") + shownname::escaped(path) + QStringLiteral("? "), dialogs::YesNo) ==
            dialogs::AnswerYes) {
            if (ExtractZipFile()) {
                MsgBox(QStringLiteral("Zip File - ") + path + QStringLiteral(" was Unzipped"));
                if (!m_lastRefused.isEmpty()) MsgBox(mailrules::refusedMembersText(m_lastRefused));
                guarded([&] { SelectFilterEntry(35); });
                guarded([&] { RefreshExplorer(); });
            } else if (m_extractFolderExisted) {
                MsgBox(QStringLiteral("Error Unzipping File - ") + path + QStringLiteral(" Folder already Exists"));
            }
        } else {
            guarded([&] { RefreshExplorer(); });
        }
    });
}

bool Kolvanex1::ExtractZipFile() {
    m_extractFolderExisted = false;
    m_lastRefused.clear();
    const QString path = G().CURFILE_PATH;
    const QString target = mailrules::zipExtractFolder(path);
    const QFileInfo targetInfo(target);
    MadeFolders made;
    try {
        G().CURRENT_FOLDER = QFileInfo(path).absolutePath();
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            m_extractFolderExisted = true;
            return false;
        }
        if (!made.make(target))
            throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS) + QStringLiteral(" - ") + target);
        const ZipArchiver::ExtractResult result = unzipWaiting(path, target);
        m_lastRefused = notUnzipped(result);
        if (result.written.isEmpty() && !m_lastRefused.isEmpty()) {
            // Every member refused: the folder made for them goes, and the box says so, not "Unzipped".
            removeEmptyFolders(target);
            MsgBox(QStringLiteral("Zip File - ") + path + QStringLiteral(" was not Unzipped\n") +
                   mailrules::refusedMembersText(m_lastRefused));
            m_lastRefused.clear();
            return false;
        }
        made.keep();
        // What a received zip holds came by mail as well.
        if (received::contains(path)) rememberReceivedFolder(target);
        guarded([&] {
            // The caption and the recent box follow as they do for a folder chosen in the tree.
            if (explorer->setCurrentFolder(target)) PTxShTree1_SelectionChange();
        });
        return true;
    } catch (const KvError& e) {
        // The unpacking took back what it wrote: the folder made for it is empty and goes as this ends.
        if (e.number() != ERR_DIALOG_CANCEL) MsgBox(errorText(e));
        return false;
    }
}

void Kolvanex1::connectEMailTab() {
    showNamesEscaped({email->List5, email->List6}); // the attachments' paths
    connect(email, &EMailPanel::textBoxClicked, this, [this](int i) { Text3_Click(i); });
    connect(email, &EMailPanel::textBoxDoubleClicked, this, [this](int i) { Text3_DblClick(i); });
    connect(email, &EMailPanel::filesDropped, this, [this](const QStringList& p) { List5_Drop(p); });
    connect(email->ExitEMailBtn, &QToolButton::clicked, this, [this] { ExitEMailBtn_Click(); });
    connect(email->EMailHelpBtn, &QToolButton::clicked, this, [this] { ShowEMailHelp(); });
    connect(email->OpenFileAttBtn, &QToolButton::clicked, this, [this] { OpenFileAttBtn_Click(); });
    connect(email->ViewBtn, &QToolButton::clicked, this, [this] { ViewBtn_Click(); });
    connect(email->DeleteEMailBtn, &QToolButton::clicked, this, [this] { DeleteEMailBtn_Click(); });
    connect(email->ClearAtthBtn, &QToolButton::clicked, this, [this] { ClearAtthBtn_Click(); });
    connect(email->OpenRecvZipBtn, &QToolButton::clicked, this, [this] { OpenRecvZipBtn_Click(); });
    connect(email->OpenZipBtn, &QToolButton::clicked, this, [this] { OpenZipBtn_Click(); });
    connect(email->OpenTxtBtn, &QToolButton::clicked, this, [this] { OpenTxtBtn_Click(); });
    connect(email->ViewLogBtn, &QToolButton::clicked, this, [this] { ViewLogBtn_Click(); });
    connect(email->List5, &QListWidget::itemClicked, this, [this] { List5_Click(); });
    connect(email->List5, &QListWidget::itemDoubleClicked, this, [this] { ViewBtn_Click(); });
    connectInbox();
}

} // namespace kv
