#pragma once

#include "ambrel/bindobjectcallback.h"
#include "ambrel/createwidgetresult.h"
#include "ambrel/opparam.h"
#include "ambrel/showdialogresult.h"
#include "ambrel/workflowparam.h"
#include "ambrel/workflowresult.h"

namespace Ambrel {

using ShowDialogCallback = corvalt::BindObjectCallback<const qlx::promotion::ShowDialogResult&>;
using CreateWidgetCallback = corvalt::BindObjectCallback<const qlx::promotion::CreateWidgetResult&>;
using WorkflowCallback = corvalt::BindObjectCallback<const qlx::priv::WorkflowResult&>;

// The host's entry to operation dialogs and widgets for host features.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKPromotionHandler
{
public:
    // Each accepted request is answered once through the callback, on a later
    // turn of the event loop; without a controller at once, with error -999.
    // A request whose scenario is still being served returns true and is never answered.
    virtual bool showDialog(const ophelper::OpParam& param, ShowDialogCallback callback) = 0;
    virtual bool createWidget(const ophelper::OpParam& param, CreateWidgetCallback callback) = 0;
    // Runs the workflow configured for the request's function, answered as showDialog is (without a
    // controller: {-1, {}, -999, "build controller failed"} at once).
    virtual bool runWorkflow(const qlx::priv::WorkflowParam& param, WorkflowCallback callback) = 0;

protected:
    ~IKPromotionHandler() = default;
};

} // namespace Ambrel
