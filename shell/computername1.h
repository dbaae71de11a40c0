// The computer-name box: the name of this computer as the network shows it, which the disk search never
// walks into. It starts with the local host name.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

class ComputerName1 : public QDialog {
    Q_OBJECT
  public:
    explicit ComputerName1(const QString& localName, QWidget* parent = nullptr);

    GradientPanel* Frame1;
    StyledLabel* Label1;
    QLineEdit* Text1;
    TextButton* OKBtn;
    TextButton* CancelBtn;

    // The name as typed.
    QString computerName() const;
};

} // namespace kv
