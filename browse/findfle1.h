// The Find dialog: which file type the disk search looks for, one of 33 groups or a pattern typed by
// hand. It searches nothing itself: OK leaves the pattern and the filter row in the shared values and
// tells the main window (USEFIND_FLG) that a search may start.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLineEdit;

namespace kv {

class GradientPanel;
class StyledLabel;
class StyledOptionButton;
class TextButton;

struct FindOption {
    const char* caption;
    const char* toolTip;
    const char* pattern; // null for the typed pattern
    int filterRow;       // row of the explorer's file-type filter box
};

// The 34 options, by index.
const std::array<FindOption, 34>& findOptions();

struct FindAnswer {
    int choice = 0;
    QString pattern;
    int filterRow = 0;
};
// What OK stores for the option last clicked and the text typed: a typed text other than "" and " " wins.
FindAnswer findAnswer(int clicked, const QString& typed);

class FindFle1 : public QDialog {
    Q_OBJECT
  public:
    static constexpr int OPTION_TYPED = 33;
    static constexpr int HELP_TOPIC = 140;

    explicit FindFle1(QWidget* parent = nullptr);
    ~FindFle1() override;

    // The loaded dialog, or null.
    static FindFle1* openDialog();

    GradientPanel* Frame1;
    std::array<StyledOptionButton*, 34> RDSELECT{};
    StyledLabel* Label1;
    QLineEdit* Text1;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

    int choice() const { return m_choice; }
    // OK left the hourglass on for the search; the caller restores the pointer.
    bool leftHourglass() const { return m_hourglass; }

    void RDSELECT_Click(int index);
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();
    void Form_Activate();
    // Closes the dialog as Cancel does (the main window's unload).
    void unloadNow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void fitColumns();
    int m_choice = 0;
    bool m_hourglass = false;
};

} // namespace kv
