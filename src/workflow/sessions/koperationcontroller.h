#pragma once

#include "ambrel/opparam.h"
#include "workflow/sessions/kasyncinvocationcontroller.h"

#include <QString>

// The controller of host operation requests: picks the executor by the
// request's operation kind, from the table of the suite's edition.
class KOperationController : public KAsyncInvocationController<ophelper::OpParam>
{
public:
    // Registers the operation executors of the current edition, once per process and edition.
    KOperationController();
    ~KOperationController() override;

    // The executor of the current request's kind; null for an unknown kind.
    IAsyncExecutor* createExecutor(QObject* parent) override;

    // Whether the suite's edition shows operation dialogs through the host's strategy.
    static bool overseaEdition();
    // The factory id of the executor for `opKind` in that edition; empty for an unknown kind.
    static QString executorId(bool oversea, int opKind);
};
