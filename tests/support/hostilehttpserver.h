#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// An answer written byte for byte, in pieces with pauses between them: status lines no server
// should send, more header lines than a client can bear, bodies compressed whatever was asked.
struct HostileAnswer
{
    struct Piece
    {
        int delayMs = 0; // pause before this piece
        QByteArray bytes;
    };

    QList<Piece> pieces;
    bool closeAtEnd = true; // false: the connection stays open after the last piece

    // Exactly these bytes, then the connection closes.
    static HostileAnswer raw(const QByteArray& bytes);
    // `statusLine` (without its line end), a Content-Length and the body.
    static HostileAnswer withStatusLine(const QByteArray& statusLine, const QByteArray& body);
    // A 200 answer with `count` header lines of distinct names before its body.
    static HostileAnswer manyHeaders(int count, const QByteArray& body);
    // A 200 answer whose body is `inflatedBytes` zero bytes in gzip, sent with
    // "Content-Encoding: gzip" whatever the request accepted; `compressed` receives the body as sent.
    static HostileAnswer gzipBomb(qint64 inflatedBytes, QByteArray* compressed = nullptr);
    // A 200 status line, then one header line every `intervalMs`, `count` of them, then the body.
    static HostileAnswer dripHeaders(int count, int intervalMs, const QByteArray& body);
};

// A loopback HTTP server on 127.0.0.1 (ephemeral port) that reads one request per connection and
// answers it with the scripted bytes of its path; an unscripted path gets a plain 404. It lives on
// the test's thread: run the event loop to let it work.
class HostileHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HostileHttpServer(QObject* parent = nullptr);
    ~HostileHttpServer() override;

    bool listen();
    void close();
    quint16 port() const;
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void setAnswer(const QString& path, const HostileAnswer& answer);

    QList<LoopbackRequest> requests() const;
    // Connections the client has not closed yet.
    int openConnections() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void play(QTcpSocket* socket, const HostileAnswer& answer, int piece);

    QTcpServer* m_server;
    QElapsedTimer m_clock;
    QMap<QString, HostileAnswer> m_answers;
    QList<LoopbackRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_received; // open connections and what they sent so far
    QList<QTcpSocket*> m_answered;
};

} // namespace testsupport
