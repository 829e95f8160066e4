/*
 * Opens the library, then looks up each export by its exact name; true means only that the library
 * opened, so a pointer is still null when its name did not resolve.
 */
#include "modulebinding.h"

ModuleBinding::ModuleBinding(const QString& path)
    : m_library(path)
{}

bool ModuleBinding::load()
{
    if (!m_library.load())
        return false;
    initModule = reinterpret_cast<InitModuleFn>(m_library.resolve("InitModule"));
    createHandlerGetter = reinterpret_cast<CreateHandlerGetterFn>(m_library.resolve("createHandlerGetter"));
    getAppOperationPanelMgr =
        reinterpret_cast<GetAppOperationPanelMgrFn>(m_library.resolve("GetAppOperationPanelMgr"));
    getExtensionJsApiObj =
        reinterpret_cast<GetExtensionJsApiObjFn>(m_library.resolve("GetExtensionJsApiObj"));
    return true;
}
