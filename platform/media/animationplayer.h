// Plays the frames of an animation held by an ImagingBitmap (the pages of an all-pages load), each for
// its own delay. A change of the picture from elsewhere stops it and keeps the frame then shown as the
// picture.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace kv {

class ImagingBitmap;

class AnimationPlayer : public QObject {
    Q_OBJECT
  public:
    explicit AnimationPlayer(ImagingBitmap& bitmap, QObject* parent = nullptr);
    ~AnimationPlayer() override;

    // Milliseconds of a steady clock; tests give their own. Empty restores the steady clock.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

    // Starts at the frame shown; false (and nothing plays) with fewer than two frames.
    bool start();
    // Stops; the frame shown stays.
    void stop();
    bool isPlaying() const { return m_playing; }
    // Moves on to the frame the clock has reached and waits for the next one (the timer calls it).
    void tick();

    // The shortest time a frame shows.
    static constexpr int MIN_DELAY_MS = 10;

  signals:
    void stopped();

  private:
    int delayOf(int page) const;
    void pictureChanged();
    void schedule(qint64 now);

    ImagingBitmap& m_bitmap;
    QTimer* m_timer;
    bool m_playing = false;
    bool m_stepping = false;
    qint64 m_frameStart = 0;
};

} // namespace kv
