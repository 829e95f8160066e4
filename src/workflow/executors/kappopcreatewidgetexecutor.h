#pragma once

#include "ambrel/createwidgetresult.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/kcontextconstructor.h"

class QWidget;

// Creates the operation widget of a request through the module's panel
// manager. The widget (or null) becomes the result; a tip that ends without
// one ends the call with its result code.
class KAppOpCreateWidgetExecutor : public IAsyncExecutor,
                                   public wf::PrivErrorInterface,
                                   public KOpParamContextConstructor
{
    Q_OBJECT

public:
    explicit KAppOpCreateWidgetExecutor(QObject* parent = nullptr);
    ~KAppOpCreateWidgetExecutor() override;

    QVariant errorResult() override;
    // False when the panel manager cannot be reached.
    bool run(const QVariant& param) override;

private:
    void onTipResult(const QString& key, int code);
    void finishWith(const qlx::promotion::CreateWidgetResult& result);
};
