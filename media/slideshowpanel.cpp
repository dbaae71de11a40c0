#include "media/slideshowpanel.h"

#include <QHBoxLayout>
#include <QListWidget>

namespace kv {

SlideShowPanel::SlideShowPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(1)"));
    List7_0 = new QListWidget(this);
    List7_0->setObjectName(QStringLiteral("List7(0)"));
    List7_1 = new QListWidget(this);
    List7_1->setObjectName(QStringLiteral("List7(1)"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(List7_0, 2);
    lay->addWidget(List7_1, 1);
}

void SlideShowPanel::InitFormVariables() {
    SSLIST_INDEX = 0;
    SSOPENPICT_MODE = QStringLiteral("T");
    SS_INNER_THICKNESS = 2;
    SS_OUTER_THICKNESS = 1;
    SetNewSlideShowDefaults();
}

void SlideShowPanel::SetNewSlideShowDefaults() {
    SS_PASSES = 1;
    SS_PAINT_EFFECT = 0;
    SS_SECONDS = 2;
    SS_TRANSITION = 1000;
    SS_FRAME_COLOR1 = 255;
    SS_FRAME_COLOR2 = 65280;
    SS_FRAME_COLOR3 = 0xFF0000;
    SS_FRAME_WIDTH = 2;
    SS_RUNFROMCREATE_FLG = false;
}

} // namespace kv
