// The zip layer against archives made by Python's zipfile and read back by it.
#include "platform/files/zip.h"
#include "platform/dialogs/waiting.h"
#include "testenv.h"
#include "ziptest.h"
#include "endedprocess.h"
#include "fulldisk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QStorageInfo>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using kv::ZipArchiver;
using namespace kvtest;

namespace {

class ZipLayer : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString p(const QString& name) const { return dir.filePath(name); }
    QString out() {
        QDir().mkpath(p(QStringLiteral("out")));
        return p(QStringLiteral("out"));
    }
    QStringList names(const QString& archive) {
        QStringList n;
        for (const auto& e : ZipArchiver().list(archive)) n << e.name;
        return n;
    }
};

TEST_F(ZipLayer, UnpacksMembersInSubfoldersByteForByte) {
    const QString zip = p(QStringLiteral("a.zip"));
    pythonZipMembers(zip, QStringLiteral("[('top.txt', b'top'), ('sub/deeper/x.bin', bytes(range(256))*40),"
                                         " ('sub/', b'')]"));
    const auto result = ZipArchiver().extract(zip, out());
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(readFile(out() + QStringLiteral("/top.txt")), QByteArray("top"));
    QByteArray expected;
    for (int i = 0; i < 40; ++i)
        for (int b = 0; b < 256; ++b) expected.append(char(b));
    EXPECT_EQ(readFile(out() + QStringLiteral("/sub/deeper/x.bin")), expected);
    EXPECT_EQ(result.written.size(), 2);
}

// Names that would land outside the folder, and kinds that are no plain file, are refused one by one;
// the good member beside them is written.
TEST_F(ZipLayer, RefusesHostileMembers) {
    const QString zip = p(QStringLiteral("evil.zip"));
    pythonZip(zip, QStringLiteral(
                       "with zipfile.ZipFile(path, 'w') as z:\n"
                       "    for n in ['../x', 'a/../../x', '..\\\\x', '/abs', 'C:\\\\abs', 'ctl\\x01name']:\n"
                       "        z.writestr(n, b'bad')\n"
                       "    i = zipfile.ZipInfo('link'); i.external_attr = (0o120777 << 16); i.create_system = 3\n"
                       "    z.writestr(i, '/etc/passwd')\n"
                       "    d = zipfile.ZipInfo('dev'); d.external_attr = (0o020644 << 16); d.create_system = 3\n"
                       "    z.writestr(d, b'')\n"
                       "    e = zipfile.ZipInfo('run.sh'); e.external_attr = (0o100755 << 16); e.create_system = 3\n"
                       "    z.writestr(e, b'#!/bin/sh\\n')\n"
                       "    z.writestr('good.txt', b'good')\n"));
    const auto result = ZipArchiver().extract(zip, out());
    EXPECT_EQ(result.refused,
              (QStringList{"../x", "a/../../x", "..\\x", "/abs", "C:\\abs", "ctl\x01name", "link", "dev"}));
    EXPECT_EQ(readFile(out() + QStringLiteral("/good.txt")), QByteArray("good"));
    EXPECT_FALSE(QFileInfo::exists(p(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/link")));
    // Never executable, whatever the archive says.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out() + QStringLiteral("/run.sh")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 2); // good.txt, run.sh
}

// A link planted in the folder beforehand is not followed by a member below its name.
TEST_F(ZipLayer, DoesNotFollowLinksInTheFolder) {
    QDir().mkpath(p(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(p(QStringLiteral("elsewhere")), out() + QStringLiteral("/sub")));
    const QString zip = p(QStringLiteral("l.zip"));
    pythonZipMembers(zip, QStringLiteral("[('sub/x.txt', b'x'), ('y.txt', b'y')]"));
    const auto result = ZipArchiver().extract(zip, out());
    EXPECT_EQ(result.refused, QStringList{"sub/x.txt"});
    EXPECT_EQ(readFile(out() + QStringLiteral("/y.txt")), QByteArray("y"));
    EXPECT_FALSE(QFileInfo::exists(p(QStringLiteral("elsewhere/x.txt"))));
}

// A member that needs a file as its folder, or a folder where a file is, is refused; the others are
// unpacked. Members bearing one name are all left out and named as such.
TEST_F(ZipLayer, ConflictingAndDoubledMembersAreLeftOutAndTheRestUnpacked) {
    const struct {
        const char* members; // Python list of (name, bytes)
        QStringList refused;
        QStringList twice;
        QStringList files; // what the folder then holds, below it
    } cases[] = {
        {"[('a', b'file'), ('a/b.txt', b'b'), ('c.txt', b'c')]", {"a/b.txt"}, {}, {"a", "c.txt"}},
        {"[('a/b.txt', b'b'), ('a', b'file'), ('c.txt', b'c')]", {"a"}, {}, {"a/b.txt", "c.txt"}},
        {"[('a', b'file'), ('a/', b''), ('c.txt', b'c')]", {"a/"}, {}, {"a", "c.txt"}},
        {"[('d.txt', b'first'), ('x.txt', b'x'), ('d.txt', b'second'), ('./d.txt', b'third')]",
         {}, {"d.txt", "./d.txt"}, {"x.txt"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const QString zip = p(QStringLiteral("c%1.zip").arg(n));
        const QString folder = p(QStringLiteral("c%1").arg(n++));
        QDir().mkpath(folder);
        pythonZip(zip, QStringLiteral("import warnings\nwarnings.simplefilter('ignore')\n"
                                      "with zipfile.ZipFile(path, 'w') as z:\n"
                                      "    for n, b in %1:\n        z.writestr(n, b)\n")
                           .arg(QLatin1String(c.members)));
        const auto result = ZipArchiver().extract(zip, folder);
        EXPECT_EQ(result.refused, c.refused);
        EXPECT_EQ(result.twice, c.twice);
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        EXPECT_EQ(files, c.files);
    }
}

// The declared sizes are summed before anything is written: past the bound or the free space the run is
// refused at once and leaves nothing.
TEST_F(ZipLayer, RefusesAtOnceWhenTheDeclaredSizesDoNotFit) {
    const QString zip = p(QStringLiteral("zeros.zip"));
    pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                  "    for i in range(10):\n        z.writestr('part%d.bin' % i, bytes(1000000))\n"));
    QStorageInfo volume(out());
    const struct {
        const char* why;
        qint64 maxBytes;
        qint64 reserve;
        QString says; // where the disk is the bound, its folder is named
    } cases[] = {
        {"the bound", 3500000, 0, "Unzipping would write more than 3500000 bytes"},
        {"the free space", qint64(1) << 40, volume.bytesAvailable() - 3500000,
         "Unzipping would write more than the "},
        {"no room at all", qint64(1) << 40, volume.bytesAvailable() + (qint64(1) << 30),
         "Unzipping would write more than the 0 bytes free in " + out()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ZipArchiver z;
        z.limits.maxBytes = c.maxBytes;
        z.limits.freeSpaceReserve = c.reserve;
        try {
            z.extract(zip, out());
            ADD_FAILURE() << "unpacked";
        } catch (const kv::KvError& e) {
            EXPECT_EQ(e.number(), 61);
            EXPECT_TRUE(e.description().startsWith(c.says)) << e.description().toStdString();
            if (c.reserve > 0) {
                EXPECT_TRUE(e.description().contains(out())) << e.description().toStdString();
            }
        }
        EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    ZipArchiver z;
    z.limits.maxBytes = 10000000;
    EXPECT_EQ(z.extract(zip, out()).written.size(), 10);
}

// Declared sizes whose sum would pass 2^63 (a zip64 member declaring 2^63 - 1 bytes behind a 1-byte one)
// are refused before anything is written, however little the members really hold.
TEST_F(ZipLayer, DeclaredSizesWhoseSumOverflowsAreRefusedBeforeWriting) {
    const QString zip = p(QStringLiteral("wrap.zip"));
    pythonZip(zip, QStringLiteral(
                       "import struct, zlib\n"
                       "def deflate(b):\n"
                       "    c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                       "    return c.compress(b) + c.flush()\n"
                       "members = [(b'one.txt', b'x', 0, 1), (b'huge.bin', deflate(bytes(100000)), 8, (1 << 63) - 1)]\n"
                       "out = b''; central = b''\n"
                       "for name, comp, method, size in members:\n"
                       "    crc = zlib.crc32(b'x' if size == 1 else bytes(100000))\n"
                       "    big = size > 0xFFFFFFFF\n"
                       "    extra = struct.pack('<HHQQ', 1, 16, size, len(comp)) if big else b''\n"
                       "    s32, c32, ver = (0xFFFFFFFF, 0xFFFFFFFF, 45) if big else (size, len(comp), 20)\n"
                       "    offset = len(out)\n"
                       "    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, ver, 0, method, 0, 0x21, crc, c32, s32,\n"
                       "                       len(name), len(extra)) + name + extra + comp\n"
                       "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, ver, ver, 0, method, 0, 0x21, crc,\n"
                       "                           c32, s32, len(name), len(extra), 0, 0, 0, 0, offset) + name + extra\n"
                       "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(central), len(out), 0)\n"
                       "open(path, 'wb').write(out + central + end)\n"));
    ASSERT_EQ(ZipArchiver().list(zip).value(1).size, std::numeric_limits<qint64>::max());
    ZipArchiver z;
    z.limits.maxBytes = 1 << 20;
    z.limits.freeSpaceReserve = 0;
    ZipArchiver::Progress progress;
    try {
        z.extract(zip, out(), &progress);
        ADD_FAILURE() << "unpacked";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 61) << e.description().toStdString();
    }
    EXPECT_EQ(progress.total, 0) << "refused before the first member";
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A member that holds more than it declares is stopped at its declared size, and what the run had
// written before it goes again.
TEST_F(ZipLayer, AMemberHoldingMoreThanItDeclaresIsStoppedThere) {
    const QString zip = p(QStringLiteral("liar.zip"));
    pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                  "    z.writestr('first.txt', b'first')\n"
                                  "    z.writestr('sub/liar.bin', bytes(5000000))\n"));
    // Both headers of the second member made to declare 1000 bytes.
    QByteArray bytes = readFile(zip);
    const QByteArray declared("\xe8\x03\x00\x00", 4);
    const qsizetype local = bytes.indexOf("PK\x03\x04", 1);
    ASSERT_GT(local, 0);
    bytes.replace(local + 22, 4, declared);
    const qsizetype central = bytes.lastIndexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    bytes.replace(central + 24, 4, declared);
    writeFile(zip, bytes);
    ASSERT_EQ(ZipArchiver().list(zip).value(1).size, 1000);
    ZipArchiver z;
    z.limits.maxBytes = 100000; // far above what the members declare, far below what the liar holds
    try {
        z.extract(zip, out());
        FAIL() << "unpacked";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 21) << e.description().toStdString(); // libzip's inconsistent archive
    }
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Cancel, polled while members are written, ends the run and takes back what it wrote.
TEST_F(ZipLayer, CancelEndsTheRunAndLeavesNothing) {
    const QString zip = p(QStringLiteral("many.zip"));
    pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w') as z:\n"
                                  "    for i in range(3000):\n        z.writestr('d%d/f%d.txt' % (i % 7, i), b'x')\n"));
    ZipArchiver::Progress progress;
    std::thread canceller([&] {
        QDeadlineTimer bound(30000);
        while (progress.done < 100 && !bound.hasExpired()) QThread::yieldCurrentThread();
        progress.cancel = true;
    });
    try {
        ZipArchiver().extract(zip, out(), &progress);
        ADD_FAILURE() << "not cancelled";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
    canceller.join();
    EXPECT_EQ(progress.total, 3000);
    EXPECT_GE(progress.done, 100);
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ZipLayer, StopsABombAtTheCapAndRemovesThePart) {
    const QString zip = p(QStringLiteral("bomb.zip"));
    pythonZipMembers(zip, QStringLiteral("[('small.txt', b'ok'), ('big.bin', b'\\0' * 5000000)]"));
    ZipArchiver z;
    z.limits.maxBytes = 1000000;
    EXPECT_THROW(z.extract(zip, out()), kv::KvError);
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    z.limits = {};
    z.limits.maxEntries = 1;
    EXPECT_THROW(z.extract(zip, out()), kv::KvError);
}

TEST_F(ZipLayer, ATruncatedArchiveFailsWithLibzipsText) {
    const QString zip = p(QStringLiteral("t.zip"));
    pythonZipMembers(zip, QStringLiteral("[('a.txt', b'a' * 10000)]"));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
    f.close();
    try {
        ZipArchiver().extract(zip, out());
        FAIL() << "a truncated archive was accepted";
    } catch (const kv::KvError& e) {
        EXPECT_GT(e.number(), 0);
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_TRUE(QDir(out()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A file already in the folder is never replaced: a member with other bytes is refused, one with the
// same bytes (the archive unpacked again) counts as written.
TEST_F(ZipLayer, KeepsAnExistingFile) {
    writeFile(out() + QStringLiteral("/a.txt"), "old contents that are longer");
    writeFile(out() + QStringLiteral("/same.txt"), "same");
    QDir().mkpath(p(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(p(QStringLiteral("elsewhere/target.txt")), out() + QStringLiteral("/link.txt")));
    const QString zip = p(QStringLiteral("r.zip"));
    pythonZipMembers(zip, QStringLiteral("[('a.txt', b'new'), ('same.txt', b'same'), ('link.txt', b'x'),"
                                         " ('fresh.txt', b'fresh')]"));
    const auto result = ZipArchiver().extract(zip, out());
    EXPECT_EQ(readFile(out() + QStringLiteral("/a.txt")), QByteArray("old contents that are longer"));
    EXPECT_EQ(result.refused, (QStringList{"a.txt", "link.txt"}));
    EXPECT_EQ(result.written, (QStringList{out() + QStringLiteral("/same.txt"), out() + QStringLiteral("/fresh.txt")}));
    EXPECT_FALSE(QFileInfo::exists(p(QStringLiteral("elsewhere/target.txt"))));
}

// Members named like the temporary files of others are written and stay.
TEST_F(ZipLayer, TemporaryNamesNeverMeetMemberNames) {
    const QString zip = p(QStringLiteral("t.zip"));
    pythonZipMembers(zip, QStringLiteral("[('.f.kvpart', b'member'), ('f', b'f'), ('.kv1.kvpart', b'k'),"
                                         " ('sub/.g.kvpart', b'g1'), ('sub/g', b'g2')]"));
    const auto result = ZipArchiver().extract(zip, out());
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(result.written.size(), 5);
    for (const QString& w : result.written) EXPECT_TRUE(QFileInfo(w).isFile()) << w.toStdString();
    EXPECT_EQ(readFile(out() + QStringLiteral("/.f.kvpart")), QByteArray("member"));
    EXPECT_EQ(readFile(out() + QStringLiteral("/f")), QByteArray("f"));
    EXPECT_EQ(readFile(out() + QStringLiteral("/sub/.g.kvpart")), QByteArray("g1"));
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Names deeper or longer than a folder can hold are refused before any folder is made; a run that fails
// takes away the empty folders it made.
TEST_F(ZipLayer, DeepAndLongNamesLeaveNoFolders) {
    const QString zip = p(QStringLiteral("deep.zip"));
    pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w') as z:\n"
                                  "    z.writestr('a/' * 20000 + 'f.txt', b'deep')\n"
                                  "    z.writestr('b/' * 65 + 'f.txt', b'deep')\n"
                                  "    z.writestr('c/' * 64 + 'f.txt', b'fits')\n"
                                  "    z.writestr('x' * 256 + '/f.txt', b'long')\n"
                                  "    z.writestr('good.txt', b'good')\n"));
    const auto result = ZipArchiver().extract(zip, out());
    ASSERT_EQ(result.refused.size(), 3);
    EXPECT_TRUE(result.refused[0].startsWith(QStringLiteral("a/a/")));
    EXPECT_TRUE(result.refused[1].startsWith(QStringLiteral("b/b/")));
    EXPECT_EQ(ZipArchiver::refusalReason(result.refused[0]), QStringLiteral("too many folders"));
    EXPECT_EQ(ZipArchiver::refusalReason(result.refused[2]), QStringLiteral("name too long"));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/a")));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/b")));
    EXPECT_EQ(readFile(out() + QStringLiteral("/") + QStringLiteral("c/").repeated(64) + QStringLiteral("f.txt")),
              QByteArray("fits"));
    EXPECT_EQ(readFile(out() + QStringLiteral("/good.txt")), QByteArray("good"));

    const QString bomb = p(QStringLiteral("bomb.zip"));
    pythonZipMembers(bomb, QStringLiteral("[('new/deeper/big.bin', b'\\0' * 5000000)]"));
    ZipArchiver z;
    z.limits.maxBytes = 1000000;
    EXPECT_THROW(z.extract(bomb, out()), kv::KvError);
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/new")));
}

// The HTML pages keep their thumbnail folder; other files go by their name, doubles numbered.
TEST_F(ZipLayer, CreateNamesMembersAndPythonReadsThemBack) {
    writeFile(p(QStringLiteral("site/page1.htm")), "<html>1</html>");
    writeFile(p(QStringLiteral("site/KOLV_ThumbNails/t1.jpg")), "jpegbytes");
    writeFile(p(QStringLiteral("one/a.jpg")), "first a");
    writeFile(p(QStringLiteral("two/a.jpg")), "second a");
    writeFile(p(QStringLiteral("two/say \"hi\" now.txt")), "quoted name");
    const QString zip = p(QStringLiteral("site/pages.zip"));
    const QStringList files{p(QStringLiteral("site/page1.htm")), p(QStringLiteral("site/KOLV_ThumbNails/t1.jpg")),
                            p(QStringLiteral("one/a.jpg")), p(QStringLiteral("two/a.jpg")),
                            p(QStringLiteral("two/say \"hi\" now.txt"))};
    ZipArchiver z;
    z.workers = 3;
    z.create(zip, files);
    EXPECT_EQ(names(zip), (QStringList{"page1.htm", "KOLV_ThumbNails/t1.jpg", "a.jpg", "a (2).jpg",
                                       "say \"hi\" now.txt"}));
    const auto entries = ZipArchiver().list(zip);
    EXPECT_TRUE(entries[2].stored);
    EXPECT_FALSE(entries[0].stored);
    // Python reads every member back with the bytes of its file.
    pythonZip(zip, QStringLiteral("z = zipfile.ZipFile(path)\nassert z.testzip() is None\n"
                                  "assert z.read('a (2).jpg') == b'second a'\n"
                                  "assert z.read('say \"hi\" now.txt') == b'quoted name'\n"
                                  "assert z.read('page1.htm') == b'<html>1</html>'\n"));
}

TEST_F(ZipLayer, ZippingTwiceKeepsOnlyTheSecondSet) {
    writeFile(p(QStringLiteral("a.txt")), "a");
    writeFile(p(QStringLiteral("b.txt")), "b");
    const QString zip = p(QStringLiteral("x.zip"));
    ZipArchiver().create(zip, {p(QStringLiteral("a.txt"))});
    ZipArchiver().create(zip, {p(QStringLiteral("b.txt"))});
    EXPECT_EQ(names(zip), QStringList{"b.txt"});
}

TEST_F(ZipLayer, RefusesTheArchiveAsOneOfItsFilesAndKeepsTheOldOneOnFailure) {
    writeFile(p(QStringLiteral("a.txt")), "a");
    const QString zip = p(QStringLiteral("keep.zip"));
    ZipArchiver().create(zip, {p(QStringLiteral("a.txt"))});
    const QByteArray before = readFile(zip);
    try {
        ZipArchiver().create(zip, {p(QStringLiteral("a.txt")), zip});
        FAIL();
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    EXPECT_EQ(readFile(zip), before);
    writeFile(p(QStringLiteral("secret.txt")), "s");
    QFile::setPermissions(p(QStringLiteral("secret.txt")), QFileDevice::WriteOwner);
    if (kvtest::permissionsRefuse("a zip of a file that cannot be read")) {
        EXPECT_THROW(ZipArchiver().create(zip, {p(QStringLiteral("a.txt")), p(QStringLiteral("secret.txt"))}),
                     kv::KvError);
        EXPECT_EQ(readFile(zip), before);
    }
    EXPECT_THROW(ZipArchiver().create(zip, {p(QStringLiteral("a.txt")), p(QStringLiteral("missing.txt"))}),
                 kv::KvError);
    EXPECT_THROW(ZipArchiver().create(zip, {dir.path()}), kv::KvError);
    EXPECT_EQ(readFile(zip), before);
}

// A zip on a disk without room or a read-only one says the program's number and names the archive (it
// said the library's "Error - 6 - Write error: No space left on device"), and the old archive stays; an
// archive of a name near the 255-byte bound is made like any other (its part's name once did not fit).
TEST_F(ZipLayer, AZipSaysWhyNamingTheArchiveAndALongNameFits) {
    QByteArray bytes(600 << 10, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    writeFile(p(QStringLiteral("big.bin")), bytes);
    writeFile(p(QStringLiteral("small.txt")), "small");

    const QString longZip = p(QString(247, QLatin1Char('z')) + QStringLiteral(".zip"));
    ZipArchiver().create(longZip, {p(QStringLiteral("small.txt")), p(QStringLiteral("big.bin"))});
    EXPECT_EQ(names(longZip), (QStringList{"small.txt", "big.bin"}));

    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString zip = disk.path(QStringLiteral("album.zip"));
    ZipArchiver().create(zip, {p(QStringLiteral("small.txt"))});
    const QByteArray before = readFile(zip);
    ASSERT_TRUE(disk.fill(qint64(64) << 10));
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        if (readOnly) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        try {
            ZipArchiver().create(zip, {p(QStringLiteral("big.bin")), p(QStringLiteral("small.txt"))});
            ADD_FAILURE() << "zipped";
        } catch (const kv::KvError& e) {
            const int n = readOnly ? kv::ERR_PERMISSION_DENIED : kv::ERR_DISK_FULL;
            EXPECT_EQ(e.number(), n);
            EXPECT_EQ(e.description(), kv::errorDescription(n) + QStringLiteral(" - ") + zip);
        }
        EXPECT_EQ(readFile(zip), before);
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("album.zip")});
    }
}

// A packing shows how far it is and its Cancel ends it, taking back what it wrote: the old archive stays as
// it was and no part is left beside it. Cancelled before it starts, as soon as it has begun (in the
// workers' compressing or in the archive's writing), and run to its end.
TEST_F(ZipLayer, CreateShowsItsProgressAndCancelTakesBackWhatItWrote) {
    QStringList files;
    QByteArray noise(8 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < 3; ++i) {
        files << p(QStringLiteral("photo%1.jpg").arg(i));
        writeFile(files.last(), noise);
        files << p(QStringLiteral("text%1.txt").arg(i));
        writeFile(files.last(), noise.left(2 << 20));
    }
    const QString zip = p(QStringLiteral("album.zip"));
    writeFile(p(QStringLiteral("old.txt")), "old");
    ZipArchiver().create(zip, {p(QStringLiteral("old.txt"))});
    const QByteArray before = readFile(zip);
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const int workers : {1, 3}) {
        for (const bool atOnce : {true, false}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, cancelled " << (atOnce ? "at once" : "on its way"));
            ZipArchiver zipper;
            zipper.workers = workers;
            ZipArchiver::Progress progress;
            progress.cancel = atOnce;
            // On its way: the Cancel as soon as the work has begun. A busy machine may let the run reach its
            // last step first, where the Cancel is refused (its own test below): the run then ends whole.
            std::atomic<bool> accepted{atOnce};
            std::thread canceller([&] {
                if (atOnce) return;
                QDeadlineTimer bound(30000);
                while (progress.done == 0 && !bound.hasExpired()) QThread::yieldCurrentThread();
                accepted = progress.requestCancel();
            });
            bool cancelled = false;
            try {
                zipper.create(zip, files, {}, &progress);
            } catch (const kv::KvError& e) {
                EXPECT_EQ(e.number(), 32755);
                cancelled = true;
            }
            canceller.join();
            EXPECT_EQ(cancelled, accepted.load());
            EXPECT_EQ(progress.total, 1000);
            if (atOnce) {
                EXPECT_EQ(progress.done, 0);
            }
            if (!cancelled) {
                EXPECT_EQ(names(zip).size(), files.size());
                writeFile(zip, before);
                continue;
            }
            EXPECT_EQ(readFile(zip), before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
        }
    }
    ZipArchiver::Progress progress;
    ZipArchiver().create(zip, files, {}, &progress);
    EXPECT_EQ(progress.done, 1000);
    EXPECT_EQ(names(zip).size(), files.size());
}

// The Cancel holds up to the last step: pressed while the finished archive is flushed to the disk (the
// "99%" of the wait box) it still leaves the old archive byte for byte and no part beside it; once the
// archive takes its name it is refused, and the new archive is whole. The unpacking likewise: cancelled
// while its files are flushed, none of them stays.
TEST_F(ZipLayer, CancelHoldsUpToTheLastStepAndIsRefusedThere) {
    using Step = ZipArchiver::Progress::Step;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << p(QStringLiteral("text%1.txt").arg(i));
        writeFile(files.last(), QByteArray(200000, char('a' + i)));
    }
    const QString zip = p(QStringLiteral("keep.zip"));
    writeFile(p(QStringLiteral("old.txt")), "old");
    ZipArchiver().create(zip, {p(QStringLiteral("old.txt"))});
    const QByteArray before = readFile(zip);
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    struct Case {
        Step at;
        bool taken;
    };
    for (const Case& c : {Case{Step::Flushing, true}, Case{Step::Last, false}}) {
        SCOPED_TRACE(int(c.at));
        ZipArchiver::Progress progress;
        std::optional<bool> taken;
        progress.stepped = [&](Step s) {
            if (s == c.at) taken = progress.requestCancel();
        };
        try {
            ZipArchiver().create(zip, files, {}, &progress);
            EXPECT_FALSE(c.taken) << "a Cancel taken and the archive replaced anyway";
        } catch (const kv::KvError& e) {
            EXPECT_TRUE(c.taken);
            EXPECT_EQ(e.number(), 32755);
        }
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, c.taken);
        if (c.taken) {
            EXPECT_EQ(readFile(zip), before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
        } else {
            EXPECT_EQ(names(zip).size(), files.size());
        }
    }

    ZipArchiver::Progress progress;
    progress.stepped = [&](Step s) {
        if (s == Step::Flushing) progress.requestCancel();
    };
    try {
        ZipArchiver().extract(zip, out(), &progress);
        ADD_FAILURE() << "not cancelled";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A packing killed mid-write (kill -9) leaves its part beside the target under a name the user can tell as
// the program's; the next packing into that folder, of any name, removes it, another ended run's part and
// the workers' folder of an ended run, and keeps what a running process writes and names not of the
// program's form.
TEST_F(ZipLayer, TheNextZipIntoTheFolderRemovesWhatAKilledOneLeft) {
    const QString big = p(QStringLiteral("big.bin"));
    {
        QByteArray bytes(48 << 20, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeFile(big, bytes);
    }
    writeFile(p(QStringLiteral("small.txt")), "small");
    const QString zip = p(QStringLiteral("album.zip"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            ZipArchiver zipper;
            zipper.workers = 1;
            zipper.create(zip, {big});
        } catch (...) {
        }
        ::_exit(0);
    }
    const QString mark = QStringLiteral("album.zip.kolvane-part-%1-").arg(child);
    QStringList left;
    QDeadlineTimer deadline(60000);
    for (bool writing = false; !writing && !deadline.hasExpired();) {
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            writing = writing || (f.fileName().startsWith(mark) && f.size() > (1 << 20));
        if (!writing) QThread::msleep(2);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the packing ended before it was killed";
    for (const QString& n : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        if (n.startsWith(mark)) left << n;
    ASSERT_FALSE(left.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(zip));

    // Laid out beside it: a workers' folder of the killed run, and entries that must stay.
    const QString workers = p(leftoverName(".", "album.zip", "parts", child));
    QDir().mkpath(workers);
    writeFile(workers + QStringLiteral("/3.zip"), "part");
    writeFile(workers + QStringLiteral("/3.zip.AbC123"), "part");
    const QStringList stay{leftoverName("", "album.zip", "part", ::getpid()) + QStringLiteral(".Xy12Z9"),
                           QStringLiteral("album.zip.gk57o6")};
    for (const QString& n : stay)
        writeFile(p(n), "keep");
    writeFile(p(leftoverName("", "other.zip", "part", child)), "ended");

    const QString next = p(QStringLiteral("next.zip"));
    ZipArchiver().create(next, {p(QStringLiteral("small.txt"))});
    EXPECT_EQ(names(next), QStringList{"small.txt"});
    QStringList expected = stay + QStringList{"big.bin", "next.zip", "small.txt"};
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              expected);
}

// Zips written side by side, each process's first by several workers as its first use of the zip library:
// none is refused. The helper holds the thread that fills the library's masks on first use until another
// thread has opened an archive, the interleaving a loaded machine gives now and then.
TEST_F(ZipLayer, CreateRunManyTimesSideBySideNeverRefuses) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 6; ++i) {
        const QString folder = p(QString::number(i));
        QDir().mkpath(folder);
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(buildPath(QStringLiteral("/tests/kv_zip_first_use")), {folder, QStringLiteral("20")});
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0) << run->readAll().toStdString();
    }
}

// The waiting run: the work runs off the window thread and its exception reaches the caller; one run at a
// time, asked from the window thread or any other, and the slot is free again however a run ended.
TEST(RunWaiting, CarriesTheExceptionBackAndRefusesASecondRunFromAnyThread) {
    bool ranOffWindow = false;
    kv::runWaiting([&] { ranOffWindow = QThread::currentThread() != qApp->thread(); });
    EXPECT_TRUE(ranOffWindow);
    try {
        kv::runWaiting([] { throw kv::KvError(70, QStringLiteral("denied")); });
        FAIL();
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 70);
    }

    // A run held open on another thread; the window thread's run is refused meanwhile.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<int> otherRefusal{0};
    std::thread other([&] {
        try {
            kv::runWaiting([&] {
                holding = true;
                QDeadlineTimer bound(10000);
                while (!release && !bound.hasExpired())
                    QThread::yieldCurrentThread();
            });
        } catch (const kv::KvError& e) {
            otherRefusal = e.number();
        }
    });
    QDeadlineTimer bound(10000);
    while (!holding && !bound.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(holding);
    try {
        kv::runWaiting([] {});
        ADD_FAILURE() << "a second run started";
    } catch (const kv::KvError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    release = true;
    other.join();
    EXPECT_EQ(otherRefusal, 0);
    bool ran = false;
    kv::runWaiting([&] { ran = true; });
    EXPECT_TRUE(ran) << "the slot is free once the other run ended";
}

} // namespace
