// A photo's data read from a TIFF of several pages and laid into the file a save writes: the file holds its
// own pages (one or all of them), each read whole by libtiff, never a directory of the source's other pages.
#include "testenv.h"
#include "tifffiles.h"

#include "platform/imaging/imaging.h"
#include "platform/imaging/photometa.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kv::ImagingBitmap;


TEST(PhotoMetadataPages, ASaveOfATiffOfSeveralPagesHoldsItsOwnPagesOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("pages.tif");
    std::vector<kvtest::TiffPage> three;
    for (const QColor c : {Qt::red, Qt::green, Qt::blue}) {
        QImage page(30, 20, QImage::Format_RGB32);
        page.fill(c);
        three.push_back({page, {}});
    }
    ASSERT_TRUE(kvtest::writeTiffPages(source, three, COMPRESSION_LZW));
    const kv::imaging::PhotoMetadata metadata = kv::imaging::PhotoMetadata::read(source);
    ASSERT_FALSE(metadata.isEmpty());
    const struct Row {
        const char* name;
        bool multiPage;
        std::vector<QRgb> pages;
    } rows[] = {
        {"the first page alone", false, {qRgb(255, 0, 0)}},
        {"every page", true, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImagingBitmap work;
        work.Load(source, 0, 1, kv::ALL_PAGES);
        ASSERT_EQ(work.PageCount(), 3);
        const QString target = dir.filePath(QString("saved-%1.tif").arg(r.multiPage));
        ASSERT_EQ(work.Save(target, 3, 24, 0, r.multiPage, metadata), 0);
        EXPECT_EQ(kvtest::tiffFirstPixels(target), r.pages);
        EXPECT_TRUE(kvtest::tiffErrors(target).isEmpty()) << kvtest::tiffErrors(target).join('|').toStdString();
    }
}
