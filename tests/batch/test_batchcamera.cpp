// A camera photo's data on the batch roads: batch convert carries it into JPEG, PNG and TIFF made true of
// the picture written, every road turns a photo by the same reader of its orientation, and batch copy keeps
// the file dates.
#include "batchtest.h"
#include "photofiles.h"

#include "browse/thumbnails.h"
#include "platform/imaging/imaging.h"

#include <QFileInfo>
#include <QImageReader>

using namespace kvtest;
using kv::dialogs::AnswerYes;

namespace {

class BatchCameraTest : public BatchTabTest {
  protected:
    void choose(const QString& type, const QString& bits) {
        tab().CMBCNVTYPE->setCurrentIndex(tab().CMBCNVTYPE->findText(type));
        tab().CMBCNVBIT->setCurrentIndex(tab().CMBCNVBIT->findText(bits));
    }
};

const QString PNG = QStringLiteral("Portable Network Graphics Format (PNG)");
const QString JPEG = QStringLiteral("JPEG Format(JPG)");
const QString TIFF = QStringLiteral("TIFF Formats(TIF)");
const QString BMP = QStringLiteral("BMP Formats(BMP)");

// Red above blue as the camera was held (stored turned, 60 x 40): 40 x 60 with the red half on top.
void expectUprightRedOverBlue(const QImage& img, const std::string& what) {
    ASSERT_EQ(img.size(), QSize(40, 60)) << what;
    EXPECT_GT(qRed(img.pixel(20, 10)), 200) << what;
    EXPECT_GT(qBlue(img.pixel(20, 50)), 200) << what;
}

} // namespace

// Each writer batch convert runs (libvips' for JPEG, PNG and TIFF at 24 bits, the program's own at 8 bits)
// keeps the camera's tags, made true of the upright picture written.
TEST_F(BatchCameraTest, ConvertKeepsTheCameraDataMadeTrueOfThePictureWritten) {
    window->show();
    mode(2);
    const QString a = folder("a");
    // The photo turned left as stored: red at the left of 60 x 40, shown on top once turned (6).
    const QImage stored = redBesideBlue(60, 40);
    PhotoSpec spec;
    spec.orientation = 6;
    spec.xmpOrientation = 6;
    const struct {
        QString type, bits, ext;
    } cases[] = {{JPEG, "24 Bits", "JPG"}, {PNG, "24 Bits", "PNG"}, {TIFF, "24 Bits", "TIF"}, {PNG, "8 Bits", "PNG"}};
    const QString source = a + "/photo.jpg";
    ASSERT_TRUE(writePhoto(source, stored, spec));
    int run_ = 0;
    for (const auto& c : cases) {
        const std::string what = (c.ext + " " + c.bits).toStdString();
        SCOPED_TRACE(what);
        // Each into a destination of its own, the source staying as it is.
        const QString dest = folder(QStringLiteral("out%1").arg(++run_));
        tab().List8_0->clear();
        list({source});
        choose(c.type, c.bits);
        tab().Text4_0->setText(dest);
        dialogs->answerMessage(AnswerYes);
        run();
        const QString out = dest + "/photo." + c.ext;
        ASSERT_TRUE(QFileInfo::exists(out)) << names(dest).join(' ').toStdString() << " | "
                                            << dialogs->messageTexts().join('|').toStdString();
        const PhotoRead r = readPhoto(out);
        EXPECT_EQ(r.make, kPhotoCamera);
        EXPECT_EQ(r.taken, kPhotoTaken);
        EXPECT_EQ(r.orientation, 1);
        EXPECT_EQ(r.pixelSize, QSize(40, 60));
        EXPECT_LE(r.xmpOrientation, 1);
        if (c.ext == "JPG") {
            ASSERT_FALSE(r.thumbnail.isNull()) << "the camera's thumbnail made again";
            EXPECT_GT(r.thumbnail.height(), r.thumbnail.width());
        } else {
            EXPECT_TRUE(r.thumbnail.isNull());
        }
        kv::ImagingBitmap back;
        back.Load(out);
        const QImage img = back.image();
        ASSERT_EQ(img.size(), QSize(40, 60));
        EXPECT_GT(qRed(img.pixel(20, 10)), 200);
        EXPECT_GT(qBlue(img.pixel(20, 50)), 200);
    }
}

// An orientation stored as a LONG, and a PNG's eXIf chunk, are read by the one reader: the window's load,
// the thumbnails and batch convert (libvips' road to PNG and the program's own to BMP) all turn the photo.
TEST_F(BatchCameraTest, EveryRoadTurnsALongOrientationAndAPngsExifAlike) {
    window->show();
    mode(2);
    const QString a = folder("a");
    const QImage stored = redBesideBlue(60, 40);
    PhotoSpec spec;
    spec.orientation = 6;
    spec.longOrientation = true;
    spec.thumbnail = false;
    ASSERT_TRUE(writePhoto(a + "/long.jpg", stored, spec));
    ASSERT_TRUE(writeExifPng(a + "/exif.png", stored, 6));
    for (const QString& name : {QStringLiteral("long.jpg"), QStringLiteral("exif.png")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = a + "/" + name;
        kv::ImagingBitmap window;
        window.Load(file);
        expectUprightRedOverBlue(window.image(), "the window's load");
        window.GetFileInfo(file, 1);
        EXPECT_EQ(QSize(window.InfoWidth, window.InfoHeight), QSize(40, 60)) << "its file information";
        const QImage thumb = kv::browse::makeThumbnail(file, QSize(60, 60), 24).image;
        ASSERT_EQ(thumb.size(), QSize(40, 60)) << "the thumbnail";
        EXPECT_GT(qRed(thumb.pixel(20, 10)), 200);
        for (const auto& [type, ext] : {std::pair{BMP, QStringLiteral("BMP")}, std::pair{TIFF, QStringLiteral("TIF")}}) {
            const QString dest = folder(QFileInfo(name).suffix() + ext);
            const QString out = dest + "/" + QFileInfo(name).completeBaseName() + "." + ext;
            tab().List8_0->clear();
            list({file});
            choose(type, "24 Bits");
            tab().Text4_0->setText(dest);
            dialogs->answerMessage(AnswerYes);
            run();
            QImageReader reader(out);
            reader.setAutoTransform(true);
            expectUprightRedOverBlue(reader.read(), ("batch convert to " + ext).toStdString());
        }
    }
}

// Batch copy keeps each file's modification time: the copy is of the photo, not of the hour it was made.
TEST_F(BatchCameraTest, CopyKeepsTheFileDates) {
    const QString a = folder("a"), out = folder("out");
    const QDateTime taken(QDate(2009, 7, 14), QTime(16, 30, 12), Qt::UTC);
    QStringList files;
    for (const char* name : {"one.jpg", "two.png"}) {
        const QString f = file(a + "/" + name, "photo");
        QFile handle(f);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(taken, QFileDevice::FileModificationTime));
        handle.close();
        files << f;
    }
    mode(1);
    list(files);
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerYes);
    run();
    for (const char* name : {"one.jpg", "two.png"}) {
        ASSERT_TRUE(QFileInfo::exists(out + "/" + name)) << name;
        EXPECT_EQ(QFileInfo(out + "/" + name).lastModified().toUTC(), taken) << name;
    }
}
