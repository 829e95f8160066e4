/*
 * Scripts HTTP answers down to the byte and plays them from a loopback TCP server, so that a
 * client can be tested against odd, huge, compressed or slow replies. The static builders turn a
 * scenario into a list of timed pieces, and the server picks a list by path once a whole request
 * has arrived. From there play writes one piece at a time and calls itself for the next, through a
 * timer when the piece has a pause. A socket stays in m_received while it is open, and each step
 * of play checks that map before writing.
 */
#include "support/hostilehttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <array>

namespace testsupport {

namespace {

// CRC-32 as the gzip trailer needs it: the register starts as all ones and is inverted at the end,
// so empty data gives 0. The table is built once, on the first call.
quint32 crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// qCompress gives a length prefix and a zlib stream; gzip wants its own header and trailer around
// the same deflate data.
QByteArray gzip(const QByteArray& data)
{
    // qCompress puts four length bytes before the zlib stream; mid(4) drops them.
    const QByteArray zlib = qCompress(data, 9).mid(4);
    // The length is passed explicitly because the header holds zero bytes; read as a C string it
    // would end after three bytes.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    // A zlib stream is a 2-byte header, the deflate data and a 4-byte checksum, hence 6 bytes
    // less, starting at offset 2.
    out += zlib.mid(2, zlib.size() - 6);
    char trailer[8];
    // Both trailer fields describe the uncompressed data and are little-endian on every platform.
    qToLittleEndian<quint32>(crc32(data), trailer);
    qToLittleEndian<quint32>(quint32(data.size()), trailer + 4);
    return out + QByteArray(trailer, 8);
}

// Each line carries its own line end, so the callers add one more "\r\n" to finish the head.
QByteArray lengthAndClose(qint64 length)
{
    return "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n";
}

} // namespace

HostileAnswer HostileAnswer::raw(const QByteArray& bytes)
{
    HostileAnswer answer;
    answer.pieces.append({0, bytes});
    return answer;
}

HostileAnswer HostileAnswer::withStatusLine(const QByteArray& statusLine, const QByteArray& body)
{
    return raw(statusLine + "\r\n" + lengthAndClose(body.size()) + "\r\n" + body);
}

HostileAnswer HostileAnswer::manyHeaders(int count, const QByteArray& body)
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    // A filler line takes 14 characters plus the digits of its index, so 24 leaves room for any
    // int.
    head.reserve(count * 24);
    for (int i = 0; i < count; ++i)
        head += "X-Filler-" + QByteArray::number(i) + ": v\r\n";
    return raw(head + lengthAndClose(body.size()) + "\r\n" + body);
}

HostileAnswer HostileAnswer::gzipBomb(qint64 inflatedBytes, QByteArray* compressed)
{
    const QByteArray body = gzip(QByteArray(int(inflatedBytes), '\0'));
    if (compressed)
        *compressed = body;
    return raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n" +
               lengthAndClose(body.size()) + "\r\n" + body);
}

HostileAnswer HostileAnswer::dripHeaders(int count, int intervalMs, const QByteArray& body)
{
    HostileAnswer answer;
    answer.pieces.append({0, "HTTP/1.1 200 OK\r\n"});
    // The blank line that ends the head comes only with the last piece. With count 5 and
    // intervalMs 100 the client is kept inside the headers for about 600 ms.
    for (int i = 0; i < count; ++i)
        answer.pieces.append({intervalMs, "X-Drip-" + QByteArray::number(i) + ": v\r\n"});
    answer.pieces.append({intervalMs, lengthAndClose(body.size()) + "\r\n" + body});
    return answer;
}

HostileHttpServer::HostileHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &HostileHttpServer::onNewConnection);
}

HostileHttpServer::~HostileHttpServer()
{
    close();
}

bool HostileHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void HostileHttpServer::close()
{
    m_server->close();
    // The keys are copied and the maps emptied before any socket is touched. disconnect(this) must
    // come before abort(), which emits disconnected and would otherwise run the cleanup handler as
    // well.
    const QList<QTcpSocket*> sockets = m_received.keys();
    m_received.clear();
    m_answered.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

quint16 HostileHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl HostileHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HostileHttpServer::setAnswer(const QString& path, const HostileAnswer& answer)
{
    m_answers.insert(path, answer);
}

QList<LoopbackRequest> HostileHttpServer::requests() const
{
    return m_requests;
}

int HostileHttpServer::openConnections() const
{
    return m_received.size();
}

void HostileHttpServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting connections, so take them until none
    // is left.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_received.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_received.remove(socket);
            m_answered.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void HostileHttpServer::onReadyRead(QTcpSocket* socket)
{
    const auto received = m_received.find(socket);
    if (received == m_received.end())
        return;
    // One request per connection: later bytes are read and dropped, so they never start a second
    // answer.
    if (m_answered.contains(socket)) {
        socket->readAll();
        return;
    }
    // A request may arrive in several reads, so the whole buffer is parsed again after each one
    // until it is complete.
    received->append(socket->readAll());
    LoopbackRequest request;
    if (!request.parse(*received))
        return;
    received->clear();
    m_answered.append(socket);
    request.receivedAtMs = m_clock.elapsed();
    m_requests.append(request);
    const auto scripted = m_answers.constFind(request.path);
    play(socket,
         scripted != m_answers.constEnd()
             ? *scripted
             : HostileAnswer::withStatusLine("HTTP/1.1 404 Not Found", "no such path"),
         0);
}

void HostileHttpServer::play(QTcpSocket* socket, const HostileAnswer& answer, int piece)
{
    if (piece >= answer.pieces.size()) {
        if (answer.closeAtEnd)
            socket->disconnectFromHost();
        return;
    }
    // The pointer turns null once the socket is deleted; the map lookup covers a socket that has
    // closed but still awaits deletion.
    QPointer<QTcpSocket> guarded(socket);
    // The answer is captured by value, because a delayed piece runs after the caller's reference
    // is gone and setAnswer may have replaced the script.
    auto send = [this, guarded, answer, piece] {
        if (!guarded || !m_received.contains(guarded))
            return;
        guarded->write(answer.pieces[piece].bytes);
        play(guarded, answer, piece + 1);
    };
    // With the socket as context, the timer's call is dropped if the socket is destroyed first.
    if (answer.pieces[piece].delayMs > 0)
        QTimer::singleShot(answer.pieces[piece].delayMs, socket, send);
    else
        send();
}

} // namespace testsupport
