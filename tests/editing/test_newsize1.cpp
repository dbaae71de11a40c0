// The resize dialog as the resize command uses it: set up for a picture or a region, shown modally (the
// scripted responder plays the user with keys and clicks), read, destroyed. The reference size comes from a
// stand-in for the active window here; the command tests open real windows.
#include "editing/newsize1.h"
#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"
#include "testenv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fixture that hands NewSize1 its reference size through a static source, so the dialog opens on a
// chosen picture or region size without a real window behind it.
class NewSizeTest : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The lambda captures this and reads the members when InitTheForm asks, so a test sets
        // picture or region before init and the dialog sees the new size. Form type 3 gets the
        // region; every other type gets the picture.
        NewSize1::setReferenceSource([this](int formType) { return formType == 3 ? region : picture; });
    }
    void TearDown() override {
        // The source is static and its lambda holds this, so it is emptied before the fixture
        // goes; otherwise a later test would call into a fixture that no longer exists.
        NewSize1::setReferenceSource({});
        ProgramFolderTest::TearDown();
    }
    // The default 0 opens the picture form, since the source gives the region only for 3.
    void init(NewSize1& d, int formType = 0) { d.InitTheForm(formType); }
    // Shows the dialog modally; the user is played by the function, with the dialog shown.
    void run(NewSize1& d, std::function<void(NewSize1&)> user) {
        // The responder runs inside showModal. It shows the dialog and lets the user function act,
        // then returns whatever result accept, reject or done left. If the user function neither
        // accepts nor rejects, QDialog's starting result, Rejected, comes back.
        dialogs->answerModal([user](QDialog& shown) {
            auto* dlg = qobject_cast<NewSize1*>(&shown);
            EXPECT_NE(dlg, nullptr);
            // A dialog of the wrong type is answered with Rejected, so the modal call still ends
            // and the user function never runs on it.
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            // Lets the show take effect, so focus and the key and mouse clicks that follow reach
            // mapped widgets.
            QApplication::processEvents();
            user(*dlg);
            // Read before hide, so the answer is the one the user's keys and clicks produced.
            const int result = dlg->result();
            dlg->hide();
            return result;
        });
        d.showModal();
    }
    // Types as a user does: focus, then select all so the keys replace the shown text.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        // Typing an empty string would send no key at all, so Delete on the selection is what
        // empties the box and lets its edit handler run.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }
    // Reads the scroll bars, not the boxes: in the capped cases a box can show a number its bar
    // does not hold.
    static std::pair<int, int> shown(const NewSize1& d) { return {d.SCWeight1->value(), d.SCHeight1->value()}; }

    // Reference sizes the static source returns; tests overwrite them before init to open on other
    // sizes.
    QSize picture{640, 480};
    QSize region{200, 50};
};

// A fresh picture form reads 640 x 480 onto both bars and boxes, with proportions kept and
// resampling off.
TEST_F(NewSizeTest, OpensForThePictureWithItsSizeAndBounds) {
    NewSize1 d;
    init(d);
    EXPECT_EQ(d.windowTitle(), "Resize");
    EXPECT_EQ(d.Frame2[1]->title(), " Width ");
    EXPECT_EQ(d.Frame2[0]->title(), " Height ");
    EXPECT_EQ(d.SCWeight1->value(), 640);
    EXPECT_EQ(d.SCWeight1->minimum(), 1);
    EXPECT_EQ(d.SCWeight1->maximum(), 16384);
    EXPECT_EQ(d.SCHeight1->value(), 480);
    EXPECT_EQ(d.SCHeight1->minimum(), 1);
    EXPECT_EQ(d.SCHeight1->maximum(), 12288);
    EXPECT_EQ(d.SCWeight1->pageStep(), 100);
    EXPECT_EQ(d.SCWeight1->singleStep(), 10);
    EXPECT_EQ(d.TxtWidth1->text(), "640");
    EXPECT_EQ(d.TxtHeight1->text(), "480");
    EXPECT_TRUE(d.CHKASPECT->isChecked());
    EXPECT_FALSE(d.CHKRESAMPLE->isChecked());
    // Designer texts and tips.
    EXPECT_EQ(d.CHKASPECT->text(), "Maintain Aspect Ratio");
    EXPECT_EQ(d.CHKASPECT->toolTip(), "Maintain Ratio of Height to Width for any Size");
    EXPECT_EQ(d.CHKRESAMPLE->toolTip(), "Redraw smoothing color differences");
    EXPECT_EQ(d.OKBtn->toolTip(), "Select the New Size Height and Width");
    EXPECT_EQ(d.CancelBtn->toolTip(), "Close the New Size Height and Width Selection Window");
    EXPECT_EQ(d.HelpBtn->toolTip(), "Help with the New Size Height and Width Selection Window");
    bool ok = true, resample = true;
    int w = 0, h = 0;
    // Read before any showing: ok is false and the sizes are the reference, so a caller that never
    // shows the dialog gets no resize.
    d.GetResults(ok, w, h, resample);
    EXPECT_FALSE(ok);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(resample);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the primary screen; the tolerance of 1 allows for the halving of an odd
    // difference.
    EXPECT_NEAR(d.x(), (screen.width() - d.width()) / 2, 1);
    EXPECT_NEAR(d.y(), (screen.height() - d.height()) / 2, 1);
}

// Form type 3 takes the region's 200 x 50 and a height bound of its own.
TEST_F(NewSizeTest, RegionFormTakesTheRegionsBoxAndBound) {
    NewSize1 d;
    init(d, 3);
    EXPECT_EQ(shown(d), std::make_pair(200, 50));
    EXPECT_EQ(d.SCHeight1->maximum(), 4096);
}

// A reference wider than the width bar's 16384 starts the bar on its maximum, and the box shows
// the clamped width, not 20000.
TEST_F(NewSizeTest, ReferencesPastTheBarsStartOnTheirMaximum) {
    picture = {20000, 100};
    NewSize1 d;
    init(d);
    EXPECT_EQ(d.SCWeight1->value(), 16384);
    EXPECT_EQ(d.TxtWidth1->text(), "16384");
    EXPECT_EQ(d.SCHeight1->value(), 82); // the bound round(16384 x 100 / 20000)
}

// Typing 320 into the width with proportions kept sets the height to 320 x 480 / 640 = 240, on the
// bar and in the box.
TEST_F(NewSizeTest, TypedWidthKeepsTheProportions) {
    NewSize1 d;
    init(d);
    type(d.TxtWidth1, "320");
    EXPECT_EQ(shown(d), std::make_pair(320, 240));
    EXPECT_EQ(d.TxtHeight1->text(), "240");
    // Halves go to the even neighbour and blanks around a number are allowed (a pasted text: typed one key
    // at a time, every step's kept height would write back the width).
    d.TxtWidth1->setText(" 100.5 ");
    // 100.5 rounds to the even 100, and the height follows as 100 x 480 / 640 = 75.
    EXPECT_EQ(shown(d), std::make_pair(100, 75));
}

// The reader's rules case by case: blanks around the number are trimmed, and a fraction after
// digits rounds half to even. A trailing point is allowed, and 0 counts as a number, since the
// bounds are checked apart from it. Signs, commas, exponents, a leading point and trailing letters
// are refused.
TEST_F(NewSizeTest, NumbersTheBoxesRead) {
    struct Case {
        const char* text;
        bool number;
        qint64 value;
    };
    const Case cases[] = {{"12", true, 12},   {" 7 ", true, 7},   {"2.5", true, 2},    {"3.5", true, 4},
                          {"10.", true, 10},  {"", false, 0},     {"abc", false, 0},   {"-5", false, 0},
                          {"+5", false, 0},   {"1,5", false, 0},  {"1e3", false, 0},   {".5", false, 0},
                          {"0", true, 0},     {"12a", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with -1 so an accepted text must overwrite it; the value is checked only for
        // texts the reader takes.
        qint64 v = -1;
        EXPECT_EQ(NewSize1::readNumber(QString::fromLatin1(c.text), v), c.number);
        if (c.number) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// A bar move, unlike a typed 5 (kept as 5 x 2 in the digit-by-digit test), lets the other side's
// rounding come back. 5 x 3 / 10 = 1.5 rounds to the height 2, and 2 x 10 / 3 = 6.67 gives the 7
// the width settles on. 7 x 3 / 10 = 2.1 then keeps the height at 2.
TEST_F(NewSizeTest, TheWorkedExampleSettlesOnSevenByTwo) {
    picture = {10, 3};
    NewSize1 d;
    init(d);
    d.SCWeight1->setValue(5);
    EXPECT_EQ(shown(d), std::make_pair(7, 2));
    EXPECT_EQ(d.TxtWidth1->text(), "7");
    EXPECT_EQ(d.TxtHeight1->text(), "2");
}

// With a reference of 100 x 300 the height bar's maximum is 32767, not the 12288 the 640 x 480
// picture gets.
TEST_F(NewSizeTest, TheCapCases) {
    picture = {100, 300};
    NewSize1 d;
    init(d);
    EXPECT_EQ(d.SCHeight1->maximum(), 32767);
    d.SCWeight1->setValue(16384);
    // The kept height 16384 x 3 = 49152 passes 32767, so both sides land on the largest 1:3 pair
    // within it: 10922 x 3 = 32766.
    EXPECT_EQ(shown(d), std::make_pair(10922, 32766));

    NewSize1 typed;
    init(typed);
    typed.TxtWidth1->setText("16384");
    // The kept height would pass 32767: the height's bar stays, its box shows the kept height and OK says
    // the limit.
    EXPECT_EQ(shown(typed), std::make_pair(16384, 300));
    // 16384 x 300 / 100 = 49152, shown in the box though its bar stays on 300.
    EXPECT_EQ(typed.TxtHeight1->text(), "49152");
}

// With the proportions kept, a width typed past its limit leaves no box showing the size of a number
// typed before: the height follows the whole number, and OK says the limit and keeps the dialog open on
// the width. A number within the limits then goes through.
TEST_F(NewSizeTest, ANumberTypedPastTheLimitIsFollowedAndOkSaysTheLimit) {
    struct Case {
        QSize picture;
        bool width;
        const char* typed;
        const char* other;
        QString said;
    };
    const Case cases[] = {
        {{640, 480}, true, "20000", "15000", NewSize1::limitText(true, 16384)},
        {{640, 480}, false, "20000", "26667", NewSize1::limitText(false, 12288)},
        {{100, 300}, true, "16000", "48000", NewSize1::limitText(false, 32767)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picture = c.picture;
        NewSize1 d;
        init(d);
        QString otherShown;
        bool openAfterOk = false;
        QWidget* focusAfterOk = nullptr;
        run(d, [&](NewSize1& dlg) {
            QLineEdit* box = c.width ? dlg.TxtWidth1 : dlg.TxtHeight1;
            QLineEdit* other = c.width ? dlg.TxtHeight1 : dlg.TxtWidth1;
            // The double click selects the number shown, so the first digit replaces it.
            QTest::mouseDClick(box, Qt::LeftButton);
            // One key at a time, so the other side is recomputed after every digit, not only after
            // the whole number.
            for (const QChar digit : QString::fromLatin1(c.typed))
                QTest::keyClick(box, digit.toLatin1());
            otherShown = other->text();
            // Return is OK; the number is refused, so the dialog must still be visible afterwards.
            QTest::keyClick(box, Qt::Key_Return);
            openAfterOk = dlg.isVisible();
            focusAfterOk = QApplication::focusWidget();
            // A number within the limits, so the following OK accepts and ends the modal call.
            type(c.width ? dlg.TxtWidth1 : dlg.TxtHeight1, "320");
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(otherShown, QString::fromLatin1(c.other));
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{c.said});
        // Focus goes to the box the message names; in the third case that is the height box,
        // though the width was typed.
        EXPECT_EQ(focusAfterOk, c.said.contains("Width") ? static_cast<QWidget*>(d.TxtWidth1) : d.TxtHeight1);
        bool ok = false, resample = false;
        int w = 0, h = 0;
        d.GetResults(ok, w, h, resample);
        EXPECT_TRUE(ok);
        const int typed = 320;
        // The expected other side for 320: 320 x 480 / 640 = 240 and 320 x 640 / 480 = 426.7,
        // which rounds to 427. For the third case it is 320 x 300 / 100 = 960.
        const int kept = static_cast<int>(std::lround(c.width ? typed * double(c.picture.height()) / c.picture.width()
                                                               : typed * double(c.picture.width()) / c.picture.height()));
        EXPECT_EQ(QSize(w, h), c.width ? QSize(typed, kept) : QSize(kept, typed));
        // The responder's messages build up across cases, so they are cleared before the next
        // dialog.
        dialogs->clear();
    }
    EXPECT_EQ(NewSize1::limitText(true, 16384), "The Width must be a whole number of pixels from 1 to 16384");
}

// An emptied box leaves its bar on 640, and the next bar move writes the box again.
TEST_F(NewSizeTest, ClearedBoxIsRewrittenByItsBar) {
    NewSize1 d;
    init(d);
    type(d.TxtWidth1, "");
    EXPECT_EQ(d.SCWeight1->value(), 640);
    d.SCWeight1->setValue(700);
    EXPECT_EQ(d.TxtWidth1->text(), "700");
}

TEST_F(NewSizeTest, AspectUntickedLeavesTheOtherSideThenTickingSetsTheHeight) {
    NewSize1 d;
    init(d);
    run(d, [](NewSize1& dlg) {
        // Clicked 5 pixels in and halfway down, on the check box's indicator, so the click toggles
        // it.
        QTest::mouseClick(dlg.CHKASPECT, Qt::LeftButton, {}, QPoint(5, dlg.CHKASPECT->height() / 2));
        EXPECT_FALSE(dlg.CHKASPECT->isChecked());
        type(dlg.TxtHeight1, "100");
        // With proportions off, the typed height 100 leaves the width on 640.
        EXPECT_EQ(shown(dlg), std::make_pair(640, 100));
        QTest::mouseClick(dlg.CHKASPECT, Qt::LeftButton, {}, QPoint(5, dlg.CHKASPECT->height() / 2));
        EXPECT_TRUE(dlg.CHKASPECT->isChecked());
        // Ticking again recomputes the height from the width: 640 x 480 / 640 = 480.
        EXPECT_EQ(shown(dlg), std::make_pair(640, 480));
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
}

TEST_F(NewSizeTest, OkRefusesBoxesWithoutASizeWithinTheBounds) {
    // 0 is below the minimum of 1, and 16385 is one past the width's maximum. abc and the empty
    // text are no numbers, and the reader refuses a sign.
    for (const char* bad : {"0", "abc", "", "16385", "-3"}) {
        SCOPED_TRACE(bad);
        NewSize1 d;
        init(d);
        bool stillOpen = false;
        run(d, [&](NewSize1& dlg) {
            dlg.TxtWidth1->setText(QString::fromLatin1(bad));
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            stillOpen = dlg.isVisible();
            // Enter in the height box is OK as well, and is refused again, so each case gives two
            // identical messages.
            QTest::keyClick(dlg.TxtHeight1, Qt::Key_Enter);
            stillOpen = stillOpen && dlg.isVisible();
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(stillOpen);
        // Each OK says the width's limits.
        EXPECT_EQ(dialogs->messageTexts(), QStringList(2, NewSize1::limitText(true, 16384)));
        dialogs->clear();
        // ok is seeded true so GetResults must clear it for a cancelled dialog.
        bool ok = true, resample = false;
        int w = 0, h = 0;
        d.GetResults(ok, w, h, resample);
        EXPECT_FALSE(ok);
    }
}

TEST_F(NewSizeTest, CancelCloseBoxAndOkResults) {
    enum How { Cancel, CloseBox, Escape, ResampleOk, EnterOk };
    struct Case {
        How how;
        bool ok;
        bool resample;
    };
    const Case cases[] = {{Cancel, false, false},
                          {CloseBox, false, false},
                          {Escape, false, false},
                          {ResampleOk, true, true},
                          {EnterOk, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.how));
        NewSize1 d;
        init(d);
        bool openAfterEsc = true;
        run(d, [&](NewSize1& dlg) {
            switch (c.how) {
            case Cancel:
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
                break;
            case CloseBox:
                // close() goes through the close event, which ends the dialog rejected like
                // Cancel.
                dlg.close();
                break;
            case Escape:
                // A number typed first: Escape leaves it unused.
                type(dlg.TxtWidth1, "320");
                QTest::keyClick(dlg.TxtWidth1, Qt::Key_Escape);
                openAfterEsc = dlg.isVisible();
                break;
            case ResampleOk:
                // Ticks resampling before OK, so GetResults reports it.
                QTest::mouseClick(dlg.CHKRESAMPLE, Qt::LeftButton, {}, QPoint(5, dlg.CHKRESAMPLE->height() / 2));
                QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
                break;
            case EnterOk:
                type(dlg.TxtWidth1, "320");
                // Return in a box is OK for the whole dialog.
                QTest::keyClick(dlg.TxtWidth1, Qt::Key_Return);
                break;
            }
        });
        if (c.how == Escape) {
            EXPECT_FALSE(openAfterEsc) << "Escape is Cancel";
        }
        bool ok = false, resample = false;
        int w = 0, h = 0;
        d.GetResults(ok, w, h, resample);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(resample, c.resample);
        // Only Return gives a checked size: 320 typed, 320 x 480 / 640 = 240 kept.
        if (c.how == EnterOk) {
            EXPECT_EQ(w, 320);
            EXPECT_EQ(h, 240);
        }
    }
}

TEST_F(NewSizeTest, ANumberTypedDigitByDigitStaysAsTyped) {
    // With the proportions kept, every digit moves the other side; its rounding must never come back into
    // the box being typed in (200 x 150 typed "100" used to end on 109 x 82).
    struct Case {
        QSize picture;
        bool width; // typed into the width box, else the height box
        const char* typed;
        QSize result;
    };
    const Case cases[] = {{{200, 150}, true, "100", {100, 75}},    {{200, 150}, false, "100", {133, 100}},
                          {{3000, 2000}, true, "1000", {1000, 667}}, {{3000, 2000}, false, "1000", {1500, 1000}},
                          {{10, 3}, true, "5", {5, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.width ? " into the width" : " into the height"));
        picture = c.picture;
        NewSize1 d;
        init(d);
        QStringList typedBox, otherBox;
        run(d, [&](NewSize1& dlg) {
            QLineEdit* box = c.width ? dlg.TxtWidth1 : dlg.TxtHeight1;
            QLineEdit* other = c.width ? dlg.TxtHeight1 : dlg.TxtWidth1;
            QTest::mouseDClick(box, Qt::LeftButton); // selects the number shown
            EXPECT_TRUE(box->hasFocus());
            for (const QChar digit : QString::fromLatin1(c.typed)) {
                QTest::keyClick(box, digit.toLatin1());
                // Both boxes are recorded after every key, so a digit overwritten by the other
                // side's rounding would show here.
                typedBox << box->text();
                otherBox << other->text();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QString typed = QString::fromLatin1(c.typed);
        QStringList prefixes;
        for (qsizetype n = 1; n <= typed.size(); ++n)
            prefixes << typed.left(n);
        // The typed box must read exactly "1", "10", "100" and so on after each key.
        EXPECT_EQ(typedBox, prefixes);
        // The other box's final text is the size not typed.
        const int last = c.width ? c.result.height() : c.result.width();
        EXPECT_EQ(otherBox.constLast(), QString::number(last));
        bool ok = false, resample = false;
        int w = 0, h = 0;
        d.GetResults(ok, w, h, resample);
        EXPECT_TRUE(ok);
        EXPECT_EQ(QSize(w, h), c.result);
    }
}

TEST_F(NewSizeTest, KeypadPlusAndF5StepAFocusedBarWithinItsRange) {
    picture = {1000, 100};
    NewSize1 d;
    init(d);
    run(d, [](NewSize1& dlg) {
        // The focus starts in the width box.
        EXPECT_EQ(QApplication::focusWidget(), dlg.TxtWidth1);
        // Proportions off, so stepping the height leaves the width on 1000.
        QTest::mouseClick(dlg.CHKASPECT, Qt::LeftButton, {}, QPoint(5, dlg.CHKASPECT->height() / 2));
        dlg.SCHeight1->setFocus();
        // Keypad + steps the focused bar by 100, as F5 does; keypad - steps back by 100.
        QTest::keyClick(dlg.SCHeight1, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(dlg.SCHeight1->value(), 200);
        QTest::keyClick(dlg.SCHeight1, Qt::Key_F5);
        EXPECT_EQ(dlg.SCHeight1->value(), 300);
        QTest::keyClick(dlg.SCHeight1, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(dlg.SCHeight1->value(), 200);
        EXPECT_EQ(dlg.TxtHeight1->text(), "200");
        dlg.SCWeight1->setFocus();
        dlg.SCWeight1->setValue(16300);
        QTest::keyClick(dlg.SCWeight1, Qt::Key_F5);
        // 16300 + 100 = 16400 passes 16384, so the step is refused whole rather than cut at the
        // maximum.
        EXPECT_EQ(dlg.SCWeight1->value(), 16300); // past the maximum: nothing
        dlg.SCWeight1->setValue(50);
        QTest::keyClick(dlg.SCWeight1, Qt::Key_Minus, Qt::KeypadModifier);
        // 50 - 100 would fall below 1, so the bar stays.
        EXPECT_EQ(dlg.SCWeight1->value(), 50);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
}

TEST_F(NewSizeTest, ThemeRowPaintsTheDialogAtEveryActivation) {
    // The theme's colours are read at activation and stored as 0x00BBGGRR; the entry colour
    // 0x0000FF00 shows as Qt::green in the boxes.
    G().SELWINBACK_COLOR = 0x00FF0000;
    G().ENTRYBACK_COLOR = 0x0000FF00;
    G().BOLDFONT_FLG = true;
    NewSize1 d;
    init(d);
    QEvent activate(QEvent::WindowActivate);
    // A direct WindowActivate event applies the theme without showing the window.
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.Frame1->backColor(), 0x00FF0000u);
    EXPECT_EQ(d.TxtWidth1->palette().color(QPalette::Base), QColor(Qt::green));
    EXPECT_EQ(d.TxtHeight1->palette().color(QPalette::Base), QColor(Qt::green));
    EXPECT_TRUE(d.OKBtn->bold());
    EXPECT_TRUE(d.CHKASPECT->font().bold());
}

} // namespace
