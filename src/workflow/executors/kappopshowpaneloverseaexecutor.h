#pragma once

#include "ambrel/showdialogresult.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/kcontextconstructor.h"

// Shows the operation dialog of a request through the host's operation
// strategy (editions without the module's own panels). The host answers
// through onOperationDialogFinish.
class KAppOpShowPanelOverseaExecutor : public IAsyncExecutor,
                                       public wf::PrivErrorInterface,
                                       public KOpParamContextConstructor
{
    Q_OBJECT

public:
    explicit KAppOpShowPanelOverseaExecutor(QObject* parent = nullptr);
    ~KAppOpShowPanelOverseaExecutor() override;

    QVariant errorResult() override;
    // False without a strategy, or when the strategy does not take the message.
    bool run(const QVariant& param) override;

public Q_SLOTS:
    // The host's answer; only the first one counts.
    void onOperationDialogFinish(int result);
};
