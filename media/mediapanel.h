// The MultiMedia tab: the player, the CD device, the play-list panel and the player's check boxes.
#pragma once

#include "media/mediafiles.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/styledwidgets.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QDropEvent;
class QListWidget;
class QToolButton;

namespace kv {

class CdAudio;
class Kolvanex1;
class MediaPlayer;

namespace media {

// The order of the entries: case ignored.
bool lessIgnoringCase(const QString& a, const QString& b);
// The entries of a list file as the entries box shows them: every line that is not blank, sorted (equal
// ones in file order). Throws KvError as textfile::readLines does (53; 7 over 64 MB or 100,000 lines; 75 for a
// FIFO).
QStringList playListEntries(const QString& path);
// The message of a list file that could not be written.
QString playListWriteErrorText(int number, const QString& description, const QString& path);
// The player's line for a play-list entry that could not be played and was passed over.
QString skippedEntryText(const QString& path, const QString& reason);

} // namespace media

class MediaPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit MediaPanel(QWidget* parent = nullptr);

    StyledFrame* SSFrame2;        // frame around the player, the play-list panel and the check boxes
    MediaPlayer* MediaPlayer1;    // the player
    CdAudio* MMControl1;          // CD tracks and video-CD files; never visible
    GradientPanel* Frame3;        // the play-list panel
    TextButton* MusicVideoBtn;    // caption bar of the play-list panel: video or music lists
    QListWidget* List4_0;         // play-list names ("List4(0)")
    QListWidget* List4_1;         // files of the open play list ("List4(1)"), kept sorted
    QToolButton* AddVideoListBtn; // new play list
    QToolButton* AddToVideoListBtn;
    QToolButton* OpenVideoBtn;
    QToolButton* SelectMPlayList; // files from the selection window
    QToolButton* UpVideoBtn;
    QToolButton* DownVideoBtn;
    QToolButton* DeleteVideoBtn;
    QToolButton* MinVideoBtn; // folds and unfolds the play-list panel
    StyledCheckBox* CHKVIDEOLOOP;
    StyledCheckBox* CHKVIDEOPLAYLIST;

    // Tab state
    QString CURMEDIA_FILE;
    QString LASTMEDIA_FOLDER;
    bool PLAYLISTMOD_FLG = false;
    bool MEDIACONTROLS_FLG = false;
    bool MEDIASTATUS_FLG = false;
    bool NOAUTOPLAY_FLG = false;
    int PLAYLIST_POS = 0;
    bool MINPLAYLIST_FLG = false; // the play-list panel is folded into its corner button
    int PLAYLISTBOX_INDEX = 0;
    QString CURPLAYLIST_PATH; // without ".PLST"
    QString PLAYLIST_FOLDER = QStringLiteral("/VideoPlayList/");

    // The play-list panel's full size and its folded size (twips).
    static constexpr int PANEL_WIDTH = 3750;
    static constexpr int PANEL_HEIGHT = 4840;
    static constexpr int FOLDED_SIZE = 420;
    // The player's size as designed (twips).
    static constexpr int PLAYER_WIDTH = 3585;
    static constexpr int PLAYER_HEIGHT = 3675;
    // Help topics: the tab, the names box, the entries box.
    static constexpr int HELP_TOPIC = 240;
    static constexpr int HELP_TOPIC_NAMES = 241;
    static constexpr int HELP_TOPIC_ENTRIES = 242;

    static inline const QString NO_LIST_TEXT = QStringLiteral("Create or Select a Play List before adding Files");
    static inline const QString DUPLICATE_NAME_TEXT =
        QStringLiteral("A Play List with this Name already exists - ");

    // The caption of the play-list panel for the kind of list shown.
    static QString playListCaption(bool music);
    // True while the panel shows the music play lists.
    bool showsMusicLists() const;

    // Start values of the tab's own state.
    void InitFormVariables();

    // --- The player ---
    void LoadMediaFile(const QString& WrkFilePath);
    void PlayMedia();
    void StartMediaPlayback();
    void StopMedia();
    void PauseMedia();
    void ToggleMediaControls();
    void ToggleMediaStatusBar();
    void HideMediaControls();
    // The close tool: no file in the player, the controls hidden.
    void CloseMedia();
    void PlayMciDevice(const QString& path);
    void StopMciDevice();
    void ShowMediaHelp();
    // Click and double-click on box 0 (names) or 1 (entries) of List4.
    void List4_Click(int index);
    void List4_DblClick(int index);
    void MediaPlayer1_PlayStateChange(int oldState, int newState);
    void MediaPlayer1_EndOfStream();
    void MediaPlayer1_Failed();
    // Folds the open panel into its corner button near the right edge of the tab panel (given in twips, in
    // the coordinates the layout uses), or opens the folded panel to its full size again. Returns the growth
    // the window needs for the opened panel (twips; 0 when none).
    QSize togglePlayListFold(const QRect& tabPanel, int windowWidth);

    // --- The play lists ---
    // The list file of a name in the kind on view.
    QString playListFile(const QString& name) const;
    // Writes the entries, one a line, and clears PLAYLISTMOD_FLG. Throws KvError when it cannot be written
    // or the path is not in a play-list folder.
    void SavePlayList(const QString& path);
    // Writes the open list when it has changes; a failure shows its message and gives false. A list file
    // another copy changed since it was read here is replaced only when the user answers Yes; No keeps the
    // file and shows what it holds.
    bool saveChangedPlayList();
    // Shows the list file's entries and clears PLAYLISTMOD_FLG; a file that cannot be read is said in a
    // message and changes nothing (false).
    bool LoadPlayList(const QString& path);
    // Lists the play lists of PLAYLIST_FOLDER and opens the first one.
    void LoadPlayListNames();
    void MusicVideoBtn_Click();
    void OpenVideoBtn_Click();
    void AddToVideoListBtn_Click();
    void AddVideoListBtn_Click();
    void UpVideoBtn_Click();
    void DownVideoBtn_Click();
    void DeleteVideoBtn_Click();
    // Adds a path to the open play list (kept sorted) and marks it changed; with no list open, adds
    // nothing and says so once per command. False when nothing was added.
    bool AppendPlayListEntry(const QString& path);
    // The open list's file as it was when read or written here.
    dialogs::FileStamp m_listStamp;
    // A drop on either box: only a media file from the selection window's list is added.
    void List4_DragDrop(const QDropEvent* e);
    void acceptDroppedPath(const QString& path);
    // Selections by code: the click handler runs before they return, as a click's would.
    void selectName(int row);
    void selectEntry(int row);
    QStringList entries() const;

  signals:
    // The fold button was pressed.
    void minVideoClicked();

  public:
    // Grows the main window by twips, as far as the screen allows.
    void growWindow(int dwTwips, int dhTwips);

  private:
    // Lines of the entries the list passed over, the newest last, shown in the player until the user
    // chooses a file again.
    static constexpr int MAX_SKIPPED_SHOWN = 4;
    QStringList m_skipped;
    bool m_stepping = false; // inside the list's end-of-media step
    void clearSkipped();
    int m_failedInARow = 0; // play-list entries that failed one after another
    bool m_listStopped = false; // Stop was asked: a list skipping unplayable entries goes no further
    // An entry chosen by hand that the player holds becomes the run's place, so the run goes on after it
    // and a failure of it is passed over like any other.
    void followChosenEntry();
    Kolvanex1* mainWindow() const;
    void openSelectedList();
    // Chooses the open list's name in the names box (none when it is not there; with none open, the refused
    // row `refused` stays current without being chosen).
    void showOpenListName(int refused = -1);
    void insertEntry(const QString& path);
    void redrawPanel();
    bool m_noListShown = false;
    int m_rowAtPress[2] = {-1, -1};
};

} // namespace kv
