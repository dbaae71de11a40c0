/*
 * Implements MediaPlayer, a widget that plays a file, a web address or the entries of an M3U or
 * ASX play list through a MediaBackend. The backend is the Qt Multimedia one unless an installed
 * maker builds another. setFileName expands the name into items, setSource checks and hands over
 * each item, and onBackendEnd moves on to the next. The backend's reports arrive queued, and each
 * end or failure is tied to a source serial, so reports for a replaced source are dropped. The
 * player turns states into its status line, drives its transport, position and volume controls,
 * and sizes itself from its design size or the video.
 */
#include "platform/media/mediaplayer.h"

#include "platform/files/textfile.h"
#include "platform/files/userfile.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// The Qt Multimedia decoder

namespace {

// Only http and https count, case-insensitively; urlOf treats every other string as a local path.
bool isWebAddress(const QString& s) {
    return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl urlOf(const QString& s) {
    return isWebAddress(s) ? QUrl(s) : QUrl::fromLocalFile(s);
}

// Wraps QMediaPlayer and QAudioOutput and turns their states and statuses into MEDIA_* codes.
// After fail(), play() is refused until setSource clears the flag.
class QtMediaBackend : public MediaBackend {
  public:
    explicit QtMediaBackend(QObject* parent) {
        setParent(parent);
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            switch (s) {
            case QMediaPlayer::PlayingState:
                emit stateChanged(MEDIA_PLAYING);
                break;
            case QMediaPlayer::PausedState:
                emit stateChanged(MEDIA_PAUSED);
                break;
            case QMediaPlayer::StoppedState:
                emit stateChanged(MEDIA_STOPPED);
                break;
            }
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::LoadingMedia) emit stateChanged(MEDIA_LOADING);
            // A loaded file reports MEDIA_STOPPED only while nothing is playing or paused, which
            // ends the player's loading state.
            if (s == QMediaPlayer::LoadedMedia && m_player->playbackState() == QMediaPlayer::StoppedState)
                emit stateChanged(MEDIA_STOPPED);
            if (s == QMediaPlayer::EndOfMedia) emit endOfMedia();
            if ((s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && !m_player->hasVideo() &&
                m_player->hasAudio() && QMediaDevices::audioOutputs().isEmpty())
                // With no sound device the decoder would wait for one for ever.
                fail(media::noSoundOutputText());
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
            if (e == QMediaPlayer::NoError) return;
            // NoError is ignored above. An error with empty text still gets a readable message.
            fail(text.isEmpty() ? tr("The file cannot be played.") : text);
        });
        connect(m_player, &QMediaPlayer::positionChanged, this, &MediaBackend::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &MediaBackend::durationChanged);
    }

    void setSource(const QString& pathOrUrl) override {
        m_failed = false;
        // An empty string clears the source instead of becoming a file URL for an empty path.
        m_player->setSource(pathOrUrl.isEmpty() ? QUrl() : urlOf(pathOrUrl));
    }
    void play() override {
        if (m_failed) return;
        // A finished medium is rewound first, so play starts again from the beginning.
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) m_player->setPosition(0);
        m_player->play();
    }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    void setVolume(float volume) override { m_audio->setVolume(volume); }
    // Each call makes a new widget and points the video output at it; MediaPlayer calls it once
    // per backend.
    QWidget* createScreen(QWidget* parent) override {
        auto* screen = new QVideoWidget(parent);
        screen->setAspectRatioMode(Qt::KeepAspectRatio);
        m_player->setVideoOutput(screen);
        if (QVideoSink* sink = screen->videoSink())
            // Queued: the sink reports while holding its own lock, which videoSize() takes again.
            connect(sink, &QVideoSink::videoSizeChanged, this, [this, sink] { emit videoSizeChanged(sink->videoSize()); },
                    Qt::QueuedConnection);
        return screen;
    }

  private:
    // Reports at most one failure per source. Later ones, including any the stop below causes, are
    // ignored until setSource resets m_failed.
    void fail(const QString& text) {
        if (m_failed) return;
        m_failed = true;
        m_player->stop();
        emit errorOccurred(text);
    }

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    bool m_failed = false;
};

// Shared by every player. While it is empty, backend() makes the Qt Multimedia backend.
MediaPlayer::BackendMaker& backendMaker() {
    static MediaPlayer::BackendMaker maker;
    return maker;
}

// Whole seconds as minutes:seconds, with seconds padded to two digits. For example, 125000 ms
// gives "2:05" and 3725000 ms gives "62:05", as minutes are not split into hours.
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::unique_ptr<MediaBackend> makeQtMediaBackend(QObject* parent) {
    return std::make_unique<QtMediaBackend>(parent);
}

// ---------------------------------------------------------------------------------------------------
// The recording double

void RecordingMediaBackend::setSource(const QString& pathOrUrl) {
    // Each call is logged with its argument, in order, so tests compare the sequence as strings
    // such as "source a.mp4" then "play".
    source = pathOrUrl;
    calls << QStringLiteral("source ") + pathOrUrl;
}
void RecordingMediaBackend::play() {
    calls << QStringLiteral("play");
}
void RecordingMediaBackend::pause() {
    calls << QStringLiteral("pause");
}
void RecordingMediaBackend::stop() {
    calls << QStringLiteral("stop");
}
void RecordingMediaBackend::setPosition(qint64 ms) {
    calls << QStringLiteral("position %1").arg(ms);
}
// Volume is not recorded. With no screen, the player runs without a video widget.
void RecordingMediaBackend::setVolume(float) {}
QWidget* RecordingMediaBackend::createScreen(QWidget*) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Play lists the player expands itself

namespace media {

QString noSoundOutputText() {
    return QStringLiteral("No sound output device is available to play this file.");
}

// Decided by suffix alone, M3U or ASX in any case; the content is never checked.
bool isPlayListFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix();
    return ext.compare(QLatin1String("M3U"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String("ASX"), Qt::CaseInsensitive) == 0;
}

namespace {

// A list entry as a playable item, or "" when it is neither a local file nor an http(s) address.
QString itemOf(const QString& entry, const QDir& base) {
    QString e = entry.trimmed();
    if (e.isEmpty()) return {};
    if (isWebAddress(e)) return e;
    if (e.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) e = QUrl(e).toLocalFile();
    else if (QRegularExpression(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]+:")).match(e).hasMatch())
        return {}; // rtsp:, mms:, smb: ... are not taken
    // A relative entry is resolved against the list's folder: "sub\a.mp3" in /m/list.m3u becomes
    // /m/sub/a.mp3. An absolute entry stays as it is.
    e.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir::cleanPath(base.filePath(e));
    if (isPlayListFile(path)) return {}; // nested lists are not followed
    return path;
}

} // namespace

QStringList expandPlayList(const QString& path, QString* refusal) {
    // A name that is not a list, or a list at a web address, comes back as its only item.
    if (!isPlayListFile(path) || isWebAddress(path)) return {path};
    // An M3U list is made of lines and bounded by them; an ASX list is XML, bounded by its bytes and its
    // entries, whatever its lines.
    const bool m3u = QFileInfo(path).suffix().compare(QLatin1String("M3U"), Qt::CaseInsensitive) == 0;
    QStringList lines;
    QString text;
    try {
        if (m3u) lines = textfile::readLines(path);
        else text = textfile::readText(path);
    } catch (const KvError& e) {
        // Only an out-of-memory failure is named to the caller. Other read failures leave refusal
        // empty, so setFileName shows its own message.
        if (refusal && e.number() == ERR_OUT_OF_MEMORY) *refusal = e.colonText() + QStringLiteral(" - ") + path;
        return {};
    }
    const QDir base = QFileInfo(path).absoluteDir();
    QStringList out;
    if (m3u) {
        for (const QString& line : lines) {
            // Lines starting with '#' after trimming are comments or directives. Blank lines are
            // dropped by itemOf.
            if (line.trimmed().startsWith(QLatin1Char('#'))) continue;
            const QString item = itemOf(line, base);
            if (!item.isEmpty()) out << item;
        }
        return out;
    }
    // ASX: <ref href="..."/> in order, attribute quoting either way, any case.
    static const QRegularExpression ref(
        QStringLiteral("<\\s*ref\\s[^>]*href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        // One line may hold any number of entries: the list's bound counts them too.
        if (out.size() >= textfile::MAX_TEXT_FILE_LINES) {
            if (refusal) *refusal = KvError(ERR_OUT_OF_MEMORY).colonText() + QStringLiteral(" - ") + path;
            return {};
        }
        const auto m = it.next();
        // Group 1 is the double-quoted form and group 2 the single-quoted one. An empty
        // double-quoted href leaves both empty, and itemOf drops it.
        QString href = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // Only &amp; is decoded; any other entity stays in the path as written.
        href.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QString item = itemOf(href, base);
        if (!item.isEmpty()) out << item;
    }
    return out;
}

} // namespace media

// ---------------------------------------------------------------------------------------------------
// The player

void MediaPlayer::setBackendMaker(BackendMaker maker) {
    // Only players whose backend is made afterwards see the new maker, since backend() consults it
    // once.
    backendMaker() = std::move(maker);
}

// Builds the black screen area with its centred error label and bottom-left notice, the transport
// buttons, the position slider, the volume row, the time label and the status line. Everything but
// the screen area starts hidden.
MediaPlayer::MediaPlayer(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_screenArea = new QWidget(this);
    m_screenArea->setObjectName(QStringLiteral("MediaScreen"));
    m_screenArea->setAutoFillBackground(true);
    QPalette pal = m_screenArea->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    m_screenArea->setPalette(pal);
    auto* screenLayout = new QVBoxLayout(m_screenArea);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    m_errorLabel = new QLabel(m_screenArea);
    m_errorLabel->setObjectName(QStringLiteral("MediaError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setPalette(pal);
    m_errorLabel->setMargin(6);
    m_errorLabel->hide();
    screenLayout->addWidget(m_errorLabel);
    m_noticeLabel = new QLabel(m_screenArea);
    m_noticeLabel->setObjectName(QStringLiteral("MediaNotice"));
    m_noticeLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setPalette(pal);
    m_noticeLabel->setMargin(4);
    m_noticeLabel->setTextFormat(Qt::PlainText);
    m_noticeLabel->hide();
    screenLayout->addWidget(m_noticeLabel);
    m_layout->addWidget(m_screenArea, 1);

    m_transport = new QWidget(this);
    m_transport->setObjectName(QStringLiteral("MediaTransport"));
    auto* row = new QHBoxLayout(m_transport);
    row->setContentsMargins(2, 1, 2, 1);
    auto button = [this, row](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(m_transport);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    m_playBtn = button("MediaPlayBtn", QStyle::SP_MediaPlay, tr("Play"));
    m_pauseBtn = button("MediaPauseBtn", QStyle::SP_MediaPause, tr("Pause"));
    m_stopBtn = button("MediaStopBtn", QStyle::SP_MediaStop, tr("Stop"));
    row->addStretch(1);
    connect(m_playBtn, &QToolButton::clicked, this, &MediaPlayer::play);
    connect(m_pauseBtn, &QToolButton::clicked, this, &MediaPlayer::pause);
    connect(m_stopBtn, &QToolButton::clicked, this, &MediaPlayer::stop);
    m_layout->addWidget(m_transport);

    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("MediaPosition"));
    m_position->setRange(0, 0);
    // While the slider is held, onPosition leaves its value alone. The seek is sent once, on
    // release, not on each move.
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        if (m_backend) m_backend->setPosition(m_position->value());
    });
    m_layout->addWidget(m_position);

    m_volumeRow = new QWidget(this);
    m_volumeRow->setObjectName(QStringLiteral("MediaVolume"));
    auto* vrow = new QHBoxLayout(m_volumeRow);
    vrow->setContentsMargins(4, 0, 4, 0);
    auto* vlabel = new QLabel(tr("Volume"), m_volumeRow);
    vrow->addWidget(vlabel);
    m_volume = new QSlider(Qt::Horizontal, m_volumeRow);
    m_volume->setRange(0, 100);
    m_volume->setValue(100);
    m_volume->setToolTip(tr("Volume"));
    // The slider's 0 to 100 maps to a volume of 0.0 to 1.0. Before a backend exists nothing is
    // sent; backend() applies the slider's value when it makes one.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        if (m_backend) m_backend->setVolume(v / 100.0f);
    });
    vrow->addWidget(m_volume, 1);
    m_layout->addWidget(m_volumeRow);

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("MediaTime"));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setText(clock(0) + QStringLiteral(" / ") + clock(0));
    m_layout->addWidget(m_time);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MediaStatusLine"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMargin(1);
    m_layout->addWidget(m_status);

    for (QWidget* w : std::initializer_list<QWidget*>{m_transport, m_position, m_volumeRow, m_time, m_status})
        w->hide();
    updateStatus();
}

MediaPlayer::~MediaPlayer() = default;

// The backend and its screen are made on first use, and every report is routed back through the
// event loop.
MediaBackend& MediaPlayer::backend() {
    if (!m_backend) {
        m_backend = backendMaker() ? backendMaker()(this) : makeQtMediaBackend(this);
        // Queued: the player's own handlers, and whoever listens to it, run outside the decoder's call.
        connect(m_backend.get(), &MediaBackend::stateChanged, this, &MediaPlayer::onBackendState,
                Qt::QueuedConnection);
        // The end and the failure are taken for the file the decoder held when it reported them: one that
        // arrives after another file was set belongs to a file no longer current and is dropped.
        connect(m_backend.get(), &MediaBackend::endOfMedia, this, [this] {
            // The serial is taken when the decoder reports, not when the queued call runs. A
            // setFileName in between therefore makes the end stale.
            const quint64 source = m_sourceSerial;
            QMetaObject::invokeMethod(
                this, [this, source] { if (source == m_sourceSerial) onBackendEnd(); }, Qt::QueuedConnection);
        });
        connect(m_backend.get(), &MediaBackend::errorOccurred, this,
                [this](const QString& text) { postError(m_sourceSerial, text); });
        connect(m_backend.get(), &MediaBackend::videoSizeChanged, this, &MediaPlayer::onVideoSize,
                Qt::QueuedConnection);
        connect(m_backend.get(), &MediaBackend::positionChanged, this, &MediaPlayer::onPosition,
                Qt::QueuedConnection);
        connect(m_backend.get(), &MediaBackend::durationChanged, this, &MediaPlayer::onDuration,
                Qt::QueuedConnection);
        m_backend->setVolume(m_volume->value() / 100.0f);
        // A backend may return no screen, as the recording double does; every later use of
        // m_screen checks for null.
        m_screen = m_backend->createScreen(m_screenArea);
        if (m_screen) {
            // Above the notice line.
            auto* layout = static_cast<QVBoxLayout*>(m_screenArea->layout());
            // The screen goes between the error label and the notice.
            layout->insertWidget(layout->indexOf(m_noticeLabel), m_screen);
            m_screen->hide();
        }
    }
    return *m_backend;
}

void MediaPlayer::setNotice(const QString& text) {
    // Empty text hides the notice line.
    m_noticeLabel->setText(text);
    m_noticeLabel->setVisible(!text.isEmpty());
}

QString MediaPlayer::notice() const {
    return m_noticeLabel->text();
}

QString MediaPlayer::currentItem() const {
    // An index out of range, as with no items, gives an empty string.
    return m_items.value(m_index);
}

void MediaPlayer::setFileName(const QString& name) {
    // Setting the same nonempty name again changes nothing and does not restart playback. An empty
    // name always passes and clears the player.
    if (name == m_fileName && !name.isEmpty()) return;
    m_fileName = name;
    m_items.clear();
    m_index = 0;
    m_ended = false;
    m_wantPlay = false;
    m_errorText.clear();
    m_errorLabel->hide();
    m_videoSize = QSize();
    m_duration = 0;
    m_position->setRange(0, 0);
    if (m_screen) m_screen->hide();
    if (name.isEmpty()) {
        // An empty name never creates a backend; it only clears one that already exists.
        if (m_backend) {
            m_backend->stop();
            setSource(QString());
        }
        setState(MEDIA_NOFILE);
    } else {
        MediaBackend& b = backend();
        b.stop();
        QString refusal;
        m_items = media::expandPlayList(name, &refusal);
        if (m_items.isEmpty()) {
            setSource(QString());
            showError(refusal.isEmpty() ? tr("The play list names no file that can be played.") : refusal);
            // Its notice goes out from the event loop like the decoder's own, never inside this call.
            const quint64 source = m_sourceSerial;
            QMetaObject::invokeMethod(
                this, [this, source] { if (source == m_sourceSerial) emit mediaFailed(); }, Qt::QueuedConnection);
        } else {
            // Only the first item is handed over here; onBackendEnd starts the rest in turn.
            setSource(m_items.first());
            setState(MEDIA_LOADING);
        }
    }
    fitToContent();
    updateStatus();
}

void MediaPlayer::setSource(const QString& pathOrUrl) {
    // The serial rises on every change, refused ones included, so anything still queued for the
    // previous source is discarded.
    ++m_sourceSerial;
    // The decoder opens a file on this thread: a FIFO would hold the window there until some writer came.
    // Only a regular file is handed over (a missing one too, which the decoder reports itself).
    QString why;
    if (!pathOrUrl.isEmpty() && !isWebAddress(pathOrUrl)) {
        const userfile::Opened kind = userfile::examine(pathOrUrl, &why);
        // Any other outcome clears the backend's source and reports the reason through the same
        // queued path as a decoder failure.
        if (kind != userfile::Opened::Ok && kind != userfile::Opened::Missing) {
            backend().setSource(QString());
            postError(m_sourceSerial, why);
            return;
        }
    }
    backend().setSource(pathOrUrl);
}

void MediaPlayer::postError(quint64 source, const QString& text) {
    QMetaObject::invokeMethod(
        this,
        [this, source, text] {
            // One failure a file: a decoder may report it twice (the error and the stop it causes).
            if (source != m_sourceSerial || source == m_failedSource) return;
            m_failedSource = source;
            onBackendError(text);
        },
        Qt::QueuedConnection);
}

void MediaPlayer::startItem(int index) {
    m_index = index;
    m_videoSize = QSize();
    // An index past the list gives an empty source, which clears the backend.
    setSource(m_items.value(index));
    backend().play();
}

void MediaPlayer::play() {
    // playAsked goes out even when there is nothing to play.
    emit playAsked();
    if (m_fileName.isEmpty() || m_items.isEmpty()) return;
    // A second start of what is playing, or is about to, changes nothing.
    if (m_state == MEDIA_PLAYING || (m_wantPlay && !m_ended)) return;
    m_errorText.clear();
    m_errorLabel->hide();
    // m_wantPlay lets onBackendState keep showing Playing while a list moves from one file to the
    // next.
    m_wantPlay = true;
    if (m_ended) {
        m_ended = false;
        // A list that ended on a later item restarts from its first. A single file, or a list
        // still on item 0, is rewound instead.
        if (m_index != 0) {
            startItem(0);
            return;
        }
        backend().setPosition(0);
    }
    backend().play();
}

void MediaPlayer::pause() {
    // Pause never creates a backend; before one exists it does nothing.
    if (!m_backend || m_fileName.isEmpty()) return;
    m_wantPlay = false;
    m_backend->pause();
}

void MediaPlayer::stop() {
    emit stopAsked();
    if (!m_backend || m_fileName.isEmpty()) return;
    m_wantPlay = false;
    m_backend->stop();
    // For example, stopping on item 3 of 4 hands item 1 back to the backend, ready for the next
    // play.
    if (m_index != 0 && m_items.size() > 1) {
        // A stopped list starts again with its first file.
        m_index = 0;
        setSource(m_items.first());
    }
}

void MediaPlayer::setState(int state) {
    // playStateChange therefore fires only on a real change, carrying the old and new states.
    if (state == m_state) return;
    const int old = m_state;
    m_state = state;
    updateStatus();
    emit playStateChange(old, state);
}

void MediaPlayer::onBackendState(int state) {
    if (m_fileName.isEmpty()) return;
    // A failed file stays stopped whatever the decoder reports while it winds down.
    if (!m_errorText.isEmpty() && state != MEDIA_STOPPED) return;
    // Between the files of a list the player keeps playing.
    if (m_wantPlay && (state == MEDIA_STOPPED || state == MEDIA_LOADING) && m_state == MEDIA_PLAYING) return;
    // The screen appears only once a video size is known, so audio-only media leave the black area
    // showing.
    if (state == MEDIA_PLAYING && m_screen && m_videoSize.isValid()) m_screen->show();
    setState(state);
}

void MediaPlayer::onBackendEnd() {
    if (m_fileName.isEmpty()) return;
    // Example: with three items, the end of item 1 starts item 2. The end of item 2 stops the
    // player, marks it ended and emits endOfMedia.
    if (m_index + 1 < m_items.size()) {
        startItem(m_index + 1);
        return;
    }
    m_wantPlay = false;
    m_ended = true;
    setState(MEDIA_STOPPED);
    emit endOfMedia();
}

void MediaPlayer::onBackendError(const QString& text) {
    // A failure that arrives after the name was cleared is ignored.
    if (m_fileName.isEmpty()) return;
    showError(text);
    emit mediaFailed();
}

void MediaPlayer::showError(const QString& text) {
    // The error text takes over the status line and holds the state at stopped until play or a new
    // file clears it.
    m_wantPlay = false;
    m_errorText = text;
    if (m_screen) m_screen->hide();
    m_errorLabel->setText(text);
    m_errorLabel->show();
    setState(MEDIA_STOPPED);
    updateStatus();
}

void MediaPlayer::onVideoSize(const QSize& size) {
    // An invalid or empty size, or one unchanged, is ignored, so fitToContent runs only on a new
    // size.
    if (m_fileName.isEmpty() || !size.isValid() || size.isEmpty() || size == m_videoSize) return;
    m_videoSize = size;
    if (m_screen && m_errorText.isEmpty()) m_screen->show();
    fitToContent();
}

void MediaPlayer::onPosition(qint64 ms) {
    // The time label always follows the decoder, even while the slider is held.
    if (!m_seeking) m_position->setValue(int(ms));
    m_time->setText(clock(ms) + QStringLiteral(" / ") + clock(m_duration));
}

void MediaPlayer::onDuration(qint64 ms) {
    m_duration = ms;
    // A new duration rescales the slider and redraws the total, keeping the slider's current
    // position.
    m_position->setRange(0, int(ms));
    m_time->setText(clock(m_position->value()) + QStringLiteral(" / ") + clock(ms));
}

void MediaPlayer::setControlVisible(ControlPart part, bool on) {
    // The array is indexed by part, so its order must match the ControlPart values listed in
    // setControlsVisible.
    QWidget* parts[] = {m_transport, m_position, m_volumeRow, m_time};
    // A part already in the asked state causes no resize.
    if (parts[part]->isHidden() != on) return;
    parts[part]->setVisible(on);
    fitToContent();
}

bool MediaPlayer::controlVisible(ControlPart part) const {
    const QWidget* parts[] = {m_transport, m_position, m_volumeRow, m_time};
    return !parts[part]->isHidden();
}

void MediaPlayer::setControlsVisible(bool on) {
    for (ControlPart p : {TransportButtons, PositionBar, VolumeBar, TimeDisplay})
        setControlVisible(p, on);
}

void MediaPlayer::setStatusBarVisible(bool on) {
    // Same rule as for the controls: resize only when visibility actually changes.
    if (m_status->isHidden() != on) return;
    m_status->setVisible(on);
    fitToContent();
}

bool MediaPlayer::statusBarVisible() const {
    return !m_status->isHidden();
}

QString MediaPlayer::statusText() const {
    return m_status->text();
}

void MediaPlayer::setDesignSize(const QSize& size) {
    m_designSize = size;
    fitToContent();
}

void MediaPlayer::fitToContent() {
    // Without a design size the player never resizes itself.
    if (!m_designSize.isValid()) return;
    // The controls and the status line share the player's area with the picture.
    QSize want = m_designSize;
    if (m_videoSize.isValid() && !m_videoSize.isEmpty()) {
        QSize video = m_videoSize;
        // A video larger than the screen is scaled down to fit it.
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            // Example: a 3840x2160 video on a screen with 1920x1040 available scales to 1848x1040.
            // A video that already fits keeps its own size.
            const QSize room = s->availableGeometry().size();
            if (video.width() > room.width() || video.height() > room.height())
                video.scale(room, Qt::KeepAspectRatio);
        }
        want = video;
    }
    // sizeChangedByPlayer fires only on an actual resize; the CD device's window follows it.
    if (want == size()) return;
    resize(want);
    emit sizeChangedByPlayer();
}

void MediaPlayer::updateStatus() {
    QString text;
    // A failure's text takes the place of the state word.
    if (!m_errorText.isEmpty()) {
        text = m_errorText;
    } else {
        switch (m_state) {
        case MEDIA_PLAYING:
            text = tr("Playing");
            break;
        case MEDIA_PAUSED:
            text = tr("Paused");
            break;
        case MEDIA_LOADING:
            text = tr("Opening media");
            break;
        case MEDIA_STOPPED:
            text = tr("Stopped");
            break;
        default:
            text = tr("Ready");
            break;
        }
        const QString item = currentItem();
        // Only the part after the last '/' is shown, so /m/a.mp3 while playing reads "Playing:
        // a.mp3".
        if (!item.isEmpty()) text += QStringLiteral(": ") + item.section(QLatin1Char('/'), -1);
    }
    m_status->setText(text);
}

} // namespace kv
