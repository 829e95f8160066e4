#include "httptransfer.h"

#include "solvix/inetworkreply.h"

#include <QNetworkReply>
#include <QSaveFile>

namespace {

constexpr int kLowestStatus = 100;
constexpr int kHighestStatus = 599;

int rawStatusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isValidStatus(int status)
{
    return status >= kLowestStatus && status <= kHighestStatus;
}

// A status line outside HTTP's range is no status at all.
int statusOf(const QNetworkReply& reply)
{
    const int status = rawStatusOf(reply);
    return isValidStatus(status) ? status : 0;
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

// "retry-after" -> "Retry-After": one spelling whatever case the server used.
QString canonicalHeaderName(const QByteArray& raw)
{
    QString name = QString::fromLatin1(raw).trimmed().toLower();
    bool wordStart = true;
    for (QChar& c : name) {
        if (wordStart)
            c = c.toUpper();
        wordStart = c == QLatin1Char('-');
    }
    return name;
}

QVariantMap headersOf(const QNetworkReply& reply)
{
    QVariantMap headers;
    for (const QNetworkReply::RawHeaderPair& pair : reply.rawHeaderPairs()) {
        const QString name = canonicalHeaderName(pair.first);
        const QString value = QString::fromUtf8(pair.second);
        const auto known = headers.find(name);
        if (known == headers.end())
            headers.insert(name, value);
        else
            *known = known->toString() + QStringLiteral(", ") + value;
    }
    return headers;
}

// Transport failures first; otherwise the HTTP status decides, and only 2xx is success.
int errorOf(const QNetworkReply& reply, int status)
{
    const QNetworkReply::NetworkError qtError = reply.error();
    if (qtError == QNetworkReply::TooManyRedirectsError || qtError == QNetworkReply::InsecureRedirectError)
        return NetworkRedirectError;
    if (qtError == QNetworkReply::TimeoutError)
        return NetworkTimeoutError;
    const bool transportFailed =
        qtError != QNetworkReply::NoError && qtError < QNetworkReply::ContentAccessDenied;
    if (transportFailed || status == 0)
        return NetworkTransportError;
    if (isSuccessStatus(status))
        return qtError == QNetworkReply::NoError ? NetworkNoError : NetworkTransportError;
    if (status >= 300 && status < 400)
        return NetworkRedirectError;
    return NetworkHttpError; // 4xx, 5xx, and a 1xx given as the final answer
}

// Qt's text for an HTTP failure repeats the whole address, query included.
QString detailOf(const QNetworkReply& reply, int error, int status)
{
    if (error == NetworkNoError)
        return QString();
    if (error == NetworkHttpError)
        return QStringLiteral("server answered %1").arg(status);
    if (status == 0 && reply.error() == QNetworkReply::NoError)
        return QStringLiteral("status %1 is not an HTTP status").arg(rawStatusOf(reply));
    return reply.errorString();
}

} // namespace

HttpTransfer::HttpTransfer(QNetworkAccessManager* access, Setup setup, QObject* parent)
    : QObject(parent)
    , m_access(access)
    , m_setup(std::move(setup))
{}

HttpTransfer::~HttpTransfer()
{
    dropReply();
}

void HttpTransfer::start()
{
    if (m_started)
        return;
    m_started = true;
    QMetaObject::invokeMethod(this, &HttpTransfer::run, Qt::QueuedConnection);
}

void HttpTransfer::run()
{
    if (m_finished)
        return;
    if (m_setup.claim && m_setup.claim->load()) {
        m_finished = true; // ended by its deadline before it could start
        return;
    }
    if (!m_access) {
        finish(snapshot(NetworkTransportError, QStringLiteral("network access is gone")));
        return;
    }
    if (!m_setup.filePath.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(m_setup.filePath);
        if (!m_file->open(QIODevice::WriteOnly)) {
            finish(snapshot(NetworkFileError, m_file->errorString()));
            return;
        }
    }
    m_reply = send();
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onReplyFinished);
}

QNetworkReply* HttpTransfer::send()
{
    const QNetworkRequest& request = m_setup.request;
    switch (m_setup.operation) {
    case QNetworkAccessManager::HeadOperation:
        return m_access->head(request);
    case QNetworkAccessManager::PutOperation:
        return m_access->put(request, m_setup.body);
    case QNetworkAccessManager::PostOperation:
        return m_access->post(request, m_setup.body);
    case QNetworkAccessManager::DeleteOperation:
        return m_access->deleteResource(request);
    default:
        return m_access->get(request);
    }
}

void HttpTransfer::onMetaDataChanged()
{
    if (m_finished || !m_reply || m_setup.bodyLimit <= 0)
        return;
    // No body is kept for HEAD, nor for a redirect: Qt reads that away itself
    // (and announces it here before the redirect target is known).
    const int status = statusOf(*m_reply);
    if (m_setup.operation == QNetworkAccessManager::HeadOperation || (status >= 300 && status < 400))
        return;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_setup.bodyLimit)
        finish(snapshot(NetworkBodyTooLargeError,
                        QStringLiteral("announced body of %1 bytes is over the limit of %2")
                            .arg(length)
                            .arg(m_setup.bodyLimit)));
}

void HttpTransfer::onReadyRead()
{
    if (m_finished || !m_reply)
        return;
    take(m_reply->readAll());
}

void HttpTransfer::onReplyFinished()
{
    if (m_finished || !m_reply)
        return;
    if (!take(m_reply->readAll()))
        return;
    const int status = statusOf(*m_reply);
    int error = errorOf(*m_reply, status);
    QString detail = detailOf(*m_reply, error, status);
    // Qt can end a reply whose connection closed mid-body without an error; a
    // body shorter than announced is no answer (nor a complete file). HEAD,
    // 204 and 304 have no body whatever their Content-Length says.
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (error == NetworkNoError && known && m_received < announced &&
        m_setup.operation != QNetworkAccessManager::HeadOperation && status != 204 && status != 304 &&
        m_reply->rawHeader(QByteArrayLiteral("Content-Encoding")).isEmpty()) {
        error = NetworkTransportError;
        detail = QStringLiteral("body ended after %1 of %2 bytes").arg(m_received).arg(announced);
    }
    TransferResult result = snapshot(error, detail);
    // Taken before the file is committed: a download the deadline ended leaves no file.
    if (!claimEnd()) {
        abandon();
        return;
    }
    if (result.error == NetworkNoError && m_file && !m_file->commit()) {
        result.error = NetworkFileError;
        result.detail = m_file->errorString();
    }
    finish(std::move(result));
}

// Keeps a chunk of the answer; false when that ended the transfer.
bool HttpTransfer::take(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return true;
    m_received += chunk.size();
    if (m_setup.bodyLimit > 0 && m_received > m_setup.bodyLimit) {
        finish(snapshot(NetworkBodyTooLargeError,
                        QStringLiteral("body is over the limit of %1 bytes").arg(m_setup.bodyLimit)));
        return false;
    }
    if (m_file && isSuccessStatus(statusOf(*m_reply))) {
        if (m_file->write(chunk) != chunk.size()) {
            finish(snapshot(NetworkFileError, m_file->errorString()));
            return false;
        }
        return true;
    }
    m_body += chunk;
    return true;
}

TransferResult HttpTransfer::snapshot(int error, const QString& detail) const
{
    TransferResult result;
    result.error = error;
    result.detail = detail;
    result.body = m_body;
    if (m_reply) {
        result.httpStatus = statusOf(*m_reply);
        result.headers = headersOf(*m_reply);
    }
    return result;
}

bool HttpTransfer::claimEnd()
{
    if (m_claimed)
        return true;
    m_claimed = !m_setup.claim || !m_setup.claim->exchange(true);
    return m_claimed;
}

// The one way out: every ending passes here, and only the first counts.
void HttpTransfer::finish(TransferResult result)
{
    if (m_finished)
        return;
    if (!claimEnd()) {
        abandon();
        return;
    }
    m_finished = true;
    dropReply();
    if (m_file) {
        if (result.error != NetworkNoError)
            m_file->cancelWriting();
        m_file.reset();
    }
    if (result.error != NetworkNoError && result.error != NetworkHttpError)
        result.body.clear();
    emit finished(result);
}

// The deadline ended this transfer on the manager's side: nothing is reported, nothing written.
void HttpTransfer::abandon()
{
    m_finished = true;
    dropReply();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

void HttpTransfer::dropReply()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
