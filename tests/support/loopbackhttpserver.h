#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// One scripted answer of the loopback server.
struct LoopbackResponse
{
    enum class Mode
    {
        Answer,         // status line, headers and the whole body, then the connection closes
        Hang,           // reads the request and never answers
        Close,          // closes the connection without a word
        CloseMidBody,   // announces the whole body's Content-Length, sends its first half, closes
        ChunkedPartial, // chunked answer with the body's first half as one chunk, closes before the end
    };

    int status = 200;
    HttpHeaderList headers; // sent as written; a Content-Length or Connection here replaces the server's
    QByteArray body;
    int delayMs = 0; // wait before answering (or closing)
    Mode mode = Mode::Answer;

    static LoopbackResponse answer(int status, const QByteArray& body = QByteArray(),
                                   const HttpHeaderList& headers = HttpHeaderList());
    static LoopbackResponse fault(Mode mode, const QByteArray& body = QByteArray());
};

// One request as the server read it.
struct LoopbackRequest
{
    QByteArray method;
    QString path; // without the query
    QString query;
    HttpHeaderList headers; // names as sent
    QByteArray body;
    qint64 receivedAtMs = 0; // since the server was made

    // The header's value whatever the letter case of its name; repeated headers
    // joined with ", "; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // Reads a complete request from `buffer`; false while more bytes are needed.
    bool parse(const QByteArray& buffer);
};

// An HTTP/1.1 server on 127.0.0.1, ephemeral port, living on the test's thread
// (run its event loop to let it work). Answers are scripted per path; an
// unscripted path gets 404. Every answer ends its connection ("Connection:
// close"), so a client never reuses one and never re-sends on it.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool listen();
    // Stops listening (the port then refuses connections) and drops open connections.
    void close();
    quint16 port() const;
    // "http://127.0.0.1:<port>" + pathAndQuery.
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // The answer to every request for `path`.
    void setResponse(const QString& path, const LoopbackResponse& response);
    // The answer to the next request for `path` only; queued answers go first, in order.
    void queueResponse(const QString& path, const LoopbackResponse& response);

    QList<LoopbackRequest> requests() const;
    QList<LoopbackRequest> requests(const QString& path) const;
    // Connections neither side has closed yet.
    int openConnections() const;

private:
    struct Connection
    {
        QByteArray received;
        bool answered = false; // one request per connection; later bytes are ignored
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const LoopbackRequest& request);
    LoopbackResponse responseFor(const QString& path);

    QTcpServer* m_server;
    QElapsedTimer m_clock;
    QMap<QString, LoopbackResponse> m_standing;
    QMap<QString, QList<LoopbackResponse>> m_queued;
    QList<LoopbackRequest> m_requests;
    QHash<QTcpSocket*, Connection> m_connections; // the open ones
};

} // namespace testsupport
