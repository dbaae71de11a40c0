// Command line, program folder and geometry rules of the start-up.
#include "core/startup.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::startup;

namespace {

// Slot 0 stays empty and words 1 to 6 fill slots 1 to 6; any later word is dropped. For example,
// eight words give ["", "1", ..., "8"] from GetCommandLine, and only "1" to "6" reach the join.
std::array<QString, 7> argsFrom(const QStringList& words) {
    std::array<QString, 7> a{};
    for (int i = 1; i <= 6 && i < words.size(); ++i) a[static_cast<size_t>(i)] = words[i];
    return a;
}

// The arguments pass through both steps, splitting and then joining, so each case checks the two
// together.
QString joined(const QStringList& arguments) { return JoinCommandLineArgs(argsFrom(GetCommandLine(arguments))); }

} // namespace

TEST(CommandLine, WordsAndJoining) {
    struct Case {
        const char* what;
        QStringList args;
        QString path;
    };
    const Case cases[] = {
        {"no argument", {}, ""},
        {"single argument kept whole, blanks and all", {"/home/a/My  Pictures/x.jpg"}, "/home/a/My  Pictures/x.jpg"},
        {"quoted single argument loses its quotes", {"\"/home/a/My Pics/x.jpg\""}, "/home/a/My Pics/x.jpg"},
        {"split arguments joined with one blank", {"/home/a/My", "Pics/x.jpg"}, "/home/a/My Pics/x.jpg"},
        {"double blank inside a split argument becomes one", {"/a/b  c", "d.jpg"}, "/a/b c d.jpg"},
        {"seventh and later words lost", {"1", "2", "3", "4", "5", "6", "7", "8"}, "1 2 3 4 5 6"},
        {"quote only at the start is kept", {"\"/a/b", "c.jpg", "more"}, "\"/a/b c.jpg more"},
        {"quotes at both ends of joined words dropped", {"\"/a/b", "c.jpg\""}, "/a/b c.jpg"},
        {"two-character quoted text kept", {"\"\""}, "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(c.args), c.path) << c.what;
}

// The second argument caps the words after the empty element 0. Blanks and tabs split a word, so
// "a b\tc" and "d" give four words plus element 0. Eleven words are cut to ten plus element 0.
TEST(CommandLine, MaxArgsAndEmpty) {
    EXPECT_EQ(GetCommandLine({"a", "b", "c"}, 2), (QStringList{"", "a", "b"}));
    EXPECT_EQ(GetCommandLine({}), QStringList{""});
    EXPECT_EQ(GetCommandLine({"a b\tc", "d"}).size(), 5);
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven << QString::number(i);
    EXPECT_EQ(GetCommandLine(eleven).size(), 11) << "at most 10 words plus element 0";
}

// Only an absolute path below the root yields a folder; a file in the root or a bare name yields
// empty text.
TEST(CommandLine, ExplorerFolderOfTheFile) {
    EXPECT_EQ(commandLineFolder("/home/me/pics/a.jpg"), "/home/me/pics");
    EXPECT_EQ(commandLineFolder("/x/a.jpg"), "/x");
    EXPECT_EQ(commandLineFolder("/a.jpg"), "") << "a file in the root leaves the explorer alone";
    EXPECT_EQ(commandLineFolder("a.jpg"), "");
}

namespace {

// A fake disk. The probe's three tests are: holds the program; exists (listed in folders or
// withProgram); and can be written (exists and is not read-only). The lambdas read the sets
// through this, so a later change to the Disk, such as clearing readOnly, reaches probes already
// made.
struct Disk {
    QSet<QString> withProgram;
    QSet<QString> folders;
    QSet<QString> readOnly;
    FolderProbe probe() const {
        auto exists = [this](const QString& d) { return folders.contains(d) || withProgram.contains(d); };
        return {[this](const QString& d) { return withProgram.contains(d); }, exists,
                [this, exists](const QString& d) { return exists(d) && !readOnly.contains(d); }};
    }
};

} // namespace

// One data folder on every start road: the remembered folder while it can be used, else the program
// folder a first start was made from, else the default folder; the folder taken is remembered.
TEST(ProgramFolder, OneDataFolderOnEveryStartRoad) {
    // cur is the folder started from, def the default folder and rem the remembered one.
    const QString cur = "/cur", def = "/def", rem = "/rem";
    struct Case {
        const char* what;
        QSet<QString> withProgram;
        QSet<QString> folders;
        QSet<QString> readOnly;
        QString remembered;
        bool fileArg;
        QString program;
        bool store;
        QString unwritable;
        QString keptAfter = {}; // the folder remembered afterwards when it is not the program folder
    };
    // Fields follow Case: the disk's three sets, the remembered text, whether a file argument was
    // given, the program folder expected, whether it is stored, and the folder reported as
    // unwritable.
    const Case cases[] = {
        {"first start from its own folder", {cur}, {}, {}, "", false, cur, true, ""},
        {"first start elsewhere: the default folder", {}, {def}, {}, "", false, def, true, ""},
        {"first start elsewhere, no default folder yet", {}, {}, {}, "", false, def, true, ""},
        {"remembered default folder without a program file", {}, {def}, {}, def, false, def, false, ""},
        {"remembered folder wins over its own folder", {cur}, {rem}, {}, rem, false, rem, false, ""},
        {"remembered folder holding the program", {rem}, {def}, {}, rem, false, rem, false, ""},
        {"remembered folder gone: like a first start", {cur}, {}, {}, rem, false, cur, true, ""},
        {"remembered folder gone, started elsewhere", {}, {def}, {}, rem, false, def, true, ""},
        {"file argument: the remembered folder", {}, {rem}, {}, rem, true, rem, false, ""},
        {"file argument first: the default folder, remembered", {cur}, {}, {}, "", true, def, true, ""},
        {"remembered folder cannot be written: kept",
         {},
         {rem, def},
         {rem},
         rem,
         false,
         def,
         false,
         rem,
         rem},
        {"the same with a file argument", {}, {rem, def}, {rem}, rem, true, def, false, rem, rem},
        {"own folder cannot be written on a first start", {cur}, {def}, {cur}, "", false, def, true, cur},
        {"a relative remembered text is no folder", {}, {def, "rel"}, {}, "rel", false, def, true, ""},
    };
    for (const Case& c : cases) {
        Disk d{c.withProgram, c.folders, c.readOnly};
        const ProgramFolderOutcome o = resolveProgramFolder(cur, def, c.remembered, c.fileArg, d.probe());
        EXPECT_EQ(o.programPath, c.program) << c.what;
        // Unless keptAfter is set, the folder remembered afterwards is the program folder taken.
        EXPECT_EQ(o.rememberedPath, c.keptAfter.isEmpty() ? c.program : c.keptAfter) << c.what;
        EXPECT_EQ(o.storeRemembered, c.store) << c.what;
        EXPECT_EQ(o.unwritableFolder, c.unwritable) << c.what;
    }
}

// A disk that is read-only for one start: that start keeps its data in the default folder, and the first
// start that can write the remembered folder again is back there.
TEST(ProgramFolder, OneStartWithAnUnwritableFolderKeepsItRemembered) {
    // The remembered folder exists but is read-only, and the default folder can be written.
    Disk d{{}, {"/rem", "/def"}, {"/rem"}};
    QString stored = "/rem";
    // Like a start, it stores the outcome only when storeRemembered is set. A start that cannot
    // write /rem leaves the stored /rem untouched, so a later start can return to it.
    const auto startOnce = [&] {
        const ProgramFolderOutcome o = resolveProgramFolder("/cur", "/def", stored, false, d.probe());
        if (o.storeRemembered) stored = o.rememberedPath;
        return o.programPath;
    };
    EXPECT_EQ(startOnce(), "/def");
    EXPECT_EQ(stored, "/rem");
    EXPECT_EQ(startOnce(), "/def") << "still read-only";
    d.readOnly.clear();
    EXPECT_EQ(startOnce(), "/rem");
    EXPECT_EQ(stored, "/rem");
}

TEST(ProgramFolder, MovesIntoDefaultFolderWhenItExists) {
    Disk d{{}, {"/def"}, {}};
    // The default folder becomes the current folder only when it exists and no file argument was
    // given.
    EXPECT_EQ(resolveProgramFolder("/cur", "/def", "", false, d.probe()).currentFolder, "/def");
    EXPECT_EQ(resolveProgramFolder("/cur", "/def", "", true, d.probe()).currentFolder, "/cur")
        << "a file argument keeps the folder its path is relative to";
    Disk none;
    EXPECT_EQ(resolveProgramFolder("/cur", "/def", "", false, none.probe()).currentFolder, "/cur");
}

// For the position cases, a left or top past the screen is expected to be mirrored inside it:
// 15360 − 15000 = 360 and 11520 − 11100 = 420. Values far past the edge or below zero are expected
// to become 300. The expected flag is set only for position repairs; replacing a height of 500 or
// a width of 2500 leaves it unset.
TEST(Geometry, RepairsTable) {
    const QSize screen(15360, 11520);
    struct Case {
        const char* what;
        double left, top, height, width;
        double eLeft, eTop, eHeight, eWidth;
        bool repaired;
    };
    const Case cases[] = {
        {"in range", 100, 100, 7830, 9375, 100, 100, 7830, 9375, false},
        {"height 500 and width 2500 replaced", 100, 100, 500, 2500, 100, 100, 6975, 7100, false},
        {"height 501 and width 2501 kept", 100, 100, 501, 2501, 100, 100, 501, 2501, false},
        {"left past the screen mirrored", 15000, 100, 7830, 9375, 360, 100, 7830, 9375, true},
        {"left far past the screen", 20000, 100, 7830, 9375, 300, 100, 7830, 9375, true},
        {"negative left", -200, 100, 7830, 9375, 300, 100, 7830, 9375, true},
        {"top past the screen mirrored", 0, 11100, 7830, 9375, 0, 420, 7830, 9375, true},
        {"negative top", 0, -5, 7830, 9375, 0, 300, 7830, 9375, true},
    };
    for (const Case& c : cases) {
        ProgramOptions o;
        o.SAVEWINSIZE_FLG = false;
        o.MAINWIN_LEFT = c.left;
        o.MAINWIN_TOP = c.top;
        o.MAINWIN_HEIGHT = c.height;
        o.MAINWIN_WIDTH = c.width;
        repairMainGeometry(o, screen);
        EXPECT_EQ(o.MAINWIN_LEFT, c.eLeft) << c.what;
        EXPECT_EQ(o.MAINWIN_TOP, c.eTop) << c.what;
        EXPECT_EQ(o.MAINWIN_HEIGHT, c.eHeight) << c.what;
        EXPECT_EQ(o.MAINWIN_WIDTH, c.eWidth) << c.what;
        EXPECT_EQ(o.SAVEWINSIZE_FLG, c.repaired) << c.what;
    }
}

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so both functions must give these
// values almost exactly for a 9600 by 7200 screen.
TEST(Geometry, ScreenScale) {
    EXPECT_DOUBLE_EQ(twipsPerCmX(QSize(9600, 7200)), 761.964);
    EXPECT_DOUBLE_EQ(twipsPerCmY(QSize(9600, 7200)), 710.374);
}
