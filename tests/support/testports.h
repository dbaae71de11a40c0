// Ports for servers a test starts in another process, which binds them only later. They are chosen below
// the system's range of ports for outgoing connections: a port from that range may meanwhile become the
// local end of some client's connection, or be handed to a server binding port 0 (seen as "Address
// already in use" when tests run side by side).
#pragma once

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <algorithm>

namespace kvtest {

// A port free now, held by `holder` until the caller lets it go (so a second call chooses another).
inline int portBelowOutgoingRange(QTcpServer& holder) {
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) low = std::max(2048, range.readAll().simplified().split(' ').value(0).toInt());
    const int first = low / 2, count = low - first;
    const int start = int(QRandomGenerator::global()->bounded(count));
    for (int i = 0; i < count; ++i) {
        const int port = first + (start + i) % count;
        if (holder.listen(QHostAddress::LocalHost, quint16(port))) return port;
    }
    holder.listen(QHostAddress::LocalHost, 0);
    return holder.serverPort();
}

} // namespace kvtest
