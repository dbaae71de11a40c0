// The Tools tab: four option pages (colours, general options, search and thumbnails, e-mail), Apply and Help.
#pragma once

#include "platform/styledwidgets.h"

#include <array>

class QComboBox;
class QLineEdit;

namespace kv {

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

    // The colour boxes and option controls show the values in force.
    void LoadColorBoxes();
    void LoadOptionControls();
};

} // namespace kv
