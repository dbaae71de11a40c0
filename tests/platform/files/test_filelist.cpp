// The hidden file list: which files of a folder a pattern lists, and in which order.
#include "testenv.h"

#include "platform/files/filelist.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace kv;

namespace {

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
    const QString dir = folder({"b.JPG", "a.jpg", "C.png", "notes", "x.jpeg", ".hidden.jpg", "clip.m3u"});
    QDir(dir).mkdir(QStringLiteral("sub.jpg"));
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
    File1.setPattern("*LOG;*.TXT");
    EXPECT_EQ(File1.trySetPath(dir), 0);
    EXPECT_EQ(File1.names(), (QStringList{"a.txt", "b.txt", "syslog"})) << "a link to a file is a file";
    QStringList subs;
    for (const SubFolder& f : File1.subFolders())
        subs << f.name + (f.link ? "@" : "");
    subs.sort();
    EXPECT_EQ(subs, (QStringList{"link@", "sub"})) << "hidden folders are left out";

    EXPECT_EQ(File1.trySetPath(path("none")), 76);
    EXPECT_EQ(File1.ListCount(), 0);
    EXPECT_EQ(File1.trySetPath(dir + "/a.txt"), 76) << "a file is no folder";
    QDir(dir).mkdir("closed");
    QFile::setPermissions(dir + "/closed", QFileDevice::Permissions());
    // The superuser reads any folder.
    if (::geteuid() != 0) {
        EXPECT_EQ(File1.trySetPath(dir + "/closed"), 70);
    }
    QFile::setPermissions(dir + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(File1.trySetPath(dir), 0);
    EXPECT_EQ(File1.error(), 0);

    EXPECT_TRUE(hasSubFolder(dir));
    EXPECT_FALSE(hasSubFolder(dir + "/sub/deeper"));
    EXPECT_TRUE(onPseudoFileSystem("/proc/self"));
    EXPECT_TRUE(onPseudoFileSystem("/sys"));
    EXPECT_FALSE(onPseudoFileSystem(dir));
}

TEST_F(FileListTest, RefreshSeesNewFiles) {
    const QString dir = folder({"a.txt"});
    FileList File1(dir, QStringLiteral("*.TXT"));
    kvtest::writeFile(dir + "/b.txt", "x");
    EXPECT_EQ(File1.ListCount(), 1);
    File1.Refresh();
    EXPECT_EQ(File1.names(), (QStringList{"a.txt", "b.txt"}));
}

} // namespace
