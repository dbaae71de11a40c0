// The Print Images tab: the print list, the page preview with its eight pictures and the current picture's
// fields.
#pragma once

#include "platform/colors.h"
#include "platform/styledwidgets.h"

#include <QFont>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace kv {

class PrintPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit PrintPanel(QWidget* parent = nullptr);

    static constexpr int MAX_PICTURES = 8;

    QListWidget* List3;                       // paths on the page, at most eight
    std::array<QLabel*, MAX_PICTURES> Image5; // the page's pictures ("Image5(n)")
    std::array<StyledLabel*, 13> Label4;      // "Label4(n)"
    std::array<QLineEdit*, 8> Text1;          // the current picture's fields and the page title
    std::array<StyledFrame*, 3> SSFrame1;     // fields, page preview, scroll-bar options
    StyledFrame* SSFrame3;                    // the slot of the picture being laid out, in the preview
    StyledCheckBox* CHKPRNTACCROSS;
    StyledCheckBox* CHKADJSIZE;
    std::array<StyledOptionButton*, 2> RDIMAGE;
    QScrollBar* PRTHScroll1;
    QScrollBar* PRTVScroll1;
    std::array<QToolButton*, 2> PrtTFontBtn; // title, label
    std::array<QToolButton*, 2> PrtTColrBtn; // title, label
    TextButton* PrintPictsBtn;
    TextButton* PrintSaveBtn;
    TextButton* PrintHelpBtn;
    // The controls other code names directly.
    StyledFrame* SSFrame1_0; // the current picture's fields ("SSFrame1(0)")
    StyledLabel* Label4_0;   // "Enter Page Title"
    StyledLabel* Label4_11;  // print status, hidden at first
    QLineEdit* Text1_7;      // page title

    struct PictureEntry {
        int left = 0, top = 0, width = 0, height = 0;
        QString path;
        QString label;
        QFont labelFont;
        VbColor color = 0;
    };
    std::array<PictureEntry, MAX_PICTURES> entries;

    int PRT_ROWS = 1;
    int PRT_COUNT = 1;
    int PRT_COLUMNS = 1;
    bool PRTACROSS_FLG = false;
    bool SUPPRESSEVENTS_FLG = false;
    int PRTCUR_INDEX = 0;
    VbColor PRTLABEL_COLOR = 0;
    QString PRTLABEL_FONT;
    double PRTLABEL_SIZE = 0;
    bool PRTLABEL_BOLD = false;
    bool PRTLABEL_ITALIC = false;
    int PRTCOL2_LEFT = 0;
    bool LABELEDIT_FLG = false;
    QString PRINTPICT_PATH; // the tab's current picture

    // Start values; the label font comes from the main window.
    void InitFormVariables(const QFont& mainFont);
    // Empties the print list and the page.
    void InitPrintArrays();
};

} // namespace kv
