// Lists and views that show names from the disk or the keyboard: each name is drawn as
// shownname::escaped gives it (a line break, a tab, a direction mark never acts), while the items keep
// the names themselves.
#pragma once

#include <QStyledItemDelegate>
#include <initializer_list>

class QAbstractItemView;

namespace kv {

class ShownNameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

// Sets a ShownNameDelegate on each view (owned by the view).
void showNamesEscaped(std::initializer_list<QAbstractItemView*> views);

} // namespace kv
