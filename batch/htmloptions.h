// "Additional HTML Features": the thumbnail size, the page colours, the aspect rule, the link style and
// the zip choice of the batch tab's HTML pages. Modal through the dialogs layer; OK writes the tab's page
// settings, Cancel leaves them.
#pragma once

#include "platform/widgets/colors.h"

#include <QDialog>
#include <QString>
#include <array>

class QLineEdit;

namespace kv {

class DistributePanel;
class GradientPanel;
class StyledCheckBox;
class StyledFrame;
class StyledLabel;
class StyledOptionButton;
class TextButton;

class HTMLFeat1 : public QDialog {
    Q_OBJECT
  public:
    explicit HTMLFeat1(DistributePanel& tab, QWidget* parent = nullptr);

    static constexpr int HELP_TOPIC = 350;

    struct ColorEntry {
        VbColor value = 0;
        QString text;
    };
    // The 48 page colours in their fixed order (entry 46 repeats entry 38).
    static std::array<ColorEntry, 48> FillHTMLColorTable();
    // The colour's text: the first table entry with that value, else "#RRGGBB" made from the value.
    static QString ColorToHTML(VbColor color);
    // The value of the first table entry with exactly that text, else any "#RRGGBB" read as such, else black.
    static VbColor HTMLToColor(const QString& text);

    GradientPanel* Frame1;
    std::array<StyledLabel*, 3> Label1{};
    std::array<QLineEdit*, 2> Text1{};
    std::array<QLineEdit*, 2> Text2{}; // background, text colour
    StyledCheckBox* CHKASPECTRATIO;
    StyledFrame* SSFrame1;
    std::array<StyledOptionButton*, 2> RDUSE{};
    StyledCheckBox* CHKHTMLZIP;
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

    VbColor boxColor(int index) const { return m_colors[static_cast<size_t>(index)]; }
    void setBoxColor(int index, VbColor color);

    void Form_Activate();
    void Text2_DblClick(int index);
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DistributePanel& m_tab;
    std::array<VbColor, 2> m_colors{};
};

} // namespace kv
