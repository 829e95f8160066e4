#pragma once

#include "core/ambreltestexport.h"
#include "workflow/iexecutor.h"

#include <QObject>
#include <QVariant>

// An executor whose result comes later, through `finished`, once.
class AMBREL_TEST_EXPORT IAsyncExecutor : public QObject, public IExecutor
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The result to deliver when `run` fails.
    virtual QVariant errorResult() = 0;

Q_SIGNALS:
    void finished(const QVariant& result);
};
