/*
 * Builds the slide-show tab's paint-effect and transition dialogs on one base: a form on the left
 * (effect, three values, effect colour, option, the values' meanings, OK and Cancel) and a preview
 * view with a Preview button on the right. The base constructor lays out the shared rows, and the
 * two subclasses add their own rows through addRow and supply preparePreview. The Preview button,
 * a chosen effect, a finished value edit and a picked colour all call replay. replay has
 * preparePreview fill the view's settings, then turns the view's auto repaint off and on again.
 */
#include "media/effectdialogs.h"

#include "platform/dialogs/dialogs.h"
#include "platform/media/slideeffects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

EffectDialogBase::EffectDialogBase(QWidget* parent, const QImage& previewPicture, bool transitions)
    : QDialog(parent), m_picture(previewPicture), m_transitions(transitions) {
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_form = new QFormLayout;
    left->addLayout(m_form);
    effectBox = new QComboBox(this);
    effectBox->setObjectName(QStringLiteral("effectBox"));
    // Each item reads "number - name" and carries the effect number as its data, so effect() and
    // setEffect work by number, not by row; an effect numbered 12 shows as "12 - " followed by its
    // catalogue name.
    for (const slidefx::Effect& e : transitions ? slidefx::transitions() : slidefx::paintEffects())
        effectBox->addItem(QStringLiteral("%1 - %2").arg(e.number).arg(QLatin1String(e.name)), e.number);
    addRow(transitions ? QStringLiteral("Transition:") : QStringLiteral("Effect:"), effectBox);
    // Three value boxes, named value1 to value3 and captioned "Value 1:" to "Value 3:"; value(i)
    // and setValue(i) index them from 0.
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = new QSpinBox(this);
        values[i]->setObjectName(QStringLiteral("value%1").arg(i + 1));
        // The full signed 16-bit range, so any value a stored effect carries can be shown and
        // handed back unchanged.
        values[i]->setRange(-32768, 32767);
        addRow(QStringLiteral("Value %1:").arg(i + 1), values[i]);
    }
    colorButton = new QPushButton(this);
    colorButton->setObjectName(QStringLiteral("colorButton"));
    addRow(QStringLiteral("Effect colour:"), colorButton);
    optionBox = new QCheckBox(QStringLiteral("Option"), this);
    addRow(QString(), optionBox);
    // The catalogue's value meanings, one per line, under the form.
    auto* meanings = new QLabel(slidefx::valueMeanings().join(QLatin1Char('\n')), this);
    meanings->setWordWrap(true);
    left->addWidget(meanings);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    left->addStretch();
    left->addWidget(buttons);
    // Both halves take stretch 1, so the form and the preview share the dialog's width equally.
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    preview = new slidefx::EffectView(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setMinimumSize(240, 180);
    // Fitted: a portrait demo picture keeps its proportions.
    preview->setPaintSizeMode(3);
    // The view gets the dialog's own copy of the picture, which each replay starts from.
    preview->setPicture(m_picture);
    right->addWidget(preview, 1);
    auto* play = new QPushButton(QStringLiteral("&Preview"), this);
    right->addWidget(play);
    outer->addLayout(right, 1);

    connect(play, &QPushButton::clicked, this, &EffectDialogBase::replay);
    // activated fires only on a user's choice, so a setEffect made by code does not play the
    // preview.
    connect(effectBox, &QComboBox::activated, this, &EffectDialogBase::replay);
    connect(colorButton, &QPushButton::clicked, this, [this] {
        pickColor(m_effectColor, colorButton, QStringLiteral("Effect Colour"));
    });
    // editingFinished comes on Enter or when the box loses focus, so the arrows' single steps do
    // not each replay.
    for (QSpinBox* v : values)
        connect(v, &QSpinBox::editingFinished, this, &EffectDialogBase::replay);
}

void EffectDialogBase::addRow(const QString& caption, QWidget* field) {
    m_form->addRow(caption, field);
}

int EffectDialogBase::effect() const {
    return effectBox->currentData().toInt();
}

// An unknown number gets its own item at the end and is selected, e.g. setEffect(9999) adds "9999
// - Unknown (paints at once)"; a second setEffect(9999) then finds that item by its data and adds
// no duplicate.
void EffectDialogBase::setEffect(int number) {
    int row = effectBox->findData(number);
    if (row < 0) {
        // A number this catalogue does not know is kept, as the file stores it.
        effectBox->addItem(QStringLiteral("%1 - Unknown (paints at once)").arg(number), number);
        row = effectBox->count() - 1;
    }
    effectBox->setCurrentIndex(row);
}

int EffectDialogBase::value(int i) const {
    // at() throws std::out_of_range for any index outside 0 to 2.
    return values.at(size_t(i))->value();
}
void EffectDialogBase::setValue(int i, int v) {
    values.at(size_t(i))->setValue(v);
}
void EffectDialogBase::setEffectColor(VbColor c) {
    m_effectColor = c;
    showColor(colorButton, c);
}
bool EffectDialogBase::option() const {
    return optionBox->isChecked();
}
void EffectDialogBase::setOption(bool on) {
    optionBox->setChecked(on);
}

void EffectDialogBase::showColor(QPushButton* button, VbColor c) {
    // The button's text is the colour's number; the background shows the colour itself.
    button->setText(QStringLiteral("%1").arg(c));
    // The text is black on a light colour (lightness above 128) and white on a dark one, so the
    // number stays readable; white, at lightness 255, gets black text.
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(toQColor(c).name(), toQColor(c).lightness() > 128 ? "black" : "white"));
}

// color is a reference to the member the button edits, so the chosen colour lands straight in
// m_effectColor, m_optionColor or a slot of styleColors.
void EffectDialogBase::pickColor(VbColor& color, QPushButton* button, const QString& title) {
    dialogs::CommonDialog dlg;
    dlg.DialogTitle = title;
    dlg.Color = color;
    // A cancelled chooser leaves the colour and its button unchanged and plays no preview.
    if (!dlg.ShowColor()) return;
    color = dlg.Color;
    showColor(button, color);
    replay();
}

void EffectDialogBase::replay() {
    // Without a preview picture nothing is prepared or played.
    if (m_picture.isNull()) return;
    preparePreview();
    preview->setAutoRepaint(false);
    preview->setAutoRepaint(true);
}

PaintEffectDialog::PaintEffectDialog(QWidget* parent, const QImage& previewPicture, bool multiple)
    : EffectDialogBase(parent, previewPicture, false) {
    setObjectName(QStringLiteral("PaintEffectDialog"));
    setWindowTitle(QStringLiteral("Paint Effect"));
    optionColorButton = new QPushButton(this);
    addRow(QStringLiteral("Option colour:"), optionColorButton);
    connect(optionColorButton, &QPushButton::clicked, this, [this] {
        pickColor(m_optionColor, optionColorButton, QStringLiteral("Option Colour"));
    });
    passesBox = new QSpinBox(this);
    passesBox->setObjectName(QStringLiteral("passesBox"));
    passesBox->setRange(1, 99);
    addRow(QStringLiteral("Passes:"), passesBox);
    // Without multiple passes the box stays disabled, but passes() still returns its value.
    passesBox->setEnabled(multiple);
    // Both colour buttons start showing colour 0, matching the members' defaults.
    setOptionColor(0);
    setEffectColor(0);
}

void PaintEffectDialog::setOptionColor(VbColor c) {
    m_optionColor = c;
    showColor(optionColorButton, c);
}
int PaintEffectDialog::passes() const {
    return passesBox->value();
}
void PaintEffectDialog::setPasses(int n) {
    passesBox->setValue(n);
}

void PaintEffectDialog::preparePreview() {
    slidefx::EffectSettings& s = preview->settings();
    // The settings are reset first, so nothing from an earlier preview or from the transition
    // fields is carried into this one.
    s = {};
    s.paintEffect = effect();
    s.value1 = value(0);
    s.value2 = value(1);
    s.value3 = value(2);
    s.effectColor = m_effectColor;
    // The preview always plays one pass, whatever the passes box holds.
    s.passCount = 1;
    // Start from the back colour so the effect shows on the same picture.
    preview->setBackColor(0);
    // The view is emptied and shown still before the picture is given back.
    preview->setPicture(QImage());
    preview->showStill();
    preview->setPicture(m_picture);
}

TransitionDialog::TransitionDialog(QWidget* parent, const QImage& previewPicture)
    : EffectDialogBase(parent, previewPicture, true) {
    setObjectName(QStringLiteral("TransitionDialog"));
    setWindowTitle(QStringLiteral("Transition Effect"));
    styleBox = new QSpinBox(this);
    styleBox->setObjectName(QStringLiteral("styleBox"));
    styleBox->setRange(-32768, 32767);
    addRow(QStringLiteral("Style:"), styleBox);
    // The captions follow the order of styleButtons and styleColors: pair A first and second, then
    // pair B first and second.
    const char* names[] = {"Style colour A, first:", "Style colour A, second:", "Style colour B, first:",
                           "Style colour B, second:"};
    for (size_t i = 0; i < styleButtons.size(); ++i) {
        styleButtons[i] = new QPushButton(this);
        addRow(QLatin1String(names[i]), styleButtons[i]);
        // i is captured by value, so each button edits only its own slot of styleColors.
        connect(styleButtons[i], &QPushButton::clicked, this, [this, i] {
            pickColor(styleColors[i], styleButtons[i], QStringLiteral("Style Colour"));
        });
        // The buttons show the default style colours until setStyleColor changes them.
        showColor(styleButtons[i], styleColors[i]);
    }
    setEffectColor(0);
}

int TransitionDialog::style() const {
    return styleBox->value();
}
void TransitionDialog::setStyle(int s) {
    styleBox->setValue(s);
}
void TransitionDialog::setStyleColor(int i, VbColor c) {
    styleColors.at(size_t(i)) = c;
    showColor(styleButtons.at(size_t(i)), c);
}

void TransitionDialog::preparePreview() {
    slidefx::EffectSettings& s = preview->settings();
    s = {};
    s.transitionEffect = effect();
    // A style of 1000 or more gives kind 1, anything lower kind 2: style 1500 gives 1, style 3
    // gives 2; the same style is used as both the high and the low style.
    s.transitionKind = style() >= 1000 ? 1 : 2;
    s.highStyle = style();
    s.lowStyle = style();
    s.value1 = value(0);
    s.value2 = value(1);
    s.effectColor = m_effectColor;
    s.paintEffect = 13001;
    s.passCount = 1;
    preview->setBackColor(0);
    // Unlike the paint preview, the picture is left in place here.
    preview->showStill();
}

} // namespace kv
