// The Print Images tab: the print list and the page's eight pictures.
#pragma once

#include "platform/colors.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kv {

class PrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit PrintPanel(QWidget* parent = nullptr);

    static constexpr int MAX_PICTURES = 8;

    QListWidget* List3;                       // paths on the page, at most eight
    std::array<QLabel*, MAX_PICTURES> Image5; // the page's pictures ("Image5(n)")
    QCheckBox* CHKADJSIZE;
    QGroupBox* SSFrame1_0; // the current picture's fields ("SSFrame1(0)")
    QLabel* Label4_0;      // "Enter Page Title"
    QLabel* Label4_11;     // print status, hidden at first
    QLineEdit* Text1_7;    // page title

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
