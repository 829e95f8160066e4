#include "core/handlers/knorvanehandler.h"

#include "core/ambrelmgr.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"

KNorvaneHandler::KNorvaneHandler(QObject* parent)
    : QObject(parent)
{}

KNorvaneHandler::~KNorvaneHandler() = default;

bool KNorvaneHandler::getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request)
{
    return AmbrelMgr::instance()->getNorVaneConfigAsync(request);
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
    norvaneservice::KNorvaneServiceImp* service = AmbrelMgr::instance()->norvaneService();
    return service ? static_cast<IKNorvaneService*>(service) : nullptr;
}
