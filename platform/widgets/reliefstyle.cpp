#include "platform/widgets/reliefstyle.h"

#include "platform/widgets/styledwidgets.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <array>

namespace kv {

ReliefTextStyle::ReliefTextStyle(QStyle* base, int textStyle) : QProxyStyle(base), m_textStyle(textStyle) {}

QStyle* ReliefTextStyle::forTextStyle(int textStyle) {
    if (textStyle < TextRaisedLight || textStyle > TextLoweredHeavy) return nullptr;
    // One instance per relief for the whole program; they live as long as the application.
    static std::array<QPointer<ReliefTextStyle>, 5> styles;
    QPointer<ReliefTextStyle>& s = styles[static_cast<size_t>(textStyle)];
    if (!s) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        s = new ReliefTextStyle(base, textStyle);
        s->setParent(qApp);
    }
    return s;
}

void ReliefTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                                   bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    // Disabled text keeps the style's etched look, so it still reads as disabled.
    if (!enabled || text.isEmpty() || !painter) {
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
        return;
    }
    const QPalette::ColorRole backRole =
        textRole == QPalette::ButtonText ? QPalette::Button : QPalette::Window;
    // Without a role the caller has set the pen already.
    const QColor textColor = textRole == QPalette::NoRole ? painter->pen().color() : pal.color(textRole);
    painter->save();
    style::drawText3D(*painter, rect, flags, text, textColor, pal.color(backRole), m_textStyle);
    painter->restore();
}

} // namespace kv
