// The imaging processing dialogs: change value, range, gamma, halftone, colour resolution, emboss, noise
// and spatial filter. Each previews its operation on a reduced copy of the picture.
#include "platform/dialogs/dialogs.h"
#include "platform/text/help.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/dialogs/processtitles.h"
#include "platform/widgets/sliderbox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Builds modal dialogs that preview one imaging operation on a reduced copy of the current page,
// with before and after views side by side. Each Show dialog builds an ImagingProcessDialog, adds
// slider or combo rows with addValue and addChoice, and then hands setPreview the page and a
// lambda that reads those rows. Every row change runs refreshPreview, which applies the lambda to
// the stored source page again. On accept, the chosen values are written back to the
// ImagingDialogs members. On cancel, the members keep their old values and a cancel error is
// thrown, or returned by the halftone dialog.
QLabel* previewLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedSize(ImagingProcessDialog::PREVIEW_WIDTH + 4, ImagingProcessDialog::PREVIEW_HEIGHT + 4);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

// The buttons and views are children of the dialog, so Qt deletes them with it; m_form has no
// parent until the outer layout adopts it further down.
ImagingProcessDialog::ImagingProcessDialog(QWidget* parent)
    : QDialog(parent), OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)), m_form(new QFormLayout),
      m_beforeView(previewLabel(this, QStringLiteral("Before"))),
      m_afterView(previewLabel(this, QStringLiteral("After"))) {
    help::setContextTopic(this, help::TOPIC_PICTURE_COLORS);
    setObjectName(QStringLiteral("ImagingProcessDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK is the default button, so Enter goes through OKBtn_Click and its checks; Cancel is not
    // auto-default, so focusing it does not take over Enter.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn->setAutoDefault(false);

    auto* previews = new QGridLayout;
    previews->addWidget(new QLabel(QStringLiteral("Before"), this), 0, 0, Qt::AlignHCenter);
    previews->addWidget(new QLabel(QStringLiteral("After"), this), 0, 1, Qt::AlignHCenter);
    previews->addWidget(m_beforeView, 1, 0);
    previews->addWidget(m_afterView, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    // OK goes through its own check; the box's accepted() is not used.
    disconnect(buttons, nullptr, this, nullptr);
    // OK never calls accept() directly, because OKBtn_Click may refuse and keep the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, &ImagingProcessDialog::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(previews);
    layout->addWidget(buttons);
    // The dialog's size follows the layout's size hint, so the user cannot resize it, and it grows
    // with each row added later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The object name given here is the key that value() later uses to find the row; the slider and
// number box get the same name with Bar and Box appended.
SliderBox* ImagingProcessDialog::addValue(const QString& objectName, const QString& label, int minimum, int maximum,
                                          int start, int largeStep, int smallStep) {
    auto* box = new SliderBox(this);
    box->setObjectName(objectName);
    box->slider()->setObjectName(objectName + QStringLiteral("Bar"));
    box->box()->setObjectName(objectName + QStringLiteral("Box"));
    box->setRange(minimum, maximum);
    box->setSteps(largeStep, smallStep);
    // The stored start value is pulled into range, e.g. a remembered 5000 with limits -1000..1000
    // shows as 1000.
    box->setValue(std::clamp(start, minimum, maximum));
    box->setMinimumWidth(300);
    m_form->addRow(label, box);
    connect(box, &SliderBox::valueChanged, this, &ImagingProcessDialog::refreshPreview);
    // rowCount is 1 only straight after the first row is added, so the first control of either
    // kind gets the focus.
    if (m_form->rowCount() == 1) box->setFocus();
    return box;
}

QComboBox* ImagingProcessDialog::addChoice(const QString& objectName, const QString& label, const QStringList& items,
                                           int index) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->addItems(items);
    // An index outside the list is clamped, e.g. a remembered 7 with three items selects the
    // third.
    combo->setCurrentIndex(std::clamp(index, 0, int(items.size()) - 1));
    m_form->addRow(label, combo);
    // currentIndexChanged fires for programmatic changes as well as user ones, so any index change
    // redraws the after view.
    connect(combo, &QComboBox::currentIndexChanged, this, &ImagingProcessDialog::refreshPreview);
    if (m_form->rowCount() == 1) combo->setFocus();
    return combo;
}

// findChild searches the dialog's whole child tree by object name and gives nullptr when nothing
// matches.
SliderBox* ImagingProcessDialog::value(const QString& objectName) const {
    return findChild<SliderBox*>(objectName);
}

QComboBox* ImagingProcessDialog::choice(const QString& objectName) const {
    return findChild<QComboBox*>(objectName);
}

// Replaces any earlier operation and source. A picture that fits the preview box is used as it is.
// A larger one is scaled to fit while keeping its shape, e.g. a picture twice the preview width
// and half its height comes out at the preview width and a quarter of its height.
void ImagingProcessDialog::setPreview(const ImagingPage& page, std::function<ImagingPage(const ImagingPage&)> operation) {
    m_operation = std::move(operation);
    m_source = {};
    if (!page.image.isNull()) {
        if (page.image.width() <= PREVIEW_WIDTH && page.image.height() <= PREVIEW_HEIGHT) {
            m_source = page;
        } else {
            // The reduced copy in the layer's working form, so the preview sees what the picture will.
            QImage small =
                page.image.scaled(PREVIEW_WIDTH, PREVIEW_HEIGHT, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Scaling may hand back another pixel format, so a grayscale picture's copy is
            // converted back to Grayscale8.
            if (page.image.format() == QImage::Format_Grayscale8) small = small.convertToFormat(QImage::Format_Grayscale8);
            try {
                m_source = ops::workingPage({small, 0});
            } catch (const KvError&) {
                m_source = {};
            }
        }
    }
    m_before = m_source.image;
    m_beforeView->setPixmap(m_before.isNull() ? QPixmap() : QPixmap::fromImage(m_before));
    // Draws the first after view straight away, before any row changes.
    refreshPreview();
}

// The previous after image is cleared first, so a refused value shows an empty view rather than a
// stale one. Each run starts from m_source, not from the last result, so changes never pile up.
void ImagingProcessDialog::refreshPreview() {
    m_after = QImage();
    if (!m_source.image.isNull() && m_operation) {
        try {
            m_after = m_operation(m_source).image;
        } catch (const KvError&) {
            // No after view for values the operation refuses.
        }
    }
    m_afterView->setPixmap(m_after.isNull() ? QPixmap() : QPixmap::fromImage(m_after));
}

// Only SliderBox rows are checked; combo boxes always hold a valid item.
void ImagingProcessDialog::OKBtn_Click() {
    // A number box holding no whole number within its limits: nothing happens.
    for (SliderBox* box : findChildren<SliderBox*>())
        if (!box->boxNumber()) return;
    accept();
}

// ---------------------------------------------------------------------------------------------------

ImagingPage ImagingDialogs::previewPage() const {
    // A Bitmap of 0 means there is no picture; the empty page leaves both preview views blank.
    if (Bitmap == 0) return {};
    ImagingBitmap copy;
    try {
        copy.setBitmap(Bitmap);
    } catch (const KvError&) {
        return {};
    }
    return copy.currentPage();
}

// The scheme is applied before the dialog is shown; only an Accepted result counts as true.
bool ImagingDialogs::run(ImagingProcessDialog& dialog) {
    applyScheme(dialog);
    return dialogs::execModal(dialog) == QDialog::Accepted;
}

namespace {

// Per-kind slider setup: window title, row label, limits, and the large and small steps passed to
// SliderBox::setSteps.
struct ChangeSetup {
    const char* title;
    const char* label;
    int minimum;
    int maximum;
    int large;
    int small;
};

// Unknown kinds fall through to Brightness; changeTitle does not clamp, so an out-of-range kind is
// titled Brightness.
ChangeSetup changeSetup(int kind) {
    switch (kind) {
    case CHG_CONTRAST:
        return {"Contrast", "Contrast change (tenths of a percent):", -1000, 1000, 100, 10};
    case CHG_HISTOCONTRAST:
        return {"Histogram Contrast", "Contrast change (tenths of a percent):", -1000, 1000, 100, 10};
    case CHG_HUE:
        return {"Hue", "Hue change (degrees):", -360, 360, 30, 1};
    case CHG_SATURATION:
        return {"Saturation", "Saturation change (tenths of a percent):", -1000, 1000, 100, 10};
    case CHG_AVERAGE:
        return {"Average", "Neighbourhood size (pixels):", 2, 64, 8, 1};
    case CHG_MEDIAN:
        return {"Median", "Neighbourhood size (pixels):", 2, 64, 8, 1};
    case CHG_MOSAIC:
        return {"Mosaic", "Tile size (pixels):", 2, 64, 8, 1};
    case CHG_POSTERIZE:
        return {"Posterize", "Levels per colour:", 2, 64, 8, 1};
    case CHG_SHARPEN:
        return {"Sharpen", "Sharpness (tenths of a percent, below 0 softens):", -1000, 1000, 100, 10};
    default:
        return {"Brightness", "Brightness change (tenths of a percent):", -1000, 1000, 100, 10};
    }
}

// The values measured in pixels of the picture: a tile or a neighbourhood.
bool sizeBased(int kind) {
    // Used both when scaling the preview value and when guarding against sizes below two.
    return kind == CHG_AVERAGE || kind == CHG_MEDIAN || kind == CHG_MOSAIC;
}

ImagingPage applyChange(int kind, const ImagingPage& p, int v) {
    // A neighbourhood of one pixel changes nothing (the operations take two at least).
    if (sizeBased(kind) && v < 2) return p;
    switch (kind) {
    case CHG_CONTRAST:
        return ops::contrast(p, v);
    case CHG_HISTOCONTRAST:
        return ops::histogramContrast(p, v);
    case CHG_HUE:
        return ops::hue(p, v);
    case CHG_SATURATION:
        return ops::saturation(p, v);
    case CHG_AVERAGE:
        return ops::average(p, v);
    case CHG_MEDIAN:
        return ops::median(p, v);
    case CHG_MOSAIC:
        return ops::mosaic(p, v);
    case CHG_POSTERIZE:
        return ops::posterize(p, v);
    case CHG_SHARPEN:
        return ops::sharpen(p, v);
    default:
        return ops::brightness(p, v);
    }
}

// Unknown families fall through to Gradient, as changeSetup falls through to Brightness.
const char* familyTitle(int family) {
    switch (family) {
    case ops::FAM_LAPLACIAN:
        return "Laplacian Filter";
    case ops::FAM_SOBEL:
        return "Sobel Filter";
    case ops::FAM_PREWITT:
        return "Prewitt Filter";
    case ops::FAM_SHIFT:
        return "Shift and Difference Filter";
    case ops::FAM_LINE:
        return "Line Segment Filter";
    default:
        return "Gradient Filter";
    }
}

} // namespace

QString changeTitle(int kind) {
    return QString::fromLatin1(changeSetup(kind).title);
}

QString filterTitle(int family) {
    return QString::fromLatin1(familyTitle(family));
}

void ImagingDialogs::ShowChangeDlg(QWidget* owner) {
    // A ChangeKind outside the CHG_BRIGHTNESS..CHG_SHARPEN span is pulled to the nearer end before
    // the setup and operation are chosen.
    const int kind = std::clamp(ChangeKind, int(CHG_BRIGHTNESS), int(CHG_SHARPEN));
    const ChangeSetup s = changeSetup(kind);
    // With no owner, the shared dialog parent is used.
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QString::fromLatin1(s.title));
    SliderBox* value = dlg.addValue(QStringLiteral("Value"), QString::fromLatin1(s.label), s.minimum, s.maximum,
                                    ChangeValue, s.large, s.small);
    const ImagingPage page = previewPage();
    // The full picture's width, taken before setPreview reduces it; p inside the lambda is the
    // reduced copy.
    const int pictureWidth = page.image.width();
    // The lambda holds the raw SliderBox pointer; it is only called from refreshPreview while dlg,
    // and so the box, still exists.
    dlg.setPreview(page, [kind, value, pictureWidth](const ImagingPage& p) {
        int v = value->value();
        // A size in the picture's pixels, as it is on the reduced copy: the after view looks like the result.
        if (sizeBased(kind) && pictureWidth > 0) v = int(std::lround(double(v) * p.image.width() / pictureWidth));
        return applyChange(kind, p, v);
    });
    // Cancel throws, so the line below runs only on accept, and ChangeValue otherwise keeps its
    // old value.
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    // The stored value is the slider's own, in picture pixels, not the value scaled for the
    // preview.
    ChangeValue = value->value();
}

void ImagingDialogs::ShowRangeDlg(QWidget* owner) {
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("Intensity Detect"));
    // Low and high are separate rows with no ordering between them; a low above high is passed to
    // intensityDetect as it is.
    SliderBox* low = dlg.addValue(QStringLiteral("Low"), QStringLiteral("Low intensity:"), 0, 255, RangeLow, 16, 1);
    SliderBox* high =
        dlg.addValue(QStringLiteral("High"), QStringLiteral("High intensity:"), 0, 255, RangeHigh, 16, 1);
    dlg.setPreview(previewPage(),
                   [low, high](const ImagingPage& p) { return ops::intensityDetect(p, low->value(), high->value()); });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    RangeLow = low->value();
    RangeHigh = high->value();
}

void ImagingDialogs::ShowGammaDlg(QWidget* owner) {
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("Gamma Correct"));
    // A stored 0 is taken as unset and shown as 100, which is a gamma of 1.00 under the x100
    // labels.
    auto start = [](int v) { return v == 0 ? 100 : v; };
    SliderBox* r = dlg.addValue(QStringLiteral("Red"), QStringLiteral("Red gamma (x100):"), 1, 500, start(GammaRed), 50, 1);
    SliderBox* g =
        dlg.addValue(QStringLiteral("Green"), QStringLiteral("Green gamma (x100):"), 1, 500, start(GammaGreen), 50, 1);
    SliderBox* b =
        dlg.addValue(QStringLiteral("Blue"), QStringLiteral("Blue gamma (x100):"), 1, 500, start(GammaBlue), 50, 1);
    dlg.setPreview(previewPage(), [r, g, b](const ImagingPage& p) {
        return ops::gammaCorrect(p, r->value(), g->value(), b->value());
    });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    GammaRed = r->value();
    GammaGreen = g->value();
    GammaBlue = b->value();
}

// Unlike the other dialogs, this one reports cancel as a return code instead of throwing, and
// returns 0 on accept.
int ImagingDialogs::ShowHalftoneDlg(QWidget* owner) {
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("HalfTone"));
    QComboBox* kind = dlg.addChoice(QStringLiteral("Kind"), QStringLiteral("Pattern:"),
                                    {QStringLiteral("Dots"), QStringLiteral("Lines"), QStringLiteral("Ordered 8 x 8")},
                                    HalftoneKind);
    // In hundredths of a degree, the limits are -90 to 90 degrees and the large step is 15
    // degrees.
    SliderBox* angle = dlg.addValue(QStringLiteral("Angle"), QStringLiteral("Angle (hundredths of a degree):"), -9000,
                                    9000, HalftoneAngle, 1500, 100);
    dlg.setPreview(previewPage(), [kind, angle](const ImagingPage& p) {
        // The combo index itself is passed as the pattern, so the item order fixes which value
        // each pattern has.
        return ops::halftone(p, kind->currentIndex(), angle->value());
    });
    if (!run(dlg)) return IMG_ERR_DIALOG_CANCEL;
    HalftoneKind = kind->currentIndex();
    HalftoneAngle = angle->value();
    return 0;
}

void ImagingDialogs::ShowColorResDlg(QWidget* owner) {
    // The combo row and this array share one order, so a row index maps straight to a bit count;
    // the array is static, so the lambda can use it without capturing it.
    static const int bitsOffered[] = {1, 4, 8, 16, 24};
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("Color Resolution"));
    // Row 2 (8 bits) is the fallback when ResolutionBits is none of the offered counts.
    int bitsIndex = 2;
    for (int i = 0; i < 5; ++i)
        if (bitsOffered[i] == ResolutionBits) bitsIndex = i;
    QComboBox* bits = dlg.addChoice(QStringLiteral("Bits"), QStringLiteral("Colours:"),
                                    {QStringLiteral("1 bit (2 colours)"), QStringLiteral("4 bits (16 colours)"),
                                     QStringLiteral("8 bits (256 colours)"), QStringLiteral("16 bits (32K colours)"),
                                     QStringLiteral("24 bits (16M colours)")},
                                    bitsIndex);
    QComboBox* palette = dlg.addChoice(QStringLiteral("Palette"), QStringLiteral("Palette:"),
                                       {QStringLiteral("Optimized"), QStringLiteral("Fixed")}, ResolutionPalette);
    QComboBox* dither = dlg.addChoice(
        QStringLiteral("Dither"), QStringLiteral("Dithering:"),
        {QStringLiteral("None"), QStringLiteral("Error diffusion"), QStringLiteral("Ordered")}, ResolutionDither);
    dlg.setPreview(previewPage(), [bits, palette, dither](const ImagingPage& p) {
        // The rows' indexes go to colorResolution unchanged, so the item order of palette and
        // dither is the value passed.
        return ops::colorResolution(p, bitsOffered[bits->currentIndex()], palette->currentIndex(),
                                    dither->currentIndex());
    });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    ResolutionBits = bitsOffered[bits->currentIndex()];
    ResolutionPalette = palette->currentIndex();
    ResolutionDither = dither->currentIndex();
}

void ImagingDialogs::ShowEmbossDlg(QWidget* owner) {
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("Emboss"));
    SliderBox* direction = dlg.addValue(QStringLiteral("Direction"), QStringLiteral("Light from (degrees):"), 0, 359,
                                        EmbossDirection, 45, 1);
    // Depth goes from 0 to 1000 in steps of 100 and 10; the direction slider stops at 359, so 0
    // and 360 are not both offered.
    SliderBox* depth =
        dlg.addValue(QStringLiteral("Depth"), QStringLiteral("Depth:"), 0, 1000, EmbossDepth, 100, 10);
    dlg.setPreview(previewPage(), [direction, depth](const ImagingPage& p) {
        return ops::emboss(p, direction->value(), depth->value());
    });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    EmbossDirection = direction->value();
    EmbossDepth = depth->value();
}

void ImagingDialogs::ShowNoiseDlg(QWidget* owner) {
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QStringLiteral("Noise Addition"));
    SliderBox* range = dlg.addValue(QStringLiteral("Range"), QStringLiteral("Range (tenths of a percent):"), 0, 1000,
                                    NoiseRange, 100, 10);
    QComboBox* channel = dlg.addChoice(
        QStringLiteral("Channel"), QStringLiteral("Channel:"),
        {QStringLiteral("All"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}, NoiseChannel);
    dlg.setPreview(previewPage(), [range, channel](const ImagingPage& p) {
        // Range and channel come from the rows; the channel index follows the item order All, Red,
        // Green, Blue.
        return ops::addNoise(p, range->value(), channel->currentIndex(), 1);
    });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    NoiseRange = range->value();
    NoiseChannel = channel->currentIndex();
}

void ImagingDialogs::ShowFilterDlg(QWidget* owner) {
    // Out-of-range families are pulled into FAM_GRADIENT..FAM_LINE before their filter list is
    // fetched.
    const int family = std::clamp(FilterFamily, int(ops::FAM_GRADIENT), int(ops::FAM_LINE));
    const std::vector<ops::SpatialFilter> filters = ops::filtersOf(static_cast<ops::FilterFamily>(family));
    QStringList names;
    int index = 0;
    for (size_t i = 0; i < filters.size(); ++i) {
        names << QString::fromLatin1(filters[i].name);
        // If no filter has FilterCode, the first row is chosen; if several have it, the last one
        // wins.
        if (filters[i].code == FilterCode) index = int(i);
    }
    ImagingProcessDialog dlg(owner ? owner : dialogs::dialogParent());
    dlg.setWindowTitle(QString::fromLatin1(familyTitle(family)));
    QComboBox* filter = dlg.addChoice(QStringLiteral("Filter"), QStringLiteral("Filter:"), names, index);
    // filters is captured by value, so the lambda holds its own copy of the list that the combo
    // rows index.
    dlg.setPreview(previewPage(), [filters, filter](const ImagingPage& p) {
        return ops::spatialFilter(p, filters[size_t(filter->currentIndex())].code);
    });
    if (!run(dlg)) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    // The code of the chosen row is stored, not its index, so the stored value does not depend on
    // the list's order.
    FilterCode = filters[size_t(filter->currentIndex())].code;
}

} // namespace kv
