#pragma once

#include <memory>

class KNorvaneReplyHanlder;

// The receiving end of one request of the older client.
class IKNorVaneReply
{
public:
    virtual void setReplyHandler(std::shared_ptr<KNorvaneReplyHanlder> handler) = 0;

protected:
    ~IKNorVaneReply() = default;
};
