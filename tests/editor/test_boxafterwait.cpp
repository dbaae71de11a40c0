// The box a picture window's save or command raises right after its wait box belongs to the frame, also
// where the desktop activated no window as the wait box closed, and the frame is active again after it.
#include "editingtest.h"
#include "waituntil.h"

#include "platform/dialogs/imagingdialogs.h"
#include "platform/imaging/imaging.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSemaphore>
#include <QTest>
#include <memory>

using namespace kv;

namespace kvtest {
namespace {

using BoxAfterWaitTest = EditingTest;

TEST_F(BoxAfterWaitTest, TheErrorAfterAWaitStandsOverTheFrame) {
    struct Road {
        const char* command;
        bool save;
        QString said; // the start of the error box
    };
    const Road roads[] = {
        {"ID_mnuSave", true, "Error Saving File - " + path("gone/saved.png")},
        {"ID_Rotate", false, "Kolvanex Imaging 20001\r"},
    };
    ChildFm1* w = openPicture(patterned("worked.png"));
    ASSERT_NE(w, nullptr);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.command);
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        dialogs->clear();
        dialogs->messageParents.clear();
        // The work is held until the box is up, then fails: a folder that is not there, or a command's error.
        const auto gate = std::make_shared<QSemaphore>(0);
        if (road.save) {
            ChildFm1::setFileWorkHook([gate] { gate->tryAcquire(1, 20000); });
            dialogs->answerFile(path("gone/saved.png"));
        } else {
            dialogs->answerModal([](QDialog& dlg) {
                auto* d = qobject_cast<ImagingAngleDialog*>(&dlg);
                EXPECT_NE(d, nullptr);
                if (!d) return int(QDialog::Rejected);
                d->angleBox()->setValue(10);
                return int(QDialog::Accepted);
            });
            ChildFm1::setTransformHook([gate] {
                gate->tryAcquire(1, 20000);
                throwImagingError(20001);
            });
        }
        bool boxActive = false;
        dialogs->answerWait([&](QDialog& box) {
            // The box takes the keyboard as it appears; the desktop activates no window as it closes.
            box.show();
            boxActive = QTest::qWaitForWindowActive(&box);
            QObject::connect(&box, &QDialog::finished, &box, [] { QApplication::setActiveWindow(nullptr); });
            gate->release();
            return int(QDialog::Accepted);
        });
        tools().click(QString::fromLatin1(road.command));
        EXPECT_TRUE(boxActive);
        const QStringList said = dialogs->messageTexts();
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].startsWith(road.said)) << said[0].toStdString();
        ASSERT_EQ(dialogs->messageParents.size(), 1u);
        EXPECT_EQ(dialogs->messageParents[0], &frame()) << dialogs->messageOwners().join(", ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &frame(); }));
        EXPECT_EQ(frame().ActiveForm(), w);
        ChildFm1::setTransformHook({});
        ChildFm1::setFileWorkHook({});
    }
}

} // namespace
} // namespace kvtest
