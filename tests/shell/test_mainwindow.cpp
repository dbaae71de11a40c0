// The main window's start-up and shut-down in a real program folder.
#include "mainwindowtest.h"

#include "batch/distributepanel.h"
#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "media/mediapanel.h"
#include "platform/files/settingsstore.h"
#include "platform/files/shownname.h"
#include "platform/files/textfile.h"
#include "platform/dialogs/endmessages.h"
#include "platform/system/termsignal.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <csignal>

using namespace kv;

// The start-up reads what the program folder holds: these tests write the settings files themselves.
using StartUpTest = kvtest::MainWindowTest;

TEST_F(StartUpTest, FirstStartWithoutSettingsFiles) {
    Kolvanex1& w = launch();
    // Tips are on by default: the quick-tip window opens and misses its file in this bare folder.
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Use the Utility Menu Option - Set Window Colors",
                                                    "Use the Utility Menu Option - Set Program Options",
                                                    "       Error Loading Quick Tips File"}));
    EXPECT_TRUE(G().QUIKTIP_FLG);
    EXPECT_EQ(G().PROGRAM_PATH, programDir());
    EXPECT_EQ(settingsstore::value("LumtrelDIR"), programDir());
    EXPECT_TRUE(QFileInfo::exists(path("Colors.INI"))) << "the default colours are written at once";
    EXPECT_FALSE(QFileInfo::exists(path("Options.INI")));
    for (const char* sub : {"VideoPlayList", "MusicPlayList", "PrintFiles", "Attachments", "Temp"})
        EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6");
    EXPECT_EQ(w.TabStrip1->count(), 7);
    const QStringList keys{"Open", "MultiMedia", "Slide", "Print", "EMail", "Distribute", "Tools"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(w.TabStrip1->key(i), keys[i - 1]);
    EXPECT_TRUE(w.STARTUPDONE_FLG == false) << "the file list's first focus clears it";
    EXPECT_FALSE(w.FIRSTACTIVATE_FLG);

    // Options are written at exit with the defaults.
    EXPECT_FALSE(w.Form_Unload());
    EXPECT_TRUE(QFileInfo::exists(path("Options.INI")));
}

TEST_F(StartUpTest, StartValuesAfterStartUp) {
    writeSettings();
    ProgramOptions o;
    settings::setDefaultOptions(o, programDir());
    o.FROM_ADDRESS = "me@example.org";
    o.TEXTSOURCE_FLG = true;
    kvtest::writeFile(path("TIPHELP.TXT"), "One tip, with a comma.\r\n");
    settings::writeOptionsFile(path("Options.INI"), o);

    Kolvanex1& w = launch();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(G().TEXTSOURCE_FLG);
    EXPECT_EQ(w.email->Text3_0->text(), "me@example.org");
    EXPECT_EQ(w.ToolBarComp1->caption("ID_DstStatus"), "- Rename Files -");
    EXPECT_EQ(w.distribute->Text4_1->text(), "HTML Page Title");
    EXPECT_EQ(w.distribute->List8_0->property("HelpContextID").toInt(), 45);
    EXPECT_EQ(G().SENDFILE_MODE, "P");
    EXPECT_EQ(G().SELECT_MODE, "O");
    EXPECT_EQ(G().SEARCH_PATTERN, "*.JPG");
    EXPECT_EQ(G().ADDRBOOK_CURFILE, "MailAddr.MLS");
    EXPECT_EQ(w.email->MailSessionID, -1);
    EXPECT_EQ(G().LOAD_PAGE, 1);
    EXPECT_EQ(G().FILE_EXT_TABLE.size(), 86);
    EXPECT_EQ(w.explorer->CMBFILEFLTR->count(), 36);
    EXPECT_EQ(w.explorer->CMBFILEFLTR->currentIndex(), 33);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(w.explorer->CMBFILEFLTR->itemData(i).toInt(), i);
    EXPECT_TRUE(w.print->CHKADJSIZE->isChecked());
    for (auto* p : w.print->Image5)
        EXPECT_FALSE(p->isVisibleTo(w.print));
    EXPECT_FALSE(w.ToolBarComp1->visible("ID_Stop"));
    EXPECT_FALSE(w.ToolBarComp1->enabled("ID_Stop"));
    EXPECT_TRUE(w.ToolBarComp1->visible("ID_ThumbNails"));
    EXPECT_FALSE(w.ToolBarComp1->visible("ID_Status"));
    EXPECT_TRUE(w.ToolBarComp1->barVisible(1));
    EXPECT_TRUE(w.ToolBarComp1->barVisible(2));
    for (int bar = 3; bar <= 8; ++bar)
        EXPECT_FALSE(w.ToolBarComp1->barVisible(bar)) << bar;
    EXPECT_FALSE(w.ToolBarComp1->enabled("ID_Print")) << "file tools are off until a file is chosen";
    EXPECT_FALSE(w.ToolBarComp1->enabled("ID_QPictBtn"));
    EXPECT_FALSE(w.ToolBarComp1->caption("ID_Date").isEmpty()) << "the clock shows at once";
    EXPECT_TRUE(G().QUIKTIP_FLG);
    EXPECT_EQ(G().STARTTIP_FILE, programDir() + "/StartTip.Txt");
}

TEST_F(StartUpTest, CommandLineFileMovesExplorerAndCaption) {
    writeSettings();
    settingsstore::setValue("LumtrelDIR", programDir());
    const QString pics = path("My Pictures");
    QDir().mkpath(pics);
    const QString file = pics + "/a b.jpg";
    kvtest::writeFile(file, "x");

    Kolvanex1& w = launch({"\"" + file + "\""});
    EXPECT_EQ(w.CMDLINE_ARGS[1], file);
    EXPECT_EQ(G().PROGRAM_PATH, programDir()) << "the remembered folder";
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + file);
    EXPECT_EQ(QDir(G().IMAGEDIALOG_FOLDER), QDir(pics));
}

// A name with a line feed or a right-to-left override shows escaped in the main window's caption (the override
// would turn the name around, the line feed break the title): a file given on the command line, a folder
// chosen in the tree.
TEST_F(StartUpTest, OddNamesShowEscapedInTheCaption) {
    writeSettings();
    settingsstore::setValue("LumtrelDIR", programDir());
    const QString pics = path(QStringLiteral("days\nof \u202Esummer"));
    QDir().mkpath(pics);
    const QString file = pics + QStringLiteral("/sea\nside \u202Egpj.jpg");
    kvtest::writeFile(file, "x");

    Kolvanex1& w = launch({"\"" + file + "\""});
    ASSERT_EQ(w.CMDLINE_ARGS[1], file);
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + shownname::escaped(file));
    // Away from the file's folder and back to it in the tree.
    ASSERT_TRUE(w.explorer->PTxShTree1->setFolderPath(programDir()));
    ASSERT_TRUE(w.explorer->PTxShTree1->setFolderPath(pics));
    EXPECT_EQ(w.windowTitle(), "Kolvane 3.6 - " + shownname::escaped(QStringLiteral("days\nof \u202Esummer")));
}

TEST_F(StartUpTest, DamagedColoursStillReadsOptions) {
    kvtest::writeFile(path("Colors.INI"), " 255  0 \r\n");
    ProgramOptions o;
    settings::setDefaultOptions(o, programDir());
    o.JPEG_QUALITY = 42;
    o.STARTTIPS_FLG = false;
    settings::writeOptionsFile(path("Options.INI"), o);
    launch();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Loading Application Window Colors"});
    EXPECT_EQ(G().MAINBACK_COLOR, 255);
    EXPECT_EQ(G().MAINTEXT_COLOR, 0);
    EXPECT_EQ(G().MAINGRAD_COLOR, 0xFFFFFF) << "the rest keep their defaults";
    EXPECT_EQ(G().JPEG_QUALITY, 42);
}

TEST_F(StartUpTest, GeometryRepairSetsSaveFlagAndIsStored) {
    writeSettings();
    ProgramOptions o;
    settings::setDefaultOptions(o, programDir());
    o.MAINWIN_LEFT = -200;
    o.SAVEWINSIZE_FLG = false;
    settings::writeOptionsFile(path("Options.INI"), o);
    Kolvanex1& w = launch();
    EXPECT_TRUE(G().SAVEWINSIZE_FLG);
    EXPECT_EQ(w.pos().x(), 300 / 15);
}

TEST_F(StartUpTest, CloseRefusedWhileThumbnailsRun) {
    writeSettings();
    Kolvanex1& w = launch();
    G().THUMBRUN_FLG = true;
    G().THUMBMODE_FLG = true;
    EXPECT_TRUE(w.Form_Unload()) << "the close is refused";
    EXPECT_TRUE(G().THUMBSTOP_FLG);
    EXPECT_TRUE(G().ABORT_FLG);
    EXPECT_TRUE(QFileInfo::exists(path("Options.INI"))) << "options are still written";

    G().THUMBRUN_FLG = false;
    EXPECT_FALSE(w.Form_Unload()) << "the next close proceeds";
}

TEST_F(StartUpTest, NothingWrittenAtExitWhenSavingIsOff) {
    writeSettings();
    ProgramOptions o;
    settings::setDefaultOptions(o, programDir());
    o.SAVEWINSIZE_FLG = false;
    settings::writeOptionsFile(path("Options.INI"), o);
    const QByteArray before = kvtest::readFile(path("Options.INI"));
    Kolvanex1& w = launch();
    w.move(w.pos() + QPoint(40, 40));
    EXPECT_FALSE(w.Form_Unload());
    EXPECT_EQ(kvtest::readFile(path("Options.INI")), before);
}

TEST_F(StartUpTest, LastFolderStoredAtExit) {
    writeSettings();
    const QString folder = path("pictures");
    QDir().mkpath(folder);
    Kolvanex1& w = launch();
    ASSERT_TRUE(w.explorer->setCurrentFolder(folder));
    EXPECT_FALSE(w.Form_Unload());
    ProgramOptions back;
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), back), settings::ReadResult::Ok);
    EXPECT_EQ(back.LASTFOLDER_PATH, folder);
}

TEST_F(StartUpTest, QuickFolderListFilled) {
    writeSettings();
    kvtest::writeFile(path("FoldFile.INI"), "/tmp/a, b - Pictures\r\n/home\r\n");
    Kolvanex1& w = launch();
    ASSERT_EQ(w.explorer->List1->count(), 2);
    EXPECT_EQ(w.explorer->List1->item(0)->text(), "/tmp/a, b - Pictures");
}

// Logs past the list limit show their newest entries: the sent-files history read at the start, and a batch
// log when it is viewed.
TEST_F(StartUpTest, LogsPastTheListLimitShowTheirNewestEntries) {
    writeSettings();
    QByteArray log;
    for (qsizetype i = 0; i < textfile::MAX_TEXT_FILE_LINES + 2; ++i)
        log += QByteArray::number(i) + "\r\n";
    kvtest::writeFile(path("PictSend.LOG"), log);
    kvtest::writeFile(path("RenLog.Txt"), log);
    const auto newest = [](const QListWidget* list) {
        ASSERT_EQ(list->count(), textfile::MAX_TEXT_FILE_LINES) << list->objectName().toStdString();
        EXPECT_EQ(list->item(0)->text(), "2");
        EXPECT_EQ(list->item(list->count() - 1)->text(), QString::number(textfile::MAX_TEXT_FILE_LINES + 1));
    };
    Kolvanex1& w = launch();
    newest(w.email->List6);
    w.distribute->BatchMode = "R";
    w.distribute->setLogView(true);
    newest(w.distribute->List8_1);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A logout's SIGTERM while a question of the start is up (here: the colours file is missing): the exit steps
// need the program folder and the options the start has not read yet, so the close waits for the start's
// end and then runs as Exit does, with the options as read.
TEST_F(StartUpTest, ALogoutDuringAStartQuestionClosesOnceTheStartIsDone) {
    const QString last = path("pictures");
    QDir().mkpath(last);
    options.LASTFOLDER_PATH = last;
    writeSettings();
    QFile::remove(path("Colors.INI"));
    // Runs while the first box of the start waits, as the signal's handler would.
    QTimer::singleShot(0, qApp, [this] {
        if (window) window->Terminate();
    });
    Kolvanex1& w = launch();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Use the Utility Menu Option - Set Window Colors"});
    w.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible()) << "closed once the start was done";
    ProgramOptions back;
    ASSERT_EQ(settings::readOptionsFile(path("Options.INI"), back), settings::ReadResult::Ok);
    EXPECT_EQ(back.LASTFOLDER_PATH, last);
}

// The same logout, as the real signal, while no one is there to answer the start's boxes (here: both
// settings files are missing): the box standing ends with its safe answer, so does every later one of the
// start, and the close then runs as Exit does.
TEST_F(StartUpTest, ALogoutEndsTheStartsBoxesThatNoOneAnswers) {
    termsignal::install(qApp, [this] {
        if (window) window->Terminate();
    });
    // No one is at the screen: no button of either box is pressed (0).
    dialogs->answerMessage(0);
    dialogs->answerMessage(0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    Kolvanex1& w = launch();
    // The start's two boxes, then the quick tip's, which the first activation shows before the close runs.
    const auto boxes = dialogs->messages();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Use the Utility Menu Option - Set Window Colors");
    EXPECT_EQ(boxes[1].text, "Use the Utility Menu Option - Set Program Options");
    EXPECT_EQ(boxes[2].text, "       Error Loading Quick Tips File");
    for (const auto& box : boxes)
        EXPECT_EQ(box.answer, kv::dialogs::AnswerOK) << "ended by the logout: " << box.text.toStdString();
    w.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible()) << "closed once the start was done";
    EXPECT_FALSE(kv::dialogs::messagesEnded()) << "boxes of the close and after are answered again";
    EXPECT_TRUE(QFileInfo::exists(path("Options.INI"))) << "the options are written as at Exit";
    termsignal::install(nullptr, {});
}

TEST_F(StartUpTest, QuitSetsAbortAndExitCloses) {
    writeSettings();
    Kolvanex1& w = launch();
    w.show();
    w.ToolBarComp1_ToolClick("ID_ExitBotBtn");
    EXPECT_TRUE(G().ABORT_FLG);
    EXPECT_FALSE(w.isVisible());
}
