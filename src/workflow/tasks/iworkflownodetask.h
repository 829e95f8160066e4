#pragma once

#include "core/answeronce.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/engine/kexecutorcontext.h"
#include "workflow/engine/nodetaskresult.h"

#include <QObject>

#include <memory>

// The work of one workflow node. It sees the run's context only while the
// engine lives. A task reports once: a subclass ends only through finish(),
// which refuses (and logs) a second report.
class IWorkflowNodeTask : public QObject, public wf::PrivErrorInterface
{
    Q_OBJECT

public:
    explicit IWorkflowNodeTask(QObject* parent = nullptr);
    ~IWorkflowNodeTask() override;

    // True when the task started and will report through `complete` (possibly
    // inside this call: the node answers its engine synchronously); false when
    // it could not start, its error saying why.
    virtual bool run() = 0;

    void setContext(std::weak_ptr<wf::KWorkflowContext> context);
    std::weak_ptr<wf::KWorkflowContext> context() const;

    // Whether the task has reported.
    bool hasReported() const;

Q_SIGNALS:
    void complete(const wf::NodeTaskResult& result, QPrivateSignal);

protected:
    // The one way out; false when the task had reported already.
    bool finish(const wf::NodeTaskResult& result);

private:
    std::weak_ptr<wf::KWorkflowContext> m_context;
    AnswerOnce<const wf::NodeTaskResult&> m_answer;
};
