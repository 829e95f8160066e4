#pragma once

#include <QString>

#include <cstdint>

namespace Ambrel {
class IKHandlerGetter;
}
namespace oppanel {
class IAppOperationPanelMgr;
}

// The JavaScript extension object's factory, handed to the host's JavaScript core.
using JsApiObjFactory = std::int32_t (*)(void*, void*);

// The module's four entry points, without name decoration.
extern "C" {
void InitModule(const QString& path);
Ambrel::IKHandlerGetter* createHandlerGetter();
oppanel::IAppOperationPanelMgr* GetAppOperationPanelMgr();
JsApiObjFactory GetExtensionJsApiObj();
}

using InitModuleFn = void (*)(const QString&);
using CreateHandlerGetterFn = Ambrel::IKHandlerGetter* (*)();
using GetAppOperationPanelMgrFn = oppanel::IAppOperationPanelMgr* (*)();
using GetExtensionJsApiObjFn = JsApiObjFactory (*)();
