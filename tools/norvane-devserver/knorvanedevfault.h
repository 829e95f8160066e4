#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A scripted misbehaviour for requests that name one channel code.
//
// In a fixture folder it is the file "<code>.fault.json":
//   {"status": 429, "headers": {"Retry-After": "1"}, "body": <JSON or raw text>,
//    "delay_ms": 0, "close": false, "hang": false, "times": 1}
// Every key is optional. Without "status" and "body" the normal answer is sent (after the delay, with the
// headers). A JSON "body" is sent as compact JSON, a string "body" is sent raw (HTML, broken JSON, ...).
// Without "body", a 2xx status keeps the normal answer and any other status has an empty body.
// "close" drops the connection without an answer, "hang" holds it until the client goes or the server
// stops; "close" wins over "hang". "times" is how many requests it applies to (default 1); after that the
// normal answer resumes; a negative value means every request, 0 switches it off.
// Qt's HTTP client may send a request again, once, when the connection closes before any answer; a
// "close" or released "hang" meant to fail such a client needs "times" of at least 2, or -1.
struct KNorvaneDevFault
{
    using Header = QPair<QByteArray, QByteArray>;

    int status = 0; // 0: the normal status
    QList<Header> headers;
    bool hasBody = false;
    QByteArray body;
    QByteArray contentType; // used with a body when the headers give no Content-Type
    int delayMs = 0;
    bool close = false;
    bool hang = false;
    int times = 1;

    static KNorvaneDevFault httpStatus(int status);
    static KNorvaneDevFault delayed(int delayMs);
    static KNorvaneDevFault closed();
    static KNorvaneDevFault hung();

    KNorvaneDevFault& withHeader(const QByteArray& name, const QByteArray& value);
    KNorvaneDevFault& withJsonBody(const QJsonValue& value);
    KNorvaneDevFault&
    withRawBody(const QByteArray& body,
                const QByteArray& contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
    KNorvaneDevFault& withDelay(int ms);
    KNorvaneDevFault& withTimes(int count);

    // Reads the file form above. On a wrong key type or value, returns false with a reason.
    static bool fromJson(const QJsonObject& object, KNorvaneDevFault* fault, QString* error);
    // Checks what fromJson checks, for faults built in code.
    bool isValid(QString* error = nullptr) const;
};
