// The hidden file list: which files of a folder a pattern lists, and in which order.
#include "testenv.h"
#include "rawnames.h"

#include "platform/files/filelist.h"
#include "platform/files/folderscan.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>

using namespace kv;

namespace {

// The fixture fills one folder, "f", under the test's program folder. mkpath is harmless when the
// folder already exists, and each named file is written with the single byte "x".
class FileListTest : public kvtest::ProgramFolderTest {
  protected:
    QString folder(const QStringList& files) {
        const QString dir = path("f");
        QDir().mkpath(dir);
        for (const QString& f : files)
            kvtest::writeFile(dir + QLatin1Char('/') + f, "x");
        return dir;
    }
};

struct PatternCase {
    const char* what;
    const char* pattern;
    QStringList listed;
};

TEST_F(FileListTest, PatternsPickFilesInNameOrder) {
    // The folder also holds a hidden file, a name with no dot, and a sub-folder whose name matches
    // "*.jpg". No pattern lists either the hidden file or the sub-folder.
    const QString dir = folder({"b.JPG", "a.jpg", "C.png", "notes", "x.jpeg", ".hidden.jpg", "clip.m3u"});
    QDir(dir).mkdir(QStringLiteral("sub.jpg"));
    // Names come in case-ignoring order: "C.png" comes before "clip.m3u" because '.' sorts before
    // 'l'. Matching is against the whole name, so "*.jp" misses "a.jpg".
    const PatternCase cases[] = {
        {"one wildcard, case ignored, name order", "*.JPG", {"a.jpg", "b.JPG"}},
        {"several, blanks trimmed", " *.png ; *.jpg", {"a.jpg", "b.JPG", "C.png"}},
        {"a wildcard matches the whole name", "*.jp", {}},
        {"every file, with or without a dot",
         "*.*",
         {"a.jpg", "b.JPG", "C.png", "clip.m3u", "notes", "x.jpeg"}},
        {"an empty pattern lists every file", "", {"a.jpg", "b.JPG", "C.png", "clip.m3u", "notes", "x.jpeg"}},
        {"question mark is one character", "?.jp?g", {"x.jpeg"}},
        {"no dot before the word", "*LOG", {}},
        {"a slash never matches a name", "*/*", {}},
    };
    for (const PatternCase& c : cases) {
        // A fresh list is made for each case, with the pattern set before the path that reads the
        // folder.
        FileList File1;
        File1.setPattern(QString::fromUtf8(c.pattern));
        File1.setPath(dir);
        EXPECT_EQ(File1.names(), c.listed) << c.what;
        EXPECT_EQ(File1.ListCount(), c.listed.size()) << c.what;
    }
}

TEST_F(FileListTest, MissingFolderAndOutOfRange) {
    FileList File1(path("none"), QStringLiteral("*.*"));
    EXPECT_EQ(File1.ListCount(), 0);
    EXPECT_EQ(File1.List(0), QString());
    // Setting a path on an existing list rereads it. An index at or past the count, or below 0,
    // gives an empty string.
    File1.setPath(folder({"a.txt"}));
    EXPECT_EQ(File1.List(0), "a.txt");
    EXPECT_EQ(File1.List(1), QString());
    EXPECT_EQ(File1.List(-1), QString());
}

TEST_F(FileListTest, FolderErrorsAndSubFoldersOfTheSameRead) {
    const QString dir = folder({"syslog", "a.txt"});
    QDir(dir).mkpath("sub/deeper");
    QDir(dir).mkdir(".dot");
    ASSERT_TRUE(QFile::link(dir + "/sub", dir + "/link"));
    ASSERT_TRUE(QFile::link(dir + "/a.txt", dir + "/b.txt"));
    FileList File1;
    // Both patterns ignore case, so "*LOG" matches "syslog" and "*.TXT" matches "a.txt".
    File1.setPattern("*LOG;*.TXT");
    EXPECT_EQ(File1.trySetPath(dir), 0);
    EXPECT_EQ(File1.names(), (QStringList{"a.txt", "b.txt", "syslog"})) << "a link to a file is a file";
    QStringList subs;
    for (const SubFolder& f : File1.subFolders())
        subs << f.name + (f.link ? "@" : "");
    subs.sort();
    EXPECT_EQ(subs, (QStringList{"link@", "sub"})) << "hidden folders are left out";

    // A missing folder gives 76 and also empties the list.
    EXPECT_EQ(File1.trySetPath(path("none")), 76);
    EXPECT_EQ(File1.ListCount(), 0);
    EXPECT_EQ(File1.trySetPath(dir + "/a.txt"), 76) << "a file is no folder";
    QDir(dir).mkdir("closed");
    QFile::setPermissions(dir + "/closed", QFileDevice::Permissions());
    // The folder's permissions are all removed, but a user such as root can still read it, so the
    // 70 is checked only where the refusal actually holds.
    if (kvtest::permissionsRefuse("a folder that cannot be read")) {
        EXPECT_EQ(File1.trySetPath(dir + "/closed"), 70);
    }
    // Permissions are restored so that the next read and the folder's removal succeed.
    QFile::setPermissions(dir + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(File1.trySetPath(dir), 0);
    EXPECT_EQ(File1.error(), 0);

    EXPECT_TRUE(hasSubFolder(dir));
    // "deeper" is empty, so it has no sub-folder.
    EXPECT_FALSE(hasSubFolder(dir + "/sub/deeper"));
    EXPECT_TRUE(onPseudoFileSystem("/proc/self"));
    EXPECT_TRUE(onPseudoFileSystem("/sys"));
    EXPECT_FALSE(onPseudoFileSystem(dir));
}

// An entry that cannot be looked at (a link that leads nowhere, a link into itself, a FIFO) is left out;
// the folder's read is whole, its files listed and no error given: the folder is no missing one.
TEST_F(FileListTest, AnEntryThatCannotBeLookedAtIsNoFailureOfTheFolder) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a link that leads nowhere", [](const QString& d) { return QFile::link(d + "/gone", d + "/nowhere"); }},
        {"a link to itself", [](const QString& d) { return QFile::link(d + "/self", d + "/self"); }},
        {"a FIFO named as a picture",
         [](const QString& d) { return ::mkfifo(QFile::encodeName(d + "/x.jpg").constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each case, so an entry made by an earlier case cannot affect
        // this one.
        QDir(path("f")).removeRecursively();
        const QString dir = folder({"deep.JPG"});
        QDir(dir).mkdir("sub");
        ASSERT_TRUE(c.make(dir));
        FileList File1;
        File1.setPattern("*.JPG");
        EXPECT_EQ(File1.trySetPath(dir), 0);
        EXPECT_EQ(File1.names(), QStringList{"deep.JPG"});
        ASSERT_EQ(File1.subFolders().size(), 1);
        EXPECT_EQ(File1.subFolders().front().name, "sub");
        // scanFolder with false also reports error 0 for the same folder.
        EXPECT_EQ(scanFolder(dir, false).error, 0);
    }
}

// Names on the disk are bytes; a QString holds them only when they are valid UTF-8. One that is not would
// come back as other bytes, naming no entry: such entries are left out and counted, never listed under a
// name that opens nothing.
TEST_F(FileListTest, NamesThatDoNotDecodeAreLeftOutAndCounted) {
    const QString dir = folder({"a.txt", QStringLiteral("b\u00e9.txt")});
    const QByteArray raw = QFile::encodeName(dir);
    // The temporary folder's own removal goes through Qt, which cannot name these entries.
    const kvtest::UndecodableEntriesRemoval removeRaw(raw);
    ASSERT_TRUE(kvtest::makeRawFile(raw + "/\xe9t\xe9.txt"));
    ASSERT_EQ(::mkdir((raw + "/dir\xe9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((raw + "/dir\xe9/inside").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((raw + "/only").constData(), 0755), 0);
    // "only" holds nothing but an entry whose name does not decode, so it counts as having no
    // sub-folder.
    ASSERT_EQ(::mkdir((raw + "/only/x\xff").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((raw + "/.h\xff").constData(), 0755), 0);

    const FolderScan scan = scanFolder(dir);
    QStringList files = scan.files;
    files.sort();
    EXPECT_EQ(files, (QStringList{"a.txt", QStringLiteral("b\u00e9.txt")}));
    ASSERT_EQ(scan.folders.size(), 1);
    EXPECT_EQ(scan.folders[0].name, "only");
    // The count covers the 0xE9 file and the "dir\xe9" folder. The hidden ".h\xff" folder is not
    // counted, and names inside a sub-folder are counted only when that sub-folder is scanned.
    EXPECT_EQ(scan.undecodable, 2) << "hidden ones are not counted";
    EXPECT_EQ(scan.error, 0);
    EXPECT_EQ(scanFolder(dir, false).undecodable, 2);
    EXPECT_EQ(undecodableNames(dir), 2);
    EXPECT_EQ(undecodableNames(dir + "/only"), 1);
    EXPECT_EQ(undecodableNames(path("none")), 0);
    EXPECT_FALSE(hasSubFolder(dir + "/only")) << "a folder no name can reach is no sub-folder to open";
    EXPECT_EQ(FileList(dir).names(), (QStringList{"a.txt", QStringLiteral("b\u00e9.txt")}));

    // The failing rows are a lone byte, a cut sequence, an encoded surrogate, an overlong form,
    // and 0xFF.
    const std::pair<QByteArray, bool> names[] = {
        {"plain.jpg", true},      {"caf\xc3\xa9.jpg", true}, {"\xf0\x9f\x93\xb7", true},
        {"\xe9t\xe9.jpg", false}, {"cut\xc3", false},       {"\xed\xa0\x80", false}, // a lone surrogate
        {"\xc0\xaf", false},      {"\xff", false},
    };
    for (const auto& [name, decodes] : names)
        EXPECT_EQ(nameDecodes(name), decodes) << name.toHex().constData();
}

TEST_F(FileListTest, RefreshSeesNewFiles) {
    const QString dir = folder({"a.txt"});
    FileList File1(dir, QStringLiteral("*.TXT"));
    kvtest::writeFile(dir + "/b.txt", "x");
    // The list does not follow the disk on its own: it still shows one name until Refresh reads
    // the folder again.
    EXPECT_EQ(File1.ListCount(), 1);
    File1.Refresh();
    EXPECT_EQ(File1.names(), (QStringList{"a.txt", "b.txt"}));
}

} // namespace
