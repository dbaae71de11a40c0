/*
 * Runs the modeless address-book window, one MailAddr1 at a time, reached through load(), which
 * builds it and reads a list file taken from the globals or chosen in a file dialog. Entries are
 * "name - address" lines kept sorted in List1 with case ignored. Clicking an entry fills the two
 * boxes, editing the boxes rewrites the selected entry, and Add, Delete and Save change the list
 * and the file. The addressbook functions read, write and order the file's lines. Addresses leave
 * the window by Select, through selectAddress, or by a drag from the list or the address box under
 * a custom MIME type. Every close goes through unload(), which asks about unsaved changes and can
 * keep the window open.
 */
#include "mail/mailaddr1.h"

#include "mail/emailpanel.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/shownname.h"
#include "platform/widgets/enterkey.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/mail/mail.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/files/textfile.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/windowtheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace kv {

namespace {

const QString CAPTION = QStringLiteral("E-Mail Names and Addresses");
const QString SEPARATOR = QStringLiteral(" - ");
// The window deletes itself on close, and the QPointer then reads null, so load() builds a fresh
// one.
QPointer<MailAddr1> s_window;

void startAddressDrag(QWidget* source, const QString& text) {
    auto* data = new QMimeData;
    // The data carries only the address text, under the e-mail panel's own MIME type rather than
    // as plain text.
    data->setData(EMailPanel::ADDRESS_MIME, text.toUtf8());
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    // exec blocks until the drop ends; only a copy is offered, so the list keeps its entry.
    drag->exec(Qt::CopyAction);
}

ThemeMembers addressBookThemeRow() {
    // The theme row names the window's parts by object name and kind; the six push buttons all
    // share the text-button kind.
    std::vector<ThemeMember> m{themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                               themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                               themeMember(QStringLiteral("Text1"), ThemeKind::EntryBox),
                               themeMember(QStringLiteral("List1"), ThemeKind::List)};
    for (const char* b : {"AddBtn", "DeleteBtn", "SaveBtn", "SelectBtn", "CancelBtn", "HelpBtn"})
        m.push_back(themeMember(QLatin1String(b), ThemeKind::TextButton));
    return ThemeMembers(std::move(m));
}

// An entry as a double is judged: its name and address without the blanks around them.
QString entryKey(const QString& entry) {
    const qsizetype at = entry.lastIndexOf(SEPARATOR);
    if (at < 0) return entry.trimmed();
    // Example: "Ann  - a@x " and "Ann - a@x" both give "Ann - a@x", so extra blanks do not make a
    // second entry.
    return entry.left(at).trimmed() + SEPARATOR + entry.mid(at + SEPARATOR.size()).trimmed();
}

} // namespace

// ---- The file ----

namespace addressbook {

QString resolve(const QString& name) {
    // Any slash, even in a relative path, means the name is used as it stands.
    if (name.contains(QLatin1Char('/'))) return name;
    return G().PROGRAM_PATH + QLatin1Char('/') + name;
}

QStringList readFile(const QString& path) {
    // The one reader of a user's list: a regular file only (a FIFO or a device is refused at once), and
    // no bigger than a list file can be.
    QStringList lines = textfile::readLines(path);
    // Only the last line is checked: a trailing CR there is dropped so it does not end up in the
    // address.
    if (!lines.isEmpty() && lines.last().endsWith(QLatin1Char('\r'))) lines.last().chop(1);
    return lines;
}

void writeFile(const QString& path, const QStringList& entries) {
    textfile::writeLines(path, entries);
}

int sortedPlace(const QStringList& entries, const QString& entry) {
    // With case ignored, the first entry that sorts after the new one gives its place. When there
    // is none, or the list is empty, the new entry goes at the end, so equal entries stay ahead of
    // it.
    int place = int(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        if (QString::compare(entries[i], entry, Qt::CaseInsensitive) > 0) {
            place = i;
            break;
        }
    return place;
}

void sortEntries(QStringList& entries) {
    // stable_sort keeps entries that compare equal, case ignored, in their given order, which
    // readListFile relies on.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace addressbook

// ---- The list's drag ----

void AddressList::mousePressEvent(QMouseEvent* e) {
    // The base press runs first, so the pressed item is already current and entryClicked has put
    // its address into the box that dragText reads.
    QListWidget::mousePressEvent(e);
    m_pressAt = e->position().toPoint();
    // A drag is armed only by a left press on an item.
    m_ready = e->button() == Qt::LeftButton && count() > 0 && itemAt(m_pressAt);
}

void AddressList::mouseMoveEvent(QMouseEvent* e) {
    if (m_ready && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag is disarmed before it starts, so one press starts at most one drag; the base
        // move handler is skipped for this move.
        m_ready = false;
        if (dragText) startAddressDrag(this, dragText());
        return;
    }
    QListWidget::mouseMoveEvent(e);
}

void AddressList::mouseReleaseEvent(QMouseEvent* e) {
    // A release ends any armed drag that never reached the drag distance.
    m_ready = false;
    QListWidget::mouseReleaseEvent(e);
}

// ---- The window ----

MailAddr1* MailAddr1::instance() {
    // Returns null when no window is open; it does not create one.
    return s_window.data();
}

MailAddr1& MailAddr1::load() {
    // Form_Load runs only for a new window, so a second call just returns the open one.
    if (!s_window) {
        s_window = new MailAddr1;
        s_window->Form_Load();
    }
    return *s_window;
}

MailAddr1::MailAddr1() : QDialog(dialogs::dialogParent()) {
    setObjectName(QStringLiteral("MailAddr1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(CAPTION);
    setFixedSize(twipsToPixels(5940), twipsToPixels(3690));
    auto* panel = new GradientPanel(this);
    panel->setObjectName(QStringLiteral("Frame1"));
    panel->setGeometry(rect());
    using design::make;
    Label1[0] = make<StyledLabel>(panel, QStringLiteral("Label1(0)"), 120, 90, 2300, 255);
    Label1[0]->setText(QStringLiteral("Name"));
    Label1[1] = make<StyledLabel>(panel, QStringLiteral("Label1(1)"), 2520, 90, 3240, 255);
    Label1[1]->setText(QStringLiteral("E-Mail Address"));
    Text1[0] = make<QLineEdit>(panel, QStringLiteral("Text1(0)"), 120, 360, 2300, 315);
    Text1[0]->setToolTip(QStringLiteral("Enter the name of the person or organization with email address"));
    Text1[1] = make<QLineEdit>(panel, QStringLiteral("Text1(1)"), 2520, 360, 3240, 315);
    Text1[1]->setToolTip(QStringLiteral("Enter the email address"));
    for (QLineEdit* box : Text1) box->setMaxLength(100);
    List1 = make<AddressList>(panel, QStringLiteral("List1"), 120, 780, 4320, 2700);
    // A drag from the list carries the address box's text, not the item's text; entryClicked keeps
    // the two in step.
    List1->dragText = [this] { return Text1[1]->text(); };
    struct Btn {
        QPushButton** target;
        const char* name;
        const char* text;
        const char* tip;
    } buttons[] = {{&AddBtn, "AddBtn", "Add", "Add Name and e-mail address to list"},
                   {&DeleteBtn, "DeleteBtn", "Delete", "Delete Name and e-mail address from list"},
                   {&SaveBtn, "SaveBtn", "Save", "Close the Name and email address list after Save"},
                   {&SelectBtn, "SelectBtn", "Select", "Select address and Close the Name and email address list"},
                   {&CancelBtn, "CancelBtn", "Cancel", "Close the Name and email address list"},
                   {&HelpBtn, "HelpBtn", "Help", "Help with the Name and email address list"}};
    // The buttons stack in one column from the list's top, 450 apart, in the same units as the
    // other coordinates.
    int top = 780;
    for (const Btn& b : buttons) {
        *b.target = make<QPushButton>(panel, QLatin1String(b.name), 4560, top, 1200, 375);
        (*b.target)->setText(QLatin1String(b.text));
        (*b.target)->setToolTip(QLatin1String(b.tip));
        (*b.target)->setAutoDefault(false);
        top += 450;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Text1[0], Text1[1], List1, AddBtn, DeleteBtn, SaveBtn,
                                                       SelectBtn, CancelBtn, HelpBtn})
        w->setProperty("HelpContextID", HELP_TOPIC);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtn_Click(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtn_Click(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveAddressList(); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtn_Click(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { unload(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtn_Click(); });
    connect(Text1[0], &QLineEdit::textChanged, this, [this] { boxChanged(0); });
    connect(Text1[1], &QLineEdit::textChanged, this, [this] { boxChanged(1); });
    // A row change, by keyboard or click, fills the boxes. itemClicked also covers a click on the
    // row that is already current, which brings back its text after the boxes were edited.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { entryClicked(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { entryClicked(); });
    // The window sees every key first: F1 anywhere is its help.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    installWindowTheme(this, addressBookThemeRow());
}

void MailAddr1::Form_Load() {
    Globals& g = G();
    // Mode "O" always asks for a file. Otherwise a remembered file that exists is read without a
    // dialog; when there is none, the mode becomes "O" and the dialog is shown.
    if (g.ADDRBOOK_MODE == QLatin1String("O")) {
        OpenAddressList();
    } else if (!g.ADDRBOOK_CURFILE.trimmed().isEmpty() &&
               QFileInfo(addressbook::resolve(g.ADDRBOOK_CURFILE)).isFile()) {
        const QString file = addressbook::resolve(g.ADDRBOOK_CURFILE);
        // The file is read without takeListFile, so the caption names no file.
        if (readListFile(file) != ListRead::Refused)
            CurrentListFile = file;
        else
            g.ADDRBOOK_CURFILE.clear(); // never offered for a save
    } else {
        g.ADDRBOOK_MODE = QStringLiteral("O");
        OpenAddressList();
    }
    g.ADDRBOOKOPEN_FLG = true;
    // Reading never marks the list changed, so the window starts unchanged.
    ListChanged = false;
}

QStringList MailAddr1::entries() const {
    QStringList list;
    for (int i = 0; i < List1->count(); ++i) list << List1->item(i)->text();
    return list;
}

void MailAddr1::insertEntry(const QString& entry) {
    // Inserting at the sorted place keeps the list in the order sortEntries gives.
    List1->insertItem(addressbook::sortedPlace(entries(), entry), entry);
}

void MailAddr1::OpenAddressList() {
    Globals& g = G();
    // An empty current name falls back to the global address-book file name, which the dialog then
    // proposes.
    if (g.ADDRBOOK_CURFILE.trimmed().isEmpty()) g.ADDRBOOK_CURFILE = g.ADDRBOOK_FILE;
    const QString chosen = chooseListFile();
    if (chosen.isEmpty()) {
        // When the dialog is cancelled, the window's own file is read instead.
        ReadAddressList();
        return;
    }
    // A file becomes the window's only once it was read (or is still to be made): a refused one is never
    // offered for a save, which would replace it by what the window shows.
    if (readListFile(chosen) != ListRead::Refused) takeListFile(chosen);
}

bool MailAddr1::ReadAddressList() {
    // Only a full read counts: a missing file gives false just as a refused one does.
    return readListFile(CurrentListFile) == ListRead::Ok;
}

MailAddr1::ListRead MailAddr1::readListFile(const QString& path) {
    QStringList lines;
    // Taken before the read: a change made while it reads counts as one made after.
    const dialogs::FileStamp stamp = dialogs::FileStamp::of(path);
    try {
        lines = addressbook::readFile(path);
    } catch (const KvError& e) {
        // No file yet: an empty list. Any other failure is said, and the list shown stays.
        if (e.number() == ERR_FILE_NOT_FOUND) return ListRead::Missing;
        dialogs::messageBox(QStringLiteral("Error: %1 - %2 - %3").arg(e.number()).arg(e.description(), path));
        return ListRead::Refused;
    }
    // One sort for the whole file: the entries already listed first, so equal ones keep their order.
    QStringList all = entries() + lines;
    addressbook::sortEntries(all);
    // Signals are blocked so refilling the list does not run entryClicked and overwrite the boxes.
    QSignalBlocker block(List1);
    List1->clear();
    List1->addItems(all);
    // Only a successful read records the file and its stamp; a missing file leaves the earlier
    // ones in place.
    m_readFile = path;
    m_readStamp = stamp;
    return ListRead::Ok;
}

bool MailAddr1::ChooseAddressListFile() {
    const QString chosen = chooseListFile();
    if (chosen.isEmpty()) return false;
    takeListFile(chosen);
    return true;
}

QString MailAddr1::chooseListFile() {
    Globals& g = G();
    dialogs::FileRequest r;
    // The mode picks a save dialog for Save and an open dialog otherwise.
    r.kind = g.ADDRBOOK_MODE == QLatin1String("S") ? dialogs::FileRequest::Save : dialogs::FileRequest::Open;
    r.title = CAPTION;
    r.defaultExt = QStringLiteral("MLS");
    r.filter = QStringLiteral("Address List | *.MLS");
    r.fileName = g.ADDRBOOK_CURFILE;
    // The default name, or an empty one, starts in the program folder; any other name starts in
    // that file's folder.
    r.initDir = g.ADDRBOOK_CURFILE == QLatin1String("MailAddr.MLS") || g.ADDRBOOK_CURFILE.trimmed().isEmpty()
                    ? g.PROGRAM_PATH
                    : QFileInfo(g.ADDRBOOK_CURFILE).absolutePath();
    r.overwritePrompt = true;
    // The file and stamp last read or written go to the dialog, so it can notice a change made to
    // that file elsewhere.
    r.readFile = m_readFile;
    r.readStamp = m_readStamp;
    // An open dialog may name a file that does not exist yet. It then reads as Missing and becomes
    // the window's file, to be created by a later Save.
    r.fileMustExist = false;
    const dialogs::FileAnswer a = dialogs::responder().file(r);
    if (!a.accepted || a.fileNames.isEmpty() || a.fileNames.first().trimmed().isEmpty()) return {};
    QString chosen = a.fileNames.first();
    // A name with no extension gets ".MLS"; a name with any other extension is kept as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".MLS");
    return chosen;
}

void MailAddr1::takeListFile(const QString& path) {
    CurrentListFile = path;
    G().ADDRBOOK_CURFILE = path;
    setWindowTitle(CAPTION + QStringLiteral(" from - ") + shownname::escaped(QFileInfo(path).fileName()));
}

void MailAddr1::SaveAddressList() {
    // Setting mode "S" before choosing makes chooseListFile show a save dialog.
    G().ADDRBOOK_MODE = QStringLiteral("S");
    // Cancelling the dialog writes nothing and leaves ListChanged as it was, which unload reads as
    // not saved.
    if (!ChooseAddressListFile()) return;
    try {
        addressbook::writeFile(CurrentListFile, entries());
        ListChanged = false;
        m_readFile = CurrentListFile;
        // The stamp is taken after the write, so a later save does not treat this write as someone
        // else's change.
        m_readStamp = dialogs::FileStamp::of(CurrentListFile);
    } catch (const KvError& e) {
        // The changes stay marked, so nothing is lost without the user knowing.
        dialogs::messageBox(QStringLiteral("Error: %1 - %2 - %3").arg(e.number()).arg(e.description(), CurrentListFile));
    }
}

void MailAddr1::AddBtn_Click() {
    if (Text1[0]->text().isEmpty() || Text1[1]->text().isEmpty()) return;
    // The address box holds one address alone; a name goes in the name box.
    QString name;
    // parseRecipient must accept the trimmed text and find no display name: "Ann <a@x>" is refused
    // because its name belongs in the name box.
    if (!mail::parseRecipient(Text1[1]->text().trimmed(), &name) || !name.isEmpty()) {
        dialogs::messageBox(QStringLiteral("Invalid E-Mail Address - ") + Text1[1]->text());
        return;
    }
    // The entry keeps the boxes' text untrimmed; only the duplicate check trims.
    const QString entry = Text1[0]->text() + SEPARATOR + Text1[1]->text();
    const QString key = entryKey(entry);
    const QStringList listed = entries();
    if (std::any_of(listed.cbegin(), listed.cend(), [&](const QString& e) { return entryKey(e) == key; })) {
        dialogs::messageBox(QStringLiteral("Name and E-Mail Address are already in the List - ") + entry);
        return;
    }
    // Signals are blocked so inserting does not move the current row and refill the boxes.
    QSignalBlocker block(List1);
    insertEntry(entry);
    ListChanged = true;
}

void MailAddr1::DeleteBtn_Click() {
    QListWidgetItem* item = List1->currentItem();
    // The current item must also be selected; a current row with no selection deletes nothing.
    if (!item || !item->isSelected()) return;
    QSignalBlocker block(List1);
    delete List1->takeItem(List1->row(item));
    // No row is left current, so the boxes are not refilled from a neighbouring entry.
    List1->setCurrentRow(-1);
    ListChanged = true;
}

void MailAddr1::SelectBtn_Click() {
    QListWidgetItem* item = List1->currentItem();
    if (List1->count() == 0 || !item || !item->isSelected()) return;
    // The address box's text is sent, which entryClicked set from the item unless the user has
    // edited it since. Nothing happens when no target has been set.
    if (selectAddress) selectAddress(Text1[1]->text());
}

void MailAddr1::HelpBtn_Click() {
    try {
        help::showTopic(G().HELP_FILE, HELP_TOPIC);
    } catch (const KvError& e) {
        dialogs::messageBox(e.description());
    }
}

void MailAddr1::entryClicked() {
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    const QString entry = item->text();
    // The address holds no " - ", so the last one ends the name (which may hold one); an entry without
    // " - " is all name.
    const qsizetype at = entry.lastIndexOf(SEPARATOR);
    // Example: "Smith - Jones - j@x" gives the name "Smith - Jones" and the address "j@x".
    Text1[0]->setText(at < 0 ? entry : entry.left(at));
    Text1[1]->setText(at < 0 ? QString() : entry.mid(at + SEPARATOR.size()));
}

void MailAddr1::boxChanged(int index) {
    // Edits change the list only while both boxes hold text and an item is current and selected.
    if (Text1[0]->text().isEmpty() || Text1[1]->text().isEmpty()) return;
    QListWidgetItem* item = List1->currentItem();
    if (!item || !item->isSelected()) return;
    const QString entry = item->text();
    const qsizetype at = entry.lastIndexOf(SEPARATOR);
    const QString part = index == 0 ? (at < 0 ? entry : entry.left(at)) : (at < 0 ? QString() : entry.mid(at + SEPARATOR.size()));
    // Once ListChanged is true, from this edit or any earlier change, every box edit rewrites the
    // selected entry from both boxes without re-sorting it.
    if (Text1[size_t(index)]->text() != part) ListChanged = true;
    if (ListChanged) {
        QSignalBlocker block(List1);
        item->setText(Text1[0]->text() + SEPARATOR + Text1[1]->text());
    }
}

bool MailAddr1::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the address box adds the entry.
    std::function<void()> add;
    // Only the address box has an Enter action; the other widgets pass an empty one. F1 gives help
    // everywhere.
    if (watched == Text1[1]) add = [this] { AddBtn_Click(); };
    if (dialogKey(event, add, [this] { HelpBtn_Click(); })) return true;
    if (watched == Text1[1]) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A press and a move in the address box drags its text.
            if ((e->buttons() & Qt::LeftButton) && !Text1[1]->text().isEmpty() && !Text1[1]->hasSelectedText()) {
                startAddressDrag(Text1[1], Text1[1]->text());
                // The move is swallowed so the box does not also extend a selection.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool MailAddr1::unload() {
    // close() below re-enters through closeEvent, and this flag makes that pass go straight
    // through.
    if (m_unloading) return true;
    Globals& g = G();
    // The flag is cleared first and set back only when the window stays open.
    g.ADDRBOOKOPEN_FLG = false;
    if (ListChanged &&
        dialogs::messageBox(QStringLiteral("Do you want to Save E-Mail Addresses ?"),
                            dialogs::YesNo | dialogs::Question | dialogs::DefaultButton2) == dialogs::AnswerYes) {
        SaveAddressList();
        if (ListChanged) {
            // Not saved (the dialog cancelled or the write failed): the window stays with the changes.
            g.ADDRBOOKOPEN_FLG = true;
            return false;
        }
    }
    // The mode is cleared, so the next load reads the remembered file or asks again.
    g.ADDRBOOK_MODE.clear();
    m_unloading = true;
    // The window is forgotten before closing, so load() makes a new one even before this one is
    // deleted.
    if (s_window == this) s_window.clear();
    close();
    return true;
}

void MailAddr1::closeEvent(QCloseEvent* e) {
    // A close not started by unload goes through it, and is ignored when the user's save was
    // cancelled or failed.
    if (!m_unloading && !unload()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace kv
