#include "media/mediapanel.h"

#include "platform/textfile.h"
#include "shell/globals.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>

namespace kv {

MediaPanel::MediaPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(0)"));
    List4_0 = new QListWidget(this);
    List4_0->setObjectName(QStringLiteral("List4(0)"));
    List4_1 = new QListWidget(this);
    List4_1->setObjectName(QStringLiteral("List4(1)"));
    List4_1->setSortingEnabled(true);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(List4_0, 1);
    lay->addWidget(List4_1, 2);
    connect(List4_0, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) openPlayList(row);
    });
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
    for (const QString& f : files) List4_0->addItem(QFileInfo(f).completeBaseName());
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

void MediaPanel::SavePlayList(const QString& path) {
    QStringList lines;
    for (int i = 0; i < List4_1->count(); ++i) lines << List4_1->item(i)->text();
    textfile::writeLines(path, lines);
    PLAYLISTMOD_FLG = false;
}

} // namespace kv
