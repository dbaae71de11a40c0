// Thumbnails without a window: the extensions a filter walks, the walk's order, the sizes, one thumbnail
// from a file of each kind, and the walker's order, stop and failures.
#include "testenv.h"
#include "exiffiles.h"

#include "browse/thumbnails.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "core/filetypes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Turns the table indexes that thumbnailExtensions returns into extension names, so each case
// reads as names; QList::value gives an empty string for an index outside the table.
QStringList extNames(const QList<int>& indexes) {
    QStringList out;
    for (int i : indexes)
        out << fileExtensionTable().value(i);
    return out;
}

// The pattern string of one filter table row; the cases pick rows by number.
QString filterRow(int row) {
    return fileTypeFilterTable().at(static_cast<size_t>(row)).patterns;
}

// A small photo-like picture: a gradient with a few shapes, different for each seed.
QImage picture(int width, int height, int seed = 0) {
    // The gradient runs corner to corner from hue seed*47 mod 360 to 120 degrees further: seed 3
    // gives 141 and 261. The ellipse fills the middle half at hue seed*91 mod 360 with full
    // saturation and value, so seed 0 draws it pure red.
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 180, 220));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 200, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor::fromHsv((seed * 91) % 360, 255, 255));
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return img;
}

// A failed save is recorded with its path; the ASSERT returns only from this helper, so the
// calling test goes on.
void savePicture(const QString& path, const QImage& img, const char* format) {
    ASSERT_TRUE(img.save(path, format)) << path.toStdString();
}

// ------------------------------------------------------------------------------------------ extensions

struct ExtensionCase {
    // name labels the generated test, pattern is fed to thumbnailExtensions, and walked holds the
    // expected extension names in order.
    const char* name;
    QString pattern;
    QStringList walked;
};

class ThumbnailExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ThumbnailExtensionTest, WalksExactlyTheNamedPictureExtensionsInTableOrder) {
    const ExtensionCase& c = GetParam();
    // The whole ordered list is compared, so an extra, missing or misplaced extension fails.
    EXPECT_EQ(extNames(browse::thumbnailExtensions(c.pattern)), c.walked) << c.pattern.toStdString();
}

QStringList allPictureExtensions() {
    // The picture range of the extension table with both ends included; mid takes a count, hence
    // the + 1 (a first of 10 and a last of 14 would give 5 names).
    return fileExtensionTable().mid(EXT_PICTURE_FIRST, EXT_PICTURE_LAST - EXT_PICTURE_FIRST + 1);
}

// Beside the table rows, hand-made patterns show the rules: the last pattern is matched whole, a
// name given twice is walked once, case and blanks around patterns are ignored, and of DIC, GIF,
// WAV and BMP only BMP is walked. Results come in table order, so JPEG precedes PNG whatever order
// the pattern names them. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ThumbnailExtensionTest,
    ::testing::Values(
        ExtensionCase{"JpegRow", filterRow(0), {"JPG", "JPE", "JPEG", "CMP"}},
        // First named after the last in the table: the range would walk JPE, JPEG, CMP and skip TIF.
        ExtensionCase{"ExifRowInTableOrder", filterRow(7), {"JPG", "TIFF", "TIF"}},
        // The range from CAL to MAC would skip ICA, IMG and MSP.
        ExtensionCase{"OneBitRow", filterRow(30), {"ICA", "CAL", "MAC", "IMG", "MSP"}},
        ExtensionCase{"AllPictures", filterRow(31), allPictureExtensions()},
        ExtensionCase{"AllMultiMediaTakesItsPictures", filterRow(33), allPictureExtensions()},
        ExtensionCase{"AllFilesHasNone", filterRow(35), {}}, ExtensionCase{"SoundHasNone", filterRow(26), {}},
        ExtensionCase{"TextHasNone", filterRow(34), {}},
        ExtensionCase{"WholeLastExtension", QStringLiteral("*.PNG;*.JPEG"), {"JPEG", "PNG"}},
        ExtensionCase{"EachOnce", QStringLiteral("*.PNG;*.BMP;*.PNG"), {"BMP", "PNG"}},
        ExtensionCase{"CaseAndBlanks", QStringLiteral(" *.png ; *.Jpg "), {"JPG", "PNG"}},
        ExtensionCase{"UnknownAndMediaLeftOut", QStringLiteral("*.DIC;*.GIF;*.WAV;*.BMP"), {"BMP"}},
        ExtensionCase{"Empty", QString(), {}}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------ the walk

class ThumbnailWalkTest : public ::testing::Test {
  protected:
    // One byte is enough: these tests check only which names the walk returns.
    void touch(const QString& name) { kvtest::writeFile(dir.filePath(name), "x"); }
    // Returns bare file names, checking on the way that each walked path lies straight in the test
    // folder.
    QStringList names(const QStringList& paths) {
        QStringList out;
        for (const QString& p : paths) {
            EXPECT_EQ(QFileInfo(p).absolutePath(), dir.path());
            out << QFileInfo(p).fileName();
        }
        return out;
    }
    QTemporaryDir dir;
};

// Extensions are taken in the order asked (JPG, JPE, PNG) and names sorted within each, ignoring
// case: a.jpg, b.JPG, C.jpg, then d.jpe, then f.PNG, x.png. Suffixes match regardless of case.
// Left out: an extension not asked (c.jpeg), the dot file, names with no, a longer, an extra or an
// empty suffix.
TEST_F(ThumbnailWalkTest, ExtensionByExtensionThenNameOrder) {
    for (const char* f : {"b.JPG", "a.jpg", "C.jpg", "c.jpeg", "d.jpe", "x.png", "f.PNG", ".hidden.jpg",
                          "noext", "e.jpgx", "g.jpg.bak", "h."})
        touch(QLatin1String(f));
    // A folder with a picture name must not be walked as a file.
    QDir(dir.path()).mkdir(QStringLiteral("sub.jpg"));
    const QStringList walked = browse::thumbnailWalkFiles(dir.path(), {"JPG", "JPE", "PNG"});
    EXPECT_EQ(names(walked), QStringList({"a.jpg", "b.JPG", "C.jpg", "d.jpe", "f.PNG", "x.png"}));
}

// An empty folder, no extensions, a folder that is gone and an empty path each give an empty list.
TEST_F(ThumbnailWalkTest, NothingForAnEmptyOrMissingFolderOrNoExtensions) {
    EXPECT_TRUE(browse::thumbnailWalkFiles(dir.path(), {"JPG"}).isEmpty());
    touch(QStringLiteral("a.jpg"));
    EXPECT_TRUE(browse::thumbnailWalkFiles(dir.path(), {}).isEmpty());
    EXPECT_TRUE(browse::thumbnailWalkFiles(dir.filePath(QStringLiteral("gone")), {"JPG"}).isEmpty());
    EXPECT_TRUE(browse::thumbnailWalkFiles(QString(), {"JPG"}).isEmpty());
}

TEST_F(ThumbnailWalkTest, AnExtensionNamedTwiceIsWalkedOnce) {
    touch(QStringLiteral("a.png"));
    // "PNG" and "png" name one extension, so the one file comes once.
    EXPECT_EQ(names(browse::thumbnailWalkFiles(dir.path(), {"PNG", "png"})), QStringList({"a.png"}));
}

// ------------------------------------------------------------------------------------------ sizes

TEST(ThumbnailSizeTest, EdgeIsNinePercentLessRoundedHalfToEven) {
    // Edge = cell × 0.91, rounded half to even: 115 → 104.65 → 105 and 100 → 91, while 50 → 45.5 →
    // 46, 150 → 136.5 → 136 and 250 → 227.5 → 228 are the half cases. 1 → 0.91 → 1, and a cell of
    // 0 still gives 1. 115 appears as integer and as double.
    const std::pair<double, int> cases[] = {{115, 105}, {115.0, 105}, {100, 91}, {50, 46},
                                            {150, 136}, {250, 228},   {1, 1},    {0, 1}};
    for (const auto& [cell, edge] : cases)
        EXPECT_EQ(browse::thumbnailEdge(cell), edge) << cell;
}

TEST(ThumbnailSizeTest, FitKeepsProportionsAndNeverEnlarges) {
    struct Case {
        QSize picture, box, shown;
    };
    // 4000×3000 into 105 scales by 105/4000, a height of 78.75 shown as 79; 10000×10 would be
    // 0.105 high and shows 1; 200×100 into 50×100 is bound by the width, giving 50×25. Pictures
    // already inside the box, 40×30 or exactly 105×105, keep their size.
    const Case cases[] = {
        {{4000, 3000}, {105, 105}, {105, 79}}, {{3000, 4000}, {105, 105}, {79, 105}},
        {{40, 30}, {105, 105}, {40, 30}},      {{105, 105}, {105, 105}, {105, 105}},
        {{10000, 10}, {105, 105}, {105, 1}},   {{200, 100}, {50, 100}, {50, 25}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browse::fitThumbnail(c.picture, c.box), c.shown)
            << c.picture.width() << "x" << c.picture.height();
}

// ------------------------------------------------------------------------------------------ one thumbnail

class MakeThumbnailTest : public ::testing::Test {
  protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(MakeThumbnailTest, JpegIsReducedToTheBoxWithItsProportions) {
    // 1600×1200 reduces to 105×79, since 1200 × 105/1600 = 78.75.
    savePicture(file("big.jpg"), picture(1600, 1200), "JPG");
    const browse::ThumbnailResult r = browse::makeThumbnail(file("big.jpg"), {105, 105}, 24);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.image.size(), QSize(105, 79));
    // The ellipse in the middle keeps its colour: the picture was reduced, not cut.
    const QColor centre = r.image.pixelColor(52, 39);
    // Seed 0 draws the ellipse at hue 0 with full saturation and value, red; a tolerance of 40
    // allows for JPEG loss and the scaling.
    const QColor expected = QColor::fromHsv(0, 255, 255);
    EXPECT_NEAR(centre.red(), expected.red(), 40);
    EXPECT_NEAR(centre.green(), expected.green(), 40);
}

// A camera's JPEG held turned (Exif orientation 6) gets its thumbnail as it was held: tall, its top half
// (as stored) on the right.
TEST_F(MakeThumbnailTest, AJpegShowsAsTheCameraWasHeld) {
    // A stored landscape, 1600×1200: rows 0 to 599 red, the rest blue.
    QImage stored(1600, 1200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1600; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    // Exif orientation 6 turns the picture a quarter clockwise for display, so the stored top
    // lands on the right.
    ASSERT_TRUE(kvtest::writeExifJpeg(file("turned.jpg"), stored, 6));
    const browse::ThumbnailResult r = browse::makeThumbnail(file("turned.jpg"), {105, 105}, 24);
    ASSERT_EQ(r.status, 0);
    // Turned, it is 1200×1600 and fits as 79×105; x = 70 lies in the right half (red), x = 8 in
    // the left (blue).
    EXPECT_EQ(r.image.size(), QSize(79, 105));
    EXPECT_GT(qRed(r.image.pixel(70, 52)), 200);
    EXPECT_GT(qBlue(r.image.pixel(8, 52)), 200);
}

TEST_F(MakeThumbnailTest, OtherFormatsAndSmallPictures) {
    // 600×200 gives 105×35, 300×900 gives 35×105, and 40×30 keeps its size.
    savePicture(file("wide.png"), picture(600, 200, 3), "PNG");
    savePicture(file("small.bmp"), picture(40, 30, 4), "BMP");
    savePicture(file("tall.tif"), picture(300, 900, 5), "TIFF");
    // PNG bytes under a JPEG name: the content decides.
    savePicture(file("named.jpg"), picture(210, 210, 6), "PNG");
    struct Case {
        const char* name;
        QSize shown;
    };
    const Case cases[] = {
        {"wide.png", {105, 35}}, {"small.bmp", {40, 30}}, {"tall.tif", {35, 105}}, {"named.jpg", {105, 105}}};
    for (const Case& c : cases) {
        const browse::ThumbnailResult r = browse::makeThumbnail(file(QLatin1String(c.name)), {105, 105}, 24);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.image.size(), c.shown) << c.name;
    }
}

TEST_F(MakeThumbnailTest, FormatsQtCannotReadGoThroughTheImagingLayer) {
    // The PCX bytes come from the program's own encoder, from one normalized page; the thumbnail
    // fits like any other, 320×240 → 105×79.
    std::vector<ImagingPage> pages{imaging::normalize(picture(320, 240, 7))};
    QByteArray pcx;
    ASSERT_EQ(imaging::encode(pages, 1, 24, 0, false, pcx), 0);
    kvtest::writeFile(file("scan.pcx"), pcx);
    const browse::ThumbnailResult r = browse::makeThumbnail(file("scan.pcx"), {105, 105}, 24);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.image.size(), QSize(105, 79));
}

TEST_F(MakeThumbnailTest, BrokenFilesGiveAStatusAndNoPicture) {
    // Readable text repeated fifty times under a picture name.
    kvtest::writeFile(file("garbage.jpg"), QByteArray("this is not a picture at all").repeated(50));
    kvtest::writeFile(file("empty.png"), QByteArray());
    QByteArray jpeg;
    {
        // A complete JPEG is made first so that its first 100 bytes can be cut off.
        savePicture(file("whole.jpg"), picture(300, 200), "JPG");
        jpeg = kvtest::readFile(file("whole.jpg"));
    }
    // A JPEG cut off inside its header.
    kvtest::writeFile(file("headonly.jpg"), jpeg.left(100));
    // Begins like a PNG, with the signature, but nothing after it is valid.
    kvtest::writeFile(file("badpng.png"), QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, '\x07'));
    // Each broken or absent file gives a nonzero status and a null image; the missing one must
    // give IMG_ERR_FILE_NOT_FOUND in particular.
    for (const char* name : {"garbage.jpg", "empty.png", "headonly.jpg", "badpng.png", "missing.jpg"}) {
        const browse::ThumbnailResult r = browse::makeThumbnail(file(QLatin1String(name)), {105, 105}, 24);
        EXPECT_NE(r.status, 0) << name;
        EXPECT_TRUE(r.image.isNull()) << name;
    }
    EXPECT_EQ(browse::makeThumbnail(file("missing.jpg"), {105, 105}, 24).status, IMG_ERR_FILE_NOT_FOUND);
}

TEST_F(MakeThumbnailTest, ColourDepthFollowsTheBitsPerPixel) {
    // A transparent 300×300 picture with a red square in the middle, for the check after the loop.
    QImage withAlpha(300, 300, QImage::Format_ARGB32);
    withAlpha.fill(Qt::transparent);
    {
        QPainter p(&withAlpha);
        p.fillRect(100, 100, 100, 100, Qt::red);
    }
    savePicture(file("alpha.png"), withAlpha, "PNG");
    savePicture(file("photo.jpg"), picture(300, 300, 2), "JPG");
    struct Case {
        int bits;
        QList<QImage::Format> formats;
    };
    // Bits per pixel against the formats accepted for it; where two are listed, either passes. At
    // 4 and 3 bits the result must also keep to 16 colours at most.
    const Case cases[] = {
        {32, {QImage::Format_ARGB32_Premultiplied}},
        {24, {QImage::Format_RGB32}},
        {16, {QImage::Format_RGB555}},
        {8, {QImage::Format_Indexed8, QImage::Format_Grayscale8}},
        {6, {QImage::Format_Indexed8, QImage::Format_Grayscale8}},
        {4, {QImage::Format_Indexed8}},
        {3, {QImage::Format_Indexed8}},
        {1, {QImage::Format_Mono, QImage::Format_MonoLSB}},
    };
    for (const Case& c : cases) {
        const browse::ThumbnailResult r = browse::makeThumbnail(file("photo.jpg"), {105, 105}, c.bits);
        ASSERT_EQ(r.status, 0) << c.bits;
        EXPECT_TRUE(c.formats.contains(r.image.format())) << c.bits << " gave " << int(r.image.format());
        if (c.bits == 4 || c.bits == 3) {
            EXPECT_LE(r.image.colorCount(), 16) << c.bits;
        }
    }
    // Without alpha in the depth, transparent parts come out white.
    const browse::ThumbnailResult flat = browse::makeThumbnail(file("alpha.png"), {105, 105}, 24);
    ASSERT_EQ(flat.status, 0);
    // 300×300 fits as 105×105, scaling by 0.35: the square spans about 35 to 70, so (52,52) is
    // inside it and (5,5) in the once transparent border.
    EXPECT_EQ(flat.image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(flat.image.pixelColor(52, 52), QColor(Qt::red));
}

// ------------------------------------------------------------------------------------------ the walker

class ThumbnailWalkerTest : public ::testing::Test {
  protected:
    // Each Thumbnail signal is recorded as file name, status and size; then onEvent, if set, runs
    // with the count so far, which lets a test act in the middle of a walk.
    void SetUp() override {
        walker.FileMask = {"JPG", "PNG"};
        QObject::connect(&walker, &ThumbnailWalker::Thumbnail,
                         [this](const QImage& img, const QString& path, int status) {
                             events.push_back({QFileInfo(path).fileName(), status, img.size()});
                             if (onEvent) onEvent(static_cast<int>(events.size()));
                         });
    }
    struct Event {
        QString name;
        int status;
        QSize size;
    };
    QStringList eventNames() const {
        QStringList out;
        for (const Event& e : events)
            out << e.name;
        return out;
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Pictures of different sizes, so that the workers finish them out of order.
    QStringList makePictures(int count, const char* ext, const char* format) {
        QStringList names;
        // Names run p00, p01 … with two padded digits, so name order is index order (p05 before
        // p10); every third picture is 900×675, the rest 120×90.
        for (int i = 0; i < count; ++i) {
            const QString name =
                QStringLiteral("p%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(QLatin1String(ext));
            const int w = (i % 3 == 0) ? 900 : 120;
            savePicture(file(name), picture(w, w * 3 / 4, i), format);
            names << name;
        }
        return names;
    }

    QTemporaryDir dir;
    ThumbnailWalker walker;
    std::vector<Event> events;
    std::function<void(int)> onEvent;
};

TEST_F(ThumbnailWalkerTest, EveryFileOnceInTheWalksOrder) {
    // 24 JPEGs and 5 PNGs; p00 to p04 exist with both extensions.
    QStringList expected = makePictures(24, "jpg", "JPG");
    expected += makePictures(5, "png", "PNG").mid(0);
    // Name order within each extension; the two sets share their names.
    QStringList jpg = expected.mid(0, 24), png = expected.mid(24);
    // p05.jpg is overwritten with text, so one file fails among good ones.
    kvtest::writeFile(file("p05.jpg"), "broken");
    walker.setThreadCount(4);
    // The 29 files raise 29 events, the failure included, in walk order: all JPGs by name, then
    // the PNGs, although four workers finish them out of order.
    const int raised = walker.Walk(dir.path());
    EXPECT_EQ(raised, 29);
    EXPECT_EQ(eventNames(), jpg + png);
    // The failure carries a nonzero status and an empty size; the others fit within 105 both ways.
    for (const Event& e : events) {
        if (e.name == QLatin1String("p05.jpg")) {
            EXPECT_NE(e.status, 0);
            EXPECT_TRUE(e.size.isEmpty());
        } else {
            EXPECT_EQ(e.status, 0) << e.name.toStdString();
            EXPECT_LE(e.size.width(), 105);
            EXPECT_LE(e.size.height(), 105);
        }
    }
    EXPECT_FALSE(walker.walking());
}

TEST_F(ThumbnailWalkerTest, ContinueFlagFalseEndsTheWalk) {
    makePictures(20, "jpg", "JPG");
    // Clearing ContinueWalk in the third event's handler ends the walk with 3 events.
    onEvent = [this](int n) {
        if (n == 3) walker.ContinueWalk = false;
    };
    EXPECT_EQ(walker.Walk(dir.path()), 3);
    EXPECT_EQ(eventNames(), QStringList({"p00.jpg", "p01.jpg", "p02.jpg"}));
}

TEST_F(ThumbnailWalkerTest, StopCheckEndsTheWalkBeforeTheNextFile) {
    makePictures(20, "jpg", "JPG");
    bool stop = false;
    // The stop check turns true during the second event, and the walk raises nothing after it.
    walker.setStopCheck([&] { return stop; });
    onEvent = [&](int n) {
        if (n == 2) stop = true;
    };
    EXPECT_EQ(walker.Walk(dir.path()), 2);
    // A stop asked before the walk starts raises nothing.
    events.clear();
    EXPECT_EQ(walker.Walk(dir.path()), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ThumbnailWalkerTest, NoMatchingFileRaisesNothing) {
    // Neither TXT nor BMP is in FileMask (JPG, PNG).
    kvtest::writeFile(file("notes.txt"), "x");
    savePicture(file("a.bmp"), picture(20, 20), "BMP");
    EXPECT_EQ(walker.Walk(dir.path()), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ThumbnailWalkerTest, TheSizeAndDepthSettingsApply) {
    savePicture(file("a.jpg"), picture(400, 200), "JPG");
    // 400×200 into 60×45 is bound by the width, a scale of 0.15, giving 60×30; 16 bits gives
    // RGB555.
    walker.ThumbWidth = 60;
    walker.ThumbHeight = 45;
    walker.BitsPerPixel = 16;
    QImage got;
    // A second connection, beside SetUp's, keeps the image itself.
    QObject::connect(&walker, &ThumbnailWalker::Thumbnail,
                     [&](const QImage& img, const QString&, int) { got = img; });
    ASSERT_EQ(walker.Walk(dir.path()), 1);
    EXPECT_EQ(got.size(), QSize(60, 30));
    EXPECT_EQ(got.format(), QImage::Format_RGB555);
}

TEST_F(ThumbnailWalkerTest, ANestedWalkIsRefused) {
    makePictures(3, "jpg", "JPG");
    int nested = -1;
    // A Walk started inside the first event's handler returns 0 and adds no events; the outer walk
    // still raises all 3.
    onEvent = [&](int n) {
        if (n == 1) nested = walker.Walk(dir.path());
    };
    EXPECT_EQ(walker.Walk(dir.path()), 3);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(events.size(), 3u);
}

// ------------------------------------------------------------------------------------------ grid items

TEST(ThumbnailGridModelTest, InsertAtPositionsClearAndStoredStrings) {
    // Inserting at 0 puts a before b; row 99, past the end, appends c at 2. stored gives the path
    // that PathRole also returns, text the name that DisplayRole returns, and a row outside 0 to
    // count − 1 gives an empty string.
    ThumbnailGridModel m;
    m.insert(0, QImage(4, 4, QImage::Format_RGB32), "b.jpg", "/p/b.jpg");
    m.insert(0, QImage(), "a.jpg", "/p/a.jpg");
    m.insert(99, QImage(), "c.jpg", "/p/c.jpg");
    ASSERT_EQ(m.count(), 3);
    EXPECT_EQ(m.text(0), "a.jpg");
    EXPECT_EQ(m.stored(1), "/p/b.jpg");
    EXPECT_EQ(m.text(2), "c.jpg");
    EXPECT_EQ(m.data(m.index(1), Qt::DisplayRole).toString(), "b.jpg");
    EXPECT_EQ(m.data(m.index(1), ThumbnailGridModel::PathRole).toString(), "/p/b.jpg");
    EXPECT_EQ(m.bitmap(1).size(), QSize(4, 4));
    EXPECT_EQ(m.stored(3), QString());
    EXPECT_EQ(m.stored(-1), QString());
    m.clear();
    EXPECT_EQ(m.count(), 0);
}

} // namespace
