// The per-user settings store: its values across calls, and a store file that is no regular file or is too
// large is passed over at once (a FIFO would hold every start in QSettings' open until some writer came).
#include "platform/files/settingsstore.h"

#include "platform/files/textfile.h"
#include "platform/system/errors.h"
#include "platform/system/sysinfo.h"

#include "support/endedprocess.h"
#include "support/fifowatch.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace ss = kv::settingsstore;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        appFile = config + "/Kolvanex/Kolvanex.conf";
        orgFile = config + "/Kolvanex.conf";
        ASSERT_TRUE(QDir().mkpath(config + "/Kolvanex"));
        // The store as it was before the test; put back after it.
        QFile f(appFile);
        if (f.open(QIODevice::ReadOnly)) m_saved = f.readAll();
        m_had = f.exists();
    }
    void TearDown() override {
        QFile::remove(appFile);
        QFile::remove(orgFile);
        if (m_had) kvtest::writeFile(appFile, m_saved);
    }
    QString appFile, orgFile;

  private:
    QByteArray m_saved;
    bool m_had = false;
};

TEST_F(SettingsStoreTest, AValueIsKeptInTheUsersFile) {
    ss::setValue("Probe", "/some/folder");
    EXPECT_EQ(ss::value("Probe"), "/some/folder");
    ASSERT_NE(ss::open(), nullptr);
    EXPECT_EQ(ss::open()->fileName(), appFile) << "the file looked at is the one QSettings reads";
}

// A FIFO, a device or a file over 64 MB in the place of either file the store reads is passed over: the
// values read as absent, nothing is written, the file stays what it was, and nothing waits.
TEST_F(SettingsStoreTest, AFileThatIsAFifoADeviceOrTooLargeIsPassedOverAtOnce) {
    ss::setValue("Probe", "/some/folder");
    const QByteArray before = kvtest::readFile(appFile);
    for (const QString& place : {appFile, orgFile}) {
        const QString kept = place + ".kept";
        if (place == appFile) {
            ASSERT_TRUE(QFile::rename(appFile, kept));
        }
        {
            SCOPED_TRACE(("FIFO " + place).toStdString());
            kvtest::FifoWatch fifo(place);
            ASSERT_TRUE(fifo.made());
            EXPECT_EQ(ss::value("Probe"), "");
            ss::setValue("Probe", "/another");
            QString value;
            EXPECT_FALSE(kv::sysinfo::GetKeyValue(kv::sysinfo::HKEY_LOCAL_MACHINE, "Settings", "Probe", value));
            EXPECT_FALSE(fifo.waitedOn()) << "the store sat in open() until a writer came";
            EXPECT_FALSE(QFileInfo(place).isFile()) << "still the FIFO";
            ASSERT_TRUE(QFile::remove(place));
        }
        {
            SCOPED_TRACE(("device " + place).toStdString());
            ASSERT_TRUE(QFile::link("/dev/zero", place));
            EXPECT_EQ(ss::value("Probe"), "");
            ASSERT_TRUE(QFile::remove(place));
        }
        {
            SCOPED_TRACE(("large " + place).toStdString());
            QFile big(place);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(kv::textfile::MAX_TEXT_FILE_BYTES + 1)); // sparse: no real disk use
            big.close();
            EXPECT_EQ(ss::value("Probe"), "");
            ss::setValue("Probe", "/another");
            EXPECT_EQ(QFileInfo(place).size(), kv::textfile::MAX_TEXT_FILE_BYTES + 1) << "not written";
            ASSERT_TRUE(QFile::remove(place));
        }
        if (place == appFile) {
            ASSERT_TRUE(QFile::rename(kept, appFile));
        }
    }
    EXPECT_EQ(kvtest::readFile(appFile), before);
    EXPECT_EQ(ss::value("Probe"), "/some/folder");
}

// The lock beside the settings file is looked at like the file: a FIFO there (which QLockFile would open and
// wait in for ever), a link to a device (read without end) or a folder (waited on, then failed) refuses
// writes at once, and what stands there stays. A read takes no lock: the values are still read, and the
// refusal names the lock. The FIFO's watchdog ends a wait and reports it, so a fault fails the test instead
// of hanging it.
TEST_F(SettingsStoreTest, ALockThatIsNoRegularFileRefusesTheStoreAtOnce) {
    ASSERT_TRUE(ss::setValue("Probe", "/some/folder"));
    const QByteArray before = kvtest::readFile(appFile);
    const QString lock = appFile + ".lock";
    for (const char* kind : {"FIFO", "device", "folder"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<kvtest::FifoWatch> fifo;
        if (kind == std::string("FIFO")) {
            fifo = std::make_unique<kvtest::FifoWatch>(lock);
            ASSERT_TRUE(fifo->made());
        } else if (kind == std::string("device")) {
            ASSERT_TRUE(QFile::link("/dev/zero", lock));
        } else {
            ASSERT_TRUE(QDir().mkpath(lock));
        }
        EXPECT_EQ(ss::value("Probe"), "/some/folder");
        QString why;
        EXPECT_EQ(ss::refusal(&why), lock);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(ss::write([](QSettings& s) { s.setValue("Mail/User", "dana"); }), kv::ERR_PATH_FILE_ACCESS);
        EXPECT_FALSE(ss::setValue("Probe", "/another"));
        if (fifo) {
            EXPECT_FALSE(fifo->waitedOn()) << "the store sat in open() until a writer came";
            EXPECT_FALSE(QFileInfo(lock).isFile()) << "still the FIFO";
        }
        EXPECT_EQ(kvtest::readFile(appFile), before);
        fifo.reset();
        if (QFileInfo(lock).isDir())
            ASSERT_TRUE(QDir(lock).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(lock));
    }
    EXPECT_EQ(ss::value("Probe"), "/some/folder");
    EXPECT_TRUE(ss::setValue("Probe", "/again")) << "with the lock gone the store works again";
}

// A link at the lock's place that leads nowhere (left by a copy on another machine, or a tool that locks by
// links) is no lock anyone holds: a write takes it for stale and goes on, where it waited out the lock's
// whole time and then failed, at every write. The link goes; nothing is made where it pointed.
TEST_F(SettingsStoreTest, ADanglingLinkAsTheLockIsStaleAndTheWriteGoesOn) {
    ASSERT_TRUE(ss::setValue("Probe", "/some/folder"));
    const QString lock = appFile + ".lock";
    const QString nowhere = kvtest::scratchRoot() + "/no-such-folder/held.lock";
    ASSERT_TRUE(QFile::link(nowhere, lock));
    EXPECT_EQ(ss::refusal(), "");
    EXPECT_EQ(ss::write([](QSettings& s) { s.setValue("Settings/Probe", "/another"); }), 0);
    EXPECT_EQ(ss::value("Probe"), "/another");
    EXPECT_FALSE(QFileInfo(lock).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(ss::setValue("Probe", "/again"));
    EXPECT_EQ(ss::value("Probe"), "/again");
}

// A write never makes a file the store would refuse to read: a file just under the limit keeps a change that
// would take it past it out, says so with error 7, and stays as it was, every other value still read.
TEST_F(SettingsStoreTest, AWriteThatWouldPassTheLimitIsRefused) {
    const qint64 limit = kv::textfile::MAX_TEXT_FILE_BYTES;
    QByteArray file = "[Settings]\nProbe=/some/folder\n[Filler]\n";
    const QByteArray line = "k" + QByteArray(8 << 10, 'v') + "\n";
    for (int i = 0; file.size() + line.size() + 16 < limit - 64; ++i)
        file += "k" + QByteArray::number(i) + "=" + QByteArray(8 << 10, 'v') + "\n";
    ASSERT_LE(file.size(), limit);
    kvtest::writeFile(appFile, file);
    ASSERT_EQ(ss::value("Probe"), "/some/folder");
    EXPECT_EQ(ss::write([](QSettings& s) { s.setValue("Mail/Address", QString(16384, QLatin1Char('y'))); }),
              kv::ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(kvtest::readFile(appFile) == file) << "the file changed";
    EXPECT_EQ(ss::value("Probe"), "/some/folder");
    EXPECT_EQ(QDir(QFileInfo(appFile).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kolvanex.conf"})
        << "no work copy left beside it";
    EXPECT_TRUE(ss::setValue("Probe", "/b")) << "a change that fits is kept";
    EXPECT_EQ(ss::value("Probe"), "/b");
}

// The work copy lies beside the settings file: a full temporary folder does not stop a write, and what a
// stopped write left beside the file is removed by the next one, the work files of a copy still running kept.
TEST_F(SettingsStoreTest, TheWorkCopyLiesBesideTheFile) {
    kvtest::SmallDisk disk(qint64(256) << 10);
    KV_REQUIRE_MOUNTED(disk);
    ASSERT_TRUE(disk.fill(0));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.root()));
    struct Restore {
        QByteArray value;
        ~Restore() {
            if (value.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", value);
        }
    } restore{oldTemp};
    ASSERT_EQ(QDir::tempPath(), QDir(disk.root()).path());

    const QString folder = QFileInfo(appFile).path();
    const QString ended = appFile + ".kolvane-save-" + QString::number(kvtest::endedPid()) + "-1f";
    const QString running = appFile + ".kolvane-save-" + QString::number(QCoreApplication::applicationPid()) + "-2e";
    for (const QString& f : {ended, ended + ".lock", running})
        kvtest::writeFile(f, "[Settings]\nProbe=left\n");
    EXPECT_TRUE(ss::setValue("Probe", "/full/temp"));
    EXPECT_EQ(ss::value("Probe"), "/full/temp");
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_FALSE(QFile::exists(ended + ".lock"));
    EXPECT_TRUE(QFile::exists(running)) << "a running copy's work file stays";
    QFile::remove(running);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Kolvanex.conf"});
    EXPECT_TRUE(QDir(disk.root()).entryList({"kolvane-settings-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// On a disk without room for the new content the settings file stays byte for byte as it was, and the write
// says so. QSettings alone reports success here and leaves the file cut (a value of 30,000 characters with 8 KB
// left) or empty (a short value with the last page taken).
TEST_F(SettingsStoreTest, AFullDiskLeavesTheFileAsItWasAndSaysSo) {
    kvtest::SmallDisk disk(qint64(512) << 10);
    KV_REQUIRE_MOUNTED(disk);
    const QString folder = disk.root() + "/config";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    struct Restore {
        QString path;
        ~Restore() {
            for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
                QSettings::setPath(format, QSettings::UserScope, path);
        }
    } restore{config};

    ASSERT_TRUE(ss::setValue("Probe", "/first"));
    ASSERT_EQ(ss::write([](QSettings& s) { s.setValue("Mail/User", "dana"); }), 0);
    const QString file = folder + "/Kolvanex/Kolvanex.conf";
    const QByteArray before = kvtest::readFile(file);
    ASSERT_TRUE(before.contains("/first") && before.contains("dana")) << before.constData();

    const struct {
        const char* name;
        qint64 leave;
        int length;
    } rows[] = {{"a long value, 8 KB left", 8 << 10, 30000}, {"a short value, no room left", 0, 3000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(disk.path(".filler"));
        ASSERT_TRUE(disk.fill(row.leave));
        EXPECT_FALSE(ss::setValue("Probe", QString(row.length, QLatin1Char('x'))));
        EXPECT_EQ(ss::write([&](QSettings& s) { s.setValue("Mail/Address", QString(row.length, QLatin1Char('y'))); }),
                  kv::ERR_DISK_FULL);
        const QByteArray after = kvtest::readFile(file);
        EXPECT_TRUE(after == before) << "the file changed: " << after.size() << " bytes, " << before.size() << " before";
        EXPECT_EQ(ss::value("Probe"), "/first");
        EXPECT_EQ(QDir(folder + "/Kolvanex").entryList(QDir::Files | QDir::Hidden), QStringList{"Kolvanex.conf"})
            << "no work file left beside it";
    }
    QFile::remove(disk.path(".filler"));
    EXPECT_TRUE(ss::setValue("Probe", "/second")) << "with room again the value is kept";
    EXPECT_EQ(ss::value("Probe"), "/second");
    EXPECT_EQ(kvtest::readFile(file).contains("dana"), true) << "and the other values stay";
}

} // namespace
