// A small HTTP server on 127.0.0.1 for tests: it answers GET requests from a table of canned
// responses; a path without one is never answered, so the client's time limit has to end it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

namespace kvtest {

// A small PNG picture's bytes.
inline QByteArray pngBytes() {
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(20, 140, 220));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "png").write(img);
    return out;
}

// A complete "200 OK" response carrying the body.
inline QByteArray okResponse(const QByteArray& body, const QByteArray& type = "image/png") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class TinyHttpServer : public QObject {
  public:
    TinyHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // The whole response (status line, headers and body) for a path.
    void respond(const QByteArray& path, const QByteArray& response) { m_responses[path] = response; }
    int requests = 0;
    // Every path asked, in order.
    QList<QByteArray> paths;

  private:
    void serve(QTcpSocket* s) {
        QByteArray& buffer = m_pending[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        ++requests;
        const QByteArray path = buffer.split(' ').value(1);
        paths << path;
        buffer.clear();
        const auto it = m_responses.find(path);
        if (it == m_responses.end()) return;
        s->write(it->second);
        s->flush();
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    std::map<QByteArray, QByteArray> m_responses;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

} // namespace kvtest
