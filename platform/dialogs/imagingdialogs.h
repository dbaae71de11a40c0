// The imaging dialog control's file dialogs: open (with the page to load) and save (with format, bits per
// pixel, quality factor and multi-page). They run through the dialogs layer, so tests answer them; a
// cancel raises 20150.
#pragma once

#include "platform/widgets/colors.h"
#include "platform/imaging/imaging.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QFileDialog;
class QLabel;
class QFormLayout;
class QSpinBox;

namespace kv {

class SliderBox;

// "name|patterns|name|patterns" (patterns joined by ";") as file-dialog name filters.
QStringList imagingNameFilters(const QString& filter);

class ImagingOpenDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ImagingOpenDialog(QWidget* parent = nullptr);

    void setFilter(const QString& filter, int index);
    int filterIndex() const;
    void setDirectory(const QString& dir);
    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }
    void setPage(int page);
    int page() const;
    // What the file under the cursor holds: its size and depth, "Not a picture", or "" while there is no
    // file or it is still being examined (on a worker: a big file takes the decoders a while).
    QString infoText() const;
    bool examining() const { return m_examining; }

    QFileDialog* browser() const { return m_browser; }

    // For tests: runs on the worker thread before a file is examined, given its path.
    static void setExamineHook(std::function<void(const QString&)> hook);

  signals:
    // The information about the file last selected has been shown.
    void infoShown();

  private:
    void showInfo(const QString& path);

    QFileDialog* m_browser;
    QSpinBox* m_page;
    QLabel* m_info;
    QStringList m_filters;
    QString m_fileName;
    quint64 m_examined = 0; // counts the files selected; an answer about an earlier one is dropped
    bool m_examining = false;
};

class ImagingSaveDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ImagingSaveDialog(QWidget* parent = nullptr);

    void setFilter(const QString& filter, int index);
    int filterIndex() const;
    void setDirectory(const QString& dir);
    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }
    // The file the picture saved comes from: replacing any other file says so.
    void setOwnFile(const QString& path) { m_ownFile = path; }

    // Format number; one that cannot be written here selects the first format.
    void setFormat(int format);
    int format() const;
    // Bits per pixel among those the format holds.
    void setBits(int bits);
    int bits() const;
    QList<int> offeredBits() const;
    void setQFactor(int qfactor);
    int qfactor() const;
    void setMultiPage(bool on);
    bool multiPage() const;

    // The chosen name with the format's extension added when it has none.
    QString completedName(const QString& name) const;
    // The format a name is written in: its extension's when that names a format written here (as Save As
    // decides), else the one chosen in the dialog.
    int formatForName(const QString& name) const;
    // The file type shown follows the format: the first type whose extensions name it is selected.
    void showTypeOfFormat();

    QFileDialog* browser() const { return m_browser; }

  private:
    void formatChanged();
    void filterChanged(const QString& nameFilter);
    void formatChosen();
    void chosen();

    QFileDialog* m_browser;
    QComboBox* m_format;
    QComboBox* m_bits;
    QSpinBox* m_qfactor;
    QCheckBox* m_multi;
    QStringList m_filters;
    QString m_fileName;
    QString m_ownFile;
};

// The rotate and shear dialogs: an angle in hundredths of a degree shown in degrees with two decimals (rotate
// -36000..36000, shear -4500..4500), the yes/no choice (rotate: resize to hold the turned picture; shear:
// horizontal or vertical), the fill colour chosen through the dialogs layer's colour dialog and, when given
// a picture, a preview of the result.
class ImagingAngleDialog : public QDialog {
    Q_OBJECT
  public:
    enum Kind { Rotate, Shear };
    explicit ImagingAngleDialog(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    int minimumAngle() const;
    int maximumAngle() const;
    // Brought within the range.
    void setAngle(int hundredths);
    int angle() const;
    void setYes(bool yes);
    bool yes() const;
    void setFill(VbColor fill);
    VbColor fill() const { return m_fill; }
    // The picture the preview shows turned (none: no preview).
    void setPicture(const QImage& picture);
    bool hasPreview() const;
    // The preview as it is drawn now.
    QImage previewImage() const { return m_previewImage; }
    // Asks for the fill colour through the dialogs layer.
    void chooseFill();

    QDoubleSpinBox* angleBox() const { return m_angleBox; }
    QSlider* angleSlider() const { return m_slider; }
    QCheckBox* resizeBox() const { return m_resize; }
    QRadioButton* horizontalButton() const { return m_horizontal; }
    QRadioButton* verticalButton() const { return m_vertical; }
    QPushButton* fillButton() const { return m_fillButton; }
    QLabel* preview() const { return m_preview; }

  private:
    void updatePreview();
    void showFill();

    Kind m_kind;
    QDoubleSpinBox* m_angleBox;
    QSlider* m_slider;
    QCheckBox* m_resize = nullptr;
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
    QPushButton* m_fillButton;
    QLabel* m_preview;
    VbColor m_fill = 0xFFFFFF;
    QImage m_thumbnail;
    QImage m_previewImage;
};

// A processing dialog: value controls above a before/after preview of a reduced copy of the picture,
// computed by the operation the dialog is for. OK is refused while a number box holds no whole number
// within its limits.
class ImagingProcessDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ImagingProcessDialog(QWidget* parent = nullptr);

    // A slider-and-box pair; a start outside the limits opens on the nearer one.
    SliderBox* addValue(const QString& objectName, const QString& label, int minimum, int maximum, int start,
                        int largeStep, int smallStep);
    QComboBox* addChoice(const QString& objectName, const QString& label, const QStringList& items, int index);
    SliderBox* value(const QString& objectName) const;
    QComboBox* choice(const QString& objectName) const;

    // The picture to preview (reduced to the preview's size) and what makes the after view from it. A page
    // without pixels shows no preview.
    void setPreview(const ImagingPage& page, std::function<ImagingPage(const ImagingPage&)> operation);
    void refreshPreview();
    const QImage& beforeImage() const { return m_before; }
    const QImage& afterImage() const { return m_after; }
    // Largest size of the reduced copy.
    static constexpr int PREVIEW_WIDTH = 200;
    static constexpr int PREVIEW_HEIGHT = 150;

    void OKBtn_Click();
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  private:
    QFormLayout* m_form;
    QLabel* m_beforeView;
    QLabel* m_afterView;
    ImagingPage m_source;
    QImage m_before;
    QImage m_after;
    std::function<ImagingPage(const ImagingPage&)> m_operation;
};

// The operations the change dialog is set up for.
enum ChangeKinds : int {
    CHG_BRIGHTNESS = 0,
    CHG_CONTRAST,
    CHG_HISTOCONTRAST,
    CHG_HUE,
    CHG_SATURATION,
    CHG_AVERAGE,
    CHG_MEDIAN,
    CHG_MOSAIC,
    CHG_POSTERIZE,
    CHG_SHARPEN,
};

// The imaging dialog control: set the options, show a dialog, read the chosen values back.
class ImagingDialogs {
  public:
    QString Filter;
    int FilterIndex = 1;
    QString DialogTitle;
    QString InitialDir;
    QString FileName;
    int PageNumber = 1;
    int SaveFormat = 10;
    int SaveBits = 24;
    int SaveQFactor = 9;
    bool SaveMulti = false;
    QString OwnFile; // the save dialog: the file the saved picture comes from, refused as its target
    // The colour scheme.
    bool FontBold = false;
    VbColor BackColor = systemColor(15);
    VbColor TextColor = systemColor(18);

    // Each raises 20150 when the user cancels.
    void ShowOpenDlg(QWidget* owner = nullptr);
    void ShowSaveDlg(QWidget* owner = nullptr);

    // --- Rotate and shear (imagingdialogs_geometry.cpp) ---
    // Hundredths of a degree: set before, read after.
    qint32 Angle = 0;
    // Rotate: resize to hold the turned picture; shear: horizontal. Kept between uses.
    bool YesNo = true;
    // What uncovered areas take; kept between uses.
    VbColor FillColor = 0xFFFFFF;
    // withPicture: the preview of Bitmap (below) is shown; the caller gives the handle back (0) afterwards.
    void ShowRotateDlg(QWidget* owner = nullptr, bool withPicture = false);
    void ShowShearDlg(QWidget* owner = nullptr, bool withPicture = false);

    // --- Processing dialogs ---
    // The bitmap the dialogs preview (a picture control's handle; 0: no preview).
    qint64 Bitmap = 0;
    // Change dialog: the operation (ChangeKinds) and its value.
    int ChangeKind = CHG_BRIGHTNESS;
    int ChangeValue = 0;
    // Range dialog: intensities 0..255.
    int RangeLow = 0;
    int RangeHigh = 255;
    // Gamma dialog: x100, 1..500 (0 shows as 100).
    int GammaRed = 0;
    int GammaGreen = 0;
    int GammaBlue = 0;
    // Halftone dialog: kind (0 dots, 1 lines, 2 ordered) and angle in hundredths of a degree.
    int HalftoneKind = 0;
    int HalftoneAngle = 0;
    // Colour resolution dialog: bits 1, 4, 8, 16, 24; palette 0 optimised, 1 fixed; dither 0 none,
    // 1 diffusion, 2 ordered.
    int ResolutionBits = 8;
    int ResolutionPalette = 0;
    int ResolutionDither = 1;
    // Emboss dialog: direction 0..359 degrees, depth 0..1000.
    int EmbossDirection = 0;
    int EmbossDepth = 0;
    // Noise dialog: range 0..1000 tenths of a percent; channel 0 all, 1 red, 2 green, 3 blue.
    int NoiseRange = 0;
    int NoiseChannel = 0;
    // Spatial filter dialog: the family offered and the chosen filter code.
    int FilterFamily = 0;
    int FilterCode = 0;

    void ShowChangeDlg(QWidget* owner = nullptr);
    void ShowRangeDlg(QWidget* owner = nullptr);
    void ShowGammaDlg(QWidget* owner = nullptr);
    // Returns 0, or 20150 when cancelled (this one raises nothing for a cancel).
    int ShowHalftoneDlg(QWidget* owner = nullptr);
    void ShowColorResDlg(QWidget* owner = nullptr);
    void ShowEmbossDlg(QWidget* owner = nullptr);
    void ShowNoiseDlg(QWidget* owner = nullptr);
    void ShowFilterDlg(QWidget* owner = nullptr);

  private:
    void applyScheme(QDialog& dialog) const;
    void showAngleDlg(ImagingAngleDialog::Kind kind, QWidget* owner, bool withPicture);
    // The dialog's bitmap as a page (empty without one).
    ImagingPage previewPage() const;
    // Shows a processing dialog; false when cancelled.
    bool run(ImagingProcessDialog& dialog);
};

} // namespace kv
