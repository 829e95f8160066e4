#pragma once

#include "knorvanedevrequest.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

// Appends every request to a file as one JSON line:
//   {"time": ISO-8601 UTC, "method", "path", ["query"], "headers": {name: value}, "body"}
// "body" is the parsed JSON when the body is a JSON object or array, else its text. Values of
// credential headers (cookies, authorization, signatures, tokens) are written as "[redacted]".
class KNorvaneDevRecorder
{
public:
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

    void write(const KNorvaneDevRequest& request);

    static QJsonObject line(const KNorvaneDevRequest& request);
    static bool isCredentialHeader(const QByteArray& name);

private:
    QFile m_file;
};
