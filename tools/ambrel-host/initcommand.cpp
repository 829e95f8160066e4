// ambrel-host init: load the module, call InitModule, list the exports found.

#include "hostcommand.h"
#include "hostcontext.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

int runInit(HostContext& context)
{
    context.initModule();
    const ModuleBinding& module = context.module;
    const struct
    {
        const char* name;
        bool found;
    } exports[] = {{"InitModule", module.initModule != nullptr},
                   {"createHandlerGetter", module.createHandlerGetter != nullptr},
                   {"GetAppOperationPanelMgr", module.getAppOperationPanelMgr != nullptr},
                   {"GetExtensionJsApiObj", module.getExtensionJsApiObj != nullptr}};
    for (const auto& e : exports)
        context.out() << "export " << e.name << ": " << (e.found ? "found" : "missing") << Qt::endl;
    // Whoever follows the path finds every line written so far.
    KxLoggerLite::flush();
    context.out() << "log: " << KxLoggerLite::logFilePath() << Qt::endl;
    return 0;
}

const HostCommand initCommand("init", "load the module, call InitModule and list its exports (default)", {},
                              &runInit);

} // namespace
