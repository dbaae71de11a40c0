// The full-screen slide-show window: plays a saved show (pictures with their effects and frame, and its
// music), a chosen show file, or the pictures of the explorer's folder. A timer state machine: the window
// stays responsive while a picture paints and while it waits.
#pragma once

#include "media/slideshowfile.h"
#include "platform/media/slideeffects.h"

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <memory>

class QTimer;

namespace kv {

// What the runner needs of a media player: the media layer's player, or a test's double. Play states:
// 0 stopped, 1 paused, 2 playing, 6 closed (0 and 6 are free for the next song).
class ShowMusic {
  public:
    virtual ~ShowMusic() = default;
    virtual void setEnabled(bool on) = 0;
    virtual void setFileName(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setVisible(bool on) = 0;
    virtual int playState() const = 0;

    // Set by the runner: the song handed over last cannot be played. The player says so after play() (or
    // while the file is handed over), with its reason.
    std::function<void(const QString& reason)> failed;
};

class SLSRun1 : public QDialog, public SlideShowSettings {
    Q_OBJECT
  public:
    struct Start {
        QString showFile;      // CURSLIDESHOW_FILE, read when SLSCREATE_FLG is set
        QString folder;        // the explorer's folder, shown when SLSFOLDER_FLG is set
        std::function<void(bool)> setToolsEnabled; // the three slide-show tools
    };
    explicit SLSRun1(Start start, QWidget* parent = nullptr);
    ~SLSRun1() override;

    // The player the runner's music goes to; set before a runner is made. Null gives the program's media
    // player (hidden).
    static std::function<std::unique_ptr<ShowMusic>()>& musicFactory();
    // The window shown now, or null.
    static SLSRun1* instance();

    slidefx::EffectView* Image1;
    QTimer* Timer1;
    ShowMusic* MediaPlayer1;

    QString SHOWFILE_PATH;
    QStringList SLIDE_PICTURES;
    int LASTPICT_INDEX = 0;
    QStringList SLIDE_MUSIC;
    int MUSIC_POS = 0;
    bool STOPSHOW_FLG = false;
    bool SHOWACTIVATE_FLG = false;
    static constexpr int MAX_PICTURES = 1501, MAX_SONGS = 301;

    // The clock of the waits and the painting; tests give their own and call tick() themselves.
    void setClock(slidefx::Clock clock);
    void setTimerDriven(bool on);

    void Form_Load();
    void Form_Activate();
    void Timer1_Timer(); // the show's start
    void tick();         // one step of the running show
    void HandleShowKey(int code);
    // The music reports that its song cannot be played: the show says so and ends.
    void MediaPlayer1_Failed(const QString& reason);
    // Ends the show at once (the main window is closing).
    void EndShow();
    void SetShowDefaults();
    bool ReadShowFile();
    void ListFolderPictures();
    bool ChooseShowFile();
    void Form_Unload();

    enum class State { Loading, Painting, Waiting, Closed };
    State state() const { return m_state; }
    int currentPicture() const { return m_index; }
    // A picture is being decoded ahead (or waits decoded for its turn).
    bool decodingAhead(int index) const { return m_decoded.count(index) > 0; }
    // For tests: runs on the worker before each picture decoded ahead.
    static std::function<void()>& decodeHook();
    // The milliseconds the current picture waits for (held to 1 .. 30 seconds).
    int waitMs() const;

  signals:
    void pictureShown(int index, const QString& path);

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

  private:
    void showPicture();
    void afterPaint();
    bool startMusic(); // false when the show has ended
    void songCannotPlay(const QString& reason);
    // A box over the show: no step, painting or wait runs until it is answered.
    int holdForMessage(const QString& text, int style, const QString& title);
    void PaintSlide();
    void Image1_PaintNotify(int pass, int phase);
    void decodeAhead(int index);
    void finish();
    QSize slideSize() const;

    Start m_start;
    std::unique_ptr<ShowMusic> m_music;
    slidefx::Clock m_clock;
    bool m_timerDriven = true;
    QTimer* m_stepTimer;
    State m_state = State::Loading;
    int m_index = 0;
    qint64 m_waitUntil = 0;
    int m_holding = 0;          // boxes open over the show
    QString m_song;             // the song handed to the music last, until it fails or the show ends
    bool m_handingSong = false; // inside the hand-over of a song
    bool m_songFailedAtOnce = false;
    QString m_songFailure;
    // Pictures decoded ahead at the slide's size: the picture, or the imaging error number.
    std::map<int, QFuture<std::pair<QImage, int>>> m_decoded;
};

} // namespace kv
