// "Rename Image File": gives the current file (CURFILE_PATH) a new name in its folder, keeping its
// extension. Shown modally through the dialogs layer; Enter anywhere is OK.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLineEdit;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

class Rename1 : public QDialog {
    Q_OBJECT
  public:
    explicit Rename1(QWidget* parent = nullptr);

    static constexpr int HELP_TOPIC = 120;

    GradientPanel* Frame1;
    std::array<StyledLabel*, 3> Label1{};
    std::array<QLineEdit*, 2> Text1{};
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

    void Form_Activate();
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool SETFOCUS_FLG = true;
};

} // namespace kv
