// The name dialog of a new favourite list ("S", from the selection window) or a new media play list ("M",
// from the media tab). The mode is NEWLIST_MODE, set by the caller before it shows the dialog modally;
// the answer goes where that caller reads it.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

class SetFavNew1 : public QDialog {
    Q_OBJECT
  public:
    explicit SetFavNew1(QWidget* parent = nullptr);

    // The longest name the box takes.
    static constexpr int MAX_NAME_LENGTH = 50;

    GradientPanel* Frame1;
    StyledLabel* Label1;
    QLineEdit* Text1;
    TextButton* OKBtn;
    TextButton* CancelBtn;

    QString mode() const { return m_mode; }

    void OKBtn_Click();
    void CancelBtn_Click();
    // The colours, then the focus in the name box (every activation).
    void Form_Activate();

  private:
    QString m_mode;
};

} // namespace kv
