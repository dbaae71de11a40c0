#include "platform/media/cdaudio.h"

#include "platform/media/mediaplayer.h"
#include "platform/files/userfile.h"
#include "platform/files/shownname.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace kv {

namespace {

// The maker is shared by every CdAudio. While it is empty, drive() makes a GStreamerCdDrive.
CdAudio::DriveMaker& driveMaker() {
    static CdAudio::DriveMaker maker;
    return maker;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

GStreamerCdDrive::GStreamerCdDrive() = default;

GStreamerCdDrive::~GStreamerCdDrive() {
    closeAll();
}

QWidget* GStreamerCdDrive::window() const {
    return m_window;
}

void GStreamerCdDrive::setDeviceType(const QString& type) {
    m_type = type;
}

// The window is deleted from the event loop, and the player, its child, goes with it. The QPointer
// members clear themselves, and the track returns to 0, so an audio Play before the next Open
// plays nothing.
void GStreamerCdDrive::closeAll() {
    if (m_window) m_window->deleteLater();
    m_window = nullptr;
    m_player = nullptr;
    m_track = 0;
}

void GStreamerCdDrive::command(const QString& command, const QString& file) {
    // The type is compared case-insensitively: "dat" and "DAT" both pick the video-CD path.
    const bool dat = m_type.compare(QLatin1String("DAT"), Qt::CaseInsensitive) == 0;
    if (command == QLatin1String("Close")) {
        closeAll();
        return;
    }
    if (command == QLatin1String("Open")) {
        m_track = 1;
        return;
    }
    if (command == QLatin1String("Next")) {
        ++m_track;
        return;
    }
    if (command == QLatin1String("Stop")) {
        if (m_player) m_player->stop();
        return;
    }
    // Any command other than the five named ones is ignored.
    if (command != QLatin1String("Play")) return;
    // The window and player are built once and reused by every later Play until Close drops them.
    if (!m_player) {
        // One small top-level window of the device's own; for audio tracks it stays hidden.
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("CdVideoWindow"));
        window->setWindowTitle(dat ? shownname::escaped(QFileInfo(file).fileName())
                                   : QStringLiteral("CD Audio"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* player = new MediaPlayer(window);
        player->setDesignSize(QSize(320, 240));
        layout->addWidget(player);
        m_window = window;
        m_player = player;
        if (dat) {
            // The window appears once the media has loaded (or failed), at the video's size.
            QObject::connect(player, &MediaPlayer::playStateChange, window, [window, player](int, int s) {
                // The first state after loading, whether playing, stopped or failed, shows the
                // window once. It takes the size the player already gave itself from its design
                // size or the video's size.
                if (s == MEDIA_LOADING || window->isVisible()) return;
                window->resize(player->size());
                window->show();
            });
            QObject::connect(player, &MediaPlayer::sizeChangedByPlayer, window,
                             [window, player] { window->resize(player->size()); });
        }
    }
    if (dat) {
        m_player->setFileName(file);
    } else {
        if (m_track < 1) return;
        m_player->setFileName(QStringLiteral("cdda://%1").arg(m_track));
    }
    m_player->play();
}

// ---------------------------------------------------------------------------------------------------

void CdAudio::setDriveMaker(DriveMaker maker) {
    driveMaker() = std::move(maker);
}

CdAudio::CdAudio(QObject* parent) : QObject(parent) {}

CdAudio::~CdAudio() = default;

CdDrive& CdAudio::drive() {
    // The maker is consulted only when the drive is first needed, so a later setDriveMaker leaves
    // an existing device's drive alone.
    if (!m_drive) m_drive = driveMaker() ? driveMaker()() : std::make_unique<GStreamerCdDrive>();
    return *m_drive;
}

void CdAudio::setDeviceType(const QString& type) {
    m_type = type;
    // Asking for the drive here creates it if needed, so the type reaches the drive before any
    // command.
    drive().setDeviceType(type);
}

void CdAudio::setCommand(const QString& command) {
    drive().command(command, FileName);
}

// ---------------------------------------------------------------------------------------------------

namespace media {

int cdaTrackNumber(const QString& path) {
    // Only a regular file is read: a FIFO named "Track01.cda" would hold the window in open().
    QFile f;
    if (userfile::openForReading(f, path) == userfile::Opened::Ok) {
        // 44 bytes cover the RIFF header. Only the first 24 are needed, and a shorter read falls
        // through to the name check.
        const QByteArray head = f.read(44);
        // RIFF, size, "CDDA", "fmt ", chunk size, then a 16-bit version and the 16-bit track number.
        if (head.size() >= 24 && head.startsWith("RIFF") && head.mid(8, 4) == "CDDA" && head.mid(12, 4) == "fmt ") {
            // The track is read little-endian from bytes 22 and 23, so bytes 0x05 0x00 give 5.
            // Only 1 to 99 is accepted; anything else falls back to the name.
            const int track = quint8(head[22]) | (quint8(head[23]) << 8);
            if (track > 0 && track < 100) return track;
        }
    }
    // "Track07" gives 7 and "track 12" gives 12. "Track00" matches as 0 and is refused, and
    // "Track100" does not match at all. Only the last suffix is stripped from the name before
    // matching.
    static const QRegularExpression name(QStringLiteral("^track\\s*0*(\\d{1,2})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = name.match(QFileInfo(path).completeBaseName());
    if (m.hasMatch()) {
        const int track = m.captured(1).toInt();
        if (track > 0) return track;
    }
    return 0;
}

} // namespace media

} // namespace kv
