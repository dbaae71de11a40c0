// The new-picture dialog: its checks, the blank picture's window, capture mode and the gradient background.
#include "editor/editingtest.h"

#include "editing/newwin1.h"
#include "editing/newwin2.h"
#include "shownwhole.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/washpanel.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kv;

namespace kvtest {
namespace {

// Fixture driving the new-picture dialog through the frame's commands and reading the picture
// windows they open.
class NewWin1Test : public EditingTest {
  protected:
    void TearDown() override {
        // The grab refusal, the capture wait and the dialog's single instance are static, so each
        // is reset; deleting the instance makes the next test's File New build a fresh dialog.
        ChildFm1::injectGrabRefused(false);
        ChildFm1::setCaptureWait(std::chrono::milliseconds(1000));
        delete NewWin1::instance();
        EditingTest::TearDown();
    }
    // File New, as the frame's menu gives it.
    NewWin1* fileNew() {
        // The menu handler opens the dialog, or brings the open one forward; instance() gives it
        // back.
        frame().mnuFileNew_Click();
        return NewWin1::instance();
    }
    // Types into a box as a user does: select all, then the keys.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        // Delete empties the selection before the keys, so an empty text still leaves the box
        // blank.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // The boxes in order: 0 is the height, 1 the width, 2 the name.
    static void fill(NewWin1* d, const QString& h, const QString& w, const QString& name) {
        type(d->Text1[0], h);
        type(d->Text1[1], w);
        type(d->Text1[2], name);
    }
    // Enter in the name box: OK for the whole dialog.
    static void enter(NewWin1* d) { QTest::keyClick(d->Text1[2], Qt::Key_Return); }
    // Null when the active form is not a picture window.
    ChildFm1* active() { return qobject_cast<ChildFm1*>(frame().ActiveForm()); }
};

// One refused entry: the three box texts, the message expected, and the index of the box that must
// take the focus.
struct Refusal {
    const char* what;
    const char* height;
    const char* width;
    const char* name;
    const char* message;
    // Index into Text1 of the box the message sends the user back to.
    int box;
};

class NewWin1RefusalTest : public NewWin1Test, public ::testing::WithParamInterface<Refusal> {};

TEST_P(NewWin1RefusalTest, TheMessageFocusesItsBoxAndTheDialogStays) {
    const Refusal& r = GetParam();
    NewWin1* d = fileNew();
    ASSERT_NE(d, nullptr);
    fill(d, QString::fromLatin1(r.height), QString::fromLatin1(r.width), QString::fromLatin1(r.name));
    enter(d);
    // Exactly one message, so a refused box stops the checks after it.
    ASSERT_EQ(dialogs->messageTexts(), QStringList{QString::fromLatin1(r.message)}) << r.what;
    EXPECT_EQ(dialogs->messages()[0].title, "Kolvane 3.6");
    EXPECT_EQ(d->focusWidget(), d->Text1[r.box]) << r.what;
    EXPECT_EQ(NewWin1::instance(), d);
    // The flag stays set while the refused dialog is still open.
    EXPECT_TRUE(G().NEWWINOPEN_FLG);
    // A refused entry opens no picture window.
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0) << r.what;
    EXPECT_FALSE(d->okAccepted());
}

const char* const HEIGHT_NUMBER = "The Height of the Picture must be a Whole Number from 1 to 32767";
const char* const WIDTH_NUMBER = "The Width of the Picture must be a Whole Number from 1 to 32767";

// The checks run height, then width, then name. A height of blanks reports the height though the
// width and name are blank too, and a blank width reports the width before the blank name. Text of
// blanks only counts as not entered.
INSTANTIATE_TEST_SUITE_P(
    Boxes, NewWin1RefusalTest,
    ::testing::Values(
        Refusal{"blank height", "", "640", "a", "You must Enter the Height of the Picture", 0},
        Refusal{"height of blanks", "   ", "", "", "You must Enter the Height of the Picture", 0},
        Refusal{"blank width", "480", " ", "", "You must Enter the Width of the Picture", 1},
        Refusal{"blank name", "480", "640", "    ", "You must Enter the Name of the Picture", 2},
        Refusal{"letters", "abc", "640", "a", HEIGHT_NUMBER, 0},
        Refusal{"zero", "0", "640", "a", HEIGHT_NUMBER, 0},
        Refusal{"beyond 16 bits", "40000", "640", "a", HEIGHT_NUMBER, 0},
        Refusal{"fraction", "12.5", "640", "a", HEIGHT_NUMBER, 0},
        Refusal{"negative width", "480", "-5", "a", WIDTH_NUMBER, 1},
        Refusal{"width with letters", "480", "64px", "a", WIDTH_NUMBER, 1},
        Refusal{"slash", "480", "640", "a/b", "The Name of the Picture cannot contain / or \\", 2},
        Refusal{"backslash", "480", "640", "a\\b", "The Name of the Picture cannot contain / or \\", 2}));

TEST_F(NewWin1Test, LoadShowsTheDesignValues) {
    // Mode S with a capture pending opens the dialog in capture mode, where the background check
    // box is off.
    G().NEWWIN_MODE = "S";
    frame().SCREENCAPTURE_FLG = true;
    frame().ShowNewPictureDialog();
    NewWin1* d = NewWin1::instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Create New Image File");
    EXPECT_EQ(d->Text1[0]->text(), "480");
    EXPECT_EQ(d->Text1[1]->text(), "640");
    EXPECT_EQ(d->Text1[2]->text(), "New Picture.JPG");
    EXPECT_EQ(d->Text1[0]->maxLength(), 10);
    EXPECT_EQ(d->Text1[2]->maxLength(), 50);
    EXPECT_FALSE(d->CMBFORMAT->isEditable());
    ASSERT_EQ(d->CMBFORMAT->count(), 6);
    EXPECT_EQ(d->CMBFORMAT->currentText(), "16M color");
    // The format list's item data are the bit depths; the last entry's 0 still gives an 8-bit
    // picture, which is grey.
    const int bits[] = {1, 4, 8, 16, 24, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d->CMBFORMAT->itemData(i).toInt(), bits[i]);
    EXPECT_FALSE(d->CHKFRAME->isEnabled()) << "capture mode";
    EXPECT_TRUE(G().NEWWINOPEN_FLG);
    EXPECT_EQ(d->findChild<QWidget*>("Label1(4)")->property("text").toString(),
              "Enter the Height, Width, Image Format, and Image Name");
    EXPECT_EQ(d->CHKFRAME->toolTip(), "Set up Color Gradient Background with or without Frame");

    // File New while it is open: the dialog comes forward, the mode changes, the check box stays off.
    frame().mnuFileNew_Click();
    EXPECT_EQ(NewWin1::instance(), d);
    EXPECT_EQ(G().NEWWIN_MODE, "B");
    EXPECT_FALSE(d->CHKFRAME->isEnabled());
    // The capture tool too: still the one dialog.
    frame().ToolBarComp1_ToolClick("ID_mnuCapture");
    EXPECT_EQ(NewWin1::instance(), d);
    int dialogsOpen = 0;
    // Counted by object name over all top-level widgets, so a second dialog would show.
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogsOpen += w->objectName() == "NewWin1" ? 1 : 0;
    EXPECT_EQ(dialogsOpen, 1);
}

TEST_F(NewWin1Test, TabGoesDownTheBoxesAsShown) {
    NewWin1* d = fileNew();
    d->Text1[0]->setFocus();
    QWidget* expected[] = {d->Text1[1], d->CMBFORMAT, d->Text1[2], d->CHKFRAME, d->OKBtn};
    for (QWidget* next : expected) {
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d->focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST_F(NewWin1Test, NamesTakeJPGWhenTheyHaveNoPoint) {
    NewWin1* d = fileNew();
    // Opened by File New, outside capture mode, the background check box is enabled.
    EXPECT_TRUE(d->CHKFRAME->isEnabled()) << "blank-picture mode";
    fill(d, "90", "120", "Harbour");
    // Tracks the dialog's deletion, which OK asks for later.
    QPointer<NewWin1> dialog(d);
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    // Right after OK the dialog is either deleted or at least hidden.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the dialog has gone";
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->windowTitle(), "Harbour.JPG");
    // OK puts the mode back to S and clears the open flag.
    EXPECT_EQ(G().NEWWIN_MODE, "S");
    EXPECT_FALSE(G().NEWWINOPEN_FLG);
    // Flushing the deferred deletes runs the dialog's deletion, so instance() and the QPointer
    // both turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NewWin1::instance(), nullptr);
    EXPECT_TRUE(dialog.isNull());

    // A name with a point keeps it as typed, with no .JPG added.
    fill(fileNew(), "90", "120", "notes.v2");
    enter(NewWin1::instance());
    EXPECT_EQ(active()->windowTitle(), "notes.v2");

    fill(fileNew(), "90", "120", "Harbour");
    enter(NewWin1::instance());
    // A name already open gets the suffix @1, with no message.
    EXPECT_EQ(active()->windowTitle(), "Harbour.JPG@1");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(NewWin1Test, EachFormatGivesItsDepth) {
    const struct {
        int entry;
        int bits;
    } rows[] = {{0, 1}, {1, 4}, {2, 8}, {3, 16}, {4, 24}, {5, 8}};
    for (const auto& row : rows) {
        NewWin1* d = fileNew();
        fill(d, "30", "40", "f");
        d->CMBFORMAT->setCurrentIndex(row.entry);
        enter(d);
        ChildFm1* w = active();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Image1->BitmapBits(), row.bits) << row.entry;
        EXPECT_EQ(w->Image1->bitmap().IsGrayscale(), row.entry == 5) << row.entry;
    }
}

TEST_F(NewWin1Test, TheNewWindowHoldsItsBlankPictureFromItsFirstActivation) {
    NewWin1* d = fileNew();
    fill(d, "90", "120", "Harbour");
    d->CMBFORMAT->setCurrentIndex(1);
    enter(d);
    // The dialog still holds the numbers it took, since its deletion is deferred.
    EXPECT_EQ(d->NWHEIGHT, 90);
    EXPECT_EQ(d->NWWIDTH, 120);
    EXPECT_EQ(d->NWBITPERPIX, 4);
    ChildFm1* w = active();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->BitmapWidth(), 120);
    EXPECT_EQ(w->Image1->BitmapHeight(), 90);
    EXPECT_EQ(w->Image1->BitmapBits(), 4);
    // The blank picture is white.
    EXPECT_EQ(w->Image1->bitmap().image().pixelColor(5, 5), QColor(Qt::white));
    EXPECT_TRUE(w->MODIFIED_FLG);
    // The frame's new-window flag is cleared once the window has its picture.
    EXPECT_FALSE(frame().NEWWINDOW_FLG);
    // The status bar shows height x width, then the depth.
    EXPECT_EQ(frame().statusText(1), "90 x 120");
    EXPECT_EQ(frame().statusText(2), "4 Bitmap Bits");
    // Snapped to its picture, but never narrower than the title bar's buttons and the start of the caption.
    const QSize view = w->Image1->viewport()->size();
    EXPECT_EQ(view.height(), 90) << "snapped to its picture";
    EXPECT_GE(view.width(), 120) << "snapped to its picture";
    const QString caption = w->subWindow()->windowTitle();
    EXPECT_GE(kvtest::captionShown(*w->subWindow(), caption), std::min<qsizetype>(6, caption.size()))
        << "the title bar shows the start of " << caption.toStdString();
}

// Address space of this process limited for a scope, so a big allocation fails as on a smaller machine.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(qint64 headroom) {
        // The old limits are kept for the destructor.
        getrlimit(RLIMIT_AS, &m_old);
        QFile status("/proc/self/status");
        status.open(QIODevice::ReadOnly);
        qint64 sizeKb = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) sizeKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        rlimit lower = m_old;
        // Only the soft limit is lowered, and the hard limit stays, so the destructor can raise
        // the soft one back.
        lower.rlim_cur = rlim_t(sizeKb * 1024 + headroom);
        setrlimit(RLIMIT_AS, &lower);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }

  private:
    rlimit m_old{};
};

TEST_F(NewWin1Test, APictureTheLayerCannotHoldLeavesNoWindow) {
    NewWin1* d = fileNew();
    fill(d, "32767", "32767", "Huge");
    // Entry 4 is the 24-bit format.
    d->CMBFORMAT->setCurrentIndex(4);
    {
        // 4 GB of pixels where only 1 GB more can be had.
        AddressSpaceLimit limit(qint64(1) << 30);
        enter(d);
    }
    // The allocation failure is reported in one message, with the error number at its start.
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error - 20001 - "))
        << dialogs->messageTexts()[0].toStdString();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    // The dialog stays open with its texts, for another try.
    EXPECT_EQ(NewWin1::instance(), d);
    EXPECT_FALSE(d->okAccepted());
    EXPECT_EQ(d->Text1[2]->text(), "Huge") << "nothing changed";
}

TEST_F(NewWin1Test, CancelOrTheCloseBoxEndsAPendingCapture) {
    // The capture commands show the frame, whose first activation marks it loaded.
    frame().show();
    G().FRAMEOPEN_FLG = true;
    // Cancel and the close box are each tried on a fresh capture-mode dialog.
    for (bool closeBox : {false, true}) {
        frame().SCREENCAPTURE_FLG = true;
        frame().ShowNewPictureDialog();
        QPointer<NewWin1> d = NewWin1::instance();
        ASSERT_NE(d, nullptr);
        d->show();
        if (closeBox)
            d->close();
        else
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        // The dialog deletes itself later, so the deletion is flushed before the QPointer is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull()) << closeBox;
        // Cancelling the dialog also cancels the capture it was opened for, and resets the mode to
        // S.
        EXPECT_FALSE(frame().SCREENCAPTURE_FLG) << closeBox;
        EXPECT_FALSE(G().NEWWINOPEN_FLG);
        EXPECT_EQ(G().NEWWIN_MODE, "S");
        EXPECT_EQ(NewWin1::instance(), nullptr);
    }
    // The next window opened shows its file.
    ChildFm1* w = openPicture(picture("p.png", 30, 20));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->BitmapWidth(), 30);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(NewWin1Test, TheCaptureStartsOnceTheDialogHasGone) {
    // No desktop to grab here: the capture says so and leaves the blank picture, which shows it ran.
    ChildFm1::injectGrabRefused(true);
    G().NEWWIN_MODE = "S";
    frame().ToolBarComp1_ToolClick("ID_mnuCapture");
    NewWin1* d = NewWin1::instance();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CHKFRAME->isEnabled());
    d->CHKFRAME->setChecked(true); // even so, no background dialog in capture mode
    fill(d, "50", "60", "Capture1");
    enter(d);
    EXPECT_FALSE(G().NEWWINOPEN_FLG);
    // Checked right after OK: the capture has not run yet.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "nothing captured while the dialog was up";
    EXPECT_TRUE(frame().SCREENCAPTURE_FLG);
    ChildFm1* w = active();
    ASSERT_NE(w, nullptr);
    // Waits up to 5 seconds for the capture's message.
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); }, 5000));
    // The condition never holds, so this only waits 100 ms, time for a second capture to report
    // before the count is checked.
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(dialogs->messages().size(), 1u) << "reached once";
    EXPECT_EQ(dialogs->messages()[0].title, "Capture Error");
    // In capture mode no background dialog is opened, even with the box ticked.
    for (const auto& e : dialogs->events())
        EXPECT_NE(e.text, "NewWin2");
    EXPECT_FALSE(frame().SCREENCAPTURE_FLG);
    // The capture's window keeps the blank picture under the typed name with .JPG added.
    EXPECT_EQ(w->CURFILE_NAME, "Capture1.JPG");
    EXPECT_EQ(w->Image1->BitmapWidth(), 60);
    EXPECT_TRUE(w->MODIFIED_FLG);
}

// ------------------------------------------------------------------------------------------ background

class NewWin2Test : public NewWin1Test {};

TEST_F(NewWin2Test, OKPutsThePanelsWashIntoTheNewPicture) {
    QSize panel;
    QString caption;
    WashSettings settings;
    // Answers the background dialog that OK opens modally when the check box is ticked.
    dialogs->answerModal([&](QDialog& dialog) {
        auto& d = static_cast<NewWin2&>(dialog);
        EXPECT_TRUE(G().NEWWIN2OPEN_FLG);
        EXPECT_EQ(d.CMBSTYLE->currentText(), "Horizontal");
        EXPECT_EQ(d.CMBINNER->currentText(), "Raised");
        EXPECT_EQ(d.CMBOUTER->currentText(), "Lowered");
        EXPECT_TRUE(d.CHKBORDER->isChecked());
        d.show();
        d.resize(500, 300);
        // Waits for the layout to settle after the resize before the panel is read.
        waitUntil([&] { return d.Frame1->width() == 409; }, 2000);
        caption = d.windowTitle();
        panel = d.Frame1->size();
        settings = d.Frame1->settings();
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        return d.result();
    });
    NewWin1* d = fileNew();
    fill(d, "90", "120", "Wash");
    d->CMBFORMAT->setCurrentIndex(1);
    d->CHKFRAME->setChecked(true);
    enter(d);
    // The caption gives the panel's height, then its width.
    EXPECT_EQ(caption, "Select New Window Background  -  300  x  409");
    ASSERT_EQ(panel, QSize(409, 300));
    EXPECT_EQ(settings.washStyle, WASH_HORIZONTAL);
    ChildFm1* w = active();
    ASSERT_NE(w, nullptr);
    // Though the 4-bit format was chosen, the wash gives a 24-bit picture of the panel's size, not
    // the 120 x 90 typed.
    EXPECT_EQ(w->Image1->BitmapBits(), 24);
    // Compared with a separate render of the same settings at the same size.
    EXPECT_TRUE(samePixels(pixels(w), renderWash(QSize(409, 300), settings)));
    EXPECT_EQ(frame().statusText(1), "300 x 409");
    EXPECT_EQ(frame().statusText(2), "24 Bitmap Bits");
    EXPECT_FALSE(G().NEWWIN2OPEN_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// Start and End give the activation back to the background dialog, not to the main window, and the new
// picture's window shows its picture behind the dialog.
TEST_F(NewWin2Test, TheColourDialogsLeaveTheBackgroundDialogInFront) {
    window->show();
    frame().show();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QSize behind;
    QStringList afterColour;
    dialogs->answerModal([&](QDialog& dialog) {
        auto& d = static_cast<NewWin2&>(dialog);
        // Shown and active, as the user meets it.
        d.show();
        d.activateWindow();
        // Gives up with Rejected if the dialog never becomes active, so the modal call still ends.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }))
            return int(QDialog::Rejected);
        // Size of the new picture's window behind the dialog.
        if (ChildFm1* w = active()) behind = w->size();
        for (QPushButton* button : {d.ColorBtn[0], d.ColorBtn[1]}) {
            // Each colour dialog is answered before its button is clicked.
            dialogs->answerColor({true, rgbColor(1, 2, 3)});
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            // The name of the active window after each colour dialog, or empty when none is
            // active.
            afterColour << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                         : QString());
        }
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        return d.result();
    });
    NewWin1* d = fileNew();
    fill(d, "90", "120", "Wash");
    d->CHKFRAME->setChecked(true);
    enter(d);
    EXPECT_EQ(afterColour, QStringList({"NewWin2", "NewWin2"}));
    // The window behind is at least the picture's size, not collapsed to its title bar.
    EXPECT_GE(behind.width(), 120);
    EXPECT_GE(behind.height(), 90) << "not a title strip";
}

TEST_F(NewWin2Test, TheCloseBoxLeavesTheBlankPicture) {
    dialogs->answerModal([&](QDialog& dialog) {
        dialog.show();
        // The close box rejects the background dialog, leaving the plain white picture.
        dialog.close();
        return dialog.result();
    });
    NewWin1* d = fileNew();
    fill(d, "90", "120", "Plain");
    d->CHKFRAME->setChecked(true);
    enter(d);
    ChildFm1* w = active();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Image1->BitmapWidth(), 120);
    EXPECT_EQ(pixels(w).pixelColor(60, 45), QColor(Qt::white));
    EXPECT_FALSE(G().NEWWIN2OPEN_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(NewWin2Test, ColourButtonsBorderAndSizing) {
    // Built directly on a 300 x 200 picture, with no picture window to take the result.
    NewWin2 d(QSize(300, 200));
    d.show();
    // The open flag is set as soon as the dialog is shown.
    EXPECT_TRUE(G().NEWWIN2OPEN_FLG);
    // The picture is lower than the column of controls: the panel takes the column's height.
    ASSERT_TRUE(waitUntil([&] { return d.Frame1->size() == QSize(300, 206); }, 2000))
        << d.Frame1->width() << "x" << d.Frame1->height();
    EXPECT_EQ(d.ColorBtn[0]->text(), "Start");
    EXPECT_EQ(d.ColorBtn[1]->text(), "End");
    // The preset colours, stored as 0x00BBGGRR.
    EXPECT_EQ(d.Frame1->settings().startColor, 0x00800000);
    EXPECT_EQ(d.Frame1->settings().endColor, 0x00FFFFFF);

    dialogs->answerColor({true, rgbColor(1, 2, 3)});
    QTest::mouseClick(d.ColorBtn[0], Qt::LeftButton);
    // A cancelled colour dialog.
    dialogs->answerColor({false, 0});
    QTest::mouseClick(d.ColorBtn[1], Qt::LeftButton);
    ASSERT_EQ(dialogs->events().size(), 2u);
    EXPECT_EQ(dialogs->events()[0].kind, "color");
    EXPECT_EQ(dialogs->events()[0].title, "Select Color for Background");
    // The colour dialog opens on the colour the button is changing.
    EXPECT_EQ(dialogs->events()[0].style, 0x00800000) << "preset to the start colour";
    EXPECT_EQ(dialogs->events()[1].style, 0x00FFFFFF) << "preset to the end colour";
    EXPECT_EQ(d.Frame1->settings().startColor, rgbColor(1, 2, 3));
    EXPECT_EQ(d.Frame1->settings().endColor, 0x00FFFFFF) << "a cancel keeps it";

    // Unticked: no bevels, whatever the boxes show; ticked again: the border's bevels.
    QTest::mouseClick(d.CHKBORDER, Qt::LeftButton);
    // Unticking sets both bevel widths to 0 and the inner bevel flat, while the combo boxes keep
    // what they show.
    EXPECT_FALSE(d.CHKBORDER->isChecked());
    EXPECT_EQ(d.Frame1->settings().innerWidth, 0);
    EXPECT_EQ(d.Frame1->settings().outerWidth, 0);
    EXPECT_EQ(d.Frame1->settings().innerBevel, BEVEL_FLAT);
    EXPECT_EQ(d.CMBINNER->currentText(), "Raised");
    QTest::mouseClick(d.CHKBORDER, Qt::LeftButton);
    // Ticking again restores the border's widths and bevels from the boxes.
    EXPECT_EQ(d.Frame1->settings().innerWidth, 1);
    EXPECT_EQ(d.Frame1->settings().outerWidth, 2);
    EXPECT_EQ(d.Frame1->settings().outerBevel, BEVEL_LOWERED);

    // Narrower than the column plus one pixel: the panel keeps its width.
    d.resize(300, 260);
    ASSERT_TRUE(waitUntil([&] { return d.Frame1->width() == 209; }, 2000));
    d.resize(80, 260);
    waitUntil([&] { return d.width() == 80; }, 2000);
    EXPECT_EQ(d.Frame1->width(), 209);
    // The caption follows the panel's size, height first.
    EXPECT_EQ(d.windowTitle(), "Select New Window Background  -  260  x  209");

    // No picture window to take the picture: the failure is shown and the dialog stays.
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error - 20002 - "));
    EXPECT_TRUE(d.isVisible());
    // Closing clears the open flag.
    d.close();
    EXPECT_FALSE(G().NEWWIN2OPEN_FLG);
}

} // namespace
} // namespace kvtest
