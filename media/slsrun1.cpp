/*
 * Runs a slide show in a frameless full-screen dialog, from a show file, from a folder's pictures,
 * or from a file the user picks. Form_Load fills the picture and music lists at construction and
 * starts decoding the first picture on a worker. Once the window is shown, Timer1 starts the show.
 * From then on the dialog moves through the states Loading, Painting, Waiting and Closed: a
 * picture is painted with its effect, held for the set seconds, then the next one follows, with
 * songs handed to the player as each picture starts. Message boxes and key presses pause or stop
 * this loop, and finish ends it once, whatever the path.
 */
#include "media/slsrun1.h"

#include "browse/openfile.h"
#include "browse/thumbnails.h"
#include "media/mediafiles.h"
#include "media/showeffects.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"
#include "platform/media/mediaplayer.h"
#include "platform/system/offthread.h"
#include "core/filetypes.h"
#include "core/globals.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace kv {

namespace {

SLSRun1* g_instance = nullptr;

// The runner's music on the program's media player, a hidden child of the window.
class PlayerMusic : public ShowMusic {
  public:
    // The player is parented to the owner widget, so the window deletes it, not this object.
    explicit PlayerMusic(QWidget* owner) : m_player(new MediaPlayer(owner)) {
        m_player->setObjectName(QStringLiteral("MediaPlayer1"));
        m_player->hide();
        // The connection's context is the player, but the lambda captures this, so the destructor
        // has to disconnect it by hand.
        m_failure = QObject::connect(m_player, &MediaPlayer::mediaFailed, m_player, [this] {
            // Without sound the show plays silently: that is no fault of the song.
            if (failed && m_player->errorText() != media::noSoundOutputText()) failed(m_player->errorText());
        });
    }
    // The player, a child of the window, outlives this.
    ~PlayerMusic() override { QObject::disconnect(m_failure); }
    void setEnabled(bool on) override { m_player->setEnabled(on); }
    void setFileName(const QString& path) override { m_player->setFileName(path); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setVisible(bool on) override { m_player->setVisible(on); }
    int playState() const override { return m_player->playState(); }

  private:
    MediaPlayer* m_player; // owned by the window
    QMetaObject::Connection m_failure;
};

// Music means an extension whose index falls in the media range; pictures are tested elsewhere
// against the picture range.
bool isShowMusic(const QString& path) {
    const int i = fileExtIndex(browse::GetFileExt(path));
    return i >= EXT_MEDIA_FIRST && i <= EXT_MEDIA_LAST;
}

} // namespace

// When this factory is set, every runner built afterwards uses what it returns instead of a
// PlayerMusic on the media player.
std::function<std::unique_ptr<ShowMusic>()>& SLSRun1::musicFactory() {
    static std::function<std::unique_ptr<ShowMusic>()> factory;
    return factory;
}

// This is the most recently constructed runner. It becomes null only when that same runner is
// destroyed.
SLSRun1* SLSRun1::instance() {
    return g_instance;
}

SLSRun1::SLSRun1(Start start, QWidget* parent)
    : QDialog(parent), m_start(std::move(start)), m_clock(slidefx::steadyClock()), m_stepTimer(new QTimer(this)) {
    g_instance = this;
    setObjectName(QStringLiteral("SLSRun1"));
    setWindowTitle(QStringLiteral("Run Slide Show"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("#SLSRun1 { background: black; }"));
    Image1 = new slidefx::EffectView(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &SLSRun1::Timer1_Timer);
    m_stepTimer->setInterval(15);
    connect(m_stepTimer, &QTimer::timeout, this, &SLSRun1::tick);
    auto& factory = musicFactory();
    // MediaPlayer1 is a non-owning alias of m_music, which keeps ownership for the dialog's
    // lifetime.
    m_music = factory ? factory() : std::make_unique<PlayerMusic>(this);
    MediaPlayer1 = m_music.get();
    MediaPlayer1->setVisible(false);
    MediaPlayer1->failed = [this](const QString& reason) { MediaPlayer1_Failed(reason); };
    connect(&Image1->painter(), &slidefx::EffectPainter::passNotification, this,
            [this](int p, int h) { Image1_PaintNotify(p, h); });
    // Only a paint finished while the show is in its Painting state moves the show on; paints at
    // other times are ignored.
    connect(Image1, &slidefx::EffectView::paintDone, this, [this] {
        if (m_state == State::Painting) afterPaint();
    });
    // Form_Load runs inside the constructor, so a show file is read, or chosen in a dialog, before
    // the caller can show the window.
    Form_Load();
}

SLSRun1::~SLSRun1() {
    // Pending decodes are waited out, so no worker is still running after the runner is gone.
    for (auto& [index, future] : m_decoded)
        future.waitForFinished();
    if (g_instance == this) g_instance = nullptr;
}

void SLSRun1::setClock(slidefx::Clock clock) {
    // The runner and the painter share one clock, so picture waits and effect timing advance
    // together.
    m_clock = clock;
    Image1->painter().setClock(std::move(clock));
}

void SLSRun1::setTimerDriven(bool on) {
    m_timerDriven = on;
    Image1->setTimerDriven(on);
    // Turning timer drive off stops both timers; from then on tick has to be called from outside.
    if (!on) {
        m_stepTimer->stop();
        Timer1->stop();
    }
}

QSize SLSRun1::slideSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // The first fallback is the primary screen; with no screen at all the slide is 1024x768.
    return s ? s->size() : QSize(1024, 768);
}

int SLSRun1::waitMs() const {
    // The seconds setting is clamped to 1..30, e.g. 0 gives 1000 ms and 45 gives 30000 ms.
    return std::clamp(SS_SECONDS, 1, 30) * 1000;
}

void SLSRun1::Form_Load() {
    SHOWFILE_PATH.clear();
    SHOWACTIVATE_FLG = true;
    move(0, 0);
    Image1->setPaintSizeMode(3);
    STOPSHOW_FLG = false;
    // The source is chosen in order: a given show file, then a folder, otherwise the user picks a
    // file.
    if (G().SLSCREATE_FLG) {
        SHOWFILE_PATH = m_start.showFile;
        SetShowDefaults();
        if (!ReadShowFile()) {
            dialogs::messageBox(QStringLiteral("Error Running Slide Show - be sure Slide Show Saved"));
            // A show that cannot be read shows nothing.
            STOPSHOW_FLG = true;
        }
    } else if (G().SLSFOLDER_FLG) {
        SetShowDefaults();
        ListFolderPictures();
    } else {
        ChooseShowFile();
    }
    // A stopped show keeps the window from activating and hides the view. The show then ends when
    // Timer1 first fires and sees the stop flag.
    if (STOPSHOW_FLG) {
        SHOWACTIVATE_FLG = false;
        Image1->setAutoRepaint(false);
        Image1->hide();
    } else {
        resize(slideSize());
        Image1->setGeometry(0, 0, width(), height());
        Image1->setFocus();
        // The first picture decodes while the window opens: its turn then has nothing left to wait for.
        decodeAhead(0);
    }
    // Tools are disabled in every case; Form_Unload enables them again.
    if (m_start.setToolsEnabled) m_start.setToolsEnabled(false);
}

void SLSRun1::Form_Activate() {
    // This runs only once per load: it applies the show's back colour to the view and to the
    // window's style sheet.
    if (!SHOWACTIVATE_FLG) return;
    Image1->setBackColor(SS_BACK_COLOR);
    setStyleSheet(QStringLiteral("#SLSRun1 { background: %1; }").arg(toQColor(SS_BACK_COLOR).name()));
    SHOWACTIVATE_FLG = false;
}

void SLSRun1::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!STOPSHOW_FLG) setWindowState(windowState() | Qt::WindowFullScreen);
    Form_Activate();
    // A 3 ms single shot starts the show just after the window appears, and only while nothing has
    // started yet.
    if (m_timerDriven && m_state == State::Loading) Timer1->start(3);
}

void SLSRun1::SetShowDefaults() {
    LASTPICT_INDEX = 0;
    // The frame thicknesses survive the reset to default settings; everything else returns to its
    // default.
    const int inner = SS_INNER_THICKNESS, outer = SS_OUTER_THICKNESS;
    static_cast<SlideShowSettings&>(*this) = SlideShowSettings{};
    SS_PAINT_COLOR = 0x00FF00;
    SS_INNER_THICKNESS = inner;
    SS_OUTER_THICKNESS = outer;
}

bool SLSRun1::ReadShowFile() {
    SLIDE_PICTURES.clear();
    SLIDE_MUSIC.clear();
    MUSIC_POS = 0;
    SlideShowFileContents c;
    // A KvError from the parser is reported to the caller as false; the lists are already empty by
    // then.
    try {
        c = slideshowfile::read(SHOWFILE_PATH);
    } catch (const KvError&) {
        return false;
    }
    static_cast<SlideShowSettings&>(*this) = c.settings;
    // Bounds of the runner: 1 to 25 passes before its extra pass.
    SS_PASSES = std::clamp(SS_PASSES, 1, 25);
    // With multipass set, one pass is added after the clamp, e.g. 30 becomes 25 and then 26.
    if (SS_MULTIPASS_FLG) SS_PASSES += 1;
    for (const QString& path : c.paths) {
        // The show plays what the tab's lists show: a line of no picture or music type is left out in both.
        if (slideShowEntry(path) == ShowEntry::None) continue;
        // Lines beyond the limits are left out.
        if (isShowMusic(path)) {
            if (SLIDE_MUSIC.size() < MAX_SONGS) SLIDE_MUSIC << path;
        } else if (SLIDE_PICTURES.size() < MAX_PICTURES) {
            SLIDE_PICTURES << path;
        }
    }
    // An empty picture list gives -1 here, which makes Timer1_Timer end the show at once.
    LASTPICT_INDEX = int(SLIDE_PICTURES.size()) - 1;
    slidefx::SlideFrame& f = Image1->frame;
    // Omitting the frame zeroes both thicknesses and the style but leaves the frame colours as
    // they were.
    if (SS_OMITFRAME_FLG) {
        f.inner = 0;
        f.outer = 0;
        f.style = 0;
    } else {
        f.frameColor = SS_FRAME_COLOR;
        f.innerHi = SS_INNERHI_COLOR;
        f.outerHi = SS_OUTERHI_COLOR;
        f.innerShadow = SS_INNERSHADOW_COLOR;
        f.outerShadow = SS_OUTERSHADOW_COLOR;
        f.inner = SS_INNER_THICKNESS;
        f.outer = SS_OUTER_THICKNESS;
        f.style = 5;
    }
    return true;
}

void SLSRun1::ListFolderPictures() {
    SLIDE_PICTURES.clear();
    const QDir dir(m_start.folder);
    // A missing or empty folder path leaves no pictures, and the show ends when it starts.
    if (m_start.folder.isEmpty() || !dir.exists()) {
        LASTPICT_INDEX = -1;
        return;
    }
    // Files are taken in name order, only those with picture extensions, up to MAX_PICTURES.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const int i = fileExtIndex(browse::GetFileExt(name));
        if (i < EXT_PICTURE_FIRST || i > EXT_PICTURE_LAST) continue;
        if (SLIDE_PICTURES.size() >= MAX_PICTURES) break;
        SLIDE_PICTURES << dir.filePath(name);
    }
    LASTPICT_INDEX = int(SLIDE_PICTURES.size()) - 1;
}

bool SLSRun1::ChooseShowFile() {
    dialogs::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("Open File to Run Slide Show");
    dlg.DefaultExt = QStringLiteral("SLS");
    dlg.Filter = QStringLiteral("Slide Show File (*.SLS)|*.SLS;*.sls");
    dlg.FileName = SHOWFILE_PATH;
    dlg.InitDir = G().PROGRAM_PATH;
    dlg.FileMustExist = true;
    // Cancelling, or getting an empty name, stops the show. A file that fails to read also stops
    // it, yet the method still returns true.
    if (!dlg.ShowOpen() || dlg.FileName.isEmpty()) {
        STOPSHOW_FLG = true;
        return false;
    }
    SHOWFILE_PATH = dlg.FileName;
    SetShowDefaults();
    if (!ReadShowFile()) {
        dialogs::messageBox(QStringLiteral("Error Running Slide Show - be sure Slide Show Saved"));
        STOPSHOW_FLG = true;
    }
    return true;
}

std::function<void()>& SLSRun1::decodeHook() {
    static std::function<void()> hook;
    return hook;
}

void SLSRun1::decodeAhead(int index) {
    // Nothing happens for an index out of range or one already submitted, so calling this twice
    // for the same slide is harmless.
    if (index < 0 || index > LASTPICT_INDEX || index >= SLIDE_PICTURES.size() || m_decoded.count(index)) return;
    const QString path = SLIDE_PICTURES.at(index);
    const QSize box = slideSize();
    // Decoded at the screen's size on a worker; no widget is touched there.
    m_decoded[index] = QtConcurrent::run(windowWorkPool(), [path, box, hook = decodeHook()] {
        if (hook) hook();
        const browse::ThumbnailResult r = browse::makeThumbnail(path, box, 24);
        return std::make_pair(r.image, r.status);
    });
}

void SLSRun1::Timer1_Timer() {
    if (STOPSHOW_FLG || LASTPICT_INDEX < 0) {
        finish();
        return;
    }
    // The first slide's decode may finish after this runs, in which case the watcher below calls
    // this method again.
    m_index = 0;
    decodeAhead(0);
    if (m_timerDriven && !m_decoded[0].isFinished()) {
        // The show starts once its first picture is there; the window answers keys meanwhile.
        auto* watcher = new QFutureWatcher<std::pair<QImage, int>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            // A show stopped while waiting is no longer Loading, so it does not restart.
            if (m_state == State::Loading) Timer1_Timer();
        });
        watcher->setFuture(m_decoded[0]);
        return;
    }
    if (m_timerDriven) m_stepTimer->start();
    showPicture();
}

bool SLSRun1::startMusic() {
    // The end of the music list or an empty entry leaves the show silent without stopping it.
    if (MUSIC_POS >= SLIDE_MUSIC.size() || SLIDE_MUSIC.at(MUSIC_POS).isEmpty()) return true;
    MediaPlayer1->setEnabled(true);
    const int st = MediaPlayer1->playState();
    // A new song is handed over only in play states 0 and 6; in any other state the current
    // playback is left alone.
    if (st != 0 && st != 6) return true;
    m_song = SLIDE_MUSIC.at(MUSIC_POS);
    // A failure the player reports during the hand-over is answered once the song is fully handed over.
    m_handingSong = true;
    m_songFailedAtOnce = false;
    MediaPlayer1->setFileName(m_song);
    MediaPlayer1->play();
    MediaPlayer1->setVisible(false);
    m_handingSong = false;
    ++MUSIC_POS;
    if (m_songFailedAtOnce) songCannotPlay(m_songFailure);
    // False means the song failed at once and the show has closed, so the caller must not go on.
    return m_state != State::Closed;
}

void SLSRun1::MediaPlayer1_Failed(const QString& reason) {
    if (m_state == State::Closed || m_song.isEmpty()) return;
    if (m_handingSong) {
        // Only the first reason of a hand-over is kept; later repeats just set the flag again.
        if (!m_songFailedAtOnce) m_songFailure = reason;
        m_songFailedAtOnce = true;
        return;
    }
    songCannotPlay(reason);
}

void SLSRun1::songCannotPlay(const QString& reason) {
    // Told once, however often the player repeats it; the show ends with it.
    const QString song = std::exchange(m_song, QString());
    if (song.isEmpty() || m_state == State::Closed) return;
    STOPSHOW_FLG = true;
    // An existing file that cannot play is reported as a format error with the player's reason,
    // when it has one. A missing file is reported as not found with the standard description.
    const int number = QFileInfo::exists(song) ? ERR_INVALID_FILE_FORMAT : ERR_FILE_NOT_FOUND;
    const QString description =
        number == ERR_INVALID_FILE_FORMAT && !reason.trimmed().isEmpty() ? reason.trimmed() : errorDescription(number);
    holdForMessage(song + QStringLiteral(" - ") + QStringLiteral(" %1").arg(number) + QStringLiteral(" - ") +
                       description + QStringLiteral(" - Remove File From Slide Show."),
                   dialogs::OKOnly, dialogs::DEFAULT_TITLE);
    finish();
}

int SLSRun1::holdForMessage(const QString& text, int style, const QString& title) {
    // Whether an effect was running is captured before the timers stop, so only that effect has
    // its time shifted.
    const bool painting = m_state == State::Painting;
    m_stepTimer->stop();
    Image1->setTimerDriven(false);
    const qint64 from = m_clock();
    // m_holding counts nested boxes; tick does nothing while any box is open, and the timers
    // restart only when the last one closes.
    ++m_holding;
    const int answer = dialogs::messageBox(text, style, title);
    --m_holding;
    const qint64 held = m_clock() - from;
    // The time spent in the box is added to the wait and to the effect's clock, e.g. an 8 s box
    // during a 5 s wait still leaves the rest of those 5 s.
    m_waitUntil += held;
    if (painting) Image1->painter().shiftTime(held);
    if (m_timerDriven && m_holding == 0 && m_state != State::Closed) {
        Image1->setTimerDriven(true);
        m_stepTimer->start();
    }
    return answer;
}

void SLSRun1::showPicture() {
    if (m_state == State::Closed) return;
    if (m_index > LASTPICT_INDEX) {
        finish();
        return;
    }
    if (!startMusic()) return;
    // Decoding the next slide as well usually has it ready by its turn, so the wait below rarely
    // blocks the GUI thread.
    decodeAhead(m_index);
    decodeAhead(m_index + 1);
    auto& future = m_decoded[m_index];
    future.waitForFinished();
    const auto [picture, status] = future.result();
    // The entry is removed once used, so the map holds only slides still to come.
    m_decoded.erase(m_index);
    const QString path = m_index < SLIDE_PICTURES.size() ? SLIDE_PICTURES.at(m_index) : QString();
    if (status == 0 && !picture.isNull()) {
        Image1->setAutoRepaint(false);
        Image1->setPicture(picture);
        emit pictureShown(m_index, path);
        PaintSlide();
        return;
    }
    // An unreadable picture is reported, then counts as shown: the usual wait follows before the
    // next slide.
    m_state = State::Waiting;
    holdForMessage(QStringLiteral("File : ") + path + QStringLiteral(" Cannot be Displayed - Check File Path "),
                   dialogs::OKOnly, dialogs::DEFAULT_TITLE);
    afterPaint();
}

void SLSRun1::PaintSlide() {
    // A show already stopped skips the effect, and afterPaint then finishes it.
    if (STOPSHOW_FLG) {
        afterPaint();
        return;
    }
    // The show's transition carries no option.
    showeffects::start(Image1->settings(), *this, false, 0);
    m_state = State::Painting;
    Image1->setAutoRepaint(true);
}

void SLSRun1::Image1_PaintNotify(int pass, int phase) {
    if (STOPSHOW_FLG) return;
    // Every pass of the show paints its one effect.
    showeffects::passNotice(Image1->settings(), *this, pass, phase, SS_PAINT_EFFECT);
}

void SLSRun1::afterPaint() {
    if (m_state == State::Closed) return;
    if (STOPSHOW_FLG) {
        finish();
        return;
    }
    m_state = State::Waiting;
    // The wait is measured from the end of the paint, not from the start of the picture.
    m_waitUntil = m_clock() + waitMs();
}

void SLSRun1::tick() {
    // The show waits while one of its boxes is open.
    if (m_holding > 0) return;
    if (m_state == State::Painting) {
        // Without timer drive, each external tick also steps the painter itself.
        if (!m_timerDriven) Image1->painter().tick();
        return;
    }
    // Passing the wait deadline advances one slide; showPicture ends the show after the last one.
    if (m_state == State::Waiting && m_clock() >= m_waitUntil) {
        ++m_index;
        showPicture();
    }
}

void SLSRun1::HandleShowKey(int code) {
    if (m_state == State::Closed) return;
    // 27 is what keyPressEvent sends for Escape; the other codes come from the first character of
    // the key's text.
    if (code == 27 || code == 35 || code == 69) {
        STOPSHOW_FLG = true;
        const int st = MediaPlayer1->playState();
        if (st == 2 || st == 0) MediaPlayer1->stop();
        // Only the effect is cut here. The stop flag then makes the paint's end finish the show.
        if (m_state == State::Painting)
            Image1->painter().stop(); // the effect is cut; the show ends after this picture
        else if (m_state == State::Waiting || m_state == State::Loading)
            finish();
        return;
    }
    if (code == 112 || code == 80) {
        MediaPlayer1->pause();
        holdForMessage(QStringLiteral("Pausing . . . Click OK to Continue..."), dialogs::OKOnly,
                       QStringLiteral("Kolvanex"));
        // A show that ended meanwhile (its song failed) stays silent.
        if (m_state != State::Closed) MediaPlayer1->play();
    }
}

void SLSRun1::EndShow() {
    STOPSHOW_FLG = true;
    finish();
}

void SLSRun1::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    if (e->key() == Qt::Key_Escape)
        HandleShowKey(27);
    else if (!text.isEmpty())
        HandleShowKey(text.at(0).unicode());
}

bool SLSRun1::eventFilter(QObject* watched, QEvent* e) {
    // Key presses on the focused view are handled as the dialog's own and not passed on.
    if (watched == Image1 && e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void SLSRun1::reject() {
    // Esc is a stop request like the others; the window closes when the show has ended.
    if (m_state == State::Closed) QDialog::reject();
    else HandleShowKey(27);
}

void SLSRun1::finish() {
    // The Closed state makes finish run only once, however many paths lead to it.
    if (m_state == State::Closed) return;
    m_state = State::Closed;
    m_stepTimer->stop();
    Timer1->stop();
    Form_Unload();
    done(QDialog::Accepted);
}

void SLSRun1::Form_Unload() {
    // With m_song cleared, late failures from the stopped player are ignored by
    // MediaPlayer1_Failed.
    m_song.clear();
    MediaPlayer1->stop();
    MediaPlayer1->setEnabled(false);
    Image1->setAutoRepaint(false);
    if (m_start.setToolsEnabled) m_start.setToolsEnabled(true);
    // Later slides decoded ahead are not needed any more.
    for (auto& [index, future] : m_decoded)
        future.waitForFinished();
    m_decoded.clear();
    // The show-file request is cleared, so the next runner picks its source afresh.
    G().SLSCREATE_FLG = false;
}

} // namespace kv
