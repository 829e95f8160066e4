#pragma once

#include "knorvanedevrequest.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <functional>

class QTcpSocket;

// One client connection of the development server: reads one bounded HTTP/1.x request, hands it to the
// server and carries out the answer (at once, delayed, dropped or held). Every answer closes the
// connection, so a client never re-sends on a reused connection.
class KNorvaneDevConnection : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray contentType;
        QByteArray body;
        int delayMs = 0;
        bool close = false;
        bool hang = false;
    };

    // Called once per request. `refusal` is 0, or the status the request's framing already earned
    // (413 for a body over the limit, 411 for a body without length); the body is then empty.
    using Handler = std::function<Answer(KNorvaneDevRequest& request, int refusal)>;

    // A client that has not sent a whole request line within `requestLineTimeoutMs` is closed.
    KNorvaneDevConnection(QTcpSocket* socket, qint64 maxBodyBytes, int requestLineTimeoutMs, Handler handler,
                          QObject* parent);
    ~KNorvaneDevConnection() override;

    bool isHung() const { return m_state == State::Hung; }
    // Connected, but the request line is not complete yet.
    bool isAwaitingRequestLine() const;
    qint64 idleMs() const { return m_since.elapsed(); }
    // Ends the connection without an answer (a hung request when the server stops).
    void release();

    static QByteArray jsonError(int status, const QString& message);

signals:
    // Once per recorded request, with its status: the one written, or 0 when it ended without an answer.
    void answered(const KNorvaneDevRequest& request);
    // The connection is over; the server deletes it.
    void finished();

private:
    enum class State
    {
        Head,
        Body,
        Waiting,
        Writing,
        Draining,
        Hung,
        Done
    };

    void onReadyRead();
    void onDisconnected();
    void onDeadline();
    void onRequestLineDeadline();
    void onBytesWritten();
    bool parseHead(const QByteArray& head);
    void dispatch(int refusal);
    void perform(const Answer& answer);
    void refuse(int status, const QString& message);
    void writeAnswer(const Answer& answer, bool drain);
    void reportAnswered(int status);
    void setState(State state);
    void end();

    QPointer<QTcpSocket> m_socket;
    qint64 m_maxBodyBytes;
    Handler m_handler;
    State m_state = State::Head;
    QByteArray m_buffer;
    KNorvaneDevRequest m_request;
    qint64 m_contentLength = 0;
    bool m_continueSent = false;
    bool m_drainAfterWrite = false;
    bool m_reported = false;
    qint64 m_drained = 0;
    QTimer m_deadline;
    QTimer m_requestLineDeadline;
    QElapsedTimer m_since;
};
