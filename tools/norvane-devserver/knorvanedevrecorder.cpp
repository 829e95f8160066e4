/*
 * Turns requests into compact JSON lines and appends them to a file, with credential header values
 * replaced. open must have succeeded before write does anything, while line works without a file.
 * A failed write is logged and does not stop the server.
 */
#include "knorvanedevrecorder.h"

#include "knorvanedevlog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const char kRedacted[] = "[redacted]";

} // namespace

bool KNorvaneDevRecorder::open(const QString& path, QString* error)
{
    // QFile's name can only be changed while it is closed. If the new file then fails to open,
    // recording is off, as the earlier file is closed already.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

void KNorvaneDevRecorder::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool KNorvaneDevRecorder::isCredentialHeader(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    if (lower == "authorization" || lower == "proxy-authorization" || lower == "cookie")
        return true;
    // A part of the name is enough: "X-Access-Token" matches through "token".
    for (const char* part : {"signature", "token", "secret", "password", "session"}) {
        if (lower.contains(part))
            return true;
    }
    return false;
}

QJsonObject KNorvaneDevRecorder::line(const KNorvaneDevRequest& request)
{
    QJsonObject headers;
    for (const KNorvaneDevRequest::Header& h : request.headers) {
        const QString name = QString::fromLatin1(h.first);
        const QString value =
            isCredentialHeader(h.first) ? QString::fromLatin1(kRedacted) : QString::fromUtf8(h.second);
        // Inserting a name twice would keep only the last value, so values are joined: "a" and
        // then "b" give "a, b".
        headers.insert(name, headers.contains(name)
                                 ? headers.value(name).toString() + QStringLiteral(", ") + value
                                 : value);
    }
    QJsonObject out{{QStringLiteral("time"), request.time.toUTC().toString(Qt::ISODateWithMs)},
                    {QStringLiteral("method"), QString::fromLatin1(request.method)},
                    {QStringLiteral("path"), request.path},
                    {QStringLiteral("headers"), headers}};
    if (!request.query.isEmpty())
        out.insert(QStringLiteral("query"), request.query);
    // An empty body does not parse and so is recorded as an empty string.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject())
        out.insert(QStringLiteral("body"), doc.object());
    else if (parseError.error == QJsonParseError::NoError && doc.isArray())
        out.insert(QStringLiteral("body"), doc.array());
    else
        out.insert(QStringLiteral("body"), QString::fromUtf8(request.body));
    return out;
}

void KNorvaneDevRecorder::write(const KNorvaneDevRequest& request)
{
    if (!m_file.isOpen())
        return;
    // Compact JSON has no raw line breaks, so the added one marks the end of a record.
    const QByteArray text = QJsonDocument(line(request)).toJson(QJsonDocument::Compact) + '\n';
    // Flushing each line lets a test read the file while the server runs.
    if (m_file.write(text) != text.size() || !m_file.flush())
        qCWarning(lcNorvaneDev).noquote()
            << "cannot write the record file" << m_file.fileName() << m_file.errorString();
}
