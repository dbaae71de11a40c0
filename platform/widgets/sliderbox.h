// A horizontal slider and a number box that follow each other: moving the slider writes its value into the
// box, and a whole number typed into the box within the slider's limits moves the slider. Any other text
// leaves the slider alone until the slider next moves, which writes the box again.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLineEdit;
class QSlider;

namespace kv {

// A whole number as the box takes it: optional blanks, an optional sign, decimal digits, optional blanks.
// Anything else (empty, letters, a decimal point, a number beyond 32 bits) gives nothing.
std::optional<int> parseWholeNumber(const QString& text);

class SliderBox : public QWidget {
    Q_OBJECT
  public:
    explicit SliderBox(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLineEdit* box() const { return m_box; }

    // Limits as given; the value is kept inside them.
    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    // Large step: page keys and clicks beside the handle. Small step: arrow keys, F5 and the keypad's
    // plus and minus keys.
    void setSteps(int largeStep, int smallStep);
    int largeStep() const;
    int smallStep() const;

    // Moves the slider; the box follows.
    void setValue(int value);
    int value() const;

    // The box's text when it reads as a whole number within the limits.
    std::optional<int> boxNumber() const;

    // Moves the slider by a number of small steps; a move that would leave the limits changes nothing.
    // False when refused.
    bool stepBy(int smallSteps);

    // The box shows this text without moving the slider (a caller's start text).
    void setBoxText(const QString& text);

  signals:
    void valueChanged(int value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sliderChanged(int value);
    void boxChanged(const QString& text);

    QSlider* m_slider;
    QLineEdit* m_box;
    // Set while one side writes the other, so the echo of that write is not sent back.
    bool m_sliderWritesBox = false;
    bool m_boxWritesSlider = false;
};

} // namespace kv
