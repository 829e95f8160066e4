/*
 * Gives a completion read access to one finished transfer without copying the result: it holds a
 * reference and a bare pointer, and whoever builds it must keep both targets alive longer.
 */
#pragma once

#include "httptransfer.h"

#include "solvix/inetworkreply.h"

// The answer handed to a completion; it lives for that call only.
class NetworkReply final : public INetworkReply
{
public:
    NetworkReply(NetworkReplyHandle handle, INetworkRequest* request, const TransferResult& result);
    ~NetworkReply() override;

    QVariantMap headers() const override;
    int error() const override;
    int httpStatus() const override;
    QByteArray body() const override;
    NetworkReplyHandle handle() const override;
    INetworkRequest* request() const override;

private:
    NetworkReplyHandle m_handle;
    INetworkRequest* m_request;
    const TransferResult& m_result;
};
