// The Image commands on picture windows over real picture files, reached through the frame's tools, with
// the scripted responder playing the user in the dialogs: whole-picture transforms with their undo steps and
// view steps, the region transforms' floating copy, and the underlay between windows.
#include "editor/editingtest.h"

#include "editing/listform1.h"
#include "editing/newsize1.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"

#include "platform/widgets/styledwidgets.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

class ImageTransformTest : public kvtest::EditingTest {
  protected:
    void TearDown() override {
        ops::setGeometryBudget(0);
        G().UNDOOFF_FLG = false;
        EditingTest::TearDown();
    }
    ChildFm1* openPattern(int width, int height, const QString& name = {}) {
        ChildFm1* w = openPicture(
            patterned(name.isEmpty() ? QStringLiteral("p%1x%2.png").arg(width).arg(height) : name, width, height));
        EXPECT_NE(w, nullptr);
        if (w) w->ViewNormal();
        return w;
    }
    static QSize client(ChildFm1* w) { return QSize(w->ScaleWidth(), w->ScaleHeight()); }
    // The room for the picture: the client area inside the view's border.
    static QSize shown(ChildFm1* w) {
        const int border = 2 * w->Image1->frameWidth();
        return client(w) - QSize(border, border);
    }
    static QRect box(ChildFm1* w) { return w->Image1->region().bounds(); }

    // The resize dialog answered: a width typed (the height follows the proportions) and OK, or Cancel.
    void answerResize(const QString& width, bool ok = true, bool resample = false) {
        dialogs->answerModal([=](QDialog& shown) {
            auto* d = qobject_cast<NewSize1*>(&shown);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            d->show();
            if (!width.isEmpty()) d->TxtWidth1->setText(width);
            if (resample) d->CHKRESAMPLE->setChecked(true);
            QTest::mouseClick(ok ? d->OKBtn : d->CancelBtn, Qt::LeftButton);
            return d->result();
        });
    }
    // The rotate or shear dialog answered with an angle in hundredths and the yes/no choice, or cancelled.
    // What the dialog showed when it opened is kept.
    struct Shown {
        int angle = -1;
        VbColor fill = 0;
        bool preview = false;
    };
    void answerAngle(int angle, bool yes, bool ok, Shown* shown = nullptr) {
        dialogs->answerModal([=](QDialog& dlg) {
            auto* d = qobject_cast<ImagingAngleDialog*>(&dlg);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            if (shown) *shown = {d->angle(), d->fill(), d->hasPreview()};
            d->angleBox()->setValue(angle / 100.0);
            d->setYes(yes);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // The list dialog answered with a row, or cancelled (-1).
    void answerList(int row) {
        dialogs->answerModal([=](QDialog& dlg) {
            auto* d = qobject_cast<ListForm1*>(&dlg);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            d->show();
            if (row < 0) {
                QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
            } else {
                d->List1->setCurrentRow(row);
                QTest::mouseClick(d->OKBtn, Qt::LeftButton);
            }
            return d->result();
        });
    }
    QStringList listEntries; // the last list dialog's entries
    void recordList(int row) {
        dialogs->answerModal([=, this](QDialog& dlg) {
            auto* d = qobject_cast<ListForm1*>(&dlg);
            if (!d) return int(QDialog::Rejected);
            listEntries.clear();
            for (int i = 0; i < d->List1->count(); ++i)
                listEntries << d->List1->item(i)->text();
            d->List1->setCurrentRow(row);
            d->OKBtn_Click();
            return d->result();
        });
    }
    // Marks a rectangle with the mouse (picture pixels equal view pixels in the normal view).
    static void markRect(ChildFm1* w, QPoint from, QPoint to) {
        w->mnuEditSelectRectangle_Click();
        drag(w, {from, to});
    }
    static QRgb px(ChildFm1* w, int x, int y) { return pixels(w).pixel(x, y) | 0xff000000; }
};

TEST_F(ImageTransformTest, TheRoutingRowsReachTheCommands) {
    ChildFm1* w = openPattern(64, 48);
    const QImage start = pixels(w).copy();
    tools().click("ID_Flip");
    EXPECT_EQ(px(w, 5, 0), start.pixel(5, 47) | 0xff000000);
    tools().click("ID_mnuFlip");
    EXPECT_TRUE(samePixels(pixels(w), start));
    tools().click("ID_Reverse");
    EXPECT_EQ(px(w, 0, 3), start.pixel(63, 3) | 0xff000000);
    tools().click("ID_mnuReverse");
    EXPECT_TRUE(samePixels(pixels(w), start));
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(pixels(w).size(), QSize(48, 64));
    tools().click("ID_mnuRotate270");
    EXPECT_TRUE(samePixels(pixels(w), start));
    tools().click("ID_mnuRotate180");
    tools().click("ID_mnuRotate180");
    EXPECT_TRUE(samePixels(pixels(w), start));
    EXPECT_EQ(w->undo.UNDO_COUNT, 8);
    EXPECT_TRUE(w->MODIFIED_FLG);

    answerAngle(1000, true, true);
    tools().click("ID_Rotate");
    answerAngle(500, true, false);
    tools().click("ID_mnuRotatePreset");
    answerAngle(1000, true, false);
    tools().click("ID_mnuShear");
    answerResize("", false);
    tools().click("ID_Resize");
    answerResize("", false);
    tools().click("ID_mnuResize");
    answerList(-1);
    tools().click("ID_mnuUnderlay");
    std::vector<QString> modals;
    for (const auto& e : dialogs->events())
        if (e.kind == "modal") modals.push_back(e.text);
    EXPECT_EQ(modals, (std::vector<QString>{"RotateDialog", "RotateDialog", "ShearDialog", "NewSize1", "NewSize1",
                                             "ListForm1"}));
}

TEST_F(ImageTransformTest, QuarterTurnSnapsTheWindowToThePicture) {
    frame().resize(1400, 1200);
    ChildFm1* w = openPattern(640, 480);
    const QString label = frame().statusText(1);
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(pixels(w).size(), QSize(480, 640));
    EXPECT_EQ(shown(w), QSize(480, 640));
    // The labels follow the turned picture, and its undo.
    EXPECT_EQ(frame().statusText(1), "640 x 480");
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    tools().click("ID_mnuUndo");
    EXPECT_EQ(pixels(w).size(), QSize(640, 480));
    EXPECT_EQ(frame().statusText(1), label);
}

TEST_F(ImageTransformTest, ResizeShowsTheNewSizeInTheLabels) {
    ChildFm1* w = openPattern(640, 480);
    answerResize("320");
    tools().click("ID_Resize");
    EXPECT_EQ(pixels(w).size(), QSize(320, 240));
    EXPECT_EQ(frame().statusText(1), "240 x 320");
    EXPECT_EQ(shown(w), QSize(320, 240));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    EXPECT_TRUE(w->MODIFIED_FLG);
    // The same size again still takes a snapshot.
    answerResize("");
    tools().click("ID_Resize");
    EXPECT_EQ(w->undo.UNDO_COUNT, 2);
    // Resampled.
    answerResize("100", true, true);
    tools().click("ID_mnuResize");
    EXPECT_EQ(pixels(w).size(), QSize(100, 75));
}

TEST_F(ImageTransformTest, CancelInEachDialogChangesNothing) {
    ChildFm1* w = openPattern(120, 90);
    const QImage start = pixels(w).copy();
    answerAngle(4500, true, false);
    w->mnuImageRotateAngle_Click();
    answerAngle(2000, true, false);
    w->mnuImageShear_Click();
    answerResize("60", false);
    w->mnuImageResize_Click();
    // The resize dialog's close box is Cancel too.
    dialogs->answerModal([](QDialog& d) {
        d.show();
        d.close();
        return d.result();
    });
    w->mnuImageResize_Click();
    EXPECT_TRUE(samePixels(pixels(w), start));
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(w->Image1->AutoRepaint());
}

TEST_F(ImageTransformTest, WithUndoShutOffTheTransformsWriteNoSnapshot) {
    G().UNDOOFF_FLG = true;
    ChildFm1* w = openPattern(40, 30);
    w->mnuImageFlip_Click();
    w->mnuImageRotate90_Click();
    answerAngle(3000, true, true);
    w->mnuImageRotateAngle_Click();
    answerAngle(1500, false, true);
    w->mnuImageShear_Click();
    answerResize("20");
    w->mnuImageResize_Click();
    EXPECT_EQ(pixels(w).width(), 20);
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_TRUE(w->MODIFIED_FLG);
}

TEST_F(ImageTransformTest, RotateDialogStartsAtZeroWithTheThemeFillOrWhiteAfterAShear) {
    G().SELWINBACK_COLOR = rgbColor(10, 90, 200);
    ChildFm1* w = openPattern(50, 40);
    w->Form_Activate();
    Shown shown;
    answerAngle(2000, true, true, &shown);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(shown.angle, 0);
    EXPECT_EQ(shown.fill, rgbColor(10, 90, 200));
    EXPECT_TRUE(shown.preview);
    // The turned picture's corners take that fill.
    EXPECT_EQ(px(w, 0, 0), qRgb(10, 90, 200));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);

    answerAngle(1000, true, true, &shown);
    w->mnuImageShear_Click();
    EXPECT_EQ(shown.fill, 0xFFFFFF);
    answerAngle(0, true, true, &shown);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(shown.angle, 0);
    EXPECT_EQ(shown.fill, 0xFFFFFF);
    // The next activation sets the theme's fill again.
    w->Form_Activate();
    answerAngle(0, true, false, &shown);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(shown.fill, rgbColor(10, 90, 200));
}

TEST_F(ImageTransformTest, AnAngleAndItsResizeChoice) {
    ChildFm1* w = openPattern(100, 60);
    answerAngle(4500, true, true);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(pixels(w).size(), ops::geometrySize({100, 60}, ops::GeometryOp::rotate(4500, true, 0)));
    answerAngle(-1000, false, true);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(pixels(w).size(), ops::geometrySize({100, 60}, ops::GeometryOp::rotate(4500, true, 0)));
    ChildFm1* v = openPattern(100, 60, "v.png");
    answerAngle(4500, false, true);
    v->mnuImageShear_Click();
    EXPECT_EQ(pixels(v).size(), QSize(100, 160));
}

TEST_F(ImageTransformTest, ARefusedOversizeResizeReportsAndChangesNothing) {
    ChildFm1* w = openPattern(64, 48);
    const QImage start = pixels(w).copy();
    ops::setGeometryBudget(64 * 48 * 8);
    answerResize("4000");
    w->mnuImageResize_Click();
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(dialogs->messageTexts().first(), "Kolvanex Imaging 20001\r" + imagingErrorText(20001));
    EXPECT_EQ(G().MSG_ANSWER, 1);
    EXPECT_TRUE(samePixels(pixels(w), start));
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_FALSE(w->MODIFIED_FLG);
}

TEST_F(ImageTransformTest, AWindowWithoutItsPictureGetsInvalidBitmapFromRotateAndShear) {
    ChildFm1* w = openPattern(20, 20);
    w->Image1->setBitmap(0);
    w->mnuImageFlip_Click();
    w->mnuImageRotate90_Click();
    w->mnuImageResize_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    w->mnuImageRotateAngle_Click();
    w->mnuImageShear_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList(2, "Kolvanex Imaging 20002\r" + imagingErrorText(20002)));
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
}

// ------------------------------------------------------------------------------------ computed off the window

// Counts the paints a widget gets.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A whole-picture transform is computed off the window thread, held here at a gate while the window is
// looked at: it repaints with the hourglass, and a command or a close that comes meanwhile is refused.
TEST_F(ImageTransformTest, TheWindowRepaintsAndRefusesCommandsWhileAWholePictureTurns) {
    ChildFm1* w = openPattern(64, 48);
    const QImage start = pixels(w).copy();
    const auto gate = std::make_shared<QSemaphore>(0);
    struct Seen {
        bool running = false, hourglass = false, painted = false, stayed = false;
    } seen;
    PaintCounter counter(vp(w));
    ChildFm1::setTransformHook([&, gate] {
        // On the worker: the window's thread looks while the transform waits.
        QMetaObject::invokeMethod(
            w,
            [&, gate] {
                seen.running = w->longWorkRunning();
                seen.hourglass = w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
                const int before = counter.paints;
                vp(w)->update();
                seen.painted = QTest::qWaitFor([&] { return counter.paints > before; }, 10000);
                tools().click("ID_Flip");
                tools().click("ID_Close");
                seen.stayed = !w->isUnloaded();
                gate->release();
            },
            Qt::QueuedConnection);
        // Bounded, so a window that never answers fails the test instead of hanging it.
        gate->tryAcquire(1, 20000);
    });
    tools().click("ID_mnuRotate90");
    ChildFm1::setTransformHook(nullptr);
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.hourglass);
    EXPECT_TRUE(seen.painted);
    EXPECT_TRUE(seen.stayed) << "the window stays while its picture turns";
    EXPECT_FALSE(w->longWorkRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
    // Turned once, not flipped by the command that came meanwhile.
    EXPECT_TRUE(samePixels(pixels(w), start.transformed(QTransform().rotate(90))));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // Afterwards the commands run again.
    tools().click("ID_Flip");
    EXPECT_TRUE(samePixels(pixels(w), start.transformed(QTransform().rotate(90)).mirrored(false, true)));
}

TEST_F(ImageTransformTest, AFailureOffTheWindowThreadIsReportedAndChangesNothing) {
    ChildFm1* w = openPattern(64, 48);
    const QImage start = pixels(w).copy();
    // The turned picture's bigger box is past the budget: the worker's transform refuses it.
    ops::setGeometryBudget(64 * 48 * 8);
    answerAngle(4500, true, true);
    w->mnuImageRotateAngle_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList("Kolvanex Imaging 20001\r" + imagingErrorText(20001)));
    EXPECT_TRUE(samePixels(pixels(w), start));
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_FALSE(w->longWorkRunning());
    EXPECT_TRUE(w->Image1->AutoRepaint());
}

// ------------------------------------------------------------------------------------------------ regions

TEST_F(ImageTransformTest, ARegionTurnsAroundItsCentreAndTheOldPixelsStay) {
    ChildFm1* w = openPattern(60, 40);
    const QImage start = pixels(w).copy();
    const QString labels = frame().statusText(1);
    const QSize windowSize = client(w);
    markRect(w, {10, 10}, {30, 20});
    ASSERT_EQ(box(w), QRect(10, 10, 20, 10));
    const int undoAfterMarking = w->undo.UNDO_COUNT;
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(box(w), QRect(15, 5, 10, 20));
    EXPECT_TRUE(w->Image1->RgnFrameShown());
    EXPECT_TRUE(w->MODIFIED_FLG);
    // The old pixels outside the new outline stay (the first transform copies).
    EXPECT_EQ(px(w, 10, 10), start.pixel(10, 10) | 0xff000000);
    EXPECT_EQ(px(w, 29, 19), start.pixel(29, 19) | 0xff000000);
    // Inside, the piece turned clockwise: its bottom-left pixel is the new top-left.
    EXPECT_EQ(px(w, 15, 5), start.pixel(10, 19) | 0xff000000);
    EXPECT_EQ(px(w, 24, 5), start.pixel(10, 10) | 0xff000000);
    // The backup holds what lies under the new region without the piece.
    EXPECT_TRUE(samePixels(w->Image2->bitmap().image(), start.copy(QRect(15, 5, 10, 20))));
    EXPECT_FALSE(w->Image3->bitmap().hasBitmap());
    EXPECT_EQ(w->undo.UNDO_COUNT, undoAfterMarking);
    // A second transform first puts back what lay under the first.
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(box(w), QRect(10, 10, 20, 10));
    EXPECT_EQ(px(w, 15, 5), start.pixel(15, 5) | 0xff000000);
    EXPECT_EQ(px(w, 10, 10), start.pixel(29, 19) | 0xff000000);
    tools().click("ID_mnuRotate90");
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(box(w), QRect(10, 10, 20, 10));
    EXPECT_TRUE(samePixels(pixels(w), start)) << "four turns bring back the start";
    EXPECT_EQ(client(w), windowSize);
    EXPECT_EQ(frame().statusText(1), labels);
    EXPECT_EQ(pixels(w).size(), QSize(60, 40));
}

// Each transform of a marked region is a step of its own: one Undo takes back the last, six the six.
TEST_F(ImageTransformTest, EachRegionTransformIsOneUndoStep) {
    ChildFm1* w = openPattern(60, 40);
    const QImage start = pixels(w).copy();
    markRect(w, {10, 10}, {40, 30});
    w->mnuImageFlip_Click();
    w->mnuImageReverse_Click();
    w->mnuImageRotate180_Click();
    answerResize("40");
    w->mnuImageResize_Click();
    EXPECT_EQ(box(w).size(), QSize(40, 27));
    answerAngle(3000, true, true);
    w->mnuImageRotateAngle_Click();
    const QImage beforeShear = pixels(w).copy();
    answerAngle(1500, true, true);
    w->mnuImageShear_Click();
    EXPECT_FALSE(samePixels(pixels(w), start));
    tools().click("ID_mnuUndo");
    EXPECT_TRUE(samePixels(pixels(w), beforeShear)) << "the shear alone taken back";
    for (int i = 0; i < 5; ++i)
        tools().click("ID_mnuUndo");
    EXPECT_TRUE(samePixels(pixels(w), start));
}

TEST_F(ImageTransformTest, ARegionAtTheEdgeTurnedStaysInsideThePicture) {
    ChildFm1* w = openPattern(60, 40);
    markRect(w, {0, 30}, {40, 40});
    ASSERT_EQ(box(w), QRect(0, 30, 40, 10));
    w->mnuImageRotate90_Click();
    EXPECT_TRUE(QRect(0, 0, 60, 40).contains(box(w)));
    EXPECT_EQ(box(w), QRect(15, 15, 10, 25));
    EXPECT_EQ(pixels(w).size(), QSize(60, 40));
    // A region resized far beyond the picture is clipped too.
    answerResize("500");
    w->mnuImageResize_Click();
    EXPECT_TRUE(QRect(0, 0, 60, 40).contains(box(w)));
}

TEST_F(ImageTransformTest, AFailedRegionTransformPutsEverythingBack) {
    ChildFm1* w = openPattern(60, 40);
    markRect(w, {10, 10}, {30, 20});
    w->mnuImageRotate90_Click();
    const QImage before = pixels(w).copy();
    const QRect region = box(w);
    const QImage backup = w->Image2->bitmap().image().copy();
    ops::setGeometryBudget(16);
    w->mnuImageFlip_Click();
    EXPECT_TRUE(samePixels(pixels(w), before));
    EXPECT_EQ(box(w), region);
    EXPECT_TRUE(samePixels(w->Image2->bitmap().image(), backup));
    EXPECT_TRUE(w->Image1->RgnFrameShown());
    EXPECT_FALSE(w->Image3->bitmap().hasBitmap());
}

// ---------------------------------------------------------------------------------------------- underlay

TEST_F(ImageTransformTest, UnderlayStretchChangesTheChosenWindow) {
    ChildFm1* a = openPattern(30, 20, "a.png");
    ChildFm1* b = openPattern(30, 20, "b.png");
    const QImage aStart = pixels(a).copy(), bStart = pixels(b).copy();
    // From b, laid under a.
    recordList(0);
    QStringList effects; // the second list, as the user reads it
    dialogs->answerModal([&](QDialog& dlg) {
        auto* d = qobject_cast<ListForm1*>(&dlg);
        if (!d) return int(QDialog::Rejected);
        for (int i = 0; i < d->List1->count(); ++i)
            effects << d->List1->item(i)->text();
        d->show();
        d->List1->setCurrentRow(1);
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        return d->result();
    });
    b->mnuImageEffectsUnderlay_Click();
    EXPECT_EQ(listEntries, QStringList({path("a.png"), path("b.png")}));
    EXPECT_EQ(effects, QStringList({"Tile", "Stretch"}));
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 30; x += 4) {
            const QRgb c = aStart.pixel(x, y), u = bStart.pixel(x, y);
            auto m = [](int p, int q) { return int(std::lround(p * q / 255.0)); };
            EXPECT_EQ(px(a, x, y), qRgb(m(qRed(c), qRed(u)), m(qGreen(c), qGreen(u)), m(qBlue(c), qBlue(u))));
        }
    EXPECT_TRUE(a->MODIFIED_FLG);
    EXPECT_EQ(a->undo.UNDO_COUNT, 1);
    EXPECT_FALSE(b->MODIFIED_FLG);
    EXPECT_EQ(b->undo.UNDO_COUNT, 0);
    EXPECT_TRUE(samePixels(pixels(b), bStart));
    EXPECT_EQ(frame().ActiveForm(), a);
    EXPECT_TRUE(a->Image1->AutoRepaint());
}

TEST_F(ImageTransformTest, UnderlayCancelledInEitherListChangesNothing) {
    ChildFm1* a = openPattern(30, 20, "a.png");
    ChildFm1* b = openPattern(30, 20, "b.png");
    const QImage aStart = pixels(a).copy();
    answerList(-1);
    b->mnuImageEffectsUnderlay_Click();
    answerList(0);
    answerList(-1);
    b->mnuImageEffectsUnderlay_Click();
    EXPECT_TRUE(samePixels(pixels(a), aStart));
    EXPECT_EQ(a->undo.UNDO_COUNT + b->undo.UNDO_COUNT, 0);
    EXPECT_FALSE(a->MODIFIED_FLG || b->MODIFIED_FLG);
    EXPECT_TRUE(b->findChildren<ListForm1*>().isEmpty()) << "the list is unloaded";
}

TEST_F(ImageTransformTest, UnderlayOffersPictureWindowsByTitleWhateverTheyHold) {
    ChildFm1* a = openPattern(30, 20, "a;b.png");
    kvtest::writeFile(path("page.txt"), "text");
    open(path("page.txt"), true);
    ChildFm1* c = openPattern(30, 20, "c.png");
    ChildFm1* d = openPattern(16, 16, "d.png");
    const QImage aStart = pixels(a).copy(), cStart = pixels(c).copy();
    // From d: the second entry is c (the document window is not offered).
    recordList(1);
    answerList(0);
    d->mnuImageEffectsUnderlay_Click();
    EXPECT_EQ(listEntries, QStringList({path("a;b.png"), path("c.png"), path("d.png")}));
    EXPECT_FALSE(samePixels(pixels(c), cStart));
    EXPECT_TRUE(samePixels(pixels(a), aStart));
    EXPECT_EQ(frame().ActiveForm(), c);
    // The title holding ";" maps to its own window.
    recordList(0);
    answerList(0);
    d->mnuImageEffectsUnderlay_Click();
    EXPECT_FALSE(samePixels(pixels(a), aStart));
}

TEST_F(ImageTransformTest, UnderlayLeavesARegionBackupAndALoneWindowTakesItsOwnCopy) {
    ChildFm1* a = openPattern(30, 20, "a.png");
    markRect(a, {5, 5}, {15, 15});
    const QImage backup = a->Image2->bitmap().image().copy();
    const QImage start = pixels(a).copy();
    answerList(0);
    answerList(0);
    a->mnuImageEffectsUnderlay_Click();
    ASSERT_TRUE(a->Image2->bitmap().hasBitmap());
    EXPECT_TRUE(samePixels(a->Image2->bitmap().image(), backup));
    // Only the region changed: a picture under itself darkens it there.
    EXPECT_EQ(px(a, 0, 0), start.pixel(0, 0) | 0xff000000);
    EXPECT_NE(px(a, 8, 8), start.pixel(8, 8) | 0xff000000);
    EXPECT_TRUE(a->MODIFIED_FLG);
}

// ------------------------------------------------------------------------------------------- user road

TEST_F(ImageTransformTest, APersonTurnsAFaceAndHalvesThePictureThenUndoesBoth) {
    ChildFm1* w = openPattern(200, 150);
    const QImage start = pixels(w).copy();
    markRect(w, {60, 40}, {120, 80});
    tools().click("ID_mnuRotate90");
    EXPECT_EQ(box(w), QRect(70, 30, 40, 60));
    const QImage turned = pixels(w).copy();
    // A click beside the region drops it and keeps the turned piece; then the whole picture to half its
    // width, proportions kept.
    click(w, {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(w->Image1->HasRgn());
    dialogs->answerModal([](QDialog& shown) {
        auto* d = qobject_cast<NewSize1*>(&shown);
        if (!d) return int(QDialog::Rejected);
        d->show();
        QApplication::processEvents();
        // The width's scroll bar one large step down with the keypad, then Enter.
        d->SCWeight1->setFocus();
        QTest::keyClick(d->SCWeight1, Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(d->SCWeight1, Qt::Key_Return);
        return d->result();
    });
    tools().click("ID_Resize");
    EXPECT_EQ(pixels(w).size(), QSize(100, 75));
    EXPECT_EQ(frame().statusText(1), "75 x 100");
    tools().click("ID_mnuUndo");
    EXPECT_TRUE(samePixels(pixels(w), turned));
    tools().click("ID_mnuUndo");
    EXPECT_TRUE(samePixels(pixels(w), start));
}

} // namespace
