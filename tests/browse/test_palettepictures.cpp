// Palette pictures (1, 4 and 8 bits per pixel) keep their colours when they are scaled: in the
// thumbnail, in the quick preview and in the display's scaled copy.
#include "browsetest.h"

#include "browse/explorerpanel.h"
#include "browse/quickpreview.h"
#include "browse/thumbnails.h"
#include "platform/imaging/imagescale.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kv;

namespace kvtest {
namespace {

const QRgb GREEN = qRgb(0, 128, 0);
const QRgb WHITE = qRgb(255, 255, 255);

struct PaletteCase {
    const char* name; // the file, its extension gives the format
    int colours;      // the size of its colour table
};

const PaletteCase CASES[] = {{"mono.png", 2}, {"sixteen.png", 16}, {"eight.bmp", 256}};

// Left half green, right half white, in a palette picture of the case's size (a 1-bit picture for two
// colours); fine green and white checks along the middle line, as a dithered picture has.
QImage palettePicture(int colours, QSize size = {800, 600}) {
    QImage img(size, colours == 2 ? QImage::Format_Mono : QImage::Format_Indexed8);
    QList<QRgb> table{GREEN, WHITE};
    while (table.size() < colours)
        table << qRgb(table.size(), 0, 255 - table.size() % 256);
    img.setColorTable(table);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, x < size.width() / 2 ? 0 : 1);
    return img;
}

bool near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string rgb(QRgb c) {
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toStdString();
}

// The picture's left quarter is green and its right quarter white, as the original's halves are.
void expectGreenAndWhite(const QImage& shown, const QRect& picture) {
    ASSERT_FALSE(shown.isNull());
    const QImage img = shown.convertToFormat(QImage::Format_RGB32);
    const int y = picture.center().y();
    const QRgb left = img.pixel(picture.left() + picture.width() / 4, y);
    const QRgb right = img.pixel(picture.left() + picture.width() * 3 / 4, y);
    EXPECT_TRUE(near(left, GREEN)) << "left " << rgb(left);
    EXPECT_TRUE(near(right, WHITE)) << "right " << rgb(right);
}

class PalettePictureTest : public ProgramFolderTest {
  protected:
    QString file(const PaletteCase& c) {
        const QString name = path(QLatin1String(c.name));
        const QImage img = palettePicture(c.colours);
        EXPECT_TRUE(img.save(name)) << c.name;
        // The file really is a palette picture.
        EXPECT_TRUE(imaging::isPaletteImage(QImage(name))) << c.name;
        return name;
    }
};

TEST_F(PalettePictureTest, ScalingHelperKeepsTheColoursOfEveryPaletteDepth) {
    for (int colours : {2, 16, 256}) {
        SCOPED_TRACE(colours);
        const QImage small = imaging::smoothScaled(palettePicture(colours), {100, 75});
        EXPECT_EQ(small.size(), QSize(100, 75));
        expectGreenAndWhite(small, small.rect());
    }
}

TEST_F(PalettePictureTest, ThumbnailKeepsThePalettesColours) {
    for (const PaletteCase& c : CASES) {
        SCOPED_TRACE(c.name);
        for (int bits : {24, 8}) {
            const browse::ThumbnailResult r = browse::makeThumbnail(file(c), {105, 105}, bits);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.image.size(), QSize(105, 79));
            expectGreenAndWhite(r.image, r.image.rect());
        }
    }
}

TEST_F(PalettePictureTest, DisplaysScaledCopyKeepsThePalettesColours) {
    for (const PaletteCase& c : CASES) {
        SCOPED_TRACE(c.name);
        ImageView view;
        view.setScrollBars(false);
        view.resize(100, 75);
        view.bitmap().Load(file(c), 0, 1, 1);
        view.setPaintSizeMode(PAINTSIZE_FIT);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        expectGreenAndWhite(view.viewport()->grab().toImage(), view.viewport()->rect());
    }
}

TEST_F(PalettePictureTest, QuickPreviewKeepsThePalettesColours) {
    G().QUICKVIEW_FLG = false;
    ExplorerPanel panel;
    panel.resize(900, 700);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const PaletteCase& c : CASES) {
        SCOPED_TRACE(c.name);
        browse::switchPreviewOn(panel, file(c), 1);
        ImageView& view = *panel.Image1[0];
        ASSERT_TRUE(view.isVisible());
        ASSERT_LT(view.viewport()->width(), 400) << "the preview reduces the picture below half";
        expectGreenAndWhite(view.viewport()->grab().toImage(), view.viewport()->rect());
    }
}

} // namespace
} // namespace kvtest
