// A big JPEG opens the quick way: the window shows a reduced decode at once while the whole picture decodes
// on a worker, answers the mouse meanwhile, and every command works on the whole picture. The worker is
// held at a gate, so what happens before the picture arrives does not depend on the machine's speed.
#include "editingtest.h"

#include "editor/childfm1.h"
#include "frame/mdiform1.h"
#include "platform/imaging/imaging.h"
#include "platform/widgets/toolbars.h"

#include <QImageReader>
#include <QImageWriter>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>

using namespace kv;

namespace kvtest {

namespace {

// Left half red, right half blue: a reduced decode still tells them apart.
QImage halves(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(220, 30, 30));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = width / 2; x < width; ++x)
            row[x] = qRgb(30, 30, 220);
    }
    return img;
}

bool reddish(QRgb c) {
    return qRed(c) > 150 && qBlue(c) < 100;
}

} // namespace

class QuickLoadTest : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        frame().resize(1200, 1000);
        ImagingBitmap::setBackgroundLoadHook([gate = m_gate] {
            // Bounded, so a command that wrongly waits for the picture shows as a failure, not a hang.
            gate->tryAcquire(1, 20000);
        });
    }
    void TearDown() override {
        m_gate->release(100);
        ImagingBitmap::setBackgroundLoadHook(nullptr);
        EditingTest::TearDown();
    }
    // A JPEG, by default above the size that opens the quick way.
    QString bigJpeg(const QString& name, QSize size = QSize(2600, 1600)) {
        const QString file = path(name);
        QImageWriter writer(file, "jpeg");
        writer.setQuality(90);
        EXPECT_TRUE(writer.write(halves(size.width(), size.height()))) << file.toStdString();
        return file;
    }
    void letThrough() { m_gate->release(); }
    bool arrives(ChildFm1* w) {
        return QTest::qWaitFor([&] { return !w->Image1->bitmap().loadPending(); }, 20000);
    }
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
};

TEST_F(QuickLoadTest, TheReducedDecodeIsPaintedFirstAndTheWholePictureFollows) {
    const QString file = bigJpeg("photo.jpg");
    ASSERT_GE(2600 * 1600, ImageView::previewMinimumPixels);
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    ImageView* view = w->Image1;
    ASSERT_TRUE(view->bitmap().loadPending()) << "the whole picture is still held at the gate";
    ASSERT_TRUE(view->hasPreview());
    EXPECT_LT(view->previewImage().width(), 2600) << "a reduced decode";
    EXPECT_EQ(view->previewImage().width() * (2600 / view->previewImage().width()), 2600);
    EXPECT_TRUE(view->bitmap().imageIfLoaded().isNull()) << "the bitmap never holds the reduced copy";
    // The window has the picture's size, and its view paints the reduced picture in the picture's place.
    EXPECT_TRUE(view->horizontalScrollBar()->maximum() > 0) << "scrolls over the whole picture's width";
    const QImage painted = view->viewport()->grab().toImage();
    EXPECT_TRUE(reddish(painted.pixel(10, 10))) << "the picture's top-left corner, not the background";
    // The labels wait for the whole picture.
    EXPECT_EQ(frame().statusText(1), QString());

    // A click is answered while the picture loads: the view reports it and nothing waits.
    int clicks = 0;
    QObject::connect(view, &ImageView::Click, view, [&] { ++clicks; });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(view->bitmap().loadPending());

    letThrough();
    ASSERT_TRUE(arrives(w));
    EXPECT_FALSE(view->hasPreview());
    EXPECT_EQ(view->BitmapWidth(), 2600);
    EXPECT_EQ(view->BitmapHeight(), 1600);
    EXPECT_EQ(frame().statusText(1), "1600 x 2600");
    EXPECT_EQ(frame().statusText(2), "24 Bitmap Bits");
    EXPECT_EQ(w->Image4->BitmapWidth(), 2600) << "the copy before the first change is the whole picture";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(QuickLoadTest, CommandsAndSavingWorkOnTheWholePicture) {
    const QString file = bigJpeg("photo.jpg");
    QImage whole;
    ASSERT_TRUE(QImageReader(file).read(&whole));

    // A tool clicked while the picture is on its way waits for it and turns the whole picture.
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Image1->bitmap().loadPending());
    letThrough();
    tools().click("ID_mnuRotate90");
    EXPECT_FALSE(w->Image1->bitmap().loadPending());
    EXPECT_EQ(pixels(w).size(), QSize(1600, 2600));
    EXPECT_TRUE(samePixels(pixels(w), whole.transformed(QTransform().rotate(90))));
    EXPECT_EQ(frame().statusText(1), "2600 x 1600");
    EXPECT_TRUE(samePixels(w->Image4->bitmap().image(), whole)) << "the picture before the change";

    // Writing the picture while it is on its way writes the whole picture.
    ChildFm1* second = openPicture(file);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->Image1->bitmap().loadPending());
    letThrough();
    const QString saved = path("saved.bmp");
    EXPECT_EQ(second->Image1->Save(saved, 6, 0, 0, false), 0);
    EXPECT_EQ(QImageReader(saved).size(), QSize(2600, 1600));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(QuickLoadTest, AFailedWholeDecodeEndsAsAFailedLoad) {
    // Cut short: the header (and a first sight) reads, the whole picture does not.
    const QString whole = bigJpeg("whole.jpg");
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString file = path("cut.jpg");
    writeFile(file, in.readAll().left(in.size() * 3 / 5));
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Image1->bitmap().loadPending());
    letThrough();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().NUM_CHILDWINDOWS == 0; }, 20000));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("%1 - ").arg(IMG_ERR_READ)))
        << dialogs->messageTexts()[0].toStdString();
}

TEST_F(QuickLoadTest, AWindowStillLoadingClosesAtOnce) {
    ChildFm1* w = openPicture(bigJpeg("photo.jpg"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Image1->bitmap().loadPending());
    const QPointer<ChildFm1> window(w);
    tools().click("ID_Close");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(QuickLoadTest, SmallPicturesAndOtherFormatsLoadAsBefore) {
    ChildFm1* small = openPicture(bigJpeg("small.jpg", QSize(1200, 900)));
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->Image1->bitmap().loadPending());
    EXPECT_FALSE(small->Image1->hasPreview());
    EXPECT_EQ(small->Image1->BitmapWidth(), 1200);

    const QString png = path("big.png");
    ASSERT_TRUE(halves(2600, 1600).save(png));
    ChildFm1* other = openPicture(png);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->Image1->bitmap().loadPending());
    EXPECT_EQ(other->Image1->BitmapWidth(), 2600);
}

} // namespace kvtest
