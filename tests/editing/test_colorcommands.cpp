// The Color, Effects and Spatial Filters commands of the picture window, reached through the frame's
// tool ids on real picture files, with the scripted responder answering their dialogs.
#include "editor/editingtest.h"

#include "editing/listform1.h"

#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/sliderbox.h"
#include "core/globals.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace kvtest {
namespace {

// Fixture for the colour command tests: each test opens picture files through the frame and
// scripts the answers to the boxes those commands show.
class ColorCommandsTest : public EditingTest {
  protected:
    // The injected error and the two flags in G() live outside the test. A test that set
    // UNDOOFF_FLG or BOLDFONT_FLG, or left an error injected, would otherwise pass it on to the
    // next test, so all three are reset before the base teardown.
    void TearDown() override {
        ChildFm1::injectOperationError(0);
        G().BOLDFONT_FLG = false;
        G().UNDOOFF_FLG = false;
        EditingTest::TearDown();
    }
    // EXPECT_NE only records the failure and still returns the null window, so callers that go on
    // to use the window need their own ASSERT_NE.
    ChildFm1* openPattern(const QString& name = QStringLiteral("colours.png")) {
        ChildFm1* w = openPicture(patterned(name));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Answers the next processing dialog: the handler may set values; OK unless it says otherwise.
    void answerDialog(std::function<void(ImagingProcessDialog&)> set = {}, bool ok = true) {
        // The handler runs later, when the command opens its dialog, so set and ok are captured by
        // value. The reference dynamic_cast throws std::bad_cast if that modal is not an
        // ImagingProcessDialog. With no setter the dialog's own defaults are accepted.
        dialogs->answerModal([set, ok](QDialog& d) {
            auto& p = dynamic_cast<ImagingProcessDialog&>(d);
            if (set) set(p);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // The boxes the user answers: every request but the waits of the work.
    std::vector<dialogs::ScriptedResponder::Event> boxes() const {
        // Drops only "wait" events, so message, modal and colour boxes all count; a command that
        // merely shows a wait box still gives an empty list.
        std::vector<dialogs::ScriptedResponder::Event> out;
        for (const auto& e : dialogs->events())
            if (e.kind != QLatin1String("wait")) out.push_back(e);
        return out;
    }
    // Only "modal" events, so a message or colour box shown beside a processing dialog does not
    // change the count.
    std::vector<dialogs::ScriptedResponder::Event> modals() const {
        std::vector<dialogs::ScriptedResponder::Event> out;
        for (const auto& e : dialogs->events())
            if (e.kind == QLatin1String("modal")) out.push_back(e);
        return out;
    }
};

// One tool id per row. Two ids may open the same dialog title, for example the Brightness pair,
// whose values have opposite signs.
struct DialogRow {
    const char* id;
    const char* title;                                   // of the dialog the command shows
    std::function<void(ImagingProcessDialog&)> choose;   // values that change the picture
};

// Built once as a function-local static. The value helper turns a control name and number into a
// setter for the dialog's slider box of that name. Rows with an empty chooser accept the dialog's
// defaults, which the first test still expects to change the picture.
const std::vector<DialogRow>& dialogRows() {
    auto value = [](const char* name, int v) {
        return [name, v](ImagingProcessDialog& d) { d.value(QString::fromLatin1(name))->setValue(v); };
    };
    static const std::vector<DialogRow> rows = {
        {"ID_Brightness", "Brightness", value("Value", 300)},
        {"ID_mnuBrightness", "Brightness", value("Value", -300)},
        {"ID_Contrast", "Contrast", value("Value", 400)},
        {"ID_mnuContrast", "Contrast", value("Value", -400)},
        {"ID_mnuHistogramContrast", "Histogram Contrast", value("Value", 500)},
        {"ID_mnuHue", "Hue", value("Value", 120)},
        {"ID_mnuSaturation", "Saturation", value("Value", -800)},
        {"ID_mnuIntensityDetect", "Intensity Detect", value("Low", 100)},
        {"ID_mnuGammaCorrect", "Gamma Correct", value("Green", 250)},
        {"ID_mnuHalfTone", "HalfTone", {}},
        {"ID_mnuResolution", "Color Resolution",
         [](ImagingProcessDialog& d) { d.choice(QStringLiteral("Bits"))->setCurrentIndex(1); }},
        {"ID_mnuAverage", "Average", value("Value", 5)},
        {"ID_mnuMedian", "Median", value("Value", 3)},
        {"ID_mnuMosiac", "Mosaic", value("Value", 6)},
        {"ID_mnuPosterize", "Posterize", value("Value", 3)},
        {"ID_mnuSharpen", "Sharpen", value("Value", 700)},
        {"ID_mnuEmboss", "Emboss", value("Depth", 300)},
        {"ID_mnuNoise", "Noise Addition", value("Range", 200)},
        {"ID_mnuGradient", "Gradient Filter", {}},
        {"ID_mnuLaplacian", "Laplacian Filter", {}},
        {"ID_mnuSorbel", "Sobel Filter", {}},
        {"ID_mnuPrewitt", "Prewitt Filter", {}},
        {"ID_mnuShift", "Shift and Difference Filter", {}},
        {"ID_mnuLineSegment", "Line Segment Filter", {}},
    };
    return rows;
}

// Example row: ID_Brightness with Value 300 must show exactly one modal titled "Brightness",
// change the pixels, set MODIFIED_FLG, leave one undo step and show no message.
TEST_F(ColorCommandsTest, EachDialogIdChangesMarksAndTakesOneSnapshot) {
    for (const DialogRow& row : dialogRows()) {
        // Each row gets its own file named after its id, so every command starts on an unmodified
        // picture with no undo steps.
        ChildFm1* w = openPattern(QStringLiteral("%1.png").arg(QLatin1String(row.id)));
        ASSERT_NE(w, nullptr);
        // A deep copy, so the comparison after the command is with the picture as it was.
        const QImage before = pixels(w).copy();
        dialogs->clear();
        answerDialog(row.choose);
        tools().click(QString::fromLatin1(row.id));
        const auto shown = modals();
        ASSERT_EQ(shown.size(), 1u) << row.id;
        EXPECT_EQ(shown[0].title, QString::fromLatin1(row.title)) << row.id;
        EXPECT_FALSE(samePixels(pixels(w), before)) << row.id;
        EXPECT_TRUE(w->MODIFIED_FLG) << row.id;
        EXPECT_EQ(w->undo.UNDO_COUNT, 1) << row.id;
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << row.id;
        EXPECT_EQ(w->LEADDlg1.Bitmap, 0) << row.id << " gives the dialog no bitmap afterwards";
        // Without this, closing a modified picture would ask to save, and that box has no scripted
        // answer.
        w->MODIFIED_FLG = false; // closes without asking
        w->mnuFileClose_Click();
    }
}

// A single picture serves every row, because a cancel must leave it exactly as it was.
TEST_F(ColorCommandsTest, CancelInEachDialogLeavesEverything) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    // The dialogs ask for their undo step even with undo shut off; a cancel asks for nothing.
    G().UNDOOFF_FLG = true;
    for (const DialogRow& row : dialogRows()) {
        dialogs->clear();
        answerDialog(row.choose, false);
        tools().click(QString::fromLatin1(row.id));
        EXPECT_EQ(modals().size(), 1u) << row.id;
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << row.id;
        // SAVEUNDO_FLG is checked too, so a cancel leaves no undo request pending.
        EXPECT_EQ(w->undo.UNDO_COUNT, 0) << row.id;
        EXPECT_EQ(w->SAVEUNDO_FLG, 0) << row.id;
        EXPECT_EQ(pixels(w), before) << row.id;
        EXPECT_FALSE(w->MODIFIED_FLG) << row.id;
    }
    // OK with undo shut off still takes the snapshot.
    answerDialog([](ImagingProcessDialog& d) { d.value(QStringLiteral("Value"))->setValue(200); });
    // Even with UNDOOFF_FLG still set, the accepted Contrast dialog takes one step.
    tools().click(QStringLiteral("ID_Contrast"));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
}

// A long picture command runs off the window thread while a wait box names it: the window's event loop
// turns (a timer ticks, the window repaints) and commands meanwhile are refused; Cancel pressed in the box
// leaves the picture, its undo steps and its changed state as they were. The work is held at its start
// until the box has been looked at, so the Cancel comes while it runs however fast the machine is.
TEST_F(ColorCommandsTest, CancelInTheWaitBoxLeavesThePictureAsItWas) {
    // Each row gives a command, the text its wait box must show, and the answers to any dialogs
    // that come before the work starts.
    struct Row {
        const char* id;
        const char* shown; // the wait box's text
        std::function<void()> answer;
    };
    const std::vector<Row> rows = {
        {"ID_mnuMedian", "Processing Picture - Median",
         [&] { answerDialog([](ImagingProcessDialog& d) { d.value(QStringLiteral("Value"))->setValue(64); }); }},
        {"ID_mnuGrayScale", "Processing Picture - Gray Scale", {}},
        {"ID_mnuRotate90", "Processing Picture - Rotate", {}},
        // The picture laid under itself (the lone window is the first entry), tiled.
        {"ID_mnuUnderlay", "Processing Picture - Underlay", [&] {
             // Underlay shows two list forms. Each handler picks the first row and presses OK; any
             // other modal is rejected.
             for (int list = 0; list < 2; ++list)
                 dialogs->answerModal([](QDialog& d) {
                     auto* l = qobject_cast<ListForm1*>(&d);
                     if (!l) return int(QDialog::Rejected);
                     l->List1->setCurrentRow(0);
                     l->OKBtn_Click();
                     return l->result();
                 });
         }},
    };
    // A large picture, at 1600 by 1200.
    ChildFm1* w = openPicture(patterned(QStringLiteral("big.png"), 1600, 1200));
    ASSERT_NE(w, nullptr);
    const QImage before = pixels(w).copy();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        dialogs->clear();
        auto gate = std::make_shared<QSemaphore>(0);
        ChildFm1::setTransformHook([gate] { gate->tryAcquire(1, 20000); });
        // Filled by reference inside the wait handler and checked only after the click returns.
        struct Seen {
            QString text;
            bool running = false, ticked = false, refused = false;
        } seen;
        if (row.answer) row.answer();
        // This runs while the wait box is up and the worker is still held at its start.
        dialogs->answerWait([&](QDialog& box) {
            auto* label = box.findChild<QLabel*>(QStringLiteral("WaitLabel"));
            seen.text = label ? label->text() : QString();
            seen.running = w->longWorkRunning();
            int ticks = 0;
            // A zero-interval timer ticks once for each turn of the event loop. qWaitFor processes
            // events until three ticks have come, or 10 s have passed.
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
            tick.start(0);
            seen.ticked = QTest::qWaitFor([&] { return ticks >= 3; }, 10000);
            // Another command meanwhile is refused.
            tools().click(QStringLiteral("ID_Invert"));
            // The worker is held and cannot have touched the pixels, so any change here could only
            // come from Invert.
            seen.refused = samePixels(pixels(w), before);
            // Cancel is pressed before the gate opens. With these two steps swapped, the work
            // could finish before the cancel reaches it.
            if (auto* cancel = box.findChild<QPushButton*>(QStringLiteral("CancelBtn")))
                QTest::mouseClick(cancel, Qt::LeftButton);
            gate->release();
            return int(QDialog::Accepted);
        });
        // Returns only after the command has ended, with the wait handler having run inside it.
        tools().click(QString::fromLatin1(row.id));
        ChildFm1::setTransformHook(nullptr);
        EXPECT_EQ(seen.text, QString::fromLatin1(row.shown));
        EXPECT_TRUE(seen.running);
        EXPECT_TRUE(seen.ticked) << "the event loop turned while the work ran";
        EXPECT_TRUE(seen.refused);
        // Besides the pixels, the undo steps, the pending undo request, the modified flag,
        // repainting and the cursor must all be as they were before the command.
        EXPECT_TRUE(samePixels(pixels(w), before));
        EXPECT_EQ(w->undo.UNDO_COUNT, 0);
        EXPECT_EQ(w->SAVEUNDO_FLG, 0);
        EXPECT_FALSE(w->MODIFIED_FLG);
        EXPECT_FALSE(w->longWorkRunning());
        EXPECT_TRUE(w->Image1->AutoRepaint());
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor)) << "the pointer is back";
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    }
    // Not cancelled, the same command changes the picture.
    dialogs->clear();
    // No hook and no wait handler are set here, so the work runs straight through and leaves one
    // step. The cancelled rows left none.
    tools().click(QStringLiteral("ID_mnuGrayScale"));
    EXPECT_FALSE(samePixels(pixels(w), before));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
}

TEST_F(ColorCommandsTest, DirectCommandsChangeWithoutADialog) {
    struct Row {
        const char* id;
        // The bit depth the picture has after the command: GrayScale leaves 8, every other row
        // keeps 24.
        int bitsAfter;
    };
    const Row rows[] = {
        {"ID_mnuGrayScale", 8},        {"ID_mnuHistogramEqualize", 24}, {"ID_mnuStretchIntensity", 24},
        {"ID_Invert", 24},             {"ID_mnuInvert", 24},            {"ID_mnuEnhanceEdges", 24},
    };
    for (const Row& r : rows) {
        // A low-contrast picture, so stretching and equalising have work to do.
        QImage img = pattern(120, 90);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                img.setPixel(x, y, qRgb(60 + qRed(c) / 4, 60 + qGreen(c) / 4, 60 + qBlue(c) / 4));
            }
        const QString file = path(QStringLiteral("%1.png").arg(QLatin1String(r.id)));
        ASSERT_TRUE(img.save(file));
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        const QImage before = pixels(w).copy();
        dialogs->clear();
        tools().click(QString::fromLatin1(r.id));
        // boxes() leaves out waits, so a wait box is allowed here but no dialog or message.
        EXPECT_TRUE(boxes().empty()) << r.id;
        EXPECT_FALSE(samePixels(pixels(w), before)) << r.id;
        EXPECT_EQ(w->Image1->BitmapBits(), r.bitsAfter) << r.id;
        EXPECT_TRUE(w->MODIFIED_FLG) << r.id;
        EXPECT_EQ(w->undo.UNDO_COUNT, 1) << r.id;
        w->MODIFIED_FLG = false;
        w->mnuFileClose_Click();
    }
}

TEST_F(ColorCommandsTest, InvertTwiceGivesTheBytesBackAndUndoToo) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    tools().click(QStringLiteral("ID_Invert"));
    // Example: a red channel of 200 at (3,4) must become 55.
    EXPECT_EQ(qRed(pixels(w).pixel(3, 4)), 255 - qRed(before.pixel(3, 4)));
    tools().click(QStringLiteral("ID_mnuInvert"));
    EXPECT_EQ(pixels(w), before);
    // Two undos return the original picture, so each invert took a step of its own.
    w->mnuEditUndo_Click();
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), before);
}

TEST_F(ColorCommandsTest, CountShowsItsMessageAndChangesNothing) {
    // White, black, white: two distinct colours, which the message reports with its two spaces.
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(255, 255, 255));
    const QString file = path("three.png");
    ASSERT_TRUE(img.save(file));
    ChildFm1* w = openPicture(file);
    // Run once with the window unmodified and once modified: counting never changes the flag
    // either way.
    for (bool modified : {false, true}) {
        w->MODIFIED_FLG = modified;
        dialogs->clear();
        dialogs->answerMessage(dialogs::AnswerOK);
        G().MSG_ANSWER = 0;
        tools().click(QStringLiteral("ID_mnuCountUniqueColors"));
        EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Bitmap contains  2 Unique Colors")});
        EXPECT_EQ(G().MSG_ANSWER, dialogs::AnswerOK);
        EXPECT_EQ(w->MODIFIED_FLG, modified);
        EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    }
}

// Answers like the scripted responder, first taking what the picture window shows while the box is up.
class WatchingResponder : public dialogs::ScriptedResponder {
  public:
    explicit WatchingResponder(ChildFm1* w) : m_window(w) {}
    // The viewport is grabbed before answering, so the grab shows the window while the box is
    // still up.
    int message(const dialogs::MessageRequest& r) override {
        QWidget* view = m_window->Image1->viewport();
        // Converted so pixels compare directly with qRgb values.
        shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        autoRepaint = m_window->Image1->AutoRepaint();
        return ScriptedResponder::message(r);
    }
    QImage shown;
    bool autoRepaint = false;

  private:
    // Not owned; the window must outlive the responder.
    ChildFm1* m_window;
};

TEST_F(ColorCommandsTest, TheCountBoxStandsOverThePictureAsItIsNow) {
    // At full size and stretched into the window (shown reduced, from a scaled copy).
    for (const char* view : {"", "ID_mnuStretch"}) {
        SCOPED_TRACE(view);
        // The file name takes the view id, so each pass opens a fresh picture.
        ChildFm1* w = openPicture(patterned(QStringLiteral("count%1.png").arg(QLatin1String(view)), 1600, 1200));
        ASSERT_NE(w, nullptr);
        if (*view) tools().click(QString::fromLatin1(view));
        // Lets the stretch take effect in the window before the fill.
        QApplication::processEvents();
        dialogs->answerColor({true, 0x0000FF}); // red as 0x00BBGGRR
        // With nothing marked, the fill covers the whole picture, so any point of the view,
        // stretched or not, must show red.
        tools().click(QStringLiteral("ID_mnuFill"));
        ASSERT_EQ(pixels(w).pixel(0, 0), qRgb(255, 0, 0));
        // The count box is answered by watching, whose messageTexts then hold its text.
        WatchingResponder watching(w);
        tools().click(QStringLiteral("ID_mnuCountUniqueColors"));
        EXPECT_EQ(watching.messageTexts(), QStringList{QStringLiteral("Bitmap contains  1 Unique Colors")});
        EXPECT_TRUE(watching.autoRepaint) << "the picture repaints while the box is up";
        ASSERT_FALSE(watching.shown.isNull());
        // The whole picture is red, so the middle of the grab is red at any scale.
        const QPoint middle(watching.shown.width() / 2, watching.shown.height() / 2);
        EXPECT_EQ(watching.shown.pixel(middle), qRgb(255, 0, 0));
    }
}

TEST_F(ColorCommandsTest, FillCancelsSilentlyAndFillsOnlyTheMarkedEllipse) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    // Declining the colour box must end the command without a message or any change.
    dialogs->answerColor({false, 0});
    tools().click(QStringLiteral("ID_mnuFill"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(pixels(w), before);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);

    w->mnuEditSelectCircle_Click();
    // Marks an ellipse inside the box from (20,20) to (80,60).
    drag(w, {{20, 20}, {80, 60}});
    ASSERT_TRUE(w->Image1->HasRgn());
    // Counted after the marking, which already took its own step.
    const int snapshots = w->undo.UNDO_COUNT;
    dialogs->clear();
    dialogs->answerColor({true, 0x0000FF}); // red as 0x00BBGGRR
    tools().click(QStringLiteral("ID_mnuFill"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, "color");
    EXPECT_EQ(boxes()[0].title, "Fill Color");
    // The marking's step holds the picture before the fill: no second step of the same picture.
    EXPECT_EQ(w->undo.UNDO_COUNT, snapshots);
    EXPECT_TRUE(w->MODIFIED_FLG);
    const QImage after = pixels(w);
    // Inside the region every pixel must be red, and outside it every pixel unchanged. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (w->Image1->IsPtInRgn(x, y))
                ASSERT_EQ(after.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
            else
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
        }
    // The next fill starts on the colour chosen last.
    dialogs->clear();
    dialogs->answerColor({false, 0});
    tools().click(QStringLiteral("ID_mnuFill"));
    // The colour box opens on 0x0000FF, the colour chosen in the fill before.
    EXPECT_EQ(dialogs->events()[0].style, 0x0000FF);
}

TEST_F(ColorCommandsTest, AFailingOperationReportsAndEndsTheBracket) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    // Static; TearDown puts it back to 0.
    ChildFm1::injectOperationError(IMG_ERR_NO_MEMORY);
    answerDialog([](ImagingProcessDialog& d) { d.value(QStringLiteral("Value"))->setValue(300); });
    dialogs->answerMessage(dialogs::AnswerOK);
    tools().click(QStringLiteral("ID_Brightness"));
    // Code 20001 comes with the memory error. Afterwards the picture, the modified flag,
    // repainting and the pointer must all be as before.
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{QStringLiteral("Kolvanex Imaging 20001\rNot enough memory available")});
    EXPECT_EQ(pixels(w), before);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_TRUE(w->Image1->AutoRepaint());
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor)) << "the pointer is back";

    // Invert reports too; the direct commands end their bracket quietly.
    dialogs->clear();
    // Injected again before each of the two commands.
    ChildFm1::injectOperationError(IMG_ERR_GENERAL);
    tools().click(QStringLiteral("ID_Invert"));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Kolvanex Imaging 20000\rGeneral failure")});
    dialogs->clear();
    ChildFm1::injectOperationError(IMG_ERR_GENERAL);
    tools().click(QStringLiteral("ID_mnuGrayScale"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(w->Image1->AutoRepaint());
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(pixels(w), before);
    EXPECT_FALSE(w->MODIFIED_FLG);
}

TEST_F(ColorCommandsTest, AWindowWithoutAPictureGets20002) {
    ChildFm1* w = openPattern();
    // Clearing the bitmap leaves the window with no picture, and the error is reported before any
    // dialog opens.
    w->Image1->bitmap().setBitmap(0);
    dialogs->answerMessage(dialogs::AnswerOK);
    tools().click(QStringLiteral("ID_mnuHue"));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("Kolvanex Imaging 20002\rInvalid bitmap handle")});
    EXPECT_TRUE(modals().empty());
}

TEST_F(ColorCommandsTest, GammaThenUndoGivesTheOriginalBytes) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    // Changing only Red is enough to change the pixels.
    answerDialog([](ImagingProcessDialog& d) { d.value(QStringLiteral("Red"))->setValue(220); });
    tools().click(QStringLiteral("ID_mnuGammaCorrect"));
    EXPECT_FALSE(samePixels(pixels(w), before));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), before);
    // OK without a change still takes a snapshot and marks the picture.
    w->MODIFIED_FLG = false;
    // No setter, so the dialog's defaults are accepted; the test expects the pixels unchanged but
    // the picture marked and holding one step.
    answerDialog();
    tools().click(QStringLiteral("ID_mnuGammaCorrect"));
    EXPECT_EQ(pixels(w), before);
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
}

TEST_F(ColorCommandsTest, EnhanceEdgesKeepsTheRegionBackup) {
    ChildFm1* w = openPattern();
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {60, 50}});
    // After a rectangle marking, Image2 holds a copy of the marked area.
    ASSERT_TRUE(w->Image2->bitmap().hasBitmap());
    const QImage backup = w->Image2->bitmap().image().copy();
    const QImage before = pixels(w).copy();
    tools().click(QStringLiteral("ID_mnuEnhanceEdges"));
    ASSERT_TRUE(w->Image2->bitmap().hasBitmap());
    EXPECT_EQ(w->Image2->bitmap().image(), backup);
    // Only the marked rectangle changed.
    EXPECT_EQ(pixels(w).pixel(5, 5), before.pixel(5, 5));
    // The drag from (20,20) to (60,50) marks the area at x 20, y 20, 40 wide and 30 high.
    EXPECT_NE(pixels(w).copy(20, 20, 40, 30), before.copy(20, 20, 40, 30));
}

TEST_F(ColorCommandsTest, RedEyeFillsTheCircleJustMarked) {
    ChildFm1* w = openPattern();
    // The test expects the red-eye command to turn the magnifier off before anything else.
    w->MagnifyingGlass();
    ASSERT_TRUE(w->MAGGLASS_FLG);
    tools().click(QStringLiteral("ID_mnuRemoveRedEye"));
    EXPECT_FALSE(w->MAGGLASS_FLG) << "the magnifier goes off first";
    EXPECT_EQ(w->REDEYE_FLG, -1);
    EXPECT_EQ(w->SELECT_KIND, 2);
    const QImage before = pixels(w).copy();
    // A plain right click does nothing: the mode waits for a marking.
    click(w, {30, 30}, Qt::RightButton);
    EXPECT_EQ(w->REDEYE_FLG, -1);
    EXPECT_TRUE(dialogs->events().empty());

    // 0x202020 has the same byte in each position, so it is the same grey in either byte order.
    dialogs->answerColor({true, 0x202020});
    const int snapshots = w->undo.UNDO_COUNT;
    // Marking the circle opens the colour box and fills straight away.
    drag(w, {{40, 30}, {70, 60}});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Fill Color");
    // The marking's own step, which the fill takes as its own (the picture unchanged between).
    EXPECT_EQ(w->undo.UNDO_COUNT, snapshots + 1);
    EXPECT_EQ(w->REDEYE_FLG, 0);
    EXPECT_EQ(w->SELECT_KIND, 0);
    EXPECT_TRUE(w->MODIFIED_FLG);
    // (55,45) is the centre of the ellipse marked from (40,30) to (70,60); (41,31) sits in its
    // corner, outside the curve.
    EXPECT_EQ(pixels(w).pixel(55, 45), qRgb(0x20, 0x20, 0x20));
    EXPECT_EQ(pixels(w).pixel(41, 31), before.pixel(41, 31)) << "the ellipse's corner stays";
    EXPECT_EQ(pixels(w).pixel(10, 10), before.pixel(10, 10));
}

TEST_F(ColorCommandsTest, RedEyeCancelledFillsNothing) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    tools().click(QStringLiteral("ID_mnuRemoveRedEye"));
    dialogs->answerColor({false, 0});
    drag(w, {{40, 30}, {70, 60}});
    EXPECT_EQ(pixels(w), before);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_EQ(w->REDEYE_FLG, 0);
    EXPECT_EQ(w->SELECT_KIND, 0);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(ColorCommandsTest, BrightnessFollowsTheBoldOption) {
    ChildFm1* w = openPattern();
    for (bool bold : {true, false}) {
        G().BOLDFONT_FLG = bold;
        // Starts as the opposite of the expected value, so a handler that never ran fails the
        // check.
        bool seenBold = !bold;
        dialogs->answerModal([&](QDialog& d) {
            seenBold = d.font().bold();
            return int(QDialog::Rejected);
        });
        tools().click(QStringLiteral("ID_Brightness"));
        EXPECT_EQ(seenBold, bold);
    }
    (void)w;
}

TEST_F(ColorCommandsTest, HalfToneAndResolutionEndInTheNormalView) {
    ChildFm1* w = openPattern();
    w->mnuViewFit_Click();
    // The view is set to fit first, so the command can be seen putting it back to normal.
    ASSERT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_FIT);
    answerDialog();
    tools().click(QStringLiteral("ID_mnuHalfTone"));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_EQ(w->Image1->BitmapBits(), 1);
    w->mnuViewFit_Click();
    // The test expects the third entry of the Bits choice to give 8 bits.
    answerDialog([](ImagingProcessDialog& d) { d.choice(QStringLiteral("Bits"))->setCurrentIndex(2); });
    tools().click(QStringLiteral("ID_mnuResolution"));
    EXPECT_EQ(w->Image1->PaintSizeMode(), PAINTSIZE_NORMAL);
    EXPECT_EQ(w->Image1->BitmapBits(), 8);
}

// Called directly, not through a tool id; the command must show nothing and change nothing.
TEST_F(ColorCommandsTest, DespeckleDoesNothing) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    w->mnuImageEffectsDespeckle_Click();
    EXPECT_EQ(pixels(w), before);
    EXPECT_TRUE(dialogs->events().empty());
    EXPECT_FALSE(w->MODIFIED_FLG);
}

TEST_F(ColorCommandsTest, APersonBrightensWatchingThePreviewAndUndoes) {
    ChildFm1* w = openPattern();
    const QImage before = pixels(w).copy();
    dialogs->answerModal([](QDialog& d) {
        auto& p = dynamic_cast<ImagingProcessDialog&>(d);
        // Shown, so the key presses reach a visible, focusable slider.
        p.show();
        SliderBox* v = p.value(QStringLiteral("Value"));
        const QImage start = p.afterImage();
        // Page-up presses on the focused slider, as a user drags it.
        v->slider()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(v->slider(), Qt::Key_PageUp);
        EXPECT_EQ(v->value(), 300);
        // The preview at (10,10) must already be brighter than it was when the dialog opened,
        // before OK is pressed.
        EXPECT_GT(qGray(p.afterImage().pixel(10, 10)), qGray(start.pixel(10, 10)));
        QTest::mouseClick(p.OKBtn, Qt::LeftButton);
        // Returns the result the OK button set on the dialog.
        return p.result();
    });
    tools().click(QStringLiteral("ID_Brightness"));
    EXPECT_GT(qGray(pixels(w).pixel(10, 10)), qGray(before.pixel(10, 10)));
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), before);
}

} // namespace
} // namespace kvtest
