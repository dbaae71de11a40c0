// The Slide Show tab: picture and music lists, the effect and frame settings and the settings of a new show.
#pragma once

#include "platform/colors.h"
#include "platform/styledwidgets.h"

#include <QString>
#include <array>

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace kv {

class ImageView;

class SlideShowPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit SlideShowPanel(QWidget* parent = nullptr);

    std::array<StyledLabel*, 3> Label2; // column headings
    QToolButton* SSOpenBtn;
    QToolButton* SSSelectBtn;
    QToolButton* DeleteBtn;
    QListWidget* List7_0; // pictures ("List7(0)")
    QListWidget* List7_1; // music ("List7(1)")
    QFrame* Frame6;       // divider between the columns
    QComboBox* CMBSSTIME; // seconds per picture
    QComboBox* CMBSSPASS; // passes
    std::array<StyledOptionButton*, 2> RDEFFECT;
    TextButton* SSPaintBtn;
    TextButton* SSTransitionEffectBtn;
    QToolButton* SSViewBtn;
    QToolButton* SSOpenPictBtn;
    ImageView* Image4; // the effect demonstration picture
    std::array<StyledLabel*, 6> Label3;
    std::array<QLineEdit*, 5> Text2; // frame colour swatches
    StyledCheckBox* CHKFRAME;
    std::array<QScrollBar*, 2> SSHScroll1; // inner and outer frame thickness
    QToolButton* SSSaveBtn;
    QToolButton* SSRunBtn;
    QToolButton* SSHelpBtn;

    int SSLIST_INDEX = 0;
    QString SSOPENPICT_MODE = QStringLiteral("T");
    int SS_INNER_THICKNESS = 2;
    int SS_OUTER_THICKNESS = 1;
    // While set, the effect demonstration stops at its next step; every layout run sets it.
    bool DEMOSTOP_FLG = false;

    // New-show settings.
    int SS_PASSES = 1;
    int SS_PAINT_EFFECT = 0;
    int SS_SECONDS = 2;
    int SS_TRANSITION = 1000; // none
    VbColor SS_FRAME_COLOR1 = 255;
    VbColor SS_FRAME_COLOR2 = 65280;
    VbColor SS_FRAME_COLOR3 = 0xFF0000;
    int SS_FRAME_WIDTH = 2;
    bool SS_RUNFROMCREATE_FLG = false;

    // The show differs from its file.
    bool SSCHANGED_FLG = false;

    void InitFormVariables();
    void SetNewSlideShowDefaults();
    // A picture goes to the picture list, a sound, music or video file to the music list; other paths are
    // ignored. The last picture ends selected.
    void AddFile(const QString& WkFile);
};

} // namespace kv
