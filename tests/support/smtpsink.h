// The test mail server: Debian's aiosmtpd run by /usr/bin/python3 on 127.0.0.1 (tests/support/smtpsink.py).
// It stores what arrives in a folder the test reads back; readiness comes on its stdout.
#pragma once

#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvtest {

class SmtpSink {
  public:
    struct Options {
        bool starttls = true;
        QString login; // "user:password"; AUTH required
        QList<int> refuseRcpt;
        QString certs; // the test CA's folder; one per test when empty
        // A slow server: seconds between storing a message and its answer to the message's end (the
        // event "HELD" marks the start of the wait).
        double answerAfter = 0;
    };

    SmtpSink() : SmtpSink(Options{}) {}
    explicit SmtpSink(const Options& o) {
        m_certs = o.certs.isEmpty() ? m_dir.filePath(QStringLiteral("certs")) : o.certs;
        QStringList args{kvtest::sourcePath(QStringLiteral("/tests/support/smtpsink.py")), QStringLiteral("--out"), outDir()};
        if (o.starttls) args << QStringLiteral("--certs") << m_certs;
        if (!o.login.isEmpty()) args << QStringLiteral("--login") << o.login;
        for (int n : o.refuseRcpt) args << QStringLiteral("--refuse") << QString::number(n);
        if (o.answerAfter > 0) args << QStringLiteral("--answer-after") << QString::number(o.answerAfter);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000)) {
            ADD_FAILURE() << "the mail sink did not start";
            return;
        }
        // Readiness is a line on stdout; the bound is generous for the first certificate run.
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(30000)) line += m_process.readAllStandardOutput();
        if (!line.startsWith("READY ")) {
            ADD_FAILURE() << "the mail sink did not report ready: " << line.constData()
                          << m_process.readAllStandardError().constData();
            return;
        }
        m_port = line.mid(6).trimmed().toInt();
    }
    ~SmtpSink() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    QString url(const QString& scheme = QStringLiteral("smtp")) const {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port);
    }
    QString outDir() const { return m_dir.filePath(QStringLiteral("out")); }
    QString caFile() const { return m_certs + QStringLiteral("/ca.crt"); }

    // The messages' summaries, in arrival order.
    QList<QJsonObject> messages() const {
        QList<QJsonObject> list;
        for (int n = 1;; ++n) {
            QFile f(outDir() + QStringLiteral("/msg-%1.json").arg(n));
            if (!f.open(QIODevice::ReadOnly)) break;
            list << QJsonDocument::fromJson(f.readAll()).object();
        }
        return list;
    }
    QByteArray raw(int n) const {
        QFile f(outDir() + QStringLiteral("/msg-%1.eml").arg(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList events() const {
        QFile f(outDir() + QStringLiteral("/events.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

  private:
    QTemporaryDir m_dir;
    QString m_certs;
    QProcess m_process;
    int m_port = 0;
};

} // namespace kvtest
