// Loading a picture from an internet address: a real HTTP server on 127.0.0.1 started by the test.
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"

#include "httpserver.h"
#include "waituntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using kv::ImagingBitmap;
using kv::KvError;

namespace {

using kvtest::pngBytes;
using kvtest::TinyHttpServer;

// Builds a complete 200 reply around the body; the type defaults to image/png, and the "not a
// picture" row passes text/html instead.
QByteArray ok(const QByteArray& body, const QByteArray& type = "image/png") {
    return kvtest::okResponse(body, type);
}

using kvtest::waitUntil;

// Subscribes to the bitmap's signals on construction, so it must be created before LoadUrl to
// catch the first state. The lambdas capture this, so a Recorder must stay where it was built for
// as long as the bitmap can still emit.
struct Recorder {
    explicit Recorder(ImagingBitmap& b) {
        QObject::connect(&b, &ImagingBitmap::ReadyStateChange, [this](int s) { states.push_back(s); });
        QObject::connect(&b, &ImagingBitmap::PaintNotify, [this](int, int) { ++paints; });
    }
    // A load counts as over once the latest state is COMPLETE (success) or UNINITIALIZED
    // (failure); an empty list means nothing has been reported yet.
    bool ended() const {
        return !states.empty() &&
               (states.back() == kv::READY_COMPLETE || states.back() == kv::READY_UNINITIALIZED);
    }
    // Every reported state in arrival order, compared as a whole so that a repeated, missing or
    // extra state fails the test.
    std::vector<int> states;
    int paints = 0;
};

TEST(ImagingUrl, LoadsAPictureAndReportsItsStatesInOrder) {
    TinyHttpServer server;
    server.respond("/pictures/photo.png", ok(pngBytes()));
    ImagingBitmap b;
    Recorder rec(b);
    b.LoadUrl(server.url(QStringLiteral("/pictures/photo.png")));
    // Nothing is reported from inside the call that starts the load.
    EXPECT_TRUE(rec.states.empty());
    EXPECT_EQ(rec.paints, 0);
    // The getter already reads LOADING even though the matching signal is only delivered later.
    EXPECT_EQ(b.ReadyState(), kv::READY_LOADING);
    // The states arrive only after LoadUrl has returned, so the test waits for the final state
    // before checking the sequence.
    ASSERT_TRUE(waitUntil([&] { return rec.ended(); }));
    EXPECT_EQ(rec.states, (std::vector<int>{kv::READY_LOADING, kv::READY_LOADED, kv::READY_COMPLETE}));
    EXPECT_EQ(rec.paints, 1);
    EXPECT_EQ(b.ReadyState(), kv::READY_COMPLETE);
    EXPECT_EQ(b.UrlError(), 0);
    EXPECT_EQ(b.image().size(), QSize(24, 16));
    EXPECT_EQ(b.InfoFormat, 75);
    // Masking with 0xFFFFFF compares only the RGB bytes and ignores alpha.
    EXPECT_EQ(b.image().pixel(3, 3) & 0xFFFFFF, qRgb(20, 140, 220) & 0xFFFFFF);
}

TEST(ImagingUrl, AServerThatNeverAnswersEndsWithAnErrorAtTheTimeLimit) {
    TinyHttpServer server;
    ImagingBitmap b;
    // A bitmap made beforehand lets the test show that a failed load leaves the existing handle
    // unchanged.
    b.CreateBitmap(3, 3, 24);
    const qint64 before = b.Bitmap();
    b.setUrlTimeout(std::chrono::milliseconds(200));
    Recorder rec(b);
    b.LoadUrl(server.url(QStringLiteral("/never.png")));
    ASSERT_TRUE(waitUntil([&] { return rec.ended(); }));
    // Exactly one request shows the server was reached; the path has no reply, so only the 200 ms
    // limit ends the load, with a read error and no LOADED state.
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(rec.states, (std::vector<int>{kv::READY_LOADING, kv::READY_UNINITIALIZED}));
    EXPECT_EQ(b.ReadyState(), kv::READY_UNINITIALIZED);
    EXPECT_EQ(b.UrlError(), kv::IMG_ERR_READ);
    EXPECT_EQ(b.Bitmap(), before);
}

// One failure row: a label for messages, the raw reply bytes, the expected state sequence and the
// expected UrlError.
struct Failure {
    const char* what;
    QByteArray response;
    std::vector<int> states;
    int error;
};

class UrlFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(UrlFailures, EndInTheUninitialisedState) {
    TinyHttpServer server;
    server.respond("/x.png", GetParam().response);
    ImagingBitmap b;
    // The 64 KiB cap (65536 bytes) is what the two oversized rows exceed.
    b.setUrlSizeCap(64 * 1024);
    Recorder rec(b);
    b.LoadUrl(server.url(QStringLiteral("/x.png")));
    ASSERT_TRUE(waitUntil([&] { return rec.ended(); })) << GetParam().what;
    EXPECT_EQ(rec.states, GetParam().states) << GetParam().what;
    EXPECT_EQ(b.UrlError(), GetParam().error) << GetParam().what;
    EXPECT_FALSE(b.hasBitmap());
    EXPECT_EQ(rec.paints, 0);
}

// A 404 fails before LOADED, while HTML reaches LOADED and then fails to decode, so LOADED marks
// received bytes, not a valid picture. A Content-Length of 900000000 is refused from the header
// even though only 1000 bytes follow. A 204800-byte body with no length is refused while it is
// being read. A redirect to file: is a read error.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlFailures,
    ::testing::Values(Failure{"not found",
                              "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                              {kv::READY_LOADING, kv::READY_UNINITIALIZED},
                              kv::IMG_ERR_FILE_NOT_FOUND},
                      Failure{"not a picture",
                              ok("<html>hello</html>", "text/html"),
                              {kv::READY_LOADING, kv::READY_LOADED, kv::READY_UNINITIALIZED},
                              kv::IMG_ERR_INVALID_FORMAT},
                      Failure{"announced size over the cap",
                              "HTTP/1.1 200 OK\r\nContent-Length: 900000000\r\nConnection: close\r\n\r\n" +
                                  QByteArray(1000, 'x'),
                              {kv::READY_LOADING, kv::READY_UNINITIALIZED},
                              kv::IMG_ERR_NO_MEMORY},
                      Failure{"body over the cap without a length",
                              "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(200 * 1024, 'x'),
                              {kv::READY_LOADING, kv::READY_UNINITIALIZED},
                              kv::IMG_ERR_NO_MEMORY},
                      Failure{"redirect to a local file",
                              "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: "
                              "0\r\nConnection: close\r\n\r\n",
                              {kv::READY_LOADING, kv::READY_UNINITIALIZED},
                              kv::IMG_ERR_READ}),
    [](const ::testing::TestParamInfo<Failure>& info) {
        // Parameter names become case0 to case4 because the labels contain spaces, which are not
        // allowed in gtest test names.
        return std::string("case") + std::to_string(info.index);
    });

TEST(ImagingUrl, OnlyHttpAndHttpsAddressesAreLoaded) {
    ImagingBitmap b;
    Recorder rec(b);
    for (const char* address :
         {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "msl:x.png", "|ls", "/tmp/x.png",
          "C:\\Pictures\\x.png", "", "http://", "data:image/png;base64,AAAA"}) {
        try {
            // Rejection is synchronous: each address, including the empty and host-less ones,
            // throws before any load starts.
            b.LoadUrl(QString::fromLatin1(address));
            ADD_FAILURE() << "accepted " << address;
        } catch (const KvError& e) {
            EXPECT_EQ(e.number(), kv::IMG_ERR_INVALID_FILENAME) << address;
        }
    }
    // Delivers any queued signals, so the empty list proves that no load began.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.states.empty());
}

TEST(ImagingUrl, ANewLoadReplacesTheOneUnderWay) {
    TinyHttpServer server;
    server.respond("/b.png", ok(pngBytes()));
    ImagingBitmap b;
    Recorder rec(b);
    // The server has no reply for this path, so the first load is still pending when the second
    // starts.
    b.LoadUrl(server.url(QStringLiteral("/a.png"))); // never answered
    b.LoadUrl(server.url(QStringLiteral("/b.png")));
    ASSERT_TRUE(waitUntil([&] { return rec.ended(); }));
    // Only the second load speaks.
    EXPECT_EQ(rec.states, (std::vector<int>{kv::READY_LOADING, kv::READY_LOADED, kv::READY_COMPLETE}));
    EXPECT_TRUE(b.hasBitmap());
}

} // namespace
