/*
 * Each host call goes straight to the AmbrelMgr singleton, which is looked up anew every time, so
 * nothing is lost when a handler is deleted and made again. Results come back unchanged, except
 * that a VIP mode record is copied into storage the caller provides.
 */
#include "core/handlers/kcommonhandler.h"

#include "ambrel/vipmodeconfig.h"
#include "core/ambrelmgr.h"

KCommonHandler::KCommonHandler(QObject* parent)
    : QObject(parent)
{}

KCommonHandler::~KCommonHandler() = default;

QString KCommonHandler::getText(const QString& id)
{
    return AmbrelMgr::instance()->getText(id);
}

QIcon KCommonHandler::getIcon(const QString& name, const QObject* widget)
{
    return AmbrelMgr::instance()->getIcon(name, widget);
}

QPixmap KCommonHandler::getPixmap(const QString& name)
{
    return AmbrelMgr::instance()->getPixmap(name);
}

void KCommonHandler::getVipModeConfig(const QString& mode, VipModeConfig* out)
{
    // Checked first: a null record must not make the display-style manager.
    if (!out)
        return;
    // When the manager has no record for the mode, *out keeps what the caller put there, so set
    // defaults before the call.
    if (const VipModeConfig* config = AmbrelMgr::instance()->getVipModeConfig(mode))
        *out = *config;
}

QString KCommonHandler::getResourcePath(const QString& name, int type)
{
    return AmbrelMgr::instance()->getResourcePath(name, type);
}

bool KCommonHandler::reportTaskCenterInfo(const QString& token, const QString& platform,
                                          const QByteArray& extraJsonData)
{
    return AmbrelMgr::instance()->reportTaskCenterInfo(token, platform, extraJsonData);
}
