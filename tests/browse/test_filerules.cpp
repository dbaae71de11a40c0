// The rules behind the file commands, without a window: rename targets, folder errors, the trash, copies
// and the property texts.
#include "testenv.h"

#include "browse/filecommands.h"
#include "platform/imaging/imaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <cerrno>
#include <sys/stat.h>

using namespace kv;
using namespace kv::browse;

namespace {

// FileRulesTest adds nothing to kvtest::ProgramFolderTest; the tests below build their files with
// that fixture's path() and programDir().
class FileRulesTest : public kvtest::ProgramFolderTest {};

// The old name's extension, upper-cased, is always put after what was typed, even when the typed
// text carries its own extension or blanks: "/p/a.jpg" with "holiday.png" gives
// "/p/holiday.png.JPG". The folder part is kept as it is, and a dot in a folder ("My.Pics") makes
// no extension.
TEST_F(FileRulesTest, RenameTargetKeepsTheFileNamePartsExtension) {
    struct Case {
        const char* oldPath;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"/p/a.jpg", "b", "/p/b.JPG"},
        {"/p/notes", "notes2", "/p/notes2"},
        {"/p/My.Pics/photo", "x", "/p/My.Pics/x"},
        {"/p/a.abcdefghijkl", "b", "/p/b.abcdefghijkl"},
        {"/p/a.abcdefghijk", "b", "/p/b.ABCDEFGHIJK"},
        {"/p/a.jpg", "holiday.png", "/p/holiday.png.JPG"},
        {"/p/a.jpg", " b ", "/p/ b .JPG"},
        {"/p/a.jpg", "Été, 2024 'x'", "/p/Été, 2024 'x'.JPG"},
        {"a.tif", "c", "c.TIF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renameTargetPath(QString::fromUtf8(c.oldPath), QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.expected))
            << c.oldPath << " / " << c.typed;
    // Each of these is refused as a folder path: a slash anywhere, "." and "..", and a leading
    // slash.
    for (const char* bad : {"x/y", "..", ".", "/abs"})
        EXPECT_TRUE(isFolderPathName(QString::fromUtf8(bad))) << bad;
    // A NUL character inside the name counts as a folder path too.
    EXPECT_TRUE(isFolderPathName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    // Dots alone are not enough: "..." and " .." are ordinary names.
    for (const char* good : {"b", "...", "a.b", " .."})
        EXPECT_FALSE(isFolderPathName(QString::fromUtf8(good))) << good;
}

// The inode and the modification time are compared across the rename, so a copy followed by a
// delete would fail the test.
TEST_F(FileRulesTest, RenameIsOneRenameThatNeverReplaces) {
    const QString a = path("a.jpg");
    kvtest::writeFile(a, "AAA");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &before), 0);

    RenameResult r = renameFile(a, "b");
    EXPECT_EQ(r.status, RenameStatus::Renamed);
    EXPECT_EQ(r.newPath, path("b.JPG"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path("b.JPG")).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_FALSE(QFileInfo::exists(a));

    // Onto an existing name: nothing moves.
    kvtest::writeFile(path("c.jpg"), "CCC");
    // b.JPG already exists, so Exists comes back and neither file changes: b.JPG still holds "AAA"
    // and c.jpg still holds "CCC".
    r = renameFile(path("c.jpg"), "b");
    EXPECT_EQ(r.status, RenameStatus::Exists);
    EXPECT_EQ(kvtest::readFile(path("b.JPG")), "AAA");
    EXPECT_EQ(kvtest::readFile(path("c.jpg")), "CCC");

    // Blank and folder-path names are refused before anything moves, so c.jpg is still there
    // afterwards.
    EXPECT_EQ(renameFile(path("c.jpg"), "   ").status, RenameStatus::Blank);
    EXPECT_EQ(renameFile(path("c.jpg"), "x/y").status, RenameStatus::FolderPath);
    EXPECT_EQ(renameFile(path("c.jpg"), "..").status, RenameStatus::FolderPath);
    EXPECT_TRUE(QFileInfo::exists(path("c.jpg")));
    EXPECT_EQ(renameFile(path("gone.jpg"), "d").status, RenameStatus::SourceMissing);
}

// folderError turns an errno into the command's number: EEXIST and EIO give 75, ENOENT and ENOTDIR
// give 76, EACCES, EPERM and EROFS give 70, ENOSPC gives 61, and 0 gives 0.
TEST_F(FileRulesTest, FolderErrorsMapOntoTheCommandsNumbers) {
    struct Case {
        int err;
        int number;
    };
    for (const Case c : {Case{EEXIST, 75}, Case{ENOENT, 76}, Case{ENOTDIR, 76}, Case{EACCES, 70},
                         Case{EPERM, 70}, Case{EROFS, 70}, Case{ENOSPC, 61}, Case{EIO, 75}})
        EXPECT_EQ(folderError(c.err).number, c.number) << c.err;
    EXPECT_EQ(folderError(EACCES).description, "Permission denied");
    EXPECT_EQ(folderError(0).number, 0);

    // The working folder is read before makeNewFolder runs and compared afterwards, so the call
    // must not change it.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(makeNewFolder(programDir()).number, 0);
    EXPECT_TRUE(QFileInfo(path("New Folder")).isDir());
    // A second "New Folder" in the same place gives 75, as EEXIST does. A missing parent gives 76,
    // as ENOENT does.
    EXPECT_EQ(makeNewFolder(programDir()).number, 75);
    EXPECT_EQ(makeNewFolder(path("missing")).number, 76);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(FileRulesTest, CopyNeverReplacesAndNamesTheReason) {
    kvtest::writeFile(path("s.jpg"), "SOURCE");
    QString reason;
    EXPECT_TRUE(copyFileNoReplace(path("s.jpg"), path("t.jpg"), &reason));
    EXPECT_EQ(kvtest::readFile(path("t.jpg")), "SOURCE");

    kvtest::writeFile(path("u.jpg"), "OTHER");
    // An existing target makes the copy fail. The reason names the target's path and the target
    // keeps its own bytes.
    EXPECT_FALSE(copyFileNoReplace(path("s.jpg"), path("u.jpg"), &reason));
    EXPECT_EQ(reason, "A File with this Name already exists - " + path("u.jpg"));
    EXPECT_EQ(kvtest::readFile(path("u.jpg")), "OTHER");

    // A web address as the source gives "File not Found" and writes no target.
    EXPECT_FALSE(copyFileNoReplace("http://h/x.jpg", path("v.jpg"), &reason));
    EXPECT_EQ(reason, "File not Found");
    EXPECT_FALSE(QFileInfo::exists(path("v.jpg")));
    // Into a folder that does not exist: no partial file anywhere.
    EXPECT_FALSE(copyFileNoReplace(path("s.jpg"), path("no/w.jpg"), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// moveFileToTrash refuses a folder even when it has a picture's name, a missing file ("File not
// Found") and a name with a wildcard.
TEST_F(FileRulesTest, TrashTakesOnlyRegularFilesAndReportsTheMoversFailure) {
    QString reason;
    QDir().mkpath(path("x.jpg"));
    EXPECT_FALSE(moveFileToTrash(path("x.jpg"), &reason));
    EXPECT_TRUE(QFileInfo(path("x.jpg")).isDir());
    EXPECT_FALSE(moveFileToTrash(path("none.jpg"), &reason));
    EXPECT_EQ(reason, "File not Found");
    EXPECT_FALSE(moveFileToTrash(path("*.jpg"), &reason));

    kvtest::writeFile(path("k.jpg"), "K");
    // The mover is replaced by one that always fails. Its text must reach reason unchanged, and
    // k.jpg must stay where it is.
    setTrashMover([](const QString&, QString* why) {
        *why = QStringLiteral("No trash here");
        return false;
    });
    EXPECT_FALSE(moveFileToTrash(path("k.jpg"), &reason));
    // The empty function is set right after the call, so the failing mover does not stay in place
    // for later tests.
    setTrashMover({});
    EXPECT_EQ(reason, "No trash here");
    EXPECT_TRUE(QFileInfo::exists(path("k.jpg")));
}

// Numbers with no name of their own give "Unknown format", among them 0, 7, 143 and -1.
TEST_F(FileRulesTest, FormatNamesAndGroupedNumbers) {
    struct Case {
        int format;
        const char* name;
    };
    for (const Case c : {Case{1, "ZSoft PCX"}, Case{10, "JPEG File Interchange Format"},
                         Case{95, "Tagged Image File Format"}, Case{86, "Tagged Image File LZW Compressed Forma"},
                         Case{75, "Portable Network Graphics"}, Case{142, "Silicon Graphics Image"},
                         Case{131, "CALS Raster Format"}, Case{0, "Unknown format"}, Case{7, "Unknown format"},
                         Case{143, "Unknown format"}, Case{-1, "Unknown format"}})
        EXPECT_EQ(GetFormatName(c.format), QString::fromLatin1(c.name)) << c.format;

    // groupedNumber follows the default QLocale for grouping and the decimal sign and always shows
    // two decimals. The default is put back to the system locale at the end so that later tests do
    // not inherit German.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(groupedNumber(2000000), "2,000,000.00");
    EXPECT_EQ(groupedNumber(0), "0.00");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(groupedNumber(1234567), "1.234.567,00");
    QLocale::setDefault(QLocale::system());
}

} // namespace
