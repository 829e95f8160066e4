#include "ambrel/ambrelexports.h"

// Entry points of the module. Loading the library starts nothing; the work
// begins with the first call.

extern "C" {

void InitModule(const QString& path)
{
    Q_UNUSED(path);
}

Ambrel::IKHandlerGetter* createHandlerGetter()
{
    return nullptr;
}

oppanel::IAppOperationPanelMgr* GetAppOperationPanelMgr()
{
    return nullptr;
}

JsApiObjFactory GetExtensionJsApiObj()
{
    return nullptr;
}

} // extern "C"
