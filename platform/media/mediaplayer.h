// The program's media player: one sound or video file (or an .M3U/.ASX list played as one file) with its
// own controls and status line. A plain widget: it needs no tab around it and may stay hidden while it
// plays music. The decoder behind it (Qt Multimedia on GStreamer) is made on first use; tests put a
// recording double in its place and raise its events by hand.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace kv {

// The play states the player reports.
enum MediaPlayState : int {
    MEDIA_STOPPED = 0,
    MEDIA_PAUSED = 1,
    MEDIA_PLAYING = 2,
    MEDIA_LOADING = 3,
    MEDIA_NOFILE = 6,
};

// What the player asks of a decoder. Signals may arrive from inside the decoder's own call chain; the
// player takes them queued.
class MediaBackend : public QObject {
    Q_OBJECT
  public:
    // A local file or an http(s) address; "" drops the current source.
    virtual void setSource(const QString& pathOrUrl) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual void setVolume(float volume) = 0; // 0 .. 1
    // Makes the widget the decoder shows its pictures in, as a child of `parent`; null when it shows none.
    virtual QWidget* createScreen(QWidget* parent) = 0;

  signals:
    void stateChanged(int state); // MEDIA_STOPPED, MEDIA_PAUSED, MEDIA_PLAYING or MEDIA_LOADING
    void endOfMedia();
    void errorOccurred(const QString& text);
    void videoSizeChanged(const QSize& size); // the video's natural size in pixels
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
};

// The Qt Multimedia decoder (QMediaPlayer, QAudioOutput, a QVideoWidget's sink).
std::unique_ptr<MediaBackend> makeQtMediaBackend(QObject* parent);

// A decoder double for tests: records each call and lets the test raise the events.
class RecordingMediaBackend : public MediaBackend {
    Q_OBJECT
  public:
    void setSource(const QString& pathOrUrl) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    void setVolume(float volume) override;
    QWidget* createScreen(QWidget* parent) override;

    // "source <path>", "play", "pause", "stop", "position <ms>"; volume and output are not recorded.
    QStringList calls;
    QString source;

    void raiseState(int state) { emit stateChanged(state); }
    void raiseEnd() { emit endOfMedia(); }
    void raiseError(const QString& text) { emit errorOccurred(text); }
    void raiseVideoSize(const QSize& size) { emit videoSizeChanged(size); }
};

namespace media {

// The player's reason when the machine has no sound output (the file itself may be sound).
QString noSoundOutputText();
// True for the extensions the player expands itself (".M3U", ".ASX").
bool isPlayListFile(const QString& path);
// The files a list names, in order: M3U lines that are not "#" comments, relative to the list's folder;
// ASX "ref href" entries. Only local files and http(s) addresses are taken; nested lists are skipped.
// Any other path is itself the one item. An unreadable list gives no item; one refused as too long (more
// than textfile::MAX_TEXT_FILE_LINES lines or entries, or too many bytes) also puts its message in `refusal`.
QStringList expandPlayList(const QString& path, QString* refusal = nullptr);

} // namespace media

class MediaPlayer : public QWidget {
    Q_OBJECT
  public:
    explicit MediaPlayer(QWidget* parent = nullptr);
    ~MediaPlayer() override;

    // Tests install a maker of doubles for every player made afterwards; an empty maker restores Qt's.
    using BackendMaker = std::function<std::unique_ptr<MediaBackend>(QObject* parent)>;
    static void setBackendMaker(BackendMaker maker);

    // The four parts of the controls group, shown under the picture.
    enum ControlPart { TransportButtons = 0, PositionBar = 1, VolumeBar = 2, TimeDisplay = 3 };

    // The file (or list) the player holds; "" closes it. Setting the name it already holds changes nothing.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& name);
    // Starts or resumes; a player that is playing goes on, one that reached the end starts from the
    // beginning (of a list: from its first file).
    void play();
    void pause();
    void stop();

    int playState() const { return m_state; }
    // The decoder's message about the file that could not be opened or played; "" otherwise.
    QString errorText() const { return m_errorText; }
    // A line kept under the picture whatever file is set (a file a list passed over, say); "" hides it.
    void setNotice(const QString& text);
    QString notice() const;
    // The file of an expanded list that is playing (the file itself otherwise).
    QString currentItem() const;
    QStringList items() const { return m_items; }

    void setControlVisible(ControlPart part, bool on);
    bool controlVisible(ControlPart part) const;
    // All four parts together.
    void setControlsVisible(bool on);
    void setStatusBarVisible(bool on);
    bool statusBarVisible() const;
    // The text of the status line.
    QString statusText() const;

    // The size the player keeps for sound (and before any video size is known), in pixels.
    void setDesignSize(const QSize& size);
    QSize designSize() const { return m_designSize; }
    // The video's natural size, or an empty size for sound.
    QSize videoSize() const { return m_videoSize; }

    // The decoder, made now if it does not exist yet.
    MediaBackend& backend();
    bool hasBackend() const { return m_backend != nullptr; }

  signals:
    // Raised from the event loop, never inside the decoder's own signal.
    void playStateChange(int oldState, int newState);
    void endOfMedia();
    // The file could not be played (missing, unreadable); its reason is errorText().
    void mediaFailed();
    // Stop or Play was asked (a button of the player's or a call), before the player acts on it.
    void stopAsked();
    void playAsked();
    // The player changed its own size to fit a video (or back to its design size).
    void sizeChangedByPlayer();

  private:
    void onBackendState(int state);
    void onBackendEnd();
    void onBackendError(const QString& text);
    void showError(const QString& text); // shown in the player, stopped; no notice
    void onVideoSize(const QSize& size);
    void onPosition(qint64 ms);
    void onDuration(qint64 ms);
    void setState(int state);
    // Every source given to the decoder counts up m_sourceSerial, which dates the decoder's reports.
    void setSource(const QString& pathOrUrl);
    void postError(quint64 source, const QString& text);
    void startItem(int index);
    void fitToContent();
    void updateStatus();

    std::unique_ptr<MediaBackend> m_backend;
    QString m_fileName;
    QStringList m_items;
    int m_index = 0;
    quint64 m_sourceSerial = 0;
    quint64 m_failedSource = 0; // the source whose failure was reported
    int m_state = MEDIA_NOFILE;
    bool m_ended = false;
    bool m_wantPlay = false;
    QString m_errorText;
    QSize m_designSize;
    QSize m_videoSize;
    qint64 m_duration = 0;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_screenArea = nullptr; // black area; holds the video screen and the error text
    QPointer<QWidget> m_screen;      // the decoder's video widget, made with the decoder
    QLabel* m_errorLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QWidget* m_transport = nullptr;
    QToolButton* m_playBtn = nullptr;
    QToolButton* m_pauseBtn = nullptr;
    QToolButton* m_stopBtn = nullptr;
    QSlider* m_position = nullptr;
    QWidget* m_volumeRow = nullptr;
    QSlider* m_volume = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_status = nullptr;
    bool m_seeking = false;
};

} // namespace kv
