/*
 * Runs the preset-folder editor: a folder tree, the chosen folders each tagged with a file-type
 * word, arrows to add, remove and reorder them, and four options that pick the word. Entries are
 * copied from the main window's list widget into a browse::QuickFolderEdit, and every button
 * changes that object before List1 is rebuilt from it. OK writes the file first and only then
 * copies the entries back into the main list. The window is modeless and deletes itself on close;
 * while it exists, openInstance points at it and SETFOLDEROPEN_FLG is set.
 */
#include "browse/setfoldr1.h"

#include "core/modalhelp.h"
#include "core/sharedfile.h"
#include "platform/system/errors.h"
#include "platform/widgets/shellviews.h"
#include "platform/files/textfile.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

QPointer<SetFoldr1>& openInstance() {
    // A QPointer becomes null by itself when the dialog is destroyed, so openEditor never returns
    // a deleted window. The destructor clears it as well.
    static QPointer<SetFoldr1> instance;
    return instance;
}

// Design places in twips.
QRect place(int left, int top, int width, int height) {
    return twipsToPixels(QRect(left, top, width, height));
}

// The window's outer size in twips from its client size: the border and caption the formulas allow for.
constexpr int BORDER_W = 125;
constexpr int BORDER_H = 390;

} // namespace

SetFoldr1* SetFoldr1::openEditor() {
    return openInstance().data();
}

dialogs::FileStamp& SetFoldr1::mainListStamp() {
    // One stamp for the life of the program, returned by reference, so every use shares the same
    // object.
    static dialogs::FileStamp stamp;
    return stamp;
}

SetFoldr1::SetFoldr1(QListWidget* mainList, QString folderListFile, dialogs::FileStamp* listStamp,
                     const QString& startFolder, QWidget* parent)
    : QDialog(parent), m_mainList(mainList), m_file(std::move(folderListFile)), m_listStamp(listStamp) {
    // Without a given stamp, the file's stamp at opening is kept in m_ownStamp, so the save
    // compares against the file as it was when the editor opened.
    if (!m_listStamp) {
        m_ownStamp = dialogs::FileStamp::of(m_file);
        m_listStamp = &m_ownStamp;
    }
    setObjectName(QStringLiteral("SetFoldr1"));
    setWindowTitle(QStringLiteral("Create List of Preset Folders for Quick Location"));
    // close() therefore deletes the window, and the destructor clears the flag and the instance
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    openInstance() = this;

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    Frame2 = new QGroupBox(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(place(180, 180, 2490, 3885));
    PTxShTree1 = new ShellTree(Frame2);
    PTxShTree1->setObjectName(QStringLiteral("PTxShTree1"));
    PTxShTree1->setToolTip(QStringLiteral("Select Folders from Here"));
    auto* treeLayout = new QVBoxLayout(Frame2);
    treeLayout->setContentsMargins(4, 4, 4, 4);
    treeLayout->addWidget(PTxShTree1);

    Label1 = new QLabel(QStringLiteral("List of Selected Folders"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(place(3375, 330, 2265, 270));

    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("Folders and Filter Selected"));
    List1->setGeometry(place(3375, 630, 2265, 1815));

    struct Arrow {
        QToolButton** button;
        const char* name;
        Qt::ArrowType arrow;
        const char* tip;
        int top;
    };
    // All four arrows share left 2820 and a 420-twip square; their tops step 480 twips apart.
    const Arrow arrows[] = {
        {&RightBtn, "RightBtn", Qt::RightArrow, "Select Folder to List for Quick Location", 630},
        {&LefttBtn, "LefttBtn", Qt::LeftArrow, "Remove Folder from Quick Folder Location List", 1110},
        {&UpBtn, "UpBtn", Qt::UpArrow, "Move Highlighted Folder Up one Position", 1590},
        {&DownBtn, "DownBtn", Qt::DownArrow, "Move Highlighted Folder Down one Position", 2070},
    };
    for (const Arrow& a : arrows) {
        auto* b = new QToolButton(Frame1);
        b->setObjectName(QLatin1String(a.name));
        b->setArrowType(a.arrow);
        b->setToolTip(QLatin1String(a.tip));
        b->setGeometry(place(2820, a.top, 420, 420));
        *a.button = b;
    }

    Frame3 = new QGroupBox(QStringLiteral(" Set File Extension Group "), Frame1);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(place(2785, 2655, 2850, 1410));
    // Index i of these arrays is the option index that quickFolderOption returns and
    // folderTypeWord takes.
    const char* captions[4] = {"Pictures", "Sounds", "Music", "Audio/Video"};
    const char* tips[4] = {"Set Filter to Pictures when using this Folder",
                           "Set Filter to Sounds (WAV) when using this Folder",
                           "Set Filter to Music (MIDI/MP3) Files when using this Folder",
                           "Set Filter to Audio/Video (AVI,MP3,MOV) Files when using this Folder"};
    auto* options = new QVBoxLayout(Frame3);
    options->setContentsMargins(8, 2, 4, 2);
    options->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QLatin1String(captions[i]), Frame3);
        r->setObjectName(QStringLiteral("RDEXT(%1)").arg(i));
        r->setToolTip(QLatin1String(tips[i]));
        options->addWidget(r);
        RDEXT[static_cast<size_t>(i)] = r;
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), Frame1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Click OK to Save all the Selected Folders to File"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Frame1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Close the Select Folders for Quick Viewing Window Setup"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), Frame1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help with the Select Folders for Quick Viewing Window Setup"));
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) {
        b->setAutoDefault(false);
        // All three buttons get the same rect here. Form_Resize later moves Help to the right and
        // centres Cancel, while OK keeps this place.
        b->setGeometry(place(180, 4230, 1215, 375));
    }

    connect(RightBtn, &QToolButton::clicked, this, &SetFoldr1::RightBtn_Click);
    connect(LefttBtn, &QToolButton::clicked, this, &SetFoldr1::LefttBtn_Click);
    connect(UpBtn, &QToolButton::clicked, this, &SetFoldr1::UpBtn_Click);
    connect(DownBtn, &QToolButton::clicked, this, &SetFoldr1::DownBtn_Click);
    connect(List1, &QListWidget::itemClicked, this, &SetFoldr1::List1_Click);
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        // Also covers rows changed from the keyboard. The row -1 and the row the edit already
        // holds as current are skipped.
        if (row >= 0 && row != m_edit.current()) List1_Click();
    });
    connect(OKBtn, &QPushButton::clicked, this, &SetFoldr1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &SetFoldr1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &SetFoldr1::HelpBtn_Click);

    // The window sees every key before its controls: Enter is OK, F1 the help.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // The design's outer rect is 5910 by 5085 twips at 1560, 1350. The client size drops the
    // border and caption, and the minimum client size is 4800 by 3600 twips.
    const QRect outer = place(1560, 1350, 5910, 5085);
    move(outer.topLeft());
    resize(outer.width() - twipsToPixels(BORDER_W), outer.height() - twipsToPixels(BORDER_H));
    setMinimumSize(place(0, 0, 4800, 3600).size());

    LoadFolderList();
    if (!startFolder.isEmpty()) PTxShTree1->syncFolderPath(startFolder);
    // Set only once construction has finished; the destructor clears it.
    G().SETFOLDEROPEN_FLG = true;
}

SetFoldr1::~SetFoldr1() {
    G().SETFOLDEROPEN_FLG = false;
    if (openInstance() == this) openInstance() = nullptr;
}

void SetFoldr1::LoadFolderList() {
    // A null main list gives an empty editor.
    QStringList entries;
    if (m_mainList)
        for (int i = 0; i < m_mainList->count(); ++i)
            entries << m_mainList->item(i)->text();
    m_edit = browse::QuickFolderEdit(entries);
    showEntries();
    setOptionsFromSelection();
}

void SetFoldr1::showEntries() {
    // The blocker stops clear and setCurrentRow from calling List1_Click back while the list is
    // rebuilt. The row shown is the edit's current one, and -1 leaves none selected.
    const QSignalBlocker block(List1);
    List1->clear();
    List1->addItems(m_edit.entries());
    List1->setCurrentRow(m_edit.current());
}

void SetFoldr1::setOptionsFromSelection() {
    // With no current entry, the options stay as they were.
    if (m_edit.current() < 0) return;
    const int option =
        browse::quickFolderOption(browse::quickFolderTypeWord(m_edit.entries()[m_edit.current()]));
    // All four cleared first, so an entry without a known word leaves none chosen.
    for (QRadioButton* r : RDEXT) {
        // An auto-exclusive radio button cannot be unchecked while it is the checked one.
        // Exclusivity is therefore switched off around the clearing and restored afterwards.
        r->setAutoExclusive(false);
        r->setChecked(false);
    }
    if (option >= 0) RDEXT[static_cast<size_t>(option)]->setChecked(true);
    for (QRadioButton* r : RDEXT)
        r->setAutoExclusive(true);
}

QString SetFoldr1::FolderTypeWord() const {
    // The last checked option wins; if none is checked, -1 is passed to folderTypeWord.
    int chosen = -1;
    for (int i = 0; i < 4; ++i)
        if (RDEXT[static_cast<size_t>(i)]->isChecked()) chosen = i;
    return browse::folderTypeWord(chosen);
}

void SetFoldr1::List1_Click() {
    if (List1->count() == 0) return;
    m_edit.select(List1->currentRow());
    setOptionsFromSelection();
}

void SetFoldr1::RightBtn_Click() {
    // A virtual folder has no path and adds nothing.
    if (!m_edit.add(PTxShTree1->folderPath(), FolderTypeWord())) return;
    showEntries();
    setOptionsFromSelection();
}

void SetFoldr1::LefttBtn_Click() {
    m_edit.remove();
    showEntries();
    setOptionsFromSelection();
}

void SetFoldr1::UpBtn_Click() {
    // Moving keeps the same entry and its word, so the options are not refreshed.
    m_edit.moveUp();
    showEntries();
}

void SetFoldr1::DownBtn_Click() {
    m_edit.moveDown();
    showEntries();
}

bool SetFoldr1::SaveFolderList() {
    try {
        // A list the program refuses to read (too long, no regular file) was never shown here: it is kept,
        // not replaced by what the editor shows.
        try {
            // This read only tests the file. A missing file may be created; any other KvError goes
            // to the outer handler, which shows it and leaves the file alone.
            textfile::readLines(m_file);
        } catch (const KvError& e) {
            if (e.number() != ERR_FILE_NOT_FOUND) throw;
        }
        // Another copy of the program may have written its own folders since this list was read.
        if (!sharedfile::mayReplace(m_file, *m_listStamp)) return false;
        // Reached only when mayReplace allows it. The stamp is then taken from the new file, so a
        // later save compares against this write.
        textfile::writeLines(m_file, m_edit.entries());
        *m_listStamp = dialogs::FileStamp::of(m_file);
        return true;
    } catch (const KvError& e) {
        // The message is the error's text, then " - ", then the file path. Returning false keeps
        // the editor open.
        MsgBox(e.colonText() + QStringLiteral(" - ") + m_file);
        return false;
    }
}

void SetFoldr1::OKBtn_Click() {
    // A file that cannot be written keeps the editor open and the main list as it was.
    if (!SaveFolderList()) return;
    if (m_mainList) {
        // The main list is replaced as a whole by the edited entries, and only after the file was
        // written.
        m_mainList->clear();
        m_mainList->addItems(m_edit.entries());
        // The quick-folder button starts again from the first folder.
        if (m_mainList->count() > 0) m_mainList->setCurrentRow(0);
    }
    close();
}

void SetFoldr1::CancelBtn_Click() {
    close();
}

void SetFoldr1::HelpBtn_Click() {
    ShowEditorHelp();
}

void SetFoldr1::Form_Activate() {
    ApplyWindowColorTheme();
}

// The dialogs' colour theme, with this window's exceptions: no gradient end on the panel or the buttons,
// no text style on the option buttons, and the frame and tree repainted afterwards.
void SetFoldr1::ApplyWindowColorTheme() {
    ThemeMembers row(
        {themeMember(QStringLiteral("Frame1"), ThemeKind::Panel).without(ThemeGradientEnd),
         themeMember(QStringLiteral("Label1"), ThemeKind::Label),
         themeMember(QStringLiteral("Frame2"), ThemeKind::Frame).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("Frame3"), ThemeKind::Frame).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("PTxShTree1"), ThemeKind::List).only(ThemeBack | ThemeText | ThemeBold),
         themeMember(QStringLiteral("List1"), ThemeKind::List).only(ThemeBack | ThemeText | ThemeBold),
         themeMember(QStringLiteral("RDEXT"), ThemeKind::OptionButton).without(ThemeStyle3D),
         // The arrows are drawn in the buttons' text colour, which the panel's white would otherwise give.
         themeMember(QStringLiteral("RightBtn"), ThemeKind::TextButton).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("LefttBtn"), ThemeKind::TextButton).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("UpBtn"), ThemeKind::TextButton).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("DownBtn"), ThemeKind::TextButton).only(ThemeBack | ThemeText),
         themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton).without(ThemeGradientEnd),
         themeMember(QStringLiteral("CancelBtn"), ThemeKind::TextButton).without(ThemeGradientEnd),
         themeMember(QStringLiteral("HelpBtn"), ThemeKind::TextButton).without(ThemeGradientEnd)},
        [this] {
            // The style draws a tool button's arrow in the window-text colour: the buttons' text colour.
            for (QToolButton* b : {RightBtn, LefttBtn, UpBtn, DownBtn}) {
                // ButtonText is copied to WindowText in the Active and Inactive groups; the
                // Disabled group is left as it was.
                QPalette p = b->palette();
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                    p.setColor(group, QPalette::WindowText, p.color(group, QPalette::ButtonText));
                b->setPalette(p);
            }
            // Repainted after the theme, so the frame and the tree show the new colours at once.
            Frame2->update();
            PTxShTree1->update();
        });
    applyWindowTheme(this, row);
}

void SetFoldr1::ShowEditorHelp() {
    showDialogHelp(HELP_TOPIC);
}

bool SetFoldr1::event(QEvent* e) {
    // Every activation, not only the first, applies the theme again, before the base class handles
    // the event.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QDialog::event(e);
}

bool SetFoldr1::eventFilter(QObject* watched, QEvent* event) {
    // dialogKey returns true when it handled Enter or F1. The event is then consumed, so the child
    // control never sees that key.
    if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

void SetFoldr1::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void SetFoldr1::Form_Resize() {
    // Adding the border back gives the outer size in twips that the formulas use. Example at the
    // design size of 5910 by 5085: Frame1 is 5785 by 4695, Frame3 2710 wide and List1 2210 wide,
    // with Help at 4340 and Cancel centred on 2955, all in twips before conversion to pixels.
    const int W = pixelsToTwips(width()) + BORDER_W;
    const int H = pixelsToTwips(height()) + BORDER_H;
    Frame1->setGeometry(0, 0, twipsToPixels(W - 125), twipsToPixels(H - 390));
    // std::max keeps a narrow window from giving a negative width; heights are left as they were.
    Frame3->resize(std::max(0, twipsToPixels(W - 3200)), Frame3->height());
    List1->resize(std::max(0, twipsToPixels(W - 3700)), List1->height());
    HelpBtn->move(twipsToPixels(W - 1570), HelpBtn->y());
    // Half the window width less half the button's own width centres Cancel.
    CancelBtn->move(twipsToPixels(W / 2.0) - CancelBtn->width() / 2, CancelBtn->y());
}

} // namespace kv
