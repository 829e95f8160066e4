/*
 * Serves scripted HTTP answers and connection faults from a loopback socket and records each
 * request it has read. Bytes gather per connection until LoopbackRequest::parse reports a whole
 * request; responseFor then picks the answer by path, and a reply closure sends it at once or
 * after a delay. m_connections holds the open sockets, and both the read handler and a delayed
 * reply check it before they act. All of this is driven by the event loop of the server's thread.
 */
#include "support/loopbackhttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // A status not listed still gets a phrase: 418 goes out as "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

bool hasHeader(const HttpHeaderList& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The headers in `own` are defaults: one is left out when the response has the same name in any
// letter case, so a test can announce a false Content-Length. The response's headers follow in
// their order, repeats included.
QByteArray headBlock(const LoopbackResponse& response, const HttpHeaderList& own)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& header : own) {
        if (!hasHeader(response.headers, header.first))
            head += header.first + ": " + header.second + "\r\n";
    }
    for (const auto& header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    return head + "\r\n";
}

} // namespace

LoopbackResponse LoopbackResponse::answer(int status, const QByteArray& body, const HttpHeaderList& headers)
{
    LoopbackResponse response;
    response.status = status;
    response.body = body;
    response.headers = headers;
    return response;
}

// The status stays 200, so the modes that send a head begin like a successful answer.
LoopbackResponse LoopbackResponse::fault(Mode mode, const QByteArray& body)
{
    LoopbackResponse response;
    response.mode = mode;
    response.body = body;
    return response;
}

// Can be called again with a longer buffer, since it starts from the beginning each time. A false
// return may leave method, path and headers already filled in; rely on the fields only after true.
bool LoopbackRequest::parse(const QByteArray& buffer)
{
    const int headerEnd = buffer.indexOf(kHeaderEnd);
    if (headerEnd < 0)
        return false;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes. value() yields an
    // empty array for a missing part, so a short request line gives empty fields instead of an
    // out-of-range access.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    method = requestLine.value(0);
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    path = target.path();
    query = target.query();
    headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    const int bodyStart = headerEnd + int(qstrlen(kHeaderEnd));
    // Without a Content-Length this is 0 and the request is complete at the blank line. With the
    // blank line's sequence at offset 40, the body starts at 44, and a length of 10 needs 54 bytes
    // in the buffer.
    const int length = header("Content-Length").toInt();
    if (buffer.size() - bodyStart < length)
        return false;
    body = buffer.mid(bodyStart, length);
    return true;
}

QByteArray LoopbackRequest::header(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values.join(", ");
}

bool LoopbackRequest::hasHeader(const QByteArray& name) const
{
    // The qualification is needed because the member hides the free function of the same name.
    return testsupport::hasHeader(headers, name);
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Runs while the members still exist; the sockets are children of m_server and would otherwise
    // go later, with the QObject base.
    close();
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system choose a free port, so port() and url() are useful only after this
    // succeeds.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void LoopbackHttpServer::close()
{
    m_server->close();
    const QList<QTcpSocket*> sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        // abort() emits disconnected, so the handlers are cut off first. deleteLater() keeps the
        // socket valid if close() is called from one of its own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void LoopbackHttpServer::setResponse(const QString& path, const LoopbackResponse& response)
{
    m_standing.insert(path, response);
}

void LoopbackHttpServer::queueResponse(const QString& path, const LoopbackResponse& response)
{
    m_queued[path].append(response);
}

QList<LoopbackRequest> LoopbackHttpServer::requests() const
{
    return m_requests;
}

QList<LoopbackRequest> LoopbackHttpServer::requests(const QString& path) const
{
    QList<LoopbackRequest> matching;
    for (const LoopbackRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

int LoopbackHttpServer::openConnections() const
{
    return m_connections.size();
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    const auto connection = m_connections.find(socket);
    if (connection == m_connections.end())
        return;
    if (connection->answered) {
        socket->readAll();
        return;
    }
    connection->received.append(socket->readAll());
    LoopbackRequest request;
    if (!request.parse(connection->received))
        return;
    // Set before the reply is sent, so bytes that arrive during a delay cannot count as a second
    // request.
    connection->answered = true;
    connection->received.clear();
    request.receivedAtMs = m_clock.elapsed();
    m_requests.append(request);

    // Chosen on arrival, not when the delay ends: queued answers follow the order of the requests,
    // and a later setResponse does not alter this reply.
    const LoopbackResponse response = responseFor(request.path);
    QPointer<QTcpSocket> guarded(socket);
    auto reply = [this, guarded, request, response] {
        if (!guarded || !m_connections.contains(guarded))
            return;
        QTcpSocket* target = guarded;
        // A HEAD answer still announces the body's length but sends no body.
        const bool head = request.method == "HEAD";
        // Rounds down: for a 5-byte body CloseMidBody announces 5 and sends 2.
        const int half = response.body.size() / 2;
        switch (response.mode) {
        // Returns before the disconnect below, so the connection stays open until the client
        // leaves or close() drops it.
        case LoopbackResponse::Mode::Hang:
            return;
        case LoopbackResponse::Mode::Close:
            break;
        case LoopbackResponse::Mode::Answer:
            target->write(headBlock(response, {{"Content-Length", QByteArray::number(response.body.size())},
                                               {"Connection", "close"}}));
            if (!head)
                target->write(response.body);
            break;
        case LoopbackResponse::Mode::CloseMidBody:
            target->write(headBlock(response, {{"Content-Length", QByteArray::number(response.body.size())},
                                               {"Connection", "close"}}));
            target->write(response.body.left(half));
            break;
        case LoopbackResponse::Mode::ChunkedPartial:
            target->write(headBlock(response, {{"Transfer-Encoding", "chunked"}, {"Connection", "close"}}));
            // Chunk sizes are hexadecimal: a 40-byte body sends 20 bytes under the size "14". The
            // closing zero-size chunk is never sent, which is how the client can tell the body was
            // cut.
            target->write(QByteArray::number(half, 16) + "\r\n" + response.body.left(half) + "\r\n");
            break;
        }
        // Closes only after the written bytes have gone out. In Close mode nothing was written, so
        // the client sees a bare end of connection.
        target->disconnectFromHost();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, reply);
    else
        reply();
}

LoopbackResponse LoopbackHttpServer::responseFor(const QString& path)
{
    auto queued = m_queued.find(path);
    // Each queued answer is used up by one request. A drained list stays in the map, hence the
    // isEmpty() test before falling back to the standing answer.
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    const auto standing = m_standing.constFind(path);
    if (standing != m_standing.constEnd())
        return *standing;
    return LoopbackResponse::answer(404, "no such path");
}

} // namespace testsupport
