// The About window and the system information behind its button: what is configured, what is found on
// PATH, real programs started (scripts that leave a marker), the messages, the theme and the shut-down.
#include "startedwindow.h"

#include "platform/widgets/styledwidgets.h"
#include "platform/system/sysinfo.h"
#include "shell/about1.h"
#include "shell/tipwindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// Each test runs with PATH holding only an empty temporary tools folder and with system-scope
// settings kept in a second temporary folder, so whatever program can be found or is configured
// comes from the test itself.
class SystemInfoTest : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // PATH is saved before it is replaced, so TearDown can put the real value back.
        m_path = qgetenv("PATH");
        m_tools = std::make_unique<QTemporaryDir>();
        m_machine = std::make_unique<QTemporaryDir>();
        // Redirects machine-wide settings into the temporary folder, so a system-scope value a
        // test writes never reaches the real machine's settings; Qt applies this only to QSettings
        // objects created afterwards.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_machine->path());
        clearValue();
        // After this, a known program is found on PATH only if a test writes a script into
        // m_tools, as the hardinfo cases do.
        qputenv("PATH", m_tools->path().toLocal8Bit());
    }
    void TearDown() override {
        // User values are cleared again so the next test starts with nothing configured.
        clearValue();
        qputenv("PATH", m_path);
        ProgramFolderTest::TearDown();
    }
    // Removes both user groups the tests write; sync stores the removal before the code under test
    // reads the settings through its own QSettings.
    static void clearValue() {
        QSettings user(QStringLiteral("Kolvanex"), QStringLiteral("Kolvanex"));
        user.remove(QStringLiteral("SystemInformation"));
        user.remove(QStringLiteral("Test"));
        user.sync();
    }
    // Writes SystemInformation/Program, the setting that picks the system information program, in
    // the user scope unless a scope is given.
    static void configure(const QVariant& value, QSettings::Scope scope = QSettings::UserScope) {
        QSettings s(scope, QStringLiteral("Kolvanex"), QStringLiteral("Kolvanex"));
        s.setValue(QStringLiteral("SystemInformation/Program"), value);
        s.sync();
    }
    // A program that leaves a marker file when it runs.
    QString script(const QString& folder, const QString& name, bool executable = true) {
        const QString file = folder + QLatin1Char('/') + name;
        // The script writes "ran" into its marker; the marker path is quoted so a space in the
        // folder name cannot split it.
        kvtest::writeFile(file, "#!/bin/sh\necho ran > \"" + marker(name).toLocal8Bit() + "\"\n");
        // With executable false the owner's execute bit is left off, giving a file that exists but
        // cannot be run.
        QFile::setPermissions(file, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }
    QString marker(const QString& name) const { return path(name + ".ran"); }
    bool ran(const QString& name) const {
        // The program is started without waiting for it, so this polls for up to 10000 ms; it
        // checks for a non-empty marker rather than an existing one, because the file can appear
        // before echo has written to it.
        return QTest::qWaitFor([&] { return QFileInfo(marker(name)).size() > 0; }, 10000);
    }

    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_tools;
    std::unique_ptr<QTemporaryDir> m_machine;
};

TEST_F(SystemInfoTest, GetKeyValueReadsTextNumbersAndLeavesOtherKinds) {
    // Without a scope QSettings writes in the user scope.
    QSettings s(QStringLiteral("Kolvanex"), QStringLiteral("Kolvanex"));
    s.setValue("Test/Text", "hello, world");
    s.setValue("Test/Number", 16);
    s.setValue("Test/List", QStringList{"a", "b"});
    s.sync();
    QString v = "before";
    EXPECT_TRUE(sysinfo::GetKeyValue(sysinfo::HKEY_CURRENT_USER, "Test", "Text", v));
    EXPECT_EQ(v, "hello, world");
    // The local-machine key still finds the number written in the user scope, and 16 comes back as
    // the text "16".
    EXPECT_TRUE(sysinfo::GetKeyValue(sysinfo::HKEY_LOCAL_MACHINE, "Test", "Number", v));
    EXPECT_EQ(v, "16");
    v = "kept";
    // A list is neither text nor number: the call reports success but leaves v as it was.
    EXPECT_TRUE(sysinfo::GetKeyValue(sysinfo::HKEY_CURRENT_USER, "Test", "List", v));
    EXPECT_EQ(v, "kept");
    // A missing value reports failure and empties v.
    EXPECT_FALSE(sysinfo::GetKeyValue(sysinfo::HKEY_CURRENT_USER, "Test", "Missing", v));
    EXPECT_EQ(v, "");
}

TEST_F(SystemInfoTest, MachineWideValueOnlyForTheLocalMachine) {
    configure(QStringLiteral("/usr/bin/true"), QSettings::SystemScope);
    QString v;
    EXPECT_TRUE(sysinfo::GetKeyValue(sysinfo::HKEY_LOCAL_MACHINE, "SystemInformation", "Program", v));
    EXPECT_EQ(v, "/usr/bin/true");
    // A value set only machine-wide is not seen through the current-user key.
    EXPECT_FALSE(sysinfo::GetKeyValue(sysinfo::HKEY_CURRENT_USER, "SystemInformation", "Program", v));
    QSettings(QSettings::SystemScope, "Kolvanex", "Kolvanex").remove("SystemInformation");
}

// A configured program is preferred even though hardinfo is on PATH, so hardinfo's marker never
// appears.
TEST_F(SystemInfoTest, AConfiguredProgramRuns) {
    QDir().mkpath(path("own"));
    const QString program = script(path("own"), "sysinfo");
    script(m_tools->path(), "hardinfo");
    configure(program);
    const sysinfo::StartResult r = sysinfo::startSystemInformation();
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.program, program);
    EXPECT_TRUE(ran("sysinfo"));
    EXPECT_FALSE(QFile::exists(marker("hardinfo")));
}

TEST_F(SystemInfoTest, AnUnusableConfiguredProgramIsTheOnlyOneTried) {
    script(m_tools->path(), "hardinfo");
    QDir().mkpath(path("folder"));
    const QString plain = script(programDir(), "plain", false);
    // Four unusable forms: a missing file, a bare name not on PATH, a folder and a file that is
    // not executable. Each fails, reports the configured value and does not fall back to hardinfo.
    const QString rows[] = {path("missing"), "sysinfo", path("folder"), plain};
    for (const QString& configured : rows) {
        configure(configured);
        const sysinfo::StartResult r = sysinfo::startSystemInformation();
        EXPECT_FALSE(r.started) << configured.toStdString();
        EXPECT_EQ(r.program, configured);
    }
    // Through the window: the message, and the window stays.
    configure(path("missing"));
    About1 about;
    about.show();
    // With a failing configuration, clicking the button shows the message instead of closing the
    // window.
    QTest::mouseClick(about.SysBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"System Information Is Unavailable At This Time"});
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(QFile::exists(marker("hardinfo")));
}

TEST_F(SystemInfoTest, WithNothingConfiguredAKnownProgramOnPathRuns) {
    script(m_tools->path(), "hardinfo");
    sysinfo::StartResult r = sysinfo::startSystemInformation();
    EXPECT_TRUE(r.started);
    // Nothing is configured, so PATH is searched and its only known program is chosen.
    EXPECT_EQ(r.program, m_tools->path() + "/hardinfo");
    EXPECT_TRUE(ran("hardinfo"));
    // The first of the list wins.
    script(m_tools->path(), "kinfocenter");
    r = sysinfo::startSystemInformation();
    // Once kinfocenter is also on PATH it wins over hardinfo, so it comes earlier in the searched
    // list.
    EXPECT_EQ(r.program, m_tools->path() + "/kinfocenter");
    EXPECT_TRUE(ran("kinfocenter"));
}

TEST_F(SystemInfoTest, WithNothingAtAllTheMessageShows) {
    About1 about;
    // Empty PATH and no setting: starting system information fails with the message.
    about.StartSysInfo();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"System Information Is Unavailable At This Time"});
}

using AboutTest = kvtest::StartedWindowTest;

TEST_F(AboutTest, ShownOnceModelessAndClosedByEnter) {
    Kolvanex1& w = start();
    w.show();
    w.ToolBarComp1_ToolClick("ID_mnuAbout");
    // openWindow returns the single open About window, or null when none is open.
    About1* about = About1::openWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(G().ABOUTOPEN_FLG);
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About Kolvane");
    EXPECT_EQ(about->Label1[0]->text(), "Kolvane - Version 3.61");
    EXPECT_EQ(about->OKBtn->toolTip(), "Close About Kolvane Window");
    EXPECT_EQ(about->size(), about->minimumSize()) << "fixed size";
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about->parentWidget(), &w) << "an owned window stays out of the task bar";
    w.ShowAbout();
    EXPECT_EQ(About1::openWindow(), about) << "showing it again brings the same window forward";

    about->SysBtn->setFocus();
    QTest::keyClick(about->SysBtn, Qt::Key_A);
    EXPECT_TRUE(G().ABOUTOPEN_FLG) << "other keys do nothing";
    // Return on the System Info button closes the window like OK instead of starting the program,
    // as the empty message list confirms.
    QTest::keyClick(about->SysBtn, Qt::Key_Return);
    EXPECT_FALSE(G().ABOUTOPEN_FLG);
    EXPECT_EQ(About1::openWindow(), nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "Enter on the System Info button is OK";
}

TEST_F(AboutTest, PanelInTheMainColoursLabelsInTheDialogColours) {
    // These colours are set before start(), so they are the ones the window shows when it is first
    // activated.
    colors.MAINBACK_COLOR = 0x112233;
    colors.MAINGRAD_COLOR = 0x445566;
    colors.SELWINBACK_COLOR = 0x008000;
    colors.BTNBACK_COLOR = 0x0000C0;
    Kolvanex1& w = start();
    w.ShowAbout();
    About1* about = About1::openWindow();
    ASSERT_NE(about, nullptr);
    about->Form_Activate();
    EXPECT_EQ(about->Frame1->backColor(), 0x112233);
    EXPECT_EQ(about->Frame1->gradientEndColor(), 0x445566);
    for (StyledLabel* l : about->Label1)
        EXPECT_EQ(l->backColor(), 0x008000);
    EXPECT_EQ(about->OKBtn->backColor(), 0x0000C0);
    // A scheme applied while it is open shows at its next activation.
    G().MAINBACK_COLOR = 0x0A0B0C;
    EXPECT_EQ(about->Frame1->backColor(), 0x112233);
    about->Form_Activate();
    EXPECT_EQ(about->Frame1->backColor(), 0x0A0B0C);
}

TEST_F(AboutTest, ShutDownClosesAboutAndBothTipWindows) {
    Kolvanex1& w = start();
    w.ShowAbout();
    w.ShowQuickTips();
    // A tip topic code is set before the start tips are shown.
    G().TIPTOPIC_CODE = "EC";
    w.ShowStartTips();
    ASSERT_TRUE(G().ABOUTOPEN_FLG && G().QUIKTIP_FLG && G().STARTTIPOPEN_FLG);
    // Unloading returns false here and closes all three windows, clearing their open flags.
    EXPECT_FALSE(w.Form_Unload());
    EXPECT_FALSE(G().ABOUTOPEN_FLG);
    EXPECT_FALSE(G().QUIKTIP_FLG);
    EXPECT_FALSE(G().STARTTIPOPEN_FLG);
    EXPECT_EQ(About1::openWindow(), nullptr);
    EXPECT_EQ(QuikTip1::openWindow(), nullptr);
    EXPECT_EQ(StartTip1::openWindow(), nullptr);
}

} // namespace
