/*
 * Runs the media tab: the player, a CD device, the box of play-list names (List4_0) and the box of
 * the open list's entries (List4_1). A list is a .PLST file in the program folder plus
 * PLAYLIST_FOLDER: LoadPlayList reads it sorted into List4_1, edits set PLAYLISTMOD_FLG, and
 * saveChangedPlayList writes it back before another list is opened, checking a file stamp against
 * changes from another copy. Clicks in List4_1 put an entry into the player and start it; the
 * player's end and failure signals step PLAYLIST_POS through the list when Play Entire Play List
 * is checked. Selections made by code block the boxes' signals and call List4_Click once
 * themselves, and NOAUTOPLAY_FLG keeps moves and deletions from playing what they select.
 */
#include "media/mediapanel.h"
#include "platform/widgets/shownnames.h"

#include "browse/explorerpanel.h"
#include "browse/openfile.h"
#include "browse/select1.h"
#include "browse/setfavnew1.h"
#include "core/modalhelp.h"
#include "core/sharedfile.h"
#include "platform/media/cdaudio.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/shownname.h"
#include "platform/system/errors.h"
#include "platform/text/help.h"
#include "platform/media/mediaplayer.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"
#include "platform/files/textfile.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/guard.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <unistd.h>

#include <algorithm>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

namespace media {

// The one ordering used both to sort a loaded list and to place an added entry, so both agree on
// where an entry belongs.
bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QStringList playListEntries(const QString& path) {
    QStringList lines = textfile::readLines(path);
    // Blank and whitespace-only lines are dropped and never become entries.
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    // Sorted once, equal entries in file order, as inserting them one by one would place them.
    std::stable_sort(lines.begin(), lines.end(), lessIgnoringCase);
    return lines;
}

// For error 76, "Path not found" and the path "/k/VideoPlayList/A.PLST" the text is "Error: 76 -
// Path not found - /k/VideoPlayList/A.PLST".
QString playListWriteErrorText(int number, const QString& description, const QString& path) {
    return QStringLiteral("Error: %1 - %2 - %3").arg(number).arg(description, path);
}

QString skippedEntryText(const QString& path, const QString& reason) {
    // Only the file name after the last slash is named: "/m/a.mp3" with the reason "bad" gives
    // "Skipped a.mp3 - bad", and with an empty reason just "Skipped a.mp3".
    QString text = QStringLiteral("Skipped ") + path.section(QLatin1Char('/'), -1);
    if (!reason.isEmpty()) text += QStringLiteral(" - ") + reason;
    return text;
}

} // namespace media

namespace {

// Caption and pattern pairs separated by bars, the patterns within a pair by semicolons.
const QString OPEN_FILTER = QStringLiteral(
    "AVI Files|*.AVI|MOV Files|*.MOV|MPG Files|*.MPG;*.MPEG|Video Files|*.ASF|All Video "
    "Files|*.AVI;*.MPG;*.MPEG;*.MP3;*.MOV;*.ASX;*.ASF;*.MP2;*.WMV|All Music Files|*.WAV;*.SND;*.MID;*.RMI;*.MP3;*.WMA");

int twips(int px) {
    return pixelsToTwips(px);
}
int R(double v) {
    return int(roundHalfEven(v));
}

// A button picture from the program's "Bmps"; a missing file keeps what the button shows.
void setPicture(QAbstractButton* b, const QString& file) {
    const QString path = QDir(G().PROGRAM_PATH + QStringLiteral("/Bmps")).filePath(file);
    if (QFileInfo::exists(path)) b->setIcon(QIcon(path));
}

// The list boxes' pointer and drop events, passed to the panel's handlers. The filter belongs to its list and
// reaches the panel only for a drop: it still sees the list's events while the panel is being destroyed.
class ListEvents : public QObject {
  public:
    ListEvents(MediaPanel* panel, QListWidget* list, int* rowAtPress)
        : QObject(list), m_panel(panel), m_list(list), m_rowAtPress(rowAtPress) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            *m_rowAtPress = m_list->currentRow();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            // Only drags carrying the Select1 format are accepted; any other drag goes on to the
            // list's own handling.
            if (d->mimeData()->hasFormat(Select1::DRAG_MIME)) {
                d->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop:
            // Any exception from the drop handler stops here, and the drop is reported as handled
            // either way.
            try {
                m_panel->List4_DragDrop(static_cast<QDropEvent*>(e));
            } catch (...) {
            }
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    MediaPanel* m_panel;
    QListWidget* m_list;
    int* m_rowAtPress;
};

bool sameFolder(const QString& a, const QString& b) {
    // Paths are compared after cleanPath, so "/k/VideoPlayList/" and "/k/VideoPlayList" count as
    // the same folder; the comparison keeps case.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

MediaPanel::MediaPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(0)"));
    setFont(design::designFont());
    setProperty("HelpContextID", HELP_TOPIC);
    SSFrame2 = make<StyledFrame>(this, QStringLiteral("SSFrame2"), 180, 180, 7845, 5685);
    MediaPlayer1 = make<MediaPlayer>(SSFrame2, QStringLiteral("MediaPlayer1"), 135, 90, PLAYER_WIDTH, PLAYER_HEIGHT);
    MediaPlayer1->setDesignSize(twipsToPixels(QRect(0, 0, PLAYER_WIDTH, PLAYER_HEIGHT)).size());
    MMControl1 = new CdAudio(this);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));

    Frame3 = make<GradientPanel>(SSFrame2, QStringLiteral("Frame3"), 3960, 45, PANEL_WIDTH, PANEL_HEIGHT);
    Frame3->setToolTip(QStringLiteral("Click Play List or Double Click Video File to Play"));
    MusicVideoBtn = captioned<TextButton>(Frame3, QStringLiteral("MusicVideoBtn"), 360, 0, 2985, 285,
                                          playListCaption(false),
                                          QStringLiteral("Switch between Video and Music Play Lists"));
    List4_0 = make<QListWidget>(Frame3, QStringLiteral("List4(0)"), 225, 285, 3270, 1035);
    List4_0->setProperty("HelpContextID", HELP_TOPIC_NAMES);
    List4_1 = make<QListWidget>(Frame3, QStringLiteral("List4(1)"), 225, 1350, 3270, 2595);
    showNamesEscaped({List4_0, List4_1}); // list names and the entries' paths
    List4_1->setProperty("HelpContextID", HELP_TOPIC_ENTRIES);
    // One line of text each: a list of many thousands is laid out without measuring every entry.
    List4_1->setUniformItemSizes(true);
    AddVideoListBtn = iconButton(Frame3, QStringLiteral("AddVideoListBtn"), 240, 4200, 405, 405,
                                 QStringLiteral("Create a New Play List"), QStringLiteral("+"));
    AddToVideoListBtn = iconButton(Frame3, QStringLiteral("AddToVideoListBtn"), 645, 4200, 405, 405,
                                   QStringLiteral("Add Selected File to Video Play List"), QStringLiteral("<"));
    OpenVideoBtn = iconButton(Frame3, QStringLiteral("OpenVideoBtn"), 1050, 4200, 405, 405,
                              QStringLiteral("Find and Add Video File to the Play List"), QStringLiteral("..."),
                              QStringLiteral("MediaOpen.png"));
    SelectMPlayList = iconButton(
        Frame3, QStringLiteral("SelectMPlayList"), 1455, 4200, 405, 405,
        QStringLiteral("Select Multimedia Files in a batch for Multimedia Player, Slide Show, etc."),
        QStringLiteral("S"), QStringLiteral("MediaSelect.png"));
    UpVideoBtn = iconButton(Frame3, QStringLiteral("UpVideoBtn"), 1860, 4200, 405, 405,
                            QStringLiteral("Move Highlighted Video File Up one Position"), QStringLiteral("\u25B2"),
                            QStringLiteral("UrlUp.png"));
    DownVideoBtn = iconButton(Frame3, QStringLiteral("DownVideoBtn"), 2265, 4200, 405, 405,
                              QStringLiteral("Move Highlighted Video File Down one Position"),
                              QStringLiteral("\u25BC"), QStringLiteral("UrlDown.png"));
    DeleteVideoBtn = iconButton(Frame3, QStringLiteral("DeleteVideoBtn"), 2670, 4200, 405, 405,
                                QStringLiteral("Delete Video File from the Play List"), QStringLiteral("X"),
                                QStringLiteral("UrlDelete.png"));
    MinVideoBtn = iconButton(Frame3, QStringLiteral("MinVideoBtn"), 3105, 4200, 405, 405,
                             QStringLiteral("Minimize Play List on Screen"), QStringLiteral("_"),
                             QStringLiteral("Exit.bmp"));

    CHKVIDEOLOOP = make<StyledCheckBox>(SSFrame2, QStringLiteral("CHKVIDEOLOOP"), 135, 5220, 2715, 285);
    CHKVIDEOLOOP->setText(QStringLiteral("Play Continous Loop"));
    CHKVIDEOLOOP->setToolTip(
        QStringLiteral("Replay current Video or if Playing Entire Play List then restart at "
                       "beginning of Play List when finished"));
    CHKVIDEOPLAYLIST =
        make<StyledCheckBox>(SSFrame2, QStringLiteral("CHKVIDEOPLAYLIST"), 2925, 5220, 2490, 285);
    CHKVIDEOPLAYLIST->setText(QStringLiteral("Play Entire Play List"));
    CHKVIDEOPLAYLIST->setToolTip(QStringLiteral("Play all Videos on the Entire Play List in Order"));

    // Selections made by code block the lists' signals and run the click handler themselves.
    QListWidget* boxes[] = {List4_0, List4_1};
    for (int box = 0; box < 2; ++box) {
        QListWidget* list = boxes[box];
        list->setAcceptDrops(true);
        list->viewport()->setAcceptDrops(true);
        // Each box's viewport gets its own filter, which writes the row at press into that box's
        // slot of m_rowAtPress.
        list->viewport()->installEventFilter(new ListEvents(this, list, &m_rowAtPress[box]));
        // A change to row -1, as when a box is cleared, runs no handler.
        connect(list, &QListWidget::currentRowChanged, this, [this, box](int row) {
            if (row >= 0) guarded([&] { List4_Click(box); });
        });
        // A click on the entry that was already chosen is a click too.
        connect(list, &QListWidget::itemClicked, this, [this, box, list](QListWidgetItem* item) {
            // A click on another row already ran the handler through currentRowChanged; only a
            // click on the row current at the press runs it here, so each click runs it once.
            if (list->row(item) == m_rowAtPress[box]) guarded([&] { List4_Click(box); });
        });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, box](QListWidgetItem*) { guarded([&] { List4_DblClick(box); }); });
    }
    connect(MinVideoBtn, &QToolButton::clicked, this, &MediaPanel::minVideoClicked);
    connect(MusicVideoBtn, &QAbstractButton::clicked, this, [this] { guarded([&] { MusicVideoBtn_Click(); }); });
    connect(AddVideoListBtn, &QToolButton::clicked, this, [this] { guarded([&] { AddVideoListBtn_Click(); }); });
    connect(AddToVideoListBtn, &QToolButton::clicked, this,
            [this] { guarded([&] { AddToVideoListBtn_Click(); }); });
    connect(OpenVideoBtn, &QToolButton::clicked, this, [this] { guarded([&] { OpenVideoBtn_Click(); }); });
    connect(UpVideoBtn, &QToolButton::clicked, this, [this] { guarded([&] { UpVideoBtn_Click(); }); });
    connect(DownVideoBtn, &QToolButton::clicked, this, [this] { guarded([&] { DownVideoBtn_Click(); }); });
    connect(DeleteVideoBtn, &QToolButton::clicked, this, [this] { guarded([&] { DeleteVideoBtn_Click(); }); });
    connect(MediaPlayer1, &MediaPlayer::playStateChange, this,
            [this](int o, int n) { guarded([&] { MediaPlayer1_PlayStateChange(o, n); }); });
    connect(MediaPlayer1, &MediaPlayer::endOfMedia, this, [this] { guarded([&] { MediaPlayer1_EndOfStream(); }); });
    connect(MediaPlayer1, &MediaPlayer::mediaFailed, this, [this] { guarded([&] { MediaPlayer1_Failed(); }); });
    // A Stop from the player marks the list stopped, so MediaPlayer1_Failed no longer steps past
    // entries, and restarts the count of failures in a row.
    connect(MediaPlayer1, &MediaPlayer::stopAsked, this, [this] {
        m_listStopped = true;
        m_failedInARow = 0;
    });
    connect(MediaPlayer1, &MediaPlayer::playAsked, this, [this] { m_listStopped = false; });
    // A video's size often arrives after playback has started: the window grows then.
    connect(MediaPlayer1, &MediaPlayer::sizeChangedByPlayer, this, [this] {
        if (MediaPlayer1->playState() == MEDIA_PLAYING)
            guarded([&] { MediaPlayer1_PlayStateChange(MEDIA_PLAYING, MEDIA_PLAYING); });
    });
}

// Null when the panel is not inside the main window; every caller checks before use.
Kolvanex1* MediaPanel::mainWindow() const {
    return qobject_cast<Kolvanex1*>(window());
}

QString MediaPanel::playListCaption(bool music) {
    return music ? QStringLiteral(" - Music Play Lists - ") : QStringLiteral(" - Video Play Lists - ");
}

// True only while the music folder is on view; the case of the folder name is ignored.
bool MediaPanel::showsMusicLists() const {
    return PLAYLIST_FOLDER.compare(QLatin1String("/MusicPlayList/"), Qt::CaseInsensitive) == 0;
}

// Resets the panel's state flags and folders; the boxes and CURPLAYLIST_PATH are left as they are.
void MediaPanel::InitFormVariables() {
    CURMEDIA_FILE.clear();
    LASTMEDIA_FOLDER.clear();
    PLAYLISTMOD_FLG = false;
    MEDIACONTROLS_FLG = false;
    MEDIASTATUS_FLG = false;
    NOAUTOPLAY_FLG = false;
    PLAYLIST_POS = 0;
}

// The entries in the order the box shows them, which is what SavePlayList writes.
QStringList MediaPanel::entries() const {
    QStringList out;
    for (int i = 0; i < List4_1->count(); ++i)
        out << List4_1->item(i)->text();
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The player

void MediaPanel::LoadMediaFile(const QString& WrkFilePath) {
    // A CD track or DAT file goes to the CD device and skips the player; any other file hides the
    // controls, drops the skipped lines, brings the MultiMedia tab forward, goes into the player
    // and starts through PlayMedia. A CD device left playing is stopped first in both cases.
    Kolvanex1* w = mainWindow();
    guarded([&] { CURMEDIA_FILE = WrkFilePath; });
    guarded([&] { StopMciDevice(); });
    // With the main window present its CURFILE_EXT decides, else the path's own extension.
    const QString ext = w ? w->CURFILE_EXT : browse::GetFileExt(WrkFilePath);
    if (ext == QLatin1String("DAT") || ext == QLatin1String("CDA")) {
        guarded([&] { PlayMciDevice(WrkFilePath); });
        return;
    }
    guarded([&] { HideMediaControls(); });
    guarded([&] { clearSkipped(); });
    guarded([&] {
        if (w) w->TabStrip1->selectTab(QStringLiteral("MultiMedia"));
    });
    guarded([&] { MediaPlayer1->setFileName(WrkFilePath); });
    guarded([&] { PlayMedia(); });
}

void MediaPanel::PlayMedia() {
    if (NOAUTOPLAY_FLG) return;
    // With Play Entire Play List checked, a list chosen, the position still at 0 and entries
    // present, selecting entry 0 puts the list's first entry into the player in place of the file
    // given.
    if (CHKVIDEOPLAYLIST->isChecked() && List4_0->currentRow() >= 0 && PLAYLIST_POS == 0 && List4_1->count() > 0)
        selectEntry(0);
    StartMediaPlayback();
}

void MediaPanel::StartMediaPlayback() {
    Kolvanex1* w = mainWindow();
    const QString file = MediaPlayer1->FileName();
    // The window title names the escaped path of the file being played.
    if (w) w->setWindowTitle(APP_CAPTION + QStringLiteral(" - ") + shownname::escaped(file));
    MediaPlayer1->setControlVisible(MediaPlayer::TransportButtons, true);
    MediaPlayer1->play();
    if (w) {
        // The toolbar label shows the file name after the last slash; a path without a slash gives
        // an empty label.
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QString label = slash < 0 ? QString() : shownname::escaped(file.mid(slash + 1));
        w->ToolBarComp1->setCaption(QStringLiteral("ID_MediaFileLabel"), label);
        w->ToolBarComp1->setVisible(QStringLiteral("ID_MediaFileLabel"), true);
    }
}

void MediaPanel::StopMedia() {
    MediaPlayer1->stop();
}

void MediaPanel::PauseMedia() {
    MediaPlayer1->pause();
}

void MediaPanel::CloseMedia() {
    guarded([&] { clearSkipped(); });
    guarded([&] { MediaPlayer1->setFileName(QString()); });
    HideMediaControls();
}

void MediaPanel::ToggleMediaControls() {
    // Each call switches the player's controls between shown and hidden.
    if (MEDIACONTROLS_FLG) {
        HideMediaControls();
        return;
    }
    MediaPlayer1->setControlsVisible(true);
    MEDIACONTROLS_FLG = true;
}

void MediaPanel::ToggleMediaStatusBar() {
    if (MEDIASTATUS_FLG) {
        MediaPlayer1->setStatusBarVisible(false);
        CHKVIDEOLOOP->show();
        CHKVIDEOPLAYLIST->show();
        MEDIASTATUS_FLG = false;
        return;
    }
    MediaPlayer1->setStatusBarVisible(true);
    const QRect player = design::twipsRect(MediaPlayer1);
    // The checkboxes are hidden when their top is less than 50 twips below the player's bottom;
    // with the player at top 90 and height 4000 (bottom 4090) and the boxes at 5220, they stay
    // shown.
    if (design::twipsRect(CHKVIDEOLOOP).top() < player.top() + player.height() + 50) {
        CHKVIDEOLOOP->hide();
        CHKVIDEOPLAYLIST->hide();
    }
    MEDIASTATUS_FLG = true;
}

void MediaPanel::HideMediaControls() {
    guarded([&] { MediaPlayer1->setControlsVisible(false); });
    guarded([&] { MediaPlayer1->setStatusBarVisible(false); });
    if (Kolvanex1* w = mainWindow()) {
        guarded([&] { w->TOOLBARBUSY_FLG = true; });
        guarded([&] { w->ToolBarComp1->setState(QStringLiteral("ID_MediaControls"), false); });
        guarded([&] { w->ToolBarComp1->setState(QStringLiteral("ID_MediaStatus"), false); });
        guarded([&] { w->TOOLBARBUSY_FLG = false; });
    }
    // Both toggles start from hidden again, matching the toolbar buttons just unset.
    MEDIACONTROLS_FLG = false;
    MEDIASTATUS_FLG = false;
}

void MediaPanel::PlayMciDevice(const QString& path) {
    Kolvanex1* w = mainWindow();
    const QString ext = w ? w->CURFILE_EXT : browse::GetFileExt(path);
    const bool cda = ext == QLatin1String("CDA");
    // Only CDA and DAT go to the device; any other extension does nothing.
    if (!cda && ext != QLatin1String("DAT")) return;
    guarded([&] { MMControl1->setCommand(QStringLiteral("Close")); });
    MMControl1->Notify = false;
    MMControl1->Wait = true;
    MMControl1->Shareable = false;
    guarded([&] { MMControl1->setCommand(QStringLiteral("Close")); });
    MMControl1->UpdateEnabled = true;
    MMControl1->AutoEnable = true;
    if (cda) {
        guarded([&] { MMControl1->setDeviceType(QStringLiteral("CDAudio")); });
        // The track the file names (its header, else its "TrackNN" name), else the explorer's position.
        int track = media::cdaTrackNumber(path);
        if (track < 1 && w)
            guarded([&] {
                ShellList* list = w->explorer->PTxShList1;
                const QString selected = list->selectedItemPath();
                // The track is the 1-based position of the selected item in the explorer's list: a
                // selected third item gives track 3. With nothing selected, or no match, the track
                // stays below 1 and nothing plays.
                for (int i = 0; i < list->itemCount(); ++i)
                    if (!selected.isEmpty() && list->itemPath(i) == selected) track = i + 1;
            });
        if (track < 1) return;
        guarded([&] { MMControl1->setCommand(QStringLiteral("Open")); });
        // The device opens on the first track, so track 3 takes two Next commands before Play.
        for (int i = 1; i < track; ++i)
            guarded([&] { MMControl1->setCommand(QStringLiteral("Next")); });
        guarded([&] { MMControl1->setCommand(QStringLiteral("Play")); });
        return;
    }
    guarded([&] { MMControl1->setDeviceType(QStringLiteral("DAT")); });
    // A DAT file is opened by its path, not by track.
    MMControl1->FileName = path;
    guarded([&] { MMControl1->setCommand(QStringLiteral("Open")); });
    guarded([&] { MMControl1->setCommand(QStringLiteral("Play")); });
}

void MediaPanel::StopMciDevice() {
    guarded([&] { MMControl1->setCommand(QStringLiteral("Stop")); });
    guarded([&] { MMControl1->setCommand(QStringLiteral("Close")); });
}

void MediaPanel::ShowMediaHelp() {
    Kolvanex1* w = mainWindow();
    const QString contents = QStringLiteral("ID_mnuHelpContents");
    // The toolbar's Help Contents item is disabled while this help is open and enabled again
    // after.
    if (w) w->ToolBarComp1->setEnabled(contents, false);
    if (List4_0->isVisible()) List4_0->setFocus();
    // List4_1 takes the focus last, so when both boxes are visible the entries' help topic wins.
    if (List4_1->isVisible()) List4_1->setFocus();
    int topic = contextTopic(QApplication::focusWidget());
    if (topic <= 0) topic = HELP_TOPIC;
    // With both boxes hidden, as when the list is folded, the tab's own topic is used whatever has
    // the focus.
    if (!List4_0->isVisible() && !List4_1->isVisible()) topic = HELP_TOPIC;
    showDialogHelp(topic);
    if (w) w->ToolBarComp1->setEnabled(contents, true);
}

void MediaPanel::List4_Click(int index) {
    // Index 0 is the names box, which opens the chosen list; index 1 is the entries box, which
    // plays the chosen entry unless NOAUTOPLAY_FLG is set.
    if (index == 0) {
        openSelectedList();
        return;
    }
    if (!NOAUTOPLAY_FLG) {
        const int row = List4_1->currentRow();
        if (List4_1->count() == 0 || row < 0) return;
        clearSkipped();
        CURMEDIA_FILE = List4_1->item(row)->text();
        MediaPlayer1->setFileName(CURMEDIA_FILE);
        if (Kolvanex1* w = mainWindow()) {
            const int W = twips(w->frameGeometry().width());
            const QRect f3 = design::twipsRect(Frame3);
            const QRect p = design::twipsRect(MediaPlayer1);
            // The window widens when the player's right edge comes within 100 twips of where the
            // list panel would start. With a width of 12000, a panel 3800 wide and the player's
            // right edge at 8200, 8100 is below 8200, so the window grows by 8200 - 8200 + 750 =
            // 750 twips and the panel moves 700 twips in from the new right edge.
            if (W - f3.width() - 100 < p.left() + p.width()) {
                const int d = R((p.left() + p.width()) - (W - f3.width()) + 750);
                growWindow(d, 0);
                const int newW = twips(w->frameGeometry().width());
                design::place(Frame3, newW - f3.width() - 700, f3.top(), f3.width(), f3.height());
            }
        }
        StartMediaPlayback();
        List4_1->setToolTip(CURMEDIA_FILE);
    }
    // Records that the entries box was used last, even when nothing played; DeleteVideoBtn_Click
    // acts on the box named here.
    PLAYLISTBOX_INDEX = 1;
}

void MediaPanel::List4_DblClick(int index) {
    if (index == 0) {
        openSelectedList();
        return;
    }
    const int row = List4_1->currentRow();
    if (List4_1->count() == 0 || row < 0) return;
    CURMEDIA_FILE = List4_1->item(row)->text();
    MediaPlayer1->setFileName(CURMEDIA_FILE);
    // Unlike a single click, a double click goes through PlayMedia, which honours NOAUTOPLAY_FLG
    // and may switch to the first entry.
    PlayMedia();
    PLAYLISTBOX_INDEX = 1;
}

void MediaPanel::redrawPanel() {
    // Drawn again over the player.
    Frame3->hide();
    Frame3->show();
    Frame3->raise();
}

void MediaPanel::growWindow(int dwTwips, int dhTwips) {
    Kolvanex1* w = mainWindow();
    // Without the main window, or with nothing to grow, the size is left as it is; a negative
    // amount grows that side by nothing.
    if (!w || (dwTwips <= 0 && dhTwips <= 0)) return;
    QSize size = w->size() + QSize(std::max(0, twipsToPixels(dwTwips)), std::max(0, twipsToPixels(dhTwips)));
    // Never beyond the screen's free area.
    if (const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        const QSize frame = w->frameGeometry().size() - w->size();
        const QSize room = s->availableGeometry().size() - frame;
        // The new size stays within the screen's free area less the window frame, yet never below
        // the current size: with 1904x1001 of room, a wanted 2000x900 becomes 1904x900.
        size = size.boundedTo(room).expandedTo(w->size());
    }
    w->resize(size);
}

void MediaPanel::MediaPlayer1_PlayStateChange(int oldState, int newState) {
    // A file that plays ends the run of failures counted by MediaPlayer1_Failed.
    if (newState == MEDIA_PLAYING) m_failedInARow = 0;
    Kolvanex1* w = mainWindow();
    if (newState == MEDIA_PLAYING && w) {
        guarded([&] {
            const int W = twips(w->frameGeometry().width());
            const QRect f3 = design::twipsRect(Frame3);
            const QRect p = design::twipsRect(MediaPlayer1);
            // When the player reaches past where the list panel would start, the main window folds
            // the list; otherwise the panel is placed 185 twips right of the player.
            if (W - f3.width() < p.left() + p.width()) {
                w->MinVideoBtn_Click();
            } else {
                design::place(Frame3, p.left() + p.width() + 185, f3.top(), f3.width(), f3.height());
                redrawPanel();
            }
            const QRect f1 = design::twipsRect(this);
            const QRect p2 = design::twipsRect(MediaPlayer1);
            // The window grows by as much as the player exceeds the panel: a panel 5000 twips high
            // and a player 5600 high give 600 more.
            const int dh = f1.height() < p2.height() ? R(p2.height() - f1.height()) : 0;
            const int dw = f1.width() < p2.width() ? R(p2.width() - f1.width()) : 0;
            growWindow(dw, dh);
        });
    }
    if (!MINPLAYLIST_FLG) redrawPanel();
}

void MediaPanel::followChosenEntry() {
    // When the user has chosen a row whose entry is the file in the player, the list position
    // follows it, so the next step goes on from that row.
    const int row = List4_1->currentRow();
    if (row >= 0 && row < List4_1->count() && row != PLAYLIST_POS &&
        List4_1->item(row)->text() == MediaPlayer1->FileName())
        PLAYLIST_POS = row;
}

void MediaPanel::MediaPlayer1_Failed() {
    // A play list being played goes on past an entry that cannot be played, as a player does; the player
    // keeps a line naming it and its reason. A list where nothing plays stops after one round.
    if (!CHKVIDEOPLAYLIST->isChecked() || List4_1->count() == 0 || m_listStopped) return;
    followChosenEntry();
    const int pos = PLAYLIST_POS;
    const QString failed = MediaPlayer1->FileName();
    // A failure counts only while the player holds the entry at the list position, so a file
    // opened on its own is not recorded or stepped past.
    if (pos < 0 || pos >= List4_1->count() || List4_1->item(pos)->text() != failed) return;
    m_skipped << media::skippedEntryText(failed, MediaPlayer1->errorText());
    // Only the latest MAX_SKIPPED_SHOWN lines are kept, oldest dropped first.
    while (m_skipped.size() > MAX_SKIPPED_SHOWN)
        m_skipped.removeFirst();
    MediaPlayer1->setNotice(m_skipped.join(QLatin1Char('\n')));
    // With 3 entries and none playable, the third failure in a row reaches the count, resets it
    // and stops stepping, so the list goes round once.
    if (++m_failedInARow >= List4_1->count()) {
        m_failedInARow = 0;
        return;
    }
    // The list moves on from the event loop, outside the player's notice, and only while the failed entry
    // is still the one in the player.
    QTimer::singleShot(0, this, [this, pos, failed] {
        if (!CHKVIDEOPLAYLIST->isChecked() || m_listStopped || PLAYLIST_POS != pos ||
            MediaPlayer1->FileName() != failed || MediaPlayer1->errorText().isEmpty())
            return;
        guarded([&] { MediaPlayer1_EndOfStream(); });
    });
}

void MediaPanel::clearSkipped() {
    if (m_stepping) return; // the list's own steps keep the lines of its run
    m_skipped.clear();
    MediaPlayer1->setNotice(QString());
}

void MediaPanel::MediaPlayer1_EndOfStream() {
    // m_stepping stays set for the whole step, so the List4_Click reached through selectEntry
    // keeps the skipped lines; Reset clears it on every way out, exceptions included.
    m_stepping = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_stepping};
    if (CHKVIDEOPLAYLIST->isChecked()) {
        followChosenEntry();
        bool next = true;
        // The position moves to the next entry; past the last one it goes back to 0 when looping,
        // else the list stops: with 4 entries at position 3, looping gives 0 and otherwise nothing
        // more plays.
        if (PLAYLIST_POS < List4_1->count() - 1)
            ++PLAYLIST_POS;
        else if (CHKVIDEOLOOP->isChecked())
            PLAYLIST_POS = 0;
        else
            next = false;
        // An empty list has no entry at the position, so nothing is selected or played.
        if (next && List4_1->count() > 0) {
            selectEntry(PLAYLIST_POS);
            MediaPlayer1->setFileName(List4_1->item(PLAYLIST_POS)->text());
            PlayMedia();
        }
    } else if (CHKVIDEOLOOP->isChecked()) {
        PlayMedia();
    }
    if (!MINPLAYLIST_FLG) redrawPanel();
}

// Returns how much, in twips, the caller should grow the window; folding returns an empty size.
QSize MediaPanel::togglePlayListFold(const QRect& tabPanel, int windowWidth) {
    QSize grow;
    if (!MINPLAYLIST_FLG) {
        // The corner button: the fold button alone, near the right edge of the tab.
        design::place(Frame3, tabPanel.left() + tabPanel.width() - 950, tabPanel.top() + 100, FOLDED_SIZE,
                      FOLDED_SIZE);
        design::place(MinVideoBtn, 10, 10, 405, 405);
        setPicture(MinVideoBtn, QStringLiteral("Trisize.bmp"));
        MinVideoBtn->setToolTip(QStringLiteral("Enlarge Video Play List on Screen"));
        List4_0->hide();
        MINPLAYLIST_FLG = true;
        return grow;
    }
    // Unfolding puts the panel back PANEL_WIDTH + 750 twips in from the window's right edge and
    // widens both boxes to fit it.
    design::place(Frame3, windowWidth - PANEL_WIDTH - 750, 100, PANEL_WIDTH, PANEL_HEIGHT);
    design::place(MinVideoBtn, PANEL_WIDTH - 650, 4200, 405, 405);
    setPicture(MinVideoBtn, QStringLiteral("Exit.bmp"));
    MinVideoBtn->setToolTip(QStringLiteral("Minimize Video Play List on Screen"));
    for (QListWidget* list : {List4_0, List4_1}) {
        const QRect r = design::twipsRect(list);
        design::place(list, r.left(), r.top(), PANEL_WIDTH - 460, r.height());
    }
    List4_0->show();
    MINPLAYLIST_FLG = false;
    redrawPanel();
    const QRect p = design::twipsRect(MediaPlayer1);
    QRect f3 = design::twipsRect(Frame3);
    const int d = R(p.left() + p.width() - f3.left() + 50);
    // A player overlapping the panel pushes it 50 twips past the player's right edge: with the
    // player's right edge at 8000 and the panel at 7500, the panel moves to 8050 and the window is
    // asked to grow by 550.
    if (p.left() + p.width() > f3.left()) {
        design::place(Frame3, p.left() + p.width() + 50, f3.top(), f3.width(), f3.height());
        grow.setWidth(d);
    }
    const QRect f1 = design::twipsRect(this);
    const int m = R(p.top() + p.height() - (f1.top() + f1.height()) + 500);
    // A player reaching below the panel asks for that overhang plus 500: a player bottom at 6000
    // and a panel bottom at 5800 ask for 700.
    if (p.top() + p.height() > f1.top() + f1.height()) grow.setHeight(m);
    return grow;
}

// ---------------------------------------------------------------------------------------------------
// The play lists

QString MediaPanel::playListFile(const QString& name) const {
    // With program path "/k", folder "/VideoPlayList/" and name "Rock" this gives
    // "/k/VideoPlayList/Rock.PLST".
    return QDir(G().PROGRAM_PATH + PLAYLIST_FOLDER).filePath(name + QStringLiteral(".PLST"));
}

void MediaPanel::SavePlayList(const QString& path) {
    // Lists are written only into the program's two list folders.
    const QString folder = QFileInfo(path).absolutePath();
    const QString root = G().PROGRAM_PATH;
    if (!sameFolder(folder, root + QStringLiteral("/VideoPlayList")) &&
        !sameFolder(folder, root + QStringLiteral("/MusicPlayList")))
        throw KvError(76, QStringLiteral("Path not found"));
    textfile::writeLines(path, entries());
    // The stamp is taken after the write, so this panel's own write is not later taken for another
    // copy's.
    m_listStamp = dialogs::FileStamp::of(path);
    PLAYLISTMOD_FLG = false;
}

bool MediaPanel::saveChangedPlayList() {
    // Returns true when nothing was changed or the list was written, and false when writing
    // failed, so callers keep the open list.
    if (!PLAYLISTMOD_FLG) return true;
    // CURPLAYLIST_PATH is kept without the extension.
    const QString path = CURPLAYLIST_PATH + QStringLiteral(".PLST");
    // Another copy wrote the list since it was read here: No keeps that copy's file, shown as it is now.
    if (!sharedfile::mayReplace(path, m_listStamp, APP_CAPTION)) return LoadPlayList(path);
    try {
        SavePlayList(path);
    } catch (const KvError& e) {
        MsgBox(media::playListWriteErrorText(e.number(), e.description(), path));
        return false;
    }
    return true;
}

void MediaPanel::insertEntry(const QString& path) {
    // The first row whose entry sorts after the new one, by halving on the box's own items.
    int lo = 0, hi = List4_1->count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (media::lessIgnoringCase(path, List4_1->item(mid)->text()))
            hi = mid;
        else
            lo = mid + 1;
    }
    List4_1->insertItem(lo, path);
}

bool MediaPanel::LoadPlayList(const QString& path) {
    const dialogs::FileStamp stamp = dialogs::FileStamp::of(path);
    if (!QFileInfo::exists(path)) {
        m_listStamp = stamp;
        // A list without its file shows no entries of another list.
        List4_1->blockSignals(true);
        List4_1->clear();
        List4_1->blockSignals(false);
        return true;
    }
    QStringList lines;
    try {
        lines = media::playListEntries(path);
    } catch (const KvError& e) {
        // A list that cannot be read leaves the box and the stamp as they were and returns false.
        MsgBox(e.colonText() + QStringLiteral(" - ") + path);
        return false;
    }
    // Signals are blocked so filling the box starts no playback through List4_Click.
    List4_1->blockSignals(true);
    List4_1->clear();
    List4_1->addItems(lines);
    List4_1->blockSignals(false);
    m_listStamp = stamp;
    PLAYLISTMOD_FLG = false;
    return true;
}

void MediaPanel::LoadPlayListNames() {
    const QString folder = G().PROGRAM_PATH + PLAYLIST_FOLDER;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.PLST")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    List4_0->blockSignals(true);
    List4_0->clear();
    for (const QString& f : files)
        List4_0->addItem(QFileInfo(f).completeBaseName());
    List4_0->blockSignals(false);
    // The first name is chosen and its list opened; an empty folder leaves the entries box as it
    // was.
    if (List4_0->count() > 0) selectName(0);
}

void MediaPanel::selectName(int row) {
    // The row changes without signals and the click handler runs once after, whether or not the
    // row actually changed.
    List4_0->blockSignals(true);
    List4_0->setCurrentRow(row);
    List4_0->blockSignals(false);
    List4_Click(0);
}

void MediaPanel::selectEntry(int row) {
    List4_1->blockSignals(true);
    List4_1->setCurrentRow(row);
    List4_1->blockSignals(false);
    List4_Click(1);
}

void MediaPanel::openSelectedList() {
    const int row = List4_0->currentRow();
    if (row < 0) return;
    const QString path = QDir(G().PROGRAM_PATH + PLAYLIST_FOLDER).filePath(List4_0->item(row)->text());
    // The changed list is saved before the next one is read; if either step fails CURPLAYLIST_PATH
    // and PLAYLIST_POS keep their values.
    if (!saveChangedPlayList() || !LoadPlayList(path + QStringLiteral(".PLST"))) {
        // The list that was open stays open, and its name chosen: now, and again once a click that is still
        // being handled has chosen the name under the pointer.
        showOpenListName(row);
        QTimer::singleShot(0, this, [this, row] { showOpenListName(row); });
        return;
    }
    CURPLAYLIST_PATH = path;
    PLAYLIST_POS = 0;
    PLAYLISTBOX_INDEX = 0;
}

void MediaPanel::showOpenListName(int refused) {
    int open = -1;
    // The open list's name is looked for only when its file lies in the folder on view: a video
    // list stays open while the music names are shown, and then no name is found.
    if (sameFolder(QFileInfo(CURPLAYLIST_PATH).absolutePath(), G().PROGRAM_PATH + PLAYLIST_FOLDER))
        for (int i = 0; i < List4_0->count() && open < 0; ++i)
            if (List4_0->item(i)->text() == QFileInfo(CURPLAYLIST_PATH).fileName()) open = i;
    List4_0->blockSignals(true);
    if (open < 0 && refused >= 0 && refused < List4_0->count()) {
        // With no list open the refused name stays the current entry, unmarked: a box without a current
        // entry makes its first one current when it takes the keyboard again (as the refusal's message
        // closes), which would open that list, and a refused one would be said again at every close.
        List4_0->setCurrentRow(refused, QItemSelectionModel::NoUpdate);
    } else {
        List4_0->setCurrentRow(open);
    }
    // With no open list found on view, no name is marked.
    if (open < 0) List4_0->clearSelection();
    List4_0->blockSignals(false);
}

void MediaPanel::MusicVideoBtn_Click() {
    // The open list is saved first; if that fails the kind on view does not change.
    if (!saveChangedPlayList()) return;
    Globals& g = G();
    if (g.PLAYLIST_TYPE == QLatin1String("0")) {
        setPicture(MusicVideoBtn, QStringLiteral("Music.Bmp"));
        g.PLAYLIST_TYPE = QStringLiteral("1");
        PLAYLIST_FOLDER = QStringLiteral("/MusicPlayList/");
        MusicVideoBtn->setText(playListCaption(true));
    } else {
        setPicture(MusicVideoBtn, QStringLiteral("Video.Bmp"));
        g.PLAYLIST_TYPE = QStringLiteral("0");
        PLAYLIST_FOLDER = QStringLiteral("/VideoPlayList/");
        MusicVideoBtn->setText(playListCaption(false));
    }
    // Loading the names opens the first list of the new kind, so the open list changes with the
    // kind.
    LoadPlayListNames();
}

void MediaPanel::OpenVideoBtn_Click() {
    Globals& g = G();
    // The first search starts in the program folder, later ones in the folder of the file chosen
    // last.
    if (LASTMEDIA_FOLDER.isEmpty()) LASTMEDIA_FOLDER = g.PROGRAM_PATH;
    dialogs::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("Open Video File for Video Play List");
    dlg.InitDir = LASTMEDIA_FOLDER;
    dlg.DefaultExt = g.PLAYLIST_TYPE == QLatin1String("1") ? QStringLiteral("MP3") : QStringLiteral("MPG");
    dlg.Filter = OPEN_FILTER;
    if (!dlg.ShowOpen()) return;
    const QString name = dlg.FileName;
    if (name.isEmpty()) return;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // A file at the root, with its slash at 0, leaves the last folder unchanged.
    if (slash > 0) LASTMEDIA_FOLDER = name.left(slash);
    AppendPlayListEntry(name);
}

void MediaPanel::AddToVideoListBtn_Click() {
    const QString path = G().CURFILE_PATH;
    // Only the current file of a media type is added; a blank path or another type does nothing.
    if (path.trimmed().isEmpty() || !IsMediaFile(path)) return;
    AppendPlayListEntry(path);
}

void MediaPanel::AddVideoListBtn_Click() {
    if (!saveChangedPlayList()) return;
    Globals& g = G();
    // The new-name dialog is shared: the mode goes in and the name and cancel flag come back
    // through the globals.
    g.NEWLIST_MODE = QStringLiteral("M");
    bool accepted = false;
    {
        SetFavNew1 dialog(window());
        accepted = dialogs::execModal(dialog) == QDialog::Accepted;
    }
    if (!accepted || g.NEWLIST_CANCEL || g.NEWPLAYLIST_NAME.trimmed().isEmpty()) return;
    const QString name = g.NEWPLAYLIST_NAME;
    // A second list of the same name would replace the first one's file.
    bool taken = QFileInfo::exists(playListFile(name));
    for (int i = 0; i < List4_0->count() && !taken; ++i)
        taken = List4_0->item(i)->text().compare(name, Qt::CaseInsensitive) == 0;
    // QFileInfo::exists matches case exactly on a case-sensitive file system, so the folder's
    // files are compared ignoring case as well.
    const QStringList files = QDir(G().PROGRAM_PATH + PLAYLIST_FOLDER).entryList({QStringLiteral("*.PLST")}, QDir::Files);
    for (const QString& f : files)
        taken = taken || QFileInfo(f).completeBaseName().compare(name, Qt::CaseInsensitive) == 0;
    if (taken) {
        MsgBox(DUPLICATE_NAME_TEXT + name);
        return;
    }
    List4_0->blockSignals(true);
    List4_0->addItem(name);
    List4_0->blockSignals(false);
    CURPLAYLIST_PATH = QDir(g.PROGRAM_PATH + PLAYLIST_FOLDER).filePath(name);
    // Selecting the new name opens it: nothing is left unsaved, its file is missing, so it loads
    // empty and becomes the open list.
    selectName(List4_0->count() - 1);
    // A list made here has no file yet: one another copy makes under the same name is not replaced unasked.
    m_listStamp = dialogs::FileStamp::of(CURPLAYLIST_PATH + QStringLiteral(".PLST"));
    PLAYLIST_POS = 0;
    List4_1->blockSignals(true);
    List4_1->clear();
    List4_1->blockSignals(false);
    // Marked changed, so the new, empty list gets its file at the next save.
    PLAYLISTMOD_FLG = true;
}

void MediaPanel::UpVideoBtn_Click() {
    const int i = List4_1->currentRow();
    if (i <= 0) return;
    const QString a = List4_1->item(i)->text();
    List4_1->item(i)->setText(List4_1->item(i - 1)->text());
    List4_1->item(i - 1)->setText(a);
    // NOAUTOPLAY_FLG keeps the moved entry from playing as it is selected; the play position stays
    // as it was.
    NOAUTOPLAY_FLG = true;
    selectEntry(i - 1);
    NOAUTOPLAY_FLG = false;
    PLAYLISTMOD_FLG = true;
}

void MediaPanel::DownVideoBtn_Click() {
    const int i = List4_1->currentRow();
    // The last entry cannot move down, and with no entry chosen nothing moves.
    if (i < 0 || i >= List4_1->count() - 1) return;
    const QString a = List4_1->item(i)->text();
    List4_1->item(i)->setText(List4_1->item(i + 1)->text());
    List4_1->item(i + 1)->setText(a);
    NOAUTOPLAY_FLG = true;
    selectEntry(i + 1);
    NOAUTOPLAY_FLG = false;
    PLAYLISTMOD_FLG = true;
}

void MediaPanel::DeleteVideoBtn_Click() {
    NOAUTOPLAY_FLG = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{NOAUTOPLAY_FLG};
    const int nameRow = List4_0->currentRow();
    // Deleting either a list or an entry needs a list name chosen.
    if (nameRow < 0) return;
    // When the names box was used last, the chosen list's file is deleted after the user agrees.
    if (PLAYLISTBOX_INDEX == 0) {
        const QString name = List4_0->item(nameRow)->text();
        const QString file = playListFile(name);
        // Only a file in the list folder of the kind on view is removed.
        if (!sameFolder(QFileInfo(file).absolutePath(), G().PROGRAM_PATH + PLAYLIST_FOLDER)) return;
        if (!dialogs::askToReplace(QStringLiteral("Do you want to Delete - ") + dialogs::wholePath(file),
                                   dialogs::Question, APP_CAPTION))
            return;
        // A file another copy removed already leaves only the name to take away.
        if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT) {
            MsgBox(fileError(errno, file).colonText());
            return;
        }
        List4_0->blockSignals(true);
        delete List4_0->takeItem(nameRow);
        List4_0->blockSignals(false);
        List4_1->blockSignals(true);
        List4_1->clear();
        List4_1->blockSignals(false);
        // The list is gone, so nothing is left to save.
        PLAYLISTMOD_FLG = false;
        if (List4_0->count() == 0) {
            List4_0->blockSignals(true);
            List4_0->setCurrentRow(-1);
            List4_0->blockSignals(false);
            CURPLAYLIST_PATH.clear();
            return;
        }
        // The name above the deleted one is opened, or the new first name when the first was
        // deleted: deleting row 0 opens what was row 1.
        selectName(std::max(0, nameRow - 1));
        return;
    }
    const int row = List4_1->currentRow();
    if (PLAYLISTBOX_INDEX != 1 || row < 0) return;
    List4_1->blockSignals(true);
    delete List4_1->takeItem(row);
    List4_1->blockSignals(false);
    // The entry above the deleted one is chosen without playing it, and the list is written at
    // once.
    if (List4_1->count() > 0)
        selectEntry(std::max(0, row - 1));
    else {
        List4_1->blockSignals(true);
        List4_1->setCurrentRow(-1);
        List4_1->blockSignals(false);
    }
    PLAYLISTMOD_FLG = true;
    saveChangedPlayList();
}

// Without an open list nothing is added and false is returned; the message shows once per command,
// so dropping many files says it once.
bool MediaPanel::AppendPlayListEntry(const QString& path) {
    if (CURPLAYLIST_PATH.isEmpty()) {
        if (!m_noListShown) {
            m_noListShown = true;
            MsgBox(NO_LIST_TEXT);
            // Once per command: the next command may say it again.
            QTimer::singleShot(0, this, [this] { m_noListShown = false; });
        }
        return false;
    }
    insertEntry(path);
    PLAYLISTMOD_FLG = true;
    return true;
}

void MediaPanel::List4_DragDrop(const QDropEvent* e) {
    // An empty path means the drop carried nothing to add; the open Select1 window's list drag is
    // cancelled either way.
    const QString path = Select1::droppedSelectionPath(e);
    if (!path.isEmpty()) acceptDroppedPath(path);
    if (Select1* select = Select1::openWindow()) select->cancelListDrag();
}

void MediaPanel::acceptDroppedPath(const QString& path) {
    // Dropped files of other types are ignored.
    if (IsMediaFile(path)) AppendPlayListEntry(path);
}

} // namespace kv
