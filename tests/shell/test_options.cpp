// The Options tab: number fields as the user types them, the range checks of Apply, thumbnail sizes between
// centimetres and pixels, the colour boxes with their dialog and presets, the favourites that reach the
// e-mail tab, the address-book picker and the tab's help.
#include "startedwindow.h"
#include "fulldisk.h"

#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "platform/text/help.h"
#include "platform/widgets/tabstrip.h"
#include "platform/files/textfile.h"
#include "shell/optionspanel.h"
#include "core/optionsrules.h"
#include "core/settingsfiles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

using namespace kv;

namespace {

// One leadingNumber case: the field text, the number expected from it and the second decimal sign
// the reader may accept.
struct NumberRow {
    const char* text;
    double value;
    // The null QChar default means only the point is a decimal sign. The ',' rows show that "2,5"
    // then reads 2.5 while "2.5" still reads 2.5.
    QChar otherDecimal = QChar();
};

// The expected values show where reading stops: "3,000" gives 3 because the comma ends the number,
// and "  2 500 " gives 2500 because blanks are skipped. "1.2.3" stops at the second point and "1e"
// drops the bare exponent. "1e-999" underflows to 0. Text with no leading digit gives 0, including
// the empty string and a digit outside 0 to 9.
TEST(OptionRules, AFieldsNumberIsItsLeadingNumber) {
    const NumberRow rows[] = {
        {"3,000", 3},  {"  2 500 ", 2500}, {"10000.5", 10000.5}, {"499.4", 499.4}, {"abc", 0},
        {"", 0},       {"12abc", 12},      {"1e3", 1000},        {"1e", 1},        {"-5", -5},
        {".5", 0.5},   {"2,5", 2.5, ','},  {"2.5", 2.5, ','},    {"1.2.3", 1.2},   {"+7", 7},
        {"1e-999", 0}, {"٣", 0},
    };
    for (const NumberRow& r : rows)
        EXPECT_DOUBLE_EQ(options::leadingNumber(QString::fromUtf8(r.text), r.otherDecimal), r.value)
            << r.text;
    // An exponent too large for a double reads as infinity, not as a failure. The 1e999 row of
    // ApplyChecksTheNumberFields shows Apply refusing such a value.
    EXPECT_TRUE(std::isinf(options::leadingNumber("1e999")));
    EXPECT_TRUE(std::isinf(options::leadingNumber("99999999999999999999999999999999e300")));
}

TEST(OptionRules, CentimetresAndPixelsOnA1024By768Screen) {
    // These are twips per centimetre across and down. The 11520 twips over 768 pixels below are 15
    // twips per pixel, and every expected value fits that: 115 × 15 / 1136.5984 ≈ 1.518 shows as
    // "1.52".
    const double x = 1219.1424, y = 1136.5984;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(options::centimetreText(115, y, english), "1.52");
    EXPECT_EQ(options::centimetreText(115, x, english), "1.41");
    // 1.41 × 1219.1424 / 15 ≈ 114.6, and the expected 114 shows the fraction is dropped. So the
    // two decimals shown for 115 pixels do not read back as 115.
    EXPECT_EQ(options::centimetresToPixels(1.41, x), 114) << "the shown value read back literally drifts";
    // 2 × 1136.5984 / 15 ≈ 151.5 gives 151, again with no rounding up.
    EXPECT_EQ(options::centimetresToPixels(2, y), 151);
    EXPECT_EQ(options::centimetresToPixels(2.5, x), 203);
    // The worked example: a screen 11,520 twips high, 3 cm.
    EXPECT_EQ(options::centimetresToPixels(3, 11520.0 / 7200 * 710.374), 227);
    EXPECT_EQ(options::centimetreText(227, 11520.0 / 7200 * 710.374, english), "3.00");
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(options::centimetreText(115, x, german), "1,41");
    // readCentimetres takes the locale's own decimal sign and also the point, so German input
    // accepts both.
    EXPECT_DOUBLE_EQ(options::readCentimetres("2,5", german), 2.5);
    EXPECT_DOUBLE_EQ(options::readCentimetres("2.5", german), 2.5);
    EXPECT_DOUBLE_EQ(options::readCentimetres("2,5", english), 2) << "a comma ends the number in English";
    EXPECT_EQ(options::centimetreText(115, 0, english), "") << "no scale, no text";
}

TEST(OptionRules, PresetsAreExactlyTheTables) {
    // presetColors(1) holds one colour for each of boxes 0 to 23. The gradient boxes 24 to 27 take
    // no preset, as PresetsThenApply shows.
    const auto defaults = options::presetColors(1);
    EXPECT_EQ(defaults[3], systemColor(4)) << "list background: the menu bar, not the built-in 0xE0E0E0";
    EXPECT_EQ(defaults[8], 0xC0E0FF);
    EXPECT_EQ(defaults[9], 0x8080FF);
    EXPECT_EQ(defaults[20], 0x004080);
    EXPECT_EQ(defaults[21], 0x008000);
    // Everything else equals the built-in defaults.
    ColorScheme builtIn;
    settings::setDefaultColors(builtIn);
    // Each box not checked above is compared with the built-in ColorScheme, through the member
    // pointer that colorOfBox returns.
    for (int box = 0; box < 24; ++box) {
        if (box == 3 || box == 8 || box == 9 || box == 20 || box == 21) continue;
        EXPECT_EQ(defaults[static_cast<size_t>(box)], builtIn.*options::colorOfBox(box)) << box;
    }
    // presetColors(0) fills boxes from systemColor values; five boxes are sampled.
    const auto windows = options::presetColors(0);
    EXPECT_EQ(windows[0], systemColor(5));
    EXPECT_EQ(windows[4], systemColor(9));
    EXPECT_EQ(windows[16], systemColor(2));
    EXPECT_EQ(windows[11], systemColor(15));
    EXPECT_EQ(windows[23], systemColor(18));
}

TEST(OptionRules, RecipientsAndPickerFolder) {
    // There are twelve slots, one holding only blanks and one past the favourites, so
    // recipientText must skip blanks and stop at index 9.
    std::array<QString, 12> fav{};
    fav[0] = "x@a.org";
    fav[2] = "   ";
    fav[3] = "y@b.org";
    fav[10] = "never@shown.org"; // only entries 0 .. 9 are favourites
    // Each kept address ends with CR LF, the last one included.
    EXPECT_EQ(options::recipientText(fav), "x@a.org\r\ny@b.org\r\n");
    // Only the exact name "MailAddr.MLS" starts the picker in the program folder. Another letter
    // case, or a path in front, sends it to the second folder.
    EXPECT_EQ(options::addressBookStartFolder("MailAddr.MLS", "/prog", "/pics"), "/prog");
    EXPECT_EQ(options::addressBookStartFolder("mailaddr.mls", "/prog", "/pics"), "/pics");
    EXPECT_EQ(options::addressBookStartFolder("/x/MailAddr.MLS", "/prog", "/pics"), "/pics");
}

// Each test starts the main window through StartedWindowTest. US English is set so that decimal
// points and thousands separators in expected texts do not depend on the machine.
class OptionsTabTest : public kvtest::StartedWindowTest {
  protected:
    void SetUp() override {
        StartedWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        // The system locale is restored before the base tear-down, so later tests see the
        // machine's own.
        QLocale::setDefault(QLocale::system());
        StartedWindowTest::TearDown();
    }
    // The started window on the Tools tab with a page shown, as the user reaches it.
    OptionsPanel& tools(int page) {
        // The page must be shown before focus is checked, since a failed check moves the focus
        // only on its own page.
        Kolvanex1& w = start();
        w.show();
        w.TabStrip1->selectTab(7);
        w.ShowOptionsPage(page);
        return *w.options;
    }
    // Replaces a field's text by typing, as the user does.
    static void type(QLineEdit* box, const QString& text) {
        // Select-all and Delete come before typing, so the field ends with exactly the new text,
        // sent key by key.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void apply() { QTest::mouseClick(window->options->OptnApplyBtn, Qt::LeftButton); }
    // A click on a check box's square, where it always takes.
    static void clickBox(QAbstractButton* box) {
        const bool was = box->isChecked();
        // The click lands six pixels from the left at half height, on the square rather than the
        // widget's centre. The assert stops the test if the state did not change.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_NE(box->isChecked(), was);
    }
};

struct ApplyRow {
    // The four number fields in Text6 order: first search block, next search block, then thumbnail
    // height and width in centimetres.
    const char* fields[4];
    const char* message; // null: passes
    int focus;           // Text6 index the focus goes to
};

TEST_F(OptionsTabTest, ApplyChecksTheNumberFields) {
    // The rows trace the bounds. 3 and 10000.5 fail 2,500 to 10,000, and 499.4 fails 500 to 2500.
    // 0.49 and 5.6 fail the thumbnail sizes while 0.5 and 5.5 pass. Text and 1e999 fail like
    // numbers out of range. Both bad thumbnail rows send the focus to index 2, even when only the
    // width is wrong.
    const ApplyRow rows[] = {
        {{"3,000", "500", "1.5", "1.5"},
         "Enter a Number between 2,500 and 10,000 of Files to Initially Search",
         0},
        {{"10000", "2500", "0.5", "5.5"}, nullptr, -1},
        {{"10000.5", "500", "1.5", "1.5"},
         "Enter a Number between 2,500 and 10,000 of Files to Initially Search",
         0},
        {{"5000", "499.4", "1.5", "1.5"}, "Enter a Number between 500 and 2500 of Files to Search Next", 1},
        {{"5000", "500", "0.49", "2"}, "Invalid Sizes for ThumbNail Images", 2},
        {{"5000", "500", "2", "5.6"}, "Invalid Sizes for ThumbNail Images", 2},
        {{"letters", "500", "2", "2"},
         "Enter a Number between 2,500 and 10,000 of Files to Initially Search",
         0},
        {{"5000", "1e999", "2", "2"}, "Enter a Number between 500 and 2500 of Files to Search Next", 1},
    };
    OptionsPanel& p = tools(2);
    for (const ApplyRow& row : rows) {
        const std::string name = row.fields[0] + std::string(" ") + row.fields[1];
        // Each row starts from an Options.INI that matches the current options, so a failing row
        // can be checked for unchanged bytes.
        settings::writeOptionsFile(path("Options.INI"), G());
        const QByteArray before = kvtest::readFile(path("Options.INI"));
        // With Colors.INI removed, its presence after Apply shows the colours are written even
        // when a number check fails.
        QFile::remove(path("Colors.INI"));
        const double firstBefore = G().SEARCH_FIRSTBLOCK;
        // The focus starts on Apply, so the focus check below proves that a failure moved it.
        p.OptnApplyBtn->setFocus();
        for (int i = 0; i < 4; ++i)
            type(p.Text6[static_cast<size_t>(i)], QLatin1String(row.fields[i]));
        // Clears the messages recorded by earlier rows.
        dialogs->clear();
        apply();
        EXPECT_TRUE(QFile::exists(path("Colors.INI"))) << name << ": the colours are stored in every case";
        if (row.message) {
            EXPECT_EQ(dialogs->messageTexts(), QStringList{row.message}) << name;
            EXPECT_EQ(window->focusWidget(), p.Text6[static_cast<size_t>(row.focus)]) << name;
            // A failed check writes no options and leaves the values in memory as they were.
            EXPECT_EQ(kvtest::readFile(path("Options.INI")), before) << name;
            EXPECT_EQ(G().SEARCH_FIRSTBLOCK, firstBefore) << name;
        } else {
            EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << name;
            EXPECT_NE(kvtest::readFile(path("Options.INI")), before) << name;
            EXPECT_EQ(G().SEARCH_FIRSTBLOCK, 10000);
            EXPECT_EQ(G().SEARCH_NEXTBLOCK, 2500);
        }
    }
    // The last row left "5000" in the first field; a failed Apply does not reset the fields.
    EXPECT_EQ(p.Text6[0]->text(), "5000") << "the fields keep what the user typed";
}

TEST_F(OptionsTabTest, FractionsOfTheSearchBlocks) {
    OptionsPanel& p = tools(2);
    // Next-block texts paired with what is stored. 1500.5 becomes 1500 and 1501.5 becomes 1502,
    // the even neighbour each time, while 700.4 rounds down.
    const std::pair<const char*, int> rows[] = {{"1500.5", 1500}, {"1501.5", 1502}, {"700.4", 700}};
    for (const auto& [next, stored] : rows) {
        type(p.Text6[0], "2500.5");
        type(p.Text6[1], QLatin1String(next));
        apply();
        EXPECT_EQ(G().SEARCH_FIRSTBLOCK, 2500.5) << "kept with its fraction";
        EXPECT_EQ(G().SEARCH_NEXTBLOCK, stored) << next << ": a half rounds to even";
    }
    ProgramOptions o;
    // The last row reaches Options.INI: the first block with its fraction, the next block as 700.
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), o), settings::ReadResult::Ok);
    EXPECT_EQ(o.SEARCH_FIRSTBLOCK, 2500.5);
    EXPECT_EQ(o.SEARCH_NEXTBLOCK, 700);
}

TEST_F(OptionsTabTest, AFailedCheckMovesTheFocusOnlyOnItsOwnPage) {
    OptionsPanel& p = tools(2);
    // Sets an out-of-range first block directly, then leaves page 2. The check still fails, but
    // the focus stays on Apply.
    p.Text6[0]->setText("1");
    window->ShowOptionsPage(0);
    p.OptnApplyBtn->setFocus();
    apply();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(window->focusWidget(), p.OptnApplyBtn);
}

TEST_F(OptionsTabTest, UneditedThumbnailSizesKeepTheirPixels) {
    // Set before start, so the panel loads 115 pixels into both thumbnail fields.
    options.THUMB_HEIGHT = 115;
    options.THUMB_WIDTH = 115;
    Kolvanex1& w = start();
    // The same scales as CentimetresAndPixelsOnA1024By768Screen, so the fields show "1.52" and
    // "1.41".
    w.TWIPSPERCM_X = 1219.1424;
    w.TWIPSPERCM_Y = 1136.5984;
    OptionsPanel& p = *w.options;
    p.LoadOptionControls();
    EXPECT_EQ(p.Text6[2]->text(), "1.52");
    EXPECT_EQ(p.Text6[3]->text(), "1.41");
    // Read literally, "1.41" would give 114. Three Applys in a row keep 115, so a field still
    // showing its loaded text keeps its pixel value.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
        EXPECT_EQ(G().THUMB_HEIGHT, 115);
        EXPECT_EQ(G().THUMB_WIDTH, 115) << "Apply " << i;
    }
    // Only the edited height is converted: 2 cm gives 151, while the width stays 115.
    p.Text6[2]->setText("2");
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    EXPECT_EQ(G().THUMB_HEIGHT, 151);
    EXPECT_EQ(G().THUMB_WIDTH, 115);

    // Under German the loaded width shows "1,41". A typed "2,5" is read as 2.5 cm, which is 2.5 ×
    // 1219.1424 / 15 ≈ 203 pixels, with no message.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    G().THUMB_WIDTH = 115;
    p.LoadOptionControls();
    EXPECT_EQ(p.Text6[3]->text(), "1,41");
    p.Text6[3]->setText("2,5");
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(G().THUMB_WIDTH, 203);
}

TEST_F(OptionsTabTest, ControlsShowAndReadTheOptions) {
    // Each option gets a value that differs from its default before start, so the controls prove
    // they were loaded from the options.
    options.MENUSTYLE_INDEX = 1;
    options.MENUTYPE_INDEX = 3;
    options.LABELSTYLE_INDEX = 4;
    options.THUMBBITS_INDEX = 10;
    options.JPEG_QUALITY = 0;
    options.BOLDFONT_FLG = true;
    options.UNDOOFF_FLG = true;
    options.LASTFOLDER_FLG = false;
    options.SEARCH_FIRSTBLOCK = 2500.5;
    options.SEARCH_NEXTBLOCK = 700;
    options.ADDRBOOK_FILE = "Friends.MLS";
    options.FROM_ADDRESS = "me@example.org";
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    EXPECT_EQ(p.CMBMENU->currentIndex(), 1);
    EXPECT_EQ(p.CMBMENUTYPE->currentIndex(), 3);
    EXPECT_EQ(p.CMBFONTTYPE->currentIndex(), 4);
    // The thumbnail depth combo is checked by its text, which is "1 Bit" for THUMBBITS_INDEX 10.
    EXPECT_EQ(p.CMBTHUMBRES->currentText(), "1 Bit");
    EXPECT_EQ(p.HJPGQLScroll1->value(), p.HJPGQLScroll1->minimum())
        << "a quality of 0 stands at the left end";
    // Label5[28] shows the quality number beside the scroll bar and follows it as it moves.
    EXPECT_EQ(p.Label5[28]->text(), "0");
    EXPECT_TRUE(p.CHKOPTION[0]->isChecked());
    EXPECT_FALSE(p.CHKOPTION[5]->isChecked());
    EXPECT_TRUE(p.CHKSHUTOFFUNDO->isChecked());
    EXPECT_EQ(p.Text6[0]->text(), "2500.5");
    EXPECT_EQ(p.Text6[1]->text(), "700");
    EXPECT_EQ(p.Text6[4]->text(), "Friends.MLS");
    EXPECT_EQ(p.Text6[5]->text(), "me@example.org");

    // The scroll bar moves in large steps of 5; the quality changes only with Apply.
    w.show();
    w.TabStrip1->selectTab(7);
    w.ShowOptionsPage(2);
    p.HJPGQLScroll1->setFocus();
    // PageDown from 0 moves one large step to 5. The label follows at once, while JPEG_QUALITY
    // waits for Apply.
    QTest::keyClick(p.HJPGQLScroll1, Qt::Key_PageDown);
    EXPECT_EQ(p.HJPGQLScroll1->value(), 5);
    EXPECT_EQ(p.Label5[28]->text(), "5");
    EXPECT_EQ(G().JPEG_QUALITY, 0);

    // A value a control cannot take leaves it as it is; a combo with nothing chosen reads -1.
    G().MENUSTYLE_INDEX = 99;
    G().JPEG_QUALITY = 150;
    p.LoadOptionControls();
    EXPECT_EQ(p.CMBMENU->currentIndex(), 1);
    EXPECT_EQ(p.HJPGQLScroll1->value(), 5);
    // With no entry chosen, Apply stores -1 as the menu style.
    p.CMBMENU->setCurrentIndex(-1);
    // CHKOPTION[5] shows LASTFOLDER_FLG, loaded off above, so this click turns it on.
    QTest::mouseClick(p.CHKOPTION[5], Qt::LeftButton);
    type(p.Text6[4], "Other.MLS");
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    EXPECT_EQ(G().MENUSTYLE_INDEX, -1);
    EXPECT_EQ(G().JPEG_QUALITY, 5);
    EXPECT_TRUE(G().LASTFOLDER_FLG);
    EXPECT_EQ(G().ADDRBOOK_FILE, "Other.MLS");
    EXPECT_EQ(G().ADDRBOOK_CURFILE, "Other.MLS") << "the address book's working file follows";
}

TEST_F(OptionsTabTest, FavouritesFillTheEMailTab) {
    // Favourite 1 stays empty and favourite 2 is only blanks. Both are left out of the e-mail
    // tab's recipient list, though the field keeps the blanks.
    options.FAVORITE_ADDRESS[0] = "x@a.org";
    options.FAVORITE_ADDRESS[2] = "   ";
    options.FAVORITE_ADDRESS[3] = "y@b.org";
    options.FROM_ADDRESS = "me@example.org";
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    // Text6[6] onward holds the favourites in order, so Text6[8] is favourite 2.
    EXPECT_EQ(p.Text6[6]->text(), "x@a.org");
    EXPECT_EQ(p.Text6[8]->text(), "   ");
    EXPECT_EQ(p.Text6[9]->text(), "y@b.org");
    EXPECT_EQ(w.email->Text3_0->text(), "me@example.org");
    // Splits on any line end. The CR LF after the last address leaves the empty last item.
    const QStringList lines = w.email->Text3_1->toPlainText().split(QRegularExpression("\r\n|\n|\r"));
    EXPECT_EQ(lines, (QStringList{"x@a.org", "y@b.org", ""}));

    // A changed favourite reaches the e-mail tab through Apply and the tab's own refill.
    type(p.Text6[7], "z@c.org");
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    w.LoadEMailAddressFields();
    EXPECT_TRUE(w.email->Text3_1->toPlainText().contains("z@c.org"));
}

TEST_F(OptionsTabTest, PresetsThenApply) {
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    // The gradient boxes get marked colours before the preset, so the test can show that the
    // preset leaves them.
    for (int box = 24; box < 28; ++box)
        p.setBoxColor(box, 0x123456 + box);
    w.show();
    w.TabStrip1->selectTab(7);
    // OptWinColorBtn[1] applies presetColors(1) to the boxes only.
    QTest::mouseClick(p.OptWinColorBtn[1], Qt::LeftButton);
    EXPECT_EQ(G().LISTBACK_COLOR, 0xE0E0E0) << "nothing is stored before Apply";
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    const auto preset = options::presetColors(1);
    // After Apply each box 0 to 23 in the options equals the preset, read through colorOfBox's
    // member pointer.
    for (int box = 0; box < 24; ++box)
        EXPECT_EQ(G().*options::colorOfBox(box), preset[static_cast<size_t>(box)]) << box;
    EXPECT_EQ(G().LISTBACK_COLOR, systemColor(4));
    for (int box = 24; box < 28; ++box)
        EXPECT_EQ(G().*options::colorOfBox(box), 0x123456 + box) << "gradient ends untouched: " << box;
    ColorScheme stored;
    // Apply also wrote the preset into Colors.INI.
    ASSERT_EQ(settings::readColorsFile(path("Colors.INI"), stored), settings::ReadResult::Ok);
    EXPECT_EQ(stored.LISTBACK_COLOR, systemColor(4));

    // The other preset button loads presetColors(0). It again changes box 0 but not box 24.
    QTest::mouseClick(p.OptWinColorBtn[0], Qt::LeftButton);
    EXPECT_EQ(p.boxColor(0), systemColor(5));
    EXPECT_EQ(p.boxColor(24), 0x123456 + 24);
}

TEST_F(OptionsTabTest, ColourDialogOnDoubleClick) {
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    w.show();
    w.TabStrip1->selectTab(7);
    const VbColor before = p.boxColor(3);
    // The recorded dialog answers the next colour request with OK and 0x0000FF.
    dialogs->answerColor({true, 0x0000FF});
    QTest::mouseDClick(p.Text5[3], Qt::LeftButton);
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].kind, "color");
    EXPECT_EQ(dialogs->events()[0].title, "Select Color");
    EXPECT_EQ(dialogs->events()[0].style, before) << "the box's colour is the first choice";
    EXPECT_EQ(p.boxColor(3), 0x0000FF);
    // 0x0000FF shows as pure red, so the stored value keeps red in its low byte.
    EXPECT_EQ(style::backColor(p.Text5[3]), QColor(255, 0, 0));
    EXPECT_EQ(G().LISTBACK_COLOR, before) << "nothing is stored before Apply";

    // A Cancel answer that carries a colour must not be taken.
    dialogs->answerColor({false, 0x00FF00});
    QTest::mouseDClick(p.Text5[3], Qt::LeftButton);
    EXPECT_EQ(p.boxColor(3), 0x0000FF) << "Cancel leaves the box";
    // Apply stores the colour chosen before the Cancel.
    QTest::mouseClick(p.OptnApplyBtn, Qt::LeftButton);
    EXPECT_EQ(G().LISTBACK_COLOR, 0x0000FF);
}

TEST_F(OptionsTabTest, AddressBookPicker) {
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    w.show();
    w.TabStrip1->selectTab(7);
    w.ShowOptionsPage(3);
    // The address book comes from a subfolder, so the field must receive the full path.
    QDir().mkpath(path("books"));
    kvtest::writeFile(path("books/Club.mls"), "A - a@b.org\r\n");
    dialogs->answerFile(path("books/Club.mls"));
    QTest::mouseClick(p.OptnOpenMailBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const dialogs::FileRequest& r = dialogs->fileRequests[0];
    EXPECT_EQ(r.title, "Select E-Mail Address List to Open");
    EXPECT_EQ(r.initDir, programDir()) << "exactly MailAddr.MLS starts in the program folder";
    EXPECT_EQ(r.fileName, "MailAddr.MLS");
    EXPECT_EQ(r.defaultExt, "MLS");
    // The picker's filter becomes one Qt filter that lists the extension in both cases.
    const QStringList filters = dialogs::toQtFilters(r.filter);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains("*.mls") && filters[0].contains("*.MLS")) << filters[0].toStdString();
    EXPECT_EQ(p.Text6[4]->text(), path("books/Club.mls"));
    EXPECT_EQ(G().ADDRBOOK_FILE, "MailAddr.MLS") << "only Apply stores it";

    // Lower case no longer matches the exact name, so the second request starts in the explorer's
    // folder.
    G().ADDRBOOK_FILE = "mailaddr.mls";
    dialogs->cancelFile();
    QTest::mouseClick(p.OptnOpenMailBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->fileRequests.size(), 2u);
    EXPECT_EQ(dialogs->fileRequests[1].initDir, w.explorer->currentFolder())
        << "another case: the explorer's";
    EXPECT_EQ(p.Text6[4]->text(), path("books/Club.mls")) << "Cancel changes nothing";
}

TEST_F(OptionsTabTest, HelpOpensThePagesTopic) {
    // Copies the help pages from the source tree into the program folder's Help, so the help
    // window has pages to open.
    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    Kolvanex1& w = start();
    OptionsPanel& p = *w.options;
    w.show();
    w.TabStrip1->selectTab(7);
    // Even with context 0, the Help button opens the colours page.
    EXPECT_EQ(p.helpContextId(), 0) << "no topic before a page was chosen";
    QTest::mouseClick(p.OptnHelpBtn, Qt::LeftButton);
    ASSERT_NE(help::openWindow(), nullptr);
    EXPECT_EQ(help::openWindow()->currentPage(), path("Help/colors.html")) << "topic 34";
    w.ShowOptionsPage(2);
    // The toolbar's help command reaches the same handler; with page 2 shown it opens the options
    // page.
    w.ToolBarComp1_ToolClick("ID_OptionsHelp");
    EXPECT_EQ(help::openWindow()->currentPage(), path("Help/options.html")) << "topic 35";
    EXPECT_TRUE(w.ToolBarComp1->enabled("ID_mnuHelpContents"));
    // The focus ends on the panel's Help button, and no message is shown.
    EXPECT_EQ(w.focusWidget(), p.OptnHelpBtn);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // Closes the help window before the test ends.
    w.QuitHelp();
}

TEST_F(OptionsTabTest, AnUnwritableProgramFolderIsReported) {
    Kolvanex1& w = start();
    // A program folder that does not exist makes both settings files unwritable.
    G().PROGRAM_PATH = path("no/such/folder");
    QTest::mouseClick(w.options->OptnApplyBtn, Qt::LeftButton);
    const QStringList messages = dialogs->messageTexts();
    // One message per file, the first an error text.
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Error: ")) << messages[0].toStdString();
    // The file in the test's own folder is still there.
    EXPECT_TRUE(QFile::exists(path("Colors.INI"))) << "the old files stay";
}

// Apply of the bold look and the Exit that keeps the window sizes, on a program folder whose disk is full:
// each says why and which file, and both settings files keep their bytes (the colours were once left empty, so the next
// start could not load them).
TEST_F(OptionsTabTest, AFullDiskKeepsTheSettingsFilesAndSaysWhy) {
    // A 1 MiB disk that the test fills after copying the settings files onto it.
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    OptionsPanel& p = tools(1);
    // The program file and both settings files are copied, so the program folder on the small disk
    // is complete.
    for (const QString name : {"Kolvanex", "Colors.INI", "Options.INI"})
        ASSERT_TRUE(QFile::copy(path(name), disk.path(name)));
    // From here on, the settings files are read and written on the small disk.
    G().PROGRAM_PATH = disk.root();
    const QByteArray colors = kvtest::readFile(disk.path("Colors.INI"));
    const QByteArray options = kvtest::readFile(disk.path("Options.INI"));
    // The colours file must hold bytes, or the unchanged-bytes check below would prove nothing.
    ASSERT_FALSE(colors.isEmpty());
    ASSERT_TRUE(disk.fill());

    ASSERT_FALSE(G().BOLDFONT_FLG);
    // A real change gives Apply something to write.
    clickBox(p.CHKOPTION[0]);
    apply();
    // Colors.INI is reported first, then Options.INI, each with error 61 and its full path.
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Error: 61 - Disk full - " + disk.path("Colors.INI"),
                                                    "Error: 61 - Disk full - " + disk.path("Options.INI")}));
    EXPECT_EQ(kvtest::readFile(disk.path("Colors.INI")), colors);
    EXPECT_EQ(kvtest::readFile(disk.path("Options.INI")), options);

    dialogs->clear();
    // The flag is on, so Exit saves the window sizes and must report the full disk for Options.INI
    // alone.
    ASSERT_TRUE(G().SAVEWINSIZE_FLG);
    window->Form_Unload();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 61 - Disk full - " + disk.path("Options.INI")});
    EXPECT_EQ(kvtest::readFile(disk.path("Options.INI")), options);
    // No other file is left on the disk after the failed writes.
    EXPECT_EQ(disk.files(), (QStringList{"Colors.INI", "Kolvanex", "Options.INI"}));
}

// Two copies of the program share the settings files: each one's Apply and Exit write what it changed and
// keep what the other changed meanwhile.
TEST_F(OptionsTabTest, TwoCopiesKeepEachOthersChanges) {
    OptionsPanel& p = tools(1);
    // Both flags start off, so a stored on can only come from one of the two copies.
    ASSERT_FALSE(G().BOLDFONT_FLG);
    ASSERT_FALSE(G().GRIDLINES_FLG);

    // The other copy, started from the same files, changes the colours of one box, the quality and a flag.
    ProgramOptions theirs;
    ColorScheme theirColors;
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), theirs), settings::ReadResult::Ok);
    ASSERT_EQ(settings::readColorsFile(path("Colors.INI"), theirColors), settings::ReadResult::Ok);
    ProgramOptions theirsKnown = theirs;
    ColorScheme theirColorsKnown = theirColors;
    theirs.JPEG_QUALITY = 42;
    theirs.GRIDLINES_FLG = true;
    theirs.FAVORITE_ADDRESS[3] = "other@copy.test";
    theirColors.LISTBACK_COLOR = 0x00AA00;
    settings::saveOptionsFile(path("Options.INI"), theirs, theirsKnown);
    settings::saveColorsFile(path("Colors.INI"), theirColors, theirColorsKnown);

    // This copy applies the bold look and a colour of its own, as the user does.
    clickBox(p.CHKOPTION[0]);
    p.setBoxColor(0, 0x0000CC);
    apply();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    ProgramOptions stored;
    ColorScheme storedColors;
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), stored), settings::ReadResult::Ok);
    ASSERT_EQ(settings::readColorsFile(path("Colors.INI"), storedColors), settings::ReadResult::Ok);
    EXPECT_TRUE(stored.BOLDFONT_FLG) << "this copy's change";
    EXPECT_TRUE(stored.GRIDLINES_FLG) << "the other copy's change";
    EXPECT_EQ(stored.JPEG_QUALITY, 42);
    EXPECT_EQ(stored.FAVORITE_ADDRESS[3], "other@copy.test");
    EXPECT_EQ(storedColors.*options::colorOfBox(0), 0x0000CC);
    EXPECT_EQ(storedColors.LISTBACK_COLOR, 0x00AA00);
    // The merge changes only the files; this copy's GRIDLINES_FLG in memory stays off.
    EXPECT_FALSE(G().GRIDLINES_FLG) << "this copy's own values stay as they are";

    // The other copy exits after this one's Apply and keeps this copy's bold look.
    theirs.MAINWIN_WIDTH = 12345;
    settings::saveOptionsFile(path("Options.INI"), theirs, theirsKnown);
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), stored), settings::ReadResult::Ok);
    EXPECT_TRUE(stored.BOLDFONT_FLG);
    EXPECT_EQ(stored.MAINWIN_WIDTH, 12345);

    // This copy's Exit writes its window sizes, changed by the user, and keeps the rest.
    window->resize(window->width() + 40, window->height());
    window->Form_Unload();
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), stored), settings::ReadResult::Ok);
    // This copy's width replaces the other's 12345, while the other's grid lines and quality stay.
    EXPECT_NE(stored.MAINWIN_WIDTH, 12345);
    EXPECT_EQ(stored.MAINWIN_WIDTH, G().MAINWIN_WIDTH);
    EXPECT_TRUE(stored.GRIDLINES_FLG);
    EXPECT_EQ(stored.JPEG_QUALITY, 42);
}

} // namespace
