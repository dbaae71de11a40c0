// The slide-show tests' fixture: a started main window with its slide-show tab, real picture files, a
// music double for the runner and a hand-driven clock.
#pragma once

#include "mainwindowtest.h"

#include "media/slideshowpanel.h"
#include "media/slsrun1.h"
#include "platform/media/slideeffects.h"

#include <QImage>
#include <QListWidget>
#include <functional>
#include <memory>

namespace kvtest {

// The runner's music as a log of what it was told; a test ends a song by setting `state`, and has the
// player report that its song cannot be played with `fail` (while a runner's music exists) or, during the
// hand-over of one file, with `failsAtOnce`.
struct MusicLog {
    QStringList calls;
    int state = 0;
    std::function<void(const QString& reason)> fail;
    QString failsAtOnce;
};

class MusicDouble : public kv::ShowMusic {
  public:
    explicit MusicDouble(std::shared_ptr<MusicLog> log) : m_log(std::move(log)) {
        // As the media player does: the failed song stops, then the failure is told.
        m_log->fail = [this](const QString& reason) {
            m_log->state = 0;
            if (failed) failed(reason);
        };
    }
    ~MusicDouble() override { m_log->fail = nullptr; }
    void setEnabled(bool on) override { m_log->calls << QStringLiteral("enabled %1").arg(on); }
    void setFileName(const QString& path) override {
        m_log->calls << QStringLiteral("file ") + path;
        if (path == m_log->failsAtOnce && m_log->fail) m_log->fail(QStringLiteral("The play list names no file that can be played."));
    }
    void play() override {
        m_log->calls << QStringLiteral("play");
        m_log->state = 2;
    }
    void pause() override {
        m_log->calls << QStringLiteral("pause");
        m_log->state = 1;
    }
    void stop() override {
        m_log->calls << QStringLiteral("stop");
        m_log->state = 0;
    }
    void setVisible(bool) override {}
    int playState() const override { return m_log->state; }

  private:
    std::shared_ptr<MusicLog> m_log;
};

class SlideShowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        music = std::make_shared<MusicLog>();
        kv::SLSRun1::musicFactory() = [m = music] { return std::make_unique<MusicDouble>(m); };
        start();
        tab().Image4->setTimerDriven(false);
        tab().Image4->painter().setClock([this] { return now; });
    }
    void TearDown() override {
        kv::SLSRun1::musicFactory() = nullptr;
        MainWindowTest::TearDown();
    }

    kv::SlideShowPanel& tab() { return *window->slideShow; }

    QString picture(const QString& name, QColor color = Qt::red, QSize size = QSize(64, 48)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString file = path(name);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return file;
    }
    static QStringList entries(const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    // Runs the runner the next modal dialog is, on the hand clock, until it closes; then `inside` has
    // seen it at every step. With `upAndModal` the runner is shown modally while it runs, as for a user.
    void driveRunner(std::function<void(kv::SLSRun1&, int step)> inside = {}) {
        dialogs->answerModal([this, inside](QDialog& d) {
            auto* r = qobject_cast<kv::SLSRun1*>(&d);
            if (!r) return int(QDialog::Rejected);
            ran = true;
            r->setTimerDriven(false);
            r->setClock([this] { return now; });
            QObject::connect(r, &kv::SLSRun1::pictureShown, r,
                             [this](int, const QString& p) { shown << QStringLiteral("%1 %2").arg(now).arg(p); });
            if (upAndModal) {
                r->setWindowModality(Qt::ApplicationModal);
                r->show();
            }
            r->Timer1_Timer();
            for (int step = 0; step < 20000 && r->state() != kv::SLSRun1::State::Closed; ++step) {
                if (inside) inside(*r, step);
                now += 16;
                r->tick();
            }
            if (upAndModal) r->hide();
            shownLog = shown;
            return int(QDialog::Accepted);
        });
    }

    qint64 now = 1000;
    std::shared_ptr<MusicLog> music;
    bool ran = false;
    bool upAndModal = false;
    QStringList shown, shownLog;
};

} // namespace kvtest
