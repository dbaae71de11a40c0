#include "editing/newvalue1.h"

#include "core/msgbox.h"

#include "platform/text/help.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/enterkey.h"
#include "platform/widgets/sliderbox.h"
#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <algorithm>

namespace kv {

namespace {

// The dialog's client area in twips.
constexpr int CLIENT_W = 4680;
constexpr int CLIENT_H = 1800;

int to16Bit(int v) {
    return std::clamp(v, -32768, 32767);
}

} // namespace

void centreOnScreen(QWidget* dialog) {
    QScreen* screen = dialog->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The frame is known only once the window has been shown; before that the client size stands in.
    const QSize outer = dialog->isVisible() ? dialog->frameGeometry().size() : dialog->size();
    dialog->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

NewValue1::NewValue1(QWidget* parent) : QDialog(parent) {
    using design::captioned;
    using design::make;
    setObjectName(QStringLiteral("NewValue1"));
    help::setContextTopic(this, help::TOPIC_SELECT_AND_NEW_VALUE);
    setWindowTitle(QStringLiteral("New Value"));
    setModal(true);
    // A fixed border with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, CLIENT_W, CLIENT_H);
    NewValueTitle = make<StyledLabel>(Frame1, QStringLiteral("NewValueTitle"), 120, 105, 4440, 285);
    NewValueTitle->setText(QStringLiteral("Select"));
    Label1 = captioned<StyledLabel>(Frame1, QStringLiteral("Label1"), 120, 435, 4440, 285,
                                    QStringLiteral("Press + to Increase and - to Decrease"),
                                    QStringLiteral("Press + to Increase and - to Decrease"));
    NewValueSlider = make<SliderBox>(Frame1, QStringLiteral("NewValueSlider"), 120, 795, 4440, 345);
    NewValueBar = NewValueSlider->slider();
    NewValueBar->setObjectName(QStringLiteral("NewValueBar"));
    NewValueBox = NewValueSlider->box();
    NewValueBox->setObjectName(QStringLiteral("NewValueBox"));
    NewValueBox->setToolTip(QStringLiteral("New Value Number"));
    CHKRESIZE = captioned<StyledCheckBox>(Frame1, QStringLiteral("CHKRESIZE"), 120, 1305, 1215, 315,
                                          QStringLiteral("Resize"), QStringLiteral("Resize Image"));
    OKBtn = captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 1920, 1275, 1215, 375,
                                  QStringLiteral("OK"), QStringLiteral("Set New Value"));
    CancelBtn =
        captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 3345, 1275, 1215, 375,
                              QStringLiteral("Cancel"), QStringLiteral("Close New Value Selection Window"));
    // Enter is handled for the whole dialog below, never by a button of its own.
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    CHKRESIZE->setVisible(false);
    setFixedSize(Frame1->size());

    connect(OKBtn, &QPushButton::clicked, this, &NewValue1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &NewValue1::CancelBtn_Click);
    // The dialog sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });
}

void NewValue1::InitTheForm(const QString& Title, const QString& UnitType, int UnitMax, int UnitMin,
                            int UnitInit, int LargeStep, int SmallStep, bool ResizeHorz) {
    setWindowTitle(Title);
    NewValueTitle->setText(QStringLiteral("Select ") + UnitType);
    NewValueSlider->setRange(to16Bit(UnitMin), to16Bit(UnitMax));
    NewValueSlider->setSteps(to16Bit(LargeStep), to16Bit(SmallStep));
    NewValueSlider->setValue(to16Bit(UnitInit));
    // The box shows the start value even when the slider already stood there; a start value the caller
    // did not keep within the limits shows as the slider holds it, so box and slider agree.
    NewValueSlider->setBoxText(QString::number(NewValueSlider->value()));
    m_result = false;
    CHKRESIZE->setChecked(ResizeHorz);
    CHKRESIZE->setVisible(ResizeHorz);
    centreOnScreen(this);
    m_firstActivation = true;
}

void NewValue1::showModal() {
    dialogs::execModal(*this);
}

bool NewValue1::GetResizeHorz() const {
    return CHKRESIZE->isChecked();
}

void NewValue1::OKBtn_Click() {
    // An empty box, a text that is no whole number or a number beyond the limits: the dialog stays open and
    // says its limits.
    if (!NewValueSlider->boxNumber()) {
        MsgBox(limitText(NewValueSlider->minimum(), NewValueSlider->maximum()), dialogs::Exclamation);
        return;
    }
    m_result = true;
    m_amount = NewValueSlider->value();
    accept();
}

QString NewValue1::limitText(int minimum, int maximum) {
    return QStringLiteral("The value must be a whole number from %1 to %2").arg(minimum).arg(maximum);
}

void NewValue1::CancelBtn_Click() {
    QDialog::reject();
}

void NewValue1::reject() {
    // Escape is Cancel.
    CancelBtn_Click();
}

void NewValue1::closeEvent(QCloseEvent* event) {
    // The close box leaves the answers of a dialog that was never answered.
    m_result = false;
    m_amount = 0;
    QDialog::reject();
    event->accept();
}

void NewValue1::Form_Activate() {
    applyWindowTheme(this, NewValue1ThemeRow([this] {
                         if (!m_firstActivation) return;
                         m_firstActivation = false;
                         // The number box takes the first keys, its number selected, so a value typed at
                         // once replaces it; the slider is one Tab away.
                         NewValueBox->setFocus(Qt::ActiveWindowFocusReason);
                         NewValueBox->selectAll();
                     }));
}

bool NewValue1::eventFilter(QObject* watched, QEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, {})) return true;
    return QDialog::eventFilter(watched, event);
}

void NewValue1::keyPressEvent(QKeyEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, {})) return;
    QDialog::keyPressEvent(event);
}

} // namespace kv
