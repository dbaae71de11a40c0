/*
 * Keeps a slider and a line edit in step and adds extra step keys to the slider. A slider move
 * reaches sliderChanged, which writes the box unless the box caused the move. A text edit reaches
 * boxChanged, which moves the slider only for a whole number within the limits. The two flags
 * m_sliderWritesBox and m_boxWritesSlider stop each write from echoing back. Every change of the
 * slider's value, from either side, is passed on as valueChanged.
 */
#include "platform/widgets/sliderbox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <limits>

namespace kv {

std::optional<int> parseWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // Empty text or a lone sign gives nothing. Past this point t holds at least one character, so
    // reading t[0] below stays in range.
    if (i == t.size()) return std::nullopt;
    long long value = 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        const char16_t c = t[j].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound is one above INT_MAX so that "-2147483648" survives the loop, while a positive
        // 2147483648 is refused after the sign is applied. Stopping at the first excess also keeps
        // a long run of digits from overflowing value.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (t[0] == QLatin1Char('-')) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

SliderBox::SliderBox(QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_box(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_box, 0);
    m_box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for a 16-bit number with its sign.
    m_box->setFixedWidth(m_box->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 16);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the widget goes to the slider, so the step keys caught by eventFilter work as
    // soon as the widget is focused.
    setFocusProxy(m_slider);
    m_box->setText(QString::number(m_slider->value()));

    connect(m_slider, &QSlider::valueChanged, this, &SliderBox::sliderChanged);
    connect(m_box, &QLineEdit::textChanged, this, &SliderBox::boxChanged);
    m_slider->installEventFilter(this);
}

void SliderBox::setRange(int minimum, int maximum) {
    m_slider->setRange(minimum, maximum);
}

int SliderBox::minimum() const {
    return m_slider->minimum();
}

int SliderBox::maximum() const {
    return m_slider->maximum();
}

void SliderBox::setSteps(int largeStep, int smallStep) {
    m_slider->setPageStep(largeStep);
    m_slider->setSingleStep(smallStep);
}

int SliderBox::largeStep() const {
    return m_slider->pageStep();
}

int SliderBox::smallStep() const {
    return m_slider->singleStep();
}

void SliderBox::setValue(int value) {
    m_slider->setValue(value);
}

int SliderBox::value() const {
    return m_slider->value();
}

std::optional<int> SliderBox::boxNumber() const {
    const std::optional<int> n = parseWholeNumber(m_box->text());
    if (!n || *n < minimum() || *n > maximum()) return std::nullopt;
    return n;
}

bool SliderBox::stepBy(int smallSteps) {
    // Computed in 64 bits, so a large step count cannot overflow int. For example, value 95, small
    // step 10, maximum 100 gives wanted 105, which is refused, and the value stays 95.
    const long long wanted =
        static_cast<long long>(value()) + static_cast<long long>(smallSteps) * smallStep();
    // The slider refuses a value beyond its limits rather than stopping at them.
    if (wanted < minimum() || wanted > maximum()) return false;
    m_slider->setValue(static_cast<int>(wanted));
    return true;
}

void SliderBox::setBoxText(const QString& text) {
    // The raised flag makes boxChanged ignore this text, so even a number within the limits does
    // not move the slider.
    m_sliderWritesBox = true;
    m_box->setText(text);
    m_sliderWritesBox = false;
}

void SliderBox::sliderChanged(int value) {
    // When the box itself moved the slider, its text stays as typed: " 5" or "+5" is not rewritten
    // as "5".
    if (!m_boxWritesSlider) {
        // The guard is lowered after the write, also when the box already showed the text and so raised
        // no change of its own.
        m_sliderWritesBox = true;
        m_box->setText(QString::number(value));
        m_sliderWritesBox = false;
    }
    emit valueChanged(value);
}

void SliderBox::boxChanged(const QString& text) {
    if (m_sliderWritesBox) return;
    const std::optional<int> n = boxNumber();
    // Text that is no number or lies outside the limits leaves the slider where it is.
    if (!n) return;
    // The raised flag keeps sliderChanged from overwriting the text the user is typing.
    m_boxWritesSlider = true;
    m_slider->setValue(*n);
    m_boxWritesSlider = false;
}

bool SliderBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slider && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        // These keys are consumed even when stepBy refuses the move, so the slider never handles
        // them itself. Every other key passes on to the slider.
        if (key->key() == Qt::Key_F5 || (keypad && key->key() == Qt::Key_Plus)) {
            stepBy(1);
            return true;
        }
        if (keypad && key->key() == Qt::Key_Minus) {
            stepBy(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
