#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "vmolite/probabiltylevel.h"

#include <QMap>
#include <QString>

class IKNorvaneService;

namespace Ambrel {

// The host's entry to the older and newer operations clients, reminder dialogs and the title-bar widget.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKNorvaneHandler
{
public:
    // False when the older client refuses the request (or does not exist); otherwise
    // the answer comes later through the record's callback.
    virtual bool getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request) = 0;
    // Show and click reports of operation content the older client answered.
    virtual void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params,
                                    ProbabiltyLevel level, const QString& altKey) = 0;
    virtual void collectNorvaneClicked(const QString& code, const QString& buttonName,
                                       const QMap<QString, QString>& params, const QString& altKey) = 0;
    // The newer operations service, made on first use; null when it cannot be made.
    virtual IKNorvaneService* GetNorvaneService() = 0;

protected:
    ~IKNorvaneHandler() = default;
};

} // namespace Ambrel
