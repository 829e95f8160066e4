#pragma once

#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/responseresult.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

namespace norvaneservice {

// Turns a response body of the service into items and taints.
class DataPrarser
{
public:
    virtual ~DataPrarser() = default;

    // Fills `out` from `body`; false when the body is not a usable answer.
    // `out` always holds a defined result afterwards.
    virtual bool parse(const QByteArray& body, ResponseResult& out) = 0;

    // The request's "userId" and "lang", given to every item parsed later.
    virtual void setRequestProperties(const QVariantMap& properties) = 0;
    // The last parse's result.
    virtual const ResponseResult& result() const = 0;
    // The last parse's items as clean cache items.
    virtual QList<OpData> items() const = 0;
};

} // namespace norvaneservice
