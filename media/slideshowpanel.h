// The Slide Show tab: picture and music lists and the settings of a new show.
#pragma once

#include "platform/colors.h"

#include <QString>
#include <QWidget>

class QListWidget;

namespace kv {

class SlideShowPanel : public QWidget {
    Q_OBJECT
public:
    explicit SlideShowPanel(QWidget* parent = nullptr);

    QListWidget* List7_0; // pictures ("List7(0)")
    QListWidget* List7_1; // music ("List7(1)")

    int SSLIST_INDEX = 0;
    QString SSOPENPICT_MODE = QStringLiteral("T");
    int SS_INNER_THICKNESS = 2;
    int SS_OUTER_THICKNESS = 1;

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

    void InitFormVariables();
    void SetNewSlideShowDefaults();
};

} // namespace kv
