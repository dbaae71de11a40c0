#include "frame/geturl1.h"

#include "core/modalhelp.h"
#include "core/sharedfile.h"
#include "platform/widgets/enterkey.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/files/textfile.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace kv {

namespace {

QPointer<GetURL1>& loadedInstance() {
    static QPointer<GetURL1> instance;
    return instance;
}

QRect place(int left, int top, int width, int height) {
    return twipsToPixels(QRect(left, top, width, height));
}

// The dialog's outer size in twips is its client size plus the border and caption the layout allows.
constexpr int BORDER_W = 120;
constexpr int BORDER_H = 500;
constexpr int DESIGN_W = 6405;
constexpr int DESIGN_H = 4065;

QString pictureFolder() {
    return startup::shippedFile(G().PROGRAM_PATH, QStringLiteral("Bmps"));
}

} // namespace

QString addressForList(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.userInfo().isEmpty()) return address;
    return url.adjusted(QUrl::RemoveUserInfo).toString();
}

GetURL1* GetURL1::instance() {
    return loadedInstance().data();
}

GetURL1& GetURL1::load() {
    if (GetURL1* d = instance()) return *d;
    auto* d = new GetURL1(Kolvanex1::instance());
    loadedInstance() = d;
    // Load: the list from its file, the first entry chosen.
    guarded([&] { d->LoadUrlList(); });
    guarded([&] {
        if (d->List1->count() < 1) return;
        d->List1->setCurrentRow(0);
        d->List1_Click();
    });
    G().URLOPEN_FLG = true;
    return *d;
}

void GetURL1::showDialog() {
    GetURL1& d = load();
    d.show();
    d.raise();
    d.activateWindow();
}

QString GetURL1::listFilePath() {
    return G().PROGRAM_PATH + QStringLiteral("/PictList.INI");
}

GetURL1::GetURL1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetURL1"));
    setWindowTitle(QStringLiteral("Select Multimedia from the Internet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    // A window of its own beside the main window, not a dialog that hides with it.
    setWindowFlag(Qt::Window, true);

    Frame1 = new GradientPanel(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(place(0, 0, DESIGN_W - BORDER_W, DESIGN_H - BORDER_H));

    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setToolTip(QStringLiteral("Enter URL of Multimedia or Picture File to Display"));
    Text1->setGeometry(place(180, 225, 6025, 330));

    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("Select Picture or Multimedia File Location on the Internet"));
    List1->setGeometry(place(180, 630, 6025, 2595));

    struct Button {
        QToolButton** button;
        const char* name;
        int left;
        const char* tip;
        const char* picture;
    };
    const Button buttons[] = {
        {&OpenBtn, "OpenBtn", 270,
         "Open Highlighted Picture or Multimedia File on the Internet for Viewing or to Play", "OpenBtn.png"},
        {&UpBtn, "UpBtn", 765, "Move Highlighted Picture or Multimedia File Location up one position", "UrlUp.png"},
        {&DownBtn, "DownBtn", 1260, "Move Highlighted Picture or Multimedia File Location down one position",
         "UrlDown.png"},
        {&DeleteBtn, "DeleteBtn", 1755, "Delete Highlighted URL or Internet Location for Picture or Multimedia File",
         "UrlDelete.png"},
        {&HelpBtn, "HelpBtn", 5175, nullptr, "HelpBtn.png"},
        {&ExitBtn, "ExitBtn", 5670, "Close Open Picture or Multimedia File on the Internet Window", "ExitBotBtn.png"},
    };
    const QString pictures = pictureFolder();
    for (const Button& b : buttons) {
        auto* button = new QToolButton(Frame1);
        button->setObjectName(QLatin1String(b.name));
        if (b.tip) button->setToolTip(QLatin1String(b.tip));
        button->setGeometry(place(b.left, 3375, 450, 450));
        button->setIcon(QIcon(QDir(pictures).filePath(QLatin1String(b.picture))));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        *b.button = button;
    }

    connect(OpenBtn, &QToolButton::clicked, this, &GetURL1::OpenBtn_Click);
    connect(UpBtn, &QToolButton::clicked, this, &GetURL1::UpBtn_Click);
    connect(DownBtn, &QToolButton::clicked, this, &GetURL1::DownBtn_Click);
    connect(DeleteBtn, &QToolButton::clicked, this, &GetURL1::DeleteBtn_Click);
    connect(HelpBtn, &QToolButton::clicked, this, &GetURL1::HelpBtn_Click);
    connect(ExitBtn, &QToolButton::clicked, this, &GetURL1::ExitBtn_Click);
    connect(List1, &QListWidget::itemClicked, this, &GetURL1::List1_Click);
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) List1_Click();
    });
    connect(List1, &QListWidget::itemDoubleClicked, this, &GetURL1::OpenBtn_Click);
    Text1->installEventFilter(this);

    resize(place(0, 0, DESIGN_W - BORDER_W, DESIGN_H - BORDER_H).size());
    setMinimumSize(place(0, 0, 3000, 2500).size());
    // The colour scheme at every activation, so a change on the Options tab shows at the next one.
    installWindowTheme(this, GetURL1ThemeRow());
}

GetURL1::~GetURL1() {
    if (!m_unloaded) {
        // Gone without its unload (the main window closed): the list is still written.
        m_unloaded = true;
        guarded([&] { SaveUrlList(); });
        G().URLOPEN_FLG = false;
    }
    if (loadedInstance() == this) loadedInstance() = nullptr;
}

QStringList GetURL1::entries() const {
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        out << List1->item(i)->text();
    return out;
}

// ------------------------------------------------------------------------------------------ the list file

void GetURL1::LoadUrlList() {
    List1->clear();
    QStringList lines;
    m_readStamp = dialogs::FileStamp::of(listFilePath());
    try {
        lines = textfile::readLines(listFilePath());
    } catch (const KvError& e) {
        // A missing file leaves the list empty, without a message. One that is there but refused (too long to
        // show, no regular file, not readable) is said, and kept as it is: the empty list never replaces it.
        if (e.number() != ERR_FILE_NOT_FOUND) {
            m_fileRefused = true;
            MsgBox(e.colonText() + QStringLiteral(" - ") + listFilePath());
        }
        return;
    }
    for (const QString& line : lines)
        List1->addItem(addressForList(line));
    // As in the file: a password the list leaves out is taken out of the file at the unload.
    m_readEntries = lines;
}

bool GetURL1::SaveUrlList() {
    if (m_fileRefused) return true;
    // Nothing changed here: the file stays as it is, also when another copy of the program wrote it since.
    if (entries() == m_readEntries) return true;
    if (!sharedfile::mayReplace(listFilePath(), m_readStamp)) return true;
    try {
        textfile::writeLines(listFilePath(), entries());
        m_readStamp = dialogs::FileStamp::of(listFilePath());
        m_readEntries = entries();
        return true;
    } catch (const KvError& e) {
        MsgBox(e.colonText() + QStringLiteral(" - ") + listFilePath());
        return false;
    }
}

void GetURL1::unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    SaveUrlList();
    G().URLOPEN_FLG = false;
    if (loadedInstance() == this) loadedInstance() = nullptr;
    close();
    deleteLater();
}

void GetURL1::closeEvent(QCloseEvent* e) {
    // The close box unloads, which writes the list.
    unload();
    e->accept();
}

void GetURL1::reject() {
    unload();
}

// ------------------------------------------------------------------------------------------ commands

void GetURL1::List1_Click() {
    const int row = List1->currentRow();
    if (List1->count() > 0 && row >= 0) Text1->setText(List1->item(row)->text());
}

void GetURL1::OpenBtn_Click() {
    const QString text = Text1->text();
    // Nothing to open: no window, no empty entry, and the dialog stays.
    if (text.trimmed().isEmpty()) return;
    // A file address is the local file itself: it opens as any file does, and only when it is there.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const bool local = url.isValid() && url.isLocalFile();
    const QString target = local ? url.toLocalFile() : text;
    if (local && !QFileInfo(target).isFile()) {
        MsgBox(QStringLiteral("Error - 53 - File not found - ") + target);
        return;
    }
    try {
        Globals& g = G();
        g.CURFILE_PATH = target;
        Kolvanex1* main = Kolvanex1::instance();
        if (main) main->EnableSelectMenus();
        g.URLLOAD_FLG = !local;
        if (main) main->DisplayImage(target);
        // Only a picture window loading the address clears the flag later; without one it goes now.
        if ((main && main->TEXTFILE_FLG) || !g.OPENNEWWIN_FLG) g.URLLOAD_FLG = false;
        const QString kept = addressForList(text);
        const QString wanted = kept.trimmed();
        bool found = false;
        for (int i = 0; i < List1->count() && !found; ++i)
            found = List1->item(i)->text().trimmed() == wanted;
        if (!found) List1->addItem(kept);
    } catch (...) {
        MsgBox(QStringLiteral("Error Retrieving File"));
        return;
    }
    unload();
}

void GetURL1::UpBtn_Click() {
    const int row = List1->currentRow();
    if (row <= 0 || row >= List1->count()) return;
    QListWidgetItem* item = List1->takeItem(row);
    List1->insertItem(row - 1, item);
    List1->setCurrentRow(row - 1);
}

void GetURL1::DownBtn_Click() {
    const int row = List1->currentRow();
    if (row < 0 || row >= List1->count() - 1) return;
    QListWidgetItem* item = List1->takeItem(row);
    List1->insertItem(row + 1, item);
    List1->setCurrentRow(row + 1);
}

void GetURL1::DeleteBtn_Click() {
    const int row = List1->currentRow();
    if (List1->count() == 0 || row < 0 || !List1->item(row)->isSelected()) return;
    delete List1->takeItem(row);
    if (row > 0) {
        List1->setCurrentRow(row - 1);
    } else {
        List1->setCurrentRow(-1);
        List1->clearSelection();
    }
}

void GetURL1::HelpBtn_Click() {
    showDialogHelp(HELP_TOPIC);
}

void GetURL1::ExitBtn_Click() {
    unload();
}

bool GetURL1::removeAddress(const QString& address) {
    const QString wanted = addressForList(address).trimmed();
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->text().trimmed() == wanted) {
            delete List1->takeItem(i);
            return true;
        }
    return false;
}

// ------------------------------------------------------------------------------------------ events

void GetURL1::Form_Activate() {
    applyWindowTheme(this, GetURL1ThemeRow());
}

void GetURL1::Form_Resize() {
    const int w = pixelsToTwips(width()) + BORDER_W;
    const int h = pixelsToTwips(height()) + BORDER_H;
    guarded([&] { Frame1->setGeometry(0, 0, std::max(0, twipsToPixels(w - 120)), std::max(0, twipsToPixels(h - 500))); });
    for (QToolButton* b : {OpenBtn, UpBtn, DownBtn, DeleteBtn, HelpBtn, ExitBtn})
        guarded([&] { b->move(b->x(), std::max(0, twipsToPixels(h - 1200))); });
    guarded([&] {
        const int fw = pixelsToTwips(Frame1->width());
        const int fh = pixelsToTwips(Frame1->height());
        Text1->resize(std::max(0, twipsToPixels(fw - 375)), Text1->height());
        List1->resize(std::max(0, twipsToPixels(fw - 375)), std::max(0, twipsToPixels(fh - 1350)));
    });
}

void GetURL1::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void GetURL1::Text1_KeyPress(int keyAscii) {
    // Enter opens while the address box itself has the focus.
    if (keyAscii == 13 && focusWidget() == Text1) OpenBtn_Click();
}

bool GetURL1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && dialogKey(e, [this] { Text1_KeyPress(13); }, {})) return true;
    return QDialog::eventFilter(watched, e);
}

void GetURL1::keyPressEvent(QKeyEvent* e) {
    const auto open = [this] {
        if (focusWidget() == Text1) OpenBtn_Click();
    };
    if (dialogKey(e, open, [this] { HelpBtn_Click(); })) return;
    QDialog::keyPressEvent(e);
}

} // namespace kv
