// The MultiMedia tab: the player's play lists.
#pragma once

#include <QString>
#include <QWidget>

class QListWidget;

namespace kv {

class MediaPanel : public QWidget {
    Q_OBJECT
public:
    explicit MediaPanel(QWidget* parent = nullptr);

    QListWidget* List4_0; // play-list names ("List4(0)")
    QListWidget* List4_1; // files of the open play list ("List4(1)"), kept sorted

    // Tab state
    QString CURMEDIA_FILE;
    QString LASTMEDIA_FOLDER;
    bool PLAYLISTMOD_FLG = false;
    bool MEDIACONTROLS_FLG = false;
    bool MEDIASTATUS_FLG = false;
    bool NOAUTOPLAY_FLG = false;
    int PLAYLIST_POS = 0;
    bool MINPLAYLIST_FLG = false;
    int PLAYLISTBOX_INDEX = 0;
    QString CURPLAYLIST_PATH; // without ".PLST"
    QString PLAYLIST_FOLDER = QStringLiteral("/VideoPlayList/");

    // Start values of the tab's own state.
    void InitFormVariables();
    // Lists the play lists of PLAYLIST_FOLDER and opens the first one.
    void LoadPlayListNames();
    // Writes the open play list, one path a line, and clears PLAYLISTMOD_FLG.
    void SavePlayList(const QString& path);

private:
    void openPlayList(int index);
};

} // namespace kv
