#include "ambrel/ambrelexports.h"

#include "core/ambrelmgr.h"
#include "core/handlers/khandlergetter.h"
#include "oppanel/tessaromgr.h"
#include "webbridge/kjobjnorvane.h"

// Entry points of the module. Loading the library starts nothing; the work
// begins with the first call.

extern "C" {

void InitModule(const QString& path)
{
    AmbrelMgr::instance()->init(path);
}

Ambrel::IKHandlerGetter* createHandlerGetter()
{
    KHandlerGetter* getter = AmbrelMgr::instance()->handlerGetter();
    return getter ? static_cast<Ambrel::IKHandlerGetter*>(getter) : nullptr;
}

oppanel::IAppOperationPanelMgr* GetAppOperationPanelMgr()
{
    oppanel::TessaroMgr* mgr = oppanel::TessaroMgr::instance();
    return mgr ? static_cast<oppanel::IAppOperationPanelMgr*>(mgr) : nullptr;
}

JsApiObjFactory GetExtensionJsApiObj()
{
    return &KJObjNorVane::factory;
}

} // extern "C"
