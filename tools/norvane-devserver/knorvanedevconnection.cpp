#include "knorvanedevconnection.h"

#include "knorvanedevlog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace {

// Limits on what one client may send or hold.
constexpr int kMaxHeadBytes = 64 * 1024;
constexpr int kMaxHeaderCount = 100;
constexpr int kMaxTargetLength = 8 * 1024;
// Caps what Qt buffers for a client; beyond it the data stays with the system, and TCP slows the
// sender down.
constexpr qint64 kSocketReadBufferBytes = 256 * 1024;
constexpr qint64 kMaxDrainBytes = 64 * 1024 * 1024;
// How long a client may take to send its request, or to take the answer.
constexpr int kTransferTimeoutMs = 30 * 1000;
// How long a refused body is read and thrown away so that the client gets the answer.
constexpr int kDrainTimeoutMs = 5 * 1000;

const QByteArray kJsonContentType = QByteArrayLiteral("application/json");

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

// all_of is true for an empty range, hence the separate check for emptiness.
bool isToken(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Returns the offset of the blank line that ends the head, or -1. For "GET / HTTP/1.1\r\nHost:
// a\r\n\r\n" that is 23, with a separator of 4. The earlier of the two forms wins, since the other
// may occur inside the body.
int headEnd(const QByteArray& buffer, int* separatorLength)
{
    const int crlf = buffer.indexOf("\r\n\r\n");
    const int lf = buffer.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf <= lf)) {
        *separatorLength = 4;
        return crlf;
    }
    *separatorLength = 2;
    return lf;
}

} // namespace

KNorvaneDevConnection::KNorvaneDevConnection(QTcpSocket* socket, qint64 maxBodyBytes,
                                             int requestLineTimeoutMs, Handler handler, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxBodyBytes(maxBodyBytes)
    , m_handler(std::move(handler))
{
    m_since.start();
    m_requestLineDeadline.setSingleShot(true);
    connect(&m_requestLineDeadline, &QTimer::timeout, this, &KNorvaneDevConnection::onRequestLineDeadline);
    m_requestLineDeadline.start(requestLineTimeoutMs);
    socket->setParent(this);
    socket->setReadBufferSize(kSocketReadBufferBytes);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &KNorvaneDevConnection::onDeadline);
    connect(socket, &QTcpSocket::readyRead, this, &KNorvaneDevConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &KNorvaneDevConnection::onDisconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &KNorvaneDevConnection::onBytesWritten);
    setState(State::Head);
    // Bytes that arrived before the connects above will not be signalled again. The call is queued
    // so that the creator can connect to answered and finished first.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &KNorvaneDevConnection::onReadyRead, Qt::QueuedConnection);
}

KNorvaneDevConnection::~KNorvaneDevConnection()
{
    if (m_socket) {
        // abort() can emit disconnected, which would run onDisconnected and emit finished in the
        // middle of destruction.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QByteArray KNorvaneDevConnection::jsonError(int status, const QString& message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), status}, {QStringLiteral("msg"), message}})
        .toJson(QJsonDocument::Compact);
}

void KNorvaneDevConnection::release()
{
    if (m_state == State::Done)
        return;
    reportAnswered(0);
    end();
}

bool KNorvaneDevConnection::isAwaitingRequestLine() const
{
    return m_state == State::Head && !m_buffer.contains('\n');
}

// Restarts the deadline with each state, so head and body get 30 seconds apiece. Waiting and Hung
// have none, because an answer may be delayed for longer or held on purpose.
void KNorvaneDevConnection::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Head:
    case State::Body:
    case State::Writing:
        m_deadline.start(kTransferTimeoutMs);
        break;
    case State::Draining:
        m_deadline.start(kDrainTimeoutMs);
        break;
    case State::Waiting:
    case State::Hung:
    case State::Done:
        m_deadline.stop();
        break;
    }
    if (state != State::Head)
        m_requestLineDeadline.stop();
}

void KNorvaneDevConnection::onReadyRead()
{
    if (!m_socket)
        return;
    switch (m_state) {
    case State::Head: {
        m_buffer += m_socket->read(kMaxHeadBytes + 4 - m_buffer.size());
        if (m_buffer.contains('\n'))
            m_requestLineDeadline.stop();
        int separator = 0;
        const int end = headEnd(m_buffer, &separator);
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadBytes)
                refuse(431, QStringLiteral("request head over %1 bytes").arg(kMaxHeadBytes));
            return;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + separator);
        if (!parseHead(head))
            return;
        if (m_state != State::Body)
            return;
        Q_FALLTHROUGH();
    }
    case State::Body:
        if (m_buffer.size() < m_contentLength)
            m_buffer += m_socket->read(m_contentLength - m_buffer.size());
        if (m_buffer.size() < m_contentLength) {
            if (!m_continueSent &&
                m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
                m_continueSent = true;
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        // A copy of its own size: left() of the whole buffer would share the read buffer's 64 KiB,
        // and the history keeps every request.
        m_request.body = QByteArray(m_buffer.constData(), int(m_contentLength));
        m_buffer.clear();
        dispatch(0);
        return;
    case State::Draining:
        m_drained += m_socket->skip(m_socket->bytesAvailable());
        if (m_drained > kMaxDrainBytes)
            end();
        return;
    case State::Waiting:
    case State::Writing:
    case State::Hung:
        // Whatever follows the request is not read; keep the socket reading so that a client leaving
        // is noticed.
        m_socket->skip(m_socket->bytesAvailable());
        return;
    case State::Done:
        return;
    }
}

// Returns true only with the state at Body. After false the request has already been refused or
// dispatched, so the caller must not go on with it.
bool KNorvaneDevConnection::parseHead(const QByteArray& head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Splitting at single spaces makes a doubled space yield a fourth, empty part, which the size
    // check refuses.
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/') ||
        requestLine[1].size() > kMaxTargetLength ||
        (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")) {
        refuse(400, QStringLiteral("malformed request line"));
        return false;
    }
    if (lines.size() - 1 > kMaxHeaderCount) {
        refuse(431, QStringLiteral("more than %1 header fields").arg(kMaxHeaderCount));
        return false;
    }
    m_request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const int question = target.indexOf('?');
    m_request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    m_request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const int colon = line.indexOf(':');
        // Refuses an empty name, a space before the colon and a continuation line that starts with
        // a space.
        if (colon <= 0 || !isToken(line.left(colon))) {
            refuse(400, QStringLiteral("malformed header field"));
            return false;
        }
        m_request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    // Chunked bodies are not decoded. Unlike refuse(), dispatch() lets the handler see the request
    // and choose the answer.
    if (m_request.hasHeader("Transfer-Encoding")) {
        dispatch(411);
        return false;
    }
    m_contentLength = 0;
    bool lengthSeen = false;
    for (const KNorvaneDevRequest::Header& h : m_request.headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        // 18 digits fit into a qint64 without overflow. The digit check below is still needed
        // because toLongLong accepts a sign, as in "+5".
        const qint64 length = h.second.size() <= 18 ? h.second.toLongLong(&ok) : -1;
        const bool digits =
            std::all_of(h.second.begin(), h.second.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Repeated fields pass if they agree: 5 and 5 is accepted, 5 and 6 is refused.
        if (!ok || length < 0 || !digits || (lengthSeen && length != m_contentLength)) {
            refuse(400, QStringLiteral("invalid Content-Length"));
            return false;
        }
        lengthSeen = true;
        m_contentLength = length;
    }
    if (m_contentLength > m_maxBodyBytes) {
        dispatch(413);
        return false;
    }
    setState(State::Body);
    return true;
}

void KNorvaneDevConnection::dispatch(int refusal)
{
    setState(State::Waiting);
    if (refusal != 0)
        m_request.body.clear();
    const Answer answer = m_handler(m_request, refusal);
    // A refused body may still be on its way; read it away so that the client sees the answer.
    m_drainAfterWrite = refusal != 0;
    // With this as context the timer is dropped if the connection is destroyed first; perform
    // checks the state again in case the client left meanwhile.
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, Qt::PreciseTimer, this, [this, answer] { perform(answer); });
    else
        perform(answer);
}

void KNorvaneDevConnection::perform(const Answer& answer)
{
    if (m_state != State::Waiting || !m_socket)
        return;
    if (answer.close) {
        reportAnswered(0);
        end();
        return;
    }
    if (answer.hang) {
        setState(State::Hung);
        // Throws away what is already buffered, as a full read buffer would stop the socket from
        // reading.
        onReadyRead();
        return;
    }
    writeAnswer(answer, m_drainAfterWrite);
}

void KNorvaneDevConnection::refuse(int status, const QString& message)
{
    qCWarning(lcNorvaneDev).noquote() << "refused a request:" << status << message;
    Answer answer;
    answer.status = status;
    answer.contentType = kJsonContentType;
    answer.body = jsonError(status, message);
    setState(State::Waiting);
    writeAnswer(answer, true);
}

void KNorvaneDevConnection::writeAnswer(const Answer& answer, bool drain)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    bool typeGiven = false;
    for (const auto& h : answer.headers) {
        typeGiven = typeGiven || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        out += h.first + ": " + h.second + "\r\n";
    }
    // A HEAD answer keeps the Content-Length of the body it leaves out.
    const bool withBody = m_request.method != "HEAD";
    if (!typeGiven && !answer.body.isEmpty() && !answer.contentType.isEmpty())
        out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (withBody)
        out += answer.body;

    // Both are set before the write because flush() may already emit bytesWritten, and
    // onBytesWritten looks at them.
    m_drainAfterWrite = drain;
    setState(State::Writing);
    m_socket->write(out);
    // Out to the system at once: a client that has closed its sending side makes the next read see the
    // end, and Qt then closes the socket with whatever is still buffered.
    m_socket->flush();
    reportAnswered(answer.status);
    // Closes once the pending bytes are sent; with drain, onBytesWritten takes over the closing.
    if (!drain)
        m_socket->disconnectFromHost();
}

void KNorvaneDevConnection::onBytesWritten()
{
    // The signal also comes for the interim 100 Continue, when the state is still Body, and for
    // partly written answers.
    if (m_state != State::Writing || !m_socket || !m_drainAfterWrite || m_socket->bytesToWrite() > 0)
        return;
    // The answer is out: close our side, then read the rest of the refused body until the client
    // closes, so that its system does not discard the answer on a reset.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    setState(State::Draining);
    onReadyRead();
}

void KNorvaneDevConnection::onDeadline()
{
    switch (m_state) {
    case State::Head:
    case State::Body:
        refuse(408, QStringLiteral("request not complete in time"));
        return;
    // Reached while writing or draining; an answer that was already reported is not reported
    // again.
    default:
        reportAnswered(0);
        end();
        return;
    }
}

void KNorvaneDevConnection::onRequestLineDeadline()
{
    // The timer may still fire after onDisconnected, which does not stop it; the Done state then
    // ends the call here.
    if (!isAwaitingRequestLine() || !m_socket)
        return;
    qCWarning(lcNorvaneDev).noquote()
        << "closed a connection without a request line after" << idleMs() << "ms";
    Answer answer;
    answer.status = 408;
    answer.contentType = kJsonContentType;
    answer.body = jsonError(408, QStringLiteral("no request line in time"));
    setState(State::Waiting);
    writeAnswer(answer, false);
}

void KNorvaneDevConnection::onDisconnected()
{
    // end() sets Done before it aborts the socket, so the signal that the abort causes stops here.
    if (m_state == State::Done)
        return;
    reportAnswered(0);
    m_state = State::Done;
    m_deadline.stop();
    emit finished();
}

void KNorvaneDevConnection::reportAnswered(int status)
{
    // Makes the report happen once, so the closing paths can call this with 0 even after an answer
    // was written. A request with a negative index is not reported.
    if (m_reported || m_request.index < 0)
        return;
    m_reported = true;
    m_request.status = status;
    emit answered(m_request);
}

void KNorvaneDevConnection::end()
{
    if (m_state == State::Done)
        return;
    setState(State::Done);
    if (m_socket)
        m_socket->abort();
    emit finished();
}
