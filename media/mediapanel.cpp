#include "media/mediapanel.h"

#include "platform/designform.h"
#include "platform/textfile.h"
#include "shell/globals.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QListWidget>
#include <QToolButton>

namespace kv {

using design::captioned;
using design::iconButton;
using design::make;

MediaPanel::MediaPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(0)"));
    setFont(design::designFont());
    SSFrame2 = make<StyledFrame>(this, QStringLiteral("SSFrame2"), 180, 180, 7845, 5685);
    MediaPlayer1 = make<QFrame>(SSFrame2, QStringLiteral("MediaPlayer1"), 135, 90, 3585, 3675);
    MediaPlayer1->setFrameShape(QFrame::StyledPanel);
    MediaPlayer1->setFrameShadow(QFrame::Sunken);
    MediaPlayer1->setAutoFillBackground(true);
    {
        QPalette pal = MediaPlayer1->palette();
        pal.setColor(QPalette::Window, Qt::black);
        MediaPlayer1->setPalette(pal);
    }

    Frame3 = make<GradientPanel>(SSFrame2, QStringLiteral("Frame3"), 3960, 45, PANEL_WIDTH, PANEL_HEIGHT);
    Frame3->setToolTip(QStringLiteral("Click Play List or Double Click Video File to Play"));
    MusicVideoBtn = captioned<TextButton>(Frame3, QStringLiteral("MusicVideoBtn"), 360, 0, 2985, 285,
                                          playListCaption(false),
                                          QStringLiteral("Switch between Video and Music Play Lists"));
    List4_0 = make<QListWidget>(Frame3, QStringLiteral("List4(0)"), 225, 270, 3270, 1035);
    List4_1 = make<QListWidget>(Frame3, QStringLiteral("List4(1)"), 225, 1350, 3270, 2595);
    List4_1->setSortingEnabled(true);
    AddVideoListBtn = iconButton(Frame3, QStringLiteral("AddVideoListBtn"), 240, 4200, 405, 405,
                                 QStringLiteral("Create a New Play List"), QStringLiteral("+"));
    SelectMPlayList = iconButton(
        Frame3, QStringLiteral("SelectMPlayList"), 1440, 4200, 405, 405,
        QStringLiteral("Select Multimedia Files in a batch for Multimedia Player, Slide Show, etc."),
        QStringLiteral("S"), QStringLiteral("MediaSelect.png"));
    MinVideoBtn = iconButton(Frame3, QStringLiteral("MinVideoBtn"), 3105, 4200, 405, 405,
                             QStringLiteral("Minimize Play List on Screen"), QStringLiteral("_"));

    CHKVIDEOLOOP = make<StyledCheckBox>(SSFrame2, QStringLiteral("CHKVIDEOLOOP"), 135, 5220, 2715, 285);
    CHKVIDEOLOOP->setText(QStringLiteral("Play Continous Loop"));
    CHKVIDEOLOOP->setToolTip(
        QStringLiteral("Replay current Video or if Playing Entire Play List then restart at "
                       "beginning of Play List when finished"));
    CHKVIDEOPLAYLIST =
        make<StyledCheckBox>(SSFrame2, QStringLiteral("CHKVIDEOPLAYLIST"), 2925, 5220, 2490, 285);
    CHKVIDEOPLAYLIST->setText(QStringLiteral("Play Entire Play List"));
    CHKVIDEOPLAYLIST->setToolTip(QStringLiteral("Play all Videos on the Entire Play List in Order"));

    connect(List4_0, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) openPlayList(row);
    });
    connect(MinVideoBtn, &QToolButton::clicked, this, &MediaPanel::minVideoClicked);
}

QString MediaPanel::playListCaption(bool music) {
    return music ? QStringLiteral(" - Music Play Lists - ") : QStringLiteral(" - Video Play Lists - ");
}

bool MediaPanel::showsMusicLists() const {
    return PLAYLIST_FOLDER.compare(QLatin1String("/MusicPlayList/"), Qt::CaseInsensitive) == 0;
}

void MediaPanel::InitFormVariables() {
    CURMEDIA_FILE.clear();
    LASTMEDIA_FOLDER.clear();
    PLAYLISTMOD_FLG = false;
    MEDIACONTROLS_FLG = false;
    MEDIASTATUS_FLG = false;
    NOAUTOPLAY_FLG = false;
    PLAYLIST_POS = 0;
}

void MediaPanel::LoadPlayListNames() {
    const QString folder = G().PROGRAM_PATH + PLAYLIST_FOLDER;
    List4_0->blockSignals(true);
    List4_0->clear();
    List4_0->blockSignals(false);
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.PLST")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        List4_0->addItem(QFileInfo(f).completeBaseName());
    if (List4_0->count() > 0) {
        CURPLAYLIST_PATH = folder + List4_0->item(0)->text();
        List4_0->setCurrentRow(0);
    }
}

void MediaPanel::openPlayList(int index) {
    PLAYLISTBOX_INDEX = index;
    CURPLAYLIST_PATH = G().PROGRAM_PATH + PLAYLIST_FOLDER + List4_0->item(index)->text();
    List4_1->clear();
    try {
        for (const QString& line : textfile::readLines(CURPLAYLIST_PATH + QStringLiteral(".PLST")))
            if (!line.trimmed().isEmpty()) List4_1->addItem(line);
    } catch (const KvError&) {
        // A missing or unreadable play list shows empty.
    }
}

void MediaPanel::AppendPlayListEntry(const QString& path) {
    List4_1->addItem(path);
    PLAYLISTMOD_FLG = true;
}

void MediaPanel::SavePlayList(const QString& path) {
    QStringList lines;
    for (int i = 0; i < List4_1->count(); ++i)
        lines << List4_1->item(i)->text();
    textfile::writeLines(path, lines);
    PLAYLISTMOD_FLG = false;
}

void MediaPanel::togglePlayListFold(const QRect& tabPanel) {
    const QRect at = design::twipsRect(Frame3);
    if (!MINPLAYLIST_FLG) {
        // The corner button: the fold button alone, near the right edge of the tab.
        design::place(Frame3, tabPanel.left() + tabPanel.width() - 950, tabPanel.top() + 100, FOLDED_SIZE,
                      FOLDED_SIZE);
        design::place(MinVideoBtn, 7, 7, 405, 405);
        List4_0->hide();
        MinVideoBtn->setToolTip(QStringLiteral("Enlarge Video Play List on Screen"));
        MINPLAYLIST_FLG = true;
    } else {
        design::place(Frame3, at.left(), at.top(), PANEL_WIDTH, PANEL_HEIGHT);
        design::place(MinVideoBtn, 3105, 4200, 405, 405);
        List4_0->show();
        MinVideoBtn->setToolTip(QStringLiteral("Minimize Play List on Screen"));
        MINPLAYLIST_FLG = false;
    }
}

} // namespace kv
