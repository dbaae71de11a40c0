// A picture window loading an internet address from a real HTTP server on 127.0.0.1: the loading panel,
// the picture shown when it arrives, and the time-out of an address that never answers, counted with a
// clock the test sets.
#include "frame/frametest.h"
#include "httpserver.h"

#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"

#include <QFrame>

using namespace kv;

namespace kvtest {
namespace {

class UrlLoadTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        ChildFm1::setClock([this] { return now; });
    }
    ChildFm1* openAddress(const QString& address) {
        G().URLLOAD_FLG = true;
        return qobject_cast<ChildFm1*>(open(address));
    }
    double now = 1000;
    TinyHttpServer server;
};

TEST_F(UrlLoadTest, APictureFromTheInternetOpens) {
    server.respond("/pictures/sky.png", okResponse(pngBytes()));
    const QString address = server.url("/pictures/sky.png");
    ChildFm1* w = openAddress(address);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->URLPENDING_FLG);
    EXPECT_EQ(w->URLSTART_TIME, 1000);
    EXPECT_TRUE(w->Frame1->isVisibleTo(w));
    EXPECT_EQ(w->Label1->text(), "Loading Picture from the Internet. Please Wait.");
    EXPECT_EQ(frame().statusText(1), "") << "no size labels while the picture loads";
    EXPECT_FALSE(G().OPENNEWWIN_FLG);

    ASSERT_TRUE(waitUntil([&] { return !w->URLPENDING_FLG; }));
    EXPECT_EQ(w->Image1->BitmapWidth(), 24);
    EXPECT_EQ(w->Image1->BitmapHeight(), 16);
    EXPECT_FALSE(w->Frame1->isVisibleTo(w));
    EXPECT_TRUE(w->MODIFIED_FLG) << "a picture from the internet has no file here";
    EXPECT_FALSE(G().URLLOAD_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "loading is never reported as an error";

    // From its next activation on it is an ordinary picture window.
    w->Form_Activate();
    EXPECT_EQ(frame().statusText(1), "16 x 24");
    EXPECT_EQ(frame().statusText(0), address);
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);
}

// The status follows the internet picture when it arrives, not the window active before it.
TEST_F(UrlLoadTest, TheStatusFollowsTheArrivedPicture) {
    open(picture("before.png", 64, 48));
    ASSERT_EQ(frame().statusText(1), "48 x 64");
    server.respond("/sky.png", okResponse(pngBytes()));
    ChildFm1* w = openAddress(server.url("/sky.png"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(frame().ActiveForm(), w);
    EXPECT_EQ(frame().statusText(1), "") << "not the size of the window before";
    ASSERT_TRUE(waitUntil([&] { return !w->URLPENDING_FLG; }));
    EXPECT_EQ(frame().statusText(1), "16 x 24");
}

TEST_F(UrlLoadTest, AnAddressThatNeverAnswersEndsAfterTheTimeOut) {
    ChildFm1::setUrlTransferTimeout(std::chrono::milliseconds(150));
    const QString address = server.url("/silent.jpg");
    ChildFm1* w = openAddress(address);
    ASSERT_NE(w, nullptr);

    // Still loading, even long after the start: the window waits.
    now = 1100;
    w->Form_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);

    // The transfer gives up; the failure is reported as a failure.
    ASSERT_TRUE(waitUntil([&] { return w->Image1->bitmap().ReadyState() != READY_LOADING; }));
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); }));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Loading Picture"});
    EXPECT_FALSE(w->Frame1->isVisibleTo(w)) << "nothing is loading any more";

    // 45 seconds after the start are not yet more than 45.
    now = 1045;
    w->Form_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);

    now = 1046;
    w->Form_Activate();
    EXPECT_EQ(dialogs->messageTexts().last(), "Picture Not found on the Internet");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_TRUE(w->seams.contains("AskToSaveChanges") == false) << "closed without a save question";
    EXPECT_TRUE(w->seams.contains("RemoveFailedAddress " + address));
}

TEST_F(UrlLoadTest, TheTimeOutCountsAcrossMidnight) {
    ChildFm1::setUrlTransferTimeout(std::chrono::milliseconds(100));
    now = 86390; // ten seconds before midnight
    ChildFm1* w = openAddress(server.url("/late.png"));
    ASSERT_TRUE(waitUntil([&] { return w->Image1->bitmap().ReadyState() != READY_LOADING; }));
    now = 20; // 30 seconds later
    w->Form_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);
    now = 40; // 50 seconds later
    w->Form_Activate();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
}

TEST_F(UrlLoadTest, AnAddressTheLayerRefusesClosesItsWindow) {
    ChildFm1* w = openAddress(QStringLiteral("ftp://127.0.0.1/a.jpg"));
    Q_UNUSED(w);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error - 20008 - "))
        << dialogs->messageTexts()[0].toStdString();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_FALSE(G().OPENNEWWIN_FLG);
    EXPECT_FALSE(G().URLLOAD_FLG);
}

} // namespace
} // namespace kvtest
