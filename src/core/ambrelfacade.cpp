/*
 * Walks from the module manager through its handler getter to the Norvane handler, answering null
 * when a link is missing.
 */
#include "ambrel/ambrelfacade.h"

#include "ambrel/iknorvanehandler.h"
#include "core/ambrelmgr.h"
#include "core/handlers/khandlergetter.h"

namespace Ambrel {

IKNorvaneService* GetNorvaneService()
{
    KHandlerGetter* getter = AmbrelMgr::instance()->handlerGetter();
    IKNorvaneHandler* handler = getter ? getter->getNorvaneHandler() : nullptr;
    return handler ? handler->GetNorvaneService() : nullptr;
}

} // namespace Ambrel
