#pragma once

#include <QVariant>

// Something that carries out one request.
class IExecutor
{
public:
    virtual ~IExecutor() = default;
    // True when it started and will give its result later; false when it could not start.
    virtual bool run(const QVariant& param) = 0;
};
