// The Distribute tab: the mode buttons, the batch file list and log, the destination and the conversion and
// HTML page settings.
#pragma once

#include "platform/styledwidgets.h"

#include <QString>
#include <QStringList>
#include <array>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kv {

class DistributePanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit DistributePanel(QWidget* parent = nullptr);

    StyledFrame* SSFrame5;                // holds the mode buttons
    std::array<QPushButton*, 4> BatchBtn; // rename, copy, convert, HTML pages (text buttons)
    StyledFrame* SSFrame6;                // holds the rest
    std::array<StyledLabel*, 5> Label6;   // status, list heading, destination, convert type, HTML title
    QListWidget* List8_0;                 // files ("List8(0)")
    QListWidget* List8_1;                 // log ("List8(1)")
    QToolButton* AddRenBtn;
    QToolButton* RenDeleteBtn;
    QToolButton* RenClearBtn;
    QLineEdit* Text4_0; // target folder
    QLineEdit* Text4_1; // HTML page title
    QToolButton* OpenFolderBtn;
    QComboBox* CMBCNVTYPE; // conversion target type
    QComboBox* CMBCNVBIT;  // conversion bits per pixel
    TextButton* BtchHTMLBtn;
    TextButton* DstFuncBtn;
    TextButton* DstCancelBtn;
    QListWidget* List9; // files to zip, hidden

    QString BatchMode = QStringLiteral("R");
    QString HTML_BASENAME = QStringLiteral("Picture_Pages");
    QString HBACKCOLOR = QStringLiteral("#FFFFFF");
    QString HTEXTCOLOR = QStringLiteral("#000000");
    int HPHEIGHT = 80;
    int HPWIDTH = 100;
    bool HTMLASPECT_FLG = false;
    bool HTMLUSE_FLG = true;
    bool HTMLZIP_FLG = false;
    int HTML_COLUMNS = 5;
    int HTML_ROWS = 6;
    int HTML_PERPAGE = 30;
    int HTML_PAGECOUNT = 1;

    static constexpr int LIST_HELP_CONTEXT = 45;

    // The conversion choices, in their order.
    static QStringList conversionTypes();
    static QStringList conversionBits();

    void InitFormVariables();
    // Appends a path to the batch list unless the list holds it already, case ignored.
    bool AddtoDistList(const QString& wrkFileName);
    // The first visit of the tab shows the rename button down, without running its click.
    void setModeButtonDown(int index);
};

} // namespace kv
