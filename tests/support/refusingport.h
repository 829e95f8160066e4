#pragma once

#include <QString>
#include <QTcpSocket>

namespace testsupport {

// A loopback port that refuses every connection: bound and never listening,
// so it stays refused, and no other process takes it, while this object lives.
class RefusingPort
{
public:
    RefusingPort();

    bool isValid() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT"
    QString url() const;

private:
    QTcpSocket m_socket;
};

} // namespace testsupport
