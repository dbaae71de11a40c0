// Viewing a 6000 x 4000 picture in a 1920 x 1080 ImageView: every step a user takes (pan steps at three
// zooms, keypad zoom steps and the rescale once a zoom settles, fit/normal toggles, magnifier moves,
// pan-window drags), each timed to its painted result; beside them libvips cropping and resizing the same
// visible part to the viewport as a libvips viewer renders it, and the floor: one drawImage of a
// viewport-sized picture made beforehand.
// libvips before Qt: glib names a member "signals", which Qt defines as a keyword.
#include <vips/vips8>

#include "platform/view/imageview.h"
#include "platform/view/imageview_tools.h"

#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Per step kind, the ImageView timings and the libvips timings; step() pushes one of each per
// call, so the two vectors stay the same length.
struct Samples {
    std::vector<double> program, vips;
};

using bench::percentile;

// Wall time of f in milliseconds: nanoseconds divided by 1e6, so 2,500,000 ns gives 2.5.
template <class F> double timed(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the queued paints of the view and its tools.
void settle() {
    // Posted events are dispatched first, then processEvents runs what they queued in turn, so the
    // paint a step caused lands inside that step's timing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class Bench {
  public:
    // libvips reads the QImage's own bytes as 4 one-byte bands per pixel; m_picture is declared
    // before m_vipsImage, so the bytes it wraps outlive it.
    Bench(const QImage& picture) : m_picture(picture) {
        m_vipsImage = vips::VImage::new_from_memory(const_cast<uchar*>(picture.constBits()),
                                                    size_t(picture.sizeInBytes()), picture.width(),
                                                    picture.height(), 4, VIPS_FORMAT_UCHAR);
        m_view.resize(1920, 1080);
        m_view.bitmap().setImage(picture);
        m_view.show();
        // Each RepaintNotify of the view is answered with ForceRepaint on the view, so the repaint
        // it asks for is done within the settle() a step times.
        QObject::connect(&m_view, &kv::ImageView::RepaintNotify, &m_view, [this] { m_view.ForceRepaint(); });
        settle();
    }

    // libvips renders the visible part of the view to the viewport's size.
    double vipsRender() {
        // The visible part and the port size are read outside the timed lambda, so only the crop,
        // resize and write are measured.
        const QRectF seen = m_view.visiblePicture();
        const QSize port = m_view.viewport()->size();
        return timed([&] {
            // Clamping keeps the crop inside the picture and at least one pixel: a left of -10.5
            // becomes 0, and a width of 1919.2 becomes 1920 by ceil.
            const int left = std::clamp(int(seen.left()), 0, m_picture.width() - 1);
            const int top = std::clamp(int(seen.top()), 0, m_picture.height() - 1);
            const int w = std::clamp(int(std::ceil(seen.width())), 1, m_picture.width() - left);
            const int h = std::clamp(int(std::ceil(seen.height())), 1, m_picture.height() - top);
            vips::VImage part = m_vipsImage.crop(left, top, w, h);
            // Fits the crop into the port keeping its aspect: at 50 % the seen part is 3840 x
            // 2160, and min(1920/3840, 1080/2160) gives 0.5; at 100 % the scale is 1 and only the
            // crop runs.
            const double scale = std::min(double(port.width()) / w, double(port.height()) / h);
            vips::VImage out = scale == 1.0 ? part : part.resize(scale);
            size_t size = 0;
            // libvips evaluates lazily; writing to memory forces the whole pipeline, and the
            // buffer it returns is released with g_free.
            void* mem = out.write_to_memory(&size);
            g_free(mem);
        });
    }

    // One sample: the action plus the settle that paints it, then a libvips render of the part now
    // visible; m_order gets one entry per sample so report() can list kinds in the order they
    // first ran.
    void step(const std::string& kind, const std::function<void()>& action) {
        Samples& s = m_samples[kind];
        s.program.push_back(timed([&] {
            action();
            settle();
        }));
        s.vips.push_back(vipsRender());
        m_order.push_back(kind);
    }

    void pans(const std::string& kind, int zoom) {
        // Normal size at the given zoom from the top-left corner; the 150 ms sleep and second
        // settle let any timer-driven rescale from the zoom change finish before the first sample.
        m_view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        m_view.setPaintZoomFactor(zoom);
        m_view.horizontalScrollBar()->setValue(0);
        m_view.verticalScrollBar()->setValue(0);
        settle();
        QThread::msleep(150);
        settle();
        for (int i = 0; i < m_steps; ++i) {
            // Every 60 steps back to the corner, so that longer runs never reach the picture's edge.
            if (i > 0 && i % 60 == 0) {
                m_view.horizontalScrollBar()->setValue(0);
                m_view.verticalScrollBar()->setValue(0);
                settle();
            }
            step(kind, [&] {
                // Each step moves the horizontal bar 40 units, and every third step the vertical
                // bar 40 too, so 60 steps move 2400 across and 800 down.
                m_view.horizontalScrollBar()->setValue(m_view.horizontalScrollBar()->value() + 40);
                m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->value() + (i % 3 == 0 ? 40 : 0));
            });
        }
    }

    void zoomSteps() {
        m_view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        m_view.setPaintZoomFactor(100);
        settle();
        int zoom = 100;
        for (int i = 0; i < 40; ++i) {
            // The zoom falls by 5 for 18 steps, from 100 to 10, then rises by 5 for 22 steps to
            // 120; every fourth step (i = 3, 7, …, 39) pauses, giving 40 zoom-step samples and 10
            // rescale samples.
            zoom += i < 18 ? -5 : 5;
            step("keypad zoom step", [&] { m_view.setPaintZoomFactor(zoom); });
            if (i % 4 == 3) {
                // The rescale once the steps stop: the view's settle timer fires.
                QThread::msleep(150);
                // The empty action makes the sample just the settle that runs the work the timer
                // queued during the sleep.
                step("rescale after zoom", [] {});
            }
        }
    }

    void toggles() {
        for (int i = 0; i < 30; ++i) {
            // Thirty rounds give 30 samples each of "fit" and "normal", each switching from the
            // other mode.
            step("fit", [&] { m_view.setPaintSizeMode(kv::PAINTSIZE_FIT); });
            step("normal", [&] { m_view.setPaintSizeMode(kv::PAINTSIZE_NORMAL); });
        }
    }

    void magnifier() {
        m_view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        m_view.setPaintZoomFactor(100);
        // The magnifier is started once before the moves and stopped after the last one.
        m_view.StartMagGlass(150, 100, 200, 0xFFFFFF);
        settle();
        QWidget* port = m_view.viewport();
        for (int i = 0; i < 80; ++i) {
            // Positions step through 100..1799 across and 100..949 down; for example, i = 10 gives
            // (330, 270).
            const QPointF at(100 + (i * 23) % 1700, 100 + (i * 17) % 850);
            step("magnifier move", [&] {
                // A move with no button held, sent synchronously to the viewport with its global
                // position mapped from the local one.
                QMouseEvent e(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
                QApplication::sendEvent(port, &e);
            });
        }
        m_view.StopMagGlass();
    }

    void panWindowDrags() {
        m_view.setPaintSizeMode(kv::PAINTSIZE_NORMAL);
        m_view.setPaintZoomFactor(100);
        m_view.PanWinX = 50;
        m_view.PanWinY = 50;
        m_view.ShowPanWin(true);
        settle();
        kv::PanWindow* pan = m_view.panWindow();
        // The drag begins at the centre of the frame the pan window draws for the visible part;
        // one press comes before all the moves and one release after them.
        const QPointF start = pan->visibleFrame().center();
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, pan->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(pan, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < m_steps; ++i) {
            // Offsets cycle: x by 3 up to 87 every 30 steps, y by 2 up to 38 every 20 steps, so
            // the moves never get far from the start.
            const QPointF at = start + QPointF((i % 30) * 3, (i % 20) * 2);
            step("pan-window drag", [&] { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); });
        }
        send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        m_view.ShowPanWin(false);
    }

    void floor() {
        // The target and a 1920 x 1080 frame copied from the picture's top-left are made outside
        // timing; each of the 60 samples is a painter's construction, one drawImage and the
        // painter's end.
        QImage target(1920, 1080, QImage::Format_RGB32);
        const QImage frame = m_picture.copy(0, 0, 1920, 1080);
        for (int i = 0; i < 60; ++i)
            m_floor.push_back(timed([&] {
                QPainter p(&target);
                p.drawImage(0, 0, frame);
            }));
    }

    void report() {
        std::printf("%-22s %10s %10s %10s %10s  %s\n", "step", "median", "p95", "vips med", "vips p95",
                    "verdict");
        // The kinds are listed in first-seen order; m_order holds one entry per sample, so
        // duplicates are skipped.
        std::vector<std::string> kinds;
        for (const std::string& k : m_order)
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
        for (const std::string& k : kinds) {
            const Samples& s = m_samples[k];
            const double med = percentile(s.program, 0.5), p95 = percentile(s.program, 0.95);
            const double vmed = percentile(s.vips, 0.5), vp95 = percentile(s.vips, 0.95);
            // "ok" needs a p95 within 16.7 ms (one frame at 60 Hz) and a median no slower than
            // libvips' median.
            const bool ok = p95 <= 16.7 && med <= vmed;
            std::printf("%-22s %8.2f ms %8.2f ms %8.2f ms %8.2f ms  %s\n", k.c_str(), med, p95, vmed, vp95,
                        ok ? "ok" : "MISSED");
            const std::string job = "view: " + k + " (p95)";
            // bench::peakKb() is divided by 1024 to give megabytes; the same figure goes beside
            // both rows of a kind.
            const double mb = double(bench::peakKb()) / 1024.0;
            bench::row(job.c_str(), "ImageView", p95, mb);
            if (!s.vips.empty()) bench::row(job.c_str(), "libvips render", vp95, mb);
        }
        std::printf("%-22s %8.2f ms %8.2f ms\n", "floor: one drawImage", percentile(m_floor, 0.5),
                    percentile(m_floor, 0.95));
    }

    // Steps per pan and pan-window run (more of them for a profile).
    int m_steps = 60;

  private:
    QImage m_picture;
    vips::VImage m_vipsImage;
    kv::ImageView m_view;
    std::map<std::string, Samples> m_samples;
    std::vector<std::string> m_order;
    std::vector<double> m_floor;
};

} // namespace

int main(int argc, char** argv) {
    // The platform is set before QApplication is constructed, which is when Qt reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // VIPS_INIT returns nonzero when libvips cannot start.
    if (VIPS_INIT(argv[0])) return 1;
    QApplication app(argc, argv);
    const QImage picture = bench::photoImage(6000, 4000);
    std::printf("6000 x 4000 picture, 1920 x 1080 view, offscreen\n");
    Bench b(picture);
    // --steps is held to at least 1.
    b.m_steps = std::max(1, bench::intOption(app.arguments(), QStringLiteral("--steps"), 60));
    // --only pans,zoom,toggles,magnifier,panwindow: only those steps; --steps N: N pan and pan-window steps
    // (60).
    const QString onlyText = bench::textOption(app.arguments(), QStringLiteral("--only"), QString());
    // An empty --only leaves the list empty, and wanted() then accepts every group.
    const QStringList only = onlyText.isEmpty() ? QStringList() : onlyText.split(QLatin1Char(','));
    auto wanted = [&](const char* steps) { return only.isEmpty() || only.contains(QLatin1String(steps)); };
    if (wanted("pans")) {
        b.pans("pan step at 100 %", 100);
        b.pans("pan step at 200 %", 200);
        b.pans("pan step at 50 %", 50);
    }
    if (wanted("zoom")) b.zoomSteps();
    if (wanted("toggles")) b.toggles();
    if (wanted("magnifier")) b.magnifier();
    if (wanted("panwindow")) b.panWindowDrags();
    // The floor and the report run whatever --only chose.
    b.floor();
    b.report();
    vips_shutdown();
    return 0;
}
