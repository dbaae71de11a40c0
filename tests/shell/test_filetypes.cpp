// The file-type tables and the two format lookups.
#include "core/filetypes.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, ExtensionTableHoldsTheClassesInOrder) {
    // The table holds 86 upper-case extensions and is checked at fixed positions. Neighbours such
    // as 39 MSP and 40 WAV, and 83 PDF, 84 DAT and 85 CDA, pin the order.
    const QStringList& table = kv::fileExtensionTable();
    ASSERT_EQ(table.size(), 86);
    const std::vector<std::pair<int, QString>> spots{
        {0, "JPG"},  {2, "JPEG"},  {5, "TIF"},    {21, "CUT"}, {35, "ICA"}, {39, "MSP"},
        {40, "WAV"}, {42, "AU"},   {56, "QT"},    {59, "MPE"}, {60, "M1V"}, {61, "MP2"},
        {62, "TXT"}, {76, "HTML"}, {78, "SHTML"}, {83, "PDF"}, {84, "DAT"}, {85, "CDA"}};
    for (const auto& [index, ext] : spots)
        EXPECT_EQ(table.at(index), ext) << index;
    QStringList unique = table;
    // removeDuplicates returns how many entries it dropped, so 0 means every extension appears
    // once.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    for (const QString& ext : table)
        EXPECT_EQ(ext, ext.toUpper());
}

TEST(FileTypes, FileExtIndexIsExactAndCaseSensitive) {
    // Only an exact, upper-case match counts. "jpg", "JP" and "JPG " give -1. "GIF" and "DIC" give
    // -1 as well, because they are absent from this table even though "*.DIC" appears in filter
    // row 31.
    const std::vector<std::pair<QString, int>> cases{
        {"JPG", 0},  {"MSP", 39}, {"WAV", 40}, {"AIFF", 45}, {"MP2", 61}, {"TXT", 62}, {"PDF", 83},
        {"CDA", 85}, {"jpg", -1}, {"GIF", -1}, {"DIC", -1},  {"", -1},    {"JP", -1},  {"JPG ", -1}};
    for (const auto& [ext, index] : cases)
        EXPECT_EQ(kv::fileExtIndex(ext), index) << ext.toStdString();
}

TEST(FileTypes, ClassRangesCoverTheTable) {
    EXPECT_EQ(kv::EXT_PICTURE_LAST + 1, kv::EXT_MEDIA_FIRST);
    EXPECT_EQ(kv::EXT_MEDIA_LAST + 1, kv::EXT_DOCUMENT_FIRST);
    EXPECT_EQ(kv::EXT_DOCUMENT_LAST + 1, kv::EXT_CD_FIRST);
    // The four ranges follow one another with no gap, and the last one ends at the final index,
    // 85.
    EXPECT_EQ(kv::EXT_CD_LAST + 1, kv::fileExtensionTable().size());
}

TEST(FileTypes, FilterTableRows) {
    const auto& table = kv::fileTypeFilterTable();
    ASSERT_EQ(table.size(), 36u);
    EXPECT_EQ(table[0].name, "JPEG and LEAD Compressed (JPG and CMP)");
    EXPECT_EQ(table[0].patterns, "*.JPG;*.JPE;*.JPEG;*.CMP");
    EXPECT_EQ(table[19].name, "WorkPerfect Format (WPG)");
    EXPECT_EQ(table[26].patterns, "*.SND;*.WAV");
    EXPECT_EQ(table[28].name, "Audio-Video (AVI, MPG, MPEG, MOV, ASF,WMV,WMA)");
    EXPECT_EQ(table[28].patterns, "*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.ASX;*.WMV;*.MP2");
    EXPECT_EQ(table[30].name, "Miscellaneous 1 bit (MAC,IMG,MSP,ICA,CAL) ");
    EXPECT_EQ(
        table[31].patterns,
        "*.JPG;*.JPE;*.JPEG;*.CMP;*.TIFF;*.TIF;*.MPT;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;*.WMF;"
        "*.EMF;*.FAX;*.AWD;*.XPM;*.IFF;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.WPG;*.PCT;*.CLP;"
        "*.XWD;*.FLC;*.ANI;*.SGI;*.MAC;*.IMG;*.MSP;*.ICA;*.CAL");
    EXPECT_EQ(table[33].name, "All MultiMedia Files");
    // 49 semicolons separate 50 patterns.
    EXPECT_EQ(table[33].patterns.count(QLatin1Char(';')), 49);
    EXPECT_EQ(table[34].name,
              "Text Files (TXT,RTF,INI,LOG,BAT,BAK,DOS,SYS,DOC,WPS,WDB,WRI,LST,HTM,HTML,SHTM,SHTML,"
              "ASP,URL,MSG)");
    EXPECT_TRUE(table[34].patterns.endsWith("*.MSG;*.PDF;*.PHP"));
    EXPECT_EQ(table[35].name, "All Files (*.*)");
    EXPECT_EQ(table[35].patterns, "*.*");
    for (const auto& row : table) {
        // The patterns have no surrounding whitespace, even where a row's name ends in a space, as
        // row 30's does.
        EXPECT_EQ(row.patterns, row.patterns.trimmed()) << row.name.toStdString();
        for (const QString& w : row.patterns.split(';'))
            EXPECT_TRUE(w.startsWith("*.")) << w.toStdString();
    }
}

TEST(FileTypes, PictureFilterListShape) {
    const QString& list = kv::PictureFilterList();
    // 53 bars give 54 items: 27 pairs of a name followed by its patterns.
    EXPECT_EQ(list.count('|'), 53);
    EXPECT_FALSE(list.endsWith('|'));
    const QStringList items = list.split('|');
    ASSERT_EQ(items.size(), 54);
    EXPECT_TRUE(list.startsWith("JPeg and Lead Compressed|*.JPG;*.JPE;*.JPEG;*.CMP|TIFF Formats|"));
    EXPECT_EQ(items[6], "Icons and Cursor FIles");
    // The trailing space in this name is kept.
    EXPECT_EQ(items[12], "Microsoft Fax ");
    EXPECT_EQ(items[13], "*.AWD");
    EXPECT_EQ(items[24], "Dr. Halo");
    EXPECT_EQ(items[42], "Microsoft Windows ClipBoard");
    EXPECT_EQ(items[52], "Miscellaneous 1-Bit Formats");
    EXPECT_EQ(items[53], "*.MAC;*.IMG;*.MSP;*.ICA;*.CAL");
    // The odd indexes hold the pattern lists.
    for (int i = 1; i < items.size(); i += 2)
        EXPECT_TRUE(items[i].startsWith("*.")) << i;
}

struct FormatCase {
    const char* ext;
    int number;
};

class ImageFileFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImageFileFormatTest, GivesTheFormatNumber) {
    // GetImageFileFormat returns 0 for anything not listed. Lower or mixed case, a leading dot, a
    // trailing space, and media or text extensions all give 0.
    EXPECT_EQ(kv::GetImageFileFormat(QString::fromUtf8(GetParam().ext)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageFileFormatTest,
    ::testing::Values(
        FormatCase{"PCX", 1}, FormatCase{"DCX", 1}, FormatCase{"TIFF", 3}, FormatCase{"TIF", 3},
        FormatCase{"MPT", 3}, FormatCase{"TGA", 4}, FormatCase{"CMP", 5}, FormatCase{"BMP", 6},
        FormatCase{"JPG", 10}, FormatCase{"JPE", 10}, FormatCase{"JPEG", 10}, FormatCase{"WMF", 15},
        FormatCase{"EPS", 16}, FormatCase{"MAC", 51}, FormatCase{"IMG", 52}, FormatCase{"MSP", 53},
        FormatCase{"WPG", 54}, FormatCase{"RAS", 55}, FormatCase{"PCT", 56}, FormatCase{"PCD", 57},
        FormatCase{"DXF", 58}, FormatCase{"FLI", 61}, FormatCase{"CGM", 62}, FormatCase{"FAX", 68},
        FormatCase{"ICA", 73}, FormatCase{"PNG", 75}, FormatCase{"PSD", 76}, FormatCase{"FPX", 80},
        FormatCase{"DIC", 90}, FormatCase{"ICO", 91}, FormatCase{"CUR", 92}, FormatCase{"AWD", 99},
        FormatCase{"PBM", 103}, FormatCase{"CUT", 108}, FormatCase{"XPM", 109}, FormatCase{"IFF", 112},
        FormatCase{"XWD", 113}, FormatCase{"CLP", 114}, FormatCase{"JBG", 115}, FormatCase{"EMF", 116},
        FormatCase{"ANI", 119}, FormatCase{"DGN", 124}, FormatCase{"CAL", 129}, FormatCase{"FLC", 134},
        FormatCase{"DRW", 136}, FormatCase{"PLT", 137}, FormatCase{"SGI", 142},
        // no number
        FormatCase{"jpg", 0}, FormatCase{"Tif", 0}, FormatCase{"", 0}, FormatCase{"GIF", 0},
        FormatCase{"WAV", 0}, FormatCase{"TXT", 0}, FormatCase{"CDA", 0}, FormatCase{"JPG ", 0},
        FormatCase{".JPG", 0}, FormatCase{"SND", 0}, FormatCase{"MPT2", 0}));

struct FilterIndexCase {
    const char* wildcard;
    int pair;
};

class FilterIndexTest : public ::testing::TestWithParam<FilterIndexCase> {};

TEST_P(FilterIndexTest, GivesThePair) {
    // GetFilterIndex returns a 1-based pair number and ignores case: "*.jpg", "*.Jpeg" and "*.pcx"
    // all match. An empty or unlisted wildcard gives 1, which is the JPEG pair.
    EXPECT_EQ(kv::GetFilterIndex(QString::fromUtf8(GetParam().wildcard)), GetParam().pair);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterIndexTest,
    ::testing::Values(FilterIndexCase{"*.JPG", 1}, FilterIndexCase{"*.jpg", 1}, FilterIndexCase{"*.Jpeg", 1},
                      FilterIndexCase{"*.TIF", 2}, FilterIndexCase{"*.TIFF", 2}, FilterIndexCase{"*.pcx", 5},
                      FilterIndexCase{"*.AWD", 7}, FilterIndexCase{"*.PBM", 12}, FilterIndexCase{"*.CLP", 22},
                      FilterIndexCase{"*.SGI", 26}, FilterIndexCase{"*.MAC", 27},
                      FilterIndexCase{"*.CAL", 27}, FilterIndexCase{"", 1}, FilterIndexCase{"*.XYZ", 1},
                      FilterIndexCase{"*.GIF", 1}, FilterIndexCase{"*.WAV", 1}, FilterIndexCase{"*.DIC", 1}));

// Every wildcard of every pair leads back to its own pair.
TEST(FileTypes, EveryListedWildcardFindsItsPair) {
    const QStringList items = kv::PictureFilterList().split('|');
    // Pair p has its name at items[2p-2] and its patterns at items[2p-1]. For example, pair 27
    // reads items[53], "*.MAC;*.IMG;*.MSP;*.ICA;*.CAL", so "*.MAC" and "*.CAL" both give 27.
    for (int pair = 1; pair <= 27; ++pair) {
        for (const QString& wildcard : items[2 * pair - 1].split(';'))
            EXPECT_EQ(kv::GetFilterIndex(wildcard), pair) << wildcard.toStdString();
    }
}

} // namespace
