// The scanner layer: pages built from every kind of SANE frame, and scans from SANE's own test device (its
// backend loaded by SANE in the scanner helper, as the program runs it).
#include "sanetest.h"

#include "platform/system/scanner.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace kv::scanner;

namespace {

class ScannerTest : public kvtest::ProgramFolderTest {};

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

QByteArray words(std::initializer_list<quint16> values) {
    QByteArray b;
    for (quint16 v : values)
        b.append(reinterpret_cast<const char*>(&v), 2);
    return b;
}

QImage assemble(const QList<std::pair<FrameFormat, QByteArray>>& frames) {
    PageAssembler a;
    for (const auto& [f, data] : frames) {
        EXPECT_TRUE(a.beginFrame(f));
        // Delivered in uneven pieces, as reads return them.
        for (qsizetype i = 0; i < data.size(); i += 3)
            a.addData(data.constData() + i, std::min<qsizetype>(3, data.size() - i));
        a.endFrame();
    }
    return a.page();
}

TEST_F(ScannerTest, PagesFromEveryFrameKind) {
    // Gray 1 bit, 10 pixels in 2 bytes padded to 3: a set bit is black.
    QImage mono = assemble({{{FrameFormat::Gray, true, 3, 10, 2, 1}, bytes({0x80, 0x40, 0xEE, 0x00, 0x00, 0xEE})}});
    ASSERT_EQ(mono.size(), QSize(10, 2));
    EXPECT_EQ(mono.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mono.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mono.pixel(9, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mono.pixel(0, 1), qRgb(255, 255, 255));

    // Gray 8 with a padded line.
    QImage g8 = assemble({{{FrameFormat::Gray, true, 4, 3, 2, 8}, bytes({1, 2, 3, 99, 4, 5, 6, 99})}});
    ASSERT_EQ(g8.size(), QSize(3, 2));
    EXPECT_EQ(g8.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(g8.constScanLine(1)[2], 6);

    // Gray 16 in the machine's byte order.
    QImage g16 = assemble({{{FrameFormat::Gray, true, 4, 2, 1, 16}, words({1000, 65535})}});
    ASSERT_EQ(g16.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(reinterpret_cast<const quint16*>(g16.constScanLine(0))[1], 65535);

    // Colour 8 and 16.
    QImage c8 = assemble({{{FrameFormat::Rgb, true, 6, 2, 1, 8}, bytes({10, 20, 30, 40, 50, 60})}});
    EXPECT_EQ(c8.pixel(1, 0), qRgb(40, 50, 60));
    QImage c16 = assemble({{{FrameFormat::Rgb, true, 6, 1, 1, 16}, words({0x1000, 0x2000, 0xffff})}});
    ASSERT_EQ(c16.format(), QImage::Format_RGBX64);
    const QRgba64 p = reinterpret_cast<const QRgba64*>(c16.constScanLine(0))[0];
    EXPECT_EQ(p.red(), 0x1000);
    EXPECT_EQ(p.green(), 0x2000);
    EXPECT_EQ(p.blue(), 0xffff);

    // Three passes in the order blue, red, green.
    QImage three = assemble({{{FrameFormat::Blue, false, 2, 2, 1, 8}, bytes({3, 6})},
                             {{FrameFormat::Red, false, 2, 2, 1, 8}, bytes({1, 4})},
                             {{FrameFormat::Green, true, 2, 2, 1, 8}, bytes({2, 5})}});
    ASSERT_EQ(three.size(), QSize(2, 1));
    EXPECT_EQ(three.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(three.pixel(1, 0), qRgb(4, 5, 6));

    // A hand scanner: the height comes from the whole lines that arrived.
    QImage hand = assemble({{{FrameFormat::Gray, true, 2, 2, -1, 8}, bytes({1, 2, 3, 4, 5, 6, 7})}});
    EXPECT_EQ(hand.size(), QSize(2, 3));

    // Formats that cannot be shown are refused.
    PageAssembler a;
    EXPECT_FALSE(a.beginFrame({FrameFormat::Gray, true, 1, 10, 1, 8}));
    EXPECT_FALSE(a.beginFrame({FrameFormat::Rgb, true, 10, 1, 1, 4}));
    EXPECT_FALSE(a.beginFrame({9, true, 10, 1, 1, 8}));
    EXPECT_TRUE(a.page().isNull());
}

TEST_F(ScannerTest, StatusesMapOntoTheImagingNumbers) {
    // SANE_STATUS_GOOD, UNSUPPORTED, CANCELLED, DEVICE_BUSY, INVAL, EOF, JAMMED, NO_DOCS, COVER_OPEN,
    // IO_ERROR, NO_MEM, ACCESS_DENIED.
    const int expected[] = {0,     20080, 20090, 20083, 20080, 20080, SCAN_JAMMED, SCAN_NO_MORE_PAGES, SCAN_COVER_OPEN,
                            SCAN_IO_ERROR, 20081, 20080};
    for (int status = 0; status < 12; ++status)
        EXPECT_EQ(resultOfStatus(status), expected[status]) << status;
}

// Runs one scan of the real test device; the pages in order and the result.
struct ScanOutcome {
    QList<QImage> pages;
    int result = -100;
};
ScanOutcome scan(const QString& device, const ScanOptions& options) {
    ScanOutcome out;
    ScanSession session(makeScanSource());
    QEventLoop loop;
    // Received on this thread (the loop as context): without one the slots ran on the scan's own thread, and a
    // quick scan's quit came before the loop started.
    QObject::connect(&session, &ScanSession::page, &loop, [&](const QImage& img) {
        out.pages << img;
    });
    QObject::connect(&session, &ScanSession::finished, &loop, [&](int r) {
        out.result = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    session.start(device, options);
    loop.exec();
    return out;
}

TEST_F(ScannerTest, TheTestDeviceListsAndScansEachKindOfPage) {
    kvtest::useSaneTestBackend({{"test-picture", "\"Solid white\""}});
    {
        auto source = makeScanSource();
        QList<Device> devices;
        ASSERT_EQ(source->devices(devices), SCAN_OK);
        ASSERT_EQ(devices.size(), 2);
        EXPECT_EQ(devices[0].name, "test:0");
        EXPECT_EQ(devices[1].name, "test:1");
        ASSERT_EQ(source->open("test:0"), SCAN_OK);
        EXPECT_TRUE(source->choices("source").contains("Automatic Document Feeder"));
        EXPECT_TRUE(source->choices("mode").contains("Color"));
        source->close();
        EXPECT_EQ(source->open("nosuch:7"), SCAN_NO_DEVICE);
    }

    ScanOutcome color = scan("test:0", {"Flatbed", "Color", 8, 50});
    ASSERT_EQ(color.result, SCAN_OK);
    ASSERT_EQ(color.pages.size(), 1);
    const QImage& c = color.pages[0];
    EXPECT_EQ(c.format(), QImage::Format_RGB888);
    EXPECT_NEAR(c.width(), 157, 1);  // 80 mm at 50 dpi
    EXPECT_NEAR(c.height(), 197, 1); // 100 mm
    EXPECT_EQ(c.pixel(5, 5), qRgb(255, 255, 255));

    ScanOutcome c16 = scan("test:0", {"Flatbed", "Color", 16, 50});
    ASSERT_EQ(c16.pages.size(), 1);
    EXPECT_EQ(c16.pages[0].format(), QImage::Format_RGBX64);
    EXPECT_EQ(c16.pages[0].size(), c.size());
    EXPECT_EQ(reinterpret_cast<const QRgba64*>(c16.pages[0].constScanLine(3))[3].green(), 0xffff);

    ScanOutcome g16 = scan("test:1", {"Flatbed", "Gray", 16, 50});
    ASSERT_EQ(g16.pages.size(), 1);
    EXPECT_EQ(g16.pages[0].format(), QImage::Format_Grayscale16);
    EXPECT_EQ(reinterpret_cast<const quint16*>(g16.pages[0].constScanLine(7))[7], 0xffff);

    ScanOutcome g1 = scan("test:0", {"Flatbed", "Gray", 1, 50});
    ASSERT_EQ(g1.pages.size(), 1);
    EXPECT_EQ(g1.pages[0].format(), QImage::Format_Mono);
    EXPECT_EQ(g1.pages[0].pixel(2, 2), qRgb(255, 255, 255));

    // The feeder: ten pages, then empty.
    ScanOutcome feeder = scan("test:0", {"Automatic Document Feeder", "Gray", 8, 25});
    EXPECT_EQ(feeder.result, SCAN_OK);
    EXPECT_EQ(feeder.pages.size(), 10);
}

TEST_F(ScannerTest, ThreePassHandScannerAndJammedReads) {
    kvtest::useSaneTestBackend({{"three-pass", "true"}, {"test-picture", "\"Solid black\""}});
    ScanOutcome three = scan("test:0", {"Flatbed", "Color", 8, 50});
    ASSERT_EQ(three.result, SCAN_OK);
    ASSERT_EQ(three.pages.size(), 1);
    EXPECT_EQ(three.pages[0].format(), QImage::Format_RGB888);
    EXPECT_NEAR(three.pages[0].width(), 157, 1);
    EXPECT_EQ(three.pages[0].pixel(10, 10), qRgb(0, 0, 0));

    // A hand scanner (no height ahead) read as the data comes, with and without the backend's select
    // descriptor; 11 cm wide at 150 dpi.
    for (const char* selectFd : {"false", "true"}) {
        SCOPED_TRACE(selectFd);
        kvtest::useSaneTestBackend({{"hand-scanner", "true"}, {"select-fd", selectFd}});
        ScanOutcome hand = scan("test:0", {"Flatbed", "Gray", 8, 150});
        ASSERT_EQ(hand.result, SCAN_OK);
        ASSERT_EQ(hand.pages.size(), 1);
        EXPECT_NEAR(hand.pages[0].width(), 649, 1);
        EXPECT_GT(hand.pages[0].height(), 500);
        EXPECT_EQ(hand.pages[0].pixel(300, 400), qRgb(0, 0, 0));
    }

    kvtest::useSaneTestBackend({{"read-status-code", "\"SANE_STATUS_JAMMED\""}});
    ScanOutcome jammed = scan("test:0", {"Flatbed", "Gray", 8, 50});
    EXPECT_EQ(jammed.result, SCAN_JAMMED);
    EXPECT_TRUE(jammed.pages.isEmpty());
}

// Counts a session's pages and keeps its result as this thread receives them.
struct Received {
    QObject here;
    int pages = 0;
    int result = -100;
    explicit Received(ScanSession& session) {
        QObject::connect(&session, &ScanSession::page, &here, [this](const QImage&) { ++pages; });
        QObject::connect(&session, &ScanSession::finished, &here, [this](int r) { result = r; });
    }
};
const ScanOptions SLOW_FEEDER{"Automatic Document Feeder", "Gray", 8, 25};

// Cancel while a page is read ends the helper and the scan at once with the cancel result, keeping the pages
// delivered before; the device scans again.
TEST_F(ScannerTest, CancelWhileAPageIsReadEndsTheScan) {
    kvtest::useSlowFeeder();
    ScanSession session(makeScanSource());
    Received got(session);
    session.start("test:0", SLOW_FEEDER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.pages == 1; }, 30000));
    ASSERT_EQ(kvtest::scanHelpers().size(), 1) << "the helper reads the second page";
    session.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.result != -100; }, 1000)) << "the scan ends at once";
    EXPECT_TRUE(kvtest::scanHelpers().isEmpty()) << "the helper was ended";
    session.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.result, SCAN_CANCELLED);
    EXPECT_EQ(got.pages, 1);

    kvtest::useSaneTestBackend();
    const ScanOutcome again = scan("test:0", {"Flatbed", "Gray", 8, 25});
    EXPECT_EQ(again.result, SCAN_OK);
    EXPECT_EQ(again.pages.size(), 1);
}

// Runs `work` on this thread; the test process ends with a message when it does not return within 30 s.
void returnsSoon(const char* what, const std::function<void()>& work) {
    std::promise<void> done;
    std::thread watchdog([what, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
        std::fprintf(stderr, "%s hung\n", what);
        std::abort();
    });
    work();
    done.set_value();
    watchdog.join();
}

// Closing a scan while a page is read (the scan window closed, the program ending) ends its helper and
// returns without the page, and closing a device that was opened and never read returns soon.
TEST_F(ScannerTest, ClosingInTheMiddleOfAScanNeverHangs) {
    kvtest::useSlowFeeder();
    auto session = std::make_unique<ScanSession>(makeScanSource());
    Received got(*session);
    std::atomic<int> emitted{0};
    QObject::connect(session.get(), &ScanSession::page, [&emitted](const QImage&) { ++emitted; });
    session->start("test:0", SLOW_FEEDER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.pages == 1; }, 30000));
    ASSERT_EQ(kvtest::scanHelpers().size(), 1) << "the helper reads the second page";
    returnsSoon("closing a running scan", [&] { session.reset(); });
    EXPECT_EQ(emitted, 1) << "the page being read was not waited for";
    EXPECT_TRUE(kvtest::scanHelpers().isEmpty()) << "the helper was ended";

    auto source = makeScanSource();
    ASSERT_EQ(source->open("test:0"), SCAN_OK);
    ASSERT_EQ(source->setOptions(SLOW_FEEDER), SCAN_OK);
    returnsSoon("closing an open device", [&] {
        source->close();
        source.reset();
    });
}

// A network scanner whose host takes the connection and never answers (SANE's net backend in the helper):
// the device list and opening a device give up after the answer bound, saying which device did not answer
// (none for the list, whose network host is known), and end the helper; a cancel from another thread ends
// the wait at once.
TEST_F(ScannerTest, AScannerThatNeverAnswersIsGivenUpOrCancelled) {
    QString host;
    const int silent = kvtest::listenSilently(host);
    ASSERT_GE(silent, 0);
    const auto closeListener = qScopeGuard([silent] { ::close(silent); });
    kvtest::useSaneNetBackend(host);
    const auto restore = qScopeGuard([] { setAnswerBound(std::chrono::seconds(30)); });

    setAnswerBound(std::chrono::milliseconds(1500));
    EXPECT_EQ(networkScannerHosts(), QStringList{host});
    const QString device = "net:" + host + ":test:0";
    const std::pair<const char*, std::function<int(ScanSource&)>> calls[] = {
        {"the device list", [](ScanSource& s) {
             QList<Device> devices;
             const int r = s.devices(devices);
             EXPECT_TRUE(devices.isEmpty());
             return r;
         }},
        {"opening a device", [&device](ScanSource& s) { return s.open(device); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        auto source = makeScanSource();
        int result = -100;
        returnsSoon(what, [&] { result = call(*source); });
        EXPECT_EQ(result, SCAN_NO_ANSWER);
        EXPECT_EQ(source->unansweredDevice(), std::strcmp(what, "the device list") == 0 ? QString() : device);
        EXPECT_TRUE(kvtest::scanHelpers().isEmpty()) << "the helper was ended";
    }

    // Cancelled once the helper has connected (the listener takes the connection): the bound is far off.
    setAnswerBound(std::chrono::minutes(5));
    auto source = makeScanSource();
    std::thread canceller([&] {
        const int connection = ::accept(silent, nullptr, nullptr);
        source->cancel();
        if (connection >= 0) ::close(connection);
    });
    int result = -100;
    returnsSoon("cancelling the device list", [&] {
        QList<Device> devices;
        result = source->devices(devices);
    });
    canceller.join();
    EXPECT_EQ(result, SCAN_CANCELLED);
    EXPECT_TRUE(kvtest::scanHelpers().isEmpty());
}

} // namespace
