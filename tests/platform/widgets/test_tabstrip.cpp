// The tab strip raises its tab handling for every change, by code or by the user, and for a click
// on the current tab.
#include "platform/widgets/tabstrip.h"

#include <QLabel>
#include <QTabBar>
#include <gtest/gtest.h>

using kv::TabStrip;

namespace {
struct Recorder {
    std::vector<int> clicks;
    int afterChanges = 0;
    explicit Recorder(TabStrip& t) {
        QObject::connect(&t, &TabStrip::tabClick, [this](int i) { clicks.push_back(i); });
        QObject::connect(&t, &TabStrip::afterChange, [this] { ++afterChanges; });
    }
};
} // namespace

TEST(TabStrip, RaisesTabClickForEveryKindOfChange) {
    TabStrip t;
    for (const char* k : {"Open", "MultiMedia", "Slide"}) t.addTab(k, k, QString(k) + " tip", new QLabel(k));
    Recorder r(t);

    t.selectTab(2);
    t.selectTab(2); // code selecting the current tab still runs the handling
    t.selectTab("Slide");
    t.tabBar()->setCurrentIndex(0); // a keyboard change
    EXPECT_EQ(r.clicks, (std::vector<int>{2, 2, 3, 1}));
    EXPECT_EQ(r.afterChanges, 4);
    EXPECT_EQ(t.selectedKey(), "Open");
    EXPECT_EQ(qobject_cast<QLabel*>(t.panel(3))->text(), "Slide");
    EXPECT_EQ(t.indexOfKey("Slide"), 3);
    EXPECT_EQ(t.indexOfKey("None"), 0);
    EXPECT_EQ(t.toolTip(2), "MultiMedia tip");
}
