// The Tools tab: four option pages (colours, general options, search and thumbnails, e-mail), Apply and Help.
// Nothing edited here takes effect before Apply; the rules it follows live in core/optionsrules.h.
#pragma once

#include "platform/widgets/styledwidgets.h"

#include <array>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace kv {

class Kolvanex1;

class OptionsPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit OptionsPanel(QWidget* parent = nullptr);

    std::array<StyledFrame*, 4> SSFrame7; // the pages, one shown at a time
    TextButton* OptnApplyBtn;
    TextButton* OptnHelpBtn;
    std::array<TextButton*, 2> OptWinColorBtn; // "Window's Colors", "Default Colors"
    std::array<StyledLabel*, 34> Label5;
    std::array<QLineEdit*, 28> Text5; // colour boxes: their back colour is the colour
    std::array<StyledCheckBox*, 6> CHKOPTION;
    StyledCheckBox* CHKSHUTOFFUNDO;
    QComboBox* CMBMENU;
    QComboBox* CMBMENUTYPE;
    QComboBox* CMBFONTTYPE;
    QComboBox* CMBTHUMBRES;
    std::array<QLineEdit*, 16> Text6;
    QScrollBar* HJPGQLScroll1; // JPEG quality 0 .. 99
    QToolButton* OptnOpenMailBtn;
    TextButton* OptnMailAccountBtn; // the sign-on dialog, to change servers, user and remembered password

    // The colour boxes and option controls show the values in force.
    void LoadColorBoxes();
    void LoadOptionControls();
    // The values in force take what the boxes and controls show.
    void ReadColorBoxes();
    void ReadOptionControls();
    // Fills the favourite boxes and the e-mail tab's sender and recipient boxes from the options in force.
    void LoadEMailAddressFields();
    // Checks the number fields; when they pass, stores the options and writes "Options.INI".
    bool ValidateAndSaveOptions();

    // The colour a box shows (stored form: 0x00BBGGRR or a system colour).
    VbColor boxColor(int box) const;
    void setBoxColor(int box, VbColor color);

    // Shows one page (0 .. 3) and gives the Help button its topic.
    void ShowOptionsPage(int page);
    // The page shown now.
    int visiblePage() const;
    // The help topic the Help button carries (0 before any page was chosen).
    int helpContextId() const { return m_helpTopic; }
    void ShowOptionsHelp();

    // Event handlers
    void OptnApplyBtn_Click();
    void OptWinColorBtn_Click(int index);
    void Text5_DblClick(int index);
    void HJPGQLScroll1_Change();
    void OptnOpenMailBtn_Click();
    void OptnHelpBtn_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Kolvanex1* mainWindow() const;

    std::array<VbColor, 28> m_boxColors{};
    // The centimetre texts the height and width fields were filled with: unchanged, they keep the stored
    // pixels, as a shown value rounded to two decimals would otherwise shift the size on every Apply.
    std::array<QString, 2> m_loadedCentimetres;
    int m_helpTopic = 0;
};

} // namespace kv
