// The value dialog as its callers use it: set up, shown modally (the scripted responder plays the user with
// keys and clicks), read, destroyed.
#include "editing/newvalue1.h"
#include "platform/widgets/sliderbox.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/windowtheme.h"
#include "testenv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fixture for the value dialog; no static state of its own, so no SetUp or TearDown beyond the
// base.
class NewValueTest : public kvtest::ProgramFolderTest {
  protected:
    // The zoom command's set-up.
    static void initZoom(NewValue1& d, int start = 100) {
        // The arguments, as the first test reads them back, are title and caption. Then come the
        // maximum 800, the minimum 1, the start value, a page step of 100 and a single step of 10.
        // The last false hides the resize check box.
        d.InitTheForm(QStringLiteral("Zoom In/Out"), QStringLiteral("Whole Percent:"), 800, 1, start, 100, 10,
                      false);
    }
    // Shows the dialog modally; the user is played by the function, with the dialog shown.
    void run(NewValue1& d, std::function<void(NewValue1&)> user) {
        // Same responder as the resize tests: show, let events run, play the user, return the
        // result set by accept or reject.
        dialogs->answerModal([user](QDialog& shown) {
            auto* dlg = qobject_cast<NewValue1*>(&shown);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            QApplication::processEvents();
            user(*dlg);
            const int result = dlg->result();
            dlg->hide();
            return result;
        });
        d.showModal();
    }
    // Select all then type; an empty text uses Delete, since typing nothing would send no key.
    static void type(NewValue1& d, const QString& text) {
        d.NewValueBox->setFocus();
        d.NewValueBox->selectAll();
        if (text.isEmpty())
            QTest::keyClick(d.NewValueBox, Qt::Key_Delete);
        else
            QTest::keyClicks(d.NewValueBox, text);
    }
};

TEST_F(NewValueTest, InitTheFormSetsUpTheDialog) {
    NewValue1 d;
    // Before InitTheForm the title is the designer's.
    EXPECT_EQ(d.windowTitle(), "New Value");
    initZoom(d, 250);
    EXPECT_EQ(d.windowTitle(), "Zoom In/Out");
    // The caption is shown with "Select " in front.
    EXPECT_EQ(d.NewValueTitle->text(), "Select Whole Percent:");
    EXPECT_EQ(d.NewValueBar->minimum(), 1);
    EXPECT_EQ(d.NewValueBar->maximum(), 800);
    EXPECT_EQ(d.NewValueBar->value(), 250);
    EXPECT_EQ(d.NewValueBox->text(), "250");
    EXPECT_EQ(d.NewValueBar->pageStep(), 100);
    EXPECT_EQ(d.NewValueBar->singleStep(), 10);
    // Before any showing there is no answer: UserResult is false and the amount 0.
    EXPECT_FALSE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 0);
    EXPECT_TRUE(d.CHKRESIZE->isHidden());
    EXPECT_FALSE(d.GetResizeHorz());

    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(d.x(), (screen.width() - d.width()) / 2, 1);
    EXPECT_NEAR(d.y(), (screen.height() - d.height()) / 2, 1);

    NewValue1 resize;
    // Pen-thickness set-up: maximum 15, minimum 1, start 1, page step 3, single step 1, and true
    // shows the resize box, checked.
    resize.InitTheForm("PEN THICKNESS", "Pixels:", 15, 1, 1, 3, 1, true);
    EXPECT_FALSE(resize.CHKRESIZE->isHidden());
    EXPECT_TRUE(resize.GetResizeHorz());
    EXPECT_EQ(resize.NewValueBox->text(), "1") << "the box shows the start value even where the slider stood";
}

TEST_F(NewValueTest, DesignTextsAndTooltips) {
    NewValue1 d;
    struct Row {
        QWidget* control;
        QString text;
        QString tip;
    };
    const Row rows[] = {
        {d.Label1, "Press + to Increase and - to Decrease", "Press + to Increase and - to Decrease"},
        {d.NewValueBox, "", "New Value Number"},
        {d.CHKRESIZE, "Resize", "Resize Image"},
        {d.OKBtn, "OK", "Set New Value"},
        {d.CancelBtn, "Cancel", "Close New Value Selection Window"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control->objectName().toStdString());
        // The number box has no designer text, so only its tip is checked.
        if (!r.text.isEmpty()) {
            // The text property covers labels, line edits, check boxes and buttons alike.
            EXPECT_EQ(r.control->property("text").toString(), r.text);
        }
        EXPECT_EQ(r.control->toolTip(), r.tip);
    }
    EXPECT_EQ(d.NewValueBar->objectName(), "NewValueBar");
    EXPECT_EQ(d.NewValueBox->objectName(), "NewValueBox");
    // Fixed-size dialog look: no minimise or maximise buttons.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(NewValueTest, ANumberBeyondTheLimitsLeavesTheSliderAndOkDoesNothing) {
    NewValue1 d;
    initZoom(d);
    bool visibleAfterOk = false;
    int sliderAfter900 = 0;
    run(d, [&](NewValue1& dlg) {
        type(dlg, "900");
        // Read after the whole 900: the slider still holds 90, the last value within 1..800.
        sliderAfter900 = dlg.NewValueBar->value();
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        visibleAfterOk = dlg.isVisible();
        // A number within the limits moves the slider at once.
        type(dlg, "250");
        EXPECT_EQ(dlg.NewValueBar->value(), 250);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    // Typed key by key, "9" and "90" move the slider; "900" leaves it there.
    EXPECT_EQ(sliderAfter900, 90);
    EXPECT_TRUE(visibleAfterOk) << "OK with 900 must leave the dialog open";
    EXPECT_FALSE(d.isVisible());
    // The answer is read after the dialog has closed and stays until the object goes.
    EXPECT_TRUE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 250);
    // Answers stay until the dialog goes, also when read twice.
    EXPECT_TRUE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 250);
}

// Texts that OK refuses, and texts it takes, on the zoom's 1..800.
TEST_F(NewValueTest, OkTakesOnlyWholeNumbersWithinTheLimits) {
    // Amount 0 marks a text OK refuses; the case then cancels, so GetAmount also reads 0.
    struct Case {
        const char* typed;
        int amount; // 0: refused
    };
    // Whole numbers only, unlike the resize dialog: 2.5 is refused rather than rounded. A leading
    // + and leading zeros are taken, blanks are trimmed, and a lone + is no number.
    const Case cases[] = {{"", 0},      {"abc", 0},   {"2.5", 0},  {"0", 0},    {"801", 0},
                          {"-5", 0},    {"1e2", 0},   {"12a", 0},  {"+", 0},    {"1", 1},
                          {"800", 800}, {" 42 ", 42}, {"+42", 42}, {"0042", 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NewValue1 d;
        initZoom(d, 100);
        bool stayed = false;
        run(d, [&](NewValue1& dlg) {
            type(dlg, QString::fromLatin1(c.typed));
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            stayed = dlg.isVisible();
            // Cancel only when OK left the dialog up, so every case ends the modal call.
            if (stayed) QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(stayed, c.amount == 0);
        EXPECT_EQ(d.UserResult(), c.amount != 0);
        EXPECT_EQ(d.GetAmount(), c.amount);
    }
}

TEST_F(NewValueTest, LettersThenASliderMoveRewriteTheBox) {
    NewValue1 d;
    initZoom(d, 100);
    run(d, [&](NewValue1& dlg) {
        // Letters leave the slider on its value and stay in the box as typed.
        type(dlg, "abc");
        EXPECT_EQ(dlg.NewValueBar->value(), 100);
        EXPECT_EQ(dlg.NewValueBox->text(), "abc");
        dlg.NewValueBar->setFocus();
        // The right arrow steps by the single step: 100 + 10 = 110, and the slider rewrites the
        // box.
        QTest::keyClick(dlg.NewValueBar, Qt::Key_Right);
        EXPECT_EQ(dlg.NewValueBar->value(), 110);
        EXPECT_EQ(dlg.NewValueBox->text(), "110");
        // Retyping the slider's own value and moving on keeps both in step.
        type(dlg, "110");
        dlg.NewValueBar->setFocus();
        // Page Up steps by the page step: 110 + 100 = 210.
        QTest::keyClick(dlg.NewValueBar, Qt::Key_PageUp);
        EXPECT_EQ(dlg.NewValueBox->text(), "210");
        type(dlg, "300");
        EXPECT_EQ(dlg.NewValueBar->value(), 300);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 0);
}

TEST_F(NewValueTest, F5AndKeypadKeysStepAndStopAtTheLimits) {
    NewValue1 d;
    // Starts at 780, so two steps of 10 reach the maximum 800.
    initZoom(d, 780);
    run(d, [&](NewValue1& dlg) {
        QSlider* bar = dlg.NewValueBar;
        bar->setFocus();
        // F5 and keypad + step the focused slider by its single step of 10 here.
        QTest::keyClick(bar, Qt::Key_F5);
        EXPECT_EQ(bar->value(), 790);
        QTest::keyClick(bar, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(bar->value(), 800);
        EXPECT_EQ(dlg.NewValueBox->text(), "800");
        QTest::keyClick(bar, Qt::Key_F5);
        QTest::keyClick(bar, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(bar->value(), 800) << "nothing moves past the maximum";
        QTest::keyClick(bar, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(bar->value(), 790);
        EXPECT_EQ(dlg.NewValueBox->text(), "790");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(d.GetAmount(), 790);

    // A step that would leave the limits is refused whole, not cut at the limit.
    NewValue1 low;
    initZoom(low, 5);
    run(low, [&](NewValue1& dlg) {
        dlg.NewValueBar->setFocus();
        // 5 - 10 would fall below 1, so the slider stays on 5.
        QTest::keyClick(dlg.NewValueBar, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(dlg.NewValueBar->value(), 5);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
}

TEST_F(NewValueTest, EnterAnywhereIsOk) {
    // Enter is OK wherever the focus is, even on Cancel or the check box.
    const std::function<QWidget*(NewValue1&)> places[] = {
        [](NewValue1& d) -> QWidget* { return d.NewValueBar; },
        [](NewValue1& d) -> QWidget* { return d.NewValueBox; },
        [](NewValue1& d) -> QWidget* { return d.CancelBtn; },
        [](NewValue1& d) -> QWidget* { return d.CHKRESIZE; },
    };
    for (const auto& place : places) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            NewValue1 d;
            initZoom(d, 100);
            QString where;
            run(d, [&](NewValue1& dlg) {
                QWidget* w = place(dlg);
                where = w->objectName();
                w->setFocus();
                // The value is moved by the slider; the box follows it, and OK reads 320.
                dlg.NewValueBar->setValue(320);
                QTest::keyClick(w, key);
            });
            EXPECT_TRUE(d.UserResult()) << where.toStdString();
            EXPECT_EQ(d.GetAmount(), 320) << where.toStdString();
        }
    }
}

// Every way out without OK must leave no answer, even after the slider was moved to 400.
TEST_F(NewValueTest, CancelEscapeAndTheCloseBoxGiveFalse) {
    const std::function<void(NewValue1&)> ways[] = {
        [](NewValue1& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); },
        [](NewValue1& d) { QTest::keyClick(d.NewValueBar, Qt::Key_Escape); },
        [](NewValue1& d) { d.close(); },
    };
    for (const auto& way : ways) {
        NewValue1 d;
        initZoom(d, 100);
        run(d, [&](NewValue1& dlg) {
            dlg.NewValueBar->setValue(400);
            way(dlg);
            EXPECT_FALSE(dlg.isVisible());
        });
        EXPECT_FALSE(d.UserResult());
        EXPECT_EQ(d.GetAmount(), 0);
        // Read again to show the answer does not change on a second read.
        EXPECT_FALSE(d.UserResult());
    }
}

TEST_F(NewValueTest, FocusGoesToTheNumberBoxAtTheFirstActivationAfterInitOnly) {
    NewValue1 d;
    initZoom(d);
    d.show();
    d.NewValueBar->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&d, &activate);
    // The first activation after InitTheForm moves the focus to the box and selects all of its
    // text.
    EXPECT_EQ(d.focusWidget(), d.NewValueBox);
    EXPECT_EQ(d.NewValueBox->selectedText(), d.NewValueBox->text());
    d.NewValueBar->setFocus();
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.focusWidget(), d.NewValueBar) << "only the first activation moves the focus";
    // InitTheForm arms the focus move again for the next activation.
    initZoom(d);
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.focusWidget(), d.NewValueBox);
    d.hide();
}

// The focus starts in the box with its text selected, so the typed 250 replaces 100.
TEST_F(NewValueTest, ANumberTypedAtOnceIsTheZoom) {
    NewValue1 d;
    initZoom(d, 100);
    run(d, [](NewValue1&) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, "250");
        QTest::keyClick(focused, Qt::Key_Return);
    });
    EXPECT_TRUE(d.UserResult());
    EXPECT_EQ(d.GetAmount(), 250);
}

TEST_F(NewValueTest, ThemeAtEveryActivationLeavesTheNumberBoxAlone) {
    // 0x00FF0000 in the stored 0x00BBGGRR order is the blue the window's palette shows.
    G().SELWINBACK_COLOR = 0x00FF0000;
    G().BOLDFONT_FLG = true;
    NewValue1 d;
    initZoom(d);
    // The box's palette and font are read before activation, to show the theme leaves them as they
    // were.
    const QColor boxBack = d.NewValueBox->palette().color(QPalette::Base);
    const QColor boxText = d.NewValueBox->palette().color(QPalette::Text);
    const QFont boxFont = d.NewValueBox->font();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.Frame1->backColor(), 0x00FF0000u);
    EXPECT_EQ(d.Label1->backColor(), 0x00FF0000u);
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(Qt::blue));
    EXPECT_TRUE(d.OKBtn->bold());
    EXPECT_TRUE(d.NewValueTitle->bold());
    EXPECT_EQ(d.NewValueBox->palette().color(QPalette::Base), boxBack);
    EXPECT_EQ(d.NewValueBox->palette().color(QPalette::Text), boxText);
    EXPECT_EQ(d.NewValueBox->font(), boxFont);

    // A change shows at the next activation, not before.
    G().SELWINBACK_COLOR = 0x0000FF00;
    G().BOLDFONT_FLG = false;
    // Changing the globals alone repaints nothing; the new colour arrives with the next
    // activation.
    EXPECT_EQ(d.Frame1->backColor(), 0x00FF0000u);
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.Frame1->backColor(), 0x0000FF00u);
    EXPECT_FALSE(d.OKBtn->bold());
    EXPECT_EQ(d.NewValueBox->palette().color(QPalette::Base), boxBack);
}

} // namespace
