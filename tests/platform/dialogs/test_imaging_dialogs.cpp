// The imaging file dialogs, answered through the scripted responder.
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/files/textfile.h"
#include "platform/system/offthread.h"
#include "testenv.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using kv::ImagingDialogs;
using kv::ImagingOpenDialog;
using kv::ImagingSaveDialog;
using kv::KvError;

namespace {

// Four description/pattern pairs. The tests address them by 1-based index: 1 is the JPEG group, 2
// TIFF, 3 Bitmap and 4 PNG, as the save-dialog checks on format and extension show.
const QString kFilter =
    QStringLiteral("JPeg and Lead Compressed|*.JPG;*.JPE;*.JPEG;*.CMP|TIFF Formats|*.TIFF;*.TIF;"
                   "*.MPT|Bitmap Files|*.BMP|Portable Network Graphics Format|*.PNG");

// The tests rely on path(), programDir() and the dialogs responder from the base fixture, so every
// file they write lands in the test's own folder.
class ImagingDialogsTest : public kvtest::ProgramFolderTest {
  protected:
    // Writes a blank w x h 24-bit bitmap to path(name) and returns that path. The later info-text
    // checks expect exactly these dimensions and bit depth.
    QString picture(const QString& name, int w = 64, int h = 48) {
        kv::ImagingBitmap b;
        b.CreateBitmap(w, h, 24);
        const QString p = path(name);
        EXPECT_EQ(b.Save(p, 75, 0, 9, false), 0);
        return p;
    }
};

// Each "description|patterns" pair becomes one Qt name filter: the ';' between patterns turns into
// a space, and the trailing space in "Microsoft Fax " is trimmed before the parenthesis. An empty
// filter string falls back to a single match-everything entry.
TEST(ImagingNameFilters, PairsBecomeFileDialogFilters) {
    EXPECT_EQ(kv::imagingNameFilters(QStringLiteral("A|*.JPG;*.JPE|Microsoft Fax |*.AWD")),
              (QStringList{QStringLiteral("A (*.JPG *.JPE)"), QStringLiteral("Microsoft Fax (*.AWD)")}));
    EXPECT_EQ(kv::imagingNameFilters(QString()), QStringList{QStringLiteral("All Files (*)")});
}

// The responder stands in for the user. It checks that FilterIndex reached the dialog, then sets a
// file and page. The assertions after ShowOpenDlg check that the title went in and that file, page
// and filter index came back out. Exactly one modal event is recorded, named by the dialog class.
TEST_F(ImagingDialogsTest, OpenDialogReturnsFileFilterAndPage) {
    const QString chosen = picture(QStringLiteral("b.png"));
    QString seenTitle;
    dialogs->answerModal([&](QDialog& d) {
        auto& open = dynamic_cast<ImagingOpenDialog&>(d);
        seenTitle = open.windowTitle();
        EXPECT_EQ(open.filterIndex(), 2);
        open.setFileName(chosen);
        open.setPage(3);
        return int(QDialog::Accepted);
    });
    ImagingDialogs dlg;
    dlg.Filter = kFilter;
    dlg.FilterIndex = 2;
    dlg.DialogTitle = QStringLiteral("Convert From...") + chosen;
    dlg.InitialDir = programDir();
    dlg.FileName = path(QStringLiteral("a.jpg"));
    ASSERT_NO_THROW(dlg.ShowOpenDlg());
    EXPECT_EQ(seenTitle, QStringLiteral("Convert From...") + chosen);
    EXPECT_EQ(dlg.FileName, chosen);
    EXPECT_EQ(dlg.PageNumber, 3);
    EXPECT_EQ(dlg.FilterIndex, 2);
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].kind, QStringLiteral("modal"));
    EXPECT_EQ(dialogs->events()[0].text, QStringLiteral("ImagingOpenDialog"));
}

// A rejected dialog raises IMG_ERR_DIALOG_CANCEL, and FileName keeps its value from before the
// call.
TEST_F(ImagingDialogsTest, CancelRaises20150) {
    ImagingDialogs dlg;
    dlg.Filter = kFilter;
    dlg.FileName = QStringLiteral("keep.jpg");
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    try {
        dlg.ShowOpenDlg();
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), kv::IMG_ERR_DIALOG_CANCEL);
    }
    EXPECT_EQ(dlg.FileName, QStringLiteral("keep.jpg"));
    // An unanswered dialog counts as cancelled too.
    try {
        // No new answer is queued before this call, so the save dialog goes through the unanswered
        // path described above.
        dlg.ShowSaveDlg();
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), kv::IMG_ERR_DIALOG_CANCEL);
    }
}

TEST_F(ImagingDialogsTest, OpenDialogDescribesThePicture) {
    const QString p = picture(QStringLiteral("info.png"), 64, 48);
    const QString text = path(QStringLiteral("notes.txt"));
    kv::textfile::writeBytes(text, "just some text\r\n");
    struct Case {
        QString file;
        QString info;
    };
    // The expected text differs by input. A real picture gives its size, depth and page count. A
    // readable non-picture gives "Not a picture". A missing file or a directory leaves the text
    // empty.
    const Case cases[] = {
        {p, QStringLiteral("64 x 48 pixels, 24 bits per pixel, 1 page(s)")},
        {text, QStringLiteral("Not a picture")},
        {path(QStringLiteral("missing.png")), QString()},
        {programDir(), QString()},
    };
    ImagingOpenDialog d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        d.setFileName(c.file);
        // Examination runs asynchronously, so each case waits, up to 20 seconds, for it to finish
        // before reading infoText.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.examining(); }, 20000));
        EXPECT_EQ(d.infoText(), c.info);
    }
}

// A big file that is no picture keeps the decoders busy a while: the dialog answers meanwhile, a picture
// clicked next is described at once, and the late answer about the big file is dropped.
TEST_F(ImagingDialogsTest, OpenDialogAnswersWhileABigFileIsExamined) {
    const QString pic = picture(QStringLiteral("small.png"), 32, 16);
    const QString big = path(QStringLiteral("big.log"));
    // The file is 8 MiB of 'x', large enough to keep the decoders busy.
    kv::textfile::writeBytes(big, QByteArray(8 * 1024 * 1024, 'x'));
    // The worker examining the big file holds until the test lets it go on.
    auto gate = std::make_shared<QSemaphore>(0);
    // Counts how often the hook is entered for big.log. The semaphore starts with no permits, so a
    // worker in the hook blocks until it is released or 20 seconds pass.
    std::atomic<int> held{0};
    ImagingOpenDialog::setExamineHook([gate, &held](const QString& file) {
        if (QFileInfo(file).fileName() != QLatin1String("big.log")) return;
        ++held;
        gate->tryAcquire(1, 20000);
    });
    // The destructor also runs when an ASSERT returns early. It releases enough permits to free
    // any parked worker, removes the hook, and drains the pool, so no worker is left calling a
    // hook that refers to the local counter.
    struct Unhook {
        std::shared_ptr<QSemaphore> gate;
        ~Unhook() {
            gate->release(100);
            ImagingOpenDialog::setExamineHook(nullptr);
            kv::windowWorkPool()->waitForDone();
        }
    } unhook{gate};
    ImagingOpenDialog d;
    d.setDirectory(programDir());
    d.resize(900, 600);
    d.show();
    // The browser's list or detail view, whichever it shows.
    QAbstractItemView* list = d.browser()->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->isVisible()) list = d.browser()->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    // Clicks a file in the dialog's list, as the user does.
    auto click = [&](const QString& name) {
        QModelIndex found;
        // The file system model fills in asynchronously, so each poll rescans the rows under the
        // view's root until a row with the wanted name appears.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QAbstractItemModel* m = list->model();
            for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
                const QModelIndex i = m->index(r, 0, list->rootIndex());
                if (i.data().toString() == name) found = i;
            }
            return found.isValid();
        }, 20000)) << name.toStdString();
        list->scrollTo(found);
        // Scrolling first makes sure the row's visual rectangle lies inside the viewport before
        // its centre is clicked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
    };
    click(QStringLiteral("big.log"));
    // A count of exactly one means the big file's worker is now parked inside the hook.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load() == 1; }, 20000));
    EXPECT_TRUE(d.examining()) << "examined on a worker";
    EXPECT_EQ(d.infoText(), QString());
    // Meanwhile the dialog answers: the page box takes a key.
    auto* page = d.findChild<QSpinBox*>(QStringLiteral("Page"));
    ASSERT_NE(page, nullptr);
    // Raising the maximum lets Key_Up move the box from 1 to 2. A value of 2 shows the GUI thread
    // still handles input while the worker is blocked.
    page->setMaximum(5);
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(page->value(), 2);

    click(QStringLiteral("small.png"));
    // The small picture is described while the big file's worker is still held. Its examination
    // therefore does not wait behind the earlier one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.examining(); }, 20000));
    const QString info = QStringLiteral("32 x 16 pixels, 24 bits per pixel, 1 page(s)");
    EXPECT_EQ(d.infoText(), info);
    // The big file's answer comes last and is dropped.
    gate->release();
    kv::windowWorkPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.infoText(), info);
    EXPECT_FALSE(d.examining());
}

// A name typed into the name box, as the user does, is the file as much as one clicked in the list: the
// dialog tells what it holds, its Page box offers its pages, and Open takes it with the page chosen.
TEST_F(ImagingDialogsTest, ATypedNameOfAManyPageFileOffersItsPages) {
    // Three solid-colour 40 x 30 pages, so the file reports 3 pages.
    std::vector<kv::ImagingPage> pages;
    for (QRgb c : {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200)}) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(c);
        pages.push_back({img, 24});
    }
    QByteArray bytes;
    ASSERT_EQ(kv::imaging::encode(pages, 3, 0, 9, true, bytes), 0);
    QFile tif(path(QStringLiteral("Harbour.TIF")));
    ASSERT_TRUE(tif.open(QIODevice::WriteOnly));
    tif.write(bytes);
    tif.close();

    ImagingOpenDialog d;
    // Filter 2 is the TIFF group, whose patterns include *.TIF, so Harbour.TIF is among the listed
    // files.
    d.setFilter(kFilter, 2);
    d.setDirectory(programDir());
    d.resize(900, 600);
    d.show();
    auto* name = d.browser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    auto* buttons = d.browser()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    auto* page = d.findChild<QSpinBox*>(QStringLiteral("Page"));
    ASSERT_NE(page, nullptr);
    // The folder's files are listed before the user types.
    auto* model = d.browser()->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // Typing only resolves to the file once the model knows it, so the test waits for the model
    // index first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(tif.fileName()).isValid(); }, 20000));

    name->setFocus();
    // Each keystroke changes the name, and prefixes such as "Harb" name no file. The wait
    // therefore needs both a finished examination and non-empty text.
    QTest::keyClicks(name, QStringLiteral("Harbour.TIF"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.examining() && !d.infoText().isEmpty(); }, 20000));
    EXPECT_EQ(d.infoText(), QStringLiteral("40 x 30 pixels, 24 bits per pixel, 3 page(s)"));
    // The Page box's maximum follows the file's page count.
    EXPECT_EQ(page->maximum(), 3);
    EXPECT_TRUE(open->isEnabled());
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Up);
    // Two steps up from the first page reach page 3, the last one.
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(page->value(), 3);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Comparing canonical paths ignores differences in how the two paths are spelled.
    EXPECT_EQ(QFileInfo(d.fileName()).canonicalFilePath(), QFileInfo(tif.fileName()).canonicalFilePath());
    EXPECT_EQ(d.page(), 3);
}

TEST_F(ImagingDialogsTest, SaveDialogReturnsFormatBitsQualityAndMultiPage) {
    // The dialog opens on the preset SaveFormat 3. Switching to format 10 narrows the offered
    // depths to 8 and 24.
    dialogs->answerModal([&](QDialog& d) {
        auto& save = dynamic_cast<ImagingSaveDialog&>(d);
        EXPECT_EQ(save.format(), 3);
        save.setFileName(path(QStringLiteral("out")));
        save.setFormat(10);
        EXPECT_EQ(save.offeredBits(), (QList<int>{8, 24}));
        save.setBits(24);
        save.setQFactor(25);
        return int(QDialog::Accepted);
    });
    ImagingDialogs dlg;
    dlg.Filter = kFilter;
    dlg.FilterIndex = 1;
    dlg.SaveFormat = 3;
    dlg.SaveMulti = true;
    ASSERT_NO_THROW(dlg.ShowSaveDlg());
    // A name typed without an extension gets the chosen format's.
    EXPECT_EQ(dlg.FileName, path(QStringLiteral("out.JPG")));
    EXPECT_EQ(dlg.SaveFormat, 10);
    EXPECT_EQ(dlg.SaveBits, 24);
    EXPECT_EQ(dlg.SaveQFactor, 25);
    EXPECT_FALSE(dlg.SaveMulti); // JPEG holds one page
}

TEST_F(ImagingDialogsTest, SaveDialogOffersWhatEachFormatHolds) {
    ImagingSaveDialog d;
    d.setFormat(75);
    // For format 75, a requested depth that is not offered, such as 16, moves up to the next
    // offered one, 24.
    EXPECT_EQ(d.offeredBits(), (QList<int>{1, 4, 8, 24, 32, 48, 64}));
    d.setBits(16);
    EXPECT_EQ(d.bits(), 24); // nearest above
    d.setFormat(129);
    // Format 129 offers only 1 bit, so the current depth is forced to 1.
    EXPECT_EQ(d.offeredBits(), (QList<int>{1}));
    EXPECT_EQ(d.bits(), 1);
    d.setFormat(3);
    d.setMultiPage(true);
    EXPECT_TRUE(d.multiPage());
    d.setFormat(5); // not writable here: the first format instead
    EXPECT_NE(d.format(), 5);
    // Choosing a filter picks the format its extension is written in.
    d.setFilter(kFilter, 3);
    EXPECT_EQ(d.format(), 6);
    d.setFilter(kFilter, 4);
    EXPECT_EQ(d.format(), 75);
    // A name without an extension gets the chosen filter's, here .PNG from filter 4. A name that
    // already has an extension is kept as typed, including its case.
    EXPECT_EQ(d.completedName(QStringLiteral("/x/name")), QStringLiteral("/x/name.PNG"));
    EXPECT_EQ(d.completedName(QStringLiteral("/x/name.bmp")), QStringLiteral("/x/name.bmp"));
}

TEST_F(ImagingDialogsTest, ReplacingAnExistingFileIsAskedFirst) {
    const QString existing = picture(QStringLiteral("there.png"));
    ImagingSaveDialog d;
    d.browser()->setDirectory(programDir());
    d.setFormat(75);

    // The queued No answers the replace question. The browser's accept then does not accept the
    // dialog, and exactly one message, with the file name, is recorded.
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    d.browser()->selectFile(existing);
    // With a direct connection the accept slot runs synchronously, so result() is already settled
    // when it is read.
    QMetaObject::invokeMethod(d.browser(), "accept", Qt::DirectConnection);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, existing + QStringLiteral(" already exists.\nDo you want to replace it?"));

    // With Yes queued, the same accept goes through and the dialog returns the existing file.
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    d.browser()->selectFile(existing);
    QMetaObject::invokeMethod(d.browser(), "accept", Qt::DirectConnection);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(d.fileName()).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
}

} // namespace
