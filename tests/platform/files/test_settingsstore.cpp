// The per-user settings store: its values across calls, and a store file that is no regular file or is too
// large is passed over at once (a FIFO would hold every start in QSettings' open until some writer came).
#include "platform/files/settingsstore.h"

#include "platform/files/textfile.h"
#include "platform/system/errors.h"
#include "platform/system/sysinfo.h"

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
