// A camera photo's data through the picture window's saves: what is kept is made true of the pixels
// written (thumbnail, sizes, XMP orientation, colour profile, resolution), and it is the data of the photo
// opened, whatever the window saved it as in between.
#include "frame/frametest.h"
#include "photofiles.h"
#include "exiffiles.h"

#include "editor/childfm1.h"
#include "platform/imaging/imaging.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/view/imageview.h"

#include <QDialog>

#include <QFile>
#include <QImageReader>

using namespace kv;

namespace kvtest {
namespace {

class CameraDataTest : public FrameTest {
  protected:
    ChildFm1* openPicture(const QString& file) { return qobject_cast<ChildFm1*>(open(file)); }
    // Save As to `target`, answered as the user answers the dialogs.
    void saveAs(ChildFm1* w, const QString& target) {
        dialogs->clear();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(target);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved) << target.toStdString();
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
    }
};

// A photo held turned (6 and 8), with the camera's sideways thumbnail, an XMP orientation of 6, pixel
// sizes, a colour profile and 300 dpi in the Exif behind a JFIF that states none: opened, flipped and saved
// over, the file tells what it now holds.
TEST_F(CameraDataTest, ATurnedPhotoSavedOverHasItsDataMadeTrueOfThePixelsWritten) {
    const QImage stored = redOverBlue(160, 100);
    struct Case {
        const char* what;
        int orientation;
        const char* profile;
        QByteArray keptProfile;
    } cases[] = {
        {"turned right, CMYK profile", 6, "CMYK", ""},
        {"turned left, RGB profile", 8, "RGB ", "RGB "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhotoSpec spec;
        spec.orientation = c.orientation;
        spec.xmpOrientation = c.orientation;
        spec.profile = c.profile;
        spec.jfifWithoutUnits = true;
        const QString file = path(QStringLiteral("turned-%1.jpg").arg(c.orientation));
        ASSERT_TRUE(writePhoto(file, stored, spec));
        ASSERT_EQ(readPhoto(file).thumbnail.size(), QSize(40, 25)) << "the camera's thumbnail, sideways";

        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Image1->bitmap().image().size(), QSize(100, 160));
        // The camera's resolution, where the JFIF segment states none, is the picture's.
        w->Image1->bitmap().GetFileInfo(file, 1);
        EXPECT_EQ(w->Image1->bitmap().InfoXRes, 300);
        w->mnuImageFlip_Click();
        saveAs(w, file);
        w->unloadSelf();

        const PhotoRead after = readPhoto(file);
        ASSERT_TRUE(after.opened);
        EXPECT_EQ(after.make, kPhotoCamera) << "the camera's tags stay";
        EXPECT_EQ(after.taken, kPhotoTaken);
        EXPECT_EQ(after.orientation, 1);
        EXPECT_EQ(after.pixelSize, QSize(100, 160)) << "the Exif sizes of the pixels written";
        EXPECT_NE(after.xmpOrientation, c.orientation) << "no XMP orientation turns the pixels again";
        EXPECT_LE(after.xmpOrientation, 1);
        EXPECT_EQ(after.xmpPixelSize.width(), 100);
        EXPECT_EQ(after.profileSpace, c.keptProfile) << "only a profile of the colour model written";
        EXPECT_DOUBLE_EQ(after.xres, 300);
        QImageReader reader(file);
        EXPECT_EQ(qRound(reader.read().dotsPerMeterX() * 0.0254), 300) << "the JFIF says what the Exif says";
        // The thumbnail is upright with the pixels: tall, and red where the picture is red.
        const QImage written = QImage(file);
        ASSERT_FALSE(after.thumbnail.isNull());
        EXPECT_GT(after.thumbnail.height(), after.thumbnail.width());
        const QImage& t = after.thumbnail;
        for (const QPoint at : {QPoint(written.width() / 4, written.height() / 2),
                                QPoint(written.width() * 3 / 4, written.height() / 2)}) {
            const QPoint inThumb(at.x() * t.width() / written.width(), at.y() * t.height() / written.height());
            EXPECT_EQ(qRed(written.pixel(at)) > 128, qRed(t.pixel(inThumb)) > 128);
        }
    }
}

// Save As PNG, then Save As JPEG from the same window: both carry the camera's tags of the photo opened,
// not of the file the window saved last.
TEST_F(CameraDataTest, SaveAsPngThenJpegKeepsTheCameraDataOfThePhotoOpened) {
    PhotoSpec spec;
    spec.orientation = 1;
    const QString file = path("camera.jpg");
    ASSERT_TRUE(writePhoto(file, redOverBlue(60, 40), spec));
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    for (const QString& target : {path("camera-copy.png"), path("camera-copy.jpg"), path("camera-copy.tif")}) {
        SCOPED_TRACE(target.toStdString());
        saveAs(w, target);
        const PhotoRead r = readPhoto(target);
        EXPECT_EQ(r.make, kPhotoCamera);
        EXPECT_EQ(r.taken, kPhotoTaken);
        EXPECT_EQ(r.orientation, 1);
    }
    w->unloadSelf();
}

// Fill bytes (0xFF) before the Exif segment are part of a marker, not the end of the segments: the photo
// saved over keeps its Exif.
TEST_F(CameraDataTest, FillBytesBeforeTheExifSegmentLoseNothing) {
    PhotoSpec spec;
    spec.orientation = 6;
    const QString file = path("filled.jpg");
    ASSERT_TRUE(writePhoto(file, redOverBlue(60, 40), spec));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray filled = withFillBeforeExif(f.readAll());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(filled), filled.size());
    f.close();

    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->bitmap().image().size(), QSize(40, 60));
    w->mnuImageFlip_Click();
    saveAs(w, file);
    w->unloadSelf();
    const PhotoRead r = readPhoto(file);
    EXPECT_EQ(r.make, kPhotoCamera);
    EXPECT_EQ(r.taken, kPhotoTaken);
    EXPECT_EQ(r.orientation, 1);
    EXPECT_EQ(QImage(file).size(), QSize(40, 60));
}

// An orientation entry cut by the end of its Exif segment: however the one reader takes it, the photo
// saved over and opened again shows as the window showed it, not turned a second time.
TEST_F(CameraDataTest, AnOrientationCutByTheSegmentEndIsNotTurnedTwice) {
    QByteArray jpeg = jpegBytes(redOverBlue(60, 40));
    QByteArray exif = exifSegment(6);
    // The TIFF's first directory: Make at 10, Orientation at 22 (its value at 30); the segment ends at 31.
    const int tiffAt = 10, cut = tiffAt + 31;
    exif.truncate(cut);
    exif[2] = char((cut - 2) >> 8);
    exif[3] = char((cut - 2) & 0xFF);
    qsizetype at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0) at += 2 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    jpeg.insert(at, exif);
    const QString file = path("cut.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(jpeg), jpeg.size());
    f.close();

    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->mnuImageFlip_Click();
    const QImage shown = w->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32);
    saveAs(w, file);
    w->unloadSelf();
    ChildFm1* again = openPicture(file);
    ASSERT_NE(again, nullptr);
    const QImage reopened = again->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reopened.size(), shown.size());
    for (const QPoint p : {QPoint(2, 2), QPoint(shown.width() - 3, shown.height() - 3)})
        EXPECT_EQ(qRed(reopened.pixel(p)) > 128, qRed(shown.pixel(p)) > 128);
    again->unloadSelf();
}

// Convert File Type carries the camera's data into JPEG, PNG and TIFF, made true of the upright picture.
TEST_F(CameraDataTest, ConvertFileTypeKeepsTheCameraData) {
    PhotoSpec spec;
    spec.orientation = 6;
    const QString file = path("convert-me.jpg");
    ASSERT_TRUE(writePhoto(file, redOverBlue(60, 40), spec));
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    for (const auto& [ext, format] : {std::pair{"jpg", 10}, std::pair{"png", 75}, std::pair{"tif", 3}}) {
        SCOPED_TRACE(ext);
        const QString target = path(QStringLiteral("converted.%1").arg(ext));
        dialogs->clear();
        // The two dialogs answered: the photo to convert, then the file and type to write.
        dialogs->answerModal([&](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            open.setFileName(file);
            open.setPage(1);
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([&, format = format](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.setFormat(format);
            save.setFileName(target);
            return int(QDialog::Accepted);
        });
        w->ConvertPictureFile(file);
        ASSERT_TRUE(QFileInfo::exists(target));
        const PhotoRead r = readPhoto(target);
        EXPECT_EQ(r.make, kPhotoCamera);
        EXPECT_EQ(r.orientation, 1);
        EXPECT_EQ(r.pixelSize, QSize(40, 60));
        QImageReader reader(target);
        reader.setAutoTransform(true);
        EXPECT_EQ(reader.read().size(), QSize(40, 60));
    }
    w->unloadSelf();
}

} // namespace
} // namespace kvtest
