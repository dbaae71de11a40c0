// The MultiMedia tab: the player's frame, the play-list panel and the player's check boxes.
#pragma once

#include "platform/styledwidgets.h"

#include <QRect>
#include <QString>

class QFrame;
class QListWidget;
class QToolButton;

namespace kv {

class MediaPanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit MediaPanel(QWidget* parent = nullptr);

    StyledFrame* SSFrame2;        // frame around the player, the play-list panel and the check boxes
    QFrame* MediaPlayer1;         // the player's area
    GradientPanel* Frame3;        // the play-list panel
    TextButton* MusicVideoBtn;    // caption bar of the play-list panel: video or music lists
    QListWidget* List4_0;         // play-list names ("List4(0)")
    QListWidget* List4_1;         // files of the open play list ("List4(1)"), kept sorted
    QToolButton* AddVideoListBtn; // new play list
    QToolButton* SelectMPlayList; // files from the selection window
    QToolButton* MinVideoBtn;     // folds and unfolds the play-list panel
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

    // The caption of the play-list panel for the kind of list shown.
    static QString playListCaption(bool music);
    // True while the panel shows the music play lists.
    bool showsMusicLists() const;

    // Start values of the tab's own state.
    void InitFormVariables();
    // Lists the play lists of PLAYLIST_FOLDER and opens the first one.
    void LoadPlayListNames();
    // Adds a path to the open play list (kept sorted) and marks the play list changed, so it is saved.
    void AppendPlayListEntry(const QString& path);
    // Writes the open play list, one path a line, and clears PLAYLISTMOD_FLG.
    void SavePlayList(const QString& path);
    // Folds the open panel into its corner button near the right edge of the tab panel (given in twips, in
    // the coordinates the layout uses), or opens the folded panel to its full size again.
    void togglePlayListFold(const QRect& tabPanel);

  signals:
    // The fold button was pressed.
    void minVideoClicked();

  private:
    void openPlayList(int index);
};

} // namespace kv
