// Work running on Qt's global pool that splits itself over the same pool, with the pool one thread wide as
// on a machine of one core: it ends, and gives what it gives on the window thread.
#include "platform/imaging/imaging_ops.h"
#include "platform/system/parallel.h"

#include <QFuture>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QImage asymmetric(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((10 + 40 * x + 7 * y) & 255, (200 - 30 * y + x) & 255, (5 * x * y + 3) & 255));
    return img;
}

class OneThreadPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_width = pool()->maxThreadCount();
        pool()->setMaxThreadCount(1);
    }
    void TearDown() override {
        pool()->setMaxThreadCount(m_width);
        pool()->waitForDone();
    }
    static QThreadPool* pool() { return QThreadPool::globalInstance(); }

    // Runs work as a task of the global pool; whether it ended within the bound. A task stuck waiting for
    // work queued behind it is let go by widening the pool, so that a failure ends too.
    bool endsInsideThePool(const std::function<void()>& work) {
        QFuture<void> task = QtConcurrent::run(work);
        const bool ended = QTest::qWaitFor([&] { return task.isFinished(); }, 30000);
        if (!ended) {
            pool()->setMaxThreadCount(std::max(m_width, 2));
            task.waitForFinished();
            pool()->setMaxThreadCount(1);
        }
        return ended;
    }

    int m_width = 0;
};

TEST_F(OneThreadPoolTest, PictureWorkInsideThePoolEndsWithTheSamePicture) {
    const ImagingPage picture{asymmetric(120, 90), 24};
    const ImagingPage under{asymmetric(7, 5), 24};
    const struct {
        const char* what;
        std::function<ImagingPage()> op;
    } cases[] = {
        {"nearest resize",
         [&] { return ops::transformPage(picture, ops::GeometryOp::resize(333, 211, false)); }},
        {"underlay", [&] { return ops::underlayPage(picture, under, ops::UNDERLAY_TILE); }},
        {"average (rows in bands)", [&] { return ops::average(picture, 5); }},
        {"sharpen (rows in bands)", [&] { return ops::sharpen(picture, 400); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage expected = c.op().image;
        ASSERT_FALSE(expected.isNull());
        QImage got;
        EXPECT_TRUE(endsInsideThePool([&] { got = c.op().image; }));
        EXPECT_TRUE(got == expected);
    }
}

TEST_F(OneThreadPoolTest, PartsSplitInsidePartsEachRunOnce) {
    std::atomic<int> runs[8][64] = {};
    EXPECT_TRUE(endsInsideThePool([&] {
        parallel::forEach(
            8, [&](int outer) { parallel::forEach(64, [&](int inner) { ++runs[outer][inner]; }); });
    }));
    for (const auto& row : runs)
        for (const auto& n : row)
            EXPECT_EQ(n.load(), 1);
}

TEST_F(OneThreadPoolTest, APartsExceptionReachesTheCallerAfterTheOthersEnded) {
    pool()->setMaxThreadCount(4);
    std::atomic<int> running{0};
    std::atomic<int> after{0};
    EXPECT_THROW(parallel::forEach(200,
                                   [&](int i) {
                                       ++running;
                                       if (i == 3) throw std::runtime_error("part 3");
                                       --running;
                                   }),
                 std::runtime_error);
    // Nothing of the call runs on once it has returned.
    after = running.load();
    pool()->waitForDone();
    EXPECT_EQ(running.load(), after.load());
}

} // namespace
