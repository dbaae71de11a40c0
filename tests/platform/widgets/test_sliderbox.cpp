// The slider and number box pair: which texts count as whole numbers, and the two sides following each
// other without echoing a write back.
#include "platform/widgets/sliderbox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

TEST(WholeNumber, DigitsWithAnOptionalSignAndBlanks) {
    struct Case {
        const char* text;
        std::optional<int> number;
    };
    const Case cases[] = {
        {"0", 0},
        {"250", 250},
        {"  250\t", 250},
        {"+7", 7},
        {"-32768", -32768},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"2.5", std::nullopt},
        {"2,5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12 3", std::nullopt},
        {"+-1", std::nullopt},
        {"abc", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text)), c.number);
    }
}

TEST(SliderBox, EachSideFollowsTheOtherOnce) {
    SliderBox pair;
    pair.setRange(1, 800);
    pair.setSteps(100, 10);
    pair.setValue(100);
    EXPECT_EQ(pair.box()->text(), "100");
    QSignalSpy moved(&pair, &SliderBox::valueChanged);

    // Typing moves the slider; the slider's move does not write the box back (the text stays as typed).
    pair.box()->setText("0250");
    EXPECT_EQ(pair.value(), 250);
    EXPECT_EQ(pair.box()->text(), "0250");
    EXPECT_EQ(moved.count(), 1);

    // Text that is no number in range leaves the slider; the next slider move writes the box again.
    for (const char* bad : {"900", "abc", ""}) {
        pair.box()->setText(bad);
        EXPECT_EQ(pair.value(), 250) << bad;
    }
    QTest::keyClick(pair.slider(), Qt::Key_Right);
    EXPECT_EQ(pair.value(), 260);
    EXPECT_EQ(pair.box()->text(), "260");

    // The box typed to the value the slider already holds: the next slider move still writes the box.
    pair.box()->setText("260");
    QTest::keyClick(pair.slider(), Qt::Key_Left);
    EXPECT_EQ(pair.box()->text(), "250");
    // And the slider written to the text the box already shows: the next typing still moves it.
    pair.box()->setText("250");
    pair.box()->setText("300");
    EXPECT_EQ(pair.value(), 300);
}

TEST(SliderBox, StepsBeyondTheLimitsAreRefusedWhole) {
    SliderBox pair;
    pair.setRange(1, 15);
    pair.setSteps(3, 4);
    pair.setValue(12);
    EXPECT_FALSE(pair.stepBy(1)); // 16 is beyond 15: refused, not cut to 15
    EXPECT_EQ(pair.value(), 12);
    EXPECT_TRUE(pair.stepBy(-2));
    EXPECT_EQ(pair.value(), 4);
    EXPECT_FALSE(pair.stepBy(-1));
    EXPECT_EQ(pair.value(), 4);
    // The keys take the same road: F5 and keypad plus up, keypad minus down; the plain minus is not a step.
    QTest::keyClick(pair.slider(), Qt::Key_F5);
    EXPECT_EQ(pair.value(), 8);
    QTest::keyClick(pair.slider(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(pair.value(), 12);
    QTest::keyClick(pair.slider(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(pair.value(), 12);
    QTest::keyClick(pair.slider(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(pair.value(), 8);
    EXPECT_EQ(pair.box()->text(), "8");
    QTest::keyClick(pair.slider(), Qt::Key_Minus);
    EXPECT_EQ(pair.value(), 8);
}
