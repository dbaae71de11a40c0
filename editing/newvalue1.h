// "New Value": a modal dialog that asks for one whole number within limits, with a slider and a number box
// that follow each other. The caller creates it, calls InitTheForm, shows it with showModal(), reads
// UserResult and GetAmount, and destroys it: OK and Cancel only hide the dialog, so the answers stay
// readable until then. The close box counts as Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QSlider;

namespace kv {

class GradientPanel;
class SliderBox;
class StyledCheckBox;
class StyledLabel;
class TextButton;

class NewValue1 : public QDialog {
    Q_OBJECT
  public:
    explicit NewValue1(QWidget* parent = nullptr);

    // Limits and values are 16-bit: numbers beyond -32768..32767 are brought to the nearer end.
    void InitTheForm(const QString& Title, const QString& UnitType, int UnitMax, int UnitMin, int UnitInit,
                     int LargeStep, int SmallStep, bool ResizeHorz);
    // Shows the dialog modally through the dialogs layer (tests answer it there).
    void showModal();

    // True after an accepted OK.
    bool UserResult() const { return m_result; }
    // The slider's value at the accepted OK; 0 before.
    int GetAmount() const { return m_amount; }
    bool GetResizeHorz() const;

    void OKBtn_Click();
    // The words OK says over a number that is not within the limits.
    static QString limitText(int minimum, int maximum);
    void CancelBtn_Click();
    // The colours; at the first activation after InitTheForm also the focus to the slider.
    void Form_Activate();

    GradientPanel* Frame1;
    StyledLabel* NewValueTitle;
    StyledLabel* Label1;
    SliderBox* NewValueSlider; // the pair below
    QSlider* NewValueBar;
    QLineEdit* NewValueBox;
    StyledCheckBox* CHKRESIZE;
    TextButton* OKBtn;
    TextButton* CancelBtn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool m_result = false;
    int m_amount = 0;
    bool m_firstActivation = false;
};

// Places a dialog in the middle of its screen (of the primary screen when it has none yet).
void centreOnScreen(QWidget* dialog);

} // namespace kv
