// The one road by which files are replaced, on a real small file system filled up or made read-only: a
// failure at any byte keeps the old file and says why.
#include "platform/files/leftovers.h"
#include "platform/files/savefile.h"
#include "platform/files/textfile.h"

#include "support/endedprocess.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::KvError;
using kvtest::errorOf;
using kvtest::readFile;
using kvtest::writeFile;
namespace files = kv::files;

namespace {

QByteArray noise(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

// A write of each size meets a disk with less room than it needs: a few bytes that fit in the writer's
// buffers, and a large file that runs out part way.
TEST(SaveFileOnAFullDisk, EveryFailedByteKeepsTheOldFileAndSaysDiskFull) {
    struct Case {
        const char* what;
        qint64 oldSize;
        qint64 newSize;
        qint64 leave; // room left before the save
    } cases[] = {
        {"243 bytes over 243 bytes, no room", 243, 243, 0},
        {"4 KB over 100 bytes, no room", 100, 4096, 0},
        {"1.3 MB over 1.3 MB, 1,456 KB free", 1300000, 1300000 + 200000, 1456 * 1024},
        {"20 KB over 20 KB, 12 KB free", 20000, 20000, 12 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::SmallDisk disk(qint64(4) << 20);
        KV_REQUIRE_MOUNTED(disk);
        const QString file = disk.path(QStringLiteral("file.bin"));
        const QByteArray old = noise(c.oldSize);
        writeFile(file, old);
        ASSERT_TRUE(disk.fill(c.leave));
        ASSERT_LT(disk.freeBytes(), c.newSize);

        EXPECT_EQ(errorOf([&] { files::replaceFile(file, noise(c.newSize) + "x"); }), kv::ERR_DISK_FULL);
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("file.bin")}) << "no work file stays behind";

        // The same through the device a streaming writer uses: the write that fails says so at once.
        files::SaveFile out(file);
        ASSERT_TRUE(out.open());
        const QByteArray part(8192, 'p');
        bool failed = false;
        for (qint64 written = 0; written < c.newSize + 8192 && !failed; written += part.size())
            failed = out.write(part) != part.size();
        EXPECT_TRUE(failed);
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.errorNumber(), kv::ERR_DISK_FULL);
        EXPECT_EQ(out.error().dashText(), QStringLiteral("Error - 61 - Disk full"));
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("file.bin")});
    }
}

TEST(SaveFileOnAFullDisk, TheSettingsFilesRoadSaysDiskFull) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString file = disk.path(QStringLiteral("Colors.INI"));
    const QByteArray old(" -2147483643  0  255 \r\n");
    writeFile(file, old);
    ASSERT_TRUE(disk.fill());
    try {
        kv::textfile::writeLines(file, {QStringLiteral(" 1  2  3 ")});
        ADD_FAILURE() << "the write was reported done";
    } catch (const KvError& e) {
        EXPECT_EQ(e.colonText(), QStringLiteral("Error: 61 - Disk full"));
        EXPECT_EQ(e.source(), file);
    }
    EXPECT_EQ(readFile(file), old);
}

TEST(SaveFileOnAReadOnlyDisk, IsRefusedWithPermissionDenied) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString file = disk.path(QStringLiteral("kept.txt"));
    writeFile(file, "kept");
    ASSERT_TRUE(disk.makeReadOnly());
    for (const QString& target : {file, disk.path(QStringLiteral("new.txt"))}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(errorOf([&] { files::replaceFile(target, "new"); }), kv::ERR_PERMISSION_DENIED);
    }
    EXPECT_EQ(readFile(file), "kept");
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("kept.txt")});
}

class SaveFileTest : public kvtest::ProgramFolderTest {};

// TIFF and other writers go back to patch what they wrote; the file keeps the mode of the one it replaces,
// and a link in its place stays a link to the new content.
TEST_F(SaveFileTest, SeeksBackKeepsTheModeAndFollowsALink) {
    const QString file = path(QStringLiteral("pic.tif"));
    writeFile(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("link.tif"))));

    files::SaveFile out(path(QStringLiteral("link.tif")));
    ASSERT_TRUE(out.open());
    ASSERT_EQ(out.write("0000abcd"), 8);
    ASSERT_TRUE(out.seek(2));
    ASSERT_EQ(out.write("XY"), 2);
    EXPECT_EQ(out.pos(), 4);
    EXPECT_EQ(out.size(), 8);
    ASSERT_TRUE(out.seek(8));
    ASSERT_EQ(out.write("!"), 1);
    ASSERT_TRUE(out.commit()) << out.errorNumber();

    EXPECT_EQ(readFile(file), "00XYabcd!");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.tif"))).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SaveFileTest, ACancelledOrUncommittedSaveLeavesNothing) {
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "old");
    {
        files::SaveFile out(file);
        ASSERT_TRUE(out.open());
        out.write("new");
        out.cancel();
    }
    {
        files::SaveFile out(file);
        ASSERT_TRUE(out.open());
        out.write("new");
    }
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(QDir(programDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
              (QStringList{"a.txt", "Kolvanex"}));
}

// What a run killed in the middle of a save left beside the file is removed by the next save of that
// file; another running copy's work file stays.
TEST_F(SaveFileTest, TheNextSaveRemovesAKilledRunsWorkFile) {
    const QString file = path(QStringLiteral("a[1].txt"));
    writeFile(file, "old");
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString dead = file + QStringLiteral(".kolvane-save-%1-1a2b").arg(child);
    const QString alive = file + QStringLiteral(".kolvane-save-%1-3c4d").arg(::getppid());
    const QString other = path(QStringLiteral("b.txt.kolvane-save-%1-5e6f").arg(child));
    writeFile(dead, "cut");
    writeFile(alive, "busy");
    writeFile(other, "another file's");

    files::replaceFile(file, "new");
    EXPECT_EQ(readFile(file), "new");
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(alive));
    EXPECT_TRUE(QFile::exists(other));
}

// A name near the system's bound of 255 bytes: the work file beside it still fits (its name cut short and
// marked), so the file is saved over; what a killed save of it left goes with the next save, and a killed
// save of another long name of the same start stays.
TEST_F(SaveFileTest, ANameOfUpTo255BytesIsSavedOverItself) {
    const qint64 child = kvtest::endedPid();
    for (const QString& name : {QString(250, QLatin1Char('p')) + QStringLiteral(".jpg"),
                                QString(125, QChar(0x00E9)) + QStringLiteral(".png"), // 2 bytes a letter
                                QString(251, QLatin1Char('q')) + QStringLiteral(".gif")}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString file = path(name);
        writeFile(file, "old");
        const QString work = files::workFileName(file);
        EXPECT_LE(QFile::encodeName(QFileInfo(work).fileName()).size(), 255 - 7);
        EXPECT_EQ(QFileInfo(work).absolutePath(), QFileInfo(file).absolutePath());
        // Left by a killed save of this file, and of another long name that starts the same way.
        const QString save = QStringLiteral("save");
        const QString dead = kvtest::leftoverName({}, kv::leftovers::fittedName(name, save), save, child);
        EXPECT_EQ(QFileInfo(work).fileName().section(QLatin1Char('-'), 0, -3),
                  dead.section(QLatin1Char('-'), 0, -3));
        writeFile(path(dead), "cut");
        const QString otherName = name.left(name.size() - 5) + QStringLiteral("x.jpg");
        const QString otherDead = kvtest::leftoverName({}, kv::leftovers::fittedName(otherName, save), save, child);
        ASSERT_NE(otherDead.left(otherDead.lastIndexOf(QLatin1Char('-'))), dead.left(dead.lastIndexOf(QLatin1Char('-'))));
        writeFile(path(otherDead), "another file's");

        files::replaceFile(file, "new");
        EXPECT_EQ(readFile(file), "new");
        EXPECT_FALSE(QFile::exists(path(dead)));
        EXPECT_TRUE(QFile::exists(path(otherDead)));
        QFile::remove(path(otherDead));
    }
}

// A save keeps the replaced file's group and mode (a shared 0660 file of another group once became the
// saver's own group); a hard link to the old file keeps the old bytes, as the README says.
TEST_F(SaveFileTest, ASaveKeepsTheGroupAndModeWhereTheUserMay) {
    gid_t other = gid_t(-1);
    if (::geteuid() == 0) {
        other = ::getegid() == 100 ? 101 : 100;
    } else {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n && other == gid_t(-1); ++i)
            if (groups[i] != ::getegid()) other = groups[i];
    }
    if (other == gid_t(-1)) GTEST_SKIP() << "the user is in no group but their own, and is not root";
    const QString file = path(QStringLiteral("shared.jpg"));
    writeFile(file, "old");
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::chown(native.constData(), uid_t(-1), other), 0);
    ASSERT_EQ(::chmod(native.constData(), 0660), 0);
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(path(QStringLiteral("hard.jpg"))).constData()), 0);

    files::replaceFile(file, "new");
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(path(QStringLiteral("hard.jpg"))), "old");
}

// A replaced file keeps its extended attributes and its access list, so a user the list lets write the
// file (user:daemon:rw-) still may after a save; on both roads that replace a file.
TEST_F(SaveFileTest, ASaveKeepsAttributesAndTheAccessList) {
    const QString file = path(QStringLiteral("shared.png"));
    const QByteArray native = QFile::encodeName(file);
    // The kernel's form of an access list: a version, then (tag, permissions, id) in order of tag.
    QByteArray list;
    auto put = [&list](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) list.append(char((v >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : {std::tuple{0x01u, 6u, 0xFFFFFFFFu}, std::tuple{0x02u, 6u, 1u},
                                        std::tuple{0x04u, 4u, 0xFFFFFFFFu}, std::tuple{0x10u, 6u, 0xFFFFFFFFu},
                                        std::tuple{0x20u, 4u, 0xFFFFFFFFu}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    auto attribute = [&](const char* name) {
        QByteArray value(65536, Qt::Uninitialized);
        const ssize_t n = ::getxattr(native.constData(), name, value.data(), size_t(value.size()));
        return n < 0 ? QByteArray("(none)") : value.left(n);
    };
    const struct {
        const char* road;
        std::function<void()> save;
    } roads[] = {
        {"replaceFile", [&] { files::replaceFile(file, "new"); }},
        {"commitWorkFile", [&] {
             const QString work = files::workFileName(file);
             writeFile(work, "newer");
             files::commitWorkFile(work, file);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        QFile::remove(file);
        writeFile(file, "old");
        if (::setxattr(native.constData(), "user.kolvane.note", "kept", 4, 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        const bool withList =
            ::setxattr(native.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) == 0;
        const QByteArray listBefore = attribute("system.posix_acl_access");
        struct stat before {};
        ASSERT_EQ(::stat(native.constData(), &before), 0);

        road.save();

        EXPECT_EQ(attribute("user.kolvane.note"), QByteArray("kept"));
        if (withList) {
            EXPECT_EQ(attribute("system.posix_acl_access"), listBefore);
        }
        struct stat after {};
        ASSERT_EQ(::stat(native.constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    }
}

// The program's one copy on a disk without room or read-only: the number the saving road gives, the
// target named, no part left, and a file at the target never replaced unless asked.
TEST(CopyFileOnASmallDisk, SaysWhyNamingTheTargetAndLeavesNothing) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    QTemporaryDir source;
    const QString from = source.filePath(QStringLiteral("big.jpg"));
    writeFile(from, noise(qint64(600) << 10));
    const QString to = disk.path(QStringLiteral("big.jpg"));
    writeFile(to, "old");
    try {
        files::copyFile(from, to, false);
        ADD_FAILURE() << "replaced";
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), kv::ERR_FILE_EXISTS);
    }
    ASSERT_TRUE(disk.fill(qint64(64) << 10));
    try {
        files::copyFile(from, to, true);
        ADD_FAILURE() << "copied onto a full disk";
    } catch (const KvError& e) {
        EXPECT_EQ(e.number(), kv::ERR_DISK_FULL);
        EXPECT_EQ(e.description(), QStringLiteral("Disk full - ") + to);
    }
    EXPECT_EQ(readFile(to), "old");
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("big.jpg")});
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_EQ(errorOf([&] { files::copyFile(from, disk.path(QStringLiteral("new.jpg")), false); }),
              kv::ERR_PERMISSION_DENIED);
}

TEST_F(SaveFileTest, TargetsThatCannotBeFilesAreRefused) {
    writeFile(path(QStringLiteral("plain")), "plain");
    QDir().mkpath(path(QStringLiteral("sub")));
    const std::pair<QString, int> rows[] = {
        {path(QStringLiteral("missing/a.txt")), kv::ERR_PATH_NOT_FOUND},
        {path(QStringLiteral("plain/a.txt")), kv::ERR_PATH_NOT_FOUND},
        {path(QStringLiteral("sub")), kv::ERR_PATH_FILE_ACCESS},
        {QString(), kv::ERR_PATH_FILE_ACCESS},
    };
    for (const auto& [target, number] : rows) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(errorOf([&] { files::replaceFile(target, "x"); }), number);
    }
    EXPECT_EQ(readFile(path(QStringLiteral("plain"))), "plain");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("sub"))).isDir());
}

} // namespace
