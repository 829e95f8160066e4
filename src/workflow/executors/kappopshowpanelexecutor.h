#pragma once

#include "ambrel/showdialogresult.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/kcontextconstructor.h"

// Shows the operation panel of a request through the module's panel manager;
// the panel's result code becomes the show-dialog result.
class KAppOpShowPanelExecutor : public IAsyncExecutor,
                                public wf::PrivErrorInterface,
                                public KOpParamContextConstructor
{
    Q_OBJECT

public:
    explicit KAppOpShowPanelExecutor(QObject* parent = nullptr);
    ~KAppOpShowPanelExecutor() override;

    QVariant errorResult() override;
    // False when the panel manager cannot be reached.
    bool run(const QVariant& param) override;

private:
    void finishWith(const qlx::promotion::ShowDialogResult& result);
};
