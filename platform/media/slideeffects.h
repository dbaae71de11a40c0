// Slide effects: the catalogue of paint effects and transitions, one frame of an effect, the bevelled
// frame, a painter that plays a transition and then the paint passes from a timer, and the view that
// shows a picture with them (the slide-show demo and the runner's slide).
#pragma once

#include "platform/widgets/colors.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QTimer;

namespace kv::slidefx {

// How an effect moves from one picture to the next.
enum class Motion {
    Instant,          // the new picture at once
    Wipe,             // a straight edge crosses from one side
    Blinds,           // bands open together
    Dissolve,         // cells of the new picture appear at random
    BoxIn,            // the new picture closes in from the edges
    BoxOut,           // the new picture grows from the centre
    CircleIn,         // a circle of the old picture shrinks away
    CircleOut,        // a circle of the new picture grows
    FadeFromColor,    // the new picture fades in from the effect colour
    Crossfade,        // the old picture blends into the new one
    FadeThroughColor, // the old picture fades to the effect colour, then the new one fades in
    Push,             // the new picture pushes the old one out
};

// Sides for the wipes, blinds and pushes.
enum Side { FromLeft = 0, FromRight = 1, FromTop = 2, FromBottom = 3 };

struct Effect {
    int number = 0;
    const char* name = "";
    Motion motion = Motion::Instant;
    int side = FromLeft;
};

// Paint effects: 0 and 1000 (and any number not listed) paint at once.
const std::vector<Effect>& paintEffects();
// Transitions: 1000 is none; numbers not listed are none too.
const std::vector<Effect>& transitions();
// The entry of a number; an unknown number gives an instant effect that keeps the number.
Effect paintEffect(int number);
Effect transition(int number);
// What the effect values, the colour and the option do, one line each, for the dialogs.
QStringList valueMeanings();

// Effect value 1 is the time in tenths of a second, held to 1 .. 30.
int durationMs(int value1);
// Effect value 2 is the number of bands of the blinds (2 .. 50) and the cell size of the dissolve
// (1 .. 32 pixels).
int bandCount(int value2);
int cellSize(int value2);

// A transition style picks a variant: high group (kind 1) style 4001 and low group (kind 2) style 2 give
// a soft edge; every other style the first variant, a hard edge.
int styleVariant(int transitionKind, int highStyle, int lowStyle);

// One frame of an effect: `from` at t <= 0, exactly `to` at t >= 1; both the size of `out`, which is
// reused between frames.
void renderFrame(QImage& out, const Effect& e, const QImage& from, const QImage& to, double t, int value2,
                 VbColor color, int variant);

// The effect settings of a picture, under the roles the slide show drives them by.
struct EffectSettings {
    int paintEffect = 1000;
    int value1 = 0, value2 = 0, value3 = 0;
    VbColor effectColor = 0;
    bool effectOption = false; // kept and handed on; the catalogue's effects do not use it
    VbColor optionColor = 0;
    int passCount = 1;
    int firstPass = 1;
    int transitionEffect = 1000;
    int transitionKind = 0; // 0 none, 1 high-style group, 2 low-style group
    int highStyle = 4000, lowStyle = 1;
    VbColor styleA1 = 255, styleA2 = 16711680, styleB1 = 255, styleB2 = 16711680;
    int extraValue = 256;
    bool secondSwitch = true; // kept for the callers; it changes nothing here
};

// The frame around a slide: style 5 is a bevelled frame, any other style none.
struct SlideFrame {
    int style = 0;
    VbColor frameColor = 255, innerHi = 65280, outerHi = 16711680, innerShadow = 2, outerShadow = 16777215;
    int inner = 0, outer = 0;
    // Pixels the frame takes on each side (0 without one): the outer bevel, a 2-pixel line in the frame
    // colour, the inner bevel.
    int width() const;
};
// Draws the frame inside `outerRect`; the picture goes into outerRect less width() on each side.
void drawFrame(QImage& target, const QRect& outerRect, const SlideFrame& f);

// Milliseconds of a monotonic clock; tests give their own.
using Clock = std::function<qint64()>;
Clock steadyClock();

// Plays the transition, then the paint passes, frame by frame as tick() is called. Before pass p
// (from 0) it raises passNotification(p, 1), after it passNotification(p + 1, 0); a handler may change
// the settings, which the next stage takes.
class EffectPainter : public QObject {
    Q_OBJECT
  public:
    explicit EffectPainter(QObject* parent = nullptr);

    EffectSettings settings;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Starts from `from` (the picture shown now) towards `to`; `canvas` is what the transition leaves
    // and the paint passes start from (the back colour).
    void start(const QImage& from, const QImage& to, VbColor canvas);
    // Cuts to the last frame and ends.
    void stop();
    // Draws the frame due now; runs finished stages on.
    void tick();
    bool running() const { return m_running; }
    // Moves the running stage's start later, so a pause does not count as painting time.
    void shiftTime(qint64 ms) { m_stageStart += ms; }
    const QImage& frame() const { return m_frame; }
    // "transition <n>" and "pass <p> <effect>" for every stage started, for the demo's checks.
    QStringList log;

  signals:
    void passNotification(int pass, int phase);
    void frameChanged();
    void finished();

  private:
    enum class Stage { Transition, Pass, Done };
    void beginStage(Stage s);
    void nextStage();

    Clock m_clock;
    QImage m_from, m_to, m_canvas, m_base, m_frame;
    bool m_running = false;
    Stage m_stage = Stage::Done;
    int m_pass = 0;
    qint64 m_stageStart = 0;
    int m_stageMs = 0;
    Effect m_effect;
    int m_value2 = 0;
    VbColor m_color = 0;
    int m_variant = 0;
};

// A picture shown with effects and a frame. Size mode 0 normal, 1 stretched, 3 fitted. While repaint is
// off the view keeps what it shows; switching it on plays the effect settings towards the picture.
class EffectView : public QWidget {
    Q_OBJECT
  public:
    explicit EffectView(QWidget* parent = nullptr);

    EffectPainter& painter() { return *m_painter; }
    EffectSettings& settings() { return m_painter->settings; }
    // The painter's timer follows the screen's rate; tests switch it off and tick the painter themselves.
    void setTimerDriven(bool on);

    // Loads a picture file. Throws KvError and keeps the old picture when it cannot be read.
    void Load(const QString& path);
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }
    void clearPicture();

    int PaintSizeMode() const { return m_mode; }
    void setPaintSizeMode(int mode);
    VbColor BackColor() const { return m_back; }
    void setBackColor(VbColor c);
    SlideFrame frame;

    bool AutoRepaint() const { return m_repaint; }
    // On: plays the effect settings from what is shown to the picture. Off: stops a running effect where
    // it is and keeps showing its frame.
    void setAutoRepaint(bool on);
    // Forgets what is shown, so the next effect starts from the back colour.
    void clearShown() { m_shown = QImage(); }
    // Repaint on without an effect: the picture as it is laid out now.
    void showStill();
    // What the view shows when the painting is done.
    QImage composed() const;
    const QImage& shown() const { return m_shown; }

  signals:
    void Click();
    void DblClick();
    void KeyPress(int keyAscii);
    void paintDone();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    EffectPainter* m_painter;
    QTimer* m_timer;
    bool m_timerDriven = true;
    QImage m_picture;
    QImage m_shown;
    int m_mode = 3;
    VbColor m_back = 0;
    bool m_repaint = true;
};

} // namespace kv::slidefx
