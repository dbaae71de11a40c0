// The tip windows: reading the tip files, the quick tip's random choice and its start-up choice, the
// getting-started topics stepped through with Next Tip, how a tip is split into lines, keys, and theme.
#include "startedwindow.h"

#include "platform/widgets/styledwidgets.h"
#include "platform/files/textfile.h"
#include "platform/system/units.h"
#include "core/tiprules.h"
#include "shell/tipwindows.h"
#include "core/windowtheme.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace kv;

namespace {

// Each '|' becomes a line break and one "\r\n" always closes the text, so "One|Two" gives two
// lines, "|" gives two empty lines and an empty tip gives an empty text; commas never split.
TEST(TipRules, StartTipLines) {
    const std::pair<const char*, const char*> rows[] = {
        {"One|Two", "One\r\nTwo\r\n"},
        {"One||Two", "One\r\n\r\nTwo\r\n"},
        {"One|Two|", "One\r\nTwo\r\n\r\n"},
        {"One, with a comma", "One, with a comma\r\n"},
        {"|", "\r\n\r\n"},
        {"", ""},
    };
    for (const auto& [tip, shown] : rows)
        EXPECT_EQ(tips::startTipText(tip), shown) << tip;
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen << QString::number(i);
    // The thirteen numbers joined give "1|2|...|13"; thirteen "\r\n" in the result show that every
    // part becomes a line and none past the eleventh is dropped.
    EXPECT_EQ(tips::startTipText(thirteen.join('|')).count("\r\n"), 13) << "no limit of eleven lines";
}

TEST(TipRules, RandomTipNumber) {
    EXPECT_EQ(tips::randomTipNumber(0.0, 3), 1);
    EXPECT_EQ(tips::randomTipNumber(0.34, 3), 2);
    EXPECT_EQ(tips::randomTipNumber(0.999999, 3), 3);
    // A count of zero and a fraction of 1.0 both fall back to tip 1.
    EXPECT_EQ(tips::randomTipNumber(0.5, 0), 1) << "no tips: tip 1, which is then not shown";
    EXPECT_EQ(tips::randomTipNumber(1.0, 3), 1) << "outside the range: tip 1";
}

TEST(TipRules, TopicWalks) {
    struct Row {
        const char* code;
        std::vector<int> lines; // the opening line, then one per Next Tip
    };
    const Row rows[] = {
        {"EM", {15, 16, 17, 15, 16}},
        {"SF", {9, 10, 11, 12, 13, 14, 9}},
        {"EC", {1, 2, 3, 4, 1}},
        {"SS", {5, 6, 7, 8, 5}},
        {"XX", {1, 1, 1}},
        {"em", {1, 1}},
    };
    for (const Row& r : rows) {
        // A fresh walk for each row, so no position carries over from the topic before.
        tips::TipWalk walk;
        walk.setTopic(tips::findTopic(r.code));
        for (size_t i = 0; i < r.lines.size(); ++i)
            EXPECT_EQ(walk.next(), r.lines[i]) << r.code << " step " << i;
    }
    // Stops the test before the two dereferences below if "SS" is not found.
    ASSERT_NE(tips::findTopic("SS"), nullptr);
    EXPECT_EQ(tips::findTopic("SS")->left, 4400);
    EXPECT_EQ(tips::findTopic("SS")->caption, "Getting Started with Slide Show File Selection");
}

// The file mixes "\r\n" and "\n" endings, holds an empty line and ends without a break; byte 0xE9
// alone is not valid UTF-8 but is é in Windows-1252.
TEST(TipRules, FilesAreReadLineByLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("t.txt");
    kvtest::writeFile(file, "caf\xe9, one\r\nsecond line\n\nlast");
    QStringList tips;
    ASSERT_TRUE(tips::readTipFile(file, tips));
    EXPECT_EQ(tips, (QStringList{QString::fromUtf8("café, one"), "second line", "", "last"}))
        << "Windows-1252 when the bytes are not UTF-8";
    tips.clear();
    // A missing file, a folder and an empty path all read as failures.
    EXPECT_FALSE(tips::readTipFile(dir.filePath("none.txt"), tips));
    EXPECT_FALSE(tips::readTipFile(dir.path(), tips)) << "a folder is no tip file";
    EXPECT_FALSE(tips::readTipFile("", tips));
    // An empty file is a successful read that yields no tips.
    kvtest::writeFile(file, "");
    EXPECT_TRUE(tips::readTipFile(file, tips));
    EXPECT_TRUE(tips.isEmpty());
}

class TipWindowTest : public kvtest::StartedWindowTest {
  protected:
    // Deletes any tip window still open before the base teardown, so openWindow() in the next test
    // cannot return one left over from this one.
    void TearDown() override {
        if (QuikTip1* q = QuikTip1::openWindow()) delete q;
        if (StartTip1* s = StartTip1::openWindow()) delete s;
        StartedWindowTest::TearDown();
    }
    // The file's 17 topic lines, line n reading "Line n".
    void writeStartTips(const QStringList& extra = {}) {
        QStringList lines;
        for (int i = 1; i <= 17; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        lines << extra;
        textfile::writeLines(path("StartTip.Txt"), lines);
    }
    // trimmed() drops the "\r\n" that the line split adds at the end.
    static QString lineShown(StartTip1& w) { return w.tipText().trimmed(); }
};

// With no TIPHELP.TXT written, loading fails: one message box, and the explanation takes the place
// of a tip.
TEST_F(TipWindowTest, QuickTipFileMissingOrEmptyPath) {
    Kolvanex1& w = start();
    w.ShowQuickTips();
    QuikTip1* q = QuikTip1::openWindow();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"       Error Loading Quick Tips File"});
    EXPECT_EQ(q->tipText(),
              "That the TIPHELP.TXT file was not found? \r\n\r\nCreate a text file named TIPHELP.TXT "
              "using NotePad with 1 tip per line. Then place it in the same directory as the "
              "application. ");
    QTest::mouseClick(q->NextTipBtn, Qt::LeftButton);
    EXPECT_TRUE(q->tipText().startsWith("That the TIPHELP.TXT")) << "Next Tip then shows nothing new";

    // The two direct failures give differently padded texts, the empty path first with more
    // leading spaces, in the order of the calls.
    dialogs->clear();
    EXPECT_FALSE(q->LoadTips(""));
    EXPECT_FALSE(q->LoadTips(path("none.txt")));
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"         Error Loading Quick Tips File",
                                                    "       Error Loading Quick Tips File"}));
}

// With a single tip, every Next Tip can only choose it again, and its commas stay inside the one
// tip.
TEST_F(TipWindowTest, QuickTipShowsWholeLinesAtRandom) {
    kvtest::writeFile(path("TIPHELP.TXT"), "Only tip, with commas, kept whole.\r\n");
    Kolvanex1& w = start();
    w.ShowQuickTips();
    QuikTip1* q = QuikTip1::openWindow();
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(q->tipText(), "Only tip, with commas, kept whole.");
        QTest::mouseClick(q->NextTipBtn, Qt::LeftButton);
    }
    EXPECT_EQ(q->lblTipText->text(), "Only tip, with commas, kept whole.");

    q->close();
    kvtest::writeFile(path("TIPHELP.TXT"), "A\nB\nC\n");
    // A fixed seed makes the sixty choices the same on every run, so the check that all three tips
    // come up is repeatable.
    tips::tipGenerator().seed(7);
    w.ShowQuickTips();
    q = QuikTip1::openWindow();
    QSet<QString> seen;
    for (int i = 0; i < 60; ++i) {
        // currentTip() counts from 1, so tip n is tips()[n - 1].
        ASSERT_GE(q->currentTip(), 1);
        ASSERT_LE(q->currentTip(), 3);
        EXPECT_EQ(q->tipText(), q->tips()[q->currentTip() - 1]);
        seen << q->tipText();
        QTest::mouseClick(q->NextTipBtn, Qt::LeftButton);
    }
    EXPECT_EQ(seen.size(), 3) << "every tip comes up";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The items of line 16 of "Options.INI", the flags.
QStringList flagItems(const QString& file) {
    // value(15) gives an empty string when the file has fewer than sixteen lines, and the split
    // then yields no items; runs of spaces and commas both separate items.
    const QStringList lines = textfile::readLines(file);
    return lines.value(15).split(QRegularExpression("[ ,]+"), Qt::SkipEmptyParts);
}

// With tips on, the window opens at start-up with its box unchecked; with tips off, the box is
// checked, so the box reads as the opposite of the flag.
TEST_F(TipWindowTest, OkKeepsTheStartUpChoiceAtOnce) {
    kvtest::writeFile(path("TIPHELP.TXT"), "Tip\r\n");
    options.STARTTIPS_FLG = true;
    options.SAVEWINSIZE_FLG = false;
    Kolvanex1& w = start();
    ASSERT_NE(QuikTip1::openWindow(), nullptr) << "tips on: the window comes at start-up";
    QuikTip1* q = QuikTip1::openWindow();
    EXPECT_FALSE(q->chkLoadTipsAtStartup->isChecked());
    w.Form_Activate();
    EXPECT_EQ(QuikTip1::openWindow(), q) << "later activations of the main window leave the open one";
    // The fourth flag item holds the start-up tips choice: "1" before the click, "0" once OK is
    // pressed.
    ASSERT_EQ(flagItems(path("Options.INI")).value(3), "1");
    QTest::mouseClick(q->chkLoadTipsAtStartup, Qt::LeftButton);
    QTest::mouseClick(q->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(G().STARTTIPS_FLG);
    EXPECT_FALSE(G().QUIKTIP_FLG);
    EXPECT_EQ(flagItems(path("Options.INI")).value(3), "0") << "written at once, not only at exit";
    EXPECT_EQ(QuikTip1::openWindow(), nullptr);

    // Opened with tips off, the box is checked; OK leaves the option off and writes nothing.
    const QByteArray before = kvtest::readFile(path("Options.INI"));
    w.ShowQuickTips();
    q = QuikTip1::openWindow();
    EXPECT_TRUE(q->chkLoadTipsAtStartup->isChecked());
    QTest::mouseClick(q->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(G().STARTTIPS_FLG);
    EXPECT_EQ(kvtest::readFile(path("Options.INI")), before);
}

// For each closing key the window is opened again, because the key before closed it and
// openWindow() then returns null.
TEST_F(TipWindowTest, QuickTipKeys) {
    kvtest::writeFile(path("TIPHELP.TXT"), "Tip\r\n");
    Kolvanex1& w = start();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> closing[] = {{Qt::Key_Return, Qt::NoModifier},
                                                                 {Qt::Key_Enter, Qt::KeypadModifier},
                                                                 {Qt::Key_Space, Qt::ControlModifier}};
    for (const auto& [key, mods] : closing) {
        w.ShowQuickTips();
        QuikTip1* q = QuikTip1::openWindow();
        ASSERT_NE(q, nullptr);
        q->NextTipBtn->setFocus();
        // A letter and F5 have no meaning in the window and must leave it open.
        QTest::keyClick(q->NextTipBtn, Qt::Key_A);
        QTest::keyClick(q->NextTipBtn, Qt::Key_F5);
        EXPECT_EQ(QuikTip1::openWindow(), q) << "keys without a meaning do nothing";
        QTest::keyClick(q->NextTipBtn, key, mods);
        EXPECT_EQ(QuikTip1::openWindow(), nullptr) << key;
    }
}

TEST_F(TipWindowTest, GettingStartedStepsThroughItsTopic) {
    writeStartTips();
    Kolvanex1& w = start();
    G().TIPTOPIC_CODE = "EM";
    w.ShowStartTips();
    StartTip1* s = StartTip1::openWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(G().STARTTIPOPEN_FLG);
    EXPECT_EQ(s->windowTitle(), "Getting Started with Sending Pictures");
    EXPECT_EQ(s->x(), twipsToPixels(4000));
    QStringList shown{lineShown(*s)};
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(s->NextTipBtn, Qt::LeftButton);
        shown << lineShown(*s);
    }
    EXPECT_EQ(shown, (QStringList{"Line 15", "Line 16", "Line 17", "Line 15"}));

    // Shown again while open: brought forward unchanged, whatever the topic now says.
    G().TIPTOPIC_CODE = "EC";
    w.ShowStartTips();
    EXPECT_EQ(StartTip1::openWindow(), s);
    EXPECT_EQ(lineShown(*s), "Line 15");
    EXPECT_EQ(s->windowTitle(), "Getting Started with Sending Pictures");
    QTest::mouseClick(s->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(G().STARTTIPOPEN_FLG);

    G().TIPTOPIC_CODE = "??";
    w.ShowStartTips();
    s = StartTip1::openWindow();
    EXPECT_EQ(s->windowTitle(), "Getting Started");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lineShown(*s), "Line 1");
        QTest::mouseClick(s->NextTipBtn, Qt::LeftButton);
    }
}

TEST_F(TipWindowTest, GettingStartedLineSplitting) {
    QStringList lines;
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen << QString::number(i);
    lines << "One|Two"
          << "One||Two"
          << "One|Two|" << thirteen.join('|');
    textfile::writeLines(path("StartTip.Txt"), lines); // shorter than the "EC" topic's four lines: fine
    Kolvanex1& w = start();
    G().TIPTOPIC_CODE = "EC";
    w.ShowStartTips();
    StartTip1* s = StartTip1::openWindow();
    ASSERT_NE(s, nullptr);
    const QStringList expected{"One\r\nTwo\r\n", "One\r\n\r\nTwo\r\n", "One\r\nTwo\r\n\r\n",
                               thirteen.join("\r\n") + "\r\n"};
    for (const QString& e : expected) {
        EXPECT_EQ(s->tipText(), e);
        QTest::mouseClick(s->NextTipBtn, Qt::LeftButton);
    }
    EXPECT_EQ(s->lblTipText->text(), "One\nTwo\n") << "the label shows plain line breaks";

    // A topic whose lines lie past the end of the file shows as empty.
    s->close();
    G().TIPTOPIC_CODE = "EM";
    w.ShowStartTips();
    EXPECT_EQ(StartTip1::openWindow()->tipText(), "");
}

// Without StartTip.Txt no message box appears, and the explanation names the full path in the
// program folder, unlike the quick tip's bare file name.
TEST_F(TipWindowTest, GettingStartedWithoutItsFile) {
    Kolvanex1& w = start();
    G().TIPTOPIC_CODE = "SF";
    w.ShowStartTips();
    StartTip1* s = StartTip1::openWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "no message";
    const QString file = programDir() + "/StartTip.Txt";
    EXPECT_EQ(s->tipText(),
              "That the " + file + " file was not found? \r\n\r\nCreate a text file named " + file +
                  " using NotePad with 1 tip per line. Then place it in the same directory as the "
                  "application. ");
    QTest::mouseClick(s->NextTipBtn, Qt::LeftButton);
    EXPECT_TRUE(s->tipText().startsWith("That the ")) << "the explanation stays";
}

// The colours and the bold option are set before start(), so both windows take them up; the checks
// show that the bold option and the button text colour apply only to the quick tip.
TEST_F(TipWindowTest, ThemeRows) {
    writeStartTips();
    kvtest::writeFile(path("TIPHELP.TXT"), "Tip\r\n");
    colors.TIPBACK_COLOR = 0x00C0FF;
    colors.TIPTEXT_COLOR = 0x102030;
    colors.TIPGRAD_COLOR = 0x405060;
    colors.BTNTEXT_COLOR = 0x0000FF;
    options.BOLDFONT_FLG = true;
    Kolvanex1& w = start();
    w.ShowQuickTips();
    G().TIPTOPIC_CODE = "EC";
    w.ShowStartTips();
    QuikTip1* q = QuikTip1::openWindow();
    StartTip1* s = StartTip1::openWindow();
    ASSERT_TRUE(q && s);
    // Calls activate() on each ActivationWatcher child of both dialogs before any colour is read.
    for (QDialog* d : {static_cast<QDialog*>(q), static_cast<QDialog*>(s)})
        for (auto* watcher : d->findChildren<ActivationWatcher*>())
            watcher->activate();
    EXPECT_EQ(style::backColor(q->lblTipText), toQColor(0x00C0FF));
    EXPECT_EQ(style::textColor(q->lblTipText), toQColor(0x102030));
    EXPECT_EQ(style::backColor(s->Picture1), toQColor(0x00C0FF));
    EXPECT_EQ(q->Frame1->gradientEndColor(), 0x405060);
    EXPECT_TRUE(style::isBold(q->lblTipText)) << "the quick tip's text follows the bold option";
    EXPECT_FALSE(style::isBold(s->lblTipText)) << "the getting-started text does not";
    EXPECT_EQ(q->OKBtn->textColor(), 0x0000FF);
    EXPECT_NE(s->OKBtn->textColor(), 0x0000FF) << "its buttons keep their design's text colour";
}

} // namespace
