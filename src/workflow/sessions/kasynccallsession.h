#pragma once

#include "workflow/executors/iexecutorcreator.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class IAsyncExecutor;
class IPrivConfigProvider;

// One accepted call: makes the executor through its creator, prepares and runs
// it, and hands its one result to the result function, never inside call().
// The session deletes itself (and its executor) on the turn after it
// delivered. No parent.
class KAsyncCallSession : public QObject
{
    Q_OBJECT

public:
    using ResultFunction = std::function<void(const QVariant& result)>;

    explicit KAsyncCallSession(std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator);
    ~KAsyncCallSession() override;

    // True when the executor started; otherwise its error result (or an invalid
    // value without an executor) goes to `resultFunction` on a later turn.
    bool call(const QVariant& param, IPrivConfigProvider* provider, ResultFunction resultFunction);

    IAsyncExecutor* executor() const;

public Q_SLOTS:
    // Delivers once; a second result is refused and logged.
    void doCallback(const QVariant& result);

private:
    void deliver(const QVariant& result);

    class Data;
    std::unique_ptr<Data> d;
};
