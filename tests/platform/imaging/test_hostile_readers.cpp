// Hostile files for the program's own readers: animations (FLC word deltas, FLI speeds, ANI sequences),
// BMPs of every header kind and compression cut short, EPS files that reach for files outside their
// folder or ask for a bigger page, and RTF with many formatting runs or many large pictures. Each gives
// the format's error or the picture or document, and the process lives on.
#include "animfiles.h"
#include "bmpfiles.h"
#include "testenv.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/text/richtext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <functional>

using namespace kv;
using namespace kvtest::anim;
using kvtest::bmp::bmpFile;
using kvtest::bmp::rle8Rows;

namespace {

using kvtest::errorOf;

class HostileReaders : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        kvtest::writeFile(path, bytes);
        return path;
    }
    int loadAll(const QString& path, ImagingBitmap& b) {
        return errorOf([&] { b.Load(path, 0, 1, ALL_PAGES); });
    }
    QTemporaryDir m_dir;
};

// ------------------------------------------------------------------------------------- animations

// An FLC of one good frame and a second frame of one word-delta chunk: `lines` lines to change, then the
// given words.
QByteArray flcWithWordDelta(const QByteArray& words, int lines) {
    QByteArray file = flicBytes(sampleFlic(false, 1));
    QByteArray body;
    put16(body, lines);
    body += words;
    QByteArray chunkBytes;
    put32(chunkBytes, quint32(6 + body.size()));
    put16(chunkBytes, 7);
    chunkBytes += body;
    QByteArray frame;
    put32(frame, quint32(16 + chunkBytes.size()));
    put16(frame, 0xF1FA);
    put16(frame, 1);
    frame += QByteArray(8, '\0');
    frame += chunkBytes;
    file += frame;
    set16(file, 6, 2);
    set32(file, 0, quint32(file.size()));
    return file;
}

QByteArray words(std::initializer_list<int> list, int repeatFirst = 1) {
    QByteArray b;
    auto it = list.begin();
    for (int i = 0; i < repeatFirst; ++i)
        put16(b, *it);
    for (++it; it != list.end(); ++it)
        put16(b, *it);
    return b;
}

TEST_F(HostileReaders, FlcWordDeltaNeverWritesOutsideTheFrame) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        // 131,073 skip words of 16,384 lines: 2^31 lines and more (262 KB).
        {"skips past 2^31 lines", flcWithWordDelta(words({0xC000, 1, 0x0100, 0x0101}, 131073), 1)},
        // Skips to exactly the height, then a line to change.
        {"skip to the height", flcWithWordDelta(words({0xFFD8, 1, 0x0100, 0x0101}), 1)},
        // Skips that add up past the height over two lines.
        {"skips adding up past the height", flcWithWordDelta(words({0xFFEC, 1, 0x0100, 0x0101, 0xFFEC, 0xFFEC}), 2)},
        // A packet whose skip and run reach past the line.
        {"packet past the line", flcWithWordDelta(words({1, 0x7F3E, 0x0101}), 1)},
        {"repeat past the line", flcWithWordDelta(words({1, 0x8040, 0x0101}), 1)},
    };
    for (const Case& c : cases) {
        // The reader itself, in this process: refused, nothing written out of bounds.
        EXPECT_EQ(imaging::animDecode(c.bytes, 134, 1, ALL_PAGES).error, IMG_ERR_INVALID_FORMAT) << c.what;
        ImagingBitmap b;
        EXPECT_EQ(loadAll(write(QStringLiteral("hostile.flc"), c.bytes), b), IMG_ERR_INVALID_FORMAT) << c.what;
    }
    // A good word delta still applies: two pixels of line 3 changed, the rest as the first frame.
    const QByteArray good = flcWithWordDelta(words({0xFFFD, 1, 0x0102, 0x0B0A}), 1);
    const imaging::Decoded d = imaging::animDecode(good, 134, 1, ALL_PAGES);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[1].image.pixelIndex(2, 3), 0x0A);
    EXPECT_EQ(d.pages[1].image.pixelIndex(3, 3), 0x0B);
    EXPECT_EQ(d.pages[1].image.pixelIndex(4, 3), d.pages[0].image.pixelIndex(4, 3));
}

TEST_F(HostileReaders, FliSpeedFieldGivesASaneDelay) {
    for (quint32 speed : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x02492493u}) {
        Flic f = sampleFlic(true, 2);
        f.speed = speed;
        const imaging::Decoded d = imaging::animDecode(flicBytes(f), 61, 1, ALL_PAGES);
        ASSERT_EQ(d.error, 0) << speed;
        for (const ImagingPage& p : d.pages) {
            EXPECT_GE(p.delayMs, 0) << speed;
            EXPECT_LE(p.delayMs, 3600000) << speed;
        }
    }
}

TEST_F(HostileReaders, AnAniSequenceOfManyStepsHoldsItsFrameOnce) {
    const QList<QImage> frames{colourFrame(qRgb(255, 0, 0)), colourFrame(qRgb(0, 0, 255))};
    QList<quint32> seq(65536, 0);
    seq[1] = 1;
    const QByteArray bytes = aniBytes(frames, {}, seq);
    const imaging::Decoded d = imaging::animDecode(bytes, 119, 1, ALL_PAGES);
    ASSERT_EQ(d.error, 0);
    ASSERT_EQ(d.pages.size(), 65536u);
    EXPECT_EQ(d.pages[0].image.cacheKey(), d.pages[65535].image.cacheKey());
    EXPECT_NE(d.pages[0].image.cacheKey(), d.pages[1].image.cacheKey());
    // Through the program's road (the decoder helper and back): the steps still share their frame.
    ImagingBitmap b;
    ASSERT_EQ(loadAll(write(QStringLiteral("long.ani"), bytes), b), 0);
    ASSERT_EQ(b.PageCount(), 65536);
    EXPECT_EQ(b.page(2).image.constBits(), b.page(65535).image.constBits());
    EXPECT_EQ(b.page(1).image.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(b.page(65535).image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(b.page(65535).delayMs, 100);
    // Converted to another depth, too.
    ImagingBitmap grey;
    ASSERT_EQ(errorOf([&] { grey.Load(write(QStringLiteral("long2.ani"), bytes), 24, 1, ALL_PAGES); }), 0);
    EXPECT_EQ(grey.page(0).image.constBits(), grey.page(65535).image.constBits());
}

TEST_F(HostileReaders, AnimationsAreDecodedInTheHelper) {
    for (const QByteArray& bytes : {flicBytes(sampleFlic(false, 2)), flicBytes(sampleFlic(true, 2)),
                                    aniBytes({colourFrame(qRgb(1, 2, 3))})}) {
        const imaging::Sniffed s = imaging::sniff(bytes.left(4096), bytes.size(), QString());
        EXPECT_TRUE(imaging::runsOutOfProcess(s)) << s.format;
    }
    // Without the helper they fail as the other risky formats do.
    const QString saved = imaging::decoderHelper();
    imaging::setDecoderHelper(m_dir.filePath(QStringLiteral("missing")));
    ImagingBitmap b;
    EXPECT_EQ(loadAll(write(QStringLiteral("a.flc"), flicBytes(sampleFlic(false, 2))), b), IMG_ERR_INVALID_FORMAT);
    imaging::setDecoderHelper(saved);
    EXPECT_EQ(loadAll(write(QStringLiteral("a.flc"), flicBytes(sampleFlic(false, 2))), b), 0);
}

// ------------------------------------------------------------------------------------------ BMP

TEST_F(HostileReaders, TruncatedBmpsOfEveryKindGiveTheReadError) {
    const int w = 200, h = 200;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"bit fields, 32 bits", bmpFile(40, w, h, 32, 3, QByteArray(w * 4 * 20, char(0xFF)))},
        {"bit fields, 16 bits", bmpFile(40, w, h, 16, 3, QByteArray(w * 2 * 20, char(0xFF)))},
        {"V5 header with bit fields", bmpFile(124, w, h, 32, 3, QByteArray(w * 4 * 20, char(0xFF)))},
        {"OS/2 header", bmpFile(12, w, h, 8, 0, QByteArray(w * 20, char(1)))},
        {"OS/2 header, 24 bits", bmpFile(12, w, h, 24, 0, QByteArray(w * 3 * 20, char(0xFF)))},
        {"RLE8 cut short", bmpFile(40, w, h, 8, 1, rle8Rows(w, 5))},
        {"RLE4 cut short", bmpFile(40, w, h, 4, 2, QByteArray("\xC8\x11\x00\x00\xC8\x11", 6))},
        {"RLE8 literal past the end", bmpFile(40, w, h, 8, 1, QByteArray("\x00\x40\x01\x01", 4))},
        // One row of stream and no end of the picture, declaring 16 x 67 million pixels.
        {"RLE4 far too short for its size", bmpFile(40, 16, 67108872, 4, 2, QByteArray("\x06\x12\x00\x00", 4))},
    };
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("cut.bmp"), c.bytes);
        ImagingBitmap b;
        EXPECT_EQ(errorOf([&] { b.Load(path); }), IMG_ERR_READ) << c.what;
    }
    // Embedded JPEG: nothing here fills every pixel of it.
    ImagingBitmap b;
    EXPECT_EQ(errorOf([&] { b.Load(write(QStringLiteral("jpeg.bmp"), bmpFile(40, 8, 8, 24, 4, QByteArray(300, 'x')))); }),
              IMG_ERR_INVALID_FORMAT);
}

TEST_F(HostileReaders, BmpsWithNoKnownHeaderSizeAreTheFormatError) {
    // "BM" and then a header size that is no BMP header kind: refused at once, not guessed at by content.
    for (const quint32 dib : {0u, 16u, 41u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        QByteArray bytes = bmpFile(40, 8, 8, 24, 0, QByteArray(8 * 8 * 3, char(0x7F)));
        bytes.replace(14, 4, kvtest::bmp::le32b(dib));
        const imaging::Sniffed s = imaging::sniff(bytes, bytes.size(), QStringLiteral("bmp"));
        EXPECT_EQ(s.format, 6) << dib;
        EXPECT_FALSE(s.supported) << dib << ": handed on to be guessed at";
        const QString path = write(QStringLiteral("odd.bmp"), bytes);
        ImagingBitmap b;
        EXPECT_EQ(errorOf([&] { b.Load(path); }), IMG_ERR_INVALID_FORMAT) << dib;
        EXPECT_EQ(errorOf([&] { b.GetFileInfo(path); }), IMG_ERR_INVALID_FORMAT) << dib;
    }
}

TEST_F(HostileReaders, RunLengthBmpsFillEveryPixel) {
    const int w = 40, h = 30;
    // Whole: every row white.
    ImagingBitmap whole;
    ASSERT_EQ(errorOf([&] { whole.Load(write(QStringLiteral("whole.bmp"), bmpFile(40, w, h, 8, 1, rle8Rows(w, h) + QByteArray("\x00\x01", 2)))); }), 0);
    EXPECT_EQ(whole.image().size(), QSize(w, h));
    EXPECT_EQ(whole.image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(whole.image().pixel(w - 1, h - 1), qRgb(255, 255, 255));
    // The end of the picture after two rows, and a delta: what the stream skips is colour 0, never memory.
    QByteArray early = rle8Rows(w, 2) + QByteArray("\x00\x02\x05\x03", 4) + QByteArray("\x03\x07", 2) +
                       QByteArray("\x00\x01", 2);
    ImagingBitmap part;
    ASSERT_EQ(errorOf([&] { part.Load(write(QStringLiteral("early.bmp"), bmpFile(40, w, h, 8, 1, early))); }), 0);
    const QImage img = part.image();
    EXPECT_EQ(img.pixel(0, h - 1), qRgb(255, 255, 255)); // bottom row: the first in the file
    EXPECT_EQ(img.pixel(0, h - 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(5, h - 1 - 5), qRgb(7, 128, 64));  // the run after the delta
    EXPECT_EQ(img.pixel(7, h - 1 - 5), qRgb(7, 128, 64));
    EXPECT_EQ(img.pixel(4, h - 1 - 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(w - 1, 0), qRgb(0, 0, 0));
    // Sparse: 2000 x 2000 in 1,084 bytes, one run and then the end of the picture.
    const QByteArray sparse = bmpFile(40, 2000, 2000, 8, 1, QByteArray("\x06\x12\x00\x00\x00\x01", 6));
    ASSERT_EQ(sparse.size(), 1084);
    ImagingBitmap wide;
    ASSERT_EQ(errorOf([&] { wide.Load(write(QStringLiteral("sparse.bmp"), sparse)); }), 0);
    EXPECT_EQ(wide.image().size(), QSize(2000, 2000));
    EXPECT_EQ(wide.image().pixel(5, 1999), qRgb(0x12, 128, 64));
    EXPECT_EQ(wide.image().pixel(6, 1999), qRgb(0, 0, 0));
    EXPECT_EQ(wide.image().pixel(1999, 0), qRgb(0, 0, 0));
    // RLE4: alternating nibbles in a run, a literal of three.
    const QByteArray rle4 = QByteArray("\x05\x12", 2) + QByteArray("\x00\x03\x34\x50", 4) + QByteArray("\x00\x01", 2);
    ImagingBitmap four;
    ASSERT_EQ(errorOf([&] { four.Load(write(QStringLiteral("four.bmp"), bmpFile(40, 8, 2, 4, 2, rle4))); }), 0);
    const int expected[] = {1, 2, 1, 2, 1, 3, 4, 5};
    for (int x = 0; x < 8; ++x) {
        const QRgb c = expected[x] == 1 ? qRgb(255, 255, 255) : qRgb(expected[x], 128, 64);
        EXPECT_EQ(four.image().pixel(x, 1), c) << x;
        EXPECT_EQ(four.image().pixel(x, 0), qRgb(0, 0, 0)) << x;
    }
}

// ------------------------------------------------------------------------------------------ EPS

class HostileEps : public HostileReaders {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) GTEST_SKIP() << "no Ghostscript";
        // The system's temporary folder for this test: where Ghostscript's safe mode would reach.
        m_savedTmp = qgetenv("TMPDIR");
        m_outer = m_dir.filePath(QStringLiteral("systemtemp"));
        QDir().mkpath(m_outer);
        qputenv("TMPDIR", QFile::encodeName(m_outer));
        kvtest::writeFile(m_outer + QStringLiteral("/victim.txt"), "secret text\n");
        kvtest::writeFile(m_outer + QStringLiteral("/keep.txt"), "keep me\n");
    }
    void TearDown() override {
        if (!m_outer.isEmpty()) qputenv("TMPDIR", m_savedTmp);
    }
    QStringList outerEntries() const {
        return QDir(m_outer).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray m_savedTmp;
    QString m_outer;
};

TEST_F(HostileEps, FilesOutsideItsOwnFolderAreNeitherWrittenReadNorDeleted) {
    const QByteArray outer = QFile::encodeName(m_outer);
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n"
                           "1 setgray 0 0 20 20 rectfill\n"
                           "{ (" + outer + "/made.txt) (w) file dup (x) writestring closefile } stopped pop\n"
                           "{ (" + outer + "/keep.txt) deletefile } stopped pop\n"
                           "{ (" + outer + "/keep.txt) (" + outer + "/renamed.txt) renamefile } stopped pop\n"
                           "{ (" + outer + "/victim.txt) (r) file 64 string readstring pop pop\n"
                           "  0 setgray 0 0 20 20 rectfill } stopped pop\n"
                           "showpage\n";
    ImagingBitmap b;
    ASSERT_EQ(errorOf([&] { b.Load(write(QStringLiteral("hostile.eps"), eps)); }), 0);
    EXPECT_EQ(b.image().size(), QSize(20, 20));
    EXPECT_EQ(b.image().pixel(10, 10), qRgb(255, 255, 255)) << "the file outside was read";
    // Nothing made, nothing deleted or renamed, and Ghostscript's private folder is gone again.
    EXPECT_EQ(outerEntries(), (QStringList{QStringLiteral("keep.txt"), QStringLiteral("victim.txt")}));
    EXPECT_EQ(kvtest::readFile(m_outer + QStringLiteral("/keep.txt")), QByteArray("keep me\n"));
}

TEST_F(HostileEps, ThePageIsTheBoundingBoxAndOnlyTheFirstIsRendered) {
    // A 1 x 1 box asking for a 20000-point page at a higher resolution.
    const QByteArray big = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n"
                           "<< /PageSize [20000 20000] /HWResolution [300 300] >> setpagedevice\n"
                           "0 0 1 setrgbcolor 0 0 20000 20000 rectfill showpage\n";
    ImagingBitmap b;
    ASSERT_EQ(errorOf([&] { b.Load(write(QStringLiteral("big.eps"), big)); }), 0);
    EXPECT_EQ(b.image().size(), QSize(1, 1));
    // Endless pages: the first, cropped to its box.
    const QByteArray endless = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 50 40\n"
                               "1 0 0 setrgbcolor 10 20 20 20 rectfill 0 1 0 setrgbcolor 30 20 20 20 rectfill\n"
                               "showpage { 0 0 1 setrgbcolor 0 0 100 100 rectfill showpage } loop\n";
    ASSERT_EQ(errorOf([&] { b.Load(write(QStringLiteral("endless.eps"), endless)); }), 0);
    EXPECT_EQ(b.image().size(), QSize(40, 20));
    EXPECT_EQ(b.image().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(b.image().pixel(35, 5), qRgb(0, 255, 0));
    // A box the budget cannot hold is refused before Ghostscript starts.
    const QByteArray huge = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 65000 65000\nshowpage\n";
    EXPECT_EQ(errorOf([&] { b.Load(write(QStringLiteral("huge.eps"), huge)); }), IMG_ERR_NO_MEMORY);
    EXPECT_TRUE(outerEntries().size() == 2);
}

// A page Ghostscript cannot finish within its limits (CPU time, address space, the wall clock) is told as
// the memory error a picture over the budget gets; a file it cannot render stays "Invalid file format".
TEST_F(HostileEps, APageStoppedByItsLimitsIsTheMemoryError) {
    const QByteArray head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n";
    struct Case {
        const char* what;
        QByteArray body;
        imaging::HelperLimits limits;
        int error;
    };
    imaging::HelperLimits cpu;
    cpu.cpuSeconds = 1;
    imaging::HelperLimits memory;
    memory.addressSpace = qint64(300) << 20;
    imaging::HelperLimits wall;
    wall.wall = std::chrono::milliseconds(1500);
    const Case cases[] = {
        {"endless loop, CPU limit", "{ } loop\n", cpu, IMG_ERR_NO_MEMORY},
        {"arrays past the address space", "/a [ 0 1 1000 { pop 16777215 array } for ] def showpage\n", memory,
         IMG_ERR_NO_MEMORY},
        {"endless loop, wall clock", "{ } loop\n", wall, IMG_ERR_NO_MEMORY},
        {"an unknown operator", "nosuchoperator showpage\n", imaging::HelperLimits{}, IMG_ERR_INVALID_FORMAT},
    };
    const imaging::HelperLimits saved = imaging::decoderLimits();
    for (const Case& c : cases) {
        imaging::setDecoderLimits(c.limits);
        ImagingBitmap b;
        EXPECT_EQ(errorOf([&] { b.Load(write(QStringLiteral("limit.eps"), head + c.body)); }), c.error) << c.what;
    }
    imaging::setDecoderLimits(saved);
}

// ------------------------------------------------------------------------------------------ RTF

TEST_F(HostileReaders, RtfRunsAreInsertedInOneEdit) {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        rtf += "a\\b a\\b0 ";
    rtf += "\\par end}";
    // How the document window lays such a paragraph out is its own test; here the reader alone.
    QTextDocument doc;
    QSignalSpy changes(&doc, &QTextDocument::contentsChange);
    richtext::read(rtf, doc);
    // The whole file is one change of the document (besides emptying it), laid out once.
    EXPECT_LE(changes.count(), 3);
    const QTextBlock first = doc.firstBlock();
    EXPECT_EQ(first.text().size(), 20000 * 2);
    EXPECT_EQ(first.next().text(), QStringLiteral("end"));
    // Bold and plain alternate, as written.
    int bold = 0;
    for (auto it = first.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontWeight() >= QFont::Bold) ++bold;
    EXPECT_EQ(bold, 20000);
    EXPECT_FALSE(doc.isUndoAvailable());
}

TEST_F(HostileReaders, RtfPicturesTogetherStayWithinTheBudget) {
    // Twelve 4096 x 4096 pictures (64 MiB each when shown): they would take 768 MiB; the document keeps
    // those that fit its budget and leaves the rest out.
    QImage big(4096, 4096, QImage::Format_RGB32);
    big.fill(qRgb(10, 200, 30));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buf, "PNG"));
    big = QImage();
    const QByteArray pict = "{\\pict\\pngblip " + png.toHex() + "}";
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 12; ++i)
        rtf += pict + " x";
    rtf += "}";
    QTextDocument doc;
    richtext::read(rtf, doc);
    int pictures = 0;
    qint64 held = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                ++pictures;
                const QImage img = doc.resource(QTextDocument::ImageResource,
                                                QUrl(it.fragment().charFormat().toImageFormat().name()))
                                       .value<QImage>();
                held += img.sizeInBytes();
            }
    EXPECT_GT(pictures, 0);
    EXPECT_LT(pictures, 12);
    EXPECT_LE(held, qint64(512) << 20);
    // The text around them is all there.
    EXPECT_EQ(doc.toPlainText().count(QLatin1Char('x')), 12);
}

} // namespace
