// A window kept on its screen's free area: moved in when it stands outside, shrunk when it is larger.
#include "testenv.h"

#include "platform/widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;

TEST(ScreenFit, WindowsEndInsideTheScreensFreeArea) {
    // The free area is the primary screen's available geometry; every case is placed relative to
    // it so the test holds on any screen size.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect placed;
        bool moved;
    };
    // The first row lies wholly inside the free area, so keepOnScreen must leave its geometry
    // unchanged, while the three others must be moved or shrunk.
    const Case cases[] = {
        {"inside stays where it is", {avail.left() + 20, avail.top() + 30, 300, 200}, false},
        {"title bar above the top", {avail.left() + 40, avail.top() - 25, 300, 200}, true},
        {"off the bottom right", {avail.right() - 100, avail.bottom() - 50, 300, 200}, true},
        {"larger than the screen", {avail.left(), avail.top(), avail.width() + 200, avail.height() + 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget w;
        w.setGeometry(c.placed);
        w.show();
        keepOnScreen(&w);
        // The frame geometry is checked so the title bar counts too: a window placed at
        // avail.top() - 25 has its frame above the free area until it is moved down.
        EXPECT_TRUE(avail.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
                                                       << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        EXPECT_EQ(w.geometry() != c.placed, c.moved);
    }
}
