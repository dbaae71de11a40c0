// The rules of opening a file by its type and of the explorer, without a window.
#include "testenv.h"

#include "browse/explorerrules.h"
#include "browse/openfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::browse;

namespace {

// what labels the case in failure messages; ext is the expected extension in upper case.
struct ExtCase {
    const char* what;
    const char* path;
    const char* ext;
};

// The extension is the text after the last dot of the last path part, upper-cased. It is empty
// when there is no dot or nothing follows the dot, and also when it runs to twelve characters or
// more; eleven still count. A leading dot counts, so ".profile" gives "PROFILE", and blanks are
// kept.
TEST(GetFileExt, Cases) {
    const ExtCase cases[] = {
        {"lower case", "/pics/Beach.jpg", "JPG"},
        {"upper case", "/pics/BEACH.JPG", "JPG"},
        {"no folder", "Beach.jpeg", "JPEG"},
        {"eleven characters still count", "/a/b.abcdefghijk", "ABCDEFGHIJK"},
        {"twelve characters are none", "/a/b.abcdefghijkl", ""},
        {"no dot", "/pics/readme", ""},
        {"ending in a dot", "/pics/readme.", ""},
        {"dot only in a folder name", "/My.Pics/readme", ""},
        {"last dot wins", "/a/b.tar.gz", "GZ"},
        {"dot file", "/a/.profile", "PROFILE"},
        {"web address", "http://example.com/pic.jpg", "JPG"},
        {"web address without a file", "http://www.example.com/", ""},
        {"blanks are kept", "/a/b. jp", " JP"},
        {"empty", "", ""},
    };
    for (const ExtCase& c : cases)
        EXPECT_EQ(GetFileExt(QString::fromUtf8(c.path)), QLatin1String(c.ext)) << c.what;
}

TEST(WebAddress, OnlyHttpAddressesThatParse) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a.htm", true},
        {"HTTP://EXAMPLE.COM/A.JPG", true},
        {"https://example.com/x", true},
        {"www.example.com/a.htm", true},
        {"Www.example.com", true},
        {"httpdocs.xyz", false},            // a file whose name begins with http
        {"http:/example.com/a.jpg", false}, // no host
        {"http://", false},
        {"ftp://example.com/a.jpg", false},
        {"/home/u/http.jpg", false},
        {"", false},
    };
    for (const auto& [text, web] : cases)
        EXPECT_EQ(isWebAddress(QString::fromUtf8(text)), web) << text;
}

// urlLoad is an input; route, textFile and fileClass are the expected outputs of decideOpen.
struct RouteCase {
    const char* path;
    bool urlLoad;
    OpenRoute route;
    bool textFile;
    int fileClass;
};

TEST(DecideOpen, RouteByClass) {
    const RouteCase cases[] = {
        {"/p/a.jpg", false, OpenRoute::Window, false, 0},
        {"/p/a.SGI", false, OpenRoute::Window, false, 34},
        {"/p/a.wav", false, OpenRoute::Media, false, 40},
        {"/p/a.avi", false, OpenRoute::Media, false, 50},
        {"/p/a.mp2", false, OpenRoute::Media, false, 61},
        {"/p/a.txt", false, OpenRoute::Window, true, 62},
        {"/p/a.pdf", false, OpenRoute::Window, true, 83},
        {"/p/a.dat", false, OpenRoute::Media, false, 84},
        {"/p/a.cda", false, OpenRoute::Media, false, 85},
        {"/p/a.zip", false, OpenRoute::Unzip, false, NO_CLASS},
        {"/p/a.xyz", false, OpenRoute::Ask, false, NO_CLASS},
        {"/p/readme", false, OpenRoute::Nothing, false, NO_CLASS},
        {"/My.Pics/readme", false, OpenRoute::Nothing, false, NO_CLASS},
        {"http://example.com/a.htm", false, OpenRoute::Window, true, 75},
        {"www.example.com/a.xyz", false, OpenRoute::Window, true, NO_CLASS},
        {"http://example.com/a.jpg", false, OpenRoute::Window, true, 0},
        {"http://example.com/a.jpg", true, OpenRoute::Window, false, 0},
        {"http://example.com/a.mp3", false, OpenRoute::Media, true, 48},
        {"http://example.com/a.zip", false, OpenRoute::Window, true, NO_CLASS},
        {"http://example.com/a.zip", true, OpenRoute::Unzip, false, NO_CLASS},
        {"http://nodot", false, OpenRoute::Nothing, false, NO_CLASS},
        {"httpdocs.xyz", false, OpenRoute::Ask, false, NO_CLASS},
    };
    for (const RouteCase& c : cases) {
        const OpenDecision d = decideOpen(QString::fromUtf8(c.path), c.urlLoad);
        EXPECT_EQ(d.route, c.route) << c.path << " urlLoad " << c.urlLoad;
        EXPECT_EQ(d.textFile, c.textFile) << c.path << " urlLoad " << c.urlLoad;
        // fileClass is only checked when the route is not Nothing, so its value for Nothing is
        // left open.
        if (d.route != OpenRoute::Nothing) {
            EXPECT_EQ(d.fileClass, c.fileClass) << c.path;
        }
    }
}

// Anything that is not an ordinary visible file counts as missing: a missing file, a folder, a
// hidden dot file, or an empty path.
TEST(IsFileMissing, OrdinaryFilesOnly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    const QString hidden = dir.filePath(".b.jpg");
    kvtest::writeFile(file, "x");
    kvtest::writeFile(hidden, "x");
    EXPECT_FALSE(IsFileMissing(file));
    EXPECT_TRUE(IsFileMissing(dir.filePath("gone.jpg")));
    EXPECT_TRUE(IsFileMissing(dir.path())) << "a folder";
    EXPECT_TRUE(IsFileMissing(hidden)) << "a hidden file";
    EXPECT_TRUE(IsFileMissing(QString()));
}

// An entry with an extension gives its folder, and "/a.jpg" gives "/". An entry without one is
// taken as a folder and returned whole. A bare "a.jpg" has no folder part and comes back
// unchanged.
TEST(RecentFiles, FolderOfAnEntry) {
    const std::pair<const char*, const char*> cases[] = {
        {"/pics/a.jpg", "/pics"},
        {"/a.jpg", "/"},
        {"/pics/sub", "/pics/sub"},       // a folder: the entry itself
        {"/My.Pics/sub", "/My.Pics/sub"}, // a dot in a folder name makes no file
        {"a.jpg", "a.jpg"},
    };
    for (const auto& [text, folder] : cases)
        EXPECT_EQ(recentEntryFolder(QString::fromUtf8(text)), folder) << text;
    EXPECT_EQ(fileTransferPath("/pics/a.jpg"), "/pics");
    EXPECT_EQ(fileTransferPath("a.jpg"), "a.jpg");
}

TEST(Launchers, ProgramsScriptsAndLaunchersAreRefused) {
    QTemporaryDir dir;
    // make writes the bytes, adds the owner's execute bits when exec is set, and returns the path.
    auto make = [&](const char* name, const QByteArray& bytes, bool exec) {
        const QString p = dir.filePath(QLatin1String(name));
        kvtest::writeFile(p, bytes);
        if (exec) QFile::setPermissions(p, QFile::permissions(p) | QFile::ExeOwner | QFile::ExeUser);
        return p;
    };
    // Each way in counts on its own: the execute bit, a .desktop or .sh name, a "#!" first line,
    // or setup.exe. Plain text and an .ods starting with "PK" are allowed.
    EXPECT_TRUE(isLaunchable(make("run.xyz", "data", true))) << "executable bit";
    EXPECT_TRUE(isLaunchable(make("app.desktop", "[Desktop Entry]\nExec=x\n", false)));
    EXPECT_TRUE(isLaunchable(make("do.sh", "echo hi\n", false)));
    EXPECT_TRUE(isLaunchable(make("script.xyz", "#!/bin/sh\necho hi\n", false))) << "a script by its content";
    EXPECT_TRUE(isLaunchable(make("setup.exe", "MZ", false)));
    EXPECT_FALSE(isLaunchable(make("notes.xyz", "plain words\n", false)));
    EXPECT_FALSE(isLaunchable(make("table.ods", "PK", false)));
}

// The folder and the type are split at the last " - ", so a dash inside the folder name survives:
// "/Mix - 2004, Summer - Video" gives the folder "/Mix - 2004, Summer". An entry that leaves no
// folder, such as "- Picture", gives no value.
TEST(QuickFolders, EntriesSplitAtTheLastDash) {
    struct Case {
        const char* entry;
        bool valid;
        const char* folder;
        const char* type;
    };
    const Case cases[] = {
        {"/a - Picture", true, "/a", "Picture"},
        {"/b - Music", true, "/b", "Music"},
        {"/Mix - 2004, Summer - Video", true, "/Mix - 2004, Summer", "Video"},
        {"/x - Text", true, "/x", "Text"},
        {"/abc", true, "/a", ""}, // no "-": the end of the entry counts as its place
        {"- Picture", false, "", ""},
        {"x - ", true, "x", ""},
    };
    for (const Case& c : cases) {
        const auto e = splitQuickFolderEntry(QString::fromUtf8(c.entry));
        ASSERT_EQ(e.has_value(), c.valid) << c.entry;
        if (!e) continue;
        EXPECT_EQ(e->folder, QString::fromUtf8(c.folder)) << c.entry;
        EXPECT_EQ(e->type, QString::fromUtf8(c.type)) << c.entry;
    }
    // quickFolderEntry joins folder and type with " - ", and quickFolderTypeWord reads the type
    // back from the whole entry.
    EXPECT_EQ(quickFolderEntry("/Mix - 2004, Summer", "Video"), "/Mix - 2004, Summer - Video");
    EXPECT_EQ(quickFolderTypeWord("/Mix - 2004, Summer - Video"), "Video");
}

// The index steps to i + 1 and wraps to 0 at the count, so a single entry stays at 0.
// quickFolderButton matches the type word exactly: "Picture" gives 0, "Video" gives 3, and "video"
// and "Text" give -1.
TEST(QuickFolders, SteppingWrapsToTheFirst) {
    EXPECT_EQ(nextQuickFolderIndex(0, 2), 1);
    EXPECT_EQ(nextQuickFolderIndex(1, 2), 0);
    EXPECT_EQ(nextQuickFolderIndex(0, 1), 0);
    EXPECT_EQ(quickFolderButton("Picture"), 0);
    EXPECT_EQ(quickFolderButton("Video"), 3);
    EXPECT_EQ(quickFolderButton("video"), -1) << "case matters";
    EXPECT_EQ(quickFolderButton("Text"), -1);
}

TEST(QuickFolders, TypeWordOfTheChosenOption) {
    // No chosen option (-1) falls back to "Picture", as option 0 does.
    EXPECT_EQ(folderTypeWord(-1), "Picture") << "no option chosen";
    EXPECT_EQ(folderTypeWord(0), "Picture");
    EXPECT_EQ(folderTypeWord(1), "Sound");
    EXPECT_EQ(folderTypeWord(2), "Music");
    EXPECT_EQ(folderTypeWord(3), "Video");
}

// A move carries the current index with the entry. add refuses a blank folder, appends the entry
// even when it is a duplicate, and selects it. remove selects the entry before, or stays at 0, and
// the index becomes -1 once the list is empty.
TEST(QuickFolderEdit, AddRemoveAndMove) {
    QuickFolderEdit e({"/A - Picture", "/B - Music"});
    EXPECT_EQ(e.current(), 0);
    e.moveUp();
    EXPECT_EQ(e.entries(), (QStringList{"/A - Picture", "/B - Music"})) << "up on the first does nothing";
    e.moveDown();
    EXPECT_EQ(e.entries(), (QStringList{"/B - Music", "/A - Picture"}));
    EXPECT_EQ(e.current(), 1);
    e.moveDown();
    EXPECT_EQ(e.entries(), (QStringList{"/B - Music", "/A - Picture"})) << "down on the last does nothing";
    EXPECT_FALSE(e.add("  ", "Sound")) << "a folder without a path";
    EXPECT_TRUE(e.add("/B", "Music"));
    EXPECT_EQ(e.current(), 2);
    EXPECT_EQ(e.entries().count("/B - Music"), 2) << "duplicates are kept";
    e.select(0);
    e.remove();
    EXPECT_EQ(e.current(), 0) << "the first stays selected after removing the first";
    e.select(1);
    e.remove();
    EXPECT_EQ(e.current(), 0) << "the entry before the removed one";
    e.remove();
    EXPECT_EQ(e.current(), -1);
    EXPECT_TRUE(e.entries().isEmpty());
}

// The tree's share of the width is a percentage rounded half to even: 1234 of 8205 is 15.04 and
// gives 15, 1 of 8 is 12.5 and gives 12, and 3 of 8 is 37.5 and gives 38. A total of 0 gives 0.
TEST(Explorer, TreePaneShareRoundsHalvesToEven) {
    EXPECT_EQ(treePaneShare(1234, 8205), 15);
    EXPECT_EQ(treePaneShare(400, 1000), 40);
    EXPECT_EQ(treePaneShare(1, 8), 12); // 12.5
    EXPECT_EQ(treePaneShare(3, 8), 38); // 37.5
    EXPECT_EQ(treePaneShare(10, 0), 0);
}

// Only the recorded upper-case letters map to tools; an empty letter, a lower-case letter or an
// unknown letter gives "".
TEST(Explorer, ToolsOfTheRecordedLetters) {
    const std::pair<const char*, const char*> types[] = {{"P", "ID_PictureBtn"},
                                                         {"S", "ID_SoundBtn"},
                                                         {"M", "ID_MusicBtn"},
                                                         {"V", "ID_VideoBtn"},
                                                         {"T", "ID_TextBtn"},
                                                         {"A", "ID_AllBtn"},
                                                         {"", ""},
                                                         {"p", ""}};
    for (const auto& [letter, tool] : types)
        EXPECT_EQ(typeToolForLetter(letter), tool) << letter;
    const std::pair<const char*, const char*> views[] = {
        {"L", "ID_LIcons"}, {"S", "ID_SIcons"}, {"I", "ID_List"}, {"D", "ID_Detail"}, {"X", ""}};
    for (const auto& [letter, tool] : views)
        EXPECT_EQ(viewToolForLetter(letter), tool) << letter;
    // rows holds the expected filter row of each type button, in typeButtons() order.
    const int rows[] = {31, 26, 29, 28, 34, 35};
    for (size_t i = 0; i < typeButtons().size(); ++i)
        EXPECT_EQ(typeButtons()[i].filterRow, rows[i]);
}

} // namespace
