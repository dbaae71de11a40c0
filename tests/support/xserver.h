// An X server of the test's own (Xvfb on a free display, 1280 x 1024 at 24 bits), ended with the object.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

namespace kvtest {

class XServer {
  public:
    // Starts Xvfb and waits until it is ready; false when it did not start.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_proc.setProgram(QStringLiteral("Xvfb"));
        m_proc.setArguments(
            {"-displayfd", QString::number(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        m_proc.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
        m_proc.start();
        ::close(fds[1]);
        if (!m_proc.waitForStarted(10000)) {
            ::close(fds[0]);
            return false;
        }
        QFile pipeIn;
        if (!pipeIn.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
        const QByteArray line = pipeIn.readLine().trimmed(); // Xvfb writes its display number when ready
        if (line.isEmpty()) return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(line);
        return true;
    }
    ~XServer() {
        m_proc.terminate();
        m_proc.waitForFinished(5000);
    }
    QString display() const { return m_display; }

  private:
    QProcess m_proc;
    QString m_display;
};

} // namespace kvtest
