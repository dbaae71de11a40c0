// The imaging dialog control's rotate and shear dialogs, with a preview computed on a small copy of the
// picture by the same operation the command runs.
#include "platform/dialogs/dialogs.h"
#include "platform/text/help.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The preview label's fixed size. The thumbnail is scaled to fit 20 pixels inside it each way, and
// the drawn result is scaled to fit 4 pixels inside it.
constexpr int PREVIEW_W = 220;
constexpr int PREVIEW_H = 165;

// Builds the fill button's icon: a 24x14 pixmap in the colour with a one-pixel black border. The
// rectangle is shrunk by one so the pen's outline stays inside the pixmap.
QIcon swatch(VbColor c) {
    QPixmap pm(24, 14);
    pm.fill(toQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

// The fill button must exist before the closing showFill call, which gives it the starting
// colour's swatch.
ImagingAngleDialog::ImagingAngleDialog(Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    const bool rotate = kind == Rotate;
    setObjectName(rotate ? QStringLiteral("RotateDialog") : QStringLiteral("ShearDialog"));
    setWindowTitle(rotate ? QStringLiteral("Rotate") : QStringLiteral("Shear"));
    setModal(true);
    help::setContextTopic(this, help::TOPIC_TRANSFORMS);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* outer = new QHBoxLayout(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFixedSize(PREVIEW_W, PREVIEW_H);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // Stays hidden until setPicture yields a thumbnail.
    m_preview->setVisible(false);
    outer->addWidget(m_preview);

    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    auto* form = new QFormLayout;
    column->addLayout(form);
    m_angleBox = new QDoubleSpinBox(this);
    m_angleBox->setObjectName(QStringLiteral("AngleBox"));
    m_angleBox->setDecimals(2);
    // The box works in degrees, the slider in hundredths. Both take the same range, e.g.
    // -360.00..360.00 against -36000..36000 for rotate.
    m_angleBox->setRange(minimumAngle() / 100.0, maximumAngle() / 100.0);
    m_angleBox->setSingleStep(1.0);
    m_angleBox->setSuffix(QStringLiteral(" °"));
    m_angleBox->setToolTip(rotate ? QStringLiteral("Angle in degrees, clockwise")
                                  : QStringLiteral("Angle in degrees"));
    form->addRow(QStringLiteral("&Angle:"), m_angleBox);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("AngleSlider"));
    m_slider->setRange(minimumAngle(), maximumAngle());
    m_slider->setSingleStep(100);
    // One page step is 45 degrees for rotate and 5 degrees for shear.
    m_slider->setPageStep(rotate ? 4500 : 500);
    m_slider->setMinimumWidth(220);
    form->addRow(QString(), m_slider);

    if (rotate) {
        m_resize = new QCheckBox(QStringLiteral("&Resize to hold the turned picture"), this);
        m_resize->setObjectName(QStringLiteral("ResizeBox"));
        column->addWidget(m_resize);
        connect(m_resize, &QCheckBox::toggled, this, &ImagingAngleDialog::updatePreview);
    } else {
        m_horizontal = new QRadioButton(QStringLiteral("&Horizontal (rows slide sideways)"), this);
        m_horizontal->setObjectName(QStringLiteral("HorizontalButton"));
        m_vertical = new QRadioButton(QStringLiteral("&Vertical (columns slide up and down)"), this);
        m_vertical->setObjectName(QStringLiteral("VerticalButton"));
        auto* group = new QButtonGroup(this);
        group->addButton(m_horizontal);
        group->addButton(m_vertical);
        m_horizontal->setChecked(true);
        column->addWidget(m_horizontal);
        column->addWidget(m_vertical);
        // Only the horizontal button is connected. In the exclusive group, checking vertical
        // unchecks horizontal, so either choice fires this toggled signal once.
        connect(m_horizontal, &QRadioButton::toggled, this, &ImagingAngleDialog::updatePreview);
    }
    m_fillButton = new QPushButton(QStringLiteral("&Fill Color..."), this);
    m_fillButton->setObjectName(QStringLiteral("FillButton"));
    m_fillButton->setToolTip(QStringLiteral("The colour of the areas the picture no longer covers"));
    m_fillButton->setAutoDefault(false);
    column->addWidget(m_fillButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    column->addWidget(buttons);
    // The outer layout fixes the dialog to its size hint, so the window cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The box and the slider follow each other; hundredths are the one value.
    connect(m_angleBox, &QDoubleSpinBox::valueChanged, this, [this](double degrees) {
        // Rounding rather than truncating keeps 12.35 degrees at 1235 even when degrees*100 comes
        // out as 1234.999.
        const int h = static_cast<int>(std::lround(degrees * 100));
        // The guard stops the feedback loop: the slider's handler then finds the box already
        // matching and sets nothing back.
        if (m_slider->value() != h) m_slider->setValue(h);
        updatePreview();
    });
    // The slider only moves the box. The box's handler then redraws the preview, so each change
    // draws it once.
    connect(m_slider, &QSlider::valueChanged, this, [this](int h) {
        if (static_cast<int>(std::lround(m_angleBox->value() * 100)) != h) m_angleBox->setValue(h / 100.0);
    });
    connect(m_fillButton, &QPushButton::clicked, this, &ImagingAngleDialog::chooseFill);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showFill();
}

int ImagingAngleDialog::minimumAngle() const {
    return m_kind == Rotate ? -36000 : -4500;
}

int ImagingAngleDialog::maximumAngle() const {
    return m_kind == Rotate ? 36000 : 4500;
}

void ImagingAngleDialog::setAngle(int hundredths) {
    // Out-of-range values are clamped, e.g. 50000 becomes 36000 for rotate and 5000 becomes 4500
    // for shear. Setting the slider carries the value to the box through the connections above.
    m_slider->setValue(std::clamp(hundredths, minimumAngle(), maximumAngle()));
}

int ImagingAngleDialog::angle() const {
    return static_cast<int>(std::lround(m_angleBox->value() * 100));
}

void ImagingAngleDialog::setYes(bool yes) {
    if (m_resize) m_resize->setChecked(yes);
    // For shear, yes checks horizontal and no checks vertical. The exclusive group clears the
    // other button.
    if (m_horizontal) (yes ? m_horizontal : m_vertical)->setChecked(true);
}

bool ImagingAngleDialog::yes() const {
    // For shear there is no resize box, so yes means horizontal is checked.
    return m_resize ? m_resize->isChecked() : m_horizontal->isChecked();
}

void ImagingAngleDialog::setFill(VbColor fill) {
    m_fill = fill;
    showFill();
    // Returns at once while there is no thumbnail.
    updatePreview();
}

void ImagingAngleDialog::chooseFill() {
    // The dialogs layer's responder answers, so tests can supply the colour. A cancel leaves the
    // fill unchanged.
    const dialogs::ColorAnswer a = dialogs::responder().color({QStringLiteral("Fill Color"), m_fill});
    if (a.accepted) setFill(a.color);
}

void ImagingAngleDialog::showFill() {
    m_fillButton->setIcon(swatch(m_fill));
}

void ImagingAngleDialog::setPicture(const QImage& picture) {
    // The thumbnail is never enlarged. A 1000x500 picture becomes 200x100 within the 200x145
    // bound, while a 50x40 picture stays 50x40. A null picture clears the thumbnail and hides the
    // preview.
    m_thumbnail = picture.isNull()
                      ? QImage()
                      : picture.scaled(QSize(PREVIEW_W - 20, PREVIEW_H - 20).boundedTo(picture.size()),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_preview->setVisible(!m_thumbnail.isNull());
    updatePreview();
}

bool ImagingAngleDialog::hasPreview() const {
    return !m_thumbnail.isNull();
}

void ImagingAngleDialog::updatePreview() {
    if (m_thumbnail.isNull()) return;
    try {
        // The shear angle is narrowed to qint16. Its range of ±4500 fits.
        const ops::GeometryOp op = m_kind == Rotate ? ops::GeometryOp::rotate(angle(), yes(), m_fill)
                                                    : ops::GeometryOp::shear(static_cast<qint16>(angle()), yes(), m_fill);
        // The unscaled result is kept for previewImage. Only the copy shown is fitted to the
        // label, less 4 pixels for its frame.
        m_previewImage = ops::transformPage({m_thumbnail, 24}, op).image;
        m_preview->setPixmap(QPixmap::fromImage(m_previewImage.scaled(
            m_preview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (...) {
        // A preview that cannot be made leaves the last one.
    }
}

void ImagingDialogs::showAngleDlg(ImagingAngleDialog::Kind kind, QWidget* owner, bool withPicture) {
    // Without an owner, the dialogs layer's parent is used.
    ImagingAngleDialog dlg(kind, owner ? owner : dialogs::dialogParent());
    // Angle, choice and fill are set before the picture. setFill's preview call does nothing
    // without a thumbnail, so setPicture then draws the preview once with all values in place.
    dlg.setAngle(Angle);
    dlg.setYes(YesNo);
    dlg.setFill(FillColor);
    // A preview is shown only when one is asked for and the handle is non-zero. A handle that
    // fails to load leaves the dialog without a preview rather than failing it.
    if (withPicture && Bitmap != 0) {
        // A copy of the picture the handle names, for the preview only.
        ImagingBitmap picture;
        try {
            picture.setBitmap(Bitmap);
            dlg.setPicture(picture.image());
        } catch (...) {
        }
    }
    applyScheme(dlg);
    // On cancel the error is raised before the read-back, so Angle, YesNo and FillColor keep their
    // earlier values.
    if (dialogs::execModal(dlg) != QDialog::Accepted) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    Angle = dlg.angle();
    YesNo = dlg.yes();
    FillColor = dlg.fill();
}

void ImagingDialogs::ShowRotateDlg(QWidget* owner, bool withPicture) {
    showAngleDlg(ImagingAngleDialog::Rotate, owner, withPicture);
}

void ImagingDialogs::ShowShearDlg(QWidget* owner, bool withPicture) {
    showAngleDlg(ImagingAngleDialog::Shear, owner, withPicture);
}

} // namespace kv
