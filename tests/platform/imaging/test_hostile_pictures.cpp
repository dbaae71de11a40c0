// Hostile and broken picture files: each of them gives the layer's error quickly and the process lives
// on; valid files of the same formats still load (thumbnails of them: tests/browse). The decoder helper's limits: a helper that hangs, spins,
// crashes or answers nonsense gives the layer's error, and the window's events run while it works.
#include "pngfiles.h"
#include "tifffiles.h"
#include "animfiles.h"
#include "testenv.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <unistd.h>
#include <sys/wait.h>

using namespace kv;

namespace {

QString hostile(const char* name) {
    return kvtest::sourcePath(QStringLiteral("/tests/data/hostile-pictures/")) + QLatin1String(name);
}

using kvtest::errorOf;
using kvtest::png::mngOf;

struct HostileCase {
    const char* file;
    int loadError;  // what Load and makeThumbnail give
    int infoError;  // what the file-information call gives (0: it reads the header and succeeds)
    const char* what;
};

const HostileCase HOSTILE[] = {
    {"huge-height.jbg", IMG_ERR_INVALID_FORMAT, IMG_ERR_INVALID_FORMAT, "JBIG header: 64 x 4,278,190,086"},
    {"endless.jbg", IMG_ERR_INVALID_FORMAT, IMG_ERR_INVALID_FORMAT, "JBIG header: 8 x 3,099,131,650"},
    {"inner-frame-huge.mng", IMG_ERR_INVALID_FORMAT, IMG_ERR_INVALID_FORMAT, "inner image 16 x 2.6e9"},
    {"one-bit-46000.png", IMG_ERR_NO_MEMORY, 0, "1-bit 46000 x 46000, charged at 32 bits"},
    {"row-overflow.bmp", IMG_ERR_READ, IMG_ERR_READ, "rows x height past 64 bits"},
    {"unreadable-header.jpg", IMG_ERR_INVALID_FORMAT, IMG_ERR_INVALID_FORMAT,
     "JPEG header Qt's reader fails on, its format field then never set"},
};

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, LoadAndFileInfoGiveTheLayersErrorQuickly) {
    const HostileCase& c = GetParam();
    const QString file = hostile(c.file);
    ASSERT_TRUE(QFile::exists(file)) << c.file;
    ImagingBitmap bmp;
    bmp.CreateBitmap(4, 4, 24);
    const qint64 handle = bmp.Bitmap();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(errorOf([&] { bmp.Load(file); }), c.loadError) << c.what;
    EXPECT_EQ(bmp.Bitmap(), handle) << "a failed load keeps the picture held";
    EXPECT_EQ(errorOf([&] { bmp.Load(file, 24); }), c.loadError) << c.what << " at 24 bits";
    EXPECT_EQ(errorOf([&] { bmp.GetFileInfo(file); }), c.infoError) << c.what;
    EXPECT_LT(t.elapsed(), 10000) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(HOSTILE),
                         [](const ::testing::TestParamInfo<HostileCase>& i) {
                             QString n = QString::fromLatin1(i.param.file);
                             n.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
                             return n.toStdString();
                         });

// Sizes the budget refuses but a picture can have: Load gives the memory error, the file information
// reports the header's size without decoding anything.
TEST(HostileFilesInfo, OverBudgetPicturesReportTheirDeclaredSize) {
    QTemporaryDir dir;
    // JBIG header: 1 plane, 60000 x 60000.
    QByteArray jbig("\0\0\1\0", 4);
    for (quint32 v : {60000u, 60000u, 128u})
        for (int i = 3; i >= 0; --i)
            jbig.append(char(v >> (8 * i)));
    jbig.append("\0\0\3\x08", 4);
    kvtest::writeFile(dir.filePath("big.jbg"), jbig);
    ImagingBitmap big;
    EXPECT_EQ(errorOf([&] { big.Load(dir.filePath("big.jbg")); }), IMG_ERR_NO_MEMORY);
    EXPECT_EQ(errorOf([&] { big.GetFileInfo(dir.filePath("big.jbg")); }), 0);
    EXPECT_EQ(big.InfoWidth, 60000);
    EXPECT_EQ(big.InfoBits, 1);

    ImagingBitmap bmp;
    bmp.GetFileInfo(hostile("one-bit-46000.png"));
    EXPECT_EQ(bmp.InfoWidth, 46000);
    EXPECT_EQ(bmp.InfoHeight, 46000);
    EXPECT_EQ(bmp.InfoBits, 1);
    EXPECT_EQ(bmp.InfoSizeMem, qint64(5752) * 46000);
}

// ------------------------------------------------------------------------------ valid files beside them

QImage sample(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(w / 4, h / 4, w / 2, h / 2, Qt::black);
    return img;
}

TEST(HostileFilesNeighbours, ValidFilesOfTheSameFormatsStillLoad) {
    QTemporaryDir dir;
    ImagingBitmap src;
    src.setImage(sample(40, 30));
    // JBIG and BMP through the layer's writers, the 1-bit PNG at its depth.
    ASSERT_EQ(src.Save(dir.filePath("ok.jbg"), 115, 1, 0, false), 0);
    ASSERT_EQ(src.Save(dir.filePath("ok.bmp"), 6, 24, 0, false), 0);
    ASSERT_EQ(src.Save(dir.filePath("ok.png"), 75, 1, 0, false), 0);
    kvtest::writeFile(dir.filePath("ok.mng"), mngOf(sample(40, 30)));
    for (const char* name : {"ok.jbg", "ok.bmp", "ok.png", "ok.mng"}) {
        ImagingBitmap bmp;
        EXPECT_EQ(errorOf([&] { bmp.Load(dir.filePath(name)); }), 0) << name;
        EXPECT_EQ(bmp.BitmapWidth(), 40) << name;
        EXPECT_EQ(bmp.BitmapHeight(), 30) << name;
        EXPECT_EQ(bmp.image().pixelColor(20, 15), QColor(Qt::black)) << name;
        EXPECT_EQ(errorOf([&] { bmp.GetFileInfo(dir.filePath(name)); }), 0) << name;
        EXPECT_EQ(bmp.InfoWidth, 40) << name;
    }
}

// ------------------------------------------------------------------------------ budget arithmetic

TEST(PictureBudget, ChargesTheDecodedPixelsAndTheirConversionInSixtyFourBits) {
    EXPECT_EQ(imaging::pageCharge(100, 10, 32), 4000);
    EXPECT_EQ(imaging::pageCharge(100, 10, 24), 100 * 10 * 7) << "decoded at 3 bytes, held at 4";
    EXPECT_EQ(imaging::pageCharge(80, 10, 1), 100 + 3200) << "1 bit decoded, 32 bits shown";
    EXPECT_EQ(imaging::pageCharge(0, 10, 32), 0);
    EXPECT_GT(imaging::pageCharge(46000, 46000, 1), imaging::pixelBudget());
    const qint64 huge = imaging::pageCharge(0xFFFFFFFFLL, 0xFFFFFFFFLL, 64);
    EXPECT_GT(huge, imaging::pixelBudget()) << "saturates instead of wrapping";
}

// An animation is laid on a canvas of its screen's size and every frame is handed out at that size: an
// 85-byte GIF whose screen is 40000 x 40000, with two frames of one pixel, is refused by what it declares,
// in the program before the helper starts and in the helper itself, before a pixel is taken.
TEST(PictureBudget, AnAnimationsScreenIsChargedForItsCanvasAndEveryFrame) {
    QByteArray gif("GIF89a", 6);
    gif.append("\x40\x9C\x40\x9C\x80\x00\x00", 7);               // screen 40000 x 40000, 2 colours
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);                   // black, white
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loops for ever
    for (int frame = 0; frame < 2; ++frame) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);       // a tenth of a second
        gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // 1 x 1 at the corner
        gif.append("\x02\x02\x44\x01\x00", 5);                   // clear, colour 0, end
    }
    gif.append('\x3B');
    ASSERT_EQ(gif.size(), 85);
    const imaging::Sniffed s = imaging::sniff(gif, gif.size(), QStringLiteral("GIF"));
    ASSERT_EQ(imaging::checkDeclaredSizes(gif, s), IMG_ERR_NO_MEMORY);
    // The helper's own road, and the decoder behind it with every frame asked for.
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(imaging::decodeHere(buffer, QStringLiteral("GIF"), 1, 1, 0).error, IMG_ERR_NO_MEMORY);
    EXPECT_EQ(imaging::magickDecode(gif, "GIF", 1, ALL_PAGES).error, IMG_ERR_NO_MEMORY);
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("screen.gif"), gif);
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.Load(dir.filePath("screen.gif")); }), IMG_ERR_NO_MEMORY);

    // The same frames on a small screen decode.
    QByteArray fits = gif;
    fits.replace(6, 4, QByteArray("\x28\x00\x1E\x00", 4));
    kvtest::writeFile(dir.filePath("fits.gif"), fits);
    EXPECT_EQ(errorOf([&] { b.Load(dir.filePath("fits.gif"), 0, 1, ALL_PAGES); }), 0);
    EXPECT_EQ(b.PageCount(), 2);
    EXPECT_EQ(b.BitmapWidth(), 40);
}

// ImageMagick holds each frame of a list at a cost of its own, whatever its pixels: a file of more frames
// than its limit of a list (set from the picture budget; set low here) is refused as out of memory before
// the frames past it are read, and the process goes on; under the limit the same file decodes.
TEST(PictureBudget, FramesPastImageMagicksLimitAreOutOfMemoryAndTheProcessGoesOn) {
    imaging::initCodecs();
    const QByteArray gif = kvtest::anim::gifOfFrames(300);
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("frames.gif"), gif);
    struct Restore {
        ~Restore() { imaging::setMagickLimits(imaging::pixelBudget()); }
    } restore;
    imaging::setMagickLimits(qint64(100) << 16); // a hundred frames' worth
    EXPECT_EQ(imaging::magickDecode(gif, "GIF", 1, ALL_PAGES).error, IMG_ERR_NO_MEMORY);
    EXPECT_EQ(imaging::magickDecode(gif, "GIF", 1, 150).error, IMG_ERR_NO_MEMORY);
    EXPECT_EQ(imaging::magickDecode(gif, "GIF", 1, 1).error, 0) << "one frame of the file is read as before";

    imaging::setMagickLimits(imaging::pixelBudget());
    const imaging::Decoded whole = imaging::magickDecode(gif, "GIF", 1, ALL_PAGES);
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.pages.size(), 300u);
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.Load(dir.filePath("frames.gif"), 0, 1, ALL_PAGES); }), 0);
    EXPECT_EQ(b.PageCount(), 300);
}

// The threads of the process, by /proc.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// ImageMagick's fatal error handler unwinds to the call that reached the library, which only works on that
// call's own thread: the library's loops run there, never on worker threads of its own, whatever the size of
// the picture.
TEST(PictureBudget, ImageMagicksLoopsRunOnTheCallingThread) {
    imaging::initCodecs();
    const QImage big = sample(3000, 2000);
    const int before = threadCount();
    for (const char* coder : {"PCX", "TGA", "SUN"}) {
        QByteArray out;
        EXPECT_EQ(imaging::magickEncode({ImagingPage{big, 24}}, coder, 0, out), 0) << coder;
        EXPECT_FALSE(out.isEmpty()) << coder;
        EXPECT_EQ(imaging::magickDecode(out, coder, 1, 1).error, 0) << coder;
    }
    EXPECT_EQ(threadCount(), before);
}

// The pages of a file read together are held together: each of them fits the budget, all of them do not.
TEST(PictureBudget, PagesReadTogetherAreChargedTogether) {
    const QSize side(20000, 20000);
    const qint64 charge = imaging::pageCharge(side.width(), side.height(), 1);
    ASSERT_LE(charge, imaging::pixelBudget());
    const int count = int(imaging::pixelBudget() / charge) + 1;
    QTemporaryDir dir;
    const QString file = dir.filePath("blank.tif");
    ASSERT_TRUE(kvtest::writeTiffPages(file, std::vector<kvtest::TiffPage>(size_t(count), {QImage(), side}), 0));
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.Load(file, 0, 1, ALL_PAGES); }), IMG_ERR_NO_MEMORY);
    EXPECT_EQ(errorOf([&] { b.Load(file, 0, count, 1); }), 0);
    EXPECT_EQ(b.BitmapWidth(), side.width());
}

TEST(PictureBudget, BmpRowCheckNeverOverflows) {
    const QByteArray head = kvtest::readFile(hostile("row-overflow.bmp"));
    EXPECT_TRUE(imaging::bmpLooksTruncated(head, head.size()));
    // A whole small BMP is not cut short.
    QByteArray ok;
    QBuffer buf(&ok);
    buf.open(QIODevice::WriteOnly);
    sample(33, 7).save(&buf, "BMP");
    EXPECT_FALSE(imaging::bmpLooksTruncated(ok, ok.size()));
    EXPECT_TRUE(imaging::bmpLooksTruncated(ok, ok.size() - 1));
}

// ------------------------------------------------------------------------------ the helper's limits

// Stand-ins for a helper gone wrong: real processes that hang, spin, crash or talk nonsense.
class DecoderHelperLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = imaging::decoderHelper();
        m_limits = imaging::decoderLimits();
        // A GIF: ImageMagick's coder, so always decoded in the helper.
        ImagingBitmap src;
        src.setImage(sample(16, 16));
        m_file = m_dir.filePath("p.gif");
        ASSERT_EQ(src.Save(m_file, 2, 8, 0, false), 0);
    }
    void TearDown() override {
        imaging::setDecoderHelper(m_saved);
        imaging::setDecoderLimits(m_limits);
    }
    void useScript(const QByteArray& body) {
        const QString path = m_dir.filePath(QStringLiteral("helper%1.sh").arg(++m_scripts));
        kvtest::writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        imaging::setDecoderHelper(path);
    }
    int load() {
        ImagingBitmap bmp;
        return errorOf([&] { bmp.Load(m_file); });
    }

    QTemporaryDir m_dir;
    QString m_saved;
    imaging::HelperLimits m_limits;
    QString m_file;
    int m_scripts = 0;
};

TEST_F(DecoderHelperLimits, TheRealHelperDecodes) {
    EXPECT_EQ(load(), 0);
    ImagingBitmap bmp;
    bmp.GetFileInfo(m_file);
    EXPECT_EQ(bmp.InfoWidth, 16);
    EXPECT_EQ(bmp.InfoFormat, 2);
}

// A helper its limits stop was given more than the program lets one picture cost: the memory error that a
// picture over the budget gets, never a file called broken.
TEST_F(DecoderHelperLimits, AHelperThatHangsIsKilledAtTheWallClockLimit) {
    useScript("exec sleep 60");
    imaging::setDecoderLimits({std::chrono::milliseconds(700), 30, 0});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(load(), IMG_ERR_NO_MEMORY);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(DecoderHelperLimits, AHelperThatSpinsIsStoppedByItsCpuLimit) {
    useScript("while :; do :; done");
    imaging::setDecoderLimits({std::chrono::milliseconds(60000), 1, 0});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(load(), IMG_ERR_NO_MEMORY);
    EXPECT_LT(t.elapsed(), 10000) << "RLIMIT_CPU ends it long before the wall clock";
}

// The kernel's other ends at a limit: the file-size limit's signal and the out-of-memory killer's.
TEST_F(DecoderHelperLimits, AHelperEndedAtALimitByTheKernelIsTheMemoryError) {
    for (const char* sig : {"XFSZ", "KILL", "XCPU"}) {
        useScript(QByteArray("kill -") + sig + " $$");
        EXPECT_EQ(load(), IMG_ERR_NO_MEMORY) << sig;
    }
}

TEST_F(DecoderHelperLimits, ACrashOrNonsenseIsTheLayersError) {
    useScript("kill -SEGV $$");
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    useScript("kill -ABRT $$");
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    useScript("cat >/dev/null; exit 3");
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    useScript("cat >/dev/null; head -c 5000 /dev/urandom");
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    // A length claiming more than the budget allows is refused before anything is allocated.
    useScript("cat >/dev/null; printf '\\377\\377\\377\\377\\377\\377\\377\\177'");
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    // A page of 1000 x 1000 pixels in an answer that ends after the page's fields: refused, not waited for.
    // Its length, the head (no error, one page), the page's reference (pixels of its own) and its fields
    // (24 bits, RGB32, 1000 x 1000).
    useScript("cat >/dev/null; printf '"
              "\\114\\000\\000\\000\\000\\000\\000\\000\\113\\126\\122\\061\\000\\000\\000\\000"
              "\\002\\000\\000\\000\\001\\000\\000\\000\\140\\000\\000\\000\\140\\000\\000\\000"
              "\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\001\\000\\000\\000"
              "\\000\\000\\000\\000\\377\\377\\377\\377\\030\\000\\000\\000\\004\\000\\000\\000"
              "\\350\\003\\000\\000\\350\\003\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000"
              "\\000\\000\\000\\000"
              "'; sleep 60");
    imaging::setDecoderLimits({std::chrono::milliseconds(20000), 30, 0});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    EXPECT_LT(t.elapsed(), 10000);
    imaging::setDecoderLimits(m_limits);
    imaging::setDecoderHelper(m_dir.filePath("missing"));
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
}

TEST_F(DecoderHelperLimits, MemoryRunningOutInTheHelperIsTheMemoryError) {
    // 3000 x 3000 pixels: ImageMagick's own copy and ours cannot fit in 60 MB of address space.
    ImagingBitmap src;
    src.CreateBitmap(3000, 3000, 8);
    const QString file = m_dir.filePath("big.gif");
    ASSERT_EQ(src.Save(file, 2, 8, 0, false), 0);
    imaging::setDecoderLimits({std::chrono::milliseconds(60000), 30, qint64(60) << 20});
    ImagingBitmap bmp;
    const int err = errorOf([&] { bmp.Load(file); });
    EXPECT_TRUE(err == IMG_ERR_NO_MEMORY || err == IMG_ERR_INVALID_FORMAT) << err;
    imaging::setDecoderLimits(m_limits);
    EXPECT_EQ(errorOf([&] { bmp.Load(file); }), 0) << "with the budget's limit it loads";
    EXPECT_EQ(bmp.BitmapWidth(), 3000);
}

TEST_F(DecoderHelperLimits, TheWindowsEventsRunWhileTheHelperWorks) {
    useScript("sleep 0.6");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    EXPECT_EQ(load(), IMG_ERR_INVALID_FORMAT);
    EXPECT_GE(ticks, 5) << "the timer went on during the decode";
}

// A second load on the same control while the first waits for its helper: the later one wins.
TEST_F(DecoderHelperLimits, ALoadStartedDuringAnotherWins) {
    QImage other = sample(24, 12);
    const QString png = m_dir.filePath("other.png");
    ASSERT_TRUE(other.save(png, "PNG"));
    ImagingBitmap bmp;
    bool nested = false;
    QTimer::singleShot(0, [&] {
        nested = true;
        bmp.Load(png);
    });
    bmp.Load(m_file);
    ASSERT_TRUE(nested) << "the helper's decode let the timer run";
    EXPECT_EQ(bmp.BitmapWidth(), 24);
}

// A TIFF whose first page has no compression entry (so the page written anew goes to the libvips writer),
// saved over its first page in a fork of a process that has run libvips already, as the fuzz driver's
// children and the forked decoder helper are: libvips' worker threads are not in the fork, and the save
// there ends, within the child's alarm, with both pages, the first one the new picture.
TEST(TiffPageSave, SavingOverAPageInAForkOfAProcessThatRanLibvipsEnds) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no compression entry.tif"));
    kvtest::TiffBuilder t(false);
    const qint64 pixels = t.append(QByteArray(16 * 16, char(0x80)));
    std::vector<kvtest::TiffBuilder::Field> first = t.greyPage(16, 16, {quint64(pixels)}, {256});
    first.erase(std::remove_if(first.begin(), first.end(), [](const auto& f) { return f.tag == 259; }), first.end());
    const qint64 page1 = t.directory(first);
    const qint64 page2 = t.directory(t.greyPage(16, 16, {quint64(pixels)}, {256}));
    t.link(-1, page1);
    t.link(page1, page2);
    kvtest::writeFile(file, t.bytes());
    ASSERT_EQ(QImageReader(file).imageCount(), 2);

    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const ImagingPage picture{img, 24};
    QByteArray jpeg;
    ASSERT_EQ(imaging::encode({picture}, 10, 0, 0, false, jpeg), 0); // libvips' writer, its threads started
    fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        int failedPage = 0, pages = 0;
        QString why;
        const int result = imaging::replaceTiffPage(file, 1, picture, 2, failedPage, pages, why);
        ::_exit(result == 0 && pages == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the save in the fork was stopped by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QImageReader reader(file);
    ASSERT_EQ(reader.imageCount(), 2);
    const QImage back = reader.read();
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixel(5, 5) | 0xFF000000u, qRgb(10, 200, 30));
}

} // namespace
