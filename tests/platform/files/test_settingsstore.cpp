// The per-user settings store: its values across calls, and a store file that is no regular file or is too
// large is passed over at once (a FIFO would hold every start in QSettings' open until some writer came).
#include "platform/files/settingsstore.h"

#include "platform/files/textfile.h"
#include "platform/system/sysinfo.h"

#include "support/fifowatch.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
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

} // namespace
