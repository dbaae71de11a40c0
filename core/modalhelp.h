// Help from a modal dialog. A modal dialog blocks every other window, the help window too, so the help
// window is lent to the dialog while the dialog is up and goes back to its owner when the dialog hides.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace kv {

// The program's help pages: the data folder's, else the copy shipped with the program.
QString helpFilePath();

// Shows a topic for a dialog's Help button or F1; a failure is shown in a box. The help window, or null.
QWidget* showDialogHelp(int topic);

// The help topic of a control: its own "HelpContextID", else that of the nearest widget above it in its
// window that has one; 0 when none has.
int contextTopic(const QWidget* control);
// F1 anywhere in the program opens the topic of the focused control (contextTopic), over a modal dialog
// too; where no topic is found the key goes on as before. Installed once, by the main window.
void installContextHelp();

class ModalHelp : public QObject {
  public:
    // A member of the dialog: it watches the dialog's hiding and gives the window back at the latest
    // when the dialog is destroyed.
    explicit ModalHelp(QDialog* dialog);
    ~ModalHelp() override;

    // Shows the topic of the program's help file; a failure is shown in a box.
    void show(int topic);
    void giveBack();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void lend(QWidget* help);

    QDialog* m_dialog;
    QPointer<QWidget> m_lent;
    QPointer<QWidget> m_owner;
};

} // namespace kv
