// "Create Image from All": the modal dialog that asks for the cell height and width of Picturize and
// writes them, by name, on the frame's active picture window.
#pragma once

#include "core/modalhelp.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class GradientPanel;

class Pictrize1 : public QDialog {
    Q_OBJECT
  public:
    explicit Pictrize1(QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate();
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();

    static constexpr int HELP_TOPIC = 331;
    static constexpr int MIN_CELL = 32;
    static constexpr int MAX_CELL = 256;

    GradientPanel* Frame1;
    QLabel* Label1[3];
    QLineEdit* Text1[2];
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    bool m_firstActivation = false;
    ModalHelp m_help{this};
};

} // namespace kv
