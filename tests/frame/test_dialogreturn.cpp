// A box or dialog opened from the frame gives the activation back to the frame and its active picture
// window when it closes, even where the desktop handed it to the main window while the box was up.
#include "frame/frametest.h"

#include "platform/dialogs/imagingdialogs.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace kvtest {
namespace {

class DialogReturnTest : public FrameTest {};

TEST_F(DialogReturnTest, TheFrameAndItsWindowAreActiveAfterEachBox) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    open(picture("first.png", 120, 90));
    FrameChild* active = open(picture("second.png", 100, 80));
    ASSERT_NE(active, nullptr);
    frame().show();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));

    struct Road {
        const char* tool;
        std::function<void()> answer;
    };
    const Road roads[] = {
        {"ID_mnuCountUniqueColors", [] {}},
        {"ID_mnuSetObjectColor", [this] { dialogs->answerColor({false, 0}); }},
        {"ID_mnuSave", [this] { dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); }); }},
        {"ID_mnuFileProperties", [] {}},
    };
    int shown = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.tool);
        road.answer();
        // While the box is up the desktop activates the main window.
        QTimer::singleShot(0, window.get(), [this] { window->activateWindow(); });
        const size_t before = dialogs->events().size();
        tools().click(QString::fromLatin1(road.tool));
        QCoreApplication::processEvents();
        if (dialogs->events().size() == before) continue; // this road shows nothing here
        ++shown;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame())) << "the frame is active again";
        EXPECT_EQ(frame().ActiveForm(), active) << "with the same picture window";
    }
    EXPECT_GE(shown, 3);
}

} // namespace
} // namespace kvtest
