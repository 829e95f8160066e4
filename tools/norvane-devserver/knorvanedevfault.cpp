/*
 * Builds scripted faults and checks them. A fault comes either from code, through the factory
 * functions and the chainable setters, or from a JSON object through fromJson. The setters store
 * what they are given without a check; the rules sit in isValid, which fromJson calls as its last
 * step, so both routes are measured by the same limits. JSON reading stops at the first problem
 * and writes the caller's fault only when everything passed.
 */
#include "knorvanedevfault.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Longest scripted delay: long enough for any timeout test, short enough to stay bounded.
constexpr int kMaxDelayMs = 10 * 60 * 1000;
constexpr int kMaxHeaderNameLength = 256;
constexpr int kMaxHeaderValueLength = 8192;

const char kKeyStatus[] = "status";
const char kKeyHeaders[] = "headers";
const char kKeyBody[] = "body";
const char kKeyDelay[] = "delay_ms";
const char kKeyClose[] = "close";
const char kKeyHang[] = "hang";
const char kKeyTimes[] = "times";

const QByteArray kJsonContentType = QByteArrayLiteral("application/json");

// The characters HTTP permits in a header name. A space, a colon or a byte outside ASCII is
// refused.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

// Writes *error only on failure, so isValid can take an empty reason as success. `error` must not
// be null here.
bool checkHeader(const QByteArray& name, const QByteArray& value, QString* error)
{
    // The empty test is needed because all_of is true for an empty range.
    if (name.isEmpty() || name.size() > kMaxHeaderNameLength ||
        !std::all_of(name.begin(), name.end(), isTokenChar)) {
        *error = QStringLiteral("invalid header name \"%1\"").arg(QString::fromLatin1(name.left(64)));
        return false;
    }
    // The server frames every answer itself.
    for (const char* framing : {"Content-Length", "Connection", "Transfer-Encoding"}) {
        // HTTP header names ignore case, so "content-length" is refused like "Content-Length".
        if (name.compare(framing, Qt::CaseInsensitive) == 0) {
            *error = QStringLiteral("header \"%1\" cannot be scripted").arg(QString::fromLatin1(name));
            return false;
        }
    }
    // A CR or LF would end the header line early, and the rest of the value would be read as
    // another header or as the body.
    if (value.size() > kMaxHeaderValueLength || value.contains('\r') || value.contains('\n') ||
        value.contains('\0')) {
        *error = QStringLiteral("invalid value for header \"%1\"").arg(QString::fromLatin1(name));
        return false;
    }
    return true;
}

// JSON numbers are doubles, so whole numbers have to be picked out here. *out keeps its old value
// on failure.
bool readInt(const QJsonValue& value, int* out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range is tested before the cast because converting a double outside int's range is
    // undefined. 2.0 passes as 2, 2.5 fails as its floor is 2, and 3e9 fails the upper bound.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    *out = static_cast<int>(d);
    return true;
}

QByteArray compactJson(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Qt 5 writes only objects and arrays: write a one-element array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // A null value is wrapped as "[null]", 6 bytes, and mid(1, 4) leaves "null".
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

KNorvaneDevFault KNorvaneDevFault::httpStatus(int status)
{
    KNorvaneDevFault fault;
    fault.status = status;
    return fault;
}

KNorvaneDevFault KNorvaneDevFault::delayed(int delayMs)
{
    KNorvaneDevFault fault;
    fault.delayMs = delayMs;
    return fault;
}

KNorvaneDevFault KNorvaneDevFault::closed()
{
    KNorvaneDevFault fault;
    fault.close = true;
    return fault;
}

KNorvaneDevFault KNorvaneDevFault::hung()
{
    KNorvaneDevFault fault;
    fault.hang = true;
    return fault;
}

KNorvaneDevFault& KNorvaneDevFault::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

// Replaces a body set earlier, JSON or raw: the last call decides both the bytes and the content
// type.
KNorvaneDevFault& KNorvaneDevFault::withJsonBody(const QJsonValue& value)
{
    hasBody = true;
    body = compactJson(value);
    contentType = kJsonContentType;
    return *this;
}

KNorvaneDevFault& KNorvaneDevFault::withRawBody(const QByteArray& rawBody, const QByteArray& type)
{
    // The flag, not the body's length, says that a body is scripted, so an empty raw body still
    // replaces the normal one.
    hasBody = true;
    body = rawBody;
    contentType = type;
    return *this;
}

KNorvaneDevFault& KNorvaneDevFault::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

KNorvaneDevFault& KNorvaneDevFault::withTimes(int count)
{
    times = count;
    return *this;
}

// The first broken rule gives the reason. When `error` is given it is written on success too, as
// an empty string, which findFault in the server relies on.
bool KNorvaneDevFault::isValid(QString* error) const
{
    QString reason;
    if (status != 0 && (status < 100 || status > 599))
        reason = QStringLiteral("status %1 is not an HTTP status").arg(status);
    else if (delayMs < 0 || delayMs > kMaxDelayMs)
        reason = QStringLiteral("delay_ms %1 is outside 0..%2").arg(delayMs).arg(kMaxDelayMs);
    else if (contentType.contains('\r') || contentType.contains('\n'))
        reason = QStringLiteral("invalid content type");
    // Stopping at the first reason keeps a header's message from replacing an earlier one.
    for (const Header& h : headers) {
        if (!reason.isEmpty())
            break;
        checkHeader(h.first, h.second, &reason);
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

// `error` may be null, `fault` may not. On failure *fault is left as it was.
bool KNorvaneDevFault::fromJson(const QJsonObject& object, KNorvaneDevFault* fault, QString* error)
{
    KNorvaneDevFault result;
    QString reason;
    // The test for an empty reason ends the loop after the first bad key; the `continue` below
    // passes through it too.
    for (auto it = object.begin(); it != object.end() && reason.isEmpty(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String(kKeyStatus)) {
            if (!readInt(value, &result.status))
                reason = QStringLiteral("\"status\" must be an integer");
        } else if (key == QLatin1String(kKeyHeaders)) {
            if (!value.isObject()) {
                reason = QStringLiteral("\"headers\" must be an object");
                continue;
            }
            const QJsonObject headers = value.toObject();
            for (auto h = headers.begin(); h != headers.end(); ++h) {
                if (!h.value().isString() && !h.value().isDouble()) {
                    reason = QStringLiteral("header \"%1\" must be a string or a number").arg(h.key());
                    break;
                }
                result.headers.append({h.key().toLatin1(), h.value().toVariant().toString().toUtf8()});
            }
        } else if (key == QLatin1String(kKeyBody)) {
            // A JSON null counts as a body: it goes to withJsonBody and is sent as the text null.
            if (value.isString())
                result.withRawBody(value.toString().toUtf8());
            else
                result.withJsonBody(value);
        } else if (key == QLatin1String(kKeyDelay)) {
            if (!readInt(value, &result.delayMs))
                reason = QStringLiteral("\"delay_ms\" must be an integer");
        } else if (key == QLatin1String(kKeyClose) || key == QLatin1String(kKeyHang)) {
            if (!value.isBool())
                reason = QStringLiteral("\"%1\" must be true or false").arg(key);
            else if (key == QLatin1String(kKeyClose))
                result.close = value.toBool();
            else
                result.hang = value.toBool();
        } else if (key == QLatin1String(kKeyTimes)) {
            if (!readInt(value, &result.times))
                reason = QStringLiteral("\"times\" must be an integer");
        } else {
            // A misspelt key such as "delay" is reported instead of being silently ignored.
            reason = QStringLiteral("unknown key \"%1\"").arg(key);
        }
    }
    // The loop checked only JSON types; ranges and header rules are checked here, once all the
    // values are in place.
    if (reason.isEmpty())
        result.isValid(&reason);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    *fault = result;
    return true;
}
