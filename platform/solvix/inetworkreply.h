#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <QtGlobal>

class INetworkRequest;

// What INetworkManager::sendRequest answers; it comes back as
// INetworkReply::handle(). Never reused within a manager.
using NetworkReplyHandle = quint64;
// The request was not sent (no request, one of another manager, sent before,
// or the manager released).
constexpr NetworkReplyHandle kNoNetworkReply = 0;

// Values of INetworkReply::error() and INetworkDownloadReply::error().
enum NetworkError : int
{
    NetworkNoError = 0,           // transport fine and HTTP status 2xx
    NetworkTransportError = 1,    // connection refused or reset, closed before the answer was
                                  // complete, host not found, TLS failure, a status outside 100-599
                                  // (httpStatus() 0)
    NetworkTimeoutError = 2,      // the request's timeout (or the manager's default) ran out
    NetworkHttpError = 3,         // HTTP status 4xx, 5xx or a final 1xx; httpStatus() gives it,
                                  // body() the server's text
    NetworkBodyTooLargeError = 4, // the answer was bigger than the plug-in accepts (32 MiB for
                                  // requests, 256 MiB for downloads)
    NetworkRedirectError = 5,     // a 3xx the plug-in does not follow: to another scheme, host or
                                  // port, more than 5 in a row, or without a target; httpStatus()
                                  // gives the 3xx status
    NetworkFileError = 6,         // a download could not write its file
};

// The answer to one request, handed to the completion. It and its request()
// are valid during the completion only: copy what you keep.
//
// headers(): the response headers with their names in canonical form, every
// hyphen-separated word capitalised and the rest lower case ("retry-after" and
// "RETRY-AFTER" both become "Retry-After", "x-trace-id" becomes "X-Trace-Id"),
// whatever letter case the server (or HTTP/2) used. A header the server sent
// several times has its values joined with ", ". Values are text.
class INetworkReply
{
public:
    virtual QVariantMap headers() const = 0;
    // 0 on success, otherwise a NetworkError value.
    virtual int error() const = 0;
    // The HTTP status of the answer, 0 when none arrived.
    virtual int httpStatus() const = 0;
    // The answer's body as sent, also for HTTP errors; empty after a transport error. Requests
    // ask for "Accept-Encoding: identity" unless their headers name another, and a body is never
    // inflated: a server that compresses anyway hands over its compressed bytes.
    virtual QByteArray body() const = 0;
    // The value sendRequest answered for this request.
    virtual NetworkReplyHandle handle() const = 0;
    // The request as it was sent, with its properties.
    virtual INetworkRequest* request() const = 0;

protected:
    virtual ~INetworkReply() = default;
};
