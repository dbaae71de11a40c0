// SANE for tests: a configuration folder of the test process's own that loads only SANE's "test" backend
// (devices "test:0" and "test:1"), with its settings written per test.
#pragma once

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

// Writes dll.conf ("test") and test.conf (two devices, the given settings over the defaults) into the
// process's SANE folder and points SANE at it. SANE reads the folder's name once per process and the
// backend's settings at every start, so each test writes its own.
inline void useSaneTestBackend(const QMap<QString, QString>& settings = {}) {
    const QString dir = scratchRoot() + QStringLiteral("/sane");
    QDir().mkpath(dir);
    qputenv("SANE_CONFIG_DIR", dir.toUtf8());
    writeFile(dir + QStringLiteral("/dll.conf"), "test\n");
    QMap<QString, QString> values{{"number_of_devices", "2"},  {"mode", "Gray"},
                                  {"depth", "8"},              {"hand-scanner", "false"},
                                  {"three-pass", "false"},     {"three-pass-order", "RGB"},
                                  {"resolution_min", "1.0"},   {"resolution_max", "1200.0"},
                                  {"resolution_quant", "1.0"}, {"resolution", "50.0"},
                                  {"test-picture", "\"Solid black\""},
                                  {"invert-endianess", "false"}, {"read-limit", "false"},
                                  {"read-limit-size", "1"},    {"read-delay", "false"},
                                  {"read-delay-duration", "1000"},
                                  {"read-status-code", "\"Default\""},
                                  {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
                                  {"non-blocking", "false"},   {"select-fd", "false"},
                                  {"enable-test-options", "false"},
                                  {"geometry_min", "0.0"},     {"geometry_max", "200.0"},
                                  {"geometry_quant", "1.0"},   {"tl_x", "0.0"},
                                  {"tl_y", "0.0"},             {"br_x", "80.0"},
                                  {"br_y", "100.0"}};
    for (auto it = settings.begin(); it != settings.end(); ++it)
        values[it.key()] = it.value();
    QByteArray conf;
    for (auto it = values.begin(); it != values.end(); ++it)
        conf += it.key().toUtf8() + ' ' + it.value().toUtf8() + '\n';
    writeFile(dir + QStringLiteral("/test.conf"), conf);
}

// SANE's net backend alone, asking `host` (at saned's port) for its scanners.
inline void useSaneNetBackend(const QString& host) {
    const QString dir = scratchRoot() + QStringLiteral("/sane");
    QDir().mkpath(dir);
    qputenv("SANE_CONFIG_DIR", dir.toUtf8());
    qunsetenv("SANE_NET_HOSTS");
    writeFile(dir + QStringLiteral("/dll.conf"), "net\n");
    writeFile(dir + QStringLiteral("/net.conf"), "connect_timeout = 5\n" + host.toUtf8() + '\n');
}

// A host that takes connections at saned's port and never answers: a listening socket on an address of the
// loopback range of this process's own (parallel test runs do not meet), never read. Its address in
// `host`; -1 when no address could be had.
inline int listenSilently(QString& host) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint32 address =
            (127u << 24) | ((quint32(::getpid()) * 7919u + quint32(attempt) * 104729u) % 0xFFFFFEu + 1u);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(6566);
        a.sin_addr.s_addr = htonl(address);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            host = QString::fromLatin1(text);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Slow feeder pages (25 dpi grey, read in small pieces 0.4 s apart): a scan ended after its first page is
// ended while its helper reads the second.
inline void useSlowFeeder() {
    useSaneTestBackend({{"read-limit", "true"},
                        {"read-limit-size", "256"},
                        {"read-delay", "true"},
                        {"read-delay-duration", "400000"}});
}

// The scanner helpers this process started that still run (an ended one shows no command line).
inline QList<int> scanHelpers() {
    QList<int> out;
    const QByteArray self = QByteArray::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool isNumber = false;
        const int pid = name.toInt(&isNumber);
        if (!isNumber) continue;
        QFile stat(QStringLiteral("/proc/") + name + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state parent ...": the name may hold blanks, so the fields count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1] != self) continue;
        QFile cmdline(QStringLiteral("/proc/") + name + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').value(1) == "--scan") out << pid;
    }
    return out;
}

} // namespace kvtest
