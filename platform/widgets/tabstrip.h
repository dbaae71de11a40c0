// A tab strip whose tab click is raised for a user's click and for every selection made by code,
// also when code selects the tab that is already current.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QStackedWidget;
class QTabBar;

namespace kv {

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Tabs are numbered from 1.
    void addTab(const QString& key, const QString& caption, const QString& toolTip, QWidget* panel);
    int count() const;
    QString key(int index) const;
    QString caption(int index) const;
    QString toolTip(int index) const;
    QWidget* panel(int index) const;
    int indexOfKey(const QString& key) const; // 0 when absent

    int selectedIndex() const;
    QString selectedKey() const;
    // Selects a tab from code; raises tabClick and then afterChange, as a click does.
    void selectTab(int index);
    void selectTab(const QString& key);

    QTabBar* tabBar() const { return m_bar; }
    // The area the tab panels share (the panels fill it).
    QWidget* pageArea() const;

    // 3-D text style of the tab captions, 0 flat to 4 lowered heavy; false (and kept) outside 0..4.
    int captionStyle3D() const { return m_captionStyle; }
    bool setCaptionStyle3D(int style);

signals:
    void tabClick(int index);
    void afterChange();

private:
    void onBarClicked(int zeroBased);
    // Ctrl+Tab and Ctrl+PageDown (by 1), Ctrl+Shift+Tab and Ctrl+PageUp (by -1).
    void step(int by);

    QTabBar* m_bar;
    QStackedWidget* m_stack;
    std::vector<QString> m_keys;
    bool m_selecting = false;
    int m_captionStyle = 0;
};

} // namespace kv
