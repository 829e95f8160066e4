#pragma once

#include "ambrel/prequestcachelifepolicy.h"
#include "ambrel/tipinfo.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QObject;
class QWidget;

namespace oppanel {

class IOperationTipProxy;

// The entry of the operation panels and tips, handed out by the module's
// GetAppOperationPanelMgr. GUI thread. Operations are pure virtual, in a
// fixed order; the module owns the object.
class IAppOperationPanelMgr
{
public:
    // The outcome always reaches info.callback, on this or a later turn.
    virtual void showTip(TipInfo& info) = 0;
    // Stores a new proxy, child of `parent`, through `proxy`; nothing when it is null.
    virtual void createTipProxy(QObject* parent, IOperationTipProxy** proxy) = 0;
    // Delivers the tip's widget through `widgetFunction` (a text link, or the
    // native window of a "widget" tip); the result goes to info.callback.
    virtual void getOperationWidget(QObject* requester, TipInfo& info,
                                    std::function<void(QWidget*)> widgetFunction) = 0;
    // Fetches the configurations of `codes` ahead of their tips. Ignored off the GUI thread.
    virtual void prequest(const QStringList& codes, PrequestCacheLifePolicy policy, const QVariantMap& filter,
                          const QVariantMap& extra) = 0;

protected:
    ~IAppOperationPanelMgr() = default;
};

} // namespace oppanel
