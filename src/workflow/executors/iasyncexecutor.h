#pragma once

#include "core/answeronce.h"
#include "workflow/executors/iexecutor.h"

#include <QObject>
#include <QVariant>

// An executor whose result comes later, through `finished`, once: a subclass
// ends only through finish(), which refuses (and logs) a second result.
class IAsyncExecutor : public QObject, public IExecutor
{
    Q_OBJECT

public:
    explicit IAsyncExecutor(QObject* parent = nullptr);
    ~IAsyncExecutor() override;

    // The result to deliver when `run` fails.
    virtual QVariant errorResult() = 0;

    // Whether the result has been given.
    bool isFinished() const;

Q_SIGNALS:
    void finished(const QVariant& result, QPrivateSignal);

protected:
    // The one way out; false when the result had been given already.
    bool finish(const QVariant& result);

private:
    AnswerOnce<const QVariant&> m_answer;
};
