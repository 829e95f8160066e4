/*
 * Collects a caller's settings and turns them into a QNetworkRequest when the request is sent. The
 * setters store what they get; headers are checked only in toNetworkRequest(), which works on a
 * copy and so can be called again. Header names are matched without regard to case throughout, and
 * the content type and cookie list take precedence over headers of the same name.
 */
#include "networkrequest.h"

#include "solvixlog.h"

namespace {

// Redirects are followed only within the same scheme, host and port, so that the
// account's signing headers and cookies never reach another server.
constexpr int kMaxRedirects = 5;
constexpr char kContentType[] = "Content-Type";
// Answers come as sent: a compressed one is never inflated behind the body limit's back.
constexpr char kAcceptEncoding[] = "Accept-Encoding";
constexpr char kIdentityEncoding[] = "identity";

// The map's keys are case-sensitive, so "accept" and "Accept" would be two entries. The whole map
// is walked, as a lookup would miss other spellings.
void removeHeader(QVariantMap& headers, const QString& name)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
}

// Byte arrays go out unchanged; other values go through their text form, so the number 42 becomes
// "42".
QByteArray headerValue(const QVariant& value)
{
    if (value.type() == QVariant::ByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

// A line break in a name or value would end the header early and let the rest
// be read as further headers.
bool isSafeHeader(const QByteArray& name, const QByteArray& value)
{
    if (name.isEmpty())
        return false;
    for (const QByteArray* part : {&name, &value}) {
        if (part->contains('\r') || part->contains('\n') || part->contains('\0'))
            return false;
    }
    // These two checks are for the name alone; a value such as "text/html; charset=utf-8" may well
    // hold a space.
    return !name.contains(':') && !name.contains(' ');
}

} // namespace

NetworkRequest::NetworkRequest(const QUrl& url, QNetworkAccessManager::Operation operation,
                               const QString& label)
    : m_url(url)
    , m_operation(operation)
    , m_label(label)
{}

NetworkRequest::~NetworkRequest() = default;

void NetworkRequest::setHeaders(const QVariantMap& headers)
{
    // Headers set before are all dropped. Adding through addHeaders() leaves one entry if the new
    // map holds a name in two spellings: "Accept" sorts before "accept", so the latter stays.
    m_headers.clear();
    addHeaders(headers);
}

void NetworkRequest::setBody(const QByteArray& body, const QString& contentType)
{
    m_body = body;
    m_contentType = contentType;
}

void NetworkRequest::setTimeout(int ms)
{
    m_timeoutMs = ms;
}

void NetworkRequest::addHeaders(const QVariantMap& headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        removeHeader(m_headers, it.key());
        m_headers.insert(it.key(), it.value());
    }
}

void NetworkRequest::setCookies(const QList<QNetworkCookie>& cookies)
{
    m_cookies = cookies;
}

void NetworkRequest::setProperties(const QVariantMap& properties)
{
    m_properties = properties;
}

QVariantMap NetworkRequest::properties() const
{
    return m_properties;
}

QNetworkRequest NetworkRequest::toNetworkRequest() const
{
    QNetworkRequest request(m_url);
    QVariantMap headers = m_headers;
    // The type given with the body wins over a header. Without the removal, a caller's
    // "content-type" would sort after "Content-Type", be set last and replace it.
    if (!m_contentType.isEmpty()) {
        removeHeader(headers, QLatin1String(kContentType));
        headers.insert(QLatin1String(kContentType), m_contentType);
    }
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = headerValue(it.value());
        if (!isSafeHeader(name, value)) {
            // One bad header does not stop the request. The log gets at most 64 bytes of the name
            // and nothing of the value.
            SolvixLog::warning("NetworkRequest::toNetworkRequest",
                               QStringLiteral("header dropped, it holds a line break or bad name: %1")
                                   .arg(QString::fromUtf8(name.left(64))));
            continue;
        }
        request.setRawHeader(name, value);
    }
    // A caller who set this header, in whatever case, keeps the value given.
    if (!request.hasRawHeader(kAcceptEncoding))
        request.setRawHeader(kAcceptEncoding, kIdentityEncoding);
    // Set after the raw headers, so a cookie list replaces a Cookie header among them.
    if (!m_cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(m_cookies));

    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Only the caller's cookies go out, and answers leave no cookies behind.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

bool NetworkRequest::operationFromMethod(int method, QNetworkAccessManager::Operation* operation)
{
    // Qt's values on either side, 0 for unknown and 6 for custom, are refused, and *operation is
    // then left as it was.
    if (method < QNetworkAccessManager::HeadOperation || method > QNetworkAccessManager::DeleteOperation)
        return false;
    *operation = static_cast<QNetworkAccessManager::Operation>(method);
    return true;
}

bool NetworkRequest::isSupportedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Validity alone is not enough, as a QUrl can be valid without a host.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
