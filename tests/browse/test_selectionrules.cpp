// The selection window's rules without its window: filter rows, supported files, favourite-list files and
// names, and the resize arithmetic of its two layouts.
#include "testenv.h"

#include "browse/selectionrules.h"
#include "platform/system/errors.h"

#include <QDir>
#include <QFile>

using namespace kv;
using namespace kv::selection;

namespace {

// Of the 36 rows, only rows 26, 28, 29, 33 and 34 may differ from the shared file type table, and
// row 28 changes only its name.
TEST(SelectionRules, FilterTableHasItsOwnFiveRows) {
    const auto& t = SelectFilterTable();
    const auto& base = fileTypeFilterTable();
    ASSERT_EQ(t.size(), 36u);
    const std::vector<size_t> own{26, 28, 29, 33, 34};
    for (size_t i = 0; i < t.size(); ++i) {
        if (std::find(own.begin(), own.end(), i) != own.end()) continue;
        EXPECT_EQ(t[i].name, base[i].name) << i;
        EXPECT_EQ(t[i].patterns, base[i].patterns) << i;
    }
    EXPECT_EQ(t[26].patterns, "*.WAV;*.SND");
    EXPECT_EQ(t[28].name, "Audio-Video (AVI, MPG, MPEG, MOV)");
    EXPECT_EQ(t[28].patterns, base[28].patterns);
    EXPECT_EQ(t[29].patterns, "*.MID;*.RMI;*.MP3;*.M3U");
    EXPECT_EQ(t[33].name, "All MultiMedia Files");
    EXPECT_TRUE(t[33].patterns.endsWith("*.MP3;*.M3U;*.MP2;*.MAC;*.IMG;*.MSP;*.ICA;*.CAL"));
    EXPECT_EQ(t[34].name, "Text Files (TXT,RTF,INI,WRI,LST,HTM,HTML,PDF,PHP)");
    EXPECT_TRUE(t[34].patterns.endsWith("*.MSG;*.PDF;*.PHP"));
    // At 256 characters or more, row 33 falls under the limit in patternForAll, so adding all
    // files with it uses the default pattern instead.
    EXPECT_GE(t[33].patterns.size(), 256) << "row 33 is too long for adding all files";
}

TEST(SelectionRules, DefaultPatternAndTheMaskForAddingAll) {
    EXPECT_TRUE(DEFAULT_PATTERN().startsWith("*.JPG;*.JPE;*.JPEG;*.CMP;"));
    EXPECT_TRUE(DEFAULT_PATTERN().contains("*.FAX;*.XPM;"));
    EXPECT_TRUE(DEFAULT_PATTERN().contains("*.SGI;*.WAV;"));
    EXPECT_TRUE(DEFAULT_PATTERN().endsWith("*.MOV;*.MP3"));
    // M3U is left out of the default pattern even though row 29 lists it.
    EXPECT_FALSE(DEFAULT_PATTERN().contains("M3U"));
    const struct {
        QString mask;
        QString pattern;
    } cases[] = {
        {"*.GIF", "*.GIF"},
        {"  *.MP3  ", "*.MP3"},
        {"   ", DEFAULT_PATTERN()},
        {QString(255, 'x'), QString(255, 'x')},
        {QString(256, 'x'), DEFAULT_PATTERN()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patternForAll(c.mask), c.pattern) << c.mask.size();
}

// A file can be supported without being a picture or play list media: txt, wmv and wma are
// supported but none of the three is either class, and a dot in a folder name does not make an
// extension.
TEST(SelectionRules, FileClasses) {
    const struct {
        const char* path;
        bool supported, picture, media;
    } cases[] = {
        {"/a/b.jpg", true, true, false},   {"/a/b.PNG", true, true, false},
        {"/a/b.mp3", true, false, true},   {"/a/b.wmv", true, false, false},
        {"/a/b.wma", true, false, false},  {"/a/b.m3u", true, false, true},
        {"/a/b.txt", true, false, false},  {"/a/b.gif", false, false, false},
        {"/a/b.xyz", false, false, false}, {"/a/trip.2024/b", false, false, false},
        {"/a/b.mid", true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSupportedFile(c.path), c.supported) << c.path;
        EXPECT_EQ(isPictureFile(c.path), c.picture) << c.path;
        EXPECT_EQ(isPlayListMedia(c.path), c.media) << c.path;
    }
}

// A name is refused when it is blank, contains a path separator or a NUL, is . or .., or starts
// with a dot; leading spaces before other text are allowed.
TEST(SelectionRules, ListNames) {
    const struct {
        QString name;
        bool usable;
    } cases[] = {
        {"Holiday", true}, {"Trip 2024", true}, {"a.b", true},      {"  x", true},
        {"", false},       {"   ", false},      {"../x", false},    {"a/b", false},
        {".", false},      {"..", false},       {".hidden", false}, {QString("a") + QChar(0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isUsableListName(c.name), c.usable) << c.name.toStdString();
        // The base path is empty exactly when the name is unusable, and otherwise it carries no
        // extension.
        EXPECT_EQ(favoriteListBase("/prog", c.name).isEmpty(), !c.usable) << c.name.toStdString();
    }
    EXPECT_EQ(favoriteListBase("/prog", "Holiday"), "/prog/FavoriteLists/Holiday");
    EXPECT_EQ(unusableNameText("a/b"), "The Name cannot be used for a List File - a/b");
}

class FavoriteFileTest : public kvtest::ProgramFolderTest {};

TEST_F(FavoriteFileTest, WrittenAndReadBackWholeLines) {
    const QString file = path("FavoriteLists/Holiday.FLST");
    QDir().mkpath(path("FavoriteLists"));
    const QStringList entries{programDir() + "/one, two.png", "  " + programDir() + "/three.jpg"};
    writeFavoriteList(file, entries);
    // Every line, the last included, ends in CRLF, and commas and leading spaces are kept as
    // written.
    EXPECT_EQ(kvtest::readFile(file), (entries[0] + "\r\n" + entries[1] + "\r\n").toUtf8());
    EXPECT_EQ(readFavoriteList(file), entries);

    writeFavoriteList(file, {});
    EXPECT_EQ(kvtest::readFile(file).size(), 0) << "an emptied list is a 0-byte file";
    EXPECT_TRUE(readFavoriteList(file).isEmpty());
}

// Both CRLF and plain LF end a line; the first line is not UTF-8, and the expectation shows how
// its text comes back.
TEST_F(FavoriteFileTest, ReadsWindowsTextAndPlainLineEnds) {
    const QString file = path("old.FLST");
    kvtest::writeFile(file, QByteArray("C:/Bilder/K\xF6ln.jpg\r\n/home/a.png\n"));
    EXPECT_EQ(readFavoriteList(file),
              (QStringList{QString::fromUtf8("C:/Bilder/K\xC3\xB6ln.jpg"), "/home/a.png"}));
    // A missing list is an error, not an empty result; reaching FAIL means nothing was thrown.
    try {
        readFavoriteList(path("none.FLST"));
        FAIL() << "a missing list reads nothing";
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), ERR_FILE_NOT_FOUND);
    }
}

// The extension is matched without regard to case, dot files and other extensions are skipped, and
// only the last extension is cut, so a.b.FLST gives a.b.
TEST_F(FavoriteFileTest, NamesOfTheFolder) {
    QDir().mkpath(path("FavoriteLists"));
    for (const char* f : {"Trip.FLST", "home.flst", ".secret.FLST", "notes.txt", "a.b.FLST"})
        kvtest::writeFile(path(QString("FavoriteLists/") + f), "");
    // The names come back in case-insensitive order, and a missing folder gives an empty list
    // rather than an error.
    EXPECT_EQ(favoriteListNames(path("FavoriteLists")), (QStringList{"a.b", "home", "Trip"}));
    EXPECT_TRUE(favoriteListNames(path("none")).isEmpty());
}

// The resize for both layouts: each row a window size and the rectangles it gives. A long window taller
// than its own height shares the extra height between the browser and the selection list.
TEST(SelectionRules, ResizeTable) {
    // The starting rectangles that every row is resized from.
    SelectGeometry start;
    start.Frame1 = {0, 0, 6645, 5630};
    start.Splitter1 = {180, 180, 6390, 2805};
    start.Frame2 = {630, 3015, 5415, 510};
    start.Frame3 = {180, 3555, 6405, 2265};
    start.List1 = {2205, 90, 4110, 1620};
    start.CMBFILELIST = {2205, 1770, 2765, 315};
    start.HelpBtn = {5000, 1740, 390, 390};
    start.ExitBtn = {5500, 1740, 390, 390};
    const struct {
        const char* what;
        int W, H;
        bool longLayout;
        QSize frame1, frame3, list1;
        int splitterWidth, comboTop, comboWidth, helpLeft, exitLeft;
        int splitterHeight, frame2Top, frame3Top; // -1: as it was
    } rows[] = {
        {"long, opening size", 6765, 6030, true, {6645, 5630}, {6265, 1850}, {3965, 1330},
         6300, 1480, 2765, 5270, 5710, 2805, 3015, 3560},
        {"long, its own height", 6765, 6435, true, {6645, 6035}, {6265, 2255}, {3965, 1735},
         6300, 1885, 2765, 5270, 5710, 2805, 3015, 3560},
        {"long, wider and taller: half of the 1565 more to the browser", 9000, 8000, true, {8880, 7600},
         {8500, 3038}, {6200, 2518}, 8535, 2668, 5000, 7505, 7945, 2805 + 782, 3015 + 782, 3560 + 782},
        {"long, under 4700 high keeps the list's height", 6765, 4500, true, {6645, 4100}, {6265, 320},
         {3965, 1620}, 6300, 1770, 2765, 5270, 5710, 2805, 3015, 3560},
        {"short", 6765, 3035, false, {6645, 2635}, {6265, 2310}, {3965, 1735}, 6390, 1885, 2765, 5270, 5710,
         -1, -1, -1},
        {"short, taller: only the list grows", 6765, 5035, false, {6645, 4635}, {6265, 4310}, {3965, 3735},
         6390, 3885, 2765, 5270, 5710, -1, -1, -1},
        {"short, narrow: negative widths are skipped", 2000, 3035, false, {1880, 2635}, {1500, 2310},
         {4110, 1735}, 6390, 1885, 2765, 5270, 5710, -1, -1, -1},
    };
    for (const auto& r : rows) {
        const SelectGeometry g = resizeSelectWindow(r.W, r.H, r.longLayout, start);
        EXPECT_EQ(g.Frame1.size(), r.frame1) << r.what;
        EXPECT_EQ(g.Frame3.size(), r.frame3) << r.what;
        EXPECT_EQ(g.List1.size(), r.list1) << r.what;
        EXPECT_EQ(g.Splitter1.width(), r.splitterWidth) << r.what;
        EXPECT_EQ(g.CMBFILELIST.top(), r.comboTop) << r.what;
        EXPECT_EQ(g.CMBFILELIST.width(), r.comboWidth) << r.what;
        EXPECT_EQ(g.HelpBtn.left(), r.helpLeft) << r.what;
        EXPECT_EQ(g.HelpBtn.top(), r.comboTop) << r.what;
        EXPECT_EQ(g.ExitBtn.left(), r.exitLeft) << r.what;
        EXPECT_EQ(g.ExitBtn.top(), r.comboTop) << r.what;
        // A value of -1 in a row means the rectangle keeps its starting value.
        EXPECT_EQ(g.Splitter1.height(), r.splitterHeight < 0 ? start.Splitter1.height() : r.splitterHeight)
            << r.what;
        EXPECT_EQ(g.Frame2.top(), r.frame2Top < 0 ? start.Frame2.top() : r.frame2Top) << r.what;
        EXPECT_EQ(g.Frame3.top(), r.frame3Top < 0 ? start.Frame3.top() : r.frame3Top) << r.what;
        // Frame3 never moves sideways in either layout.
        EXPECT_EQ(g.Frame3.left(), start.Frame3.left()) << r.what;
        // The view buttons stay between the browser and the lower frame.
        if (r.longLayout) {
            // This ordering is checked only for the long layout, the one that moves Frame2 and
            // Frame3.
            EXPECT_GE(g.Frame2.top(), g.Splitter1.bottom()) << r.what;
            EXPECT_LE(g.Frame2.bottom(), g.Frame3.top()) << r.what;
        }
    }
}

} // namespace
