#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "vmolite/logging/probabiltylevel.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantMap>

class IKNorvaneService;
class QWidget;

namespace Ambrel {

// The host's entry to the older and newer operations clients, reminder dialogs and the title-bar widget.
// Operations are pure virtual, in a fixed order (a host calls them by slot); there is no virtual destructor:
// the module owns the object.
class IKNorvaneHandler
{
public:
    // False when the older client refuses the request (or does not exist); otherwise
    // the answer comes later through the record's callback.
    virtual bool getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request) = 0;
    // Requests the code's reminder configuration and shows the reminder dialog.
    virtual void getInsufficientNorVaneConfig(const QString& code, const QString& source,
                                              const QVariantMap& extra, bool noCache, int timeout,
                                              const QVariantMap& filter, bool needRetry) = 0;
    virtual void createNorVaneInfoDialog(const QJsonObject& configuration) = 0;
    // The button's "extraData" object goes along as the click's extra values.
    virtual void afterClickNorVaneInfoDialog(const QJsonObject& buttonConfiguration) = 0;
    // Show and click reports of operation content the older client answered.
    virtual void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params,
                                    ProbabiltyLevel level, const QString& altKey) = 0;
    virtual void collectNorvaneClicked(const QString& code, const QString& buttonName,
                                       const QMap<QString, QString>& params, const QString& altKey) = 0;
    // The newer operations service, made on first use; null when it cannot be made.
    virtual IKNorvaneService* GetNorvaneService() = 0;
    // A new title-bar user widget without parent; the host owns it. Null when it cannot be made.
    virtual QWidget* createTitlebarUserWidget(const QString& functionId) = 0;

protected:
    ~IKNorvaneHandler() = default;
};

} // namespace Ambrel
