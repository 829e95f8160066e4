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

// What a host resolves by name in the module; the module exports nothing else.
#define AMBREL_EXPORT __attribute__((visibility("default")))

// The module's four entry points, without name decoration.
extern "C" {
AMBREL_EXPORT void InitModule(const QString& path);
AMBREL_EXPORT Ambrel::IKHandlerGetter* createHandlerGetter();
AMBREL_EXPORT oppanel::IAppOperationPanelMgr* GetAppOperationPanelMgr();
AMBREL_EXPORT JsApiObjFactory GetExtensionJsApiObj();
}

using InitModuleFn = void (*)(const QString&);
using CreateHandlerGetterFn = Ambrel::IKHandlerGetter* (*)();
using GetAppOperationPanelMgrFn = oppanel::IAppOperationPanelMgr* (*)();
using GetExtensionJsApiObjFn = JsApiObjFactory (*)();
