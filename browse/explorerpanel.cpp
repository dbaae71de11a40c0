#include "browse/explorerpanel.h"

#include "platform/text/help.h"
#include "browse/explorerrules.h"
#include "platform/files/folderscan.h"
#include "platform/files/folderwatch.h"
#include "platform/view/imageview.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/shownnames.h"
#include "platform/files/shownname.h"
#include "platform/system/units.h"
#include "core/msgbox.h"
#include "shell/kolvanex1.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kv {

namespace {
// Button size of the design: 420 by 405 twips.
constexpr int BUTTON_W = 28;
constexpr int BUTTON_H = 27;
} // namespace

QToolButton* ExplorerPanel::makeButton(const char* name, const QString& text, const QString& toolTip) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(toolTip);
    b->setFixedSize(BUTTON_W, BUTTON_H);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

namespace {

// The tree shows the list's folder, whichever road moved the list.
void followListInTree(const ShellList* list, ShellTree* tree) {
    const QString folder = list->folderPath();
    if (folder.isEmpty() || tree->folderPath() == folder) return;
    tree->syncFolderPath(folder);
    if (tree->folderPath() == folder) return;
    // A folder made since the tree read its parent (an archive just unpacked into it) is read in now.
    tree->refresh();
    tree->syncFolderPath(folder);
}

} // namespace

ExplorerPanel::ExplorerPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabPanel1"));
    help::setContextTopic(this, help::TOPIC_EXPLORER);
    setAcceptDrops(false);

    m_topRow = new QWidget(this);
    PTxShCombo1 = new ShellCombo(m_topRow);
    PTxShCombo1->setObjectName(QStringLiteral("PTxShCombo1"));
    PTxShCombo1->setToolTip(QStringLiteral("Position to a Folder or Device"));
    CMBFILE = new QComboBox(m_topRow);
    CMBFILE->setObjectName(QStringLiteral("CMBFILE"));
    CMBFILE->setToolTip(QStringLiteral("Pictures Recently Viewed"));
    CMBFILE->setEditable(true);
    CMBFILE->setInsertPolicy(QComboBox::NoInsert);
    CMBFILE->setCompleter(nullptr);
    // The entries stay the paths; the list and the edit line show them escaped. Qt puts the entry itself
    // in the edit line when one is chosen: it is replaced by its shown form, never a user's typing.
    showNamesEscaped({CMBFILE->view()});
    connect(CMBFILE->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        QLineEdit* edit = CMBFILE->lineEdit();
        const int index = CMBFILE->currentIndex();
        if (edit->isModified() || index < 0 || text != CMBFILE->itemText(index)) return;
        const QString shown = shownname::escaped(text);
        if (shown != text) edit->setText(shown);
    });
    m_topRow->setFixedHeight(std::max(PTxShCombo1->sizeHint().height(), CMBFILE->sizeHint().height()));

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    PTxShTree1 = new ShellTree(Splitter1);
    PTxShTree1->setObjectName(QStringLiteral("PTxShTree1"));
    PreviewSplitter = new QSplitter(Qt::Vertical, Splitter1);
    PreviewSplitter->setObjectName(QStringLiteral("Splitter1.Panes"));
    PTxShList1 = new ShellList(PreviewSplitter);
    PTxShList1->setObjectName(QStringLiteral("PTxShList1"));
    m_previews = new QSplitter(Qt::Horizontal, PreviewSplitter);
    m_previews->setObjectName(QStringLiteral("Splitter1.Previews"));
    PreviewPane0 = new QWidget(m_previews);
    PreviewPane0->setObjectName(QStringLiteral("PreviewPane0"));
    PreviewPane1 = new QWidget(m_previews);
    PreviewPane1->setObjectName(QStringLiteral("PreviewPane1"));
    for (int i = 0; i < 2; ++i) {
        QWidget* pane = i == 0 ? PreviewPane0 : PreviewPane1;
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        Image1[i] = new ImageView(pane);
        Image1[i]->setObjectName(QStringLiteral("Image1(%1)").arg(i));
        // A hidden preview keeps its pane's size, so its zoom can be fitted before it shows; the row
        // is only a few lines high, so the control asks for no minimum.
        QSizePolicy policy = Image1[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        Image1[i]->setSizePolicy(policy);
        Image1[i]->setMinimumSize(1, 1);
        Image1[i]->hide();
        paneLayout->addWidget(Image1[i]);
    }
    // The list takes a resize; the preview row keeps its height.
    PreviewSplitter->setStretchFactor(0, 1);
    PreviewSplitter->setStretchFactor(1, 0);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    CollapseBtn =
        makeButton("CollapseBtn", QStringLiteral("-"), QStringLiteral("Collapse Device/Folder Tree List"));
    const auto& types = browse::typeButtons();
    const QString letters[6] = {QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("M"),
                                QStringLiteral("V"), QStringLiteral("T"), QStringLiteral("A")};
    QToolButton* typeBtns[6];
    for (size_t i = 0; i < types.size(); ++i)
        typeBtns[i] = makeButton(types[i].button, letters[i], QLatin1String(types[i].toolTip));
    PicturesBtn = typeBtns[0];
    SoundBtn = typeBtns[1];
    MusicBtn = typeBtns[2];
    VideoBtn = typeBtns[3];
    TextBtn = typeBtns[4];
    AllBtn = typeBtns[5];
    FldrListBtn = makeButton("FldrListBtn", QStringLiteral(">>"),
                             QStringLiteral("Set Folder/File List to Next Folder on Folder List"));

    CMBFILEFLTR = new QComboBox(this);
    CMBFILEFLTR->setObjectName(QStringLiteral("CMBFILEFLTR"));
    CMBFILEFLTR->setToolTip(QStringLiteral("Set File Type Filter for Folder/File View"));
    CMBFILEFLTR->setEditable(true);
    CMBFILEFLTR->setInsertPolicy(QComboBox::NoInsert);
    CMBFILEFLTR->setCompleter(nullptr);
    CMBFILEFLTR->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CMBFILEFLTR->setMinimumContentsLength(12);

    // The main window takes no drops from the desktop, its text boxes included.
    for (QComboBox* box : {CMBFILE, CMBFILEFLTR})
        if (box->lineEdit()) box->lineEdit()->setAcceptDrops(false);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    ImagList1 = new ThumbnailGrid(this);
    ImagList1->setObjectName(QStringLiteral("ImagList1"));
    ImagList1->hide();

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    for (QToolButton* b : treeButtons())
        bottom->addWidget(b);
    bottom->addSpacing(8);
    bottom->addWidget(CMBFILEFLTR, 1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addWidget(m_topRow);
    lay->addWidget(Splitter1, 1);
    lay->addWidget(ImagList1, 1);
    lay->addLayout(bottom);

    // The tree drives the list; the device box drives the tree.
    PTxShTree1->setLinkedList(PTxShList1);
    PTxShCombo1->setLinkedTree(PTxShTree1);
    Splitter1->installEventFilter(this);
    m_topRow->installEventFilter(this);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (Splitter1->width() > 0)
            m_treeShare = browse::treePaneShare(Splitter1->sizes().value(0), Splitter1->width());
        emit panesResized();
    });
    connect(this, &ExplorerPanel::panesResized, this, &ExplorerPanel::placeTopRow);

    // The shown folder follows the disk: what is made, written or removed in it shows without Refresh.
    m_watch = new FolderWatch(this);
    m_followLater = new QTimer(this);
    m_followLater->setSingleShot(true);
    m_followLater->setInterval(500);
    connect(m_followLater, &QTimer::timeout, this, [this] { followDisk(false); });
    connect(m_watch, &FolderWatch::changed, this, &ExplorerPanel::followDisk);
    // A folder the user may not read says so, instead of looking empty; entries whose names the program
    // cannot carry are counted, so a folder does not look emptier than it is.
    for (QLabel** note : {&m_denied, &m_undecodable}) {
        *note = new QLabel(PTxShList1);
        (*note)->setWordWrap(true);
        (*note)->setMargin(6);
        (*note)->setAutoFillBackground(true);
        (*note)->hide();
    }
    m_denied->setObjectName(QStringLiteral("AccessDenied"));
    m_undecodable->setObjectName(QStringLiteral("NamesNotShown"));
    PTxShList1->installEventFilter(this);
    // A folder removed meanwhile says so; the tree has moved to the folder above it.
    connect(PTxShTree1, &ShellTree::folderMissing, this,
            [](const QString& folder) { MsgBox(browse::missingFolderText(folder)); });
    connect(PTxShList1, &ShellList::folderChange, this, [this] {
        followListInTree(PTxShList1, PTxShTree1);
        m_watch->watch(PTxShList1->folderPath());
        updateNotes();
    });

    // The main window takes the controls' events.
    if (Kolvanex1* w = Kolvanex1::instance()) {
        w->LinkExplorer(*this);
        w->LinkThumbnails(*this);
        w->LinkQuickPreview(*this);
    }
}

std::array<QToolButton*, 8> ExplorerPanel::treeButtons() const {
    return {CollapseBtn, PicturesBtn, SoundBtn, MusicBtn, VideoBtn, TextBtn, AllBtn, FldrListBtn};
}

QString ExplorerPanel::currentFolder() const {
    return PTxShList1->folderPath();
}

QString ExplorerPanel::recentText() const {
    const QString text = CMBFILE->currentText();
    const int index = CMBFILE->currentIndex();
    if (index >= 0 && text == shownname::escaped(CMBFILE->itemText(index))) return CMBFILE->itemText(index);
    return text;
}

bool ExplorerPanel::setCurrentFolder(const QString& folder) {
    if (!PTxShList1->setFolderPath(folder)) return false;
    followListInTree(PTxShList1, PTxShTree1);
    return true;
}



void ExplorerPanel::followDisk(bool folders) {
    m_foldersChanged = m_foldersChanged || folders;
    // Not under a running walk, nor while a name is being edited in place: the list is read again later.
    if ((m_busy && m_busy()) || !PTxShList1->editedItemPath().isEmpty()) {
        m_followLater->start();
        return;
    }
    const bool foldersChanged = std::exchange(m_foldersChanged, false);
    // The shown folder itself went: the list, the tree, the device box and the caption go up together.
    if (const QString shown = PTxShList1->folderPath(); !shown.isEmpty() && !QFileInfo(shown).isDir()) {
        PTxShTree1->leaveMissingFolder(shown);
        return;
    }
    PTxShList1->refresh();
    if (foldersChanged) PTxShTree1->refresh();
    updateNotes();
}

void ExplorerPanel::updateNotes() {
    const QString folder = PTxShList1->folderPath();
    const bool denied = !folder.isEmpty() && !browse::folderReadable(folder);
    m_denied->setText(denied ? browse::accessDeniedText(folder) : QString());
    m_denied->setVisible(denied);
    const int undecodable = folder.isEmpty() || denied ? 0 : undecodableNames(folder);
    m_undecodable->setText(undecodable > 0 ? browse::undecodableNamesText(undecodable) : QString());
    m_undecodable->setVisible(undecodable > 0);
    placeNotes();
}

void ExplorerPanel::placeNotes() {
    const int width = std::max(PTxShList1->width(), 200);
    if (m_denied->isVisibleTo(PTxShList1)) {
        m_denied->setGeometry(0, 0, width, m_denied->heightForWidth(width));
        m_denied->raise();
    }
    if (m_undecodable->isVisibleTo(PTxShList1)) {
        const int height = m_undecodable->heightForWidth(width);
        m_undecodable->setGeometry(0, std::max(PTxShList1->height() - height, 0), width, height);
        m_undecodable->raise();
    }
}

void ExplorerPanel::setFileMask(const QString& patterns) {
    PTxShList1->setFilePattern(patterns);
}

QString ExplorerPanel::fileMask() const {
    return PTxShList1->filePattern();
}

void ExplorerPanel::setTreePaneShare(int percent) {
    m_treeShare = std::clamp(percent, 1, 99);
    const QList<int> sizes = Splitter1->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), 100);
    const int tree = total * m_treeShare / 100;
    Splitter1->setSizes({tree, total - tree});
}

int ExplorerPanel::treePaneWidth() const {
    return Splitter1->sizes().value(0);
}

void ExplorerPanel::closePreviewPanes() {
    const int h = std::max(PreviewSplitter->height(), 100);
    PreviewSplitter->setSizes({h, 0});
    PreviewPane1->resize(0, 0);
    m_previews->setSizes({std::max(m_previews->width(), 100), 0});
    m_previewLocked = {false, true};
    applyPreviewLocks();
}

int ExplorerPanel::listPaneWidthTwips() const {
    return pixelsToTwips(PreviewSplitter->width());
}

int ExplorerPanel::previewPaneWidthTwips(int index) const {
    return pixelsToTwips(m_previews->sizes().value(index));
}

int ExplorerPanel::previewPaneHeightTwips(int index) const {
    Q_UNUSED(index); // both panes are in the one row
    return pixelsToTwips(PreviewSplitter->sizes().value(1));
}

void ExplorerPanel::setPreviewPaneWidthTwips(int index, int twips) {
    if (index < 0 || index > 1) return;
    const QList<int> sizes = m_previews->sizes();
    const int total =
        std::max(sizes.value(0) + sizes.value(1), m_previews->width() - m_previews->handleWidth());
    const int width = std::clamp(twipsToPixels(twips), 0, std::max(total, 0));
    const int other = std::max(total - width, 0);
    m_previews->setSizes(index == 0 ? QList<int>{width, other} : QList<int>{other, width});
}

void ExplorerPanel::setPreviewPaneHeightTwips(int index, int twips) {
    Q_UNUSED(index); // both panes are in the one row
    const QList<int> sizes = PreviewSplitter->sizes();
    const int total =
        std::max(sizes.value(0) + sizes.value(1), PreviewSplitter->height() - PreviewSplitter->handleWidth());
    const int height = std::clamp(twipsToPixels(twips), 0, std::max(total, 0));
    PreviewSplitter->setSizes({std::max(total - height, 0), height});
}

void ExplorerPanel::setPreviewPaneLocked(int index, bool locked) {
    if (index < 0 || index > 1) return;
    m_previewLocked[static_cast<size_t>(index)] = locked;
    applyPreviewLocks();
}

bool ExplorerPanel::previewPaneLocked(int index) const {
    return index >= 0 && index <= 1 && m_previewLocked[static_cast<size_t>(index)];
}

void ExplorerPanel::applyPreviewLocks() {
    // A disabled handle takes no drag.
    const bool free = !m_previewLocked[0] && !m_previewLocked[1];
    if (QSplitterHandle* h = PreviewSplitter->handle(1)) h->setEnabled(free);
    if (QSplitterHandle* h = m_previews->handle(1)) h->setEnabled(free);
}

void ExplorerPanel::fillDeviceBox() {
    PTxShCombo1->setRoots(ShellCombo::deviceRoots());
}

void ExplorerPanel::placeTopRow() {
    const int h = m_topRow->height();
    const int offset = Splitter1->x() - m_topRow->x();
    QWidget* pane0 = Splitter1->widget(0);
    QWidget* pane1 = Splitter1->widget(1);
    PTxShCombo1->setGeometry(offset + pane0->x(), 0, pane0->width(), h);
    const int left = offset + pane1->x();
    CMBFILE->setGeometry(left, 0, std::max(0, std::min(pane1->width(), m_topRow->width() - left)), h);
}

bool ExplorerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Splitter1 && event->type() == QEvent::Resize) {
        // The tree keeps its share of a resized splitter.
        // The share is of the whole splitter width, as the stored percentage is read back.
        const int total = Splitter1->width() - Splitter1->handleWidth();
        if (total > 0) {
            const int tree = std::min(total, qRound(Splitter1->width() * m_treeShare / 100.0));
            Splitter1->setSizes({tree, total - tree});
        }
        emit panesResized();
    } else if (watched == m_topRow && event->type() == QEvent::Resize) {
        placeTopRow();
    } else if (watched == PTxShList1 && event->type() == QEvent::Resize) {
        placeNotes();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
