#pragma once

class QObject;

// Makes the executor of the request being started.
template <typename Executor> class IExecutorCreator
{
public:
    // A new executor with `parent` as its Qt parent, or null.
    virtual Executor* createExecutor(QObject* parent) = 0;
    virtual ~IExecutorCreator() = default;
};
