/*
 * Gives the primary screen's size in twips, using 800x600 pixels when Qt reports no screen.
 */
#include "platform/system/units.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv {

QSize screenSizeTwips() {
    QSize px(800, 600);
    if (auto* s = QGuiApplication::primaryScreen()) px = s->size();
    return {pixelsToTwips(px.width()), pixelsToTwips(px.height())};
}

} // namespace kv
