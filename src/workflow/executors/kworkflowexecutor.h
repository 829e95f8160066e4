#pragma once

#include "ambrel/workflowresult.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/kcontextconstructor.h"

#include <QPointer>

class KWorkflowEngine;

// Runs the workflow configured for a host function: the template its manifest
// names (or the default one), built into an engine whose one result becomes
// the executor's.
class KWorkflowExecutor : public IAsyncExecutor,
                          public wf::PrivErrorInterface,
                          public KWorkflowContextConstructor
{
    Q_OBJECT

public:
    explicit KWorkflowExecutor(QObject* parent = nullptr);
    ~KWorkflowExecutor() override;

    // {-1, {}, errorCode, errorMessage}.
    QVariant errorResult() override;
    // False when no template or engine can be had, or the engine cannot start.
    bool run(const QVariant& param) override;

    // Its id in the executor factory.
    static QString factoryId();
    static QString defaultTemplateId();

private Q_SLOTS:
    void onWorkflowFinished(const qlx::priv::WorkflowResult& result);

private:
    QPointer<KWorkflowEngine> m_engine;
};
