/*
 * Builds the batch tab's widgets and handles its file list, mode switching and log list. The
 * constructor lays out the four mode buttons in SSFrame5 and the rest in SSFrame6, then wires each
 * button and list to its handler. Widgets of different modes share one spot, so setMode hides
 * every mode-specific control and shows only those of the chosen row of modeTable. setMode also
 * stores the mode letter in BatchMode, which rowOf, OpenFolderBtn_Click and the log file path
 * read. The log list List8_1 mirrors one log file per mode in the program folder: LoadBatchLog
 * fills it and records how many lines it took, and SaveBatchLog either rewrites the file or, after
 * a partial load, appends only the newer lines.
 */
#include "batch/distributepanel.h"
#include "platform/widgets/shownnames.h"

#include "browse/openfile.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"
#include "platform/files/textfile.h"
#include "print/chooseimage.h"
#include "core/globals.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

// Callers rely on the order by index: the constructor selects index 1 as the starting type, so an
// entry inserted before it changes that default.
QStringList DistributePanel::conversionTypes() {
    return {QStringLiteral("JPEG Format(JPG)"),
            QStringLiteral("LEAD Compressed(CMP)"),
            QStringLiteral("TIFF Formats(TIF)"),
            QStringLiteral("BMP Formats(BMP)"),
            QStringLiteral("Icons (ICO)"),
            QStringLiteral("Cursors (CUR)"),
            QStringLiteral("PCX Formats(PCX)"),
            QStringLiteral("Kodak Format(PCD)"),
            QStringLiteral("Kodak Format(FPX)"),
            QStringLiteral("Windows MetaFile Format (WMF)"),
            QStringLiteral("Windows MetaFile Format (EMF)"),
            QStringLiteral("Raw Fax Format (FAX)"),
            QStringLiteral("XPicMap (XPM)"),
            QStringLiteral("Interchange Format(IFF)"),
            QStringLiteral("Portable Bitmap Utilities (PBM)"),
            QStringLiteral("Dr.Halo (Cut)"),
            QStringLiteral("Photoshop 3.0 Format (PSD)"),
            QStringLiteral("Portable Network Graphics Format (PNG)"),
            QStringLiteral("Truevision TARGA Format (TGA)"),
            QStringLiteral("Encapsulated PostScript(EPS)"),
            QStringLiteral("SUN Raster Format (RAS)"),
            QStringLiteral("WorkPerfect Format(WPG)"),
            QStringLiteral("Macintosh Pict Format (PCT)"),
            QStringLiteral("Microsoft Windows Clipboard (CLP)"),
            QStringLiteral("X Window Dump (XWD)"),
            QStringLiteral("Silicon Graphics Image (SGI)")};
}

// Index 1 ("24 Bits") is the starting choice the constructor selects, so the order matters as it
// does for the types.
QStringList DistributePanel::conversionBits() {
    return {QStringLiteral("32 Bits"), QStringLiteral("24 Bits"), QStringLiteral("16 Bits"),
            QStringLiteral("8 Bits"),  QStringLiteral("7 Bits"),  QStringLiteral("6 Bits"),
            QStringLiteral("5 Bits"),  QStringLiteral("4 Bits"),  QStringLiteral("3 Bits"),
            QStringLiteral("2 Bits"),  QStringLiteral("1 Bit")};
}

// Several controls share one rectangle at left 2300, top 675 (the two lists, the title box and the
// type box). The constructor hides what the rename mode does not show, and setMode switches them
// later.
DistributePanel::DistributePanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(4)"));
    setFont(design::designFont());
    SSFrame5 = make<StyledFrame>(this, QStringLiteral("SSFrame5"), 180, 90, 7845, 660);
    const char* captions[] = {"Batch Rename", "Batch Copy", "Batch Convert", "Create HTML"};
    // Buttons are 1800 wide and 1890 apart: i = 3 starts at 150 + 3 * 1890 = 5820 and ends at
    // 7620, inside the frame's width of 7845.
    for (int i = 0; i < 4; ++i) {
        auto* b =
            make<TextButton>(SSFrame5, QStringLiteral("BatchBtn(%1)").arg(i), 150 + i * 1890, 180, 1800, 375);
        b->setText(QLatin1String(captions[i]));
        b->setCheckable(true);
        // Checkable, and stored at the same index setMode and setModeButtonDown use, so one button
        // can be shown down per mode.
        BatchBtn[static_cast<size_t>(i)] = b;
    }

    SSFrame6 = make<StyledFrame>(this, QStringLiteral("SSFrame6"), 180, 825, 7705, 4705);
    SSFrame6->setTitle(QStringLiteral(" Batch Rename Files"));
    // Fills Label6 slot i, named "Label6(i)" and 285 high; every alignment gets vertical centring
    // added.
    auto label = [this](int i, int l, int t, int w, const char* text, Qt::Alignment align) {
        Label6[static_cast<size_t>(i)] =
            make<StyledLabel>(SSFrame6, QStringLiteral("Label6(%1)").arg(i), l, t, w, 285);
        Label6[static_cast<size_t>(i)]->setText(QLatin1String(text));
        Label6[static_cast<size_t>(i)]->setAlignment(align | Qt::AlignVCenter);
    };
    label(1, 2300, 330, 5105, "Files to be Renamed", Qt::AlignLeft);
    label(4, 150, 705, 2100, "HTML Page Title:", Qt::AlignRight);
    Text4_1 = make<QLineEdit>(SSFrame6, QStringLiteral("Text4(1)"), 2300, 675, 5105, 310);
    Text4_1->setToolTip(QStringLiteral("Enter Title for HTML Page"));
    List8_0 = make<QListWidget>(SSFrame6, QStringLiteral("List8(0)"), 2300, 675, 5105, 2555);
    List8_1 = make<QListWidget>(SSFrame6, QStringLiteral("List8(1)"), 2300, 675, 5105, 2555);
    showNamesEscaped({List8_0, List8_1}); // paths and log lines
    // An emptied log list holds no lines of the log file: its next save is the whole log again.
    connect(List8_1->model(), &QAbstractItemModel::modelReset, this, [this] {
        // QListWidget::clear resets the model, so LoadBatchLog's own clear lands here before its
        // catch sets m_logCut; the flag therefore survives the load that sets it.
        m_logCut = false;
        m_logStored = 0;
    });
    // Hidden at start; logViewOn reads exactly this hidden state.
    List8_1->hide();
    // The three list buttons stand in one column at left 1800, 430 apart (tops 775, 1205, 1635),
    // beside the list.
    AddRenBtn = iconButton(SSFrame6, QStringLiteral("AddRenBtn"), 1800, 775, 405, 405,
                           QStringLiteral("Add Files to the List"), QStringLiteral("+"),
                           QStringLiteral("DstOpen.png"));
    RenDeleteBtn = iconButton(SSFrame6, QStringLiteral("RenDeleteBtn"), 1800, 1205, 405, 405,
                              QStringLiteral("Delete Highlighted File from the List"), QStringLiteral("-"));
    RenClearBtn = iconButton(SSFrame6, QStringLiteral("RenClearBtn"), 1800, 1635, 405, 405,
                             QStringLiteral("Clear all Files from the List"), QStringLiteral("C"));
    // Above the list, as the HTML page title: the left column is too narrow for the types' names.
    label(3, 150, 705, 2100, "Convert To Type", Qt::AlignRight);
    // The type box spans 2300 to 5700 and the bits box 5800 to 7405, so together they end where
    // the lists end (2300 + 5105).
    CMBCNVTYPE = make<QComboBox>(SSFrame6, QStringLiteral("CMBCNVTYPE"), 2300, 675, 3400, 315);
    CMBCNVTYPE->setToolTip(QStringLiteral("Select File Type to Convert To"));
    CMBCNVBIT = make<QComboBox>(SSFrame6, QStringLiteral("CMBCNVBIT"), 5800, 675, 1605, 315);
    CMBCNVBIT->setToolTip(QStringLiteral("Select Bits per Bitmap for Converted Files"));
    for (QComboBox* box : {CMBCNVTYPE, CMBCNVBIT}) {
        // The user may type a text that is no entry.
        box->setEditable(true);
        // Typed text stays in the edit field and is never added as a new entry.
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    CMBCNVTYPE->addItems(conversionTypes());
    CMBCNVBIT->addItems(conversionBits());
    for (QComboBox* box : {CMBCNVTYPE, CMBCNVBIT}) {
        // The narrow box shows the start of its text, its list the whole captions.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 40);
        // After each change of selection, the edit field scrolls back so the caption's start
        // shows.
        connect(box, &QComboBox::currentIndexChanged, box, [box] { box->lineEdit()->setCursorPosition(0); });
    }
    // The conversion starts with "LEAD Compressed(CMP)" and "24 Bits"; nothing resets the user's choice.
    CMBCNVTYPE->setCurrentIndex(1);
    CMBCNVBIT->setCurrentIndex(1);
    CMBCNVTYPE->lineEdit()->setCursorPosition(0);
    CMBCNVBIT->lineEdit()->setCursorPosition(0);
    BtchHTMLBtn = make<TextButton>(SSFrame6, QStringLiteral("BtchHTMLBtn"), 150, 1050, 1575, 405);
    BtchHTMLBtn->setText(QStringLiteral("HTML Features"));

    // From the frame's edge, so the longest caption ("Convert Files and Copy To:") is whole.
    label(2, 30, 3275, 2220, "Rename/Move Files To:", Qt::AlignRight);
    // Width 4505 ends at 6805, leaving the gap where OpenFolderBtn starts at 6840.
    Text4_0 = make<QLineEdit>(SSFrame6, QStringLiteral("Text4(0)"), 2300, 3255, 4505, 310);
    Text4_0->setToolTip(
        QStringLiteral("If From Folder location is different then To Location, Renaming Files will "
                       "move the files to the To Folder, or create copies of files when using Copy, "
                       "Convert or HTML Options"));
    OpenFolderBtn = iconButton(SSFrame6, QStringLiteral("OpenFolderBtn"), 6840, 3245, 405, 405,
                               QStringLiteral("Select the Folder to Copy, Move or Create Files in"),
                               QStringLiteral("..."));
    // The status label spans the frame's width and starts empty; it is one of the controls hidden
    // below.
    label(0, 300, 3615, 7105, "", Qt::AlignLeft);
    DstFuncBtn = captioned<TextButton>(SSFrame6, QStringLiteral("DstFuncBtn"), 2300, 3975, 1500, 405,
                                       QStringLiteral("Rename"), QStringLiteral("Run Procedure"));
    DstCancelBtn = captioned<TextButton>(SSFrame6, QStringLiteral("DstCancelBtn"), 5905, 3975, 1500, 405,
                                         QStringLiteral("Cancel"), QStringLiteral("Cancel Procedure"));

    // The rename mode shows no status, conversion or HTML controls.
    for (QWidget* w : std::initializer_list<QWidget*>{Label6[0], Label6[3], Label6[4], Text4_1, CMBCNVTYPE,
                                                      CMBCNVBIT, BtchHTMLBtn})
        w->hide();

    // Hidden here and again by every setMode call; nothing in this file shows it.
    Image6 = make<QLabel>(SSFrame6, QStringLiteral("Image6"), 150, 2150, 1575, 1050);
    Image6->setAlignment(Qt::AlignCenter);
    Image6->hide();

    // Created without a position and never shown; the panel is its Qt parent and deletes it.
    List9 = new QListWidget(this);
    List9->setObjectName(QStringLiteral("List9"));
    List9->hide();

    // Lambdas drop the clicked signal's bool, so the handlers take no arguments.
    connect(AddRenBtn, &QToolButton::clicked, this, [this] { AddRenBtn_Click(); });
    connect(RenDeleteBtn, &QToolButton::clicked, this, [this] { RenDeleteBtn_Click(); });
    connect(RenClearBtn, &QToolButton::clicked, this, [this] { RenClearBtn_Click(); });
    connect(OpenFolderBtn, &QToolButton::clicked, this, [this] { OpenFolderBtn_Click(); });
    connect(DstFuncBtn, &QPushButton::clicked, this, [this] { DstFuncBtn_Click(); });
    connect(DstCancelBtn, &QPushButton::clicked, this, [this] { DstCancelBtn_Click(); });
    connect(BtchHTMLBtn, &QPushButton::clicked, this, [this] { BtchHTMLBtn_Click(); });
    // Both lists share their handlers; the index tells which list was used.
    connect(List8_0, &QListWidget::itemClicked, this, [this] { List8_Click(0); });
    connect(List8_1, &QListWidget::itemClicked, this, [this] { List8_Click(1); });
    connect(List8_0, &QListWidget::itemDoubleClicked, this, [this] { List8_DblClick(0); });
    connect(List8_1, &QListWidget::itemDoubleClicked, this, [this] { List8_DblClick(1); });
}

// Restores the rename mode and the HTML settings to the same values the header's initializers
// give, and replaces HTML with a default PageSet. It does not show, hide or check any widget; that
// is setMode's work.
void DistributePanel::InitFormVariables() {
    BatchMode = QStringLiteral("R");
    HTML_BASENAME = QStringLiteral("Picture_Pages");
    Text4_1->setText(QStringLiteral("HTML Page Title"));
    HBACKCOLOR = QStringLiteral("#FFFFFF");
    HTEXTCOLOR = QStringLiteral("#000000");
    HPHEIGHT = QStringLiteral("80");
    HPWIDTH = QStringLiteral("100");
    HTMLASPECT_FLG = false;
    HTMLUSE_FLG = true;
    HTMLZIP_FLG = false;
    HTML = htmlpages::PageSet();
    // LIST_HELP_CONTEXT is 45, the same help id as the rename row of modeTable.
    List8_0->setProperty("HelpContextID", LIST_HELP_CONTEXT);
    List8_1->setProperty("HelpContextID", LIST_HELP_CONTEXT);
}

// Only the button whose index equals index ends checked; an index outside 0..3 leaves all four up.
void DistributePanel::setModeButtonDown(int index) {
    for (int i = 0; i < 4; ++i) {
        // Blocks the button's signals while it is checked, so no handler connected to its clicks
        // or toggles runs.
        QSignalBlocker block(BatchBtn[static_cast<size_t>(i)]);
        BatchBtn[static_cast<size_t>(i)]->setChecked(i == index);
    }
}

bool DistributePanel::AddtoDistList(const QString& wrkFileName) {
    // Both sides are upper-cased, so "a.jpg" and "A.JPG" count as one entry. Each add scans the
    // whole list.
    const QString upper = wrkFileName.toUpper();
    for (int i = 0; i < List8_0->count(); ++i)
        if (List8_0->item(i)->text().toUpper() == upper) return false;
    List8_0->addItem(wrkFileName);
    return false; // the result is never set
}

const std::array<DistributePanel::ModeRow, 4>& DistributePanel::modeTable() {
    // Built once. Row order matches BatchBtn and setMode's index: 0 rename "R", 1 copy "C", 2
    // convert "V", 3 HTML "H".
    static const std::array<ModeRow, 4> rows{{
        {"R", "- Rename Files -", " Batch File Rename ", "Rename", "Files to be Renamed", "Rename/Move Files To:", 45},
        {"C", "- Copy Files -", " Batch File Copy ", "Copy", "Files to be Copied", "Copy Files To:", 48},
        {"V", "- Convert Files -", " Batch File Convert ", "Convert", "Files to be Converted",
         "Convert Files and Copy To:", 49},
        {"H", "- Create HTML -", " Pictures to Add to HTML Pages ", "Create HTML", "Files to be Added to HTML Pages",
         "Create HTML Pages in:", 46},
    }};
    return rows;
}

const DistributePanel::ModeRow* DistributePanel::rowOf(const QString& mode) {
    // Exact, case-sensitive comparison: "r" finds no row.
    for (const ModeRow& r : modeTable())
        if (mode == QLatin1String(r.letter)) return &r;
    return nullptr;
}

void DistributePanel::setMode(int index) {
    // An index outside 0..3 changes nothing.
    if (index < 0 || index > 3) return;
    const ModeRow& row = modeTable()[static_cast<size_t>(index)];
    // Hides every mode-specific control first; only convert (2) and HTML (3) then show some, so
    // rename and copy show none.
    for (QWidget* w : std::initializer_list<QWidget*>{Label6[0], Label6[3], Label6[4], Text4_1, Image6, CMBCNVTYPE,
                                                      CMBCNVBIT, BtchHTMLBtn})
        w->hide();
    DstFuncBtn->setEnabled(true);
    SSFrame6->setTitle(QLatin1String(row.frame));
    DstFuncBtn->setText(QLatin1String(row.button));
    Label6[1]->setText(QLatin1String(row.label1));
    Label6[2]->setText(QLatin1String(row.label2));
    if (index == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{Label6[3], CMBCNVTYPE, CMBCNVBIT})
            w->show();
    if (index == 3)
        for (QWidget* w : std::initializer_list<QWidget*>{Label6[4], Text4_1, BtchHTMLBtn})
            w->show();
    // BatchMode changes after the widgets, and from here on logFilePath and OpenFolderBtn_Click
    // follow the new mode.
    BatchMode = QLatin1String(row.letter);
    List8_0->setProperty("HelpContextID", row.helpId);
    List8_1->setProperty("HelpContextID", row.helpId);
    setModeButtonDown(index);
    SSFrame6->update();
    List9->hide();
}

void DistributePanel::ShowBatchModeLabels() {
    const ModeRow* row = rowOf(BatchMode);
    // An unknown BatchMode leaves both labels as they were.
    if (!row) return;
    Label6[1]->setText(QLatin1String(row->label1));
    Label6[2]->setText(QLatin1String(row->label2));
}

void DistributePanel::setLogView(bool on) {
    List8_0->setVisible(!on);
    List8_1->setVisible(on);
    // List buttons work only when the file list is shown and no run is going.
    for (QToolButton* b : {AddRenBtn, RenDeleteBtn, RenClearBtn})
        b->setEnabled(!on && !m_running);
    if (on) {
        // Re-reads the current mode's log file each time the view turns on, replacing what the log
        // list held.
        LoadBatchLog();
    } else {
        ShowBatchModeLabels();
    }
}

// Uses isHidden, not isVisible, so the answer does not depend on whether the panel itself is on
// screen.
bool DistributePanel::logViewOn() const { return !List8_1->isHidden(); }

void DistributePanel::AddRenBtn_Click() {
    QString path;
    // Only a true return adds the path, and then through the duplicate check of AddtoDistList.
    if (ChooseImageFile(window(), path, m_openFilterIndex)) AddtoDistList(path);
}

void DistributePanel::RenDeleteBtn_Click() {
    const int row = List8_0->currentRow();
    // Deletes only a current item that is also selected.
    if (List8_0->count() == 0 || row < 0 || !List8_0->currentItem()->isSelected()) return;
    // takeItem hands the item over without deleting it, hence the delete.
    delete List8_0->takeItem(row);
    // The next item moves up into row and becomes current. Example: three items, row 2 removed,
    // count is 2, so no row is current and nothing stays selected.
    if (row < List8_0->count()) {
        List8_0->setCurrentRow(row);
    } else {
        List8_0->setCurrentRow(-1);
        List8_0->clearSelection();
    }
}

void DistributePanel::RenClearBtn_Click() { List8_0->clear(); }

void DistributePanel::OpenFolderBtn_Click() {
    try {
        // Rename mode (and any unknown letter) asks for a target file name; copy, convert and HTML
        // ask for a folder.
        if (BatchMode != QLatin1String("C") && BatchMode != QLatin1String("V") && BatchMode != QLatin1String("H")) {
            dialogs::CommonDialog dialog;
            dialog.CancelError = true;
            dialog.DialogTitle = QStringLiteral("Select Folder and Enter New File Name");
            dialog.Filter = PictureOpenFilter();
            // A new name is typed here: it need not exist.
            dialog.FileMustExist = false;
            dialog.ShowOpen();
            QString chosen = dialog.FileName;
            if (chosen.trimmed().isEmpty()) return;
            const QString ext = browse::GetFileExt(chosen);
            // The extension is dropped only when it is known to FILE_EXT_TABLE or is "GIF"; other
            // extensions stay in the typed name.
            const bool known = !ext.isEmpty() && (G().FILE_EXT_TABLE.contains(ext) || ext == QLatin1String("GIF"));
            if (known) {
                // Cuts at the last dot, so "/pics/new.jpg" becomes "/pics/new" when its extension
                // is known; dot > 0 keeps a name that starts with its dot.
                const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
                if (dot > 0) chosen = chosen.left(dot);
            }
            Text4_0->setText(chosen);
            return;
        }
        // The folder dialog starts at the typed destination, or else at the last listed file's
        // folder: "/pics/a.jpg" gives "/pics". A path without '/' gives no start folder.
        QString start;
        if (!Text4_0->text().trimmed().isEmpty()) {
            start = Text4_0->text().trimmed();
        } else if (List8_0->count() > 0) {
            const QString last = List8_0->item(List8_0->count() - 1)->text();
            const qsizetype slash = last.lastIndexOf(QLatin1Char('/'));
            if (slash >= 0) start = last.left(slash);
        }
        const QString folder = dialogs::responder().folder(QStringLiteral("Select Folder"), start);
        // An empty answer leaves the destination as it was.
        if (!folder.isEmpty()) Text4_0->setText(folder);
    } catch (const KvError& e) {
        // A cancelled dialog ends silently; any other KvError is shown with its number and
        // description.
        if (e.number() == ERR_DIALOG_CANCEL) return;
        dialogs::messageBox(QStringLiteral("Error - %1 - %2").arg(e.number()).arg(e.description()));
    }
}

void DistributePanel::List8_Click(int index) {
    QListWidget* list = index == 0 ? List8_0 : List8_1;
    // The tooltip shows the clicked entry's full text, which the list may be too narrow to show.
    if (list->count() > 0 && list->currentItem() && list->currentItem()->isSelected())
        list->setToolTip(list->currentItem()->text());
}

void DistributePanel::List8_DblClick(int index) {
    QListWidget* list = index == 0 ? List8_0 : List8_1;
    if (list->count() == 0 || !list->currentItem() || !list->currentItem()->isSelected()) return;
    list->setToolTip(list->currentItem()->text());
    // Only the file list goes on to set CURFILE_PATH and show the picture; a double-click in the
    // log only sets the tooltip.
    if (index != 0) return;
    G().CURFILE_PATH = list->currentItem()->text();
    // displayImage is called only if the main window has set it.
    if (displayImage) displayImage(G().CURFILE_PATH);
    list->setToolTip(G().CURFILE_PATH);
}

QString DistributePanel::logFileName(const QString& mode) {
    if (mode == QLatin1String("R")) return QStringLiteral("RenLog.Txt");
    if (mode == QLatin1String("C")) return QStringLiteral("CopyLog.Txt");
    if (mode == QLatin1String("V")) return QStringLiteral("ConvLog.Txt");
    if (mode == QLatin1String("H")) return QStringLiteral("HTMLLog.Txt");
    // Any other letter gives "", which makes logFilePath empty, so SaveBatchLog returns false and
    // LoadBatchLog leaves the list empty.
    return {};
}

QString DistributePanel::logFilePath() const {
    const QString name = logFileName(BatchMode);
    // Example: PROGRAM_PATH "/app" and mode "C" give "/app/CopyLog.Txt".
    return name.isEmpty() ? QString() : G().PROGRAM_PATH + QLatin1Char('/') + name;
}

bool DistributePanel::SaveBatchLog() {
    const QString path = logFilePath();
    if (path.isEmpty()) return false;
    QStringList lines;
    // After a partial load only lines past m_logStored are written. Example: 100 lines loaded and
    // 3 added writes items 100 to 102. The min guards a list now shorter than m_logStored.
    for (int i = m_logCut ? std::min(m_logStored, int(List8_1->count())) : 0; i < List8_1->count(); ++i)
        lines << List8_1->item(i)->text();
    try {
        // A log never read whole is never rewritten from the list: what the list does not hold would go.
        if (m_logCut) {
            textfile::appendLines(path, lines);
            // Marks the appended lines as stored, so the next save does not append them again.
            m_logStored = int(List8_1->count());
        } else {
            textfile::writeLogLines(path, lines);
        }
        return true;
    } catch (...) {
        // Any failure of either write gives false and leaves m_logStored as it was.
        return false;
    }
}

void DistributePanel::LoadBatchLog() {
    // The clear resets m_logCut and m_logStored through the modelReset connection, so a full read
    // leaves the log treated as whole.
    List8_1->clear();
    const QString path = logFilePath();
    if (path.isEmpty()) return;
    try {
        List8_1->addItems(textfile::readLines(path));
    } catch (const KvError& e) {
        // A missing log shows an empty list; a log past the list limit its newest entries, and one that
        // cannot be read none.
        m_logCut = e.number() != ERR_FILE_NOT_FOUND;
        // Only an out-of-memory error tries the newest lines; errors from that second read are
        // swallowed, and m_logCut stays true, so later saves append.
        if (e.number() == ERR_OUT_OF_MEMORY) {
            try {
                List8_1->addItems(textfile::readLastLines(path));
            } catch (...) {
            }
        }
    } catch (...) {
    }
    // In every path the loaded lines count as already in the file.
    m_logStored = int(List8_1->count());
}

} // namespace kv
