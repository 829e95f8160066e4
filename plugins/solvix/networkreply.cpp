/*
 * Answers are read from the transfer's result and returned by value, so a completion may keep
 * them. The request pointer is different: its request is destroyed once deliverReply() is done
 * with the completion.
 */
#include "networkreply.h"

NetworkReply::NetworkReply(NetworkReplyHandle handle, INetworkRequest* request, const TransferResult& result)
    : m_handle(handle)
    , m_request(request)
    , m_result(result)
{}

NetworkReply::~NetworkReply() = default;

QVariantMap NetworkReply::headers() const
{
    return m_result.headers;
}

int NetworkReply::error() const
{
    return m_result.error;
}

int NetworkReply::httpStatus() const
{
    return m_result.httpStatus;
}

QByteArray NetworkReply::body() const
{
    return m_result.body;
}

NetworkReplyHandle NetworkReply::handle() const
{
    return m_handle;
}

INetworkRequest* NetworkReply::request() const
{
    return m_request;
}
