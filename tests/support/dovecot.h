// The test mail store: Debian's Dovecot on 127.0.0.1 with IMAP and POP3 (STARTTLS required, the test CA's
// certificate), one user with a password, a Maildir the test fills. It runs in the rootless form as the
// ordinary user of the test; a test run as root starts it as "nobody". Ended by its own PID.
#pragma once

#include "testpaths.h"
#include "testports.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

class Dovecot {
  public:
    static constexpr const char* USER = "dana";
    static constexpr const char* PASSWORD = "s3cret-test";

    Dovecot() {
        // Its sockets live below base_dir, so on a short path whatever TMPDIR is; open to its login
        // processes, which run as another user.
        m_dir = QStringLiteral("/tmp/kv-dovecot-XXXXXX");
        QByteArray tmpl = QFile::encodeName(m_dir);
        if (!::mkdtemp(tmpl.data())) {
            ADD_FAILURE() << "no folder for Dovecot";
            return;
        }
        m_dir = QFile::decodeName(tmpl);
        ::chmod(tmpl.constData(), 0755);
        for (const char* sub : {"certs", "run", "state", "home", "mail/cur", "mail/new", "mail/tmp"})
            QDir().mkpath(m_dir + QLatin1Char('/') + QLatin1String(sub));
        // The test CA shared with the SMTP sink (tests/support/smtpsink.py makes it).
        QProcess ca;
        ca.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import smtpsink; "
                                 "smtpsink.make_certs(sys.argv[2])"),
                  kvtest::sourcePath(QStringLiteral("/tests/support")), certsDir()});
        if (!ca.waitForFinished(60000) || ca.exitCode() != 0) {
            ADD_FAILURE() << "the test CA was not made: " << ca.readAllStandardError().constData();
            return;
        }
        const bool root = ::geteuid() == 0;
        const passwd* pw = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
        const group* gr = root ? ::getgrnam("nogroup") : ::getgrgid(::getegid());
        if (!pw || !gr) {
            ADD_FAILURE() << "no user for Dovecot";
            return;
        }
        m_uid = pw->pw_uid;
        m_gid = gr->gr_gid;
        const QString user = QString::fromLocal8Bit(pw->pw_name), grp = QString::fromLocal8Bit(gr->gr_name);
        {
            // Both held until both are chosen, so the two differ.
            QTcpServer imap, pop3;
            imapPort = portBelowOutgoingRange(imap);
            pop3Port = portBelowOutgoingRange(pop3);
        }
        writeText(QStringLiteral("passwd"),
                  QStringLiteral("%1:{PLAIN}%2::::::\n").arg(QLatin1String(USER), QLatin1String(PASSWORD)));
        const QString conf = QStringLiteral(R"(base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
instance_name = kvtest-%2
listen = 127.0.0.1
protocols = imap pop3
ssl = required
ssl_cert = <%1/certs/server.crt
ssl_key = <%1/certs/server.key
disable_plaintext_auth = yes
auth_mechanisms = plain login
passdb {
  driver = passwd-file
  args = scheme=PLAIN %1/passwd
}
userdb {
  driver = static
  args = uid=%3 gid=%4 home=%1/home
}
mail_location = maildir:%1/mail
first_valid_uid = 0
first_valid_gid = 0
default_internal_user = %5
default_internal_group = %6
default_login_user = %5
service anvil {
  chroot =
}
service stats {
  chroot =
}
service imap-login {
  chroot =
  inet_listener imap {
    port = %7
  }
  inet_listener imaps {
    port = 0
  }
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = %8
  }
  inet_listener pop3s {
    port = 0
  }
}
)")
                                 .arg(m_dir, QString::number(::getpid()) + QFileInfo(m_dir).fileName().right(6))
                                 .arg(m_uid)
                                 .arg(m_gid)
                                 .arg(user, grp)
                                 .arg(imapPort)
                                 .arg(pop3Port);
        writeText(QStringLiteral("dovecot.conf"), conf);
        giveAway();
        const QStringList dovecot{QStringLiteral("/usr/sbin/dovecot"), QStringLiteral("-F"), QStringLiteral("-c"),
                                  m_dir + QStringLiteral("/dovecot.conf")};
        if (root) {
            m_process.start(QStringLiteral("/usr/bin/setpriv"),
                            QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                        QStringLiteral("--clear-groups")} +
                                dovecot);
        } else {
            m_process.start(dovecot.first(), dovecot.mid(1));
        }
        if (!m_process.waitForStarted(10000)) {
            ADD_FAILURE() << "Dovecot did not start";
            return;
        }
        // Ready when both ports answer; the bound is generous for a loaded machine.
        QElapsedTimer timer;
        timer.start();
        for (int port : {imapPort, pop3Port}) {
            bool up = false;
            while (!up && timer.elapsed() < 30000 && m_process.state() == QProcess::Running) {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
                up = probe.waitForConnected(500);
                if (!up) m_process.waitForFinished(100); // returns at once while it runs (bounded wait)
            }
            if (!up) {
                ADD_FAILURE() << "Dovecot does not listen on " << port << ": "
                              << m_process.readAllStandardError().constData() << log().toStdString();
                return;
            }
        }
        m_ok = true;
    }

    ~Dovecot() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGTERM);
            if (!m_process.waitForFinished(15000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        QDir(m_dir).removeRecursively();
    }

    bool ok() const { return m_ok; }
    QString certsDir() const { return m_dir + QStringLiteral("/certs"); }
    QString caFile() const { return certsDir() + QStringLiteral("/ca.crt"); }
    QString imapUrl() const { return QStringLiteral("imap://127.0.0.1:%1").arg(imapPort); }
    QString pop3Url() const { return QStringLiteral("pop3://127.0.0.1:%1").arg(pop3Port); }
    QString log() const {
        QFile f(m_dir + QStringLiteral("/dovecot.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int logins(const QString& service = QStringLiteral("imap")) const {
        return int(log().count(service + QStringLiteral("-login: Info: Login:")));
    }

    // Puts a message into the Maildir; `seen` files it as read. Files are numbered in the order given,
    // with a file time one minute apart (Dovecot's received date).
    void deliver(const QByteArray& raw, bool seen = false) {
        ++m_count;
        const QString name = QStringLiteral("%1.M%2P%3.kvtest").arg(1700000000 + m_count).arg(m_count).arg(::getpid());
        const QString file = seen ? m_dir + QStringLiteral("/mail/cur/") + name + QStringLiteral(":2,S")
                                  : m_dir + QStringLiteral("/mail/new/") + name;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size()) ADD_FAILURE() << "cannot write " << file.toStdString();
        f.close();
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 + 60 * m_count), QFileDevice::FileModificationTime);
        ::chown(QFile::encodeName(file).constData(), m_uid, m_gid);
    }
    QString mailDir() const { return m_dir + QStringLiteral("/mail"); }

  private:
    void writeText(const QString& name, const QString& text) {
        QFile f(m_dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << name.toStdString();
        f.write(text.toUtf8());
    }
    // Everything belongs to the user Dovecot runs as.
    void giveAway() {
        QProcess chown;
        chown.start(QStringLiteral("/bin/chown"),
                    {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(m_uid).arg(m_gid), m_dir});
        chown.waitForFinished(30000);
    }

    QString m_dir;
    QProcess m_process;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_count = 0;
    bool m_ok = false;

  public:
    int imapPort = 0;
    int pop3Port = 0;
};

} // namespace kvtest
