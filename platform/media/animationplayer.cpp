// Animation playback over the pages of a bitmap.
#include "platform/media/animationplayer.h"

#include "platform/imaging/imaging.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kv {

namespace {

// The installed test clock, shared by every player; while it is empty, now() reads the steady
// timer instead.
AnimationPlayer::Clock& clockSlot() {
    static AnimationPlayer::Clock clock;
    return clock;
}

// Only differences between readings are used, so the steady timer's zero can be its first use in
// now().
qint64 now() {
    if (clockSlot()) return clockSlot()();
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

} // namespace

AnimationPlayer::AnimationPlayer(ImagingBitmap& bitmap, QObject* parent)
    : QObject(parent), m_bitmap(bitmap), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &AnimationPlayer::tick);
    connect(&m_bitmap, &ImagingBitmap::bitmapChanged, this, &AnimationPlayer::pictureChanged);
}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::setClock(Clock clock) {
    clockSlot() = std::move(clock);
}

// Each delay is floored at MIN_DELAY_MS, so a page with a delay of 0 still shows for 10 ms. This
// also keeps the round in tick above zero, so its modulo has a nonzero divisor.
int AnimationPlayer::delayOf(int page) const {
    return std::max(MIN_DELAY_MS, m_bitmap.page(page).delayMs);
}

bool AnimationPlayer::start() {
    if (m_bitmap.PageCount() < 2) return false;
    m_playing = true;
    const qint64 t = now();
    m_frameStart = t;
    schedule(t);
    return true;
}

void AnimationPlayer::stop() {
    if (!m_playing) return;
    m_playing = false;
    m_timer->stop();
    emit stopped();
}

void AnimationPlayer::tick() {
    if (!m_playing) return;
    const int count = m_bitmap.PageCount();
    if (count < 2) {
        stop();
        return;
    }
    const qint64 t = now();
    int frame = m_bitmap.ActivePage();
    // A long pause (a modal loop, a suspended machine) skips whole rounds instead of replaying them.
    qint64 round = 0;
    for (int i = 0; i < count; ++i)
        round += delayOf(i);
    if (t - m_frameStart > round) m_frameStart = t - (t - m_frameStart) % round;
    while (t - m_frameStart >= delayOf(frame)) {
        m_frameStart += delayOf(frame);
        frame = (frame + 1) % count;
    }
    if (frame != m_bitmap.ActivePage()) {
        // m_stepping marks this page change as the player's own, so pictureChanged ignores the
        // bitmapChanged it raises and playback goes on.
        m_stepping = true;
        m_bitmap.setActivePage(frame);
        m_stepping = false;
    }
    schedule(t);
}

void AnimationPlayer::schedule(qint64 t) {
    const qint64 due = m_frameStart + delayOf(m_bitmap.ActivePage());
    // After tick or start, due lies after t, so the floor of 1 ms only guards the int conversion.
    // The one-hour cap does the same for very long delays.
    m_timer->start(int(std::clamp<qint64>(due - t, 1, 3600000)));
}

void AnimationPlayer::pictureChanged() {
    if (m_stepping || !m_playing) return;
    stop();
    // The frame shown becomes the picture: the other frames go.
    if (m_bitmap.PageCount() > 1) m_bitmap.setPage(m_bitmap.currentPage());
}

} // namespace kv
