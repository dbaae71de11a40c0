#include "platform/widgets/shownnames.h"

#include "platform/files/shownname.h"

#include <QAbstractItemView>

namespace kv {

QString ShownNameDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // The name itself: Qt's own text has turned each line feed into a line separator already.
    if (value.userType() == QMetaType::QString) return shownname::escaped(value.toString());
    return shownname::escaped(QStyledItemDelegate::displayText(value, locale));
}

void showNamesEscaped(std::initializer_list<QAbstractItemView*> views) {
    for (QAbstractItemView* view : views)
        if (view) view->setItemDelegate(new ShownNameDelegate(view));
}

} // namespace kv
