// Picturize: the cell-size dialog, the tiles of a folder and the picture rebuilt from them in its window.
#include "editor/editingtest.h"

#include "editing/pictrize1.h"
#include "editing/picturize.h"
#include "platform/view/imageview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace kvtest {
namespace {

// Opaque colours, so a tile's mean can be compared with them exactly, as the tests below do.
constexpr QRgb RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

class PicturizeTest : public EditingTest {
  protected:
    // A folder of 80 x 60 pictures in four colours, with a damaged picture, a text file and a hidden one.
    QString tileFolder() {
        const QString folder = path("tiles");
        QDir().mkpath(folder);
        const std::pair<const char*, QRgb> tiles[] = {
            {"a-red.png", RED}, {"b-green.png", GREEN}, {"c-blue.png", BLUE}, {"d-white.png", WHITE}};
        for (const auto& [name, colour] : tiles) {
            QImage img(80, 60, QImage::Format_RGB32);
            img.fill(colour);
            EXPECT_TRUE(img.save(folder + "/" + name));
        }
        QImage hidden(80, 60, QImage::Format_RGB32);
        hidden.fill(qRgb(200, 30, 30)); // nearer the picture than red: would win if it took part
        hidden.save(folder + "/.x.png");
        // A .jpg that does not load as a picture; with notes.txt and the hidden .x.png it must be
        // skipped, since the tile tests expect exactly the four coloured tiles.
        QFile bad(folder + "/bad.jpg");
        bad.open(QIODevice::WriteOnly);
        bad.write("\xFF\xD8\xFF\xE0 this is no picture");
        bad.close();
        QFile notes(folder + "/notes.txt");
        notes.open(QIODevice::WriteOnly);
        notes.write("hello");
        return folder;
    }
    // A picture whose left half is (200,30,30) and right half (30,30,200).
    QString halves(int width, int height, const char* format = "PNG") {
        QImage img(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, x < width / 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
        // The name carries the size and format in lower case, so halves(128, 96) writes
        // "halves128x96.png" and pictures of different sizes never overwrite each other.
        const QString file =
            path(QStringLiteral("halves%1x%2.%3").arg(width).arg(height).arg(format).toLower());
        EXPECT_TRUE(img.save(file, format));
        return file;
    }
    // The dialog answered by typing the sizes and pressing OK.
    void answerSizes(const QString& h, const QString& w) {
        // Text1[0] takes the height and Text1[1] the width. selectAll makes the typed keys replace
        // the dialog's default of 64 instead of adding to it.
        dialogs->answerModal([h, w](QDialog& dialog) {
            auto& d = static_cast<Pictrize1&>(dialog);
            d.Text1[0]->selectAll();
            QTest::keyClicks(d.Text1[0], h);
            d.Text1[1]->selectAll();
            QTest::keyClicks(d.Text1[1], w);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            // The dialog's result becomes the outcome of the modal call, so pressing OK counts as
            // accepting.
            return d.result();
        });
    }
    // The command runs on the frame's active window, so callers pass the window they have just
    // opened; w itself is not used.
    void picturize(ChildFm1* w, const QString& folder, int cell) {
        // The command takes its tiles from this folder, and the no-pictures message repeats it.
        window->FILE_TRANSFER_PATH = folder;
        answerSizes(QString::number(cell), QString::number(cell));
        // An ASSERT here returns only from this helper, so the calling test carries on after a
        // failure.
        ASSERT_TRUE(frame().callActive("PicturizeImage"));
        (void)w;
    }
};

// ------------------------------------------------------------------------------------------------ dialog

struct SizeCase {
    const char* height;
    const char* width;
    bool accepted;
    // Index into Text1 of the box that must have focus after a refusal, e.g. {"64", "31"} leaves
    // it on 1, the width box.
    int focusBox; // when refused
};

class Pictrize1SizeTest : public PicturizeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Pictrize1SizeTest, SizesFrom32To256AreTaken) {
    const SizeCase& c = GetParam();
    ChildFm1* w = openPicture(patterned("p.png", 40, 30));
    ASSERT_NE(w, nullptr);
    // Set beforehand so the test can show that constructing the dialog clears it.
    w->DOPICTURIZE_FLG = true;
    Pictrize1 d;
    EXPECT_FALSE(w->DOPICTURIZE_FLG) << "the load clears it";
    d.show();
    d.Text1[0]->setText(QString::fromLatin1(c.height));
    d.Text1[1]->setText(QString::fromLatin1(c.width));
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_EQ(w->DOPICTURIZE_FLG, c.accepted) << c.height << " " << c.width;
    if (c.accepted) {
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    } else {
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"You must Enter a Number between 32 and 256"});
        EXPECT_EQ(d.focusWidget(), d.Text1[c.focusBox]);
        EXPECT_TRUE(d.isVisible());
    }
}

// Both ends, 32 and 256, are taken. When both sizes are out of range, the height is reported first
// (focus 0). "48px" is accepted because only its leading number is read, while "31.9" falls below
// 32 and is refused.
INSTANTIATE_TEST_SUITE_P(Ends, Pictrize1SizeTest,
                         ::testing::Values(SizeCase{"32", "32", true, 0}, SizeCase{"256", "256", true, 0},
                                           SizeCase{"31", "64", false, 0}, SizeCase{"257", "64", false, 0},
                                           SizeCase{"64", "31", false, 1}, SizeCase{"64", "257", false, 1},
                                           SizeCase{"31", "257", false, 0}, SizeCase{"abc", "64", false, 0},
                                           SizeCase{"48px", "100px", true, 0},
                                           SizeCase{"31.9", "64", false, 0}));

TEST_F(PicturizeTest, TheDialogShowsItsDesignAndStoresWhatWasEntered) {
    ChildFm1* w = openPicture(patterned("p.png", 40, 30));
    Pictrize1 d;
    EXPECT_EQ(d.windowTitle(), "Create Image from All");
    EXPECT_EQ(d.Text1[0]->text(), "64");
    EXPECT_EQ(d.Text1[1]->text(), "64");
    EXPECT_EQ(d.CancelBtn->toolTip(), "Do not create a Picture of all Pictures in a Folderl ");
    EXPECT_EQ(d.Label1[2]->text(),
              "Warning - This Process may take several minutes. There is no way to Cancel "
              "without Cancelling the Program.");
    d.show();
    d.Text1[0]->setText("48px");
    d.Text1[1]->setText("40.5");
    // Return in the width box acts as OK.
    QTest::keyClick(d.Text1[1], Qt::Key_Return);
    EXPECT_TRUE(w->DOPICTURIZE_FLG);
    // The height is kept as entered, while the width is rounded half to even: 40.5 gives 40 and
    // 41.5 gives 42.
    EXPECT_EQ(w->PICTURIZE_SIZEH, 48.0);
    EXPECT_EQ(w->PICTURIZE_SIZEW, 40) << "halves go to the even neighbour";

    Pictrize1 again;
    again.show();
    again.Text1[0]->setText("33.5");
    again.Text1[1]->setText("41.5");
    QTest::mouseClick(again.OKBtn, Qt::LeftButton);
    EXPECT_EQ(w->PICTURIZE_SIZEH, 33.5) << "the number as entered";
    EXPECT_EQ(w->PICTURIZE_SIZEW, 42);

    Pictrize1 cancelled;
    cancelled.show();
    w->DOPICTURIZE_FLG = true;
    // Cancel clears the flag without showing any message.
    QTest::mouseClick(cancelled.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(w->DOPICTURIZE_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// --------------------------------------------------------------------------------------------- operation

TEST_F(PicturizeTest, TilesAreTheFoldersPicturesInNameOrderAtTheCellSize) {
    // The tiles come in name order (a-red, b-green, c-blue, d-white), each scaled to the cell size
    // with its mean colour.
    const std::vector<PicturizeTile> tiles = picturizeTiles(tileFolder(), QSize(32, 24));
    ASSERT_EQ(tiles.size(), 4u);
    const QRgb colours[] = {RED, GREEN, BLUE, WHITE};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i].image.size(), QSize(32, 24));
        EXPECT_EQ(tiles[i].mean, colours[i]) << i;
    }
    // Neither a folder that does not exist nor an empty path is an error; both give no tiles.
    EXPECT_TRUE(picturizeTiles(path("missing"), QSize(32, 32)).empty());
    EXPECT_TRUE(picturizeTiles(QString(), QSize(32, 32)).empty());
}

TEST_F(PicturizeTest, CoverCutsTheMiddleOfATileToTheCellsProportions) {
    // Left third black, middle white, right third black: a square cell from its middle is all white.
    QDir().mkpath(path("wide"));
    // 90 x 30 split into thirds; the square middle, 30 x 30, is all white, so a cover cut for a 40
    // x 40 cell holds no black.
    QImage img(90, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 60; ++x)
            img.setPixel(x, y, WHITE);
    ASSERT_TRUE(img.save(path("wide/w.png")));
    ASSERT_TRUE(img.save(path("wide/w.jpg"), "JPEG", 100));
    const auto tiles = picturizeTiles(path("wide"), QSize(40, 40));
    ASSERT_EQ(tiles.size(), 2u);
    for (const auto& t : tiles) {
        EXPECT_EQ(t.image.size(), QSize(40, 40));
        EXPECT_GT(qRed(t.mean), 240) << t.path.toStdString();
    }
}

TEST_F(PicturizeTest, EachCellTakesTheNearestTile) {
    const QString folder = tileFolder();
    // With 32-pixel cells, 128 x 96 gives 4 x 3 cells. The left two columns are wholly
    // (200,30,30), nearer red than the other tiles, and the right two are nearer blue. If the
    // hidden tile took part, it would win on the left and the red check would fail.
    ChildFm1* w = openPicture(halves(128, 96));
    ASSERT_NE(w, nullptr);
    const int undoBefore = w->undo.UNDO_COUNT;
    // copy() keeps the original pixels apart from the window's bitmap, so they can be compared
    // after the undo.
    const QImage before = pixels(w).copy();
    picturize(w, folder, 32);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    const QImage after = pixels(w);
    ASSERT_EQ(after.size(), QSize(128, 96));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(after.pixel(x, y), x < 64 ? RED : BLUE) << x << "," << y;
    EXPECT_TRUE(w->MODIFIED_FLG);
    // The whole rebuild is one undo step, and a single undo restores the picture exactly.
    EXPECT_EQ(w->undo.UNDO_COUNT, undoBefore + 1) << "one undo step";

    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), before));
}

// A cell whose mean lies exactly between two tiles takes the first of them by name, not the one its
// rounded mean is nearer to.
TEST(Picturize, AnExactTieTakesTheFirstTile) {
    // Builds a tile with a given mean directly, without a folder, so the cell's mean can be placed
    // between two tiles.
    const auto tile = [](int v, const char* name) {
        QImage img(2, 1, QImage::Format_RGB32);
        img.fill(qRgb(v, v, v));
        return kv::PicturizeTile{img, qRgb(v, v, v), QString::fromLatin1(name)};
    };
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(100, 100, 100));
    picture.setPixel(1, 0, qRgb(101, 101, 101));
    // One 2 x 1 cell whose mean is 100.5 per channel, exactly between the two tiles; the output is
    // tile a's colour at both pixels.
    const QImage out = kv::picturize(picture, QSize(2, 1), {tile(100, "a.png"), tile(101, "b.png")});
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.pixel(1, 0), qRgb(100, 100, 100));
    // Not a tie: the nearer tile, whichever comes first.
    picture.setPixel(0, 0, qRgb(101, 101, 101));
    EXPECT_EQ(kv::picturize(picture, QSize(2, 1), {tile(100, "a.png"), tile(101, "b.png")}).pixel(0, 0),
              qRgb(101, 101, 101));
}

TEST_F(PicturizeTest, ThePictureKeepsItsSizeAndDepth) {
    const QString folder = tileFolder();
    ChildFm1* w = openPicture(halves(100, 70));
    // 100 x 70 in 32-pixel cells: the last column of cells is 4 wide (96 to 99) and the last row 6
    // high (64 to 69). The last column lies wholly in the blue half, and the first column wholly
    // in the red half.
    picturize(w, folder, 32);
    EXPECT_EQ(pixels(w).size(), QSize(100, 70)) << "last column and row cut short";
    EXPECT_EQ(pixels(w).pixel(99, 69), BLUE);
    EXPECT_EQ(pixels(w).pixel(0, 69), RED);

    // An 8-bit indexed BMP checks that the rebuilt picture keeps 8 bits and that the status bar
    // reports it.
    QImage indexed = pattern(100, 70).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(indexed.save(path("eight.bmp"), "BMP"));
    ChildFm1* eight = openPicture(path("eight.bmp"));
    ASSERT_EQ(eight->Image1->BitmapBits(), 8);
    picturize(eight, folder, 32);
    EXPECT_EQ(eight->Image1->BitmapBits(), 8);
    EXPECT_EQ(frame().statusText(2), "8 Bitmap Bits");
}

TEST_F(PicturizeTest, AFolderWithoutPicturesChangesNothing) {
    QDir().mkpath(path("empty"));
    QFile txt(path("empty/readme.txt"));
    txt.open(QIODevice::WriteOnly);
    txt.write("x");
    txt.close();
    ChildFm1* w = openPicture(halves(64, 64));
    const QImage before = pixels(w).copy();
    const int undoBefore = w->undo.UNDO_COUNT;
    // A folder with only a text file, one that does not exist, and an empty path all give the same
    // message with the folder appended. The pixels, the modified flag and the undo count stay
    // unchanged.
    for (const QString& folder : {path("empty"), path("missing"), QString()}) {
        // Messages from the previous round are cleared, and the flag is reset, so each folder is
        // judged on its own.
        dialogs->clear();
        w->MODIFIED_FLG = false;
        picturize(w, folder, 32);
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{"No Pictures to Build the Image from in the Folder - " + folder});
        EXPECT_TRUE(samePixels(pixels(w), before));
        EXPECT_FALSE(w->MODIFIED_FLG);
        EXPECT_EQ(w->undo.UNDO_COUNT, undoBefore);
    }
}

TEST_F(PicturizeTest, ACancelledDialogPicturizesNothing) {
    ChildFm1* w = openPicture(halves(64, 64));
    window->FILE_TRANSFER_PATH = tileFolder();
    const QImage before = pixels(w).copy();
    dialogs->answerModal([](QDialog& dialog) {
        QTest::mouseClick(static_cast<Pictrize1&>(dialog).CancelBtn, Qt::LeftButton);
        return dialog.result();
    });
    // Called on the window directly rather than through the frame; the cancelled dialog leaves the
    // flag false, so no tiles are read and the picture stays unmodified.
    w->PicturizeImage();
    EXPECT_FALSE(w->DOPICTURIZE_FLG);
    EXPECT_TRUE(samePixels(pixels(w), before));
    EXPECT_FALSE(w->MODIFIED_FLG);
}

} // namespace
} // namespace kvtest
