// A window manager (openbox) on a test's X server for as long as the object lives: it decorates, stacks,
// focuses and activates windows as a desktop does. Include it after the Qt headers (Xlib's macros clash
// with names in them).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kvtest {

class WindowManager {
  public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager() {
        m_proc.terminate();
        m_proc.waitForFinished(5000);
        if (m_display) XCloseDisplay(m_display);
    }

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("openbox")); }

    // Starts openbox on `display` (its other settings from `environment`) and waits until it has taken the
    // display, at most 20 s. False when openbox is missing, ended, or did not take the display in time.
    bool start(const QString& display,
               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        const QString openbox = program();
        if (openbox.isEmpty()) return false;
        m_display = XOpenDisplay(display.toLatin1().constData());
        if (!m_display) return false;
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_proc.setProcessEnvironment(environment);
        m_proc.start(openbox, {});
        if (!m_proc.waitForStarted(10000)) return false;
        const QDeadlineTimer deadline(20000);
        while (!managed() && !deadline.hasExpired() && m_proc.state() == QProcess::Running)
            pause();
        return managed();
    }

  private:
    // 50 ms; the test's own windows keep answering meanwhile where it has any.
    void pause() {
        if (!QCoreApplication::instance()) {
            m_proc.waitForFinished(50);
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // A window manager names itself on the root window.
    bool managed() const {
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                           data && n == 1;
        if (data) XFree(data);
        return found;
    }

    QProcess m_proc;
    Display* m_display = nullptr;
};

} // namespace kvtest
