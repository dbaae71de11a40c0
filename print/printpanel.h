// The Print Images tab: the print list, the page preview with up to eight pictures under a title, the
// current picture's fields and scroll bars, the font, colour, column, clear and delete commands, printing
// the page and the print layout files. The arithmetic is in printlayout.h; this class keeps the page's state
// and moves the controls.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/widgets/colors.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "print/printfile.h"
#include "print/printlayout.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <array>

class QLabel;
class QPageSize;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace kv {

// A preview picture of the page: the whole picture stretched over the control, with a blue frame while
// it is the current one.
class PreviewPicture : public ImageView {
    Q_OBJECT
  public:
    explicit PreviewPicture(QWidget* parent = nullptr);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_highlighted = false;
};

class PrintPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit PrintPanel(QWidget* parent = nullptr);

    static constexpr int MAX_PICTURES = 8;
    static constexpr int ENTRIES = 9; // the arrays hold one entry more than the page
    static constexpr int HELP_TOPIC = 60;

    QListWidget* List3;                              // paths on the page, at most eight
    std::array<PreviewPicture*, MAX_PICTURES> Image5; // the page's pictures
    std::array<StyledLabel*, 13> Label4;             // "Label4(n)"
    std::array<QLineEdit*, 8> Text1;                 // the current picture's fields and the page title
    std::array<StyledFrame*, 3> SSFrame1;            // fields, page preview, scroll-bar options
    StyledFrame* SSFrame3;                           // the slot of the picture being laid out, in the preview
    StyledCheckBox* CHKPRNTACCROSS;
    StyledCheckBox* CHKADJSIZE;
    std::array<StyledOptionButton*, 2> RDIMAGE;
    QScrollBar* PRTHScroll1;
    QScrollBar* PRTVScroll1;
    std::array<QToolButton*, 2> PrtTFontBtn; // title, label
    std::array<QToolButton*, 2> PrtTColrBtn; // title, label
    TextButton* PrintPictsBtn;
    TextButton* PrintSaveBtn;
    TextButton* PrtOpenBtn;
    TextButton* PrtClearBtn;
    TextButton* PrtDeleteBtn;
    TextButton* PrintHelpBtn;
    // The controls other code names directly.
    StyledFrame* SSFrame1_0; // the current picture's fields ("SSFrame1(0)")
    StyledLabel* Label4_0;   // "Enter Page Title"
    StyledLabel* Label4_11;  // print status, hidden at first
    QLineEdit* Text1_7;      // page title

    // --- The settings of every picture, by its position in List3 ---
    template <class T> using PerPicture = std::array<T, ENTRIES>;
    PerPicture<double> PRT_LEFT{}, PRT_TOP{}, PRT_WIDTH{}, PRT_HEIGHT{};
    PerPicture<int> PRT_SLOTTOP{};
    PerPicture<QString> PRT_LABEL, PRT_LABELFONT, PRT_PATH;
    PerPicture<bool> PRT_LABELBOLD{}, PRT_LABELITALIC{};
    PerPicture<int> PRT_LABELSIZE{};
    PerPicture<double> PRT_LABELLEFT{};
    PerPicture<int> PRT_LABELTOP{};
    PerPicture<VbColor> PRT_LABELCOLOR{};
    // Laid out by the last pass (a picture that could not be loaded is not), and its column (0 or 1).
    PerPicture<bool> PRT_PLACED{};
    PerPicture<int> PRT_COLUMN{};

    // --- Working fields ---
    int PRTCUR_INDEX = 0;
    QString PRTPICT_PATH;
    int CHOOSEFILTER_INDEX = 0;
    int PRT_COUNT = 1;
    int PRT_ROWS = 1;
    int PRT_COLUMNS = 1;
    bool PRTACROSS_FLG = false;
    int PRTSLOT_TOP = 300;
    double PRTCOL_LEFT = 0;
    int PRTCOL2_LEFT = 0;
    double PRTSLOT_WIDTH = 0, PRTSLOT_HEIGHT = 0;
    double PRTAVAIL_WIDTH = 0, PRTAVAIL_HEIGHT = 0;
    double PRTBMP_WIDTH = 0, PRTBMP_HEIGHT = 0;
    double PRTPICT_LEFT = 0;
    int PRTPICT_TOP = 0;
    double PRTPICT_WIDTH = 0, PRTPICT_HEIGHT = 0;
    double PRTLABEL_LEFT = 0, PRTLABEL_TOP = 0;
    QString PRTLABEL_FONT;
    double PRTLABEL_SIZE = 0;
    bool PRTLABEL_BOLD = false;
    bool PRTLABEL_ITALIC = false;
    VbColor PRTLABEL_COLOR = 0;
    bool LABELEDIT_FLG = false;
    bool PREVIEWCLICKOFF_FLG = false;
    double PRTSCALE_X = 0, PRTSCALE_Y = 0;
    QString PRTFILE_MODE;
    QString PRTFILE_NAME;
    // The print file last read or written here, and how it was then (another copy may change it since).
    QString m_layoutFile;
    dialogs::FileStamp m_layoutStamp;

    // Where the preview controls stand, in exact preview twips (the widgets show them in whole pixels).
    std::array<printlayout::Rect, MAX_PICTURES> imageRect{};
    printlayout::Rect slotRect;
    struct LabelPlace {
        double left = 0, top = 0, width = 0;
    } labelPlace; // the label preview, relative to the slot frame

    // Start values; the label font comes from the main window.
    void InitFormVariables(const QFont& mainFont);

    // --- The page ---
    void InitPrintArrays();
    void InitPrint();
    // Places picture i of a bitmap of that size and depth; `placed` pictures were placed before it in this pass.
    void LayoutPrintPicture(int i, int bitmapWidth, int bitmapHeight, int bits, int placed);
    void AddPrintPicture();
    // The open dialog into PRTPICT_PATH.
    bool ChooseImageFile();

    // --- Editing the current picture ---
    void SelectPrintPicture(int i);
    void LoadPrintPictureSettings(int i);
    void StorePrintPictureSettings(int i);
    void PlacePrintSlot(int i);
    void PlacePrintScrollBars(int i);
    void AdjustPrintAspect();
    void List3_Click();
    void Image5_Click(int i);
    void Text1_GotFocus(int i);
    void Text1_LostFocus(int i);
    void PRTHScroll1_Change();
    void PRTVScroll1_Change();
    void RDIMAGE_Click(int i, bool chosen);

    // --- Commands ---
    void PrtTFontBtn_Click(int index);
    void PrtTColrBtn_Click(int index);
    void CHKPRNTACCROSS_Click(bool checked);
    void PrtClearBtn_Click();
    void PrtDeleteBtn_Click();
    void PrintPictsBtn_Click();
    // The question before a print replaces the PDF file an earlier print wrote.
    static QString replacePrintFileText(const QString& file);

    // --- Print layout files ---
    QString printFilesFolder() const;
    bool ChoosePrintFile();
    void SavePrintFile(const QString& name);
    // Reads a file whole; shows the print-file failure and returns false when it cannot be used.
    bool LoadPrintFile(const QString& name, printfile::Layout& layout);
    void applyPrintLayout(const printfile::Layout& layout);
    void PrtOpenBtn_Click();
    void PrintSaveBtn_Click();
    // The page (its pictures, their places, sizes and labels, the title) changed since it was last opened or
    // saved, or since the start.
    bool pageChanged() const { return m_pageChanged; }
    // What the page holds now is the page as opened or saved.
    void keepPage() { m_pageChanged = false; }
    // Before the page is thrown away (Open, the program's close): true when nothing changed, or when the
    // user lets the changes go.
    bool mayLosePage() const;
    static QString losePageText();

    // The right column's offset for picture i (0 in the left column or in one-column mode).
    double columnOffset(int i) const;
    bool sizeMode() const;
    // Moves the controls to the stored places.
    void setImageRect(int i, const printlayout::Rect& r);
    void setSlotRect(const printlayout::Rect& r);
    void setLabelPlace(double left, double top, double width);
    // How many times its designed size the page preview is shown (it grows with the panel).
    double previewZoom() const { return m_zoom; }
    // The preview frame's page area (below the caption room) in the panel's pixels.
    QRect previewPageArea() const;
    // The preview's caption names the paper the printer set-up prints on.
    static QString paperCaption(const QPageSize& paper);
    void ShowPaperName();

  signals:
    // The help button was pressed (the main window opens the help at the focused control's topic).
    void helpRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The label field in the font, size and colour of picture i's label.
    void showLabelFont(int i);
    void clearEntry(int i);
    void copyEntry(int from, int to);
    void removeEntryAndShift(int s);
    void setCurrentRowQuietly(int row);
    void applyLabelVisibility(int i);
    void printFileFailure(const class KvError& e, const QString& path);
    void restoreAfterPrint();
    // A place in preview twips as whole pixels of the preview frame, at the preview's zoom.
    QRect previewPixels(const printlayout::Rect& r) const;
    // Sizes the preview to the panel and moves the controls beside and below it out of its way.
    void applyPreviewZoom();
    void placeScrollBarGeometry();

    void markPageChanged() { m_pageChanged = true; }

    bool m_pageChanged = false;
    QFont m_mainFont;
    double m_zoom = 1;
    // The controls as designed, before the preview grew: where each stands and the panel they fill.
    QHash<QWidget*, QRect> m_designed;
    QSize m_designedExtent;
    int m_titleTop = 0, m_titleHeight = 0;
    // Pixels the page's pictures and slot are shown below their twips place, to clear the title preview.
    int m_previewShift = 0;
};

} // namespace kv
