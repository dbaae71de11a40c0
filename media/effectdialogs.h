// The paint-effect and transition dialogs of the slide-show tab: an effect from the catalogue, its values
// and colours, and a live preview on a copy of the demo picture.
#pragma once

#include "platform/widgets/colors.h"

#include <QDialog>
#include <QImage>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QFormLayout;
class QSpinBox;

namespace kv {

namespace slidefx {
class EffectView;
}

class EffectDialogBase : public QDialog {
    Q_OBJECT
  public:
    // The effect number; a number outside the catalogue is kept and offered as it is.
    int effect() const;
    void setEffect(int number);
    std::array<QSpinBox*, 3> values{};
    int value(int i) const;
    void setValue(int i, int v);
    VbColor effectColor() const { return m_effectColor; }
    void setEffectColor(VbColor c);
    bool option() const;
    void setOption(bool on);
    int extraValue = 256; // handed through unchanged

    QComboBox* effectBox;
    QCheckBox* optionBox;
    QPushButton* colorButton;
    slidefx::EffectView* preview;
    // Plays the chosen effect on the preview picture again.
    void replay();

  protected:
    EffectDialogBase(QWidget* parent, const QImage& previewPicture, bool transitions);
    virtual void preparePreview() = 0;
    void addRow(const QString& caption, QWidget* field);
    void pickColor(VbColor& color, QPushButton* button, const QString& title);
    void showColor(QPushButton* button, VbColor c);

    QFormLayout* m_form;
    VbColor m_effectColor = 0;
    QImage m_picture;
    bool m_transitions;
};

class PaintEffectDialog : public EffectDialogBase {
    Q_OBJECT
  public:
    // `multiple` offers the passes of this effect.
    PaintEffectDialog(QWidget* parent, const QImage& previewPicture, bool multiple);
    VbColor optionColor() const { return m_optionColor; }
    void setOptionColor(VbColor c);
    int passes() const;
    void setPasses(int n);
    QSpinBox* passesBox;
    QPushButton* optionColorButton;

  protected:
    void preparePreview() override;

  private:
    VbColor m_optionColor = 0;
};

class TransitionDialog : public EffectDialogBase {
    Q_OBJECT
  public:
    TransitionDialog(QWidget* parent, const QImage& previewPicture);
    int style() const;
    void setStyle(int s);
    // Style colours: pair A first and second, pair B first and second.
    std::array<VbColor, 4> styleColors{255, 16711680, 255, 16711680};
    void setStyleColor(int i, VbColor c);
    QSpinBox* styleBox;
    std::array<QPushButton*, 4> styleButtons{};

  protected:
    void preparePreview() override;
};

} // namespace kv
