// "Select From List": a modal dialog that asks for one entry of a list given as text ("A;B;C"). The caller
// creates it, calls InitTheForm, shows it with showModal(), reads UserResult and GetAmount (the chosen
// entry's index from 0), and destroys it: OK and Cancel only hide the dialog, so the answers stay readable
// until then. The close box counts as Cancel.
#pragma once

#include "core/modalhelp.h"
#include "platform/text/help.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QListWidget;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

class ListForm1 : public QDialog {
    Q_OBJECT
  public:
    // The dialog's help page.
    static constexpr int HELP_TOPIC = help::TOPIC_SELECT_AND_NEW_VALUE;

    explicit ListForm1(QWidget* parent = nullptr);

    // Filters holds the entries separated by ";"; the text after the last ";" is an entry too, even when
    // empty. The entries are added after any already listed.
    void InitTheForm(const QString& Title, const QString& Filters);
    // The same with the entries given one by one, so an entry may hold a ";" of its own.
    void InitTheForm(const QString& Title, const QStringList& Entries);
    // Shows the dialog modally through the dialogs layer (tests answer it there).
    void showModal();

    // True after OK.
    bool UserResult() const { return m_result; }
    // The index of the entry chosen at OK, from 0.
    int GetAmount() const { return m_index; }

    void OKBtn_Click();
    void CancelBtn_Click();
    // Opens the dialog's help page (also F1).
    void HelpBtn_Click();
    void Form_Activate();

    GradientPanel* Frame1;
    StyledLabel* Label1;
    QListWidget* List1;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool m_result = false;
    int m_index = 0;
    ModalHelp m_help{this};
};

} // namespace kv
