#include "platform/widgets/tabstrip.h"

#include "platform/widgets/reliefstyle.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv {

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)), m_stack(new QStackedWidget(this)) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_bar);
    lay->addWidget(m_stack, 1);
    m_bar->setExpanding(false);
    m_bar->setDrawBase(true);
    // Every change by the user (mouse or keyboard) and a click on the current tab run the tab handling.
    connect(m_bar, &QTabBar::tabBarClicked, this, &TabStrip::onBarClicked);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        if (m_selecting || i < 0) return;
        m_stack->setCurrentIndex(i);
        emit tabClick(i + 1);
        emit afterChange();
    });
    // The keys a tabbed window takes from anywhere in it: the next tab, and the one before, round the end.
    const std::pair<QKeySequence, int> steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, by] : steps) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = by] { step(by); });
    }
}

void TabStrip::step(int by) {
    const int n = m_bar->count();
    if (n < 2 || !m_bar->isEnabled()) return;
    // The bar's own change: raised as the user's, as a click on that tab would be.
    int next = m_bar->currentIndex();
    for (int tries = 0; tries < n; ++tries) {
        next = (next + by + n) % n;
        if (m_bar->isTabEnabled(next) && m_bar->isTabVisible(next)) break;
    }
    m_bar->setCurrentIndex(next);
}

void TabStrip::addTab(const QString& key, const QString& caption, const QString& toolTip, QWidget* panel) {
    m_keys.push_back(key);
    const int i = m_bar->addTab(caption);
    m_bar->setTabToolTip(i, toolTip);
    m_stack->addWidget(panel);
}

int TabStrip::count() const { return static_cast<int>(m_keys.size()); }

QString TabStrip::key(int index) const {
    return index >= 1 && index <= count() ? m_keys[static_cast<size_t>(index - 1)] : QString();
}
QString TabStrip::caption(int index) const { return m_bar->tabText(index - 1); }
QString TabStrip::toolTip(int index) const { return m_bar->tabToolTip(index - 1); }
QWidget* TabStrip::panel(int index) const { return m_stack->widget(index - 1); }

int TabStrip::indexOfKey(const QString& k) const {
    for (int i = 0; i < count(); ++i)
        if (m_keys[static_cast<size_t>(i)] == k) return i + 1;
    return 0;
}

int TabStrip::selectedIndex() const { return m_bar->currentIndex() + 1; }
QString TabStrip::selectedKey() const { return key(selectedIndex()); }

void TabStrip::selectTab(int index) {
    if (index < 1 || index > count()) return;
    m_selecting = true;
    m_bar->setCurrentIndex(index - 1);
    m_stack->setCurrentIndex(index - 1);
    m_selecting = false;
    emit tabClick(index);
    emit afterChange();
}

void TabStrip::selectTab(const QString& k) { selectTab(indexOfKey(k)); }

QWidget* TabStrip::pageArea() const { return m_stack; }

bool TabStrip::setCaptionStyle3D(int style) {
    if (style < 0 || style > 4) return false;
    if (style == m_captionStyle) return true;
    m_captionStyle = style;
    // The bar draws its captions through the style; a relief style draws them raised or lowered.
    m_bar->setStyle(ReliefTextStyle::forTextStyle(style));
    m_bar->update();
    return true;
}

void TabStrip::onBarClicked(int zeroBased) {
    // A click on another tab arrives as a change of the current tab.
    if (zeroBased < 0 || zeroBased != m_bar->currentIndex()) return;
    emit tabClick(zeroBased + 1);
    emit afterChange();
}

} // namespace kv
