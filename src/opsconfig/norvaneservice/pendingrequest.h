#pragma once

#include "opsconfig/norvaneservice/netresponseresult.h"

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>

namespace norvaneservice {

// Called once with the answer and the retry delay in seconds the server asked for.
using NetFetchCompletion = std::function<void(const NetResponseResult& result, int retrySeconds)>;

// One waiter for an address.
struct PendingRequest
{
    bool fromMerge = false;
    qint64 startMs = 0; // since the epoch
    NetFetchCompletion completion;
    // With a receiver the answer is delivered only while it lives.
    bool guarded = false;
    QPointer<QObject> receiver;
};

} // namespace norvaneservice
