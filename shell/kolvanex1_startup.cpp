// The main window's start-up sequence, activations and shut-down.
#include "shell/kolvanex1.h"

#include "core/receivedfiles.h"
#include "shell/tipwindows.h"

#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "mail/mailaddr1.h"
#include "media/mediapanel.h"
#include "media/slideshowpanel.h"
#include "platform/dialogs/endmessages.h"
#include "platform/widgets/screenfit.h"
#include "platform/files/leftovers.h"
#include "platform/files/settingsstore.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/widgets/tabstrip.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "print/printpanel.h"
#include "batch/batchfiles.h"
#include "batch/distributepanel.h"
#include "platform/files/zip.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "shell/optionspanel.h"
#include "shell/startclose.h"
#include "core/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <utility>

namespace kv {

QStringList Kolvanex1::GetCommandLine(int MaxArgs) {
    const QStringList words = startup::GetCommandLine(m_arguments, MaxArgs);
    for (int i = 1; i <= 6 && i < words.size(); ++i) CMDLINE_ARGS[static_cast<size_t>(i)] = words[i];
    return words;
}

void Kolvanex1::JoinCommandLineArgs() { CMDLINE_ARGS[1] = startup::JoinCommandLineArgs(CMDLINE_ARGS); }

void Kolvanex1::resolveProgramFolder() {
    const bool fileArg = !CMDLINE_ARGS[1].isEmpty();
    m_startFolder = fileArg ? QString() : QDir::currentPath();
    G().REMEMBERED_PATH = settingsstore::value(startup::REMEMBERED_KEY);
    // A store the program refuses keeps nothing this run: said once, at the start.
    QString why;
    if (const QString refused = settingsstore::refusal(&why); !refused.isEmpty())
        MsgBox(QStringLiteral("Error: %1 - The Settings File cannot be Used - %2 - %3. Settings are not kept.")
                   .arg(int(ERR_PATH_FILE_ACCESS))
                   .arg(refused, why));
    const startup::FolderProbe probe = startup::diskProbe();
    const startup::ProgramFolderOutcome out = startup::resolveProgramFolder(
        QDir::currentPath(), startup::defaultProgramFolder(), G().REMEMBERED_PATH, fileArg, probe);
    if (out.currentFolder != QDir::currentPath()) QDir::setCurrent(out.currentFolder);
    G().PROGRAM_PATH = out.programPath;
    G().REMEMBERED_PATH = out.rememberedPath;
    if (out.storeRemembered) settingsstore::setValue(startup::REMEMBERED_KEY, out.rememberedPath);
    // The default folder is made on first use.
    if (!QFileInfo(out.programPath).isDir()) QDir().mkpath(out.programPath);
    m_dataReadOnly = !probe.writable(out.programPath);
    if (m_dataReadOnly) {
        MsgBox(QStringLiteral("The folder %1 cannot be written: settings, play lists and print files will not be kept")
                   .arg(QDir::toNativeSeparators(out.programPath)));
    } else if (!out.unwritableFolder.isEmpty()) {
        const QString unwritable = QDir::toNativeSeparators(out.unwritableFolder);
        QString text =
            QStringLiteral("The folder %1 cannot be written: settings, play lists and print files are "
                           "kept in %2")
                .arg(unwritable, QDir::toNativeSeparators(out.programPath));
        if (out.rememberedPath == out.unwritableFolder)
            text += QStringLiteral(" until %1 can be written again").arg(unwritable);
        MsgBox(text);
    }
}

void Kolvanex1::applyMainGeometry() {
    startup::repairMainGeometry(G(), screenSizeTwips());
    const QRect px = twipsToPixels(QRect(static_cast<int>(G().MAINWIN_LEFT), static_cast<int>(G().MAINWIN_TOP),
                                         static_cast<int>(G().MAINWIN_WIDTH), static_cast<int>(G().MAINWIN_HEIGHT)));
    move(px.topLeft());
    resize(px.size());
}

void Kolvanex1::createDataFolders() {
    for (const QString& sub : startup::DATA_FOLDERS) {
        guarded([&] { QDir().mkpath(G().PROGRAM_PATH + QLatin1Char('/') + sub); });
        if (sub == QLatin1String("VideoPlayList")) guarded([&] { media->LoadPlayListNames(); });
    }
}

namespace startclose {

namespace {
bool g_running = false;
bool g_held = false;
} // namespace

void begin() {
    g_running = true;
    g_held = false;
}

bool end() {
    g_running = false;
    return std::exchange(g_held, false);
}

bool running() {
    return g_running;
}

void hold() {
    g_held = true;
}

} // namespace startclose

void Kolvanex1::Form_Load() {
    Globals& g = G();
    startclose::begin();
    guarded([&] { STARTUPDONE_FLG = false; });
    guarded([&] {
        const QSize screen = screenSizeTwips();
        TWIPSPERCM_X = startup::twipsPerCmX(screen);
        TWIPSPERCM_Y = startup::twipsPerCmY(screen);
    });
    guarded([&] { QApplication::setOverrideCursor(Qt::WaitCursor); });
    guarded([&] { Timer1_Timer(); });
    guarded([&] {
        FIRSTACTIVATE_FLG = true;
        g.PROGRAM_PATH.clear();
    });
    guarded([&] { GetCommandLine(); });
    guarded([&] { SetDefaultColors(); });
    guarded([&] { resolveProgramFolder(); });
    // The tree drives the list and the device box the tree: wired when the explorer is built.
    guarded([&] { g.HELP_FILE = startup::shippedFile(g.PROGRAM_PATH, QStringLiteral("Help/index.html")); });
    guarded([&] { ToolBarComp1->setPictureFolder(toolPictureFolder()); });
    guarded([&] { LoadColorsFile(); });
    guarded([&] { SetDefaultOptions(); });
    guarded([&] { LoadOptionsFile(); });
    guarded([&] { applyMainGeometry(); });
    guarded([&] { explorer->setTreePaneShare(g.TREEPANE_PCT); });
    guarded([&] { InitFileTypes(); });
    guarded([&] { LoadFolderListFile(); });
    guarded([&] {
        if (CMDLINE_ARGS[1].isEmpty()) return;
        JoinCommandLineArgs();
        const QString folder = startup::commandLineFolder(CMDLINE_ARGS[1]);
        if (!folder.isEmpty()) explorer->setCurrentFolder(folder);
    });
    guarded([&] { media->PLAYLIST_FOLDER = QStringLiteral("/VideoPlayList/"); });
    guarded([&] { GetLocalComputerName(); });
    guarded([&] { createDataFolders(); });
    guarded([&] { resetMailAttachments(); });
    // What came by mail in an earlier run is still received: its pages run no script.
    guarded([&] {
        // A list that cannot be read counts every file below the program's attachment folders as received,
        // and says so (after the step that asked, never inside a page's navigation).
        received::useListFile(g.PROGRAM_PATH + QStringLiteral("/Received.LST"),
                              {g.PROGRAM_PATH + QStringLiteral("/Attachments"), g.PROGRAM_PATH + QStringLiteral("/Temp")},
                              [this](const QString& text) {
                                  QTimer::singleShot(0, this, [text] { MsgBox(text); });
                              });
        received::addFolder(g.PROGRAM_PATH + QStringLiteral("/Temp/Mail"));
    });
    // The undo folders a killed run left in Temp; those of a copy of the program still at work stay.
    guarded([&] { leftovers::removeEndedFolders(g.PROGRAM_PATH + QStringLiteral("/Temp")); });
    // So do the work files a killed run left beside the user's files, wherever it wrote.
    guarded([&] { clearEndedWorkFiles(g.PROGRAM_PATH + QStringLiteral("/Temp/WorkPlaces")); });
    guarded([&] { g.IMAGEDIALOG_FOLDER = explorer->currentFolder(); });
    guarded([&] { InitFormVariables(); });
    guarded([&] { DisableSelectMenus(); });
    guarded([&] {
        g.STOPDIRCHANGE_FLG = false;
        if (g.STARTTIPS_FLG) g.QUIKTIP_FLG = true;
    });
    guarded([&] { g.STARTTIP_FILE = startup::shippedFile(g.PROGRAM_PATH, QStringLiteral("StartTip.Txt")); });
    guarded([&] {
        ToolBarComp1->setVisible(QStringLiteral("ID_Stop"), false);
        ToolBarComp1->setEnabled(QStringLiteral("ID_Stop"), false);
        ToolBarComp1->setVisible(QStringLiteral("ID_ThumbNails"), true);
        ToolBarComp1->setEnabled(QStringLiteral("ID_ThumbNails"), true);
        ToolBarComp1->setVisible(QStringLiteral("ID_Status"), false);
        for (int bar = 3; bar <= 8; ++bar) ToolBarComp1->setBarVisible(bar, false);
    });
    guarded([&] {
        for (auto* picture : print->Image5) picture->hide();
        print->CHKADJSIZE->setChecked(true);
    });
    guarded([&] { ApplyAppearance(); });
    guarded([&] {
        g.FIND_ARRAY_FLG = true;
        USEFIND_FLG = true;
        SEARCHING_FLG = false;
        g.ABORT_FLG = false;
        g.SHUTOFFCMB_FLG = false;
        MAINCONVERT_FLG = false;
        g.MEMIMAGE_FLG = false;
        g.QUIKPICT_FLG = false;
        g.SHUTOFFBTN_FLG = false;
    });
    guarded([&] {
        g.LASTFORM_TAG = Tag;
        g.LOAD_PAGE = 1;
    });
    guarded([&] { explorer->closePreviewPanes(); });
    guarded([&] { explorer->ImagList1->hide(); });
    guarded([&] { email->LoadSendLog(); });
    STARTUPDONE_FLG = true;
    // The close asked meanwhile, now with everything its exit steps write read. A box the start left to
    // come (the received list's) comes before it, and ends as the start's own did.
    if (startclose::end())
        QTimer::singleShot(0, this, [this] {
            dialogs::endMessages(false);
            close();
        });
}

void Kolvanex1::Form_Activate() {
    Globals& g = G();
    if (FIRSTACTIVATE_FLG) {
        guarded([&] {
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
            unsetCursor();
        });
        guarded([&] { setWindowTitle(APP_CAPTION); });
        // Placed before the window manager framed it: its title bar may stand above the screen.
        guarded([&] { keepOnScreen(this); });
        FIRSTACTIVATE_FLG = false;
        guarded([&] {
            const QString file = CMDLINE_ARGS[1].trimmed();
            if (file.isEmpty()) return;
            DisplayImage(file);
            setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownname::escaped(file));
        });
    }
    guarded([&] {
        if (TabStrip1->selectedIndex() != 1) return;
        explorer->PTxShList1->setFocus();
        // The focus event comes only to a shown window; the first focus's folder choice runs once either way.
        PTxShList1_GotFocus();
    });
    guarded([&] {
        // Only a window not yet open is shown: raising the open one would take every activation away.
        if (g.QUIKTIP_FLG && g.STARTTIPS_FLG && !QuikTip1::openWindow()) ShowQuickTips();
    });
    guarded([&] {
        if (TabStrip1->selectedIndex() == 4) print->update();
    });
}

void Kolvanex1::Form_Deactivate() { G().LASTFORM_TAG = Tag; }

void clearEndedWorkFiles(const QString& placesFolder) {
    QDir().mkpath(placesFolder);
    leftovers::setPlacesFolder(placesFolder);
    for (const QString& folder : leftovers::takeEndedPlaces()) {
        // Saves, copies and conversions; zips and unzips; a batch run's set-aside originals go back where
        // the new file never took their name.
        leftovers::removeEndedFiles(folder, {QStringLiteral("save"), QStringLiteral("part"), QStringLiteral("work")});
        ZipArchiver::removeEndedWork(folder);
        batch::settleEndedSetAside(folder);
    }
}

bool Kolvanex1::Form_Unload() {
    Globals& g = G();
    bool refused = false;
    guarded([&] {
        if (!g.SAVEWINSIZE_FLG) return;
        guarded([&] { SetWinSizeVariables(); });
        guarded([&] {
            if (g.LASTFOLDER_FLG && !explorer->currentFolder().isEmpty())
                g.LASTFOLDER_PATH = explorer->currentFolder();
        });
        SaveOptions();
    });
    guarded([&] {
        if (g.FRAMEOPEN_FLG) UnloadFrameWindow();
    });
    // A picture window kept open (its changes not saved) keeps the program running.
    if (g.FRAMEOPEN_FLG && FrameChildWindowCount() > 0) return true;
    // A running disk search ends silently before the window goes.
    guarded([&] {
        if (SEARCHING_FLG) g.ABORT_FLG = true;
    });
    guarded([&] {
        if (g.THUMBRUN_FLG && g.THUMBMODE_FLG) {
            g.THUMBSTOP_FLG = true;
            g.ABORT_FLG = true;
            refused = true;
            CloseThumbnailView();
        }
    });
    const std::pair<const char*, bool*> modeless[] = {
        {"FindFle1", &g.FINDOPEN_FLG},     {"Select1", &g.SELECTOPEN_FLG},     {"SetFoldr1", &g.SETFOLDEROPEN_FLG},
        {"MailAddr1", &g.ADDRBOOKOPEN_FLG}, {"GetURL1", &g.URLOPEN_FLG},        {"StartTip1", &g.STARTTIPOPEN_FLG},
        {"About1", &g.ABOUTOPEN_FLG},      {"QuikTip1", &g.QUIKTIP_FLG},       {"NewWin1", &g.NEWWINOPEN_FLG},
        {"NewWin2", &g.NEWWIN2OPEN_FLG}};
    for (const auto& [name, open] : modeless)
        guarded([&] {
            if (*open) UnloadModelessWindow(QString::fromLatin1(name));
        });
    // Address-book entries that were to be saved and are not (the save dialog cancelled or the write
    // failed) keep their window, and the program with it.
    if (g.ADDRBOOKOPEN_FLG && MailAddr1::instance()) refused = true;
    // A play list changed since it was last written is kept; one that cannot be written (the failure is
    // said) keeps the program, as the address book does, so its entries are not lost.
    guarded([&] {
        if (!media->saveChangedPlayList()) refused = true;
    });
    guarded([&] { QuitHelp(); });
    guarded([&] {
        if (!refused) resetMailAttachments();
    });
    m_unloaded = !refused;
    return refused;
}

} // namespace kv
