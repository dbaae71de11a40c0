// The data folder as the main window's start-up takes it: one folder kept across starts, and a folder that
// cannot be written said once instead of a bare error at start and at exit.
#include "endedprocess.h"
#include "fifowatch.h"
#include "mainwindowtest.h"

#include "platform/files/leftovers.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv;

namespace {

class DataFolder : public kvtest::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m_oldData = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(elsewhere.isValid());
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", m_oldData);
        MainWindowTest::TearDown();
    }
    QTemporaryDir elsewhere{kvtest::scratchRoot() + "/cwd-XXXXXX"};
    QByteArray m_oldData;
};

} // namespace

TEST_F(DataFolder, StartedFromElsewhereTwiceKeepsTheSettingsOfTheFirstStart) {
    const QString data = startup::defaultProgramFolder();
    QDir(data).removeRecursively();
    QDir::setCurrent(elsewhere.path());
    launch();
    EXPECT_EQ(G().PROGRAM_PATH, data);
    // The first start asks for colours and options, as on any first start.
    EXPECT_TRUE(dialogs->messageTexts().contains("Use the Utility Menu Option - Set Window Colors"));
    EXPECT_TRUE(dialogs->messageTexts().contains("Use the Utility Menu Option - Set Program Options"));
    G().JPEG_QUALITY = 42;
    G().STARTTIPS_FLG = false; // the tips ship beside the program, not beside this test
    window->Form_Unload();
    window.reset();
    dialogs->clear();

    // Started again from the program folder: the data stay where they are.
    QDir::setCurrent(programDir());
    resetGlobals();
    launch();
    EXPECT_EQ(G().PROGRAM_PATH, data);
    EXPECT_EQ(G().JPEG_QUALITY, 42);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(path("Options.INI")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(DataFolder, AFolderThatCannotBeWrittenIsSaidOnce) {
    // The per-user data folder lies below a file: it can never be made.
    qputenv("XDG_DATA_HOME", (path("Kolvanex") + "/data").toUtf8());
    QDir::setCurrent(elsewhere.path());
    launch();
    const QString data = startup::defaultProgramFolder();
    EXPECT_EQ(G().PROGRAM_PATH, data);
    EXPECT_TRUE(window->dataFolderReadOnly());
    const QStringList atStart = dialogs->messageTexts();
    ASSERT_FALSE(atStart.isEmpty());
    EXPECT_EQ(atStart.front(), "The folder " + data +
                                   " cannot be written: settings, play lists and print files will not be kept");
    for (const QString& text : atStart)
        EXPECT_FALSE(text.startsWith("Error")) << text.toStdString();
    dialogs->clear();
    window->Form_Unload();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "nothing more at exit: "
                                                   << dialogs->messageTexts().join(" | ").toStdString();
}

TEST_F(DataFolder, AStartThatCannotWriteTheRememberedFolderKeepsItRemembered) {
    // No file can be made in /proc, whoever runs the test: a data disk mounted read-only for one start.
    settingsstore::setValue(startup::REMEMBERED_KEY, QStringLiteral("/proc"));
    QDir::setCurrent(elsewhere.path());
    launch();
    const QString data = startup::defaultProgramFolder();
    EXPECT_EQ(G().PROGRAM_PATH, data);
    EXPECT_FALSE(window->dataFolderReadOnly());
    EXPECT_EQ(settingsstore::value(startup::REMEMBERED_KEY), "/proc") << "the next start looks there again";
    const QStringList atStart = dialogs->messageTexts();
    ASSERT_FALSE(atStart.isEmpty());
    EXPECT_EQ(atStart.front(),
              "The folder /proc cannot be written: settings, play lists and print files are kept in " + data +
                  " until /proc can be written again");
}

// A FIFO in the place of the settings file, or of the lock beside it, holds no start: the window comes up
// with the data folder of a start that remembers nothing, and the FIFO is neither read nor replaced.
TEST_F(DataFolder, ASettingsFileOrLockThatIsAFifoHoldsNoStart) {
    const QString conf =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Kolvanex/Kolvanex.conf";
    for (const QString& place : {conf, conf + ".lock"}) {
        SCOPED_TRACE(place.toStdString());
        const QString kept = place + ".kept";
        ASSERT_TRUE(!QFile::exists(place) || QFile::rename(place, kept));
        {
            kvtest::FifoWatch fifo(place);
            ASSERT_TRUE(fifo.made());
            QDir::setCurrent(elsewhere.path());
            launch();
            EXPECT_EQ(G().PROGRAM_PATH, startup::defaultProgramFolder());
            window->Form_Unload();
            EXPECT_FALSE(fifo.waitedOn()) << "the start sat in open() until a writer came";
            EXPECT_FALSE(QFileInfo(place).isFile()) << "still the FIFO";
        }
        QFile::remove(place);
        if (QFile::exists(kept)) {
            ASSERT_TRUE(QFile::rename(kept, place));
        }
    }
}

// A start removes the undo folders that a killed run left in Temp (their owner process has ended); a folder
// of a copy of the program still at work, and one without an owner file, stay.
TEST_F(DataFolder, AStartRemovesTheUndoFoldersOfAKilledRun) {
    const QString temp = path("Temp");
    const QString killed = temp + "/holiday-AbC123", working = temp + "/beach-XyZ789", foreign = temp + "/mine-Qq1234";
    for (const QString& d : {killed, working, foreign})
        ASSERT_TRUE(QDir().mkpath(d));
    kvtest::writeFile(killed + "/owner", QByteArray::number(kvtest::endedPid()) + " 12345\n");
    kvtest::writeFile(killed + "/holiday@1.jpg", QByteArray(4096, 'u'));
    kvtest::writeFile(working + "/owner", leftovers::ownerRecord());
    kvtest::writeFile(foreign + "/data", "not the program's");
    start();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(working + "/owner"));
    EXPECT_TRUE(QFileInfo::exists(foreign + "/data"));
}
