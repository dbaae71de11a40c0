// The CD device: audio tracks of the drive ("CDAudio", through GStreamer's cdda://) and video-CD files
// ("DAT", an MPEG-1 file shown in a small window of the device's own). Driven like a command-string
// device: a device type, then "Open", "Next", "Play", "Stop" and "Close". Tests use a recording drive,
// as no CD drive exists where they run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace kv {

class MediaPlayer;

// What the device asks of the drive.
class CdDrive {
  public:
    virtual ~CdDrive() = default;
    virtual void setDeviceType(const QString& type) = 0;
    // "Open", "Next", "Play", "Stop" or "Close"; `file` is the device's file name (for "DAT").
    virtual void command(const QString& command, const QString& file) = 0;
};

// The drive double: records the device type it is given and each command, in order.
class RecordingCdDrive : public CdDrive {
  public:
    void setDeviceType(const QString& type) override { log << type; }
    void command(const QString& command, const QString& file) override {
        log << command;
        lastFile = file;
    }
    QStringList log;
    QString lastFile;
};

// The GStreamer drive: "CDAudio" plays track n of the current disc as cdda://n (Open is track 1, each
// Next one track on); "DAT" plays the file in a small window that opens once the media has loaded.
class GStreamerCdDrive : public CdDrive {
  public:
    GStreamerCdDrive();
    ~GStreamerCdDrive() override;
    void setDeviceType(const QString& type) override;
    void command(const QString& command, const QString& file) override;
    int track() const { return m_track; }
    // The video-CD window while it is open (for tests and the caller's checks).
    QWidget* window() const;

  private:
    void closeAll();

    QString m_type;
    int m_track = 0;
    QPointer<QWidget> m_window;
    QPointer<MediaPlayer> m_player;
};

class CdAudio : public QObject {
    Q_OBJECT
  public:
    explicit CdAudio(QObject* parent = nullptr);
    ~CdAudio() override;

    // Tests install a maker of doubles for every device made afterwards; empty restores GStreamer's.
    using DriveMaker = std::function<std::unique_ptr<CdDrive>()>;
    static void setDriveMaker(DriveMaker maker);

    QString DeviceType() const { return m_type; }
    void setDeviceType(const QString& type);
    QString FileName;
    // Command settings of the device. Commands always run to their end here, unshared and unnotified;
    // the two switches change nothing.
    bool Notify = false;
    bool Wait = true;
    bool Shareable = false;
    bool UpdateEnabled = false;
    bool AutoEnable = false;

    // Executes one command string ("Open", "Next", "Play", "Stop", "Close").
    void setCommand(const QString& command);

    // The drive, made on first use.
    CdDrive& drive();

  private:
    QString m_type;
    std::unique_ptr<CdDrive> m_drive;
};

namespace media {

// The track a ".CDA" file names: its RIFF "CDDA" header's track, else a "TrackNN" name; 0 when neither.
int cdaTrackNumber(const QString& path);

} // namespace media

} // namespace kv
