#include "platform/widgets/titleroom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QWidget>

namespace kv {

int titleRoom(const QWidget& window) {
    QFont f = QApplication::font();
    f.setBold(true);
    // The icon on the left and up to three buttons on the right, with the bar's margins.
    constexpr int BAR_EXTRAS = 110;
    return QFontMetrics(f).horizontalAdvance(window.windowTitle()) + BAR_EXTRAS;
}

void makeRoomForTitle(QWidget& window) {
    const int need = titleRoom(window);
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        // A box sizes itself to its grid when shown: a strut across the grid holds the width.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0,
                          1, grid->columnCount());
        return;
    }
    const int oldWidth = window.width();
    if (oldWidth >= need) return;
    if (window.layout()) {
        window.setMinimumWidth(need);
        return;
    }
    const int dx = need - oldWidth;
    for (QObject* o : window.children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        if (child->x() == 0 && child->width() == oldWidth) {
            child->resize(child->width() + dx, child->height());
            for (QObject* inner : child->children())
                if (auto* w = qobject_cast<QWidget*>(inner); w && !w->isWindow()) w->move(w->x() + dx / 2, w->y());
        } else {
            child->move(child->x() + dx / 2, child->y());
        }
    }
    if (window.minimumWidth() == window.maximumWidth())
        window.setFixedWidth(need);
    else
        window.resize(need, window.height());
}

} // namespace kv
