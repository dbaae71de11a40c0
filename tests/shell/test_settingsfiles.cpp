// "Options.INI", "Colors.INI" and the quick-folder file: exact bytes, reading back, damaged files.
#include "core/settingsfiles.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace kv;
using settings::ReadResult;

namespace {

// The exact Colors.INI for a default ColorScheme: 28 numbers on one line ending in CR LF. Each
// number is written as a blank or minus sign, then its digits, then a blank.
const QByteArray DEFAULT_COLORS_BYTES =
    " 8421504  0  16777215 -2147483644  12582912 -2147483644  8388608  14737632  8388608  14737632  4210752 "
    " 12632256  0  32768  16777215  16777215  16744576  8388608  12640511  16512  16777215  32768  8421631 "
    " 16744576  0  12632256  0  16777215 \r\n";

const QByteArray DEFAULT_OPTIONS_BYTES =
    " 0  100  7830  9375  1740  100  7110  8500  0  2  0  115  115  2  40  0 "
    " 5000  500  9 \r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "MailAddr.MLS\r\n"
    "\r\n"
    "\r\n"
    "/opt/Kolvanex36\r\n"
    " 1  0  1  1  1  0  0  0  0 \r\n";

QByteArray line1Defaults() {
    return DEFAULT_OPTIONS_BYTES.left(DEFAULT_OPTIONS_BYTES.indexOf("\r\n") + 2);
}

// The texts of lines 2 to 15 of a file with the given favourites and other texts.
QByteArray textLines(const QStringList& texts) {
    QByteArray bytes;
    for (const QString& t : texts)
        bytes += t.toUtf8() + "\r\n";
    return bytes;
}

// Compares both the lines the options would be written as and the fields themselves. A value that
// differs but prints the same still fails.
void expectSameOptions(const ProgramOptions& a, const ProgramOptions& b) {
    EXPECT_EQ(settings::optionsFileLines(a), settings::optionsFileLines(b));
    EXPECT_EQ(a.MAINWIN_LEFT, b.MAINWIN_LEFT);
    EXPECT_EQ(a.THUMB_WIDTH, b.THUMB_WIDTH);
    EXPECT_EQ(a.SEARCH_FIRSTBLOCK, b.SEARCH_FIRSTBLOCK);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.FAVORITE_ADDRESS[i], b.FAVORITE_ADDRESS[i]) << i;
    EXPECT_EQ(a.ADDRBOOK_FILE, b.ADDRBOOK_FILE);
    EXPECT_EQ(a.FROM_ADDRESS, b.FROM_ADDRESS);
    EXPECT_EQ(a.COMPUTER_NAME, b.COMPUTER_NAME);
    EXPECT_EQ(a.LASTFOLDER_PATH, b.LASTFOLDER_PATH);
    // flags() gives pointers to the flags, so they can be compared and set in a loop.
    for (int i = 0; i < ProgramOptions::FLAG_COUNT; ++i)
        EXPECT_EQ(*a.flags()[i], *b.flags()[i]) << "flag " << i;
}

class SettingsFilesTest : public kvtest::ProgramFolderTest {
  protected:
    // Both paths are in the test's program folder, named by the constants the program uses.
    QString optionsPath() const { return path(settings::OPTIONS_FILE); }
    QString colorsPath() const { return path(settings::COLORS_FILE); }

    ProgramOptions defaults() const {
        ProgramOptions o;
        // The folder given here becomes LASTFOLDER_PATH, the last text line of the default bytes.
        settings::setDefaultOptions(o, QStringLiteral("/opt/Kolvanex36"));
        return o;
    }
};

// ---- defaults ----

TEST_F(SettingsFilesTest, SetDefaultColorsRestoresEveryColour) {
    ColorScheme c;
    // Every colour gets the same marker, so any colour that setDefaultColors misses shows in the
    // final comparison.
    for (VbColor* color : c.fields())
        *color = 0x123456;
    settings::setDefaultColors(c);
    EXPECT_EQ(c.MAINBACK_COLOR, 0x808080);
    EXPECT_EQ(c.TOOLBACK_COLOR, systemColor(4));
    EXPECT_EQ(c.TIPBACK_COLOR, 0xC0E0FF);
    EXPECT_EQ(c.BTNGRAD_COLOR, 0xFFFFFF);
    EXPECT_EQ(settings::colorsFileLines(c), settings::colorsFileLines(ColorScheme{}));
}

TEST_F(SettingsFilesTest, SetDefaultOptionsEmptiesFavouritesZeroToTenAndTakesTheProgramFolder) {
    ProgramOptions o;
    // All twelve favourites are filled. The expected result empties indexes 0 to 10 and leaves 11.
    for (auto& f : o.FAVORITE_ADDRESS)
        f = QStringLiteral("a@b.c");
    o.JPEG_QUALITY = 50;
    o.THUMB_WIDTH = 3.5;
    o.BOLDFONT_FLG = true;
    o.LASTFOLDER_FLG = false;
    // The other fields hold values that are not defaults, to show they are reset too.
    settings::setDefaultOptions(o, programDir());
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(o.FAVORITE_ADDRESS[i], "") << i;
    EXPECT_EQ(o.FAVORITE_ADDRESS[11], "a@b.c");
    EXPECT_EQ(o.LASTFOLDER_PATH, programDir());
    EXPECT_EQ(o.JPEG_QUALITY, 9);
    EXPECT_EQ(o.THUMB_WIDTH, 115.0);
    EXPECT_EQ(o.ADDRBOOK_FILE, "MailAddr.MLS");
    EXPECT_FALSE(o.BOLDFONT_FLG);
    EXPECT_TRUE(o.LASTFOLDER_FLG);
}

// ---- exact bytes ----

TEST_F(SettingsFilesTest, DefaultColorsFileBytes) {
    settings::writeColorsFile(colorsPath(), ColorScheme{});
    EXPECT_EQ(kvtest::readFile(colorsPath()), DEFAULT_COLORS_BYTES);
    // colorsFileLines gives one entry per file line, and the colours file has one.
    EXPECT_EQ(settings::colorsFileLines(ColorScheme{}).size(), 1);
}

TEST_F(SettingsFilesTest, DefaultOptionsFileBytes) {
    settings::writeOptionsFile(optionsPath(), defaults());
    EXPECT_EQ(kvtest::readFile(optionsPath()), DEFAULT_OPTIONS_BYTES);
    // Sixteen lines: the numbers, fourteen texts and the flags.
    EXPECT_EQ(settings::optionsFileLines(defaults()).size(), 16);
}

TEST_F(SettingsFilesTest, SystemColoursAreWrittenSigned) {
    ColorScheme c;
    c.MAINBACK_COLOR = systemColor(4);
    c.MAINTEXT_COLOR = systemColor(5);
    const QString line = settings::colorsFileLines(c).at(0);
    // A system colour has its top bit set and is written as a signed 32-bit number. 0x80000004
    // becomes -2147483644, whose minus sign takes the place of the leading blank.
    EXPECT_TRUE(line.startsWith("-2147483644 -2147483643  16777215 -2147483644 ")) << line.toStdString();

    settings::writeColorsFile(colorsPath(), c);
    ColorScheme back;
    // Zeros first, so the values checked below can only come from the file.
    back.MAINBACK_COLOR = 0;
    back.MAINTEXT_COLOR = 0;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), back), ReadResult::Ok);
    EXPECT_EQ(back.MAINBACK_COLOR, static_cast<VbColor>(0x80000004u));
    EXPECT_EQ(back.MAINTEXT_COLOR, static_cast<VbColor>(0x80000005u));
}

// ---- round trips ----

TEST_F(SettingsFilesTest, DefaultsReadBackAsTheyWere) {
    settings::writeOptionsFile(optionsPath(), defaults());
    settings::writeColorsFile(colorsPath(), ColorScheme{});
    ProgramOptions o;
    // o and c hold values that are not defaults, so reading must replace each of them.
    o.LASTFOLDER_FLG = false;
    o.MENUSTYLE_INDEX = 0;
    ColorScheme c;
    c.THUMBSEL_COLOR = 1;
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Ok);
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Ok);
    expectSameOptions(o, defaults());
    EXPECT_EQ(settings::colorsFileLines(c), settings::colorsFileLines(ColorScheme{}));
    // Exactly 16 line ends in the options file and one in the colours file, so nothing extra is
    // written.
    EXPECT_EQ(kvtest::readFile(optionsPath()).count("\r\n"), 16);
    EXPECT_EQ(kvtest::readFile(colorsPath()).count("\r\n"), 1);
}

TEST_F(SettingsFilesTest, EveryValueReadsBack) {
    ProgramOptions o = defaults();
    o.MAINWIN_LEFT = -120;
    o.MAINWIN_TOP = 0.4;
    o.MAINWIN_HEIGHT = 6000.5;
    o.FRAMEWIN_WIDTH = 12345;
    o.MENUTYPE_INDEX = 4;
    o.MENUSTYLE_INDEX = 1;
    o.LABELSTYLE_INDEX = 3;
    o.THUMB_HEIGHT = 86;
    o.THUMB_WIDTH = 86.5;
    o.THUMBBITS_INDEX = 10;
    o.TREEPANE_PCT = 55;
    o.LISTVIEW_MODE = 3;
    o.SEARCH_FIRSTBLOCK = 7500;
    o.SEARCH_NEXTBLOCK = 2500;
    o.JPEG_QUALITY = 99;
    for (int i = 0; i < 10; ++i)
        o.FAVORITE_ADDRESS[i] = QStringLiteral("friend%1@example.org").arg(i);
    o.ADDRBOOK_FILE = QStringLiteral("Family.MLS");
    // A character outside ASCII checks that texts keep it when written and read.
    o.FROM_ADDRESS = QStringLiteral(u"J\u00FCrgen <j@example.org>");
    o.COMPUTER_NAME = QStringLiteral("DESKTOP-7");
    o.LASTFOLDER_PATH = QStringLiteral("/home/user/My Pictures");
    o.GRIDLINES_FLG = true;
    o.SAVEWINSIZE_FLG = false;
    settings::writeOptionsFile(optionsPath(), o);

    ProgramOptions back = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), back), ReadResult::Ok);
    expectSameOptions(back, o);
    EXPECT_EQ(back.MAINWIN_TOP, 0.4);
    EXPECT_EQ(back.MAINWIN_HEIGHT, 6000.5);
    EXPECT_EQ(back.JPEG_QUALITY, 99);
    EXPECT_EQ(back.SEARCH_NEXTBLOCK, 2500);
}

TEST_F(SettingsFilesTest, TextsWithCommasOrLeadingQuotesComeBackWhole) {
    ProgramOptions o = defaults();
    // Commas, leading quotes and blanks at either end come back whole. So a text line is taken as
    // it stands, not split into items or unquoted.
    o.FAVORITE_ADDRESS[0] = QStringLiteral("\"Smith, John\" <john@example.org>");
    o.FAVORITE_ADDRESS[1] = QStringLiteral("a@b.c, d@e.f");
    o.FAVORITE_ADDRESS[9] = QStringLiteral("  leading and trailing blanks  ");
    o.ADDRBOOK_FILE = QStringLiteral("\"quoted\".MLS");
    o.FROM_ADDRESS = QStringLiteral("me@example.org,");
    o.COMPUTER_NAME = QStringLiteral(",");
    o.LASTFOLDER_PATH = QStringLiteral("/home/user/Photos, 2023/\"Best\"");
    o.TEXTSOURCE_FLG = true;
    settings::writeOptionsFile(optionsPath(), o);

    ProgramOptions back = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), back), ReadResult::Ok);
    expectSameOptions(back, o);
}

TEST_F(SettingsFilesTest, TextsAreCutAtALineBreakSoLaterLinesStayInPlace) {
    ProgramOptions o = defaults();
    o.FROM_ADDRESS = QStringLiteral("me@example.org\r\nsecond");
    o.LASTFOLDER_PATH = QStringLiteral("/tmp/odd\nname");
    o.UNDOOFF_FLG = true;
    const QStringList lines = settings::optionsFileLines(o);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[12], "me@example.org");
    EXPECT_EQ(lines[14], "/tmp/odd");
    settings::writeOptionsFile(optionsPath(), o);
    ProgramOptions back = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), back), ReadResult::Ok);
    EXPECT_TRUE(back.UNDOOFF_FLG);
}

TEST_F(SettingsFilesTest, EachFlagStoredOnReadsBackOn) {
    // One flag is on at a time, so a flag read from or written to another flag's place fails.
    for (int on = 0; on < ProgramOptions::FLAG_COUNT; ++on) {
        ProgramOptions o = defaults();
        for (int i = 0; i < ProgramOptions::FLAG_COUNT; ++i)
            *o.flags()[i] = (i == on);
        settings::writeOptionsFile(optionsPath(), o);
        ProgramOptions back = defaults();
        ASSERT_EQ(settings::readOptionsFile(optionsPath(), back), ReadResult::Ok);
        for (int i = 0; i < ProgramOptions::FLAG_COUNT; ++i)
            EXPECT_EQ(*back.flags()[i], i == on) << on << "/" << i;
    }
}

TEST_F(SettingsFilesTest, ColoursReadBack) {
    ColorScheme c;
    int n = 1;
    for (VbColor* color : c.fields())
        *color = n++ * 0x010203;
    c.TIPGRAD_COLOR = systemColor(18);
    settings::writeColorsFile(colorsPath(), c);
    ColorScheme back;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), back), ReadResult::Ok);
    EXPECT_EQ(settings::colorsFileLines(back), settings::colorsFileLines(c));
}

// ---- line 16 ----

struct FlagLineCase {
    const char* name;
    // The bytes that follow the fourteen empty text lines.
    QByteArray line16;
    ReadResult result;
    // The flags expected after reading, in flags() order.
    std::array<bool, 9> flags;
};

class FlagLineTest : public SettingsFilesTest, public ::testing::WithParamInterface<FlagLineCase> {};

// The flags before reading are all the opposite of the defaults, so "left alone" and "read" differ.
TEST_P(FlagLineTest, ReadsTheNineFlags) {
    kvtest::writeFile(optionsPath(),
                      line1Defaults() + textLines(QStringList(14, QString())) + GetParam().line16);
    ProgramOptions o = defaults();
    for (bool* flag : o.flags())
        *flag = !*flag;
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), GetParam().result);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(*o.flags()[i], GetParam().flags[i]) << "flag " << i;
}

constexpr std::array<bool, 9> LEFT_ALONE{false, true, false, false, false, true, true, true, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, FlagLineTest,
    ::testing::Values(FlagLineCase{"written_form",
                                   " 1  0  1  1  1  0  0  0  0 \r\n",
                                   ReadResult::Ok,
                                   {true, false, true, true, true, false, false, false, false}},
                      FlagLineCase{"two_and_minus_one_are_off",
                                   " 2 -1  1  1  1  1  1  1  1 \r\n",
                                   ReadResult::Ok,
                                   {false, false, true, true, true, true, true, true, true}},
                      FlagLineCase{"comma_separated_and_fraction",
                                   "1,0,1.0,0.5,1,1,1,1,1\r\n",
                                   ReadResult::Ok,
                                   {true, false, true, false, true, true, true, true, true}},
                      FlagLineCase{"a_text_item_is_off",
                                   "x,1,1,1,1,1,1,1,1\r\n",
                                   ReadResult::Ok,
                                   {false, true, true, true, true, true, true, true, true}},
                      FlagLineCase{"without_final_line_end",
                                   " 0  0  0  0  0  0  0  0  1",
                                   ReadResult::Ok,
                                   {false, false, false, false, false, false, false, false, true}},
                      FlagLineCase{"eight_items_leave_all_flags", " 1  1  1  1  1  1  1  1 \r\n",
                                   ReadResult::Damaged, LEFT_ALONE},
                      FlagLineCase{"text_running_to_the_line_end_leaves_all_flags", "on 1 1 1 1 1 1 1 1\r\n",
                                   ReadResult::Damaged, LEFT_ALONE},
                      FlagLineCase{"no_line_16", "", ReadResult::Damaged, LEFT_ALONE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- damaged and missing files ----

TEST_F(SettingsFilesTest, MissingOptionsFileLeavesEverything) {
    ProgramOptions o = defaults();
    o.JPEG_QUALITY = 42;
    // A missing file is reported as Missing, changes no value and is not created.
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Missing);
    EXPECT_EQ(o.JPEG_QUALITY, 42);
    EXPECT_FALSE(QFile::exists(optionsPath()));
}

TEST_F(SettingsFilesTest, MissingColorsFileIsMissing) {
    ColorScheme c;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Missing);
}

TEST_F(SettingsFilesTest, FifteenLineFileTakesLinesOneToFifteenAndKeepsTheFlags) {
    kvtest::writeFile(optionsPath(),
                      " 10  20  30  40  50  60  70  80  1  1  1  90  90.5  0  33  2  2500  600  5 \r\n" +
                          textLines({"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "Book.MLS",
                                     "me@x.org", "HOST", "/data/pics"}));
    ProgramOptions o = defaults();
    o.BOLDFONT_FLG = true;
    o.LASTFOLDER_FLG = false;
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Damaged);
    EXPECT_EQ(o.MAINWIN_LEFT, 10);
    EXPECT_EQ(o.FRAMEWIN_WIDTH, 80);
    EXPECT_EQ(o.MENUTYPE_INDEX, 1);
    EXPECT_EQ(o.THUMB_HEIGHT, 90);
    EXPECT_EQ(o.THUMB_WIDTH, 90.5);
    EXPECT_EQ(o.TREEPANE_PCT, 33);
    EXPECT_EQ(o.SEARCH_FIRSTBLOCK, 2500);
    EXPECT_EQ(o.SEARCH_NEXTBLOCK, 600);
    EXPECT_EQ(o.JPEG_QUALITY, 5);
    EXPECT_EQ(o.FAVORITE_ADDRESS[0], "f0");
    EXPECT_EQ(o.FAVORITE_ADDRESS[9], "f9");
    EXPECT_EQ(o.ADDRBOOK_FILE, "Book.MLS");
    EXPECT_EQ(o.FROM_ADDRESS, "me@x.org");
    EXPECT_EQ(o.COMPUTER_NAME, "HOST");
    EXPECT_EQ(o.LASTFOLDER_PATH, "/data/pics");
    EXPECT_TRUE(o.BOLDFONT_FLG);
    EXPECT_FALSE(o.LASTFOLDER_FLG);
}

TEST_F(SettingsFilesTest, FileEndingInLineOneKeepsWhatWasRead) {
    kvtest::writeFile(optionsPath(), " 11  22  33 \r\n");
    ProgramOptions o = defaults();
    // Reading stops where the file ends, keeping the three numbers read and the defaults after
    // them.
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Damaged);
    EXPECT_EQ(o.MAINWIN_LEFT, 11);
    EXPECT_EQ(o.MAINWIN_TOP, 22);
    EXPECT_EQ(o.MAINWIN_HEIGHT, 33);
    EXPECT_EQ(o.MAINWIN_WIDTH, 9375);
    EXPECT_EQ(o.LASTFOLDER_PATH, "/opt/Kolvanex36");
}

TEST_F(SettingsFilesTest, TextInTheLineOneNumbersIsDamaged) {
    // The third item is text, so reading stops there. MAINWIN_TOP is taken, and MAINWIN_HEIGHT
    // keeps its default. The all-zero flag line is not read either, since LASTFOLDER_FLG stays on.
    kvtest::writeFile(optionsPath(), " 11  22  wide  44 \r\n" + textLines(QStringList(14, QString())) +
                                         " 0  0  0  0  0  0  0  0  0 \r\n");
    ProgramOptions o = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Damaged);
    EXPECT_EQ(o.MAINWIN_TOP, 22);
    EXPECT_EQ(o.MAINWIN_HEIGHT, 7830);
    EXPECT_TRUE(o.LASTFOLDER_FLG);
}

TEST_F(SettingsFilesTest, NumberTooBigForItsFieldIsDamaged) {
    // JPEG_QUALITY is a 16-bit value.
    QByteArray line1 = line1Defaults();
    line1.replace(" 500  9 ", " 500  70000 ");
    kvtest::writeFile(optionsPath(),
                      line1 + textLines(QStringList(14, QString())) + " 0  0  0  0  0  0  0  0  0 \r\n");
    ProgramOptions o = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Damaged);
    // The item out of range is not stored, and the default 9 stays.
    EXPECT_EQ(o.JPEG_QUALITY, 9);
    EXPECT_EQ(o.SEARCH_NEXTBLOCK, 500);
}

TEST_F(SettingsFilesTest, ExtraNumbersOnLineOneDoNotShiftTheTexts) {
    QByteArray line1 = line1Defaults();
    line1.replace("\r\n", " 77, 88\r\n");
    kvtest::writeFile(optionsPath(),
                      line1 + textLines({"f0", "", "", "", "", "", "", "", "", "", "B.MLS", "", "", "/p"}) +
                          " 1  1  1  1  1  1  1  1  1 \r\n");
    ProgramOptions o = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Ok);
    EXPECT_EQ(o.FAVORITE_ADDRESS[0], "f0");
    EXPECT_EQ(o.ADDRBOOK_FILE, "B.MLS");
    EXPECT_EQ(o.LASTFOLDER_PATH, "/p");
    EXPECT_TRUE(o.UNDOOFF_FLG);
}

TEST_F(SettingsFilesTest, OldStyleFileWithLfAndWindows1252Text) {
    // Line ends are LF only, and the bytes 0xFC and 0x80 are not valid UTF-8. The expected ü and €
    // show them read as Windows-1252.
    kvtest::writeFile(
        optionsPath(),
        " 0  100  7830  9375  1740  100  7110  8500  0  2  0  115  115  2  40  0  5000  500  9 \n"
        "M\xFCller@example.org\n\n\n\n\n\n\n\n\n\n"
        "MailAddr.MLS\n\nPC\n/home/u/Bilder \x80\n"
        " 1  0  1  1  0  0  0  1  0 \n");
    ProgramOptions o = defaults();
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Ok);
    EXPECT_EQ(o.FAVORITE_ADDRESS[0], QStringLiteral(u"M\u00FCller@example.org"));
    EXPECT_EQ(o.COMPUTER_NAME, "PC");
    EXPECT_EQ(o.LASTFOLDER_PATH, QStringLiteral(u"/home/u/Bilder \u20AC"));
    EXPECT_FALSE(o.GETCOMPUTER_FLG);
    EXPECT_TRUE(o.TEXTSOURCE_FLG);
}

TEST_F(SettingsFilesTest, TooFewColoursKeepsTheColoursRead) {
    // Five colours where 28 are expected, the fourth a system colour.
    kvtest::writeFile(colorsPath(), " 1  2  3 -2147483643  5 \r\n");
    ColorScheme c;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Damaged);
    EXPECT_EQ(c.MAINBACK_COLOR, 1);
    EXPECT_EQ(c.MAINGRAD_COLOR, 3);
    // The signed -2147483643 reads back as systemColor(5), as in SystemColoursAreWrittenSigned.
    EXPECT_EQ(c.TOOLBACK_COLOR, systemColor(5));
    EXPECT_EQ(c.TOOLTEXT_COLOR, 5);
    // The colours after the fifth keep the ColorScheme defaults.
    EXPECT_EQ(c.TABBACK_COLOR, systemColor(4));
    EXPECT_EQ(c.BTNGRAD_COLOR, 0xFFFFFF);

    // The options file is read on its own afterwards.
    settings::writeOptionsFile(optionsPath(), defaults());
    ProgramOptions o;
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Ok);
}

TEST_F(SettingsFilesTest, ColoursAcrossLinesAndCommasAreRead) {
    QByteArray bytes = DEFAULT_COLORS_BYTES;
    // Each run "  0  16777215 " becomes comma-separated with a line break after it, so colours
    // must be read across commas and lines.
    bytes.replace("  0  16777215 ", ",0,16777215\n");
    kvtest::writeFile(colorsPath(), bytes);
    ColorScheme c;
    // A value that is not a default, so the read must replace it.
    c.MAINTEXT_COLOR = 7;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Ok);
    EXPECT_EQ(settings::colorsFileLines(c), settings::colorsFileLines(ColorScheme{}));
}

TEST_F(SettingsFilesTest, ColourOutsideTheSignedRangeIsDamaged) {
    // 4294967295 does not fit a signed 32-bit colour. Reading stops there, keeping the first
    // colour and not setting the second.
    kvtest::writeFile(colorsPath(), " 1  4294967295  3 \r\n");
    ColorScheme c;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Damaged);
    EXPECT_EQ(c.MAINBACK_COLOR, 1);
    EXPECT_EQ(c.MAINTEXT_COLOR, 0);
}

TEST_F(SettingsFilesTest, UnreadableFileIsDamaged) {
    // A folder in place of each file makes it exist but fail to read, which counts as Damaged, not
    // Missing.
    QDir().mkpath(colorsPath());
    QDir().mkpath(optionsPath());
    ColorScheme c;
    ProgramOptions o;
    EXPECT_EQ(settings::readColorsFile(colorsPath(), c), ReadResult::Damaged);
    EXPECT_EQ(settings::readOptionsFile(optionsPath(), o), ReadResult::Damaged);
}

// ---- writing failures ----

TEST_F(SettingsFilesTest, FailedWriteThrowsAndLeavesTheOldFile) {
    // A plain file named blocker puts "blocker/Options.INI" under a file, so the path cannot be
    // created.
    kvtest::writeFile(path("blocker"), "x");
    // The failure is raised as a KvError, not returned.
    try {
        settings::writeOptionsFile(path("blocker/Options.INI"), defaults());
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), ERR_PATH_NOT_FOUND);
        EXPECT_EQ(e.colonText(), "Error: 76 - Path not found");
    }
    // The file in the way is not touched.
    EXPECT_EQ(kvtest::readFile(path("blocker")), QByteArray("x"));

    settings::writeColorsFile(colorsPath(), ColorScheme{});
    // Writing to a folder's name fails too. The good Colors.INI beside it keeps its default bytes.
    QDir().mkpath(path("Colors.INI.d"));
    EXPECT_THROW(settings::writeColorsFile(path("Colors.INI.d"), ColorScheme{}), KvError);
    EXPECT_EQ(kvtest::readFile(colorsPath()), DEFAULT_COLORS_BYTES);
}

// ---- quick-folder file ----

TEST_F(SettingsFilesTest, FolderListIsReadOneWholeLinePerEntry) {
    // Each line is one entry as written: commas, leading blanks and quotes stay. CR LF and LF both
    // end a line.
    kvtest::writeFile(path(settings::FOLDER_LIST_FILE), "/home/u/Photos, 2023\r\n  /srv/pics\r\n\"/q\"\n");
    EXPECT_EQ(settings::readFolderListFile(path(settings::FOLDER_LIST_FILE)),
              (QStringList{"/home/u/Photos, 2023", "  /srv/pics", "\"/q\""}));
}

TEST_F(SettingsFilesTest, MissingFolderListIsEmpty) {
    // A missing quick-folder file gives an empty list.
    EXPECT_TRUE(settings::readFolderListFile(path(settings::FOLDER_LIST_FILE)).isEmpty());
}

} // namespace
