#include "batch/distributepanel.h"

#include "platform/designform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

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

QStringList DistributePanel::conversionBits() {
    return {QStringLiteral("32 Bits"), QStringLiteral("24 Bits"), QStringLiteral("16 Bits"),
            QStringLiteral("8 Bits"),  QStringLiteral("7 Bits"),  QStringLiteral("6 Bits"),
            QStringLiteral("5 Bits"),  QStringLiteral("4 Bits"),  QStringLiteral("3 Bits"),
            QStringLiteral("2 Bits"),  QStringLiteral("1 Bit")};
}

DistributePanel::DistributePanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(4)"));
    setFont(design::designFont());
    SSFrame5 = make<StyledFrame>(this, QStringLiteral("SSFrame5"), 180, 90, 7845, 660);
    const char* captions[] = {"Batch Rename", "Batch Copy", "Batch Convert", "Create HTML"};
    for (int i = 0; i < 4; ++i) {
        auto* b =
            make<TextButton>(SSFrame5, QStringLiteral("BatchBtn(%1)").arg(i), 150 + i * 1890, 180, 1800, 375);
        b->setText(QLatin1String(captions[i]));
        b->setCheckable(true);
        BatchBtn[static_cast<size_t>(i)] = b;
    }

    SSFrame6 = make<StyledFrame>(this, QStringLiteral("SSFrame6"), 180, 825, 7705, 4705);
    SSFrame6->setTitle(QStringLiteral(" Batch Rename Files"));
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
    List8_1->hide();
    AddRenBtn = iconButton(SSFrame6, QStringLiteral("AddRenBtn"), 1800, 775, 405, 405,
                           QStringLiteral("Add Files to the List"), QStringLiteral("+"),
                           QStringLiteral("DstOpen.png"));
    RenDeleteBtn = iconButton(SSFrame6, QStringLiteral("RenDeleteBtn"), 1800, 1205, 405, 405,
                              QStringLiteral("Delete Highlighted File from the List"), QStringLiteral("-"));
    RenClearBtn = iconButton(SSFrame6, QStringLiteral("RenClearBtn"), 1800, 1635, 405, 405,
                             QStringLiteral("Clear all Files from the List"), QStringLiteral("C"));
    label(3, 150, 1050, 1575, "Convert To Type", Qt::AlignLeft);
    CMBCNVTYPE = make<QComboBox>(SSFrame6, QStringLiteral("CMBCNVTYPE"), 150, 1350, 1575, 315);
    CMBCNVTYPE->setToolTip(QStringLiteral("Select File Type to Convert To"));
    CMBCNVBIT = make<QComboBox>(SSFrame6, QStringLiteral("CMBCNVBIT"), 150, 1740, 1575, 315);
    CMBCNVBIT->setToolTip(QStringLiteral("Select Bits per Bitmap for Converted Files"));
    for (QComboBox* box : {CMBCNVTYPE, CMBCNVBIT}) {
        // The user may type a text that is no entry.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    CMBCNVTYPE->addItems(conversionTypes());
    CMBCNVBIT->addItems(conversionBits());
    // The conversion starts with "LEAD Compressed(CMP)" and "24 Bits"; nothing resets the user's choice.
    CMBCNVTYPE->setCurrentIndex(1);
    CMBCNVBIT->setCurrentIndex(1);
    BtchHTMLBtn = make<TextButton>(SSFrame6, QStringLiteral("BtchHTMLBtn"), 150, 1050, 1575, 405);
    BtchHTMLBtn->setText(QStringLiteral("HTML Features"));

    label(2, 150, 3275, 2100, "Rename/Move Files To:", Qt::AlignRight);
    Text4_0 = make<QLineEdit>(SSFrame6, QStringLiteral("Text4(0)"), 2300, 3255, 4505, 310);
    Text4_0->setToolTip(
        QStringLiteral("If From Folder location is different then To Location, Renaming Files will "
                       "move the files to the To Folder, or create copies of files when using Copy, "
                       "Convert or HTML Options"));
    OpenFolderBtn = iconButton(SSFrame6, QStringLiteral("OpenFolderBtn"), 6840, 3245, 405, 405,
                               QStringLiteral("Select the Folder to Copy, Move or Create Files in"),
                               QStringLiteral("..."));
    label(0, 300, 3615, 7105, "", Qt::AlignLeft);
    DstFuncBtn = captioned<TextButton>(SSFrame6, QStringLiteral("DstFuncBtn"), 2300, 3975, 1500, 405,
                                       QStringLiteral("Rename"), QStringLiteral("Run Procedure"));
    DstCancelBtn = captioned<TextButton>(SSFrame6, QStringLiteral("DstCancelBtn"), 5905, 3975, 1500, 405,
                                         QStringLiteral("Cancel"), QStringLiteral("Cancel Procedure"));

    // The rename mode shows no status, conversion or HTML controls.
    for (QWidget* w : std::initializer_list<QWidget*>{Label6[0], Label6[3], Label6[4], Text4_1, CMBCNVTYPE,
                                                      CMBCNVBIT, BtchHTMLBtn})
        w->hide();

    List9 = new QListWidget(this);
    List9->setObjectName(QStringLiteral("List9"));
    List9->hide();
}

void DistributePanel::InitFormVariables() {
    BatchMode = QStringLiteral("R");
    HTML_BASENAME = QStringLiteral("Picture_Pages");
    Text4_1->setText(QStringLiteral("HTML Page Title"));
    HBACKCOLOR = QStringLiteral("#FFFFFF");
    HTEXTCOLOR = QStringLiteral("#000000");
    HPHEIGHT = 80;
    HPWIDTH = 100;
    HTMLASPECT_FLG = false;
    HTMLUSE_FLG = true;
    HTMLZIP_FLG = false;
    HTML_COLUMNS = 5;
    HTML_ROWS = 6;
    HTML_PERPAGE = 30;
    HTML_PAGECOUNT = 1;
    List8_0->setProperty("HelpContextID", LIST_HELP_CONTEXT);
    List8_1->setProperty("HelpContextID", LIST_HELP_CONTEXT);
}

void DistributePanel::setModeButtonDown(int index) {
    for (int i = 0; i < 4; ++i) {
        QSignalBlocker block(BatchBtn[static_cast<size_t>(i)]);
        BatchBtn[static_cast<size_t>(i)]->setChecked(i == index);
    }
}

bool DistributePanel::AddtoDistList(const QString& wrkFileName) {
    const QString upper = wrkFileName.toUpper();
    for (int i = 0; i < List8_0->count(); ++i)
        if (List8_0->item(i)->text().toUpper() == upper) return false;
    List8_0->addItem(wrkFileName);
    return false; // the result is never set
}

} // namespace kv
