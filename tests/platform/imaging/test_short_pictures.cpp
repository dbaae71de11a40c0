// Files whose data cannot fill the picture their header declares (SGI rows past the end, run-length BMPs
// of millions of rows from a few bytes), damaged resolution chunks, and animations of many frames on a big
// screen: one file gets one answer from Load and the file information, and what it costs is bounded by
// what is asked for, not by what the header declares.
#include "bmpfiles.h"
#include "shortfiles.h"
#include "testenv.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"

#include <QTemporaryDir>

using namespace kv;
using namespace kvtest::shortfiles;
using kvtest::errorOf;

namespace {

class ShortPictures : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        kvtest::writeFile(path, bytes);
        return path;
    }
    // Load's error and the file information's for one file.
    std::pair<int, int> answers(const QString& path) {
        ImagingBitmap load, info;
        return {errorOf([&] { load.Load(path); }), errorOf([&] { info.GetFileInfo(path); })};
    }
    QTemporaryDir m_dir;
};

TEST_F(ShortPictures, SgiRowsPastTheEndAreTheReadErrorWhetherPlainOrRunLength) {
    for (const bool rle : {false, true}) {
        const QByteArray whole = sgiFile(8, 6, 3, rle);
        ImagingBitmap ok;
        ASSERT_EQ(errorOf([&] { ok.Load(write(QStringLiteral("whole.sgi"), whole)); }), 0) << rle;
        EXPECT_EQ(ok.image().pixel(3, 3), qRgb(40, 80, 120)) << rle;
        struct Case {
            const char* what;
            QByteArray bytes;
        };
        std::vector<Case> cases = {
            {"the last rows cut off", whole.left(whole.size() - 5)},
            {"only the header", whole.left(512)},
        };
        if (rle) {
            // The tables whole, every row's data gone; and one row placed past the end of a whole file.
            cases.push_back({"tables only", whole.left(512 + 6 * 3 * 8)});
            QByteArray far = whole;
            far[512 + 5 * 4] = char(0x7F);
            cases.push_back({"a row placed far past the end", far});
        }
        for (const Case& c : cases) {
            const auto [load, info] = answers(write(QStringLiteral("cut.sgi"), c.bytes));
            EXPECT_EQ(load, IMG_ERR_READ) << c.what << (rle ? " (run-length)" : " (plain)");
            EXPECT_EQ(info, IMG_ERR_READ) << c.what << (rle ? " (run-length)" : " (plain)");
        }
    }
}

// 194 bytes declaring 16 x 67,108,936 pixels: a run, a move up and the end of the picture, and nothing
// else. Answered from its bytes, before a gigabyte of colour 0 is taken for it.
QByteArray tinyRunLengthBmp() {
    QByteArray stream("\x06\x12\x00\x02\x00\x05", 6);
    while (stream.size() < 74)
        stream += QByteArray("\x00\x00", 2);
    stream += QByteArray("\x00\x01", 2);
    return kvtest::bmp::bmpFile(40, 16, 67108936, 4, 2, stream);
}

TEST_F(ShortPictures, ABmpWhoseDataCannotFillItsRowsIsAnsweredBeforeItsMemoryIsTaken) {
    const QByteArray tiny = tinyRunLengthBmp();
    ASSERT_EQ(tiny.size(), 194);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"RLE4, 194 bytes", tiny},
        {"RLE8, a few rows and the end", kvtest::bmp::bmpFile(40, 16, 16777216, 8, 1,
                                                               kvtest::bmp::rle8Rows(16, 3) + QByteArray("\x00\x01", 2))},
        {"RLE8, moves up to the top", kvtest::bmp::bmpFile(40, 16, 16777216, 8, 1,
                                                            QByteArray("\x00\x02\x00\xFF", 4).repeated(65800))},
        {"8 bits, 16 million rows of 16 bytes in 90", kvtest::bmp::bmpFile(40, 16, 16777216, 8, 0, QByteArray(90, '\1'))},
        {"row-overflow: rows times height past 64 bits",
         [] {
             QFile f(kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/row-overflow.bmp")));
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         }()},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.what;
        const QString path = write(QStringLiteral("tiny.bmp"), c.bytes);
        // A quarter of a gigabyte more than this process holds: the declared picture cannot be had.
        AddressSpaceLimit limit(qint64(256) << 20);
        const auto [load, info] = answers(path);
        EXPECT_EQ(load, IMG_ERR_READ) << c.what;
        EXPECT_EQ(info, IMG_ERR_READ) << c.what;
    }
}

// A run-length BMP past the size Qt's reader takes (33,554,448 x 8, more than 16384 x 16384 pixels) is decoded
// here: its file information is read from the same header and says what the load gives, not that it is no
// picture; a depth the compression cannot have is refused by both.
TEST_F(ShortPictures, ARunLengthBmpGetsOneAnswerFromLoadAndFileInformation) {
    const int wide = 33554448;
    QByteArray rows;
    for (int y = 0; y < 8; ++y)
        rows += QByteArray("\x04\x12\x00\x00", 4); // four pixels and the end of the line
    rows += QByteArray("\x00\x01", 2);
    const QString big = write(QStringLiteral("wide.bmp"), kvtest::bmp::bmpFile(40, wide, 8, 4, 2, rows));
    ImagingBitmap info;
    ASSERT_EQ(errorOf([&] { info.GetFileInfo(big); }), 0);
    EXPECT_EQ(info.InfoWidth, wide);
    EXPECT_EQ(info.InfoHeight, 8);
    EXPECT_EQ(info.InfoBits, 4);
    EXPECT_EQ(info.InfoTotalPages, 1);
    ImagingBitmap load;
    ASSERT_EQ(errorOf([&] { load.Load(big); }), 0);
    EXPECT_EQ(load.image().size(), QSize(wide, 8));

    // RLE4 declared with 8 bits per pixel, and a small RLE4 picture.
    const QString odd = write(QStringLiteral("odd.bmp"), kvtest::bmp::bmpFile(40, 16, 2, 8, 2, rows.left(8) + QByteArray("\x00\x01", 2)));
    const auto [oddLoad, oddInfo] = answers(odd);
    EXPECT_EQ(oddLoad, IMG_ERR_INVALID_FORMAT);
    EXPECT_EQ(oddInfo, oddLoad);
    const QString small = write(QStringLiteral("small.bmp"), kvtest::bmp::bmpFile(40, 16, 2, 4, 2, rows.left(8) + QByteArray("\x00\x01", 2)));
    ImagingBitmap smallInfo;
    ASSERT_EQ(errorOf([&] { smallInfo.GetFileInfo(small); }), 0);
    EXPECT_EQ(QSize(smallInfo.InfoWidth, smallInfo.InfoHeight), QSize(16, 2));
    EXPECT_EQ(answers(small), std::make_pair(0, 0));
}

TEST_F(ShortPictures, SparseRunLengthBmpsStillOpen) {
    // 2000 x 2000 from one run and the end of the picture; 300 rows of runs and moves.
    ImagingBitmap sparse;
    ASSERT_EQ(errorOf([&] {
                  sparse.Load(write(QStringLiteral("sparse.bmp"),
                                    kvtest::bmp::bmpFile(40, 2000, 2000, 8, 1, QByteArray("\x06\x12\x00\x00\x00\x01", 6))));
              }),
              0);
    EXPECT_EQ(sparse.image().size(), QSize(2000, 2000));
    // Each step: a run of two, the end of the line, a move nine rows up.
    QByteArray moves;
    for (int i = 0; i < 29; ++i)
        moves += QByteArray("\x02\x02\x00\x00\x00\x02\x00\x09", 8);
    ImagingBitmap moved;
    ASSERT_EQ(errorOf([&] {
                  moved.Load(write(QStringLiteral("moves.bmp"), kvtest::bmp::bmpFile(40, 40, 300, 8, 1, moves + QByteArray("\x00\x01", 2))));
              }),
              0);
    EXPECT_EQ(moved.image().pixel(0, 299), qRgb(2, 128, 64));
    EXPECT_EQ(moved.image().pixel(0, 299 - 10), qRgb(2, 128, 64));
}

TEST_F(ShortPictures, AResolutionNoPictureCanHaveIsNoResolution) {
    struct Case {
        quint32 x, y;
        int xres, yres;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 1, 96, 96}, // a damaged chunk: no resolution, as a file without one
        {0, 0, 96, 96},
        {3780, 0, 96, 96},
        {3780, 11811, 96, 300},
        {2835, 2835, 72, 72},
    };
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("dpi.png"), pngWithMetres(c.x, c.y));
        ImagingBitmap b;
        ASSERT_EQ(errorOf([&] { b.GetFileInfo(path); }), 0) << c.x << " x " << c.y;
        EXPECT_EQ(b.InfoXRes, c.xres) << c.x << " x " << c.y;
        EXPECT_EQ(b.InfoYRes, c.yres) << c.x << " x " << c.y;
        ASSERT_EQ(errorOf([&] { b.Load(path); }), 0);
        EXPECT_EQ(b.InfoXRes, c.xres) << c.x << " x " << c.y << " (Load)";
        EXPECT_EQ(b.InfoYRes, c.yres) << c.x << " x " << c.y << " (Load)";
    }
}

// Four one-pixel frames on a 2 x 1 screen: red at the left (kept), blue at the right (then the picture
// before it again), blue at the left (then cleared), red at the right.
TEST_F(ShortPictures, AnAnimationsFramesAreComposedWithTheirDisposals) {
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QString path = write(QStringLiteral("frames.gif"),
                               gifOfPixels(2, 1, red, blue,
                                           {{{0, 0}, 0, 1}, {{1, 0}, 1, 3}, {{0, 0}, 1, 2}, {{1, 0}, 0, 1}}));
    // The same without its trailer: its blocks do not end as they should, and ImageMagick's own
    // composition makes the pictures instead.
    QByteArray untrailed = kvtest::readFile(path);
    untrailed.chop(1);
    const QString cut = write(QStringLiteral("untrailed.gif"), untrailed);
    const std::pair<QRgb, QRgb> expected[] = {{red, 0}, {red, blue}, {blue, 0}, {0, red}};
    for (int n = 0; n < 8; ++n) {
        const int page = n % 4 + 1;
        ImagingBitmap b;
        ASSERT_EQ(errorOf([&] { b.Load(n < 4 ? path : cut, 0, page, 1); }), 0) << page;
        EXPECT_EQ(b.InfoTotalPages, 4);
        ASSERT_EQ(b.image().size(), QSize(2, 1)) << page;
        const QRgb got[] = {b.image().pixel(0, 0), b.image().pixel(1, 0)};
        for (int x = 0; x < 2; ++x) {
            const QRgb want = x == 0 ? expected[page - 1].first : expected[page - 1].second;
            if (want == 0)
                EXPECT_EQ(qAlpha(got[x]), 0) << "page " << page << " pixel " << x;
            else
                EXPECT_EQ(got[x] | 0xFF000000, want) << "page " << page << " pixel " << x;
        }
    }
}

// 10,000 one-pixel frames on a 4000 x 4000 screen (230 KB): a whole picture per frame would be 10,000
// pictures of 64 MB. The helper gets 1 GB: the first frame and the last one both come back.
TEST_F(ShortPictures, AFrameOfALongAnimationCostsOneScreenNotOnePerFrame) {
    QList<GifFrame> frames;
    for (int i = 0; i < 10000; ++i)
        frames.push_back({{i % 4000, i / 4000}, i % 2, 1});
    const QByteArray gif = gifOfPixels(4000, 4000, qRgb(255, 0, 0), qRgb(0, 0, 255), frames);
    ASSERT_LT(gif.size(), 240 * 1024);
    const QString path = write(QStringLiteral("long.gif"), gif);
    const imaging::HelperLimits saved = imaging::decoderLimits();
    imaging::HelperLimits limits = saved;
    limits.addressSpace = qint64(1) << 30;
    imaging::setDecoderLimits(limits);
    ImagingBitmap first;
    EXPECT_EQ(errorOf([&] { first.Load(path, 0, 1, 1); }), 0);
    EXPECT_EQ(first.InfoTotalPages, 10000);
    EXPECT_EQ(first.image().size(), QSize(4000, 4000));
    ImagingBitmap last;
    EXPECT_EQ(errorOf([&] { last.Load(path, 0, 10000, 1); }), 0);
    if (!last.image().isNull()) {
        EXPECT_EQ(last.image().pixel(0, 0) | 0xFF000000, qRgb(255, 0, 0));
        EXPECT_EQ(last.image().pixel(1999, 2) | 0xFF000000, qRgb(0, 0, 255));
        EXPECT_EQ(qAlpha(last.image().pixel(3999, 3999)), 0);
    }
    imaging::setDecoderLimits(saved);
}

// A valid animation of 100,000 frames: its first frame comes, but its last one outlasts a helper given one
// second of CPU time. The limit stops the helper, and the answer is the memory error that a
// picture over the budget gets, never "Invalid file format".
TEST_F(ShortPictures, AnAnimationThatOutlastsTheHelpersLimitIsTheMemoryError) {
    QList<GifFrame> frames;
    for (int i = 0; i < 100000; ++i)
        frames.push_back({{i % 4000, (i / 4000) % 4000}, i % 2, 1});
    const QString path = write(QStringLiteral("long.gif"), gifOfPixels(4000, 4000, qRgb(255, 0, 0), qRgb(0, 0, 255), frames));
    ImagingBitmap first, last;
    EXPECT_EQ(errorOf([&] { first.Load(path); }), 0);
    EXPECT_EQ(first.InfoTotalPages, 100000);
    // The limit for the last frame only: counting the frames takes near a second itself on a busy machine.
    const imaging::HelperLimits saved = imaging::decoderLimits();
    imaging::HelperLimits limits = saved;
    limits.cpuSeconds = 1;
    imaging::setDecoderLimits(limits);
    EXPECT_EQ(errorOf([&] { last.Load(path, 0, 100000, 1); }), IMG_ERR_NO_MEMORY);
    imaging::setDecoderLimits(saved);
}

} // namespace
