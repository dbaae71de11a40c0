// A window manager (openbox) on a test's X server for as long as the object lives: it decorates, stacks,
// focuses and activates windows as a desktop does. Include it after the Qt headers (Xlib's macros clash
// with names in them).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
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
        // Openbox names itself on the display before it has set up its focus handling; a window mapped in
        // between may not be given the focus. Its start-up command runs once it is all set up.
        if (!m_marks.isValid()) return false;
        const QString ready = m_marks.filePath(QStringLiteral("ready"));
        m_proc.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!m_proc.waitForStarted(10000)) return false;
        const QDeadlineTimer deadline(20000);
        while (!(managed() && QFile::exists(ready)) && !deadline.hasExpired() &&
               m_proc.state() == QProcess::Running)
            pause();
        return managed() && QFile::exists(ready);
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

    QTemporaryDir m_marks;
    QProcess m_proc;
    Display* m_display = nullptr;
};

} // namespace kvtest
