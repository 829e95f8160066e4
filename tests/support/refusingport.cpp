/*
 * Reserves a loopback port by binding a TCP socket that does not listen.
 */
#include "support/refusingport.h"

#include <QHostAddress>

namespace testsupport {

RefusingPort::RefusingPort()
{
    // Port 0 lets the system pick a free one, which localPort then reports.
    m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

bool RefusingPort::isValid() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

quint16 RefusingPort::port() const
{
    return m_socket.localPort();
}

QString RefusingPort::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

} // namespace testsupport
