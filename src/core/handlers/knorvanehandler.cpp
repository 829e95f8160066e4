#include "core/handlers/knorvanehandler.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"
#include "webbridge/kjobjnorvanehandler.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QMetaObject>

namespace {

const char kExtraDataKey[] = "extraData";

} // namespace

KNorvaneHandler::KNorvaneHandler(QObject* parent)
    : QObject(parent)
{}

KNorvaneHandler::~KNorvaneHandler() = default;

bool KNorvaneHandler::getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request)
{
    return AmbrelMgr::instance()->getNorVaneConfigAsync(request);
}

void KNorvaneHandler::getInsufficientNorVaneConfig(const QString& code, const QString& source,
                                                   const QVariantMap& extra, bool noCache, int timeout,
                                                   const QVariantMap& filter, bool needRetry)
{
    KJObjNorVaneHandler::instance()->getInsufficientNorVaneConfig(code, source, extra, noCache, timeout,
                                                                  filter, needRetry);
}

// Queued: the reminder runs modally, and the host's call must not wait inside it.
void KNorvaneHandler::createNorVaneInfoDialog(const QJsonObject& configuration)
{
    // The method is found by its name at run time, so it must stay invokable through Qt's
    // meta-object and keep a QJsonObject parameter; the compiler does not notice a rename. The
    // queued call carries its own copy of the configuration, so the caller's object may go away.
    QMetaObject::invokeMethod(KJObjNorVaneHandler::instance(), "createNorVaneInfoDialog",
                              Qt::QueuedConnection, Q_ARG(QJsonObject, configuration));
}

void KNorvaneHandler::afterClickNorVaneInfoDialog(const QJsonObject& buttonConfiguration)
{
    // A missing or non-object "extraData" becomes an empty map, not an error. The full button
    // configuration is still passed beside it.
    const QVariantMap extra =
        buttonConfiguration.value(QLatin1String(kExtraDataKey)).toObject().toVariantMap();
    KJObjNorVaneHandler::instance()->afterClickNorVaneInfoDialog(buttonConfiguration, extra);
}

void KNorvaneHandler::collectNorvaneShow(const QString& code, const QMap<QString, QString>& params,
                                         ProbabiltyLevel level, const QString& altKey)
{
    AmbrelMgr::instance()->collectNorvaneShow(code, params, level, altKey);
}

void KNorvaneHandler::collectNorvaneClicked(const QString& code, const QString& buttonName,
                                            const QMap<QString, QString>& params, const QString& altKey)
{
    AmbrelMgr::instance()->collectNorvaneClicked(code, buttonName, params, altKey);
}

IKNorvaneService* KNorvaneHandler::GetNorvaneService()
{
    // A null service stays null for the host. The cast to the interface needs the complete
    // implementation class, hence its header above.
    norvaneservice::KNorvaneServiceImp* service = AmbrelMgr::instance()->norvaneService();
    return service ? static_cast<IKNorvaneService*>(service) : nullptr;
}

// The host owns the widget; the module keeps no list of them.
QWidget* KNorvaneHandler::createTitlebarUserWidget(const QString& functionId)
{
    return AmbrelMgr::instance()->createTitlebarUserWidget(functionId);
}
